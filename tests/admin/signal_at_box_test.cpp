// A signal at any box of a run ends the run and the program at once, whatever the box stands in:
// every management run, the lock reset and the main program's saves, format opens and prints,
// each a process of its own (program_task). The boxes are not listed: each run is taken once with
// every box answered, its end included, and then again for each of the boxes it showed with
// SIGTERM at that box. The main program's saves, prints and opens are one run, so that one
// process stands for each of their boxes.
#include "admin_fixture.h"
#include "program_run.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <csignal>

#include "common/LSub_Bas.h"
#include "datastore/LabelMdb.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblSystem.h"
#include "platform/db/dao.h"
#include "support/print_service.h"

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
    QString labelPrinter = {}; // a queue of the tests' own print service the labels go to, where one can run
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
        // A common format file with a line cut short, whose version record is gone.
        QList<QByteArray> format = readBytes(QStringLiteral("SoltenaPrt.inp")).split('\n');
        format[8].truncate(12);
        writeBytes(QStringLiteral("Broken.inp"), format.mid(1).join('\n'));
        if (service) {
            QByteArray parameters = readBytes(QStringLiteral("Soltena.ini"));
            parameters.replace("PrDI_DeviceName= \r\n", "PrDI_DeviceName= " + run.labelPrinter.toLatin1() + "\r\n");
            writeBytes(QStringLiteral("Soltena.ini"), parameters);
            ASSERT_TRUE(service->run(QStringLiteral("cupsaccept"), {run.labelPrinter}));
        }
    }

    void SetUp() override
    {
        AdminTest::SetUp();
        // Without a print service of the tests' own the labels go to the PDF printer as well.
        if (const QString printer = GetParam().labelPrinter;
            !printer.isEmpty() && testing_support::PrivatePrintService::unavailable().isEmpty()) {
            service = std::make_unique<testing_support::PrivatePrintService>();
            ASSERT_TRUE(service->error().isEmpty()) << service->error().toStdString();
            ASSERT_TRUE(service->addQueue(printer, testing_support::traysPpd())) << service->error().toStdString();
        }
    }

    // What another workstation or the machine does while the run waits at its window: "meanwhile
    // changed" another workstation changes the patient, "meanwhile nofolder" a file takes the place
    // of the PDF printer's folder, "meanwhile refused" the labels' queue refuses jobs.
    void meanwhile(const QString &what)
    {
        if (what == QStringLiteral("changed")) {
            platform::Workspace other = platform::DBEngine::CreateWorkspace(QStringLiteral("Other"));
            platform::Database db = other.OpenDatabase(database);
            db.Execute(QStringLiteral("UPDATE tblKanja SET KanjaName = '他端末' WHERE KanjaNo = ?"), {Patient});
            db.Close();
        } else if (what == QStringLiteral("nofolder")) {
            QDir(path(QStringLiteral("output"))).removeRecursively();
            writeBytes(QStringLiteral("output"), "x");
        } else if (what == QStringLiteral("refused")) {
            if (service) { // else the PDF printer's folder is gone already
                ASSERT_TRUE(service->run(QStringLiteral("cupsreject"), {GetParam().labelPrinter}));
            }
        } else {
            FAIL() << "no such step: " << what.toStdString();
        }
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

    // The temporary files of the folder and the folders in it (the PDF printer's): a file being
    // written, a database being built, a journal.
    QStringList temporaries()
    {
        QStringList found;
        for (QDirIterator i(path({}), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); i.hasNext();) {
            const QString name = i.next();
            if (name.contains(QStringLiteral(".tmp")) || name.endsWith(QStringLiteral("-journal")))
                found << QDir(path({})).relativeFilePath(name);
        }
        return found;
    }

    struct Outcome {
        int boxes = 0;           // the boxes shown
        bool signalled = false;  // the signal was sent at the box asked for
        bool ended = false;      // the program ended (its clean-up done) after the signal
        int code = -1;
        QString log;
    };

    // The run from a fresh installation, each box answered (Yes to a question, else OK, which a
    // retry's box takes as キャンセル) up to the `signalAt`th (0: none), where SIGTERM is sent in
    // place of the answer. `steps`: what the installation is after each whole step.
    Outcome take(int signalAt, std::vector<Installation> *steps = nullptr)
    {
        Outcome o;
        ProgramRun p(GetParam().program, path({}), service ? qgetenv("CUPS_SERVER") : QByteArray());
        if (p.awaitLine(QStringLiteral("idle")).isEmpty()) {
            o.log = QStringLiteral("the program did not start: ") + p.boxes.join(u'\n');
            return o;
        }
        // The program's end is the run's last step: its shut-down's boxes are the run's too.
        for (const QString &command : GetParam().commands + QStringList{QStringLiteral("end")}) {
            if (steps)
                steps->push_back(installation());
            if (command.startsWith(QStringLiteral("meanwhile "))) {
                meanwhile(command.mid(10));
                o.log += command + u'\n';
                continue;
            }
            p.send(command);
            for (QString line = p.next(); line != QStringLiteral("idle"); line = p.next()) {
                o.log += line + u'\n';
                const bool file = line.startsWith(QStringLiteral("file "));
                if (line.isEmpty()) { // the run ended the program itself (a run given up ends it)
                    o.ended = p.ended();
                    o.code = p.exitCode();
                    return o;
                }
                if (++o.boxes == signalAt) {
                    QElapsedTimer waited;
                    waited.start();
                    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
                    o.signalled = true;
                    o.ended = p.ended();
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
        o.log += QStringLiteral("the program did not end\n");
        return o;
    }

    std::unique_ptr<testing_support::PrivatePrintService> service;
};

TEST_P(SignalAtBoxTest, ASignalAtEveryBoxOfTheRunEndsItAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(install());
    // The installation before the run, after each of its steps and after its end.
    std::vector<Installation> states;
    const Outcome whole = take(0, &states);
    ASSERT_TRUE(whole.ended) << whole.log.toStdString();
    ASSERT_EQ(whole.code, 0) << whole.log.toStdString();
    ASSERT_GT(whole.boxes, 0) << whole.log.toStdString();
    states.push_back(installation());
    EXPECT_EQ(temporaries(), QStringList{});
    const auto stepLeft = [&](QString Installation::*file, const Installation &now) {
        return std::any_of(states.begin(), states.end(), [&](const Installation &s) { return s.*file == now.*file; });
    };

    // The run takes the same way up to its Nth box as the whole run did, so it shows that box.
    for (int n = 1; n <= whole.boxes; ++n) {
        SCOPED_TRACE("SIGTERM at box " + std::to_string(n));
        ASSERT_NO_FATAL_FAILURE(install());
        const Outcome o = take(n);
        ASSERT_TRUE(o.signalled) << "the run showed no box " << n << "\n" << o.log.toStdString();
        ASSERT_TRUE(o.ended) << "the run went on waiting at its box\n" << o.log.toStdString();
        EXPECT_EQ(o.code, 0) << o.log.toStdString();
        EXPECT_EQ(temporaries(), QStringList{}) << o.log.toStdString();
        // Each file as it was before the run or as a whole step left it.
        const Installation now = installation();
        EXPECT_TRUE(stepLeft(&Installation::database, now)) << o.log.toStdString();
        EXPECT_TRUE(stepLeft(&Installation::parameters, now)) << o.log.toStdString();
        EXPECT_TRUE(stepLeft(&Installation::format, now)) << o.log.toStdString();
        EXPECT_TRUE(stepLeft(&Installation::masters, now)) << o.log.toStdString();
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
        BoxRun{"LockReset", QStringLiteral("Wipelatch"), {QStringLiteral("go")}},
        // A save of a patient another workstation changed; a name plate whose document the PDF
        // printer cannot write; labels whose document the printer refuses (the print service's
        // queue, or where the tests have none the PDF printer); a common format file with a broken
        // line; the end, which asks about the patient's changes and the format read, and saves
        // the format onto a full disk.
        BoxRun{"SaveOpenAndPrint", QStringLiteral("Soltena"),
               {QStringLiteral("open ") + Patient, QStringLiteral("meanwhile changed"), QStringLiteral("save"),
                QStringLiteral("print"), QStringLiteral("meanwhile nofolder"), QStringLiteral("eject"),
                QStringLiteral("labels"), QStringLiteral("meanwhile refused"), QStringLiteral("labeleject"),
                QStringLiteral("formatopen"), QStringLiteral("diskfull 2048")},
               {}, false, QStringLiteral("Broken.inp"), QStringLiteral("Trays")}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
