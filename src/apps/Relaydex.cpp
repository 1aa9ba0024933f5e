// The relay program: the launcher the user starts.
#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "platform/ui/application.h"
#include "platform/files/paths.h"
#include "relay/FrmControl.h"

int main(int argc, char **argv)
{
    platform::Application &app = platform::startApplication(argc, argv);
    soltena::EventGuard_Install();
    // Taken first: the access word handed over in the environment is removed before anything runs.
    const QStringList arguments = soltena::CommandLine_Arguments(app.arguments().mid(1));
    platform::enterProgramFolder();
    // Held by the application's end, which takes every window down before the application goes.
    auto &form = *new soltena::FrmControl;
    platform::runGuarded(QStringLiteral("frmControl_Load"), [&] { form.Form_Load(arguments); });
    return platform::runApplication();
}
