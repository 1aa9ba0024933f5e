#pragma once
// Message conventions of every program: the two box titles, the one message buffer, the
// context numbers of the running file or table step and the Retry/Cancel error box.
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "platform/system/runtime.h"
#include "platform/ui/msgbox.h"

namespace soltena {

extern QString MsgTitleNormal; // title of information, question and warning boxes
extern QString MsgTitleError;  // title of error boxes
extern QString CrLf;
extern QString MsgText;        // every box text is built here; holds the last one shown
extern int MsgAnswer;          // button pressed in the last error box (vbRetry, vbCancel)
extern int32_t ErrorFileNo;    // file context of the running file or table step
extern int32_t ErrorTableNo;   // table context (0 for files)

// Sets the titles and CR LF and puts the message state back to its start values.
void MessageTitle_Init();

// The three texts of the error box.
enum class ErrorBoxForm {
    Full, // file and table numbers: file and table routines
    File, // file number only: readers of their own files
    Code, // error number only
};

// The closing line of an error text: "(ﾌｧｲﾙNo= 101  ﾃｰﾌﾞﾙNo= 0  ｴﾗｰｺｰﾄﾞ= 53)" and its shorter forms.
// The file form shows `fileNo`.
QString ErrorContext_Line(ErrorBoxForm form, int errorNumber, int32_t fileNo);
// The standard description of a platform error (the error's own text when the number has none).
QString ErrorDescription_Get(const platform::PlatformError &e);

// Shows `text` (put into MsgText) with Retry and Cancel, the exclamation icon and MsgTitleError;
// stores the button in MsgAnswer and answers true for Retry.
bool RetryCancelBox(const QString &text);
// The error box of the file and table routines for a failed step: true when the user chose Retry.
// The file form shows `fileNo` (by default ErrorFileNo).
bool RetryCancelErrorBox(const platform::PlatformError &e, ErrorBoxForm form = ErrorBoxForm::Full);
bool RetryCancelErrorBox(const platform::PlatformError &e, ErrorBoxForm form, int32_t fileNo);

// The error box of a procedure that names itself: the error's description, `procedureText`
// ("  ( ここは ... 内です。) ") and "  ( ｴﾗｰｺｰﾄﾞ= n ) ", with Retry and Cancel; true for Retry.
bool ProcedureErrorBox(const platform::PlatformError &e, const QString &procedureText);

// Every program's guard over its events: an error that no handler caught shows the procedure's
// error box naming the window and event; Retry runs the event again, Cancel ends the program
// through its shut-down (platform::ShutDown). SIGTERM, SIGHUP and SIGINT end the program the same
// way, with no box.
void EventGuard_Install();

// Shows `text` (put into MsgText) in an information box with OK and MsgTitleNormal.
void NoticeBox(const QString &text);

// The line of a question that names the database a step would make: "    データベース= " and its
// whole path, or the server and database (never a password). Every question before a database is
// made anew carries it, so a name cut short or mistyped is seen before anything is made under it.
QString DatabaseNamed_Line(const QString &location);

// The check of a text typed for a store written in CP932 (a format, a parameter), `what` naming the
// box: true when CP932 has a form for every character (platform::cp932FirstUnheld); else one box
// naming the first character that has none and what to type instead, and false.
bool TypedCP932_Accept(const QString &text, const QString &what);

// One failure, one box: made before a routine that tells its failures in boxes of its own, it says
// whether that routine showed one. A caller's box about the routine's failure is shown only where
// none came: the routine's box has said what failed, and the clerk gave up there.
class BoxesSince {
public:
    BoxesSince() : start_(platform::messageBoxesShown()) {}
    bool none() const { return platform::messageBoxesShown() == start_; }

private:
    unsigned long long start_;
};

// How one step of a file or table routine ended.
struct StepOutcome {
    bool cancelled = false; // the user chose Cancel in the error box
    int passedError = 0;    // an error the routine lets pass without a box (0: the step ran)
    QString passedDescription; // that error's own description (no file named), for a routine that tells it in its own box
    QString passedFile;        // the file that error names, if any
    bool ok() const { return !cancelled; }
};

// Runs one step of a routine under the error box: a platform error shows the box and Retry runs
// the same step again, as often as the user chooses; Cancel gives up. Error numbers in `passOver`
// show no box and end the step at once.
StepOutcome RunStep(const std::function<void()> &step, std::initializer_list<int> passOver = {},
                    ErrorBoxForm form = ErrorBoxForm::Full);
// The same with a box of the routine's own: `retry` shows it for the error and answers true for Retry.
StepOutcome RunStep(const std::function<void()> &step, std::initializer_list<int> passOver,
                    const std::function<bool(const platform::PlatformError &)> &retry);
// The same without the box: an error in `passOver` ends the step as in RunStep, any other goes on
// to the caller (a unit of work, which undoes its transaction before it shows the box itself).
StepOutcome RunStepRaising(const std::function<void()> &step, std::initializer_list<int> passOver = {});

} // namespace soltena
