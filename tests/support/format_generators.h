#pragma once
// Generated print formats, drawn from the format's own description: every field of every item
// (walked from each family's field table, never listed here) takes a value across its domain, the
// texts take characters of every class a store holds up to the longest byte length it holds, and
// what the input method types (its symbols, full-width forms and the characters the stores keep in
// another form, one blank, blanks only), and, apart, the characters and texts a store cannot hold. For the round-trip and refusal properties of
// any test program that links the formats (header only: the support library sits below them).
#include <rapidcheck.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "formats/LSubPrt.h"
#include "formats/LabelPrtBounds.h"
#include "formats/LabelPrtTexts.h"
#include "platform/files/codepage.h"

namespace testing_support {

// The characters of one class of the code page that every store holds, found from the code
// page's own table (each two-byte code of the class's rows that reads as one character CP932 holds).
struct CharacterClass {
    const char *name;
    std::vector<char32_t> characters;
    int bytes; // bytes a character of the class takes
};

inline std::vector<char32_t> CharactersOfRows(int firstLead, int lastLead, int firstTrail = 0x40, int lastTrail = 0xFC)
{
    std::set<char32_t> found;
    for (int lead = firstLead; lead <= lastLead; ++lead)
        for (int trail = firstTrail; trail <= lastTrail; ++trail) {
            if (trail == 0x7F)
                continue;
            const std::optional<QString> text = platform::fromCP932Exact(QByteArray(1, char(lead)) + char(trail));
            if (!text || text->isEmpty())
                continue;
            const QList<uint> ucs = text->toUcs4();
            if (ucs.size() == 1 && platform::cp932Holds(ucs[0]))
                found.insert(ucs[0]);
        }
    return {found.begin(), found.end()};
}

inline const std::vector<CharacterClass> &HeldCharacterClasses()
{
    static const std::vector<CharacterClass> classes = [] {
        std::vector<CharacterClass> all;
        std::vector<char32_t> ascii;
        for (char32_t c = 0x20; c < 0x7F; ++c)
            if (c != u'^') // the file's separator
                ascii.push_back(c);
        all.push_back({"ASCII", ascii, 1});
        std::vector<char32_t> halfKana;
        for (char32_t c = 0xFF61; c <= 0xFF9F; ++c)
            halfKana.push_back(c);
        all.push_back({"half-width katakana", halfKana, 1});
        all.push_back({"symbols", CharactersOfRows(0x81, 0x81), 2});
        all.push_back({"kana", CharactersOfRows(0x82, 0x83), 2});
        all.push_back({"Greek and Cyrillic", CharactersOfRows(0x83, 0x84, 0x9F), 2});
        all.push_back({"NEC specials", CharactersOfRows(0x87, 0x87), 2});
        all.push_back({"kanji level 1", CharactersOfRows(0x88, 0x98), 2});
        all.push_back({"kanji level 2", CharactersOfRows(0x99, 0xEA), 2});
        all.push_back({"NEC-selected IBM extensions", CharactersOfRows(0xED, 0xEE), 2});
        all.push_back({"IBM extensions", CharactersOfRows(0xFA, 0xFC), 2});
        return all;
    }();
    return classes;
}

// A text that every store holds, of at most `maxBytes` CP932 bytes, from the random source: one
// time in four exactly `maxBytes` long, the longest the store holds; mostly of one or two classes,
// as people write, sometimes of every class mixed. (Drawn from one number, not a draw per
// character: a format holds hundreds of texts, and a case must take milliseconds.)
inline QString HeldTextFrom(std::mt19937 &pick, int maxBytes)
{
    const auto &classes = HeldCharacterClasses();
    const int target = pick() % 4 == 0 ? maxBytes : int(pick() % uint32_t(maxBytes + 1));
    std::vector<size_t> used{pick() % classes.size()};
    if (pick() % 3 == 0)
        used.push_back(pick() % classes.size());
    if (pick() % 8 == 0)
        for (size_t i = 0; i < classes.size(); ++i)
            used.push_back(i);
    QString text;
    int bytes = 0;
    while (bytes < target) {
        size_t from = used[pick() % used.size()];
        if (classes[from].bytes > target - bytes)
            from = 0; // the last byte: an ASCII character
        const char32_t c = classes[from].characters[pick() % classes[from].characters.size()];
        text += QString::fromUcs4(&c, 1);
        bytes += classes[from].bytes;
    }
    return text;
}

// What the Japanese input method types (mozc's symbols and full-width forms, the full-width digits and
// letters, the blanks of both widths), among them the characters it types for characters of CP932
// that the stores keep in another form (〜 for ～, − for －, ...; platform::cp932Form): every one a
// character CP932 has a form for.
inline const std::vector<char32_t> &TypedCharacters()
{
    static const std::vector<char32_t> typed = [] {
        std::vector<char32_t> all{0x301C, 0x2212, 0x2016, 0x2014, 0x00A2, 0x00A3, 0x00AC, u' ', 0x3000};
        for (char32_t c = 0xFF01; c <= 0xFF5E; ++c) // full-width ASCII: signs, digits and letters
            all.push_back(c);
        for (const char32_t c : std::u32string_view(U"、。・「」『』【】〒※→←↑↓○●◎△▲□■◇◆☆★♪♂♀℃×÷±≠≦≧∞…‥〃々〆ー‐￥～"))
            all.push_back(c);
        std::erase_if(all, [](char32_t c) { return platform::cp932FirstUnheld(QString::fromUcs4(&c, 1)).has_value(); });
        return all;
    }();
    return typed;
}

// A text as the clerk types it with the input method on, of at most `maxBytes` CP932 bytes: one
// blank, blanks only (half- and full-width), or the input method's characters, one time in four
// exactly `maxBytes` long.
inline QString TypedTextFrom(std::mt19937 &pick, int maxBytes)
{
    if (maxBytes <= 0)
        return {};
    switch (pick() % 4) {
    case 0: return QStringLiteral(" ");
    case 1: {
        QString blanks;
        const int target = 1 + int(pick() % uint32_t(maxBytes));
        while (platform::cp932Length(blanks) < target)
            blanks += target - platform::cp932Length(blanks) >= 2 && pick() % 2 ? QChar(0x3000) : QChar(u' ');
        return blanks;
    }
    default: {
        const auto &typed = TypedCharacters();
        const int target = pick() % 4 == 0 ? maxBytes : 1 + int(pick() % uint32_t(maxBytes));
        QString text;
        int bytes = 0;
        while (bytes < target) {
            char32_t c = typed[pick() % typed.size()];
            const int width = platform::cp932Length(QString::fromUcs4(&c, 1));
            if (width > target - bytes)
                c = U' ';
            text += QString::fromUcs4(&c, 1);
            bytes += c == U' ' ? 1 : width;
        }
        return text;
    }
    }
}

inline rc::Gen<QString> HeldText(int maxBytes)
{
    return rc::gen::map(rc::gen::arbitrary<uint32_t>(), [maxBytes](uint32_t seed) {
        std::mt19937 pick(seed);
        return HeldTextFrom(pick, maxBytes);
    });
}

// Characters no store holds: no CP932 form at all, or one the converters would write as another
// character (YEN SIGN as the backslash, OVERLINE as the tilde).
inline rc::Gen<char32_t> UnheldCharacter()
{
    static const std::vector<uint32_t> lookAlikes{
        0x00A5, // YEN SIGN (the backslash)
        0x203E, // OVERLINE (the tilde)
        0x00A6, // BROKEN BAR
        0x00E9, 0x00FC, 0x20AC, 0xAC00, 0x4E02, 0x1F600, 0x20BB7, 0xFFFD,
    };
    const rc::Gen<uint32_t> code = rc::gen::oneOf(
        rc::gen::elementOf(lookAlikes), rc::gen::suchThat(rc::gen::inRange<uint32_t>(0x80, 0x30000), [](uint32_t c) {
            const char32_t u = c;
            return !(c >= 0xD800 && c <= 0xDFFF) && platform::cp932FirstUnheld(QString::fromUcs4(&u, 1)).has_value();
        }));
    return rc::gen::map(code, [](uint32_t c) { return char32_t(c); });
}

// A text that every store holds with one character no store holds put in at any place.
inline rc::Gen<QString> TextWithUnheld(int maxBytes)
{
    return rc::gen::exec([maxBytes] {
        const QString held = *HeldText(std::max(0, maxBytes - 4));
        const char32_t c = *UnheldCharacter();
        const int at = *rc::gen::inRange(0, int(held.size()) + 1);
        QString text = held;
        // Never between the halves of a surrogate pair: no such pair is among the held classes.
        text.insert(at, QString::fromUcs4(&c, 1));
        return text;
    });
}

// A text the format file cannot hold though CP932 holds each character: a "^", a line end or
// another control character at any place.
inline rc::Gen<QString> TextWithFileBreak(int maxBytes)
{
    return rc::gen::exec([maxBytes] {
        const QString held = *HeldText(std::max(0, maxBytes - 2));
        const char16_t c = *rc::gen::elementOf(std::vector<char16_t>{u'^', u'\r', u'\n', u'\t', 0x01, 0x1A, 0x7F});
        QString text = held;
        text.insert(*rc::gen::inRange(0, int(held.size()) + 1), QChar(c));
        return text;
    });
}

// A text longer than a row column of `width` bytes holds, of characters every store holds.
inline rc::Gen<QString> TextOverWidth(int width)
{
    return rc::gen::exec([width] {
        QString text = *HeldText(width);
        while (platform::cp932Length(text) <= width)
            text += *rc::gen::elementOf(std::vector<QString>{QStringLiteral("あ"), QStringLiteral("a"), QStringLiteral("ｱ"),
                                                               QStringLiteral("髙"), QStringLiteral("①")});
        return text;
    });
}

namespace format_generation {

// A single-precision value within the bound: whole, of two decimals (what the designer makes of
// millimetres and inches), an end of the bound, or any float between.
inline float DrawLength(std::mt19937 &pick, const soltena::LabelPrtBound &bound)
{
    const double low = bound.low, high = bound.high;
    switch (pick() % 4) {
    case 0: return float(std::uniform_int_distribution<long long>((long long)std::ceil(low), (long long)std::floor(high))(pick));
    case 1: {
        const long long hundredths =
            std::uniform_int_distribution<long long>((long long)std::ceil(low * 100), (long long)std::floor(high * 100))(pick);
        return std::clamp(float(double(hundredths) / 100), bound.low, bound.high);
    }
    case 2: return pick() % 2 ? bound.low : bound.high;
    default: return std::clamp(float(std::uniform_real_distribution<double>(low, high)(pick)), bound.low, bound.high);
    }
}

inline QString DrawColour(std::mt19937 &pick)
{
    const int rgb = int(pick() % 0x1000000);
    return pick() % 2 ? QStringLiteral("&H%1").arg(rgb, 8, 16, QChar(u'0')).toUpper() : QString::number(rgb);
}

// Every field of the item from its description; `paper` bounds it (the item itself for a paper,
// whose counts are bounded by its own size and gaps, drawn before them).
template <class T>
void DrawItem(T &item, const soltena::LclsLabelPrtini_Paper *paper, std::vector<int> &freeOrders, std::mt19937 &pick)
{
    using TF = soltena::LabelPrtTextForm;
    // A paper is mostly laid out, as a format in use is: each length within a quarter of the longest
    // sheet, a label of some width and height, at least one label across and down. One time in four
    // anything its bounds take (a label of no size, no labels, a first label past the sheet).
    constexpr bool isPaper = std::is_same_v<T, soltena::LclsLabelPrtini_Paper>;
    const bool laidOut = isPaper && pick() % 4 != 0;
    const auto laidOutBound = [&](const soltena::LabelPrtField<T> &f, soltena::LabelPrtBound b) {
        if (!laidOut)
            return b;
        const std::string name = f.name;
        if (name == "YokoSu" || name == "TateSu")
            b.low = std::min(1.0f, b.high);
        else if (name != "DisplayUnit" && name != "Color_Enabled" && name != "NewPageUmu")
            b.high = b.high / 4;
        if (name == "Width" || name == "Height")
            b.low = 1;
        return b;
    };
    for (const soltena::LabelPrtField<T> &f : T::fields()) {
        if (f.slot < 2)
            continue; // the key fields stay the item's
        const soltena::LclsLabelPrtini_Paper *bounding = paper;
        if constexpr (std::is_same_v<T, soltena::LclsLabelPrtini_Paper>)
            bounding = &item;
        std::visit(
            [&](auto member) {
                using V = std::remove_cvref_t<decltype(item.*member)>;
                if constexpr (std::is_same_v<V, bool>) {
                    item.*member = pick() % 2 == 0;
                } else if constexpr (std::is_same_v<V, QString>) {
                    const int width = soltena::LabelPrtText_RowWidth(f.slot);
                    if (f.form == TF::Colour) {
                        item.*member = DrawColour(pick);
                    } else if (f.form == TF::FontName) {
                        // A name: the readers take it without the blanks about it.
                        QString name;
                        while (name.isEmpty() || name.trimmed() != name)
                            name = HeldTextFrom(pick, width);
                        item.*member = name;
                    } else if (f.bound) {
                        // The print order: a free place of the kind, or none.
                        if (freeOrders.empty() || pick() % 4 == 0) {
                            item.*member = QString();
                        } else {
                            const size_t at = pick() % freeOrders.size();
                            item.*member = QString::number(freeOrders[at]);
                            freeOrders.erase(freeOrders.begin() + qsizetype(at));
                        }
                    } else {
                        // A prefix, suffix or path: typed with the input method one time in four.
                        item.*member = pick() % 4 == 0 ? TypedTextFrom(pick, width) : HeldTextFrom(pick, width);
                    }
                } else if constexpr (std::is_same_v<V, float>) {
                    item.*member = DrawLength(pick, laidOutBound(f, f.bound(bounding)));
                } else {
                    const soltena::LabelPrtBound b = laidOutBound(f, f.bound(bounding));
                    item.*member = V(std::uniform_int_distribution<long long>((long long)b.low, (long long)b.high)(pick));
                }
            },
            f.member);
    }
}

// Each item from a number of its own, so a failing case shrinks item by item.
template <class T>
void DrawFamily(const platform::Collection<T> &items, const platform::Collection<soltena::LclsLabelPrtini_Paper> &papers,
                std::map<int, std::vector<int>> &freeOrders)
{
    for (const auto &[key, item] : items) {
        const auto paper = papers.find(QString::number(item->PaperKubun) + QStringLiteral("00"));
        std::mt19937 pick(*rc::gen::arbitrary<uint32_t>());
        DrawItem(*item, paper.get(), freeOrders[item->PaperKubun], pick);
    }
}

} // namespace format_generation

// Inside a property: gives every item of the set values drawn from its description (papers first,
// since they bound the others; each print order a place of its kind no other item holds).
inline void DrawFormat(const soltena::LabelPrtItemSet &items)
{
    using namespace format_generation;
    std::map<int, std::vector<int>> freeOrders;
    for (int kind : {1, 2})
        for (int order = 1; order <= 99; ++order)
            freeOrders[kind].push_back(order);
    DrawFamily(items.papers, items.papers, freeOrders);
    DrawFamily(items.strings, items.papers, freeOrders);
    DrawFamily(items.lines, items.papers, freeOrders);
    DrawFamily(items.circles, items.papers, freeOrders);
    DrawFamily(items.pictures, items.papers, freeOrders);
}

// Every field of every item of the set as "key.field=value", the value as the item gives it, a
// text as the stores write it (LabelPrtText_Written: 〜 as ～, an empty prefix as the one blank the
// stores hold for it): two formats are the same when these are.
inline QStringList FormatDescribed(const soltena::LabelPrtItemSet &items)
{
    QStringList out;
    auto take = [&](const auto &collection) {
        for (const auto &[key, item] : collection) {
            using T = std::remove_cvref_t<decltype(*item)>;
            for (const auto &f : T::fields()) {
                QString value = item->get(QString::fromUtf8(f.name)).toString();
                if (std::holds_alternative<QString T::*>(f.member))
                    value = soltena::LabelPrtText_Written(f.form, value);
                out << key + u'.' + QString::fromUtf8(f.name) + u'=' + value;
            }
        }
    };
    take(items.papers);
    take(items.strings);
    take(items.lines);
    take(items.circles);
    take(items.pictures);
    return out;
}

// The first entry two descriptions differ in, as "first | second"; empty when they are the same.
inline std::string FirstDifference(const QStringList &first, const QStringList &second)
{
    for (qsizetype i = 0; i < std::max(first.size(), second.size()); ++i)
        if (first.value(i) != second.value(i))
            return (first.value(i) + QStringLiteral("  |  ") + second.value(i)).toStdString();
    return {};
}

// One text field of one item of the set, drawn: where a property puts a text no store holds.
struct TextPlace {
    QString key3;
    QString field;
    int slot;
    bool free; // a text of any characters (no colour, font name or number)
};
inline std::vector<TextPlace> TextPlaces(const soltena::LabelPrtItemSet &items)
{
    std::vector<TextPlace> places;
    auto take = [&](const auto &collection) {
        for (const auto &[key, item] : collection) {
            using T = std::remove_cvref_t<decltype(*item)>;
            for (const auto &f : T::fields())
                if (std::holds_alternative<QString T::*>(f.member) && f.slot >= 2)
                    places.push_back({key, QString::fromUtf8(f.name), f.slot,
                                      f.form != soltena::LabelPrtTextForm::Colour && !f.bound});
        }
    };
    take(items.papers);
    take(items.strings);
    take(items.lines);
    take(items.circles);
    take(items.pictures);
    return places;
}

} // namespace testing_support
