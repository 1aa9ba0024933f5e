#include "admin/DataOperation.h"

#include "admin/Admintra.h"
#include "admin/DataVersionUp.h"
#include "admin/FrmLDataInit.h"
#include "admin/LSubFile_Admintra.h"
#include "admin/LabelMdbCreate.h"
#include "admin/LtblBak.h"
#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "common/NumberedBackup.h"
#include "datastore/LKanjaRock.h"
#include "datastore/LabelMdb.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblLabel01.h"
#include "datastore/LtblSystem.h"
#include "formats/LtblLabelPrt.h"
#include "platform/db/dao.h"
#include "platform/db/dao_store.h"
#include "platform/ui/application.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"

#include <QFile>

#include <functional>

#include <optional>

namespace soltena {

using platform::False;
using platform::True;

namespace {

bool ticked(const platform::CheckBox &box) { return box.value() == 1; }

bool stop(const QString &warning)
{
    NoticeBox(warning);
    return false;
}

// The database the steps work on is there. One that is missing stops the run with `missing`; one
// that could not be looked up (its box has said why) stops it as well, as no missing one.
bool databaseThere(const NewLabelDB &target, const QString &missing)
{
    ErrorFileNo = FileNoLabelMdb;
    ErrorTableNo = 0;
    switch (Database_LookUp(target.location)) {
    case DatabaseLookUp::Found: return true;
    case DatabaseLookUp::Missing: return stop(missing);
    default: return false;
    }
}

bool yes(const QString &question)
{
    MsgText = question;
    return platform::MsgBox(MsgText, platform::vbYesNo | platform::vbInformation, MsgTitleNormal) == platform::vbYes;
}

// What a first set-up finds of the lock file before anything is written into it: one with
// records is kept under its same-version backup name, one already blank is left as it is (Same).
// Records on the server are no file of the folder; other operations keep nothing (Write).
SetupFound lockFileKept()
{
    if (DataMenuOp != ManageOp_Setup || platform::isServerDatabase(iniFileLabelDB))
        return SetupFound::Write;
    const QByteArray blank =
        (QByteArray(KanjaRockRecordLength - 2, '\0') + QByteArrayLiteral("\r\n")).repeated(KanjaRockSlotLast);
    const auto keptName = [] {
        return KeptCopyName_Get(
            {iniFileLKanjaRockdat, platform::Trim(iniFileLKanjaRockdat).isEmpty(),
             QStringLiteral("（警告）ロックファイルのパス(iniFileLKanjaRockdat)が、長さ０の文字列です。処理を中断します。"),
             iniFileLabelDBBakExtend, {}, SystemRecord.DataVersion, 999, FileLookUp,
             QStringLiteral("（警告）旧ロックファイル（同一バージョン）のパスの拡張子指定が、９９９件に達しました。処理を中断します。")});
    };
    return SetupFile_Keep(FileNoLKanjaRock, iniFileLKanjaRockdat, blank, keptName,
                          QStringLiteral("（警告）ロックファイルのバックアップに失敗しました。処理を中断します。"));
}

// The version-up of one master file by the version of the data it comes from.
bool masterVersionUp(int32_t fileNo, const std::function<bool()> &copyOrg)
{
    const QString &version = SystemRecord.DataVersion;
    // A run that stopped in its database step converted the file already: converting the
    // converted file again would spoil it (a 1.0.0 ward line would lose its room).
    if (MasterFile_UpToDate(fileNo))
        return true;
    if (fileNo == 152 && version < QStringLiteral("2.0.0")) {
        const QString oldPath = GetByoshitsuOldPath_Func();
        if (oldPath.isEmpty())
            return stop(MasterFile_BackupFailed(152));
        // The ward file stays in place as it is until the converted file replaces it.
        if (!FileCopy_Func(152, iniFileLByoshitsu, oldPath))
            return false;
        if (!MergeByoshitsuOld_Func(OrgFileLByoshitsu, oldPath, iniFileLByoshitsu))
            return stop(QStringLiteral("（警告）原始病室ファイルと旧病室ファイル（旧バージョン）のマージに失敗しました。処理を中断します。"));
        return true;
    }
    QString mergedFrom = QStringLiteral("2.0.0");
    if (fileNo == 153)
        mergedFrom = QStringLiteral("2.0.1");
    if (fileNo > 153) {
        if (version < QStringLiteral("2.0.0"))
            return true; // comment files older than 2.0.0 are left as they are
        // Comments A to D are merged from 2.0.0 on, E to H only from 2.1.0 on.
        mergedFrom = fileNo < 158 ? QStringLiteral("2.0.0") : QStringLiteral("2.1.0");
    }
    return version >= mergedFrom ? LSubFile_Renew(fileNo) : copyOrg();
}

bool masterFiles(FrmLDataInit &w)
{
    struct Master {
        platform::CheckBox *box;
        int32_t fileNo;
        std::function<bool()> copyOrg;
        std::function<QString()> bakPath;
    };
    std::vector<Master> masters = {
        {&w.chkBloodGroup_Create, 150, CopyBloodGroupOrg_Func, GetBloodGroupBakPath_Func},
        {&w.chkKa_Create, 151, CopyKaOrg_Func, GetKaBakPath_Func},
        {&w.chkByoshitsu_Create, 152, CopyByoshitsuOrg_Func, GetByoshitsuBakPath_Func},
        {&w.chkShikibetsuCom_Create, 153, CopyShikibetsuOrg_Func, GetShikibetsuBakPath_Func},
    };
    const auto comments = w.chkCom_Create();
    for (int16_t k = 1; k <= 8; ++k)
        masters.push_back({comments[k - 1], 153 + k, [k] { return CopyLComOrg_Func(k); }, [k] { return GetLComBakPath_Func(k); }});

    for (const Master &m : masters) {
        if (!ticked(*m.box))
            continue;
        switch (DataMenuOp) {
        case ManageOp_Setup:
            if (!SetupMasterFile_Func(m.fileNo))
                return false;
            break;
        case ManageOp_VersionUp:
            if (!masterVersionUp(m.fileNo, m.copyOrg))
                return false;
            break;
        case ManageOp_Recreate: {
            const QString bak = m.bakPath();
            if (bak.isEmpty())
                return stop(MasterFile_BackupFailed(m.fileNo));
            // Kept as a copy: the file is replaced by the shipped copy in one step.
            if (!FileCopy_Func(m.fileNo, MasterFile_Path(m.fileNo), bak) || !m.copyOrg())
                return false;
            break;
        }
        default:
            break;
        }
    }
    return true;
}

// A version-up builds the new database under a temporary name beside the one in use (a file, or a
// schema of the server database) and puts it in place only when the whole data operation
// succeeded: a stopped version-up leaves the database the installation had, with its version row,
// and the next start offers the version-up again.
class NewDatabase {
public:
    NewDatabase() = default;
    NewDatabase(const NewDatabase &) = delete;
    NewDatabase &operator=(const NewDatabase &) = delete;
    ~NewDatabase()
    {
        if (!building_.isEmpty())
            abandon();
    }

