// A database's connection written in the parameter file, cut at every byte as a file that lost its
// tail, and whole: no run of its password is ever shown in a box, written to the log or made part of
// a file's name, whatever the clerk answers and whatever the program then does with the name.
#include "support/parameter_read_fixture.h"

#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "platform/files/textfile.h"

#include <QDirIterator>
#include <QUrl>

using namespace soltena;

namespace {

QStringList logged;

void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message) { logged << message; }

// Every run of three characters or more of the password, as written and as the client decodes it.
QStringList runsOf(const QString &password)
{
    QStringList runs;
    for (const QString &form : {password, QUrl::fromPercentEncoding(password.toUtf8())})
        for (qsizetype at = 0; at + 3 <= form.size(); ++at)
            runs << form.mid(at, 3);
    return runs;
}

class SecretCutTest : public testing_support::ParameterReadTest {
protected:
    void SetUp() override
    {
        ParameterReadTest::SetUp();
        logged.clear();
        previousHandler_ = qInstallMessageHandler(keepMessage);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler_);
        ParameterReadTest::TearDown();
    }
    QtMessageHandler previousHandler_ = nullptr;
};

} // namespace

TEST_F(SecretCutTest, NoRunOfAPasswordIsShownLoggedOrNamedAFileWhereverItsValueIsCut)
{
    struct Form {
        const char *value;
        const char *password;
    } forms[] = {
        {"postgresql://soltena:98765432@127.0.0.1/soltena", "98765432"},
        {"postgres://soltena:Ward-pw.7@127.0.0.1/soltena", "Ward-pw.7"},
        {"soltena:98765432@127.0.0.1/soltena", "98765432"},
        {"postgresql:/soltena:98765432@127.0.0.1/soltena", "98765432"},
        {"postgresql:soltena:98765432@127.0.0.1/soltena", "98765432"},
        {"//soltena:98765432@127.0.0.1/soltena", "98765432"},
        {"postgresql://:98765432@127.0.0.1/soltena", "98765432"},
        {"postgresql://soltena:Qz%2F9x%40w7@127.0.0.1/soltena", "Qz%2F9x%40w7"},
        {"postgresql://127.0.0.1/soltena?user=soltena&password=Ward-pw.7", "Ward-pw.7"},
        {"host=127.0.0.1 user=soltena password=98765432 dbname=soltena", "98765432"},
        {"host=127.0.0.1 user=soltena password='Ward pw\\'7' dbname=soltena", "Ward pw\\'7"},
        {"user=soltena:Ward-pw.7 host=127.0.0.1 dbname=soltena", "Ward-pw.7"},
        {"service=ward password=98765432", "98765432"},
        {"postgresql:///soltena?service=ward&password=98765432", "98765432"},
    };
    const QByteArray head = "fixParameterVersion= 2.1.4\r\nFileLabelDB= ";
    for (const Form &form : forms) {
        const QByteArray value(form.value);
        const QStringList runs = runsOf(QString::fromLatin1(form.password));
        for (qsizetype cut = 0; cut <= value.size() + 1; ++cut) {
            // The value cut after `cut` bytes with the file's end, or whole with its line end.
            const bool whole = cut > value.size();
            SCOPED_TRACE(std::string(form.value) + (whole ? " whole" : " cut at " + std::to_string(cut)));
            Parameter_Values_Reset();
            logged.clear();
            writeBytes("Soltena.ini", head + (whole ? value + "\r\n" : value.left(cut)));
            QStringList shown;
            platform::setBoxResponder([&](const platform::BoxCall &call) {
                shown << call.text + call.title;
                // Going on wherever asked, and giving up where Retry is offered: the worst a clerk can do.
                return QVariant((call.buttons & 7) == platform::vbYesNo ? platform::vbYes
                                : (call.buttons & 7) == platform::vbRetryCancel ? platform::vbCancel
                                                                                : platform::vbOK);
            });
            if (Labelini_Read()) {
                // What every program does next with the name: looks the database up, and opens it.
                if (Database_LookUp(iniFileLabelDB) == DatabaseLookUp::Found)
                    LabelMdb_Open(FileOpe_Open);
                LabelMdb_Open(FileOpe_Close);
            }
            platform::CloseAllFiles();
            // The test's own folder has a random name: only what the program wrote and showed is looked at.
            for (QString &text : shown)
                text.remove(dir_.path());
            for (QString &line : logged)
                line.remove(dir_.path());
            QStringList names;
            for (QDirIterator it(dir_.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
                 it.hasNext();)
                names << it.next().mid(dir_.path().size());
            for (const QString &run : runs) {
                for (const QString &text : shown)
                    EXPECT_FALSE(text.contains(run)) << run.toStdString() << " shown in: " << text.toStdString();
                for (const QString &line : logged)
                    EXPECT_FALSE(line.contains(run)) << run.toStdString() << " logged: " << line.toStdString();
                for (const QString &name : names)
                    EXPECT_FALSE(name.contains(run)) << run.toStdString() << " in the file name " << name.toStdString();
            }
        }
    }
    platform::setBoxResponder([this](const platform::BoxCall &call) { return boxes.respond(call); });
}
