#include "support/damaged_text.h"
#include "support/fixture.h"
#include "support/parameter_read_fixture.h"
#include "support/parameter_file.h"

#include <QFile>
#include <QSet>

#include <algorithm>

#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"
#include "platform/ui/msgbox.h"
#include "platform/system/runtime.h"
#include "platform/files/codepage.h"
#include "platform/files/textfile.h"

using namespace soltena;

namespace {

const QString kTitle = QStringLiteral("ソルテナ　エラーメッセージ");
constexpr int kWarning = platform::vbOKOnly | platform::vbExclamation;

class LabeliniReadTest : public testing_support::ParameterReadTest {
protected:

    // Writes the parameter file in use and reads it.
    void readAsIs(const QStringList &lines)
    {
        writeText("Soltena.ini", lines);
        EXPECT_TRUE(Labelini_Read());
        EXPECT_FALSE(platform::IsFileOpen(101));
    }
    // The same with the lines in a whole file of their version (this program's when they give
    // none): the shipped file's lines of the keys they do not set follow them.
    void read(const QStringList &lines)
    {
        const bool versioned = std::any_of(lines.begin(), lines.end(), [](const QString &line) {
            return testing_support::parameterKeyOf(line) == QStringLiteral("fixParameterVersion");
        });
        readAsIs(testing_support::wholeParameterFile(versioned ? lines : QStringList{"fixParameterVersion= 2.1.5"} + lines));
    }

    static QString overflowBox(const QString &key)
    {
        return "パラメータ項目　" + key + "　の変数は、設定値が大きすぎてオーバーフローしました。\r\n" +
               "パラメータ項目　" + key + "　の設定を修正して下さい。\r\n" + "（ヒント）　パラメータファイルを開いて　" +
               key + "　を検索すれば、すぐ見つかります。";
    }
    static QString mismatchBox(const QString &key)
    {
        return "パラメータ項目　" + key + "　の変数は、数値型であるべきなのに、文字型が設定されています。\r\n" +
               "パラメータ項目　" + key + "　の設定を修正して下さい。\r\n" + "（ヒント）　パラメータファイルを開いて　" +
               key + "　を検索すれば、すぐ見つかります。";
    }
};

} // namespace

TEST_F(LabeliniReadTest, SettingLinesCommentsAndHashes)
{
    read({
        "fixParameterVersion= 2.1.5",
        "  KensakuKikan  =  45  ",
        "\t\tLabelFormLeft=100",
        "# \t# KanjaRockControl = 1",          // "#" is no comment mark
        "  ; LabelFormTop = 5",                 // comment
        "#\t ;LabelFormTop = 6",                // ";" after the leading characters: comment
        "#",
        "",
        "kensakukikan = 9",                     // keys are exact
        "KanjaUpdateMessage = a=b = c ",        // the value keeps every "=" after the first
        "LabelFormCaption =",                   // an empty text
        "UnknownKey = 1",
        "NoEqualsSign",
        "LPrinterSetFormLeft = 5",
        "OptLBLDate = 2",
        "NPreViewNZoom3 = 80",
        "fraDisplaySet4_Height = 900",
        "lblComHInCaption_Width = 333",
        "FileLabelDB = /srv/shared/soltena/Label_db.mdb",
        "FindFormTop = 10",
        "FindFormTop = 20",                     // the last line of a key wins
        "全角キー = 1",
    });
    EXPECT_EQ(fixParameterVersion, "2.1.5");
    EXPECT_EQ(iniKensakuKikan, 45);
    EXPECT_EQ(iniLabelFormLeft, 100);
    EXPECT_EQ(iniKanjaRockControl, 1);
    EXPECT_EQ(iniLabelFormTop, 1);
    EXPECT_EQ(iniKanjaUpdateMessage, "a=b = c");
    EXPECT_EQ(iniLabelFormCaption, "");
    EXPECT_EQ(iniOptLBLDate, 2);
    EXPECT_EQ(OptLDate[2], 2);
    EXPECT_EQ(OptLDate[1], 0);
    EXPECT_EQ(iniNPreViewNZoom[3], 80);
    EXPECT_EQ(inifraDisplaySet_Height[3], 900);
    EXPECT_EQ(inilblComInCaption_Width[7], 333);
    EXPECT_EQ(iniFileLabelDB, "/srv/shared/soltena/Label_db.mdb");
    EXPECT_EQ(iniFindFormTop, 20);
    EXPECT_EQ(ErrorTableNo, 0);
}

