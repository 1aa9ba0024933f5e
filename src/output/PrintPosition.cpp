/*
 * Decides which printer a kind prints on and where on the sheet its next copy goes.
 * PrinterSelect_Sub makes the kind's printer current and, after a switch, takes the kind's next
 * position from the start boxes again. NextPositionShow_Sub shows the next position, or the start
 * boxes' position while a sheet of another layout is pending. Positions in PrintPositionState
 * count from 0, the boxes and the shown text from 1. An empty device setting resolves to
 * PrDefault_DeviceName, so that has to be filled before printers are compared or selected.
 */
#include "output/PrintPosition.h"

#include "common/LSub_Bas.h"

#include "common/LSubMsg.h"
#include "formats/LSubPrt.h"
#include "output/FrmLPrinterSet.h"
#include "output/OutputCommon.h"
#include "output/OutputSources.h"
#include "platform/ui/msgbox.h"
#include "platform/print/printers.h"

using namespace platform;

namespace soltena {

PrintPositionStateType PrintPositionState;
QString PrDefault_DeviceName;
int16_t PrDefault_PaperBin = 0;
int16_t PrDefault_PaperSize = 0;

namespace {

constexpr ColorNumber ButtonFaceColor = ColorNumber(0x8000000F);
constexpr ColorNumber GrayTextColor = ColorNumber(0x80000011);
constexpr ColorNumber WhiteColor = 0x00FFFFFF;
constexpr ColorNumber DefaultWarningColor = ColorNumber(0x80000001);

// DoEvents runs waiting event handlers, so other program code can run inside this call.
void letEventsRun(int times)
{
    for (int i = 0; i < times; ++i)
        DoEvents();
}

// The number of a start box less 1, not below 0; a text that is no whole number or does not fit
// counts as empty.
int16_t startIndex(const QString &text)
{
    // A box with "3" gives index 2; "1", "0" and an empty box give 0. The upper limit keeps CInt
    // within 16 bits.
    double v = 0;
    if (TypedNumber_Read(text, WholeNumberForm, v) != TypedNumber::Taken || !(v > 0) || v > 32767)
        return 0;
    const int16_t index = CInt(v - 1);
    return index > 0 ? index : 0;
}

// The warning colour; a setting that is no colour gives the system colour it defaults to.
ColorNumber warningColor()
{
    try {
        const ColorNumber c = colorFromText(iniPS_StartPosWarning_Color);
        // Called for its check alone: a number that is no colour throws here, inside the try,
        // instead of later while a control is painted.
        toQColor(c);
        return c;
    } catch (const PlatformError &) {
        return DefaultWarningColor;
    }
}

void paint(QWidget *w, ColorNumber back)
{
    if (w)
        setBackColor(*w, back);
}

// Whether the current printer is the one the kind prints on; with no printer named, either
// kind prints on the current one.
bool kindsPrinterCurrent(int16_t kind)
{
    if (iniPrDI_DeviceName.isEmpty() && iniPrNP_DeviceName.isEmpty())
        return true;
    return Printer().DeviceName() == KindPrinter_Name(kind);
}

} // namespace

SheetLayout SheetOfPaper(const QString &paperKubun, const LclsLabelPrtini_Paper &paper)
{
    // The order of the values matters, as SheetInTheWay compares two layouts element by element.
    // Widening float to double is exact, so equal settings compare equal.
    SheetLayout sheet{paperKubun.toInt(), {}};
    std::size_t at = 0;
    for (const float v : {paper.Left, paper.Top, paper.Width, paper.Height, paper.WidthGap, paper.HeightGap})
        sheet.values[at++] = double(v);
    for (const int16_t v : {paper.YokoSu, paper.TateSu, paper.NewPageUmu})
        sheet.values[at++] = double(v);
    return sheet;
}

QString SheetInTheWay(const QString &paperKubun)
{
    // Two numberings meet here: paper kind "1" is the name plate, which is printer kind 0; any
    // other text is taken as the label, printer kind 1.
    const int16_t kind = paperKubun == QStringLiteral("1") ? 0 : 1;
    // A pending document on another printer is not in the way, because PrinterSelect_Sub ends it
    // when it switches.
    if (!documentPending() || !kindsPrinterCurrent(kind))
        return {};
    const SheetLayout sheet = Printer().sheetOfPage();
    const auto paper = colLabelPrtPaper.find(paperKubun + QStringLiteral("00"));
    // The kind itself is not part of the layout: one sheet serves both kinds where they are alike.
    if (sheet.kind == 0 || !paper || sheet.values == SheetOfPaper(paperKubun, *paper).values)
        return {};
    return QString::number(sheet.kind);
}

void PrintPosition_Init()
{
    PrintPositionState = PrintPositionStateType{};
    PrDefault_DeviceName.clear();
    PrDefault_PaperBin = 0;
    PrDefault_PaperSize = 0;
}

// An empty setting stands for the default printer, so the two settings are compared as the
// devices they resolve to.
bool PrinterShared()
{
    // With one setting empty and the other naming the default printer, both resolve to the same
    // device and the printer counts as shared.
    const auto device = [](const QString &name) { return name.isEmpty() ? PrDefault_DeviceName : name; };
    return device(iniPrNP_DeviceName) == device(iniPrDI_DeviceName);
}

// Here 0 is the name plate and any other number the label.
QString KindPrinter_Name(int16_t kind)
{
    const QString &name = kind != 0 ? iniPrDI_DeviceName : iniPrNP_DeviceName;
    return name.isEmpty() ? PrDefault_DeviceName : name;
}

bool PrinterSelect_Sub(int16_t kind, int16_t show)
{
    const bool label = kind != 0;
    int step = 0;
    try {
        // With no printer named there is nothing to switch, so the current one stays untouched;
        // show 1 still goes on, to fill the window's fields.
        if (iniPrDI_DeviceName.isEmpty() && iniPrNP_DeviceName.isEmpty() && show == 0)
            return true;
        const QString &name = label ? iniPrDI_DeviceName : iniPrNP_DeviceName;
        const QString &binText = label ? iniPrDI_PaperBin : iniPrNP_PaperBin;
        const QString &sizeText = label ? iniPrDI_PaperSize : iniPrNP_PaperSize;
        const bool own = !name.isEmpty();
        const QString wanted = KindPrinter_Name(kind);
        bool result = true;
        // When the wanted printer is already current, tray, paper size and next position stay as
        // they are, so a partly used sheet is continued.
        if (Printer().DeviceName() != wanted) {
            for (const QString &entry : Printers()) {
                if (entry != wanted)
                    continue;
                // The sheet in progress on the printer being left is finished first.
                letEventsRun(10);
                Printer().EndDoc();
                letEventsRun(10);
                setPrinter(entry);
                // A printer named for the kind gets a tray only when one is set; the default
                // printer gets its kept tray back. The paper size follows the same rule.
                if (!own || !binText.isEmpty()) {
                    // Records which setting is being applied, so that the error box can name it; 0
                    // covers everything else.
                    step = 1;
                    Printer().setPaperBin(own ? CInt(Val(binText)) : PrDefault_PaperBin);
                }
                if (!own || !sizeText.isEmpty()) {
                    step = 2;
                    Printer().setPaperSize(own ? CInt(Val(sizeText)) : PrDefault_PaperSize);
                }
                break;
            }
            // A name that is not in the printer list leaves the loop without a switch, and the
            // result is false with no message box from here.
            result = Printer().DeviceName() == wanted;
            // The switch ended the old sheet, so the kind begins again at its start boxes. A
            // failed selection keeps the position.
            if (result)
                label ? DI_StartPositionRead_Sub() : NP_StartPositionRead_Sub();
        }
        if (show == 1) {
            FrmLPrinterSet &w = frmLPrinterSet();
            Label &device = label ? w.lblPSDI_PrinterDeviceName : w.lblPSNP_PrinterDeviceName;
            Label &bin = label ? w.lblPSDI_PaperBin : w.lblPSNP_PaperBin;
            Label &size = label ? w.lblPSDI_PaperSize : w.lblPSNP_PaperSize;
            if (result) {
                device.setText(Trim(Printer().DeviceName()));
                bin.setText(CStr(Printer().PaperBin()));
                size.setText(CStr(Printer().PaperSize()));
            } else {
                device.setText(QStringLiteral("ﾌﾟﾘﾝﾀ装置指定名ｴﾗｰ"));
                bin.clear();
                size.clear();
            }
        }
        return result;
    } catch (const PlatformError &e) {
        static const QString steps[3] = {QStringLiteral("用紙トレー、用紙サイズ以外"), QStringLiteral("用紙トレー"),
                                         QStringLiteral("用紙サイズ")};
        MsgText = CrLf + ErrorDescription_Get(e) + CrLf + CrLf + QStringLiteral("  ｴﾗｰｺｰﾄﾞ= ") +
                  QString::number(e.number()) + CrLf + CrLf +
                  QStringLiteral("もしくは、ソルテナのパラメータファイルの設定に原因がある可能性もあります。") + CrLf +
                  QStringLiteral("ソルテナのパラメータファイルの") +
                  (label ? QStringLiteral("点滴ラベル") : QStringLiteral("ネームプレート")) + QStringLiteral("の") +
                  steps[step] + QStringLiteral("の設定を見直して下さい。");
        MsgBox(MsgText, vbExclamation | vbOKOnly, MsgTitleError);
        return false;
    }
}

void DI_StartPositionRead_Sub()
{
    // Element 0 of the boxes is the row and element 1 the column.
    FrmLPrinterSet &w = frmLPrinterSet();
    PrintPositionState.DI_NextRow = startIndex(w.txtPSDI_Pos(0).text());
    PrintPositionState.DI_NextCol = startIndex(w.txtPSDI_Pos(1).text());
}

void NP_StartPositionRead_Sub()
{
    FrmLPrinterSet &w = frmLPrinterSet();
    PrintPositionState.NP_NextRow = startIndex(w.txtPSNP_Pos(0).text());
    PrintPositionState.NP_NextCol = startIndex(w.txtPSNP_Pos(1).text());
}

void NextPositionShow_Sub(int16_t kind)
{
    const PrintPositionStateType &s = PrintPositionState;
    int row = 0, col = 0;
    // Kinds on one printer fill the same sheet, so they have one position in common. Otherwise
    // kind 1 is the name plate and any other number the label, unlike the kind of
    // PrinterSelect_Sub.
    if (PrinterShared()) {
        row = s.Shared_NextRow;
        col = s.Shared_NextCol;
    } else if (kind == 1) {
        row = s.NP_NextRow;
        col = s.NP_NextCol;
    } else {
        row = s.DI_NextRow;
        col = s.DI_NextCol;
    }
    // A sheet of another layout in progress is ended before the kind's next copy, which then goes
    // to the kind's start as after 用紙排出.
    if (!SheetInTheWay(kind == 1 ? QStringLiteral("1") : QStringLiteral("2")).isEmpty()) {
        FrmLPrinterSet &w = frmLPrinterSet();
        ControlArray<TextBox> &pos = kind == 1 ? w.txtPSNP_Pos : w.txtPSDI_Pos;
        row = startIndex(pos(0).text());
        col = startIndex(pos(1).text());
    }
    // Index row 0, column 2 is shown as ( 1, 3).
    if (outputSources.lblNextPrint_Pos)
        outputSources.lblNextPrint_Pos->setText(QStringLiteral("次位置( %1, %2)").arg(row + 1).arg(col + 1));
}

void OutputSuIni_Set()
{
    // A setting of -1 takes YokoSu of the kind's paper item. The item is looked up only in that
    // case, so a format without it raises its error only then.
    NPOutputSuIniEffective = NPOutputSuIni_Current == -1 ? PaperItem(QStringLiteral("1"))->YokoSu : NPOutputSuIni_Current;
    OutputSuIniEffective = OutputSuIni_Current == -1 ? PaperItem(QStringLiteral("2"))->YokoSu : OutputSuIni_Current;
}

void StartPositionColor_Sub()
{
    const OutputSources &src = outputSources;
    FrmLPrinterSet &w = frmLPrinterSet();
    const ColorNumber warning = warningColor();
    // Both boxes must read 1; a start at row 1, column 2 already brings the warning colour.
    auto atFirst = [](ControlArray<TextBox> &pos) { return Val(pos(0).text()) == 1 && Val(pos(1).text()) == 1; };

    paint(src.picNP_NamePlate, atFirst(w.txtPSNP_Pos) ? ButtonFaceColor : warning);

    Label *mes = src.lblNextPageStart_Mes;
    Label *pos = src.lblNextPrint_Pos;
    const bool labelAtFirst = atFirst(w.txtPSDI_Pos);
    // The main window warns only when the next-page option is ticked as well, whereas the two
    // label pictures below change colour on the start position alone.
    const bool warnOnMain = !labelAtFirst && w.chkPSDI_NextPageStart.value() == 1;
    paint(src.picLB_Label, labelAtFirst ? ButtonFaceColor : warning);
    paint(src.picLabelDisplay2, labelAtFirst ? ButtonFaceColor : warning);
    if (mes) {
        // The colours are set only for showing the message; otherwise it is hidden and they do not
        // matter.
        if (warnOnMain) {
            setBackColor(*mes, warning);
            setForeColor(*mes, WhiteColor);
        }
        mes->setVisible(warnOnMain);
    }
    if (pos) {
        // This label is not hidden here, so its normal colours have to be put back once the
        // warning ends.
        setBackColor(*pos, warnOnMain ? warning : ButtonFaceColor);
        setForeColor(*pos, warnOnMain ? WhiteColor : GrayTextColor);
    }

    // The tab page serves as the kind; without an installed getter it is 0, which shows the
    // label's position.
    NextPositionShow_Sub(int16_t(sourceValue(src.stbTab1_Tab)));
}

} // namespace soltena
