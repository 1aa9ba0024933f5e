// The system-management program: sets up, upgrades and re-creates the installation's files.
#include <QApplication>

#include "common/CommandLine.h"
#include "admin/FrmAdmintra.h"
#include "platform/paths.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::enterProgramFolder();
    soltena::FrmAdmintra window;
    window.Form_Load(soltena::CommandLine_Arguments(app.arguments().mid(1)));
    window.Show();
    return app.exec();
}
