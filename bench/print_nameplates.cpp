// A whole print run as one process, the way a clerk times a label program: a temporary program
// folder from the shipped files (so the shipped name-plate sheet is what prints) with N patients
// stored with Japanese names, kana, birth dates and wards, made beforehand by a child; then this
// process opens the folder, reads the patients and prints one name plate each to the PDF printer,
// one end of document. Prints the PDF's path, page count and size, and the figures of the print
// run alone: its wall time, this process's processor time and its peak memory.
//
//   print_nameplates N [OUTDIR]      (OUTDIR: where the PDF is put; the working folder if not given)
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

#include "common/LSubMsg.h"
#include "common/LFileAccess.h"
#include "common/LSub_Bas.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "datastore/LtblKanja.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "output/LabelPrint.h"
#include "output/OutputSources.h"
#include "output/PrintPosition.h"
#include "platform/ui/msgbox.h"
#include "platform/print/printers.h"
#include "program_folder.h"

using namespace soltena;

namespace {

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "print_nameplates: %s\n", qPrintable(what));
    std::fflush(nullptr);
    ::_exit(2); // also from the child that makes the folder
}

struct Name {
    const char *kanji, *kana;
};
// Thirteen family names and eleven given names: 143 different patients before a name repeats.
const Name FamilyNames[] = {{"山田", "ﾔﾏﾀﾞ"},   {"佐藤", "ｻﾄｳ"},     {"鈴木", "ｽｽﾞｷ"},   {"高橋", "ﾀｶﾊｼ"},
                            {"田中", "ﾀﾅｶ"},    {"伊藤", "ｲﾄｳ"},     {"渡辺", "ﾜﾀﾅﾍﾞ"},  {"中村", "ﾅｶﾑﾗ"},
                            {"小林", "ｺﾊﾞﾔｼ"},  {"加藤", "ｶﾄｳ"},     {"吉田", "ﾖｼﾀﾞ"},   {"山本", "ﾔﾏﾓﾄ"},
                            {"長谷川", "ﾊｾｶﾞﾜ"}};
struct Given {
    const char *kanji, *kana, *sex;
};
const Given GivenNames[] = {{"花子", "ﾊﾅｺ", "女"},   {"太郎", "ﾀﾛｳ", "男"},   {"美智子", "ﾐﾁｺ", "女"},
                            {"一郎", "ｲﾁﾛｳ", "男"},  {"陽子", "ﾖｳｺ", "女"},   {"健一", "ｹﾝｲﾁ", "男"},
                            {"恵子", "ｹｲｺ", "女"},   {"誠", "ﾏｺﾄ", "男"},     {"幸子", "ｻﾁｺ", "女"},
                            {"大輔", "ﾀﾞｲｽｹ", "男"}, {"和子", "ｶｽﾞｺ", "女"}};
// Wards, rooms and departments as the shipped master files list them.
struct Ward {
    const char *code, *name;
    int firstRoom, rooms;
};
const Ward Wards[] = {{"0301", "３階東病棟", 301, 6}, {"0302", "３階西病棟", 311, 5}, {"0401", "４階東病棟", 401, 6},
                      {"0402", "４階西病棟", 411, 5}, {"0501", "５階病棟", 501, 8}};
const char *const Departments[][2] = {{"01", "内科"}, {"02", "外科"}, {"03", "整形外科"}, {"04", "小児科"}, {"05", "産婦人科"}};
const char *const BloodGroups[][3] = {{"A(+)", "A", "+"}, {"B(+)", "B", "+"}, {"O(+)", "O", "+"}, {"AB(+)", "AB", "+"}};

QString u(const char *text) { return QString::fromUtf8(text); }

