#pragma once
// The loaded print format: the keyed collections of the items, the designer's change
// records, the shared record buffers with the update functions that move one item to and
// from its text record, the built-in default format and the print-order index; and the
// designer's working copies of the items and of one paper kind's print order.
#include "formats/LclsLabelPrtini.h"
#include "platform/system/runtime.h"

#include <QString>

#include <array>
#include <initializer_list>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace soltena {

// The text form of one item: PaperKubun, ItemCode and P0 to P13. Some fields have a
// fixed width: a longer text keeps its first characters, a shorter one is padded with
// blanks. A buffer may carry fewer fields; the missing ones read empty and ignore writes.
class LabelPrtRecord {
public:
    static constexpr int FieldCount = 16;
    // Sixteen free fields.
    LabelPrtRecord();
    // One width per field the buffer carries (0: free).
    explicit LabelPrtRecord(std::vector<int> widths);

    int size() const { return static_cast<int>(fields_.size()); }
    // Field by its place: 0 PaperKubun, 1 ItemCode, 2 + n for Pn.
    QString field(int slot) const;
    void setField(int slot, const QString &text);

    QString PaperKubun() const { return field(0); }
    QString ItemCode() const { return field(1); }
    QString P(int n) const { return field(n + 2); }
    void setPaperKubun(const QString &text) { setField(0, text); }
    void setItemCode(const QString &text) { setField(1, text); }
    void setP(int n, const QString &text) { setField(n + 2, text); }

private:
    std::vector<int> widths_;
    std::vector<QString> fields_;
};

// The loaded items, keyed by LP_Key3 (paper kind and two-digit item code, "100", "260").
extern platform::Collection<LclsLabelPrtini_Paper> colLabelPrtPaper;
extern platform::Collection<LclsLabelPrtini_String> colLabelPrtString;
extern platform::Collection<LclsLabelPrtini_Line> colLabelPrtLine;
extern platform::Collection<LclsLabelPrtini_Circle> colLabelPrtCircle;
extern platform::Collection<LclsLabelPrtini_Picture> colLabelPrtPicture;

// The paper kind being printed, shown or designed: "1" name plate, "2" label.
extern QString CurrentPaperKubun;

// The designer's change records, keyed by the trimmed LabelPrtini_Key.
extern platform::Collection<LclsLabelPrtini_Renew> colLabelPrtRenew;

// The record buffers shared by the readers and writers of formats.
extern LabelPrtRecord LabelPrtRecPaper;
extern LabelPrtRecord LabelPrtRecString;
extern LabelPrtRecord LabelPrtRecLine;
extern LabelPrtRecord LabelPrtRecCircle;
extern LabelPrtRecord LabelPrtRecPicture;
// PaperKubun, ItemCode and P0 (the version text) of a version record.
extern LabelPrtRecord LabelPrtRecVersion;

// The print-order index: entries keyed by LN_PrintOrder (kind and two-digit order) and
// the highest order per paper kind (indexes 1 and 2).
extern platform::Collection<LclsLabelPrtini_PrintOrder> colLabelPrtPrintOrder;
extern std::array<int16_t, 3> PrintOrderMax;

// The designer's working copies: objects of their own, cloned member by member from the
// loaded items and keyed the same way, so an edit stays here until the designer folds it in.
extern platform::Collection<LclsLabelPrtini_Paper> colLabelPrtPaperLN;
extern platform::Collection<LclsLabelPrtini_String> colLabelPrtStringLN;
extern platform::Collection<LclsLabelPrtini_Line> colLabelPrtLineLN;
extern platform::Collection<LclsLabelPrtini_Circle> colLabelPrtCircleLN;
extern platform::Collection<LclsLabelPrtini_Picture> colLabelPrtPictureLN;
// The working print order of the designed kind, keyed like the main one, and the highest
// order per paper kind (indexes 1 and 2).
extern platform::Collection<LclsLabelPrtini_PrintOrder> colLabelPrtPrintOrderLN;
extern std::array<int16_t, 3> PrintOrderMaxLN;

// Empties the collections, the change records, the print order and the working copies,
// blanks the record buffers and the paper kind, as at program start.
void LSubPrt_Init();

