#include "support/fixture.h"

#include <QFile>

#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"
#include "platform/ui/msgbox.h"
#include "platform/system/runtime.h"
#include "platform/files/textfile.h"

using namespace soltena;

namespace {

const QString kTitle = QStringLiteral("ソルテナ　エラーメッセージ");
constexpr int kWarning = platform::vbOKOnly | platform::vbExclamation;

class LabeliniReadTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        Parameter_Values_Reset();
        MessageTitle_Init();
        CommandLine_Init();
        Labelini_Init();
        ProgramVersion = QStringLiteral("2.1.5");
    }
    void TearDown() override
    {
        ProgramVersion.clear();
        SoltenaTest::TearDown();
    }

    // Writes the parameter file in use and reads it.
    void read(const QStringList &lines)
    {
        writeText("Soltena.ini", lines);
        EXPECT_TRUE(Labelini_Read());
        EXPECT_FALSE(platform::IsFileOpen(101));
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
    // The version of the first file holds until the second file's own version line.
    read({"lblComA_Left = 500", "fixParameterVersion = 2.0.2", "lblComB_Left = 600", "UpdateWord1 = w2"});
    EXPECT_EQ(iniKensakuKikan, 45);
    EXPECT_EQ(inilblComA_Left, 500);
    EXPECT_EQ(inilblComB_Left, 0);
    EXPECT_EQ(iniUpdateWord1, "w2");
    EXPECT_EQ(fixParameterVersion, "2.0.2");
}

