/*
 * Exercises the readers of the master lists (departments, rooms, blood groups, numbered comments)
 * and the lookups that work on them. Each test writes its files, calls a reader that answers True
 * or False, and then inspects the global tables the reader fills: colKa, colByoshitsu, colComX and
 * BloodGroupTable. Message boxes are scripted, so an expected box has to be queued in boxes before
 * the reader runs. The tables and ProgramVersion are shared by all tests, which is why the fixture
 * resets them first and loops that read several files reset them again between rounds.
 */
#include "support/damaged_text.h"
#include "support/fixture.h"

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LBloodGroup.h"
#include "datastore/LByoshitsu.h"
#include "datastore/LComX.h"
#include "datastore/LKa.h"
#include "datastore/LMasterFile.h"
#include "platform/files/codepage.h"
#include "platform/files/textfile.h"

#include <QFileInfo>

using namespace soltena;
using platform::False;
using platform::True;

namespace {

// The number has to equal the ProgramVersion set in SetUp, or the readers refuse the file. Tests
// put this line at the start, in the middle or at the end of a file, since its place does not
// matter to a reader.
const QString Version = QStringLiteral(";fixVersion=2.1.5");
const QString Title = QStringLiteral("ソルテナ　メッセージ");
const QString ErrorTitle = QStringLiteral("ソルテナ　エラーメッセージ");

// The argument is inserted as it stands, so the caller passes whatever the box should show after
// ファイル名＝; the version test passes the kind of file together with its path in full-width brackets.
QString missingVersion(const QString &kind)
{
    return QStringLiteral("（警告）バージョン情報が存在しません。\r\n　　ファイル名＝ ") + kind + QStringLiteral("\r\n処理を中断します。");
}
QString wrongVersion(const QString &kind)
{
    return QStringLiteral("（警告）不適切なバージョンのファイルを使用しています。\r\n　　ファイル名＝ ") + kind +
           QStringLiteral("\r\n処理を中断します。");
}

// Brings the shared state to a known start: default parameters, box titles, a program version
// matching the Version line, and emptied tables. A test that reads a second file into the same
// table has to call that table's Init itself.
class MasterFileTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the steps after it overwrite global settings that
        // its own set-up could otherwise replace.
        SoltenaTest::SetUp();
        Parameter_Default_Set();
        MessageTitle_Init();
        ProgramVersion = QStringLiteral("2.1.5");
        // Entries left by an earlier test would change counts, and a room number already in the
        // list would be refused as a duplicate, so all four tables start out empty.
        LBloodGroup_Init();
        LKa_Init();
        LByoshitsu_Init();
        LComX_Init();
    }

    // Flattens the comment list into "key=text" strings in list order, so that one comparison
    // checks the numbering, the order and the trimmed text together.
    QStringList comments() const
    {
        QStringList list;
        for (const auto &item : colComX)
            list << item.first + QStringLiteral("=") + item.second->ComXTxt;
        return list;
    }
};

} // namespace

// Eight lines give five entries: the comment, the blank line and the version line make none and do
// not end the reading. Fields are taken from the left and trimmed, and those a line lacks stay
// empty or 0, so "01/内科/103" becomes a room with 0 beds and active mark 0.
TEST_F(MasterFileTest, RoomLinesFillTheirFieldsFromTheLeft)
{
    writeText("LByoshitsu.txt", {QStringLiteral("; 病室マスタ"), QStringLiteral("  01/内科/101/4/1  "), QString(),
                                 QStringLiteral("01 / 内科 / 102 / 4"), Version, QStringLiteral("01/内科/103"),
                                 QStringLiteral("02/外科/201/2/1/余分"), QStringLiteral("\t;タブの後は注釈ではない")});
    EXPECT_EQ(LByoshitsu_Read(), True);
    ASSERT_EQ(colByoshitsu.Count(), 5);
    struct Row {
        const char16_t *key, *code, *name, *room;
        int beds, active;
    } const rows[] = {
        {u"101", u"01", u"内科", u"101", 4, 1},
        {u"102", u"01", u"内科", u"102", 4, 0},
        {u"103", u"01", u"内科", u"103", 0, 0},
        {u"201", u"02", u"外科", u"201", 2, 1}, // "1/余分" reads as 1
        {u"", u"\t;タブの後は注釈ではない", u"", u"", 0, 0}, // TABs are not trimmed: no comment
    };
    // The collection counts from 1, so i is raised before its first use. The expected rows stand
    // in file order, which the collection has to keep, and the key of an entry is its room number.
    int i = 0;
    for (const Row &r : rows) {
        ++i;
        SCOPED_TRACE(i);
        EXPECT_EQ(colByoshitsu.keyAt(i), QString::fromUtf16(r.key));
        const auto e = colByoshitsu.Item(i);
        EXPECT_EQ(e->BumonCode, QString::fromUtf16(r.code));
        EXPECT_EQ(e->BumonName, QString::fromUtf16(r.name));
        EXPECT_EQ(e->HeyaNo, QString::fromUtf16(r.room));
        EXPECT_EQ(e->BedSu, r.beds);
        EXPECT_EQ(e->ActiveF, r.active);
    }
}

