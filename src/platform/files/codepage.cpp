#include "platform/files/codepage.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

struct ConverterDeleter {
    void operator()(UConverter *c) const { ucnv_close(c); }
};

// ICU's "windows-31j" is Microsoft's CP932 table: 0x5C is the backslash, 0x8160 is U+FF5E.
UConverter *converter()
{
    thread_local std::unique_ptr<UConverter, ConverterDeleter> conv = [] {
        UErrorCode status = U_ZERO_ERROR;
        UConverter *c = ucnv_open("windows-31j", &status);
        if (U_FAILURE(status) || !c)
            throw std::runtime_error("CP932 converter is not available");
        status = U_ZERO_ERROR;
        ucnv_setSubstChars(c, "?", 1, &status);
        return std::unique_ptr<UConverter, ConverterDeleter>(c);
    }();
    return conv.get();
}

int converterBytes(char16_t c);

// The converter's table swaps three control codes (0x1A reads as U+001C, 0x1C as U+007F, 0x7F as
// U+001A, and back): each is put to its own code, so a control character is named by its real code.
char16_t unswapped(char16_t c)
{
    switch (c) {
    case 0x1C: return 0x1A;
    case 0x7F: return 0x1C;
    case 0x1A: return 0x7F;
    default: return c;
    }
}
// The code to hand the converter for a control character to be written as its own byte.
char16_t swappedForConverter(char16_t c)
{
    switch (c) {
    case 0x1A: return 0x1C;
    case 0x1C: return 0x7F;
    case 0x7F: return 0x1A;
    default: return c;
    }
}
void unswap(QString &text)
{
    for (QChar &c : text)
        c = QChar(unswapped(c.unicode()));
}

// Byte length of each character of the text, in order.
int charBytes(char16_t hi, char16_t lo, bool hasLo, int *units)
{
    *units = 1;
    if (hi < 0x80)
        return 1;
    if (hi >= 0xFF61 && hi <= 0xFF9F)
        return 1; // half-width katakana
    if (QChar::isHighSurrogate(hi) && hasLo && QChar::isLowSurrogate(lo)) {
        *units = 2;
        return 1; // no CP932 form: written as one "?"
    }
    return converterBytes(hi);
}

// The bytes of a character as the converter writes it, asked once per character: texts are cut
// to their columns' widths on every write of a row.
int converterBytes(char16_t c)
{
    thread_local std::array<int8_t, 0x10000> known{};
    int8_t &bytes = known[c];
    if (bytes == 0)
        bytes = int8_t(std::max<qsizetype>(1, toCP932(QString(QChar(c))).size()));
    return bytes;
}

} // namespace

char32_t cp932Form(char32_t c)
{
    switch (c) {
    case 0x301C: return 0xFF5E; // WAVE DASH -> FULLWIDTH TILDE
    case 0x2212: return 0xFF0D; // MINUS SIGN -> FULLWIDTH HYPHEN-MINUS
    case 0x2016: return 0x2225; // DOUBLE VERTICAL LINE -> PARALLEL TO
    case 0x2014: return 0x2015; // EM DASH -> HORIZONTAL BAR
    case 0x00A2: return 0xFFE0; // CENT SIGN -> FULLWIDTH CENT SIGN
    case 0x00A3: return 0xFFE1; // POUND SIGN -> FULLWIDTH POUND SIGN
    case 0x00AC: return 0xFFE2; // NOT SIGN -> FULLWIDTH NOT SIGN
    default: return c;
    }
}

QString cp932Form(const QString &text)
{
    // Every one of them is a single UTF-16 unit, and so is its form. Most texts hold none: they are
    // returned as they are, not copied.
    const auto variant = [](QChar u) { return u.unicode() >= 0xA2 && cp932Form(char32_t(u.unicode())) != u.unicode(); };
    if (std::none_of(text.cbegin(), text.cend(), variant))
        return text;
    QString form = text;
    for (QChar &u : form)
        if (variant(u))
            u = QChar(char16_t(cp932Form(char32_t(u.unicode()))));
    return form;
}

