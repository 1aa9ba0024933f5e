// A version-up of the data as one process, the way an administrator times it: a temporary program
// folder from the shipped files, the database of a 2.1.4 installation with N patients (each with
// its two label rows, every twentieth with an individual format), and the management program
// started on it: its start-up, then 処理開始 with each box answered as the administrator answers
// it. The old database is a file of the earlier engine, as the original programs left it ("jet",
// the default), or the same tables in this system's own engine ("embedded"). Prints the times of
// the start-up and of the run, and the patients carried; fails (status 2) at any other box, at a
// patient or label row not carried, and where a run into a server left anything beside it.
//
//   version_up N [jet|embedded] [TARGET]...   (TARGET: "file", the file of the shipped parameters,
//                                               the default; "server", a new database of a
//                                               throwaway server; or a FileLabelDB value, a
//                                               server's URI for instance. Several: each in turn,
//                                               side by side.)
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>
#include <ctime>

#include <unistd.h>

#include "admin/Admintra.h"
#include "admin/FrmAdmintra.h"
#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "formats/LtblLabelPrt.h"
#include "platform/db/dao.h"
#include "platform/db/dao_engine.h"
#include "platform/files/codepage.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"
#include "platform/ui/application.h"
#include "platform/ui/msgbox.h"
#include "platform/files/textfile.h"
#include "program_folder.h"
#include "support/database_server.h"
#include "support/jet3_writer.h"

using namespace soltena;

namespace {

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "version_up: %s\n", qPrintable(what));
    std::fflush(nullptr);
    ::_exit(2); // also from the child that makes the old database
}

QString u(const char *text) { return QString::fromUtf8(text); }

// The rows of a table in its columns' order, from values by column name.
QVariantList rowOf(const platform::TableDef &def, const QVariantMap &values)
{
    QVariantList row;
    for (const platform::FieldDef &f : def.fields)
        row << values.value(f.name, f.type == platform::FieldType::Text ? QVariant(QString()) : QVariant(0));
    return row;
}

struct OldTables {
    platform::TableDef system = TblSystem_Definition(QStringLiteral("tblSystem"));
    platform::TableDef kanja = TblKanja_Definition(QStringLiteral("tblKanja"));
    platform::TableDef label = TblLabel01_Definition(QStringLiteral("tblLabel01"));
    platform::TableDef format = TblLabelPrt_Definition(QStringLiteral("tblLabelPrt"));
};

// The rows of an individual format: the installed format's name-plate sheet and its first
// string with a text and print order of the patient's own.
std::vector<QVariantList> individualFormat()
{
    if (!bench::readParameters() || (LSubPrt_Init(), LSubPrt_Default_Set(), LabelPrtini_Init(), !LabelPrtini_Read(1)))
        fail(QStringLiteral("the installed files were not read"));
    std::vector<QVariantList> rows;
    for (const char *key : {"100", "101"}) {
        const QString k = QString::fromLatin1(key);
        if (!LabelPrtItem_Find(k) || (k.endsWith(u"00") ? LtblLabelPrt_Paper_Renew : LtblLabelPrt_String_Renew)(2, k) != platform::True)
            fail(QStringLiteral("no format item ") + k);
        if (k == u"101") {
            LabelPrtRow.ParaField[11] = u("様");
            LabelPrtRow.ParaField[13] = QStringLiteral("3");
        }
        QVariantList row{QString(), 0, LabelPrtRow.PaperKubun, LabelPrtRow.ItemCode};
        for (const QString &field : LabelPrtRow.ParaField)
            row << field;
        rows.push_back(row);
    }
    return rows;
}

// The database of 2.1.4 at `location`, in this system's own engine: its patients and their two
// label rows each stored by the table routines the original's saves correspond to (fixed texts
// padded to their widths, every column written), every twentieth patient (the tenth, the
// thirtieth, ...) with an individual format (the row of the version it was made by, then its
// items); left closed.
void makeOldDatabase(const QString &location, int patients)
{
    const OldTables t;
    const std::vector<QVariantList> formatItems = individualFormat();
    iniFileLabelDB = location;
    bench::createPatientDatabase(patients, QStringLiteral("2.1.4"), [](int n) {
        KanjaRecord.UsePrintPara = n % 20 == 10 ? 1 : 0;
        LabelSetType &first = LabelRecord.Sets[0];
        first.Shikibetsu = u("点滴①");
        first.ComB = u("昼");
        first.ComC = u("夕");
        first.ComD = u("～");
        first.OutputUmu = n % 3 == 0 ? 1 : 0;
        LabelRecord.Sets[4].GazouUmu = n % 2;
    });
    LabelMdb_BeginTrans();
    for (int n = 10; n <= patients; n += 20) {
        QString typed = QString::number(n);
        const QString no = KanjaNo_Edit(typed, 0);
        LabelMdbDatabase.Insert(t.format.name, t.format.fieldNames(),
                                rowOf(t.format, {{"KanjaNo", no}, {"PaperKubun", "0"}, {"ItemCode", "-1"}, {"ParaField0", "2.1.4"}}));
        for (QVariantList item : formatItems) {
            item[0] = no;
            LabelMdbDatabase.Insert(t.format.name, t.format.fieldNames(), item);
        }
    }
    LabelMdb_CommitTrans();
    LabelMdb_Open(FileOpe_Close);
    // The management program reads its files itself, from its start.
    LSubPrt_Init();
    LabelPrtini_Init();
}

