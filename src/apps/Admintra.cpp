// The system-management program: sets up, upgrades and re-creates the installation's files.
#include "admin/FrmAdmintra.h"
#include "common/LSubMsg.h"
#include "platform/application.h"
#include "platform/paths.h"

int main(int argc, char **argv)
{
    platform::Application app(argc, argv);
    soltena::EventGuard_Install();
    platform::enterProgramFolder();
    soltena::FrmAdmintra window;
    platform::runGuarded(QStringLiteral("frmAdmintra_Load"), [&] {
        window.Form_Load(app.arguments().mid(1));
        window.Show();
    });
    return app.exec();
}
