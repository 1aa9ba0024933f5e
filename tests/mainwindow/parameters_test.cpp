#include "main_fixture.h"
#include "support/parameter_file.h"

#include "mainwindow/KanjaRead.h"
#include "mainwindow/PendingWork.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

#include "platform/files/paths.h"

using namespace main_testing;

namespace {

class ParameterScreenTest : public MainTest {
protected:
    // Opens the screen from the menu; `edit` plays the user on it.
    void openScreen(void (FrmMain::*entry)(), const std::function<void(FrmLPSet &)> &edit)
    {
        platform::setModalRunner([&](platform::Form &f) {
            auto &screen = static_cast<FrmLPSet &>(f);
            screen.Form_Activate();
            edit(screen);
        });
        (frmMain().*entry)();
        platform::setModalRunner({});
    }
};

TEST_F(ParameterScreenTest, OkRecordsChangesShowsTheFileValueAndTakingItBackDropsTheChange)
{
    FrmMain &m = frmMain();
    openScreen(&FrmMain::mnuLPSet_KanjaName_Click, [](FrmLPSet &s) {
        EXPECT_EQ(s.tbsLPSet.selectedKey(), QStringLiteral("KanjaName"));
        EXPECT_TRUE(s.windowTitle().endsWith(CurrentFileLabelIni));
        s.txtLPS_KanjaName_Caption.setText(QStringLiteral(" 名前 "));
        s.cmdLPS_OK_Click();
    });
    EXPECT_EQ(inilblKanjaNameCaption, QStringLiteral("名前"));
    EXPECT_EQ(m.lblKanjaName.text(), QStringLiteral("名前"));
    ASSERT_EQ(colLabeliniRenew.Count(), 1);
    EXPECT_EQ(colLabeliniRenew.Item(QStringLiteral("lblKanjaNameCaption"))->Labelini_DefaultValue, QStringLiteral("氏名"));
    EXPECT_TRUE(m.mnuLPSet_Write.isEnabled());
    EXPECT_TRUE(m.mnuLPSet_NameWrite.isEnabled());
    EXPECT_FALSE(frmLPSetExists()); // made for each opening

    // A second change of the same key keeps the file's value; the screen shows it.
    openScreen(&FrmMain::mnuLPSet_KanjaName_Click, [](FrmLPSet &s) {
        EXPECT_EQ(s.lblLPS_KanjaName_Caption_Default.text(), QStringLiteral("氏名"));
        EXPECT_EQ(s.lblLPS_KanjaNo_Caption_Default.text(), QString());
        s.txtLPS_KanjaName_Caption.setText(QStringLiteral("患者名"));
        s.cmdLPS_OK_Click();
    });
    ASSERT_EQ(colLabeliniRenew.Count(), 1);
    EXPECT_EQ(colLabeliniRenew.Item(QStringLiteral("lblKanjaNameCaption"))->Labelini_LastValue, QStringLiteral("患者名"));

    openScreen(&FrmMain::mnuLPSet_KanjaName_Click, [](FrmLPSet &s) {
        s.txtLPS_KanjaName_Caption.setText(QStringLiteral("氏名"));
        s.cmdLPS_OK_Click();
    });
    EXPECT_EQ(colLabeliniRenew.Count(), 0);
    EXPECT_EQ(inilblKanjaNameCaption, QStringLiteral("氏名"));
    EXPECT_FALSE(m.mnuLPSet_Write.isEnabled());
}

TEST_F(ParameterScreenTest, ChecksOfOkAndOfTheKeysAndTheNumberOptions)
{
    // OK with the three captions empty: three messages, no length check, the window stays.
    openScreen(&FrmMain::mnuLPSet_KanjaNo_Click, [&](FrmLPSet &s) {
        EXPECT_EQ(s.tbsLPSet.selectedKey(), QStringLiteral("KanjaNo"));
        s.txtLPS_KanjaNo_Caption.setText(QString());
        s.txtLPS_KanaName_Caption.setText(QString());
        s.txtLPS_KanjaName_Caption.setText(QStringLiteral("  "));
        s.txtLPS_KanjaNo_Len.setText(QStringLiteral("x"));
        boxes.expect(QStringLiteral("患者番号タブの「キャプション定義」を入力して下さい"), platform::vbOK, MsgTitleNormal);
        boxes.expect(QStringLiteral("カナ氏名タブの「キャプション定義」を入力して下さい"), platform::vbOK, MsgTitleNormal);
        boxes.expect(QStringLiteral("氏名タブの「キャプション定義」を入力して下さい"), platform::vbOK, MsgTitleNormal);
        s.cmdLPS_OK_Click();
        EXPECT_TRUE(s.isVisible());
        // Keys in an empty box show nothing.
        int key = platform::vbKeyReturn;
        s.txtLPS_KanjaNo_Caption_KeyDown(key, 0);
        s.cmdLPS_Cancel_Click();
    });
    EXPECT_EQ(colLabeliniRenew.Count(), 0);

    const struct {
        QString text;
        QString message;
    } lengths[] = {
        {QString(), QStringLiteral("患者番号タブの「キー長」を入力して下さい")},
        {QStringLiteral("ab"), QStringLiteral("患者番号タブの「キー長」は、数値を入力して下さい")},
        {QStringLiteral("0"), QStringLiteral("患者番号タブの「キー長」は、1～ 10の数値を入力して下さい")},
        {QStringLiteral("11"), QStringLiteral("患者番号タブの「キー長」は、1～ 10の数値を入力して下さい")},
        {QStringLiteral("10"), QString()},
    };
    for (const auto &l : lengths) {
        QString text = l.text;
        if (!l.message.isEmpty())
            boxes.expect(l.message, platform::vbOK, MsgTitleNormal);
        EXPECT_EQ(LPSet_KanjaNoLen_Check(text, 0), l.message.isEmpty());
    }

    // A fractional length takes the even neighbour, written as the file's reader reads it; ANK chosen.
    openScreen(&FrmMain::mnuLPSet_KanjaNo_Click, [](FrmLPSet &s) {
        s.txtLPS_KanjaNo_Len.setText(QStringLiteral("2.5"));
        s.optLPS_KanjaNo_Attri(1).setValue(true);
        s.cmdLPS_OK_Click();
    });
    EXPECT_EQ(iniKanjaNoLen, 2);
    EXPECT_EQ(iniKanjaNoAttri, 1);
    EXPECT_EQ(colLabeliniRenew.Item(QStringLiteral("KanjaNoLen"))->Labelini_LastValue, QStringLiteral("2"));
    openScreen(&FrmMain::mnuLPSet_KanjaNo_Click, [](FrmLPSet &s) {
        EXPECT_EQ(s.lblLPS_KanjaNo_Attri_Default.text(), QStringLiteral("数字"));
        EXPECT_EQ(s.lblLPS_KanjaNo_Len_Default.text(), QStringLiteral("10"));
        s.cmdLPS_Cancel_Click();
    });

    // A length is judged and written as the number the file's reader reads: 03 is a change to 3,
    // written as 3; 3.0 is then no change; 010 takes the length back to the file's 10.
    const struct {
        const char16_t *typed;
        int16_t length;
        const char16_t *pending; // the value the file gets, none when no change is pending
    } typedLengths[] = {{u"03", 3, u"3"}, {u"3.0", 3, u"3"}, {u"010", 10, nullptr}};
    for (const auto &t : typedLengths) {
        SCOPED_TRACE(QString::fromUtf16(t.typed).toStdString());
        openScreen(&FrmMain::mnuLPSet_KanjaNo_Click, [&](FrmLPSet &s) {
            s.txtLPS_KanjaNo_Len.setText(QString::fromUtf16(t.typed));
            s.optLPS_KanjaNo_Attri(0).setValue(true);
            s.cmdLPS_OK_Click();
        });
        EXPECT_EQ(iniKanjaNoLen, t.length);
        const auto pending = colLabeliniRenew.find(QStringLiteral("KanjaNoLen"));
        ASSERT_EQ(bool(pending), t.pending != nullptr);
        if (pending) {
            EXPECT_EQ(pending->Labelini_LastValue, QString::fromUtf16(t.pending));
        }
    }
    EXPECT_EQ(colLabeliniRenew.Count(), 0);
    // A caption is stored in the parameter file's code page: what the input method types for one of
    // its characters is taken as the file holds it and shown so where it is typed; a character the
    // code page has no form for is refused there, and by OK, not first by the save.
    openScreen(&FrmMain::mnuLPSet_KanjaName_Click, [&](FrmLPSet &s) {
        int key = platform::vbKeyReturn;
        s.txtLPS_KanjaName_Caption.setText(QStringLiteral("氏名〜−"));
        s.txtLPS_KanjaName_Caption_KeyDown(key, 0);
        EXPECT_EQ(s.txtLPS_KanjaName_Caption.text(), QStringLiteral("氏名～－"));
        const QString refused = QStringLiteral("氏名タブの「キャプション定義」の中に、保存できない文字「¥」(U+00A5)（代わりに「￥」(U+FFE5)）を含めないで下さい");
        s.txtLPS_KanjaName_Caption.setText(QStringLiteral("氏名¥"));
        boxes.expect(refused, platform::vbOK, MsgTitleNormal);
        s.txtLPS_KanjaName_Caption_KeyDown(key, 0);
        boxes.expect(refused, platform::vbOK, MsgTitleNormal);
        s.cmdLPS_OK_Click();
        EXPECT_TRUE(s.isVisible());
        s.txtLPS_KanjaName_Caption.setText(QStringLiteral("氏名〜"));
        s.cmdLPS_OK_Click();
    });
    EXPECT_EQ(inilblKanjaNameCaption, QStringLiteral("氏名～"));
    EXPECT_EQ(colLabeliniRenew.Item(QStringLiteral("lblKanjaNameCaption"))->Labelini_LastValue, QStringLiteral("氏名～"));
}

class FileMenuTest : public MainTest {};

// Save under another name, then overwrite: both go to the new file, which is the one in use.
TEST_F(FileMenuTest, ParameterSaveAsThenOverwriteUseTheNewFile)
{
    writeText(QStringLiteral("Soltena.ini"), {QStringLiteral("fixParameterVersion= 2.1.5"),
                                               QStringLiteral("lblKanjaNameCaption= 氏名")});
    LclsLabeliniRenew_Add(QStringLiteral("lblKanjaNameCaption"), QStringLiteral("名前"), QStringLiteral("氏名"));
    ParameterToScreen_Sub();
    FrmMain &m = frmMain();
    boxes.expectDialog(QStringLiteral("savefile"), path(QStringLiteral("other.ini")));
    m.mnuLPSet_NameWrite_Click();
    EXPECT_EQ(CurrentFileLabelIni, path(QStringLiteral("other.ini")));
    EXPECT_TRUE(readText(QStringLiteral("other.ini")).contains(QStringLiteral("lblKanjaNameCaption= 名前")));
    EXPECT_FALSE(m.mnuLPSet_Write.isEnabled());

    boxes.expect(QStringLiteral("現在、使用しているパラメータは、以下のファイルです。\r\n\r\n    ") +
                     path(QStringLiteral("other.ini")),
                 platform::vbOK, MsgTitleNormal);
    m.mnuLPSet_CurrentFile_Click();

    LclsLabeliniRenew_Add(QStringLiteral("lblKanjaNameCaption"), QStringLiteral("患者名"), QStringLiteral("名前"));
    boxes.expect(QStringLiteral("変更した「パラメータ」を上書き保存しますか？"), platform::vbYes, MsgTitleNormal);
    m.mnuLPSet_Write_Click();
    EXPECT_TRUE(readText(QStringLiteral("other.ini")).contains(QStringLiteral("lblKanjaNameCaption= 患者名")));
    EXPECT_TRUE(readText(QStringLiteral("Soltena.ini")).contains(QStringLiteral("lblKanjaNameCaption= 氏名")));
}

// Opening a parameter file of another version keeps running, says so, and drops pending changes
// once the clerk let them go; keys the file lacks keep their values.
TEST_F(FileMenuTest, OpenParameterFileOfAnotherVersion)
{
    writeText(QStringLiteral("old.ini"), {QStringLiteral("fixParameterVersion= 2.1.4"),
                                          QStringLiteral("lblKanjaNoCaption= 番号"),
                                          QStringLiteral("FileLabelDB= .\\Label_db.mdb")});
    iniKensakuKikan = 45;
    LclsLabeliniRenew_Add(QStringLiteral("lblKanjaNameCaption"), QStringLiteral("名前"), QStringLiteral("氏名"));
    ParameterToScreen_Sub();
    boxes.expectDialog(QStringLiteral("openfile"), path(QStringLiteral("old.ini")));
    boxes.expect(ChangedQuestion_Text(QStringLiteral("パラメータ")), platform::vbNo, MsgTitleNormal,
                 platform::vbYesNoCancel | platform::vbInformation);
    boxes.expect(QStringLiteral("パラメータのバージョンが異なります。\r\n\r\n    パラメータバージョン= 2.1.4\r\n"
                                "    通常このままで、正常動作が可能です。\r\n\r\n"
                                "なお、システム管理の「パラメータのバージョンアップ」により、パラメータをバージョンアップできます。"),
                 platform::vbOK, MsgTitleNormal);
    frmMain().mnuLPSet_Read_Click();
    EXPECT_EQ(frmMain().lblKanjaNo.text(), QStringLiteral("番号"));
    EXPECT_EQ(iniKensakuKikan, 45);
    EXPECT_EQ(colLabeliniRenew.Count(), 0);
    EXPECT_FALSE(frmMain().mnuLPSet_Write.isEnabled());
}

// Another parameter file opened over pending parameter changes: Yes saves them into the file in
// use first, No lets them go, Cancel keeps the file in use and the changes.
TEST_F(FileMenuTest, AnotherParameterFileAsksAboutThePendingChangesFirst)
{
    writeText(QStringLiteral("Soltena.ini"), testing_support::wholeParameterFile({QStringLiteral("fixParameterVersion= 2.1.5"),
                                                                                  QStringLiteral("lblKanjaNameCaption= 氏名")}));
    writeText(QStringLiteral("other.ini"), testing_support::wholeParameterFile({QStringLiteral("fixParameterVersion= 2.1.5"),
                                                                                QStringLiteral("lblKanjaNoCaption= 番号")}));
    FrmMain &m = frmMain();
    for (int answer : {platform::vbCancel, platform::vbNo, platform::vbYes}) {
        SCOPED_TRACE(answer);
        CurrentFileLabelIni = path(QStringLiteral("Soltena.ini"));
        colLabeliniRenew.Clear();
        LclsLabeliniRenew_Add(QStringLiteral("lblKanjaNameCaption"), QStringLiteral("名前"), QStringLiteral("氏名"));
        ParameterToScreen_Sub();
        boxes.expectDialog(QStringLiteral("openfile"), path(QStringLiteral("other.ini")));
        boxes.expect(ChangedQuestion_Text(QStringLiteral("パラメータ")), answer, MsgTitleNormal,
                     platform::vbYesNoCancel | platform::vbInformation);
        m.mnuLPSet_Read_Click();
        EXPECT_EQ(CurrentFileLabelIni, path(answer == platform::vbCancel ? QStringLiteral("Soltena.ini")
                                                                         : QStringLiteral("other.ini")));
        EXPECT_EQ(colLabeliniRenew.Count(), answer == platform::vbCancel ? 1 : 0);
        EXPECT_EQ(readText(QStringLiteral("Soltena.ini")).contains(QStringLiteral("lblKanjaNameCaption= 名前")),
                  answer == platform::vbYes);
    }
}

// A parameter file that cannot be read honestly (another encoding, refused) is not taken: the
// program, the parameters in use and the pending changes stay.
TEST_F(FileMenuTest, AParameterFileThatIsRefusedLeavesTheProgramAndTheParameters)
{
    writeBytes(QStringLiteral("utf8.ini"), QStringLiteral("lblKanjaNoCaption= 番号\r\n").toUtf8());
    const QString before = CurrentFileLabelIni;
    LclsLabeliniRenew_Add(QStringLiteral("lblKanjaNameCaption"), QStringLiteral("名前"), QStringLiteral("氏名"));
    boxes.expectDialog(QStringLiteral("openfile"), path(QStringLiteral("utf8.ini")));
    // The file is read for what it names before the pending change is asked about: refused, it
    // asks nothing, and the change stays.
    boxes.expectContaining(QStringLiteral("UTF-8で書かれています。\r\nしたがって、このファイルは読み込めません。\r\n\r\n    ファイル名＝ ") +
                               path(QStringLiteral("utf8.ini")),
                           platform::vbOK, MsgTitleError);
    EXPECT_EQ(expectEnd([] { frmMain().mnuLPSet_Read_Click(); }), -1);
    EXPECT_EQ(CurrentFileLabelIni, before);
    EXPECT_NE(frmMain().lblKanjaNo.text(), QStringLiteral("番号"));
    EXPECT_EQ(colLabeliniRenew.Count(), 1);
}

// A save through a link (a folder sharing another's parameter and format files) writes the file the
// link names: the link stays, and the folders go on sharing one file.
TEST_F(FileMenuTest, ASaveThroughALinkWritesTheFileItNames)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("shared"))));
    writeText(QStringLiteral("shared/Soltena.ini"), testing_support::wholeParameterFile({QStringLiteral("fixParameterVersion= 2.1.5"),
                                                                                         QStringLiteral("lblKanjaNameCaption= 氏名")}));
    QFile::remove(path(QStringLiteral("Soltena.ini")));
    ASSERT_EQ(::symlink("shared/Soltena.ini", QFile::encodeName(path(QStringLiteral("Soltena.ini"))).constData()), 0);
    const QString format = platform::localPath(CurrentFileLabelPrtIni);
    ASSERT_TRUE(QFile::rename(format, path(QStringLiteral("shared/SoltenaPrt.inp"))));
    ASSERT_EQ(::symlink(QFile::encodeName(path(QStringLiteral("shared/SoltenaPrt.inp"))).constData(),
                        QFile::encodeName(format).constData()),
              0);
    const QByteArray formatBefore = readBytes(QStringLiteral("shared/SoltenaPrt.inp"));
    CurrentFileLabelIni = path(QStringLiteral("Soltena.ini"));
    FrmMain &m = frmMain();

    LclsLabeliniRenew_Add(QStringLiteral("lblKanjaNameCaption"), QStringLiteral("名前"), QStringLiteral("氏名"));
    boxes.expect(QStringLiteral("変更した「パラメータ」を上書き保存しますか？"), platform::vbYes, MsgTitleNormal);
    m.mnuLPSet_Write_Click();
    LabelPrtItem_Find(QStringLiteral("100"))->set(QStringLiteral("Width"), 5555);
    boxes.expect(QStringLiteral("変更した印刷フォーマットを上書き保存しますか？"), platform::vbYes, MsgTitleNormal);
    m.mnuLPSet_LN_Write_Click();
    boxes.verifyAllShown();

    EXPECT_TRUE(QFileInfo(path(QStringLiteral("Soltena.ini"))).isSymLink());
    EXPECT_TRUE(QFileInfo(format).isSymLink());
    EXPECT_TRUE(readText(QStringLiteral("shared/Soltena.ini")).contains(QStringLiteral("lblKanjaNameCaption= 名前")));
    EXPECT_NE(readBytes(QStringLiteral("shared/SoltenaPrt.inp")), formatBefore);
    EXPECT_TRUE(QDir(path(QStringLiteral("shared"))).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden).isEmpty());
}

