// The input window: the keys of the general-information fields, the page change, the right
// button and the format buttons.
#include "formats/LabelPrtini.h"
#include "input_fixture.h"

#include <QApplication>
#include <QTest>

#include "common/CommandLine.h"
#include "designer/LPSet_LN.h"
#include "formats/LSubPrt.h"
#include "mainwindow/MainState.h"
#include "output/CurrentView.h"
#include "output/FrmLPrinterSet.h"

using namespace soltena;
using namespace platform;

namespace {

class InputWindowTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        loadRooms();
        UpdateMode = -1;
        CurrentPaperKubun = QStringLiteral("2");
        frmMain().show();
        frmLabelInput().show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frmLabelInput()));
    }
    void TearDown() override
    {
        setModalRunner({});
        frmLPrinterSet_Release();
        InputTest::TearDown();
    }

    static QWidget *focused()
    {
        // Focus moves between windows activate them; that takes a turn of the event loop.
        QTest::qWait(5);
        return QApplication::focusWidget();
    }
    // Focus in a field, then a key; answers where the focus went.
    QWidget *keyIn(QWidget &field, int keyCode)
    {
        SetFocus(field);
        EXPECT_EQ(focused(), &field);
        int code = keyCode;
        FrmLabelInput &f = frmLabelInput();
        const auto fields = f.kihonFields();
        const int i = static_cast<int>(std::find(fields.begin(), fields.end(), &field) - fields.begin());
        using Handler = void (FrmLabelInput::*)(int &, int);
        static constexpr Handler handlers[] = {
            &FrmLabelInput::cboKanjaSex_KeyDown,  &FrmLabelInput::txtKanjaBirthDate_KeyDown,
            &FrmLabelInput::cboKanjaBloodGroup_KeyDown, &FrmLabelInput::cboKaName_KeyDown,
            &FrmLabelInput::cboBumonName_KeyDown, &FrmLabelInput::cboHeyaNo_KeyDown,
            &FrmLabelInput::txtBedNo_KeyDown};
        (f.*handlers[i])(code, 0);
        return focused();
    }
};

} // namespace

TEST_F(InputWindowTest, KeysMoveAlongTheFieldsThatTakeInput)
{
    FrmLabelInput &f = frmLabelInput();
    TextBox &name = frmMain().txtKanjaName;

    // Enter in the bed keeps the focus there and redraws the label view.
    CurrentViewSignature = QStringLiteral("drawn");
    EXPECT_EQ(keyIn(f.txtBedNo, vbKeyReturn), &f.txtBedNo);
    EXPECT_EQ(CurrentViewSignature, QString());

    // Down passes over fields that take no input; with none left the focus stays.
    EXPECT_EQ(keyIn(f.cboKaName, vbKeyDown), &f.cboBumonName);
    f.cboHeyaNo.setEnabled(false);
    EXPECT_EQ(keyIn(f.cboBumonName, vbKeyDown), &f.txtBedNo);
    f.txtBedNo.setLocked(true);
    EXPECT_EQ(keyIn(f.cboBumonName, vbKeyDown), &f.cboBumonName);

    // The birth date's downward list ends before the bed.
    f.txtBedNo.setLocked(false);
    for (ComboBox *c : {&f.cboKanjaBloodGroup, &f.cboKaName, &f.cboBumonName})
        c->setEnabled(false);
    EXPECT_EQ(keyIn(f.txtKanjaBirthDate, vbKeyDown), &f.txtKanjaBirthDate);

    // Up from the sex box reaches the main window's name box even when it is locked; from the
    // birth date only while it is not.
    name.setLocked(true);
    EXPECT_EQ(keyIn(f.cboKanjaSex, vbKeyUp), &name);
    f.cboKanjaSex.setEnabled(false);
    EXPECT_EQ(keyIn(f.txtKanjaBirthDate, vbKeyUp), &f.txtKanjaBirthDate);
    name.setLocked(false);
    EXPECT_EQ(keyIn(f.txtKanjaBirthDate, vbKeyUp), &name);

    // Other keys do nothing.
    f.cboKanjaSex.setEnabled(true);
    EXPECT_EQ(keyIn(f.cboKanjaSex, vbKeyRight), &f.cboKanjaSex);
}

