// The designer commit: the working copies of the designed kind folded into the loaded format and
// its change records, in two phases. Phase 1 walks the records and drops those whose field is back
// at the value it had when the format was read or saved, putting that value back into the loaded
// item; phase 2 walks every field of the kind and records and copies each one the designer changed.
#include "designer/LPSet_LN_Renew.h"

#include "common/LSub_Bas.h"
#include "designer/FrmLPSet_LN.h"
#include "designer/LPSet_LN.h"
#include "designer/LPSet_LN_Fatal.h"
#include "formats/LSubPrt.h"
#include "platform/system/runtime.h"

#include <memory>
#include <utility>
#include <vector>

namespace soltena {

using platform::CStr;
using platform::Val;

namespace {

const QString &procedureText()
{
    static const QString text =
        QStringLiteral("  ( ここは 印刷フォーマット更新クラスオブジェクトの作成関数(LclsLabelPrtini_LN_Obj_Renew)内です。) ");
    return text;
}

// One step of the commit; a missing key passes it over.
void step(const std::function<void()> &body) { LNStep(body, procedureText(), LNFatalUnload::MainWindows); }

// Phase 2's rule for one field: when the designer's value differs from the loaded one, the
// field's record gets the new text (a new record keeps the loaded text as the earlier value)
// and the loaded field takes the designer's value.
void fold(const QString &key, bool differs, const QString &newText, const QString &loadedText,
          const std::function<void()> &assign)
{
    if (!differs)
        return;
    if (auto record = colLabelPrtRenew.find(platform::Trim(key)))
        record->LabelPrtini_LastValue = newText;
    else
        LclsLabelPrtiniRenew_Add(key, newText, loadedText);
    assign();
}

// ---- Paper: its values come from the paper tab's boxes. ----

enum class PaperKind { Length, Count, Unit };

struct PaperField {
    const char *code;
    PaperKind kind;
    float LclsLabelPrtini_Paper::*length;
    int16_t LclsLabelPrtini_Paper::*number;
    QString LNPaperTexts::*box;
};

const PaperField paperFields[] = {
    {"03", PaperKind::Length, &LclsLabelPrtini_Paper::Left, nullptr, &LNPaperTexts::Left},
    {"04", PaperKind::Length, &LclsLabelPrtini_Paper::Top, nullptr, &LNPaperTexts::Top},
    {"05", PaperKind::Length, &LclsLabelPrtini_Paper::Width, nullptr, &LNPaperTexts::Width},
    {"06", PaperKind::Length, &LclsLabelPrtini_Paper::Height, nullptr, &LNPaperTexts::Height},
    {"07", PaperKind::Length, &LclsLabelPrtini_Paper::WidthGap, nullptr, &LNPaperTexts::WidthGap},
    {"08", PaperKind::Length, &LclsLabelPrtini_Paper::HeightGap, nullptr, &LNPaperTexts::HeightGap},
    {"09", PaperKind::Count, nullptr, &LclsLabelPrtini_Paper::YokoSu, &LNPaperTexts::YokoSu},
    {"10", PaperKind::Count, nullptr, &LclsLabelPrtini_Paper::TateSu, &LNPaperTexts::TateSu},
    {"11", PaperKind::Unit, nullptr, &LclsLabelPrtini_Paper::DisplayUnit, &LNPaperTexts::DisplayUnit},
};

struct Run {
    QString kind;           // CurrentPaperKubun
    const LNPaperTexts &paper;
    QString U;              // the display unit chosen, as text
    int16_t unit = 0;       // its leading number

    // The designer's text of a paper field. A length box that still shows the working paper's
    // value stands for that value, so a length shown in a unit that cuts it short is not recorded
    // as a change the user never made.
    QString paperText(const PaperField &f) const
    {
        const QString box = paper.*f.box;
        switch (f.kind) {
        case PaperKind::Length: {
            if (auto working = colLabelPrtPaperLN.find(kind + QStringLiteral("00")))
                return CStr(UnitText_To_Twip(box, (*working).*f.length, unit));
            return Unit_To_Twip(static_cast<float>(Val(box)), unit);
        }
        case PaperKind::Count: return platform::Trim(box);
        case PaperKind::Unit: break;
        }
        return U;
    }

    void paperPhase1(const LclsLabelPrtini_Renew &record, const QString &fieldCode, bool &remove) const
    {
        for (const PaperField &f : paperFields) {
            if (fieldCode != QLatin1String(f.code))
                continue;
            const QString T = paperText(f);
            const bool back = f.kind == PaperKind::Length ? Val(record.LabelPrtini_DefaultValue) == Val(T)
                                                           : record.LabelPrtini_DefaultValue == T;
            if (!back)
                return;
            auto loaded = colLabelPrtPaper.Item(kind + QStringLiteral("00"));
            if (f.kind == PaperKind::Length)
                (*loaded).*f.length = LabelPrtText_Single(record.LabelPrtini_DefaultValue);
            else
                (*loaded).*f.number = LabelPrtText_Int16(record.LabelPrtini_DefaultValue);
            remove = true;
        }
    }

