#include "formats_fixture.h"
#include "support/damaged_text.h"
#include "platform/files/shown_name.h"
#include "support/format_generators.h"

#include <rapidcheck/gtest.h>

#include "common/LFileAccess.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "formats/LabelPrtini.h"
#include "platform/files/codepage.h"
#include "platform/files/paths.h"
#include "platform/files/textfile.h"

#include <QElapsedTimer>
#include <QFile>

#include <numeric>

using namespace soltena;
using platform::vbCancel;
using platform::vbNo;
using platform::vbOK;
using platform::vbYes;

namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// The items of the fixture files, with their print orders in P13.
const QStringList kBody = {
    "1^00^0^0^1500^2400^1200^2400^3^8^4^1^1^^^",
    "2^00^10^20^5040^2400^5040^2400^2^10^0^0^1^^^",
    s("1^01^1^ＭＳ　明朝^False^True^12^False^False^255^100^200^0^ No.^ ^2"),
    s("1^50^1^ＭＳ　明朝^False^False^9^False^False^0^0^0^0^ ^ ^1"),
    s("2^30^1^ＭＳ　明朝^False^False^9^False^False^0^0^0^1^ ^様^3"),
    "1^60^1^1^2^0^1^&H000000FF^0^0^0^1440^0^^^3",
    "2^72^1^1^2^1^0^1^&H0000FF00^0^720^720^360^^^1",
    "2^90^1^0^0^1440^720^0^0^0^0^1440^720^^.\\pic\\logo.bmp ^2",
};

QString infoBox(const QString &version)
{
    return QStringList({
               s("共通フォーマットのバージョンが異なります。"),
               s("    共通フォーマットバージョン= ") + version,
               s("    通常このままで、正常動作が可能です。"),
               QString(),
               s("このまま、共通フォーマットを「上書き保存」すれば、共通フォーマットをバージョンアップできます。"),
               s("    (その場合、バックアップは残りません）"),
               QString(),
               s("なお、システム管理の「個別フォーマット操作」の「バージョンアップ」により、"),
               s("    共通フォーマットをバックアップしながら、バージョンアップすることも可能です。"),
           })
        .join("\r\n");
}

const QString kConvertQuestion =
    s("「共通フォーマットファイル」の「ラベルサイズ」及び「隙間」に関係する用紙設定を変換しますか？\r\n"
      "　　（通常は変換することをお勧めします。）\r\n"
      "　　（変換後の用紙設定が、正しいことを確認して御使用下さい。）");
// The question about a file without its version record, naming the file by its whole path.
QString noVersionQuestion()
{
    return s("「共通フォーマットファイル」のバージョン共通フォーマットは存在しません。\r\n    ファイル名＝ ") +
           platform::shownFileName(CurrentFileLabelPrtIni) +
           s("\r\nしたがって、該当する共通フォーマットは信頼できません。\r\nプログラムの動作を継続しますか？");
}
// The question about lines not of a record's form: the file, the first such line and the record
// it begins, and how many more there are.
QString brokenQuestion(int line, const QString &record = {}, int others = 0)
{
    QStringList text{s("「共通フォーマットファイル」に、書式の正しくない行があります。"),
                     s("    ファイル= .\\SoltenaPrt.inp    ") + QString::number(line) + s("行目") +
                         (record.isEmpty() ? QString() : s("    項目= ") + record)};
    if (others > 0)
        text << s("    ほか　") + QString::number(others) + s("　行");
    text << s("したがって、該当する共通フォーマットは信頼できません。") << s("プログラムの動作を継続しますか？");
    return text.join("\r\n");
}
// The same question where the first such line is the file's last and has no line end: it may end
// inside its last value, which is named as read; the answer offered first is No.
QString unendedQuestion(int line, const QString &asRead, int others = 0)
{
    const QString lastLine = asRead.trimmed();
    QStringList text{s("「共通フォーマットファイル」に、書式の正しくない行があります。"),
                     s("    ファイル= .\\SoltenaPrt.inp    ") + QString::number(line) + s("行目    ") +
                         (lastLine.size() >= 4 && lastLine[1] == u'^' ? s("項目= ") + lastLine.left(4) + s("    ") : QString()) +
                         s("最後の値= 「") + lastLine.mid(lastLine.lastIndexOf(u'^') + 1) + s("」"),
                     s("    （最後の行に行末がありません。途中で切れているおそれがあります。）")};
    if (others > 0)
        text << s("    ほか　") + QString::number(others) + s("　行");
    text << s("したがって、該当する共通フォーマットは信頼できません。") << s("プログラムの動作を継続しますか？");
    return text.join("\r\n");
}
constexpr int kUnendedButtons = platform::vbYesNo | platform::vbExclamation | platform::vbDefaultButton2;
const QString kNormal = s("ソルテナ　メッセージ");
// The box of a line whose bytes are no text of the code page.
QString kUnreadBytes(int line, const char *bytes, const QString &file)
{
    return s("シフトJIS（CP932）の文字として読めないバイトがあります。\r\n    ") + QString::number(line) + s("行目のバイト= ") +
           s(bytes) + s("\r\nファイル名＝ ") + file + s("\r\nしたがって、このファイルは読み込めません。");
}

QStringList orderIndex()
{
    QStringList out;
    for (const auto &[key, entry] : colLabelPrtPrintOrder)
        out << key + "=" + entry->PrintValue;
    out.sort();
    return out;
}

struct Marks {
    int differ, convert, upgrade, loaded;
    bool operator==(const Marks &) const = default;
};
Marks marks() { return {LabelPrtVersionDiffer, LabelPrtSizeGapConvert, LabelPrtOrderUpgrade, CommonFormatLoaded}; }
void PrintTo(const Marks &m, std::ostream *os)
{
    *os << "{" << m.differ << ", " << m.convert << ", " << m.upgrade << ", " << m.loaded << "}";
}

} // namespace

class ReaderTest : public FormatTest {
protected:
    void SetUp() override
    {
        FormatTest::SetUp();
        LabelPrtini_Init();
        ProgramVersion = "2.1.5";
        fixParameterVersion = "2.1.5";
        CurrentFileLabelPrtIni = ".\\SoltenaPrt.inp";
        platform::setProgramName("Soltena");
    }
    void TearDown() override
    {
        platform::setProgramName({});
        FormatTest::TearDown();
    }

    // A format file: the version record (none for nullptr), then the lines; with a version, then the
    // records of every other item, so the file is whole (what they hold is what a file without them
    // leaves).
    void writeFormat(const char *version, const QStringList &lines = kBody)
    {
        QStringList all;
        if (version)
            all << QStringLiteral("0^-1^%1^").arg(version);
        writeText("SoltenaPrt.inp", all + lines + (version ? otherRecords(lines) : QStringList()));
    }

    static float paper(const char *key, const char *field) { return value(key, field).toFloat(); }
    static QString text(const char *key, const char *field) { return value(key, field).toString(); }
};