// The common format's save entries follow its changes and whether it has a file of its own; a
// failed save under another name keeps the path shown.
TEST_F(FileMenuTest, CommonFormatSaveEntriesAndAFailedSaveAs)
{
    FrmMain &m = frmMain();
    ParameterToScreen_Sub();
    EXPECT_FALSE(m.mnuLPSet_LN_Write.isEnabled());
    LclsLabelPrtiniRenew_Add(QStringLiteral("10003"), QStringLiteral("100"), QStringLiteral("90"));
    FormatChange_Record(); // as the designer's OK records it
    ParameterToScreen_Sub();
    EXPECT_TRUE(m.mnuLPSet_LN_Write.isEnabled());
    EXPECT_TRUE(m.mnuLPSet_LN_NameWrite.isEnabled());
    const QString before = CommonFileLabelPrtIni;
    CommonFileLabelPrtIni.clear();
    ParameterToScreen_Sub();
    EXPECT_FALSE(m.mnuLPSet_LN_Write.isEnabled());
    EXPECT_TRUE(m.mnuLPSet_LN_NameWrite.isEnabled());
    CommonFileLabelPrtIni = before;

    boxes.expectDialog(QStringLiteral("savefile"), path(QStringLiteral("missing/new.inp")));
    boxes.expectContaining(QString(), platform::vbCancel); // the writer's own error box
    boxes.expect(QStringLiteral("「共通フォーマット」の保存に失敗しました。\r\n\r\n"), platform::vbOK, MsgTitleError);
    m.mnuLPSet_LN_NameWrite_Click();
    EXPECT_EQ(CommonFileLabelPrtIni, before);
    EXPECT_EQ(CurrentFileLabelPrtIni, before);
    boxes.expect(QStringLiteral("現在、使用している印刷フォーマットは、以下のファイルです。\r\n\r\n    ") + before,
                 platform::vbOK, MsgTitleNormal);
    m.mnuLPSet_LN_CurrentFile_Click();
}