TEST_F(MasterFileTest, DepartmentsKeepTheirActiveMarkAndBloodGroupsFillEightEntries)
{
    // The third field runs to the end of the line: "1/x" is read as the number 1, just as the room
    // line with a surplus field is. A line without that field, such as "20/内科", gets the active
    // mark 0.
    writeText("LKa.txt", {Version, QStringLiteral("10/外科/1/x"), QStringLiteral("20/内科"), QStringLiteral("30/眼科/0")});
    EXPECT_EQ(LKa_Read(), True);
    ASSERT_EQ(colKa.Count(), 3);
    EXPECT_EQ(colKa.Item(QStringLiteral("10"))->ActiveF, 1);
    EXPECT_EQ(colKa.Item(QStringLiteral("20"))->ActiveF, 0);
    EXPECT_EQ(colKa.Item(QStringLiteral("30"))->KaName, QStringLiteral("眼科"));

    // A line with an empty name takes no entry, so the second line lands in entry 1. Its values
    // are cut to the width of their fields: six full-width characters to five, "ABC" to "AB" and
    // "+-" to "+".
    QStringList blood{QStringLiteral("/A/+"), QStringLiteral("ＡＢＣＤＥＦ/ABC/+-")};
    // arg replaces both %1 marks, so i = 2 gives "型2 / A2 / -". As the line before the loop fills
    // entry 1, 型2 to 型8 fill the entries of the same number and 型9 finds no room.
    for (int i = 2; i <= 9; ++i)
        blood << QStringLiteral("型%1 / A%1 / -").arg(i);
    // The version comes after the table is already full, so the reader has to go on to the end of
    // the file instead of stopping at the eighth entry.
    blood << Version;
    writeText("LBloodGroup.txt", blood);
    // A leftover value in the last entry shows that reading really replaces it: 型8 is expected
    // there afterwards.
    BloodGroupTable[8].BloodGroupName = QStringLiteral("残り");
    EXPECT_EQ(LBloodGroup_Read(), True);
    EXPECT_EQ(BloodGroupTable[1].BloodGroupName, QStringLiteral("ＡＢＣＤＥ"));
    EXPECT_EQ(BloodGroupTable[1].ABO, QStringLiteral("AB"));
    EXPECT_EQ(BloodGroupTable[1].RH, QStringLiteral("+"));
    EXPECT_EQ(BloodGroupTable[2].BloodGroupName, QStringLiteral("型2"));
    EXPECT_EQ(BloodGroupTable[8].BloodGroupName, QStringLiteral("型8"));
    EXPECT_EQ(BloodGroupTable[8].ABO, QStringLiteral("A8"));
    EXPECT_EQ(BloodGroupTable[8].RH, QStringLiteral("-"));
}

