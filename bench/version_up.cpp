// A version-up of the data as one process, the way an administrator times it: a temporary program
// folder from the shipped files, the database of a 2.1.4 installation with N patients (each with
// its two label rows, every twentieth with an individual format), and the management program
// started on it: its start-up, then 処理開始 with each box answered as the administrator answers
// it. The old database is a file of the earlier engine, as the original programs left it ("jet",
// the default), or the same tables in this system's own engine ("embedded"). Prints the times of
// the start-up and of the run, and the patients carried.
//
//   version_up N [jet|embedded] [DATABASE]   (DATABASE: the FileLabelDB to carry the data into,
//                                              a server's URI for instance; the file by default)
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <ctime>

#include <unistd.h>

#include "admin/Admintra.h"
#include "admin/FrmAdmintra.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "formats/LtblLabelPrt.h"
#include "platform/db/dao.h"
#include "platform/ui/application.h"
#include "platform/ui/msgbox.h"
#include "platform/files/textfile.h"
#include "program_folder.h"
#include "support/jet3_writer.h"

using namespace soltena;

namespace {

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "version_up: %s\n", qPrintable(what));
    std::fflush(nullptr);
    ::_exit(2); // also from the child that makes the old database
}

const char *const Kana[] = {"ﾔﾏﾀﾞ ﾊﾅｺ", "ｻﾄｳ ﾀﾛｳ", "ｽｽﾞｷ ﾐﾁｺ", "ﾀｶﾊｼ ｲﾁﾛｳ", "ﾀﾅｶ ﾖｳｺ", "ｲﾄｳ ｹﾝｲﾁ", "ﾜﾀﾅﾍﾞ ｹｲｺ"};
const char *const Names[] = {"山田　花子", "佐藤　太郎", "鈴木　美智子", "髙橋　一郎", "田中　陽子", "伊藤　健一", "渡辺　恵子"};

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
    // The management program reads its files itself, from its start.
    LSubPrt_Init();
    LabelPrtini_Init();
    return rows;
}

// Every row of the old database, table by table, in the order given to `row`.
void oldRows(int patients, const OldTables &t, const std::function<void(const platform::TableDef &, const QVariantList &)> &row)
{
    const std::vector<QVariantList> formatItems = individualFormat();
    row(t.system, {SystemVersionManageNo, QStringLiteral("2.1.4")});
    const QDateTime stamp(QDate(2019, 4, 1), QTime(9, 30));
    for (int n = 1; n <= patients; ++n) {
        const QString no = QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
        const int k = n % int(std::size(Kana));
        row(t.kanja, rowOf(t.kanja, {{"KanjaNo", no},
                                     {"KanjaKanaName", u(Kana[k])},
                                     {"KanjaName", u(Names[k])},
                                     {"KanjaSex", QString::number(1 + n % 2)},
                                     {"KanjaBirthDate", QDate(1930 + n % 70, 1 + n % 12, 1 + n % 28).toString("yyyy/MM/dd")},
                                     {"KanjaABO", "A"},
                                     {"KanjaRH", "+"},
                                     {"KaCode", "01"},
                                     {"BumonCode", QStringLiteral("03%1").arg(n % 2 + 1, 2, 10, QLatin1Char('0'))},
                                     {"HeyaNo", QString::number(301 + n % 6)},
                                     {"BedNo", QString::number(1 + n % 4)},
                                     {"NyuinDate", "2019/03/01"},
                                     {"UsePrintPara", n % 20 == 0 ? 1 : 0},
                                     {"LastModifiedDate", stamp},
                                     {"LabelLastOutputDate", stamp.addDays(n % 30)}}));
        for (int seq = 1; seq <= 2; ++seq) {
            QVariantMap v{{"KanjaNo", no}, {"LabelRecSeq", seq}, {"LabelSetSu", 8}};
            for (int s = 0; s < 4; ++s) {
                const QString d = QString::number(s);
                v.insert("LSShikibetsu" + d, seq == 1 && s == 0 ? u("点滴①") : QString());
                v.insert("LSMergeCommentA" + d, seq == 1 ? u("朝^昼^夕^～^") : u("^^^^"));
                v.insert("LSMergeCommentB" + d, u("^^^^"));
                v.insert("LSOutputSu" + d, 2);
                v.insert("LSOutputUmu" + d, -1);
            }
            row(t.label, rowOf(t.label, v));
        }
        if (n % 20 == 0) {
            row(t.format, rowOf(t.format, {{"KanjaNo", no}, {"PaperKubun", "0"}, {"ItemCode", "-1"}, {"ParaField0", "2.1.4"}}));
            for (QVariantList item : formatItems) {
                item[0] = no;
                row(t.format, item);
            }
        }
    }
}