TEST_F(InputWindowTest, ARefusedFieldKeepsTheFocusAndOnlyEnterAndDownRedraw)
{
    FrmLabelInput &f = frmLabelInput();
    const QString notFound = QStringLiteral("入力した「性別」は存在しません");
    f.cboKanjaSex.setText(QStringLiteral("9"));

    CurrentViewSignature = QStringLiteral("drawn");
    expectNotice(notFound);
    EXPECT_EQ(keyIn(f.cboKanjaSex, vbKeyUp), &f.cboKanjaSex);
    EXPECT_EQ(CurrentViewSignature, QStringLiteral("drawn"));

    expectNotice(notFound);
    EXPECT_EQ(keyIn(f.cboKanjaSex, vbKeyReturn), &f.cboKanjaSex);
    EXPECT_EQ(CurrentViewSignature, QString());

    // A value picked from the list is checked and the focus stays in the list.
    f.cboKanjaSex.AddItem(QStringLiteral("男"));
    f.cboKanjaSex.AddItem(QStringLiteral("女"));
    SetFocus(f.txtBedNo);
    f.cboKanjaSex.setListIndex(1);
    EXPECT_EQ(frmMain().lblHD_KanjaSex.text(), QStringLiteral("女"));
    EXPECT_EQ(focused(), &f.cboKanjaSex);
}

TEST_F(InputWindowTest, PageChangeSetsTheKindRetitlesTheDateWindowAndRedraws)
{
    FrmLabelInput &f = frmLabelInput();
    frmLDate().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frmLDate()));
    OptLDate[1] = 1;
    LDateOptEventsOn = true;

    f.stbTab1.setTab(1);
    EXPECT_EQ(CurrentPaperKubun, QStringLiteral("1"));
    EXPECT_EQ(focused(), &f.txtNP_OutputSuIn);
    EXPECT_EQ(frmLDate().windowTitle(), QStringLiteral("ラベル日付 （ネームプレート）"));
    // The kind's option is shown without acting as a choice: no date is taken.
    EXPECT_TRUE(frmLDate().optLDate(1).value());
    EXPECT_EQ(LDateValue[1], QString());
    EXPECT_TRUE(LDateOptEventsOn);

    // Page 0 keeps the kind and moves to the first open field of its list.
    f.cboKanjaSex.setEnabled(false);
    f.stbTab1.setTab(0);
    EXPECT_EQ(CurrentPaperKubun, QStringLiteral("1"));
    EXPECT_EQ(focused(), &f.txtKanjaBirthDate);
    EXPECT_EQ(frmLDate().windowTitle(), QStringLiteral("ラベル日付 （ネームプレート）"));

    // Below full access the focus stays, the rest happens; the start-position window follows.
    UpdateMode = 0;
    frmLPrinterSet().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frmLPrinterSet()));
    frmLPrinterSet().stbPS_PrinterSet.setTab(0);
    SetFocus(frmMain().txtKanjaName);
    CurrentViewSignature = QStringLiteral("drawn");
    f.stbTab1.setTab(2);
    EXPECT_EQ(CurrentPaperKubun, QStringLiteral("2"));
    EXPECT_EQ(focused(), &frmMain().txtKanjaName);
    EXPECT_EQ(CurrentViewSignature, QString());
    EXPECT_EQ(frmLDate().windowTitle(), QStringLiteral("ラベル日付 （ラベル）"));
    EXPECT_EQ(frmLPrinterSet().stbPS_PrinterSet.Tab(), 1);

    // Hidden, the window only stamps the time.
    f.hide();
    LastActionTime = {};
    f.stbTab1.setTab(1);
    EXPECT_TRUE(LastActionTime.isValid());
    EXPECT_EQ(CurrentPaperKubun, QStringLiteral("2"));
}

TEST_F(InputWindowTest, RightButtonOpensTheFormatMenuOfTheNamePlateAndLabelPages)
{
    FrmLabelInput &f = frmLabelInput();
    f.stbTab1.setTab(0);
    f.stbTab1_MouseUp(vbRightButton, 0, 0, 0); // no menu on page 0: a box would fail the test
    f.stbTab1.setTab(1);
    f.picNP_NamePlate_MouseUp(vbLeftButton, 0, 0, 0);
    boxes.expectDialog(QStringLiteral("popupmenu"), QVariant(), QStringLiteral("★ネームプレート"));
    f.stbTab1_MouseUp(vbRightButton, 0, 0, 0);
    f.stbTab1.setTab(2);
    boxes.expectDialog(QStringLiteral("popupmenu"), QVariant(), QStringLiteral("★ラベル"));
    f.cmdLBPreView_MouseUp(vbRightButton, 0, 0, 0);
    frmLabelDisplay().popmnuLPSet_LN_Parent_Sub(3);
}

