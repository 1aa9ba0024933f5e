#include "main_fixture.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTimer>
#include <QTest>

#include <algorithm>
#include <random>
#include <vector>

#include "mainwindow/FindList.h"
#include "mainwindow/KanjaRead.h"
#include "mainwindow/ReadHistory.h"
#include "platform/db/collation.h"
#include "support/waits.h"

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
    EXPECT_EQ(all.lstKanjaAll.list(0), QStringLiteral("ｱｵｷ       (000123 青木)"));
    EXPECT_EQ(all.lstKanjaAll.list(1), QStringLiteral("ｲﾄｳ ｼﾞﾛｳｻﾌﾞﾛｳ(000007 伊藤)"));
    EXPECT_EQ(all.lblDataSu_All.text(), QStringLiteral(" 3件"));
    FrmFindKana &kana = frmFindKana();
    ASSERT_EQ(kana.lstKanjaKanaName.listCount(), 2); // the day before the limit is left out
    EXPECT_EQ(kana.lstKanjaKanaName.list(1), QStringLiteral("ｳｴﾀﾞ      (000008 上田)"));
    FrmFindHeya &heya = frmFindHeya();
    ASSERT_EQ(heya.lstHeya.listCount(), 1);
    EXPECT_EQ(heya.lstHeya.list(0), QStringLiteral("W1-101 (000123 青木)"));
    EXPECT_EQ(heya.lblDataSu_Heya.text(), QStringLiteral(" 1件"));

    // A search that finds nothing.
    ASSERT_TRUE(FindAllList_Sub(QStringLiteral("ﾝ")));
    EXPECT_EQ(all.lstKanjaAll.listCount(), 0);
    EXPECT_EQ(all.lblDataSu_All.text(), QStringLiteral(" 0件"));
}

// A new patient saved without a print is listed by the limited searches from the moment it was
// opened, as the README says, and no longer once that moment is older than the period. Without a
// patient the label-set window shows no dates.
TEST_F(SearchTest, ASavedPatientNeverPrintedIsListedFromTheMomentItWasOpened)
{
    FrmMain &m = frmMain();
    FrmLabelDisplay &ld = frmLabelDisplay();
    InputEventsOn_Set();
    ControlEnabled_Sub(KanjaMode_None);
    KanjaDisplay_Sub();
    EXPECT_EQ(ld.txtLastModifiedDate.text(), QString());
    EXPECT_EQ(ld.txtLabelLastOutputDate.text(), QString());

    const QDateTime before = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    ASSERT_EQ(openNumber(QStringLiteral("21")), KanjaRead_New);
    const QString opened = ld.txtLabelLastOutputDate.text();
    EXPECT_GE(QDateTime::fromString(opened, QStringLiteral("yyyy/MM/dd HH:mm:ss")), before);
    m.txtKanjaKanaName.setText(QStringLiteral("ﾐﾀﾆ"));
    m.txtKanjaName.setText(QStringLiteral("三谷"));
    m.cmdWrite_Click();
    ASSERT_EQ(KanjaMode, KanjaMode_None);
    // The cleared screen shows no dates again.
    EXPECT_EQ(ld.txtLastModifiedDate.text(), QString());
    EXPECT_EQ(ld.txtLabelLastOutputDate.text(), QString());
    FrmFindKana &kana = frmFindKana();
    ASSERT_EQ(kana.lstKanjaKanaName.listCount(), 1);
    EXPECT_TRUE(kana.lstKanjaKanaName.list(0).endsWith(QStringLiteral("三谷)")));
    EXPECT_EQ(storedField(QStringLiteral("21"), QStringLiteral("LabelLastOutputDate")).left(10),
              opened.left(10).replace(u'/', u'-'));

    // Opened longer ago than the period: no longer listed.
    LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblKanja SET LabelLastOutputDate = ?"),
                             {KensakuLimitDate.startOfDay().addSecs(-1)});
    ASSERT_TRUE(FindListRefresh_Sub());
    EXPECT_EQ(kana.lstKanjaKanaName.listCount(), 0);
    EXPECT_EQ(frmFindAll().lstKanjaAll.listCount(), 1);
}

