#pragma once
// The items of a print format: one paper item per paper kind and the string, line,
// circle and picture items drawn on every label. Each family describes its fields in
// one table (name, member, place in the text record, fixed width, text form, built-in
// default and reset value); the record converters and the access by field name walk
// that table, so no field is handled by code of its own.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <span>
#include <variant>

namespace platform {
enum class LineKind; // platform/print/canvas.h
}

namespace soltena {

// Families of item codes; Version is the version record of the text form.
enum class LabelPrtFamily { None, Version, Paper, String, Line, Circle, Picture };

// The family of a two-character item code, compared as text by character code
// ("-1" version, "00" paper, "01" to "50" strings, "60" to "67" lines,
// "70" to "73" circles, "90" to "93" pictures).
LabelPrtFamily LabelPrtFamily_Of(QStringView itemCode);

// How a text field is written into its record.
enum class LabelPrtTextForm : uint8_t {
    Plain,          // unchanged; numbers in plain decimal
    TwoDigits,      // a number with a leading zero up to two digits (ItemCode)
    BlankWhenEmpty, // an empty text is written as one blank; what is read is kept as it stands, so a
                    // prefix or suffix of one blank prints as the blank it is (String1, String2)
    OrderText,      // an empty text is written as one blank, and one blank is read as no order (PrintOrder)
    Colour,         // unchanged; the built-in builder stores the decimal value instead
    FontName,       // unchanged; never blank
};

struct LclsLabelPrtini_Paper;

// The values a number field takes.
struct LabelPrtBound {
    float low;
    float high;
};
// The bound of a field, given the paper item of the item's kind (null: none is known, and the
// bound is the widest any paper gives).
using LabelPrtBoundOf = LabelPrtBound (*)(const LclsLabelPrtini_Paper *paper);

// One field of a family: `slot` is its place in the record (0 PaperKubun, 1 ItemCode,
// 2 + n for Pn); `width` the fixed width of the record buffer's field (0: free); `bound` the
// values a number field takes (also a text field that holds a number, the print order; null for
// the key fields, truth values and texts).
template <class T>
struct LabelPrtField {
    using Member = std::variant<int16_t T::*, int32_t T::*, float T::*, bool T::*, QString T::*>;
    const char *name;
    Member member;
    int slot;
    int width = 0;
    LabelPrtBoundOf bound = nullptr;
    LabelPrtTextForm form = LabelPrtTextForm::Plain;
    const char *defaultText = "";    // what the built-in builder puts into the record
    const char *resetText = nullptr; // the reset value (lines, circles, pictures)
    bool renewable = true;           // has a change-record field code
};

// Whether a record holds a field's value as it stands rather than trimmed of blanks: the texts a
// person types (String1, String2, the picture's path) and the print order (whose one blank is no
// order). Every other value is trimmed.
template <class T>
bool LabelPrtField_AsItStands(const LabelPrtField<T> &f)
{
    return std::holds_alternative<QString T::*>(f.member) &&
           (f.form == LabelPrtTextForm::BlankWhenEmpty || f.form == LabelPrtTextForm::OrderText ||
            f.form == LabelPrtTextForm::Plain);
}

// What every item answers: its key fields, and get and set of any field by name.
// An unknown name raises error 438.
struct LclsLabelPrtini_Item {
    virtual ~LclsLabelPrtini_Item() = default;
    virtual QVariant get(const QString &name) const = 0;
    // Texts given to a number or truth field are read as a record's text is read.
    virtual void set(const QString &name, const QVariant &value) = 0;

