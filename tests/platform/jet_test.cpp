// Database files of the earlier engine, made by the test writer from the format's description,
// first read back by the command-line tools of mdbtools, then opened by the database layer.
#include "support/fixture.h"
#include "support/jet3_writer.h"
#include "platform/db/dao_jet_index.h"
#include "platform/db/dao_jet_layout.h"

#include "platform/files/codepage.h"
#include "platform/db/dao.h"
#include "platform/files/paths.h"
#include "platform/system/process.h"
#include "platform/system/runtime.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

using namespace platform;
using namespace testing_support;

namespace {

const QDateTime noon(QDate(2019, 3, 4), QTime(12, 34, 56));
const QDateTime leapDay(QDate(2020, 2, 29), QTime(23, 59, 59));
// Characters of the vendor extensions of CP932 (NEC specials, NEC-selected IBM, IBM) and the
// code points where CP932 differs from plain Shift-JIS.
const QString extensions = QStringLiteral("①Ⅹⅰ㈱№髙﨑～－∥￢");

JetTable sample()
{
    JetTable t;
    t.name = QStringLiteral("tblSample");
    t.columns = {{QStringLiteral("No"), JetType::Text, 10},    {QStringLiteral("Name"), JetType::Text, 40},
                 {QStringLiteral("Count"), JetType::Integer},  {QStringLiteral("Big"), JetType::Long},
                 {QStringLiteral("Small"), JetType::Byte},     {QStringLiteral("Flag"), JetType::Boolean},
                 {QStringLiteral("Ratio"), JetType::Double},   {QStringLiteral("Stamp"), JetType::DateTime},
                 {QStringLiteral("Note"), JetType::Text, 255}};
    t.primaryKey = {QStringLiteral("No")};
    t.rows = {
        {QStringLiteral("0000000001"), QStringLiteral("阿部　太郎") + extensions, -2, 70000, 200, true, 2.5, noon,
         QString(300 / 2, QChar(u'あ')).left(120)},
        {QStringLiteral("0000000002"), QString(), 0, 0, 0, false, 0.0, leapDay, QVariant()},
        {QStringLiteral("0000000003"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QStringLiteral("ｶﾅ")},
    };
    return t;
}

QStringList sampleRows(Database &db, const QString &sql)
{
    QStringList rows;
    Recordset rs = db.OpenRecordset(sql);
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList values;
        for (const char *c : {"No", "Name", "Count", "Big", "Small", "Flag", "Ratio", "Stamp", "Note"}) {
            const QVariant v = rs.Fields(QString::fromLatin1(c));
            values << (!v.isValid() ? QStringLiteral("(null)")
                       : v.typeId() == QMetaType::QDateTime ? daoDateText(v.toDateTime())
                                                            : v.toString());
        }
        rows << values.join(u'|');
    }
    return rows;
}

class JetTest : public SoltenaTest {
protected:
    // Writes the file and has the independent reader list its tables.
    QString write(const QString &name, const std::vector<JetTable> &tables)
    {
        bytes = jet3Database(tables);
        writeBytes(name, bytes);
        QStringList names;
        for (const JetTable &t : tables)
            names << t.name;
        EXPECT_EQ(toolTables(path(name)), names);
        return QStringLiteral(".\\") + name;
    }
    QByteArray bytes;
};

} // namespace

