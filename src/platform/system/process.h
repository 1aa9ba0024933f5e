#pragma once
// Starting another program of the system. Programs are named as the system stores them
// (".\Soltena.exe"); the name is resolved inside the program folder, ".exe" dropped, and the program
// gets its arguments as a list, each one as it is, never through a shell.
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace platform {

// The local file a stored program name stands for; "" when the name leads out of the program folder.
QString programPath(const QString &storedName);

// Variables given to a started program in its environment, beside this program's own.
using Environment = std::vector<std::pair<QString, QString>>;

// A helper program the programs start themselves (the reader of the earlier engine's files): it
// ships beside them, and is looked for in the folder of the running executable, links resolved
// (never the program folder, which a test may set elsewhere). `setHelperFolder` is for tests.
QString helperPath(const QString &name);
void setHelperFolder(const QString &folder);

// Starts the program in the program folder (its working folder) without waiting and returns its
// task id. Error 53 when there is no such program in the program folder (a name leading out of it
// included), 5 when it cannot be started. What the program must not show in the process list goes
// in `environment`, which only the same user can read.
qint64 StartProgram(const QString &storedName, const QStringList &arguments, const Environment &environment = {});

// The value of a variable of this program's environment, which is then removed and its text blanked
// in memory; a null text when it is not set.
QString takeEnvironment(const char *name);

} // namespace platform
