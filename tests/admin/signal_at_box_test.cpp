// A signal at any box of a run ends the run and the program at once, whatever the box stands in:
// every management run and the lock reset, each a process of its own (program_task). The boxes are not listed: each run is taken once with every box answered, and
// then again for N = 1, 2, ... with SIGTERM at its Nth box, until the run shows no Nth box.
#include "admin_fixture.h"
#include "program_run.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <csignal>

#include "common/LSub_Bas.h"
#include "datastore/LabelMdb.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblSystem.h"
#include "platform/db/dao.h"

using namespace soltena;

namespace {

// A run as it is started: the program, the installation it starts from and its commands.
struct BoxRun {
    const char *name;
    QString program;
    QStringList commands;     // program_task commands once the program is idle, the last starting the run
    QString dataVersion = {}; // the version row the database holds ("" the current one)
    bool strayRows = false;   // the database holds label rows of no patient (a version-up asks about them)
    QString chosenFile = {};  // the file chosen where the run asks for one
};

void PrintTo(const BoxRun &r, std::ostream *out) { *out << r.name; }

const QStringList MasterFiles = {"LBloodGroup.txt", "LKa.txt", "LByoshitsu.txt", "LShikibetsu.txt", "LComA.txt", "LComB.txt",
                                 "LComC.txt",       "LComD.txt", "LComE.txt",     "LComF.txt",       "LComG.txt", "LComH.txt"};
const QString Patient = QStringLiteral("0000000123");

// What a run may leave: the database and the files of the installation it rewrites.
struct Installation {
    QString database;
    QString parameters;
    QString format;
    QString masters;
};

class SignalAtBoxTest : public AdminTest, public ::testing::WithParamInterface<BoxRun> {
protected:
    // The shipped files and one patient, as the run of the case starts from.
    void install()
    {
        const BoxRun &run = GetParam();
        LabelMdb_Open(6);
        emptyFolder();
        copyShippedFiles();
        for (const QString &f : MasterFiles + QStringList{"Soltena.ini", "SoltenaPrt.inp"})
            ASSERT_TRUE(QFile::copy(path(f + QStringLiteral(".org.2.1.5")), path(f)));
        writeDatabase(QStringLiteral("2.1.5"));
        ASSERT_EQ(LabelMdb_Open(1), platform::True);
        LtblKanja_Record(RecordOpe_Clear);
        KanjaRecord.KanjaNo = Patient;
        KanjaRecord.KanjaKanaName = QStringLiteral("ﾔﾏﾀﾞ ﾊﾅｺ");
        KanjaRecord.KanjaName = QStringLiteral("山田　花子");
        ASSERT_EQ(LtblKanja_Access(DbAccess_Insert, 0, KanjaRecord.KanjaNo, {}, {}, 0), platform::True);
        LabelMdb_Open(6);
        platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(database);
        if (!run.dataVersion.isEmpty())
            db.Execute(QStringLiteral("UPDATE tblSystem SET DataVersion = ? WHERE ManageNo = ?"),
                       {run.dataVersion, SystemVersionManageNo});
        if (run.strayRows) // the label rows of a patient deleted in steps, the last of which went through alone
            db.Execute(QStringLiteral("INSERT INTO tblLabelPrt (KanjaNo, LabelSetNo, PaperKubun, ItemCode) VALUES (?, 0, ?, ?)"),
                       {QStringLiteral("0000000999"), QStringLiteral("1"), QStringLiteral("01")});
        db.Close();
    }

    Installation installation()
    {
        // Dates and times a run stamps differ from one run to the next: the comparison is of the rest.
        static const QRegularExpression stamp(QStringLiteral("\\d{4}[/-]\\d{2}[/-]\\d{2}|\\d{1,2}:\\d{2}(:\\d{2})?"));
        Installation s;
        QStringList rows;
        {
            platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(database);
            QStringList tables = db.TableNames();
            tables.sort();
            rows << tables.join(u' ');
            for (const QString &table : std::as_const(tables))
                rows << table << testing_support::rowsOf(db, table);
            db.Close();
        }
        s.database = rows.join(u'\n').replace(stamp, QStringLiteral("#"));
        s.parameters = QString::fromLatin1(readBytes(QStringLiteral("Soltena.ini")).toHex());
        s.format = QString::fromLatin1(readBytes(QStringLiteral("SoltenaPrt.inp")).toHex());
        for (const QString &f : MasterFiles)
            s.masters += QString::fromLatin1(readBytes(f).toHex()) + u'\n';
        return s;
    }

