// The main program: the clerk's window for patients, name plates and labels.
#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/MainState.h"
#include "platform/ui/application.h"

int main(int argc, char *argv[])
{
    platform::Application &app = platform::startApplication(argc, argv);
    soltena::EventGuard_Install();
    soltena::CommandLineArguments = soltena::CommandLine_Arguments(app.arguments().mid(1));
    soltena::FrmMain &main = soltena::frmMain();
    platform::runGuarded(QStringLiteral("frmMain_Load"), [&] {
        main.Form_Load(); // makes the program folder the working folder; a failed start ends here
        main.Show();
    });
    return platform::runApplication();
}
