#pragma once
// What a print format can hold: the bounds of every position, size, width, font size, style and
// proportion of its items, and the colours and font names a drawing takes. A format enters the loaded items only within them, whatever it comes from (the common
// format file, a patient's own rows, a format file read onto a patient, rows carried from an older
// database, the designer's working copy), so no drawing meets a value it cannot take.
#include <QString>

#include <cstdint>
#include <functional>
#include <span>

#include "formats/LSubPrt.h"

namespace soltena {

// The name of the first field of an item of `family` that lies beyond its bound, `paper` being the
// paper item of the item's kind (null when there is none); null when every field is within.
const char *LabelPrtItem_OutOfBounds(const LclsLabelPrtini_Item &item, LabelPrtFamily family,
                                     const LclsLabelPrtini_Paper *paper);

// The items of a format, as collections of the loaded items or of the designer's working copies.
struct LabelPrtItemSet {
    const platform::Collection<LclsLabelPrtini_Paper> &papers;
    const platform::Collection<LclsLabelPrtini_String> &strings;
    const platform::Collection<LclsLabelPrtini_Line> &lines;
    const platform::Collection<LclsLabelPrtini_Circle> &circles;
    const platform::Collection<LclsLabelPrtini_Picture> &pictures;
};
// The loaded items.
LabelPrtItemSet LabelPrtItems_Loaded();

// The first item of a format beyond its bounds (papers first, then by key): its LP_Key3 and the
// field; an empty key when the whole format is within them.
struct LabelPrtOutOfBounds {
    QString key3;
    const char *field = nullptr;
};
LabelPrtOutOfBounds LabelPrtItems_OutOfBounds(const LabelPrtItemSet &items);

// The check of a format as it enters the loaded items: true when every item is within its bounds;
// else one box saying that the format of `source` (its file or table) is not taken, `where` naming
// the place of the item beyond its bounds (the file's line, the patient), and false. The caller
// then puts back the format that was in use.
bool LabelPrtLoad_InBounds(const QString &source, const std::function<QString(const QString &key3)> &where);
// The check of the loaded format before a writer stores it: true when every item is within its
// bounds; else one box saying that the format is not stored into `source`, `owner` naming the file
// or the patient, with the item and its field, and false. What is stored is then as it was, so
// nothing stored is ever refused when it is read again.
bool LabelPrtStore_InBounds(const QString &source, const QString &owner);
// That box alone, for a value already found beyond its bounds at `where`.
void LabelPrtLoad_Refuse(const QString &source, const QString &where);

} // namespace soltena
