#include "platform/system/process.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cstdlib>
#include <cstring>

#include "platform/files/paths.h"
#include "platform/system/runtime.h"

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
    const QString base = QDir::cleanPath(folder.absolutePath());
    // Inside the folder by name, and still inside once links are followed.
    if (!path.startsWith(base + u'/'))
        return {};
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString realBase = QFileInfo(base).canonicalFilePath();
    if (!real.isEmpty() && !real.startsWith(realBase + u'/'))
        return {};
    return path;
}

namespace {
QString &helperFolderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString helperPath(const QString &name)
{
    const QString folder = helperFolderOverride().isEmpty() ? QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()
                                                            : helperFolderOverride();
    return folder + u'/' + name;
}

void setHelperFolder(const QString &folder) { helperFolderOverride() = folder; }

qint64 StartProgram(const QString &storedName, const QStringList &arguments, const Environment &environment)
{
    const QString path = programPath(storedName);
    const QFileInfo file(path);
    // The box names the program: a name the folder refuses (outside it) as it was stored.
    if (path.isEmpty() || !file.isFile())
        throw PlatformError::onFile(errFileNotFound, path.isEmpty() ? storedName : path);
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setWorkingDirectory(programFolder());
    if (!environment.empty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto &[name, value] : environment)
            env.insert(name, value);
        process.setProcessEnvironment(env);
    }
    qint64 pid = 0;
    if (!file.isExecutable() || !process.startDetached(&pid) || pid <= 0)
        throw PlatformError(errInvalidCall);
    return pid;
}

QString takeEnvironment(const char *name)
{
    char *value = std::getenv(name);
    if (!value)
        return {};
    const QString text = QString::fromLocal8Bit(value);
    // Blanked where it lies, so the text does not stay in the program's memory or in its
    // environment as the system shows it.
    volatile char *p = value;
    for (std::size_t i = 0, n = std::strlen(value); i < n; ++i)
        p[i] = '\0';
    ::unsetenv(name);
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace platform