void makeJetFile(const bench::ProgramFolder &folder, int patients)
{
    const OldTables t;
    std::vector<testing_support::JetTable> tables = {testing_support::jetTableOf(t.system), testing_support::jetTableOf(t.kanja),
                                                     testing_support::jetTableOf(t.label), testing_support::jetTableOf(t.format)};
    oldRows(patients, t, [&](const platform::TableDef &def, const QVariantList &row) {
        for (testing_support::JetTable &j : tables)
            if (j.name == def.name)
                j.rows.push_back(row);
    });
    QFile file(folder.path(QStringLiteral("Label_db.mdb")));
    if (!file.open(QIODevice::WriteOnly) || file.write(testing_support::jet3Database(tables)) < 0)
        fail(QStringLiteral("cannot write the old database"));
}

void makeEmbeddedFile(int patients)
{
    const OldTables t;
    platform::Workspace ws = platform::DBEngine::Workspaces(0);
    platform::Database db = ws.CreateDatabase(QStringLiteral(".\\Label_db.mdb"));
    ws.BeginTrans();
    for (const platform::TableDef *def : {&t.system, &t.kanja, &t.label, &t.format})
        db.AppendTableDef(*def);
    oldRows(patients, t, [&](const platform::TableDef &def, const QVariantList &row) { db.Insert(def.name, def.fieldNames(), row); });
    ws.CommitTrans();
    db.Close();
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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application app(argc, argv);
    const QStringList args = app.arguments();
    bool number = false;
    const int patients = args.size() >= 2 ? args[1].toInt(&number) : 0;
    const QString kind = args.value(2, QStringLiteral("jet"));
    if (args.size() < 2 || args.size() > 4 || !number || patients < 1 || (kind != u"jet" && kind != u"embedded"))
        fail(QStringLiteral("usage: version_up N [jet|embedded] [DATABASE]"));
    const QString target = args.value(3);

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
    if (!bench::makeInChild([&] { kind == u"jet" ? makeJetFile(folder, patients) : makeEmbeddedFile(patients); }))
        fail(QStringLiteral("the old database was not made"));
    const qint64 made = clock.restart();

    // The administrator's answers: OK to the run's confirmations and to its report; any other box
    // (an error, a warning) ends the benchmark.
    platform::setBoxResponder([](const platform::BoxCall &call) -> QVariant {
        const bool expected = call.text.contains(u"は何も実行しません") || call.text.contains(u"のバージョンアップを行います") ||
                              call.text.startsWith(u"「データ」のバージョンアップは完了しました");
        if (!expected)
            fail(call.kind + QStringLiteral(" \"") + call.title + QStringLiteral("\": ") + call.text);
        return platform::vbOK;
    });
    FrmAdmintra window;
    const double cpuBefore = processorSeconds();
    window.Form_Load({});
    if (DataMenuOp != ManageOp_VersionUp)
        fail(QStringLiteral("the version-up of the data is not offered"));
    const qint64 started = clock.restart();
    const double cpuStarted = processorSeconds();
    window.cmdStart_Click();
    const qint64 run = clock.elapsed();
    const double cpuRun = processorSeconds();

    const long long carried = rowsOf(iniFileLabelDB, QStringLiteral("tblKanja"));
    if (carried != patients)
        fail(QStringLiteral("%1 of %2 patients carried").arg(carried).arg(patients));
    std::printf("%d patients from %s (%.1f MB) into %s: old file made in %.2f s; start-up %.2f s (%.2f s processor); "
                "version-up %.2f s (%.2f s processor); %lld label rows, %lld format rows%s\n",
                patients, qPrintable(kind), QFileInfo(folder.path(QStringLiteral("Label_db.mdb.old.2.1.4.001"))).size() / 1e6,
                qPrintable(platform::databaseShownName(iniFileLabelDB)), made / 1000.0, started / 1000.0,
                cpuStarted - cpuBefore, run / 1000.0, cpuRun - cpuStarted, rowsOf(iniFileLabelDB, QStringLiteral("tblLabel01")),
                rowsOf(iniFileLabelDB, QStringLiteral("tblLabelPrt")),
                qPrintable(platform::isServerDatabase(iniFileLabelDB)
                               ? QString()
                               : QStringLiteral("; new database %1 MB")
                                     .arg(QFileInfo(folder.path(QStringLiteral("Label_db.mdb"))).size() / 1e6, 0, 'f', 1)));
    return 0;
}
