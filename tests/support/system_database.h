#pragma once
// A new database with the system's tables, as set-up makes them; for the tests of the programs'
// own libraries (this header needs the data store, which the test support does not link).
#include <QString>

#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "platform/dao.h"
#include "support/database_server.h"
#include "support/fixture.h"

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

// Tasks in program folders of their own sharing one database with the system's tables: a file named
// by its full path, or a server database.
class SharedDatabaseTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        soltena::MessageTitle_Init();
        soltena::Parameter_Values_Reset();
        soltena::LabelMdb_Init();
        location = testDatabaseLocation();
        if (location.isEmpty())
            GTEST_SKIP() << serverUnavailable().toStdString();
        if (!platform::isServerDatabase(location))
            location = path(QStringLiteral("Label_db.mdb"));
        systemDatabaseCreate(location);
    }
    QString location;
};

} // namespace testing_support
