#pragma once
// The parameter-file group of a management run: initial setup from the shipped copy, version-up
// and re-create by merging the shipped copy with the values of the file that is replaced.
#include <QString>

#include <cstdint>

namespace soltena {

// Names chosen for the replaced file: the old-version copy of a version-up, the backup of a re-create.
extern QString LabeliniOldPath;
extern QString LabeliniBakPath;
// Shipped-copy lines processed in this run (the parameter progress bar).
extern int32_t ParaProgressCount;
// Line buffers of the shipped copy and of the old-version copy.
extern QString LabelOrgLine;
extern QString LabeliniOldLine;

// Runs ParameterMenuOp: True on success and for 0; False after a refused confirmation or a failure,
// each failure with its warning shown first.
bool ParameterOperation_Func();
// Copies the shipped copy onto the parameter file.
bool CopyLabelOrg_Func();
// The first free old-version name of the parameter file, or "" after a warning.
QString GetLabeliniOldPath_Func();
// A new parameter file `target` from the shipped copy with the values of the replaced file: the
// old-version merge applies the version rules of the keys that changed meaning.
bool MergeParaOldVersion_Func(const QString &orgPath, const QString &oldPath, const QString &target);
bool MergeParaSameVersion_Func(const QString &orgPath, const QString &bakPath, const QString &target);
// The value of `key` in the old-version copy or the backup: the first line that sets it wins.
bool LabeliniOld_Value_Get(const QString &key, QString &value);
bool LabeliniBak_Value_Get(const QString &key, QString &value);
// The value when the key is "LabelExe" or "FileLabelHelp", else "".
QString LabeliniKey_2_0_3_Filter(const QString &key, const QString &value);
void StepParaProgress_Sub();
// File access routines of the shipped copy (file number 1) and of an old-version copy (301):
// operations 0, 3, 6 and 11.
bool LabelOrgFile_Sub(int16_t fileOpeCode, int32_t flag);
bool LabeliniOldFile_Sub(int16_t fileOpeCode, int32_t flag, const QString &path);

} // namespace soltena
