#include "input/ShownCode.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

#include "platform/system/runtime.h"
#include "platform/ui/ui.h"

namespace soltena {

namespace {
// The shown text first, then the code's parts; no value once the hold ended.
constexpr const char *HeldProperty = "soltenaShownCode";
// Set once the box's edits are watched.
constexpr const char *WatchedProperty = "soltenaShownCodeWatched";

// The line the clerk types into: the box itself, or the edit line of a combo.
QLineEdit *typedLine(QWidget &box)
{
    if (auto *line = qobject_cast<QLineEdit *>(&box))
        return line;
    if (auto *combo = qobject_cast<QComboBox *>(&box))
        return combo->lineEdit();
    return nullptr;
}

// Ends the hold on every edit of the clerk (typing, pasting, cutting, undoing, even back to the
// shown text) and on any other change to a text other than the one shown.
void watch(QWidget &box)
{
    if (box.property(WatchedProperty).toBool())
        return;
    box.setProperty(WatchedProperty, true);
    QWidget *const target = &box;
    const auto changed = [target](const QString &text) {
        const QStringList held = target->property(HeldProperty).toStringList();
        if (!held.isEmpty() && held.first() != platform::Trim(text))
            ShownCode_End(*target);
    };
    if (QLineEdit *line = typedLine(box)) {
        QObject::connect(line, &QLineEdit::textEdited, target, [target] { ShownCode_End(*target); });
        QObject::connect(line, &QLineEdit::textChanged, target, changed);
    } else if (auto *combo = qobject_cast<QComboBox *>(&box)) {
        QObject::connect(combo, &QComboBox::currentTextChanged, target, changed);
    }
}
} // namespace

void ShownCode_Show(QWidget &box, const QString &shown, const QStringList &code)
{
    watch(box);
    if (auto *combo = dynamic_cast<platform::ComboBox *>(&box))
        combo->setText(shown);
    else if (auto *text = dynamic_cast<platform::TextBox *>(&box))
        text->setText(shown);
    // Set after the text, whose change ends the hold of the code shown before.
    box.setProperty(HeldProperty, QStringList{platform::Trim(shown)} + code);
}

std::optional<QStringList> ShownCode_Held(const QWidget &box)
{
    const QStringList held = box.property(HeldProperty).toStringList();
    // The text too, for a change made with the box's signals blocked.
    if (held.isEmpty() || held.first() != platform::Trim(ShownCode_Text(box)))
        return std::nullopt;
    return held.mid(1);
}

std::optional<QStringList> ShownCode_Held(const QWidget &box, const QString &text)
{
    if (platform::Trim(text) != platform::Trim(ShownCode_Text(box)))
        return std::nullopt;
    return ShownCode_Held(box);
}

void ShownCode_End(QWidget &box) { box.setProperty(HeldProperty, QVariant()); }

QString ShownCode_Text(const QWidget &box)
{
    if (const auto *combo = dynamic_cast<const platform::ComboBox *>(&box))
        return combo->text();
    if (const auto *text = dynamic_cast<const platform::TextBox *>(&box))
        return text->text();
    return {};
}

} // namespace soltena
