#include "mainwindow/ParameterToScreen.h"

#include "common/LabeliniSave.h"

namespace soltena {

void ParameterToScreen_Sub() {}
bool CommonFormatSave_Sub() { return false; }
void ParameterToScreen_Install() { ParameterToScreen_Hook = ParameterToScreen_Sub; }

} // namespace soltena