QByteArray toCP932(const QString &stored)
{
    if (stored.isEmpty())
        return {};
    QString text = cp932Form(stored);
    for (QChar &ch : text)
        ch = QChar(swappedForConverter(ch.unicode()));
    UConverter *c = converter();
    ucnv_reset(c);
    UErrorCode status = U_ZERO_ERROR;
    QByteArray out(text.size() * 2 + 2, Qt::Uninitialized);
    int32_t n = ucnv_fromUChars(c, out.data(), out.size(), reinterpret_cast<const UChar *>(text.utf16()),
                                text.size(), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        out.resize(n + 1);
        n = ucnv_fromUChars(c, out.data(), out.size(), reinterpret_cast<const UChar *>(text.utf16()),
                            text.size(), &status);
    }
    if (U_FAILURE(status))
        return QByteArray(text.size(), '?');
    out.resize(n);
    return out;
}

namespace {

// A converter that stops at the first character it has no exact form for, both ways, instead of
// writing "?" or U+FFFD: the judgement of what the code page holds.
UConverter *strictConverter()
{
    thread_local std::unique_ptr<UConverter, ConverterDeleter> conv = [] {
        UErrorCode status = U_ZERO_ERROR;
        UConverter *c = ucnv_open("windows-31j", &status);
        if (U_FAILURE(status) || !c)
            throw std::runtime_error("CP932 converter is not available");
        ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        if (U_FAILURE(status))
            throw std::runtime_error("CP932 converter is not available");
        return std::unique_ptr<UConverter, ConverterDeleter>(c);
    }();
    return conv.get();
}

bool roundTrips(char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    UChar units[2];
    int32_t length = 0;
    if (c < 0x10000) {
        units[0] = UChar(c);
        length = 1;
    } else {
        units[0] = UChar(0xD7C0 + (c >> 10));
        units[1] = UChar(0xDC00 | (c & 0x3FF));
        length = 2;
    }
    UConverter *conv = strictConverter();
    ucnv_reset(conv);
    char bytes[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(conv, bytes, sizeof bytes, units, length, &status);
    if (U_FAILURE(status) || n <= 0)
        return false;
    ucnv_reset(conv);
    UChar back[4];
    status = U_ZERO_ERROR;
    const int32_t m = ucnv_toUChars(conv, back, 4, bytes, n, &status);
    return U_SUCCESS(status) && m == length && std::equal(units, units + length, back);
}

} // namespace

bool cp932Holds(char32_t c)
{
    if (c >= 0x10000)
        return roundTrips(c);
    // Asked of the converter once per character: every text of a format is judged on every save.
    thread_local std::array<int8_t, 0x10000> known{};
    int8_t &held = known[c];
    if (held == 0)
        held = roundTrips(c) ? 1 : -1;
    return held > 0;
}

std::optional<char32_t> cp932FirstUnheld(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        char32_t c = u;
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode()))
            c = QChar::surrogateToUcs4(u, text[++i].unicode());
        if (!cp932Holds(cp932Form(c)))
            return c;
    }
    return std::nullopt;
}

std::optional<QString> cp932Instead(char32_t c)
{
    // Signs the converters that take them would write as another character; the code page has
    // their full-width forms.
    switch (c) {
    case 0x00A5: return QString(QChar(0xFFE5)); // YEN SIGN -> FULLWIDTH YEN SIGN
    case 0x203E: return QString(QChar(0xFFE3)); // OVERLINE -> FULLWIDTH MACRON
    case 0x00A6: return QString(QChar(0xFFE4)); // BROKEN BAR -> FULLWIDTH BROKEN BAR
    default: break;
    }
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    // The compatibility form (a ligature's letters, the blank of a no-break space), where the code
    // page holds all of it.
    const QString form = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KC);
    if (form.isEmpty() || form == QString::fromUcs4(&c, 1) || cp932FirstUnheld(form))
        return std::nullopt;
    return form;
}

std::optional<QByteArray> toCP932Exact(const QString &text)
{
    if (cp932FirstUnheld(text))
        return std::nullopt;
    return toCP932(text);
}

QString characterNamed(char32_t c)
{
    const bool shown = c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF;
    const QString code = QStringLiteral("U+%1").arg(qulonglong(c), 4, 16, QLatin1Char('0')).toUpper();
    return shown ? QStringLiteral("「") + QString::fromUcs4(&c, 1) + QStringLiteral("」(") + code + u')' : code;
}

