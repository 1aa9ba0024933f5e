// The display window's format choice, its re-label and delete buttons, its date boxes, and the
// check of all fields.
#include "input_fixture.h"

#include <QApplication>
#include <QTest>

#include <utility>

#include "common/CommandLine.h"
#include "common/LSub_Bas.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "formats/LtblLabelPrt.h"
#include "mainwindow/ParameterToScreen.h"

using namespace soltena;
using namespace platform;

namespace {

class DisplayWindowTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        InputEventsOn_Set();
        UsePrintParaEventsOn = true;
        LSubPrt_Init();
        LSubPrt_Default_Set();
        LabelPrtini_Init();
        ProgramVersion = QStringLiteral("2.1.5");
        CurrentFileLabelPrtIni = CommonFileLabelPrtIni = path(QStringLiteral("SoltenaPrt.inp"));
        ASSERT_TRUE(LabelPrtini_Write());
    }
    FrmLabelDisplay &d = frmLabelDisplay();

    void chooseQuietly(int option)
    {
        GuardOff guard(UsePrintParaEventsOn);
        d.optUsePrintPara(option).setValue(true);
    }
};

} // namespace

TEST_F(DisplayWindowTest, RelabellingToCommonGivesUpThePathUntilTheCommonFormatIsChosenAgain)
{
    chooseQuietly(1);
    LabelPrtVersionDiffer = 0;
    IndividualFormatVersionDiffers = -1;
    d.cmdPrintPara_Copy(1).click(); // "共通 ← 個別": nothing is read
    EXPECT_TRUE(d.optUsePrintPara(0).value());
    EXPECT_TRUE(d.cmdPrintPara_Copy(0).isEnabled());
    EXPECT_FALSE(d.cmdPrintPara_Copy(1).isEnabled());
    EXPECT_EQ(CommonFileLabelPrtIni, QString());
    EXPECT_EQ(LabelPrtFromIndividual, True);
    EXPECT_EQ(LabelPrtVersionDiffer, -1);

    // Designer changes of the format, now common without a file, are not dropped by choosing the
    // individual format: Cancel keeps the choice, the loaded format and the changes.
    LabelPrtItem_Find(QStringLiteral("100"))->set(QStringLiteral("Width"), 3333);
    LclsLabelPrtiniRenew_Add(QStringLiteral("10003"), QStringLiteral("3333"), QStringLiteral("5040"));
    ParameterToScreen_Sub();
    EXPECT_TRUE(frmMain().mnuLPSet_LN_NameWrite.isEnabled());
    EXPECT_FALSE(frmMain().mnuLPSet_LN_Write.isEnabled()); // only under a name, having no file
    boxes.expect(QStringLiteral("「共通フォーマット」が変更されています。\r\n新しい設定を上書き保存しますか？　　　  "),
                 vbCancel, MsgTitleNormal, vbYesNoCancel | vbInformation);
    d.optUsePrintPara(1).setValue(true);
    EXPECT_TRUE(d.optUsePrintPara(0).value());
    EXPECT_EQ(colLabelPrtRenew.Count(), 1);
    EXPECT_EQ(LabelPrtItem_Find(QStringLiteral("100"))->get(QStringLiteral("Width")).toFloat(), 3333);
    EXPECT_EQ(CommonFileLabelPrtIni, QString());

    // With the individual format chosen and nothing pending, choosing the common format reads the
    // last common file again, after the warning.
    colLabelPrtRenew.Clear();
    chooseQuietly(1);
    ParameterToScreen_Sub();
    boxes.expect(QStringLiteral("個別フォーマットを共通フォーマットにコピーした操作により、共通フォーマットパスが放棄されている為、\r\n"
                                "最後に使用した共通フォーマットパスを読み直します。"),
                 vbOK, MsgTitleError, vbExclamation);
    d.optUsePrintPara(0).setValue(true);
    EXPECT_EQ(CommonFileLabelPrtIni, CurrentFileLabelPrtIni);
    EXPECT_EQ(d.txtCommonFileLabelPrtIni.text(), QStringLiteral("共通ﾌｫｰﾏｯﾄ= ") + CurrentFileLabelPrtIni);
    EXPECT_EQ(LabelPrtItem_Find(QStringLiteral("100"))->get(QStringLiteral("Width")).toFloat(), 5040);
    EXPECT_EQ(KanjaRecord.UsePrintPara, 0);
    EXPECT_EQ(LabelPrtFromIndividual, 0);
    EXPECT_TRUE(d.cmdPrintPara_Copy(0).isEnabled());

    // "共通 ⇒ 個別" only re-labels: the option shows the individual format, nothing is read.
    LabelPrtVersionDiffer = -1;
    d.cmdPrintPara_Copy(0).click();
    EXPECT_TRUE(d.optUsePrintPara(1).value());
    EXPECT_EQ(IndividualFormatVersionDiffers, -1);
    EXPECT_EQ(LabelPrtVersionDiffer, 0);
    EXPECT_FALSE(d.cmdPrintPara_Copy(0).isEnabled());
}

