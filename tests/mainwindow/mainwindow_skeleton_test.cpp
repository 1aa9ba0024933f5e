#include "support/fixture.h"

#include "common/LSubMsg.h"

#include "mainwindow/FrmFind.h"
#include "mainwindow/FrmLPSet.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/MainState.h"
#include "platform/ui/msgbox.h"

using namespace soltena;

namespace {

class MainWindowSkeletonTest : public SoltenaTest {
protected:
    void TearDown() override
    {
        frmMain_Release();
        SoltenaTest::TearDown();
    }
};

// The window starts as the program needs it before start-up runs: the save entries disabled,
// the history hidden, both timers off and the tool bar's history buttons disabled.
TEST_F(MainWindowSkeletonTest, WindowStartsWithTheStatesStartUpExpects)
{
    FrmMain &w = frmMain();
    EXPECT_FALSE(w.mnuLPSet_Write.isEnabled());
    EXPECT_FALSE(w.mnuLPSet_LN_NameWrite.isEnabled());
    EXPECT_FALSE(w.mnuSep2.isVisible());
    EXPECT_EQ(w.mnuFileKanjaReadHistory.Count(), 8);
    EXPECT_FALSE(w.mnuFileKanjaReadHistory(7).isVisible());
    EXPECT_FALSE(w.tmrTimer0.isEnabled());
    EXPECT_FALSE(w.tmrTimer1.isEnabled());
    EXPECT_EQ(w.tmrTimer0.interval(), 10000);
    EXPECT_EQ(w.tmrTimer1.interval(), 500);
    EXPECT_FALSE(w.tbrBar0.button(QStringLiteral("tbrBefore")).isEnabled());
    EXPECT_FALSE(w.popmnuParaSet.isVisible());
    EXPECT_EQ(frmFindHeya().lblKanaName_Start.text(), QStringLiteral("   検索"));
    EXPECT_EQ(&frmFindKana().lstKanjaKanaName, &frmFindKana().list);
}

// Ctrl+C and Ctrl+S open help, which says in a box titled as every other box of the system that the
// help file is not there.
TEST_F(MainWindowSkeletonTest, TheHelpKeysBoxCarriesTheSystemsTitle)
{
    MessageTitle_Init();
    FrmMain &w = frmMain();
    w.CommonDialog1.HelpFile = QStringLiteral(".\\Soltena.hlp");
    for (platform::MenuItem *entry : {&w.mnuHelpContents, &w.mnuHelpSearch}) {
        SCOPED_TRACE(entry->caption().toStdString());
        EXPECT_TRUE(entry->action().shortcut() == QKeySequence(Qt::CTRL | Qt::Key_C) ||
                    entry->action().shortcut() == QKeySequence(Qt::CTRL | Qt::Key_S));
        boxes.expect(QStringLiteral("ヘルプファイル「Soltena.hlp」が見つかりません。"), platform::vbOK, MsgTitleNormal);
        entry->action().trigger();
        boxes.verifyAllShown();
    }
}

} // namespace
