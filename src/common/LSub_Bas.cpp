#include "common/LSub_Bas.h"

#include <algorithm>

#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "platform/files/shown_name.h"
#include "platform/system/datetime.h"
#include "platform/system/runtime.h"

#include <QDate>

#include <cmath>

namespace soltena {

QString ProgramVersion;

QString ProgramVersion_Make()
{
    return QStringLiteral("%1.%2.%3").arg(ProgramMajor).arg(ProgramMinor).arg(ProgramRevision);
}

namespace {
void removeLeadingTabs(QString &text)
{
    qsizetype tabs = 0;
    while (tabs < text.size() && text[tabs] == u'\t')
        ++tabs;
    text.remove(0, tabs);
}
} // namespace

QString String_SplitRaw(const QString &text, const QString &separator, int16_t part)
{
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    if (at < 0)
        return part == 1 ? text : QString();
    return part == 1 ? text.left(at) : text.mid(at + 1);
}

QString String_Split(const QString &text, const QString &separator, int16_t part)
{
    if (separator.isEmpty() || !text.contains(separator))
        return String_SplitRaw(text, separator, part);
    return platform::Trim(String_SplitRaw(text, separator, part));
}

QString LabeliniLine_Split(QString &line, int16_t part)
{
    removeLeadingTabs(line);
    return String_Split(line, QStringLiteral("="), part);
}

QString LabeliniLine_SplitRaw(const QString &line, int16_t part)
{
    return String_SplitRaw(line, QStringLiteral("="), part);
}

QString KanjaNo_Edit(QString &kanjaNo, int16_t widthSelector) { return KanjaNo_Edit(kanjaNo, widthSelector, iniKanjaNoAttri); }

QString KanjaNo_Edit(QString &kanjaNo, int16_t widthSelector, int16_t kanjaNoAttri)
{
    kanjaNo = platform::Trim(kanjaNo);
    const int width = std::max<int>(0, widthSelector != 0 ? iniKanjaNoLen : 10);
    // A number shown at KanjaNoLen keeps every character of its own: one stored before the width
    // was lowered is shown whole, not cut to the number of another patient.
    if (kanjaNoAttri != 0)
        return (kanjaNo + QString(width, u' ')).left(widthSelector != 0 ? std::max<qsizetype>(width, kanjaNo.size()) : width);

    if (!platform::IsNumeric(kanjaNo))
        return kanjaNo;
    // A number of digits is padded as written, so that no digit is lost however long it is.
    bool digitsOnly = !kanjaNo.isEmpty();
    for (QChar c : kanjaNo)
        digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
    QString digits;
    bool negative = false;
    if (digitsOnly) {
        qsizetype first = 0;
        while (first < kanjaNo.size() - 1 && kanjaNo[first] == u'0')
            ++first;
        digits = kanjaNo.mid(first);
    } else {
        const double rounded = std::round(platform::CDbl(kanjaNo));
        negative = rounded < 0;
        digits = QString::number(std::fabs(rounded), 'f', 0);
    }
    return (negative ? QStringLiteral("-") : QString()) + digits.rightJustified(width, u'0');
}

int KanjaAge_Get(const QString &birthDate, const QString &referenceDate)
{
    const QDate birth = platform::CDate(birthDate);
    const QDate reference = platform::CDate(referenceDate);
    int age = reference.year() - birth.year();
    if (birth.year() < reference.year()) {
        // The age goes up on the day before the birthday: compare the birthday with the day after
        // the reference date by month and day, so that leap years move nothing.
        const QDate next = reference.addDays(1);
        const int nextMonthDay = next.year() > reference.year() ? 1232 : next.month() * 100 + next.day();
        if (birth.month() * 100 + birth.day() > nextMonthDay)
            --age;
    }
    return age;
}

namespace {

using platform::eraOf;

struct DateForm {
    int16_t code;
    const char16_t *pattern;
};
constexpr DateForm kDateForms[] = {
    {11, u"yyyy/mm/dd"},         {12, u"yyyy/m/d"},          {13, u"yyyy年mm月dd日"},
    {14, u"yyyy年m月d日"},       {15, u"yyyy年 mm月 dd日"},  {16, u"yyyy年 m月 d日"},
    {21, u"yy/mm/dd"},           {22, u"yy/m/d"},            {23, u"yy年mm月dd日"},
    {24, u"yy年m月d日"},         {25, u"yy年 mm月 dd日"},    {26, u"yy年 m月 d日"},
    {51, u"gggee/mm/dd"},        {52, u"ggge/m/d"},          {53, u"gggee年mm月dd日"},
    {54, u"ggge年m月d日"},       {55, u"ggg ee年 mm月 dd日"}, {56, u"ggg e年 m月 d日"},
    {61, u"ggee/mm/dd"},         {62, u"gge/m/d"},           {63, u"ggee年mm月dd日"},
    {64, u"gge年m月d日"},        {65, u"gg ee年 mm月 dd日"},
};

QString formatDate(const QDate &date, const QString &pattern)
{
    // Each value is made only when its token is met: a window formats a date per patient shown.
    QString era;
    int eraYear = 0;
    bool eraKnown = false;
    const auto ensureEra = [&] {
        if (!eraKnown)
            eraOf(date, era, eraYear);
        eraKnown = true;
    };
    const auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
    static constexpr const char16_t *Tokens[] = {u"yyyy", u"yy", u"mm", u"m", u"dd", u"d", u"ggg", u"gg", u"ee", u"e"};
    const auto value = [&](int token) -> QString {
        switch (token) {
        case 0: return QString::number(date.year()).rightJustified(4, u'0');
        case 1: return two(date.year() % 100);
        case 2: return two(date.month());
        case 3: return QString::number(date.month());
        case 4: return two(date.day());
        case 5: return QString::number(date.day());
        case 6: ensureEra(); return era;
        case 7: ensureEra(); return era.left(1);
        case 8: ensureEra(); return two(eraYear);
        default: ensureEra(); return QString::number(eraYear);
        }
    };
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        bool matched = false;
        for (int token = 0; token < int(std::size(Tokens)); ++token) {
            const QStringView t(Tokens[token]);
            if (pattern[i] == t.front() && QStringView(pattern).mid(i).startsWith(t)) {
                out += value(token);
                i += t.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            out += pattern[i++];
    }
    return out;
}

} // namespace

bool DateFormat_Convert(const QString &dateText, QString &output, int16_t dateFormatCode)
{
    const QString text = platform::Trim(dateText);
    if (!platform::IsDate(text)) {
        output.clear();
        return false;
    }
    const QDate date = platform::CDate(text);
    for (const DateForm &f : kDateForms) {
        if (f.code == dateFormatCode) {
            output = formatDate(date, QString::fromUtf16(f.pattern));
            return true;
        }
    }
    // A code without a form is a failure, and the caller's text stays: an emptied box would be read
    // back as no date and the stored date lost.
    NoticeBox(QStringLiteral("（警告）開発者に連絡して下さい。日付ﾌｫｰﾏｯﾄ変換関数のパラメータエラー"));
    return false;
}

std::vector<KanaFold> KanaName_Folds(int16_t mode)
{
    std::vector<KanaFold> folds = {
        {u'ｧ', u'ｱ'}, {u'ｨ', u'ｲ'}, {u'ｩ', u'ｳ'}, {u'ｪ', u'ｴ'}, {u'ｫ', u'ｵ'}, {u'ｬ', u'ﾔ'}, {u'ｭ', u'ﾕ'},
        {u'ｮ', u'ﾖ'},  {u'ｯ', u'ﾂ'}, {u'ｰ', QChar()}, {u'･', QChar()},
    };
    if (mode != 1) {
        folds.push_back({u'ﾞ', QChar()});
        folds.push_back({u'ﾟ', QChar()});
    }
    return folds;
}

bool KanaName_IsSoundMark(QChar c) { return c == u'ｰ' || c == u'･'; }

QString KanaName_Normalize(QString &kanaName, int16_t mode)
{
    if (mode == 0)
        return kanaName;
    kanaName = platform::Trim(kanaName);
    const std::vector<KanaFold> folds = KanaName_Folds(mode);
    QString out;
    out.reserve(kanaName.size());
    for (const QChar qc : kanaName) {
        const char16_t c = qc.unicode();
        const auto fold = std::find_if(folds.begin(), folds.end(), [&](const KanaFold &f) { return f.from == qc; });
        if (fold != folds.end()) {
            if (!fold->to.isNull())
                out += fold->to;
        } else if (c >= u'a' && c <= u'z') {
            out += QChar(c - u'a' + u'A');
        } else if (c == u'　') {
            out += u' ';
        } else if (CharType_Check(8, QString(qc))) {
            out += qc; // blank, digits, capitals, ｦ, ｱ to ﾝ, and the voicing marks in mode 1
        }
    }
    return platform::Trim(out);
}

bool CharType_Check(int16_t type, const QString &text)
{
    const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    const auto nameChar = [&](char16_t c) {
        return digit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'ｦ' && c <= u'ｯ') ||
               (c >= u'ｱ' && c <= u'ﾝ') || c == u'ﾞ' || c == u'ﾟ';
    };
    std::function<bool(char16_t)> fits;
    bool emptyResult = false;
    switch (type) {
    case 3: fits = digit; break;
    case 4: fits = digit; emptyResult = true; break;
    case 7: fits = nameChar; break;
    case 8: fits = [&](char16_t c) { return c == u' ' || nameChar(c); }; break;
    default: return true;
    }
    for (const QChar c : text) {
        if (!fits(c.unicode()))
            return false;
    }
    return text.isEmpty() ? emptyResult : true;
}

bool KanjaNo_Fits(const QString &number, int width, int16_t kanjaNoAttri)
{
    return CharType_Check(kanjaNoAttri == 0 ? 4 : 8, number) && number.length() <= width;
}

bool KanaName_Fits(const QString &name, int16_t autoMake)
{
    if (autoMake == 0)
        return CharType_Check(8, name);
    // A character the search form would drop (a kanji, say) is refused, not cut away; only the
    // marks of kana that compare without them are kept beside the name's characters.
    QString compared = name;
    return !KanaName_Normalize(compared, autoMake).isEmpty() &&
           std::all_of(name.begin(), name.end(), [](QChar c) { return CharType_Check(8, QString(c)) || KanaName_IsSoundMark(c); });
}

namespace {
// The SexTable entry given by its code (a text of digits) or its name; null when none matches.
const SexTableEntry *sexEntry(QString &sex)
{
    sex = platform::Trim(sex);
    const bool byCode = CharType_Check(3, sex);
    for (int i = 1; i <= 3; ++i) {
        if ((byCode ? SexTable[i].code : SexTable[i].name) == sex)
            return &SexTable[i];
    }
    return nullptr;
}
} // namespace

TypedNumber TypedNumber_Read(const QString &text, TypedNumberForm form, double &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return TypedNumber::Empty;
    qsizetype i = 0;
    if (form.sign && (t[0] == u'-' || t[0] == u'+'))
        ++i;
    int digits = 0, points = 0;
    for (qsizetype j = i; j < t.size(); ++j) {
        const char16_t c = t[j].unicode();
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && form.fraction && ++points == 1)
            continue;
        else
            return TypedNumber::NotNumber;
    }
    if (digits == 0)
        return TypedNumber::NotNumber;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Only a text of some hundred digits still fails here: too large for any box, never a number to it.
    if (!ok || !std::isfinite(v))
        return TypedNumber::NotNumber;
    value = v == 0 ? 0.0 : v; // "-0" is 0
    return TypedNumber::Taken;
}

