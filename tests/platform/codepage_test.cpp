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

// A character is held when it converts to CP932 and back to itself. The characters the input method
// types for characters of CP932 have a form there, as Windows' and glibc's converters write them,
// and read back in the code page's own form; YEN SIGN, which those converters write as the
// backslash, has none, and neither has a character the code page lacks.
TEST(Codepage, TheInputMethodsCharactersAreStoredAsTheCodePageHoldsThem)
{
    struct Case { char32_t c; bool held; const char *bytes; char32_t read; } cases[] = {
        {U'A', true, "A", U'A'}, {U'\\', true, "\\", U'\\'}, {U'~', true, "~", U'~'}, {U'ｱ', true, "\xB1", U'ｱ'},
        {U'髙', true, "\xFB\xFC", U'髙'}, {U'①', true, "\x87\x40", U'①'}, {U'～', true, "\x81\x60", U'～'},
        {U'￥', true, "\x81\x8F", U'￥'},
        {U'〜', false, "\x81\x60", U'～'}, // WAVE DASH, as the input method types "~"
        {U'−', false, "\x81\x7C", U'－'}, // MINUS SIGN
        {U'‖', false, "\x81\x61", U'∥'},  // DOUBLE VERTICAL LINE
        {U'—', false, "\x81\x5C", U'―'},  // EM DASH
        {U'¢', false, "\x81\x91", U'￠'}, {U'£', false, "\x81\x92", U'￡'}, {U'¬', false, "\x81\xCA", U'￢'},
        {U'¥', false, nullptr, 0},   // YEN SIGN: never the backslash
        {U'‾', false, nullptr, 0},   // OVERLINE: never the tilde
        {U'é', false, nullptr, 0}, {U'가', false, nullptr, 0}, {U'😀', false, nullptr, 0}, {0xFFFD, false, nullptr, 0},
        {0xD800, false, nullptr, 0},
    };
    for (const auto &c : cases) {
        const QString named = characterNamed(c.c);
        EXPECT_EQ(cp932Holds(c.c), c.held) << named.toStdString();
        const QString text = QStringLiteral("No.") + QString::fromUcs4(&c.c, 1) + QStringLiteral("様");
        EXPECT_EQ(cp932FirstUnheld(text), c.bytes ? std::nullopt : std::optional<char32_t>(c.c)) << named.toStdString();
        const std::optional<QByteArray> bytes = toCP932Exact(text);
        ASSERT_EQ(bytes.has_value(), c.bytes != nullptr) << named.toStdString();
        if (!bytes)
            continue;
        EXPECT_EQ(*bytes, QByteArray("No.") + c.bytes + toCP932(QStringLiteral("様"))) << named.toStdString();
        EXPECT_EQ(fromCP932(*bytes), QStringLiteral("No.") + QString::fromUcs4(&c.read, 1) + QStringLiteral("様"));
        EXPECT_EQ(cp932Form(text), fromCP932(*bytes));
        EXPECT_EQ(cp932Length(text), bytes->size());
    }
    // A lone half of a surrogate pair, and the pair's character, named as one.
    EXPECT_EQ(cp932FirstUnheld(QString(QChar(0xDC00))), std::optional<char32_t>(0xDC00));
    EXPECT_EQ(cp932FirstUnheld(QString::fromUtf16(u"a😀")), std::optional<char32_t>(0x1F600));
    EXPECT_EQ(characterNamed(0x301C), QStringLiteral("「〜」(U+301C)"));
    EXPECT_EQ(characterNamed(0x09), QStringLiteral("U+0009"));
    // What to type instead, where the code page has a character that reads the same.
    EXPECT_EQ(unheldCharacterNamed(0x00A5), QStringLiteral("「¥」(U+00A5)（代わりに「￥」(U+FFE5)）"));
    EXPECT_EQ(unheldCharacterNamed(0x203E), QStringLiteral("「‾」(U+203E)（代わりに「￣」(U+FFE3)）"));
    EXPECT_EQ(unheldCharacterNamed(0xFB01), QStringLiteral("「ﬁ」(U+FB01)（代わりに「fi」）"));
    EXPECT_EQ(unheldCharacterNamed(0x00E9), QStringLiteral("「é」(U+00E9)"));
    EXPECT_EQ(unheldCharacterNamed(0x1F600), QStringLiteral("「😀」(U+1F600)"));
}

// Every character of the code page's table that is held reads back as itself, and every byte pair
// that reads as a held character is written back as a pair that reads the same.
TEST(Codepage, EveryHeldCharacterOfTheTableRoundTrips)
{
    int held = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead)
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const std::optional<QString> text = fromCP932Exact(QByteArray(1, char(lead)) + char(trail));
            if (!text || text->toUcs4().size() != 1 || !cp932Holds(text->toUcs4()[0]))
                continue;
            ++held;
            const std::optional<QByteArray> bytes = toCP932Exact(*text);
            ASSERT_TRUE(bytes);
            EXPECT_EQ(fromCP932(*bytes), *text);
        }
    EXPECT_GT(held, 7000);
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
