#include "platform/files/paths.h"
#include "platform/files/work_files.h"
#include "platform/files/shown_name.h"
#include "platform/files/codepage.h"
#include "platform/system/runtime.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <atomic>
#include <climits>
#include <limits>
#include <cstdlib>
#include <optional>
#include <vector>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <csignal>
#include <unistd.h>

namespace platform {

namespace {
QString &folderOverride()
{
    static QString f;
    return f;
}

QString &nameOverride()
{
    static QString n;
    return n;
}

// The error carries the file it is on from here, so every box that shows it names the file: a
// number alone does not tell the clerk which of the program's files is missing or refused.
[[noreturn]] void raiseFromErrno(int e, const QString &local)
{
    const QString file = QFileInfo(local).absoluteFilePath();
    switch (e) {
    case ENOENT: throw PlatformError::onFile(errFileNotFound, file);
    case EEXIST: throw PlatformError::onFile(errFileExists, file);
    case ENOSPC: throw PlatformError::onFile(errDiskFull, file);
    case EACCES:
    case EPERM:
    case EROFS: throw PlatformError::onFile(errPermissionDenied, file);
    case ENOTDIR: throw PlatformError::onFile(errPathNotFound, file);
    default: throw PlatformError::onFile(errPathFileAccess, file);
    }
}

void requireFolderOf(const QString &local)
{
    QFileInfo fi(local);
    if (!fi.absoluteDir().exists())
        throw PlatformError::onFile(errPathNotFound, fi.absoluteFilePath());
}
} // namespace

QString programFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString &folder) { folderOverride() = folder; }

QString programName()
{
    if (!nameOverride().isEmpty())
        return nameOverride();
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void setProgramName(const QString &name) { nameOverride() = name; }

void enterProgramFolder()
{
    QDir::setCurrent(programFolder());
    // Every program of the folder starts here: what killed programs left is removed at their next start.
    removeStaleWorkFiles();
}

QString localPath(const QString &stored)
{
    QString p = stored;
    p.replace(u'\\', u'/');
    if (p.size() >= 2 && p[1] == u':' && p[0].isLetter())
        p = p.mid(2);
    if (p.startsWith(QStringLiteral("./")))
        p = p.mid(2);
    return p;
}

QString localFileNamed(const QString &stored)
{
    const QString local = localPath(stored);
    if (local.isEmpty() || QFileInfo::exists(local))
        return local;
    const QStringList parts = local.split(u'/');
    QString path;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString candidate = path + parts[i];
        if (!parts[i].isEmpty() && !QFileInfo::exists(candidate)) {
            const QString form = cp932Form(parts[i]);
            QStringList same;
            const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
            for (const QString &entry : QDir(path.isEmpty() ? QStringLiteral(".") : path).entryList(all))
                if (cp932Form(entry) == form)
                    same << entry;
            if (same.size() != 1)
                return local;
            candidate = path + same.front();
        }
        path = i + 1 < parts.size() ? candidate + u'/' : candidate;
    }
    return path;
}

QString absolutePath(const QString &stored)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(localPath(stored)));
}

namespace {
struct Alias {
    const KnownAs *owner;
    QString shown, known;
};
// Latest last: a name given again while an earlier alias lives takes the later one.
std::vector<Alias> aliases;
} // namespace

QString knownAs(const QString &shown)
{
    // A whole path as a lower layer made it may hold "." steps: its one form is the cleaned one
    // (a folder's keeping the "/" that marks it).
    QString name = shown;
    if (shown.startsWith(u'/')) {
        name = QDir::cleanPath(shown);
        if (shown.endsWith(u'/') && !name.endsWith(u'/'))
            name += u'/';
    }
    for (auto at = aliases.rbegin(); at != aliases.rend(); ++at)
        if (at->shown == name)
            return at->known;
    return name;
}

QString shownFileName(const QString &stored) { return knownAs(absolutePath(stored)); }

KnownAs::KnownAs(const QString &shown, const QString &known) { aliases.push_back({this, shown, known}); }

KnownAs::~KnownAs()
{
    std::erase_if(aliases, [this](const Alias &a) { return a.owner == this; });
}