QString KanjaSex_Code_Get(QString &sex)
{
    const SexTableEntry *e = sexEntry(sex);
    return e ? e->code : QString();
}

QString KanjaSex_Name_Get(QString &sex)
{
    const SexTableEntry *e = sexEntry(sex);
    return e ? e->name : QString();
}

namespace {

// The runtime's text of a number with its exponent written out (8.056221E-05 as 0.00008056221): the
// boxes show lengths in this form, since a number typed into them takes no exponent; a line width of
// part of a twip shown in inches would otherwise be refused by the box that shows it.
QString withoutExponent(const QString &general)
{
    const qsizetype e = general.indexOf(u'E');
    if (e < 0)
        return general;
    QString digits = general.left(e);
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits.remove(0, 1);
    qsizetype point = digits.indexOf(u'.');
    if (point < 0)
        point = digits.size();
    else
        digits.remove(point, 1);
    const qsizetype at = point + general.mid(e + 1).toInt();
    QString plain = at <= 0                ? QStringLiteral("0.") + QString(-at, u'0') + digits
                    : at >= digits.size() ? digits + QString(at - digits.size(), u'0')
                                           : digits.left(at) + u'.' + digits.mid(at);
    return negative ? u'-' + plain : plain;
}

} // namespace

QString UnitLength::text() const { return whole ? QString::number(integer) : withoutExponent(platform::CStr(single)); }

