#include "mainwindow/MainOutput.h"

#include "formats/LSubPrt.h"
#include "mainwindow/ParameterToScreen.h"

namespace soltena {

void CurrentViewRedraw_Sub(bool labelOtherwise)
{
    if (CurrentPaperKubun == QStringLiteral("1"))
        CurrentViewNamePlate_Redraw();
    else if (labelOtherwise || CurrentPaperKubun == QStringLiteral("2"))
        CurrentViewLabel_Redraw();
}

void CurrentViewNamePlate_Redraw() {}
void CurrentViewLabel_Redraw() {}

void FormatRefresh_Sub() { ParameterToScreen_Sub(); }

void SheetRule_Sub() {}
void Output_StartPositionColor() {}

} // namespace soltena