TEST_F(LabeliniReadTest, ValuesThatDoNotConvertAreReportedAndTheReadGoesOn)
{
    OutputSuIni_Current = 7; // as the windows may have left it
    boxes.expect(mismatchBox("KensakuKikan"), platform::vbOK, kTitle, kWarning)
        .expect(overflowBox("KensakuKikan"), platform::vbOK, kTitle, kWarning)
        .expect(mismatchBox("LDateType"), platform::vbOK, kTitle, kWarning)
        .expect(overflowBox("OutputSuIni"), platform::vbOK, kTitle, kWarning)
        .expect(overflowBox("LabelFormTop"), platform::vbOK, kTitle, kWarning);
    read({
        "KensakuKikan =",
        "KensakuKikan = 40000",       // 16-bit
        "LabelFormLeft = 40000",      // 32-bit: taken
        "LDateType = 12",
        "LDateType = 13 ; remark",    // no trailing comments: the earlier value stays
        "OutputSuIni = 99999",
        "LabelFormTop = 2147483648",
        "KanjaNoLen = 8",
    });
    EXPECT_EQ(iniKensakuKikan, 31);
    EXPECT_EQ(iniLabelFormLeft, 40000);
    EXPECT_EQ(iniLDateType, 12);
    EXPECT_EQ(iniOutputSuIni, -1);
    EXPECT_EQ(OutputSuIni_Current, -1); // the follow-up copies the value the key kept
    EXPECT_EQ(iniLabelFormTop, 1);
    EXPECT_EQ(iniKanjaNoLen, 8);
    EXPECT_EQ(MsgAnswer, platform::vbOK);
}

TEST_F(LabeliniReadTest, KeysOf_2_1_0_InOlderFiles)
{
    const struct {
        const char *program;
        QStringList lines;
        int32_t left;
        const char *caption;
    } cases[] = {
        {"2.1.5", {"fixParameterVersion = 2.0.2", "lblComA_Left = 500", "lblComAInCaption = x"}, 0, "A"},
        {"2.1.5", {"fixParameterVersion = 2.1.5", "lblComA_Left = 500", "lblComAInCaption = x"}, 500, "x"},
        {"2.1.5", {"lblComA_Left = 500", "fixParameterVersion = 2.1.5", "lblComAInCaption = x"}, 0, "x"},
        {"2.1.0", {"fixParameterVersion = 2.0.3", "lblComA_Left = 500"}, 0, "A"},
        {"2.1.0", {"fixParameterVersion = 2.0.4", "lblComA_Left = 500"}, 500, "A"},
        {"2.0.9", {"fixParameterVersion = 2.0.2", "lblComA_Left = 500"}, 500, "A"},
        {"", {"fixParameterVersion = 2.0.2", "lblComA_Left = 500", "lblComAInCaption = x"}, 500, "x"},
    };
    for (const auto &c : cases) {
        Parameter_Values_Reset();
        ProgramVersion = QString::fromLatin1(c.program);
        read(c.lines);
        EXPECT_EQ(inilblComA_Left, c.left) << c.program << " " << c.lines.join(" | ").toStdString();
        EXPECT_EQ(inilblComAInCaption, QString::fromUtf8(c.caption)) << c.lines.join(" | ").toStdString();
    }
}

TEST_F(LabeliniReadTest, SecondReadGoesOverTheValuesInMemory)
{
    read({"fixParameterVersion = 2.1.5", "KensakuKikan = 45", "UpdateWord1 = w1"});
    const int32_t comBLeft = inilblComB_Left;
    // The version of the first file holds until the second file's own version line.
    readAsIs({"lblComA_Left = 500", "fixParameterVersion = 2.0.2", "lblComB_Left = 600", "UpdateWord1 = w2",
              "FileLabelDB = .\\Label_db.mdb"});
    EXPECT_EQ(iniKensakuKikan, 45);
    EXPECT_EQ(inilblComA_Left, 500);
    EXPECT_EQ(inilblComB_Left, comBLeft); // a 2.1.0 key of an older file
    EXPECT_EQ(iniUpdateWord1, "w2");
    EXPECT_EQ(fixParameterVersion, "2.0.2");
}

TEST_F(LabeliniReadTest, FileBefore_2_0_3)
{
    writeText("Soltena.ini", {"KensakuKikan = 1"});
    writeText("Label.ini", {"fixParameterVersion = 2.0.2", "KensakuKikan = 20", "ControlFormCaption = old",
                            "LPreViewFormTop = 77", "FileLabelDB = .\\Label_db.mdb"});
    LabeliniReadMode = 1;
    EXPECT_TRUE(Labelini_Read());
    EXPECT_EQ(iniKensakuKikan, 20);
    EXPECT_EQ(iniControlFormCaption, "ソルテナ");
    EXPECT_EQ(iniLPreViewFormTop, 0);
    EXPECT_EQ(LPreViewFormTop_Current, 0);
    EXPECT_EQ(fixParameterVersion, "2.0.2");
    EXPECT_FALSE(platform::IsFileOpen(100));
}

TEST_F(LabeliniReadTest, CommonFormatFileFollowsTheFileUnlessTheCommandLineNamedIt)
{
    read({"FileLabelPrtInp = fmt/Other.inp"});
    EXPECT_EQ(iniFileLabelPrtInp, "fmt/Other.inp");
    EXPECT_EQ(CurrentFileLabelPrtIni, path("fmt/Other.inp"));
    EXPECT_EQ(CommonFileLabelPrtIni, path("fmt/Other.inp"));

    Parameter_Values_Reset();
    CommandLine_Analyze({"/IP=/srv/formats/Ward 3.inp"});
    read({"FileLabelPrtInp = fmt/Other.inp"});
    EXPECT_EQ(iniFileLabelPrtInp, ".\\SoltenaPrt.inp");
    EXPECT_EQ(CurrentFileLabelPrtIni, "/srv/formats/Ward 3.inp");
    EXPECT_EQ(CommonFileLabelPrtIni, path("SoltenaPrt.inp"));
}

