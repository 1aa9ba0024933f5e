#pragma once
// Creation of the database file and of its tables (the current tables and their backup copies),
// with the version row of tblSystem.
#include <cstdint>

namespace soltena {

// A new, empty database at FileLabelDB, left closed in LabelMdbDatabase. True when created;
// False after Cancel in the error box (a file already there is such an error).
int16_t CreateLabelDB_Func();
// tblSystem and its version row ("0000000000", ProgramVersion, left in SystemRecord); the
// shared database is closed afterwards. True when both were written.
int16_t CreateTblSystem_Func();
// The table, or its backup copy for any other number than the table's own (named by
// TblKanjaBakName, TblLabel01BakName, TblLabelPrtBakName): True when created, 3010 when a
// table of that name exists (no box), False after Cancel in the error box.
int32_t CreateTblKanja_Func(int32_t tableNo);
int32_t CreateTblLabel01_Func(int32_t tableNo);
int32_t CreateTblLabelPrt_Func(int32_t tableNo);

} // namespace soltena