QString fileNameOf(const QString &stored) { return QFileInfo(localPath(stored)).fileName(); }
QString baseNameOf(const QString &stored) { return QFileInfo(localPath(stored)).completeBaseName(); }
QString folderOf(const QString &stored) { return QFileInfo(absolutePath(stored)).absolutePath(); }

QString resolvedPath(const QString &stored)
{
    const auto real = [](const QString &path) -> std::optional<QString> {
        char buf[PATH_MAX];
        if (::realpath(QFile::encodeName(path).constData(), buf))
            return QFile::decodeName(buf);
        return std::nullopt;
    };
    QString path = absolutePath(stored);
    // A name not there yet may still be a link to where it will be made: followed by hand, as the
    // database engine follows it when it makes the file.
    for (int links = 0; links < 40; ++links) {
        if (const auto found = real(path))
            return *found;
        const QByteArray name = QFile::encodeName(path);
        struct stat st;
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(name.constData(), target.data(), target.size());
        if (n <= 0)
            break;
        target.truncate(n);
        path = QDir::cleanPath(QDir(QFileInfo(path).absolutePath()).absoluteFilePath(QFile::decodeName(target)));
    }
    const QFileInfo info(path);
    if (const auto folder = real(info.absolutePath()))
        return QDir(*folder).filePath(info.fileName());
    return path;
}

PlatformError notRegularFile(const QString &local)
{
    return PlatformError::onFile(errPathFileAccess, QFileInfo(local).absoluteFilePath());
}

FileKind fileKind(const QString &stored)
{
    const QString local = localPath(stored);
    struct stat st;
    if (::stat(QFile::encodeName(local).constData(), &st) != 0) {
        // Only a name that is not there is absent: a folder that may not be read or a share that
        // does not answer says nothing of the file, and a database taken for absent leads to a
        // first set-up over a working installation.
        const int e = errno;
        // A link that leads nowhere is no absent file: what is made under its name would be made
        // where it leads, unlooked at.
        struct stat link;
        if ((e == ENOENT || e == ENOTDIR) && ::lstat(QFile::encodeName(local).constData(), &link) == 0 &&
            S_ISLNK(link.st_mode))
            throw notRegularFile(local);
        if (e == ENOENT || e == ENOTDIR)
            return FileKind::Absent;
        throw PlatformError::onFile(e == EACCES || e == EPERM ? errPermissionDenied : errPathFileAccess,
                                    QFileInfo(local).absoluteFilePath());
    }
    return S_ISREG(st.st_mode) ? FileKind::Regular : FileKind::Other;
}

