#pragma once
// The main program started inside a task process as the clerk starts it: from its program folder,
// its start-up run under the program's event guard, the main window shown.
#include <QString>

#include <functional>

#include "common/LSubMsg.h"
#include "mainwindow/FrmMain.h"
#include "platform/files/paths.h"
#include "platform/ui/application.h"

namespace testing_support {

// False when the start-up ended the program.
inline bool mainProgramStarted(const QString &folder)
{
    platform::setProgramFolder(folder);
    platform::setProgramName(QStringLiteral("Soltena"));
    soltena::EventGuard_Install();
    soltena::FrmMain &main = soltena::frmMain();
    bool started = false;
    platform::runGuarded(QStringLiteral("frmMain_Load"), [&] {
        main.Form_Load();
        main.Show();
        started = true;
    });
    return started;
}

// The task's main: the program started from the folder its one argument names, with no print
// service, then driven. Exit code 2 for wrong arguments, 3 when the start-up ended the program.
inline int runMainProgramTask(int argc, char **argv, const std::function<int()> &driven)
{
    qputenv("CUPS_SERVER", "/dev/null/no-print-service");
    platform::Application app(argc, argv);
    if (argc != 2)
        return 2;
    if (!mainProgramStarted(QString::fromLocal8Bit(argv[1])))
        return 3;
    return driven();
}

} // namespace testing_support
