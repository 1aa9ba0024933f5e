/*
 * Pins down the runtime's conversions between text, numbers, booleans and dates, along with event
 * handling, the keyed collection and the orderly end of a program. Most cases call a function
 * directly and compare its result, while refused input is expected to surface as a PlatformError
 * whose number tells the causes apart. Only the test of End needs the SoltenaTest fixture; the
 * others share no state and can run in any order.
 */
#include "support/fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "platform/system/datetime.h"
#include "platform/system/runtime.h"

using namespace platform;

TEST(Runtime, ValReadsTheLeadingNumber)
{
    // Spaces are skipped even between digits, so "1 2.5" gives 12.5, and reading stops at the
    // first character that cannot continue the number: "1.2.3" gives 1.2, and "3e" gives 3 because
    // no exponent digits follow. Four hex digits read as a signed 16-bit value: &HFFFF is 65535 -
    // 65536 = -1.
    struct Case { const char16_t *text; double value; } cases[] = {
        {u"123", 123}, {u"  12 34", 1234}, {u"-1.5e2x", -150}, {u"12abc", 12}, {u"abc", 0},
        {u"", 0}, {u"&H1F", 31}, {u"&HFFFF", -1}, {u"&O17", 15}, {u"\t+7", 7}, {u".5", 0.5},
        {u"1.2.3", 1.2}, {u"3e", 3}, {u"007", 7}, {u"-42", -42}, {u"1 2.5", 12.5},
        {u"123456789012345", 123456789012345.0}, {u"12345678901234567", 12345678901234567.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf16(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();
}

// DoEvents called many times in a row still delivers each event the program posted at once, and
// a timer (as input and paints) soon after.
TEST(Runtime, DoEventsInQuickSuccessionDeliversPostedEventsAndTimers)
{
    int posted = 0;
    for (int i = 1; i <= 3; ++i) {
        // A queued call only enters the event queue, even on the same thread, so the counter can
        // change only once DoEvents handles it.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ++posted; }, Qt::QueuedConnection);
        DoEvents();
        EXPECT_EQ(posted, i);
    }
    bool fired = false;
    QTimer::singleShot(1, [&] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    // The time limit turns a timer that is never delivered into a failed check instead of an
    // endless loop.
    while (!fired && clock.elapsed() < 2000)
        DoEvents();
    EXPECT_TRUE(fired);
}

TEST(Runtime, IntegerConversionRoundsHalvesToEvenAndOverflows)
{
    EXPECT_EQ(CInt(2.5), 2);
    EXPECT_EQ(CInt(3.5), 4);
    EXPECT_EQ(CInt(-2.5), -2);
    // The range applies to the rounded value: 32767.4 becomes 32767 and fits, while 32767.5 goes
    // to the even 32768, one past the 16-bit maximum.
    EXPECT_EQ(CInt(32767.4), 32767);
    EXPECT_EQ(CLng(2147483647.0), 2147483647);
    try {
        CInt(32767.5);
        // Reached only if nothing was thrown; FAIL returns from the test, so a missing error
        // cannot pass unnoticed.
        FAIL();
    } catch (const PlatformError &e) {
        EXPECT_EQ(e.number(), errOverflow);
    }
    EXPECT_THROW(CLng(3e9), PlatformError);
    try {
        // Unlike Val, which takes the 12 out of "12abc", CInt refuses text with anything but
        // spaces around the number.
        CInt(QStringLiteral("12a"));
        FAIL();
    } catch (const PlatformError &e) {
        EXPECT_EQ(e.number(), errTypeMismatch);
    }
    EXPECT_EQ(CInt(QStringLiteral(" 42 ")), 42);
}

TEST(Runtime, BooleansFromText)
{
    EXPECT_TRUE(CBool(QStringLiteral("true")));
    EXPECT_TRUE(CBool(QStringLiteral("TRUE")));
    EXPECT_FALSE(CBool(QStringLiteral("False")));
    EXPECT_TRUE(CBool(QStringLiteral("-1")));
    EXPECT_FALSE(CBool(QStringLiteral("0")));
    try {
        CBool(QStringLiteral("yes"));
        FAIL();
    } catch (const PlatformError &e) {
        EXPECT_EQ(e.number(), errTypeMismatch);
    }
}

TEST(Runtime, NumbersPrintLikeTheRuntime)
{
    EXPECT_EQ(CStr(1.5f), "1.5");
    EXPECT_EQ(CStr(0.1f), "0.1");
    EXPECT_EQ(CStr(-0.25f), "-0.25");
    // A float keeps seven significant digits and a double fifteen.
    EXPECT_EQ(CStr(1.0f / 3.0f), "0.3333333");
    EXPECT_EQ(CStr(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(CStr(100.0f), "100");
    EXPECT_EQ(CStr(1e20), "1E+20");
    // Whole numbers up to the digits kept, and the first one beyond them.
    EXPECT_EQ(CStr(-7.0f), "-7");
    EXPECT_EQ(CStr(1234567.0f), "1234567");
    EXPECT_EQ(CStr(12345678.0f), "1.234568E+07");
    EXPECT_EQ(CStr(999999999999999.0), "999999999999999");
    EXPECT_EQ(CStr(1e15), "1E+15");
    // Two digits are a minimum width: 5 is padded to "05", but 100 is not cut.
    for (const auto &[value, text] : {std::pair<long long, const char *>{0, "00"}, {5, "05"}, {42, "42"}, {99, "99"},
                                      {100, "100"}, {-1, "-1"}})
        EXPECT_EQ(Digits2(value), QString::fromLatin1(text)) << value;
    EXPECT_EQ(Digits3(1), "001");
}

TEST(Runtime, TrimRemovesHalfWidthSpacesOnly)
{
    EXPECT_EQ(Trim(QStringLiteral("  a b  ")), "a b");
    EXPECT_EQ(Trim(QStringLiteral("\u3000a\t ")), "\u3000a\t");
}

TEST(Runtime, CollectionKeepsOrderAndRaisesOnBadKeys)
{
    Collection<int> c;
    c.Add(QStringLiteral("b"), 2);
    c.Add(QStringLiteral("a"), 1);
    // Positions count from 1 in the order of adding, so "b" comes first although "a" sorts before
    // it.
    EXPECT_EQ(c.keyAt(1), "b");
    EXPECT_EQ(*c.Item(QStringLiteral("a")), 1);
    EXPECT_EQ(*c.Item(1), 2);
    try {
        c.Item(QStringLiteral("z"));
        FAIL();
    } catch (const PlatformError &e) {
        EXPECT_EQ(e.number(), errInvalidCall);
    }
    try {
        c.Add(QStringLiteral("a"), 3);
        FAIL();
    } catch (const PlatformError &e) {
        EXPECT_EQ(e.number(), errDuplicateKey);
    }
    // The count of 1 and the value 1 afterwards also show that the refused Add neither stored a
    // second entry nor overwrote the first.
    c.Remove(QStringLiteral("b"));
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(*c.Item(QStringLiteral("a")), 1);
}

TEST_F(SoltenaTest, EndRunsFatalHandlersFirst)
{
    bool signedOff = false;
    onFatalEnd([&] { signedOff = true; });
    // expectEnd hands back the exit code given to End, so the test can go on and look at the flag.
    EXPECT_EQ(expectEnd([] { End(3); }), 3);
    EXPECT_TRUE(signedOff);
}

TEST(Runtime, DatesReadWesternAndJapaneseEraForms)
{
    // Era years count from 1, hence H0 is refused: H17 is 1988 + 17 = 2005, and S64 is 1925 + 64 =
    // 1989.
    const struct {
        const char *text;
        QDate date; // invalid: not a date
    } cases[] = {
        {"2005/5/7", QDate(2005, 5, 7)},
        {" 1930/01/31 ", QDate(1930, 1, 31)},
        {"2005/02/30", QDate()},
        {"0099/05/07", QDate()},
        {"05-05-07", QDate(2005, 5, 7)},
        {"2005年05月07日 10:20", QDate(2005, 5, 7)},
        {"H17/04/01", QDate(2005, 4, 1)},
        {"h17/4/1", QDate(2005, 4, 1)},
        {"平成17年04月01日", QDate(2005, 4, 1)},
        {"平成 17年 4月 1日", QDate(2005, 4, 1)},
        {"平17/04/01", QDate(2005, 4, 1)},
        {"S64/01/07", QDate(1989, 1, 7)},
        {"R1/5/1", QDate(2019, 5, 1)},
        {"2005/13/40", QDate()},
        {"H0/1/1", QDate()},
        {"X17/04/01", QDate()},
        {"H17", QDate()},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(IsDate(text), c.date.isValid()) << c.text;
        if (c.date.isValid()) {
            EXPECT_EQ(CDate(text), c.date) << c.text;
        }
    }
    EXPECT_EQ(CDateTime(QStringLiteral("2005/5/7 9:08")), QDateTime(QDate(2005, 5, 7), QTime(9, 8)));
    EXPECT_EQ(CDateTime(QStringLiteral("H17/5/7")), QDateTime(QDate(2005, 5, 7), QTime(0, 0)));
    QString name;
    int year = 0;
    eraOf(QDate(2005, 4, 1), name, year);
    EXPECT_EQ(name, QStringLiteral("平成"));
    EXPECT_EQ(year, 17);
}