int openRegularFile(const QString &local, int flags)
{
    const QByteArray name = QFile::encodeName(local);
    int fd;
    do {
        fd = ::open(name.constData(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int e = errno;
        if (!QFileInfo(local).absoluteDir().exists())
            throw PlatformError::onFile(errPathNotFound, QFileInfo(local).absoluteFilePath());
        if (e == EISDIR || e == ENXIO || e == ENOTDIR)
            throw notRegularFile(local);
        raiseFromErrno(e, local);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw notRegularFile(local);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool openForReading(QFile &file, const QString &local)
{
    int fd = -1;
    try {
        fd = openRegularFile(local, O_RDONLY);
    } catch (const PlatformError &) {
        return false;
    }
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}

bool folderExists(const QString &stored)
{
    QFileInfo fi(localPath(stored));
    return fi.exists() && fi.isDir();
}

QStringList filesMatching(const QString &folder, const QString &pattern)
{
    QDir dir(localPath(folder).isEmpty() ? QStringLiteral(".") : localPath(folder));
    return dir.entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
}

void copyFile(const QString &from, const QString &to, unsigned keep)
{
    const QString src = localPath(from), dst = localPath(to);
    const FileKind kind = fileKind(from);
    if (kind == FileKind::Other)
        throw notRegularFile(localPath(from));
    if (kind == FileKind::Absent)
        throw PlatformError::onFile(errFileNotFound, QFileInfo(src).absoluteFilePath());
    requireFolderOf(dst);
    // Opened without waiting: a FIFO put under the name since the look-up is refused, not waited on.
    QFile in;
    in.open(openRegularFile(src, O_RDONLY), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    // The copy is written beside the target and renamed over it, so a copy that fails
    // part-way never leaves a truncated target behind. It is private while it is written and
    // then takes the source's mode: a copy never opens what its source keeps closed.
    const QString tmp = temporaryNameBeside(dst);
    const int fd = ::open(QFile::encodeName(tmp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw PlatformError(errPermissionDenied);
    QFile out;
    out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    auto fail = [&](int number) {
        out.close();
        QFile::remove(tmp);
        throw PlatformError::onFile(number, QFileInfo(dst).absoluteFilePath());
    };
    char buf[65536];
    for (;;) {
        qint64 n = in.read(buf, sizeof buf);
        if (n < 0)
            fail(errPathFileAccess);
        if (n == 0)
            break;
        if (out.write(buf, n) != n)
            fail(errDiskFull);
    }
    if (!out.flush())
        fail(errDiskFull);
    struct stat source;
    if (::fstat(in.handle(), &source) == 0)
        ::fchmod(fd, source.st_mode & 07777 & keep);
    out.close();
    // Renamed as it is: the mode of a file it replaces is not taken over.
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(dst).constData()) != 0) {
        const int e = errno;
        QFile::remove(tmp);
        raiseFromErrno(e, dst);
    }
}

void createPatientFile(const QString &stored)
{
    const int fd = ::open(QFile::encodeName(localPath(stored)).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        raiseFromErrno(errno, localPath(stored));
    ::fchmod(fd, PatientFileMode);
    ::close(fd);
}

void closeToOthers(const QString &stored)
{
    const QByteArray name = QFile::encodeName(localPath(stored));
    struct stat st;
    if (::stat(name.constData(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07))
        ::chmod(name.constData(), st.st_mode & 07770);
}

void renameFile(const QString &from, const QString &to)
{
    const QString src = localPath(from), dst = localPath(to);
    if (!QFileInfo::exists(src))
        throw PlatformError::onFile(errFileNotFound, QFileInfo(src).absoluteFilePath());
    requireFolderOf(dst);
    // A hard link fails when the target exists, so the check and the move are one step.
    const QByteArray s = QFile::encodeName(src), d = QFile::encodeName(dst);
    if (::link(s.constData(), d.constData()) == 0) {
        ::unlink(s.constData());
        return;
    }
    const int e = errno;
    if (e == EEXIST)
        throw PlatformError(errFileExists);
    if (e == EPERM || e == EXDEV || e == ENOTSUP || e == EMLINK) {
        // File systems without hard links: check, then move.
        if (QFileInfo::exists(dst))
            throw PlatformError(errFileExists);
        if (::rename(s.constData(), d.constData()) == 0)
            return;
        raiseFromErrno(errno, src);
    }
    raiseFromErrno(e, src);
}

namespace {
// Where a write under a name lands: the file a link names (followed to its end), so a save through
// a link writes that file and leaves the link; any other name as it is.
QString landing(const QString &stored)
{
    const QString local = localPath(stored);
    struct stat st;
    if (::lstat(QFile::encodeName(local).constData(), &st) == 0 && S_ISLNK(st.st_mode))
        return resolvedPath(stored);
    return local;
}
} // namespace

void replaceFile(const QString &from, const QString &to)
{
    const QByteArray s = QFile::encodeName(localPath(from)), d = QFile::encodeName(landing(to));
    // The new file takes the mode of the one it replaces: a file of access words kept private stays so.
    struct stat old;
    if (::stat(d.constData(), &old) == 0 && ::chmod(s.constData(), old.st_mode & 07777) != 0)
        raiseFromErrno(errno, localPath(from));
    if (::rename(s.constData(), d.constData()) != 0)
        raiseFromErrno(errno, localPath(from));
}

void deleteFile(const QString &stored)
{
    const QString p = localPath(stored);
    QFileInfo fi(p);
    if (!fi.exists() || fi.isDir())
        throw PlatformError::onFile(errFileNotFound, fi.absoluteFilePath());
    if (::unlink(QFile::encodeName(p).constData()) != 0)
        raiseFromErrno(errno, p);
}

void makeFolder(const QString &stored)
{
    if (!QDir().mkpath(localPath(stored)))
        throw PlatformError(errPathFileAccess);
}

void copyFolder(const QString &from, const QString &to)
{
    QDir src(localPath(from));
    if (!src.exists())
        throw PlatformError(errPathNotFound);
    makeFolder(to);
    const QString dst = localPath(to);
    for (const QFileInfo &fi : src.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = dst + u'/' + fi.fileName();
        if (fi.isDir())
            copyFolder(fi.filePath(), target);
        else
            copyFile(fi.filePath(), target);
    }
}

QString temporaryNameBeside(const QString &target)
{
    static std::atomic<int> counter{0};
    // The computer and the process are in the name, so a later run can tell a leftover of a
    // process that no longer runs from the file of a save under way elsewhere.
    // Beside the file a link names, so the rename that replaces it stays within its file system.
    return landing(target) + QStringLiteral(".%1.%2.%3.tmp").arg(computerName()).arg(::getpid()).arg(++counter);
}

bool leftByGoneProcess(const QString &computer, qint64 pid)
{
    if (computer != computerName() || pid <= 0 || pid == ::getpid() || pid > std::numeric_limits<pid_t>::max())
        return false;
    // EPERM: the process runs under another user.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

int removeStaleTemporaries(const QString &folder)
{
    const QString dir = localPath(folder).isEmpty() ? QStringLiteral(".") : localPath(folder);
    // target "." computer "." pid "." counter ".tmp", a database's journal after it; a computer's
    // name holds no dot (computerName cuts it at the first).
    static const QRegularExpression form(QStringLiteral("^.+\\.([^.]+)\\.([1-9][0-9]*)\\.[1-9][0-9]*\\.tmp(-journal)?$"));
    int removed = 0;
    for (const QString &name :
         QDir(dir).entryList({QStringLiteral("*.tmp"), QStringLiteral("*.tmp-journal")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QRegularExpressionMatch m = form.match(name);
        if (!m.hasMatch() || !leftByGoneProcess(m.captured(1), m.captured(2).toLongLong()))
            continue; // a file of the user's, another computer's, or of a save under way
        if (::unlink(QFile::encodeName(dir + u'/' + name).constData()) == 0)
            ++removed;
    }
    return removed;
}

void removeStaleWorkFiles()
{
    const QDir folder(programFolder());
    for (const QString &sub : {QString(), QStringLiteral("output")}) {
        const QString dir = sub.isEmpty() ? folder.absolutePath() : folder.filePath(sub);
        // Cleaning up is no reason for a start to fail: what cannot be removed is tried again next time.
        if (QFileInfo(dir).isDir())
            removeStaleTemporaries(dir);
    }
}

FolderLock::FolderLock(const QString &folder, int waitMilliseconds)
{
    const QString dir = localPath(folder).isEmpty() ? QStringLiteral(".") : localPath(folder);
    // A record lock on a file opened for writing: NFS grants an exclusive whole-file lock only on
    // such a file, and SMB mounts before Linux 5.4 do not pass whole-file locks on at all.
    file_.open(dir + u'/' + QLatin1String(folderLockName), 1);
    file_.lock(RecordLock::Exclusive, waitMilliseconds);
}

QString computerName()
{
    QString name = computerNameStandIn.isEmpty() ? QSysInfo::machineHostName() : computerNameStandIn;
    int dot = name.indexOf(u'.');
    if (dot > 0)
        name = name.left(dot);
    return name.isEmpty() ? QStringLiteral("default") : computerNameFitted(name);
}

QString computerNameFitted(const QString &name)
{
    constexpr int width = 15;
    if (cp932Length(name) <= width)
        return name;
    // Cut to the width alone, "ward-terminal-01" and "ward-terminal-02" would be one computer
    // in the lock records and in the names of temporary files: the cut name ends in a short
    // hash of the whole one instead.
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1);
    quint32 h = 0;
    for (int i = 0; i < 4; ++i)
        h = (h << 8) | quint8(digest[i]);
    const char *digits = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
    QString tail = QStringLiteral("~");
    for (int i = 0; i < 4; ++i, h >>= 5)
        tail += QLatin1Char(digits[h & 31]);
    return cp932Left(name, width - int(tail.size())) + tail;
}

} // namespace platform
