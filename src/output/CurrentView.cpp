#include "output/CurrentView.h"

namespace soltena {

CurrentViewStateType CurrentViewState;
QString CurrentViewSignature;

void CurrentView_Init()
{
    CurrentViewState = CurrentViewStateType{};
    CurrentViewSignature.clear();
}

void CurrentViewScale_Sub(int16_t) {}
void CurrentViewLabel_Sub() {}
void CurrentViewNamePlate_Sub() {}
void CurrentView_Redraw_Sub() {}
void CurrentViewForm_Resize(double, double) {}

} // namespace soltena