namespace {

// The whole-number unit steps: the single-precision product rounded (halves to even) and divided
// with the quotient cut toward zero. The product counts in 64 bits: a length a format holds (a
// clip as large as the largest picture, 245760 twips, is 2457600000 ten-thousandths) is shown and
// read in hundredths of a millimetre, not refused as too large; only the quotient must be a Long.
int32_t wholeStep(float product, int32_t divisor)
{
    const double rounded = std::rint(double(product)); // the default rounding: halves to even
    if (!(std::fabs(rounded) < 9.0e18))
        throw platform::PlatformError(platform::errOverflow);
    return platform::CLng(double(static_cast<long long>(rounded) / divisor));
}

} // namespace

UnitLength Twip_To_Unit(float twips, int16_t displayUnit)
{
    switch (displayUnit) {
    case Unit_Twip: return {true, platform::CLng(twips), 0};
    case Unit_MilliInch: return {true, wholeStep(twips * 1000.0f, 1440), 0};
    case Unit_HundredthMm: return {true, wholeStep(twips * 10000.0f, 5670), 0};
    case Unit_Inch: return {false, 0, twips / 1440.0f};
    case Unit_Mm: return {false, 0, twips * 100.0f / 5670.0f};
    default: return {false, 0, twips};
    }
}

QString Unit_To_Twip(float length, int16_t displayUnit)
{
    double twips;
    switch (displayUnit) {
    case Unit_MilliInch: twips = wholeStep(length * 1440.0f, 1000); break;
    case Unit_HundredthMm: twips = wholeStep(length * 5670.0f, 10000); break;
    case Unit_Inch: twips = length * 1440.0f; break;
    case Unit_Mm: twips = length * 5670.0f / 100.0f; break;
    default: twips = length; break;
    }
    // The "0" format: nearest whole number, halves away from zero.
    const double rounded = std::round(twips);
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 0);
}