TEST_F(LabeliniReadTest, MissingFileOffersRetryAndCancelRefusesItWithoutEndingTheProgram)
{
    const QString description = platform::errorDescription(platform::errFileNotFound);
    // No key has been read: the box names the file, not an empty key; the error carries the file and
    // says it once, by its whole path.
    const QString box = "パラメータファイルにて以下のエラーが発生しました。\r\n"
                        "\r\n"
                        "     " + description + "\r\nファイル名＝ " + path("Soltena.ini") + "\r\n"
                        "       (ｴﾗｰｺｰﾄﾞ= 53)\r\n"
                        "\r\n"
                        "\r\n"
                        "(ﾌｧｲﾙNo= 101  ｴﾗｰｺｰﾄﾞ= 53)";
    const int retryCancel = platform::vbRetryCancel | platform::vbExclamation;
    boxes.expect(box, platform::vbRetry, kTitle, retryCancel).expect(box, platform::vbCancel, kTitle, retryCancel);
    iniKensakuKikan = 12;
    EXPECT_EQ(expectEnd([] { EXPECT_FALSE(Labelini_Read()); }), -1);
    EXPECT_EQ(iniKensakuKikan, 12);
    EXPECT_EQ(MsgAnswer, platform::vbCancel);
    EXPECT_FALSE(platform::IsFileOpen(101));

    // The old file carries its own number.
    boxes.expectContaining("(ﾌｧｲﾙNo= 100  ｴﾗｰｺｰﾄﾞ= 53)", platform::vbCancel, kTitle);
    LabeliniReadMode = 1;
    EXPECT_EQ(expectEnd([] { EXPECT_FALSE(Labelini_Read()); }), -1);
    EXPECT_FALSE(platform::IsFileOpen(100));
}

TEST_F(LabeliniReadTest, RetryOpensTheFileThatAppeared)
{
    platform::setBoxResponder([this](const platform::BoxCall &call) {
        EXPECT_TRUE(call.text.contains("(ﾌｧｲﾙNo= 101  ｴﾗｰｺｰﾄﾞ= 53)"));
        writeText("Soltena.ini", testing_support::wholeParameterFile({"fixParameterVersion= 2.1.5", "KensakuKikan = 60"}));
        return QVariant(platform::vbRetry);
    });
    EXPECT_TRUE(Labelini_Read());
    EXPECT_EQ(iniKensakuKikan, 60);
}

TEST_F(LabeliniReadTest, AFileThatCannotBeReadHonestlyIsRefusedBeforeAnyKeyIsTaken)
{
    iniKensakuKikan = 12;
    // Text in UTF-8 would give garbled captions and paths: refused in one box naming the file by its
    // whole path, nothing taken; with the byte-order mark as without it.
    const QString caption = QStringLiteral("ラベル発行");
    const QByteArray utf8 = ("KensakuKikan = 45\r\nLabelFormCaption = " + caption + "\r\n").toUtf8();
    for (const auto &[bytes, encoding] : {std::pair{utf8, "UTF-8"}, std::pair{"\xEF\xBB\xBF" + utf8, "UTF-8（BOM付き）"}}) {
        writeBytes("Soltena.ini", bytes);
        boxes.expect("「パラメータファイル」は、シフトJIS（CP932）ではなく、" + QString::fromUtf8(encoding) +
                         "で書かれています。\r\nしたがって、このファイルは読み込めません。\r\n\r\n    ファイル名＝ " + path("Soltena.ini"),
                     platform::vbOK, kTitle, platform::vbOKOnly | platform::vbExclamation);
        EXPECT_FALSE(Labelini_Read());
        boxes.verifyAllShown();
        EXPECT_EQ(iniKensakuKikan, 12);
        EXPECT_FALSE(platform::IsFileOpen(101));
    }

    // A line longer than any the programs write is refused at once, without a question.
    writeBytes("Soltena.ini", "KensakuKikan = 45\r\nLabelFormCaption = " + QByteArray(platform::LongestTextLine, 'x'));
    boxes.expectContaining("長い行があります", platform::vbOK, kTitle);
    EXPECT_FALSE(Labelini_Read());
    boxes.verifyAllShown();
    EXPECT_EQ(iniKensakuKikan, 12);
    EXPECT_FALSE(platform::IsFileOpen(101));
}