    int16_t PaperKubun = 0;
    int16_t ItemCode = 0;
};

template <class T>
struct LabelPrtItemOf : LclsLabelPrtini_Item {
    QVariant get(const QString &name) const override;
    void set(const QString &name, const QVariant &value) override;
};

struct LclsLabelPrtini_Paper : LabelPrtItemOf<LclsLabelPrtini_Paper> {
    float Left = 0;
    float Top = 0;
    float Width = 0;
    float Height = 0;
    float WidthGap = 0;
    float HeightGap = 0;
    int16_t YokoSu = 0;
    int16_t TateSu = 0;
    int16_t DisplayUnit = 0;
    int16_t Color_Enabled = 0;
    int16_t NewPageUmu = 0;
    static std::span<const LabelPrtField<LclsLabelPrtini_Paper>> fields();
};

struct LclsLabelPrtini_String : LabelPrtItemOf<LclsLabelPrtini_String> {
    int16_t OutputF = 0;
    QString FontName;
    bool FontItalic = false;
    bool FontBold = false;
    int16_t FontSize = 0;
    bool FontStrikethru = false;
    bool FontUnderline = false;
    QString ForeColor;
    float Left = 0;
    float Top = 0;
    int16_t Pack = 0;
    QString String1;
    QString String2;
    QString PrintOrder;
    static std::span<const LabelPrtField<LclsLabelPrtini_String>> fields();
};

struct LclsLabelPrtini_Line : LabelPrtItemOf<LclsLabelPrtini_Line> {
    int16_t OutputF = 0;
    int16_t BoxF = 0;
    float DrawWidth = 0;
    int16_t DrawStyle = 0;
    int16_t FillStyle = 0;
    QString ForeColor;
    QString FillColor;
    float X1 = 0;
    float Y1 = 0;
    float X2 = 0;
    float Y2 = 0;
    QString PrintOrder;
    static std::span<const LabelPrtField<LclsLabelPrtini_Line>> fields();
};

struct LclsLabelPrtini_Circle : LabelPrtItemOf<LclsLabelPrtini_Circle> {
    int16_t OutputF = 0;
    int32_t AspectX = 0;
    int32_t AspectY = 0;
    float DrawWidth = 0;
    int16_t DrawStyle = 0;
    int16_t FillStyle = 0;
    QString ForeColor;
    QString FillColor;
    float CenterX = 0;
    float CenterY = 0;
    float Radius = 0;
    QString PrintOrder;
    static std::span<const LabelPrtField<LclsLabelPrtini_Circle>> fields();
};

struct LclsLabelPrtini_Picture : LabelPrtItemOf<LclsLabelPrtini_Picture> {
    int16_t OutputF = 0;
    float X1 = 0;
    float Y1 = 0;
    float Width1 = 0;
    float Height1 = 0;
    int16_t XYRatio = 0;
    int16_t ClipF = 0;
    float Clip_X2 = 0;
    float Clip_Y2 = 0;
    float Clip_Width2 = 0;
    float Clip_Height2 = 0;
    QString PicturePath;
    QString PrintOrder;
    static std::span<const LabelPrtField<LclsLabelPrtini_Picture>> fields();
};

// A change the designer made to one field, kept until the format is saved or replaced.
struct LclsLabelPrtini_Renew {
    QString LabelPrtini_Key;
    QString LabelPrtini_LastValue;
    QString LabelPrtini_DefaultValue;
};

// One entry of the print-order index.
struct LclsLabelPrtini_PrintOrder {
    QString LN_PrintOrder;
    QString PrintValue;
};

// The value of a record text as a field of the given type reads it when the record
// becomes an item: numbers by their leading numeric value (overflow is error 6),
// truth values from "True"/"False" or a number (anything else is error 13).
int16_t LabelPrtText_Int16(const QString &text);
int32_t LabelPrtText_Int32(const QString &text);
float LabelPrtText_Single(const QString &text);
bool LabelPrtText_Bool(const QString &text);

// The one list of each enumerated field, as the designer shows it: a stored value is its caption's
// place in the list, and a format holds no other. The readers' bounds, the designer's choices and
// the drawing all take the values from these.
// The line styles (DrawStyle) and fill patterns (FillStyle) of lines and circles.
const QStringList &LabelPrtDrawStyle_Names();
const QStringList &LabelPrtFillStyle_Names();
// Whether an item is printed (OutputF), and which way a string is spaced from its place (Pack).
const QStringList &LabelPrtOutput_Names();
const QStringList &LabelPrtPack_Names();
// The unit the designer shows a paper's lengths in (DisplayUnit): each caption's place is its
// DisplayUnit value.
const QStringList &LabelPrtDisplayUnit_Names();
// What a line item draws (BoxF): a line, a box filled in its fill colour or a box filled in its
// line colour; null for a value outside the list.
const QStringList &LabelPrtBoxKind_Names();
std::optional<platform::LineKind> LabelPrtBoxKind_Line(int16_t boxF);

// A font size in whole points: above 0 (a size of 0 draws nothing a reader could read) and up to the
// largest a surface draws (2160 points, platform::FontSizeMax).
inline constexpr LabelPrtBound LabelPrtFontSizeBound{1, 2160};

// The largest length (twips, either sign) a format item may hold: the drawing takes every length
// times its scale in per cent as a 32-bit whole number, so at full size this is the most it converts.
inline constexpr double LabelPrtLengthMax = 2147483647.0 / 100;

// The longest side of a sheet, in twips: 50 inches, longer than the largest standard paper; a pen
// as wide as such a label still stays within the widest pen a printer draws, and every position on
// the sheet within what a drawing addresses at any scale.
inline constexpr float LabelPrtSheetMax = 72000;
// Positions and sizes of items: anywhere on or about the longest sheet.
inline constexpr LabelPrtBound LabelPrtPositionBound{-LabelPrtSheetMax, LabelPrtSheetMax};
// A picture's clipping area, in the picture's own twips: within the largest picture a format
// describes (16384 pixels of 15 twips, platform::MaxPictureTwips), either way.
inline constexpr LabelPrtBound LabelPrtClipBound{-245760, 245760};
// A line width: no wider than the label's longer side (the longest sheet's when the label of the
// item's paper kind has no size yet, or there is none).
LabelPrtBound LabelPrtLineWidth_Bound(const LclsLabelPrtini_Paper *paper);
// Labels across or down the sheet: as many as lie within the longest sheet (any count the
// label of a paper with no size yet).
LabelPrtBound LabelPrtAcross_Bound(const LclsLabelPrtini_Paper *paper);
LabelPrtBound LabelPrtDown_Bound(const LclsLabelPrtini_Paper *paper);

// Why the text of a field, as a record holds it, is no value the field takes: "" when it is one.
// The text is judged whole, before any record buffer cuts it or any conversion reads it: a number
// in the form the writers write it (digits, a sign where the bound has negative values, a
// fraction and an exponent in single-precision fields), within the field's bound (measured against
// `paper`) and no longer than its record buffer's field; a truth value "True" or "False" (or -1 or 0, as older stores wrote them); a
// colour a drawing takes; a font name that is not blank.
// Without `bounds`, only whether the text is a value of the field's kind: a number of any sign
// where a number belongs, a truth value; colours, font names and bounds are not looked at.
template <class T>
QString LabelPrtFieldText_Refusal(const LabelPrtField<T> &f, const QString &text, const LclsLabelPrtini_Paper *paper,
                                  bool bounds = true);

// A length field of a record being read into an item: as LabelPrtText_Single, and beyond
// LabelPrtLengthMax error 6, so a file the drawing could not draw is refused where it is read.
float LabelPrtText_Length(const QString &text);

} // namespace soltena