TEST_F(MasterFileTest, CommentFilesNumberTheirTrimmedLines)
{
    writeText("LShikibetsu.txt", {QString(), Version, QStringLiteral("朝食後"), QStringLiteral("  夕食後  ")});
    EXPECT_EQ(LComX_Read(0), True);
    EXPECT_EQ(comments(), (QStringList{QStringLiteral("1=朝食後"), QStringLiteral("2=夕食後")}));

    // The main window empties the list after each file; the next file numbers from 1 again.
    LComX_Init();
    // The version line may have blanks around its equals sign, and the next file shows a tab after
    // the semicolon. Both still have to be recognised, or the read would end in the
    // missing-version box.
    writeText("LComH.txt", {QStringLiteral("; 注釈"), QStringLiteral("就寝前"), QStringLiteral(";fixVersion = 2.1.5")});
    EXPECT_EQ(LComX_Read(8), True);
    EXPECT_EQ(comments(), QStringList{QStringLiteral("1=就寝前")});

    // A version line and nothing else is a valid, empty file.
    LComX_Init();
    writeText("LComC.txt", {QStringLiteral(";\tfixVersion =  2.1.5")});
    EXPECT_EQ(LComX_Read(3), True);
    EXPECT_EQ(colComX.Count(), 0);
}

// A master file in UTF-8 reads as garbage in every list and on plates, or as bytes no line can be
// read from: it is refused in one box naming what it is and its whole path, never asked about.
TEST_F(MasterFileTest, AFileInAnotherEncodingIsRefusedBeforeItIsUsed)
{
    // The version line is plain ASCII and reads the same in CP932 and UTF-8, so it cannot give the
    // encoding away; only the bytes of the Japanese text or a leading byte order mark can.
    const QByteArray utf8 = ";fixVersion=2.1.5\r\n" + QStringLiteral("10/内科/1\r\n").toUtf8();
    struct Case {
        const char *file, *kind;
        std::function<int16_t()> read;
        std::function<int()> count;
    };
    for (const Case &c : {Case{"LKa.txt", "診療科ファイル", [] { return LKa_Read(); }, [] { return colKa.Count(); }},
                          Case{"LComA.txt", "コメントＡファイル", [] { return LComX_Read(1); }, [] { return colComX.Count(); }}}) {
        // Both forms are tried because the box names them differently. Without the mark the file
        // begins with a semicolon, so testing for the leading EF byte is enough to choose the
        // expected wording.
        for (const QByteArray &bytes : {utf8, "\xEF\xBB\xBF" + utf8}) {
            SCOPED_TRACE(c.file);
            writeBytes(QString::fromLatin1(c.file), bytes);
            LKa_Init();
            LComX_Init();
            boxes.expect(QStringLiteral("「") + QString::fromUtf8(c.kind) + QStringLiteral("」は、シフトJIS（CP932）ではなく、") +
                             (bytes.startsWith("\xEF") ? QStringLiteral("UTF-8（BOM付き）") : QStringLiteral("UTF-8")) +
                             QStringLiteral("で書かれています。\r\nしたがって、このファイルは読み込めません。\r\n\r\n"
                                            "    ファイル名＝ ") +
                             path(QString::fromLatin1(c.file)),
                         platform::vbOK, ErrorTitle, platform::vbOKOnly | platform::vbExclamation);
            EXPECT_EQ(c.read(), False);
            boxes.verifyAllShown();
            // The version line before the foreign text is valid, so a zero count shows that no
            // entry was made before the file was refused.
            EXPECT_EQ(c.count(), 0);
            EXPECT_FALSE(platform::IsFileOpen(FileNoLKa));
        }
    }
}

