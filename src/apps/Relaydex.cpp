// The relay program: the launcher the user starts.
#include <QApplication>

#include "common/CommandLine.h"
#include "platform/paths.h"
#include "relay/FrmControl.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::enterProgramFolder();
    soltena::FrmControl form;
    form.Form_Load(soltena::CommandLine_Arguments(app.arguments().mid(1)));
    return app.exec();
}