TEST_F(ReaderTest, CurrentVersionIsTakenAsItStands)
{
    writeFormat("2.1.5");
    for (int mode : {1, 0}) {
        ASSERT_TRUE(LabelPrtini_Read(mode));
        EXPECT_EQ(marks(), (Marks{0, 0, 0, 1}));
        EXPECT_EQ(paper("100", "Width"), 1500);
        EXPECT_EQ(paper("100", "WidthGap"), 1200);
        EXPECT_EQ(orderIndex(), QStringList({"101=50", "102=01", "103=60", "201=72", "202=90", "203=30"}));
        EXPECT_EQ(PrintOrderMax[1], 3);
        EXPECT_EQ(PrintOrderMax[2], 3);
    }
    // What the file says, field by field, with blanks kept only where texts are taken as they stand.
    EXPECT_EQ(text("101", "FontName"), s("ＭＳ　明朝"));
    EXPECT_TRUE(value("101", "FontBold").toBool());
    EXPECT_EQ(text("101", "ForeColor"), "255");
    EXPECT_EQ(text("101", "String1"), " No.");
    EXPECT_EQ(text("101", "String2"), " "); // the one blank an empty text is stored as, kept
    EXPECT_EQ(text("150", "String1"), " ");
    EXPECT_EQ(text("230", "String2"), s("様"));
    EXPECT_EQ(text("290", "PicturePath"), ".\\pic\\logo.bmp ");
    EXPECT_EQ(text("272", "ForeColor"), "&H0000FF00");
    EXPECT_EQ(text("272", "FillColor"), "0");
    EXPECT_EQ(paper("272", "Radius"), 360);
    EXPECT_EQ(value("200", "Color_Enabled").toInt(), 0);
    // Lines, circles and pictures the file does not name are switched off with their reset values;
    // strings keep what they had.
    EXPECT_EQ(value("190", "OutputF").toInt(), 0);
    EXPECT_EQ(paper("190", "Height1"), 1440);
    EXPECT_EQ(value("161", "OutputF").toInt(), 0);
    EXPECT_EQ(value("102", "OutputF").toInt(), 1);
    EXPECT_EQ(value("102", "FontSize").toInt(), 9);
    EXPECT_FALSE(platform::IsFileOpen(103));
}

TEST_F(ReaderTest, Version214KeepsOrdersAndTellsTheMainProgram)
{
    writeFormat("2.1.4");
    boxes.expect(infoBox("2.1.4"), vbOK, kNormal, platform::vbInformation);
    ASSERT_TRUE(LabelPrtini_Read(1));
    EXPECT_EQ(marks(), (Marks{-1, 0, 0, 1}));
    EXPECT_EQ(paper("100", "Width"), 1500);
    EXPECT_EQ(orderIndex(), QStringList({"101=50", "102=01", "103=60", "201=72", "202=90", "203=30"}));

    // No box when the parameter file is of the format file's version, nor in another program.
    fixParameterVersion = "2.1.4";
    ASSERT_TRUE(LabelPrtini_Read(1));
    fixParameterVersion = "2.1.5";
    platform::setProgramName("Admintra");
    ASSERT_TRUE(LabelPrtini_Read(1));
    EXPECT_EQ(marks(), (Marks{-1, 0, 0, 1}));
}

TEST_F(ReaderTest, Version213IsRenumberedInMode1Only)
{
    writeFormat("2.1.3");
    boxes.expect(infoBox("2.1.3"), vbOK, kNormal);
    ASSERT_TRUE(LabelPrtini_Read(1));
    EXPECT_EQ(marks(), (Marks{-1, 0, -1, 1}));
    EXPECT_EQ(paper("100", "Width"), 1500);
    // Every printed item numbered from the highest string down; lines at the bottom.
    EXPECT_EQ(text("150", "PrintOrder"), "1");
    EXPECT_EQ(text("101", "PrintOrder"), "14");
    EXPECT_EQ(text("160", "PrintOrder"), "15");
    EXPECT_EQ(text("161", "PrintOrder"), "");
    EXPECT_EQ(text("250", "PrintOrder"), "1");
    EXPECT_EQ(text("290", "PrintOrder"), "24");
    EXPECT_EQ(text("272", "PrintOrder"), "25");
    EXPECT_EQ(PrintOrderMax[1], 15);
    EXPECT_EQ(PrintOrderMax[2], 25);

    // Mode 0: no rules, and P13 of an old file is still not an order.
    LSubPrt_Init();
    LSubPrt_Default_Set();
    ASSERT_TRUE(LabelPrtini_Read(0));
    EXPECT_EQ(marks(), (Marks{0, 0, 0, 1}));
    EXPECT_EQ(text("101", "PrintOrder"), "");
    EXPECT_TRUE(orderIndex().isEmpty());
}

TEST_F(ReaderTest, Version203ConvertsPapersWhenTheUserAgrees)
{
    writeFormat("2.0.3");
    struct Case {
        const char *program;
        int answer; // 0: no question
        float width, widthGap, heightGap;
    } cases[] = {
        {"Soltena", vbYes, 1200, 300, 0},
        {"Soltena", vbNo, 1500, 1200, 2400},
        {"Admintra", 0, 1200, 300, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program);
        LSubPrt_Init();
        LSubPrt_Default_Set();
        platform::setProgramName(c.program);
        if (c.answer) {
            boxes.expect(infoBox("2.0.3"), vbOK, kNormal);
            boxes.expect(kConvertQuestion, c.answer, kNormal, platform::vbYesNo | platform::vbExclamation);
        }
        ASSERT_TRUE(LabelPrtini_Read(1));
        EXPECT_EQ(marks(), (Marks{-1, c.answer == vbNo ? 0 : -1, -1, 1}));
        EXPECT_EQ(paper("100", "Width"), c.width);
        EXPECT_EQ(paper("100", "WidthGap"), c.widthGap);
        EXPECT_EQ(paper("100", "Height"), 2400);
        EXPECT_EQ(paper("100", "HeightGap"), c.heightGap);
        EXPECT_EQ(paper("200", "Width"), 5040);
        // Renumbered either way.
        EXPECT_EQ(text("150", "PrintOrder"), "1");
        EXPECT_EQ(PrintOrderMax[2], 25);
    }
    // Only the exact text 2.0.3 converts.
    platform::setProgramName("Admintra");
    for (const char *version : {"2.0.2", "2.1.0"}) {
        LSubPrt_Init();
        LSubPrt_Default_Set();
        writeFormat(version);
        ASSERT_TRUE(LabelPrtini_Read(1));
        EXPECT_EQ(marks(), (Marks{-1, 0, -1, 1}));
        EXPECT_EQ(paper("100", "Width"), 1500);
    }
}

TEST_F(ReaderTest, FileWithoutVersionIsAnOldFileAndAsks)
{
    writeFormat(nullptr);
    boxes.expect(noVersionQuestion(), vbYes, kNormal, platform::vbYesNo | platform::vbExclamation);
    ASSERT_TRUE(LabelPrtini_Read(1));
    // Taken knowingly, it is the loaded common format: its next use is not asked about again.
    EXPECT_EQ(marks(), (Marks{-1, -1, 0, 1}));
    EXPECT_EQ(paper("100", "Width"), 1200);
    EXPECT_EQ(paper("100", "WidthGap"), 300);
    EXPECT_EQ(text("101", "PrintOrder"), "");
    EXPECT_TRUE(orderIndex().isEmpty());

    boxes.expect(noVersionQuestion(), vbNo, kNormal);
    EXPECT_FALSE(LabelPrtini_Read(1));
}

TEST_F(ReaderTest, NoVersionIsInheritedFromAnEarlierRead)
{
    writeFormat("2.1.5");
    ASSERT_TRUE(LabelPrtini_Read(1));
    ASSERT_EQ(text("101", "PrintOrder"), "2");

    writeFormat(nullptr, {"1^00^0^0^1500^2400^1200^2400^3^8^4^1^1^^^",
                          s("1^01^1^ＭＳ　明朝^False^True^12^False^False^255^100^200^0^ No.^ ^7")});
    boxes.expect(noVersionQuestion(), vbYes, kNormal);
    ASSERT_TRUE(LabelPrtini_Read(1));
    EXPECT_EQ(marks(), (Marks{-1, -1, 0, 1}));
    EXPECT_EQ(paper("100", "Width"), 1200);
    // The record's order is not taken, and nothing of the earlier read's buffers comes in.
    EXPECT_EQ(text("101", "PrintOrder"), "");
    EXPECT_EQ(text("150", "PrintOrder"), "1");
    EXPECT_EQ(orderIndex(), QStringList({"101=50", "203=30"}));
}