TEST_F(LabeliniReadTest, FileBefore_2_0_3)
{
    writeText("Soltena.ini", {"KensakuKikan = 1"});
    writeText("Label.ini", {"fixParameterVersion = 2.0.2", "KensakuKikan = 20", "ControlFormCaption = old",
                            "LPreViewFormTop = 77"});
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

TEST_F(LabeliniReadTest, MissingFileOffersRetryAndCancelEndsTheProgram)
{
    const QString description = platform::errorDescription(platform::errFileNotFound);
    const QString box = "パラメータ項目　　にて以下のエラーが発生しました。\r\n"
                        "\r\n"
                        "     " + description + "\r\n"
                        "       (ｴﾗｰｺｰﾄﾞ= 53)\r\n"
                        "\r\n"
                        "パラメータ項目　　の設定を修正して下さい。\r\n"
                        "（ヒント） パラメータファイルを開いて　　を検索すれば、すぐ見つかります。\r\n"
                        "\r\n"
                        "\r\n" + description + "\r\n"
                        "\r\n"
                        "(ﾌｧｲﾙNo= 101  ｴﾗｰｺｰﾄﾞ= 53)";
    const int retryCancel = platform::vbRetryCancel | platform::vbExclamation;
    boxes.expect(box, platform::vbRetry, kTitle, retryCancel).expect(box, platform::vbCancel, kTitle, retryCancel);
    iniKensakuKikan = 12;
    EXPECT_NE(expectEnd([] { Labelini_Read(); }), -1);
    EXPECT_EQ(iniKensakuKikan, 12);
    EXPECT_EQ(MsgAnswer, platform::vbCancel);

    // The old file carries its own number.
    boxes.expectContaining("(ﾌｧｲﾙNo= 100  ｴﾗｰｺｰﾄﾞ= 53)", platform::vbCancel, kTitle);
    LabeliniReadMode = 1;
    EXPECT_NE(expectEnd([] { Labelini_Read(); }), -1);
}

TEST_F(LabeliniReadTest, RetryOpensTheFileThatAppeared)
{
    platform::setBoxResponder([this](const platform::BoxCall &call) {
        EXPECT_TRUE(call.text.contains("(ﾌｧｲﾙNo= 101  ｴﾗｰｺｰﾄﾞ= 53)"));
        writeText("Soltena.ini", {"KensakuKikan = 60"});
        return QVariant(platform::vbRetry);
    });
    EXPECT_TRUE(Labelini_Read());
    EXPECT_EQ(iniKensakuKikan, 60);
}

TEST_F(LabeliniReadTest, AFileThatCannotBeReadHonestlyIsRefusedBeforeAnyKeyIsTaken)
{
    iniKensakuKikan = 12;
    // Text in UTF-8 would give garbled captions and paths: the user is asked first, and No takes nothing.
    const QString caption = QStringLiteral("ラベル発行");
    writeBytes("Soltena.ini", ("KensakuKikan = 45\r\nLabelFormCaption = " + caption + "\r\n").toUtf8());
    boxes.expect("「パラメータファイル」は、シフトJIS（CP932）ではなく、UTF-8で書かれています。\r\n"
                 "したがって、文字が正しく読めず、信頼できません。\r\nプログラムの動作を継続しますか？",
                 platform::vbNo, QStringLiteral("ソルテナ　メッセージ"), platform::vbYesNo | platform::vbExclamation);
    EXPECT_FALSE(Labelini_Read());
    boxes.verifyAllShown();
    EXPECT_EQ(iniKensakuKikan, 12);
    EXPECT_FALSE(platform::IsFileOpen(101));

    // A line longer than any the programs write is refused at once, without a question.
    writeBytes("Soltena.ini", "KensakuKikan = 45\r\nLabelFormCaption = " + QByteArray(platform::LongestTextLine, 'x'));
    boxes.expectContaining("長い行があります", platform::vbOK, kTitle);
    EXPECT_FALSE(Labelini_Read());
    boxes.verifyAllShown();
    EXPECT_EQ(iniKensakuKikan, 12);
    EXPECT_FALSE(platform::IsFileOpen(101));
}

// A file that lost its tail (its last line has no end, or ends inside a value) is asked about before
// any of its values is used: No takes nothing, not even the keys before the cut; Yes reads what is
// there. The same with the shipped parameter file cut short.
TEST_F(LabeliniReadTest, AFileCutShortIsAskedAboutBeforeAnyValueIsUsed)
{
    const QString question = QStringLiteral("「パラメータファイル」に、書式の正しくない行があります。\r\n"
                                            "したがって、該当するパラメータは信頼できません。\r\nプログラムの動作を継続しますか？");
    QFile shippedFile(QStringLiteral(SOLTENA_BIN_DIR) + QStringLiteral("/Soltena.ini.org.2.1.5"));
    ASSERT_TRUE(shippedFile.open(QIODevice::ReadOnly));
    const QByteArray shipped = shippedFile.readAll();
    const QByteArray hand = "KensakuKikan= 45\r\nKanjaRockControl= 1\r\nFileLabelDB= postgresql://ward/label\r\n";
    // The file up to the middle of the value of the line of `key`.
    const auto cutInside = [](const QByteArray &file, const QByteArray &key) {
        const qsizetype line = file.indexOf("\n" + key + "=") + 1;
        return file.left(file.indexOf("\r", line) - 3);
    };
    struct Case {
        const char *what;
        QByteArray bytes;
        int16_t kensakuKikan; // what a Yes takes
    };
    for (const Case &c : {Case{"no line end", hand.chopped(2), 45}, Case{"cut inside a value", cutInside(hand, "FileLabelDB"), 45},
                          Case{"shipped, no line end", shipped.chopped(2), 31},
                          Case{"shipped, cut inside a value", cutInside(shipped, "FileLabelDB"), 31}}) {
        for (const int answer : {platform::vbNo, platform::vbYes}) {
            Parameter_Values_Reset();
            iniKensakuKikan = 12;
            iniKanjaRockControl = 7;
            writeBytes("Soltena.ini", c.bytes);
            boxes.expect(question, answer, QStringLiteral("ソルテナ　メッセージ"), platform::vbYesNo | platform::vbExclamation);
            EXPECT_EQ(Labelini_Read(), answer == platform::vbYes) << c.what;
            boxes.verifyAllShown();
            EXPECT_FALSE(platform::IsFileOpen(101)) << c.what;
            EXPECT_EQ(iniKensakuKikan, answer == platform::vbYes ? c.kensakuKikan : 12) << c.what << answer;
            EXPECT_EQ(iniKanjaRockControl, answer == platform::vbYes ? (c.kensakuKikan == 45 ? 1 : 0) : 7) << c.what;
        }
    }
    // Whole files are read without a question, the shipped one and one that ends in the end-of-file mark.
    for (const QByteArray &whole : {shipped, hand, hand + "\x1a"}) {
        writeBytes("Soltena.ini", whole);
        EXPECT_TRUE(Labelini_Read());
    }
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