// Every column type of the system's tables, Japanese texts with the vendor characters, Nulls
// and empty texts, dates with their times: the tools read what was
// written, and the database layer gives the values its own files give.
TEST_F(JetTest, TheRowsOfAFileArriveWithTheirValues)
{
    JetTable empty;
    empty.name = QStringLiteral("tblEmpty");
    empty.columns = {{QStringLiteral("Key"), JetType::Text, 4}};
    const QString file = write(QStringLiteral("old.mdb"), {sample(), empty});
    // A boolean is -1 (true) or 0 here, as the platform counts truth; the tools write 1 and 0, and
    // an empty text as they write a Null.
    const QStringList expected = {
        QStringLiteral("0000000001|阿部　太郎") + extensions + QStringLiteral("|-2|70000|200|-1|2.5|2019-03-04 12:34:56|") +
            QString(120, QChar(u'あ')),
        QStringLiteral("0000000002||0|0|0|0|0|2020-02-29 23:59:59|(null)"),
        QStringLiteral("0000000003|(null)|(null)|(null)|(null)|0|(null)|(null)|ｶﾅ"),
    };
    QStringList tool = toolRows(path("old.mdb"), QStringLiteral("tblSample"));
    tool.sort();
    QStringList fromTool = expected;
    fromTool[0].replace(QStringLiteral("|-1|"), QStringLiteral("|1|"));
    fromTool[1].replace(QStringLiteral("0000000002||"), QStringLiteral("0000000002|(null)|"));
    EXPECT_EQ(tool, fromTool) << tool.join(u'\n').toStdString();
    EXPECT_EQ(toolRows(path("old.mdb"), QStringLiteral("tblEmpty")), QStringList());

    Database db = DBEngine::Workspaces(0).OpenDatabase(file);
    EXPECT_EQ(db.TableNames(), (QStringList{"tblSample", "tblEmpty"}));
    EXPECT_EQ(sampleRows(db, QStringLiteral("SELECT * FROM tblSample ORDER BY No")), expected);
    EXPECT_EQ(sampleRows(db, QStringLiteral("SELECT * FROM tblEmpty")), QStringList());
    // The layer's own reading of values: a Null text an empty text, a date a date, an integer a number.
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM tblSample WHERE No = ?"), {QStringLiteral("0000000003")});
    EXPECT_FALSE(rs.Fields(QStringLiteral("Name")).isValid());
    EXPECT_EQ(daoText(rs.Fields(QStringLiteral("Name"))), QString());
    rs = db.OpenRecordset(QStringLiteral("SELECT * FROM tblSample WHERE No = ?"), {QStringLiteral("0000000001")});
    EXPECT_EQ(daoDate(rs.Fields(QStringLiteral("Stamp"))), noon);
    EXPECT_EQ(daoInteger(rs.Fields(QStringLiteral("Count"))), -2);
    // Text columns keep their widths in CP932 bytes; the key is where its table is searched from.
    const TableDef def = db.TableDefinition(QStringLiteral("tblSample"));
    EXPECT_EQ(def.field(QStringLiteral("Name"))->size, 40);
    EXPECT_EQ(def.indexes.size(), 1u);
    db.Close();
    EXPECT_EQ(readBytes("old.mdb"), bytes);
}

// A table of many pages, with rows deleted and rows moved behind pointers as the engine leaves
// them: every live row once, no deleted one.
TEST_F(JetTest, ATableOfManyPagesGivesEachLiveRowOnce)
{
    JetTable t;
    t.name = QStringLiteral("tblKanja");
    t.columns = {{QStringLiteral("KanjaNo"), JetType::Text, 10}, {QStringLiteral("KanjaName"), JetType::Text, 20},
                 {QStringLiteral("Seq"), JetType::Integer}};
    t.primaryKey = {QStringLiteral("KanjaNo")};
    QStringList live;
    for (int n = 1; n <= 600; ++n) {
        const QString no = QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
        t.rows.push_back({no, QStringLiteral("患者%1㈱").arg(n), n});
        const JetRow kind = n % 97 == 0 ? JetRow::Deleted : n % 89 == 0 ? JetRow::Moved : JetRow::Live;
        t.kinds.push_back(kind);
        if (kind != JetRow::Deleted)
            live << no;
    }
    const QString file = write(QStringLiteral("many.mdb"), {t});
    EXPECT_GT(bytes.size(), 10 * 2048);
    EXPECT_EQ(toolRows(path("many.mdb"), t.name).size(), live.size());

    Database db = DBEngine::Workspaces(0).OpenDatabase(file);
    QStringList read;
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM tblKanja ORDER BY KanjaNo"));
    for (; !rs.Eof(); rs.MoveNext())
        read << rs.Fields(QStringLiteral("KanjaNo")).toString();
    EXPECT_EQ(read, live);
    rs = db.OpenRecordset(QStringLiteral("SELECT * FROM tblKanja WHERE KanjaNo = ?"), {QStringLiteral("0000000178")});
    EXPECT_EQ(rs.Fields(QStringLiteral("KanjaName")).toString(), QStringLiteral("患者178㈱"));
    db.Close();

    // A page written over by the one before it holds as many rows: the count agrees, and the keys
    // read twice refuse the file.
    QByteArray copied = bytes;
    copied.replace(5 * 2048, 2048, bytes.mid(4 * 2048, 2048));
    writeBytes("copied.mdb", copied);
    db = DBEngine::Workspaces(0).OpenDatabase(QStringLiteral(".\\copied.mdb"));
    const auto select = [&] { db.OpenRecordset(QStringLiteral("SELECT * FROM tblKanja")); };
    EXPECT_EQ(errorOf(select), daoCorrupt);
    EXPECT_TRUE(errorDescriptionOf(select).contains(u"テーブル tblKanja の行（ページ 5 の 1 行目）の列 KanjaNo の値が、先に読んだ行の値と同じです"))
        << errorDescriptionOf(select).toStdString();
}