// Every search window, opened by its own button of the main window as the clerk opens it, twice:
// once shown, the window takes the keys with the focus in its list; the clerk clicks the search
// box and types the search; Down searches and goes on into the list, on its first line; Down moves
// on in the list and Enter opens the line chosen. Each line shows the number and the name apart.
TEST_F(SearchTest, TheListIsReachedAndChosenFromWithTheKeyboardAlone)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Kana names in letters, which the keys type as they are.
    storePatient(QStringLiteral("31"), QStringLiteral("SAKAI"), QStringLiteral("酒井"), now, QStringLiteral("W1"), QStringLiteral("101"));
    storePatient(QStringLiteral("32"), QStringLiteral("SATO"), QStringLiteral("佐藤"), now, QStringLiteral("W1"), QStringLiteral("102"));
    storePatient(QStringLiteral("33"), QStringLiteral("TANAKA"), QStringLiteral("田中"), now, QStringLiteral("W2"), QStringLiteral("201"));
    ASSERT_TRUE(FindListRefresh_Sub());
    InputEventsOn_Set();
    FrmMain &m = frmMain();
    m.show();
    struct Window {
        const char *name;
        FrmFind *window;
        platform::CommandButton *button; // of the main window
        QString search; // typed into the search box; it finds two patients
    };
    const Window windows[] = {
        {"全件検索", &frmFindAll(), &m.cmdFindAll, QStringLiteral("SA")},
        {"カナ名称　期限付き検索", &frmFindKana(), &m.cmdFindKana, QStringLiteral("SA")},
        {"分類順　期限付き検索", &frmFindHeya(), &m.cmdFindHeya, QStringLiteral("W1")},
    };
    const auto focusIn = [](QWidget &w) {
        QWidget *f = QApplication::focusWidget();
        return f == &w || w.isAncestorOf(f);
    };
    const auto runnerGone = qScopeGuard([] { platform::setModalRunner({}); });
    for (const Window &c : windows) {
        for (int time = 1; time <= 2; ++time) {
            SCOPED_TRACE(std::string(c.name) + ", shown " + std::to_string(time) + " times");
            FrmFind *w = c.window;
            w->searchBox.setText(QString());
            bool driven = false;
            QString opened;
            // No patient open: each choice opens its patient anew, with nothing to ask about.
            KanjaRecord = {};
            KanjaRecordSaved = {};
            ControlEnabled_Sub(KanjaMode_None);
            // The clerk is at the main window and presses its button.
            m.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
            platform::setModalRunner([&](platform::Form &) {
                ASSERT_TRUE(QTest::qWaitForWindowActive(w));
                ASSERT_TRUE(QTest::qWaitFor([&] { return focusIn(w->list); }, testing_support::awaited()))
                    << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
                QTest::mouseClick(&w->searchBox, Qt::LeftButton);
                ASSERT_TRUE(QTest::qWaitFor([&] { return w->searchBox.hasFocus(); }, testing_support::awaited()));
                QTest::keyClicks(&w->searchBox, c.search);
                ASSERT_EQ(w->searchBox.text(), c.search);
                QTest::keyClick(&w->searchBox, Qt::Key_Down);
                ASSERT_EQ(w->list.listCount(), 2) << w->list.list(0).toStdString();
                EXPECT_EQ(w->list.listIndex(), 0);
                ASSERT_TRUE(QTest::qWaitFor([&] { return focusIn(w->list); }, testing_support::awaited()));
                for (int i = 0; i < w->list.listCount(); ++i) {
                    QString no = w->list.itemData(i);
                    const QString name = storedField(no, QStringLiteral("KanjaName")).trimmed();
                    EXPECT_TRUE(w->list.list(i).endsWith(QStringLiteral("(") + KanjaNo_Edit(no, 1) + u' ' + name + u')'))
                        << w->list.list(i).toStdString();
                }
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                EXPECT_EQ(w->list.listIndex(), 1);
                opened = w->list.itemData(1).trimmed();
                driven = true;
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
            c.button->click();
            ASSERT_TRUE(driven);
            EXPECT_FALSE(w->isVisible());
            EXPECT_EQ(KanjaMode, KanjaMode_Stored);
            EXPECT_EQ(KanjaRecord.KanjaNo.trimmed(), opened);
        }
    }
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

// A list over thousands of patients reads only the lines it shows, yet shows, chooses and opens
// every line as a list filled whole: at the top, after End, Home and Page Down, and by a double
// click far down; the patient deleted from there leaves every list at once.
TEST_F(SearchTest, AListOfThousandsReadsWhatItShowsAndOpensLinesFarDown)
{
    constexpr int Patients = 3000;
    iniKanjaNoLen = 6;
    const QDateTime recent = KensakuLimitDate.startOfDay().addSecs(3600);
    // The kana order runs against the number order: patient n is named "ｶ" and 3000 - n; every
    // third patient's last output lies before the search limit.
    const auto isRecent = [](int n) { return n % 3 != 0; };
    ASSERT_EQ(LabelMdb_BeginTrans(), platform::True);
    for (int n = 1; n <= Patients; ++n)
        storePatient(QString::number(n), QStringLiteral("ｶ%1").arg(Patients - n, 4, 10, QLatin1Char('0')),
                     QStringLiteral("患者%1").arg(n), isRecent(n) ? recent : recent.addDays(-1), QStringLiteral("W1"),
                     QStringLiteral("101"));
    ASSERT_EQ(LabelMdb_CommitTrans(), platform::True);
    // The patients of each list in its order, and their lines as a list filled whole shows them.
    std::vector<int> all, limited;
    for (int n = Patients; n >= 1; --n) {
        all.push_back(n);
        if (isRecent(n))
            limited.push_back(n);
    }
    const auto number = [](int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); };
    const auto stored = [](int n) { return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0')); };
    const auto kanaLine = [&](int n) {
        return QStringLiteral("ｶ%1     (%2 患者%3)").arg(Patients - n, 4, 10, QLatin1Char('0')).arg(number(n)).arg(n);
    };
    const auto roomLine = [&](int n) { return QStringLiteral("W1-101 (%1 患者%2)").arg(number(n)).arg(n); };
    const auto expectLine = [&](platform::KeyedList &list, const std::vector<int> &order, int row, auto line) {
        SCOPED_TRACE(row);
        EXPECT_EQ(list.list(row), line(order[size_t(row)]));
        EXPECT_EQ(list.itemData(row), stored(order[size_t(row)]));
    };

    ASSERT_TRUE(FindListRefresh_Sub());
    FrmFindAll &w = frmFindAll();
    platform::KeyedList &lst = w.lstKanjaAll;
    w.show();
    lst.viewport()->grab();
    // The first screenful is one block read, not every patient, and shows before the lists are
    // counted.
    EXPECT_EQ(lst.linesRead(), platform::KeyedList::BlockLines);
    EXPECT_EQ(w.lblDataSu_All.text(), QString());
    // End pressed before the count came reaches the last patient all the same.
    lst.selectionModel()->setCurrentIndex(lst.model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(&lst, Qt::Key_End);
    ASSERT_EQ(lst.listIndex(), Patients - 1);
    expectLine(lst, all, Patients - 1, kanaLine);
    EXPECT_EQ(w.lblDataSu_All.text(), QStringLiteral(" 3000件"));
    QCoreApplication::processEvents();
    EXPECT_EQ(frmFindKana().lblDataSu_Kana.text(), QStringLiteral(" 2000件"));
    EXPECT_EQ(frmFindHeya().lblDataSu_Heya.text(), QStringLiteral(" 2000件"));
    ASSERT_EQ(lst.listCount(), Patients);
    expectLine(lst, all, 0, kanaLine);
    QTest::keyClick(&lst, Qt::Key_Home);
    QTest::keyClick(&lst, Qt::Key_PageDown);
    const int page = lst.listIndex();
    EXPECT_GT(page, 1);
    expectLine(lst, all, page, kanaLine);
    EXPECT_LE(lst.linesRead(), 3 * platform::KeyedList::BlockLines);

    // The limited lists far down, past their first block, with numbers as wide as when they
    // were filled, whatever the parameter screen made of the width since.
    iniKanjaNoLen = 8;
    for (int row : {100, 1000, 1999}) {
        expectLine(frmFindKana().lstKanjaKanaName, limited, row, kanaLine);
        expectLine(frmFindHeya().lstHeya, limited, row, roomLine);
    }
    iniKanjaNoLen = 6;

    // A double click far down opens that line's patient.
    const QModelIndex far = lst.model()->index(2500, 0);
    lst.scrollTo(far);
    const QPoint at = lst.visualRect(far).center();
    QTest::mouseClick(lst.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(lst.viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(KanjaMode, KanjaMode_Stored);
    EXPECT_EQ(KanjaRecord.KanjaNo, stored(500));
    EXPECT_EQ(frmMain().txtKanjaName.text(), QStringLiteral("患者500"));

    // The question names the patient it deletes.
    boxes.expect(QStringLiteral("「患者番号 ") + stored(500) + QStringLiteral("　患者500」を削除しますか？"), platform::vbYes, MsgTitleNormal);
    frmMain().cmdDelete_Click();
    all.erase(std::find(all.begin(), all.end(), 500));
    limited.erase(std::find(limited.begin(), limited.end(), 500));
    EXPECT_EQ(w.lblDataSu_All.text(), QStringLiteral(" 2999件"));
    ASSERT_EQ(lst.listCount(), Patients - 1);
    ASSERT_EQ(frmFindKana().lstKanjaKanaName.listCount(), 1999);
    for (int row : {2499, 2500, 2998}) {
        expectLine(lst, all, row, kanaLine);
        expectLine(frmFindHeya().lstHeya, limited, std::min(row, 1998), roomLine);
    }
}

// The list of every patient, as the all window shows it after a search without a name and after
// a refresh, has the same lines in the same order on the file and on the server, in Japanese order
// of the kana names and by number among equal names: names mixed from plain, voiced and small kana,
// the long-sound mark, Latin letters and digits, and names that are Null (a hand edit) last.
TEST_F(SearchTest, TheListOfEveryPatientIsTheSameOnTheFileAndOnTheServer)
{
    if (!testing_support::serverUnavailable().isEmpty())
        GTEST_SKIP() << testing_support::serverUnavailable().toStdString();
    iniKanjaNoLen = 10;
    const QStringList pieces = {QStringLiteral("ｱ"),  QStringLiteral("ｧ"), QStringLiteral("ｲ"),  QStringLiteral("ｶ"),
                                QStringLiteral("ｶﾞ"), QStringLiteral("ｶｰ"), QStringLiteral("ﾊ"), QStringLiteral("ﾊﾞ"),
                                QStringLiteral("ﾊﾟ"), QStringLiteral("ﾂ"), QStringLiteral("ｯ"),  QStringLiteral("ﾔ"),
                                QStringLiteral("ｬ"),  QStringLiteral("ｮ"), QStringLiteral("ｰ"),  QStringLiteral("ﾝ"),
                                QStringLiteral("ｳﾞ"), QStringLiteral("A"), QStringLiteral("a"),  QStringLiteral("1"),
                                QStringLiteral(" ")};
    std::mt19937 rng(43);
    std::uniform_int_distribution<int> piece(0, int(pieces.size()) - 1), length(1, 5);
    struct Patient {
        QString no; // stored form
        QString kana;
    };
    std::vector<Patient> patients;
    for (int n = 1; n <= 150; ++n) {
        QString kana;
        for (int k = length(rng); k > 0; --k)
            kana += pieces[piece(rng)];
        patients.push_back({QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0')), kana.trimmed()});
    }
    patients[20].kana = patients[10].kana; // equal names come by number
    patients[5].kana.clear();               // Null in the database
    patients[70].kana.clear();

    // The order the lists must have: the names by the Japanese collation, equal ones by number,
    // the Null names last.
    std::vector<Patient> ordered = patients;
    void *collator = platform::japaneseCollatorOpen();
    std::stable_sort(ordered.begin(), ordered.end(), [&](const Patient &a, const Patient &b) {
        if (a.kana.isEmpty() || b.kana.isEmpty())
            return !a.kana.isEmpty() && b.kana.isEmpty();
        const QByteArray x = a.kana.toUtf8(), y = b.kana.toUtf8();
        const int c = platform::japaneseCompare(collator, int(x.size()), x.constData(), int(y.size()), y.constData());
        return c != 0 ? c < 0 : a.no < b.no;
    });
    platform::japaneseCollatorClose(collator);
    QStringList expected;
    for (const Patient &p : ordered)
        expected << p.no;

    const QDateTime recent = KensakuLimitDate.startOfDay().addSecs(3600);
    const auto listOn = [&](const QString &location) {
        LabelMdb_Open(6);
        iniFileLabelDB = location;
        if (!platform::databaseExists(location))
            testing_support::systemDatabaseCreate(location);
        EXPECT_EQ(LabelMdb_Open(1), platform::True);
        for (const Patient &p : patients)
            storePatient(p.no, p.kana.isEmpty() ? QStringLiteral("ｱ") : p.kana, QStringLiteral("患者") + p.no, recent);
        for (const Patient &p : patients)
            if (p.kana.isEmpty())
                LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblKanja SET KanjaKanaName = NULL WHERE KanjaNo = ?"), {p.no});
        QStringList lines, numbers;
        FrmFindAll &w = frmFindAll();
        for (bool refresh : {false, true}) {
            EXPECT_TRUE(refresh ? FindListRefresh_Sub() : FindAllList_Sub(QString()));
            QCoreApplication::processEvents(); // the count comes once the first screen shows
            lines << w.lblDataSu_All.text();
            numbers.clear();
            for (int i = 0; i < w.lstKanjaAll.listCount(); ++i) {
                lines << w.lstKanjaAll.list(i);
                numbers << w.lstKanjaAll.itemData(i);
            }
            EXPECT_EQ(numbers.join(u' ').toStdString(), expected.join(u' ').toStdString()) << location.toStdString();
        }
        return lines;
    };
    const QStringList file = listOn(QStringLiteral(".\\Label_db.mdb"));
    const QStringList server = listOn(testing_support::ThrowawayServer::instance().newDatabase());
    EXPECT_EQ(server.join(u'\n').toStdString(), file.join(u'\n').toStdString());
    ASSERT_EQ(file.size(), 2 * (1 + 150));
    EXPECT_EQ(file[0].toStdString(), " 150件");
    EXPECT_EQ(file[150].toStdString(), QStringLiteral("          (%1 患者%1)").arg(patients[70].no).toStdString());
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
    for (const char *no : {"1", "2"})
        openNumber(QString::fromLatin1(no));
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