// The same tables in a file of the earlier engine, as the original left it: the rows of `from`
// in key order, each text at most its column's width in bytes (the engine's widths count bytes:
// the padding of a fixed text with double-byte letters ends at the column's end).
void makeJetFile(const QString &from, const QString &file)
{
    const OldTables t;
    std::vector<testing_support::JetTable> tables;
    platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(from);
    for (const platform::TableDef *def : {&t.system, &t.kanja, &t.label, &t.format}) {
        testing_support::JetTable table = testing_support::jetTableOf(*def);
        const QString order = table.primaryKey.isEmpty() ? def->fields.front().name : table.primaryKey.join(QStringLiteral(", "));
        platform::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(def->name, order));
        for (; !rs.Eof(); rs.MoveNext()) {
            QVariantList row;
            row.reserve(qsizetype(def->fields.size()));
            for (const platform::FieldDef &f : def->fields) {
                const QVariant v = rs.Fields(f.name);
                row << (f.type == platform::FieldType::Text && v.isValid() ? QVariant(platform::cp932Left(v.toString(), f.size)) : v);
            }
            table.rows.push_back(std::move(row));
        }
        tables.push_back(std::move(table));
    }
    db.Close();
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(testing_support::jet3Database(tables)) < 0)
        fail(QStringLiteral("cannot write the old database"));
}

// Seconds of processor time the process has had: on a machine shared with other work, the part
// of the wall time that is this program's own.
double processorSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

long long rowsOf(const QString &database, const QString &table)
{
    platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(database);
    platform::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table);
    const long long n = rs.Fields(QStringLiteral("n")).toLongLong();
    db.Close();
    return n;
}

