#include "input/FrmLabelDisplay.h"


#include <QApplication>
#include <QPalette>
#include <QPointer>

#include <memory>

#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblLabel01.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "formats/LtblLabelPrt.h"
#include "input/FrmLabelInput.h"
#include "input/LInputCheck.h"
#include "input/LLabelSet.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/KanjaRead.h"
#include "mainwindow/KanjaWrite.h"
#include "mainwindow/MainState.h"
#include "mainwindow/ParameterToScreen.h"
#include "mainwindow/PendingWork.h"
#include "output/CurrentView.h"
#include "output/FormatPicture.h"
#include "output/PrintPosition.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/reentry.h"

namespace soltena {

using namespace platform;

int16_t HighlightRow = 0;
int16_t HighlightRowLast = 0;
int16_t ScrollValueLast = 0;
bool UsePrintParaEventsOn = false;

namespace {
// Not owned here: the program's end takes every window down while the application lives.
QPointer<FrmLabelDisplay> instance;
} // namespace

FrmLabelDisplay &frmLabelDisplay()
{
    if (!instance)
        instance = new FrmLabelDisplay;
    return *instance;
}

bool frmLabelDisplay_Exists() { return instance != nullptr; }

void frmLabelDisplay_Release() { delete instance.data(); }

void LabelDisplay_Init()
{
    HighlightRow = 0;
    HighlightRowLast = 0;
    ScrollValueLast = 0;
    UsePrintParaEventsOn = false;
}

namespace {
const ColorNumber ButtonFace = static_cast<ColorNumber>(0x8000000Fu);
const ColorNumber ButtonText = static_cast<ColorNumber>(0x80000012u);
const ColorNumber Highlight = static_cast<ColorNumber>(0x8000000Du);
const ColorNumber HighlightText = static_cast<ColorNumber>(0x8000000Eu);

void paintRow(int row, ColorNumber back, ColorNumber fore)
{
    if (row < 0 || row > 3)
        return;
    for (Label *l : frmLabelDisplay().rowLabels(row)) {
        setBackColor(*l, back);
        setForeColor(*l, fore);
    }
}
} // namespace

void SetRowColor_Sub(int16_t row)
{
    HighlightRow = row;
    paintRow(HighlightRowLast, ButtonFace, ButtonText);
    paintRow(HighlightRow, Highlight, HighlightText);
    HighlightRowLast = HighlightRow;
}

FrmLabelDisplay::FrmLabelDisplay()
{
    setWindowTitle(QStringLiteral("ラベルセット"));
    // Nothing shows the window again once it is gone: its close box leaves it where it is.
    setCloseRequestPresses(nullptr);
    for (int p = 0; p < 3; ++p)
        picLabelDisplay.Load(p, this);
    // The label sets stand on the label page's panel; the dates and the format choice on the
    // panel of the general-information page until another page is shown.
    for (QWidget *w : std::initializer_list<QWidget *>{&fraModified, &fraPrintPara_Copy, &fraUsePrintPara})
        w->setParent(&picLabelDisplay(0));
    static const char16_t *const rowCaptions[] = {u"１", u"２", u"３", u"４"};
    for (int i = 0; i < 4; ++i) {
        Frame &f = fraDisplaySet.Load(i, &picLabelDisplay(2), QString::fromUtf16(rowCaptions[i]));
        lblShikibetsu.Load(i, &f);
        for (auto *arr : {&lblComA, &lblComB, &lblComC, &lblComD, &lblComE, &lblComF, &lblComG, &lblComH})
            arr->Load(i, &f);
        lblOutputSu.Load(i, &f);
        lblKo.Load(i, &f, QStringLiteral("枚"));
        chkOutputUmu.Load(i, &f);
    }
    vscSetNo.setRange(0, 4);
    vscSetNo.setSingleStep(2);
    vscSetNo.setPageStep(4);
    cmdPrintPara_Copy.Load(0, &fraPrintPara_Copy, QStringLiteral("共通 ⇒ 個別"));
    cmdPrintPara_Copy.Load(1, &fraPrintPara_Copy, QStringLiteral("共通 ← 個別"));
    optUsePrintPara.Load(0, &fraUsePrintPara, QStringLiteral("共通フォーマットを使用"));
    optUsePrintPara.Load(1, &fraUsePrintPara, QStringLiteral("個別フォーマットを使用"));
    txtCommonFileLabelPrtIni.setText(QStringLiteral("共通ﾌｫｰﾏｯﾄﾊﾟｽ"));

    designLayout();

    chkOutputUmu.Click = [this](int i) { chkOutputUmu_Click(i); };
    fraDisplaySet.Click = [this](int i) { Row_Click(i); };
    for (auto *arr : lblComX())
        arr->Click = [this](int i) { Row_Click(i); };
    lblOutputSu.Click = [this](int i) { Row_Click(i); };
    lblKo.Click = [this](int i) { Row_Click(i); };
    vscSetNo.Change = [this] { vscSetNo_Change(); };
    txtLastModifiedDate.KeyDown = [this](int &k, int s) { txtLastModifiedDate_KeyDown(k, s); };
    txtLabelLastOutputDate.KeyDown = [this](int &k, int s) { txtLabelLastOutputDate_KeyDown(k, s); };
    optUsePrintPara.Click = [this](int i) { optUsePrintPara_Click(i); };
    cmdPrintPara_Copy.Click = [this](int i) { cmdPrintPara_Copy_Click(i); };
    cmdPrintPara_Delete.Click = [this] { cmdPrintPara_Delete_Click(); };
}

FrmLabelDisplay::~FrmLabelDisplay() = default;

// Where the controls stand until the parameters place them: the four rows in two columns of two
// (the shipped parameter file puts them in one row to fit a small screen).
void FrmLabelDisplay::designLayout()
{
    platform::setClientSize(*this, 9960, 7320);
    picLabelDisplay.forEach([](int, PictureBoxControl &p) {
        p.setBorderStyle(0);
        Move(p, 120, 120, 9360, 6600);
    });
    Move(vscSetNo, 9480, 120, 255, 6600);
    for (int i = 0; i < 4; ++i) {
        Move(fraDisplaySet(i), 120 + (i % 2) * 4680, 120 + (i / 2) * 3240, 4560, 3120);
        Move(lblShikibetsu(i), 120, 300, 2985, 300);
        const auto comments = lblComX();
        for (int c = 0; c < 8; ++c) {
            Label &l = comments[c + 1]->operator()(i);
            Move(l, 120 + (c / 4) * 2220, 720 + (c % 4) * 570, 2100, 510);
            l.setWordWrap(true);
            l.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        Move(lblOutputSu(i), 3240, 300, 600, 300);
        Move(lblKo(i), 3240 + 600 + 25, 300 + 45, 240, 300);
        Move(chkOutputUmu(i), 4080, 270, 300, 330);
    }
    Move(fraModified, 120, 120, 4560, 1500);
    Move(lblLastModifiedDate, 120, 420, 1500, 300);
    Move(txtLastModifiedDate, 1680, 380, 2640, 330);
    Move(lblLabelLastOutputDate, 120, 900, 1500, 300);
    Move(txtLabelLastOutputDate, 1680, 860, 2640, 330);
    Move(fraPrintPara_Copy, 120, 1800, 4560, 2100);
    Move(cmdPrintPara_Delete, 120, 360, 2000, 400);
    Move(cmdPrintPara_Copy(0), 120, 900, 2000, 400);
    Move(cmdPrintPara_Copy(1), 2280, 900, 2000, 400);
    Move(lblLPSet_LN_Copy, 120, 1440, 4300, 560);
    lblLPSet_LN_Copy.setWordWrap(true);
    Move(fraUsePrintPara, 4800, 120, 4560, 1800);
    Move(optUsePrintPara(0), 120, 360, 4200, 300);
    Move(optUsePrintPara(1), 120, 720, 4200, 300);
    Move(txtCommonFileLabelPrtIni, 120, 1080, 4300, 330);
    Move(lblPrintParaUmu, 120, 1440, 4300, 300);
    FormatFramesPlace();
}

void FrmLabelDisplay::CommonPathShow()
{
    txtCommonFileLabelPrtIni.setText(QStringLiteral("共通ﾌｫｰﾏｯﾄ= ") + CommonFileLabelPrtIni);
    // A text box shows the end of a text set into it; a path longer than the box is read from its start.
    txtCommonFileLabelPrtIni.setCursorPosition(0);
}

void FrmLabelDisplay::FormatFramesPlace()
{
    // A panel of one row of sets is too short for the copy frame under the dates: the three
    // frames then stand in one row, so every button stays on the panel.
    const bool oneRow = Height(picLabelDisplay(0)) < 1800 + Height(fraPrintPara_Copy) + 120;
    Move(fraPrintPara_Copy, oneRow ? 4800 : 120, oneRow ? 120 : 1800);
    Move(fraUsePrintPara, oneRow ? 9480 : 4800, 120);
}

std::array<ControlArray<Label> *, 9> FrmLabelDisplay::lblComX()
{
    return {&lblShikibetsu, &lblComA, &lblComB, &lblComC, &lblComD, &lblComE, &lblComF, &lblComG, &lblComH};
}

std::array<Label *, 10> FrmLabelDisplay::rowLabels(int row) const
{
    return {&lblShikibetsu(row), &lblComA(row), &lblComB(row), &lblComC(row), &lblComD(row),
            &lblComE(row),       &lblComF(row), &lblComG(row), &lblComH(row), &lblOutputSu(row)};
}

void FrmLabelDisplay::PanelToFront(int n)
{
    if (!picLabelDisplay.exists(n))
        return;
    PictureBoxControl &panel = picLabelDisplay(n);
    // The panels of the general-information and name-plate pages share the patient's dates and
    // format choice, which move to the one in front.
    if (n == 0 || n == 1) {
        for (QWidget *w : std::initializer_list<QWidget *>{&fraModified, &fraPrintPara_Copy, &fraUsePrintPara}) {
            if (w->parentWidget() != &panel) {
                w->setParent(&panel);
                w->show();
            }
        }
    }
    panel.raise();
    vscSetNo.raise();
}

void FrmLabelDisplay::popmnuLPSet_LN_Parent_Sub(int kind)
{
    if (kind == 1)
        PopupMenu(frmMain().popmnuLPSet_NamePlate_Parent);
    else if (kind == 2)
        PopupMenu(frmMain().popmnuLPSet_Label_Parent);
}

void FrmLabelDisplay::Row_Click(int Index)
{
    FrmLabelInput &f = frmLabelInput();
    f.txtSetNoIn.setText(QString::number(Index + DisplaySetTop + 1));
    SetNoChange_Sub(f.txtSetNoIn.text(), 1, 3);
}

void FrmLabelDisplay::chkOutputUmu_Click(int Index)
{
    if (!DisplayUmuEventsOn)
        return;
    FrmLabelInput &f = frmLabelInput();
    const int16_t value = static_cast<int16_t>(chkOutputUmu(Index).value());
    // The clicked set becomes current first; the redraw shows its stored flag again.
    Row_Click(Index);
    LabelRecord.Sets[CurrentSetIndex].OutputUmu = value;
    {
        GuardOff half(OutputUmuHalfInEventsOn);
        f.chkOutputUmuHalfIn.setValue(value);
    }
    {
        GuardOff set(OutputUmuInEventsOn);
        f.chkOutputUmuIn.setValue(value);
    }
    SetNoChange_Sub(f.txtSetNoIn.text(), 1, 3);
    CurrentViewSignature.clear();
    CurrentViewLabel_Sub();
}

void FrmLabelDisplay::vscSetNo_Change()
{
    const int16_t v = static_cast<int16_t>(vscSetNo.value());
    if (!SetNoScrollEventsOn) {
        ScrollValueLast = v;
        return;
    }
    // The current set keeps its row; taken from the rows' owner rather than from the bar's last
    // value, the set shown there exists whatever state came before.
    LabelSetRows_Scroll(v);
    ScrollValueLast = v;
    FrmLabelInput &f = frmLabelInput();
    f.txtSetNoIn.setText(QString::number(CurrentSetIndex + 1));
    SetNoChange_Sub(f.txtSetNoIn.text(), 1, 2);
}

void FrmLabelDisplay::txtLastModifiedDate_KeyDown(int &KeyCode, int)
{
    if (KeyCode != vbKeyUp && KeyCode != vbKeyDown && KeyCode != vbKeyReturn)
        return;
    QString text = txtLastModifiedDate.text();
    if (!LastModifiedDateCheck_Sub(text, 1))
        SetFocus(txtLastModifiedDate);
    else if (KeyCode == vbKeyUp)
        SetFocus(frmLabelInput().txtBedNo);
    else
        SetFocus(txtLabelLastOutputDate);
}

void FrmLabelDisplay::txtLabelLastOutputDate_KeyDown(int &KeyCode, int)
{
    if (KeyCode != vbKeyUp && KeyCode != vbKeyDown && KeyCode != vbKeyReturn)
        return;
    QString text = txtLabelLastOutputDate.text();
    if (!LabelLastOutputDateCheck_Sub(text, 1)) {
        SetFocus(txtLabelLastOutputDate);
    } else if (KeyCode == vbKeyUp) {
        SetFocus(txtLastModifiedDate);
    } else {
        FrmLabelInput &f = frmLabelInput();
        f.stbTab1.setTab(1);
        SetFocus(f.txtNP_OutputSuIn);
    }
}

namespace {
// The markers of the format being re-labelled follow it from one kind of store to the other.
void commonMarkersToIndividual()
{
    IndividualFormatVersionDiffers = LabelPrtVersionDiffer;
    IndividualFormatSizeGapConvert = LabelPrtSizeGapConvert;
    IndividualFormatPrintOrderUpgrade = LabelPrtOrderUpgrade;
    LabelPrtVersionDiffer = LabelPrtSizeGapConvert = LabelPrtOrderUpgrade = LabelPrtFromIndividual = False;
}

void individualMarkersToCommon()
{
    LabelPrtVersionDiffer = IndividualFormatVersionDiffers;
    LabelPrtSizeGapConvert = IndividualFormatSizeGapConvert;
    LabelPrtOrderUpgrade = IndividualFormatPrintOrderUpgrade;
}
} // namespace

void FrmLabelDisplay::copyButtons(bool commonInUse)
{
    cmdPrintPara_Copy(0).setEnabled(commonInUse);
    cmdPrintPara_Copy(1).setEnabled(!commonInUse);
}

void FrmLabelDisplay::optUsePrintPara_Click(int Index)
{
    if (!UsePrintParaEventsOn)
        return;
    const auto otherChosenAgain = [this, Index] {
        GuardOff guard(UsePrintParaEventsOn);
        optUsePrintPara(Index == 0 ? 1 : 0).setValue(true);
    };
    const int16_t usePrintPara = KanjaRecord.UsePrintPara;
    const auto refused = [&] {
        PendingWork_TakeBack();
        KanjaRecord.UsePrintPara = usePrintPara;
        otherChosenAgain();
        ParameterToScreen_Sub();
    };
    // Another format takes the place of the one in use (the other option's) only after its pending
    // changes are settled.
    if (!(Index == 0 ? IndividualFormatChanges_Settle() : CommonFormatChanges_Settle())) {
        otherChosenAgain();
        return;
    }
    // A save asked for on the way stored the patient on the format it had (showing that choice for
    // it) and left it open: the clerk's choice now goes on with the same patient.
    {
        GuardOff guard(UsePrintParaEventsOn);
        optUsePrintPara(Index).setValue(true);
    }
    if (Index == 1) {
        KanjaRecord.UsePrintPara = 1;
        // A patient's own format that cannot be read refuses the choice, the reader having said so:
        // the program, the patient and the format in use stay.
        if (LtblLabelPrt_Read(1) == False) {
            refused();
            return;
        }
        copyButtons(false);
        commonMarkersToIndividual();
    } else {
        if (CommonFileLabelPrtIni.isEmpty()) {
            MsgText = QStringLiteral("個別フォーマットを共通フォーマットにコピーした操作により、共通フォーマットパスが放棄されている為、") +
                      CrLf + QStringLiteral("最後に使用した共通フォーマットパスを読み直します。");
            MsgBox(MsgText, vbExclamation, MsgTitleError);
            CommonFileLabelPrtIni = CurrentFileLabelPrtIni;
            CommonPathShow();
        }
        // A read that fails leaves the loaded format, and with it the patient's choice, as they were:
        // the same refusal as an open whose common format cannot be read again.
        if (!CommonFormatReRead_Sub()) {
            CommonFileLabelPrtIni.clear();
            CommonPathShow();
            refused();
            return;
        }
        KanjaRecord.UsePrintPara = 0;
        copyButtons(true);
        individualMarkersToCommon();
        LabelPrtFromIndividual = False;
    }
    // Designer changes of the format that was loaded are dropped with it.
    colLabelPrtRenew.Clear();
    ParameterToScreen_Sub();
    FormatPictureLoad_Sub(QStringLiteral("1"));
    FormatPictureLoad_Sub(QStringLiteral("2"));
    CurrentViewScale_Sub(1);
    CurrentViewScale_Sub(2);
    if (CurrentPaperKubun != QLatin1String("1")) {
        CurrentViewSignature.clear();
        CurrentViewLabel_Sub();
    } else {
        CurrentViewNamePlate_Sub();
    }
}

void FrmLabelDisplay::FormatChoiceShow(int16_t usePrintPara)
{
    UsePrintParaEventsOn = false;
    optUsePrintPara(usePrintPara == 0 ? 0 : 1).setValue(true);
    UsePrintParaEventsOn = true;
    const QPalette palette = QApplication::palette();
    const bool exists = IndividualFormatExists == 1;
    setBackColor(lblPrintParaUmu, toColorNumber(palette.color(exists ? QPalette::Highlight : QPalette::Button)));
    setForeColor(lblPrintParaUmu,
                 toColorNumber(palette.color(exists ? QPalette::HighlightedText : QPalette::ButtonText)));
    lblPrintParaUmu.setText(exists ? QStringLiteral("個別フォーマット　有") : QStringLiteral("個別フォーマット　無"));
    cmdPrintPara_Delete.setEnabled(exists);
    CommonPathShow();
    copyButtons(usePrintPara == 0);
}

void FrmLabelDisplay::cmdPrintPara_Copy_Click(int Index)
{
    {
        GuardOff guard(UsePrintParaEventsOn);
        optUsePrintPara(Index == 0 ? 1 : 0).setValue(true);
    }
    if (Index == 0) {
        copyButtons(false);
        commonMarkersToIndividual();
    } else {
        copyButtons(true);
        individualMarkersToCommon();
        LabelPrtFromIndividual = True;
        CommonFileLabelPrtIni.clear();
    }
    FormatChange_Relabel(Index == 0);
    ParameterToScreen_Sub();
}

void FrmLabelDisplay::cmdPrintPara_Delete_Click()
{
    // The deletion saves the patient: refused below full access, whatever the button shows.
    if (UpdateMode != -1)
        return;
    // A second click delivered while this one lets events run would delete and save twice.
    const ReentryGuard guard(deleting_);
    if (!guard)
        return;
    MsgText = QStringLiteral("「個別フォーマット」の削除と同時に、本データの現状保存を行ないます。") + CrLf + CrLf +
              QStringLiteral("「個別フォーマット」を削除しますか？");
    if (MsgBox(MsgText, vbInformation | vbYesNo, MsgTitleNormal) != vbYes)
        return;
    if (!InputCheckAll_Sub())
        return;
    // Only the format choice is shown anew: the patient's fields keep what the clerk typed, which
    // the save stores. The rows go in the save's own transaction, so a failed save keeps them.
    KanjaRecord.UsePrintPara = 0;
    IndividualFormatExists = 0;
    FormatChoiceShow(0);
    DoEvents();
    {
        GuardOn withSave(IndividualFormatDeleteWithSave);
        frmMain().cmdWrite_Click();
    }
    if (KanjaMode != KanjaMode_None) {
        // Not saved: the patient still has its individual format, and uses it.
        KanjaRecord.UsePrintPara = 1;
        IndividualFormatExists = 1;
        FormatChoiceShow(1);
    }
    DoEvents();
    DoEvents();
}

void FrmLabelDisplay::Form_Activate() { StartPositionColor_Sub(); }

} // namespace soltena
