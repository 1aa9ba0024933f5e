/*
 * Describes each kind of label item as a table that ties a property name to a class member, a
 * place in the file's record, a width, a bound, a text form and default texts. Access by name, in
 * get and set, and the check of a stored text both look a field up there and then branch on the
 * member's C++ type. Bounds are functions of the paper, because label counts and line widths
 * depend on its size. Captions shown for a stored number come from lists whose order is the stored
 * value, and those lists also give the bounds. Setting a value converts it but does not check its
 * bound; LabelPrtFieldText_Refusal does that separately.
 */
#include "formats/LclsLabelPrtini.h"

#include "common/LSub_Bas.h"
#include "platform/print/canvas.h"
#include "platform/print/picture.h"
#include "platform/system/runtime.h"

#include <algorithm>
#include <optional>

#include <cmath>
#include <limits>

namespace soltena {

using platform::PlatformError;
using TF = LabelPrtTextForm;

// The code is matched against ranges with gaps between them, so "68" belongs to no family and
// gives None. The order of the tests does not matter, as the ranges do not overlap. Because texts
// are compared, a single "5" also falls in the string range: it sorts after "01" and before "50".
LabelPrtFamily LabelPrtFamily_Of(QStringView itemCode)
{
    // Compared as texts, as the file reader always did: "0A" lies between "01" and "50".
    auto within = [&](const char *low, const char *high) {
        return itemCode.compare(QLatin1String(low)) >= 0 && itemCode.compare(QLatin1String(high)) <= 0;
    };
    if (itemCode == u"-1")
        return LabelPrtFamily::Version;
    if (itemCode == u"00")
        return LabelPrtFamily::Paper;
    if (within("01", "50"))
        return LabelPrtFamily::String;
    if (within("60", "67"))
        return LabelPrtFamily::Line;
    if (within("70", "73"))
        return LabelPrtFamily::Circle;
    if (within("90", "93"))
        return LabelPrtFamily::Picture;
    return LabelPrtFamily::None;
}

// Val reads a text that is no number as 0, so this conversion cannot tell "abc" from "0". A caller
// that must know the difference has to judge the text with LabelPrtFieldText_Refusal first.
int16_t LabelPrtText_Int16(const QString &text) { return platform::CInt(platform::Val(text)); }
int32_t LabelPrtText_Int32(const QString &text) { return platform::CLng(platform::Val(text)); }

// Converts by way of double, so that the size can be judged before narrowing.
float LabelPrtText_Single(const QString &text)
{
    const double v = platform::Val(text);
    // The test must come before the cast: converting a double beyond the range of float is
    // undefined in C++. A text such as "1E39" raises the overflow error here instead.
    if (std::fabs(v) > std::numeric_limits<float>::max())
        throw PlatformError(platform::errOverflow);
    return static_cast<float>(v);
}

// Holds a length to LabelPrtLengthMax in both directions, a far tighter limit than that of the
// type. The test is made on the narrowed value, the one the caller receives.
float LabelPrtText_Length(const QString &text)
{
    const float v = LabelPrtText_Single(text);
    if (std::fabs(double(v)) > LabelPrtLengthMax)
        throw PlatformError(platform::errOverflow);
    return v;
}

// Does not go through Val as the number conversions do: Val would make 0 of the word "True".
bool LabelPrtText_Bool(const QString &text) { return platform::CBool(text); }

// These tie the format's limits to what the platform layer draws. Changing one side alone stops
// the build, rather than letting a format hold a size or clipping area the platform does not take.
static_assert(LabelPrtFontSizeBound.high == platform::FontSizeMax);
static_assert(LabelPrtClipBound.high == platform::MaxPictureTwips && LabelPrtClipBound.low == -LabelPrtClipBound.high);

namespace {

// The bounds of the fields. Each flag, option and style takes what its record buffer's one
// character holds of it, so no cut ever changes a value a field takes.
LabelPrtBound flagBound(const LclsLabelPrtini_Paper *) { return {0, 1}; }
// An enumerated field takes the places of its list's captions.
template <const QStringList &(*names)()>
LabelPrtBound listBound(const LclsLabelPrtini_Paper *)
{
    // The highest value is the last caption's index: the seven line styles give 0 to 6. Adding a
    // caption therefore widens the bound by itself, but the fields using this are one character
    // wide, so a list can grow to ten captions at most.
    return {0, float(names().size() - 1)};
}
// The paper is not used here or in the other fixed bounds; they take it so that each fits the one
// function type the field tables store.
LabelPrtBound positionBound(const LclsLabelPrtini_Paper *) { return LabelPrtPositionBound; }
// A picture's clipping area counts the picture's own twips (15 a pixel), not the sheet's: a file
// cannot know the picture's size without loading it, so it is bounded by the largest picture a
// format describes.
LabelPrtBound clipBound(const LclsLabelPrtini_Paper *) { return LabelPrtClipBound; }
LabelPrtBound lengthBound(const LclsLabelPrtini_Paper *) { return {0, LabelPrtSheetMax}; }
// What a surface draws: above 0 and up to its largest size, in whole points.
LabelPrtBound fontSizeBound(const LclsLabelPrtini_Paper *) { return LabelPrtFontSizeBound; }
// A circle's proportions divide its radius: each at least 1, as the designer takes them.
LabelPrtBound aspectBound(const LclsLabelPrtini_Paper *) { return {1, 32767}; }
// An order is written with two digits in the print-order keys, and counted from 1; an item without
// a place holds the empty text (written as one blank), never 0, which no writer writes.
LabelPrtBound printOrderBound(const LclsLabelPrtini_Paper *) { return {1, 99}; }

// Labels whose sheet, from its first label's edge, stays within the longest sheet.
LabelPrtBound countBound(const LclsLabelPrtini_Paper *paper, bool across)
{
    // Without a paper there is no size to reckon with, so the count is held just to the positive
    // range of a 16-bit integer.
    if (!paper)
        return {0, 32767};
    // The same reckoning serves both directions: columns use the left edge, width and width gap,
    // rows the top edge, height and height gap.
    const double edge = across ? paper->Left : paper->Top;
    const double size = across ? paper->Width : paper->Height;
    const double gap = across ? paper->WidthGap : paper->HeightGap;
    const double pitch = size + gap;
    // A paper with neither size nor gap would divide by zero below. Written as a negation, the
    // test also catches a value that is not a number.
    if (!(pitch > 0))
        return {0, 32767};
    // The first label needs its size but no gap, and each further one needs a whole pitch, hence
    // the 1 added after the division. With 12000 left beyond the first label and a pitch of 5040,
    // floor(2.38) + 1 gives 3 labels.
    const double highest = std::floor((LabelPrtSheetMax - edge - size) / pitch) + 1;
    // When not even the first label fits, the room is negative, floor gives -1 or less, and the
    // sum is 0 or less; the clamp makes that 0. A tiny pitch is stopped at 32767 in the same way.
    return {0, float(std::clamp(highest, 0.0, 32767.0))};
}

} // namespace

// A caption's place is the number stored in DrawStyle, so reordering or inserting captions would
// change the meaning of formats already saved.
const QStringList &LabelPrtDrawStyle_Names()
{
    static const QStringList names{QStringLiteral("実線"),     QStringLiteral("鎖線"),     QStringLiteral("点線"),
                                   QStringLiteral("一点鎖線"), QStringLiteral("二点鎖線"), QStringLiteral("透明"),
                                   QStringLiteral("塗りつぶし")};
    return names;
}

// The numbering is separate from that of the line styles: solid filling is 0 here but 6 there, and
// transparent is 1 here but 5 there. The field tables' default of "1" thus leaves new shapes
// unfilled.
const QStringList &LabelPrtFillStyle_Names()
{
    static const QStringList names{QStringLiteral("塗りつぶし"),       QStringLiteral("透明"),
                                   QStringLiteral("横線"),             QStringLiteral("縦線"),
                                   QStringLiteral("斜線 (左上-右下)"), QStringLiteral("斜線 (左下-右上)"),
                                   QStringLiteral("クロス")};
    return names;
}

// The place is the stored OutputF: 0 for no output, 1 for output.
const QStringList &LabelPrtOutput_Names()
{
    static const QStringList names{QStringLiteral("出力無"), QStringLiteral("出力有")};
    return names;
}

const QStringList &LabelPrtPack_Names()
{
    static const QStringList names{QStringLiteral("右側へ出力"), QStringLiteral("左側へ出力")};
    return names;
}

namespace {

// The unit is kept beside its caption solely for the compile-time check below; the names list
// takes just the captions.
struct DisplayUnitEntry {
    const char16_t *caption;
    DisplayUnit unit;
};
constexpr DisplayUnitEntry displayUnits[] = {
    {u"1 twip", Unit_Twip},          {u"0.001 ｲﾝﾁ", Unit_MilliInch}, {u"0.01 ﾐﾘﾒｰﾄﾙ", Unit_HundredthMm},
    {u"1 ｲﾝﾁ", Unit_Inch}, {u"1 ﾐﾘﾒｰﾄﾙ", Unit_Mm},
};
// The conversions of the lengths name each unit by its value: each is its caption's place.
constexpr bool unitsInPlace()
{
    // Walks the table and compares each unit's value with its index, so a row inserted or moved
    // without renumbering the units fails the assertion that follows.
    for (std::size_t i = 0; i < std::size(displayUnits); ++i)
        if (std::size_t(displayUnits[i].unit) != i)
            return false;
    return true;
}
static_assert(unitsInPlace());

// Keeping the caption and the drawing kind in one row means a stored BoxF finds both by the same
// index, and the two cannot drift apart.
struct BoxKindEntry {
    const char16_t *caption;
    platform::LineKind line;
};
constexpr BoxKindEntry boxKinds[] = {
    {u"線", platform::LineKind::Line},
    {u"長方形(内部色指定可)", platform::LineKind::Box},
    {u"長方形(内部を輪郭線色で塗る)", platform::LineKind::FilledBox},
};

// The array's length is deduced from the argument, so a row added to either table reaches its
// names list without further change.
template <typename Entry, std::size_t n>
QStringList captionsOf(const Entry (&entries)[n])
{
    QStringList names;
    for (const Entry &e : entries)
        names << QString::fromUtf16(e.caption);
    return names;
}

} // namespace

const QStringList &LabelPrtDisplayUnit_Names()
{
    // Built once, at the first call, and kept for the program's life, so callers may hold on to
    // the reference.
    static const QStringList names = captionsOf(displayUnits);
    return names;
}

const QStringList &LabelPrtBoxKind_Names()
{
    static const QStringList names = captionsOf(boxKinds);
    return names;
}

// Turns a stored BoxF into the shape to draw: 1 gives Box, while -1 or 3 gives no value. The
// caller must handle the empty result, since a member set by name has not been checked against its
// bound.
std::optional<platform::LineKind> LabelPrtBoxKind_Line(int16_t boxF)
{
    // The sign is tested before the cast, as a negative number would become a huge unsigned one.
    if (boxF < 0 || std::size_t(boxF) >= std::size(boxKinds))
        return std::nullopt;
    return boxKinds[boxF].line;
}

// A line may be as wide as the label's longer side, in whole units: a 5040 by 2400 paper allows 0
// to 5040. Without a paper, with no size set, or with a side as long as the longest sheet or
// longer, the limit is LabelPrtSheetMax.
LabelPrtBound LabelPrtLineWidth_Bound(const LclsLabelPrtini_Paper *paper)
{
    const float side = paper ? std::max(paper->Width, paper->Height) : 0;
    return {0, side > 0 && side < LabelPrtSheetMax ? std::floor(side) : LabelPrtSheetMax};
}
// The table's bound takes nothing but the paper, so the direction is fixed here by two small
// functions.
LabelPrtBound LabelPrtAcross_Bound(const LclsLabelPrtini_Paper *paper) { return countBound(paper, true); }
LabelPrtBound LabelPrtDown_Bound(const LclsLabelPrtini_Paper *paper) { return countBound(paper, false); }

std::span<const LabelPrtField<LclsLabelPrtini_Paper>> LclsLabelPrtini_Paper::fields()
{
    using T = LclsLabelPrtini_Paper;
    // Each row gives the name, the member, the place in the record, the width in characters (0 for
    // no limit on length), the bound, the text form and the default text. The places are the
    // file's layout: moving one would make existing files read into the wrong fields. The two
    // counts are bounded by this same paper's edges, sizes and gaps, so changing a size can put a
    // count that was allowed out of bounds.
    static const LabelPrtField<T> table[] = {
        {"PaperKubun", &T::PaperKubun, 0, 1},
        {"ItemCode", &T::ItemCode, 1, 2, nullptr, TF::TwoDigits},
        {"Left", &T::Left, 2, 0, lengthBound, TF::Plain, "0"},
        {"Top", &T::Top, 3, 0, lengthBound, TF::Plain, "0"},
        {"Width", &T::Width, 4, 0, lengthBound, TF::Plain, "5040"},
        {"Height", &T::Height, 5, 0, lengthBound, TF::Plain, "2400"},
        {"WidthGap", &T::WidthGap, 6, 0, lengthBound, TF::Plain, "0"},
        {"HeightGap", &T::HeightGap, 7, 0, lengthBound, TF::Plain, "0"},
        {"YokoSu", &T::YokoSu, 8, 0, LabelPrtAcross_Bound, TF::Plain, "0"},
        {"TateSu", &T::TateSu, 9, 0, LabelPrtDown_Bound, TF::Plain, "0"},
        {"DisplayUnit", &T::DisplayUnit, 10, 1, listBound<LabelPrtDisplayUnit_Names>, TF::Plain, "0"},
        {"Color_Enabled", &T::Color_Enabled, 11, 1, flagBound, TF::Plain, "1", nullptr, false},
        {"NewPageUmu", &T::NewPageUmu, 12, 1, flagBound, TF::Plain, "1", nullptr, false},
    };
    // The span points into a static table and stays valid after the return.
    return table;
}

std::span<const LabelPrtField<LclsLabelPrtini_String>> LclsLabelPrtini_String::fields()
{
    using T = LclsLabelPrtini_String;
    // Strings fill all sixteen places, 0 to 15. The font's truth values have no bound, as they are
    // judged by their C++ type, and String1 and String2 have none because they may hold free text.
    static const LabelPrtField<T> table[] = {
        {"PaperKubun", &T::PaperKubun, 0, 1},
        {"ItemCode", &T::ItemCode, 1, 2, nullptr, TF::TwoDigits},
        {"OutputF", &T::OutputF, 2, 1, listBound<LabelPrtOutput_Names>, TF::Plain, "1"},
        {"FontName", &T::FontName, 3, 0, nullptr, TF::FontName, "ＭＳ　Ｐゴシック"},
        {"FontItalic", &T::FontItalic, 4, 0, nullptr, TF::Plain, "False"},
        {"FontBold", &T::FontBold, 5, 0, nullptr, TF::Plain, "False"},
        {"FontSize", &T::FontSize, 6, 0, fontSizeBound, TF::Plain, "9"},
        {"FontStrikethru", &T::FontStrikethru, 7, 0, nullptr, TF::Plain, "False"},
        {"FontUnderline", &T::FontUnderline, 8, 0, nullptr, TF::Plain, "False"},
        {"ForeColor", &T::ForeColor, 9, 0, nullptr, TF::Colour, "&H00000000"},
        {"Left", &T::Left, 10, 0, positionBound, TF::Plain, "0"},
        {"Top", &T::Top, 11, 0, positionBound, TF::Plain, "0"},
        // Spacing to the right (0) or to the left (1).
        {"Pack", &T::Pack, 12, 1, listBound<LabelPrtPack_Names>, TF::Plain, "0"},
        {"String1", &T::String1, 13, 0, nullptr, TF::BlankWhenEmpty, ""},
        {"String2", &T::String2, 14, 0, nullptr, TF::BlankWhenEmpty, ""},
        {"PrintOrder", &T::PrintOrder, 15, 0, printOrderBound, TF::OrderText, ""},
    };
    return table;
}

std::span<const LabelPrtField<LclsLabelPrtini_Line>> LclsLabelPrtini_Line::fields()
{
    using T = LclsLabelPrtini_Line;
    // Places 13 and 14 are skipped, so that PrintOrder stands at 15 as it does for strings,
    // circles and pictures.
    static const LabelPrtField<T> table[] = {
        {"PaperKubun", &T::PaperKubun, 0, 1},
        {"ItemCode", &T::ItemCode, 1, 2, nullptr, TF::TwoDigits},
        {"OutputF", &T::OutputF, 2, 1, listBound<LabelPrtOutput_Names>, TF::Plain, "1", "0"},
        {"BoxF", &T::BoxF, 3, 1, listBound<LabelPrtBoxKind_Names>, TF::Plain, "0", "0"},
        {"DrawWidth", &T::DrawWidth, 4, 0, LabelPrtLineWidth_Bound, TF::Plain, "1", "1"},
        {"DrawStyle", &T::DrawStyle, 5, 1, listBound<LabelPrtDrawStyle_Names>, TF::Plain, "0", "0"},
        {"FillStyle", &T::FillStyle, 6, 1, listBound<LabelPrtFillStyle_Names>, TF::Plain, "1", "1"},
        {"ForeColor", &T::ForeColor, 7, 0, nullptr, TF::Colour, "&H00000000", "&H00000000"},
        {"FillColor", &T::FillColor, 8, 0, nullptr, TF::Colour, "&H00000000", "&H00000000"},
        {"X1", &T::X1, 9, 0, positionBound, TF::Plain, "0", "0"},
        {"Y1", &T::Y1, 10, 0, positionBound, TF::Plain, "0", "0"},
        {"X2", &T::X2, 11, 0, positionBound, TF::Plain, "1440", "1440"},
        {"Y2", &T::Y2, 12, 0, positionBound, TF::Plain, "720", "720"},
        {"PrintOrder", &T::PrintOrder, 15, 0, printOrderBound, TF::OrderText, "", ""},
    };
    return table;
}

std::span<const LabelPrtField<LclsLabelPrtini_Circle>> LclsLabelPrtini_Circle::fields()
{
    using T = LclsLabelPrtini_Circle;
    // The radius takes the bound of a length and so cannot be negative, while the centre takes
    // that of a position. The proportions start at 1 in both the bound and the defaults, which
    // keeps a division by them defined.
    static const LabelPrtField<T> table[] = {
        {"PaperKubun", &T::PaperKubun, 0, 1},
        {"ItemCode", &T::ItemCode, 1, 2, nullptr, TF::TwoDigits},
        {"OutputF", &T::OutputF, 2, 1, listBound<LabelPrtOutput_Names>, TF::Plain, "0", "0"},
        {"AspectX", &T::AspectX, 3, 0, aspectBound, TF::Plain, "1", "1"},
        {"AspectY", &T::AspectY, 4, 0, aspectBound, TF::Plain, "1", "1"},
        {"DrawWidth", &T::DrawWidth, 5, 0, LabelPrtLineWidth_Bound, TF::Plain, "1", "1"},
        {"DrawStyle", &T::DrawStyle, 6, 1, listBound<LabelPrtDrawStyle_Names>, TF::Plain, "0", "0"},
        {"FillStyle", &T::FillStyle, 7, 1, listBound<LabelPrtFillStyle_Names>, TF::Plain, "1", "1"},
        {"ForeColor", &T::ForeColor, 8, 0, nullptr, TF::Colour, "&H00000000", "&H00000000"},
        {"FillColor", &T::FillColor, 9, 0, nullptr, TF::Colour, "&H00000000", "&H00000000"},
        {"CenterX", &T::CenterX, 10, 0, positionBound, TF::Plain, "0", "0"},
        {"CenterY", &T::CenterY, 11, 0, positionBound, TF::Plain, "0", "0"},
        {"Radius", &T::Radius, 12, 0, lengthBound, TF::Plain, "1440", "720"},
        {"PrintOrder", &T::PrintOrder, 15, 0, printOrderBound, TF::OrderText, "", ""},
    };
    return table;
}

std::span<const LabelPrtField<LclsLabelPrtini_Picture>> LclsLabelPrtini_Picture::fields()
{
    using T = LclsLabelPrtini_Picture;
    // Place 13 is unused, and the path stands at 14, just before the print order. The four
    // clipping fields accept negative values too, as their bound reaches equally far on both sides
    // of 0.
    static const LabelPrtField<T> table[] = {
        {"PaperKubun", &T::PaperKubun, 0, 1},
        {"ItemCode", &T::ItemCode, 1, 2, nullptr, TF::TwoDigits},
        {"OutputF", &T::OutputF, 2, 1, listBound<LabelPrtOutput_Names>, TF::Plain, "1", "0"},
        {"X1", &T::X1, 3, 0, positionBound, TF::Plain, "0", "0"},
        {"Y1", &T::Y1, 4, 0, positionBound, TF::Plain, "0", "0"},
        {"Width1", &T::Width1, 5, 0, positionBound, TF::Plain, "1440", "1440"},
        {"Height1", &T::Height1, 6, 0, positionBound, TF::Plain, "720", "1440"},
        {"XYRatio", &T::XYRatio, 7, 1, flagBound, TF::Plain, "0", "0"},
        {"ClipF", &T::ClipF, 8, 1, flagBound, TF::Plain, "0", "0"},
        {"Clip_X2", &T::Clip_X2, 9, 0, clipBound, TF::Plain, "0", "0"},
        {"Clip_Y2", &T::Clip_Y2, 10, 0, clipBound, TF::Plain, "0", "0"},
        {"Clip_Width2", &T::Clip_Width2, 11, 0, clipBound, TF::Plain, "1440", "1440"},
        {"Clip_Height2", &T::Clip_Height2, 12, 0, clipBound, TF::Plain, "720", "1440"},
        {"PicturePath", &T::PicturePath, 14, 0, nullptr, TF::Plain, "", ""},
        {"PrintOrder", &T::PrintOrder, 15, 0, printOrderBound, TF::OrderText, "", ""},
    };
    return table;
}

namespace {

// The converters themselves are the test: a text is a colour when neither reading it nor turning
// it into a QColor raises an error. No second description of the colour syntax has to be kept in
// step with them.
bool isColour(const QString &text)
{
    try {
        platform::toQColor(platform::colorFromText(text));
        return true;
    } catch (const PlatformError &) {
        return false;
    }
}

// A number as the writers write it: digits with a sign where `sign`, and in single-precision
// fields a fraction and the runtime's exponent ("1.5E-05"). Null when the text is none.
std::optional<double> storedNumber(const QString &text, bool sign, bool single)
{
    QString t = text.trimmed();
    QString exponent;
    // The exponent is taken off first so that the two parts can be judged apart: "1.5E-05" leaves
    // "1.5" in t and "-05" in exponent. In whole-number fields the text stays in one piece.
    if (single) {
        const qsizetype e = t.indexOf(u'E', 0, Qt::CaseInsensitive);
        if (e >= 0) {
            exponent = t.mid(e + 1);
            t = t.left(e);
            double ignored = 0;
            QString digits = exponent;
            // An exponent may carry a sign of its own whatever `sign` says, since that speaks of
            // the number's sign alone. It is removed from a copy, so the exponent rejoined below
            // still has it.
            if (digits.startsWith(u'+') || digits.startsWith(u'-'))
                digits.remove(0, 1);
            // At most three digits are taken, leading zeros included; "1E0005" is refused.
            if (TypedNumber_Read(digits, WholeNumberForm, ignored) != TypedNumber::Taken || digits.size() > 3)
                return std::nullopt;
        }
    }
    double value = 0;
    if (TypedNumber_Read(t, TypedNumberForm{sign, single}, value) != TypedNumber::Taken)
        return std::nullopt;
    if (!exponent.isEmpty())
        value = (t + u'E' + exponent).toDouble();
    // Three exponent digits can still go beyond a double: "1E999" passes the checks above and ends
    // here.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

// Returns the reason a text is refused, or an empty string when it is accepted. With `bounds` set,
// the text must be one a field may store: its length, range and exact truth values are all judged.
// Without it, just the kind of value counts: any signed whole number passes as a truth value,
// colours and font names pass unread, and a number may have a sign and lie beyond its range.
template <class T>
QString LabelPrtFieldText_Refusal(const LabelPrtField<T> &f, const QString &text, const LclsLabelPrtini_Paper *paper,
                                  bool bounds)
{
    // The member pointer held in the field decides the type, and each type compiles its own
    // branch. The field's declared type therefore sets the rules, not the look of the text.
    return std::visit(
        [&](auto member) -> QString {
            using V = std::remove_cvref_t<decltype(std::declval<T &>().*member)>;
            const QString t = text.trimmed();
            if constexpr (std::is_same_v<V, bool>) {
                // What the stores write: "True" and "False", and -1 and 0 where a number stood for
                // them; any other number is no truth value a writer writes (2 would read as true).
                if (t.compare(u"True", Qt::CaseInsensitive) == 0 || t.compare(u"False", Qt::CaseInsensitive) == 0 ||
                    (bounds ? t == u"-1" || t == u"0" : bool(storedNumber(t, true, false))))
                    return {};
                return QStringLiteral("True か False ではありません");
            } else {
                if constexpr (std::is_same_v<V, QString>) {
                    // Colours and font names are settled before the bound is looked at, because
                    // they have none and would otherwise be accepted as free text.
                    if (!bounds && (f.form == TF::Colour || f.form == TF::FontName))
                        return {};
                    if (f.form == TF::Colour)
                        return isColour(text) ? QString() : QStringLiteral("色ではありません");
                    if (f.form == TF::FontName)
                        return t.isEmpty() ? QStringLiteral("空です") : QString();
                    // A text that holds a number holds it or nothing.
                    if (!f.bound || t.isEmpty())
                        return {};
                }
                // Fields without a bound, such as PaperKubun and ItemCode, are accepted as they
                // are; whoever relies on them has to check them elsewhere.
                if (!f.bound)
                    return {};
                // A value longer than its record buffer's field would be cut there into another.
                if (bounds && f.width > 0 && t.size() > f.width)
                    return QStringLiteral("%1 文字を超えています").arg(f.width);
                // With a null paper the label counts and line widths get their widest bounds, so
                // pass the paper wherever these must fit the sheet.
                const LabelPrtBound bound = f.bound(paper);
                // A sign is allowed when the bound reaches below 0 or when bounds are not judged.
                // For a field bounded from 0, "-5" is therefore reported as no number rather than
                // as out of range. A fraction or exponent is taken in float members alone.
                const std::optional<double> value =
                    storedNumber(t, !bounds || bound.low < 0, std::is_same_v<V, float>);
                if (!value)
                    return QStringLiteral("数値ではありません");
                // Both ends belong to the range: a print order of "99" passes, while "100" is
                // refused with the limits 1 and 99 named in the message.
                if (bounds && !(*value >= bound.low && *value <= bound.high))
                    return QStringLiteral("%1～%2 の範囲を超えています").arg(double(bound.low)).arg(double(bound.high));
                return {};
            }
        },
        f.member);
}

// The template's body is in this source file, so other files can link just to the forms
// instantiated here. A new item class needs its own line, here and in the list at the end.
template QString LabelPrtFieldText_Refusal(const LabelPrtField<LclsLabelPrtini_Paper> &, const QString &,
                                           const LclsLabelPrtini_Paper *, bool);
template QString LabelPrtFieldText_Refusal(const LabelPrtField<LclsLabelPrtini_String> &, const QString &,
                                           const LclsLabelPrtini_Paper *, bool);
template QString LabelPrtFieldText_Refusal(const LabelPrtField<LclsLabelPrtini_Line> &, const QString &,
                                           const LclsLabelPrtini_Paper *, bool);
template QString LabelPrtFieldText_Refusal(const LabelPrtField<LclsLabelPrtini_Circle> &, const QString &,
                                           const LclsLabelPrtini_Paper *, bool);
template QString LabelPrtFieldText_Refusal(const LabelPrtField<LclsLabelPrtini_Picture> &, const QString &,
                                           const LclsLabelPrtini_Paper *, bool);

namespace {

template <class T>
const LabelPrtField<T> &fieldNamed(const QString &name)
{
    // Names are compared exactly, capitals included, and the first match is taken. An unknown name
    // is an error with number 438, never a silent default.
    for (const auto &f : T::fields())
        if (name == QLatin1String(f.name))
            return f;
    throw PlatformError(438, QStringLiteral("オブジェクトでサポートされていないプロパティまたはメソッドです。"));
}

bool isText(const QVariant &v) { return v.typeId() == QMetaType::QString; }

} // namespace

// The base reaches the item's members by casting itself to T, which holds as long as T derives
// from LabelPrtItemOf<T>.
template <class T>
QVariant LabelPrtItemOf<T>::get(const QString &name) const
{
    const T &self = static_cast<const T &>(*this);
    return std::visit(
        [&](auto member) -> QVariant {
            using V = std::remove_cvref_t<decltype(self.*member)>;
            // Both integer widths are handed out as int, so a caller comparing or testing the
            // variant's type meets one integer type.
            if constexpr (std::is_same_v<V, int16_t> || std::is_same_v<V, int32_t>)
                return QVariant(static_cast<int>(self.*member));
            else
                return QVariant(self.*member);
        },
        fieldNamed<T>(name).member);
}

// Text and typed values take different paths: text goes through the LabelPrtText conversions,
// other values through the variant's own. The member is assigned after the conversion has
// succeeded, so one that throws leaves the old value. A result beyond the field's bound but within
// its type is stored.
template <class T>
void LabelPrtItemOf<T>::set(const QString &name, const QVariant &value)
{
    T &self = static_cast<T &>(*this);
    std::visit(
        [&](auto member) {
            using V = std::remove_cvref_t<decltype(self.*member)>;
            const QString text = value.toString();
            if constexpr (std::is_same_v<V, int16_t>)
                self.*member = isText(value) ? LabelPrtText_Int16(text) : platform::CInt(value.toDouble());
            else if constexpr (std::is_same_v<V, int32_t>)
                self.*member = isText(value) ? LabelPrtText_Int32(text) : platform::CLng(value.toDouble());
            else if constexpr (std::is_same_v<V, float>)
                self.*member = isText(value) ? LabelPrtText_Single(text) : static_cast<float>(value.toDouble());
            else if constexpr (std::is_same_v<V, bool>)
                self.*member = isText(value) ? LabelPrtText_Bool(text) : value.toBool();
            else
                self.*member = text;
        },
        fieldNamed<T>(name).member);
}

// These create get and set for each item class, whose bodies other source files cannot see.
template struct LabelPrtItemOf<LclsLabelPrtini_Paper>;
template struct LabelPrtItemOf<LclsLabelPrtini_String>;
template struct LabelPrtItemOf<LclsLabelPrtini_Line>;
template struct LabelPrtItemOf<LclsLabelPrtini_Circle>;
template struct LabelPrtItemOf<LclsLabelPrtini_Picture>;

} // namespace soltena