float UnitText_To_Twip(const QString &text, float stored, int16_t displayUnit)
{
    const QString typed = platform::Trim(text);
    try {
        if (typed == Twip_To_Unit(stored, displayUnit).text())
            return stored;
    } catch (const platform::PlatformError &) {
        // A stored length too large to show is never what the box shows.
    }
    return platform::CSng(Unit_To_Twip(static_cast<float>(platform::Val(typed)), displayUnit));
}

double Unit_TwipsPer(int16_t displayUnit)
{
    switch (displayUnit) {
    case Unit_MilliInch: return 1.44;
    case Unit_HundredthMm: return 0.567;
    case Unit_Inch: return 1440;
    case Unit_Mm: return 56.7;
    default: return 1;
    }
}

QString FontStyle_Name_Get(int16_t italic, int16_t bold)
{
    if (italic == platform::True && bold == platform::True)
        return QStringLiteral("太字 斜体");
    if (italic == platform::True)
        return QStringLiteral("斜体");
    if (bold == platform::True)
        return QStringLiteral("太字");
    return QStringLiteral("標準");
}

bool FontStyle_Flags_Get(QString &style, int16_t &italic, int16_t &bold)
{
    style = platform::Trim(style);
    italic = platform::False;
    bold = platform::False;
    for (int16_t i : {platform::False, platform::True}) {
        for (int16_t b : {platform::False, platform::True}) {
            if (style == FontStyle_Name_Get(i, b)) {
                italic = i;
                bold = b;
                return true;
            }
        }
    }
    return false;
}

