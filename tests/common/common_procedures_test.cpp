/*
 * Runs the shared helpers for patient numbers, ages, dates, kana, text splitting, fonts, units and
 * paper sizes, mostly through tables of inputs and expected results. The fixture puts the
 * parameters at their defaults and fills the box titles before each test, and some tests then
 * change a global parameter for each row. Several helpers take the caller's string by reference
 * and trim it in place, so the tables check what is left in the argument as well as the answer.
 * Input that cannot be converted shows up as a false result, an empty text, a PlatformError or a
 * box the test registered beforehand.
 */
#include "support/fixture.h"

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "platform/system/datetime.h"

using namespace soltena;
using namespace platform;

namespace {
class CommonProcedures : public SoltenaTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, so the defaults and titles below are laid over the
        // state it prepares.
        SoltenaTest::SetUp();
        // SexByCodeOrName fills no table of its own before its lookups: it works on what SetUp has
        // left in SexTable.
        Parameter_Default_Set();
        // The test for codes without a form compares the box title with MsgTitleNormal, so the
        // titles have to be filled before a test body runs.
        MessageTitle_Init();
    }
};
} // namespace

TEST_F(CommonProcedures, PatientNumbersTakeTheirStoredWidth)
{
    // With attri 0 a number is padded on the left with zeros, to 10 places for selector 0 and to
    // len for selector 1: "123" with len 8 gives "0000000123" or "00000123". The padding works on
    // the value, so surplus leading zeros go and "12.5" is rounded to 13, while "A123" is no
    // number and stays. With attri 1 the text is filled on the right with blanks instead; selector
    // 0 also cuts it to 10 characters, selector 1 cuts nothing.
    struct Case {
        int16_t attri, len, selector;
        // A row that gives {} for trimmed holds a null string, which means the argument is not
        // checked. QStringLiteral("") is empty but not null, so the row of two blanks does check
        // that they were trimmed away.
        QString in, out, trimmed;
    } cases[] = {
        {0, 8, 0, QStringLiteral(" 123 "), QStringLiteral("0000000123"), QStringLiteral("123")},
        {0, 8, 1, QStringLiteral("123"), QStringLiteral("00000123"), QStringLiteral("123")},
        {0, 8, 0, QStringLiteral("12345678901"), QStringLiteral("12345678901"), QStringLiteral("12345678901")},
        {0, 8, 0, QStringLiteral("1234567890123456789012"), QStringLiteral("1234567890123456789012"), {}},
        {0, 8, 0, QStringLiteral("000000000000123"), QStringLiteral("0000000123"), {}},
        {0, 8, 0, QStringLiteral("0"), QStringLiteral("0000000000"), {}},
        {0, 8, 0, QStringLiteral("12.5"), QStringLiteral("0000000013"), {}},
        {0, 8, 0, QStringLiteral("A123"), QStringLiteral("A123"), {}},
        {0, 8, 0, QStringLiteral("  "), QStringLiteral(""), QStringLiteral("")},
        {1, 5, 1, QStringLiteral("AB"), QStringLiteral("AB   "), QStringLiteral("AB")},
        // Shown at KanjaNoLen, a longer (stored) number keeps its characters: cut, it would be another's.
        {1, 5, 1, QStringLiteral(" ABCDEFG"), QStringLiteral("ABCDEFG"), QStringLiteral("ABCDEFG")},
        {1, 5, 0, QStringLiteral("ABCDEFGHIJKL"), QStringLiteral("ABCDEFGHIJ"), {}},
        {1, 5, 0, QStringLiteral("123"), QStringLiteral("123       "), {}},
        {1, 5, 1, QStringLiteral(""), QStringLiteral("     "), {}},
    };
    for (const auto &c : cases) {
        // Width and kind come from global parameters, not from arguments, so both are set again
        // for each row before the call.
        iniKanjaNoAttri = c.attri;
        iniKanjaNoLen = c.len;
        // KanjaNo_Edit trims its argument in place; the copy keeps c.in as typed for the failure
        // message.
        QString no = c.in;
        EXPECT_EQ(KanjaNo_Edit(no, c.selector), c.out) << c.in.toStdString() << " attri " << c.attri;
        if (!c.trimmed.isNull()) {
            EXPECT_EQ(no, c.trimmed);
        }
    }
}

