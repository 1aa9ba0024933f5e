#include "designer/LPSet_LN_ItemRules.h"

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "designer/FrmLPSet_LN.h"
#include "designer/LPSet_LN.h"
#include "formats/LSubPrt.h"
#include "platform/system/runtime.h"
#include "platform/ui/ui.h"

namespace soltena {

bool LNConfirmed(FrmLPSet_LN &form, int16_t Flag, int16_t undoTab)
{
    if (Flag == 1) {
        if (undoTab != 0)
            form.cmdLPS_LN_Undo_Clear(undoTab);
        form.LPSet_LNStringLine_PreView_Display();
    }
    return true;
}

QString LNFieldName(const QString &tab, const QString &caption)
{
    return tab + QStringLiteral("タブの「") + caption + QStringLiteral("」");
}

int16_t LNDisplayUnit() { return colLabelPrtPaperLN.Item(CurrentPaperKubun + QStringLiteral("00"))->DisplayUnit; }

bool LNNumber_Accept(QString &text, const QString &name, LNRange range)
{
    text = platform::Trim(text);
    if (text.isEmpty()) {
        NoticeBox(name + QStringLiteral("を入力して下さい"));
        return false;
    }
    if (!platform::IsNumeric(text)) {
        NoticeBox(name + QStringLiteral("は、数値を入力して下さい"));
        return false;
    }
    const double value = platform::Val(text);
    if (range == LNRange::ZeroUp && value < 0) {
        NoticeBox(name + QStringLiteral("は、０以上の数値を入力して下さい"));
        return false;
    }
    if (range == LNRange::OneUp && value < 1) {
        NoticeBox(name + QStringLiteral("は、１以上の数値を入力して下さい"));
        return false;
    }
    return true;
}

bool LNFormatText_Accept(const QString &text, const QString &what)
{
    if (text.contains(u'^')) {
        NoticeBox(what + QStringLiteral("の中に半角の「^」を含めないで下さい"));
        return false;
    }
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            NoticeBox(what + QStringLiteral("の中に改行やタブなどの制御文字を含めないで下さい"));
            return false;
        }
    }
    return true;
}

void LNNumber_TooLarge(const QString &name) { NoticeBox(name + QStringLiteral("の数値が大きすぎます。")); }

bool LNLength_Read(const QString &text, float stored, const QString &name, float &twips)
{
    try {
        const float value = UnitText_To_Twip(text, stored, LNDisplayUnit());
        LNLength_Text(value); // the box must be able to show it
        twips = value;
        return true;
    } catch (const platform::PlatformError &e) {
        if (e.number() != platform::errOverflow)
            throw;
    }
    LNNumber_TooLarge(name);
    return false;
}

QString LNLength_Text(float twips) { return Twip_To_Unit(twips, LNDisplayUnit()).text(); }

bool LNLength_Check(QString &text, const QString &name, LNRange range, float &member, platform::TextBox &box,
                    float lowest, bool *unchanged)
{
    float twips = 0;
    if (!LNNumber_Accept(text, name, range) || !LNLength_Read(text, member, name, twips))
        return false;
    if (unchanged)
        *unchanged = twips == member && text == LNLength_Text(member);
    member = twips < lowest ? lowest : twips;
    box.setText(LNLength_Text(member));
    return true;
}

std::shared_ptr<LclsLabelPrtini_Renew> LNRenew_Find(const QString &key2, const char *code)
{
    return colLabelPrtRenew.find(CurrentPaperKubun + key2 + QLatin1String(code));
}

void LNDisplay::step(const std::function<void()> &body) const { LNStep(body, procedure, windows); }

void LNDisplay::initial(const char *code, const std::function<void(const QString &)> &show) const
{
    step([&] {
        if (auto record = LNRenew_Find(key2, code))
            show(record->LabelPrtini_DefaultValue);
    });
}

void LNDisplay::length(platform::TextBox &box, float twips) const
{
    step([&] { box.setText(LNLength_Text(twips)); });
}

void LNDisplay::option(platform::ControlArray<platform::OptionButton> &options, bool &flag, int index)
{
    flag = false;
    options(index).setValue(true);
    flag = true;
}

QString LNDisplay::optionCaption(platform::ControlArray<platform::OptionButton> &options, const QString &recordText)
{
    return options(platform::CInt(platform::Val(recordText))).text();
}

} // namespace soltena
