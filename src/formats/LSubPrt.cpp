// The loaded print format: its item collections, the record buffers and the update functions that
// move an item to and from its text record. A step of an update runs under the common step
// runner when the caller gives an error handler, and raises to the caller when it does not.
#include "formats/LSubPrt.h"

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "formats/LabelPrtTexts.h"

#include <functional>

namespace soltena {

using platform::PlatformError;

// The items sit behind shared pointers, so an item found here is the loaded one itself: writing
// through the pointer changes the format, and code that must not do so works on a copy.
platform::Collection<LclsLabelPrtini_Paper> colLabelPrtPaper;
platform::Collection<LclsLabelPrtini_String> colLabelPrtString;
platform::Collection<LclsLabelPrtini_Line> colLabelPrtLine;
platform::Collection<LclsLabelPrtini_Circle> colLabelPrtCircle;
platform::Collection<LclsLabelPrtini_Picture> colLabelPrtPicture;
QString CurrentPaperKubun;
platform::Collection<LclsLabelPrtini_Renew> colLabelPrtRenew;
platform::Collection<LclsLabelPrtini_Paper> colLabelPrtPaperLN;
platform::Collection<LclsLabelPrtini_String> colLabelPrtStringLN;
platform::Collection<LclsLabelPrtini_Line> colLabelPrtLineLN;
platform::Collection<LclsLabelPrtini_Circle> colLabelPrtCircleLN;
platform::Collection<LclsLabelPrtini_Picture> colLabelPrtPictureLN;

namespace {

// Widths of a family's record buffer: as many fields as its table reaches.
template <class T>
std::vector<int> bufferWidths(int count = LabelPrtRecord::FieldCount)
{
    // A place that no field describes keeps width 0, which makes it free text. The slot check
    // below matters when the count is smaller than the reach of the family's table, as a field
    // beyond it would otherwise write past the vector.
    std::vector<int> widths(count, 0);
    for (const auto &f : T::fields())
        if (f.slot < count)
            widths[f.slot] = f.width;
    return widths;
}

} // namespace

// Thirteen places end at P10 (slot 12). Reading P11 to P13 of this buffer gives an empty text and
// writing them does nothing.
LabelPrtRecord LabelPrtRecPaper(bufferWidths<LclsLabelPrtini_Paper>(13));
LabelPrtRecord LabelPrtRecString(bufferWidths<LclsLabelPrtini_String>());
LabelPrtRecord LabelPrtRecLine(bufferWidths<LclsLabelPrtini_Line>());
LabelPrtRecord LabelPrtRecCircle(bufferWidths<LclsLabelPrtini_Circle>());
LabelPrtRecord LabelPrtRecPicture(bufferWidths<LclsLabelPrtini_Picture>());
// One character of paper kind, two of item code, and the version text at any length.
LabelPrtRecord LabelPrtRecVersion(std::vector<int>{1, 2, 0});

LabelPrtRecord::LabelPrtRecord() : LabelPrtRecord(std::vector<int>(FieldCount, 0)) {}

// The number of fields is taken from the member widths_, not from the parameter, which has already
// been moved from. This relies on widths_ being declared before fields_ in the class.
LabelPrtRecord::LabelPrtRecord(std::vector<int> widths) : widths_(std::move(widths)), fields_(widths_.size())
{
    // Setting each field to an empty text, rather than leaving it unset, fills the fixed-width
    // ones with blanks, so they have their full width from the start.
    for (int slot = 0; slot < size(); ++slot)
        setField(slot, {});
}

QString LabelPrtRecord::field(int slot) const
{
    return slot >= 0 && slot < size() ? fields_[slot] : QString();
}

void LabelPrtRecord::setField(int slot, const QString &text)
{
    if (slot < 0 || slot >= size())
        return;
    const int width = widths_[slot];
    // With width 2, "5" is held as "5 " and "123" as "12"; with width 0 both stay as given. A
    // reader that compares or converts a fixed field must expect the trailing blanks.
    fields_[slot] = width == 0 ? text : text.left(width).leftJustified(width, u' ');
}

namespace {

// Where a family keeps its items, the designer's copies of them and its record, and what
// its error box names.
template <class T>
struct Family {
    platform::Collection<T> &items;
    platform::Collection<T> &working;
    LabelPrtRecord &buffer;
    // Whether operation 0 of the update function does anything. For a family with false here it
    // returns true at once, without looking the key up.
    bool resets;
    const char *procedureText;
};

Family<LclsLabelPrtini_Paper> paperFamily()
{
    return {colLabelPrtPaper, colLabelPrtPaperLN, LabelPrtRecPaper, false,
            "  ( ここは 「共通フォーマットファイル／用紙設定クラスオブジェクトの更新関数」内です。) "};
}
Family<LclsLabelPrtini_String> stringFamily()
{
    return {colLabelPrtString, colLabelPrtStringLN, LabelPrtRecString, false,
            "  ( ここは 「共通フォーマット／文字列設定クラスオブジェクトの更新関数」内です。) "};
}
Family<LclsLabelPrtini_Line> lineFamily()
{
    return {colLabelPrtLine, colLabelPrtLineLN, LabelPrtRecLine, true,
            "  ( ここは 「共通フォーマットパラメータファイル／線・長方形設定クラスオブジェクトの更新関数」内です。) "};
}
Family<LclsLabelPrtini_Circle> circleFamily()
{
    return {colLabelPrtCircle, colLabelPrtCircleLN, LabelPrtRecCircle, true,
            "  ( ここは 「共通フォーマット／円設定クラスオブジェクトの更新関数」内です。) "};
}
Family<LclsLabelPrtini_Picture> pictureFamily()
{
    return {colLabelPrtPicture, colLabelPrtPictureLN, LabelPrtRecPicture, true,
            "  ( ここは 「共通フォーマットファイル／画像設定クラスオブジェクトの更新関数」内です。) "};
}

// Runs one step; on an error the handler says whether to repeat it (true) or give up.
// Without a handler the error goes to the caller.
using StepError = std::function<bool(const PlatformError &)>;

template <class F>
bool runStep(F &&step, const StepError &onError)
{
    if (!onError) {
        step();
        return true;
    }
    // A field's step nearly always succeeds, and formats are converted item by item and field by
    // field (a version-up does it for every individual format): the step runner and its box are
    // only needed once the step has failed, and run it again from there.
    try {
        step();
        return true;
    } catch (const PlatformError &) {
    }
    // The step starts again from its beginning, and the error caught above is dropped in favour of
    // the one the second run raises. A step passed here must therefore be repeatable; those in use
    // set one field from an input they leave alone.
    return RunStep(step, {}, onError).ok();
}

// The built-in builder reads truth values and colours more loosely than a record read.
enum class Conversion { Record, Builder };

template <class T>
void takeField(T &item, const LabelPrtField<T> &f, const QString &text, Conversion how)
{
    // The type of the member pointer selects the conversion, so a new member type needs a branch
    // here and in fieldText. A conversion that raises does so before the assignment, which leaves
    // the member with its former value.
    std::visit(
        [&](auto member) {
            using V = std::remove_cvref_t<decltype(item.*member)>;
            if constexpr (std::is_same_v<V, int16_t>)
                item.*member = LabelPrtText_Int16(text);
            else if constexpr (std::is_same_v<V, int32_t>)
                item.*member = LabelPrtText_Int32(text);
            else if constexpr (std::is_same_v<V, float>)
                item.*member = LabelPrtText_Length(text);
            else if constexpr (std::is_same_v<V, bool>)
                item.*member = how == Conversion::Builder ? platform::Val(text) != 0 : LabelPrtText_Bool(text);
            else if (how == Conversion::Builder && f.form == LabelPrtTextForm::Colour)
                item.*member = platform::CStr(platform::Val(text));
            // As the stores hold it: a prefix or suffix as it stands (one blank prints as one), one
            // blank of a print order as no order, the input method's characters in the form the code
            // page reads back.
            else
                item.*member = LabelPrtText_Held(f.form, text);
        },
        f.member);
}

// A single-precision value as the stores write it: the runtime's seven significant digits, which
// do not tell every value from its neighbours (-71626.664 would read back as -71626.656); a value
// they would change gets as many more as it needs, so whatever is stored reads back the same.
QString singleText(float value)
{
    // For -71626.664 the seven-digit text is -71626.66, which reads back as -71626.656, so the
    // loop tries eight digits, gets -71626.664 and stops. Nine digits are enough to tell any
    // single-precision value from its neighbours, hence the upper limit.
    QString text = platform::CStr(value);
    for (int digits = 8; digits <= 9 && LabelPrtText_Single(text) != value; ++digits)
        text = QString::number(double(value), 'g', digits).toUpper();
    return text;
}

template <class T>
QString fieldText(const T &item, const LabelPrtField<T> &f)
{
    // The counterpart of takeField: what is written here has to be readable there, or an item
    // would change by passing through its record.
    return std::visit(
        [&](auto member) -> QString {
            using V = std::remove_cvref_t<decltype(item.*member)>;
            if constexpr (std::is_same_v<V, int16_t> || std::is_same_v<V, int32_t>)
                return f.form == LabelPrtTextForm::TwoDigits ? platform::Digits2(item.*member)
                                                             : QString::number(item.*member);
            else if constexpr (std::is_same_v<V, float>)
                return singleText(item.*member);
            else if constexpr (std::is_same_v<V, bool>)
                return platform::BoolText(item.*member);
            else
                return LabelPrtText_Written(f.form, item.*member);
        },
        f.member);
}

// Record to item, field by field in record order.
template <class T>
bool recordToItem(T &item, const LabelPrtRecord &record, Conversion how, const StepError &onError)
{
    // Ends at the first field given up, and the fields before it already hold their new values. A
    // caller that must not end with a half-changed item converts into a copy or a new item, as the
    // checking functions below do.
    for (const auto &f : T::fields())
        if (!runStep([&] { takeField(item, f, record.field(f.slot), how); }, onError))
            return false;
    return true;
}

// Item to record; the record's fields that carry nothing of the family become empty.
template <class T>
bool itemToRecord(const T &item, LabelPrtRecord &record, const StepError &onError)
{
    const auto fields = T::fields();
    // The loop goes over the record's places and not over the family's fields, so a place without
    // a field is emptied too and nothing of the item written before stays in the shared buffer.
    for (int slot = 0; slot < record.size(); ++slot) {
        const LabelPrtField<T> *f = nullptr;
        for (const auto &candidate : fields)
            if (candidate.slot == slot)
                f = &candidate;
        if (!runStep([&] { record.setField(slot, f ? fieldText(item, *f) : QString()); }, onError))
            return false;
    }
    return true;
}

QString utf8(const char *text) { return QString::fromUtf8(text); }

// The update functions' error box; true when the user chose Retry.
bool renewErrorRetry(const PlatformError &e, const char *procedureText)
{
    return ProcedureErrorBox(e, utf8(procedureText));
}

// `procedureText` names the caller in the error box when it is not the family's own update function.
template <class T>
bool renew(const Family<T> &family, int16_t renewOpeCode, const QString &key, const char *procedureText = nullptr)
{
    const StepError onError = [&](const PlatformError &e) {
        return renewErrorRetry(e, procedureText ? procedureText : family.procedureText);
    };
    switch (renewOpeCode) {
    case 0: {
        if (!family.resets)
            return true;
        auto item = family.items.find(key);
        if (!item)
            return false;
        // A separate record with free fields is used, so the family's buffer keeps its contents.
        // The key "160" is split into "1" and "60" to give the item its own kind and code back; a
        // field without a reset text is converted from an empty text.
        LabelPrtRecord reset;
        reset.setPaperKubun(key.left(1));
        reset.setItemCode(key.mid(1, 2));
        for (const auto &f : T::fields())
            if (f.resetText)
                reset.setField(f.slot, utf8(f.resetText));
        return recordToItem(*item, reset, Conversion::Record, onError);
    }
    case 1: {
        // The key argument plays no part here: the buffer names its item, "1" and "60" giving
        // "160". A missing item counts as success and nothing is added, unlike operations 0 and 2,
        // which return false.
        auto item = family.items.find(family.buffer.PaperKubun() + family.buffer.ItemCode());
        return item ? recordToItem(*item, family.buffer, Conversion::Record, onError) : true;
    }
    case 2: {
        auto item = family.items.find(key);
        return item ? itemToRecord(*item, family.buffer, onError) : false;
    }
    default:
        return true;
    }
}

// Operation 1 clones the loaded items into the working collection, 0 empties it.
template <class T>
void copyToWorking(const Family<T> &family, int16_t operation)
{
    if (operation == 0) {
        family.working.Clear();
    } else if (operation == 1) {
        // The key is rebuilt from the item's own numbers, kind 1 and code 5 giving "105". Each
        // item is copied into a new object, so a change to the working one does not reach the
        // loaded one.
        for (const auto &[key, item] : family.items)
            family.working.Add(QString::number(item->PaperKubun) + platform::Digits2(item->ItemCode),
                               std::make_shared<T>(*item));
    }
}

template <class T>
void add(const Family<T> &family)
{
    auto item = std::make_shared<T>();
    // With no error handler a failed conversion raises out of this function, so the result needs
    // no check and the item reaches the collection only when all its fields have converted.
    recordToItem(*item, family.buffer, Conversion::Builder, {});
    family.items.Add(family.buffer.PaperKubun() + family.buffer.ItemCode(), item);
}

// The builder's texts for every value field of the family.
template <class T>
void fillDefaults(LabelPrtRecord &buffer)
{
    // All value places are blanked first because a place the family does not describe would
    // otherwise keep an older text. Places 0 and 1 are left to the caller, which sets the kind and
    // the code itself.
    for (int slot = 2; slot < buffer.size(); ++slot)
        buffer.setField(slot, {});
    for (const auto &f : T::fields())
        if (f.slot >= 2)
            buffer.setField(f.slot, utf8(f.defaultText));
}

template <class T>
void addDefaults(const Family<T> &family, const std::function<std::vector<int>(int kind)> &codes)
{
    // The values are filled in once, since adding an item only reads the buffer; the loops change
    // just the kind and the code. Afterwards the buffer still holds the last item added, of kind
    // 2.
    fillDefaults<T>(family.buffer);
    for (int kind = 1; kind <= 2; ++kind) {
        family.buffer.setPaperKubun(QString::number(kind));
        for (int code : codes(kind)) {
            family.buffer.setItemCode(platform::Digits2(code));
            add(family);
        }
    }
}

// The string items of a kind; the label-set comments exist on labels only.
std::vector<int> stringCodes(int kind)
{
    // This makes 23 string items for kind 2 and 14 for kind 1, the difference being the nine codes
    // 30 to 38.
    return kind == 2 ? LabelPrtCodeRuns({{1, 7}, {21, 24}, {30, 38}, {40, 41}, {50, 50}})
                     : LabelPrtCodeRuns({{1, 7}, {21, 24}, {40, 41}, {50, 50}});
}

// Calls `use` with the family of an item code; false when the code has none.
template <class Use>
bool withFamily(LabelPrtFamily family, Use &&use)
{
    // `use` is compiled once for each item type, so it has to be a generic callable. It is not
    // called for the version record or an unknown code, and a caller that ignores the result then
    // keeps whatever it set its answer to beforehand.
    switch (family) {
    case LabelPrtFamily::Paper: use(paperFamily()); return true;
    case LabelPrtFamily::String: use(stringFamily()); return true;
    case LabelPrtFamily::Line: use(lineFamily()); return true;
    case LabelPrtFamily::Circle: use(circleFamily()); return true;
    case LabelPrtFamily::Picture: use(pictureFamily()); return true;
    default: return false;
    }
}

// The loaded item, or the designer's copy of it, under an LP_Key3.
std::shared_ptr<LclsLabelPrtini_Item> findItem(const QString &key3, bool working)
{
    std::shared_ptr<LclsLabelPrtini_Item> found;
    // In "260" the characters "60" choose the family, and the whole key is then looked up in that
    // family's collection. The result shares ownership with the collection, so it stays valid even
    // if the item is removed there.
    withFamily(LabelPrtFamily_Of(QStringView(key3).mid(1, 2)),
               [&](const auto &family) { found = (working ? family.working : family.items).find(key3); });
    return found;
}

} // namespace

void LSubPrt_Init()
{
    CurrentPaperKubun.clear();
    colLabelPrtPaper.Clear();
    colLabelPrtString.Clear();
    colLabelPrtLine.Clear();
    colLabelPrtCircle.Clear();
    colLabelPrtPicture.Clear();
    colLabelPrtRenew.Clear();
    colLabelPrtPrintOrder.Clear();
    PrintOrderMax = {0, 0, 0};
    colLabelPrtPaperLN.Clear();
    colLabelPrtStringLN.Clear();
    colLabelPrtLineLN.Clear();
    colLabelPrtCircleLN.Clear();
    colLabelPrtPictureLN.Clear();
    colLabelPrtPrintOrderLN.Clear();
    PrintOrderMaxLN = {0, 0, 0};
    // The fixed-width fields end up as blanks of their width and not as empty texts, the same
    // state the constructor gives them.
    for (LabelPrtRecord *buffer : {&LabelPrtRecPaper, &LabelPrtRecString, &LabelPrtRecLine, &LabelPrtRecCircle,
                                   &LabelPrtRecPicture, &LabelPrtRecVersion})
        for (int slot = 0; slot < buffer->size(); ++slot)
            buffer->setField(slot, {});
}

void LSubPrt_Default_Set()
{
    // The single paper code 0 gives the keys "100" and "200". With the strings, eight lines, four
    // circles and four pictures this comes to 31 items for kind 1 and 40 for kind 2.
    addDefaults(paperFamily(), [](int) { return std::vector<int>{0}; });
    addDefaults(stringFamily(), stringCodes);
    addDefaults(lineFamily(), [](int) { return LabelPrtCodeRuns({{60, 67}}); });
    addDefaults(circleFamily(), [](int) { return LabelPrtCodeRuns({{70, 73}}); });
    addDefaults(pictureFamily(), [](int) { return LabelPrtCodeRuns({{90, 93}}); });
}

void LabelPrtini_Paper_Add() { add(paperFamily()); }
void LabelPrtini_String_Add() { add(stringFamily()); }
void LabelPrtini_Line_Add() { add(lineFamily()); }
void LabelPrtini_Circle_Add() { add(circleFamily()); }
void LabelPrtini_Picture_Add() { add(pictureFamily()); }

bool LabelPrtini_Paper_Renew(int16_t RenewOpeCode, const QString &key) { return renew(paperFamily(), RenewOpeCode, key); }
bool LabelPrtini_String_Renew(int16_t RenewOpeCode, const QString &key) { return renew(stringFamily(), RenewOpeCode, key); }
bool LabelPrtini_Line_Renew(int16_t RenewOpeCode, const QString &key) { return renew(lineFamily(), RenewOpeCode, key); }
bool LabelPrtini_Circle_Renew(int16_t RenewOpeCode, const QString &key) { return renew(circleFamily(), RenewOpeCode, key); }
bool LabelPrtini_Picture_Renew(int16_t RenewOpeCode, const QString &key) { return renew(pictureFamily(), RenewOpeCode, key); }

std::vector<int> LabelPrtCodeRuns(std::initializer_list<std::pair<int, int>> runs)
{
    std::vector<int> codes;
    for (auto [first, last] : runs) {
        const int step = first <= last ? 1 : -1;
        // The loop ends one step past the last code, so both ends are included: {50, 1} counts
        // down and stops at 0, and {50, 50} gives the one code 50.
        for (int c = first; c != last + step; c += step)
            codes.push_back(c);
    }
    return codes;
}

std::shared_ptr<LclsLabelPrtini_Item> LabelPrtItem_Find(const QString &key3) { return findItem(key3, false); }

std::shared_ptr<LclsLabelPrtini_Item> LabelPrtItemLN_Find(const QString &key3) { return findItem(key3, true); }

bool LabelPrtFamily_RecordConverts(LabelPrtFamily family, int *error)
{
    bool converts = true;
    withFamily(family, [&](const auto &f) {
        const auto item = f.items.find(f.buffer.PaperKubun() + f.buffer.ItemCode());
        // With no item to convert into, the answer stays true, in line with operation 1 of the
        // update function, which also accepts that case.
        if (!item)
            return;
        // The conversion goes into a copy, because it may stop halfway and the loaded item must
        // stay as it is. `error` is written only when a field fails; otherwise it keeps the value
        // the caller gave it.
        auto trial = *item;
        converts = recordToItem(trial, f.buffer, Conversion::Record, [&](const PlatformError &e) {
            if (error)
                *error = e.number();
            return false;
        });
    });
    return converts;
}

QString LabelPrtRecord_RefusedField(LabelPrtFamily family, const LabelPrtRecord &record, QString *why, bool bounds,
                                    int fieldCount)
{
    QString refused;
    withFamily(family, [&]<class T>(const Family<T> &) {
        for (const auto &f : T::fields()) {
            // The limit counts places from the start of the record, key fields included: a count
            // of 15 judges places 2 to 14, that is P0 to P12.
            if (f.slot < 2 || f.slot >= fieldCount)
                continue;
            const QString reason = LabelPrtFieldText_Refusal(f, record.field(f.slot), nullptr, bounds);
            if (!reason.isEmpty()) {
                refused = utf8(f.name);
                if (why)
                    *why = reason;
                // Leaves only the lambda, which is enough to keep the first refused field as the
                // answer.
                return;
            }
        }
    });
    return refused;
}

int LabelPrtFamily_ValueCount(LabelPrtFamily family)
{
    // The buffer carries three fields while a line of the file has a fourth, empty value, so the
    // count is 3 + 1 = 4.
    if (family == LabelPrtFamily::Version)
        return LabelPrtRecVersion.size() + 1;
    // The empty callable makes this a plain question of whether the code belongs to an item
    // family.
    return withFamily(family, [](const auto &) {}) ? LabelPrtRecord::FieldCount : 0;
}

bool LabelPrtRecord_HoldsItsValues(LabelPrtFamily family, const QString &version, qsizetype values)
{
    // For an item family the layout is 16: version 2.1.4 or later needs exactly 16 values, 2.0.3
    // or later takes 15 or 16, and anything below takes up to 16. Versions are compared as text,
    // character by character, and an empty one sorts below them all.
    const qsizetype layout = LabelPrtFamily_ValueCount(family);
    if (family == LabelPrtFamily::Version || version >= QLatin1String("2.1.4"))
        return values == layout;
    if (version >= QLatin1String("2.0.3"))
        return values == layout || values == layout - 1;
    return values <= layout;
}

int LabelPrtRecord_UnusedValueAt(LabelPrtFamily family, const QStringList &values)
{
    // The size is the larger of the line's length and the record's, so marking the family's fields
    // stays in range for a short line and the search below stays in range for a long one. Values
    // past the sixteenth are never marked and so count as unused.
    std::vector<bool> used(std::size_t(std::max<qsizetype>(values.size(), LabelPrtRecord::FieldCount)), false);
    used[0] = used[1] = true;
    if (family == LabelPrtFamily::Version) {
        for (int slot = 0; slot < LabelPrtRecVersion.size(); ++slot)
            used[std::size_t(slot)] = true;
    } else if (!withFamily(family, [&]<class T>(const Family<T> &) {
                   for (const auto &f : T::fields())
                       used[std::size_t(f.slot)] = true;
               })) {
        return -1;
    }
    for (qsizetype slot = 0; slot < values.size(); ++slot)
        if (!used[std::size_t(slot)] && !platform::Trim(values[slot]).isEmpty())
            return int(slot);
    return -1;
}

void LabelPrtRecord_Cut(LabelPrtFamily family, const QStringList &values, LabelPrtRecord &record, bool printOrder)
{
    // Asking the list for a place beyond its end yields an empty text, so a short line needs no
    // length check.
    const auto trimmed = [&](int slot) { return platform::Trim(values.value(slot)); };
    if (family == LabelPrtFamily::Version) {
        for (int slot = 0; slot < record.size(); ++slot)
            record.setField(slot, trimmed(slot));
        return;
    }
    withFamily(family, [&]<class T>(const Family<T> &) {
        // Only the places the family describes are written; any other place of `record` keeps what
        // it held.
        for (const auto &f : T::fields()) {
            if (!printOrder && QLatin1String(f.name) == QLatin1String("PrintOrder"))
                record.setField(f.slot, {});
            else
                record.setField(f.slot, LabelPrtField_AsItStands(f) ? values.value(f.slot) : trimmed(f.slot));
        }
    });
}

QString LabelPrtRecord_UnconvertedField(LabelPrtFamily family, const LabelPrtRecord &record, bool wholeValues)
{
    // This pass looks at the value fields alone and runs to its end before any conversion, so a
    // refusal in a late field is reported ahead of a conversion error in an earlier one. The trial
    // below also covers the key fields.
    if (wholeValues) {
        const QString refused = LabelPrtRecord_RefusedField(family, record, nullptr, false);
        if (!refused.isEmpty())
            return refused;
    }
    QString unconverted;
    withFamily(family, [&]<class T>(const Family<T> &) {
        // A scratch item that is thrown away; only whether each field raises matters. The errors
        // are caught right here, so no error box can appear.
        T trial;
        for (const auto &f : T::fields()) {
            try {
                takeField(trial, f, record.field(f.slot), Conversion::Record);
            } catch (const PlatformError &) {
                unconverted = utf8(f.name);
                return;
            }
        }
    });
    return unconverted;
}

std::shared_ptr<LclsLabelPrtini_Item> LabelPrtRecord_Item(LabelPrtFamily family, const LabelPrtRecord &record)
{
    std::shared_ptr<LclsLabelPrtini_Item> made;
    withFamily(family, [&]<class T>(const Family<T> &) {
        auto item = std::make_shared<T>();
        // The handler that always gives up turns a conversion error into a null result; with no
        // handler the error would go to the caller. A partly filled item is dropped.
        if (recordToItem(*item, record, Conversion::Record, [](const PlatformError &) { return false; }))
            made = item;
    });
    return made;
}

LabelPrtFamilyRecord LabelPrtFamily_Record(LabelPrtFamily family)
{
    switch (family) {
    // The pointers lead to the shared buffers themselves, so what a caller writes through them is
    // what the family's update function reads next.
    case LabelPrtFamily::Version: return {&LabelPrtRecVersion, nullptr};
    case LabelPrtFamily::Paper: return {&LabelPrtRecPaper, LabelPrtini_Paper_Renew};
    case LabelPrtFamily::String: return {&LabelPrtRecString, LabelPrtini_String_Renew};
    case LabelPrtFamily::Line: return {&LabelPrtRecLine, LabelPrtini_Line_Renew};
    case LabelPrtFamily::Circle: return {&LabelPrtRecCircle, LabelPrtini_Circle_Renew};
    case LabelPrtFamily::Picture: return {&LabelPrtRecPicture, LabelPrtini_Picture_Renew};
    default: return {nullptr, nullptr};
    }
}

bool LabelPrtini_ItemToRecord(const QString &key3, const char *procedureText)
{
    bool result = false;
    // Operation 2 fills the family's shared buffer from the item. The result stays false when the
    // key's code belongs to no family, just as when no item has that key.
    withFamily(LabelPrtFamily_Of(QStringView(key3).mid(1, 2)),
               [&](const auto &family) { result = renew(family, 2, key3, procedureText); });
    return result;
}

void LabelPrtRecPaper_SizeGap_Convert()
{
    LabelPrtRecord &paper = LabelPrtRecPaper;
    // The new sizes go into locals first, because all four old values are needed together and the
    // record must stay untouched when the conversion reports false.
    QString width, height, widthGap, heightGap;
    if (PaperSizeGap_Convert(paper.P(2), paper.P(3), paper.P(4), paper.P(5), width, height, widthGap, heightGap)) {
        paper.setP(2, width);
        paper.setP(3, height);
        paper.setP(4, widthGap);
        paper.setP(5, heightGap);
    }
}

LabelPrtItemsSnapshot::LabelPrtItemsSnapshot()
{
    auto take = [this](const auto &family) {
        for (const auto &[key, item] : family.items)
            restorers_.push_back([item = item, copy = *item] { *item = copy; });
    };
    take(paperFamily());
    take(stringFamily());
    take(lineFamily());
    take(circleFamily());
    take(pictureFamily());
}

void LabelPrtItemsSnapshot::restore() const
{
    for (const auto &restore : restorers_)
        restore();
}

void LabelPrtini_Paper_Copy(int16_t operation) { copyToWorking(paperFamily(), operation); }
void LabelPrtini_String_Copy(int16_t operation) { copyToWorking(stringFamily(), operation); }
void LabelPrtini_Line_Copy(int16_t operation) { copyToWorking(lineFamily(), operation); }
void LabelPrtini_Circle_Copy(int16_t operation) { copyToWorking(circleFamily(), operation); }
void LabelPrtini_Picture_Copy(int16_t operation) { copyToWorking(pictureFamily(), operation); }

void LclsLabelPrtiniRenew_Add(const QString &key, const QString &lastValue, const QString &defaultValue)
{
    // Only the collection's key is trimmed; the record itself is given the key as it came.
    colLabelPrtRenew.Add(platform::Trim(key), LclsLabelPrtini_Renew{key, lastValue, defaultValue});
}

// A change-record field code is 3 plus the field's P index, i.e. its record place minus 1.
QString LabelPrtRenewField_Name(const QString &key)
{
    // In "10003" the kind is "1", the item code "00" and the field code "03", so the slot is 3 - 1
    // = 2, which is P0. A key without a field code gives -1 and matches nothing.
    const int slot = static_cast<int>(platform::Val(key.mid(3, 2))) - 1;
    QString name;
    withFamily(LabelPrtFamily_Of(key.mid(1, 2)), [&]<class T>(const Family<T> &) {
        for (const auto &f : T::fields())
            if (f.slot == slot && f.slot >= 2 && f.renewable)
                name = utf8(f.name);
    });
    return name;
}

QString LabelPrtRenewKey_Get(const QString &key3, const QString &fieldName)
{
    QString key;
    withFamily(LabelPrtFamily_Of(key3.mid(1, 2)), [&]<class T>(const Family<T> &) {
        // The reverse of LabelPrtRenewField_Name, with the same condition on the fields so that
        // both accept the same set: slot 2 of item "100" gives "100" + "03" = "10003". The name
        // has to match exactly, including case.
        for (const auto &f : T::fields())
            if (fieldName == QLatin1String(f.name) && f.slot >= 2 && f.renewable)
                key = key3 + platform::Digits2(f.slot + 1);
    });
    return key;
}

} // namespace soltena