TEST_F(DisplayWindowTest, ACommonFileThatCannotBeReadLeavesTheIndividualChoiceAndItsFormat)
{
    // The loaded individual format differs from the common one; the reads fail before the file is
    // opened or after its lines were taken in.
    chooseQuietly(1);
    KanjaRecord.UsePrintPara = 1;
    const auto width = [] { return LabelPrtItem_Find(QStringLiteral("100"))->get(QStringLiteral("Width")).toFloat(); };
    const QString noVersion = path(QStringLiteral("noversion.inp"));
    LabelPrtItem_Find(QStringLiteral("100"))->set(QStringLiteral("Width"), 6000);
    CurrentFileLabelPrtIni = noVersion;
    ASSERT_TRUE(LabelPrtini_Write());
    QList<QByteArray> lines = readBytes(QStringLiteral("noversion.inp")).split('\n');
    lines.removeIf([](const QByteArray &line) { return line.startsWith("0^"); });
    writeBytes(QStringLiteral("noversion.inp"), lines.join('\n'));
    LabelPrtItem_Find(QStringLiteral("100"))->set(QStringLiteral("Width"), 4000);
    IndividualFormatVersionDiffers = -1;
    LabelPrtVersionDiffer = 0;
    CommonFormatLoaded = 0;

    const struct {
        QString file;
        std::function<void()> expectReaderBoxes;
    } cases[] = {
        {path(QStringLiteral("missing.inp")),
         [&] { boxes.expectContaining(QStringLiteral("103"), vbCancel, MsgTitleError); }},
        {noVersion,
         [&] { boxes.expectContaining(QStringLiteral("プログラムの動作を継続しますか？"), vbNo, MsgTitleNormal); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        CommonFileLabelPrtIni = c.file;
        c.expectReaderBoxes();
        d.optUsePrintPara(0).setValue(true);
        EXPECT_TRUE(d.optUsePrintPara(1).value());
        EXPECT_EQ(KanjaRecord.UsePrintPara, 1);
        EXPECT_EQ(width(), 4000);
        EXPECT_EQ(CommonFormatLoaded, 0);
        EXPECT_EQ(LabelPrtVersionDiffer, 0);
        EXPECT_EQ(IndividualFormatVersionDiffers, -1);
        EXPECT_EQ(CommonFileLabelPrtIni, QString());
        EXPECT_EQ(d.txtCommonFileLabelPrtIni.text(), QStringLiteral("共通ﾌｫｰﾏｯﾄ= "));
    }
}

TEST_F(DisplayWindowTest, DeletingTheIndividualFormatAsksAndChecksFirst)
{
    KanjaRecord.KanjaNo = QStringLiteral("0000000001");
    const QString question = QStringLiteral("「個別フォーマット」の削除と同時に、本データの現状保存を行ないます。\r\n\r\n"
                                            "「個別フォーマット」を削除しますか？");
    boxes.expect(question, vbNo, MsgTitleNormal, vbInformation | vbYesNo);
    d.cmdPrintPara_Delete.click();

    // A faulty field stops it before anything is deleted: the kana name is required.
    boxes.expect(question, vbYes, MsgTitleNormal);
    expectNotice(QStringLiteral("「カナ氏名」に半角のｱﾙﾌｧﾍﾞｯﾄ･数字･ｶﾅを入力して下さい"));
    IndividualFormatExists = 1;
    d.cmdPrintPara_Delete.click();
    EXPECT_EQ(IndividualFormatExists, 1);

    // Below full access the deletion, which saves the patient, is refused without a question.
    UpdateMode = 0;
    d.cmdPrintPara_Delete.click();
    UpdateMode = -1;
}

TEST_F(DisplayWindowTest, ADeletionDeliveredWhileAnotherRunsIsRefused)
{
    // The deletion lets events run before it saves; a second click meanwhile must not delete and
    // save a second time. Here it arrives while the first one's question is open.
    KanjaRecord.KanjaNo = QStringLiteral("0000000001");
    boxes.expect(QStringLiteral("「個別フォーマット」の削除と同時に、本データの現状保存を行ないます。\r\n\r\n"
                                "「個別フォーマット」を削除しますか？"),
                 vbNo, MsgTitleNormal);
    bool clicked = false;
    platform::setBoxResponder([&](const platform::BoxCall &call) {
        if (!std::exchange(clicked, true))
            d.cmdPrintPara_Delete.click();
        return boxes.respond(call);
    });
    d.cmdPrintPara_Delete.click();
    boxes.verifyAllShown();
    platform::setBoxResponder([&](const platform::BoxCall &call) { return boxes.respond(call); });
}

TEST_F(DisplayWindowTest, DateBoxKeysCheckAndMoveOn)
{
    FrmLabelInput &f = frmLabelInput();
    f.show();
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.txtLastModifiedDate.setText(QStringLiteral("2005/5/7"));
    SetFocus(d.txtLastModifiedDate);
    int key = vbKeyReturn;
    d.txtLastModifiedDate_KeyDown(key, 0);
    EXPECT_EQ(d.txtLastModifiedDate.text(), QStringLiteral("2005/05/07 00:00:00"));
    EXPECT_EQ(d.focusWidget(), &d.txtLabelLastOutputDate);

    d.txtLabelLastOutputDate.setText(QStringLiteral("x"));
    boxes.expectContaining(QStringLiteral("「ラベル最終出力日」は，"), vbOK, MsgTitleNormal);
    key = vbKeyDown;
    d.txtLabelLastOutputDate_KeyDown(key, 0);
    EXPECT_EQ(d.focusWidget(), &d.txtLabelLastOutputDate);

    d.txtLabelLastOutputDate.setText(QString());
    d.txtLabelLastOutputDate_KeyDown(key, 0);
    EXPECT_EQ(f.stbTab1.Tab(), 1);
    QTest::qWait(5);
    EXPECT_EQ(QApplication::focusWidget(), &f.txtNP_OutputSuIn);
}

TEST_F(DisplayWindowTest, CheckOfAllFieldsStopsAtTheFirstFieldButChecksCountsSetsAndDate)
{
    loadRooms();
    FrmLabelInput &f = frmLabelInput();
    frmMain().txtKanjaKanaName.setText(QStringLiteral("ﾔﾏﾀﾞ"));
    frmMain().txtKanjaName.setText(QStringLiteral("山田"));
    f.cboKanjaSex.setText(QStringLiteral("1"));
    iniHeyaNoInput_UseOfFileLByoshitsu = 2;
    f.cboHeyaNo.setText(QStringLiteral("999"));
    iniBedNoInput_UseOfFileLByoshitsu = 1;
    f.txtNP_OutputSuIn.setText(QStringLiteral("99"));
    LabelRecord.Sets[6].ComA = QStringLiteral("'");
    frmLDate().txtLDate.setText(QStringLiteral("x"));

    expectNotice(QStringLiteral("入力した「病室」は存在しません"));
    expectNotice(QStringLiteral("ネームプレートの「出力枚数」は 0～8の範囲です"));
    expectNotice(QStringLiteral("「A（7）」の中に半角の「'」または「^」を含めないで下さい"));
    expectNotice(QStringLiteral("「ラベル日付」は，'9999/99/99(西暦)'または\r\n'H99/99/99(和暦)'の形式で入力して下さい。"));
    EXPECT_FALSE(InputCheckAll_Sub());
    EXPECT_EQ(f.cboKanjaSex.text(), QStringLiteral("男")); // checks before the failure rewrote their boxes

    // All in order: true, and the boxes hold their display forms.
    f.cboHeyaNo.setText(QStringLiteral("101"));
    f.txtNP_OutputSuIn.setText(QStringLiteral("2"));
    LabelRecord.Sets[6].ComA.clear();
    frmLDate().txtLDate.setText(QString());
    f.txtKanjaBirthDate.setText(QStringLiteral("S50/1/2"));
    EXPECT_TRUE(InputCheckAll_Sub());
    EXPECT_EQ(f.txtKanjaBirthDate.text(), QStringLiteral("昭和50年01月02日"));
}
