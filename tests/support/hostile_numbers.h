#pragma once
// Texts a person may type into a number box that no number box takes as they stand, and the run
// that types each into every box of a window checked as the clerk leaves it (found from the
// window's widgets at run time): each is refused with one box of the window's own (an OK-only
// notice under the system's title) or taken, and never raises an error box.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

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

// The boxes of `window` a check runs on as the clerk leaves them, enabled and open for typing.
inline std::vector<platform::TextBox *> CheckedTextBoxes(QWidget &window)
{
    std::vector<platform::TextBox *> found;
    for (platform::TextBox *box : window.findChildren<platform::TextBox *>())
        if (platform::checksOnLeaving(*box) && box->isEnabled() && !box->isReadOnly())
            found.push_back(box);
    return found;
}

// Types `text` over what the box holds, key by key as the clerk does, and leaves it: the boxes it
// showed are handed back, and `restore` is the responder put back.
inline std::vector<platform::BoxCall> TypeAndLeave(platform::TextBox &box, const QString &text,
                                                   const platform::BoxResponder &restore)
{
    std::vector<platform::BoxCall> shown;
    platform::setBoxResponder([&](const platform::BoxCall &c) {
        shown.push_back(c);
        return QVariant(platform::vbOK);
    });
    box.selectAll();
    if (text.isEmpty())
        QTest::keyClick(&box, Qt::Key_Backspace);
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(&box, char(c.unicode()));
            continue;
        }
        // A character no key of the keyboard gives, as the input method hands it over.
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(&box, &key);
        }
    }
    bool cancel = false;
    platform::fire(dynamic_cast<platform::Events &>(box).Validate, cancel);
    platform::setBoxResponder(restore);
    return shown;
}

// Every checked box of the window × every hostile text: at most one box, an OK-only notice under
// the system's title (never an error box), and `inBounds` holds afterwards; the text the box held
// is then typed again and taken without a box, so the window keeps working.
inline int TypeHostileTextsIntoEveryBox(QWidget &window, const QStringList &texts, const platform::BoxResponder &restore,
                                        const std::function<void(const QString &where)> &inBounds,
                                        const std::function<void(platform::TextBox &)> &before = {})
{
    int cases = 0;
    for (platform::TextBox *box : CheckedTextBoxes(window)) {
        if (before)
            before(*box);
        const QString held = box->text();
        for (const QString &text : texts) {
            const QString where = box->objectName() + QStringLiteral(" ← \"") + text + u'"';
            SCOPED_TRACE(where.toStdString());
            const std::vector<platform::BoxCall> shown = TypeAndLeave(*box, text, restore);
            EXPECT_LE(shown.size(), 1u);
            for (const platform::BoxCall &c : shown) {
                EXPECT_EQ(c.title, soltena::MsgTitleNormal) << c.text.toStdString();
                EXPECT_EQ(c.buttons & 0x7, platform::vbOKOnly) << c.text.toStdString();
                EXPECT_FALSE(c.text.contains(QStringLiteral("ｴﾗｰｺｰﾄﾞ"))) << c.text.toStdString();
            }
            inBounds(where);
            const std::vector<platform::BoxCall> again = TypeAndLeave(*box, held, restore);
            EXPECT_TRUE(again.empty()) << "the held text \"" << held.toStdString() << "\" was refused: "
                                       << (again.empty() ? std::string() : again.front().text.toStdString());
            ++cases;
        }
    }
    return cases;
}

} // namespace testing_support
