// The lock-reset program: blanks the shared lock file after confirmation.
#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "lockreset/FrmWipelatch.h"
#include "platform/ui/application.h"
#include "platform/files/paths.h"

int main(int argc, char **argv)
{
    platform::Application &app = platform::startApplication(argc, argv);
    soltena::EventGuard_Install();
    // Taken first: the access word handed over in the environment is removed before anything runs.
    const QStringList arguments = soltena::CommandLine_Arguments(app.arguments().mid(1));
    platform::enterProgramFolder();
    // Held by the application's end, which takes every window down before the application goes.
    auto &form = *new soltena::FrmWipelatch;
    platform::runGuarded(QStringLiteral("frmWipelatch_Load"), [&] {
        form.Form_Load(arguments);
        form.Show();
    });
    return platform::runApplication();
}
