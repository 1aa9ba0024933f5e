/*
 * Gives each test its own folder and a script of the boxes it expects, and undoes the process-wide
 * settings afterwards. SetUp() routes the platform's boxes to ScriptedBoxes::respond(), which
 * checks each against the front of a queue and returns the scripted answer, and turns a program
 * end into a ProgramEnded exception that expectEnd() catches. TearDown() reports the boxes that
 * never came and removes the hooks. The file helpers work on names inside the test folder and
 * convert text to and from CP932.
 */
#include "support/fixture.h"

#include <QDir>
#include <QFile>

#include "platform/files/codepage.h"
#include "platform/db/dao.h"
#include "platform/ui/forms.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"
#include "platform/print/printers.h"
#include "platform/system/runtime.h"
#include "platform/files/textfile.h"

namespace testing_support {

ScriptedBoxes &ScriptedBoxes::expect(const QString &text, int answer, const QString &title, int buttons)
{
    expected_.push_back({QStringLiteral("msgbox"), text, title, answer, false, buttons});
    return *this;
}

ScriptedBoxes &ScriptedBoxes::expectContaining(const QString &part, int answer, const QString &title)
{
    expected_.push_back({QStringLiteral("msgbox"), part, title, answer, true, -1});
    return *this;
}

ScriptedBoxes &ScriptedBoxes::expectDialog(const QString &kind, const QVariant &answer, const QString &text)
{
    // The text is matched as a part, so the default empty text accepts whatever the dialog shows.
    expected_.push_back({kind, text, {}, answer, true, -1});
    return *this;
}

QVariant ScriptedBoxes::respond(const platform::BoxCall &call)
{
    // Logged and counted before any check, so log() and shownCount() include unexpected boxes too.
    log_.push_back(call);
    ++shown_;
    if (expected_.empty()) {
        // ADD_FAILURE records the failure without stopping the test, so the code under test still
        // needs an answer: Cancel for a message box, an empty value for other kinds.
        ADD_FAILURE() << "Unexpected " << call.kind.toStdString() << ": \"" << call.text.toStdString()
                      << "\" titled \"" << call.title.toStdString() << "\"";
        return call.kind == QStringLiteral("msgbox") ? QVariant(platform::vbCancel) : QVariant();
    }
    // Copied first, because pop_front() destroys the element.
    Expectation e = expected_.front();
    expected_.pop_front();
    bool textOk = e.containsOnly ? call.text.contains(e.text) : call.text == e.text;
    // A box that differs still uses up its expectation and gets its answer, so the boxes after it
    // are compared with their own entries.
    if (e.kind != call.kind || !textOk || (!e.title.isEmpty() && e.title != call.title) ||
        (e.buttons >= 0 && e.buttons != call.buttons)) {
        ADD_FAILURE() << "Box differs from the expected one.\n  shown " << call.kind.toStdString() << ": \""
                      << call.text.toStdString() << "\" titled \"" << call.title.toStdString()
                      << "\" buttons " << call.buttons << "\n  expected " << e.kind.toStdString() << ": \""
                      << e.text.toStdString() << "\" titled \"" << e.title.toStdString() << "\" buttons "
                      << e.buttons;
    }
    return e.answer;
}

void ScriptedBoxes::verifyAllShown()
{
    for (const auto &e : expected_)
        ADD_FAILURE() << "Expected " << e.kind.toStdString() << " was not shown: \"" << e.text.toStdString() << "\"";
    // Emptied so that a second call does not report the same boxes again.
    expected_.clear();
}

void SoltenaTest::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    // Saved before the change below, for TearDown() to return to.
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    platform::setProgramFolder(dir_.path());
    // The responder holds `this`, so TearDown() has to remove it before the fixture is destroyed.
    platform::setBoxResponder([this](const platform::BoxCall &c) { return boxes.respond(c); });
    platform::clearFatalEndHandlers();
    platform::setEndHandler([](int code) { throw platform::ProgramEnded{code}; });
    platform::showBoxesAgain();
    platform::setShutDown({});
    platform::resetPrinters();
    // No composition of the test before carries over into this one.
    platform::watchCompositions();
}

void SoltenaTest::TearDown()
{
    // The queue is empty after this while the responder is still set, so a box shown during the
    // closing steps below fails the test as unexpected.
    boxes.verifyAllShown();
    platform::CloseAllFiles();
    platform::DBEngine::reset();
    platform::setBoxResponder({});
    // SetUp() sets no modal runner; this drops one that the test itself may have set.
    platform::setModalRunner({});
    platform::clearFatalEndHandlers();
    platform::setEndHandler({});
    platform::resetPrinters();
    platform::setProgramFolder({});
    // Leaves the test folder before `dir_` is destroyed and deletes it.
    QDir::setCurrent(previousDir_);
}

QString SoltenaTest::path(const QString &name) const { return dir_.filePath(name); }

void SoltenaTest::writeText(const QString &name, const QStringList &lines) const
{
    QByteArray bytes;
    // Each line gets its own ending: {"a", "b"} gives "a\r\nb\r\n", and an empty list gives an
    // empty file.
    for (const QString &l : lines) {
        bytes += platform::toCP932(l);
        bytes += "\r\n";
    }
    writeBytes(name, bytes);
}

void SoltenaTest::writeBytes(const QString &name, const QByteArray &bytes) const
{
    QFile f(path(name));
    // A failed assertion returns from this function only; the calling test goes on with the
    // failure recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
    f.write(bytes);
}

QByteArray SoltenaTest::readBytes(const QString &name) const
{
    QFile f(path(name));
    // A file that is missing or cannot be opened reads the same as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QStringList SoltenaTest::readText(const QString &name) const
{
    QString text = platform::fromCP932(readBytes(name));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // "a\r\nb\r\n" splits into "a", "b" and "", and the last is only the end of the file. Just one
    // is dropped, so a blank last line is kept, and an empty file gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QMap<QString, QByteArray> SoltenaTest::folderFiles() const
{
    QMap<QString, QByteArray> files;
    // Subfolders are listed by name but not entered.
    for (const QString &name : QDir(path({})).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        files.insert(name, readBytes(name));
    return files;
}

int errorOf(const std::function<void()> &code)
{
    // Only PlatformError is caught; a ProgramEnded or another exception passes through to the
    // test.
    try {
        code();
    } catch (const platform::PlatformError &e) {
        return e.number();
    }
    return 0;
}

QString errorDescriptionOf(const std::function<void()> &code)
{
    try {
        code();
    } catch (const platform::PlatformError &e) {
        return e.description();
    }
    return {};
}

int SoltenaTest::expectEnd(const std::function<void()> &code)
{
    // Relies on the end handler from SetUp(), which throws; a PlatformError is not caught here.
    try {
        code();
    } catch (const platform::ProgramEnded &e) {
        return e.code;
    }
    return -1;
}

} // namespace testing_support
