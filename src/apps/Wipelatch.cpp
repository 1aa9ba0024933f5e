// The lock-reset program: blanks the shared lock file after confirmation.
#include <QApplication>

#include "lockreset/FrmWipelatch.h"
#include "platform/paths.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::enterProgramFolder();
    soltena::FrmWipelatch form;
    form.Form_Load(app.arguments().mid(1));
    form.Show();
    return app.exec();
}
