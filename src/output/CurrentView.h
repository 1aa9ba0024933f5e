#pragma once
// The current view: the open patient's name plate or the label of the set being edited,
// drawn by the engine into the current-view window's picture box and scaled to fit it.
// The window (frmLCurrentView) installs its picture box in outputSources and calls
// CurrentViewForm_Resize and CurrentView_Redraw_Sub from its Form_Resize and picture click.
#include <QString>

#include <array>
#include <cstdint>

namespace soltena {

struct CurrentViewStateType {
    int32_t CurrentViewWidth = 0, CurrentViewHeight = 0;           // room for the drawing, twips
    int32_t CurrentViewFrameWidth = 0, CurrentViewFrameHeight = 0; // window less picture box
    std::array<int16_t, 3> CurrentViewScale{};                     // percent, kinds 1 and 2
    std::array<int32_t, 3> CurrentViewPicWidth{}, CurrentViewPicHeight{}; // twips, kinds 1 and 2
};
extern CurrentViewStateType CurrentViewState;
// Signature of the label drawn last; "" makes the next label call draw.
extern QString CurrentViewSignature;

void CurrentView_Init();

// Fits the paper of kind 1 or 2 into the room of the view; does not draw.
void CurrentViewScale_Sub(int16_t kind);
// The current label set, when the view is visible and the set changed since it was drawn.
void CurrentViewLabel_Sub();
// The name plate, when the view is visible.
void CurrentViewNamePlate_Sub();
// The kind in CurrentPaperKubun drawn again ("2" clears the signature first).
void CurrentView_Redraw_Sub();
// The window's resize: the picture box takes the window's room (its width and height in twips),
// both kinds are fitted again and the kind in use is redrawn.
void CurrentViewForm_Resize(double formWidth, double formHeight);

} // namespace soltena
