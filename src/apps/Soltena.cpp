// The main program: the clerk's window for patients, name plates and labels.
#include <QApplication>

#include "common/CommandLine.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/MainState.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    soltena::CommandLineArguments = soltena::CommandLine_Arguments(app.arguments().mid(1));
    soltena::FrmMain &main = soltena::frmMain();
    main.Form_Load(); // makes the program folder the working folder; a failed start ends here
    main.Show();
    return app.exec();
}
