#pragma once
// Backup tables inside the database: before the data operation empties and re-creates tblKanja,
// tblLabel01 or tblLabelPrt it copies every row into a table of the same layout named
// tblKanja_bak_001, tblLabel01_bak_001, tblLabelPrt_bak_001 (the first free number).
#include <QString>

#include <cstdint>

#include "platform/db/dao.h"

namespace soltena {

// Recordsets of the backup-table routines and the row count of the last list of tblLabelPrt.
extern platform::Recordset LtblKanjaBakRecordset;
extern platform::Recordset LtblLabelBakRecordset;
extern int32_t LabelPrtCount;

// The first free backup-table name (also left in TblKanjaBakName, TblLabel01BakName,
// TblLabelPrtBakName), or "" after a warning.
QString GetTblKanjaBakName_Func();
QString GetTblLabel01BakName_Func();
QString GetTblLabelPrtBakName_Func();

// Copies every row of the table into its backup table. True when every row was written; False
// when a row could not be read or written (the rows written so far stay in the backup table).
int16_t BackupTblKanja_Func();
int16_t BackupTblLabel01_Func();
int16_t BackupTblLabelPrt_Func();

// Writes the row the record buffer holds into the backup table.
int16_t BackupKanjaRecord_Func();
int16_t BackupLabelRecord_Func();
int16_t BackupLabelPrtRecord_Func();

// DbAccessCode 0: True when the shared database has a table of exactly that name (False for a
// closed database, without a box); 13 inserts the record buffer's row into it (bound values,
// texts cut to their columns). Any other code: True.
int16_t LtblKanjaBak_Access(int16_t DbAccessCode, const QString &table);
int16_t LtblLabelBak_Access(int16_t DbAccessCode, const QString &table, const QString &KanjaNo, int16_t LabelRecSeq);
int16_t LtblLabelPrtBak_Access(int16_t DbAccessCode, const QString &table);

} // namespace soltena