// The built-in default format of both paper kinds; run once while the collections are empty.
void LSubPrt_Default_Set();

// Adds the family's record buffer as a new item (used by the default builder).
void LabelPrtini_Paper_Add();
void LabelPrtini_String_Add();
void LabelPrtini_Line_Add();
void LabelPrtini_Circle_Add();
void LabelPrtini_Picture_Add();

// Update functions. RenewOpeCode 0 resets the item under the key (lines, circles and
// pictures), 1 copies the family's record buffer into its existing item, 2 copies the item
// under the key into the buffer. False: no item under the key (0, 2), or the user gave up
// after a conversion error.
bool LabelPrtini_Paper_Renew(int16_t RenewOpeCode, const QString &key);
bool LabelPrtini_String_Renew(int16_t RenewOpeCode, const QString &key);
bool LabelPrtini_Line_Renew(int16_t RenewOpeCode, const QString &key);
bool LabelPrtini_Circle_Renew(int16_t RenewOpeCode, const QString &key);
bool LabelPrtini_Picture_Renew(int16_t RenewOpeCode, const QString &key);

// A family's record buffer and update function (both null for codes of no family; the
// version record has no update function).
struct LabelPrtFamilyRecord {
    LabelPrtRecord *buffer;
    bool (*renew)(int16_t RenewOpeCode, const QString &key);
};
LabelPrtFamilyRecord LabelPrtFamily_Record(LabelPrtFamily family);
// ---- The layout of a record in the text form (a line of the common format file) ----
// The values a record of `family` holds, in the order of LabelPrtRecord: sixteen for every item
// family (PaperKubun, ItemCode and P0 to P13, those no field of the family takes empty), four for
// the version record (PaperKubun, ItemCode, P0 the version, and one empty value); 0 for codes of
// no family.
int LabelPrtFamily_ValueCount(LabelPrtFamily family);
// Whether a record of `family` in a file of `version` holds as many values as its layout has. A
// file written before items had a print order (versions below 2.1.4) holds one value fewer, or
// the empty print order a later save left; one older than 2.0.3, or without a version, is not
// judged by a layout this program does not know it to have, beyond holding no more values.
bool LabelPrtRecord_HoldsItsValues(LabelPrtFamily family, const QString &version, qsizetype values);
// The first place of a record of `family` (its values split at every "^") that no field of the
// family takes and that holds a value (blanks are none): the writer leaves those places empty, so
// a value there was put by hand or moved from another place. -1 when there is none.
int LabelPrtRecord_UnusedValueAt(LabelPrtFamily family, const QStringList &values);
// Fills `record` with the values of a line (split at every "^"), each field of the family's
// description from its own place: trimmed of blanks, except the texts a person types and the
// print order, which are taken as they stand (a print order's one blank is no order); a value the line
// lacks is empty. Without `printOrder` the print order is left empty (a file written before items
// had one): the item gets none, not what an earlier record left in the buffer.
void LabelPrtRecord_Cut(LabelPrtFamily family, const QStringList &values, LabelPrtRecord &record, bool printOrder);

// Whether the family's record buffer converts into its item without an error (a record cut
// short may end inside a number or truth value); nothing is changed. `error` gets the number of
// the error a field raised (6 a number beyond its field, 13 no value of its kind).
bool LabelPrtFamily_RecordConverts(LabelPrtFamily family, int *error = nullptr);
// The name of the first field of the family's item that its text in the record does not convert
// into (a number or truth value that is none), as the item takes it; "" when every field converts.
// With `wholeValues` each number or truth value must also be a value of its kind as its text
// stands, whole (LabelPrtRecord_RefusedField without bounds).
QString LabelPrtRecord_UnconvertedField(LabelPrtFamily family, const LabelPrtRecord &record, bool wholeValues = false);
// The name of the first value field of a record of `family` whose text, whole as the record holds
// it (before a record buffer cuts it or a conversion reads it), is no value its field takes
// (LabelPrtFieldText_Refusal, bounds that depend on the paper taken at their widest); `why` gets
// the reason. "" when every field's text is one. Key fields are not looked at.
// Without `bounds`, only whether each text is a value of its field's kind. Only the first
// `fieldCount` fields are judged (a record of an older file that holds fewer).
QString LabelPrtRecord_RefusedField(LabelPrtFamily family, const LabelPrtRecord &record, QString *why = nullptr,
                                    bool bounds = true, int fieldCount = LabelPrtRecord::FieldCount);
