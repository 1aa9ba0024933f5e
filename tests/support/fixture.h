#pragma once
// The fixture every test uses: a fresh temporary folder made the working and program
// folder, a scripted responder that expects each box the code shows, and offscreen Qt.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <deque>
#include <functional>

#include "platform/msgbox.h"

namespace testing_support {

// Expected boxes in the order the code shows them. A box that was not expected, or
// whose text or title differ, fails the test with its text; boxes left unshown at the
// end of the test fail it too.
class ScriptedBoxes {
public:
    struct Expectation {
        QString kind;
        QString text;
        QString title;
        QVariant answer;
        bool containsOnly = false; // text is a part of the shown text
        int buttons = -1;          // -1: any button set
    };

    // A message box with exactly this text (and title unless empty), answered with `answer`.
    ScriptedBoxes &expect(const QString &text, int answer, const QString &title = {}, int buttons = -1);
    // A message box whose text contains `part`.
    ScriptedBoxes &expectContaining(const QString &part, int answer, const QString &title = {});
    // Any other kind of interaction (inputbox, openfile, savefile, color, font).
    ScriptedBoxes &expectDialog(const QString &kind, const QVariant &answer, const QString &text = {});

    QVariant respond(const platform::BoxCall &call);
    void verifyAllShown();
    int shownCount() const { return shown_; }
    const std::deque<platform::BoxCall> &log() const { return log_; }
    void clear() { expected_.clear(); }

private:
    std::deque<Expectation> expected_;
    std::deque<platform::BoxCall> log_;
    int shown_ = 0;
};

// Number of the platform error the code raises; 0 when it raises none.
int errorOf(const std::function<void()> &code);
// Description of the platform error the code raises; empty when it raises none.
QString errorDescriptionOf(const std::function<void()> &code);

class SoltenaTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Path of a file in the test folder.
    QString path(const QString &name) const;
    // Writes a file in CP932 (lines joined with CR LF and ended with one) or raw bytes.
    void writeText(const QString &name, const QStringList &lines) const;
    void writeBytes(const QString &name, const QByteArray &bytes) const;
    QByteArray readBytes(const QString &name) const;
    // Lines of a CP932 file, without their ends.
    QStringList readText(const QString &name) const;
    // The names in the test folder with the bytes of each file (a folder's are empty).
    QMap<QString, QByteArray> folderFiles() const;

    // Runs code expected to end the program at once; returns the exit code, or -1 when it did not end.
    int expectEnd(const std::function<void()> &code);

    QTemporaryDir dir_;
    ScriptedBoxes boxes;
    QString previousDir_;
};

} // namespace testing_support

using testing_support::SoltenaTest;
using testing_support::errorOf;
using testing_support::errorDescriptionOf;
