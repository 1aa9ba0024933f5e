#include "admin/FrmAdmintra.h"

#include "admin/Admintra.h"
#include "admin/DataOperation.h"
#include "admin/FrmLDataInit.h"
#include "admin/LSubFile_Admintra.h"
#include "admin/LabelMdbOldVersions.h"
#include "admin/ParameterOperation.h"
#include "admin/PrtParameterOperation.h"
#include "admin/SystemFolderBackup.h"
#include "common/CommandLine.h"
#include "datastore/LKanjaRock.h"
#include "platform/ui/application.h"
#include "platform/ui/reentry.h"
#include "common/FrmLVersion.h"
#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/ProgramStart.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "datastore/LtblSystem.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "platform/db/dao_store.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/help.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"
#include "platform/files/textfile.h"

#include <QDir>
#include <QTimer>

#include <array>
#include <functional>
#include <variant>
#include <vector>

namespace soltena {

using platform::ControlArray;
using platform::OptionButton;

namespace {

constexpr int VersionMajor = 2;
constexpr int VersionMinor = 1;
constexpr int VersionRevision = 5;

const QString SettingTitle = QStringLiteral("ソルテナシステム設定");

// The operation a group is offered for the version of its file or data; false after the refusal
// of a newer version.
bool operationFor(const QString &version, int16_t &operation)
{
    const int c = Version_Compare(version, ProgramVersion);
    if (c > 0) {
        NoticeBox(QStringLiteral("（警告）バージョンダウンセットアップを検出しました。") + CrLf +
                  QStringLiteral("バージョンダウンはできません。") + CrLf + QStringLiteral("処理を中断します。"));
        return false;
    }
    operation = c == 0 ? ManageOp_Nothing : ManageOp_VersionUp;
    return true;
}

// The master files (150 to 161) this folder lacks.
std::vector<int32_t> folderFilesMissing()
{
    std::vector<int32_t> missing;
    for (int32_t fileNo = 150; fileNo <= 161; ++fileNo)
        if (!FileLookUp(MasterFile_Path(fileNo)))
            missing.push_back(fileNo);
    return missing;
}

// While FileLabelDB names a database that is not there yet (a server database without the
// system's tables, or a new file name), an installation of an older version may still keep its
// data in the file of the built-in name, where the older versions kept them: its version-up
// carries them into FileLabelDB's database. True with LabelDBInUsePath and the version row set.
bool olderInstallationFound()
{
    const ParameterKey *key = ParameterKey_Find(u"FileLabelDB");
    const QString builtIn = QString::fromUtf16(key->defaultText);
    if (iniFileLabelDB == builtIn || !FileLookUp(builtIn))
        return false;
    QString version;
    // Read under its own hold, given up once read: no management run replaces it meanwhile.
    if (!LKanjaRock_HoldFor(builtIn))
        return false;
    platform::Database db;
    const StepOutcome read = Database_Step(FileNoLabelMdb, TableNoSystem, [&] {
        db = Database_Open(builtIn);
        platform::Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT DataVersion FROM %1 WHERE ManageNo = ?").arg(platform::daoQuoted(LabelMdbTableNames.tblSystem)),
            {SystemVersionManageNo});
        version = rs.Eof() ? QString() : platform::daoText(rs.Fields(QStringLiteral("DataVersion")));
        rs.Close();
    });
    Database_Close(db);
    // Only an older version has a conversion; a current or unreadable file is left alone. The
    // earlier engine's file of an installation of the original is carried whatever its version.
    const int order = Version_Compare(version, ProgramVersion);
    if (read.cancelled || version.isEmpty() || order > 0 || (order == 0 && !platform::isEarlierEngineDatabase(builtIn)))
        return false;
    LabelDBInUsePath = builtIn;
    SystemRecord.ManageNo = SystemVersionManageNo;
    SystemRecord.DataVersion = version;
    return true;
}

// The texts of one group's run: confirmation per operation, completion and abort per operation 1 to 3.
struct GroupTexts {
    QString nothing;
    std::array<QString, 3> confirm, done, aborted;
};

GroupTexts groupTexts(const QString &name, const QString &nothing, const QString &recreate)
{
    const QString q = QStringLiteral("「") + name + QStringLiteral("」");
    const std::array<QString, 3> what = {QStringLiteral("初期設定"), QStringLiteral("バージョンアップ"), recreate};
    GroupTexts t;
    t.nothing = nothing;
    for (int i = 0; i < 3; ++i) {
        t.confirm[i] = q + QStringLiteral("の") + what[i] + QStringLiteral("を行います。");
        t.done[i] = q + QStringLiteral("の") + what[i] + QStringLiteral("は完了しました。");
        t.aborted[i] = q + QStringLiteral("の") + what[i] + QStringLiteral("を中断しました。");
    }
    return t;
}

// One option group of the window.
struct OptionGroup {
    ControlArray<OptionButton> &options;
    int16_t &operation;
    std::initializer_list<int> offeredWhenCurrent;
};

// Selects the option of the group's operation (its handler runs when the selection changes) and
// enables the options a current group offers.
void showGroup(const OptionGroup &g)
{
    for (int i = 0; i <= 3; ++i)
        g.options(i).setEnabled(false);
    g.options(g.operation).setValue(true);
    if (g.operation == ManageOp_Nothing) {
        for (int i : g.offeredWhenCurrent)
            g.options(i).setEnabled(true);
        platform::DoEvents();
    }
}

// What one file group's option handler reads and says.
struct FileChoice {
    QString dialogTitle;
    QString filter;
    QString &path;
    platform::TextBox &shown;
    std::function<bool()> read;
    std::function<QString()> version;
    QString fileWord; // "パラメータファイル", "共通フォーマットファイル"
    // Keeps what reading a file changes; the function it returns puts that back.
    std::function<std::function<void()>()> keep;
};

// Every parameter value and working value, and the format paths a parameter file names: what a
// refused parameter file must leave as it was.
std::function<void()> keepParameters()
{
    using Value = std::variant<int16_t, int32_t, QString>;
    std::vector<std::pair<ParameterSlot, Value>> kept;
    const auto keep = [&kept](const ParameterSlot &slot) {
        if (auto p = std::get_if<int16_t *>(&slot))
            kept.emplace_back(slot, **p);
        else if (auto p = std::get_if<int32_t *>(&slot))
            kept.emplace_back(slot, **p);
        else if (auto p = std::get_if<QString *>(&slot))
            kept.emplace_back(slot, **p);
    };
    for (const ParameterKey &key : ParameterKeys()) {
        keep(key.value);
        keep(key.working);
    }
    return [kept, format = CurrentFileLabelPrtIni, common = CommonFileLabelPrtIni] {
        for (const auto &[slot, value] : kept) {
            if (auto p = std::get_if<int16_t *>(&slot))
                **p = std::get<int16_t>(value);
            else if (auto p = std::get_if<int32_t *>(&slot))
                **p = std::get<int32_t>(value);
            else if (auto p = std::get_if<QString *>(&slot))
                **p = std::get<QString>(value);
        }
        CurrentFileLabelPrtIni = format;
        CommonFileLabelPrtIni = common;
    };
}

} // namespace

