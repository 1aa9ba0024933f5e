#include "mainwindow/MainOutput.h"

#include "common/LabeliniKeys.h"
#include "formats/LSubPrt.h"
#include "mainwindow/ParameterToScreen.h"
#include "output/CurrentView.h"
#include "output/FormatPicture.h"
#include "output/LabelOutput.h"
#include "output/PrintPosition.h"

#include <functional>

namespace soltena {

void CurrentViewRedraw_Sub(bool labelOtherwise)
{
    if (CurrentPaperKubun == QStringLiteral("1"))
        CurrentViewNamePlate_Redraw();
    else if (labelOtherwise || CurrentPaperKubun == QStringLiteral("2"))
        CurrentViewLabel_Redraw();
}

void CurrentViewNamePlate_Redraw() { CurrentViewNamePlate_Sub(); }

void CurrentViewLabel_Redraw()
{
    CurrentViewSignature.clear();
    CurrentViewLabel_Sub();
}

void FormatRefresh_Sub()
{
    ParameterToScreen_Sub();
    FormatPictureLoad_Sub(QStringLiteral("1"));
    FormatPictureLoad_Sub(QStringLiteral("2"));
    CurrentViewScale_Sub(1);
    CurrentViewScale_Sub(2);
}

namespace {

// The paper of a kind ("100" name plates, "200" labels).
bool sheetEndsAt(const QString &key, int16_t row)
{
    const auto paper = colLabelPrtPaper.find(key);
    return paper && paper->NewPageUmu == 1 && row >= paper->TateSu;
}

// Ends the sheet of a kind through its engine.
void endSheet(bool label)
{
    if (label)
        LabelOutput_Sub(OutputTarget_EndOfSheet, 0, 0);
    else
        NamePlateOutput_Sub(OutputTarget_EndOfSheet, 0, 0);
}

// Rule 1 for one kind: a started row is left for the next one, and a sheet that is then full ends.
void freshRow(int16_t &row, int16_t &col, const QString &paperKey, const std::function<void()> &full)
{
    if (col == 0)
        return;
    col = 0;
    ++row;
    if (sheetEndsAt(paperKey, row))
        full();
}

} // namespace

void SheetRule_Sub()
{
    PrintPositionStateType &p = PrintPositionState;
    if (iniPrinterLineControl != 1 && iniPrinterLineControl != 2)
        return;
    const bool freshRowRule = iniPrinterLineControl == 1;
    const auto bothFull = [&] {
        p.NP_SheetFull = 1;
        p.DI_SheetFull = 1;
        endSheet(true);
    };
    if (PrinterShared()) {
        // One sheet for both kinds: the rule works on the label pair, which both pairs then take.
        p.DI_NextRow = p.Shared_NextRow;
        p.DI_NextCol = p.Shared_NextCol;
        if (freshRowRule)
            freshRow(p.DI_NextRow, p.DI_NextCol, QStringLiteral("200"), bothFull);
        else if (p.DI_NextRow != 0 || p.DI_NextCol != 0)
            bothFull();
        p.Shared_NextRow = p.NP_NextRow = p.DI_NextRow;
        p.Shared_NextCol = p.NP_NextCol = p.DI_NextCol;
        return;
    }
    struct Kind {
        int16_t &row, &col, &full;
        QString paperKey;
        bool label;
    };
    const Kind kinds[] = {{p.NP_NextRow, p.NP_NextCol, p.NP_SheetFull, QStringLiteral("100"), false},
                          {p.DI_NextRow, p.DI_NextCol, p.DI_SheetFull, QStringLiteral("200"), true}};
    for (const Kind &k : kinds) {
        const auto full = [&] {
            k.full = 1;
            endSheet(k.label);
        };
        if (freshRowRule)
            freshRow(k.row, k.col, k.paperKey, full);
        else if (k.row != 0 || k.col != 0)
            full();
    }
}

} // namespace soltena
