// The main program: the clerk's window for patients, name plates and labels.
#include <QApplication>

#include "mainwindow/FrmMain.h"
#include "platform/paths.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    platform::enterProgramFolder();
    soltena::FrmMain &main = soltena::frmMain();
    main.Form_Load();
    main.Show();
    return app.exec();
}
