/*
 * Keeps the set of database files this process is still building, and names the temporary ones. A
 * build is marked by databaseBuildBegin and unmarked by databaseBuildEnd, or by
 * databaseBuildDurable, which also forces the file to disk. Server databases are never entered.
 */
#include "platform/dao_store.h"

#include "platform/dao.h"
#include "platform/dao_engine.h"
#include "platform/paths.h"

#include <QFileInfo>

#include <fcntl.h>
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

// Made absolute so that a relative and a full path to one file give the same entry.
QString fileOf(const QString &location) { return QFileInfo(localPath(location)).absoluteFilePath(); }

} // namespace

QString temporaryDatabaseBeside(const QString &location)
{
    // Sets apart the names made within one process: the second call in process 4120 ends in
    // ".4120.2.tmp".
    static std::atomic<int> counter{0};
    return databaseBeside(location, QStringLiteral(".%1.%2.%3.tmp").arg(computerName()).arg(::getpid()).arg(++counter));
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
    // Unmarked first, so the entry is gone even when the sync below throws.
    databaseBuildEnd(location);
    const QByteArray file = QFile::encodeName(fileOf(location));
    const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw PlatformError(errno == ENOENT ? errFileNotFound : errPathFileAccess);
    const int synced = ::fdatasync(fd);
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (synced != 0)
        throw PlatformError(error == ENOSPC ? errDiskFull : errPathFileAccess);
}

bool databaseBeingBuilt(const QString &location)
{
    return !building().empty() && !isServerDatabase(location) && building().count(fileOf(location)) > 0;
}

} // namespace platform
