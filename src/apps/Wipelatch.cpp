// The lock-reset program: blanks the shared lock file after confirmation.
#include <QApplication>

#include "common/CommandLine.h"
#include "lockreset/FrmWipelatch.h"
#include "platform/paths.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::enterProgramFolder();
    soltena::FrmWipelatch form;
    form.Form_Load(soltena::CommandLine_Arguments(app.arguments().mid(1)));
    form.Show();
    return app.exec();
}
