#include "admin/LabelMdbOldVersions.h"

#include "admin/Admintra.h"
#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "datastore/LabelMdb.h"
#include "platform/ui/msgbox.h"
#include "platform/system/runtime.h"

#include <optional>

namespace soltena {

using platform::False;
using platform::True;

platform::Workspace LabelMdbWorkspace_1_0_0;
platform::Workspace LabelMdbWorkspace_2_0_0;
platform::Workspace LabelMdbWorkspace_2_1_3;
platform::Workspace LabelMdbWorkspace_2_1_4;
platform::Database LabelMdbDatabase_1_0_0;
platform::Database LabelMdbDatabase_2_0_0;
platform::Database LabelMdbDatabase_2_1_3;
platform::Database LabelMdbDatabase_2_1_4;
int16_t LabelMdbOpenF_1_0_0 = False;
int16_t LabelMdbOpenF_2_0_0 = False;
int16_t LabelMdbOpenF_2_1_3 = False;
int16_t LabelMdbOpenF_2_1_4 = False;

namespace {

struct OldDatabase {
    const char *workspaceName;
    int32_t fileNo;
    platform::Workspace &workspace;
    platform::Database &database;
    int16_t &openF;
};

const OldDatabase mdb100{"LabelMdb_1_0_0", FileNoLabelMdb_1_0_0, LabelMdbWorkspace_1_0_0, LabelMdbDatabase_1_0_0,
                         LabelMdbOpenF_1_0_0};
const OldDatabase mdb200{"LabelMdb_2_0_0", FileNoLabelMdb_2_0_0, LabelMdbWorkspace_2_0_0, LabelMdbDatabase_2_0_0,
                         LabelMdbOpenF_2_0_0};
const OldDatabase mdb213{"LabelMdb_2_1_3", FileNoLabelMdb_2_1_3, LabelMdbWorkspace_2_1_3, LabelMdbDatabase_2_1_3,
                         LabelMdbOpenF_2_1_3};
const OldDatabase mdb214{"LabelMdb_214", FileNoLabelMdb_2_1_4, LabelMdbWorkspace_2_1_4, LabelMdbDatabase_2_1_4,
                         LabelMdbOpenF_2_1_4};

int16_t stepResult(const StepOutcome &o) { return o.cancelled ? False : True; }

// A database without the system's version and patient tables is of another system: nothing of
// it can be carried over, and it is left as it is.
void refuseOtherSystems(platform::Database &db, const QString &location)
{
    const QStringList tables = db.TableNames();
    if (tables.contains(QStringLiteral("tblSystem"), Qt::CaseInsensitive) &&
        tables.contains(QStringLiteral("tblKanja"), Qt::CaseInsensitive))
        return;
    db.Close();
    db = platform::Database();
    throw platform::PlatformError(
        platform::daoUnrecognizedFormat,
        QStringLiteral("データベース '%1' はこのシステムのデータベースではありません（tblSystem と tblKanja がありません）。"
                       "ファイルは変更していません。")
            .arg(platform::databaseShownName(location)));
}

int16_t openOld(const OldDatabase &d)
{
    const int16_t opened = OwnDatabase_Open(d.fileNo, LabelDBOldPath, d.database, true, [&](const QString &location) {
        return platform::DBEngine::Workspaces(QString::fromLatin1(d.workspaceName)).OpenDatabase(location);
    });
    if (opened == True)
        d.openF = True;
    return opened;
}

int16_t oldOpen(const OldDatabase &d, int16_t FileOpeCode, const QString &path)
{
    ErrorFileNo = d.fileNo;
    ErrorTableNo = 0;
    switch (FileOpeCode) {
    case -1:
        return stepResult(Database_Step(d.fileNo, 0, [&] {
            d.workspace = platform::DBEngine::CreateWorkspace(QString::fromLatin1(d.workspaceName));
            platform::DBEngine::AppendWorkspace(d.workspace);
        }));
    case FileOpe_WaitExists: {
        QString noLines;
        return static_cast<int16_t>(
            TextFile_Sub({d.fileNo, path, noLines, FileOperations({FileOpe_WaitExists})}, FileOpe_WaitExists, 0));
    }
    case FileOpe_Open:
        return openOld(d);
    case FileOpe_Close:
        if (d.openF == False)
            return True;
        return stepResult(Database_Step(d.fileNo, 0, [&] {
            d.database.Close();
            d.openF = False;
        }));
    default:
        return True;
    }
}

} // namespace

int16_t OwnDatabase_Open(int32_t fileNo, const QString &location, platform::Database &database, bool otherSystems,
                         const std::function<platform::Database(const QString &)> &open)
{
    std::optional<platform::PlatformError> refused;
    const StepOutcome o = Database_Step(
        fileNo, 0,
        [&] {
            try {
                database = open(location);
                if (otherSystems)
                    refuseOtherSystems(database, location);
            } catch (const platform::PlatformError &e) {
                if (e.number() == platform::daoUnrecognizedFormat)
                    refused = e;
                throw;
            }
        },
        {platform::daoUnrecognizedFormat});
    if (refused) {
        MsgText = CrLf + ErrorDescription_Get(*refused) + CrLf + CrLf + ErrorContext_Line(ErrorBoxForm::Full, refused->number(), fileNo);
        platform::MsgBox(MsgText, platform::vbExclamation | platform::vbOKOnly, MsgTitleError);
        return False;
    }
    return stepResult(o);
}

void LabelMdbOldVersions_Init()
{
    for (const OldDatabase *d : {&mdb100, &mdb200, &mdb213, &mdb214}) {
        d->workspace = platform::Workspace();
        d->database = platform::Database();
        d->openF = False;
    }
}

int16_t LabelMdb_1_0_0_Open(int16_t FileOpeCode, const QString &path) { return oldOpen(mdb100, FileOpeCode, path); }
int16_t LabelMdb_2_0_0_Open(int16_t FileOpeCode, const QString &path) { return oldOpen(mdb200, FileOpeCode, path); }
int16_t LabelMdb_2_1_3_Open(int16_t FileOpeCode, const QString &path) { return oldOpen(mdb213, FileOpeCode, path); }
int16_t LabelMdb_2_1_4_Open(int16_t FileOpeCode, const QString &path) { return oldOpen(mdb214, FileOpeCode, path); }

} // namespace soltena
