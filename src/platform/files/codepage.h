#pragma once
// Text in the Windows Japanese code page (CP932, Shift-JIS with the vendor extensions),
// as every file and database column width of the system is measured.
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace platform {

// The characters the Japanese input method types for characters of CP932, and the character CP932
// stores them as (Windows' and glibc's converters write them so; the code page reads them back in
// the Microsoft form): WAVE DASH U+301C as 81 60 (FULLWIDTH TILDE U+FF5E), MINUS SIGN U+2212 as 81 7C
// (FULLWIDTH HYPHEN-MINUS), DOUBLE VERTICAL LINE U+2016 as 81 61 (PARALLEL TO), EM DASH U+2014 as 81 5C
// (HORIZONTAL BAR), and CENT, POUND and NOT SIGN as 81 91, 81 92, 81 CA (their full-width forms). None
// changes meaning: YEN SIGN and OVERLINE, which the same converters write as the backslash and the
// tilde, are not among them. Any other character is returned as it is.
char32_t cp932Form(char32_t c);
// The text as CP932 stores it and reads it back: each of those characters in its Microsoft form.
QString cp932Form(const QString &text);

// Unicode -> CP932, the input method's characters as cp932Form stores them. A character with no
// CP932 form becomes "?": for measuring and for the fixed fields of record files; what a person
// typed is judged by cp932FirstUnheld before it is stored.
QByteArray toCP932(const QString &text);

// Whether CP932 holds the character as itself: it converts to CP932 and back to itself. The input
// method's characters above come back as their Microsoft forms, and YEN SIGN U+00A5 not at all
// (the converters that take it write the backslash): none of them is held as itself.
bool cp932Holds(char32_t c);
// The first character of the text that CP932 has no form for, neither itself nor as cp932Form
// stores it (a lone surrogate counts as one); nullopt when it has a form for them all. The one
// judgement of every store written in the code page.
std::optional<char32_t> cp932FirstUnheld(QStringView text);
// Unicode -> CP932 when CP932 has a form for every character; nullopt otherwise.
std::optional<QByteArray> toCP932Exact(const QString &text);
// What to type instead of a character CP932 has no form for, where the code page has one that
// reads the same (FULLWIDTH YEN SIGN for YEN SIGN, the compatibility form of a ligature or of a
// no-break space); nullopt where none does.
std::optional<QString> cp932Instead(char32_t c);
// A character as a message names it: the character in 「」 and its code point, so that look-alikes
// (〜 and ～, − and －) are told apart: 「〜」(U+301C).
QString characterNamed(char32_t c);
// A character CP932 has no form for as a message names it, with what to type instead where the code
// page has one: 「¥」(U+00A5)（代わりに「￥」(U+FFE5)）.
QString unheldCharacterNamed(char32_t c);
// CP932 -> Unicode. A byte sequence with no Unicode form becomes U+FFFD.
QString fromCP932(const QByteArray &bytes);
// CP932 -> Unicode when every byte sequence is a character of the code page; nullopt otherwise
// (a double-byte character cut in two, a byte no character starts with).
std::optional<QString> fromCP932Exact(const QByteArray &bytes);
// Length in CP932 bytes.
int cp932Length(const QString &text);
// The longest head of the text that fits in n CP932 bytes (never half a double-byte character).
QString cp932Left(const QString &text, int n);
// Bytes from 1-based byte position start, count bytes (all when count < 0); a double-byte
// character cut at either end is dropped.
QString cp932Mid(const QString &text, int start, int count = -1);
// Pads with half-width spaces, or cuts, to exactly n CP932 bytes (a cut double-byte
// character leaves a space in its place).
QByteArray cp932Fixed(const QString &text, int n);

// Text in the character set of a Windows font (its lfCharSet: 128 Shift-JIS, 0 Western, 129 Korean,
// 134 and 136 Chinese, ...). The default and OEM sets are those of a Japanese system, CP932.
QString fromCharset(const QByteArray &bytes, int charset);
// The same text character by character, each with the offset of its first byte.
struct CharsetCharacter {
    int offset;
    QString text;
};
QList<CharsetCharacter> charactersOfCharset(const QByteArray &bytes, int charset);
// Opens the converters of every character set in this thread before a child process is forked
// from it: the child then never opens one (a lock another thread held at the fork could stay locked).
void charsetConvertersOpen();

} // namespace platform
