#pragma once
// A real program ended at the desk as the user ends it, and how it ended: with which exit status
// and code, so that a crash on the way out (a signal) is told from an end the program chose.
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

#include "support/desk.h"

namespace testing_support {

// A way out of a program, taken once the program shows its windows.
struct WayOut {
    std::string what{};
    QString window{};       // the start of the title of the window the user acts on
    int windows = 1;        // how many windows the program shows before the user acts
    QStringList keys{};     // pressed in turn on that window, after a click on its title bar; then
    QPoint click{};         // a click at this place of that window's own area (none when null), or
    bool terminate = false; // the system's SIGTERM
    QStringList arguments{}; // the program's command line
};

// How the program ended (`finished` false when it did not end within a minute).
struct Ending {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    std::string log; // the windows it showed and its error output, for messages
    qint64 milliseconds = -1; // from the user's last act (the last key, the click, the signal) to the end
};

// Starts `program` on the desk, waits until it shows its windows and `ready` holds (when given:
// the program's start-up done), takes the way out and waits for the end.
Ending endAtDesk(const Desk &desk, const QString &program, const WayOut &way, const std::function<bool()> &ready = {});

// Starts a desk of 1366 x 768 and takes each way out in the program started anew, `prepare`
// (when given) readying the folder for the way first: each ends the program within a minute,
// with status 0 and no signal, and within `promptMs` of the user's act where that is given.
void expectStatusZeroEveryWay(const QString &program, const std::vector<WayOut> &ways,
                              const std::function<void(const WayOut &)> &prepare = {}, qint64 promptMs = 0);

// The windows as a list for messages: title, place and size of each frame.
std::string listed(const QList<Desk::Window> &shown);

} // namespace testing_support