FrmAdmintra::FrmAdmintra()
{
    frmAdmintra = this;
    const std::array<QString, 4> common = {QStringLiteral("何も実行しない"), QStringLiteral("初セットアップ"),
                                           QStringLiteral("バージョンアップ"), QString()};
    const std::array<QString, 3> recreate = {QStringLiteral("共通ﾌｫｰﾏｯﾄ再作成"), QStringLiteral("データ作成/初期化"),
                                             QStringLiteral("パラメータ再作成")};
    ControlArray<OptionButton> *arrays[] = {&optPrtParameterMenu, &optDataMenu, &optParameterMenu};
    platform::Frame *frames[] = {&fraPrtParameterMenu, &fraDataMenu, &fraParameterMenu};
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i <= 3; ++i)
            arrays[g]->Load(i, frames[g], i == 3 ? recreate[g] : common[i]);
    optParameterMenu.Click = [this](int i) { optParameterMenu_Click(i); };
    optPrtParameterMenu.Click = [this](int i) { optPrtParameterMenu_Click(i); };
    optDataMenu.Click = [this](int i) { optDataMenu_Click(i); };
    cmdStart.Click = [this] { cmdStart_Click(); };
    cmdExit.Click = [this] { cmdExit_Click(); };
    mnuFileExit.Click = [this] { mnuFileExit_Click(); };
    mnuWindowDataInit.Click = [this] { mnuWindowDataInit_Click(); };
    mnuHelpContents.Click = [this] { mnuHelpContents_Click(); };
    mnuHelpSearch.Click = [this] { mnuHelpSearch_Click(); };
    mnuHelpVersion.Click = [this] { mnuHelpVersion_Click(); };
    txtSoltenaini.setLocked(true);
    txtSoltenaPrtini.setLocked(true);
    layOut();
}