TEST_F(InputWindowTest, FormatButtonIsDisabledWhileTheDesignerIsOpen)
{
    FrmLabelInput &f = frmLabelInput();
    LSubPrt_Init();
    LSubPrt_Default_Set();
    LPSet_LN_Init(); // the designer opens on the first item of each list
    soltena::CommonFormatLoaded = 1; // the built-in format stands as the common format, as read at start-up
    for (const char *key : {"100", "200"}) {
        auto paper = colLabelPrtPaper.Item(QString::fromLatin1(key));
        paper->YokoSu = 2;
        paper->TateSu = 5;
    }
    bool seen = false;
    setModalRunner([&](Form &) {
        seen = true;
        EXPECT_FALSE(f.cmdNP_ParaSet.isEnabled());
        EXPECT_EQ(CurrentPaperKubun, QStringLiteral("1"));
    });
    f.cmdNP_ParaSet.click();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(f.cmdNP_ParaSet.isEnabled());
}

TEST_F(InputWindowTest, ABirthDateIsCheckedAsTheClerkLeavesItsBoxByTabOrTheMouse)
{
    FrmLabelInput &f = frmLabelInput();
    QLabel &age = frmMain().lblHD_KanjaAge;
    const auto typeDate = [&](const QString &date) {
        SetFocus(f.txtKanjaBirthDate);
        ASSERT_EQ(focused(), &f.txtKanjaBirthDate);
        f.txtKanjaBirthDate.selectAll();
        QTest::keyClicks(&f.txtKanjaBirthDate, date);
    };

    // Tab: converted to its display form, with the age.
    typeDate(QStringLiteral("S50/4/1"));
    QTest::keyClick(&f.txtKanjaBirthDate, Qt::Key_Tab);
    EXPECT_EQ(f.txtKanjaBirthDate.text(), QStringLiteral("昭和50年04月01日"));
    EXPECT_EQ(KanjaBirthDateNorm, QStringLiteral("1975/04/01"));
    EXPECT_FALSE(age.text().isEmpty());
    EXPECT_EQ(focused(), &f.cboKanjaBloodGroup);

    // The mouse on another field of the window.
    typeDate(QStringLiteral("2005/4/1"));
    QTest::mouseClick(&f.cboKaName, Qt::LeftButton);
    EXPECT_EQ(f.txtKanjaBirthDate.text(), QStringLiteral("平成17年04月01日"));
    EXPECT_EQ(KanjaBirthDateNorm, QStringLiteral("2005/04/01"));

    // A date after today is refused: nothing taken, the focus stays for the clerk to mend it.
    const QDate tomorrow = QDate::currentDate().addDays(1);
    typeDate(tomorrow.toString(QStringLiteral("yyyy/MM/dd")));
    expectNotice(QStringLiteral("「生年月日」は，今日以前の日付を入力して下さい。"));
    QTest::keyClick(&f.txtKanjaBirthDate, Qt::Key_Tab);
    boxes.verifyAllShown();
    EXPECT_EQ(focused(), &f.txtKanjaBirthDate);
    EXPECT_EQ(KanjaBirthDateNorm, QStringLiteral("2005/04/01"));
    // Left again as it is, it is not checked a second time: the focus goes on with the date untaken.
    QTest::keyClick(&f.txtKanjaBirthDate, Qt::Key_Tab);
    EXPECT_EQ(focused(), &f.cboKanjaBloodGroup);
    EXPECT_EQ(KanjaBirthDateNorm, QStringLiteral("2005/04/01"));
    SetFocus(f.txtKanjaBirthDate);
    // Enter refuses it alike, and so does the check of all fields before a save.
    expectNotice(QStringLiteral("「生年月日」は，今日以前の日付を入力して下さい。"));
    int enter = vbKeyReturn;
    f.txtKanjaBirthDate_KeyDown(enter, 0);
    boxes.verifyAllShown();
    QString text = f.txtKanjaBirthDate.text();
    expectNotice(QStringLiteral("「生年月日」は，今日以前の日付を入力して下さい。"));
    EXPECT_FALSE(KanjaBirthDateCheck_Sub(text, 0));
    // Today is a birth date of age 0.
    f.txtKanjaBirthDate.clear();
    QTest::keyClicks(&f.txtKanjaBirthDate, QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    QTest::keyClick(&f.txtKanjaBirthDate, Qt::Key_Tab);
    EXPECT_EQ(age.text(), QStringLiteral("0歳"));
}