TEST_F(ReaderTest, LinesThatAreNoRecords)
{
    writeFormat("2.1.5", {
                             "\t\t;1^01^0^comment^False^False^9^False^False^0^0^0^0^ ^ ^ ",
                             "",
                             "1^55^0",
                             "1^5^0",
                             " ;01^0^X^False^False^9^False^False^0^0^0^0^ ^ ^ ",
                             "3^01^0^X^False^False^9^False^False^0^0^0^0^ ^ ^ ",
                             "1^30^0^X^False^False^9^False^False^0^0^0^0^ ^ ^ ",
                             "\t1^02^0^ Gothic ^False^False^ 11 ^False^False^ &H00000000 ^5^6^1^a^b^ 4",
                             "1^03^0^First^False^False^9^False^False^0^0^0^0^ ^ ^ ",
                             "1^03^1^Second^False^False^9^False^False^0^0^0^0^ ^ ^ ",
                         });
    // "1^5^0" and " ;01^..." are no records: the user is told and chooses to go on.
    boxes.expect(brokenQuestion(5, {}, 1), vbYes, kNormal);
    ASSERT_TRUE(LabelPrtini_Read(1));
    EXPECT_EQ(value("101", "OutputF").toInt(), 1);
    EXPECT_EQ(text("101", "FontName"), s("ＭＳ　Ｐゴシック"));
    EXPECT_FALSE(LabelPrtItem_Find("130"));
    EXPECT_EQ(value("102", "OutputF").toInt(), 0);
    EXPECT_EQ(text("102", "FontName"), "Gothic");
    EXPECT_EQ(value("102", "FontSize").toInt(), 11);
    EXPECT_EQ(text("102", "ForeColor"), "&H00000000");
    EXPECT_EQ(text("102", "PrintOrder"), " 4");
    EXPECT_EQ(text("103", "FontName"), "Second");
    EXPECT_EQ(orderIndex(), QStringList({"104=02"}));
}

TEST_F(ReaderTest, OnlyAVersionRecord)
{
    colLabelPrtString.Item(QStringLiteral("105"))->PrintOrder = "2";
    colLabelPrtPaper.Item(QStringLiteral("100"))->Width = 777;
    writeFormat("2.1.5", {});
    ASSERT_TRUE(LabelPrtini_Read(1));
    for (const auto &[key, item] : colLabelPrtLine)
        EXPECT_EQ(item->OutputF, 0);
    for (const auto &[key, item] : colLabelPrtCircle)
        EXPECT_EQ(item->Radius, 720);
    for (const auto &[key, item] : colLabelPrtPicture)
        EXPECT_EQ(item->OutputF, 0);
    EXPECT_EQ(paper("100", "Width"), 777);
    EXPECT_EQ(orderIndex(), QStringList({"102=05"}));
}

// A record that ends after its output flag (a truth field left empty is no value of its kind) is
// one of the broken lines asked about, never the update function's type error; Yes leaves it out
// and reads the rest.
TEST_F(ReaderTest, ARecordOfNoValuesOfItsKindIsAskedAboutAndLeftOut)
{
    const int16_t before = value("102", "OutputF").toInt();
    writeFormat("2.1.5", {
                             "1^02^0",
                             "1^03^1^F^False^False^9^False^False^0^0^0^0^ ^ ^2",
                         });
    boxes.expect(brokenQuestion(2, "1^02"), vbYes, kNormal);
    ASSERT_TRUE(LabelPrtini_Read(1));
    boxes.verifyAllShown();
    EXPECT_EQ(value("102", "OutputF").toInt(), before);
    EXPECT_EQ(text("103", "FontName"), "F");

    // Bytes that are no text of the code page are refused where they are read, never read as
    // stand-ins; the format in use stays.
    const int kept = value("104", "OutputF").toInt();
    QByteArray bytes("0^-1^2.1.5^\r\n1^04^0^\xfd\xfe\xff^False^False^9^False^False^0^0^0^0^ ^ ^ \r\n");
    for (const QString &line : otherRecords({"1^04^"}))
        bytes += platform::toCP932(line) + "\r\n";
    writeBytes("SoltenaPrt.inp", bytes);
    boxes.expect(kUnreadBytes(2, "FD", platform::absolutePath(CurrentFileLabelPrtIni)), vbOK, s("ソルテナ　エラーメッセージ"));
    EXPECT_FALSE(LabelPrtini_Read(1));
    boxes.verifyAllShown();
    EXPECT_EQ(value("104", "OutputF").toInt(), kept);
}

// A value no drawing takes, whether no field converts it (a length past 32-bit twips at full
// scale, a font size past 16 bits) or it lies beyond what a format holds (a sheet of 50 inches):
// the file is refused as it is read, with one box naming its line, and the format in use stays.
TEST_F(ReaderTest, ValuesTheDrawingCannotTakeAreRefusedWhereTheyAreRead)
{
    struct Case {
        QString line;       // the record, with its one out-of-range field
        const char *key;    // the item it names
        const char *field;  // a field of it, kept as the format in use holds it
        float kept;         // ... and its value in the fixture file
    } cases[] = {
        {"2^00^10^20^99999999999999^2400^5040^2400^2^10^0^0^1^^^", "200", "Width", 5040},
        {"2^00^10^20^5040^2400^-21474850^2400^2^10^0^0^1^^^", "200", "WidthGap", 5040},
        {"2^00^10^20^72001^2400^5040^2400^2^10^0^0^1^^^", "200", "Width", 5040},
        {s("1^01^1^明朝^False^True^12^False^False^255^1E+9^200^0^ ^ ^2"), "101", "Left", 100},
        {"1^01^1^F^False^False^40000^False^False^0^0^0^0^ ^ ^1", "101", "Left", 100},
        {"1^60^1^1^2^0^1^0^0^0^0^30000000^0^^^3", "160", "X2", 1440},
        {"1^60^1^1^10000000^0^1^0^0^0^0^1440^0^^^3", "160", "X2", 1440},
        {"2^72^1^1^2^1^0^1^0^0^720^720^3E+7^^^1", "272", "Radius", 360},
        {"2^90^1^0^0^1440^99999999^0^0^0^0^1440^720^^a.bmp^2", "290", "Height1", 720},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        writeFormat("2.1.5");
        ASSERT_TRUE(LabelPrtini_Read(1));
        QStringList body = kBody;
        body << c.line;
        writeFormat("2.1.5", body);
        boxes.expect(s("「共通フォーマットファイル」に、扱える範囲を超える値があります。\r\n    ファイル= .\\SoltenaPrt.inp    ") +
                         QString::number(body.size() + 1) + s("行目\r\nしたがって、該当するフォーマットは使用できません。"),
                     vbOK, kNormal);
        EXPECT_FALSE(LabelPrtini_Read(1));
        boxes.verifyAllShown();
        EXPECT_EQ(paper(c.key, c.field), c.kept);
    }
    // The longest label a format holds, alone on its sheet, is read as it stands.
    writeFormat("2.1.5", {"2^00^0^0^72000^72000^0^0^1^1^0^0^1^^^"});
    ASSERT_TRUE(LabelPrtini_Read(1));
    EXPECT_EQ(paper("200", "Width"), 72000.0f);
    EXPECT_EQ(paper("200", "Height"), 72000.0f);
}