FrmAdmintra::~FrmAdmintra()
{
    if (frmAdmintra == this)
        frmAdmintra = nullptr;
}

void FrmAdmintra::layOut()
{
    using platform::Move;
    Move(lblSignal, 240, 120, 6600, 300);
    Move(lblAttention, 240, 420, 6600, 300);
    Move(fraParameterMenu, 240, 840, 2160, 1560);
    Move(fraPrtParameterMenu, 2520, 840, 2160, 1560);
    Move(fraDataMenu, 4800, 840, 2160, 1560);
    for (auto *options : {&optParameterMenu, &optPrtParameterMenu, &optDataMenu})
        options->forEach([](int i, OptionButton &o) { Move(o, 120, 300 + i * 300, 1920, 270); });
    Move(lblSoltenaini, 240, 2520, 1320, 270);
    Move(txtSoltenaini, 1560, 2490, 5400, 300);
    Move(lblSoltenaPrtini, 240, 2880, 1320, 270);
    Move(txtSoltenaPrtini, 1560, 2850, 5400, 300);
    Move(lblSoltenainiMenu, 240, 3300, 2400, 270);
    Move(pgbLabelini_Make, 240, 3570, 6720, 240);
    Move(lblSoltenaPrtiniMenu, 240, 3900, 2400, 270);
    Move(pgbLabelPrtini_Make, 240, 4170, 6720, 240);
    Move(lblData, 240, 4500, 2400, 270);
    Move(pgbData_Make, 240, 4770, 6720, 240);
    Move(cmdStart, 4080, 5220, 1320, 400);
    Move(cmdExit, 5640, 5220, 1320, 400);
    resize(platform::toPixelsX(7260), platform::toPixelsY(6600));
}

