#include "platform/files/recordfile.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

[[noreturn]] void raiseAccessError(int e)
{
    switch (e) {
    case ENOENT:
    case ENOTDIR: throw RecordFileError(errPathNotFound, e);
    case ENOSPC:
    case EDQUOT: throw RecordFileError(errDiskFull, e);
    case EACCES:
    case EPERM:
    case EROFS:
    case EAGAIN:
    case ENOLCK:
    case EDEADLK: throw RecordFileError(errPermissionDenied, e);
    default: throw RecordFileError(errPathFileAccess, e);
    }
}

int lockWait = 5000;

// The records' lock covers the first GiB; the marks lie beyond it, where no record reaches. Both
// stay below 2 GiB, which every file system that passes locks on takes.
constexpr off_t marksStart = off_t(1) << 30;

// Locks of the open file (not of the process): two opens in one process exclude each other, and
// closing another descriptor of the same file drops nothing.
int rangeLock(int fd, int cmd, short type, off_t start, off_t length, struct flock *out = nullptr)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    int r;
    do {
        r = ::fcntl(fd, cmd, &fl);
    } while (r != 0 && errno == EINTR);
    if (out)
        *out = fl;
    return r;
}

} // namespace

void setRecordLockWait(int milliseconds) { lockWait = milliseconds; }

RecordFile::~RecordFile() { close(); }

void RecordFile::open(const QString &stored, int recordLength)
{
    if (fd_ >= 0)
        throw PlatformError(errFileAlreadyOpen);
    if (recordLength <= 0)
        throw PlatformError(errInvalidCall);
    const QByteArray name = QFile::encodeName(localPath(stored));
    const mode_t shared = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP;
    bool created = true;
    int fd;
    do {
        // Never through a symbolic link: a link laid in a shared folder would make this user's
        // program write records into, and change the mode of, whatever file the link names.
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, shared);
        if (fd < 0 && errno == EEXIST) {
            created = false;
            fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        }
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && (errno == EISDIR || errno == ENXIO || errno == ELOOP))
        throw notRegularFile(localPath(stored));
    if (fd < 0)
        raiseAccessError(errno);
    // A FIFO or device of that name would hold every read of the records.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw notRegularFile(localPath(stored));
    }
    // The records may name patients: never readable by every local user. The group of the
    // workstations that share the file may write it whatever this user's umask; a file of an
    // earlier version made readable by all is closed to others (where this user owns it).
    if (st.st_uid == ::geteuid()) {
        const mode_t mode = created ? shared : st.st_mode & 07770;
        if ((st.st_mode & 07777) != mode)
            ::fchmod(fd, mode);
    }
    fd_ = fd;
    length_ = recordLength;
    made_ = created;
    held_ = RecordLock::None;
}

bool RecordFile::isNamed(const QString &stored) const
{
    requireOpen();
    struct stat open {}, named {};
    if (::fstat(fd_, &open) != 0)
        raiseAccessError(errno);
    if (::lstat(QFile::encodeName(localPath(stored)).constData(), &named) != 0) {
        if (errno != ENOENT)
            raiseAccessError(errno);
        return false;
    }
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

void RecordFile::close()
{
    if (fd_ < 0)
        return;
    ::close(fd_); // the kernel drops the process's locks on the file with it
    fd_ = -1;
    made_ = false;
    held_ = RecordLock::None;
}

void RecordFile::requireOpen() const
{
    if (fd_ < 0)
        throw PlatformError(errBadFileNumber);
}

int RecordFile::recordCount() const
{
    requireOpen();
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        raiseAccessError(errno);
    // A file grown past what an int counts (a sparse file of hundreds of GiB) reads as the most
    // records an int holds, never as a negative count.
    return static_cast<int>(std::min<off_t>((st.st_size + length_ - 1) / length_, std::numeric_limits<int>::max()));
}

QByteArray RecordFile::get(int record) const
{
    requireOpen();
    if (record < 1)
        throw PlatformError(errInvalidCall);
    QByteArray bytes(length_, '\0');
    const off_t start = static_cast<off_t>(record - 1) * length_;
    qsizetype got = 0;
    while (got < length_) {
        const ssize_t n = ::pread(fd_, bytes.data() + got, length_ - got, start + got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            raiseAccessError(errno);
        }
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

void RecordFile::put(int record, const QByteArray &bytes)
{
    requireOpen();
    if (record < 1 || bytes.size() != length_)
        throw PlatformError(errInvalidCall);
    const off_t start = static_cast<off_t>(record - 1) * length_;
    qsizetype done = 0;
    while (done < length_) {
        const ssize_t n = ::pwrite(fd_, bytes.constData() + done, length_ - done, start + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            raiseAccessError(errno);
        }
        done += n;
    }
}

void RecordFile::lock(RecordLock kind) { lock(kind, lockWait); }

void RecordFile::lock(RecordLock kind, int waitMilliseconds)
{
    requireOpen();
    if (kind == RecordLock::None) {
        unlock();
        return;
    }
    const QDeadlineTimer deadline(waitMilliseconds);
    while (rangeLock(fd_, F_OFD_SETLK, kind == RecordLock::Exclusive ? F_WRLCK : F_RDLCK, 0, marksStart) != 0) {
        const int e = errno;
        if ((e != EAGAIN && e != EACCES) || deadline.hasExpired())
            raiseAccessError(e);
        QThread::msleep(5);
    }
    held_ = kind;
}

void RecordFile::unlock()
{
    if (fd_ < 0 || held_ == RecordLock::None)
        return;
    rangeLock(fd_, F_OFD_SETLK, F_UNLCK, 0, marksStart);
    held_ = RecordLock::None;
}

bool RecordFile::holdMark(int n, RecordLock kind)
{
    requireOpen();
    if (n < 1 || kind == RecordLock::None)
        throw PlatformError(errInvalidCall);
    if (rangeLock(fd_, F_OFD_SETLK, kind == RecordLock::Shared ? F_RDLCK : F_WRLCK, marksStart + n, 1) == 0)
        return true;
    if (errno != EAGAIN && errno != EACCES)
        raiseAccessError(errno);
    return false;
}

void RecordFile::dropMark(int n)
{
    if (fd_ >= 0 && n >= 1)
        rangeLock(fd_, F_OFD_SETLK, F_UNLCK, marksStart + n, 1);
}

bool RecordFile::markHeldElsewhere(int n, RecordLock kind) const
{
    requireOpen();
    if (n < 1 || kind == RecordLock::None)
        throw PlatformError(errInvalidCall);
    struct flock fl {};
    if (rangeLock(fd_, F_OFD_GETLK, kind == RecordLock::Shared ? F_RDLCK : F_WRLCK, marksStart + n, 1, &fl) != 0)
        raiseAccessError(errno);
    return fl.l_type != F_UNLCK;
}

} // namespace platform