// Bytes and characters no text may hold are refused where they are read, in the one box every text
// file's reader gives, naming the file, the line and what was found (never read as stand-ins). The
// format in use stays.
TEST_F(ReaderTest, ATextTheFileCannotHoldIsRefusedWhereItIsRead)
{
    const QString file = platform::absolutePath(CurrentFileLabelPrtIni);
    for (const testing_support::DamagedText &d : testing_support::damagedTexts()) {
        SCOPED_TRACE(d.what);
        writeFormat("2.1.5");
        ASSERT_TRUE(LabelPrtini_Read(1));
        QByteArray bytes = readBytes("SoltenaPrt.inp");
        bytes.replace(platform::toCP932(s("^0^ No.^ ^2")), "^0^" + d.bytes + "^ ^2");
        writeBytes("SoltenaPrt.inp", bytes);
        boxes.expect(testing_support::damagedTextBox(d, 4, file), vbOK, s("ソルテナ　エラーメッセージ"));
        EXPECT_FALSE(LabelPrtini_Read(1));
        boxes.verifyAllShown();
        EXPECT_EQ(text("101", "String1"), " No.");
    }
}

// A file whose end cuts its last character in two is a file cut short: the last line is asked about
// as read up to the cut, No first, and nothing of it is taken on No.
TEST_F(ReaderTest, AFileCutInsideItsLastCharacterIsAskedAboutAsACutLine)
{
    writeFormat("2.1.5");
    QByteArray bytes = readBytes("SoltenaPrt.inp");
    bytes.chop(2);
    const QByteArray last = bytes.mid(bytes.lastIndexOf('\n') + 1);
    const int line = int(bytes.count('\n')) + 1;
    writeBytes("SoltenaPrt.inp", bytes + "\x82");
    boxes.expect(unendedQuestion(line, platform::fromCP932(last)), vbNo, kNormal, kUnendedButtons);
    EXPECT_FALSE(LabelPrtini_Read(1));
    boxes.verifyAllShown();
}

TEST_F(ReaderTest, ALineThatIsNoRecordIsNotReadAsSuccess)
{
    // A picture path with a line feed, written by an earlier version: the record ends at "a" and
    // the rest stands on a line of its own.
    QStringList body = kBody;
    body << "2^91^1^0^0^1440^720^0^0^0^0^1440^720^^a" << "b.png ^4";
    const QString question = brokenQuestion(int(body.size()), "2^91", 1);
    writeFormat("2.1.5", body);
    boxes.expect(question, vbNo, kNormal, platform::vbYesNo | platform::vbExclamation);
    EXPECT_FALSE(LabelPrtini_Read(1));
    boxes.verifyAllShown();
    boxes.expect(question, vbYes, kNormal);
    EXPECT_TRUE(LabelPrtini_Read(1));
    // The record that lost its print order to the line break is left out, not read without it.
    EXPECT_EQ(value("291", "OutputF").toInt(), 0);
    EXPECT_EQ(text("291", "PicturePath"), "");
    // Blank lines and comments are no broken lines.
    writeFormat("2.1.5", QStringList(kBody) << "" << "   " << ";comment");
    EXPECT_TRUE(LabelPrtini_Read(1));
}

TEST_F(ReaderTest, MissingFileChangesNothing)
{
    LabelPrtVersionDiffer = 0;
    CommonFormatLoaded = 0;
    boxes.expect(s("\r\n") + platform::errorDescription(platform::errFileNotFound) + s("\r\nファイル名＝ ") +
                     path("SoltenaPrt.inp") + s("\r\n\r\n(ﾌｧｲﾙNo= 103  ﾃｰﾌﾞﾙNo= 0  ｴﾗｰｺｰﾄﾞ= 53)"),
                 vbCancel, s("ソルテナ　エラーメッセージ"));
    EXPECT_FALSE(LabelPrtini_Read(1));
    EXPECT_EQ(marks(), (Marks{0, 0, 0, 0}));
    EXPECT_EQ(value("160", "OutputF").toInt(), 1);

    // Retry after the file is put back reads it.
    boxes.expectContaining(platform::errorDescription(platform::errFileNotFound), platform::vbRetry);
    platform::setBoxResponder([&](const platform::BoxCall &call) {
        writeFormat("2.1.5");
        return boxes.respond(call);
    });
    EXPECT_TRUE(LabelPrtini_Read(1));
    EXPECT_EQ(CommonFormatLoaded, 1);
}

TEST_F(ReaderTest, FileRoutineReportsTheEndOfTheFile)
{
    writeText("SoltenaPrt.inp", {"0^-1^2.1.5^"});
    EXPECT_EQ(LabelPrtiniFile_Sub(0, 0), -1);
    EXPECT_EQ(LabelPrtiniFile_Sub(3, 0), -1);
    EXPECT_EQ(LabelPrtiniFile_Sub(11, -1), -1);
    EXPECT_EQ(LabelPrtiniLine, "0^-1^2.1.5^");
    EXPECT_EQ(LabelPrtiniFile_Sub(11, 0), -1);
    EXPECT_EQ(LabelPrtiniFile_Sub(11, -1), FileResult_EndOfFile);
    EXPECT_EQ(LabelPrtiniLine, "0^-1^2.1.5^");
    EXPECT_TRUE(platform::IsFileOpen(103));
    EXPECT_EQ(LabelPrtiniFile_Sub(6, 0), -1);
    EXPECT_EQ(ErrorFileNo, 103);

    // A write through the routine (as system management does) is read back the same.
    LabelPrtiniFile_Sub(4, 0);
    LabelPrtiniLine = s("1^01^1^明朝^False^False^9^False^False^0^0^0^0^ ^ ^ ");
    EXPECT_EQ(LabelPrtiniFile_Sub(12, -1), -1);
    LabelPrtiniFile_Sub(6, 0);
    EXPECT_EQ(readText("SoltenaPrt.inp"), QStringList({LabelPrtiniLine}));
}