void FrmAdmintra::Form_Load(const QStringList &arguments)
{
    frmAdmintra = this;
    platform::enterProgramFolder();
    Parameter_Default_Set();
    LSubPrt_Default_Set();
    OrgFile_Default_Set();
    MessageTitle_Init();
    LabelMdb_Init();
    UpdateMode = -1;
    CommandLine_Analyze(arguments);
    ProgramVersion = QStringLiteral("%1.%2.%3").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision);
    ParameterMenuReady = false;
    PrtParameterMenuReady = false;

    // Parameter group: the file in use, else the file of versions before 2.0.3, else a first setup.
    bool parameterFile = LabeliniFile_Sub(FileOpe_WaitExists, 0);
    if (!parameterFile && Labelini_2_0_2File_Sub(FileOpe_WaitExists, 0)) {
        LabeliniReadMode = 1;
        parameterFile = true;
    }
    if (!parameterFile) {
        ParameterMenuOp = ManageOp_Setup;
    } else if (!Labelini_Read() || !operationFor(fixParameterVersion, ParameterMenuOp)) {
        MainForm_Unload(*this);
    }

    // Common format group.
    if (LabelPrtiniFile_Sub(FileOpe_WaitExists, 0) == platform::True) {
        if (!LabelPrtini_Read(0) || !operationFor(LabelPrtiniVersion(), PrtParameterMenuOp)) {
            MainForm_Unload(*this);
        }
    } else {
        PrtParameterMenuOp = ManageOp_Setup;
    }

    // Data group: the version row of the database, which stays open.
    // A version-up or conversion that was killed left its half-built database behind.
    platform::removeAbandonedBuilds(iniFileLabelDB);
    LabelDBInUsePath = iniFileLabelDB;
    const QString openFailed = QStringLiteral("（警告）ラベルＤＢのオープンに失敗しました。") + CrLf + CrLf +
                               QStringLiteral("処理を中断します。");
    // A database that could not be looked up is no missing one: no set-up is offered over it, and
    // nothing is written. The look-up's box has said why: it is the one box of the failure.
    const DatabaseLookUp found = LabelMdb_LookUp();
    if (found == DatabaseLookUp::Failed)
        MainForm_Unload(*this);
    if (found == DatabaseLookUp::Found) {
        // A database that is there is held, shared, before it is opened and until the program ends,
        // so no management run elsewhere replaces it under this one, and none starts while one runs.
        // (One still to be made has nobody working on it.)
        ComputerName_Get();
        if (!LKanjaRock_Hold(QStringLiteral("Admintra"), HoldStrength::Shared))
            MainForm_Unload(*this);
        // Retry cannot help a file of a later format or of another system: refused with OK alone.
        const BoxesSince opening;
        if (OwnDatabase_Open(FileNoLabelMdb, iniFileLabelDB, LabelMdbDatabase, platform::isEarlierEngineDatabase(iniFileLabelDB),
                             [](const QString &location) { return Database_Open(location); }) !=
            platform::True) {
            if (opening.none()) // where the open's own box said why, no second box says it again
                NoticeBox(openFailed);
            MainForm_Unload(*this);
        }
        LabelMdbOpenF = platform::True;
        LabelMdbLocation = iniFileLabelDB;
        LKanjaRock_OpenedOn(iniFileLabelDB);
        const BoxesSince reading;
        if (LtblSystem_Access(DbAccess_Select, 1, SystemVersionManageNo) != platform::True) {
            // A damaged file was told as such in the select's own box: the table is there, and a
            // second box saying it may not be would mislead.
            const bool damageTold = !reading.none() &&
                                    MsgText.endsWith(ErrorContext_Line(ErrorBoxForm::Full, platform::daoCorrupt, ErrorFileNo));
            if (!damageTold)
                NoticeBox(QStringLiteral("（警告）ラベルＤＢのシステム管理テーブルが存在しないか、") + CrLf +
                      QStringLiteral("もしくは、ラベルＤＢのシステム管理テーブルに「データバージョン情報レコード」が存在しません。") +
                          CrLf + QStringLiteral("処理を中断します。"));
            MainForm_Unload(*this);
        }
        if (!operationFor(SystemRecord.DataVersion, DataMenuOp)) {
            MainForm_Unload(*this);
        }
        // The earlier engine's file, which this system only reads, is carried into a database of
        // this system by the version-up, also when its data are of this version.
        if (DataMenuOp == ManageOp_Nothing && platform::isEarlierEngineDatabase(iniFileLabelDB))
            DataMenuOp = ManageOp_VersionUp;
        // A further workstation's new folder (no format file of its own yet) names the database
        // another folder made: its files come from the shipped copies, and the shared database is
        // left as it is.
        DataSetupFolderOnly =
            DataMenuOp == ManageOp_Nothing && PrtParameterMenuOp == ManageOp_Setup && !folderFilesMissing().empty();
        if (DataSetupFolderOnly)
            DataMenuOp = ManageOp_Setup;
    } else {
        DataMenuOp = olderInstallationFound() ? ManageOp_VersionUp : ManageOp_Setup;
    }

    SetDataInitCheck_Sub(0);
    setWindowTitle(iniAdmintraFormCaption);
    frmLDataInit().setWindowTitle(iniLDataInitFormCaption);
    platform::setLeft(*this, iniAdmintraFormLeft);
    platform::setTop(*this, iniAdmintraFormTop);
    // Shown and framed before the data window, which stands beside it by their frames.
    Show();
    platform::awaitFrame(*this);
    platform::keepOnScreen(*this);
    DataInitWindow_Place(*this, iniLDataInitFormLeft, iniLDataInitFormTop);

    SetSignalText_Sub();
    SetControlState_Sub(0);
    CommandLine_Analyze(arguments); // the switches win over the parameter file
    txtSoltenaini.setText(CurrentFileLabelIni);
    txtSoltenaPrtini.setText(CurrentFileLabelPrtIni);
    ComputerName_Get();
    frmLVersion().Form_Load(); // caption, position, title and version of the About box
    FormatNoteSilent = true;
    CommonDialog1.HelpFile = iniFileLabelHelp;
}

void FrmAdmintra::Form_Unload(int &Cancel)
{
    // A run is not cut at an arbitrary step: the window stays until the run has ended.
    if (running_) {
        Cancel = 1;
        return;
    }
    Admintra_End();
}

