// The system-management program: sets up, upgrades and re-creates the installation's files.
#include "admin/FrmAdmintra.h"
#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "platform/ui/application.h"
#include "platform/files/paths.h"

int main(int argc, char **argv)
{
    platform::Application app(argc, argv);
    soltena::EventGuard_Install();
    // Taken first: the access word handed over in the environment is removed before anything runs.
    const QStringList arguments = soltena::CommandLine_Arguments(app.arguments().mid(1));
    platform::enterProgramFolder();
    soltena::FrmAdmintra window;
    platform::runGuarded(QStringLiteral("frmAdmintra_Load"), [&] {
        window.Form_Load(arguments);
        window.Show();
    });
    return app.exec();
}