    void paperPhase2() const
    {
        const QString key3 = kind + QStringLiteral("00");
        for (const PaperField &f : paperFields) {
            step([&] {
                colLabelPrtPaperLN.Item(key3);
                auto loaded = colLabelPrtPaper.Item(key3);
                const QString T = paperText(f);
                const QString key = key3 + QLatin1String(f.code);
                if (f.kind == PaperKind::Length) {
                    const QString loadedText = CStr((*loaded).*f.length);
                    fold(key, loadedText != T, T, loadedText,
                         [&] { (*loaded).*f.length = LabelPrtText_Single(T); });
                } else {
                    const double value = Val(f.kind == PaperKind::Count ? paper.*f.box : U);
                    const int16_t current = (*loaded).*f.number;
                    fold(key, current != value, T, QString::number(current),
                         [&] { (*loaded).*f.number = platform::CInt(value); });
                }
            });
        }
    }
};

// ---- The item families: their values come from the working copies. ----

enum class FieldKind { Number, Truth, Colour, Text };

template <class T>
FieldKind kindOf(const LabelPrtField<T> &f)
{
    return std::visit(
        [&](auto member) {
            using V = std::remove_cvref_t<decltype(std::declval<T>().*member)>;
            if constexpr (std::is_same_v<V, bool>)
                return FieldKind::Truth;
            else if constexpr (std::is_same_v<V, QString>)
                return f.form == LabelPrtTextForm::Colour ? FieldKind::Colour : FieldKind::Text;
            else
                return FieldKind::Number;
        },
        f.member);
}

// The text a record holds for a member's value: numbers in plain decimal, truth values as -1
// and 0 (read back through their leading number), an empty colour as one blank, a text as it is.
template <class T>
QString recordText(const T &item, const LabelPrtField<T> &f)
{
    return std::visit(
        [&](auto member) -> QString {
            const auto &value = item.*member;
            using V = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<V, bool>)
                return LNRenewTruthText(value);
            else if constexpr (std::is_same_v<V, float>)
                return CStr(value);
            else if constexpr (std::is_same_v<V, QString>)
                return f.form == LabelPrtTextForm::Colour && value.isEmpty() ? QStringLiteral(" ") : value;
            else
                return QString::number(value);
        },
        f.member);
}

// The member as phase 1 compares it: a colour or a text unchanged, any other value as its record text.
template <class T>
QString memberText(const T &item, const LabelPrtField<T> &f)
{
    const FieldKind k = kindOf(f);
    if (k == FieldKind::Colour || k == FieldKind::Text)
        return item.*std::get<QString T::*>(f.member);
    return recordText(item, f);
}

// The loaded member set back from a record's earlier value.
template <class T>
void restore(T &item, const LabelPrtField<T> &f, const QString &text)
{
    std::visit(
        [&](auto member) {
            auto &value = item.*member;
            using V = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<V, bool>)
                value = Val(text) != 0;
            else if constexpr (std::is_same_v<V, int16_t>)
                value = LabelPrtText_Int16(text);
            else if constexpr (std::is_same_v<V, int32_t>)
                value = LabelPrtText_Int32(text);
            else if constexpr (std::is_same_v<V, float>)
                value = LabelPrtText_Single(text);
            else
                value = text;
        },
        f.member);
}

template <class T>
bool sameMember(const T &a, const T &b, const LabelPrtField<T> &f)
{
    return std::visit([&](auto member) { return a.*member == b.*member; }, f.member);
}

template <class T>
void copyMember(T &to, const T &from, const LabelPrtField<T> &f)
{
    std::visit([&](auto member) { to.*member = from.*member; }, f.member);
}

// A field that has a change-record code, found by that code ("03" to "16").
template <class T>
const LabelPrtField<T> *fieldOfCode(const QString &code)
{
    for (const auto &f : T::fields())
        if (f.slot >= 2 && f.renewable && platform::Digits2(f.slot + 1) == code)
            return &f;
    return nullptr;
}

template <class T>
struct ItemFamily {
    platform::Collection<T> &loaded;
    platform::Collection<T> &working;
    std::vector<int> codes;

