#pragma once
// Changes to the parameters and the save of the parameter file. A change waits as a record until
// the user saves; the save rewrites the file in use line by line, changing only the values of the
// changed keys, and puts the result in the target's place with a numbered backup of what was there.
#include "common/LclsLabelini_Renew.h"
#include "platform/system/runtime.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace soltena {

// The pending changes, keyed by the trimmed key, in the order they were made.
extern platform::Collection<LclsLabelini_Renew> colLabeliniRenew;
// Target of the next save: CurrentFileLabelIni, or the file chosen for a save under another name.
extern QString SaveFileLabelIni;
// Line buffers of the temporary file (written) and of a backup (read).
extern QString LabeliniTmpLine;
extern QString LabeliniBakLine;
// The windows' refresh after a save; the main window installs it. Programs without those
// windows leave it empty and nothing is refreshed.
extern std::function<void()> ParameterToScreen_Hook;

// Puts the values of this module back to their start values.
void LabeliniSave_Init();

// Records a change of `key`; a key already pending raises the collection's duplicate-key error.
void LclsLabeliniRenew_Add(const QString &key, const QString &lastValue, const QString &defaultValue);
// Takes the record of exactly `key` out of the collection: true and its value, or false.
bool LclsLabeliniRenew_Get(const QString &key, QString &value);

// Rewrites the file in use into the temporary file: every line as it was, except that setting
// lines take the form key part, "= ", trimmed value, and each pending key gets its new value on
// the last line that sets it (the line the reader takes). Lines whose text begins with ";" or
// "fix" and empty lines are copied unchanged. False when the file could not be read or the
// temporary file written, or when a pending key stands on no line (after a warning).
bool ParameterFileWrite_Sub();

// File access routine of the temporary file TmpFileLabelIni (file number 102): operations
// 0, 3, 4, 6, 7 and 12 (12 only with the flag -1).
bool LabeliniTmpFile_Sub(int16_t fileOpeCode, int32_t flag);
// The backups of a parameter file (file number 201): the routine of one backup file, the name
// of the next backup and the rotation when every number is taken.
bool LabeliniBakFile_Sub(int16_t fileOpeCode, int32_t flag, const QString &path, int16_t tolerance);
QString LabeliniBak_Name_Get(int16_t &number, int32_t &allUsed, const QString &path);
bool LabeliniBak_Shift(const QString &lastName, int16_t count);

// Saves the pending changes into SaveFileLabelIni. True when the target holds the new file; the
// records are then gone. On false nothing of the target changed and every record is still pending.
bool ParameterSave_Sub();
// The save as the menus and the program end run it: on failure a box says so.
bool ParameterSaveMenu_Sub();

} // namespace soltena
