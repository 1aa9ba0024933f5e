#pragma once
// The parameters applied to the windows, and the save of the common format from the main window.
#include <QString>

namespace soltena {

// The main window's caption: title, computer, task number (or "排他無") and the parameter file.
QString MainCaption_Make();

// Caption, field captions, menu texts and save states of the main window, and the parameter-driven
// captions and layout of the input and display windows.
void ParameterToScreen_Sub();
// Writes the loaded common format into its file, clears its change marks and refreshes the windows.
bool CommonFormatSave_Sub();
// Installs ParameterToScreen_Sub as the parameter save's refresh.
void ParameterToScreen_Install();

} // namespace soltena
