#include "mainwindow/FrmMain.h"

#include <QApplication>

#include <cstdlib>

#include "common/CommandLine.h"
#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/LSubNotify.h"
#include "common/LSub_Bas.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"
#include "common/LabeliniSave.h"
#include "common/ProgramStart.h"
#include "datastore/LBloodGroup.h"
#include "datastore/LByoshitsu.h"
#include "datastore/LComX.h"
#include "datastore/LKa.h"
#include "datastore/LKanjaRock.h"
#include "datastore/LabelMdb.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblLabel01.h"
#include "datastore/LtblSystem.h"
#include "designer/LPSet_LN.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "input/FrmLDate.h"
#include "input/FrmLabelDisplay.h"
#include "input/FrmLabelInput.h"
#include "input/LLabelSet.h"
#include "mainwindow/FindList.h"
#include "mainwindow/FrmFind.h"
#include "mainwindow/FrmLCurrentView.h"
#include "mainwindow/Configuration.h"
#include "mainwindow/KanjaRead.h"
#include "mainwindow/MainLinks.h"
#include "mainwindow/MainState.h"
#include "mainwindow/ParameterToScreen.h"
#include "mainwindow/PendingWork.h"
#include "output/CurrentView.h"
#include "output/FormatPicture.h"
#include "output/FrmLPrinterSet.h"
#include "output/LabelPrint.h"
#include "output/PrintPosition.h"
#include "platform/db/dao.h"
#include "platform/system/dde.h"
#include "platform/ui/application.h"
#include "platform/ui/help.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"
#include "platform/files/shown_name.h"
#include "platform/print/printers.h"
#include "platform/system/runtime.h"