void FrmAdmintra::SetSignalText_Sub()
{
    QString signal, attention;
    if (ParameterMenuOp == ManageOp_Setup && DataMenuOp == ManageOp_Setup) {
        signal = QStringLiteral("初期セットアップを行います");
        attention = QStringLiteral("設定及びデータを初期化します");
    } else if (ParameterMenuOp == ManageOp_VersionUp && DataMenuOp == ManageOp_VersionUp) {
        signal = QStringLiteral("バージョンアップを行います");
        attention = QStringLiteral("設定及びデータを引継ぎます");
    } else if (ParameterMenuOp == ManageOp_Recreate && DataMenuOp == ManageOp_Nothing) {
        signal = QStringLiteral("システム設定を行います");
        attention = QStringLiteral("壊れたパラメータファイルを修復します");
    }
    lblSignal.setText(signal);
    lblAttention.setText(attention);
}

void FrmAdmintra::SetControlState_Sub(int16_t ControlPhase)
{
    const OptionGroup groups[] = {
        {optParameterMenu, ParameterMenuOp, {0, 2, 3}},
        {optPrtParameterMenu, PrtParameterMenuOp, {0, 2, 3}},
        {optDataMenu, DataMenuOp, {0, 3}},
    };
    if (ControlPhase == 0) {
        mnuFileExit.setEnabled(true);
        cmdStart.setEnabled(true);
        cmdExit.setEnabled(true);
        showGroup(groups[0]);
        ParameterMenuReady = true;
        showGroup(groups[1]);
        PrtParameterMenuReady = true;
        showGroup(groups[2]);
    } else if (ControlPhase == 2) {
        mnuFileExit.setEnabled(false);
        cmdStart.setEnabled(false);
        cmdExit.setEnabled(false);
        for (const OptionGroup &g : groups)
            g.options.forEach([](int, OptionButton &o) {
                if (!o.value())
                    o.setEnabled(false);
            });
    }
}

namespace {

// The option handler of a file group: for version-up and re-create the user picks the file, which
// is read and must be of the right version; a refusal returns the group to nothing, Cancel to the
// previous choice.
void fileOptionClick(ControlArray<OptionButton> &options, int16_t &operation, bool ready, int Index,
                     FrmAdmintra &window, const FileChoice &choice)
{
    if (!ready)
        return;
    const int16_t previous = operation;
    operation = static_cast<int16_t>(Index);
    window.SetSignalText_Sub();
    if (Index != ManageOp_VersionUp && Index != ManageOp_Recreate)
        return;

    platform::FileDialogSettings settings;
    settings.title = choice.dialogTitle;
    settings.filter = choice.filter;
    settings.initDir = QDir::currentPath();
    settings.mustExist = true;
    const std::optional<QString> chosen = platform::ShowOpen(settings);
    if (!chosen) {
        operation = previous;
        options(previous).setValue(true);
        return;
    }
    const QString before = choice.path;
    const std::function<void()> putBack = choice.keep();
    choice.path = *chosen;
    choice.shown.setText(*chosen);

    const QString selected = QStringLiteral("選択した") + choice.fileWord;
    QString refusal;
    if (!choice.read()) {
        refusal = selected + QStringLiteral("の、読み込みに失敗しました。");
    } else {
        const int c = Version_Compare(choice.version(), ProgramVersion);
        if (c > 0)
            refusal = selected + QStringLiteral("は、バージョンが高い為、操作不能です。");
        else if (Index == ManageOp_Recreate && c < 0)
            refusal = selected + QStringLiteral("は、バージョンが低い為、再作成の対象となりません。") + CrLf +
                      QStringLiteral("バージョンアップを選択して下さい。");
        else if (Index == ManageOp_VersionUp && c == 0)
            refusal = selected + QStringLiteral("は、バージョンアップは不要です。");
    }
    if (refusal.isEmpty())
        return;
    NoticeBox(refusal);
    // The refused file would otherwise stay in effect, its paths and version used by the operations
    // of this run: the file in use before is named again, with what it gave.
    choice.path = before;
    choice.shown.setText(before);
    putBack();
    operation = ManageOp_Nothing;
    options(ManageOp_Nothing).setValue(true);
}

} // namespace

