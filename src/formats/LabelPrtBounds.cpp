/*
 * Measures the values of print-format items against the bounds carried by their classes' field
 * descriptions, and puts up a message box when a format does not fit. A check goes from a set of
 * five collections down to an item and then to its fields, and brings back the item's key with the
 * name of the offending field. The load and store checks both look at the loaded items, so a
 * reader must fill those collections before asking. No item is changed here, which leaves undoing
 * a refused load to the caller. The box text passes through the shared MsgText.
 */
#include "formats/LabelPrtBounds.h"

#include <algorithm>
#include <cmath>

#include "common/LSubMsg.h"
#include "platform/print/canvas.h"
#include "platform/ui/msgbox.h"

namespace soltena {

namespace {

// The first field of the item beyond what its field description takes, measured against `paper`.
template <class T>
const char *itemOutOfBounds(const T &item, const LclsLabelPrtini_Paper *paper)
{
    for (const LabelPrtField<T> &f : T::fields()) {
        // Slots below 2 come before the ParaField columns, so they are not measured.
        if (f.slot < 2)
            continue;
        const bool beyond = std::visit(
            [&](auto member) {
                using V = std::remove_cvref_t<decltype(item.*member)>;
                // A text has no low and high; it is within bounds when the refusal reason comes
                // back empty.
                if constexpr (std::is_same_v<V, QString>) {
                    return !LabelPrtFieldText_Refusal(f, item.*member, paper).isEmpty();
                } else if constexpr (std::is_same_v<V, bool>) {
                    return false;
                } else {
                    // A number whose description has no bound function is accepted whatever its
                    // value.
                    if (!f.bound)
                        return false;
                    const LabelPrtBound bound = f.bound(paper);
                    // A value that is no number (NaN) is beyond every bound.
                    const double value = double(item.*member);
                    // Keep the negated form: comparisons with NaN are false, so testing value <
                    // low || value > high instead would let NaN through.
                    return !(value >= bound.low && value <= bound.high);
                }
            },
            f.member);
        if (beyond)
            return f.name;
    }
    return nullptr;
}

template <class Item>
LabelPrtOutOfBounds firstOf(const platform::Collection<Item> &items, LabelPrtFamily family,
                            const platform::Collection<LclsLabelPrtini_Paper> &papers)
{
    for (const auto &[key, item] : items) {
        // The paper of a kind has the key of that kind followed by "00": an item with PaperKubun 2
        // is measured against paper "200".
        const auto paper = papers.find(QString::number(item->PaperKubun) + QStringLiteral("00"));
        if (const char *field = LabelPrtItem_OutOfBounds(*item, family, paper.get()))
            return {key, field};
    }
    return {};
}

} // namespace

const char *LabelPrtItem_OutOfBounds(const LclsLabelPrtini_Item &item, LabelPrtFamily family,
                                     const LclsLabelPrtini_Paper *paper)
{
    // The item as its family's class; a paper's counts are measured against the paper itself.
    const auto as = [&]<class T>() -> const char * {
        // An item that is not of the class named by the family gives null, the same answer as an
        // item within its bounds, so the family passed must match the item.
        const auto *typed = dynamic_cast<const T *>(&item);
        if constexpr (std::is_same_v<T, LclsLabelPrtini_Paper>)
            return typed ? itemOutOfBounds(*typed, typed) : nullptr;
        else
            return typed ? itemOutOfBounds(*typed, paper) : nullptr;
    };
    switch (family) {
    case LabelPrtFamily::Paper: return as.operator()<LclsLabelPrtini_Paper>();
    case LabelPrtFamily::String: return as.operator()<LclsLabelPrtini_String>();
    case LabelPrtFamily::Line: return as.operator()<LclsLabelPrtini_Line>();
    case LabelPrtFamily::Circle: return as.operator()<LclsLabelPrtini_Circle>();
    case LabelPrtFamily::Picture: return as.operator()<LclsLabelPrtini_Picture>();
    default: return nullptr;
    }
}

LabelPrtItemSet LabelPrtItems_Loaded()
{
    // The set holds references to the loaded collections, so it shows later changes to them and
    // copies no items.
    return {colLabelPrtPaper, colLabelPrtString, colLabelPrtLine, colLabelPrtCircle, colLabelPrtPicture};
}

LabelPrtOutOfBounds LabelPrtItems_OutOfBounds(const LabelPrtItemSet &items)
{
    // The array order decides what is reported: if a paper and a line are both out of bounds, the
    // paper is named.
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
    // The place is looked up only after a failure, so where is never called with an empty key.
    LabelPrtLoad_Refuse(source, where(found.key3));
    return false;
}

bool LabelPrtStore_InBounds(const QString &source, const QString &owner)
{
    const LabelPrtOutOfBounds found = LabelPrtItems_OutOfBounds(LabelPrtItems_Loaded());
    if (found.key3.isEmpty())
        return true;
    MsgText = QStringLiteral("「") + source + QStringLiteral("」に保存する印刷フォーマットに、扱える範囲を超える値があります。") +
              CrLf + QStringLiteral("    ") + owner + QStringLiteral("    項目= ") + found.key3 + QStringLiteral("  ") +
              QString::fromLatin1(found.field) + CrLf + QStringLiteral("したがって、保存しません。");
    platform::MsgBox(MsgText, platform::vbExclamation | platform::vbOKOnly, MsgTitleNormal);
    return false;
}

void LabelPrtLoad_Refuse(const QString &source, const QString &where)
{
    MsgText = QStringLiteral("「") + source + QStringLiteral("」に、扱える範囲を超える値があります。") + CrLf +
              QStringLiteral("    ") + where + CrLf + QStringLiteral("したがって、該当するフォーマットは使用できません。");
    platform::MsgBox(MsgText, platform::vbExclamation | platform::vbOKOnly, MsgTitleNormal);
}

} // namespace soltena
