#pragma once
// What each store of a print format holds of its texts (the prefix and suffix, the picture path,
// the font name, the colours, the print order). The format file holds CP932 lines cut at "^": a
// text there holds only characters CP932 holds, and no "^", line end or other control character.
// A patient's own rows hold each value in a column of its CP932 byte width. The designer's boxes,
// the writers, the readers and the carrying of an old database judge by this one description, so a
// text is refused where it is typed or met, and never stored as a stand-in or cut to fit.
#include <QString>

#include "formats/LabelPrtBounds.h"

namespace soltena {

enum class LabelPrtStore {
    File, // the common format file and the individual format files
    Rows, // a patient's own rows (tblLabelPrt)
};

// A text of a field of `form` as every store of a format holds it and gives it back: the characters
// the input method types for characters of CP932 in the form the code page reads back (〜 as ～,
// − as －; platform::cp932Form), and for a print order one blank as no order. A prefix or suffix
// of one blank stays the blank it is: the files have always held one there, and it prints. A
// character with no CP932 form stays, for the checks below.
QString LabelPrtText_Held(LabelPrtTextForm form, const QString &text);
// The text a store writes for a field of `form`: the held text, and for a prefix, suffix or print
// order that is empty one blank, as the files written before always held it. An empty prefix typed
// in the designer is therefore read back as one blank.
QString LabelPrtText_Written(LabelPrtTextForm form, const QString &text);

// The CP932 byte width of the row column that holds the field at `slot` (2 + n for Pn); 0 for a
// slot no column holds.
int LabelPrtText_RowWidth(int slot);

// Why `text` cannot be the value of the field at `slot` in `store`, naming the character or the
// width: "" when it can.
QString LabelPrtText_Refusal(LabelPrtStore store, int slot, const QString &text);

// The first text field of an item that `store` cannot hold: its name and why; a null field when
// the store holds every text of the item.
struct LabelPrtTextRefused {
    const char *field = nullptr;
    QString reason;
};
LabelPrtTextRefused LabelPrtItem_TextRefused(const LclsLabelPrtini_Item &item, LabelPrtFamily family,
                                             LabelPrtStore store);

// The first item of a format with a text `store` cannot hold (papers first, then by key): its
// LP_Key3, the field and why; an empty key when the store holds every text.
struct LabelPrtItemsTextRefused {
    QString key3;
    const char *field = nullptr;
    QString reason;
};
LabelPrtItemsTextRefused LabelPrtItems_TextRefused(const LabelPrtItemSet &items, LabelPrtStore store);

// The check of the loaded format before a writer stores it into `store`: true when the store
// holds every text; else one box saying that the format is not stored into `source`, `owner`
// naming the file or the patient, with the item, its field and the character or width, and false.
// What is stored is then as it was.
bool LabelPrtStore_TextsHeld(LabelPrtStore store, const QString &source, const QString &owner);
// The check of a format as it enters the loaded items from `store`: true when every text is one
// the store holds; else one box saying that the format of `source` is not taken, `where` naming
// the place of the item, and false.
bool LabelPrtLoad_TextsHeld(LabelPrtStore store, const QString &source,
                            const std::function<QString(const QString &key3)> &where);

// The one check of a format as it enters the loaded items from `store`, for every reader: each value
// within its bounds and each text one the store holds, else one box and false (LabelPrtLoad_TextsHeld,
// then LabelPrtLoad_InBounds).
bool LabelPrtLoad_Accepted(LabelPrtStore store, const QString &source,
                           const std::function<QString(const QString &key3)> &where);
// The one check of the loaded format before a writer stores it into `store` (LabelPrtStore_TextsHeld,
// then LabelPrtStore_InBounds).
bool LabelPrtStore_Accepted(LabelPrtStore store, const QString &source, const QString &owner);

// The box of a text typed into the designer for the field `field` of an item of `family`, `what`
// naming the box ("先付文字", "画像パス"): the text becomes the one the stores hold
// (LabelPrtText_Held), for the box to show; a text any store of a format could not hold (a format
// is stored in the file and in a patient's rows alike) is refused with one box naming the character
// and what to type instead, or the width, and false.
bool LabelPrtText_TypedAccept(LabelPrtFamily family, const char *field, QString &text, const QString &what);

} // namespace soltena