namespace soltena {

using platform::True;

namespace {

// Start-up cannot go on: the shut-down ends the program.
struct StartUpEnds {};

// The hand-over to system management as last built, without the access word, for the error box.
QString handOverShown;

// Runs one step of start-up under its error trap: a missing relay and a printer that is not set
// up are passed over, a missing file is reported and passed over, any other error offers Retry;
// Cancel closes the database and the lock file and ends the program through the shut-down. A
// missing file's box ends with the step's own hint, when it has one.
void startStep(const std::function<void()> &step, const QString &missingFileHint = {})
{
    const StepOutcome outcome = RunStep(
        step, {platform::errDdeNoPartner, platform::errPrinterNotSetUp, platform::errFileNotFound},
        [](const platform::PlatformError &e) {
            MsgText = CrLf + ErrorDescription_Get(e) + CrLf + CrLf + QStringLiteral("ここは Form の Load 関数です。") + CrLf +
                      CrLf + QStringLiteral(" PathName= ") + handOverShown + CrLf + CrLf +
                      QStringLiteral("以下のﾌｧｲﾙNoは異なる可能性もあります。") + CrLf + QStringLiteral("(ﾌｧｲﾙNo= ") +
                      QString::number(ErrorFileNo) + QStringLiteral("  ｴﾗｰｺｰﾄﾞ= ") + QString::number(e.number()) +
                      QStringLiteral(")");
            return platform::MsgBox(MsgText, platform::vbRetryCancel | platform::vbExclamation, MsgTitleError) ==
                   platform::vbRetry;
        });
    switch (outcome.passedError) {
    case platform::errPrinterNotSetUp:
        frmMain().sbrBar0.setPanelText(1, QStringLiteral("プリンタが正しく設定されていません"));
        return;
    case platform::errFileNotFound: {
        const QString file = platform::knownAs(outcome.passedFile);
        MsgText = CrLf + outcome.passedDescription +
                  (file.isEmpty() || outcome.passedDescription.contains(file) ? QString()
                                                                              : CrLf + QStringLiteral("ファイル名＝ ") + file) +
                  CrLf + CrLf + QStringLiteral("ここは Form の Load 関数です。");
        if (!missingFileHint.isEmpty())
            MsgText += CrLf + CrLf + missingFileHint;
        platform::MsgBox(MsgText, platform::vbOKOnly, MsgTitleError);
        return;
    }
    default:
        break;
    }
    if (outcome.cancelled) {
        LabelMdb_Open(6);
        LKanjaRock_FatalClose();
        throw StartUpEnds{};
    }
}

// A question with Yes and No (Yes the default) and the exclamation icon; true for Yes.
bool askYes(const QStringList &lines)
{
    MsgText = lines.join(CrLf);
    return platform::MsgBox(MsgText, platform::vbYesNo | platform::vbExclamation | platform::vbDefaultButton1,
                            MsgTitleNormal) == platform::vbYes;
}

// A notice with OK and the information icon; start-up then ends.
[[noreturn]] void noticeAndEnd(const QStringList &lines)
{
    MsgText = lines.join(CrLf);
    platform::MsgBox(MsgText, platform::vbOKOnly | platform::vbInformation, MsgTitleNormal);
    throw StartUpEnds{};
}

// Offers the hand-over to system management; either way start-up ends.
[[noreturn]] void handOverOffer(const QStringList &question)
{
    if (askYes(question)) {
        startStep(RelayQuit_Sub);
        const QStringList arguments = AdmintraHandOver_Arguments();
        handOverShown = iniAdmintraExe;
        for (const QString &a : arguments)
            handOverShown += QLatin1Char(' ') + a;
        startStep([] { AdmintraHandOver_Start(); });
    }
    throw StartUpEnds{};
}

const QStringList VersionDownNotice = {QStringLiteral("（警告）バージョンダウンセットアップを検出しました。"),
                                       QStringLiteral("バージョンダウンはできません。"), QStringLiteral("処理を中断します。")};

// Versions compare as texts: "2.1.10" is lower than "2.1.5".
int versionCompare(const QString &version) { return QString::compare(version, ProgramVersion, Qt::CaseSensitive); }

// From the moment the parameter file names the database, before the database, the master files or
// the lock records are opened and before anything is asked, the program holds its share of the
// database until after its last close: no management run replaces it or resets the claims under
// a program that has started.
void databaseHold()
{
    ComputerName_Get();
    if (!LKanjaRock_Hold(QStringLiteral("Soltena"), HoldStrength::Shared))
        throw StartUpEnds{};
}

// The parameter file, or the pre-2.0.3 one read in its place.
void parameterFileCheck()
{
    if (LabeliniFile_Sub(FileOpe_WaitExists, 0))
        return; // read (and the hold taken) once the common format file is found
    if (!Labelini_2_0_2File_Sub(FileOpe_WaitExists, 0))
        handOverOffer({QStringLiteral("インストール後の初めての起動を検出しました。"),
                       QStringLiteral("初めての起動であれば、このまま処理を継続して下さい。"),
                       QStringLiteral("ソルテナのシステム設定を継続しますか？")});
    LabeliniReadMode = 1;
    if (!Labelini_Read())
        throw StartUpEnds{};
    databaseHold();
    const int order = versionCompare(fixParameterVersion);
    if (order < 0)
        handOverOffer({QStringLiteral("バージョンアップ後の初めての起動を検出しました。"),
                       QStringLiteral("初めての起動であれば、このまま処理を継続して下さい。"),
                       QStringLiteral("システム設定処理を行いますか？")});
    if (order > 0)
        noticeAndEnd(VersionDownNotice);
}

} // namespace

DatabaseFit LabelMdb_Fit()
{
    // A database without the system table (one with no tables at all) is told so by the warning
    // alone, not first by the read's error box naming the table for the same fault. Each refusal
    // names the database, by its whole path: the parameter file may name another than the clerk thinks.
    const QString named = DatabaseNamed_Line(LabelMdbLocation);
    if (Table_Exists(TableNoSystem, LabelMdbTableNames.tblSystem) != True ||
        LtblSystem_Access(DbAccess_Select, 1, SystemVersionManageNo) != True)
        return {DatabaseFit::Unfit,
                {QStringLiteral("（警告）ラベルＤＢのシステム管理テーブルが存在しないか、"),
                 QStringLiteral("もしくは、ラベルＤＢのシステム管理テーブルに「データバージョン情報レコード」が存在しません。"),
                 named, QStringLiteral("処理を中断します。")}};
    const int dataOrder = versionCompare(platform::Trim(SystemRecord.DataVersion));
    // The earlier engine's file is only read: its data come over with the version-up, whatever their version.
    if (dataOrder < 0 || (dataOrder == 0 && platform::isEarlierEngineDatabase(LabelMdbLocation)))
        return {DatabaseFit::Older,
                {QStringLiteral("データベースファイルのバージョンが低い状態です。"),
                 QStringLiteral("システム管理の「データのバージョンアップ」により、データをバージョンアップして下さい。"),
                 QStringLiteral("処理を中断します。")}};
    if (dataOrder > 0)
        return {DatabaseFit::Unfit, VersionDownNotice};
    // A database that lacks a table the program works on (made by a re-create that left it out) is
    // not one to open the windows on: it says which.
    for (const auto &[tableNo, name] : {std::pair{TableNoKanja, LabelMdbTableNames.tblKanja},
                                        std::pair{TableNoLabel01, LabelMdbTableNames.tblLabel01},
                                        std::pair{TableNoLabelPrt, LabelMdbTableNames.tblLabelPrt}})
        if (Table_Exists(tableNo, name) != True)
            return {DatabaseFit::Unfit,
                    {QStringLiteral("（警告）ラベルＤＢにテーブル '%1' が存在しません。").arg(name), named,
                     QStringLiteral("システム管理の「データ作成/初期化」などで、テーブルを作成して下さい。"),
                     QStringLiteral("処理を中断します。")}};
    return {DatabaseFit::Fits, {}};
}

namespace {

void versionChecks()
{
    // A file that gave no version (empty, or no text at all) is broken, not an older installation.
    if (platform::Trim(fixParameterVersion).isEmpty())
        noticeAndEnd({QStringLiteral("（警告）パラメータファイルにバージョンがありません。パラメータファイルが壊れています。"),
                      QStringLiteral("システム管理の「パラメータ再作成」により、パラメータファイルを修復できます。"),
                      QStringLiteral("処理を中断します。")});
    const int parameterOrder = versionCompare(fixParameterVersion);
    if (parameterOrder < 0)
        handOverOffer({QStringLiteral("バージョンアップインストール後の初めての起動を検出しました。"),
                       QStringLiteral("バージョンアップ後の初めての起動であれば、このまま処理を継続して下さい。"),
                       QStringLiteral("システムのバージョンアップ作業を継続しますか？")});
    if (parameterOrder > 0)
        noticeAndEnd({QStringLiteral("（エラー）パラメータファイルのバージョンがプログラムのバージョンを上まわっています。"),
                      QStringLiteral("通常の運用では、このような現象は発生しません。"), QStringLiteral("動作を停止します。")});

    const QStringList openFailed = {QStringLiteral("（警告）ラベルＤＢのオープンに失敗しました。"), QString(),
                                    QStringLiteral("処理を中断します。")};
    // Only a database that is truly absent is a first start; one that could not be looked up ends
    // the start with the one box that said why (the server out of connections, say).
    const DatabaseLookUp found = LabelMdb_LookUp();
    if (found == DatabaseLookUp::Failed)
        throw StartUpEnds{};
    if (found == DatabaseLookUp::Missing)
        // The database a set-up would make is named whole, so a name cut short or mistyped is seen
        // before anything is made under it.
        handOverOffer({QStringLiteral("データベースファイルが存在しません。"), DatabaseNamed_Line(iniFileLabelDB),
                       QStringLiteral("初めての起動であれば、このまま処理を継続して下さい。"),
                       QStringLiteral("システム設定処理を行いますか？")});
    const BoxesSince opening;
    if (LabelMdb_Open(FileOpe_Open) != True) {
        if (!opening.none())
            throw StartUpEnds{}; // its box said why: one failure, one box
        noticeAndEnd(openFailed);
    }
    const DatabaseFit fit = LabelMdb_Fit();
    if (fit.kind == DatabaseFit::Older)
        handOverOffer({QStringLiteral("データベースファイルのバージョンが低い状態です。"),
                       QStringLiteral("バージョンアップ後の初めてのデータバージョンアップであれば、このまま処理を継続して下さい。"),
                       QStringLiteral("データのバージョンアップ作業を継続しますか？")});
    if (fit.kind != DatabaseFit::Fits)
        noticeAndEnd(fit.notice);
}

// The master files and the comment pick lists of the input window.
void masterFilesRead()
{
    LBloodGroup_Init();
    if (LBloodGroup_Read() != True)
        throw StartUpEnds{};
    if (iniKaInput_UseOfFileLKa != 0 && LKa_Read() != True)
        throw StartUpEnds{};
    if ((iniBumonInput_UseOfFileLByoshitsu != 0 || iniHeyaNoInput_UseOfFileLByoshitsu != 0 ||
         iniBedNoInput_UseOfFileLByoshitsu != 0) &&
        LByoshitsu_Read() != True)
        throw StartUpEnds{};
    const auto lists = frmLabelInput().cboComXIn();
    for (int16_t x = 0; x <= 8; ++x) {
        if (LComX_Read(x) != True)
            throw StartUpEnds{};
        for (const auto &[key, entry] : colComX)
            lists[x]->AddItem(entry->ComXTxt);
        colComX.Clear();
    }
}

// The sex, blood-group, department, section and room pick lists.
void pickListsFill()
{
    FrmLabelInput &li = frmLabelInput();
    for (int i = 1; i <= 3; ++i)
        if (!platform::Trim(SexTable[i].name).isEmpty())
            li.cboKanjaSex.AddItem(SexTable[i].name);
    for (int i = 1; i <= BloodGroupTableMax; ++i)
        if (!platform::Trim(BloodGroupTable[i].BloodGroupName).isEmpty())
            li.cboKanjaBloodGroup.AddItem(platform::Trim(BloodGroupTable[i].BloodGroupName));
    // Consecutive entries of one name give one item; only active entries are offered.
    QString lastKa;
    if (iniKaInput_UseOfFileLKa != 0) {
        for (const auto &[key, ka] : colKa) {
            const QString code = platform::Trim(ka->KaCode), name = platform::Trim(ka->KaName);
            if (!code.isEmpty() && !name.isEmpty() && name != lastKa && ka->ActiveF == 1) {
                li.cboKaName.AddItem(name);
                lastKa = name;
            }
        }
    }
    QString lastBumon;
    for (const auto &[key, room] : colByoshitsu) {
        const QString code = platform::Trim(room->BumonCode), name = platform::Trim(room->BumonName);
        if (iniBumonInput_UseOfFileLByoshitsu != 0 && !code.isEmpty() && !name.isEmpty() && name != lastBumon &&
            room->ActiveF == 1) {
            li.cboBumonName.AddItem(name);
            lastBumon = name;
        }
        const QString heya = platform::Trim(room->HeyaNo);
        if (iniHeyaNoInput_UseOfFileLByoshitsu != 0 && !heya.isEmpty() && room->ActiveF == 1)
            li.cboHeyaNo.AddItem(heya);
    }
}

} // namespace

bool MasterLists_Fill()
{
    FrmLabelInput &li = frmLabelInput();
    LKa_Init();
    LByoshitsu_Init();
    for (platform::ComboBox *list : {&li.cboKanjaSex, &li.cboKanjaBloodGroup, &li.cboKaName, &li.cboBumonName, &li.cboHeyaNo})
        list->Clear();
    for (platform::ComboBox *list : li.cboComXIn())
        list->Clear();
    try {
        masterFilesRead();
    } catch (const StartUpEnds &) {
        return false; // the reader's box said why
    }
    pickListsFill();
    return true;
}

namespace {

// The working state of a fresh run with no patient open.
void startStateSet()
{
    KanjaRockUseF = -1;
    KanjaReadPending = -1;
    KanaNameRedrawF = -1;
    KanjaNameRedrawF = -1;
    FrmLabelDisplay &ld = frmLabelDisplay();
    UsePrintParaEventsOn = false;
    if (ld.optUsePrintPara.exists(iniUsePrintPara))
        ld.optUsePrintPara(iniUsePrintPara).setValue(true);
    UsePrintParaEventsOn = true;
    InputEventsOn_Set();
    LDateOptEventsOn = true;
    KensakuLimitDate = QDate::currentDate().addDays(-iniKensakuKikan);
    FrmLabelInput &li = frmLabelInput();
    li.txtSetNoIn.setText(QStringLiteral("1"));
    LabelSetRows_Reset();
    LtblKanja_Record(RecordOpe_Clear);
    LtblLabel01_Record(RecordOpe_Clear, 1);
    LtblLabel01_Record(RecordOpe_Clear, 2);
    KanjaRecordSaved = KanjaRecord;
    LabelRecordSaved = LabelRecord;
    KanjaDisplay_Sub();
    SetDisplay_Sub();
    li.picLBColorLamp.forEach([](int, platform::PictureBoxControl &lamp) {
        platform::Move(lamp, inipicLBColorLamp_Left, inipicLBColorLamp_Top);
    });
    if (li.picLBColorLamp.exists(0))
        li.picLBColorLamp(0).raise();
    ParameterToScreen_Sub();
    pickListsFill();
    LastActionTime = QDateTime::currentDateTime();
    PrintPositionState.NP_SheetFull = 0;
    PrintPositionState.DI_SheetFull = 0;
    // The designer opens on its string tab with the first item of every tab, for both kinds.
    LPSet_LN_Init();
}

// The search windows, the printer window, the start positions and the printers.
void windowsPrepare()
{
    FrmMain &m = frmMain();
    const QString limitText = QStringLiteral("検索対象は ") + KensakuLimitDate.toString(QStringLiteral("yyyy/MM/dd")) +
                              QStringLiteral("以降のﾗﾍﾞﾙ発行ﾃﾞｰﾀ");
    frmFindAll().lblCondition.setText(QStringLiteral("保存された全データが検索対象です"));
    frmFindKana().lblCondition.setText(limitText);
    frmFindHeya().lblCondition.setText(limitText);
    ControlEnabled_Sub(KanjaMode_None);
    platform::setLeft(m, iniLabelFormLeft);
    platform::setTop(m, iniLabelFormTop);
    for (platform::Form *find : std::initializer_list<platform::Form *>{&frmFindKana(), &frmFindHeya(), &frmFindAll()})
        platform::Move(*find, iniFindFormLeft, iniFindFormTop);
    frmLPrinterSet().StartValues_Set();
    NP_StartPositionRead_Sub();
    DI_StartPositionRead_Sub();
    ReadHistoryAddF = -1;
    ReadHistoryLast = -1;
    startStep([] {
        platform::PrinterCanvas &printer = platform::Printer();
        PrDefault_DeviceName = printer.DeviceName();
        PrDefault_PaperBin = static_cast<int16_t>(printer.PaperBin());
        PrDefault_PaperSize = static_cast<int16_t>(printer.PaperSize());
    });
    // One sheet for both kinds by the print runs' own rule (an empty name is the default printer),
    // so it is taken once the default printer is known.
    if (PrinterShared()) {
        PrintPositionState.Shared_NextRow = PrintPositionState.DI_NextRow;
        PrintPositionState.Shared_NextCol = PrintPositionState.DI_NextCol;
    }
    startStep([] {
        if (PrinterSelect_Sub(0, 1))
            PrinterSelect_Sub(1, 1);
    });
    ParameterToScreen_Sub();
    startStep(
        [] {
            FormatPictureLoad_Sub(QStringLiteral("1"));
            FormatPictureLoad_Sub(QStringLiteral("2"));
        },
        QStringLiteral("固定画像のファイルが無い場合には、印刷フォーマット設定の画像ファイルパスを正しく設定してください。"));
}

// Shows a window without waiting, after one pass of the event loop while it is still hidden.
void showAfterOnePass(platform::Form &window)
{
    window.hide();
    window.Show();
    platform::DoEvents();
    window.setVisible(true);
}

// The side windows sized, placed and shown beside or below the main window.
void windowsShow()
{
    FrmMain &m = frmMain();
    FrmLabelInput &li = frmLabelInput();
    FrmLCurrentView &cv = frmLCurrentView();
    FrmLabelDisplay &ld = frmLabelDisplay();
    FrmLPrinterSet &ps = frmLPrinterSet();
    FrmLDate &ldt = frmLDate();
    using platform::Height;
    using platform::Left;
    using platform::Top;
    using platform::Width;
    const bool beside = iniExecutiveType == 0;
    // The side windows stand by the frames the window manager draws: the main window is shown
    // first and framed, and the others count with its frame until their own is drawn.
    m.Show();
    platform::awaitFrame(m);
    platform::keepOnScreen(m);

    // Layout keys the parameter file does not give (0) leave the window as it is designed.
    const auto size = [](QWidget &w, int32_t width, int32_t height) {
        if (width > 0)
            platform::setWidth(w, width);
        if (height > 0)
            platform::setHeight(w, height);
    };
    size(li, inifrmLabelInput_Width, inifrmLabelInput_Height);
    if (inifrmLabelInput_Width > 0 && inifrmLabelInput_Height > 0) {
        size(li.stbTab1, inifrmLabelInput_Width - 275, inifrmLabelInput_Height - 495);
        // The basic page's panel follows the window like the other two, so a shorter window does not cut it.
        for (QWidget *page : std::initializer_list<QWidget *>{&li.picKihon, &li.picNP_NamePlate, &li.picLB_Label})
            size(*page, inifrmLabelInput_Width - 395, inifrmLabelInput_Height - 935);
    }
    if (inifraNP_Input_Width > 0)
        platform::Move(li.fraNP_Input, inifraNP_Input_Left, inifraNP_Input_Top, inifraNP_Input_Width,
                       inifraNP_Input_Height);
    if (inifraLB_Input_Width > 0)
        platform::Move(li.fraLB_Input, inifraLB_Input_Left, inifraLB_Input_Top, inifraLB_Input_Width,
                       inifraLB_Input_Height);
    if (beside) {
        platform::Move(li, Left(m) + Width(m), Top(m));
    } else {
        li.setWindowTitle(QString());
        platform::Move(li, Left(m), Top(m) + Height(m) - 20);
    }
    platform::keepOnScreen(li);
    li.Show();

    CurrentViewState.CurrentViewFrameWidth = platform::CLng(Width(cv) - Width(cv.picLCurrentView));
    CurrentViewState.CurrentViewFrameHeight = platform::CLng(Height(cv) - Height(cv.picLCurrentView));
    if (beside) {
        platform::Move(cv, Left(m), Top(m) + Height(m), Width(m), Width(m) / 1.51);
    } else {
        platform::Move(cv, Left(m) + Width(m), Top(m));
        platform::setHeight(cv, Width(cv) / 1.43);
    }
    platform::keepOnScreen(cv);
    showAfterOnePass(cv);
    CurrentViewState.CurrentViewWidth = platform::CLng(Width(cv.picLCurrentView) - 60);
    CurrentViewState.CurrentViewHeight = platform::CLng(Height(cv.picLCurrentView) - 60);
    CurrentViewScale_Sub(1);
    CurrentViewScale_Sub(2);

    size(ld, inifrmLabelDisplay_Width, inifrmLabelDisplay_Height);
    platform::Move(ld, Left(m), beside ? Top(cv) + Height(cv) : Top(li) + Height(li));
    platform::keepOnScreen(ld);
    ld.Show();

    // Stacked right of the window beside the main window: below it they would run off a
    // 768-pixel screen or cover the display window.
    const QWidget &side = beside ? static_cast<QWidget &>(li) : cv;
    platform::Move(ps, Left(side) + Width(side), Top(m));
    platform::keepOnScreen(ps);
    if (iniLPrinterSetFormEarlyShow == 1)
        showAfterOnePass(ps);
    platform::Move(ldt, Left(ps), Top(ps) + Height(ps));
    platform::keepOnScreen(ldt);
    if (iniLDateFormEarlyShow == 1)
        showAfterOnePass(ldt);
    // Once framed, the docked windows stand as a move of the main window docks them: a label-set
    // window placed by a guessed frame could otherwise lie off the screen or over the main window.
    platform::awaitFrame(ld);
    SubFormPosition_Sub();
}

} // namespace

void FrmMain::Form_Load()
{
    MainShutDown_Install();
    try {
        frmLabelInput();
        frmLabelDisplay();
        frmLCurrentView();
        MainLinks_Install();
        ParameterToScreen_Install();
        handOverShown.clear();

        platform::enterProgramFolder();
        ProgramFolder = platform::programFolder();
        ProgramDrive = ProgramFolder.left(1);
        Parameter_Default_Set();
        LSubPrt_Init();
        LSubPrt_Default_Set();
        MessageTitle_Init();
        LabelMdb_Init();
        UpdateMode = -1;
        CommandLine_Analyze(CommandLineArguments);
        ProgramVersion = ProgramVersion_Make();

        parameterFileCheck();
        if (LabelPrtiniFile_Sub(FileOpe_WaitExists, 0) != True)
            handOverOffer({QStringLiteral("共通フォーマットファイルが存在しません。"),
                           QStringLiteral("ソルテナのシステム管理にて、共通フォーマットを作成する事をお勧めします。"),
                           QStringLiteral("システム管理業務を起動しますか？")});
        // Read again over the switches of the command line, which may name another database.
        if (!Labelini_Read())
            throw StartUpEnds{};
        databaseHold();
        NotifySoundTarget_Set();
        CommandLine_Analyze(CommandLineArguments);
        if (!LabelPrtini_Read(1))
            throw StartUpEnds{};
        OutputSuIni_Set();
        ComputerName_Get();
        versionChecks();
        // A hold on the server that a management run took over ends the program at once, whatever
        // the screen shows, through the shut-down.
        LKanjaRock_OnHoldLost([] { frmMain().UnloadMain(); });
        // From here on every way out ends the pending sheets as the shut-down does (a signal, an
        // error box's Cancel) before the database is closed.
        platform::onFatalEnd([] {
            if (platform::documentPending())
                PrintDocuments_EndAtExit();
        });
        platform::onFatalEnd([] {
            if (LabelMdbOpenF == True)
                LabelMdb_Open(6);
        });
        masterFilesRead();

        startStateSet();
        CommonDialog1.HelpFile = iniFileLabelHelp;
        // Windows that open without their claims would let two clerks edit one patient.
        if (KanjaRockUseF == -1 && LKanjaRock_Open(1) != True && iniKanjaRockControl != 0)
            throw StartUpEnds{};
        LKanjaRock_Header(0, {});
        QString none;
        if (LKanjaRock_Control(1, QDateTime::currentDateTime(), none, QString()) != True)
            throw StartUpEnds{};
        FindListRefresh_Sub();
        windowsPrepare();
        startStep(RelayQuit_Sub);
        if (iniPr_FirstEndDoc == 1 && iniPrNP_DeviceName.isEmpty() && iniPrDI_DeviceName.isEmpty()) {
            for (int i = 0; i < 10; ++i)
                platform::DoEvents();
            startStep([] { platform::Printer().EndDoc(); });
            for (int i = 0; i < 10; ++i)
                platform::DoEvents();
        }
        windowsShow();
        startUpDone_ = true;
        tmrTimer0.setEnabled(true);
    } catch (const StartUpEnds &) {
        UnloadMain();
    }
}

void MainShutDown_Install()
{
    platform::setShutDown([] { frmMain().UnloadMain(); });
}

void FrmMain::Form_Unload(int &Cancel)
{
    (void)Cancel; // the shut-down is final
    tmrTimer0.setEnabled(false);
    tmrTimer1.setEnabled(false);
    MciCommand_Sub(QStringLiteral("Close ") + NotifySoundTarget);
    // A restricted level is not asked to save what it may not save.
    PendingWork_ShutDownAsk();
    PrintDocuments_EndAtExit();
    QString none;
    LKanjaRock_Control(2, QDateTime(), none, QString());
    if (KanjaRockUseF != 0)
        LKanjaRock_Open(6);
    LabelMdb_Open(6);
    LKanjaRock_RunningMarkDrop(); // after the last close
    platform::ShowHelp(CommonDialog1.HelpFile, platform::cdlHelpQuit);
    platform::End();
}

void FrmMain::UnloadMain()
{
    int cancel = 0;
    Form_Unload(cancel);
    std::abort(); // the shut-down ends the program
}

void FrmMain::tmrTimer0_Timer()
{
    // A box or window in front of the clerk is answered first: a tick behind it would put a box of
    // its own over it (one lost link, two boxes) or end the program under it.
    if (QApplication::activeModalWidget())
        return;
    {
        // Nobody pressed anything: a server that cannot answer now is tried again at the next tick.
        const KanjaRockIdleTick quiet;
        LockStatusShow_Sub();
    }
    if (iniLabelEndTime <= 0)
        return;
    // Minutes as the calendar counts them: the seconds play no part.
    const auto minute = [](const QDateTime &t) { return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute())); };
    const qint64 idle = minute(LastActionTime).secsTo(minute(QDateTime::currentDateTime())) / 60;
    if (idle <= iniLabelEndTime)
        return;
    // The restart waits while the end would drop work: it comes at a later tick, once the work is
    // saved or given up. A tick that comes while a procedure yields is inside work still running
    // (a long print run, a slow server since the clerk's last key): ending there would cut it.
    if (WorkPending() || platform::yielding())
        return;
    try {
        ProgramStart_Sub(iniRelaydexExe, {QStringLiteral("/I=") + CurrentFileLabelIni, QStringLiteral("/S=wait")});
    } catch (const platform::PlatformError &) {
        // Without a relay to wait in, the idle program still closes: its patient lock must go.
    }
    UnloadMain();
}

void FrmMain::tmrTimer1_Timer()
{
    FrmLabelInput &li = frmLabelInput();
    if (li.picLBColorLamp.exists(ColorLampIndex))
        li.picLBColorLamp(ColorLampIndex).raise();
    if (++ColorLampIndex > 7)
        ColorLampIndex = 0;
}

} // namespace soltena
