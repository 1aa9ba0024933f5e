/*
 * Decides whether the texts of a print format can be kept by a store, and turns them into the form
 * the store holds. An item's text is first put into its written form, then judged by the store's
 * own rules, and the first reason for refusal travels back with the field name and item key to
 * become one message box. Loading and storing run this over all the loaded items and then check
 * the bounds as well. Text typed in the designer takes a separate path that applies the rules of
 * both stores at once, because the same format may go to either.
 */
#include "formats/LabelPrtTexts.h"

#include "common/LSubMsg.h"
#include "datastore/LabelMdbSchema.h"
#include "platform/files/codepage.h"
#include "platform/ui/msgbox.h"

namespace soltena {

namespace {

// The Unicode control category takes in tab, carriage return, line feed and DEL, but not the
// ordinary or full-width blank.
bool isControl(QChar c) { return c.category() == QChar::Other_Control; }

QString unheldReason(char32_t c)
{
    return platform::unheldCharacterNamed(c) + QStringLiteral("は、シフトJIS（CP932）で表せない文字です");
}

QString widthReason(int width) { return QStringLiteral("%1バイトを超えています").arg(width); }

template <class T>
LabelPrtTextRefused textRefused(const T &item, LabelPrtStore store)
{
    for (const LabelPrtField<T> &f : T::fields()) {
        // get_if gives null for a member that is not a QString, so numbers and flags are passed
        // over here and left to the bounds check.
        const auto *text = std::get_if<QString T::*>(&f.member);
        if (!text || f.slot < 2)
            continue;
        // The text is judged as it would be written, not as the item has it: an empty prefix is
        // judged as one blank, and a 〜 as the ～ it becomes, which avoids refusing a character that
        // conversion makes storable.
        if (QString reason = LabelPrtText_Refusal(store, f.slot, LabelPrtText_Written(f.form, item.*(*text)));
            !reason.isEmpty())
            return {f.name, reason};
    }
    return {};
}

template <class Item>
LabelPrtItemsTextRefused firstOf(const platform::Collection<Item> &items, LabelPrtFamily family, LabelPrtStore store)
{
    // A null field is the sign that the store holds the whole item; the reason is only meaningful
    // when the field is set.
    for (const auto &[key, item] : items)
        if (LabelPrtTextRefused r = LabelPrtItem_TextRefused(*item, family, store); r.field)
            return {key, r.field, r.reason};
    return {};
}

// Where a field of a family is stored and in which form; slot -1 for no such field.
struct FieldPlace {
    // The default of -1 matches no column, so an unknown field name ends up with a row width of 0
    // and no width check.
    int slot = -1;
    LabelPrtTextForm form = LabelPrtTextForm::Plain;
};

template <class T>
FieldPlace placeIn(const char *name)
{
    // Names are compared by content, since the caller's literal need not be the same pointer as
    // the one in the field description.
    for (const LabelPrtField<T> &f : T::fields())
        if (qstrcmp(f.name, name) == 0)
            return {f.slot, f.form};
    return {};
}

FieldPlace placeOf(LabelPrtFamily family, const char *name)
{
    switch (family) {
    case LabelPrtFamily::Paper: return placeIn<LclsLabelPrtini_Paper>(name);
    case LabelPrtFamily::String: return placeIn<LclsLabelPrtini_String>(name);
    case LabelPrtFamily::Line: return placeIn<LclsLabelPrtini_Line>(name);
    case LabelPrtFamily::Circle: return placeIn<LclsLabelPrtini_Circle>(name);
    case LabelPrtFamily::Picture: return placeIn<LclsLabelPrtini_Picture>(name);
    default: return {};
    }
}

} // namespace

QString LabelPrtText_Held(LabelPrtTextForm form, const QString &text)
{
    // Only a text of exactly one blank counts as no order; two blanks go on to the conversion like
    // other text.
    if (form == LabelPrtTextForm::OrderText && text == QLatin1String(" "))
        return {};
    return platform::cp932Form(text);
}

QString LabelPrtText_Written(LabelPrtTextForm form, const QString &text)
{
    // Starting from the held text makes writing repeatable. An empty order is written as " ", is
    // held as "" when read, and is written as " " again. An empty prefix becomes " " and stays so,
    // while an empty plain text remains empty.
    const QString held = LabelPrtText_Held(form, text);
    const bool blankWhenEmpty = form == LabelPrtTextForm::BlankWhenEmpty || form == LabelPrtTextForm::OrderText;
    return blankWhenEmpty && held.isEmpty() ? QStringLiteral(" ") : held;
}

int LabelPrtText_RowWidth(int slot)
{
    // The table definition is built on the first call and kept, because this runs for each text
    // field of each item checked against the rows.
    static const platform::TableDef def = TblLabelPrt_Definition(QString());
    // Column numbers trail slots by two: slot 2 is ParaField0 and slot 5 is ParaField3. Lower
    // slots are turned into 0 by the return below.
    const platform::FieldDef *column = def.field(QStringLiteral("ParaField%1").arg(slot - 2));
    return slot >= 2 && column ? column->size : 0;
}

QString LabelPrtText_Refusal(LabelPrtStore store, int slot, const QString &text)
{
    // This comes first for both stores, so the byte length further down is only taken of text that
    // CP932 can express.
    if (const std::optional<char32_t> unheld = platform::cp932FirstUnheld(text))
        return unheldReason(*unheld);
    // The file branch returns before the width test: a line of the file puts no limit on length
    // here, while rows are not tested for "^" or control characters.
    if (store == LabelPrtStore::File) {
        // The file cuts its lines at line ends and its records at "^".
        if (text.contains(u'^'))
            return QStringLiteral("半角の「^」を含んでいます");
        for (const QChar c : text)
            if (isControl(c))
                return QStringLiteral("改行やタブなどの制御文字 %1 を含んでいます").arg(platform::characterNamed(c.unicode()));
        return {};
    }
    const int width = LabelPrtText_RowWidth(slot);
    // Width is counted in CP932 bytes, not characters. With a width of 20, ten full-width
    // characters fit exactly and one more half-width character is refused; a width of 0 means no
    // limit.
    if (width > 0 && platform::cp932Length(text) > width)
        return widthReason(width);
    return {};
}

LabelPrtTextRefused LabelPrtItem_TextRefused(const LclsLabelPrtini_Item &item, LabelPrtFamily family, LabelPrtStore store)
{
    const auto as = [&]<class T>() -> LabelPrtTextRefused {
        const auto *typed = dynamic_cast<const T *>(&item);
        // A family that does not match the item's class yields an empty result, which reads as
        // accepted.
        return typed ? textRefused(*typed, store) : LabelPrtTextRefused{};
    };
    switch (family) {
    case LabelPrtFamily::Paper: return as.operator()<LclsLabelPrtini_Paper>();
    case LabelPrtFamily::String: return as.operator()<LclsLabelPrtini_String>();
    case LabelPrtFamily::Line: return as.operator()<LclsLabelPrtini_Line>();
    case LabelPrtFamily::Circle: return as.operator()<LclsLabelPrtini_Circle>();
    case LabelPrtFamily::Picture: return as.operator()<LclsLabelPrtini_Picture>();
    default: return {};
    }
}

LabelPrtItemsTextRefused LabelPrtItems_TextRefused(const LabelPrtItemSet &items, LabelPrtStore store)
{
    const LabelPrtItemsTextRefused found[] = {
        firstOf(items.papers, LabelPrtFamily::Paper, store),
        firstOf(items.strings, LabelPrtFamily::String, store),
        firstOf(items.lines, LabelPrtFamily::Line, store),
        firstOf(items.circles, LabelPrtFamily::Circle, store),
        firstOf(items.pictures, LabelPrtFamily::Picture, store),
    };
    // Papers win over the other families because of the array order, even when several collections
    // hold a refused text.
    for (const LabelPrtItemsTextRefused &f : found)
        if (!f.key3.isEmpty())
            return f;
    return {};
}

bool LabelPrtStore_TextsHeld(LabelPrtStore store, const QString &source, const QString &owner)
{
    const LabelPrtItemsTextRefused found = LabelPrtItems_TextRefused(LabelPrtItems_Loaded(), store);
    if (found.key3.isEmpty())
        return true;
    MsgText = QStringLiteral("「") + source + QStringLiteral("」に保存する印刷フォーマットに、保存できない文字列があります。") +
              CrLf + QStringLiteral("    ") + owner + QStringLiteral("    項目= ") + found.key3 + QStringLiteral("  ") +
              QString::fromLatin1(found.field) + CrLf + QStringLiteral("    ") + found.reason + CrLf +
              QStringLiteral("したがって、保存しません。");
    platform::MsgBox(MsgText, platform::vbExclamation | platform::vbOKOnly, MsgTitleNormal);
    return false;
}

bool LabelPrtLoad_TextsHeld(LabelPrtStore store, const QString &source,
                            const std::function<QString(const QString &key3)> &where)
{
    // The same written form is judged on loading as on storing, so a format that passed the text
    // check when stored passes it again when read unchanged.
    const LabelPrtItemsTextRefused found = LabelPrtItems_TextRefused(LabelPrtItems_Loaded(), store);
    if (found.key3.isEmpty())
        return true;
    MsgText = QStringLiteral("「") + source + QStringLiteral("」に、扱えない文字列があります。") + CrLf +
              QStringLiteral("    ") + where(found.key3) + QStringLiteral("  ") + QString::fromLatin1(found.field) + CrLf +
              QStringLiteral("    ") + found.reason + CrLf + QStringLiteral("したがって、該当するフォーマットは使用できません。");
    platform::MsgBox(MsgText, platform::vbExclamation | platform::vbOKOnly, MsgTitleNormal);
    return false;
}

bool LabelPrtLoad_Accepted(LabelPrtStore store, const QString &source,
                           const std::function<QString(const QString &key3)> &where)
{
    // The texts first: a text the store cannot hold is named with its character (a control character
    // alone in a font name is also an empty name, which the bounds would refuse without saying why).
    return LabelPrtLoad_TextsHeld(store, source, where) && LabelPrtLoad_InBounds(source, where);
}

// The && stops at the first refusal, so the user sees one box even when both a text and a number
// are unacceptable.
bool LabelPrtStore_Accepted(LabelPrtStore store, const QString &source, const QString &owner)
{
    return LabelPrtStore_TextsHeld(store, source, owner) && LabelPrtStore_InBounds(source, owner);
}

bool LabelPrtText_TypedAccept(LabelPrtFamily family, const char *field, QString &text, const QString &what)
{
    const FieldPlace place = placeOf(family, field);
    // The caller's text is replaced before any test, so the converted form remains even when the
    // function then refuses it.
    text = LabelPrtText_Held(place.form, text);
    // The "^" and control character rules come from the file and the width from the rows; a typed
    // text has to meet them all.
    if (text.contains(u'^')) {
        NoticeBox(what + QStringLiteral("の中に半角の「^」を含めないで下さい"));
        return false;
    }
    for (const QChar c : text) {
        if (isControl(c)) {
            NoticeBox(what + QStringLiteral("の中に改行やタブなどの制御文字を含めないで下さい"));
            return false;
        }
    }
    if (!TypedCP932_Accept(text, what))
        return false;
    // The narrowest store of the two: a format is stored into the file and a patient's rows alike.
    const int width = LabelPrtText_RowWidth(place.slot);
    // Measured after the CP932 check, so each character has a byte length.
    if (width > 0 && platform::cp932Length(text) > width) {
        // A full-width character takes two bytes, so a width of 50 is announced as 25 full-width
        // or 50 half-width characters.
        NoticeBox(what + QStringLiteral("は、全角%1文字（半角%2文字）以内で入力して下さい").arg(width / 2).arg(width));
        return false;
    }
    return true;
}

} // namespace soltena