QString unheldCharacterNamed(char32_t c)
{
    const std::optional<QString> instead = cp932Instead(c);
    if (!instead)
        return characterNamed(c);
    const QList<uint> units = instead->toUcs4();
    const QString named = units.size() == 1 ? characterNamed(units[0]) : QStringLiteral("「") + *instead + QStringLiteral("」");
    return characterNamed(c) + QStringLiteral("（代わりに") + named + QStringLiteral("）");
}

namespace {

// Whether the code page reads every byte below 0x80 as the ASCII character of that number, asked
// of the converter once: such texts (numbers, codes, most of the stored fields) then need no
// conversion at all.
bool asciiReadsAsItself()
{
    static const bool same = [] {
        QByteArray ascii(0x7F, Qt::Uninitialized);
        for (int b = 1; b < 0x80; ++b)
            ascii[b - 1] = char(b);
        UConverter *c = converter();
        ucnv_reset(c);
        UErrorCode status = U_ZERO_ERROR;
        QString out(ascii.size() + 1, Qt::Uninitialized);
        const int32_t n = ucnv_toUChars(c, reinterpret_cast<UChar *>(out.data()), out.size(), ascii.constData(),
                                        ascii.size(), &status);
        out.resize(std::max(0, n));
        unswap(out);
        return U_SUCCESS(status) && out == QLatin1String(ascii);
    }();
    return same;
}

} // namespace

QString fromCP932(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char b) { return uchar(b) < 0x80 && b != 0; }) && asciiReadsAsItself())
        return QString::fromLatin1(bytes);
    UConverter *c = converter();
    ucnv_reset(c);
    UErrorCode status = U_ZERO_ERROR;
    QString out(bytes.size() + 1, Qt::Uninitialized);
    int32_t n = ucnv_toUChars(c, reinterpret_cast<UChar *>(out.data()), out.size(), bytes.constData(),
                              bytes.size(), &status);
    if (U_FAILURE(status))
        return {};
    out.resize(n);
    unswap(out);
    return out;
}

std::optional<QString> fromCP932Exact(const QByteArray &bytes)
{
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char b) { return uchar(b) < 0x80; }) && asciiReadsAsItself())
        return QString::fromLatin1(bytes);
    UConverter *c = converter();
    ucnv_reset(c);
    // Stopped at the first sequence that is no character, instead of reading it as U+FFFD.
    UErrorCode status = U_ZERO_ERROR;
    UConverterToUCallback substitute;
    const void *context;
    ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, &substitute, &context, &status);
    QString out(bytes.size() + 1, Qt::Uninitialized);
    const int32_t n = ucnv_toUChars(c, reinterpret_cast<UChar *>(out.data()), out.size(), bytes.constData(),
                                    bytes.size(), &status);
    UErrorCode restored = U_ZERO_ERROR;
    ucnv_setToUCallBack(c, substitute, context, nullptr, nullptr, &restored);
    if (U_FAILURE(status))
        return std::nullopt;
    out.resize(n);
    unswap(out);
    return out;
}

int cp932Length(const QString &text)
{
    int total = 0;
    const int n = text.size();
    for (int i = 0; i < n;) {
        int units;
        int b = charBytes(text[i].unicode(), i + 1 < n ? text[i + 1].unicode() : 0, i + 1 < n, &units);
        if (b < 0)
            b = toCP932(text.mid(i, 1)).size();
        total += b;
        i += units;
    }
    return total;
}

QString cp932Left(const QString &text, int n)
{
    if (n <= 0)
        return {};
    // No character takes more than two bytes: a text of at most half the width fits whole; nor
    // does a text of plain ASCII no longer than the width (most stored texts are blank-padded).
    if (text.size() * 2 <= n)
        return text;
    if (text.size() <= n && QtPrivate::isAscii(QStringView(text)))
        return text;
    int total = 0;
    const int size = text.size();
    const char16_t *const units16 = reinterpret_cast<const char16_t *>(text.utf16());
    int i = 0;
    while (i < size) {
        // ASCII (the padding blanks of a Japanese text, most often) is one byte, asked of no table.
        if (units16[i] < 0x80) {
            if (total + 1 > n)
                break;
            ++total;
            ++i;
            continue;
        }
        int units;
        int b = charBytes(units16[i], i + 1 < size ? units16[i + 1] : 0, i + 1 < size, &units);
        if (b < 0)
            b = toCP932(text.mid(i, 1)).size();
        if (total + b > n)
            break;
        total += b;
        i += units;
    }
    return i == size ? text : text.left(i);
}