// Each file dialog sets what it needs: after an open dialog, "save as" may still name a new file.
TEST_F(FileMenuTest, SaveAsAfterAnOpenMayNameANewFile)
{
    writeText(QStringLiteral("Soltena.ini"), testing_support::wholeParameterFile({QStringLiteral("fixParameterVersion= ") + ProgramVersion}));
    FrmMain &m = frmMain();
    const auto lastDialogMustExist = [this] {
        return boxes.log().back().value.toMap().value(QStringLiteral("mustExist")).toBool();
    };

    boxes.expectDialog(QStringLiteral("openfile"), path(QStringLiteral("Soltena.ini")));
    m.mnuLPSet_Read_Click();
    EXPECT_TRUE(lastDialogMustExist());
    boxes.expectDialog(QStringLiteral("savefile"), path(QStringLiteral("new.ini")));
    m.mnuLPSet_NameWrite_Click();
    EXPECT_FALSE(lastDialogMustExist());
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("new.ini"))));

    boxes.expectDialog(QStringLiteral("openfile"), CurrentFileLabelPrtIni);
    m.mnuLPSet_LN_Read_Click();
    EXPECT_TRUE(lastDialogMustExist());
    boxes.expectDialog(QStringLiteral("savefile"), path(QStringLiteral("new.inp")));
    m.mnuLPSet_LN_NameWrite_Click();
    EXPECT_FALSE(lastDialogMustExist());
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("new.inp"))));
}