TEST_F(ReaderTest, AFileCutInTheMiddleOfARecordCannotBeTrusted)
{
    QByteArray whole = "0^-1^2.1.5^\r\n";
    for (const QString &line : otherRecords(kBody) + kBody)
        whole += platform::toCP932(line) + "\r\n";
    const QByteArray lastRecord = platform::toCP932(kBody.last()) + "\r\n";
    const int lastLine = int(whole.count("\r\n"));
    // Cut inside the picture path (fields missing), and inside the last field (only its line end missing).
    for (const qsizetype cut : {lastRecord.size() - 12, lastRecord.size() - 3}) {
        writeBytes("SoltenaPrt.inp", whole.left(whole.size() - lastRecord.size() + cut));
        const QString question = unendedQuestion(lastLine, platform::fromCP932(lastRecord.left(cut)));
        boxes.expect(question, vbNo, kNormal, kUnendedButtons);
        EXPECT_FALSE(LabelPrtini_Read(1)) << cut;
        boxes.verifyAllShown();
        // Nothing of the file was taken: the built-in format stays.
        EXPECT_EQ(text("101", "String1"), "");
        EXPECT_EQ(paper("100", "Width"), 5040);
        // Who goes on knowingly gets what the file holds.
        boxes.expect(question, vbYes, kNormal);
        EXPECT_TRUE(LabelPrtini_Read(1));
        boxes.verifyAllShown();
        EXPECT_EQ(text("101", "String1"), " No.");
        LSubPrt_Init();
        LSubPrt_Default_Set();
    }
    // Cut inside a truth value or a number: the question comes, with no error box before it.
    const QByteArray stringRecord = platform::toCP932(s("2^01^1^ＭＳ　明朝^False^True^12^False^False^255^100^200^0^ No.^ ^2"));
    for (const char *end : {"^Fal", "^False^True^1", "^False^True^12^False^False^25"}) {
        SCOPED_TRACE(end);
        const QByteArray cut = whole + stringRecord.left(stringRecord.indexOf(end) + qsizetype(strlen(end)));
        for (const auto answer : {vbNo, vbYes}) {
            writeBytes("SoltenaPrt.inp", cut);
            boxes.expect(unendedQuestion(lastLine + 1, platform::fromCP932(cut.mid(cut.lastIndexOf('\n') + 1))), answer, kNormal,
                         kUnendedButtons);
            EXPECT_EQ(LabelPrtini_Read(1), answer == vbYes);
            boxes.verifyAllShown();
            EXPECT_EQ(text("101", "String1"), answer == vbYes ? " No." : "");
        }
        LSubPrt_Init();
        LSubPrt_Default_Set();
    }
    // The whole file reads without a question.
    writeBytes("SoltenaPrt.inp", whole);
    EXPECT_TRUE(LabelPrtini_Read(1));
}

// A file in another encoding is refused in one box naming it by its whole path, before anything of it
// is taken; the format in use stays. A file of plain letters and digits is no other encoding.
TEST_F(ReaderTest, AFileInAnotherEncodingIsRefusedInOneBoxNamingIt)
{
    QByteArray utf8 = "0^-1^2.1.5^\r\n";
    for (const QString &line : kBody)
        utf8 += line.toUtf8() + "\r\n";
    for (const auto &[bytes, encoding] : {std::pair{utf8, "UTF-8"}, std::pair{"\xEF\xBB\xBF" + utf8, "UTF-8（BOM付き）"}}) {
        writeBytes("SoltenaPrt.inp", bytes);
        boxes.expect(s("「共通フォーマットファイル」は、シフトJIS（CP932）ではなく、") + s(encoding) +
                         s("で書かれています。\r\nしたがって、このファイルは読み込めません。\r\n\r\n    ファイル名＝ ") +
                         path("SoltenaPrt.inp"),
                     vbOK, s("ソルテナ　エラーメッセージ"), platform::vbOKOnly | platform::vbExclamation);
        bool told = false;
        EXPECT_FALSE(LabelPrtini_Read(1, &told));
        EXPECT_TRUE(told);
        boxes.verifyAllShown();
        EXPECT_EQ(text("101", "FontName"), s("ＭＳ　Ｐゴシック"));
        EXPECT_EQ(paper("100", "Width"), 5040);
        EXPECT_FALSE(platform::IsFileOpen(103));
    }
    const QString lacking = s("次の共通フォーマット項目がありません。");
    writeBytes("SoltenaPrt.inp", "0^-1^2.1.5^\r\n1^00^0^0^1500^2400^1200^2400^3^8^4^1^1^^^\r\n");
    boxes.expectContaining(lacking, vbYes, kNormal);
    EXPECT_TRUE(LabelPrtini_Read(1));
    EXPECT_EQ(paper("100", "Width"), 1500);
}