// Patient n (from 1): name, kana, sex, birth date, blood group, department, ward, room and bed.
void patientRecord(int n)
{
    const Name &family = FamilyNames[n % std::size(FamilyNames)];
    const Given &given = GivenNames[n % std::size(GivenNames)];
    const Ward &ward = Wards[n % std::size(Wards)];
    LtblKanja_Record(RecordOpe_Clear);
    QString no = QString::number(n);
    KanjaRecord.KanjaNo = KanjaNo_Edit(no, 0);
    KanjaRecord.KanjaName = u(family.kanji) + QStringLiteral("　") + u(given.kanji);
    KanjaRecord.KanjaKanaName = u(family.kana) + QLatin1Char(' ') + u(given.kana);
    QString sex = u(given.sex);
    KanjaRecord.KanjaSex = KanjaSex_Code_Get(sex);
    KanjaRecord.KanjaBirthDate = QDate(1930 + n % 70, 1 + n % 12, 1 + n % 28).toString(QStringLiteral("yyyy/MM/dd"));
    KanjaRecord.KanjaABO = u(BloodGroups[n % std::size(BloodGroups)][1]);
    KanjaRecord.KanjaRH = u(BloodGroups[n % std::size(BloodGroups)][2]);
    KanjaRecord.KaCode = u(Departments[n % std::size(Departments)][0]);
    KanjaRecord.BumonCode = u(ward.code);
    KanjaRecord.HeyaNo = QString::number(ward.firstRoom + n % ward.rooms);
    KanjaRecord.BedNo = QString::number(1 + n % 4);
}

// What the windows show of the open patient, from its stored row.
struct Shown {
    QString no, kana, name, sex, norm, birth, blood, department, ward, room, bed;
    int age = 0;
};
Shown shown;

template <typename Table> QString lookUp(const Table &table, const QString &code)
{
    for (const auto &row : table)
        if (u(row[0]) == code)
            return u(row[1]);
    return {};
}

void showPatient()
{
    const KanjaRecordType &r = KanjaRecord;
    shown.no = r.KanjaNo;
    shown.kana = r.KanjaKanaName;
    shown.name = r.KanjaName;
    QString sex = r.KanjaSex;
    shown.sex = KanjaSex_Name_Get(sex);
    shown.norm = r.KanjaBirthDate;
    if (!DateFormat_Convert(shown.norm, shown.birth, iniKanjaBirthDateType))
        shown.birth = iniDateErrorDisplay;
    shown.blood = r.KanjaABO + QLatin1Char('(') + r.KanjaRH + QLatin1Char(')');
    shown.department = lookUp(Departments, r.KaCode);
    shown.ward.clear();
    for (const Ward &w : Wards)
        if (u(w.code) == r.BumonCode)
            shown.ward = u(w.name);
    shown.room = r.HeyaNo;
    shown.bed = r.BedNo;
    // The day of the run, as the window shows it, taken once: asking the clock for each patient
    // would measure the time-zone file being checked again each time.
    static const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    shown.age = KanjaAge_Get(shown.norm, today);
}

void installShownValues()
{
    OutputSources &s = outputSources;
    s.txtKanjaNo = [] { return shown.no; };
    s.txtKanjaKanaName = [] { return shown.kana; };
    s.txtKanjaName = [] { return shown.name; };
    s.cboKanjaSex = [] { return shown.sex; };
    s.txtKanjaBirthDate = [] { return shown.birth; };
    s.cboKanjaBloodGroup = [] { return shown.blood; };
    s.cboKaName = [] { return shown.department; };
    s.cboBumonName = [] { return shown.ward; };
    s.cboHeyaNo = [] { return shown.room; };
    s.txtBedNo = [] { return shown.bed; };
    s.txtNP_OutputSuIn = [] { return QStringLiteral("1"); };
    s.KanjaBirthDateNorm = [] { return shown.norm; };
    s.KanjaAge = [] { return shown.age; };
}

// The program folder from the shipped files, its parameters read, and its database with the
// patients 1 to count.
void makeFolder(const bench::ProgramFolder &folder, int count)
{
    bench::installShippedFiles(folder);
    if (!bench::readParameters())
        fail(QStringLiteral("the parameter file was not read"));
    bench::createEmptyDatabase();
    LabelMdb_BeginTrans();
    for (int n = 1; n <= count; ++n) {
        patientRecord(n);
        QString no = KanjaRecord.KanjaNo;
        if (LtblKanja_Access(DbAccess_Insert, 0, no, {}, {}, 0) != platform::True)
            fail(QStringLiteral("patient %1 was not stored").arg(n));
    }
    LabelMdb_CommitTrans();
    LabelMdb_Open(FileOpe_Close);
}