    // The temporary files of the folder: a file being written, a database being built, a journal.
    QStringList temporaries()
    {
        QStringList found;
        for (const QString &name : QDir(path({})).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (name.contains(QStringLiteral(".tmp")) || name.endsWith(QStringLiteral("-journal")))
                found << name;
        return found;
    }

    struct Outcome {
        int boxes = 0;           // the boxes shown
        bool signalled = false;  // the signal was sent at the box asked for
        bool ended = false;      // the program ended (within 5 seconds of the signal)
        int code = -1;
        QString log;
    };

    // The run from a fresh installation, each box answered (Yes to a question, else OK) up to the
    // `signalAt`th (0: none), where SIGTERM is sent in place of the answer.
    Outcome take(int signalAt)
    {
        Outcome o;
        ProgramRun p(GetParam().program, path({}));
        if (p.awaitLine(QStringLiteral("idle")).isEmpty()) {
            o.log = QStringLiteral("the program did not start");
            return o;
        }
        for (const QString &command : GetParam().commands) {
            p.send(command);
            for (QString line = p.next(); line != QStringLiteral("idle"); line = p.next()) {
                o.log += line + u'\n';
                const bool file = line.startsWith(QStringLiteral("file "));
                if (line.isEmpty()) { // the run ended the program itself (a run given up ends it)
                    o.ended = p.ended(60000);
                    o.code = p.exitCode();
                    return o;
                }
                if (++o.boxes == signalAt) {
                    QElapsedTimer waited;
                    waited.start();
                    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
                    o.signalled = true;
                    o.ended = p.ended(5000);
                    o.log += QStringLiteral("ended after %1 ms\n").arg(waited.elapsed());
                    o.code = p.exitCode();
                    return o;
                }
                // A file is chosen as the one in use; a question is answered Yes, any other box OK.
                p.send(file ? path(GetParam().chosenFile)
                            : QString::number(line.contains(u'？') ? platform::vbYes : platform::vbOK));
            }
            o.log += QStringLiteral("idle\n");
        }
        p.send(QStringLiteral("end"));
        o.code = p.finish();
        o.ended = o.code != -1;
        return o;
    }
};

TEST_P(SignalAtBoxTest, ASignalAtEveryBoxOfTheRunEndsItAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(install());
    const Installation before = installation();
    const Outcome whole = take(0);
    ASSERT_TRUE(whole.ended) << whole.log.toStdString();
    ASSERT_EQ(whole.code, 0) << whole.log.toStdString();
    ASSERT_GT(whole.boxes, 0) << whole.log.toStdString();
    const Installation after = installation();
    EXPECT_EQ(temporaries(), QStringList{});

    for (int n = 1;; ++n) {
        SCOPED_TRACE("SIGTERM at box " + std::to_string(n));
        ASSERT_NO_FATAL_FAILURE(install());
        const Outcome o = take(n);
        if (!o.signalled) {
            EXPECT_EQ(o.code, 0) << o.log.toStdString();
            break; // the run shows no Nth box
        }
        ASSERT_TRUE(o.ended) << "the run went on waiting at its box\n" << o.log.toStdString();
        EXPECT_EQ(o.code, 0) << o.log.toStdString();
        EXPECT_EQ(temporaries(), QStringList{}) << o.log.toStdString();
        // Each file as it was before the run or as the step that writes it left it.
        const Installation now = installation();
        EXPECT_TRUE(now.database == before.database || now.database == after.database) << o.log.toStdString();
        EXPECT_TRUE(now.parameters == before.parameters || now.parameters == after.parameters) << o.log.toStdString();
        EXPECT_TRUE(now.format == before.format || now.format == after.format) << o.log.toStdString();
        EXPECT_TRUE(now.masters == before.masters || now.masters == after.masters) << o.log.toStdString();
    }
}


INSTANTIATE_TEST_SUITE_P(
    Runs, SignalAtBoxTest,
    ::testing::Values(
        BoxRun{"DataRecreate", QStringLiteral("Admintra"), {QStringLiteral("data 3"), QStringLiteral("go")}},
        BoxRun{"TablesAnew", QStringLiteral("Admintra"), {QStringLiteral("data 3"), QStringLiteral("choose 14 15 16 17"), QStringLiteral("go")}},
        BoxRun{"ParameterRecreate", QStringLiteral("Admintra"), {QStringLiteral("parameter 3"), QStringLiteral("go")}, {}, false,
               QStringLiteral("Soltena.ini")},
        BoxRun{"FormatRecreate", QStringLiteral("Admintra"), {QStringLiteral("format 3"), QStringLiteral("go")}, {}, false,
               QStringLiteral("SoltenaPrt.inp")},
        BoxRun{"VersionUp", QStringLiteral("Admintra"), {QStringLiteral("go")}, QStringLiteral("2.1.4")},
        BoxRun{"VersionUpWithRowsOfNoPatient", QStringLiteral("Admintra"), {QStringLiteral("go")}, QStringLiteral("2.1.4"), true},
        BoxRun{"LockReset", QStringLiteral("Wipelatch"), {QStringLiteral("go")}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