    // From here on the data operation's steps work on the new database, which reaches the disk
    // once, when it is complete. FileLabelDB keeps naming the database in use.
    void begin()
    {
        live_ = iniFileLabelDB;
        building_ = platform::temporaryDatabaseBeside(live_);
        held_.emplace(building_, live_);
        platform::databaseBuildBegin(building_);
    }

    // The database the steps write into: the one being built, or the one in use.
    NewLabelDB target() const { return {building_.isEmpty() ? iniFileLabelDB : building_, !building_.isEmpty()}; }

    // The complete new database, on the disk, takes the place of the file in use in one step.
    bool commit()
    {
        if (building_.isEmpty())
            return true;
        LabelMdb_Open(FileOpe_Close);
        if (!FileStep_Run(FileNoLabelMdb, [&] {
                platform::databaseBuildDurable(building_);
                platform::replaceDatabase(building_, live_);
            }))
            return false; // the destructor removes the new database; the one in use stays
        building_.clear();
        held_.reset();
        return true;
    }

private:
    void abandon()
    {
        LabelMdb_Open(FileOpe_Close);
        platform::databaseBuildEnd(building_);
        try {
            if (platform::databaseExists(building_))
                platform::removeDatabase(building_); // only what this run built
        } catch (const platform::PlatformError &) {
        }
        building_.clear();
        held_.reset();
    }

