#include "input/ShownCode.h"

#include <QVariant>
#include <QWidget>

#include "platform/system/runtime.h"
#include "platform/ui/ui.h"

namespace soltena {

namespace {
// The shown text first, then the code's parts.
constexpr const char *HeldProperty = "soltenaShownCode";
} // namespace

void ShownCode_Show(QWidget &box, const QString &shown, const QStringList &code)
{
    box.setProperty(HeldProperty, QStringList{platform::Trim(shown)} + code);
    if (auto *combo = dynamic_cast<platform::ComboBox *>(&box))
        combo->setText(shown);
    else if (auto *text = dynamic_cast<platform::TextBox *>(&box))
        text->setText(shown);
}

std::optional<QStringList> ShownCode_Held(const QWidget &box, const QString &text)
{
    const QStringList held = box.property(HeldProperty).toStringList();
    if (held.isEmpty() || held.first() != platform::Trim(text))
        return std::nullopt;
    return held.mid(1);
}

std::optional<QStringList> ShownCode_Held(const QWidget &box) { return ShownCode_Held(box, ShownCode_Text(box)); }

QString ShownCode_Text(const QWidget &box)
{
    if (const auto *combo = dynamic_cast<const platform::ComboBox *>(&box))
        return combo->text();
    if (const auto *text = dynamic_cast<const platform::TextBox *>(&box))
        return text->text();
    return {};
}

} // namespace soltena
