#pragma once
// The application object of every program: the one place where events are delivered, so an
// error that no event handler caught meets one guard instead of ending the process; and the
// end of a program on the signals of a shutdown, a logout or Ctrl+C.
#include <QApplication>
#include <QString>

#include <functional>

#include "platform/system/runtime.h"

class QSocketNotifier;

namespace platform {

class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

private:
    bool deliver(QObject *receiver, QEvent *event);
};

// Makes the program's one application object. It ends with the program, by End() or when the
// event loop of runApplication() returns: first every window is taken down (releaseWindows), then
// the application object is destroyed, so nothing of the toolkit outlives it into the exit.
Application &startApplication(int &argc, char **argv);
// Runs the event loop and ends the application as above; the loop's exit code.
int runApplication();

// What a program does with an error that escaped an event handler (or a start step run by
// runGuarded): shows it and answers true to run the failed piece again. The handler may end the
// program. Without a handler the error goes on to the caller, as it does in the tests.
using EscapedErrorHandler = std::function<bool(const PlatformError &error, const QString &procedure)>;
void setEscapedErrorHandler(EscapedErrorHandler handler);

// The name under which an event shows in the error box: the window (or object) that received it
// and the event, as "frmMain_Resize".
QString eventProcedureName(QObject *receiver, QEvent *event);

// Runs a piece of the program outside any event (the first load of the main window) under the
// same guard.
void runGuarded(const QString &procedure, const std::function<void()> &work);

// From now on SIGTERM, SIGHUP and SIGINT end the program through its shut-down (ShutDown) with every
// box withheld: nothing is asked, and a box open when the signal came gets no box inside it. The
// signal handler only notes the signal; the event loop does the ending. A program whose event loop
// does not take a signal up within seconds (held in a system call) is ended without its shut-down.
void endOnSignals();

// Writes that must not be cut at an arbitrary point (a step of a management run that replaces
// files): while a SignalsDeferred lives, a signal is only noted. The work asks signalPending()
// between its steps and stops there through its own path (which removes what it was building); the
// program then ends through End(0) as soon as the event loop runs after the last SignalsDeferred is
// gone. A box the user must answer lifts the deferral for its time (AnswerAwaited).
class SignalsDeferred {
public:
    SignalsDeferred();
    ~SignalsDeferred();
    SignalsDeferred(const SignalsDeferred &) = delete;
    SignalsDeferred &operator=(const SignalsDeferred &) = delete;
};
bool signalPending();

// True while a procedure yields to the event loop (DoEvents, in runtime): what is delivered then
// comes in the middle of that procedure's work, which is not over yet.
bool yielding();

// Thrown out of a box that a signal ended (AnswerAwaited): the work that asked unwinds, its
// transactions rolled back and its temporary files removed by their owners, up to the one place
// where events are delivered (or runGuarded), which ends the program through its shut-down.
struct SignalAtBox {};

// A box the user must answer (a message box, an input box, a file dialog) is up while one lives.
// Nobody may be there to answer (a logout, a shutdown), so no question holds a signal back, deferred
// or not: a signal noted before the box ends the program instead of showing it, and one that comes
// while it is up closes it unanswered. Either way SignalAtBox is thrown, from the constructor or
// from answered(), which the box calls once its answer is in.
class AnswerAwaited {
public:
    AnswerAwaited();
    ~AnswerAwaited();
    void answered() const;
    AnswerAwaited(const AnswerAwaited &) = delete;
    AnswerAwaited &operator=(const AnswerAwaited &) = delete;
};

} // namespace platform
