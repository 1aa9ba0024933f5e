/*
 * Resolves a stored program name to a path inside the program folder and starts it detached. An
 * empty path from programPath() means the name was turned away, which StartProgram() reports as a
 * missing file.
 */
#include "platform/process.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "platform/paths.h"
#include "platform/runtime.h"

namespace platform {

QString programPath(const QString &storedName)
{
    QString local = localPath(Trim(storedName));
#ifndef Q_OS_WIN
    if (local.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        local.chop(4);
#endif
    if (local.isEmpty())
        return {};
    const QDir folder(programFolder());
    const QString path = QDir::cleanPath(folder.absoluteFilePath(local));
    // Compared with a slash added, so that "/app2/x" does not pass for a file inside "/app".
    const QString base = QDir::cleanPath(folder.absolutePath());
    // Inside the folder by name, and still inside once links are followed.
    if (!path.startsWith(base + u'/'))
        return {};
    // Empty when the file does not exist; such a path is still returned, and StartProgram() finds
    // that it is no file.
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString realBase = QFileInfo(base).canonicalFilePath();
    if (!real.isEmpty() && !real.startsWith(realBase + u'/'))
        return {};
    return path;
}

qint64 StartProgram(const QString &storedName, const QStringList &arguments)
{
    const QString path = programPath(storedName);
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        throw PlatformError(errFileNotFound);
    qint64 pid = 0;
    if (!file.isExecutable() || !QProcess::startDetached(path, arguments, programFolder(), &pid) || pid <= 0)
        throw PlatformError(errInvalidCall);
    return pid;
}

} // namespace platform
