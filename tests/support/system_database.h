#pragma once
// A new database with the system's tables, as set-up makes them; for the tests of the programs'
// own libraries (this header needs the data store, which the test support does not link).
#include <QString>

#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "platform/dao.h"

namespace testing_support {

inline void systemDatabaseCreate(const QString &location)
{
    using namespace soltena;
    platform::Database db = platform::DBEngine::Workspaces(0).CreateDatabase(location);
    db.AppendTableDef(TblSystem_Definition(LabelMdbTableNames.tblSystem));
    db.AppendTableDef(TblKanja_Definition(LabelMdbTableNames.tblKanja));
    db.AppendTableDef(TblLabel01_Definition(LabelMdbTableNames.tblLabel01));
    db.AppendTableDef(TblLabelPrt_Definition(LabelMdbTableNames.tblLabelPrt));
    db.Close();
}

} // namespace testing_support