void FrmAdmintra::optParameterMenu_Click(int Index)
{
    fileOptionClick(optParameterMenu, ParameterMenuOp, ParameterMenuReady, Index, *this,
                    {QStringLiteral("対象とするパラメータ"), QStringLiteral("パラメータファイル (*.ini)|*.ini|"),
                     CurrentFileLabelIni, txtSoltenaini, [] { return Labelini_Read(); }, [] { return fixParameterVersion; },
                     QStringLiteral("パラメータファイル"), keepParameters});
}

void FrmAdmintra::optPrtParameterMenu_Click(int Index)
{
    fileOptionClick(optPrtParameterMenu, PrtParameterMenuOp, PrtParameterMenuReady, Index, *this,
                    {QStringLiteral("対象とする共通フォーマット"), QStringLiteral("共通フォーマットファイル (*.inp)|*.inp|"),
                     CurrentFileLabelPrtIni, txtSoltenaPrtini, [] { return LabelPrtini_Read(0); },
                     [] { return LabelPrtiniVersion(); }, QStringLiteral("共通フォーマットファイル"),
                     [] { return std::function<void()>([] { LabelPrtini_Read(0); }); }});
}

void FrmAdmintra::optDataMenu_Click(int Index)
{
    DataMenuOp = static_cast<int16_t>(Index);
    SetSignalText_Sub();
    SetDataInitCheck_Sub(1);
    FrmLDataInit &w = frmLDataInit();
    if (Index == ManageOp_Setup && DataSetupFolderOnly) {
        for (platform::CheckBox *box : w.DataInitChoice())
            box->setValue(0);
        for (int32_t fileNo : folderFilesMissing())
            w.DataInitChoice()[size_t(fileNo - 149)]->setValue(1);
        w.Show();
    } else if (Index != ManageOp_Nothing) {
        // The database box first: its click ticks the table boxes, which are ticked again after it.
        for (platform::CheckBox *box :
             {&w.chkKanjaRock_Create, &w.chkLabelDB_Create, &w.chkBloodGroup_Create, &w.chkKa_Create,
              &w.chkByoshitsu_Create, &w.chkShikibetsuCom_Create, &w.chkComA_Create, &w.chkComB_Create,
              &w.chkComC_Create, &w.chkComD_Create, &w.chkComE_Create, &w.chkComF_Create, &w.chkComG_Create,
              &w.chkComH_Create, &w.chktblSystem_Create, &w.chktblKanja_Create, &w.chktblLabel_Create,
              &w.chktblLabelPrt_Create})
            box->setValue(1);
        w.Show();
    } else {
        w.hide();
    }
}

