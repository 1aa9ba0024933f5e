#pragma once
// Starting another program of the system. Programs are named as the system stores them
// (".\Soltena.exe"); the name is resolved inside the program folder, ".exe" dropped, and the program
// gets its arguments as a list, each one as it is, never through a shell.
#include <QString>
#include <QStringList>

namespace platform {

// The local file a stored program name stands for; "" when the name leads out of the program folder.
QString programPath(const QString &storedName);

// Starts the program in the program folder (its working folder) without waiting and returns its
// task id. Error 53 when there is no such program in the program folder (a name leading out of it
// included), 5 when it cannot be started.
qint64 StartProgram(const QString &storedName, const QStringList &arguments);

} // namespace platform
