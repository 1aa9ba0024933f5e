#pragma once
// Message, question and input boxes with the platform's button sets and result codes.
// Every box goes through one responder: the real one shows a window; tests install a
// scripted one that expects each box with its text and title and answers it.
#include <QString>
#include <QVariant>
#include <functional>

namespace platform {

enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

// One interaction with the user that a window would show and wait on.
struct BoxCall {
    QString kind;    // "msgbox", "inputbox", or a dialog kind ("openfile", "savefile", "color", "font")
    QString text;    // prompt or message
    QString title;
    int buttons = 0; // style bits of a message box
    QVariant value;  // default value or start state of a dialog
};

using BoxResponder = std::function<QVariant(const BoxCall &)>;

// Installs the responder every box goes through; an empty one restores the real windows.
void setBoxResponder(BoxResponder responder);
bool hasBoxResponder();
// Passes a call to the installed responder; without one, answers with an invalid QVariant.
QVariant respondToBox(const BoxCall &call);

// From now on no box is shown (a signal ends the program, and nobody may be there to answer): each
// answers at once with the button that gives up or stays out of it (Cancel, Abort, No, or OK), as
// an input box with an empty text and a file dialog as cancelled.
void withholdBoxes();
bool boxesWithheld();
// Back to shown boxes (tests between cases).
void showBoxesAgain();
// Closes every box and dialog that is open (its answer is never given: the program ends over it).
void closeBoxes();

// Shows a message box and returns the button pressed (vbOK, vbCancel, ...).
// Lines of the prompt are joined with CR LF.
int MsgBox(const QString &prompt, int buttons = vbOKOnly, const QString &title = {});

// How many message boxes the program has shown so far (withheld ones included): a caller looks
// whether a routine it called told something in a box of its own.
unsigned long long messageBoxesShown();

// Shows an input box; Cancel gives an empty text.
QString InputBox(const QString &prompt, const QString &title = {}, const QString &defaultText = {});

} // namespace platform
