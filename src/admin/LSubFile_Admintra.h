#pragma once
// The master files in the data operation: the shipped copy put in place, same-version backups,
// the merge of the user's entries into the shipped copy at a version-up, and the conversion of a
// ward file of version 1.0.0.
#include <QString>

#include <cstdint>

namespace soltena {

// Line buffers of the shipped copy, the user's file and an old copy in the merge, and of the
// shipped and old ward files in the 1.0.0 conversion.
extern QString LSubFileOrgLine;
extern QString LSubFileCurLine;
extern QString LSubFileBakLine;
extern QString LByoshitsuOrgLine;
extern QString LByoshitsu_1_0_0Line;

// Copies the shipped copy over the master file (replaced in one step).
bool CopyBloodGroupOrg_Func();
bool CopyKaOrg_Func();
bool CopyByoshitsuOrg_Func();
bool CopyShikibetsuOrg_Func();
bool CopyLComOrg_Func(int16_t k); // comment file k: 1 A to 8 H

// The shipped copy of master file `fileNo` (150 to 161) put in place by a first set-up: a file
// already there with other entries is kept under its same-version backup name first, one equal to
// the shipped copy is left as it is. False after a warning or Cancel.
bool SetupMasterFile_Func(int32_t fileNo);

// The first free same-version backup name of the master file (path & ".bak." & DataVersion &
// "." & 001 to 999), or "" after a warning.
QString GetBloodGroupBakPath_Func();
QString GetKaBakPath_Func();
QString GetByoshitsuBakPath_Func();
QString GetShikibetsuBakPath_Func();
QString GetLComBakPath_Func(int16_t k);
// The first free old-version name of the ward file before the 1.0.0 conversion, or "".
QString GetByoshitsuOldPath_Func();

// The ward file `path` written anew from the comment lines of the shipped copy and the data lines
// of the old 1.0.0 copy, each converted to the current layout (section//room/beds/1). The file
// takes its place only when complete.
bool MergeByoshitsuOld_Func(const QString &orgPath, const QString &oldPath, const QString &path);

// Master file `fileNo` (150 to 161) merged: the shipped copy's comment and empty lines, then the
// user's data lines; the user's file is kept under its old-version name and the merged file takes
// its place.
bool LSubFile_Renew(int32_t fileNo);
// Writes the merge of master file `fileNo` at `path` into the work file FileLSubFileTmp.
bool LSubFile_Merge(int32_t fileNo, const QString &path);
// The old-version name of a merge: path & ".old." & DataVersion & "." & the first free number up
// to ParameterBakupSuMax; when all are taken, the last one with `allTaken` -1.
QString LSubFile_OldPath_Get(int32_t fileNo, const QString &path, int16_t &number, int32_t &allTaken);
// Frees the highest number: 001 deleted, the others moved one down.
bool LSubFile_BakShift(const QString &name, int16_t number);

// Master file `fileNo` was brought to this version by an earlier run of the version-up that
// stopped later, in its database step (which leaves the data, and so the version-up, at their old
// version): it carries this program's version line, and the copy of the file as it was before
// (its old-version copy of the data version) stands beside it.
bool MasterFile_UpToDate(int32_t fileNo);

// The path parameter of master file `fileNo`, and the warning that its backup failed.
QString &MasterFile_Path(int32_t fileNo);
QString MasterFile_BackupFailed(int32_t fileNo);

} // namespace soltena
