#pragma once
// Common procedures of every program: texts split at a separator, patient numbers, age, date
// forms with the Japanese eras, kana search forms, character classes, sex lookups, display
// units and font texts. They keep no state; the parameters they read belong to the parameter module.
#include <QString>

#include <vector>

#include <cstdint>

namespace soltena {

// Version of the running program ("2.1.5"); each program sets it at start-up.
extern QString ProgramVersion;
// The parts of that version, the same in every program of the system.
constexpr int ProgramMajor = 2;
constexpr int ProgramMinor = 1;
constexpr int ProgramRevision = 5;
// Major, minor and revision joined by "." ("2.1.5").
QString ProgramVersion_Make();

// Splitting at the first separator: part 1 is the text before it, any other part the text after
// it (further separators stay). Without the separator part 1 is the whole text (untrimmed) and
// the other part "". The Split forms trim the parts they cut; the Raw forms do not.
QString String_Split(const QString &text, const QString &separator, int16_t part);
QString String_SplitRaw(const QString &text, const QString &separator, int16_t part);
// The same at "=" for parameter lines; LabeliniLine_Split first removes the line's leading TABs
// in the caller's variable.
QString LabeliniLine_Split(QString &line, int16_t part);
QString LabeliniLine_SplitRaw(const QString &line, int16_t part);

// A patient number in its stored form. The number is trimmed in the caller's variable; the width
// is 10 when `widthSelector` is 0, else KanjaNoLen. Numeric numbers (KanjaNoAttri 0) get leading
// zeros up to the width and keep all their digits; a text that is no number comes back as it is.
// Alphanumeric numbers are padded with spaces and cut to the width (at KanjaNoLen, never below
// their own length).
QString KanjaNo_Edit(QString &kanjaNo, int16_t widthSelector);
// The same under the setting `kanjaNoAttri` (0 numeric, else alphanumeric) in place of KanjaNoAttri's.
QString KanjaNo_Edit(QString &kanjaNo, int16_t widthSelector, int16_t kanjaNoAttri);

// Age in whole years on the reference date; it goes up on the day before the birthday.
// A text that is no date raises error 13.
int KanjaAge_Get(const QString &birthDate, const QString &referenceDate);

// DateFormatCode: forms of a date (Western 11-16 and 21-26, Japanese era 51-56 and 61-65).
// False and "" when the text is no date; a code without a form shows a warning and answers false
// with the output untouched.
bool DateFormat_Convert(const QString &dateText, QString &output, int16_t dateFormatCode);

// The search form of a kana name: mode 0 gives the text unchanged; any other mode trims the
// caller's text and keeps half-width capitals, digits, spaces and kana (small kana made large,
// voicing marks kept only in mode 1).
QString KanaName_Normalize(QString &kanaName, int16_t mode);
// The kana the search form writes otherwise, for a mode other than 0: small kana as large ones,
// ｯ as ﾂ, and the marks it drops (`to` null): the long-sound mark ｰ and the middle dot ･ always,
// the voicing marks in every mode but 1. A stored name holds no other character the search form
// changes but the Latin small letters, so comparing by these gives the search form.
struct KanaFold {
    QChar from;
    QChar to;
};
std::vector<KanaFold> KanaName_Folds(int16_t mode);
// ｰ or ･: marks a kana name may carry that its search form leaves out.
bool KanaName_IsSoundMark(QChar c);

// Whether every character fits the type: 3 digits (not empty), 4 digits or empty, 7 half-width
// letters, digits and kana (not empty), 8 the same and the space; any other type accepts anything.
bool CharType_Check(int16_t type, const QString &text);

// The characters and width the input window takes a patient number in: digits (`kanjaNoAttri` 0,
// empty too) or half-width letters, digits, kana and spaces (otherwise), at most `width` of them.
bool KanjaNo_Fits(const QString &number, int width, int16_t kanjaNoAttri);
// The characters the input window takes a kana name in (trimmed, in half-width): letters, digits,
// kana and spaces; where names are compared by their search form (`autoMake` not 0), also the
// marks that form leaves out, so long as something of the name is left to compare.
bool KanaName_Fits(const QString &name, int16_t autoMake);

// What a person typed into a numeric box, read as the box shows numbers and nothing else:
// half-width digits, at most one decimal point where the box takes fractions, a leading "-" or
// "+" where it takes a sign. No exponent, "inf", "nan", hexadecimal, thousands separator or
// full-width digit: such a text is no number to the box, so no conversion that can fail is ever
// reached from a typed text. Blanks at the ends are left out.
struct TypedNumberForm {
    bool sign = false;
    bool fraction = false;
};
enum class TypedNumber { Empty, NotNumber, Taken };
// Every whole number a box takes (a count, a row).
inline constexpr TypedNumberForm WholeNumberForm{false, false};
// The read; `value` is set only when the text is Taken (a finite value, however many digits).
TypedNumber TypedNumber_Read(const QString &text, TypedNumberForm form, double &value);

// Sex code and name from either of them (SexTable); "" when none matches. Trims the caller's text.
QString KanjaSex_Code_Get(QString &sex);
QString KanjaSex_Name_Get(QString &sex);

// DisplayUnit: 0 twip, 1 thousandth of an inch, 2 hundredth of a millimetre, 3 inch, 4 millimetre.
enum DisplayUnit : int16_t {
    Unit_Twip = 0,
    Unit_MilliInch = 1,
    Unit_HundredthMm = 2,
    Unit_Inch = 3,
    Unit_Mm = 4,
};
// A length in a display unit: a whole number for units 0 to 2, single precision otherwise.
struct UnitLength {
    bool whole = true;
    int32_t integer = 0;
    float single = 0;
    double value() const { return whole ? integer : single; }
    QString text() const; // the number's plain decimal text
};
// Twips to a display unit and back (the back way gives the text of a whole number of twips).
// A whole-number step out of the 32-bit range raises error 6.
UnitLength Twip_To_Unit(float twips, int16_t displayUnit);
QString Unit_To_Twip(float length, int16_t displayUnit);
// The twips that a length typed in a display unit stands for. A text that is exactly what
// `stored` shows as in that unit stands for `stored` itself: units 1 and 2 show a length cut
// short, so reading the shown text back would lose a twip each time it is shown and read.
float UnitText_To_Twip(const QString &text, float stored, int16_t displayUnit);
// Twips in one of a display unit (a length typed is measured against its bounds with it before
// any conversion that a number out of range would fail).
double Unit_TwipsPer(int16_t displayUnit);

// Font style and flag texts of the format designer ("標準", "斜体", "太字", "太字 斜体"; "あり", "なし").
QString FontStyle_Name_Get(int16_t italic, int16_t bold);
bool FontStyle_Flags_Get(QString &style, int16_t &italic, int16_t &bold);
bool FontStrikethru_Flag_Get(QString &text);
bool FontUnderline_Flag_Get(QString &text);
QString FontStrikethru_Name_Get(int16_t flag);
QString FontUnderline_Name_Get(int16_t flag);

// Label size and gap of an older paper record into the current form: where a gap text differs
// from its size, the gap text becomes the size and their difference the gap; else the gap is "0".
bool PaperSizeGap_Convert(const QString &size1, const QString &size2, const QString &gap1, const QString &gap2,
                          QString &outSize1, QString &outSize2, QString &outGap1, QString &outGap2);

// Kind of a master file in messages, by its file number 150 to 161 ("血液型ファイル" ...); "" for others.
QString MasterFile_KindName(int32_t fileNo);

// Version check of a master-file comment line (the line less its ";"): 0 a plain comment,
// 1 "fixVersion = " the program's version, 2 another version (after a warning naming the file).
int16_t MasterFileVersion_Check(const QString &commentText, int32_t fileNo, const QString &path = {});
// A master file as a box names it: its kind, and its whole path where it is known.
QString MasterFile_Named(int32_t fileNo, const QString &path);

} // namespace soltena