namespace {
const QString kAri = QStringLiteral("あり");
bool fontFlag(QString &text)
{
    text = platform::Trim(text);
    return text == kAri;
}
QString fontFlagName(int16_t flag)
{
    return flag == platform::True ? kAri : flag == platform::False ? QStringLiteral("なし") : QString();
}
} // namespace

bool FontStrikethru_Flag_Get(QString &text) { return fontFlag(text); }
bool FontUnderline_Flag_Get(QString &text) { return fontFlag(text); }
QString FontStrikethru_Name_Get(int16_t flag) { return fontFlagName(flag); }
QString FontUnderline_Name_Get(int16_t flag) { return fontFlagName(flag); }

bool PaperSizeGap_Convert(const QString &size1, const QString &size2, const QString &gap1, const QString &gap2,
                          QString &outSize1, QString &outSize2, QString &outGap1, QString &outGap2)
{
    // The inputs are copies: a caller may pass the same variables in and out.
    const auto convert = [](const QString size, const QString gap, QString &outSize, QString &outGap) {
        outSize = size;
        outGap = QStringLiteral("0");
        if (gap != size) {
            const double difference = std::fabs(platform::CDbl(size) - platform::CDbl(gap));
            outSize = gap;
            outGap = platform::CStr(difference);
        }
    };
    convert(size1, gap1, outSize1, outGap1);
    convert(size2, gap2, outSize2, outGap2);
    return true;
}

QString MasterFile_KindName(int32_t fileNo)
{
    static const char16_t *const kinds[] = {
        u"血液型ファイル", u"診療科ファイル", u"病室ファイル", u"識別コメントファイル",
        u"コメントＡファイル", u"コメントＢファイル", u"コメントＣファイル", u"コメントＤファイル",
        u"コメントＥファイル", u"コメントＦファイル", u"コメントＧファイル", u"コメントＨファイル",
    };
    if (fileNo < 150 || fileNo > 161)
        return {};
    return QString::fromUtf16(kinds[fileNo - 150]);
}

QString MasterFile_Named(int32_t fileNo, const QString &path)
{
    const QString kind = MasterFile_KindName(fileNo);
    if (path.isEmpty())
        return kind;
    // The kind says what the file is; only its path says which file to look at.
    return kind + QStringLiteral("（") + platform::shownFileName(path) + QStringLiteral("）");
}

int16_t MasterFileVersion_Check(const QString &commentText, int32_t fileNo, const QString &path)
{
    QString text = platform::Trim(commentText);
    removeLeadingTabs(text);
    const QString eq = QStringLiteral("=");
    if (platform::Trim(String_Split(text, eq, 1)) != QStringLiteral("fixVersion"))
        return 0;
    if (platform::Trim(String_Split(text, eq, 2)) == ProgramVersion)
        return 1;
    NoticeBox(QStringLiteral("（警告）不適切なバージョンのファイルを使用しています。") + CrLf +
              QStringLiteral("　　ファイル名＝ ") + MasterFile_Named(fileNo, path) + CrLf + QStringLiteral("処理を中断します。"));
    return 2;
}

} // namespace soltena
