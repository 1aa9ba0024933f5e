#pragma once
// State of the system-management program that its operations share: the operation chosen for
// each group, the names of the shipped copies, the data progress counter and the names under
// which the database file was moved aside.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

#include "common/NumberedBackup.h"

namespace soltena {

class FrmAdmintra;

// ManageOperation: what one operation group does in a run.
enum ManageOperation : int16_t {
    ManageOp_Nothing = 0,
    ManageOp_Setup = 1,     // initial setup from the shipped copies
    ManageOp_VersionUp = 2, // carry an older version over
    ManageOp_Recreate = 3,  // make the current version anew, keeping a backup
};

// The operation of the parameter, common format and data groups.
extern int16_t ParameterMenuOp;
extern int16_t PrtParameterMenuOp;
extern int16_t DataMenuOp;
// The data group's initial setup is a further workstation's: the database that FileLabelDB names
// is there and current, and only the files of this folder it lacks are put in place.
extern bool DataSetupFolderOnly;
// While false the option handler of that group does nothing (the window is being set up).
extern bool ParameterMenuReady;
extern bool PrtParameterMenuReady;
// Keeps the individual-format readers of the data version-up from showing their note.
extern bool FormatNoteSilent;

// Shipped copies of the current version's files, and the fixed names of the operations.
extern QString OrgFileLabelIni;
extern QString OrgFileLabelPrtInp;
extern QString OrgFileLBloodGroup;
extern QString OrgFileLKa;
extern QString OrgFileLByoshitsu;
extern QString OrgFileLShikibetsu;
extern std::array<QString, 8> OrgFileLCom; // comments A to H
extern QString FileLSubFileTmp;            // work file of the master-file merge
extern QString iniFileLabelDBBakExtend;    // same-version backups of the database and master files
extern QString FileLabelExe_2_0_2;         // main program of versions before 2.0.3

// Progress counter of the data operation, shown on frmAdmintra's pgbData_Make.
extern int32_t DataProgressCount;
// Names under which the data operation moved the database file aside: the old-version copy of a
// version-up (the conversion opens the old database under it) and the backup of a re-create.
extern QString LabelDBOldPath;
extern QString LabelDBBakPath;
// The database whose data version start-up read: the one FileLabelDB names, or, while that one is
// not there yet, the database an older installation kept under the built-in name.
extern QString LabelDBInUsePath;
// LabelDBInUsePath once start-up set it, else FileLabelDB.
QString LabelDBInUse();

// The management window while it exists; the operations show their progress on it.
extern FrmAdmintra *frmAdmintra;

// Names of the shipped copies and the fixed names above.
void OrgFile_Default_Set();
// Puts the state of this module back to its start values (the names included).
void Admintra_Init();

// Versions compare as texts, code unit by code unit: < 0 older than `programVersion`, 0 equal,
// > 0 newer.
int Version_Compare(const QString &version, const QString &programVersion);

// The name of a copy kept of a file: path & KeptCopySuffix(extension, version) & NNN, NNN the
// first of 001 to `last` for which `exists` answers false. "" after the matching warning when the
// path is empty, the extension is empty (when `emptyExtensionWarning` is given) or every number
// is taken.
struct KeptCopyName {
    QString path;
    bool pathEmpty;
    QString emptyPathWarning;
    QString extension;
    QString emptyExtensionWarning;
    QString version;
    int last;
    std::function<bool(const QString &)> exists;
    QString allTakenWarning;
    // The location named by the path with a suffix added; the plain text when not given.
    std::function<QString(const QString &suffix)> beside = {};
};
QString KeptCopyName_Get(const KeptCopyName &name);

// Runs one file step under the error box, with `fileNo` recorded before each try; false after Cancel.
bool FileStep_Run(int32_t fileNo, const std::function<void()> &step);
// Copies a file over another (created or replaced in one step); the error
// box names `fileNo`. False after Cancel.
bool FileCopy_Func(int32_t fileNo, const QString &orgPath, const QString &target);

// Two files (local paths) of the same bytes.
bool SameBytes_Func(const QString &a, const QString &b);
// A numbered backup name from the name routine `name` (number and all-used flag out), the copies
// moved down by `shift` when every number is taken; "" after `backupFailed` or `shiftFailed`.
// A copy of the family that already holds `kept` byte for byte is named instead, and nothing
// moves: a run that stopped after keeping its copy keeps no second one, so runs that never
// finished do not push the last good copies out.
QString RotatedBackupName_Get(const std::function<QString(int16_t &, int32_t &)> &name,
                              const std::function<bool(const QString &, int16_t)> &shift, const QString &backupFailed,
                              const QString &shiftFailed, const QString &kept);

// What a first set-up finds where it is about to write a file: nothing (Write), a file with other
// contents, now kept as a copy under the name `keptName` gives (Write; the file itself stays until
// it is written), a file equal to what would be written (Same: it is left as it is), or a copy
// that could not be kept (Failed: `keptFailed`, when given, has been shown after the name
// routine's own warning, or the error box was cancelled).
enum class SetupFound { Write, Same, Failed };
SetupFound SetupFile_Keep(int32_t fileNo, const QString &target, const QByteArray &written,
                          const std::function<QString()> &keptName, const QString &keptFailed);
// The shipped copy put in place by a first set-up, which never overwrites what it finds: as
// SetupFile_Keep, then the copy. False after a warning or Cancel.
bool SetupCopy_Func(int32_t fileNo, const QString &orgPath, const QString &target, const std::function<QString()> &keptName,
                    const QString &keptFailed);

// One step of the data progress: the counter goes up by one; at every `every`-th count, when the
// bar's maximum is at least the counter (above it when `aboveOnly`), pending window events run and
// the bar shows the counter.
void DataProgress_Step(int32_t every, bool aboveOnly);
// The data bar's maximum; the value is left alone.
void DataProgress_SetMax(int32_t max);
// The bar full: the counter and the bar's value take its maximum.
void DataProgress_Complete();
// The text of the first panel of the window's status bar.
void AdmintraStatus_Set(const QString &text);

} // namespace soltena
