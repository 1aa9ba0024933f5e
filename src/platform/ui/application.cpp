#include "platform/ui/application.h"

#include "platform/ui/forms.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/ui.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <ctime>
#include <cxxabi.h>
#include <fcntl.h>
#include <optional>
#include <system_error>
#include <thread>
#include <typeinfo>
#include <utility>
#include <unistd.h>

namespace platform {

namespace {

EscapedErrorHandler &escapedHandler()
{
    static EscapedErrorHandler handler;
    return handler;
}

// A box about an escaped error is open: errors of the events it lets through (paints, resizes of
// the same window) are logged rather than stacked in boxes of their own.
int boxesOpen = 0;

// Shows the error through the handler; true when the failed piece is to run again.
bool escaped(const PlatformError &error, const QString &procedure)
{
    if (boxesOpen > 0) {
        qWarning("error %d in %s while an error box is open: %s", error.number(), qPrintable(procedure), error.what());
        return false;
    }
    ++boxesOpen;
    struct Close {
        ~Close() { --boxesOpen; }
    } close;
    return escapedHandler()(error, procedure);
}

QString className(const QObject *object)
{
    const char *mangled = typeid(*object).name();
    int status = 0;
    char *plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
    std::free(plain);
    name = name.section(QStringLiteral("::"), -1);
    // Windows are classes named with a capital; their one instance is named with a small letter.
    if (!name.isEmpty())
        name[0] = name[0].toLower();
    return name;
}

int signalPipe[2] = {-1, -1};
// The same signals, for the watch that ends a program whose event loop does not take them up.
int watchPipe[2] = {-1, -1};
// How long a signal may wait for the event loop before the watch ends the process, as shipped.
constexpr int signalGraceMilliseconds = 10000;
// The grace in use: as shipped, or shorter where SOLTENA_SIGNAL_GRACE_MS asks for it (the tests,
// which need not sit through it); never longer.
int signalGraceInUse()
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("SOLTENA_SIGNAL_GRACE_MS", &ok);
    return ok && asked > 0 && asked < signalGraceMilliseconds ? asked : signalGraceMilliseconds;
}
// Signals the event loop has read from signalPipe.
std::atomic<unsigned> signalsTaken{0};
// Work that must not be cut (SignalsDeferred) is open: the watch does not count that time, since
// ending such work half-way is what deferring exists to prevent.
std::atomic<int> signalsDeferred{0};

void noteSignal(int signo)
{
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(signo);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &b, 1);
    [[maybe_unused]] const ssize_t w = ::write(watchPipe[1], &b, 1);
    errno = saved;
}

// A signal's handler can only note it: a program held in a system call (a share that does not
// answer, a lock the kernel waits on) never comes back to the event loop that ends it. A signal the
// event loop has not taken up within the grace time ends the process here, on a thread of its own.
// What is stored stays whole: the database's changes are transactions its journal completes or
// undoes, saved files replace their targets by a rename, and the kernel drops the locks and holds
// of a process that ends.
void watchSignals(int grace)
{
    unsigned received = 0;
    for (;;) {
        unsigned char signo = 0;
        const ssize_t n = ::read(watchPipe[0], &signo, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 1)
            return;
        ++received;
        for (int waited = 0; signalsTaken.load() < received; waited += signalsDeferred.load() > 0 ? 0 : 100) {
            if (waited >= grace) {
                static const char told[] = "the program did not answer a signal: it ends without its shut-down\n";
                [[maybe_unused]] const ssize_t e = ::write(STDERR_FILENO, told, sizeof told - 1);
                ::_exit(128 + signo);
            }
            const timespec step{0, 100 * 1000 * 1000};
            ::nanosleep(&step, nullptr);
        }
    }
}

bool watchStarted()
{
    if (::pipe2(watchPipe, O_CLOEXEC) != 0)
        return false;
    // The handler never waits on the watch.
    ::fcntl(watchPipe[1], F_SETFL, ::fcntl(watchPipe[1], F_GETFL) | O_NONBLOCK);
    try {
        std::thread(watchSignals, signalGraceInUse()).detach();
        return true;
    } catch (const std::system_error &) {
        ::close(std::exchange(watchPipe[0], -1));
        ::close(std::exchange(watchPipe[1], -1));
        return false;
    }
}

