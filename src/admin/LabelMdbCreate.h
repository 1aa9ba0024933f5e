#pragma once
// Creation of the database file and of its tables (the current tables and their backup copies),
// with the version row of tblSystem.
#include <QString>

#include "common/LabeliniKeys.h"

#include <cstdint>

namespace soltena {

// Each routine works on the database at `location`: FileLabelDB's, or one a version-up builds
// beside it.

// A new, empty database, left closed in LabelMdbDatabase. True when created; False after Cancel
// in the error box (a file already there is such an error).
int16_t CreateLabelDB_Func(const QString &location = iniFileLabelDB);
// tblSystem and its version row ("0000000000", ProgramVersion, left in SystemRecord); the
// shared database is closed afterwards. True when both were written.
int16_t CreateTblSystem_Func(const QString &location = iniFileLabelDB);
// The table, or its backup copy for any other number than the table's own (named by
// TblKanjaBakName, TblLabel01BakName, TblLabelPrtBakName): True when created, 3010 when a
// table of that name exists (no box), False after Cancel in the error box.
int32_t CreateTblKanja_Func(int32_t tableNo, const QString &location = iniFileLabelDB);
int32_t CreateTblLabel01_Func(int32_t tableNo, const QString &location = iniFileLabelDB);
int32_t CreateTblLabelPrt_Func(int32_t tableNo, const QString &location = iniFileLabelDB);

// Drops the current table (never a backup copy) through a database object of the routine's own.
// True when deleted; False after Cancel in the error box (a missing table is such an error).
int16_t DeleteTblKanja_Func(const QString &location = iniFileLabelDB);
int16_t DeleteTblLabel01_Func(const QString &location = iniFileLabelDB);
int16_t DeleteTblLabelPrt_Func(const QString &location = iniFileLabelDB);

// The name under which the database file is moved aside: FileLabelDB & ".old." (version-up) or
// ".bak." (re-create) & the DataVersion of SystemRecord & "." & the first free of 001 to 999;
// "" after a warning.
QString GetLabelDBOldPath_Func();
QString GetLabelDBBakPath_Func();
// Operation 0: up to 10 look-ups of `path` (pending window events run before each); True when
// found. Any other code: True. The old-name test records the file number of the data version
// (3001 for 1.0.0, 4001 for 2.0.0, else 1001), the backup-name test 2001.
int16_t LabelMdbOld_Exists(int16_t FileOpeCode, const QString &path);
int16_t LabelMdbBak_Exists(int16_t FileOpeCode, const QString &path);

} // namespace soltena