// The utility entries start the other program with the parameter file and close this one.
TEST_F(FileMenuTest, UtilityEntriesStartTheProgramAtFullAccess)
{
    EXPECT_EQ(expectEnd([] { frmMain().mnuUtilHaitaInit_Click(); }), 0);
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].mid(0, 2), (QStringList{iniWipelatchExe, QStringLiteral("/I=") + CurrentFileLabelIni}));
}

// What a restricted level may not do is refused by the action itself, whatever its menu entry
// shows: no question, no file dialog, no file written, no program started, nothing closed.
TEST_F(FileMenuTest, RestrictedLevelsSaveNothingAndStartNoUtility)
{
    writeText(QStringLiteral("Soltena.ini"), {QStringLiteral("fixParameterVersion= 2.1.5"),
                                               QStringLiteral("lblKanjaNameCaption= 氏名")});
    const QStringList iniBefore = readText(QStringLiteral("Soltena.ini"));
    const QString prtPath = platform::localPath(CommonFileLabelPrtIni);
    QFile prt(prtPath);
    ASSERT_TRUE(prt.open(QIODevice::ReadOnly));
    const QByteArray prtBefore = prt.readAll();
    prt.close();
    LclsLabeliniRenew_Add(QStringLiteral("lblKanjaNameCaption"), QStringLiteral("名前"), QStringLiteral("氏名"));
    LclsLabelPrtiniRenew_Add(QStringLiteral("10003"), QStringLiteral("100"), QStringLiteral("90"));
    for (const int16_t level : {int16_t(0), int16_t(1)}) {
        UpdateMode = level;
        ParameterToScreen_Sub();
        FrmMain &m = frmMain();
        m.mnuLPSet_Write_Click();
        m.mnuLPSet_NameWrite_Click();
        m.mnuLPSet_LN_Write_Click();
        m.mnuLPSet_LN_NameWrite_Click();
        EXPECT_FALSE(ParameterSaveMenu_Sub());
        EXPECT_FALSE(CommonFormatSave_Sub());
        m.mnuUtilHaitaInit_Click();
        m.mnuUtilInit_Click();
    }
    UpdateMode = -1;
    EXPECT_TRUE(boxes.log().empty());
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(readText(QStringLiteral("Soltena.ini")), iniBefore);
    ASSERT_TRUE(prt.open(QIODevice::ReadOnly));
    EXPECT_EQ(prt.readAll(), prtBefore);
    EXPECT_EQ(colLabeliniRenew.Count(), 1);
    EXPECT_EQ(colLabelPrtRenew.Count(), 1);
}

} // namespace

