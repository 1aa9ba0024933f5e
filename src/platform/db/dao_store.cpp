#include "platform/db/dao_store.h"

#include "platform/db/dao.h"
#include "platform/db/dao_engine.h"
#include "platform/files/paths.h"
#include "platform/files/work_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <set>

namespace platform {

namespace {

std::set<QString> &building()
{
    static std::set<QString> files;
    return files;
}

QString fileOf(const QString &location) { return QFileInfo(localPath(location)).absoluteFilePath(); }

} // namespace

QString temporaryDatabaseBeside(const QString &location)
{
    static std::atomic<int> counter{0};
    return databaseBeside(location, QStringLiteral(".%1.%2.%3.tmp").arg(computerName()).arg(::getpid()).arg(++counter));
}

std::optional<BuildSuffix> buildSuffixOf(const QString &suffix)
{
    // A computer's name holds no dot (computerName cuts it at the first), so the build's own
    // database is all before its last four parts.
    static const QRegularExpression form(QStringLiteral("^\\.([^.]+)\\.([0-9]+)\\.[0-9]+\\.tmp$"));
    const QRegularExpressionMatch m = form.match(suffix);
    if (!m.hasMatch())
        return std::nullopt;
    return BuildSuffix{m.captured(1), m.captured(2).toLongLong()};
}

void databaseBuildBegin(const QString &location)
{
    if (!isServerDatabase(location))
        building().insert(fileOf(location));
}

void databaseBuildEnd(const QString &location)
{
    if (!isServerDatabase(location))
        building().erase(fileOf(location));
}

void databaseBuildDurable(const QString &location)
{
    if (isServerDatabase(location))
        return;
    databaseBuildEnd(location);
    const QByteArray file = QFile::encodeName(fileOf(location));
    const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw PlatformError(errno == ENOENT ? errFileNotFound : errPathFileAccess);
    const int synced = ::fdatasync(fd);
    const int error = errno;
    ::close(fd);
    if (synced != 0)
        throw PlatformError(error == ENOSPC ? errDiskFull : errPathFileAccess);
}

namespace {

// Whether `suffix` (what follows the database's name, a journal's end left off) names a build of
// a process of this computer that is gone.
bool buildAbandoned(const QString &suffix)
{
    const std::optional<BuildSuffix> build = buildSuffixOf(suffix);
    return build && leftByGoneProcess(build->computer, build->pid);
}

} // namespace

void removeAbandonedBuilds(const QString &location)
{
    const QString computer = u'.' + computerName() + u'.';
    if (isServerDatabase(location)) {
        // The schemas a killed run left; the server's own errors are told by the open that follows.
        try {
            for (const QString &rest : serverNamesBeside(location, computer))
                if (buildAbandoned(computer + rest))
                    serverRemove(databaseBeside(location, computer + rest));
        } catch (const PlatformError &) {
        }
        return;
    }
    const QFileInfo file(localPath(location));
    const QString prefix = file.fileName() + computer;
    const QDir folder = file.absoluteDir();
    for (const QString &name : folder.entryList({prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System)) {
        QString suffix = name.mid(file.fileName().size());
        if (suffix.endsWith(QLatin1String("-journal")))
            suffix.chop(8);
        if (buildAbandoned(suffix))
            QFile::remove(folder.filePath(name));
    }
}

bool databaseBeingBuilt(const QString &location)
{
    return !building().empty() && !isServerDatabase(location) && building().count(fileOf(location)) > 0;
}

} // namespace platform
