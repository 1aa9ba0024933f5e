#pragma once
// The error handling that the designer's item tabs and its commit share: a step whose key is
// missing from a collection is passed over, and any other error offers Retry, or Cancel, which
// unloads windows and ends the program through its shut-down.
#include <QString>

#include <functional>

namespace soltena {

// The windows unloaded before the program ends.
enum class LNFatalUnload {
    MainWindows,            // the input window, then the main window
    DesignerAndMainWindows, // the designer window first
    MainWindowOnly,         // the main window alone
};

// Unloads the windows and ends the program through its shut-down, which closes the database and
// the lock file; the loaded format, changed halfway, is not offered for saving.
[[noreturn]] void LPSet_LN_FatalEnd(LNFatalUnload windows);

// Runs one step. A missing collection key (error 5) passes the step over and answers false;
// another error shows the procedure's error box (ProcedureErrorBox): Retry runs the step again,
// Cancel ends the program.
bool LNStep(const std::function<void()> &step, const QString &procedureText, LNFatalUnload windows);

} // namespace soltena