// A file that lost its tail (its last line has no end, or ends inside a value) is asked about before
// any of its values is used: the box names the file, the last line and its key with the value as
// read (an access word never, a database only as a file's name), and the answer offered first is No.
// No takes nothing, not even the keys before the cut; Yes reads what is there. The keys after the
// cut are named with it, and the files and the database going on would use, each by its whole path.
// A server's address on the cut line is never used nor shown: the file is refused naming file, line
// and key.
TEST_F(LabeliniReadTest, AFileCutShortIsAskedAboutBeforeAnyValueIsUsed)
{
    const QString cutLine = QStringLiteral("「パラメータファイル」に、書式の正しくない行があります。\r\n");
    const QString trust = QStringLiteral("したがって、該当するパラメータは信頼できません。\r\nプログラムの動作を継続しますか？");
    QFile shippedFile(QStringLiteral(SOLTENA_BIN_DIR) + QStringLiteral("/Soltena.ini.org.2.1.5"));
    ASSERT_TRUE(shippedFile.open(QIODevice::ReadOnly));
    const QByteArray shipped = shippedFile.readAll();
    QByteArray hand = shipped;
    hand.replace("KensakuKikan= 31", "KensakuKikan= 45")
        .replace("KanjaRockControl= 0", "KanjaRockControl= 1")
        .replace("FileLabelDB= .\\Label_db.mdb", "FileLabelDB= postgresql://ward/label");
    QByteArray withPassword = hand;
    withPassword.replace("postgresql://ward/label", "postgresql://soltena:Qz9x@ward/label");
    // The file up to `cut` bytes after the start of the line of `key`, or to the middle of its value.
    const auto cutInside = [](const QByteArray &file, const QByteArray &key, qsizetype cut = -1) {
        const qsizetype line = file.indexOf("\n" + key + "=") + 1;
        return file.left(cut >= 0 ? line + cut : file.indexOf("\r", line) - 3);
    };
    // The file with the line of `key` moved to its end, without its line end.
    const auto lastUnended = [](const QByteArray &file, const QByteArray &key) {
        const qsizetype line = file.indexOf("\n" + key + "=") + 1, end = file.indexOf("\n", line) + 1;
        return file.left(line) + file.mid(end) + file.mid(line, end - line - 2);
    };
    const auto lineOf = [](const QByteArray &bytes) { return QString::number(bytes.count('\n') + 1); };
    // Where the box says the cut is: the file, the line and what it holds as read.
    const auto place = [&](const QByteArray &bytes, const QString &shown) {
        return QStringLiteral("    ファイル= ") + path(QStringLiteral("Soltena.ini")) + QStringLiteral("    ") + lineOf(bytes) +
               QStringLiteral("行目") + (shown.isEmpty() ? QString() : QStringLiteral("    ") + shown) +
               QStringLiteral("\r\n    （最後の行に行末がありません。途中で切れているおそれがあります。）\r\n");
    };
    // The refusal of a server's address on the cut line.
    const auto cutServer = [&](const QByteArray &bytes) {
        return QStringLiteral("パラメータファイル　") + path(QStringLiteral("Soltena.ini")) + QStringLiteral("　") + lineOf(bytes) +
               QStringLiteral("行目の　FileLabelDB　の設定を読み取れません。\r\n"
                              "最後の行に行末がなく、データベースの接続先が途中で切れているおそれがあります。\r\n"
                              "パスワードが含まれているおそれがあるため、設定値は表示しません。\r\n"
                              "パラメータ項目　FileLabelDB　の設定を修正して下さい。\r\n"
                              "（ヒント）　パラメータファイルを開いて　FileLabelDB　を検索すれば、すぐ見つかります。");
    };
    struct Case {
        const char *what;
        QByteArray bytes;
        int16_t kensakuKikan; // what a Yes takes
        QString box;
        bool asked;       // a question (else a refusal)
        QString database; // what a Yes takes for the database
    };
    // Cut inside its value, the database's line is there, and the keys after it are not.
    const QString afterTheDatabase = QStringLiteral("「パラメータファイル」に、次のパラメータ項目がありません。\r\n"
                                                    "　　FileControlFormPicture、FileLabelHelp、RelaydexExe、LabelExe\r\n"
                                                    "　　Label5to8_SoundPath、AdmintraExe、WipelatchExe、PrNP_DeviceName\r\n"
                                                    "　　PrNP_PaperBin、PrNP_PaperSize、PrDI_DeviceName、PrDI_PaperBin\r\n"
                                                    "　　ほか　2　項目\r\n"
                                                    "継続すると、次のデータベースとファイルが使われます。\r\n");
    const auto used = [this](const QString &database) {
        return QStringLiteral("　　FileLabelDB= ") + path(database) + QStringLiteral("\r\n　　FileControlFormPicture= （なし）\r\n") +
               QStringLiteral("　　FileLabelHelp= ") + path(QStringLiteral("Soltena.hlp")) + QStringLiteral("\r\n");
    };
    const QByteArray shippedCut = cutInside(shipped, "FileLabelDB", 21), handCut = cutInside(hand, "FileLabelDB"),
                     shippedInside = cutInside(shipped, "FileLabelDB");
    const QByteArray passwordCut = cutInside(withPassword, "FileLabelDB"), wordLast = lastUnended(shipped, "UpdateWord");
    // Cut after a number key's "= ": its value is lost, not written wrong; going on keeps the key's value.
    const QByteArray numberCut = lastUnended(shipped, "KensakuKikan").chopped(2);
    ASSERT_TRUE(numberCut.endsWith("\nKensakuKikan= "));
    for (const Case &c : {
             // The files end in a comment: the line is named without a key.
             Case{"no line end", hand.chopped(2), 45, cutLine + place(hand.chopped(2), {}) + trust, true, "postgresql://ward/label"},
             Case{"a server cut inside its value", handCut, 45, cutServer(handCut), false, {}},
             Case{"a password cut", passwordCut, 45, cutServer(passwordCut), false, {}},
             Case{"shipped, no line end", shipped.chopped(2), 31, cutLine + place(shipped.chopped(2), {}) + trust, true, ".\\Label_db.mdb"},
             Case{"shipped, cut inside a value", shippedInside, 31,
                  cutLine + place(shippedInside, QStringLiteral("項目= FileLabelDB    値= 「.\\Label_db.」")) + afterTheDatabase +
                      used(QStringLiteral("Label_db.")) + trust,
                  true, ".\\Label_db."},
             Case{"shipped, cut 21 bytes into the database's line", shippedCut, 31,
                  cutLine + place(shippedCut, QStringLiteral("項目= FileLabelDB    値= 「.\\Label_」")) + afterTheDatabase +
                      used(QStringLiteral("Label_")) + trust,
                  true, ".\\Label_"},
             Case{"a number key cut after its '= '", numberCut, 12,
                  cutLine + place(numberCut, QStringLiteral("項目= KensakuKikan    値= 「」")) +
                      QStringLiteral("「パラメータファイル」に、次のパラメータ項目がありません。\r\n　　KensakuKikan\r\n") + trust,
                  true, ".\\Label_db.mdb"},
             Case{"an access word last", wordLast, 31,
                  cutLine + place(wordLast, QStringLiteral("項目= UpdateWord    値= （パスワードを含むため表示しません）")) + trust,
                  true, ".\\Label_db.mdb"},
         }) {
        for (const int answer : {platform::vbNo, platform::vbYes}) {
            SCOPED_TRACE(std::string(c.what) + (answer == platform::vbYes ? " yes" : " no"));
            Parameter_Values_Reset();
            iniKensakuKikan = 12;
            iniKanjaRockControl = 7;
            iniFileLabelDB = QStringLiteral("before.mdb");
            writeBytes("Soltena.ini", c.bytes);
            if (c.asked)
                boxes.expect(c.box, answer, QStringLiteral("ソルテナ　メッセージ"),
                             platform::vbYesNo | platform::vbExclamation | platform::vbDefaultButton2);
            else
                boxes.expect(c.box, platform::vbOK, kTitle, kWarning);
            const bool taken = c.asked && answer == platform::vbYes;
            EXPECT_EQ(Labelini_Read(), taken);
            boxes.verifyAllShown();
            EXPECT_FALSE(boxes.log().back().text.contains(QStringLiteral("Qz9")));
            EXPECT_FALSE(platform::IsFileOpen(101));
            EXPECT_EQ(iniKensakuKikan, taken ? c.kensakuKikan : 12);
            EXPECT_EQ(iniKanjaRockControl, taken ? (c.kensakuKikan == 45 ? 1 : 0) : 7);
            EXPECT_EQ(iniFileLabelDB, taken ? c.database : QStringLiteral("before.mdb"));
        }
    }
    // Whole files are read without a question, the shipped one and one that ends in the end-of-file mark.
    for (const QByteArray &whole : {shipped, hand, hand + "\x1a"}) {
        writeBytes("Soltena.ini", whole);
        EXPECT_TRUE(Labelini_Read());
    }
}