// The file is only read: the layer refuses every change, and the file keeps its bytes and time.
TEST_F(JetTest, TheFileIsOnlyRead)
{
    const QString file = write(QStringLiteral("old.mdb"), {sample()});
    const QDateTime stamp = QFileInfo(path("old.mdb")).lastModified();
    Database db = DBEngine::Workspaces(0).OpenDatabase(file);
    EXPECT_EQ(errorOf([&] { db.Execute(QStringLiteral("DELETE FROM tblSample"), {}); }), daoReadOnly);
    EXPECT_EQ(errorOf([&] { db.Insert(QStringLiteral("tblSample"), {QStringLiteral("No")}, {QStringLiteral("9")}); }),
              daoReadOnly);
    EXPECT_EQ(sampleRows(db, QStringLiteral("SELECT * FROM tblSample")).size(), 3);
    db.Close();
    EXPECT_EQ(readBytes("old.mdb"), bytes);
    EXPECT_EQ(QFileInfo(path("old.mdb")).lastModified(), stamp);
}

// A damaged file, a file of the later formats and a file that only looks like one are refused
// with the system's words, and stay as they were; a row that cannot be read is reported by the
// first statement that reads its table, and again by the next (nothing of the table is read).
TEST_F(JetTest, FilesThatCannotBeReadAreRefusedAndKept)
{
    const QByteArray whole = jet3Database({sample()});
    struct Case {
        const char *file;
        QByteArray bytes;
        int error;
        const char *says;
    };
    QByteArray garbled = whole;
    for (int i = 2048 * 2 + 8; i < garbled.size(); i += 7)
        garbled[i] = char(0xA5);
    QByteArray badRow = whole;
    // Page 4 holds the sample's rows (after the header, the maps and two definitions): its first
    // row's offset points past the page.
    badRow[4 * 2048 + 10] = char(0xFF);
    badRow[4 * 2048 + 11] = char(0x1F);
    const Case cases[] = {
        {"short.mdb", whole.left(2048 + 100), daoCorrupt, "壊れている"},
        {"garbled.mdb", garbled, daoCorrupt, "壊れている"},
        {"jet4.mdb", laterEngineHeader(false), daoUnrecognizedFormat, "新しい形式"},
        {"ace.accdb", laterEngineHeader(true), daoUnrecognizedFormat, "新しい形式"},
    };
    for (const Case &c : cases) {
        writeBytes(c.file, c.bytes);
        const QString location = QStringLiteral(".\\") + QString::fromLatin1(c.file);
        EXPECT_EQ(errorOf([&] { DBEngine::Workspaces(0).OpenDatabase(location); }), c.error) << c.file;
        EXPECT_TRUE(errorDescriptionOf([&] { DBEngine::Workspaces(0).OpenDatabase(location); })
                        .contains(QString::fromUtf8(c.says)))
            << c.file << " " << errorDescriptionOf([&] { DBEngine::Workspaces(0).OpenDatabase(location); }).toStdString();
        EXPECT_EQ(readBytes(c.file), c.bytes) << c.file;
    }

    writeBytes("badrow.mdb", badRow);
    Database db = DBEngine::Workspaces(0).OpenDatabase(QStringLiteral(".\\badrow.mdb"));
    EXPECT_EQ(db.TableNames(), QStringList{"tblSample"});
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto select = [&] { db.OpenRecordset(QStringLiteral("SELECT * FROM tblSample")); };
        EXPECT_EQ(errorOf(select), daoCorrupt);
        EXPECT_TRUE(errorDescriptionOf(select).contains(u"テーブル tblSample の行（ページ 4 の 1 行目）を読めません。"))
            << errorDescriptionOf(select).toStdString();
    }
    db.Close();
    EXPECT_EQ(readBytes("badrow.mdb"), badRow);
}

namespace {

// The processes this process started that have not been waited for.
QStringList children()
{
    QStringList all;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile list(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (list.open(QIODevice::ReadOnly))
            all += QString::fromLatin1(list.readAll()).split(u' ', Qt::SkipEmptyParts);
    }
    all.sort();
    return all;
}

} // namespace

// One reader reads a file's definitions and then its tables' rows, table by table, while its
// database is open, and is gone (ended and waited for) when the database is closed.
TEST_F(JetTest, OneReaderServesTheFileWhileItsDatabaseIsOpen)
{
    JetTable other = sample();
    other.name = QStringLiteral("tblOther");
    const QString file = write(QStringLiteral("old.mdb"), {sample(), other});
    const QStringList before = children();
    Database db = DBEngine::Workspaces(0).OpenDatabase(file);
    const QStringList reading = children();
    EXPECT_EQ(reading.size(), before.size() + 1);
    EXPECT_EQ(sampleRows(db, QStringLiteral("SELECT * FROM tblSample")).size(), 3);
    EXPECT_EQ(sampleRows(db, QStringLiteral("SELECT * FROM tblOther")).size(), 3);
    EXPECT_EQ(children(), reading);
    db.Close();
    EXPECT_EQ(children(), before);
    EXPECT_EQ(readBytes("old.mdb"), bytes);
}

