/*
 * Reads and writes records of one fixed length, numbered from 1, at offsets computed from their
 * number, and coordinates processes through fcntl locks over the whole file. RecordFile must be
 * open before records or locks are used. RecordFileLock raises the lock for a scope and then puts
 * the earlier one back. get() and put() do not look at the lock, so callers take it themselves.
 */
#include "platform/recordfile.h"
#include "platform/paths.h"
#include "platform/runtime.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

[[noreturn]] void raiseAccessError(int e)
{
    switch (e) {
    case ENOENT:
    case ENOTDIR: throw PlatformError(errPathNotFound);
    case ENOSPC:
    case EDQUOT: throw PlatformError(errDiskFull);
    // EACCES and EAGAIN also come from lock() when its wait has run out.
    case EACCES:
    case EPERM:
    case EROFS:
    case EAGAIN:
    case ENOLCK:
    case EDEADLK: throw PlatformError(errPermissionDenied);
    default: throw PlatformError(errPathFileAccess);
    }
}

// RecordFileLock compares these numbers, so the values of RecordLock must rise with the strength
// of the lock.
int rank(RecordLock kind) { return static_cast<int>(kind); }

// In milliseconds, shared by all files and read as each lock() begins.
int lockWait = 5000;

} // namespace

void setRecordLockWait(int milliseconds) { lockWait = milliseconds; }

RecordFile::~RecordFile() { close(); }

// A missing file is created, and O_CLOEXEC keeps the descriptor out of programs started later. The
// members change only after success, so a failed open leaves the object closed.
void RecordFile::open(const QString &stored, int recordLength)
{
    if (fd_ >= 0)
        throw PlatformError(errFileAlreadyOpen);
    if (recordLength <= 0)
        throw PlatformError(errInvalidCall);
    const QByteArray name = QFile::encodeName(localPath(stored));
    int fd;
    do {
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        raiseAccessError(errno);
    fd_ = fd;
    length_ = recordLength;
    held_ = RecordLock::None;
}

// These locks belong to the process: closing one descriptor also drops locks it holds on the same
// file through another.
void RecordFile::close()
{
    if (fd_ < 0)
        return;
    ::close(fd_); // the kernel drops the process's locks on the file with it
    fd_ = -1;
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
    // Rounded up so that a partial last record counts: 250 bytes at length 100 give 349 / 100 = 3.
    return static_cast<int>((st.st_size + length_ - 1) / length_);
}

// The result is shorter than a record at the end of the file and empty beyond it: in a file of 250
// bytes at length 100, record 3 starts at 200 and gives 50 bytes.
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

// Takes exactly one whole record. One written beyond the end extends the file, and the gap reads
// as zeros.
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

void RecordFile::lock(RecordLock kind)
{
    requireOpen();
    if (kind == RecordLock::None) {
        unlock();
        return;
    }
    struct flock fl {};
    fl.l_type = kind == RecordLock::Exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0; // to the end of the file, however far it grows
    const QDeadlineTimer deadline(lockWait);
    // Tried every 5 ms instead of blocking in the kernel, so that the deadline can end the wait;
    // with a wait of 0 a busy lock fails at once. Success replaces the lock held before, while
    // failure leaves held_ unchanged.
    while (::fcntl(fd_, F_SETLK, &fl) != 0) {
        const int e = errno;
        if (e == EINTR)
            continue;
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
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    ::fcntl(fd_, F_SETLK, &fl);
    held_ = RecordLock::None;
}

// A request no stronger than the lock already held changes nothing, so nested scopes do not weaken
// an outer one.
RecordFileLock::RecordFileLock(RecordFile &file, RecordLock kind) : file_(file), previous_(file.held())
{
    if (rank(kind) > rank(previous_))
        file_.lock(kind);
}

RecordFileLock::~RecordFileLock()
{
    if (file_.held() == previous_ || !file_.isOpen())
        return;
    if (previous_ == RecordLock::None) {
        file_.unlock();
    } else {
        // A destructor must not throw, so if the earlier lock cannot be restored, the file is left
        // unlocked.
        try {
            file_.lock(previous_);
        } catch (const PlatformError &) {
            file_.unlock();
        }
    }
}

} // namespace platform