TEST_F(ReaderTest, ALineLongerThanAnyRecordIsRefusedAtOnce)
{
    // A version line, then 200 MB without a line end (a sparse file: nothing of it is on the disk).
    writeBytes("SoltenaPrt.inp", "0^-1^2.1.5^\r\n1^00^0^0^");
    {
        QFile f(path("SoltenaPrt.inp"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(200LL * 1024 * 1024));
    }
    boxes.expect(s("ファイルに、プログラムが書き込むどの行よりも長い行があります。\r\nしたがって、このファイルは読み込めません。\r\n\r\n"
                   "    ファイル名＝ ") + platform::absolutePath(CurrentFileLabelPrtIni),
                 vbOK, s("ソルテナ　エラーメッセージ"), platform::vbOKOnly | platform::vbExclamation);
    QElapsedTimer took;
    took.start();
    EXPECT_FALSE(LabelPrtini_Read(1));
    EXPECT_LT(took.elapsed(), 5000);
    EXPECT_FALSE(platform::IsFileOpen(103));
    EXPECT_EQ(paper("100", "Width"), 5040);

    // A line as long as a file may hold is read.
    const QByteArray head = "1^01^1^F^False^False^9^False^False^0^0^0^0^", tail = "^ ^2";
    const qsizetype prefixLength = platform::LongestTextLine - head.size() - tail.size();
    QByteArray bytes = "0^-1^2.1.5^\r\n" + head + QByteArray(prefixLength, 'x') + tail + "\r\n";
    for (const QString &line : otherRecords({"1^01^"}))
        bytes += platform::toCP932(line) + "\r\n";
    writeBytes("SoltenaPrt.inp", bytes);
    EXPECT_TRUE(LabelPrtini_Read(1));
    EXPECT_EQ(text("101", "String1").size(), prefixLength);
}

// The shipped file cut at every line end (a copy cut short, records deleted by hand), and without
// every label record: each is asked about, naming what it lacks; No keeps the format in use, Yes
// reads what the file holds. The whole file reads without a question.
TEST_F(ReaderTest, AFileLackingRecordsItsVersionHoldsIsAskedAbout)
{
    QFile file(QStringLiteral(SOLTENA_SHIP_DIR "/SoltenaPrt.inp.org.2.1.5"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QList<QByteArray> records;
    for (const QByteArray &line : lines)
        if (!line.trimmed().isEmpty())
            records << line + '\n';
    ASSERT_EQ(records.size(), 72);
    const auto question = [](const QStringList &missing) {
        QStringList text{s("「共通フォーマットファイル」に、次の共通フォーマット項目がありません。")};
        for (qsizetype at = 0; at < std::min<qsizetype>(missing.size(), 12); at += 4)
            text << s("　　") + missing.mid(at, std::min<qsizetype>(4, 12 - at)).join(s("、"));
        if (missing.size() > 12)
            text << s("　　ほか　") + QString::number(missing.size() - 12) + s("　項目");
        text << s("したがって、該当する共通フォーマットは信頼できません。") << s("プログラムの動作を継続しますか？");
        return text.join("\r\n");
    };
    const auto keyOf = [](const QByteArray &record) { return QString::fromLatin1(record.left(4)); };
    for (qsizetype kept = 1; kept <= records.size(); ++kept) {
        SCOPED_TRACE(kept);
        LSubPrt_Init();
        LSubPrt_Default_Set();
        QByteArray bytes;
        QStringList missing;
        for (qsizetype i = 0; i < records.size(); ++i)
            if (i < kept)
                bytes += records[i];
            else
                missing << keyOf(records[i]);
        writeBytes("SoltenaPrt.inp", bytes);
        if (missing.isEmpty()) {
            EXPECT_TRUE(LabelPrtini_Read(1));
            continue;
        }
        boxes.expect(question(missing), vbNo, kNormal, platform::vbYesNo | platform::vbExclamation);
        EXPECT_FALSE(LabelPrtini_Read(1));
        boxes.verifyAllShown();
        EXPECT_EQ(paper("100", "Width"), 5040); // the built-in format stays
        // Who goes on knowingly gets what the file holds.
        boxes.expect(question(missing), vbYes, kNormal);
        EXPECT_TRUE(LabelPrtini_Read(1));
        boxes.verifyAllShown();
        EXPECT_EQ(paper("100", "Width"), kept >= 2 ? 4898 : 5040);
    }
    // Every label record deleted by hand.
    QByteArray plates;
    QStringList labels;
    for (const QByteArray &record : records)
        if (record.startsWith("2^"))
            labels << keyOf(record);
        else
            plates += record;
    writeBytes("SoltenaPrt.inp", plates);
    boxes.expect(question(labels), vbNo, kNormal);
    EXPECT_FALSE(LabelPrtini_Read(1));
    boxes.verifyAllShown();
}

namespace {

// The shipped common format file, line by line.
QStringList shippedLines()
{
    QFile file(QStringLiteral(SOLTENA_SHIP_DIR "/SoltenaPrt.inp.org.2.1.5"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines = platform::fromCP932(file.readAll()).split(QStringLiteral("\r\n"));
    lines.removeAll(QString());
    return lines;
}

// The lines as a file: each with its line end, the last one without when `lastEnded` is false.
QByteArray fileOf(const QStringList &lines, bool lastEnded = true)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < lines.size(); ++i)
        bytes += platform::toCP932(lines[i]) + (i + 1 < lines.size() || lastEnded ? "\r\n" : "");
    return bytes;
}

// Every field of every loaded item, as text.
template <class T>
void loadedFields(const platform::Collection<T> &items, QStringList &out)
{
    for (const auto &[key, item] : items)
        for (const auto &f : T::fields())
            out << key + u'.' + QLatin1String(f.name) + u'=' + item->get(QLatin1String(f.name)).toString();
}
QStringList loadedFormat()
{
    QStringList out;
    loadedFields(colLabelPrtPaper, out);
    loadedFields(colLabelPrtString, out);
    loadedFields(colLabelPrtLine, out);
    loadedFields(colLabelPrtCircle, out);
    loadedFields(colLabelPrtPicture, out);
    return out;
}

// Calls `use` with the field table of the family an item code belongs to.
template <class Use>
void withFields(const QString &itemCode, Use &&use)
{
    switch (LabelPrtFamily_Of(itemCode)) {
    case LabelPrtFamily::Paper: use(LclsLabelPrtini_Paper::fields()); break;
    case LabelPrtFamily::String: use(LclsLabelPrtini_String::fields()); break;
    case LabelPrtFamily::Line: use(LclsLabelPrtini_Line::fields()); break;
    case LabelPrtFamily::Circle: use(LclsLabelPrtini_Circle::fields()); break;
    case LabelPrtFamily::Picture: use(LclsLabelPrtini_Picture::fields()); break;
    default: break;
    }
}

// The place of a field in the records of the family an item code belongs to; -1 for none.
int slotOf(const QString &itemCode, const char *name)
{
    int slot = -1;
    withFields(itemCode, [&](const auto &fields) {
        for (const auto &f : fields)
            if (qstrcmp(f.name, name) == 0)
                slot = f.slot;
    });
    return slot;
}

QString withValue(const QString &record, int slot, const QString &value)
{
    QStringList values = record.split(u'^');
    values[slot] = value;
    return values.join(u'^');
}

QString outOfBoundsBox(int line)
{
    return s("「共通フォーマットファイル」に、扱える範囲を超える値があります。\r\n    ファイル= .\\SoltenaPrt.inp    ") +
           QString::number(line) + s("行目\r\nしたがって、該当するフォーマットは使用できません。");
}

} // namespace

// The formats a read of the shipped file leaves: none read (the built-in format), the whole file,
// and each record left out (its item as a file without it leaves it).
struct ShippedReads {
    QStringList lines;
    QStringList builtIn, whole, unmentioned;

    // `whole` with the item of `record` as a file that does not mention it leaves it.
    QStringList leftOut(const QString &record) const
    {
        const QString prefix = record.left(1) + record.mid(2, 2) + u'.';
        QStringList out = whole;
        for (qsizetype i = 0; i < out.size(); ++i)
            if (out[i].startsWith(prefix))
                out[i] = unmentioned[i];
        return out;
    }
};

// Reads the shipped file whole and without its records, each file given to `write` before it is read.
ShippedReads shippedReads(testing_support::ScriptedBoxes &boxes, const std::function<void(const QByteArray &)> &write)
{
    ShippedReads r;
    r.lines = shippedLines();
    EXPECT_EQ(r.lines.size(), 72);
    LSubPrt_Init();
    LSubPrt_Default_Set();
    r.builtIn = loadedFormat();
    write(fileOf(r.lines));
    EXPECT_TRUE(LabelPrtini_Read(1));
    r.whole = loadedFormat();
    LSubPrt_Init();
    LSubPrt_Default_Set();
    write(fileOf(r.lines.mid(0, 1)));
    boxes.expectContaining(s("項目がありません。"), vbYes, kNormal);
    EXPECT_TRUE(LabelPrtini_Read(1));
    boxes.verifyAllShown();
    r.unmentioned = loadedFormat();
    return r;
}

// Every record of the shipped file with its last value deleted where it stands (the final "^10" of
// the patient number's line among them), and in turn with one value too many or as the file's last
// line without its line end: each is asked about, naming the file, its line and its record. No keeps
// the format in use; Yes leaves the record out, its item as a file without it leaves it, and reads
// the rest. (The answers alternate from record to record.)
TEST_F(ReaderTest, EveryShippedRecordWithAValueMissingOrOneTooManyIsAskedAboutAndLeftOut)
{
    const ShippedReads reads = shippedReads(boxes, [this](const QByteArray &file) { writeBytes("SoltenaPrt.inp", file); });
    const QStringList &shipped = reads.lines;
    const auto fresh = [] {
        LSubPrt_Init();
        LSubPrt_Default_Set();
    };

    for (qsizetype at = 1; at < shipped.size(); ++at) {
        const QString record = shipped[at];
        const QString key = record.left(4);
        SCOPED_TRACE(record.toStdString());
        const QStringList leftOut = reads.leftOut(record);
        QStringList without = shipped;
        without.removeAt(at);

        const QString cut = record.left(record.lastIndexOf(u'^')), oneTooMany = record + QStringLiteral("^1");
        const struct {
            const QString &damaged;
            bool atTheEnd;
        } others[] = {{oneTooMany, false}, {cut, true}, {oneTooMany, true}};
        for (const auto &[damaged, atTheEnd] : {std::pair<const QString &, bool>{cut, false},
                                                 {others[at % 3].damaged, others[at % 3].atTheEnd}}) {
            QStringList lines = without;
            lines.insert(atTheEnd ? lines.size() : at, damaged);
            const int lineNumber = atTheEnd ? int(lines.size()) : int(at + 1);
            const auto answer = (at + atTheEnd) % 2 ? vbNo : vbYes;
            fresh();
            writeBytes("SoltenaPrt.inp", fileOf(lines, !atTheEnd));
            boxes.expect(atTheEnd ? unendedQuestion(lineNumber, damaged) : brokenQuestion(lineNumber, key), answer, kNormal,
                         atTheEnd ? kUnendedButtons : platform::vbYesNo | platform::vbExclamation);
            EXPECT_EQ(LabelPrtini_Read(1), answer == vbYes) << damaged.toStdString();
            boxes.verifyAllShown();
            EXPECT_EQ(loadedFormat(), answer == vbYes ? leftOut : reads.builtIn) << damaged.toStdString();
        }
    }
}

// The same over how much is cut: any record of the shipped file with its last k values removed
// (k from one to all but its kind and code), one value of any text added, whole but moved to the
// end without its line end, or moved there and cut inside its last value (the print order "10" cut
// to "1", a text cut short), in its place or as the last line without its line end. Each is asked
// about, naming the file, its line and its record; a last line without its line end is named with
// its last value as read, and the answer offered first is No. No keeps the format in use; Yes leaves
// a record of the wrong length out and reads the rest, and reads a whole one as it stands.
TEST_F(ReaderTest, AShippedRecordCutByAnyNumberOfValuesOrLengthenedIsAskedAbout)
{
    const ShippedReads reads = shippedReads(boxes, [this](const QByteArray &file) { writeBytes("SoltenaPrt.inp", file); });
    ASSERT_FALSE(HasFailure());
    rc::detail::checkGTest([&] {
        boxes.clear();
        // Each record and each k as likely in every case (a range would grow with the case's size).
        const auto anyOf = [](int low, int high) {
            std::vector<int> all(size_t(high - low + 1));
            std::iota(all.begin(), all.end(), low);
            return *rc::gen::elementOf(all);
        };
        const qsizetype at = anyOf(1, int(reads.lines.size()) - 1);
        const QString record = reads.lines[at];
        const QStringList values = record.split(u'^');
        enum class Edit { Cut, Added, Unended, CutInsideTheLastValue };
        Edit edit = *rc::gen::element(Edit::Cut, Edit::Added, Edit::Unended, Edit::CutInsideTheLastValue);
        if (edit == Edit::CutInsideTheLastValue && values.last().isEmpty())
            edit = Edit::Unended; // a paper record's last place holds nothing to cut
        QString damaged = record;
        if (edit == Edit::Cut) {
            const int k = anyOf(1, int(values.size()) - 2);
            RC_TAG(k == int(values.size()) - 2 ? "all but two cut" : k == 1 ? "one cut" : "some cut");
            damaged = values.mid(0, values.size() - k).join(u'^');
        } else if (edit == Edit::Added) {
            damaged += u'^' + *rc::gen::oneOf(rc::gen::just(QString()), testing_support::HeldText(12),
                                              rc::gen::map(rc::gen::arbitrary<int>(), [](int n) { return QString::number(n); }));
        } else if (edit == Edit::CutInsideTheLastValue) {
            const int k = anyOf(1, int(values.last().size()));
            RC_TAG(k == int(values.last().size()) ? "last value cut whole" : "last value cut inside");
            damaged.chop(k);
        }
        const bool atTheEnd = edit == Edit::Unended || edit == Edit::CutInsideTheLastValue || *rc::gen::arbitrary<bool>();
        // What a record cut inside its last value would read as is no record of the file: only No is
        // the sound answer, and it is the one offered first.
        const auto answer = edit == Edit::CutInsideTheLastValue ? vbNo : *rc::gen::element(vbYes, vbNo);
        QStringList lines = reads.lines;
        lines.removeAt(at);
        lines.insert(atTheEnd ? lines.size() : at, damaged);
        const int lineNumber = atTheEnd ? int(lines.size()) : int(at + 1);
        LSubPrt_Init();
        LSubPrt_Default_Set();
        writeBytes("SoltenaPrt.inp", fileOf(lines, !atTheEnd));
        const int before = boxes.shownCount();
        const QString question = atTheEnd ? unendedQuestion(lineNumber, damaged) : brokenQuestion(lineNumber, record.left(4));
        boxes.expect(question, answer, kNormal, atTheEnd ? kUnendedButtons : platform::vbYesNo | platform::vbExclamation);
        RC_ASSERT(LabelPrtini_Read(1) == (answer == vbYes));
        RC_ASSERT(boxes.shownCount() - before == 1);
        RC_ASSERT(boxes.log().back().text == question);
        const QStringList expected =
            answer == vbNo ? reads.builtIn : edit == Edit::Unended ? reads.whole : reads.leftOut(record);
        RC_ASSERT(loadedFormat() == expected);
    });
}

// The version of a file is the whole file's: records of two versions leave none, and the file is
// refused with one box naming both, the format in use kept.
TEST_F(ReaderTest, VersionRecordsOfTwoVersionsRefuseTheFile)
{
    writeFormat("2.1.5", {"1^60^1^0^1^0^1^0^0^0^0^1440^720^^^2", "0^-1^2.1.3^",
                          "1^61^1^0^1^0^1^0^0^0^0^1440^720^^^5"});
    const auto before = loadedFormat();
    boxes.expect(s("「共通フォーマットファイル」に、バージョンの異なるバージョン行があります。\r\n"
                   "    ファイル= .\\SoltenaPrt.inp    1行目    項目= 0^-1    バージョン= 2.1.5\r\n"
                   "    ファイル= .\\SoltenaPrt.inp    3行目    項目= 0^-1    バージョン= 2.1.3\r\n"
                   "したがって、該当するフォーマットは使用できません。"),
                 vbOK, kNormal, platform::vbOKOnly | platform::vbExclamation);
    EXPECT_FALSE(LabelPrtini_Read(1));
    boxes.verifyAllShown();
    EXPECT_EQ(loadedFormat(), before);
}

// The shipped file reordered, cut, or with a value in a place its layout leaves empty, one table
// by box: the version record anywhere but the first line, or twice (anywhere), is asked about naming
// its line, and Yes reads every record by it, as the file read in order would; a file without a version
// record whose line 9 is cut is asked about once, No ending the read with no further question; a
// value in a place no field takes is refused naming its line. Each file shows exactly one box.
TEST_F(ReaderTest, AReorderedOrCutFileIsNamedInOneBoxAndNothingIsAskedAfterARefusal)
{
    const ShippedReads reads = shippedReads(boxes, [this](const QByteArray &file) { writeBytes("SoltenaPrt.inp", file); });
    const QStringList &shipped = reads.lines;
    const QString version = shipped.first();
    const auto versionAt = [&](qsizetype to) {
        QStringList lines = shipped.mid(1);
        lines.insert(to, version);
        return lines;
    };
    const auto lineOf = [&](const char *begins) {
        qsizetype at = 0;
        while (!shipped[at].startsWith(QLatin1String(begins)))
            ++at;
        return at;
    };
    const auto withValueAt = [&](const char *begins, int slot, const QString &value) {
        QStringList lines = shipped;
        lines[lineOf(begins)] = withValue(lines[lineOf(begins)], slot, value);
        return lines;
    };
    const auto unused = [](int line, const char *record) {
        return s("「共通フォーマットファイル」に、使われない欄に値のある行があります。\r\n    ファイル= .\\SoltenaPrt.inp    ") +
               QString::number(line) + s("行目    項目= ") + s(record) + s("\r\nしたがって、該当するフォーマットは使用できません。");
    };
    const int asked = platform::vbYesNo | platform::vbExclamation, refused = platform::vbOKOnly | platform::vbExclamation;
    const QStringList cutAtLine9 = shipped.mid(1, 8) << QStringLiteral("1^2");
    struct Case {
        const char *what;
        QStringList lines;
        bool lastEnded;
        QString box;
        int buttons;
        int answer;
    } cases[] = {
        {"version on line 2", versionAt(1), true, brokenQuestion(2, "0^-1"), asked, vbYes},
        {"version on line 2, No", versionAt(1), true, brokenQuestion(2, "0^-1"), asked, vbNo},
        {"version at the end", versionAt(shipped.size() - 1), true, brokenQuestion(int(shipped.size()), "0^-1"), asked, vbYes},
        {"version at the end, no line end", versionAt(shipped.size() - 1), false, unendedQuestion(int(shipped.size()), version),
         kUnendedButtons, vbYes},
        {"version twice", QStringList(shipped) << version, true, brokenQuestion(int(shipped.size()) + 1, "0^-1"), asked, vbYes},
        {"version twice, both off line 1", QStringList(versionAt(3)) << version, true, brokenQuestion(4, "0^-1", 1), asked, vbYes},
        {"version twice, both off line 1, No", QStringList(versionAt(3)) << version, true, brokenQuestion(4, "0^-1", 1), asked, vbNo},
        {"no version, line 9 cut", cutAtLine9, false, unendedQuestion(9, cutAtLine9.last()), kUnendedButtons, vbNo},
        {"a value after the version", QStringList{version + QStringLiteral("x")} + shipped.mid(1), true, unused(1, "0^-1"), refused,
         vbOK},
        {"a value in a paper's unused place", withValueAt("1^00", 13, QStringLiteral("5")), true, unused(2, "1^00"), refused, vbOK},
        {"a value in a line's unused place", withValueAt("2^61", 14, QStringLiteral("x")), true, unused(int(lineOf("2^61")) + 1, "2^61"),
         refused, vbOK},
        {"a value in a circle's unused place", withValueAt("1^70", 13, QStringLiteral("0")), true, unused(int(lineOf("1^70")) + 1, "1^70"),
         refused, vbOK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LSubPrt_Init();
        LSubPrt_Default_Set();
        writeBytes("SoltenaPrt.inp", fileOf(c.lines, c.lastEnded));
        const int before = boxes.shownCount();
        boxes.expect(c.box, c.answer, kNormal, c.buttons);
        EXPECT_EQ(LabelPrtini_Read(1), c.answer == vbYes);
        boxes.verifyAllShown();
        EXPECT_EQ(boxes.shownCount() - before, 1);
        EXPECT_EQ(loadedFormat(), c.answer == vbYes ? reads.whole : reads.builtIn);
    }
}

// Every value of every line is judged whole before anything cuts or converts it, whether or not the
// line ended: the frame's fill style -1 (which a one-character field would cut to "-", read as 0, a
// solid plate), a font size "abc" or 0, a truth value 2, a fill pattern, line kind, length unit or
// spacing no tab lists, a print order 0 (an item without a place holds the empty text), a clip
// beyond the largest picture. Each record, in its place or moved to the end without its line end, is
// refused with one box naming its line, and the format in use stays. A picture's whole clip in its
// own twips is taken.
TEST_F(ReaderTest, EveryValueOfEveryLineIsJudgedWholeWithOrWithoutItsLineEnd)
{
    const QStringList shipped = shippedLines();
    struct Case {
        const char *record; // as the line begins
        const char *field;
        const char *value;
        const char *loaded; // what the item then holds; null: the file is refused
    } cases[] = {
        {"1^60", "FillStyle", "-1", nullptr},       {"1^60", "FillStyle", "7", nullptr},
        {"1^60", "DrawStyle", "7", nullptr},        {"1^60", "FillStyle", "6", "6"},
        {"1^01", "FontSize", "abc", nullptr},       {"1^01", "FontSize", "0", nullptr},
        {"1^01", "FontSize", "2161", nullptr},      {"1^01", "FontSize", "1", "1"},
        {"1^01", "FontBold", "2", nullptr},         {"1^01", "FontBold", "-1", "true"},
        {"1^01", "FontItalic", "1", nullptr},       {"1^01", "FontItalic", "0", "false"},
        {"1^01", "PrintOrder", "0", nullptr},       {"1^60", "PrintOrder", "0", nullptr},
        {"1^60", "OutputF", "10", nullptr},         {"1^60", "OutputF", "2", nullptr},
        {"1^60", "BoxF", "3", nullptr},             {"1^60", "BoxF", "2", "2"},
        {"1^00", "DisplayUnit", "5", nullptr},      {"1^00", "DisplayUnit", "4", "4"},
        {"1^01", "Pack", "2", nullptr},             {"1^01", "Pack", "1", "1"},
        {"1^90", "Clip_Width2", "75000", "75000"},
        {"1^90", "Clip_Height2", "1500", "1500"},   {"2^90", "Clip_Height2", "245760", "245760"},
        {"2^90", "Clip_Width2", "245761", nullptr}, {"2^90", "Clip_X2", "-245760", "-245760"},
    };
    for (const Case &c : cases) {
        for (const bool atTheEnd : {false, true}) {
            SCOPED_TRACE(std::string(c.record) + " " + c.field + "=" + c.value + (atTheEnd ? " at the end" : ""));
            LSubPrt_Init();
            LSubPrt_Default_Set();
            qsizetype at = 0;
            while (at < shipped.size() && !shipped[at].startsWith(QLatin1String(c.record)))
                ++at;
            ASSERT_LT(at, shipped.size());
            QStringList lines = shipped;
            const QString record = withValue(lines.takeAt(at), slotOf(QString(c.record).mid(2), c.field), c.value);
            lines.insert(atTheEnd ? lines.size() : at, record);
            writeBytes("SoltenaPrt.inp", fileOf(lines, !atTheEnd));
            if (c.loaded) {
                if (atTheEnd)
                    boxes.expect(unendedQuestion(int(lines.size()), record), vbYes, kNormal, kUnendedButtons);
                EXPECT_TRUE(LabelPrtini_Read(1));
                boxes.verifyAllShown();
                EXPECT_EQ(text(QString(c.record).remove(u'^').toLatin1().constData(), c.field), c.loaded);
                continue;
            }
            boxes.expect(outOfBoundsBox(int(atTheEnd ? lines.size() : at + 1)), vbOK, kNormal);
            EXPECT_FALSE(LabelPrtini_Read(1));
            boxes.verifyAllShown();
            EXPECT_EQ(value("160", "FillStyle").toInt(), 1);
            EXPECT_EQ(value("101", "FontSize").toInt(), 9);
        }
    }
}

// The value fields of every record of the shipped file holding a text that is no value of them (a
// font size "abc", a colour "abc"), on the last line without its line end: refused with one box
// naming that line. Each record takes every fourth of its fields, in turn, so every field of every
// family is met.
TEST_F(ReaderTest, ANoValueOnAnUnendedLastLineIsRefusedInEveryField)
{
    const QStringList shipped = shippedLines();
    const QString noValue = QStringLiteral("abc");
    for (qsizetype at = 1; at < shipped.size(); ++at) {
        QStringList lines = shipped;
        const QString record = lines.takeAt(at);
        std::vector<int> judged;
        withFields(record.mid(2, 2), [&](const auto &fields) {
            for (const auto &f : fields)
                if (f.slot >= 2 && !LabelPrtFieldText_Refusal(f, noValue, nullptr).isEmpty())
                    judged.push_back(f.slot);
        });
        ASSERT_FALSE(judged.empty());
        for (std::size_t j = std::size_t(at) % 4; j < judged.size(); j += 4) {
            const int slot = judged[j];
            SCOPED_TRACE(record.toStdString() + " value " + std::to_string(slot));
            LSubPrt_Init();
            LSubPrt_Default_Set();
            writeBytes("SoltenaPrt.inp", fileOf(QStringList(lines) << withValue(record, slot, noValue), false));
            boxes.expect(outOfBoundsBox(int(shipped.size())), vbOK, kNormal);
            EXPECT_FALSE(LabelPrtini_Read(1));
            boxes.verifyAllShown();
        }
    }
}
