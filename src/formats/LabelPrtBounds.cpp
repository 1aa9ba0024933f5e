#include "formats/LabelPrtBounds.h"

#include <algorithm>
#include <cmath>

#include "common/LSubMsg.h"
#include "platform/print/canvas.h"
#include "platform/ui/msgbox.h"

namespace soltena {

namespace {

// The bounded fields of each family, by the names of the items' field tables.
struct BoundedField {
    const char *name;
    LabelPrtBound (*bound)(const LclsLabelPrtini_Paper *paper);
};
LabelPrtBound positionBound(const LclsLabelPrtini_Paper *) { return LabelPrtPositionBound; }
LabelPrtBound lengthBound(const LclsLabelPrtini_Paper *) { return {0, LabelPrtSheetMax}; }
LabelPrtBound fontSizeBound(const LclsLabelPrtini_Paper *) { return {0, float(platform::FontSizeMax)}; }
// The pen styles a drawing surface knows.
LabelPrtBound drawStyleBound(const LclsLabelPrtini_Paper *) { return {0, 6}; }
LabelPrtBound fillStyleBound(const LclsLabelPrtini_Paper *) { return {0, 7}; }

const BoundedField stringBounded[] = {{"Left", positionBound}, {"Top", positionBound}, {"FontSize", fontSizeBound}};
const BoundedField lineBounded[] = {{"DrawWidth", LabelPrtLineWidth_Bound}, {"X1", positionBound},
                                    {"Y1", positionBound},                 {"X2", positionBound},
                                    {"Y2", positionBound},                 {"DrawStyle", drawStyleBound},
                                    {"FillStyle", fillStyleBound}};
const BoundedField circleBounded[] = {{"DrawWidth", LabelPrtLineWidth_Bound}, {"CenterX", positionBound},
                                      {"CenterY", positionBound},            {"Radius", lengthBound},
                                      {"DrawStyle", drawStyleBound},         {"FillStyle", fillStyleBound}};
const BoundedField pictureBounded[] = {{"X1", positionBound},          {"Y1", positionBound},
                                       {"Width1", positionBound},      {"Height1", positionBound},
                                       {"Clip_X2", positionBound},     {"Clip_Y2", positionBound},
                                       {"Clip_Width2", positionBound}, {"Clip_Height2", positionBound}};
const BoundedField paperBounded[] = {{"Left", lengthBound},   {"Top", lengthBound},      {"Width", lengthBound},
                                     {"Height", lengthBound}, {"WidthGap", lengthBound}, {"HeightGap", lengthBound}};

std::span<const BoundedField> boundedFields(LabelPrtFamily family)
{
    switch (family) {
    case LabelPrtFamily::Paper: return paperBounded;
    case LabelPrtFamily::String: return stringBounded;
    case LabelPrtFamily::Line: return lineBounded;
    case LabelPrtFamily::Circle: return circleBounded;
    case LabelPrtFamily::Picture: return pictureBounded;
    default: return {};
    }
}

const char *const colourFields[] = {"ForeColor", "FillColor"};

bool isColour(const QString &text)
{
    try {
        platform::toQColor(platform::colorFromText(text));
        return true;
    } catch (const platform::PlatformError &) {
        return false;
    }
}

// Texts a drawing takes as they stand, and a circle's width proportion, by which it divides.
const char *otherOutOfBounds(const LclsLabelPrtini_Item &item, LabelPrtFamily family)
{
    if (family == LabelPrtFamily::Circle && item.get(QStringLiteral("AspectX")).toInt() == 0)
        return "AspectX";
    if (family == LabelPrtFamily::String && item.get(QStringLiteral("FontName")).toString().trimmed().isEmpty())
        return "FontName";
    const int colours = family == LabelPrtFamily::String ? 1
                        : family == LabelPrtFamily::Line || family == LabelPrtFamily::Circle ? 2
                                                                                             : 0;
    for (int i = 0; i < colours; ++i)
        if (!isColour(item.get(QString::fromLatin1(colourFields[i])).toString()))
            return colourFields[i];
    return nullptr;
}

template <class Item>
LabelPrtOutOfBounds firstOf(const platform::Collection<Item> &items, LabelPrtFamily family,
                            const platform::Collection<LclsLabelPrtini_Paper> &papers)
{
    for (const auto &[key, item] : items) {
        const auto paper = papers.find(QString::number(item->PaperKubun) + QStringLiteral("00"));
        if (const char *field = LabelPrtItem_OutOfBounds(*item, family, paper.get()))
            return {key, field};
    }
    return {};
}

} // namespace

LabelPrtBound LabelPrtLineWidth_Bound(const LclsLabelPrtini_Paper *paper)
{
    const float side = paper ? std::max(paper->Width, paper->Height) : 0;
    return {0, side > 0 && side < LabelPrtSheetMax ? std::floor(side) : LabelPrtSheetMax};
}

const char *LabelPrtItem_OutOfBounds(const LclsLabelPrtini_Item &item, LabelPrtFamily family,
                                     const LclsLabelPrtini_Paper *paper)
{
    for (const BoundedField &f : boundedFields(family)) {
        const double value = item.get(QString::fromLatin1(f.name)).toDouble();
        const LabelPrtBound bound = f.bound(paper);
        // A value that is no number (NaN) is beyond every bound.
        if (!(value >= bound.low && value <= bound.high))
            return f.name;
    }
    return otherOutOfBounds(item, family);
}

LabelPrtItemSet LabelPrtItems_Loaded()
{
    return {colLabelPrtPaper, colLabelPrtString, colLabelPrtLine, colLabelPrtCircle, colLabelPrtPicture};
}

LabelPrtOutOfBounds LabelPrtItems_OutOfBounds(const LabelPrtItemSet &items)
{
    const LabelPrtOutOfBounds found[] = {
        firstOf(items.papers, LabelPrtFamily::Paper, items.papers),
        firstOf(items.strings, LabelPrtFamily::String, items.papers),
        firstOf(items.lines, LabelPrtFamily::Line, items.papers),
        firstOf(items.circles, LabelPrtFamily::Circle, items.papers),
        firstOf(items.pictures, LabelPrtFamily::Picture, items.papers),
    };
    for (const LabelPrtOutOfBounds &f : found)
        if (!f.key3.isEmpty())
            return f;
    return {};
}

bool LabelPrtLoad_InBounds(const QString &source, const std::function<QString(const QString &key3)> &where)
{
    const LabelPrtOutOfBounds found = LabelPrtItems_OutOfBounds(LabelPrtItems_Loaded());
    if (found.key3.isEmpty())
        return true;
    LabelPrtLoad_Refuse(source, where(found.key3));
    return false;
}

void LabelPrtLoad_Refuse(const QString &source, const QString &where)
{
    MsgText = QStringLiteral("「") + source + QStringLiteral("」に、扱える範囲を超える値があります。") + CrLf +
              QStringLiteral("    ") + where + CrLf + QStringLiteral("したがって、該当するフォーマットは使用できません。");
    platform::MsgBox(MsgText, platform::vbExclamation | platform::vbOKOnly, MsgTitleNormal);
}

} // namespace soltena
