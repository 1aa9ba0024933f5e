#pragma once
// The program folder and file operations on the system's stored paths.
// Stored paths keep their Windows form (".\Label_db.mdb", backslashes); they are turned
// into local paths only at the moment of access. Failures raise PlatformError with the
// runtime's file error numbers.
#include <QString>
#include <QStringList>

#include "platform/files/recordfile.h"
#include "platform/system/runtime.h"

class QFile;

namespace platform {

// Folder of the running executable (or the one a test set).
QString programFolder();
void setProgramFolder(const QString &folder);
// Name of the running program without folder and extension ("Soltena"), or the one a test set.
QString programName();
void setProgramName(const QString &name);
// Makes the program folder the working folder.
void enterProgramFolder();

// A stored path turned into a local one: backslashes become "/", a drive letter is dropped,
// ".\" stays relative to the working folder.
QString localPath(const QString &stored);
// The local file a stored name read from a CP932 store names: the name as it stands, or where
// nothing is there, the one entry of each folder on the way whose name CP932 stores the same (a
// file named with the input method's EM DASH, the stored name holding the HORIZONTAL BAR the code
// page reads back for it; cp932Form). The name as it stands where no entry or several do.
QString localFileNamed(const QString &stored);
// Absolute local path, computed without touching the file system.
QString absolutePath(const QString &stored);
// File name without its folder; base name without the last extension.
QString fileNameOf(const QString &stored);
QString baseNameOf(const QString &stored);
QString folderOf(const QString &stored);
// The absolute path with every symbolic link on the way resolved, the name's own included (where
// the name is not there, its folder's), so that two names of one file or folder give one path.
QString resolvedPath(const QString &stored);

// What has a name: nothing (the name, or a folder on its way, is not there), a regular file, or
// something else (a folder, FIFO, device or socket), which is neither a file nor its absence.
// Raises when it cannot be told (70 refused, 75 otherwise, naming the file): a name that cannot
// be looked at is never taken for absent.
enum class FileKind { Absent, Regular, Other };
FileKind fileKind(const QString &stored);

// Opens a local path that must name a regular file (`flags` as for open(2); made 0666 less the
// umask), without waiting: a FIFO or device under a file's name would hold the program in open()
// or read(). 53 missing (reading), 76 folder missing, 70 refused, 75 naming the file otherwise.
int openRegularFile(const QString &local, int flags);
// The error 75 on a name that is no regular file, naming it.
PlatformError notRegularFile(const QString &local);
// Opens a local path for reading into `file`, as openRegularFile does (never waiting on a FIFO or
// device); false when it names no regular file or cannot be read, and the file stays closed.
bool openForReading(QFile &file, const QString &local);
bool folderExists(const QString &stored);
// Names of the plain files of a folder that match a wildcard pattern ("*.bak.*"), sorted.
QStringList filesMatching(const QString &folder, const QString &pattern);

// Copy, overwriting the target (53 source missing, 76 folder missing, 75 other failures). The copy
// has the source's mode less what `keep` leaves out, and is private while it is written.
void copyFile(const QString &from, const QString &to, unsigned keep = 07777);
// The mode of files that hold patients: owner and group only, whatever the umask.
constexpr unsigned PatientFileMode = 0660;
// Makes a new empty file with PatientFileMode (58 when the name is taken).
void createPatientFile(const QString &stored);
// Closes a file that holds patients to other users, where this user owns it (an earlier version's
// file made readable by all).
void closeToOthers(const QString &stored);
// Rename; 58 when the target exists, 53 when the source is missing.
void renameFile(const QString &from, const QString &to);
// Rename over an existing target in one atomic step.
void replaceFile(const QString &from, const QString &to);
// Delete; 53 when the file is missing.
void deleteFile(const QString &stored);
void makeFolder(const QString &stored);
// Copies a folder with everything in it (the target is created; existing files are overwritten).
void copyFolder(const QString &from, const QString &to);

// A name unique to this process for a temporary file beside the target; it names this computer
// and this process.
QString temporaryNameBeside(const QString &target);
// Deletes the temporary files in `folder` that processes of this computer left behind when they
// ended during a save (their process no longer runs). Files of other computers and of running
// processes stay. Answers how many were deleted.
int removeStaleTemporaries(const QString &folder);

// An exclusive lock on a folder between processes and workstations, held while the object lives:
// the saves that replace files of one folder run one after the other. It is a record lock on the
// file ".soltena-save.lock" in the folder (made when missing), which NFS and SMB pass between
// machines as they pass the lock file's. Waits at most `waitMilliseconds`, then raises 70 (the
// folder is in use).
class FolderLock {
public:
    explicit FolderLock(const QString &folder, int waitMilliseconds = 10000);
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    RecordFile file_; // closing it releases the lock
};

// Name of the folder lock's file.
inline constexpr const char *folderLockName = ".soltena-save.lock";

// Name of this computer: at most 15 bytes (CP932), "default" when none can be had. A longer name
// is cut and ends in "~" and a short hash of the whole name, so computers whose names begin
// alike stay apart.
QString computerName();
// Stands in for the name the system gives where not empty: a test plays another workstation (one
// cloned from this computer, say) with it.
inline QString computerNameStandIn;
// A computer's name brought to those 15 bytes.
QString computerNameFitted(const QString &name);

} // namespace platform
