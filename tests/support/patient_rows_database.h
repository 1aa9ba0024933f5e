#pragma once
// A database holding the format table alone, opened as the shared database, with one patient open:
// the store of a patient's own format rows, for any test program that links the formats (header
// only: the support library sits below them).
#include <QString>

#include <gtest/gtest.h>

#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "datastore/LtblKanja.h"
#include "formats/LtblLabelPrt.h"
#include "platform/db/dao.h"
#include "platform/files/paths.h"

namespace testing_support {

inline void PatientRowsDatabase_Open(const QString &kanjaNo)
{
    soltena::LabelMdb_Init();
    soltena::LtblKanja_Init();
    soltena::LtblLabelPrt_Init();
    platform::setProgramName("Soltena");
    platform::Database db = platform::DBEngine::Workspaces(0).CreateDatabase(soltena::iniFileLabelDB);
    db.AppendTableDef(soltena::TblLabelPrt_Definition(soltena::LabelMdbTableNames.tblLabelPrt));
    db.Close();
    ASSERT_EQ(soltena::LabelMdb_Open(1), platform::True);
    soltena::KanjaRecord.KanjaNo = kanjaNo;
}

inline void PatientRowsDatabase_Close()
{
    soltena::LabelMdb_Open(6);
    platform::DBEngine::reset();
    platform::setProgramName({});
}

} // namespace testing_support