// Bytes and characters no text may hold, and a last character the file's end cut in two, refuse a
// master file at once in one box naming the file, the line and what was found: never a Retry that
// meets them again, never an entry with a stand-in.
TEST_F(MasterFileTest, TextNoFileMayHoldRefusesTheFileInOneBox)
{
    const QByteArray version = Version.toLatin1() + "\r\n";
    struct Reader {
        const char *file;
        QByteArray before, after; // the damaged text stands between them, on line 3
        int32_t fileNo;
        std::function<int16_t()> read;
    };
    const Reader readers[] = {
        {"LKa.txt", platform::toCP932(QStringLiteral("1/内科/1\r\n2/")), "/1", FileNoLKa, [] { return LKa_Read(); }},
        {"LComA.txt", platform::toCP932(QStringLiteral("要観察\r\n")), "", FileNoLShikibetsu + 1, [] { return LComX_Read(1); }},
    };
    for (const Reader &r : readers) {
        const QString file = QFileInfo(path(QString::fromLatin1(r.file))).absoluteFilePath();
        for (const testing_support::DamagedText &d : testing_support::damagedTexts()) {
            SCOPED_TRACE(std::string(r.file) + ": " + d.what);
            LKa_Init();
            LComX_Init();
            // The line end after the damaged text matters: without it the line could also be
            // refused as cut short, and the box would no longer be the one for the damage itself.
            writeBytes(QString::fromLatin1(r.file), version + r.before + d.bytes + r.after + "\r\n");
            boxes.expect(testing_support::damagedTextBox(d, 3, file), platform::vbOK, ErrorTitle,
                         platform::vbOKOnly | platform::vbExclamation);
            EXPECT_EQ(r.read(), False);
            boxes.verifyAllShown();
            EXPECT_FALSE(platform::IsFileOpen(r.fileNo));
        }
        SCOPED_TRACE(std::string(r.file) + ": cut inside its last character");
        LKa_Init();
        LComX_Init();
        // In CP932 外科 is the four bytes 8A 4F 89 C8. Keeping three leaves 外 whole and only the
        // lead byte of 科, which is why the expected box reports 89.
        writeBytes(QString::fromLatin1(r.file), version + r.before + platform::toCP932(QStringLiteral("外科")).left(3));
        boxes.expect(testing_support::cutCharacterBox(3, QStringLiteral("89"), file), platform::vbOK, ErrorTitle,
                     platform::vbOKOnly | platform::vbExclamation);
        EXPECT_EQ(r.read(), False);
        boxes.verifyAllShown();
        EXPECT_FALSE(platform::IsFileOpen(r.fileNo));
    }
}

// A last line without its line end is read when it reaches every field of its entry, the last not
// empty; one that does not was cut short and refuses the file in one box (OK only) naming the file by
// its whole path, the line and what it holds: no entry is made of what is left. Each reader, each
// field a cut can end before.
TEST_F(MasterFileTest, ALastLineWithoutItsEndIsReadWhenWholeAndRefusedWhenItLacksAField)
{
    struct Reader {
        const char *file, *kind;
        QString whole; // the last data line, whole
        std::function<int16_t()> read;
        // Called only after a successful read, because it takes the last entry of the table
        // without asking whether there is one.
        std::function<QString()> last; // the entry the last line made, as "field|field|…"
    };
    const Reader readers[] = {
        {"LKa.txt", "診療科ファイル", QStringLiteral("16/麻酔科/1"), [] { return LKa_Read(); },
         [] {
             const LclsKa &e = *colKa.Item(colKa.Count());
             return e.KaCode + u'|' + e.KaName + u'|' + QString::number(e.ActiveF);
         }},
        {"LByoshitsu.txt", "病室ファイル", QStringLiteral("0701/旧２階/701/4/1"), [] { return LByoshitsu_Read(); },
         [] {
             const LclsByoshitsu &e = *colByoshitsu.Item(colByoshitsu.Count());
             return e.BumonCode + u'|' + e.BumonName + u'|' + e.HeyaNo + u'|' + QString::number(e.BedSu) + u'|' +
                    QString::number(e.ActiveF);
         }},
        {"LBloodGroup.txt", "血液型ファイル", QStringLiteral("AB(-)/AB/-"), [] { return LBloodGroup_Read(); },
         [] {
             // Entry 2, because the valid line written ahead of the tested one fills entry 1.
             const BloodGroupEntry &e = BloodGroupTable[2];
             return e.BloodGroupName + u'|' + e.ABO + u'|' + e.RH;
         }},
        {"LComA.txt", "コメントＡファイル", QStringLiteral("食後"), [] { return LComX_Read(1); },
         [] { return colComX.Item(colComX.Count())->ComXTxt; }},
    };
    for (const Reader &r : readers) {
        const QString file = QFileInfo(path(QString::fromLatin1(r.file))).absoluteFilePath();
        const QString first = QString::fromLatin1(r.file) == u"LComA.txt" ? QStringLiteral("要観察")
                              : QString::fromLatin1(r.file) == u"LBloodGroup.txt" ? QStringLiteral("A(+)/A/+")
                              : QString::fromLatin1(r.file) == u"LKa.txt"         ? QStringLiteral("01/内科/1")
                                                                                  : QStringLiteral("0301/３階東/301/1/1");
        // Every cut at a field's end, and the whole line (with and without trailing blanks).
        QStringList cuts;
        // Each slash gives two cuts, one before it and one after it: "16/麻酔科/1" yields "16",
        // "16/", "16/麻酔科" and "16/麻酔科/". The cut after a slash leaves its next field present but
        // empty, which has to be refused too. A comment line has no slash and therefore no cuts.
        for (qsizetype at = r.whole.indexOf(u'/'); at >= 0; at = r.whole.indexOf(u'/', at + 1))
            cuts << r.whole.left(at) << r.whole.left(at + 1);
        for (const QString &text : cuts + QStringList{r.whole, r.whole + QStringLiteral("  ")}) {
            SCOPED_TRACE(std::string(r.file) + ": " + text.toStdString());
            // All four tables are emptied for each text, so that the last entry looked at below
            // comes from this round, and the line repeated in each file is not taken for a
            // duplicate room.
            LBloodGroup_Init();
            LKa_Init();
            LByoshitsu_Init();
            LComX_Init();
            writeBytes(QString::fromLatin1(r.file), platform::toCP932(Version + QStringLiteral("\r\n") + first + QStringLiteral("\r\n") + text));
            // Trailing blanks do not make a line incomplete, so the comparison is made on the
            // trimmed text; the box quotes the trimmed text as well.
            const bool whole = text.trimmed() == r.whole;
            if (!whole)
                boxes.expect(QStringLiteral("「") + QString::fromUtf8(r.kind) + QStringLiteral("」の最後の行に、項目が足りません。\r\n"
                                                                                    "    ファイル= ") +
                                 file + QStringLiteral("    3行目    「") + text.trimmed() +
                                 QStringLiteral("」\r\n    （最後の行に行末がありません。途中で切れているおそれがあります。）\r\n"
                                                "したがって、このファイルは読み込めません。"),
                             platform::vbOK, ErrorTitle, platform::vbOKOnly | platform::vbExclamation);
            EXPECT_EQ(r.read(), whole ? True : False);
            boxes.verifyAllShown();
            // A copy of the whole line is changed, as replace works in place and the table of
            // readers is const. "16/麻酔科/1" has to come back as "16|麻酔科|1", which also checks the
            // numbers, since they are written out again from their fields.
            if (whole)
                EXPECT_EQ(r.last(), QString(r.whole).replace(u'/', u'|'));
            EXPECT_FALSE(platform::IsFileOpen(FileNoLKa));
            EXPECT_FALSE(platform::IsFileOpen(FileNoLByoshitsu));
        }
    }
}

