#pragma once
// The copy of the whole program folder before a full version-up, and the old main program of
// versions before 2.0.3 moved out of the way.
#include <QString>

namespace soltena {

// Copies the program folder into a new sibling folder named by GetSystemFolderOldPath_Func.
bool BackupSystemFolder_Func();
// The program folder & ".old." & fixParameterVersion & "." & NNN, the first free NNN; "" after a
// warning (a drive root, an empty extension, all 999 taken).
QString GetSystemFolderOldPath_Func();
// Renames ".\Label.exe", when there is one, to its first free old name.
void Labelexe_2_0_2_Rename();
QString Labelexe_2_0_2_OldPath_Get();

} // namespace soltena
