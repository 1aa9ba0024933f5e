#include "support/fixture.h"

#include "mainwindow/FrmFind.h"
#include "mainwindow/FrmLPSet.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/MainState.h"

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

} // namespace
