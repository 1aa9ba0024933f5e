#pragma once
// The common format file (".\SoltenaPrt.inp"): its file access routine and its reader,
// which updates the loaded items, applies the rules of older file versions, keeps the
// format status marks and rebuilds the print order.
#include <QString>

#include <cstdint>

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
// go on with a file that has no version record.
bool LabelPrtini_Read(int16_t mode);

} // namespace soltena
