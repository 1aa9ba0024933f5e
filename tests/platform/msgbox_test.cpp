#include "support/fixture.h"

#include "platform/msgbox.h"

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