// The pages of a PDF file: its page objects counted.
int pdfPages(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray data = f.readAll();
    int pages = 0;
    for (qsizetype at = data.indexOf("/Type /Page"); at >= 0; at = data.indexOf("/Type /Page", at + 1))
        if (at + 11 >= data.size() || data[at + 11] != 's')
            ++pages;
    return pages;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool number = false;
    const int count = args.size() >= 2 ? args[1].toInt(&number) : 0;
    if (args.size() < 2 || args.size() > 3 || !number || count < 0)
        fail(QStringLiteral("usage: print_nameplates N [OUTDIR]"));
    const QString outDir = QDir(args.size() == 3 ? args[2] : QDir::currentPath()).absolutePath();
    if (!QDir().mkpath(outDir))
        fail(QStringLiteral("cannot make ") + outDir);
    platform::setBoxResponder([](const platform::BoxCall &call) -> QVariant {
        fail(call.kind + QStringLiteral(" \"") + call.title + QStringLiteral("\": ") + call.text);
    });
    QElapsedTimer clock;
    clock.start();

    // The program folder as set up from the shipped files, and the patients stored in one
    // transaction, made by a child: the print run measured is only what a clerk's run does.
    bench::ProgramFolder folder;
    if (!bench::makeInChild([&] { makeFolder(folder, count); }))
        fail(QStringLiteral("the program folder was not made"));
    const qint64 made = clock.restart();

    // The folder opened as the main program opens it: its parameters, common format and database.
    if (!bench::readParameters())
        fail(QStringLiteral("the parameter file was not read"));
    LSubPrt_Init();
    LSubPrt_Default_Set();
    LabelPrtini_Init();
    if (!LabelPrtini_Read(1))
        fail(QStringLiteral("the common format was not read"));
    LabelMdb_Init();
    LtblKanja_Init();
    LtblLabel01_Init();
    if (LabelMdb_Open(FileOpe_Open) != platform::True)
        fail(QStringLiteral("the database was not opened"));

    // One name plate each, read back in number order, on the PDF printer; one end of document.
    OutputSources_Init();
    PrintPosition_Init();
    installShownValues();
    platform::resetPrinters();
    iniPrNP_DeviceName = platform::PdfPrinterName;
    platform::setPrinter(platform::PdfPrinterName);
    int printed = 0;
    QString all;
    int16_t listed = count ? LtblKanja_Access(DbAccess_Select, 5, all, {}, {}, 0) : int16_t(List_NoRow);
    while (listed == List_More || listed == List_Last) {
        showPatient();
        NamePlatePrintOne_Sub();
        ++printed;
        if (listed == List_Last)
            break;
        listed = LtblKanja_Access(DbAccess_Select, 5, all, {}, {}, 1);
    }
    if (printed != count)
        fail(QStringLiteral("%1 of %2 patients were printed").arg(printed).arg(count));
    const qint64 laidOut = clock.elapsed();
    NP_PrinterEndDoc_Click_Sub();
    const qint64 ended = clock.elapsed() - laidOut;

    QString path;
    if (count) {
        const QString written = platform::Printer().lastDocument();
        if (written.isEmpty())
            fail(QStringLiteral("no PDF was written"));
        path = QDir(outDir).filePath(QFileInfo(written).fileName());
        QFile::remove(path);
        if (!QFile::rename(written, path) && !(QFile::copy(written, path) && QFile::remove(written)))
            fail(QStringLiteral("cannot move the PDF to ") + outDir);
    }
    LabelMdb_Open(FileOpe_Close);
    const qint64 elapsed = clock.elapsed();
    rusage own{};
    ::getrusage(RUSAGE_SELF, &own);
    const auto ms = [](const timeval &t) { return static_cast<long long>(t.tv_sec) * 1000 + t.tv_usec / 1000; };
    std::printf("pdf: %s\npages: %d\nbytes: %lld\nplates: %d\nmilliseconds: %lld\n"
                "processor milliseconds: %lld\npeak kilobytes: %ld\nfolder made in milliseconds: %lld\n"
                "end of document in milliseconds: %lld\n",
                path.isEmpty() ? "(none)" : qPrintable(path), path.isEmpty() ? 0 : pdfPages(path),
                path.isEmpty() ? 0LL : static_cast<long long>(QFileInfo(path).size()), printed,
                static_cast<long long>(elapsed), ms(own.ru_utime) + ms(own.ru_stime), own.ru_maxrss,
                static_cast<long long>(made), static_cast<long long>(ended));
    return 0;
}
