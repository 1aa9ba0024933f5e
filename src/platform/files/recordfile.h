#pragma once
// A file of fixed-length records shared by several programs and workstations: records are
// read and written by number (record n starts at byte (n - 1) x length), and a record lock over
// the file's records (POSIX fcntl, advisory, held by the open file: NFS and SMB pass it between
// machines) makes a read-then-write sequence atomic between processes and machines.
// Beyond the records lie marks: one byte each, far past any record, locked by an open file for as
// long as it likes. The lock manager drops a mark with its process however that ends (a crash, a
// kill; NFS when the machine's lease runs out), so a mark tells a process that runs from one
// that is gone. A new file is readable and writable by its owner and group only (workstations
// share it through a group).
// Failures raise PlatformError: 52 not open, 53/76 path errors, 61 disk full, 70 permission
// denied or lock refused, 75 other access errors; one the kernel refused is a RecordFileError.
#include "platform/system/runtime.h"

#include <QByteArray>
#include <QString>

namespace platform {

// A refusal of the kernel, with its error number: the number alone would say "permission denied"
// for a read-only file system and "invalid path" for a name too long, and the boxes give the
// kernel's reason.
class RecordFileError : public PlatformError {
public:
    RecordFileError(int number, int systemError) : PlatformError(number), systemError_(systemError) {}
    int systemError() const { return systemError_; }

private:
    int systemError_;
};

enum class RecordLock { None, Shared, Exclusive };

class RecordFile {
public:
    RecordFile() = default;
    ~RecordFile();
    RecordFile(const RecordFile &) = delete;
    RecordFile &operator=(const RecordFile &) = delete;

    // Opens a stored path for reading and writing, shared; a missing file is created empty. A
    // symbolic link under the name is refused as no regular file (75), never followed.
    void open(const QString &stored, int recordLength);
    // Closes the file (and so drops any lock it holds); nothing happens when it is closed.
    void close();
    bool isOpen() const { return fd_ >= 0; }
    int recordLength() const { return length_; }
    // Whether this open made the file (it was not there before).
    bool made() const { return made_; }
    // Whether `stored` still names the file this one has open (not removed, nor another put in its place).
    bool isNamed(const QString &stored) const;

    // Number of records the file holds, a last partial record counted.
    int recordCount() const;
    // Bytes of record n: fewer, down to none, where the file ends inside or before it.
    QByteArray get(int record) const;
    // Writes record n (exactly one record length of bytes); the file grows as needed.
    void put(int record, const QByteArray &bytes);

    // Takes the lock on the records, waiting while another open file holds a conflicting one, but
    // no longer than the record-lock wait (or `waitMilliseconds`): then error 70, so a task that
    // never lets go cannot hang every other one. Asking for a lock no stronger than the one held
    // changes nothing.
    void lock(RecordLock kind);
    void lock(RecordLock kind, int waitMilliseconds);
    void unlock();
    RecordLock held() const { return held_; }

    // Mark n (1 and up): taken by this open file (true; taking it again keeps it, or changes its
    // strength), or held by another in a way that excludes `kind` (false, at once). A shared mark
    // may be held by many open files at once.
    bool holdMark(int n, RecordLock kind = RecordLock::Exclusive);
    void dropMark(int n);
    // Whether another open file, of this process or any other, holds mark n in a way that
    // excludes `kind` (any hold for Exclusive, an exclusive one for Shared).
    bool markHeldElsewhere(int n, RecordLock kind = RecordLock::Exclusive) const;

private:
    void requireOpen() const;
    int fd_ = -1;
    int length_ = 0;
    bool made_ = false;
    RecordLock held_ = RecordLock::None;
};

// How long a record lock waits for another process's (milliseconds; a few seconds unless a test
// sets it shorter).
void setRecordLockWait(int milliseconds);

} // namespace platform
