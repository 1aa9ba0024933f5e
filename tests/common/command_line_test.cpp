#include "support/fixture.h"

#include "common/CommandLine.h"
#include "common/LabeliniKeys.h"

using namespace soltena;

namespace {

class CommandLineTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        Parameter_Values_Reset();
        CommandLine_Init();
    }
};

} // namespace

TEST_F(CommandLineTest, AccessWordSelectsTheLevelItEquals)
{
    iniUpdateWord0 = QStringLiteral("w0");
    iniUpdateWord1 = QStringLiteral("w 1");
    const struct {
        int16_t before;
        QStringList arguments;
        int16_t after;
    } cases[] = {
        {0, {"/U=qj"}, -1},
        {-1, {"/U=w0"}, 0},
        {-1, {"/U=  w 1  "}, 1},   // trimmed at both ends, inner space kept
        {-1, {"/U=QJ"}, -1},       // no match leaves the level
        {0, {"/U=qj2"}, 0},
        {0, {"/u=qj"}, 0},         // keys are exact
        {1, {"/U"}, 1},            // no "=": an empty word, which matches no set word here
        {-1, {"/U=w0", "/U=w 1"}, 1},
    };
    for (const auto &c : cases) {
        UpdateMode = c.before;
        CommandLine_Analyze(c.arguments);
        EXPECT_EQ(UpdateMode, c.after) << c.arguments.join(' ').toStdString();
    }
}

// The word handed over in the environment is read once and leaves the environment; a /U= typed by
// hand still works and wins over it.
TEST_F(CommandLineTest, TheHandedWordComesFromTheEnvironmentAndATypedOneWins)
{
    iniUpdateWord0 = QStringLiteral("w0");
    iniUpdateWord1 = QStringLiteral("w1");
    qputenv(AccessWordVariable, "w0");
    const QStringList handed = CommandLine_Arguments({QStringLiteral("/I=x.ini")});
    EXPECT_EQ(handed, (QStringList{QStringLiteral("/U=w0"), QStringLiteral("/I=x.ini")}));
    EXPECT_FALSE(qEnvironmentVariableIsSet(AccessWordVariable)); // nothing started later inherits it
    CommandLine_Analyze(handed);
    EXPECT_EQ(UpdateMode, 0);

    qputenv(AccessWordVariable, "w0");
    CommandLine_Analyze(CommandLine_Arguments({QStringLiteral("/U=w1")}));
    EXPECT_EQ(UpdateMode, 1);

    // Without a handed word the command line is as typed.
    EXPECT_EQ(CommandLine_Arguments({QStringLiteral("/U=qj")}), QStringList{QStringLiteral("/U=qj")});
}

TEST_F(CommandLineTest, EmptyWordMatchesEmptyLevelZeroWord)
{
    // Built-in words: "qj", "" and "".
    CommandLine_Analyze({"/I=C:\\data\\a.ini", "/U="});
    EXPECT_EQ(UpdateMode, 0);
    EXPECT_EQ(CurrentFileLabelIni, "/data/a.ini"); // taken whether the file exists or not
}

TEST_F(CommandLineTest, PathsBecomeFullPathsAndMayHoldSlashes)
{
    CommandLine_Analyze({"/CA=label", "/I=/srv/shared/soltena/Soltena.ini", "/IP=  fmt dir/My Prt.inp  "});
    EXPECT_EQ(CurrentFileLabelIni, "/srv/shared/soltena/Soltena.ini");
    EXPECT_EQ(CurrentFileLabelPrtIni, path("fmt dir/My Prt.inp"));
    EXPECT_TRUE(CommandPrtIniFlag);

    CommandLine_Analyze({"/I=a=b.ini"}); // the value may hold "="
    EXPECT_EQ(CurrentFileLabelIni, path("a=b.ini"));
}

TEST_F(CommandLineTest, WithoutIPTheCommonFormatPathStays)
{
    const QString before = CurrentFileLabelPrtIni;
    CommandLine_Analyze({"/I=x.ini", "/S=wait"});
    EXPECT_FALSE(CommandPrtIniFlag);
    EXPECT_EQ(CurrentFileLabelPrtIni, before);
}

TEST_F(CommandLineTest, WaitModeOnlyForExactlyWait)
{
    const struct {
        QStringList arguments;
        bool wait;
    } cases[] = {
        {{"/S=wait"}, true},
        {{"/S= wait "}, true},
        {{"/S=WAIT"}, false},
        {{"/S=waiting"}, false},
        {{"/I=x"}, false},
        {{}, false},
    };
    for (const auto &c : cases) {
        WaitFlag = true; // every parse starts by clearing it
        CommandLine_Analyze(c.arguments);
        EXPECT_EQ(WaitFlag, c.wait) << c.arguments.join(' ').toStdString();
    }
}

TEST_F(CommandLineTest, EmptyItemEndsTheParseAndStrayTextIsIgnored)
{
    const QString ini = CurrentFileLabelIni;
    CommandLine_Analyze({"/S=wait", " / ", "/U=", "/I=late.ini"});
    EXPECT_TRUE(WaitFlag);
    EXPECT_EQ(UpdateMode, -1);
    EXPECT_EQ(CurrentFileLabelIni, ini);

    CommandLine_Analyze({"stray", "U=", "", "/X=1", "//I=x.ini", "/S=wait"});
    EXPECT_EQ(UpdateMode, -1);
    EXPECT_EQ(CurrentFileLabelIni, ini); // "/I" is no key
    EXPECT_TRUE(WaitFlag);
}

TEST_F(CommandLineTest, ComputerNameIsShortAndNeverEmpty)
{
    ComputerName_Get();
    EXPECT_FALSE(ComputerName.isEmpty());
    EXPECT_LE(ComputerName.size(), 15);
}
