// The system-management program: sets up, upgrades and re-creates the installation's files.
#include "admin/FrmAdmintra.h"
#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "platform/ui/application.h"
#include "platform/files/paths.h"

int main(int argc, char **argv)
{
    platform::Application &app = platform::startApplication(argc, argv);
    soltena::EventGuard_Install();
    // Taken first: the access word handed over in the environment is removed before anything runs.
    const QStringList arguments = soltena::CommandLine_Arguments(app.arguments().mid(1));
    platform::enterProgramFolder();
    // Held by the application's end, which takes every window down before the application goes.
    auto &window = *new soltena::FrmAdmintra;
    platform::runGuarded(QStringLiteral("frmAdmintra_Load"), [&] {
        window.Form_Load(arguments);
        window.Show();
    });
    return platform::runApplication();
}
