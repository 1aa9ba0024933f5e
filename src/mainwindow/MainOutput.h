#pragma once
// What the main window asks of the sheet output: redraws of the current view, the refresh after
// the format in use changed, the sheet rule applied when a patient is opened.
namespace soltena {

// Redraws the current view of CurrentPaperKubun: "1" the name plate; "2" the label (any other
// kind too when labelOtherwise). The label is drawn even when its set did not change.
void CurrentViewRedraw_Sub(bool labelOtherwise);
void CurrentViewNamePlate_Redraw();
void CurrentViewLabel_Redraw();
// After the format in use changed: the windows, the format pictures and the view scales of both kinds.
void FormatRefresh_Sub();
// The sheet rule of the parameter PrinterLineControl for the patient just opened.
void SheetRule_Sub();

} // namespace soltena