TEST_F(CommonProcedures, AgeGoesUpOnTheDayBeforeTheBirthday)
{
    // The age is the difference of the calendar years, less one while the day before the birthday
    // is still ahead. Born 2001/05/07, the difference in 2005 is 4: on 5 May it gives 3, on 6 May
    // already 4. The step back to the day before never reaches into the old year, which is why
    // 2000/01/01 still gives 4 on 2004/12/31. Birth and reference in the same year give 0 even
    // with the birthday ahead, not -1, and a later birth year gives a negative age.
    struct Case {
        const char *birth, *reference;
        int age;
    } cases[] = {
        {"2001/05/07", "2005/05/05", 3},
        {"2001/05/07", "2005/05/06", 4},
        {"2001/05/07", "2005/05/07", 4},
        // Born in a leap year: the birthday's month and day count, not its day of the year.
        {"2000/05/07", "2005/05/05", 4},
        {"2000/05/07", "2005/05/06", 5},
        {"2000/05/07", "2004/05/06", 4},
        {"2000/05/07", "2004/05/05", 3},
        {"2001/03/01", "2004/02/28", 2},
        {"2001/03/01", "2004/02/29", 3},
        {"2001/03/01", "2005/02/28", 4},
        // Born on 29 February: a year without it takes the age up on 28 February.
        {"2000/02/29", "2005/02/27", 4},
        {"2000/02/29", "2005/02/28", 5},
        {"2000/02/29", "2004/02/28", 4},
        // Across the turn of the year: the age follows the calendar year, so a birthday on
        // 1 January takes the age up on the birthday itself.
        {"2000/01/01", "2004/12/31", 4},
        {"2000/01/01", "2005/01/01", 5},
        {"2000/01/02", "2004/12/31", 4},
        {"2000/01/02", "2005/01/01", 5},
        {"2000/12/31", "2005/12/30", 5},
        {"2000/12/31", "2005/12/29", 4},
        // Same year, and a birth date after the reference date.
        {"2005/12/31", "2005/01/01", 0},
        {"2007/05/07", "2005/06/01", -2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KanjaAge_Get(QString::fromLatin1(c.birth), QString::fromLatin1(c.reference)), c.age)
            << c.birth << " on " << c.reference;
    // A birth date that cannot be read has no age to stand for it, so the caller gets an exception
    // and has to be ready for it.
    EXPECT_THROW(KanjaAge_Get(QStringLiteral("不明"), QStringLiteral("2005/01/01")), PlatformError);
}

TEST_F(CommonProcedures, EveryDateFormAcrossTheLastEraChange)
{
    // The tens digit of the code picks the year: 1 for four digits, 2 for two digits, 5 for the
    // full era name and 6 for its first character. The units digit picks the rest: 1 and 2 use
    // slashes, 3 and 4 the characters for year, month and day, 5 and 6 add blanks between the
    // parts; odd digits pad with zeros, even ones do not. So 2005/5/7 is 平成17/05/07 in code 51 and
    // 平17年5月7日 in code 64, the era year being 2005 - 1988 = 17. The 6x row stops at 65, as 66 has
    // no form.
    struct Case {
        int16_t code;
        const char16_t *sample, *lastHeisei, *firstReiwa;
    } cases[] = {
        {11, u"2005/05/07", u"2019/04/30", u"2019/05/01"},
        {12, u"2005/5/7", u"2019/4/30", u"2019/5/1"},
        {13, u"2005年05月07日", u"2019年04月30日", u"2019年05月01日"},
        {14, u"2005年5月7日", u"2019年4月30日", u"2019年5月1日"},
        {15, u"2005年 05月 07日", u"2019年 04月 30日", u"2019年 05月 01日"},
        {16, u"2005年 5月 7日", u"2019年 4月 30日", u"2019年 5月 1日"},
        {21, u"05/05/07", u"19/04/30", u"19/05/01"},
        {22, u"05/5/7", u"19/4/30", u"19/5/1"},
        {23, u"05年05月07日", u"19年04月30日", u"19年05月01日"},
        {24, u"05年5月7日", u"19年4月30日", u"19年5月1日"},
        {25, u"05年 05月 07日", u"19年 04月 30日", u"19年 05月 01日"},
        {26, u"05年 5月 7日", u"19年 4月 30日", u"19年 5月 1日"},
        {51, u"平成17/05/07", u"平成31/04/30", u"令和01/05/01"},
        {52, u"平成17/5/7", u"平成31/4/30", u"令和1/5/1"},
        {53, u"平成17年05月07日", u"平成31年04月30日", u"令和01年05月01日"},
        {54, u"平成17年5月7日", u"平成31年4月30日", u"令和1年5月1日"},
        {55, u"平成 17年 05月 07日", u"平成 31年 04月 30日", u"令和 01年 05月 01日"},
        {56, u"平成 17年 5月 7日", u"平成 31年 4月 30日", u"令和 1年 5月 1日"},
        {61, u"平17/05/07", u"平31/04/30", u"令01/05/01"},
        {62, u"平17/5/7", u"平31/4/30", u"令1/5/1"},
        {63, u"平17年05月07日", u"平31年04月30日", u"令01年05月01日"},
        {64, u"平17年5月7日", u"平31年4月30日", u"令1年5月1日"},
        {65, u"平 17年 05月 07日", u"平 31年 04月 30日", u"令 01年 05月 01日"},
    };
    for (const auto &c : cases) {
        // The inputs mix padded and unpadded months and days on purpose: the padding of the result
        // must come from the code and not from the text passed in.
        const std::pair<const char *, const char16_t *> dates[] = {
            {"2005/5/7", c.sample}, {"2019/04/30", c.lastHeisei}, {"2019/5/1", c.firstReiwa}};
        for (const auto &[date, expected] : dates) {
            // Filled beforehand, so that a conversion that reports success without writing its
            // result is noticed.
            QString out = QStringLiteral("old");
            EXPECT_TRUE(DateFormat_Convert(QString::fromLatin1(date), out, c.code));
            EXPECT_EQ(out, QString::fromUtf16(expected)) << "code " << c.code << " " << date;
        }
    }
}

TEST_F(CommonProcedures, EraFormsAtTheEarlierEraChanges)
{
    // An era changes on a day and not at the turn of a year: 1989/01/07 is still Showa 64, and the
    // next day is Heisei 1. A lookup by year alone would give one of the two dates the wrong era.
    struct Case {
        int16_t code;
        const char16_t *lastShowa, *firstHeisei;
    } cases[] = {
        {51, u"昭和64/01/07", u"平成01/01/08"},
        {52, u"昭和64/1/7", u"平成1/1/8"},
        {53, u"昭和64年01月07日", u"平成01年01月08日"},
        {54, u"昭和64年1月7日", u"平成1年1月8日"},
        {55, u"昭和 64年 01月 07日", u"平成 01年 01月 08日"},
        {56, u"昭和 64年 1月 7日", u"平成 1年 1月 8日"},
        {61, u"昭64/01/07", u"平01/01/08"},
        {62, u"昭64/1/7", u"平1/1/8"},
        {63, u"昭64年01月07日", u"平01年01月08日"},
        {64, u"昭64年1月7日", u"平1年1月8日"},
        {65, u"昭 64年 01月 07日", u"平 01年 01月 08日"},
    };
    for (const auto &c : cases) {
        QString out;
        EXPECT_TRUE(DateFormat_Convert(QStringLiteral("1989/01/07"), out, c.code));
        EXPECT_EQ(out, QString::fromUtf16(c.lastShowa)) << c.code;
        EXPECT_TRUE(DateFormat_Convert(QStringLiteral("1989/01/08"), out, c.code));
        EXPECT_EQ(out, QString::fromUtf16(c.firstHeisei)) << c.code;
    }
    // Each pair stands on both sides of an era's first day. The last pair shows the lower end:
    // before 1868/01/01 there is no era to name, and the era code 54 falls back to the four-digit
    // year, written in the same layout.
    const std::pair<const char *, const char16_t *> older[] = {
        {"1926/12/24", u"大正15年12月24日"}, {"1926/12/25", u"昭和1年12月25日"},
        {"1912/07/29", u"明治45年7月29日"},  {"1912/07/30", u"大正1年7月30日"},
        {"1868/01/01", u"明治1年1月1日"},    {"1867/12/31", u"1867年12月31日"},
    };
    for (const auto &[date, expected] : older) {
        QString out;
        EXPECT_TRUE(DateFormat_Convert(QString::fromLatin1(date), out, 54));
        EXPECT_EQ(out, QString::fromUtf16(expected)) << date;
    }
}

TEST_F(CommonProcedures, DateTextsThatAreAndAreNotDates)
{
    // A two-digit year is placed in a century: 05 becomes 2005 and 30 becomes 1930. Four digits
    // are taken as written, so 0100 stays the year 100. A time after the date is accepted and
    // dropped.
    const std::pair<const char16_t *, const char16_t *> dates[] = {
        {u" 2005/5/7 ", u"2005/05/07"},     {u"2005-05-07", u"2005/05/07"},
        {u"2005年5月7日", u"2005/05/07"},   {u"2005/05/07 10:20:30", u"2005/05/07"},
        {u"05/5/7", u"2005/05/07"},         {u"30/1/1", u"1930/01/01"},
        {u"2004/2/29", u"2004/02/29"},      {u"0100/1/1", u"0100/01/01"},
    };
    for (const auto &[text, expected] : dates) {
        QString out;
        const QString in = QString::fromUtf16(text);
        EXPECT_TRUE(DateFormat_Convert(in, out, 11)) << in.toStdString();
        EXPECT_EQ(out, QString::fromUtf16(expected));
    }
    // One bad part spoils the whole text: a day the month lacks, mixed separators, a fourth part,
    // or an impossible hour behind a good date.
    for (const char16_t *text : {u"", u"不明", u"2005/2/29", u"2005/13/1", u"2005/5", u"2005/5/7/1", u"2005/5-7",
                                 u"2005/05/07 25:00", u"99/1/1x"}) {
        QString out = QStringLiteral("old");
        // Code 17 has no form, yet no box is registered here. The text is judged before the code,
        // so an unreadable date fails quietly and clears the result, whatever code is asked for.
        EXPECT_FALSE(DateFormat_Convert(QString::fromUtf16(text), out, 17)) << QString::fromUtf16(text).toStdString();
        EXPECT_EQ(out, QString());
    }
}

TEST_F(CommonProcedures, ACodeWithoutAFormWarnsTheDeveloperAndFailsLeavingTheText)
{
    const QString warning = QStringLiteral("（警告）開発者に連絡して下さい。日付ﾌｫｰﾏｯﾄ変換関数のパラメータエラー");
    for (int16_t code : {int16_t(17), int16_t(66), int16_t(0), int16_t(50)}) {
        // Each code shows its own box, so one is registered per turn. The date itself is good
        // here, which is what lets the call get as far as the code.
        boxes.expect(warning, vbOK, MsgTitleNormal, vbInformation);
        QString out = QStringLiteral("old");
        EXPECT_FALSE(DateFormat_Convert(QStringLiteral("2005/5/7"), out, code));
        // Unlike an unreadable date, which empties the result, an unknown code leaves the caller's
        // text as it was.
        EXPECT_EQ(out, QStringLiteral("old"));
    }
}

TEST_F(CommonProcedures, KanaSearchForms)
{
    struct Case {
        const char16_t *in;
        int16_t mode;
        // Text the caller's own string should hold after the call; a null pointer leaves that
        // unchecked. In modes 1 and 2 only the trimming reaches the caller, and the folded kana
        // are in the returned text alone.
        const char16_t *out, *callerAfter;
    } cases[] = {
        {u" ｶﾞｯｺｳ ﾀﾛｳ ", 1, u"ｶﾞﾂｺｳ ﾀﾛｳ", u"ｶﾞｯｺｳ ﾀﾛｳ"},
        {u" ｶﾞｯｺｳ ﾀﾛｳ ", 2, u"ｶﾂｺｳ ﾀﾛｳ", u"ｶﾞｯｺｳ ﾀﾛｳ"},
        {u" ｶﾞｯｺｳ ﾀﾛｳ ", 0, u" ｶﾞｯｺｳ ﾀﾛｳ ", u" ｶﾞｯｺｳ ﾀﾛｳ "},
        {u"ｺｰﾋｰ", 1, u"ｺﾋ", nullptr},
        {u"ﾔﾏﾀﾞ　ﾊﾅｺ", 1, u"ﾔﾏﾀﾞ ﾊﾅｺ", nullptr},
        {u"abc xyz", 1, u"ABC XYZ", nullptr},
        {u"ｧｨｩｪｫｬｭｮｯｦﾝ", 1, u"ｱｲｳｴｵﾔﾕﾖﾂｦﾝ", nullptr},
        {u"ﾊﾟﾋﾟﾌﾟ", 3, u"ﾊﾋﾌ", nullptr},
        {u"山田　花子", 1, u"", nullptr},
        {u"やまだ ヤマダ ＡＢＣ ･ﾔﾏﾀﾞ", 1, u"ﾔﾏﾀﾞ", nullptr},
        {u"A-1 ﾀﾛｳ", 1, u"A1 ﾀﾛｳ", nullptr},
    };
    for (const auto &c : cases) {
        QString name = QString::fromUtf16(c.in);
        EXPECT_EQ(KanaName_Normalize(name, c.mode), QString::fromUtf16(c.out)) << name.toStdString() << " " << c.mode;
        if (c.callerAfter) {
            EXPECT_EQ(name, QString::fromUtf16(c.callerAfter));
        }
    }
}

TEST_F(CommonProcedures, CharacterClasses)
{
    // Types 3 and 4 both want half-width digits, but only 4 accepts an empty text. Types 7 and 8
    // take half-width kana, letters and digits and refuse an empty text; 8 allows the plain blank
    // as well, even as the whole text. The long-vowel mark and the middle dot fit neither,
    // although they are half-width too. Type 5 accepts both of its rows, the empty one included.
    struct Case {
        int16_t type;
        const char16_t *text;
        bool fits;
    } cases[] = {
        {3, u"0123456789", true},  {3, u"", false},        {3, u"12 3", false},     {3, u"１２", false},
        {4, u"", true},            {4, u"007", true},      {4, u"7a", false},
        {7, u"ﾔﾏﾀﾞﾊﾅｺ", true},     {7, u"ﾔﾏﾀﾞ ﾊﾅｺ", false}, {7, u"Abz09ｦｯｱﾝﾞﾟ", true}, {7, u"", false},
        {8, u"ﾔﾏﾀﾞ ﾊﾅｺ", true},    {8, u"", false},        {8, u" ", true},
        {7, u"ｺｰﾋｰ", false},       {8, u"ｺｰﾋｰ", false},    {8, u"ﾔﾏﾀﾞ･ﾊﾅｺ", false},  {8, u"山田", false},
        {8, u"ﾔﾏﾀﾞ　ﾊﾅｺ", false},
        {5, u"山田 ｺｰﾋｰ", true},   {5, u"", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CharType_Check(c.type, QString::fromUtf16(c.text)), c.fits)
            << c.type << " " << QString::fromUtf16(c.text).toStdString();
}

TEST_F(CommonProcedures, SplittingAtTheFirstSeparator)
{
    const QString s = QStringLiteral("/"), eq = QStringLiteral("=");
    struct Case {
        // Both functions have the same signature, so one table can run the trimming and the raw
        // variant over the same text and show where they differ.
        QString (*split)(const QString &, const QString &, int16_t);
        QString text, sep;
        // String_Split trims the parts only when it found the separator: " a = b=c " gives "a" and
        // "b=c", but " abc " comes back with its blanks. Only the first separator counts, so later
        // ones stay in the second part. Trimming removes blanks and leaves tabs, as the last row
        // shows.
        QString part1, part2;
    } cases[] = {
        {String_Split, QStringLiteral("/U=xyz"), s, QStringLiteral(""), QStringLiteral("U=xyz")},
        {String_Split, QStringLiteral("abc"), s, QStringLiteral("abc"), QStringLiteral("")},
        {String_Split, QStringLiteral(" abc "), s, QStringLiteral(" abc "), QStringLiteral("")},
        {String_Split, QStringLiteral(" a = b=c "), eq, QStringLiteral("a"), QStringLiteral("b=c")},
        {String_SplitRaw, QStringLiteral(" a = b=c "), eq, QStringLiteral(" a "), QStringLiteral(" b=c ")},
        {String_SplitRaw, QStringLiteral(" abc "), eq, QStringLiteral(" abc "), QStringLiteral("")},
        {String_Split, QStringLiteral("A^B^C^D"), QStringLiteral("^"), QStringLiteral("A"), QStringLiteral("B^C^D")},
        {String_Split, QStringLiteral("\tkey\t=\tv "), eq, QStringLiteral("\tkey\t"), QStringLiteral("\tv")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.split(c.text, c.sep, 1), c.part1) << c.text.toStdString();
        EXPECT_EQ(c.split(c.text, c.sep, 2), c.part2) << c.text.toStdString();
        // Selector 0 answers like 2: in these rows it is the value 1 alone that asks for the first
        // part.
        EXPECT_EQ(c.split(c.text, c.sep, 0), c.part2) << c.text.toStdString();
    }

    QString line = QStringLiteral("\t\t KanjaNoLen = 10 ");
    // The call also takes the leading tabs off the caller's line, so the second call below works
    // on the shortened text. The blank after the tabs stays in the line and is trimmed only from
    // the returned key.
    EXPECT_EQ(LabeliniLine_Split(line, 1), QStringLiteral("KanjaNoLen"));
    EXPECT_EQ(line, QStringLiteral(" KanjaNoLen = 10 "));
    EXPECT_EQ(LabeliniLine_Split(line, 2), QStringLiteral("10"));
    line = QStringLiteral("\t; comment ");
    // Without a "=" the line counts as all key: it keeps its trailing blank, since nothing was
    // split, and the value is empty.
    EXPECT_EQ(LabeliniLine_Split(line, 1), QStringLiteral("; comment "));
    EXPECT_EQ(LabeliniLine_Split(line, 2), QStringLiteral(""));
    // The raw form removes nothing, so the tab stays part of the key.
    EXPECT_EQ(LabeliniLine_SplitRaw(QStringLiteral("\tk = v"), 1), QStringLiteral("\tk "));
    EXPECT_EQ(LabeliniLine_SplitRaw(QStringLiteral("\tk = v"), 2), QStringLiteral(" v"));
}

TEST_F(CommonProcedures, SexByCodeOrName)
{
    // Text made of digits is compared with the codes and other text with the names, each as a
    // whole: "01" is not code 1 and 男性 is not 男. Where nothing matches, both functions answer an
    // empty text.
    struct Case {
        const char16_t *in, *code, *name;
    } cases[] = {
        {u"2", u"2", u"女"},  {u"女", u"2", u"女"}, {u" 1 ", u"1", u"男"}, {u"不明", u"3", u"不明"},
        {u"4", u"", u""},     {u"男性", u"", u""},  {u"", u"", u""},      {u"01", u"", u""},
    };
    for (const auto &c : cases) {
        // Each function trims its own argument, so each gets a separate copy; with a shared one
        // the second would never see the blanks.
        QString a = QString::fromUtf16(c.in), b = a;
        EXPECT_EQ(KanjaSex_Code_Get(a), QString::fromUtf16(c.code)) << a.toStdString();
        EXPECT_EQ(KanjaSex_Name_Get(b), QString::fromUtf16(c.name)) << b.toStdString();
        EXPECT_EQ(a, platform::Trim(QString::fromUtf16(c.in)));
    }
    // A name made of digits is looked up as a code, so it never matches.
    SexTable[3].name = QStringLiteral("9");
    QString nine = QStringLiteral("9");
    EXPECT_EQ(KanjaSex_Code_Get(nine), QString());
}

TEST_F(CommonProcedures, TwipsAndDisplayUnits)
{
    // Units 1 and 2 are thousandths of an inch and hundredths of a millimetre, cut to whole
    // numbers; 3 and 4 are inches and millimetres with a fraction. Metric values count 567 twips
    // to the centimetre, so 1440 twips are 1440 * 1000 / 567 = 2539.68, shown as 2539 and not
    // 2540. Unit 0 rounds a half to the even neighbour: 100.5 gives 100, 101.5 gives 102. A unit
    // outside the list returns the number as it is.
    struct ToUnit {
        float twips;
        int16_t unit;
        QString text;
    } toUnit[] = {
        {1440, 1, QStringLiteral("1000")}, {1440, 2, QStringLiteral("2539")}, {567, 4, QStringLiteral("10")},
        {1440, 3, QStringLiteral("1")},    {720, 3, QStringLiteral("0.5")},   {100.5f, 0, QStringLiteral("100")},
        {101.5f, 0, QStringLiteral("102")}, {-1440, 1, QStringLiteral("-1000")}, {5670, 2, QStringLiteral("10000")},
        {12.25f, 9, QStringLiteral("12.25")}, {100, 4, QStringLiteral("1.763668")},
        // Written out where the runtime's text has an exponent: the box that shows it reads no exponent.
        {0.11600758f, 3, QStringLiteral("0.00008056082")}, {-0.01f, 3, QStringLiteral("-0.000006944444")},
        {1.0e12f, 3, QStringLiteral("694444400")},
    };
    for (const auto &c : toUnit)
        EXPECT_EQ(Twip_To_Unit(c.twips, c.unit).text(), c.text) << c.twips << " in " << c.unit;
    // The result also tells whether it was computed as a whole number, which depends on the unit
    // and not on the value: 1440 twips are exactly 1 inch, and still not whole.
    EXPECT_TRUE(Twip_To_Unit(1440, 2).whole);
    EXPECT_FALSE(Twip_To_Unit(1440, 3).whole);

    // The way back cuts in the whole-number units, so 2539 * 567 / 1000 = 1439.6 gives 1439, one
    // twip less than the 1440 it was shown for. Elsewhere a half is rounded away from zero, 2.5 to
    // 3 and -2.5 to -3, unlike unit 0 in the other direction. A small negative value gives "0"
    // without a sign.
    struct ToTwip {
        float value;
        int16_t unit;
        QString text;
    } toTwip[] = {
        {1, 1, QStringLiteral("1")},       {1000, 1, QStringLiteral("1440")}, {0.5f, 3, QStringLiteral("720")},
        {10, 4, QStringLiteral("567")},    {2539, 2, QStringLiteral("1439")}, {2.5f, 0, QStringLiteral("3")},
        {-2.5f, 0, QStringLiteral("-3")},  {-0.4f, 0, QStringLiteral("0")},   {0.0001f, 3, QStringLiteral("0")},
        {1.5f, 7, QStringLiteral("2")},
    };
    for (const auto &c : toTwip)
        EXPECT_EQ(Unit_To_Twip(c.value, c.unit), c.text) << c.value << " in " << c.unit;

    // The whole-number steps count their product in 64 bits: a clip as large as the largest picture
    // (245760 twips) is 433439 hundredths of a millimetre and back; only a result beyond a Long fails.
    EXPECT_EQ(Twip_To_Unit(245760, 2).text(), QStringLiteral("433439"));
    EXPECT_EQ(Unit_To_Twip(433439, 2), QStringLiteral("245759"));
    // Multiplied by 1000 before the division by 1440, this value passes 3000000000, more than a
    // signed 32-bit number holds, although the result fits easily.
    EXPECT_EQ(Twip_To_Unit(3.0e6f, 1).text(), QStringLiteral("2083333"));
    EXPECT_THROW(Twip_To_Unit(3.0e12f, 1), PlatformError);
    EXPECT_THROW(Unit_To_Twip(1.0e13f, 2), PlatformError);
    // Inches are not one of the whole-number units, so a result beyond a Long is still written out
    // here: 10000000 * 1440.
    EXPECT_EQ(Unit_To_Twip(1.0e7f, 3), QStringLiteral("14400000000"));
}

TEST_F(CommonProcedures, UnitTextReadBackKeepsTheStoredTwips)
{
    // The text is first compared with what the stored twips would be shown as. If it is the same,
    // the stored value is returned; converting 2539 afresh would give 1439 and lose a twip each
    // time a value is shown and read back. Only a different text is converted: "1440.5" is not
    // what 1440.5 twips show as in unit 0, so it is rounded to 1441, while the shown "1440" keeps
    // the fraction.
    struct Case {
        const char *text;
        float stored;
        int16_t unit;
        float twips;
    } cases[] = {
        {"2539", 1440, 2, 1440},   // shown unchanged: no twip lost
        {" 694 ", 1000, 1, 1000},  // blanks around the shown text
        {"694", 999, 1, 999},      // the text 999 twips show as
        {"695", 1000, 1, 1000},    // a changed text is converted
        {"2540", 1440, 2, 1440},
        {"25.4", 0, 4, 1440},
        {"1440", 1440.5f, 0, 1440.5f}, // shown unchanged in twips keeps the fraction
        {"0.00008056082", 0.11600758f, 3, 0.11600758f}, // part of a twip, shown in inches without an exponent
        {"1440.5", 1440.5f, 0, 1441},
    };
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(UnitText_To_Twip(QString::fromUtf8(c.text), c.stored, c.unit), c.twips) << c.text;
    EXPECT_FLOAT_EQ(UnitText_To_Twip("2000000", 0, 1), 2880000);
    EXPECT_THROW(UnitText_To_Twip("2000000000000", 0, 1), PlatformError);
}

TEST_F(CommonProcedures, FontTexts)
{
    const int16_t T = True, F = False;
    // The first argument is italic and the second bold, though the text names bold first.
    EXPECT_EQ(FontStyle_Name_Get(T, T), QStringLiteral("太字 斜体"));
    EXPECT_EQ(FontStyle_Name_Get(T, F), QStringLiteral("斜体"));
    EXPECT_EQ(FontStyle_Name_Get(F, T), QStringLiteral("太字"));
    EXPECT_EQ(FontStyle_Name_Get(F, F), QStringLiteral("標準"));
    // Only the value True sets a flag; 1 counts as not set, so both styles are off and the text is
    // the plain one.
    EXPECT_EQ(FontStyle_Name_Get(1, 1), QStringLiteral("標準"));

    struct Case {
        const char16_t *text;
        bool known;
        int16_t italic, bold;
    } cases[] = {
        {u" 太字 斜体 ", true, T, T}, {u"斜体", true, T, F}, {u"太字", true, F, T}, {u"標準", true, F, F},
        {u"斜体 太字", false, F, F},  {u"太字　斜体", false, F, F}, {u"", false, F, F},
    };
    for (const auto &c : cases) {
        QString style = QString::fromUtf16(c.text);
        // Neither flag value, so the checks below prove that both are written in every case: an
        // unknown text returns false and still sets both to False.
        int16_t italic = 5, bold = 5;
        EXPECT_EQ(FontStyle_Flags_Get(style, italic, bold), c.known) << style.toStdString();
        EXPECT_EQ(italic, c.italic);
        EXPECT_EQ(bold, c.bold);
        EXPECT_EQ(style, platform::Trim(QString::fromUtf16(c.text)));
    }

    QString ari = QStringLiteral(" あり "), nashi = QStringLiteral("なし");
    EXPECT_TRUE(FontStrikethru_Flag_Get(ari));
    EXPECT_EQ(ari, QStringLiteral("あり"));
    EXPECT_FALSE(FontUnderline_Flag_Get(nashi));
    EXPECT_EQ(FontStrikethru_Name_Get(T), QStringLiteral("あり"));
    EXPECT_EQ(FontUnderline_Name_Get(F), QStringLiteral("なし"));
    // Here a value that is neither True nor False gives an empty text, where the style name falls
    // back to the plain one.
    EXPECT_EQ(FontStrikethru_Name_Get(1), QString());
    EXPECT_EQ(FontUnderline_Name_Get(1), QString());
}

TEST_F(CommonProcedures, OldPaperSizesAndGaps)
{
    QString s1, s2, g1, g2;
    // The third and fourth arguments become the new sizes, and the gaps are the differences
    // between old and new without a sign: 1500 to 1200 and 1200 to 1500 both give 300.
    EXPECT_TRUE(PaperSizeGap_Convert(QStringLiteral("1500"), QStringLiteral("1200"), QStringLiteral("1200"),
                                     QStringLiteral("1500"), s1, s2, g1, g2));
    EXPECT_EQ(QStringList({s1, s2, g1, g2}),
              QStringList({QStringLiteral("1200"), QStringLiteral("1500"), QStringLiteral("300"), QStringLiteral("300")}));
    EXPECT_TRUE(PaperSizeGap_Convert(QStringLiteral("2880"), QStringLiteral("1000.5"), QStringLiteral("2880"),
                                     QStringLiteral("1000"), s1, s2, g1, g2));
    EXPECT_EQ(QStringList({s1, s2, g1, g2}),
              QStringList({QStringLiteral("2880"), QStringLiteral("1000"), QStringLiteral("0"), QStringLiteral("0.5")}));

    // The same variables in and out.
    QString a = QStringLiteral("1500"), b = QStringLiteral("900"), ga = QStringLiteral("1400"), gb = QStringLiteral("900");
    // Inputs and outputs share variables here, so the gap has to be taken before the old size is
    // overwritten: 1500 - 1400 = 100, whereas reading a after it became 1400 would give 0.
    EXPECT_TRUE(PaperSizeGap_Convert(a, b, ga, gb, a, b, ga, gb));
    EXPECT_EQ(QStringList({a, b, ga, gb}),
              QStringList({QStringLiteral("1400"), QStringLiteral("900"), QStringLiteral("100"), QStringLiteral("0")}));
}
