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
// Reads a format file into the loaded items, the file then being the one in use. False, having
// said so, when it could not be read: the reader put the format in use back, and its file stays.
bool FormatFileRead_Sub(const QString &file);
// The same for the common format's own file, read again.
bool CommonFormatReRead_Sub();
// "「what」が変更されています。" and the question whether to save the new settings over the file.
QString ChangedQuestion_Text(const QString &what);
// Before the patient's own format takes the place of the common format in use: pending designer
// changes are saved (Yes) or let go (No) as the clerk answers. False after Cancel or a failed
// save: the caller then changes nothing.
bool CommonFormatChanges_Settle();
// Before the individual format in use gives way to the common one: its pending designer changes
// are saved with the patient (Yes) or let go (No) as the clerk answers. False after Cancel or a
// save that did not go through.
bool IndividualFormatChanges_Settle();
// The same for the format in use, common or individual, before a format file is read onto it.
bool FormatChanges_Settle();
// The one door to the format designer, for every route that opens it (the menus, the popup menus,
// the input window's buttons): the paper kind ("1" name plates, "2" labels) on one tab (empty: the
// tab it showed last). Its changes always belong to the format's owner: without a patient open,
// the common format is loaded first in place of a format a patient left.
void DesignerShow_Sub(const QString &kind, const QString &tabKey);
// Installs ParameterToScreen_Sub as the parameter save's refresh.
void ParameterToScreen_Install();

} // namespace soltena