// Bytes and characters no text may hold refuse the file at once, in one box naming the file, the
// line and what was found, wherever they stand (a caption, the database's name): reading again would
// only meet them again. A file whose end cuts its last character in two is asked about as a file cut
// short, its last line read up to the cut.
TEST_F(LabeliniReadTest, TextNoFileMayHoldRefusesTheFileInOneBox)
{
    QFile shippedFile(testing_support::shippedParameterFile());
    ASSERT_TRUE(shippedFile.open(QIODevice::ReadOnly));
    const QByteArray shipped = shippedFile.readAll();
    const int line = int(shipped.count('\n')) + 1;
    for (const testing_support::DamagedText &d : testing_support::damagedTexts()) {
        for (const QByteArray key : {"LabelFormCaption", "FileLabelDB"}) {
            SCOPED_TRACE(std::string(d.what) + " in " + key.toStdString());
            Parameter_Values_Reset();
            iniKensakuKikan = 12;
            writeBytes("Soltena.ini", shipped + key + "= " + d.bytes + "\r\n");
            boxes.expect(testing_support::damagedTextBox(d, line, path(QStringLiteral("Soltena.ini"))), platform::vbOK, kTitle,
                         kWarning);
            EXPECT_FALSE(Labelini_Read());
            boxes.verifyAllShown();
            EXPECT_EQ(iniKensakuKikan, 12);
            EXPECT_FALSE(platform::IsFileOpen(101));
        }
    }
    // A control character before a last character cut in two is refused as anywhere else: going on
    // with the cut line must not take it.
    for (const testing_support::DamagedText &d : testing_support::damagedTexts()) {
        if (!d.found.startsWith(QStringLiteral("制御文字")))
            continue;
        SCOPED_TRACE(std::string(d.what) + " before a cut character");
        Parameter_Values_Reset();
        iniKensakuKikan = 12;
        writeBytes("Soltena.ini", shipped + "LabelFormCaption= " + d.bytes + "\x82");
        boxes.expect(testing_support::damagedTextBox(d, line, path(QStringLiteral("Soltena.ini"))), platform::vbOK, kTitle,
                     kWarning);
        EXPECT_FALSE(Labelini_Read());
        boxes.verifyAllShown();
        EXPECT_EQ(iniKensakuKikan, 12);
    }
    const QByteArray caption = platform::toCP932(QStringLiteral("患者ラベル"));
    // The caption the shipped file gives: a line cut before its value keeps it.
    writeBytes("Soltena.ini", shipped);
    ASSERT_TRUE(Labelini_Read());
    const QString shippedCaption = iniLabelFormCaption;
    for (const qsizetype cut : {1, 3}) {
        for (const int answer : {platform::vbNo, platform::vbYes}) {
            SCOPED_TRACE("cut after byte " + std::to_string(cut));
            Parameter_Values_Reset();
            iniKensakuKikan = 12;
            writeBytes("Soltena.ini", shipped + "LabelFormCaption= " + caption.left(cut));
            const QString head = platform::fromCP932(caption.left(cut - 1));
            boxes.expect(QStringLiteral("「パラメータファイル」に、書式の正しくない行があります。\r\n    ファイル= ") +
                             path(QStringLiteral("Soltena.ini")) + QStringLiteral("    ") + QString::number(line) +
                             QStringLiteral("行目    項目= LabelFormCaption    値= 「") + head +
                             QStringLiteral("」\r\n    （最後の行に行末がありません。途中で切れているおそれがあります。）\r\n"
                                            "したがって、該当するパラメータは信頼できません。\r\nプログラムの動作を継続しますか？"),
                         answer, QStringLiteral("ソルテナ　メッセージ"),
                         platform::vbYesNo | platform::vbExclamation | platform::vbDefaultButton2);
            EXPECT_EQ(Labelini_Read(), answer == platform::vbYes);
            boxes.verifyAllShown();
            EXPECT_EQ(iniKensakuKikan, answer == platform::vbYes ? 31 : 12);
            if (answer == platform::vbYes)
                EXPECT_EQ(iniLabelFormCaption, head.isEmpty() ? shippedCaption : head);
        }
    }
}

