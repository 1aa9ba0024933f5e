#pragma once
// Texts a person may type into a number box that no number box takes as they stand, and the run
// that types each into every box of a window that checks what it takes (found from the window's
// widgets at run time: as the clerk leaves it, or presses Enter there): each is refused with one
// box of the window's own (an OK-only notice under the system's title) or taken, and never raises
// an error box.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

#include "common/LSubMsg.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/ui.h"

namespace testing_support {

inline const QStringList &HostileNumberTexts()
{
    static const QStringList texts{
        QStringLiteral("1e38"), QStringLiteral("1e308"), QStringLiteral("-1e38"), QStringLiteral("inf"),
        QStringLiteral("nan"),  QStringLiteral("0x10"),  QStringLiteral("1,000"), QStringLiteral("１２"),
        QStringLiteral("2147483648"), QStringLiteral("0.001"), QStringLiteral("-0"), QString(),
        QStringLiteral("1") + QString(400, u'0'), QStringLiteral("1.2.3"), QStringLiteral("&H10"), QStringLiteral("- 5"),
    };
    return texts;
}

// The boxes of `window` a check runs on as the clerk leaves them or presses a key there, enabled
// and open for typing.
// Ends typing in a box as the clerk does, so its check runs: leaves a box that checks as it is
// left, presses Enter in one that checks at that key.
inline void CheckAsTyped(QWidget &box)
{
    auto &events = dynamic_cast<platform::Events &>(box);
    if (platform::checksOnLeaving(box)) {
        bool cancel = false;
        platform::fire(events.Validate, cancel);
    } else {
        int enter = platform::vbKeyReturn;
        platform::fire(events.KeyDown, enter, 0);
    }
}

inline std::vector<platform::TextBox *> CheckedTextBoxes(QWidget &window)
{
    std::vector<platform::TextBox *> found;
    for (platform::TextBox *box : window.findChildren<platform::TextBox *>())
        if ((platform::checksOnLeaving(*box) || dynamic_cast<platform::Events &>(*box).KeyDown) && box->isEnabled() &&
            !box->isReadOnly())
            found.push_back(box);
    return found;
}

// What typing a text showed: every box, and the most one key or the check at the end showed.
struct Typed {
    std::vector<platform::BoxCall> shown;
    size_t mostAtOnce = 0;
};

// How a text enters the box: typed key by key, or pasted from the clipboard with Ctrl+V.
enum class Entry { Typed, Pasted };

// Types `text` over what the box holds, key by key as the clerk does (or pastes it over), and has it
// checked: leaves a box that checks as it is left, presses Enter in one that checks at that key.
// `restore` is the responder put back.
inline Typed TypeAndCheck(platform::TextBox &box, const QString &text, const platform::BoxResponder &restore,
                          Entry entry = Entry::Typed)
{
    Typed typed;
    size_t before = 0;
    const auto counted = [&] {
        typed.mostAtOnce = std::max(typed.mostAtOnce, typed.shown.size() - before);
        before = typed.shown.size();
    };
    platform::setBoxResponder([&](const platform::BoxCall &c) {
        typed.shown.push_back(c);
        return QVariant(platform::vbOK);
    });
    box.selectAll();
    if (text.isEmpty())
        QTest::keyClick(&box, Qt::Key_Backspace);
    counted();
    if (entry == Entry::Pasted && !text.isEmpty()) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        counted();
    }
    for (const QChar c : entry == Entry::Typed ? text : QString()) {
        if (c.unicode() < 128) {
            QTest::keyClick(&box, char(c.unicode()));
        } else {
            // A character no key of the keyboard gives, as the input method hands it over.
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent key(type, 0, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(&box, &key);
            }
        }
        counted();
    }
    CheckAsTyped(box);
    counted();
    platform::setBoxResponder(restore);
    return typed;
}

// Every checked box of the window × every hostile text: at most one box at a time (a box that
// checks what it holds at every key may refuse several of them), each an OK-only notice under the
// system's title (never an error box), and `inBounds` holds afterwards; the text the box held is
// then typed again and taken without a box, so the window keeps working.
inline int TypeHostileTextsIntoEveryBox(QWidget &window, const QStringList &texts, const platform::BoxResponder &restore,
                                        const std::function<void(const QString &where)> &inBounds,
                                        const std::function<void(platform::TextBox &)> &before = {})
{
    int cases = 0;
    int found = 0;
    for (platform::TextBox *box : CheckedTextBoxes(window)) {
        if (before)
            before(*box);
        const QString held = box->text();
        // Named by its place among the window's boxes where it has no name of its own.
        const QString name = box->objectName().isEmpty() ? QStringLiteral("box %1").arg(++found) : box->objectName();
        for (const QString &text : texts) {
            const QString where = name + QStringLiteral(" ← \"") + text + u'"';
            SCOPED_TRACE(where.toStdString());
            const Typed typed = TypeAndCheck(*box, text, restore);
            EXPECT_LE(typed.mostAtOnce, 1u) << typed.shown.front().text.toStdString();
            for (const platform::BoxCall &c : typed.shown) {
                EXPECT_EQ(c.title, soltena::MsgTitleNormal) << c.text.toStdString();
                EXPECT_EQ(c.buttons & 0x7, platform::vbOKOnly) << c.text.toStdString();
                EXPECT_FALSE(c.text.contains(QStringLiteral("ｴﾗｰｺｰﾄﾞ"))) << c.text.toStdString();
            }
            inBounds(where);
            const Typed again = TypeAndCheck(*box, held, restore);
            EXPECT_TRUE(again.shown.empty()) << "the held text \"" << held.toStdString() << "\" was refused: "
                                             << (again.shown.empty() ? std::string() : again.shown.front().text.toStdString());
            ++cases;
        }
    }
    return cases;
}

} // namespace testing_support
