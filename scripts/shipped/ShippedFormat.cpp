#include "ShippedFormat.h"

#include <QString>
#include <QVariant>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "formats/LSubPrt.h"
#include "platform/runtime.h"

namespace shipped {

using namespace soltena;

namespace {

// Lengths are stored in whole twips; the designer shows them in millimetres.
int mm(double millimetres) { return int(std::lround(millimetres * 1440.0 / 25.4)); }

using Fields = std::initializer_list<std::pair<const char *, QVariant>>;

void set(const QString &key3, Fields fields)
{
    const auto item = LabelPrtItem_Find(key3);
    if (!item)
        throw platform::PlatformError(platform::errInvalidCall);
    for (const auto &[name, value] : fields)
        item->set(QString::fromLatin1(name), value);
}

// A printed string: size in points, position in millimetres from the label's corner; a packed
// string ends at its left position.
struct Text {
    const char *key3;
    int points;
    bool bold;
    double left, top;
    bool packed = false;
    const char *before = "";
    const char *after = "";
};

void text(const Text &t)
{
    // An empty fixed text is stored as one blank, which is printed before the value: a packed
    // string ends that blank's width (at most 0.4 em) to the right of its position.
    const double left = t.packed ? t.left - 0.4 * t.points * 25.4 / 72 : t.left;
    set(QString::fromLatin1(t.key3), {{"OutputF", 1},
                                      {"FontSize", t.points},
                                      {"FontBold", t.bold},
                                      {"Left", mm(left)},
                                      {"Top", mm(t.top)},
                                      {"Pack", t.packed ? 1 : 0},
                                      {"String1", QString::fromUtf8(t.before)},
                                      {"String2", QString::fromUtf8(t.after)}});
}

// A frame (box) or a rule (line) in millimetres; the width in twips.
void stroke(const QString &key3, bool box, double x, double y, double width, double height, int twips)
{
    set(key3, {{"OutputF", 1},
               {"BoxF", box ? 1 : 0},
               {"DrawWidth", twips},
               {"DrawStyle", 0},
               {"FillStyle", 1},
               {"X1", mm(x)},
               {"Y1", mm(y)},
               {"X2", mm(width)},
               {"Y2", mm(height)}});
}

// One paper kind: the sheet (corner, size of a plate or label and the gap across, in millimetres),
// a frame `inset` inside each plate or label, a rule across at `rule`, and the strings.
struct Sheet {
    const char *kind;
    double left, top, width, height, widthGap;
    int across, down;
    double inset, rule;
    std::vector<Text> texts;
};

void lay(const Sheet &s)
{
    const QString kind = QString::fromLatin1(s.kind);
    set(kind + QStringLiteral("00"), {{"Left", mm(s.left)},
                                      {"Top", mm(s.top)},
                                      {"Width", mm(s.width)},
                                      {"Height", mm(s.height)},
                                      {"WidthGap", mm(s.widthGap)},
                                      {"HeightGap", 0},
                                      {"YokoSu", s.across},
                                      {"TateSu", s.down},
                                      {"DisplayUnit", 4},
                                      {"Color_Enabled", 1},
                                      {"NewPageUmu", 1}});
    // Everything of the kind off; what the layout draws is switched on again item by item.
    for (int code : LabelPrtCodeRuns({{1, 50}, {60, 67}, {70, 73}, {90, 93}}))
        if (const auto item = LabelPrtItem_Find(kind + platform::Digits2(code)))
            item->set(QStringLiteral("OutputF"), 0);
    stroke(kind + QStringLiteral("60"), true, s.inset, s.inset, s.width - 2 * s.inset, s.height - 2 * s.inset, 20);
    stroke(kind + QStringLiteral("61"), false, s.inset, s.rule, s.width - 2 * s.inset, 0, 10);
    for (const Text &t : s.texts)
        text(t);
}

// Name plate, 86.4 x 50.8 mm: ward and room, department and number above the rule; the kana and
// the name in large type; sex, age, birth date and blood group along the foot. Packed strings
// end at 83.7 mm, inside the frame.
const Sheet NamePlate{"1", 18.6, 21.5, 86.4, 50.8, 0, 2, 5, 1.5, 13.5, {
    Text{"122", 11, true, 4, 2.8},
    Text{"123", 11, true, 83.7, 2.8, true, "", "号室"},
    Text{"121", 9, false, 4, 8.3},
    Text{"101", 9, false, 83.7, 8.3, true, "No."},
    Text{"102", 10, false, 5, 15.5},
    Text{"103", 24, true, 5, 20.5},
    Text{"104", 11, false, 5, 38},
    Text{"106", 11, false, 11, 38, false, "", "歳"},
    Text{"105", 9, false, 24, 38.6, false, "", "生"},
    Text{"107", 11, false, 83.7, 38, true, "血液型 "},
}};

// Label, 64 x 33.9 mm: the patient above the rule (the name large, beside it sex, age, blood
// group and birth date), the label set's identification and its comments A to H below it:
// A (drug) and B (amount) large, the others small. Packed strings end at 62.2 mm.
// A line takes one em of its size in height (8 points: 2.8 mm); lines one above the other keep
// 0.3 mm or more between them.
const Sheet Label{"2", 7, 12.9, 64, 33.9, 2, 3, 8, 0.8, 13.4, {
    Text{"222", 7, false, 2, 1.4},
    Text{"223", 7, false, 22, 1.4, false, "", "号室"},
    Text{"221", 7, false, 62.2, 1.4, true},
    Text{"201", 7, false, 2, 4.2, false, "No."},
    Text{"202", 7, false, 23.5, 4.2},
    Text{"203", 13, true, 2, 7.4},
    Text{"204", 8, false, 36, 7.0},
    Text{"206", 8, false, 40, 7.0, false, "", "歳"},
    Text{"207", 8, false, 62.2, 7.0, true},
    Text{"205", 7, false, 62.2, 10.2, true, "", "生"},
    Text{"230", 10, true, 2, 14.0},
    Text{"234", 9, false, 18, 14.3},
    Text{"238", 9, false, 62.2, 14.3, true},
    Text{"231", 10, false, 2, 18.5},
    Text{"232", 10, false, 62.2, 18.5, true},
    Text{"233", 8, false, 2, 23.1},
    Text{"235", 8, false, 24, 23.1},
    Text{"236", 8, false, 62.2, 23.1, true},
    Text{"237", 8, false, 2, 27.4},
}};

} // namespace

void ShippedFormat_Set()
{
    lay(NamePlate);
    lay(Label);
    // Every drawn item gets its place in the print order; the frame lies at the bottom.
    LabelPrtini_PrintOrder_Upgrade();
    LabelPrtini_PrintOrder_Make();
}

} // namespace shipped