QString cp932Mid(const QString &text, int start, int count)
{
    if (start < 1)
        start = 1;
    QString result;
    int pos = 1; // byte position of the current character
    const int size = text.size();
    for (int i = 0; i < size;) {
        int units;
        int b = charBytes(text[i].unicode(), i + 1 < size ? text[i + 1].unicode() : 0, i + 1 < size, &units);
        if (b < 0)
            b = toCP932(text.mid(i, 1)).size();
        const int first = pos, last = pos + b - 1;
        const bool afterStart = first >= start;
        const bool beforeEnd = count < 0 || last < start + count;
        if (afterStart && beforeEnd)
            result += text.mid(i, units);
        else if (count >= 0 && first >= start + count)
            break;
        pos += b;
        i += units;
    }
    return result;
}

QByteArray cp932Fixed(const QString &text, int n)
{
    QByteArray bytes = toCP932(cp932Left(text, n));
    if (bytes.size() < n)
        bytes.append(QByteArray(n - bytes.size(), ' '));
    return bytes;
}

namespace {

// ICU's tables of the code pages a Windows character set stands for.
const char *codePageOfCharset(int charset)
{
    switch (charset) {
    case 0: return "windows-1252";   // ANSI
    case 2: return "ISO-8859-1";     // symbol: the bytes themselves
    case 77: return "macintosh";
    case 129: return "windows-949";  // Hangul
    case 130: return "ibm-1361";     // Johab
    case 134: return "windows-936";  // GB2312
    case 136: return "windows-950";  // Big5
    case 161: return "windows-1253"; // Greek
    case 162: return "windows-1254"; // Turkish
    case 163: return "windows-1258"; // Vietnamese
    case 177: return "windows-1255"; // Hebrew
    case 178: return "windows-1256"; // Arabic
    case 186: return "windows-1257"; // Baltic
    case 204: return "windows-1251"; // Russian
    case 222: return "windows-874";  // Thai
    case 238: return "windows-1250"; // Eastern Europe
    default: return "windows-31j";   // Shift-JIS (128), and the default (1) and OEM (255) sets of the system
    }
}

// The converter of a character set, opened once per thread and set back to its start.
UConverter *charsetConverter(int charset)
{
    thread_local std::map<std::string, std::unique_ptr<UConverter, ConverterDeleter>> open;
    const std::string name = codePageOfCharset(charset);
    auto it = open.find(name);
    if (it == open.end()) {
        UErrorCode status = U_ZERO_ERROR;
        UConverter *c = ucnv_open(name.c_str(), &status);
        if (U_FAILURE(status) || !c) {
            status = U_ZERO_ERROR;
            c = ucnv_open("windows-31j", &status);
        }
        it = open.emplace(name, std::unique_ptr<UConverter, ConverterDeleter>(U_FAILURE(status) ? nullptr : c)).first;
    }
    if (it->second)
        ucnv_reset(it->second.get());
    return it->second.get();
}

} // namespace

void charsetConvertersOpen()
{
    for (const int charset : {0, 2, 77, 128, 129, 130, 134, 136, 161, 162, 163, 177, 178, 186, 204, 222, 238})
        charsetConverter(charset);
}

QList<CharsetCharacter> charactersOfCharset(const QByteArray &bytes, int charset)
{
    QList<CharsetCharacter> characters;
    UConverter *const c = charsetConverter(charset);
    if (!c || bytes.isEmpty())
        return characters;
    const char *begin = bytes.constData();
    const char *at = begin;
    const char *end = begin + bytes.size();
    while (at < end) {
        const char *start = at;
        UErrorCode status = U_ZERO_ERROR;
        const UChar32 code = ucnv_getNextUChar(c, &at, end, &status);
        if (at <= start) // nothing taken: the rest cannot be read
            break;
        const char32_t unit = U_FAILURE(status) ? U'\uFFFD' : char32_t(code);
        characters.append({int(start - begin), QString::fromUcs4(&unit, 1)});
    }
    return characters;
}

QString fromCharset(const QByteArray &bytes, int charset)
{
    QString text;
    for (const CharsetCharacter &c : charactersOfCharset(bytes, charset))
        text += c.text;
    return text;
}

} // namespace platform
