// The relay program: the launcher the user starts.
#include "common/LSubMsg.h"
#include "platform/application.h"
#include "platform/paths.h"
#include "relay/FrmControl.h"

int main(int argc, char **argv)
{
    platform::Application app(argc, argv);
    soltena::EventGuard_Install();
    platform::enterProgramFolder();
    soltena::FrmControl form;
    platform::runGuarded(QStringLiteral("frmControl_Load"), [&] { form.Form_Load(app.arguments().mid(1)); });
    return app.exec();
}
