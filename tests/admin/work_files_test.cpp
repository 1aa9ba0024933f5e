// The work files of a program killed while it wrote them (a format being saved, a printed document
// being ended) are removed at the next start of a program of the folder, each program of it; the
// files of another computer, of a process that runs and the user's own files stay.
#include "admin_fixture.h"
#include "program_run.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "datastore/LabelMdb.h"
#include "datastore/LtblKanja.h"
#include "platform/db/dao.h"
#include "platform/files/paths.h"

using namespace soltena;

namespace {

const QString Patient = QStringLiteral("0000000123");

class WorkFilesTest : public AdminTest {
protected:
    // The shipped files and a database of the current version holding one patient, as the clerk's
    // program finds them, with the PDF printer's folder.
    void install()
    {
        emptyFolder();
        copyShippedFiles();
        for (const QString &shipped : QDir(path({})).entryList({QStringLiteral("*.org.2.1.5")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(path(shipped), path(shipped.chopped(10))));
        LabelMdb_Open(6);
        writeDatabase(QStringLiteral("2.1.5"));
        LabelMdb_Open(6);
        // Every column written, as the input window writes a patient.
        const QStringList columns = TblKanja_Columns();
        QVariantList values;
        for (const QString &column : columns)
            values << (column == u"KanjaNo"         ? QVariant(Patient)
                       : column == u"KanjaKanaName" ? QVariant(QStringLiteral("ﾔﾏﾀﾞ ﾊﾅｺ"))
                       : column == u"KanjaName"     ? QVariant(QStringLiteral("山田　花子"))
                       : column == u"UsePrintPara"  ? QVariant(0)
                       : column.endsWith(u"Date") && !column.startsWith(u"Kanja") && !column.startsWith(u"Nyuin") &&
                               !column.startsWith(u"Taiin")
                           ? QVariant(QDateTime::currentDateTime())
                           : QVariant(QString()));
        platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(database);
        db.Execute(QStringLiteral("INSERT INTO tblKanja (%1) VALUES (%2)")
                       .arg(columns.join(QStringLiteral(", ")), QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                   values);
        db.Close();
        ASSERT_TRUE(QDir(path({})).mkpath(QStringLiteral("output")));
    }

    // The main program, run through `commands`, then `last`, killed (SIGKILL) while a work file of its
    // own stands in `folder` (of the test folder): that file's name, empty when the program wrote
    // none there before it ended. Questions are answered Yes, other boxes OK.
    QString killWhileWriting(const QStringList &commands, const QString &last, const QString &folder)
    {
        ProgramRun p(QStringLiteral("Soltena"), path({}));
        if (p.awaitLine(QStringLiteral("idle")).isEmpty())
            return {};
        const auto answer = [](const QString &box) { return box.contains(u'？') ? platform::vbYes : platform::vbOK; };
        for (const QString &command : commands) {
            p.send(command);
            if (p.awaitLine(QStringLiteral("idle"), answer).isEmpty())
                return {};
        }
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(watch, QFile::encodeName(path(folder)).constData(), IN_CREATE);
        const pid_t pid = pid_t(p.processId());
        const QString own = QStringLiteral(".%1.%2.").arg(platform::computerName()).arg(pid);
        p.send(last);
        QString killed;
        QElapsedTimer waited;
        waited.start();
        while (killed.isEmpty() && !p.endedNow() && waited.elapsed() < 60000) {
            if (p.lineWaiting()) {
                const QString line = p.next();
                if (line.startsWith(QStringLiteral("box ")))
                    p.send(QString::number(answer(line.mid(4))));
                continue;
            }
            pollfd ready{watch, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            alignas(inotify_event) char events[8192];
            const ssize_t size = ::read(watch, events, sizeof events);
            for (ssize_t at = 0; killed.isEmpty() && at < size;) {
                const auto *e = reinterpret_cast<const inotify_event *>(events + at);
                at += ssize_t(sizeof(inotify_event) + e->len);
                const QString name = e->len ? QFile::decodeName(e->name) : QString();
                if (!name.contains(own) || !name.endsWith(QStringLiteral(".tmp")))
                    continue;
                // Held still, it is killed only while the file is there: in the middle of writing it.
                ::kill(pid, SIGSTOP);
                if (QFile::exists(path(folder.isEmpty() ? name : folder + u'/' + name))) {
                    ::kill(pid, SIGKILL);
                    killed = name;
                } else {
                    ::kill(pid, SIGCONT);
                }
            }
        }
        ::close(watch);
        p.ended();
        return killed;
    }

    // The names in a folder of the test folder.
    QStringList namesIn(const QString &folder) const
    {
        return QDir(path(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
};

} // namespace

TEST_F(WorkFilesTest, WorkFilesOfAKilledProgramAreRemovedAtTheNextStartOfAnyProgramOfTheFolder)
{
    ASSERT_NO_FATAL_FAILURE(install());
    // A kill may come after the file was renamed: the next run is killed again, until one is
    // killed in the middle of its write.
    const auto killedWhile = [&](const QStringList &commands, const QString &last, const QString &folder) {
        for (int run = 0; run < 20; ++run)
            if (const QString name = killWhileWriting(commands, last, folder); !name.isEmpty())
                return name;
        return QString();
    };
    // The end with the common format changed saves it; the name plates' end of sheet writes its PDF.
    const QString format = killedWhile({QStringLiteral("pending")}, QStringLiteral("end"), {});
    ASSERT_FALSE(format.isEmpty()) << "no run was killed while it saved the format";
    ASSERT_TRUE(QFile::exists(path(format)));
    const QByteArray formatBytes = readBytes(format);
    // The main program started for the print removed it as it started.
    const QString document = killedWhile({QStringLiteral("open ") + Patient, QStringLiteral("print")}, QStringLiteral("eject"),
                                         QStringLiteral("output"));
    ASSERT_FALSE(document.isEmpty()) << "no run was killed while it ended its sheet";
    EXPECT_FALSE(QFile::exists(path(format)));
    const QByteArray documentBytes = readBytes(QStringLiteral("output/") + document);

    // What is not a killed program's work file of this computer: another computer's, one of a
    // process that runs (this one), names only like a work file's, and a link.
    const QString me = platform::computerName();
    const QString gonePid = format.section(u'.', -3, -3);
    const QStringList kept = {
        QStringLiteral("SoltenaPrt.inp.other-pc.%1.1.tmp").arg(gonePid),
        QStringLiteral("Soltena.ini.%1.%2.1.tmp").arg(me).arg(::getpid()),
        QStringLiteral("notes.tmp"),
        QStringLiteral("%1.%2.1.tmp").arg(me, gonePid),
        QStringLiteral("report.%1.%2.0.tmp").arg(me, gonePid),
        QStringLiteral("report.%1.%2.1.tmp.txt").arg(me, gonePid),
        QStringLiteral("output/患者一覧.%1.x.1.tmp").arg(me),
    };
    for (const QString &name : kept)
        writeBytes(name, "the user's");
    const QString link = QStringLiteral("link.%1.%2.1.tmp").arg(me, gonePid);
    ASSERT_TRUE(QFile::link(path(QStringLiteral("notes.tmp")), path(link)));
    const QStringList folderBefore = namesIn({}), outputBefore = namesIn(QStringLiteral("output"));

    for (const QString program : {QStringLiteral("Wipelatch"), QStringLiteral("Soltena"), QStringLiteral("Admintra")}) {
        SCOPED_TRACE(program.toStdString());
        writeBytes(format, formatBytes);
        writeBytes(QStringLiteral("output/") + document, documentBytes);
        // Its start, up to its window or an end its start-up chose: the files go as it starts.
        ProgramRun p(program, path({}));
        p.awaitLine(QStringLiteral("idle"), [](const QString &) { return platform::vbOK; });
        QStringList folderNow = folderBefore, outputNow = outputBefore;
        folderNow.removeOne(format);
        outputNow.removeOne(document);
        EXPECT_EQ(namesIn({}).filter(QStringLiteral(".tmp")), folderNow.filter(QStringLiteral(".tmp")));
        EXPECT_EQ(namesIn(QStringLiteral("output")), outputNow);
        for (const QString &name : kept)
            EXPECT_EQ(readBytes(name), "the user's") << name.toStdString();
        EXPECT_TRUE(QFileInfo(path(link)).isSymLink());
        if (!p.endedNow())
            p.send(QStringLiteral("end"));
        p.finish();
    }
}