// The version line is looked for through the whole file, and its key has to match in upper and
// lower case. A wrong version ends the reading at once, while a missing one is only known at the
// end of the file. Entries read before the refusal stay in the list, so a caller must go by the
// return value and not by the count.
TEST_F(MasterFileTest, VersionLineDecidesWhetherTheFileIsUsed)
{
    struct Case {
        const char *name;
        QStringList lines;
        bool ok;
        bool wrong;   // the wrong-version warning
        bool missing; // the missing-version warning
        // Counted even when the file is refused: in "wrong after data" the line "a" is already in
        // the list when the version 2.1.6 is met, and "b" is never reached, which gives 1.
        int entries;  // comments read
    } const cases[] = {
        {"matching", {Version, QStringLiteral("a")}, true, false, false, 1},
        {"after the data", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("  ;fixVersion=2.1.5  ")}, true, false, false, 2},
        {"other version", {QStringLiteral(";fixVersion=2.1.4")}, false, true, false, 0},
        {"wrong after data", {QStringLiteral("a"), QStringLiteral(";fixVersion=2.1.6"), QStringLiteral("b")}, false, true, false, 1},
        {"none", {QStringLiteral("a"), QStringLiteral(";version=2.1.5")}, false, false, true, 1},
        {"key in lower case", {QStringLiteral(";fixversion=2.1.5")}, false, false, true, 0},
        {"empty file", {}, false, false, true, 0},
    };
    // What the file is, and which file it is.
    const QString commentE = QStringLiteral("コメントＥファイル（") + path(QStringLiteral("LComE.txt")) + QStringLiteral("）");
    // A case with neither warning queues no box, so the matching files have to be read without
    // showing one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LComX_Init();
        writeText("LComE.txt", c.lines);
        if (c.wrong)
            boxes.expect(wrongVersion(commentE), platform::vbOK, Title, platform::vbInformation);
        if (c.missing)
            boxes.expect(missingVersion(commentE), platform::vbOK, Title, platform::vbInformation);
        EXPECT_EQ(LComX_Read(5), c.ok ? True : False);
        EXPECT_EQ(colComX.Count(), c.entries);
        EXPECT_FALSE(platform::IsFileOpen(FileNoLShikibetsu + 5)); // closed on every way out
        boxes.verifyAllShown();
    }
}