// With no TZ in the environment the C library looks at the time-zone file again (a stat of
// /etc/localtime) each time a local time is placed, which a version-up does for every date it
// carries. Naming that same file keeps the zone the machine's own and lets the library keep it
// once read. Set before Qt starts any thread, as changing the environment is not thread-safe.
int &withTimeZoneKept(int &argc)
{
    if (!qEnvironmentVariableIsSet("TZ"))
        ::setenv("TZ", ":/etc/localtime", 0);
    return argc;
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(withTimeZoneKept(argc), argv) { watchCompositions(); }

namespace {
Application *theApplication = nullptr;

void endApplication()
{
    releaseWindows();
    delete std::exchange(theApplication, nullptr);
}
} // namespace

Application &startApplication(int &argc, char **argv)
{
    theApplication = new Application(argc, argv);
    setApplicationEnd(endApplication);
    return *theApplication;
}

int runApplication()
{
    const int code = QApplication::exec();
    setApplicationEnd(nullptr);
    endApplication();
    return code;
}

namespace {
[[noreturn]] void endOnSignal();
} // namespace

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return deliver(receiver, event);
    } catch (const SignalAtBox &) {
        // The work that asked has unwound below this event: what is left is the program's end.
        endOnSignal();
    }
}

bool Application::deliver(QObject *receiver, QEvent *event)
{
    // A press is handled whole before its release: the focus move it makes (and the commit of a
    // composition that move causes) may run handlers that let events run, and a release delivered
    // meanwhile would reach its button before the press did, so the click would be lost.
    std::optional<HoldMouseInput> hold;
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
        receiver->isWindowType())
        hold.emplace(event);
    if (!escapedHandler())
        return QApplication::notify(receiver, event);
    QPointer<QObject> alive(receiver);
    for (;;) {
        try {
            return QApplication::notify(receiver, event);
        } catch (const PlatformError &e) {
            const QString procedure = eventProcedureName(receiver, event);
            // Retry delivers the event again, as long as its receiver still exists.
            if (!escaped(e, procedure) || alive.isNull())
                return true;
        }
    }
}

void setEscapedErrorHandler(EscapedErrorHandler handler) { escapedHandler() = std::move(handler); }

QString eventProcedureName(QObject *receiver, QEvent *event)
{
    QObject *owner = receiver;
    for (QObject *o = receiver; o; o = o->parent()) {
        if (auto *w = qobject_cast<QWidget *>(o)) {
            owner = w->window();
            break;
        }
    }
    const char *type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
    return className(owner) + u'_' + (type ? QString::fromLatin1(type) : QString::number(event->type()));
}

void runGuarded(const QString &procedure, const std::function<void()> &work)
{
    for (;;) {
        try {
            work();
            return;
        } catch (const PlatformError &e) {
            if (!escapedHandler())
                throw;
            if (!escaped(e, procedure))
                return;
        } catch (const SignalAtBox &) {
            endOnSignal();
        }
    }
}

namespace {
bool signalNoted = false;
// Boxes the user must answer that are up (AnswerAwaited).
int answersAwaited = 0;

// A signal ends the program through its shut-down, with no box: nobody may be there to answer, and
// a box open when it came gets no second one inside it.
void endOnSignal()
{
    withholdBoxes();
    ShutDown();
}
} // namespace

SignalsDeferred::SignalsDeferred() { ++signalsDeferred; }

SignalsDeferred::~SignalsDeferred()
{
    if (--signalsDeferred == 0 && signalNoted)
        QTimer::singleShot(0, QCoreApplication::instance(), [] { endOnSignal(); });
}

AnswerAwaited::AnswerAwaited()
{
    if (signalNoted)
        throw SignalAtBox{};
    ++answersAwaited;
}

AnswerAwaited::~AnswerAwaited() { --answersAwaited; }

void AnswerAwaited::answered() const
{
    if (signalNoted)
        throw SignalAtBox{};
}

bool signalPending() { return signalNoted; }

void endOnSignals()
{
    if (signalPipe[0] >= 0)
        return;
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    watchStarted(); // without it, signals still end a program whose event loop runs
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char signo = 0;
        if (::read(signalPipe[0], &signo, 1) != 1)
            return;
        ++signalsTaken;
        signalNoted = true;
        if (answersAwaited > 0)
            closeBoxes(); // each box returns unanswered and unwinds the work that asked it
        else if (signalsDeferred == 0)
            endOnSignal();
    });
    struct sigaction sa = {};
    sa.sa_handler = noteSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int signo : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signo, &sa, nullptr);
}

} // namespace platform