// The shipped file cut at each of its line ends (and between the CR and the LF of each): whatever
// keys the cut took are asked about before any value is used, the database's key named whenever it
// is among them, so a ward on a shared database never goes on with the built-in local one unasked.
// No takes nothing; Yes takes the lines that are there.
TEST_F(LabeliniReadTest, AFileCutAtAnyLineEndIsAskedAboutNamingTheKeysItLacks)
{
    QFile shippedFile(testing_support::shippedParameterFile());
    ASSERT_TRUE(shippedFile.open(QIODevice::ReadOnly));
    const QByteArray shipped = shippedFile.readAll();
    const QStringList lines = platform::readAllLines(testing_support::shippedParameterFile());
    const QString shared = QStringLiteral("postgresql://ward/label");
    int asked = 0;
    int shownHere = 0;
    qsizetype end = 0; // the byte after the n-th line end
    for (qsizetype n = 0; n <= lines.size(); ++n) {
        QSet<QString> lost;
        for (qsizetype i = n; i < lines.size(); ++i)
            if (const QString key = testing_support::parameterKeyOf(lines[i]); !key.isEmpty())
                lost.insert(key);
        for (const bool betweenCrAndLf : {false, true}) {
            if (betweenCrAndLf && n == 0)
                continue;
            const QByteArray bytes = shipped.left(betweenCrAndLf ? end - 1 : end);
            SCOPED_TRACE("cut after line " + std::to_string(n) + (betweenCrAndLf ? " and its CR" : ""));
            Parameter_Values_Reset();
            iniFileLabelDB = shared;
            iniKensakuKikan = 12;
            writeBytes("Soltena.ini", bytes);
            const int answer = n % 2 ? platform::vbYes : platform::vbNo;
            const int shown = shownHere;
            platform::setBoxResponder([&](const platform::BoxCall &call) {
                ++shownHere;
                EXPECT_EQ(call.title, QStringLiteral("ソルテナ　メッセージ"));
                // Every file key lost is named with the file going on would use, and No is offered first.
                QSet<QString> lostFiles;
                for (const QString &key : lost)
                    if (key.startsWith(QStringLiteral("File")))
                        lostFiles.insert(key);
                EXPECT_EQ(call.buttons, platform::vbYesNo | platform::vbExclamation |
                                            (lostFiles.isEmpty() ? 0 : platform::vbDefaultButton2));
                const QStringList text = call.text.split(QStringLiteral("\r\n"));
                EXPECT_EQ(text.value(0), QStringLiteral("「パラメータファイル」に、次のパラメータ項目がありません。"));
                EXPECT_EQ(text.mid(text.size() - 2), (QStringList{QStringLiteral("したがって、該当するパラメータは信頼できません。"),
                                                                QStringLiteral("プログラムの動作を継続しますか？")}));
                const qsizetype usedAt = text.indexOf(QStringLiteral("継続すると、次のデータベースとファイルが使われます。"));
                const qsizetype namesEnd = usedAt < 0 ? text.size() - 2 : usedAt;
                QSet<QString> usedKeys;
                for (const QString &line : text.mid(namesEnd + 1, usedAt < 0 ? 0 : text.size() - 3 - usedAt)) {
                    const QString key = line.mid(2).section(QStringLiteral("= "), 0, 0);
                    usedKeys.insert(key);
                    if (key == QStringLiteral("FileLabelDB"))
                        EXPECT_EQ(line, QStringLiteral("　　FileLabelDB= ") + shared);
                }
                EXPECT_EQ(usedKeys, lostFiles);
                QStringList named;
                for (const QString &line : text.mid(1, namesEnd - 1))
                    if (!line.startsWith(QStringLiteral("　　ほか")))
                        named << line.mid(2).split(QStringLiteral("、"));
                for (const QString &key : named)
                    EXPECT_TRUE(lost.contains(key)) << key.toStdString();
                EXPECT_EQ(named.contains(QStringLiteral("FileLabelDB")), lost.contains(QStringLiteral("FileLabelDB")));
                EXPECT_EQ(named.size(), std::min<qsizetype>(lost.size(), 12));
                if (lost.size() > 12) {
                    EXPECT_EQ(text.value(namesEnd - 1),
                              QStringLiteral("　　ほか　%1　項目").arg(lost.size() - 12));
                }
                return QVariant(answer);
            });
            const bool read = Labelini_Read();
            const bool wasAsked = shownHere > shown;
            EXPECT_EQ(wasAsked, !lost.isEmpty());
            asked += wasAsked;
            EXPECT_EQ(read, !wasAsked || answer == platform::vbYes);
            EXPECT_FALSE(platform::IsFileOpen(101));
            // The database stays the one named before unless the file names it.
            EXPECT_EQ(iniFileLabelDB, read && !lost.contains(QStringLiteral("FileLabelDB")) ? QStringLiteral(".\\Label_db.mdb") : shared);
            EXPECT_EQ(iniKensakuKikan, read && !lost.contains(QStringLiteral("KensakuKikan")) ? 31 : 12);
        }
        if (n < lines.size())
            end = shipped.indexOf('\n', end) + 1;
    }
    platform::setBoxResponder([this](const platform::BoxCall &call) { return boxes.respond(call); });
    EXPECT_GT(asked, 600);
}