// One version-up of `patients` patients from a new old database of `kind` into `target` (a
// FileLabelDB value; empty: the file the shipped parameters name); its figures as one line. Ends
// the process with status 2 at a fault.
int versionUp(int patients, const QString &kind, const QString &target)
{
    // The installation's files of this version, and the shipped copies the version-up merges with.
    bench::ProgramFolder folder;
    bench::installShippedFiles(folder);
    const QDir ship(QStringLiteral(SOLTENA_SHIP_DIR));
    for (const QString &name : ship.entryList(QDir::Files))
        if (!QFile::copy(ship.filePath(name), folder.path(name)))
            fail(QStringLiteral("cannot copy ") + name);
    if (!target.isEmpty()) {
        QStringList lines = platform::readAllLines(QStringLiteral(".\\Soltena.ini"));
        lines.replaceInStrings(QRegularExpression(QStringLiteral("^FileLabelDB=.*$")), QStringLiteral("FileLabelDB=") + target);
        platform::writeAllLines(QStringLiteral(".\\Soltena.ini"), lines);
    }
    QElapsedTimer clock;
    clock.start();
    // Made by a child: the rows of a large file, held in memory while it is written, would
    // otherwise stay in this process and make it bigger than the management program ever is.
    if (!bench::makeInChild([&] {
            if (kind == u"embedded")
                return makeOldDatabase(QStringLiteral(".\\Label_db.mdb"), patients);
            const QString rows = QStringLiteral(".\\Label_db.rows.mdb");
            makeOldDatabase(rows, patients);
            makeJetFile(rows, folder.path(QStringLiteral("Label_db.mdb")));
            QFile::remove(platform::localPath(rows));
        }))
        fail(QStringLiteral("the old database was not made"));
    const qint64 made = clock.restart();

    // The administrator's answers: OK to the run's confirmations and to its report. Any other
    // box (an error, a warning) is the benchmark's fault; the run is let end as it ends when the
    // administrator gives up, that box and every later one answered with the button that gives
    // up, so that the run itself removes what it had begun (a server's temporary schema).
    QString unexpected;
    platform::setBoxResponder([&unexpected](const platform::BoxCall &call) -> QVariant {
        const bool expected = call.text.contains(u"は何も実行しません") || call.text.contains(u"のバージョンアップを行います") ||
                              call.text.startsWith(u"「データ」のバージョンアップは完了しました");
        if (expected && unexpected.isEmpty())
            return platform::vbOK;
        if (unexpected.isEmpty())
            unexpected = call.kind + QStringLiteral(" \"") + call.title + QStringLiteral("\": ") + call.text;
        platform::withholdBoxes();
        return call.kind == u"msgbox" ? QVariant(platform::MsgBox(call.text, call.buttons, call.title)) : QVariant();
    });
    // The program's own end (after a stop, for instance) comes back here, its end steps done.
    platform::setEndHandler([](int code) { throw platform::ProgramEnded{code}; });
    FrmAdmintra window;
    const double cpuBefore = processorSeconds();
    qint64 started = 0;
    double cpuStarted = 0;
    try {
        window.Form_Load({});
        if (unexpected.isEmpty() && DataMenuOp != ManageOp_VersionUp)
            fail(QStringLiteral("the version-up of the data is not offered"));
        started = clock.restart();
        cpuStarted = processorSeconds();
        if (unexpected.isEmpty())
            window.cmdStart_Click();
    } catch (const platform::ProgramEnded &end) {
        if (unexpected.isEmpty())
            unexpected = QStringLiteral("the management program ended (%1)").arg(end.code);
    }
    const qint64 run = clock.elapsed();
    const double cpuRun = processorSeconds();
    if (platform::isServerDatabase(iniFileLabelDB)) {
        // What the run built beside the database under this process's name, left on the server.
        const QStringList left = platform::serverNamesBeside(
            iniFileLabelDB, QStringLiteral(".%1.%2.").arg(platform::computerName()).arg(::getpid()));
        if (!left.isEmpty())
            fail(QStringLiteral("the run left on the server: ") + left.join(QStringLiteral(", ")) +
                 (unexpected.isEmpty() ? QString() : QStringLiteral("; after ") + unexpected));
    }
    if (!unexpected.isEmpty())
        fail(unexpected);

    const long long carried = rowsOf(iniFileLabelDB, QStringLiteral("tblKanja"));
    if (carried != patients)
        fail(QStringLiteral("%1 of %2 patients carried").arg(carried).arg(patients));
    const long long labels = rowsOf(iniFileLabelDB, QStringLiteral("tblLabel01"));
    if (labels != 2LL * patients)
        fail(QStringLiteral("%1 label rows carried for %2 patients").arg(labels).arg(patients));
    std::printf("%d patients from %s (%.1f MB) into %s: old file made in %.2f s; start-up %.2f s (%.2f s processor); "
                "version-up %.2f s (%.2f s processor); %lld label rows, %lld format rows%s\n",
                patients, qPrintable(kind), QFileInfo(folder.path(QStringLiteral("Label_db.mdb.old.2.1.4.001"))).size() / 1e6,
                qPrintable(platform::isServerDatabase(iniFileLabelDB) ? QStringLiteral("a server") : QStringLiteral("the file")),
                made / 1000.0, started / 1000.0, cpuStarted - cpuBefore, run / 1000.0, cpuRun - cpuStarted, labels,
                rowsOf(iniFileLabelDB, QStringLiteral("tblLabelPrt")),
                qPrintable(platform::isServerDatabase(iniFileLabelDB)
                               ? QString()
                               : QStringLiteral("; new database %1 MB")
                                     .arg(QFileInfo(folder.path(QStringLiteral("Label_db.mdb"))).size() / 1e6, 0, 'f', 1)));
    std::fflush(nullptr);
    return 0;
}

// Each target by a process of its own (the management program's state is a process's), one after
// the other, each on an old database of the same kind and size made anew; "server" is a new
// database of the throwaway server the tests use, which ends with this process, and a run left
// nothing on it. Status 2 when a run failed.
int eachTarget(const QString &patients, const QString &kind, const QStringList &targets)
{
    bool failed = false;
    for (const QString &target : targets) {
        QString location = target;
        if (target == u"server") {
            if (const QString why = testing_support::serverUnavailable(); !why.isEmpty()) {
                std::printf("server: not measured (%s)\n", qPrintable(why));
                continue;
            }
            location = testing_support::ThrowawayServer::instance().newDatabase();
        }
        std::fflush(nullptr);
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QCoreApplication::applicationFilePath(), {patients, kind, location});
        if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
            std::fprintf(stderr, "version_up: the run into %s failed\n", qPrintable(target));
            failed = true;
        }
    }
    return failed ? 2 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application app(argc, argv);
    const QStringList args = app.arguments();
    bool number = false;
    const int patients = args.size() >= 2 ? args[1].toInt(&number) : 0;
    const QString kind = args.value(2, QStringLiteral("jet"));
    if (args.size() < 2 || !number || patients < 1 || (kind != u"jet" && kind != u"embedded"))
        fail(QStringLiteral("usage: version_up N [jet|embedded] [file|server|DATABASE]..."));
    const QStringList targets = args.size() > 3 ? args.mid(3) : QStringList{QStringLiteral("file")};
    if (targets.size() == 1 && targets.front() != u"server")
        return versionUp(patients, kind, targets.front() == u"file" ? QString() : targets.front());
    return eachTarget(args[1], kind, targets);
}