TEST_F(MasterFileTest, FailuresShowTheFileBoxAndCancelEndsOrReturnsFalse)
{
    // A missing file: Retry after it was put back reads it.
    const QString missing = QStringLiteral("(ﾌｧｲﾙNo= 151  ｴﾗｰｺｰﾄﾞ= 53)");
    // Two boxes are queued because the file is still missing at the first Retry. Error 53 is the
    // Basic runtime's "File not found", and 151 is the file number LKa_Read opens with.
    boxes.expectContaining(missing, platform::vbRetry, ErrorTitle);
    boxes.expectContaining(missing, platform::vbRetry, ErrorTitle);
    int shown = 0;
    // The file is written while the second box is being answered, before its Retry returns to the
    // reader. The next attempt therefore finds it, and the read succeeds without a third box.
    platform::setBoxResponder([&](const platform::BoxCall &call) {
        if (++shown == 2)
            writeText("LKa.txt", {Version, QStringLiteral("1/内科/1")});
        return boxes.respond(call);
    });
    EXPECT_EQ(LKa_Read(), True);
    EXPECT_EQ(colKa.Count(), 1);
    // The responder above holds the local counter by reference, so it is replaced by one that
    // needs only the fixture before the test goes on.
    platform::setBoxResponder([this](const platform::BoxCall &call) { return boxes.respond(call); });

    // Cancel in any reader refuses the file; ending is the caller's, through its shut-down.
    boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 150  ｴﾗｰｺｰﾄﾞ= 53)"), platform::vbCancel, ErrorTitle);
    // The inner check is reached only if the reader comes back to its caller, so this covers both
    // the False answer and the rule that a reader does not end the program itself.
    EXPECT_EQ(expectEnd([] { EXPECT_EQ(LBloodGroup_Read(), False); }), -1);
    EXPECT_FALSE(platform::IsFileOpen(150));

    // A line no entry can take is the file's fault, which Retry cannot mend: one box of the system's
    // own names the file, the line and why, and the list is refused (a room given twice, a count past
    // 16 bits).
    struct Bad {
        const char *file;
        QByteArray bytes;
        int line;
        const char *why;
        int16_t (*read)();
    };
    const QByteArray version = Version.toLatin1() + "\r\n";
    for (const Bad &bad : {
             Bad{"LByoshitsu.txt", version + platform::toCP932(QStringLiteral("01/内科/101/4/1\r\n02/外科/ 101 /2/1\r\n")), 3,
                 "同じ番号の行が、既にあります。", LByoshitsu_Read},
             Bad{"LKa.txt", version + platform::toCP932(QStringLiteral("2/外科/40000\r\n")), 2, "数値が大きすぎます。", LKa_Read},
             Bad{"LKa.txt", version + platform::toCP932(QStringLiteral("1/内科/1\r\n2/外科/99999\r\n")), 3, "数値が大きすぎます。", LKa_Read},
         }) {
        SCOPED_TRACE(bad.bytes.toStdString());
        LKa_Init();
        LByoshitsu_Init();
        writeBytes(QString::fromLatin1(bad.file), bad.bytes);
        boxes.expect(QStringLiteral("（警告）読み込めない行があります。\r\n　　") + QString::fromUtf8(bad.why) +
                         QStringLiteral("\r\n　　ファイル名＝ ") + QFileInfo(path(QString::fromLatin1(bad.file))).absoluteFilePath() +
                         QStringLiteral("    %1行目\r\n処理を中断します。").arg(bad.line),
                     platform::vbOK, Title, platform::vbOKOnly | platform::vbInformation);
        EXPECT_EQ(expectEnd([&] { EXPECT_EQ(bad.read(), False); }), -1);
        boxes.verifyAllShown();
        EXPECT_FALSE(platform::IsFileOpen(151));
        EXPECT_FALSE(platform::IsFileOpen(152));
    }

    // The bytes of a file that is no list are no text of the code page: refused where read, the box
    // naming the file and the line.
    writeBytes(QStringLiteral("LByoshitsu.txt"), version + QByteArray("\x00\x01\xff\xfe\r\n\x89PNG\r\n\x1a\x00\x00\r\n", 17));
    boxes.expectContaining(QStringLiteral("    2行目のバイト= FF"), platform::vbCancel, ErrorTitle);
    EXPECT_EQ(expectEnd([] { EXPECT_EQ(LByoshitsu_Read(), False); }), -1);

    // A line longer than any the programs write: the box names the file it is in, and offers no
    // Retry that would read the same line again.
    writeText("LKa.txt", {Version, QString(platform::LongestTextLine + 1, u'1')});
    boxes.expectContaining(QStringLiteral("ファイル名＝ ") + QFileInfo(path(QStringLiteral("LKa.txt"))).absoluteFilePath() +
                               QStringLiteral("\r\n\r\n(ﾌｧｲﾙNo= 151  ｴﾗｰｺｰﾄﾞ= 20062)"),
                           platform::vbOK, ErrorTitle);
    EXPECT_EQ(expectEnd([] { EXPECT_EQ(LKa_Read(), False); }), -1);
    // The low four bits of the value hold the button set and the icon lies above them, so the mask
    // checks that only OK was offered, whatever icon the box had.
    EXPECT_EQ(boxes.log().back().buttons & 0xF, platform::vbOKOnly);

    // The comment reader likewise, and the file is left closed.
    boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 157  ｴﾗｰｺｰﾄﾞ= 53)"), platform::vbCancel, ErrorTitle);
    EXPECT_EQ(LComX_Read(4), False);
    EXPECT_FALSE(platform::IsFileOpen(157));
}

