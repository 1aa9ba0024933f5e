#pragma once
// The common-format group of a management run: initial setup from the shipped copy, version-up of
// the file through the format reader and writer, and re-create by merging the shipped copy with
// the item lines of the file that is replaced.
#include <QString>

#include <cstdint>

namespace soltena {

// Old-version copy name of a version-up, and the backup name of a re-create.
extern QString LabelPrtiniOldPath;
extern QString LabelPrtiniBakPath;
// Line buffers of the shipped copy and of an old-version copy.
extern QString LabelPrtiniOrgLine;
extern QString LabelPrtiniOldLine;

// Version text of the common format file read last (from its version record).
QString LabelPrtiniVersion();

// Runs PrtParameterMenuOp: True on success and for 0, False after a failure (its warning first).
bool PrtParameterOperation_Func();
// Copies the shipped copy onto the common format file.
bool CopyLabelPrtOrg_Func();
// The first free old-version name of the common format file, or "" after a warning.
QString GetLabelPrtiniOldPath_Func();
// A new common format file `target` from the shipped copy, every item line the backup has taken
// from the backup.
bool MergeLabelPrtini_Func(const QString &orgPath, const QString &bakPath, const QString &target);
// The rest (from the fifth character) of the backup's first item line that begins with `key`.
bool LabelPrtiniBak_Line_Get(const QString &key, QString &rest);
// File access routines of the shipped copy (file number 3) and of an old-version copy (303).
bool LabelPrtiniOrgFile_Sub(int16_t fileOpeCode, int32_t flag);
bool LabelPrtiniOldFile_Sub(int16_t fileOpeCode, int32_t flag, const QString &path);

} // namespace soltena
