#pragma once
// Text in the Windows Japanese code page (CP932, Shift-JIS with the vendor extensions),
// as every file and database column width of the system is measured.
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace platform {

// Unicode -> CP932. A character with no CP932 form becomes "?": for measuring and for the fixed
// fields of record files; what a person typed is judged by cp932FirstUnheld before it is stored.
QByteArray toCP932(const QString &text);

// Whether CP932 holds the character: it converts to CP932 and back to itself. Several characters
// that CP932 takes in one direction come back as another (WAVE DASH U+301C as FULLWIDTH TILDE
// U+FF5E, MINUS SIGN U+2212 as FULLWIDTH HYPHEN-MINUS, YEN SIGN U+00A5 as the backslash): those
// are not held, since what is read back would not be what was written.
bool cp932Holds(char32_t c);
// The first character of the text that CP932 does not hold (a lone surrogate counts as one);
// nullopt when it holds them all. The one judgement of every store written in the code page.
std::optional<char32_t> cp932FirstUnheld(QStringView text);
// Unicode -> CP932 when CP932 holds every character; nullopt otherwise.
std::optional<QByteArray> toCP932Exact(const QString &text);
// A character as a message names it: the character in 「」 and its code point, so that look-alikes
// (〜 and ～, − and －) are told apart: 「〜」(U+301C).
QString characterNamed(char32_t c);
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
