// The lock-reset program: blanks the shared lock file after confirmation.
#include "common/LSubMsg.h"
#include "lockreset/FrmWipelatch.h"
#include "platform/application.h"
#include "platform/paths.h"

int main(int argc, char **argv)
{
    platform::Application app(argc, argv);
    soltena::EventGuard_Install();
    platform::enterProgramFolder();
    soltena::FrmWipelatch form;
    platform::runGuarded(QStringLiteral("frmWipelatch_Load"), [&] {
        form.Form_Load(app.arguments().mid(1));
        form.Show();
    });
    return app.exec();
}
