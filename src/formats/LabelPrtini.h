#pragma once
// The common format file (".\SoltenaPrt.inp"): its file access routine and its reader,
// which updates the loaded items, applies the rules of older file versions, keeps the
// format status marks and rebuilds the print order.
#include <QString>

#include <cstdint>

#include "formats/LSubPrt.h"

namespace soltena {

// Line buffer of LabelPrtiniFile_Sub.
extern QString LabelPrtiniLine;

// Format status marks of the loaded common format (-1 set, 0 clear).
extern int16_t LabelPrtVersionDiffer;  // no version record, or the version rules ran
extern int16_t LabelPrtSizeGapConvert; // paper sizes and gaps are converted while read
extern int16_t LabelPrtOrderUpgrade;   // the print order is renumbered after the read
extern int16_t LabelPrtFromIndividual; // the common format was taken from an individual one
// 1 while the loaded items hold the common format.
extern int16_t CommonFormatLoaded;

// Puts the marks and the line buffer back to their start values.
void LabelPrtini_Init();

// File access routine of CurrentFileLabelPrtIni (file number 103), operations 0, 3, 4, 6,
// 11 and 12. Result -1 true, 0 false, or 10062 when a read finds the end of the file.
int32_t LabelPrtiniFile_Sub(int16_t FileOpeCode, int32_t flag);

// Reads the common format file into the loaded items. Mode 1 applies the rules of older
// versions. False: the file could not be opened, read or closed, or the user chose not to
// go on with a file that has no version record, or a value of the file lies beyond what a format
// holds, or the clerk chose Cancel in the reader's own error box (then `refusalShown` is set: the
// box that refused the file was shown). On false the format that was loaded stays.
bool LabelPrtini_Read(int16_t mode, bool *refusalShown = nullptr);
// The loaded format (its items and what a read sets beside them), to put back whole.
LabelPrtItemsSnapshot LabelPrtLoaded_Snapshot();

// ---- The save ----------------------------------------------------------------------
// Line buffers of the temporary file (written) and of a backup (read).
extern QString LabelPrtiniTmpLine;
extern QString LabelPrtiniBakLine;

// Writes the loaded items into CurrentFileLabelPrtIni through a temporary file, keeping the
// previous file as its next numbered backup. True when the new file is in place; the change
// records are then emptied. On false the file in use is as it was and the records are kept.
bool LabelPrtini_Write();
// Writes the temporary file TmpFileLabelPrtIni: the version record, then every loaded item of
// paper kind 1 and then 2 in rising item code. False (after the boxes) when it is incomplete.
bool LabelPrtiniTmp_Write();
// File access routine of the temporary file (file number 104): operations 0, 3, 4, 6, 7 and 12
// (12 only with the flag -1).
bool LabelPrtiniTmpFile_Sub(int16_t FileOpeCode, int32_t flag);
// The backups of the common format file (file number 203): the routine of one backup file, the
// name of the next backup of CurrentFileLabelPrtIni and the rotation when every number is taken.
bool LabelPrtiniBakFile_Sub(int16_t FileOpeCode, int32_t flag, const QString &path, int16_t tolerance);
QString LabelPrtiniBak_Name_Get(int16_t &number, int32_t &allUsed);
bool LabelPrtiniBak_Shift(const QString &lastName, int16_t count);

} // namespace soltena