// The files are read by a program beside this one: where it is missing or cannot be started, the
// file is refused naming the program; a reader that ends without its whole answer (killed, or
// saying what no reader says) refuses the file as damaged. The reader that ships reads it then, and
// the file stays as it was. (A reader that fails at a table's rows is ended, and the next
// statement that names the table starts another: FilesThatCannotBeReadAreRefusedAndKept.)
TEST_F(JetTest, AReaderThatIsMissingOrEndsWithoutItsAnswerRefusesTheFileAndKeepsIt)
{
    const QString file = write(QStringLiteral("old.mdb"), {sample()});
    const QString readers = path(QStringLiteral("readers"));
    ASSERT_TRUE(QDir().mkpath(readers));
    const QString reader = readers + QStringLiteral("/jetread");
    struct Back {
        ~Back() { setHelperFolder({}); }
    } back;
    const QString missing = QStringLiteral("以前のデータベース エンジンのファイルを読むプログラム %1 がないか、起動できません。").arg(reader);
    const QString damaged = QStringLiteral("old.mdb' を読めません。ファイルが壊れている可能性があります。ファイルは変更していません。");
    struct Case {
        const char *what;
        const char *script; // none: no reader
        QFile::Permissions permissions;
        const QString &says;
    };
    const QFile::Permissions runs = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const Case cases[] = {
        {"no reader", nullptr, {}, missing},
        {"a reader that cannot be run", "#!/bin/sh\nexit 0\n", QFile::ReadOwner | QFile::WriteOwner, missing},
        {"a reader killed", "#!/bin/sh\nkill -KILL $$\n", runs, damaged},
        {"a reader that says nothing", "#!/bin/sh\nexit 0\n", runs, damaged},
        {"a reader that says what no reader says", "#!/bin/sh\nprintf 'Z\\000\\000\\000\\000' >&3\n", runs, damaged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(reader);
        if (c.script) {
            writeBytes(QStringLiteral("readers/jetread"), c.script);
            ASSERT_TRUE(QFile::setPermissions(reader, c.permissions));
        }
        setHelperFolder(readers);
        const auto open = [&] { DBEngine::Workspaces(0).OpenDatabase(file); };
        EXPECT_EQ(errorOf(open), daoCorrupt);
        EXPECT_TRUE(errorDescriptionOf(open).contains(c.says)) << errorDescriptionOf(open).toStdString();
        setHelperFolder({});
        Database db = DBEngine::Workspaces(0).OpenDatabase(file);
        EXPECT_EQ(sampleRows(db, QStringLiteral("SELECT * FROM tblSample")).size(), 3);
        db.Close();
        EXPECT_EQ(readBytes("old.mdb"), bytes);
    }
}

namespace {

// The data pages of the table whose definition stands on page `owner`, in file order.
std::vector<int> dataPagesOf(const QByteArray &file, int owner)
{
    std::vector<int> pages;
    for (int p = 1; (p + 1) * 2048 <= file.size(); ++p) {
        const auto *at = reinterpret_cast<const uchar *>(file.constData()) + p * 2048;
        if (at[0] == 0x01 && (at[4] | at[5] << 8 | at[6] << 16 | at[7] << 24) == owner)
            pages.push_back(p);
    }
    return pages;
}

} // namespace

// Every page a table's usage map names must be a readable data page of that table with its rows
// inside it, and the rows as many as the table's definition counts; a file cut short is damaged,
// however much of its catalog is left. Anything else refuses the file (3049, the file and the
// table named) before a row of the table is given, and the file stays as it was.
TEST_F(JetTest, APageOrRowThatCannotBeAccountedForRefusesTheFile)
{
    JetTable kanja;
    kanja.name = QStringLiteral("tblKanja");
    kanja.columns = {{QStringLiteral("KanjaNo"), JetType::Text, 10}, {QStringLiteral("KanjaName"), JetType::Text, 20}};
    kanja.primaryKey = {QStringLiteral("KanjaNo")};
    for (int n = 1; n <= 400; ++n) {
        kanja.rows.push_back({QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0')), QStringLiteral("患者%1").arg(n)});
        kanja.kinds.push_back(n % 50 == 0 ? JetRow::Moved : JetRow::Live);
    }
    const QByteArray whole = jet3Database({kanja, sample()});
    const std::vector<int> pages = dataPagesOf(whole, 3); // tblKanja's definition follows the catalog's
    ASSERT_GE(pages.size(), 4u);
    const std::vector<int> samplePages = dataPagesOf(whole, pages.back() + 1);
    ASSERT_EQ(samplePages.size(), 1u);
    const auto changed = [&](const std::function<void(QByteArray &)> &change) {
        QByteArray b = whole;
        change(b);
        return b;
    };
    const int hit = pages.back(); // a page of rows of its own (moved rows are reached through a pointer first)
    const QString page2 = QString::number(hit);
    struct Case {
        const char *what;
        QByteArray bytes;
        QString says;
    };
    const Case cases[] = {
        {"zeroed page", changed([&](QByteArray &b) { b.replace(hit * 2048, 2048, QByteArray(2048, '\0')); }),
         QStringLiteral("テーブル tblKanja のページ ") + page2 + QStringLiteral(" を読めません。")},
        {"foreign page", changed([&](QByteArray &b) { b.replace(hit * 2048, 2048, whole.mid(samplePages[0] * 2048, 2048)); }),
         QStringLiteral("テーブル tblKanja のページ ") + page2 + QStringLiteral(" を読めません。")},
        {"row outside its page", changed([&](QByteArray &b) {
             b[hit * 2048 + 12] = char(0x04); // the second row starts among the row offsets
             b[hit * 2048 + 13] = char(0x00);
         }),
         QStringLiteral("テーブル tblKanja の行（ページ ") + page2 + QStringLiteral(" の 2 行目）を読めません。")},
        {"rows short of the count", changed([&](QByteArray &b) { b[3 * 2048 + 12] = char(uint8_t(b[3 * 2048 + 12]) + 1); }),
         QStringLiteral("テーブル tblKanja の行数（400 行）が定義の行数（401 行）と合いません。")},
        // As many rows as the count, some of them twice and others lost.
        {"page copied over the next of its table",
         changed([&](QByteArray &b) { b.replace(pages[1] * 2048, 2048, whole.mid(pages[0] * 2048, 2048)); }),
         QStringLiteral("の列 KanjaNo の値が、先に読んだ行の値と同じです（キーの値は行ごとに一つです）。")},
        // The third row starts 16 bytes later, inside itself: read as it stands, its columns would shift.
        {"flipped bit in a row offset", changed([&](QByteArray &b) { b[hit * 2048 + 14] = char(uint8_t(b[hit * 2048 + 14]) ^ 0x10); }),
         QStringLiteral("テーブル tblKanja の行（ページ ") + page2 + QStringLiteral(" の 3 行目）を読めません。")},
        // The first column's type turned from text into a date, which the definition's flags deny.
        {"flipped bit in the table definition", changed([&](QByteArray &b) { b[3 * 2048 + 51] = char(uint8_t(b[3 * 2048 + 51]) ^ 0x02); }),
         QStringLiteral("テーブル tblKanja の定義（ページ 3）を読めません。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes("damaged.mdb", c.bytes);
        Database db;
        const auto select = [&] {
            db = DBEngine::Workspaces(0).OpenDatabase(QStringLiteral(".\\damaged.mdb"));
            db.OpenRecordset(QStringLiteral("SELECT * FROM tblKanja"));
        };
        EXPECT_EQ(errorOf(select), daoCorrupt);
        const QString says = errorDescriptionOf(select);
        EXPECT_TRUE(says.contains(c.says) && says.contains(u"damaged.mdb")) << says.toStdString();
        // The other table is whole and is read, where the definitions let the file be opened.
        if (!db.isNull()) {
            EXPECT_EQ(sampleRows(db, QStringLiteral("SELECT * FROM tblSample")).size(), 3);
            db.Close();
        }
        EXPECT_EQ(readBytes("damaged.mdb"), c.bytes);
    }

    // Cut at page boundaries and within a page: the catalog or a table is short of its pages.
    for (const int size : {6 * 1024, 16 * 1024, int(whole.size()) - 2048, int(whole.size()) - 100}) {
        SCOPED_TRACE(size);
        writeBytes("cut.mdb", whole.left(size));
        const auto open = [&] {
            Database db = DBEngine::Workspaces(0).OpenDatabase(QStringLiteral(".\\cut.mdb"));
            for (const QString &table : db.TableNames())
                db.OpenRecordset(QStringLiteral("SELECT * FROM ") + table);
        };
        EXPECT_EQ(errorOf(open), daoCorrupt) << errorDescriptionOf(open).toStdString();
        EXPECT_EQ(readBytes("cut.mdb"), whole.left(size));
    }
}

// The key's index holds the number each row was written under. A row whose key of digits no
// longer agrees with its entry (a digit changed, in a row of its page or one reached through its
// pointer) refuses the file naming the row and the column, where the index is walked whole (its
// levels, its leaves from first to last) and most keys agree with it. An index whose keys are laid
// out otherwise than this reader knows (another engine's sort order: no key agrees) is not asked,
// and the file is read as its rows stand; so is a file whose index the engine never wrote.
TEST_F(JetTest, TheKeysIndexTellsARowWhoseNumberChangedWhereItIsReadAsTheEngineWroteIt)
{
    JetTable kanja;
    kanja.name = QStringLiteral("tblKanja");
    kanja.columns = {{QStringLiteral("KanjaNo"), JetType::Text, 10}, {QStringLiteral("KanjaName"), JetType::Text, 20}};
    kanja.primaryKey = {QStringLiteral("KanjaNo")};
    // Few entries a page: leaves under pages above them under one more, as a large table has them.
    kanja.indexEntriesPerPage = 8;
    for (int n = 1; n <= 400; ++n) {
        // Every seventh number begins with a letter.
        const QString number = n % 7 == 0 ? QStringLiteral("K%1").arg(n, 9, 10, QLatin1Char('0'))
                                          : QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
        kanja.rows.push_back({number, QStringLiteral("入院患者さん%1").arg(n)});
        kanja.kinds.push_back(n % 50 == 0 ? JetRow::Moved : n % 70 == 0 ? JetRow::Deleted : JetRow::Live);
    }
    const QByteArray whole = jet3Database({kanja});
    // The index's pages: of more than one leaf, under a page above them.
    std::vector<int> indexPages;
    int leaves = 0;
    for (int p = 1; (p + 1) * 2048 <= whole.size(); ++p) {
        const uchar kind = uchar(whole[p * 2048]);
        if (kind == 0x03 || kind == 0x04)
            indexPages.push_back(p);
        leaves += kind == 0x04;
        // Its entries' pages and rows stand below the bytes of the digits, which the copy laid out
        // otherwise moves.
        if (kind == 0x01)
            ASSERT_LT(uchar(whole[p * 2048 + 8]), 0x56);
    }
    ASSERT_LT(whole.size() / 2048, 0x56);
    ASSERT_GT(leaves, 1);
    // Three levels: more than one page above the leaves, each marked as the engine marks them.
    ASSERT_GT(indexPages.size(), size_t(leaves) + 1);
    for (const int p : indexPages)
        EXPECT_EQ(uchar(whole[p * 2048 + platform::jet::index::NodeMark]),
                  whole[p * 2048] == 0x03 ? platform::jet::index::NodeMarkOfNode : platform::jet::index::NodeMarkOfLeaf);
    const auto renumbered = [](QByteArray b, const QByteArray &from, const QByteArray &to) {
        const qsizetype at = b.indexOf(from);
        EXPECT_GE(at, 0);
        EXPECT_EQ(b.indexOf(from, at + 1), -1);
        return b.replace(at, from.size(), to);
    };
    QByteArray otherwise = whole;
    for (const int p : indexPages)
        for (int at = p * 2048 + 0xF8; at < (p + 1) * 2048; ++at)
            if (uchar(otherwise[at]) >= 0x56 && uchar(otherwise[at]) <= 0x5F)
                otherwise[at] = char(uchar(otherwise[at]) + 0x20);
    // The definition naming no index page: its first page (the top one, written last) made 0.
    const int root = indexPages.back();
    ASSERT_EQ(whole[root * 2048], 0x03);
    QByteArray named(4, '\0');
    for (int i = 0; i < 4; ++i)
        named += char((root >> (8 * i)) & 0xFF);
    QByteArray unwritten = whole;
    const qsizetype rootAt = unwritten.indexOf(named, 3 * 2048);
    ASSERT_TRUE(rootAt > 3 * 2048 && rootAt < 4 * 2048);
    unwritten.replace(rootAt + 4, 4, QByteArray(4, '\0'));
    struct Case {
        const char *what;
        QByteArray bytes;
        QString says; // empty: read whole, the row as it stands
    };
    const QString differs = QStringLiteral("の列 KanjaNo の値が、キーのインデックスがその行に記録している値と違います。");
    const Case cases[] = {
        {"a digit of a row changed onto a number none holds", renumbered(whole, "0000000123", "0000000923"), differs},
        {"a digit of a moved row changed", renumbered(whole, "0000000150", "0000000950"), differs},
        {"a digit of the last row changed", renumbered(whole, "0000000400", "0000000409"), differs},
        {"a letter of a row changed", renumbered(whole, "K000000147", "C000000147"), differs},
        {"a digit of a number with a letter changed", renumbered(whole, "K000000147", "K000000347"), differs},
        {"the index laid out otherwise", renumbered(otherwise, "0000000123", "0000000923"), {}},
        {"no index written", renumbered(unwritten, "0000000123", "0000000923"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes("indexed.mdb", c.bytes);
        Database db = DBEngine::Workspaces(0).OpenDatabase(QStringLiteral(".\\indexed.mdb"));
        QStringList rows;
        const auto select = [&] {
            for (Recordset rs = db.OpenRecordset(QStringLiteral("SELECT KanjaNo FROM tblKanja")); !rs.Eof(); rs.MoveNext())
                rows << rs.Fields(QStringLiteral("KanjaNo")).toString();
        };
        if (c.says.isEmpty()) {
            select();
            EXPECT_EQ(rows.size(), 400 - 400 / 70 + 400 / 350);
            EXPECT_TRUE(rows.contains(u"0000000923"));
            EXPECT_TRUE(rows.contains(u"K000000147"));
        } else {
            EXPECT_EQ(errorOf(select), daoCorrupt);
            EXPECT_TRUE(errorDescriptionOf(select).contains(c.says) && errorDescriptionOf(select).contains(u"indexed.mdb"))
                << errorDescriptionOf(select).toStdString();
        }
        db.Close();
        EXPECT_EQ(readBytes("indexed.mdb"), c.bytes);
    }
}

// The public sample of the engine, read where it lies: the primary-key index of every table is
// walked whole by this reader (pages above the leaves included), each entry stands for one row,
// and the keys it holds (texts of letters, numbers, keys of two numbers) are those of the rows as
// the command-line tools of mdbtools read them. (Its texts are of a Western code page, which the
// database layer, reading code page 932, rightly refuses.)
TEST_F(JetTest, ThePublicSamplesIndexesAreWalkedWholeAndHoldTheRowsKeys)
{
    const QString file = jetSampleFile();
    if (file.isEmpty())
        GTEST_SKIP() << "the shared folder with the engine's sample file is not beside the repository";
    const auto sampleBytes = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = sampleBytes();
    int tables = 0, keys = 0, texts = 0, nodes = 0;
    for (int p = 0; (p + 1) * jet::PageSize <= before.size(); ++p)
        if (uchar(before[p * jet::PageSize]) == jet::IndexNodePage) {
            ++nodes;
            EXPECT_EQ(uchar(before[p * jet::PageSize + jet::index::NodeMark]), jet::index::NodeMarkOfNode);
        }
    for (const jet::IndexedTable &t : jet::primaryKeyIndexes(file)) {
        if (t.keyColumns.isEmpty())
            continue;
        SCOPED_TRACE(t.name.toStdString());
        ++tables;
        ASSERT_TRUE(t.entries.has_value()) << "index not walked whole";
        std::vector<QStringList> held, rows;
        for (const jet::IndexedRow &e : *t.entries)
            held.push_back(e.key);
        for (QStringList key : toolKeys(file, t.name, t.keyColumns)) {
            for (QString &v : key)
                v = v.toUpper().remove(u' ');
            rows.push_back(key);
        }
        std::sort(held.begin(), held.end());
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(held, rows);
        keys += int(held.size());
        for (const QStringList &k : held)
            texts += std::any_of(k.begin(), k.end(), [](const QString &v) { return std::any_of(v.begin(), v.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; }); });
    }
    std::printf("sample: %d tables' primary keys, %d entries (%d with letters), %d pages above the leaves\n", tables, keys, texts,
                nodes);
    EXPECT_GE(tables, 8);
    EXPECT_GT(texts, 0);
    EXPECT_GT(nodes, 0);
    EXPECT_EQ(sampleBytes(), before);
}

// A value that is none of its column's type refuses its table (3049), naming the file, the table,
// the row (its page and place) and the column, however the rest of the row stands: a text that is
// no text of code page 932, a date outside the years 100 to 9999 the engine stores, a floating-point
// number that is none. Values at the edges of what the engine stores are taken as they stand: the
// first day of year 100 at any hour, the last second of 9999, the largest and smallest numbers.
TEST_F(JetTest, AValueNoneOfItsColumnsTypeRefusesItsTableNamingTheRowAndColumn)
{
    const auto at = [](int year, int month, int day, QTime time = QTime(0, 0)) { return QDateTime(QDate(year, month, day), time); };
    const double nan = std::numeric_limits<double>::quiet_NaN(), endless = std::numeric_limits<double>::infinity();
    const QString notText = QStringLiteral("の値が、コードページ 932 の文字になっていません。");
    const QString notDate = QStringLiteral("の日付が、データベースの扱う 100 年から 9999 年の外です。");
    const QString notNumber = QStringLiteral("の値が数値ではありません。");
    struct Case {
        const char *what;
        const char *column;
        QVariant value;
        QString refusal;  // empty: taken as it stands
        QDateTime readAs; // a date given as the engine's value: what it reads as
    };
    const Case cases[] = {
        {"a lead byte at the end", "Name", QByteArray("\x88\xa2\x82"), notText},
        {"a lead byte before a letter", "Name", QByteArray("\x82" "A"), notText},
        {"a trail byte of no character", "Name", QByteArray("\x81\x7f"), notText},
        {"the last second before year 100", "Stamp", at(99, 12, 31, QTime(23, 59, 59)), notDate},
        {"the first day of year 10000", "Stamp", at(10000, 1, 1), notDate},
        {"a date of no number", "Stamp", nan, notDate},
        {"a date endless days ago", "Stamp", -endless, notDate},
        {"a date far beyond the engine's", "Stamp", 1e300, notDate},
        {"no number", "Ratio", nan, notNumber},
        {"endless", "Ratio", endless, notNumber},
        {"endless below", "Ratio", -endless, notNumber},
        {"the first day of year 100 at midnight", "Stamp", at(100, 1, 1), {}},
        {"the first day of year 100 a second later", "Stamp", at(100, 1, 1, QTime(0, 0, 1)), {}},
        {"the first day of year 100 at noon", "Stamp", at(100, 1, 1, QTime(12, 0)), {}},
        {"the first day of year 100 at its last second", "Stamp", at(100, 1, 1, QTime(23, 59, 59)), {}},
        {"the last second of 9999", "Stamp", at(9999, 12, 31, QTime(23, 59, 59)), {}},
        // A time of day that rounds to midnight is the next day's, before 1899 as after it.
        {"the first day of year 100 a tenth of a second before its end", "Stamp", -(657434.0 + 86399.9 / 86400.0), {},
         at(100, 1, 2)},
        {"a day of 1850 a tenth of a second before its end", "Stamp", -(18000.0 + 86399.9 / 86400.0), {}, at(1850, 9, 19)},
        {"the largest number", "Ratio", std::numeric_limits<double>::max(), {}},
        {"the lowest number", "Ratio", std::numeric_limits<double>::lowest(), {}},
        {"the smallest number", "Ratio", std::numeric_limits<double>::denorm_min(), {}},
        {"half-width kana and the vendor characters", "Name", QStringLiteral("ｱｲｳ") + extensions.left(8), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        JetTable t;
        t.name = QStringLiteral("tblValues");
        t.columns = {{QStringLiteral("No"), JetType::Text, 10},
                     {QStringLiteral("Name"), JetType::Text, 20},
                     {QStringLiteral("Stamp"), JetType::DateTime},
                     {QStringLiteral("Ratio"), JetType::Double}};
        t.primaryKey = {QStringLiteral("No")};
        t.rows = {{QStringLiteral("1"), QStringLiteral("阿部"), noon, 2.5}, {QStringLiteral("2"), QStringLiteral("伊藤"), leapDay, 0.5}};
        const int column = c.column == std::string("Name") ? 1 : c.column == std::string("Stamp") ? 2 : 3;
        t.rows[1][column] = c.value;
        const QByteArray file = jet3Database({t});
        writeBytes("values.mdb", file);
        Database db;
        QStringList read;
        const auto select = [&] {
            db = DBEngine::Workspaces(0).OpenDatabase(QStringLiteral(".\\values.mdb"));
            read.clear();
            Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM tblValues ORDER BY No"));
            for (; !rs.Eof(); rs.MoveNext()) {
                const QVariant v = rs.Fields(QString::fromLatin1(c.column));
                read << (v.typeId() == QMetaType::QDateTime ? daoDateText(v.toDateTime()) : v.toString());
            }
        };
        const int error = errorOf(select);
        if (c.refusal.isEmpty()) {
            ASSERT_EQ(error, 0) << errorDescriptionOf(select).toStdString();
            const QString expected = c.readAs.isValid()                         ? daoDateText(c.readAs)
                                     : c.value.typeId() == QMetaType::QDateTime ? daoDateText(c.value.toDateTime())
                                     : c.value.typeId() == QMetaType::Double  ? QVariant(c.value.toDouble()).toString()
                                                                              : c.value.toString();
            EXPECT_EQ(read.value(1), expected);
        } else {
            EXPECT_EQ(error, daoCorrupt);
            const QString says = errorDescriptionOf(select);
            EXPECT_TRUE(says.contains(u"values.mdb' のテーブル tblValues の行（ページ ") &&
                        says.contains(QStringLiteral(" の 2 行目）の列 ") + QLatin1String(c.column) + u' ' + c.refusal))
                << says.toStdString();
        }
        if (!db.isNull())
            db.Close();
        EXPECT_EQ(readBytes("values.mdb"), file);
    }
}
