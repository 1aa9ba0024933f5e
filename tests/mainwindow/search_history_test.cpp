#include "main_fixture.h"

#include "mainwindow/FindList.h"
#include "mainwindow/KanjaRead.h"
#include "mainwindow/ReadHistory.h"

using namespace main_testing;

namespace {

class SearchTest : public MainTest {};

// The refresh lists every patient in the all list, the recent ones in the kana list and the
// recent ones with a room in the room list, each line in its layout with the number after "(".
TEST_F(SearchTest, RefreshFillsTheThreeListsByDateAndRoom)
{
    iniKanjaNoLen = 6;
    const QDateTime limit = KensakuLimitDate.startOfDay();
    storePatient(QStringLiteral("123"), QStringLiteral("ｱｵｷ"), QStringLiteral("青木"), limit.addSecs(3600),
                 QStringLiteral("W1"), QStringLiteral("101"));
    storePatient(QStringLiteral("7"), QStringLiteral("ｲﾄｳ ｼﾞﾛｳｻﾌﾞﾛｳ"), QStringLiteral("伊藤"), limit.addSecs(-1));
    storePatient(QStringLiteral("8"), QStringLiteral("ｳｴﾀﾞ"), QStringLiteral("上田"), limit);
    ASSERT_TRUE(FindListRefresh_Sub());

    FrmFindAll &all = frmFindAll();
    ASSERT_EQ(all.lstKanjaAll.listCount(), 3);
    EXPECT_EQ(all.lstKanjaAll.list(0), QStringLiteral("ｱｵｷ       (000123青木)"));
    EXPECT_EQ(all.lstKanjaAll.list(1), QStringLiteral("ｲﾄｳ ｼﾞﾛｳｻﾌﾞﾛｳ(000007伊藤)"));
    EXPECT_EQ(all.lblDataSu_All.text(), QStringLiteral(" 3件"));
    FrmFindKana &kana = frmFindKana();
    ASSERT_EQ(kana.lstKanjaKanaName.listCount(), 2); // the day before the limit is left out
    EXPECT_EQ(kana.lstKanjaKanaName.list(1), QStringLiteral("ｳｴﾀﾞ      (000008上田)"));
    FrmFindHeya &heya = frmFindHeya();
    ASSERT_EQ(heya.lstHeya.listCount(), 1);
    EXPECT_EQ(heya.lstHeya.list(0), QStringLiteral("W1-101 (000123青木)"));
    EXPECT_EQ(heya.lblDataSu_Heya.text(), QStringLiteral(" 1件"));

    // A search that finds nothing.
    ASSERT_TRUE(FindAllList_Sub(QStringLiteral("ﾝ")));
    EXPECT_EQ(all.lstKanjaAll.listCount(), 0);
    EXPECT_EQ(all.lblDataSu_All.text(), QStringLiteral(" 0件"));
}

TEST_F(SearchTest, SearchNameIsNormalisedOrRefusedAndTheRoomNameSplitsAtTheHyphen)
{
    storePatient(QStringLiteral("1"), QStringLiteral("ABC"), QStringLiteral("甲"), QDateTime::currentDateTime(),
                 QStringLiteral("S1"), QStringLiteral("201"));
    storePatient(QStringLiteral("2"), QStringLiteral("ABD"), QStringLiteral("乙"), QDateTime::currentDateTime(),
                 QStringLiteral("S2"), QStringLiteral("201"));
    FrmFindAll &all = frmFindAll();
    iniKanjaKanaNameAutoMake = 1;
    all.txtKensakuAll_Start.setText(QStringLiteral(" abc "));
    all.cmdKensaku_Start_Click();
    EXPECT_EQ(all.txtKensakuAll_Start.text(), QStringLiteral("ABC"));
    EXPECT_EQ(all.lstKanjaAll.listCount(), 1);

    const struct {
        QString name;
        QString message;
    } refused[] = {
        {QStringLiteral("ＡＢ"), QStringLiteral("「検索名」に半角のｱﾙﾌｧﾍﾞｯﾄ･数字･ｶﾅを入力して下さい")},
        {QString(21, QLatin1Char('A')), QStringLiteral("「検索名」は半角２０文字以内で入力して下さい")},
    };
    iniKanjaKanaNameAutoMake = 0;
    for (const auto &r : refused) {
        all.txtKensakuAll_Start.setText(r.name);
        boxes.expect(r.message, platform::vbOK, MsgTitleNormal);
        int key = platform::vbKeyReturn;
        all.searchBox_KeyDown(key, 0);
        EXPECT_EQ(all.lstKanjaAll.listCount(), 1); // the list keeps what it had
    }
    QString twenty(20, QLatin1Char('A'));
    EXPECT_TRUE(FindAllNameCheck_Sub(twenty));

    FrmFindHeya &heya = frmFindHeya();
    heya.txtHeya_Start.setText(QStringLiteral("S"));
    heya.cmdKensaku_Start_Click();
    EXPECT_EQ(heya.lstHeya.listCount(), 2);
    heya.txtHeya_Start.setText(QStringLiteral("-2"));
    heya.cmdKensaku_Start_Click();
    EXPECT_EQ(heya.lstHeya.listCount(), 2); // empty section prefix, room prefix "2"
    heya.txtHeya_Start.setText(QStringLiteral("S2-20"));
    heya.cmdKensaku_Start_Click();
    ASSERT_EQ(heya.lstHeya.listCount(), 1);

    // Choosing the line opens that patient in the main window.
    heya.lstHeya.setListIndex(0);
    heya.cmdOK_Click();
    EXPECT_EQ(KanjaRecord.KanjaName, QStringLiteral("乙"));
    EXPECT_EQ(KanjaMode, KanjaMode_Stored);
    EXPECT_FALSE(heya.isVisible());
}

class HistoryTest : public MainTest {
protected:
    void show(const QString &no, const QString &name)
    {
        frmMain().txtKanjaNo.setText(no);
        frmMain().txtKanjaName.setText(name);
        ReadHistory_Sub(1, no, name);
    }
    QStringList numbers() const
    {
        QStringList n;
        for (int i = 0; i <= ReadHistoryLast; ++i)
            n << ReadHistory[i].KanjaNo;
        return n;
    }
};

TEST_F(HistoryTest, NewestFirstWithoutRepeatsAndAtMostEight)
{
    show(QStringLiteral("A"), QStringLiteral("甲"));
    show(QStringLiteral("B"), QStringLiteral("乙"));
    show(QStringLiteral("C"), QStringLiteral("丙"));
    EXPECT_EQ(numbers(), (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    show(QStringLiteral("B"), QStringLiteral("乙"));
    EXPECT_EQ(numbers(), (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}));
    FrmMain &m = frmMain();
    EXPECT_TRUE(m.mnuFileKanjaReadHistory(0).isChecked());
    EXPECT_FALSE(m.mnuFileKanjaReadHistory(1).isChecked());
    EXPECT_EQ(m.mnuFileKanjaReadHistory(1).caption(), QStringLiteral(" 2.  C  丙"));
    EXPECT_TRUE(m.mnuSep2.isVisible());

    for (const char *no : {"D", "E", "F", "G", "H", "I"})
        show(QString::fromLatin1(no), QString());
    EXPECT_EQ(ReadHistoryLast, 7);
    EXPECT_EQ(numbers().last(), QStringLiteral("C"));
    EXPECT_FALSE(numbers().contains(QStringLiteral("A")));

    // Saving records without marking.
    frmMain().txtKanjaNo.setText(QStringLiteral("C"));
    ReadHistory_Sub(0, QStringLiteral("C"), QString());
    EXPECT_EQ(numbers().first(), QStringLiteral("C"));
    EXPECT_EQ(ReadHistoryPos, -1);
    EXPECT_TRUE(m.tbrBar0.button(QStringLiteral("tbrBefore")).isEnabled());
    EXPECT_FALSE(m.tbrBar0.button(QStringLiteral("tbrNext")).isEnabled());
}

// Stepping opens the neighbour without reordering; at the oldest entry the step does nothing.
TEST_F(HistoryTest, StepsOpenTheNeighboursAndKeepTheOrder)
{
    storePatient(QStringLiteral("1"), QStringLiteral("ｱ"), QStringLiteral("甲"), QDateTime::currentDateTime());
    storePatient(QStringLiteral("2"), QStringLiteral("ｲ"), QStringLiteral("乙"), QDateTime::currentDateTime());
    for (const char *no : {"1", "2"}) {
        QString n = QString::fromLatin1(no);
        ControlEnabled_Sub(KanjaRead_Sub(n));
    }
    const QStringList before = numbers();
    FrmMain &m = frmMain();
    m.tbrBar0_ButtonClick(QStringLiteral("tbrBefore"));
    EXPECT_EQ(KanjaRecord.KanjaName, QStringLiteral("甲"));
    EXPECT_EQ(ReadHistoryPos, 1);
    EXPECT_EQ(numbers(), before);
    EXPECT_FALSE(m.tbrBar0.button(QStringLiteral("tbrBefore")).isEnabled());
    ReadHistory_Sub(2, QString(), QString());
    EXPECT_EQ(ReadHistoryPos, 1);
    m.tbrBar0_ButtonClick(QStringLiteral("tbrNext"));
    EXPECT_EQ(KanjaRecord.KanjaName, QStringLiteral("乙"));
    EXPECT_TRUE(m.mnuFileKanjaReadHistory(0).isChecked());
    EXPECT_EQ(ReadHistoryAddF, -1);
}

} // namespace