// The item a record of `family` holds, its fields taken as a read of the record takes them; null
// when a field does not convert, or the family holds no items.
std::shared_ptr<LclsLabelPrtini_Item> LabelPrtRecord_Item(LabelPrtFamily family, const LabelPrtRecord &record);

// RenewOpeCode 2 of the update function of the family of an LP_Key3, with the caller's
// procedure text in its error box.
bool LabelPrtini_ItemToRecord(const QString &key3, const char *procedureText);

// Sheet sizes and gaps of the paper record as version 2.0.3 wrote them, converted in place.
void LabelPrtRecPaper_SizeGap_Convert();

// The values of every loaded item, taken when made, to put back when a load fails halfway.
class LabelPrtItemsSnapshot {
public:
    LabelPrtItemsSnapshot();
    // Takes the value of a variable that a load sets beside the items, to put back with them.
    template <class T>
    LabelPrtItemsSnapshot &keep(T &variable)
    {
        restorers_.push_back([&variable, value = variable] { variable = value; });
        return *this;
    }
    void restore() const;

private:
    std::vector<std::function<void()>> restorers_;
};

// Item codes of runs given by their first and last code, rising or falling ({{50, 1}, {90, 93}}).
std::vector<int> LabelPrtCodeRuns(std::initializer_list<std::pair<int, int>> runs);

// The loaded item of any family under an LP_Key3; null when there is none.
std::shared_ptr<LclsLabelPrtini_Item> LabelPrtItem_Find(const QString &key3);
// The same among the designer's working copies.
std::shared_ptr<LclsLabelPrtini_Item> LabelPrtItemLN_Find(const QString &key3);

// Adds a change record under the trimmed key; an existing key raises error 457.
void LclsLabelPrtiniRenew_Add(const QString &key, const QString &lastValue, const QString &defaultValue);
// The field a change-record key names ("10003" -> "Left"); "" when it names none.
QString LabelPrtRenewField_Name(const QString &key);
// The change-record key of a field of the item under an LP_Key3 ("" when it has no code).
QString LabelPrtRenewKey_Get(const QString &key3, const QString &fieldName);

// Print order: operation 0 clears a kind, 1 adds an entry (a taken order is error 457).
void LabelPrtini_PrintOrder_Set(int16_t operation, const QString &paperKubun, int16_t order, const QString &itemCode);
// Rebuilds the index from the items' PrintOrder; always true.
bool LabelPrtini_PrintOrder_Make();
// Gives every printed item a gapless default order and clears the others'.
void LabelPrtini_PrintOrder_Upgrade();

// Working copies of one family: operation 1 clones every loaded item into the working
// collection, which must be empty (a key already there is error 457 to the caller);
// 0 empties it. Other operations do nothing.
void LabelPrtini_Paper_Copy(int16_t operation);
void LabelPrtini_String_Copy(int16_t operation);
void LabelPrtini_Line_Copy(int16_t operation);
void LabelPrtini_Circle_Copy(int16_t operation);
void LabelPrtini_Picture_Copy(int16_t operation);
// Working print order of a kind: 1 clones the kind's entries of the main print order and
// takes PrintOrderMaxLN from them, 0 removes them. A kind other than "1" or "2" is error 9.
void LabelPrtini_PrintOrder_Copy(int16_t operation, const QString &paperKubun);
// LabelPrtini_PrintOrder_Set on the working print order.
void LabelPrtini_PrintOrderLN_Set(int16_t operation, const QString &paperKubun, int16_t order, const QString &itemCode);
// Rebuilds the kind's working print order from the working items' PrintOrder, as the main
// one is rebuilt from the loaded items; errors end it quietly.
void LabelPrtini_PrintOrderLN_Make(const QString &paperKubun);

} // namespace soltena