void FrmAdmintra::cmdStart_Click()
{
    const platform::ReentryGuard running(running_);
    if (!running)
        return;
    // A signal during a step's writes stops the run at the step's end, through the path that removes
    // what it was building. A question, between the steps or within one, holds no signal back: the
    // box unwinds the run (its own roll-back, its builds removed) and the program ends through its
    // shut-down at once, so a logout never leaves a question holding the database.
    const auto step = [](const auto &work) {
        const platform::SignalsDeferred signalsWait;
        return work();
    };
    SetControlState_Sub(2);
    SetDataInitCheck_Sub(2);
    platform::setScreenMousePointer(platform::vbHourglass);

    if (ParameterMenuOp == ManageOp_VersionUp && PrtParameterMenuOp == ManageOp_VersionUp &&
        DataMenuOp == ManageOp_VersionUp && !step(BackupSystemFolder_Func)) {
        if (platform::signalPending())
            return;
        NoticeBox(QStringLiteral("（警告）ソルテナシステム全体のバックアップに失敗しました。処理を中断します。"));
        Admintra_End();
    }
    step([] {
        Labelexe_2_0_2_Rename();
        return true;
    });

    struct Group {
        int16_t operation;
        bool (*run)();
        GroupTexts texts;
        bool (*makesDatabase)() = nullptr;
    };
    const Group groups[] = {
        {ParameterMenuOp, ParameterOperation_Func,
         groupTexts(QStringLiteral("パラメータ"), QStringLiteral("「パラメータ操作」は何も実行しません。"),
                    QStringLiteral("再作成"))},
        {PrtParameterMenuOp, PrtParameterOperation_Func,
         groupTexts(QStringLiteral("共通フォーマット"), QStringLiteral("「共通フォーマット操作」は何も実行しません。"),
                    QStringLiteral("再作成"))},
        {DataMenuOp, DataOperation_Func,
         groupTexts(QStringLiteral("データ"), QStringLiteral("「データ操作」は何も実行しません。"),
                    QStringLiteral("作成/初期化")),
         DataOperation_MakesDatabase},
    };
    int setupsDone = 0;
    for (const Group &g : groups) {
        if (platform::signalPending())
            return;
        const int op = g.operation;
        const bool acts = op >= ManageOp_Setup && op <= ManageOp_Recreate;
        MsgText = acts ? g.texts.confirm[op - 1] : g.texts.nothing;
        // The database a run would make is named whole (read when the box is shown, after the groups
        // before it ran), so a name cut short or mistyped is seen before anything is made under it.
        if (acts && g.makesDatabase && g.makesDatabase())
            MsgText += CrLf + DatabaseNamed_Line(iniFileLabelDB);
        const int answer = platform::MsgBox(
            MsgText, platform::vbInformation | (acts ? platform::vbOKCancel : platform::vbOKOnly), MsgTitleNormal);
        if (!acts || answer != platform::vbOK)
            continue;
        const bool done = step(g.run);
        if (platform::signalPending())
            return;
        MsgText = (done ? g.texts.done[op - 1] : g.texts.aborted[op - 1]) + CrLf + CrLf;
        platform::MsgBox(MsgText, platform::vbOKOnly, SettingTitle);
        if (!done)
            Admintra_End();
        if (op == ManageOp_Setup)
            ++setupsDone;
    }

    platform::setScreenMousePointer(platform::vbDefault);
    ParameterMenuOp = ManageOp_Nothing;
    PrtParameterMenuOp = ManageOp_Nothing;
    DataMenuOp = ManageOp_Nothing;
    SetControlState_Sub(0);
    SetDataInitCheck_Sub(0);
    if (setupsDone == 3) {
        const QString indent = QStringLiteral("    ");
        MsgText = QStringLiteral("「初セットアップ」が正常に終了しました。") + CrLf + CrLf + indent +
                  QStringLiteral("「終了」ボタンをクリックして、本業務を終了した後、") + CrLf + indent +
                  QStringLiteral("あらためて「ソルテナ」を起動しなおして下さい。") + CrLf + indent +
                  QStringLiteral("「ソルテナ」のメイン業務が起動されます。") + CrLf + CrLf;
        platform::MsgBox(MsgText, platform::vbOKOnly, SettingTitle);
    }
}

namespace {
// 終了 and the file menu end the program by the window's close, the route the window manager's
// close takes: from the event loop, once the click or the menu choice has been delivered whole
// and its button or menu is no longer in the middle of its own events.
void closeFromTheEventLoop(FrmAdmintra &window)
{
    QTimer::singleShot(0, &window, [&window] { window.close(); });
}
} // namespace

void FrmAdmintra::cmdExit_Click() { closeFromTheEventLoop(*this); }

void FrmAdmintra::mnuFileExit_Click()
{
    // The menu item is disabled during a run; a shortcut reaching it then does nothing either.
    if (mnuFileExit.isEnabled())
        closeFromTheEventLoop(*this);
}

void FrmAdmintra::mnuWindowDataInit_Click() { frmLDataInit().Show(); }

void FrmAdmintra::mnuHelpContents_Click()
{
    CommonDialog1.HelpCommand = 3;
    platform::ShowHelp(CommonDialog1.HelpFile, CommonDialog1.HelpCommand, MsgTitleNormal);
}

void FrmAdmintra::mnuHelpSearch_Click()
{
    CommonDialog1.HelpCommand = platform::cdlHelpPartialKey;
    platform::ShowHelp(CommonDialog1.HelpFile, CommonDialog1.HelpCommand, MsgTitleNormal);
}

void FrmAdmintra::mnuHelpVersion_Click() { frmLVersion().ShowModal(); }

void Admintra_End()
{
    FrmLDataInit_Release();
    FrmLVersion_Init();
    LabelMdb_Open(FileOpe_Close);
    platform::CloseAllFiles();
    platform::End(0);
}

} // namespace soltena