// A key that a hand edit lost is asked about as the cut is, named in the box. Files of other
// versions are held only to the keys every version's file holds (the version and the database):
// the keys of this version that an older file never had are no loss.
TEST_F(LabeliniReadTest, KeysTheFileOfItsVersionShouldHoldAreNamedWhenMissing)
{
    const QStringList shipped = platform::readAllLines(testing_support::shippedParameterFile());
    const auto without = [&](const QStringList &keys) {
        QStringList lines;
        for (const QString &line : shipped)
            if (!keys.contains(testing_support::parameterKeyOf(line)))
                lines << line;
        return lines;
    };
    // The question, with the files and the database going on would use for the file keys lost
    // ("key=file" each, the file as its whole path; No is then offered first).
    const auto ask = [this](const char *named, const QStringList &used) {
        QString text = QStringLiteral("「パラメータファイル」に、次のパラメータ項目がありません。\r\n　　") + QString::fromUtf8(named) +
                       QStringLiteral("\r\n");
        if (!used.isEmpty()) {
            text += QStringLiteral("継続すると、次のデータベースとファイルが使われます。\r\n");
            for (const QString &u : used)
                text += QStringLiteral("　　") + u.section(u'=', 0, 0) + QStringLiteral("= ") +
                        (u.section(u'=', 1).isEmpty() ? QStringLiteral("（なし）") : path(u.section(u'=', 1))) + QStringLiteral("\r\n");
        }
        return text + QStringLiteral("したがって、該当するパラメータは信頼できません。\r\nプログラムの動作を継続しますか？");
    };
    const int asked = platform::vbYesNo | platform::vbExclamation;
    const QStringList database = {"FileLabelDB=Label_db.mdb"};
    struct Case {
        const char *what;
        int16_t readMode;
        QStringList lines;
        const char *named; // "" when nothing is asked
        QStringList used;
    } cases[] = {
        {"lost two lines", 0, without({"KanjaRockControl", "FileLKanjaRockdat"}), "FileLKanjaRockdat、KanjaRockControl",
         {"FileLKanjaRockdat=LKanjaRock.dat"}},
        {"lost the version", 0, without({"fixParameterVersion"}), "fixParameterVersion", {}},
        {"lost the database", 0, without({"FileLabelDB", "PrDI_PaperSize"}), "FileLabelDB、PrDI_PaperSize", database},
        {"older, with its database", 0, {"fixParameterVersion= 2.1.4", "FileLabelDB= x.mdb", "KensakuKikan= 3"}, "", {}},
        // A database key whose value was erased is asked about as a missing one, in either file.
        {"older, its database erased", 0, {"fixParameterVersion= 2.1.4", "FileLabelDB=", "KensakuKikan= 3"}, "FileLabelDB", database},
        {"older, its database erased to spaces", 0, {"fixParameterVersion= 2.1.4", "FileLabelDB=   "}, "FileLabelDB", database},
        {"before 2.0.3, its database erased", 1, {"fixParameterVersion= 2.0.2", "FileLabelDB="}, "FileLabelDB", database},
        {"older, a database named with spaces", 0, {"fixParameterVersion= 2.1.4", "FileLabelDB= .\\Ward 3\\Label db.mdb"}, "", {}},
        {"older, without", 0, {"fixParameterVersion= 2.1.4", "KensakuKikan= 3"}, "FileLabelDB", database},
        {"later", 0, {"fixParameterVersion= 2.1.6", "FileLabelDB= x.mdb"}, "", {}},
        {"before 2.0.3, with its database", 1, {"fixParameterVersion= 2.0.2", "FileLabelDB= x.mdb"}, "", {}},
        {"before 2.0.3, without", 1, {"fixParameterVersion= 2.0.2", "KensakuKikan= 3"}, "FileLabelDB", database},
        {"empty", 0, {}, "fixParameterVersion、FileLabelDB、FileLabelPrtInp、FileLKanjaRockdat\r\n"
                         "　　FileLBloodGroup、FileLKa、FileLByoshitsu、FileLShikibetsu\r\n"
                         "　　FileLComA、FileLComB、FileLComC、FileLComD\r\n　　ほか　296　項目",
         {"FileLabelDB=Label_db.mdb", "FileLabelPrtInp=SoltenaPrt.inp", "FileLKanjaRockdat=LKanjaRock.dat",
          "FileLBloodGroup=LBloodGroup.txt", "FileLKa=LKa.txt", "FileLByoshitsu=LByoshitsu.txt",
          "FileLShikibetsu=LShikibetsu.txt", "FileLComA=LComA.txt", "FileLComB=LComB.txt", "FileLComC=LComC.txt",
          "FileLComD=LComD.txt", "FileLComE=LComE.txt", "FileLComF=LComF.txt", "FileLComG=LComG.txt", "FileLComH=LComH.txt",
          "FileControlFormPicture=", "FileLabelHelp=Soltena.hlp"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Parameter_Values_Reset();
        LabeliniReadMode = c.readMode;
        writeText(c.readMode ? "Label.ini" : "Soltena.ini", c.lines);
        if (*c.named) {
            boxes.expect(ask(c.named, c.used), platform::vbNo, QStringLiteral("ソルテナ　メッセージ"),
                         asked | (c.used.isEmpty() ? 0 : platform::vbDefaultButton2));
            EXPECT_FALSE(Labelini_Read());
            EXPECT_EQ(fixParameterVersion, QString());
        } else {
            EXPECT_TRUE(Labelini_Read());
        }
        boxes.verifyAllShown();
    }
    // Going on past the question keeps the database named before: an erased name is never taken.
    Parameter_Values_Reset();
    const QString before = iniFileLabelDB;
    writeText("Soltena.ini", {"fixParameterVersion= 2.1.4", "FileLabelDB="});
    boxes.expect(ask("FileLabelDB", database), platform::vbYes, QStringLiteral("ソルテナ　メッセージ"),
                 asked | platform::vbDefaultButton2);
    EXPECT_TRUE(Labelini_Read());
    EXPECT_EQ(iniFileLabelDB, before);
    EXPECT_FALSE(before.isEmpty());
}

TEST(LabeliniKeyFilter, ListOf_2_1_0)
{
    const QString marker = QStringLiteral("m");
    for (const char *key : {"ControlFormCaption", "LPreViewFormTop", "lblComDInCaption", "cboComDIn_Width",
                            "lblComD_Width", "chkOutputUmu_Top", "LPrinterSetFormLeft", "LDateFormEarlyShow"})
        EXPECT_EQ(LabeliniKey_2_1_0_Filter(QString::fromLatin1(key), marker), marker) << key;
    for (const char *key : {"lblComEInCaption", "cboComEIn_Left", "cboShikibetsuIn_Top", "lblComE_Left",
                            "controlFormCaption", "KensakuKikan", ""})
        EXPECT_EQ(LabeliniKey_2_1_0_Filter(QString::fromLatin1(key), marker), "") << key;
}
