#pragma once
// Starting the other programs of the system: every start goes through one place, so a test can
// see which program would start with which arguments instead of starting it. Every started program
// gets the access word of the running level (UpdateWord_Current) in its environment
// (AccessWordVariable, CommandLine.h), never on its command line, which every local user can read.
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {
class Form;
}

namespace soltena {

// Starts a program of the folder (".\Soltena.exe") with its arguments and answers its task id;
// raises the platform's error when it cannot (53 no such program in the folder).
using ProgramStarter = std::function<qint64(const QString &storedName, const QStringList &arguments)>;
// Installs the starter; an empty one restores the real start.
void setProgramStarter(ProgramStarter starter);
qint64 ProgramStart_Sub(const QString &storedName, const QStringList &arguments);

// The access word of UpdateMode: UpdateWord for -1, UpdateWord0 for 0, UpdateWord1 for any other.
QString UpdateWord_Current();

// The hand-over to system management: AdmintraExe with "/CA=label", "/I=" and the parameter
// file in use; the access word goes with every start.
QStringList AdmintraHandOver_Arguments();
qint64 AdmintraHandOver_Start();

// Unloads the main window of a program whose unload ends the program (system management, the
// relay, the lock reset), at once and without going through the window system.
[[noreturn]] void MainForm_Unload(platform::Form &form);

} // namespace soltena
