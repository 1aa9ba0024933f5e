#include <gtest/gtest.h>

#include "platform/files/codepage.h"

using namespace platform;

TEST(Codepage, RoundTripAndByteLength)
{
    struct Case { const char16_t *text; const char *bytes; int length; } cases[] = {
        {u"ABC", "ABC", 3},
        {u"C:\\dir", "C:\\dir", 6},            // 0x5C stays a backslash
        {u"ｱｲｳ", "\xB1\xB2\xB3", 3},            // half-width katakana: one byte each
        {u"山田", "\x8E\x52\x93\x63", 4},
        {u"～", "\x81\x60", 2},                  // the vendor table's wave dash
        {u"①", "\x87\x40", 2},                  // vendor extension
    };
    for (const auto &c : cases) {
        QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(toCP932(text), QByteArray(c.bytes)) << text.toStdString();
        EXPECT_EQ(fromCP932(QByteArray(c.bytes)), text);
        EXPECT_EQ(cp932Length(text), c.length);
    }
}

TEST(Codepage, UnmappableCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(toCP932(QStringLiteral("a\u00E9b")), QByteArray("a?b"));
    EXPECT_EQ(toCP932(QString::fromUtf16(u"x😀y")), QByteArray("x?y"));
    EXPECT_EQ(cp932Length(QString::fromUtf16(u"😀")), 1);
}

TEST(Codepage, CutsNeverSplitADoubleByteCharacter)
{
    const QString t = QStringLiteral("A山田ｱB");
    struct Case { int n; const char16_t *left; } cases[] = {
        {0, u""}, {1, u"A"}, {2, u"A"}, {3, u"A山"}, {4, u"A山"}, {5, u"A山田"}, {6, u"A山田ｱ"}, {99, u"A山田ｱB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cp932Left(t, c.n), QString::fromUtf16(c.left)) << c.n;
    EXPECT_EQ(cp932Mid(t, 2, 2), QStringLiteral("山"));
    EXPECT_EQ(cp932Mid(t, 3, 4), QStringLiteral("田ｱ"));
    EXPECT_EQ(cp932Mid(t, 6), QStringLiteral("ｱB"));
    EXPECT_EQ(cp932Fixed(t, 4), QByteArray("A\x8E\x52 "));
    EXPECT_EQ(cp932Fixed(QStringLiteral("ab"), 4), QByteArray("ab  "));
}
