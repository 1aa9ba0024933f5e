#include "support/fixture.h"

#include "platform/msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>

using namespace platform;

TEST_F(SoltenaTest, ScriptedBoxesAnswerInOrder)
{
    boxes.expect(QStringLiteral("一行目\r\n二行目"), vbRetry, QStringLiteral("題"), vbRetryCancel)
        .expectContaining(QStringLiteral("よろしい"), vbNo)
        .expectDialog(QStringLiteral("inputbox"), QStringLiteral("入力"));
    EXPECT_EQ(MsgBox(QStringLiteral("一行目\r\n二行目"), vbRetryCancel, QStringLiteral("題")), vbRetry);
    EXPECT_EQ(MsgBox(QStringLiteral("保存してよろしいですか？"), vbYesNo + vbQuestion), vbNo);
    EXPECT_EQ(InputBox(QStringLiteral("名前"), QStringLiteral("t")), "入力");
    EXPECT_EQ(boxes.shownCount(), 3);
}

// The desktop shortens a title its title bar has no room for (「ソルテ… セージ」 over the delete
// question): a box with a short text is wide enough for its whole title beside the title bar's
// icon and buttons, in the bold type of a title.
TEST_F(SoltenaTest, ABoxWithAShortTextShowsItsWholeTitle)
{
    const QString title = QStringLiteral("ソルテナ　メッセージ");
    setBoxResponder({}); // the real box
    bool measured = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QStyleOptionTitleBar bar;
        bar.initFrom(box);
        bar.text = title;
        bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
        bar.rect = QRect(0, 0, box->frameGeometry().width(), box->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, box));
        const QRect label = box->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, box);
        QFont bold = box->font();
        bold.setBold(true);
        EXPECT_EQ(QFontMetrics(bold).elidedText(title, Qt::ElideRight, label.width()), title) << label.width();
        measured = true;
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(MsgBox(QStringLiteral("削除しますか？"), vbYesNo | vbInformation, title), vbYes);
    EXPECT_TRUE(measured);
    setBoxResponder([this](const BoxCall &c) { return boxes.respond(c); });
}