namespace {

// A right click on the number label offers only the number's parameter entry, which opens its tab.
TEST_F(ParameterScreenTest, NumberLabelPopupOpensTheNumberTab)
{
    boxes.expectDialog(QStringLiteral("popupmenu"), QStringLiteral("キー番号パラメータ設定..."));
    QString tabShown;
    platform::setModalRunner([&](platform::Form &f) {
        auto &screen = static_cast<FrmLPSet &>(f);
        screen.Form_Activate();
        tabShown = screen.tbsLPSet.selectedKey();
        screen.cmdLPS_Cancel_Click();
    });
    frmMain().lblKanjaNo_MouseUp(platform::vbRightButton, 0, 0, 0);
    frmMain().lblKanjaNo_MouseUp(platform::vbLeftButton, 0, 0, 0); // nothing for other buttons
    platform::setModalRunner({});
    EXPECT_EQ(tabShown, QStringLiteral("KanjaNo"));
    EXPECT_EQ(boxes.log().front().value.toStringList(), QStringList{QStringLiteral("キー番号パラメータ設定...")});
}

} // namespace

namespace {

// A box shown while the screen is open re-activates it; the screen stays on the tab the clerk is on.
TEST_F(ParameterScreenTest, ReactivationKeepsTheTabInUse)
{
    QString tabShown;
    openScreen(&FrmMain::mnuLPSet_KanjaNo_Click, [&](FrmLPSet &screen) {
        screen.tbsLPSet.select(2);
        screen.tbsLPSet_Click();
        screen.Form_Activate();
        tabShown = screen.tbsLPSet.selectedKey();
        screen.cmdLPS_Cancel_Click();
    });
    EXPECT_EQ(tabShown, QStringLiteral("KanaName"));
}

} // namespace