    void phase1(const QString &kind, const LclsLabelPrtini_Renew &record, bool &remove) const
    {
        const auto *f = fieldOfCode<T>(record.LabelPrtini_Key.mid(3, 2));
        if (!f)
            return;
        const QString key3 = kind + record.LabelPrtini_Key.mid(1, 2);
        auto W = working.Item(key3);
        if (memberText(*W, *f) != record.LabelPrtini_DefaultValue)
            return;
        restore(*loaded.Item(key3), *f, record.LabelPrtini_DefaultValue);
        remove = true;
    }

    void phase2(const QString &kind) const
    {
        for (int code : codes) {
            const QString key3 = kind + platform::Digits2(code);
            for (const auto &f : T::fields()) {
                if (f.slot < 2 || !f.renewable)
                    continue;
                step([&] {
                    auto W = working.Item(key3);
                    auto L = loaded.Item(key3);
                    const bool text = kindOf(f) == FieldKind::Text;
                    fold(key3 + platform::Digits2(f.slot + 1), !sameMember(*W, *L, f),
                         text ? memberText(*W, f) : recordText(*W, f), text ? memberText(*L, f) : recordText(*L, f),
                         [&] { copyMember(*L, *W, f); });
                });
            }
        }
    }
};

std::vector<int> stringCodes(const QString &kind)
{
    return kind == QLatin1String("1") ? LabelPrtCodeRuns({{1, 7}, {21, 24}, {40, 41}, {50, 50}})
                                      : LabelPrtCodeRuns({{1, 7}, {21, 24}, {30, 38}, {40, 41}, {50, 50}});
}

} // namespace

QString LNRenewTruthText(bool value) { return value ? QStringLiteral("-1") : QStringLiteral("0"); }

bool LclsLabelPrtini_LN_Obj_Renew(const LNPaperTexts &paper)
{
    Run run{CurrentPaperKubun, paper, {}, 0};
    step([&] {
        run.U = paper.DisplayUnit;
        run.unit = platform::CInt(Val(run.U));
    });

    const ItemFamily<LclsLabelPrtini_String> strings{colLabelPrtString, colLabelPrtStringLN, stringCodes(run.kind)};
    const ItemFamily<LclsLabelPrtini_Line> lines{colLabelPrtLine, colLabelPrtLineLN, LabelPrtCodeRuns({{60, 67}})};
    const ItemFamily<LclsLabelPrtini_Circle> circles{colLabelPrtCircle, colLabelPrtCircleLN,
                                                     LabelPrtCodeRuns({{70, 73}})};
    const ItemFamily<LclsLabelPrtini_Picture> pictures{colLabelPrtPicture, colLabelPrtPictureLN,
                                                       LabelPrtCodeRuns({{90, 93}})};

    // Phase 1 walks the records as they were at its start, so removing one disturbs nothing.
    std::vector<std::pair<QString, std::shared_ptr<LclsLabelPrtini_Renew>>> records(colLabelPrtRenew.begin(),
                                                                                    colLabelPrtRenew.end());
    for (const auto &[collectionKey, record] : records) {
        bool remove = false;
        step([&] {
            remove = false;
            const QString &key = record->LabelPrtini_Key;
            if (key.left(1) != run.kind)
                return;
            const QString fieldCode = key.mid(3, 2);
            switch (LabelPrtFamily_Of(key.mid(1, 2))) {
            case LabelPrtFamily::Paper: run.paperPhase1(*record, fieldCode, remove); break;
            case LabelPrtFamily::String: strings.phase1(run.kind, *record, remove); break;
            case LabelPrtFamily::Line: lines.phase1(run.kind, *record, remove); break;
            case LabelPrtFamily::Circle: circles.phase1(run.kind, *record, remove); break;
            case LabelPrtFamily::Picture: pictures.phase1(run.kind, *record, remove); break;
            default: break;
            }
        });
        if (remove)
            step([&] { colLabelPrtRenew.Remove(collectionKey); });
    }

    run.paperPhase2();
    strings.phase2(run.kind);
    lines.phase2(run.kind);
    circles.phase2(run.kind);
    pictures.phase2(run.kind);
    return true;
}

bool LclsLabelPrtini_LN_Obj_Renew()
{
    if (!frmLPSet_LN)
        return true;
    const FrmLPSet_LN &f = *frmLPSet_LN;
    return LclsLabelPrtini_LN_Obj_Renew(LNPaperTexts{
        f.txtLPS_LN_Left.text(), f.txtLPS_LN_Top.text(), f.txtLPS_LN_Width.text(), f.txtLPS_LN_Height.text(),
        f.txtLPS_LN_WidthGap.text(), f.txtLPS_LN_HeightGap.text(), f.txtLPS_LN_YokoSu.text(),
        f.txtLPS_LN_TateSu.text(), f.optLPS_LN_DisplayUnit_Get()});
}

} // namespace soltena