    QString live_;
    QString building_;
    std::optional<HeldBuild> held_; // the build is opened under the run's exclusive hold on the one in use
};


// The old-version copy an earlier run kept of the database in use, where the database is still
// byte for byte that copy: a rerun after a stop reads from it rather than keeping one copy more.
QString keptCopyOfInUse()
{
    const QString inUse = LabelDBInUse();
    if (platform::isServerDatabase(inUse))
        return {};
    const QString base = platform::databaseBeside(inUse, KeptCopySuffix(iniFileLabelDBOldExtend, SystemRecord.DataVersion));
    for (int n = 1; n <= 999; ++n) {
        const QString name = base + platform::Digits3(n);
        if (platform::fileKind(name) == platform::FileKind::Regular && SameBytes_Func(platform::localPath(inUse), platform::localPath(name)))
            return name;
    }
    return {};
}

bool databaseFile(NewDatabase &building)
{
    const QString created = QStringLiteral("（警告）ラベルＤＢの新規作成に失敗しました。処理を中断します。");
    const QString backupFailed = QStringLiteral("（警告）ラベルＤＢのバックアップに失敗しました。処理を中断します。");
    const DatabaseLookUp lookUp = LabelMdb_LookUp();
    if (lookUp == DatabaseLookUp::Failed)
        return false; // a database that cannot be reached is not made anew
    const bool found = lookUp == DatabaseLookUp::Found;
    // An older installation's database under the built-in name is carried into FileLabelDB's, which is not there yet.
    const bool olderElsewhere = DataMenuOp == ManageOp_VersionUp && LabelDBInUse() != iniFileLabelDB;
    if (!found && !olderElsewhere)
        return CreateLabelDB_Func() == True || stop(created);
    switch (DataMenuOp) {
    case ManageOp_VersionUp:
        LabelMdb_Open(FileOpe_Close);
        LabelDBOldPath = keptCopyOfInUse();
        if (LabelDBOldPath.isEmpty()) {
            LabelDBOldPath = GetLabelDBOldPath_Func();
            if (LabelDBOldPath.isEmpty())
                return stop(backupFailed);
            // The old version is read from its kept copy; the database in use stays until the new one is complete.
            if (!FileStep_Run(FileNoLabelMdb, [] { platform::copyDatabase(LabelDBInUse(), LabelDBOldPath); }))
                return false;
        }
        building.begin();
        return CreateLabelDB_Func(building.target().location) == True || stop(created);
    case ManageOp_Recreate:
        LabelDBBakPath = GetLabelDBBakPath_Func();
        if (LabelDBBakPath.isEmpty())
            return stop(backupFailed);
        if (!yes(QStringLiteral("ラベルＤＢを初期化します。") + CrLf + QStringLiteral("旧ラベルＤＢは") +
                 platform::databaseShownName(LabelDBBakPath) +
                 QStringLiteral("の名称で残します") + CrLf + QStringLiteral("ラベルＤＢを作成／初期化しますか？")))
            return true;
        LabelMdb_Open(FileOpe_Close);
        // On a server the schema is renamed: nothing is dropped.
        if (!FileStep_Run(FileNoLabelMdb, [] { platform::moveDatabaseAside(iniFileLabelDB, LabelDBBakPath); }))
            return false;
        break;
    default:
        return true; // an initial setup keeps the database it finds
    }
    return CreateLabelDB_Func() == True || stop(created);
}

// One table of the data: its backup table when it exists, then the table made anew.
struct TableStep {
    platform::CheckBox *box;
    std::function<void()> clearBuffers;
    std::function<int16_t()> exists;
    QString (*bakName)();
    int32_t (*create)(int32_t, const QString &);
    int32_t currentNo;
    int32_t backupNo;
    int16_t (*backup)();
    int16_t (*remove)(const QString &);
    QString what; // 患者テーブル, ラベルテーブル, 個別フォーマットテーブル
};

bool tableStep(const TableStep &t, const QString &location)
{
    const QString &what = t.what;
    const QString old = QStringLiteral("（警告）ラベルＤＢの旧") + what;
    const QString deleteFailed = QStringLiteral("（警告）既存の") + what + QStringLiteral("の削除に失敗しました。処理を中断します。");
    const QString createFailed = QStringLiteral("（警告）") + what + QStringLiteral("の新規作成に失敗しました。処理を中断します。");
    t.clearBuffers();
    if (t.exists() == True) {
        if (t.bakName().isEmpty())
            return stop(old + QStringLiteral("名（同バージョン）の決定に失敗しました。処理を中断します。"));
        const int32_t made = t.create(t.backupNo, location);
        if (made == platform::daoTableExists)
            return stop(QStringLiteral("(警告)ラベルＤＢの旧") + what + QStringLiteral("（同一バージョン）は既に存在しています。") + CrLf +
                        what + QStringLiteral("のバックアップに失敗しました。処理を中断します。"));
        if (made != True)
            return stop(old + QStringLiteral("の新規作成に失敗しました。処理を中断します。"));
        if (t.backup() != True)
            return stop(old + QStringLiteral("（同バージョン）のバックアップに失敗しました。処理を中断します。"));
        // The walk over the table ends with the shared database closed and opened again.
        LabelMdb_Open(FileOpe_Close);
        LabelMdb_Open(FileOpe_Open, location);
        if (t.remove(location) != True)
            return stop(deleteFailed);
    }
    const int32_t made = t.create(t.currentNo, location);
    if (made == True)
        return true;
    if (made != platform::daoTableExists)
        return stop(createFailed);
    if (!yes(what + QStringLiteral("は既に存在しています。") + CrLf + what + QStringLiteral("を初期化しますか？")))
        return true;
    if (t.remove(location) != True)
        return stop(deleteFailed);
    return t.create(t.currentNo, location) == True || stop(createFailed);
}

bool tables(FrmLDataInit &w, const NewLabelDB &target)
{
    QString none;
    const TableStep steps[] = {
        {&w.chktblKanja_Create, [] {}, [&] { return LtblKanja_Access(DbAccess_TableExists, 0, none, {}, {}, 0); },
         GetTblKanjaBakName_Func, CreateTblKanja_Func, TableNoKanja, 200102, BackupTblKanja_Func, DeleteTblKanja_Func,
         QStringLiteral("患者テーブル")},
        {&w.chktblLabel_Create,
         [] {
             LtblLabel01_Record(RecordOpe_Clear, 1);
             LtblLabel01_Record(RecordOpe_Clear, 2);
         },
         [&] { return LtblLabel01_Access(DbAccess_TableExists, 0, none, 0, 0, 0); }, GetTblLabel01BakName_Func,
         CreateTblLabel01_Func, TableNoLabel01, 200104, BackupTblLabel01_Func, DeleteTblLabel01_Func,
         QStringLiteral("ラベルテーブル")},
        {&w.chktblLabelPrt_Create, [] { LtblLabelPrt_Record(RecordOpe_Clear); },
         [&] { return LtblLabelPrt_Access(DbAccess_TableExists, 0, none, 0, 0, 0); }, GetTblLabelPrtBakName_Func,
         CreateTblLabelPrt_Func, TableNoLabelPrt, 200111, BackupTblLabelPrt_Func, DeleteTblLabelPrt_Func,
         QStringLiteral("個別フォーマットテーブル")},
    };
    if (!ticked(w.chktblKanja_Create) && !ticked(w.chktblLabel_Create) && !ticked(w.chktblLabelPrt_Create))
        return true;
    if (!databaseThere(target, QStringLiteral("（警告）ラベルＤＢが存在しない為、患者テーブルを作成できません。処理を中断します。")))
        return false;
    for (const TableStep &t : steps)
        if ((target.builtWhole && platform::signalPending()) || (ticked(*t.box) && !tableStep(t, target.location)))
            return false;
    // The contents of the old database go into the new tables before the version row is written.
    if (DataMenuOp == ManageOp_VersionUp && DataVersionUp_Func(target) != True)
        return false;
    return true;
}

// A database kept as it was (a re-create answered "keep") still holds its version row: making
// tblSystem anew would fail after its tables were already made anew and stop the run halfway.
bool keepsVersionRow(const QString &location)
{
    LabelMdb_Open(FileOpe_Open, location);
    const bool kept = Table_Exists(TableNoSystem, LabelMdbTableNames.tblSystem) == True &&
                      LtblSystem_Access(DbAccess_Select, 1, SystemVersionManageNo) == True;
    LabelMdb_Open(FileOpe_Close);
    return kept;
}

// A database made anew (re-created, carried into by a version-up, or made where none is) holds
// only the tables that are ticked, and the programs cannot work on one without them all: such a
// choice is refused before anything is done, saying which are missing.
bool everyTableOfANewDatabase(FrmLDataInit &w)
{
    QStringList left;
    for (const auto &[box, what] : {std::pair{&w.chktblKanja_Create, "患者テーブル"}, std::pair{&w.chktblLabel_Create, "ラベルテーブル"},
                                    std::pair{&w.chktblLabelPrt_Create, "個別フォーマットテーブル"},
                                    std::pair{&w.chktblSystem_Create, "システム管理テーブル"}})
        if (!ticked(*box))
            left << QString::fromUtf8(what);
    if (left.isEmpty() || !ticked(w.chkLabelDB_Create))
        return true;
    if (DataMenuOp != ManageOp_Recreate && DataMenuOp != ManageOp_VersionUp) {
        const DatabaseLookUp found = LabelMdb_LookUp();
        if (found == DatabaseLookUp::Failed)
            return false;
        if (found == DatabaseLookUp::Found)
            return true; // the database found is kept with its tables
    }
    return stop(QStringLiteral("（警告）新しく作成するラベルＤＢには、すべてのテーブルが必要です。") + CrLf +
                QStringLiteral("　　選択されていないテーブル＝ ") + left.join(QStringLiteral("、")) + CrLf +
                QStringLiteral("処理を中断します。"));
}

} // namespace

bool DataOperation_MakesDatabase()
{
    if (!ticked(frmLDataInit().chkLabelDB_Create))
        return false;
    if (DataMenuOp == ManageOp_VersionUp || DataMenuOp == ManageOp_Recreate)
        return true;
    if (DataMenuOp != ManageOp_Setup)
        return false;
    try {
        return !platform::databaseExists(iniFileLabelDB); // an initial setup keeps the database it finds
    } catch (const platform::PlatformError &) {
        return true;
    }
}

bool DataOperation_Func()
{
    FrmLDataInit &w = frmLDataInit();
    if (!everyTableOfANewDatabase(w))
        return false;
    const bool resetLocks = ticked(w.chkKanjaRock_Create);
    // Programs that still run would keep working on data made anew under them: the run holds the
    // database alone from its check to its end, its questions included, and none starts meanwhile;
    // slots of tasks that are gone may be confirmed away. Master files alone are this folder's,
    // which a workstation set up beside running ones needs.
    const bool shared = resetLocks || ticked(w.chkLabelDB_Create) || ticked(w.chktblKanja_Create) ||
                        ticked(w.chktblLabel_Create) || ticked(w.chktblLabelPrt_Create) || ticked(w.chktblSystem_Create);
    std::optional<ExclusiveRun> alone;
    if (shared && !alone.emplace(QStringLiteral("Admintra")).held())
        return false;
    const SetupFound lockFile = resetLocks ? lockFileKept() : SetupFound::Same;
    if (lockFile == SetupFound::Failed)
        return false;
    if (shared && LKanjaRock_TasksGone() != True)
        return false;
    DataProgress_SetMax(100);
    DataProgressCount = 0;

    // A signal stops the run before its first change, or while it only builds a new database beside
    // the one in use (the way out removes it); once it changes what is in use it runs to its end, so
    // nothing in use is left half-changed.
    if (platform::signalPending())
        return false;
    if (lockFile == SetupFound::Write && LKanjaRock_Reset() != True)
        return false;
    if (!masterFiles(w))
        return false;
    NewDatabase building;
    if (ticked(w.chkLabelDB_Create) && !databaseFile(building))
        return false;
    const NewLabelDB target = building.target();
    if (!tables(w, target))
        return false;
    if (ticked(w.chktblSystem_Create)) {
        if (!databaseThere(target, QStringLiteral("（警告）ラベルＤＢが存在しない為、システム管理テーブルを作成できません。処理を中断します。")))
            return false;
        if (!keepsVersionRow(target.location) && CreateTblSystem_Func(target.location) != True)
            return stop(QStringLiteral("（警告）システム管理テーブルの新規作成に失敗しました。処理を中断します。"));
    }
    if ((target.builtWhole && platform::signalPending()) || !building.commit())
        return false;
    if (DataMenuOp != ManageOp_Nothing)
        DataProgress_Complete();
    return true;
}

} // namespace soltena