// An argument made of half-width digits is a code and is compared by number, so "1" finds "01";
// anything else is a name and has to match exactly. When nothing is found, the _Conv lookups give
// back the trimmed input. The _Entry lookups return the code as the file spells it, or an empty
// text.
TEST_F(MasterFileTest, LookupsTakeCodesByValueAndNamesExactly)
{
    // 外科 stands on an inactive line before an active one, so a lookup that simply took the first
    // match would return 07 instead of 08. Room names are found only on active lines.
    writeText("LByoshitsu.txt", {Version, QStringLiteral("01/内科/101/4/1"), QStringLiteral("01/内科/102/4/1"),
                                 QStringLiteral("05/休止病棟/501/2/0"), QStringLiteral("07/外科/701/2/0"),
                                 QStringLiteral("08/外科/801/2/1")});
    // リハビリ科 has an inactive line ahead of an active one, and 旧科 only an inactive one. Department
    // names prefer the active line, giving 18, but fall back to an inactive one, giving 09, which
    // the room lookups do not do.
    writeText("LKa.txt", {Version, QStringLiteral("01/内科/1"), QStringLiteral("09/旧科/0"),
                          QStringLiteral("17/リハビリ科/0"), QStringLiteral("18/リハビリ科/1")});
    ASSERT_EQ(LByoshitsu_Read(), True);
    ASSERT_EQ(LKa_Read(), True);

    using Lookup = QString (*)(QString &);
    struct Case {
        const char *name;
        Lookup lookup;
        const char16_t *arg;
        const char16_t *result;
    } const cases[] = {
        {"BumonName_Get code by value", BumonName_Get, u" 1 ", u"内科"},
        {"BumonName_Get inactive code", BumonName_Get, u"5", u"休止病棟"},
        {"BumonName_Get unknown code", BumonName_Get, u"9", u"9"},
        {"BumonName_Get unknown name", BumonName_Get, u"小児科", u""},
        {"BumonName_Get inactive name", BumonName_Get, u"休止病棟", u""},
        {"BumonName_Get empty", BumonName_Get, u"  ", u""},
        {"BumonCode_Get code unchecked", BumonCode_Get, u"99", u"99"},
        {"BumonCode_Get name", BumonCode_Get, u"内科", u"01"},
        {"BumonCode_Get first active line", BumonCode_Get, u"外科", u"08"},
        {"BumonCode_Get all lines inactive", BumonCode_Get, u"休止病棟", u""},
        {"BumonCode_Conv name not found", BumonCode_Conv, u"小児科", u"小児科"},
        {"BumonName_Conv code", BumonName_Conv, u"0008", u"外科"},
        {"BumonName_Conv name not found", BumonName_Conv, u" 小児科 ", u"小児科"},
        {"KaName_Get code", KaName_Get, u"1", u"内科"},
        {"KaName_Get unknown code", KaName_Get, u"2", u"2"},
        {"KaCode_Get inactive name", KaCode_Get, u"旧科", u"09"},
        {"KaCode_Get unknown name", KaCode_Get, u"眼科", u""},
        {"KaCode_Conv unknown name", KaCode_Conv, u"眼科", u"眼科"},
        {"KaName_Conv name", KaName_Conv, u"旧科", u"旧科"},
        {"KaName_Get full-width digits are a name", KaName_Get, u"１", u""},
        {"BumonCode_Entry code as its line holds it", BumonCode_Entry, u"5", u"05"},
        {"BumonCode_Entry first line of a code", BumonCode_Entry, u"8", u"08"},
        {"BumonCode_Entry unknown code", BumonCode_Entry, u"9", u""},
        {"BumonCode_Entry name", BumonCode_Entry, u"外科", u"08"},
        {"BumonCode_Entry inactive name", BumonCode_Entry, u"休止病棟", u""},
        {"KaCode_Entry inactive code", KaCode_Entry, u"009", u"09"},
        {"KaCode_Entry unknown code", KaCode_Entry, u"2", u""},
        {"KaCode_Entry name", KaCode_Entry, u"旧科", u"09"},
        {"KaCode_Entry name of an inactive and an active line", KaCode_Entry, u"リハビリ科", u"18"},
        {"KaCode_Conv name of an inactive and an active line", KaCode_Conv, u"リハビリ科", u"18"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The lookups take their argument by reference and trim it in place, so each case needs
        // its own modifiable copy.
        QString arg = QString::fromUtf16(c.arg);
        EXPECT_EQ(c.lookup(arg), QString::fromUtf16(c.result));
        EXPECT_EQ(arg, platform::Trim(QString::fromUtf16(c.arg))); // the caller's text comes back trimmed
    }
}

// The first argument sets the direction: 0 goes from the name to the two codes, 1 from the codes
// to the name. The texts are both input and output, and are trimmed before they are compared.
TEST_F(MasterFileTest, BloodGroupConvertsBetweenNameAndCodes)
{
    writeText("LBloodGroup.txt", {Version, QStringLiteral("A型Rh+/A/+"), QStringLiteral("A型Rh-/A/-"), QStringLiteral("AB型/AB/+")});
    ASSERT_EQ(LBloodGroup_Read(), True);

    QString name = QStringLiteral(" A型Rh- "), abo, rh;
    EXPECT_EQ(BloodGroup_Conv(0, name, abo, rh), True);
    EXPECT_EQ(name, QStringLiteral("A型Rh-"));
    EXPECT_EQ(abo, QStringLiteral("A"));
    EXPECT_EQ(rh, QStringLiteral("-"));

    // Cleared so that the name found below can only come from the conversion and not from the call
    // before it.
    name.clear();
    abo = QStringLiteral("AB ");
    rh = QStringLiteral(" +");
    EXPECT_EQ(BloodGroup_Conv(1, name, abo, rh), True);
    EXPECT_EQ(name, QStringLiteral("AB型"));

    name = QStringLiteral("O型 ");
    abo = QStringLiteral(" x");
    rh = QStringLiteral("y ");
    // When no entry matches, the answer is False and nothing is filled in, but all three texts are
    // still trimmed: "O型 ", " x" and "y " join to "O型xy".
    EXPECT_EQ(BloodGroup_Conv(0, name, abo, rh), False);
    EXPECT_EQ(name + abo + rh, QStringLiteral("O型xy"));
}
