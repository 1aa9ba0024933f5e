// The main program at a desk of 1366 x 768 with a window manager, driven by real key presses and
// clicks: a date refused as the clerk leaves its box shows its box once and gives the focus back,
// however the box was left, in a program just started; opens refused or asked about keep the
// clerk's work and the open patient.
#include "shipped_folder.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLayout>
#include <QMenu>
#include <QRegularExpression>
#include <QThread>

#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "datastore/LKanjaRockStore.h"
#include "designer/FrmLPSet_LN.h"
#include "mainwindow/FrmFind.h"
#include "output/FrmLPrinterSet.h"
#include "platform/db/server_hold.h"
#include "support/database_server.h"
#include "support/desk.h"
#include "support/table_rows.h"
#include "support/waits.h"

using namespace main_testing;
using testing_support::Desk;

namespace {

// How the clerk leaves a box.
enum class Leave { Tab, ShiftTab, Click, Enter, OtherWindow };

struct LeaveCase {
    const char *name;
    Leave how;
    bool futureDate; // the birth date refused is a day after today, not a text that is no date
    bool lockFile;   // the lock file in use
};

const LeaveCase leaveCases[] = {{"Tab", Leave::Tab, false, false},
                                {"Tab after a future date", Leave::Tab, true, false},
                                {"Shift+Tab", Leave::ShiftTab, false, false},
                                {"a click", Leave::Click, false, true},
                                {"Enter", Leave::Enter, false, false},
                                {"another window", Leave::OtherWindow, false, false}};

// Where a control stands in its window's area, in pixels: the program at the desk lays its windows
// out by the same code and parameters as this process does.
QPoint spot(const QWidget &control) { return control.mapTo(control.window(), control.rect().center()); }

// The places the clerk clicks, and how many Tab presses lead from the name box to the save button.
struct Places {
    QPoint birthDate;   // in the input window
    QPoint bloodGroup;
    QPoint dateOption;  // "指定した日付を出力", in the label-date window
    QPoint dateBox;     // the label date's box
    QPoint dateConfirm; // "確定"
    QPoint dateHide;    // "戻る"
    QPoint paperLeft;   // the designer's first box of the paper tab
    QPoint paperWidth;  // its label width
    QPoint lineWidth;   // the line tab's line width
    QPoint designerOk;  // its ＯＫ
    QPoint designerCancel; // its ｷｬﾝｾﾙ
    QPoint stringLeft;  // the string tab's 左から
    QPoint picturePath; // the picture tab's パス
    QPoint pictureLeft; // its start X
    QPoint pictureOut;  // its 出力有
    QPoint startRow;    // the name plate's start row in プリンタ設定
    QPoint bedNo;       // the input window's 病床
    int tabsToSave = 0;
    QPoint nameBox;     // the main window's name box, where the Tab presses to the save button start
    QPoint findAll;     // 全件検索... of the main window
    QPoint findKana;    // 期限付き検索...
    QPoint findHeya;    // 分類順検索...
    QPoint findBox;     // the all-patients window's search box (each search window's, laid out alike)
    QPoint findChoose;  // its 選択
    QPoint findFirst;   // the first line of its list
    QPoint numberBox;   // the main window's number box
    QPoint save;        // its 保存
    QPoint before;      // the toolbar's 前のデータを開く
    QPoint individual;  // 個別フォーマットを使用 in the label-set window
    QPoint remove;      // the main window's 削除...
};

class DeskFocusTest : public ShippedFolderTest {
protected:
    // The program's windows laid out here, as start-up lays them out from the shipped files.
    Places places()
    {
        Places p;
        if (startUp() != -1) {
            ADD_FAILURE() << "start-up did not complete";
            return p;
        }
        FrmLabelInput &li = frmLabelInput();
        FrmLDate &ld = frmLDate();
        p.birthDate = spot(li.txtKanjaBirthDate);
        p.bloodGroup = spot(li.cboKanjaBloodGroup);
        p.dateOption = spot(ld.optLDate(2));
        p.dateBox = spot(ld.txtLDate);
        p.dateConfirm = spot(ld.cmdLDateOK);
        p.dateHide = spot(ld.cmdLDateHide);
        p.startRow = spot(frmLPrinterSet().txtPSNP_Pos(0));
        p.bedNo = spot(li.txtBedNo);
        FrmMain &m = frmMain();
        for (QWidget *w = m.txtKanjaName.nextInFocusChain(); w && w != &m.cmdWrite; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&m) && m.isAncestorOf(w))
                ++p.tabsToSave;
        ++p.tabsToSave;
        p.nameBox = spot(m.txtKanjaName);
        p.findAll = spot(m.cmdFindAll);
        p.findKana = spot(m.cmdFindKana);
        p.findHeya = spot(m.cmdFindHeya);
        p.numberBox = spot(m.txtKanjaNo);
        p.save = spot(m.cmdWrite);
        p.remove = spot(m.cmdDelete);
        p.individual = spot(frmLabelDisplay().optUsePrintPara(1));
        // The toolbar lays its buttons out as the window is laid out.
        if (m.layout())
            m.layout()->activate();
        for (QObject *o : m.tbrBar0.button(QStringLiteral("tbrBefore")).associatedObjects())
            if (auto *button = qobject_cast<QWidget *>(o); button && !qobject_cast<QMenu *>(o))
                p.before = spot(*button);
        p.findBox = spot(frmFindAll().txtKensakuAll_Start);
        p.findChoose = spot(frmFindAll().cmdOK);
        const platform::KeyedList &list = frmFindAll().lstKanjaAll;
        p.findFirst = list.mapTo(list.window(), QPoint(list.width() / 4, list.fontMetrics().height() / 2 + 3));
        platform::setModalRunner([&p](platform::Form &f) {
            if (auto *designer = dynamic_cast<FrmLPSet_LN *>(&f)) {
                p.paperLeft = spot(designer->txtLPS_LN_Left);
                p.paperWidth = spot(designer->txtLPS_LN_Width);
                p.lineWidth = spot(designer->txtLPS_LN_Line_DrawWidth);
                p.designerOk = spot(designer->cmdLPS_OK);
                p.designerCancel = spot(designer->cmdLPS_Cancel);
                p.stringLeft = spot(designer->txtLPS_LN_String_Left);
                p.picturePath = spot(designer->txtLPS_LN_Picture_Path);
                p.pictureLeft = spot(designer->txtLPS_LN_Picture_X(0));
                p.pictureOut = spot(designer->optLPS_LN_Picture_OutPut(1));
            }
        });
        m.mnuLPSet_NamePlatePaper_Click();
        platform::setModalRunner([](platform::Form &) {});
        LabelMdb_Open(6);
        mainWindowsRelease();
        return p;
    }

    std::optional<Desk::Window> window(const QString &titleStart) const
    {
        for (const Desk::Window &w : desk.windows(program.processId()))
            if (w.title.startsWith(titleStart))
                return w;
        return std::nullopt;
    }

    static QPoint titleBar(const Desk::Window &w) { return {w.frame.center().x(), (w.frame.top() + w.client.top()) / 2}; }

    void clickIn(const QString &titleStart, QPoint at) const
    {
        const std::optional<Desk::Window> w = window(titleStart);
        ASSERT_TRUE(w) << titleStart.toStdString();
        desk.click(w->client.topLeft() + at);
    }

    // Waits until the window that has the focus has a title beginning so.
    bool focusedOn(const QString &titleStart, int timeoutMs = 15000) const
    {
        QElapsedTimer waited;
        waited.start();
        do {
            if (desk.focusedWindowTitle().startsWith(titleStart))
                return true;
            QThread::msleep(200);
        } while (waited.elapsed() < timeoutMs);
        return false;
    }

    // The program has ended: looked at without taking its end from the process object, which sees
    // it only in its own waits.
    bool programEnded() const
    {
        if (program.state() == QProcess::NotRunning)
            return true;
        siginfo_t info{};
        return ::waitid(P_PID, id_t(program.processId()), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
    }

    // The boxes the program shows, each answered with Enter as it comes: the first within `firstMs`,
    // each further one within `quietMs` of the one before.
    int boxesShown(int firstMs, int quietMs = 3000) const { return boxesAnswered({}, firstMs, quietMs); }

    // The boxes the program shows (its messages and its error messages), each answered as it comes
    // with the next of `keys` (Return once they run out): each box a key is given for within
    // `firstMs` of the one before (the first within `firstMs`), each further one within `quietMs`.
    // Waits no more once the program has ended.
    int boxesAnswered(const QStringList &keys, int firstMs = 20000, int quietMs = 3000) const
    {
        const auto box = [this]() -> std::optional<Desk::Window> {
            for (const QString &title : {MsgTitleNormal, MsgTitleError})
                if (const std::optional<Desk::Window> w = window(title))
                    return w;
            return std::nullopt;
        };
        int shown = 0;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < (shown < std::max<qsizetype>(1, keys.size()) ? firstMs : quietMs) && !programEnded()) {
            if (const std::optional<Desk::Window> w = box()) {
                if (desk.focusedWindowTitle() != w->title)
                    desk.click(titleBar(*w));
                focusedOn(w->title, 5000);
                desk.key(shown < keys.size() ? keys[shown] : QStringLiteral("Return"));
                ++shown;
                // Gone, or another box in its place (seen by its place or its title).
                QElapsedTimer gone;
                gone.start();
                for (std::optional<Desk::Window> now = box(); now && now->title == w->title && now->frame == w->frame &&
                                                               gone.elapsed() < 10000;
                     now = box())
                    QThread::msleep(100);
                waited.restart();
            }
            QThread::msleep(150);
        }
        return shown;
    }

    QByteArray fileBytes(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A statement run on the program's database from outside, as another program would run it.
    void execute(const QString &sql) const
    {
        platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(storedIn);
        db.Execute(sql);
        db.Close();
    }

    // The patient's own format as stored, one line a row (empty when it has none).
    QString storedOwnFormat(const QString &no) const
    {
        platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(storedIn);
        QString n = no;
        platform::Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT * FROM tblLabelPrt WHERE KanjaNo = ? ORDER BY LabelSetNo, PaperKubun, ItemCode"),
            {KanjaNo_Edit(n, 0)});
        QStringList rows;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList fields{rs.Fields(QStringLiteral("LabelSetNo")).toString(), rs.Fields(QStringLiteral("PaperKubun")).toString(),
                               rs.Fields(QStringLiteral("ItemCode")).toString()};
            for (int i = 0; i < 14; ++i)
                fields << rs.Fields(QStringLiteral("ParaField") + QString::number(i)).toString();
            rows << fields.join(u'|');
        }
        rs = {};
        db.Close();
        return rows.join(u'\n');
    }

    // Leaves the box that has the focus the way of the case; `clickAt` is the place a click goes to.
    void leave(Leave how, const QString &windowTitle, QPoint clickAt) const
    {
        switch (how) {
        case Leave::Tab: desk.key(QStringLiteral("Tab")); break;
        case Leave::ShiftTab: desk.key(QStringLiteral("shift+Tab")); break;
        case Leave::Click: clickIn(windowTitle, clickAt); break;
        case Leave::Enter: desk.key(QStringLiteral("Return")); break;
        case Leave::OtherWindow:
            if (const std::optional<Desk::Window> main = window(mainTitle))
                desk.click(titleBar(*main));
            else
                ADD_FAILURE() << "no main window";
            break;
        }
    }

    // The box with the focus holds a date it refuses: left the way of the case, it shows one box and
    // the focus comes back to its window; the date then typed over it, left by Tab, shows none.
    void refusedOnceThenTaken(Leave how, const QString &windowTitle, QPoint clickAt, const QString &taken) const
    {
        leave(how, windowTitle, clickAt);
        EXPECT_EQ(boxesShown(20000), 1);
        EXPECT_TRUE(focusedOn(windowTitle)) << desk.focusedWindowTitle().toStdString();
        desk.key(QStringLiteral("ctrl+a"));
        desk.type(taken);
        desk.key(QStringLiteral("Tab"));
        EXPECT_EQ(boxesShown(3000), 0);
    }

    // A column of the stored patient; "(none)" while the patient is not stored.
    QString storedField(const QString &no, const QString &field)
    {
        platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(storedIn);
        QString n = no;
        platform::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT %1 AS v FROM tblKanja WHERE KanjaNo = ?").arg(field),
                                                  {KanjaNo_Edit(n, 0)});
        const QString v = rs.Eof() ? QStringLiteral("(none)") : rs.Fields(QStringLiteral("v")).toString();
        rs = {};
        db.Close();
        return v;
    }

    // Opens the name-plate designer by the keys given after alt+p (印刷ﾌｫｰﾏｯﾄ設定).
    void designerFromMenu(const std::vector<const char *> &keys) const
    {
        desk.key(QStringLiteral("alt+p"));
        for (const char *k : keys) {
            QThread::msleep(300);
            desk.key(QString::fromLatin1(k));
        }
        ASSERT_TRUE(focusedOn(designerTitle)) << desk.focusedWindowTitle().toStdString();
    }

    // ＯＫ of the designer, taken: the window closes with no box and the main window has the focus.
    void designerOkCloses(QPoint ok) const
    {
        clickIn(designerTitle, ok);
        EXPECT_EQ(boxesShown(3000), 0);
        EXPECT_TRUE(focusedOn(mainTitle)) << desk.focusedWindowTitle().toStdString();
        EXPECT_FALSE(window(designerTitle));
    }

    // Types a text over what a box of the window holds and leaves the box by Tab.
    void retype(const QString &titleStart, QPoint box, const QString &text) const
    {
        clickIn(titleStart, box);
        desk.key(QStringLiteral("ctrl+a"));
        desk.type(text);
        desk.key(QStringLiteral("Tab"));
    }

    // A new patient typed in the main window: its number, its names; the focus goes on to the input window.
    void newPatient(const QString &no)
    {
        for (const QString &text : {no, QStringLiteral("ABC"), QStringLiteral("abc")}) {
            desk.type(text);
            desk.key(QStringLiteral("Return"));
        }
        ASSERT_TRUE(focusedOn(inputTitle)) << desk.focusedWindowTitle().toStdString();
    }

    // Off from the window to the main window, and saved from its button, reached by Tab: the
    // field of the patient as stored ("(none)" when no save came).
    QString savedFromMainWindow(const QString &from, int tabsToSave, const QString &no, const QString &field)
    {
        leave(Leave::OtherWindow, from, {});
        EXPECT_TRUE(focusedOn(mainTitle)) << desk.focusedWindowTitle().toStdString();
        for (int i = 0; i < tabsToSave; ++i)
            desk.key(QStringLiteral("Tab"));
        desk.key(QStringLiteral("space"));
        QElapsedTimer waited;
        waited.start();
        QString stored;
        while ((stored = storedField(no, field)) == QStringLiteral("(none)") && waited.elapsed() < 20000)
            QThread::msleep(300);
        return stored;
    }

    // Two patients stored, on the common format: 1001 山田 and 1003 鈴木, printed today.
    static void twoPatientsStored()
    {
        ASSERT_EQ(LabelMdb_Open(1), platform::True);
        for (const auto &[no, kana, name] : {std::tuple{"1001", "YAMADA", "山田"}, std::tuple{"1003", "SUZUKI", "鈴木"}}) {
            LtblKanja_Record(RecordOpe_Clear);
            QString n = QString::fromLatin1(no);
            KanjaRecord.KanjaNo = KanjaNo_Edit(n, 0);
            KanjaRecord.KanjaKanaName = QString::fromLatin1(kana);
            KanjaRecord.KanjaName = QString::fromUtf8(name);
            KanjaRecord.UsePrintPara = 0;
            KanjaRecord.LabelLastOutputDate = QDateTime::currentDateTime();
            ASSERT_EQ(LtblKanja_Access(DbAccess_Insert, 0, n, {}, {}, 0), platform::True);
        }
        LabelMdb_Open(6);
    }

    // The patient the program claims in the lock file, once it claims `expected` (or the time is up).
    static QString claimed(const QString &expected)
    {
        std::unique_ptr<KanjaRockStore> records = KanjaRockStore_For(iniFileLabelDB, iniFileLKanjaRockdat);
        QString held;
        QElapsedTimer waited;
        waited.start();
        do {
            held.clear();
            if (records->open(KanjaRockOpen::Existing)) {
                for (int n = 1; n <= KanjaRockSlotLast; ++n) {
                    // A slot given up is filled with zero characters.
                    const QString no = records->get(n).KanjaNo.remove(QChar(0)).trimmed();
                    if (!no.isEmpty())
                        held += (held.isEmpty() ? QString() : QStringLiteral(" ")) + no;
                }
                records->close();
            }
            if (held == expected)
                break;
            QThread::msleep(300);
        } while (waited.elapsed() < 15000);
        return held;
    }

    // Another task of another computer holds the number, its slot (the last) marked as running while
    // the store given back lives; null when the lock file could not be opened.
    static std::unique_ptr<KanjaRockStore> otherTaskHolds(const QString &number)
    {
        std::unique_ptr<KanjaRockStore> other = KanjaRockStore_For(iniFileLabelDB, iniFileLKanjaRockdat);
        if (!other->open(KanjaRockOpen::Existing))
            return nullptr;
        other->lock(platform::RecordLock::Exclusive);
        KanjaRockRecord held = other->get(KanjaRockSlotLast);
        held.ComputerName = QStringLiteral("PC02");
        held.TaskSeq = QStringLiteral("0001");
        held.TimeStamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        held.TaskType = QStringLiteral("2");
        held.KanjaNo = number;
        other->put(KanjaRockSlotLast, held);
        other->unlock(true);
        return other->mark(KanjaRockSlotLast) ? std::move(other) : nullptr;
    }

    // A program at the desk ended as the system ends it (a shutdown, a logout): through its
    // shut-down, with status 0.
    static void ended(QProcess &p)
    {
        ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        testing_support::awaitFinished(p, "the program after SIGTERM");
        EXPECT_EQ(p.exitCode(), 0);
    }

    // The program at the desk, its windows shown and the main window with the focus.
    void started()
    {
        QString why;
        ASSERT_TRUE(desk.start(QSize(1366, 768), why)) << why.toStdString();
        startProgram(program, &desk);
        ASSERT_EQ(desk.settledWindows(program.processId(), 6).size(), 6) << program.readAllStandardError().toStdString();
        ASSERT_TRUE(focusedOn(mainTitle)) << desk.focusedWindowTitle().toStdString();
    }

    QString storedIn = QStringLiteral(".\\Label_db.mdb"); // the database the stored fields are read from
    const QString mainTitle = QStringLiteral("ソルテナ //");
    const QString inputTitle = QStringLiteral("入力");
    const QString dateTitle = QStringLiteral("ラベル日付");
    const QString designerTitle = QStringLiteral("印刷フォーマット設定／ネームプレート");
    Desk desk;
    QProcess program;
};

class LeavingTest : public DeskFocusTest, public ::testing::WithParamInterface<LeaveCase> {};

} // namespace

// Each way of leaving a box, in a program just started, with the shipped parameters and with the
// lock file in use: a birth date it refuses (a text that is no date, or a day after today) shows its
// box once and the focus comes back into the box, where the date typed next is taken and saved; a
// label date it cannot read shows its box once (a click on the button that checks the date is not
// a second check) and the focus comes back into its box, which takes the next date. On the way, a
// pick list opened from the keyboard takes its pick.
TEST_P(LeavingTest, ARefusedDateShowsItsBoxOnceAndTheFocusComesBack)
{
    SKIP_WITHOUT_DESK();
    const LeaveCase &c = GetParam();
    installShippedFiles(c.lockFile ? QStringList{QStringLiteral("KanjaRockControl= 1")} : QStringList{});
    createDatabase(QStringLiteral("2.1.5"));
    const Places at = places();
    ASSERT_NO_FATAL_FAILURE(started());

    // A new number, its names, and a click into the birth date.
    ASSERT_NO_FATAL_FAILURE(newPatient(QStringLiteral("77")));
    clickIn(inputTitle, at.birthDate);
    desk.type(c.futureDate ? QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy/MM/dd"))
                           : QStringLiteral("S50.4.1"));
    refusedOnceThenTaken(c.how, inputTitle, at.bloodGroup, QStringLiteral("S50/4/1"));
    // Tab went on to the blood group, whose list opens by Alt+Down without leaving the box.
    for (const char *k : {"alt+Down", "Down", "Return"}) {
        QThread::msleep(300);
        desk.key(QString::fromLatin1(k));
    }

    // Off to the main window, and saved from its button, reached by Tab.
    EXPECT_EQ(savedFromMainWindow(inputTitle, at.tabsToSave, QStringLiteral("77"), QStringLiteral("KanjaBirthDate")),
              QStringLiteral("1975/04/01"));
    EXPECT_EQ(storedField(QStringLiteral("77"), QStringLiteral("KanjaABO")), QStringLiteral("A")); // A(+) or A(-)
    EXPECT_EQ(boxesShown(1000), 0);

    // The label date: a typed date, left the same way.
    desk.key(QStringLiteral("ctrl+d"));
    ASSERT_TRUE(focusedOn(dateTitle)) << desk.focusedWindowTitle().toStdString();
    clickIn(dateTitle, at.dateOption);
    clickIn(dateTitle, at.dateBox);
    EXPECT_EQ(boxesShown(1500), 0);
    desk.type(QStringLiteral("x"));
    refusedOnceThenTaken(c.how, dateTitle, at.dateConfirm, QStringLiteral("2020/1/2"));

    ended(program);
}

INSTANTIATE_TEST_SUITE_P(EachWay, LeavingTest, ::testing::ValuesIn(leaveCases),
                         [](const ::testing::TestParamInfo<LeaveCase> &c) {
                             QString n = QString::fromLatin1(c.param.name);
                             n.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
                             return n.toStdString();
                         });

// The number box of a program just started, with the lock file in use: another number typed over
// the open patient opens when the box is left by Tab, as it does by Enter; 選択 in the all-patients
// window with no line chosen opens nothing and leaves the window, its list and the open patient; a
// number another task holds, typed with Enter, leaves the open patient open, claimed and saved by 保存.
TEST_F(DeskFocusTest, TabOpensTheTypedNumberAsEnterDoesAndChoosingNoLineKeepsThePatient)
{
    SKIP_WITHOUT_DESK();
    installShippedFiles({QStringLiteral("KanjaRockControl= 1")});
    createDatabase(QStringLiteral("2.1.5"));
    const Places at = places();
    ASSERT_NO_FATAL_FAILURE(twoPatientsStored());
    ASSERT_NO_FATAL_FAILURE(started());

    desk.type(QStringLiteral("1001"));
    desk.key(QStringLiteral("Return"));
    EXPECT_EQ(claimed(QStringLiteral("0000001001")), QStringLiteral("0000001001"));
    for (const char *k : {"shift+Tab", "ctrl+a", "BackSpace"}) {
        QThread::msleep(300);
        desk.key(QString::fromLatin1(k));
    }
    desk.type(QStringLiteral("1003"));
    QThread::msleep(300);
    desk.key(QStringLiteral("Tab"));
    EXPECT_EQ(claimed(QStringLiteral("0000001003")), QStringLiteral("0000001003"));
    EXPECT_EQ(boxesShown(1500), 0);

    const QString findTitle = QStringLiteral("全件検索");
    clickIn(mainTitle, at.findAll);
    ASSERT_TRUE(focusedOn(findTitle)) << desk.focusedWindowTitle().toStdString();
    clickIn(findTitle, at.findBox);
    desk.type(QStringLiteral("SUZ"));
    desk.key(QStringLiteral("Return"));
    QThread::msleep(1000);
    clickIn(findTitle, at.findChoose);
    EXPECT_EQ(boxesShown(2000), 0);
    EXPECT_TRUE(focusedOn(findTitle)) << desk.focusedWindowTitle().toStdString();
    EXPECT_EQ(claimed(QStringLiteral("0000001003")), QStringLiteral("0000001003"));
    // The line chosen, the same button opens it and the window goes.
    clickIn(findTitle, at.findFirst);
    clickIn(findTitle, at.findChoose);
    EXPECT_TRUE(focusedOn(mainTitle)) << desk.focusedWindowTitle().toStdString();
    EXPECT_FALSE(window(findTitle));

    // Another task of another computer holds 1001, its slot marked as running: 1001 typed over 1003
    // with Enter is refused with one box, and 1003 stays open with its claim and its 保存, which
    // stores it and gives the claim up.
    std::unique_ptr<KanjaRockStore> other = otherTaskHolds(QStringLiteral("0000001001"));
    ASSERT_TRUE(other);
    clickIn(mainTitle, at.numberBox);
    desk.key(QStringLiteral("ctrl+a"));
    desk.type(QStringLiteral("1001"));
    desk.key(QStringLiteral("Return"));
    EXPECT_EQ(boxesShown(5000), 1);
    EXPECT_EQ(claimed(QStringLiteral("0000001003 0000001001")), QStringLiteral("0000001003 0000001001"));
    clickIn(mainTitle, at.save);
    EXPECT_EQ(claimed(QStringLiteral("0000001001")), QStringLiteral("0000001001"));
    EXPECT_EQ(boxesShown(1500), 0);
    other.reset();

    ended(program);
}

// Each search window opened by its button at the desk takes the clerk's keys once shown: the search
// typed into its search box, Down goes into the list on its first line (Down again to the next) and
// Enter opens that patient, claimed in the lock file, the window gone and the main window in front;
// shown again, Esc at once closes it.
TEST_F(DeskFocusTest, EverySearchWindowTakesTheClerksKeysOnceShown)
{
    SKIP_WITHOUT_DESK();
    installShippedFiles({QStringLiteral("KanjaRockControl= 1")});
    createDatabase(QStringLiteral("2.1.5"));
    const Places at = places();
    ASSERT_NO_FATAL_FAILURE(twoPatientsStored());
    // Both in the shipped section's room, so the room search lists them (by number).
    ASSERT_EQ(LabelMdb_Open(1), platform::True);
    LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblKanja SET BumonCode = '0301', HeyaNo = '301'"));
    LabelMdb_Open(6);
    ASSERT_NO_FATAL_FAILURE(started());

    const struct {
        QString title;
        QPoint button;
        QString search;
        QStringList keys; // after the search
        QString opened;
    } windows[] = {
        {QStringLiteral("全件検索"), at.findAll, QStringLiteral("SUZ"), {QStringLiteral("Down"), QStringLiteral("Return")},
         QStringLiteral("0000001003")},
        {QStringLiteral("カナ名称　期限付き検索"), at.findKana, QStringLiteral("YAM"),
         {QStringLiteral("Down"), QStringLiteral("Return")}, QStringLiteral("0000001001")},
        {QStringLiteral("分類順　期限付き検索"), at.findHeya, QStringLiteral("0301"),
         {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")}, QStringLiteral("0000001003")},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.title.toStdString());
        clickIn(mainTitle, w.button);
        if (!focusedOn(w.title)) {
            ADD_FAILURE() << desk.focusedWindowTitle().toStdString();
            break;
        }
        clickIn(w.title, at.findBox);
        desk.type(w.search);
        for (const QString &key : w.keys) {
            QThread::msleep(500);
            desk.key(key);
        }
        EXPECT_EQ(claimed(w.opened), w.opened);
        EXPECT_TRUE(focusedOn(mainTitle)) << desk.focusedWindowTitle().toStdString();
        EXPECT_FALSE(window(w.title));
    }
    clickIn(mainTitle, at.findAll);
    ASSERT_TRUE(focusedOn(windows[0].title)) << desk.focusedWindowTitle().toStdString();
    desk.key(QStringLiteral("Escape"));
    EXPECT_TRUE(focusedOn(mainTitle)) << desk.focusedWindowTitle().toStdString();
    EXPECT_EQ(boxesShown(1500), 0);

    ended(program);
}

// The designer opened from the menu of a program just started: a value its box refuses, followed by
// a click on ＯＫ, shows the box once and the window stays with the focus in the box; the value
// mended there, one more click on ＯＫ is taken and closes the window.
TEST_F(DeskFocusTest, TheDesignersOkAfterARefusedValueIsTakenOnceTheValueIsMended)
{
    SKIP_WITHOUT_DESK();
    installShippedFiles();
    createDatabase(QStringLiteral("2.1.5"));
    const Places at = places();
    ASSERT_NO_FATAL_FAILURE(started());
    // 印刷ﾌｫｰﾏｯﾄ設定 > ネームプレート > ﾈｰﾑﾌﾟﾚｰﾄ用紙・長さの単位...
    ASSERT_NO_FATAL_FAILURE(designerFromMenu({"Up", "Up", "Right", "Return"}));
    clickIn(designerTitle, at.paperLeft);
    desk.key(QStringLiteral("ctrl+a"));
    desk.type(QStringLiteral("abc"));
    clickIn(designerTitle, at.designerOk);
    EXPECT_EQ(boxesShown(20000), 1);
    EXPECT_TRUE(focusedOn(designerTitle)) << desk.focusedWindowTitle().toStdString();
    desk.key(QStringLiteral("ctrl+a"));
    desk.type(QStringLiteral("100"));
    designerOkCloses(at.designerOk);

    ended(program);
}

// The designer at the desk: a first-label position, a label width and a line width of 99999999,
// each left by Tab, are refused with one box and the focus back in the designer; mended, they are
// taken and ＯＫ closes the window.
TEST_F(DeskFocusTest, TheDesignerRefusesLengthsNoSheetHoldsWhereTyped)
{
    SKIP_WITHOUT_DESK();
    installShippedFiles();
    createDatabase(QStringLiteral("2.1.5"));
    const Places at = places();
    ASSERT_NO_FATAL_FAILURE(started());
    // 印刷ﾌｫｰﾏｯﾄ設定 > ネームプレート > the paper tab, then the line tab (the shipped plate takes
    // millimetres).
    const struct {
        std::vector<const char *> menu;
        std::vector<std::pair<QPoint, const char *>> boxes; // the box and the value then taken
    } openings[] = {{{"Up", "Up", "Right", "Return"}, {{at.paperLeft, "10"}, {at.paperWidth, "50"}}},
                    {{"Up", "Up", "Right", "Down", "Down", "Return"}, {{at.lineWidth, "1"}}}};
    for (const auto &opening : openings) {
        QThread::msleep(500);
        ASSERT_NO_FATAL_FAILURE(designerFromMenu(opening.menu));
        for (const auto &[box, taken] : opening.boxes) {
            retype(designerTitle, box, QStringLiteral("99999999"));
            EXPECT_EQ(boxesShown(20000), 1);
            EXPECT_TRUE(focusedOn(designerTitle)) << desk.focusedWindowTitle().toStdString();
            retype(designerTitle, box, QString::fromLatin1(taken));
            EXPECT_EQ(boxesShown(3000), 0);
        }
        designerOkCloses(at.designerOk);
    }

    ended(program);
}

// A picture path typed into the designer's パス of a program just started, left by Tab, by a click
// on another box and by a click on ＯＫ: a file that is there is taken with no box and ＯＫ closes
// the designer at its first click; one that is not is said once, the designer stays, and the name
// typed next lands in パス and is taken as it is left. Saved at the exit, the plate's picture is in the format file, and the plate printed
// before the exit has the picture drawn.
TEST_F(DeskFocusTest, APathTypedInThePictureTabIsTakenOrRefusedByEveryWayOut)
{
    SKIP_WITHOUT_DESK();
    installShippedFiles();
    createDatabase(QStringLiteral("2.1.5"));
    const Places at = places();
    ASSERT_NO_FATAL_FAILURE(twoPatientsStored());
    QImage picture(120, 60, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int i = 1; i <= 6; ++i)
        ASSERT_TRUE(picture.save(path(QStringLiteral("scan60%1.jpg").arg(i)), "JPG"));
    ASSERT_NO_FATAL_FAILURE(started());

    enum class Leave { tab, click, ok }; // by Tab, by a click on the start X, by a click on ＯＫ
    const struct {
        const char *name;
        Leave by;
        const char *typed;
        const char *mended; // the name typed after the refusal; none for a file that is there
    } cases[] = {{"Tab, found", Leave::tab, "scan601.jpg", nullptr},
                 {"Tab, missing", Leave::tab, "scan600.jpg", "scan602.jpg"},
                 {"a click, missing", Leave::click, "scan600.jpg", "scan603.jpg"},
                 {"a click, found", Leave::click, "scan604.jpg", nullptr},
                 {"ＯＫ, missing", Leave::ok, "scan600.jpg", "scan605.jpg"},
                 {"ＯＫ, found", Leave::ok, "scan606.jpg", nullptr}};
    bool first = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QThread::msleep(500);
        // 印刷ﾌｫｰﾏｯﾄ設定 > ネームプレート > 画像...
        ASSERT_NO_FATAL_FAILURE(designerFromMenu({"Up", "Up", "Right", "Down", "Down", "Down", "Down", "Return"}));
        if (first)
            clickIn(designerTitle, at.pictureOut);
        first = false;
        clickIn(designerTitle, at.picturePath);
        desk.key(QStringLiteral("ctrl+a"));
        desk.type(QString::fromLatin1(c.typed));
        const auto leave = [&] {
            if (c.by == Leave::tab)
                desk.key(QStringLiteral("Tab"));
            else
                clickIn(designerTitle, c.by == Leave::click ? at.pictureLeft : at.designerOk);
        };
        leave();
        if (c.mended) {
            EXPECT_EQ(boxesShown(20000), 1);
            EXPECT_TRUE(focusedOn(designerTitle)) << desk.focusedWindowTitle().toStdString();
            desk.key(QStringLiteral("ctrl+a"));
            desk.type(QString::fromLatin1(c.mended));
            leave();
        }
        EXPECT_EQ(boxesShown(3000), 0);
        if (c.by != Leave::ok) {
            designerOkCloses(at.designerOk);
        } else {
            // The one click on ＯＫ that took the path closed the designer.
            EXPECT_TRUE(focusedOn(mainTitle)) << desk.focusedWindowTitle().toStdString();
            EXPECT_FALSE(window(designerTitle));
        }
    }

    // Patient 1001 opened and its plate printed from the file menu; the exit asks about the format
    // changed and stores it, and ends the sheet.
    clickIn(mainTitle, at.numberBox);
    desk.key(QStringLiteral("ctrl+a"));
    desk.type(QStringLiteral("1001"));
    desk.key(QStringLiteral("Return"));
    QThread::msleep(1500);
    for (const char *k : {"alt+f", "Down", "Return"}) {
        desk.key(QString::fromLatin1(k));
        QThread::msleep(300);
    }
    QThread::msleep(1500);
    desk.key(QStringLiteral("alt+f"));
    QThread::msleep(300);
    desk.key(QStringLiteral("x"));
    EXPECT_GE(boxesAnswered({QStringLiteral("Return")}), 1);
    ASSERT_TRUE(testing_support::awaitFinished(program, "the program after its exit"));
    EXPECT_EQ(program.exitCode(), 0);

    QByteArray plate;
    for (const QByteArray &line : fileBytes(QStringLiteral("SoltenaPrt.inp")).split('\n'))
        if (line.startsWith("1^90^"))
            plate = line;
    const QList<QByteArray> fields = plate.split('^');
    ASSERT_GE(fields.size(), 16) << plate.toStdString();
    EXPECT_EQ(fields[2], "1") << plate.toStdString(); // 出力有
    EXPECT_EQ(fields[14], "scan606.jpg") << plate.toStdString();
    const QStringList sheets = QDir(path(QStringLiteral("output"))).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_TRUE(fileBytes(QStringLiteral("output/") + sheets[0]).contains("/Subtype /Image"));
}

// Every side window of the main program closed at the desk, by Alt+F4 and by its close box (the
// window manager asks the window to close either way): プリンタ設定 and ラベル日付 go as their 戻る
// takes them and come back from the 編集 menu's keys; the input window, the current view and the
// label-set window, which nothing shows again, stay. No box, and the program goes on.
TEST_F(DeskFocusTest, ASideWindowClosedAtTheDeskIsNeverLost)
{
    SKIP_WITHOUT_DESK();
    installShippedFiles();
    createDatabase(QStringLiteral("2.1.5"));
    ASSERT_NO_FATAL_FAILURE(started());
    const auto shown = [&](const QString &title, bool expected) {
        QElapsedTimer waited;
        waited.start();
        while (window(title).has_value() != expected && waited.elapsed() < 10000)
            QThread::msleep(200);
        QThread::msleep(500); // a window that goes late goes within this
        return window(title).has_value();
    };
    const struct {
        QString title;
        const char *showAgain; // the 編集 menu's keys; none for a window that stays
    } windows[] = {{inputTitle, nullptr},
                   {QStringLiteral("カレントビュー"), nullptr},
                   {QStringLiteral("ラベルセット"), nullptr},
                   {QStringLiteral("プリンタ設定"), "ctrl+p"},
                   {dateTitle, "ctrl+d"}};
    // The close box is the last button of the title bar, at its right end.
    const std::function<void(const Desk::Window &)> routes[] = {
        [&](const Desk::Window &w) {
            const int bar = w.client.top() - w.frame.top();
            desk.click({w.frame.right() - bar / 2 - 2, titleBar(w).y()});
        },
        [&](const Desk::Window &) { desk.key(QStringLiteral("alt+F4")); }};
    for (const auto &close : routes) {
        for (const auto &c : windows) {
            SCOPED_TRACE(c.title.toStdString());
            const std::optional<Desk::Window> w = window(c.title);
            ASSERT_TRUE(w);
            desk.click(titleBar(*w));
            ASSERT_TRUE(focusedOn(c.title)) << desk.focusedWindowTitle().toStdString();
            close(*w);
            EXPECT_EQ(shown(c.title, !c.showAgain), !c.showAgain);
            EXPECT_EQ(boxesShown(500), 0);
            if (c.showAgain) {
                const std::optional<Desk::Window> main = window(mainTitle);
                ASSERT_TRUE(main);
                desk.click(titleBar(*main));
                ASSERT_TRUE(focusedOn(mainTitle)) << desk.focusedWindowTitle().toStdString();
                desk.key(QString::fromLatin1(c.showAgain));
                EXPECT_TRUE(shown(c.title, true));
            }
        }
    }
    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_EQ(desk.windows(program.processId()).size(), 6);

    ended(program);
}

// The buttons that discard, pressed right after a value their window refuses, of a program just
// started: the designer's ｷｬﾝｾﾙ closes the designer at the first click, with no box on the way, by
// every route a clerk takes to it with a value refused in a box: "abc" in the string tab's 左から
// clicked away at once; a line width of 0.001 (thinner than any line stored) clicked away at once,
// refused by Tab with its box's button clicked, by Enter with its box answered by Enter, or by a click
// on ＯＫ (the focus back in the box each time, the width still in it), refused and the desktop beside
// the windows clicked (the designer not the active window when ｷｬﾝｾﾙ is clicked), or left standing
// after Esc. The label date's 戻る after "x" hides its window at the first click, with no box.
TEST_F(DeskFocusTest, ButtonsThatDiscardTakeTheFirstClickAfterARefusedValue)
{
    SKIP_WITHOUT_DESK();
    installShippedFiles();
    createDatabase(QStringLiteral("2.1.5"));
    const Places at = places();
    ASSERT_NO_FATAL_FAILURE(started());
    // 印刷ﾌｫｰﾏｯﾄ設定 > ネームプレート > 文字列... or 線・長方形...
    const std::vector<const char *> stringTab{"Up", "Up", "Right", "Down", "Return"};
    const std::vector<const char *> lineTab{"Up", "Up", "Right", "Down", "Down", "Return"};
    const struct {
        const char *route;
        const std::vector<const char *> &menu;
        QPoint box;
        const char *typed;
        const char *key;   // pressed after the text, before the click on ｷｬﾝｾﾙ; or
        QPoint click;      // a place of the designer clicked then (none when null)
        bool boxByMouse;   // the box that shows answered by a click on its button, not by Enter
        bool desktop;      // then the desktop beside the program's windows clicked
    } routes[] = {{"左から abc, clicked at once", stringTab, at.stringLeft, "abc", nullptr, {}, false, false},
                  {"線幅 0.001, clicked at once", lineTab, at.lineWidth, "0.001", nullptr, {}, false, false},
                  {"線幅 0.001, refused by Tab, its box clicked", lineTab, at.lineWidth, "0.001", "Tab", {}, true, false},
                  {"線幅 0.001, refused by Enter", lineTab, at.lineWidth, "0.001", "Return", {}, false, false},
                  {"線幅 0.001, refused by a click on ＯＫ", lineTab, at.lineWidth, "0.001", nullptr, at.designerOk, true, false},
                  {"線幅 0.001, refused by Tab, the desktop clicked", lineTab, at.lineWidth, "0.001", "Tab", {}, false, true},
                  {"線幅 0.001, then Esc", lineTab, at.lineWidth, "0.001", "Escape", {}, false, false}};
    // A box's one button stands at the right end of its foot.
    const auto boxClicked = [&] {
        QElapsedTimer waited;
        waited.start();
        std::optional<Desk::Window> box;
        while (!(box = window(MsgTitleNormal)) && !(box = window(MsgTitleError)) && waited.elapsed() < 20000)
            QThread::msleep(150);
        if (!box)
            return 0;
        desk.click({box->client.right() - 45, box->client.bottom() - 20});
        waited.restart();
        while (window(box->title) && waited.elapsed() < 10000)
            QThread::msleep(150);
        return window(box->title) ? -1 : 1;
    };
    // A place of the screen no window of the program covers, from its lower right corner on.
    const auto desktop = [&] {
        const QList<Desk::Window> shown = desk.windows(program.processId());
        for (int y = 767; y > 0; y -= 20)
            for (int x = 1365; x > 0; x -= 20)
                if (std::none_of(shown.begin(), shown.end(), [&](const Desk::Window &w) { return w.frame.contains(QPoint(x, y)); }))
                    return QPoint(x, y);
        return QPoint();
    };
    for (const auto &r : routes) {
        SCOPED_TRACE(r.route);
        QThread::msleep(500);
        ASSERT_NO_FATAL_FAILURE(designerFromMenu(r.menu));
        clickIn(designerTitle, r.box);
        desk.key(QStringLiteral("ctrl+a"));
        desk.type(QString::fromLatin1(r.typed));
        if (r.key || !r.click.isNull()) {
            if (r.key)
                desk.key(QString::fromLatin1(r.key));
            else
                clickIn(designerTitle, r.click);
            const int refusals = QByteArray(r.key) == "Escape" ? 0 : 1;
            EXPECT_EQ(r.boxByMouse ? boxClicked() : boxesShown(refusals ? 20000 : 1500), refusals);
            EXPECT_TRUE(focusedOn(designerTitle)) << desk.focusedWindowTitle().toStdString();
        }
        if (r.desktop) {
            const QPoint beside = desktop();
            ASSERT_FALSE(beside.isNull());
            desk.click(beside);
            QElapsedTimer waited;
            waited.start();
            while (desk.focusedWindowTitle().startsWith(designerTitle) && waited.elapsed() < 5000)
                QThread::msleep(100);
            EXPECT_FALSE(desk.focusedWindowTitle().startsWith(designerTitle));
        }
        clickIn(designerTitle, at.designerCancel);
        EXPECT_EQ(boxesShown(3000), 0);
        EXPECT_TRUE(focusedOn(mainTitle)) << desk.focusedWindowTitle().toStdString();
        EXPECT_FALSE(window(designerTitle));
        if (window(designerTitle)) // left for the next route as a second click would leave it
            clickIn(designerTitle, at.designerCancel);
    }

    desk.key(QStringLiteral("ctrl+d"));
    ASSERT_TRUE(focusedOn(dateTitle)) << desk.focusedWindowTitle().toStdString();
    clickIn(dateTitle, at.dateOption);
    clickIn(dateTitle, at.dateBox);
    desk.type(QStringLiteral("x"));
    clickIn(dateTitle, at.dateHide);
    EXPECT_EQ(boxesShown(3000), 0);
    QElapsedTimer waited;
    waited.start();
    while (window(dateTitle) && waited.elapsed() < 10000)
        QThread::msleep(100);
    EXPECT_FALSE(window(dateTitle));

    ended(program);
}

// A start row off the sheet, typed in プリンタ設定 of a program just started (a new patient open in
// the input window): no box while it is typed, one box at Enter, and the keys typed right after the
// box's OK land in the row box, not in the patient: the row typed then is taken without a box, the
// patient saved afterwards has no bed, and the row box holds the row typed (copied from it into the
// next patient's bed, which is stored so).
TEST_F(DeskFocusTest, KeysTypedAfterAStartRowsBoxLandInTheRowBox)
{
    SKIP_WITHOUT_DESK();
    installShippedFiles();
    createDatabase(QStringLiteral("2.1.5"));
    const Places at = places();
    ASSERT_NO_FATAL_FAILURE(started());
    ASSERT_NO_FATAL_FAILURE(newPatient(QStringLiteral("77")));
    const QString printerTitle = QStringLiteral("プリンタ設定");
    clickIn(printerTitle, at.startRow);
    ASSERT_TRUE(focusedOn(printerTitle)) << desk.focusedWindowTitle().toStdString();
    desk.key(QStringLiteral("ctrl+a"));
    desk.type(QStringLiteral("99"));
    EXPECT_EQ(boxesShown(1500), 0);
    desk.key(QStringLiteral("Return"));
    EXPECT_EQ(boxesShown(20000, 0), 1);
    // Typed as soon as the window manager gives the window back its focus, as the clerk sees it:
    // keys sent while no window has it (the box just gone) reach no program at all.
    EXPECT_TRUE(focusedOn(printerTitle)) << desk.focusedWindowTitle().toStdString();
    desk.type(QStringLiteral("3"));
    desk.key(QStringLiteral("Return"));
    EXPECT_EQ(boxesShown(3000), 0);
    EXPECT_TRUE(focusedOn(printerTitle)) << desk.focusedWindowTitle().toStdString();

    // Saved from the main window: the "3" is nowhere in the patient.
    EXPECT_EQ(savedFromMainWindow(printerTitle, at.tabsToSave, QStringLiteral("77"), QStringLiteral("BedNo")), QString());

    // The row box holds "3": copied from it, pasted into the next patient's bed and stored.
    clickIn(printerTitle, at.startRow);
    ASSERT_TRUE(focusedOn(printerTitle)) << desk.focusedWindowTitle().toStdString();
    desk.key(QStringLiteral("ctrl+a"));
    desk.key(QStringLiteral("ctrl+c"));
    clickIn(mainTitle, at.numberBox);
    ASSERT_TRUE(focusedOn(mainTitle)) << desk.focusedWindowTitle().toStdString();
    desk.key(QStringLiteral("ctrl+a"));
    ASSERT_NO_FATAL_FAILURE(newPatient(QStringLiteral("79")));
    clickIn(inputTitle, at.bedNo);
    desk.key(QStringLiteral("ctrl+a"));
    desk.key(QStringLiteral("ctrl+v"));
    desk.key(QStringLiteral("Tab"));
    EXPECT_EQ(boxesShown(1500), 0);
    EXPECT_EQ(savedFromMainWindow(inputTitle, at.tabsToSave, QStringLiteral("79"), QStringLiteral("BedNo")), QStringLiteral("3"));

    ended(program);
}

// Keys typed ahead of an open, while the program is still busy with it, are the boxes' the open
// moves on to: the program is held still while the clerk types the number, its names and Enter after
// each, so every key waits for the open; the names land in their boxes and are saved.
TEST_F(DeskFocusTest, KeysTypedAheadOfAnOpenLandInTheBoxesItMovesOnTo)
{
    SKIP_WITHOUT_DESK();
    installShippedFiles();
    createDatabase(QStringLiteral("2.1.5"));
    const Places at = places();
    ASSERT_NO_FATAL_FAILURE(started());
    const auto pid = static_cast<pid_t>(program.processId());
    ::kill(pid, SIGSTOP);
    for (const QString &text : {QStringLiteral("78"), QStringLiteral("ABC"), QStringLiteral("abc")}) {
        desk.type(text);
        desk.key(QStringLiteral("Return"));
    }
    ::kill(pid, SIGCONT);
    ASSERT_TRUE(focusedOn(inputTitle)) << desk.focusedWindowTitle().toStdString();
    EXPECT_EQ(boxesShown(1500), 0);

    EXPECT_EQ(savedFromMainWindow(inputTitle, at.tabsToSave, QStringLiteral("78"), QStringLiteral("KanjaKanaName")),
              QStringLiteral("ABC"));
    EXPECT_EQ(storedField(QStringLiteral("78"), QStringLiteral("KanjaName")), QStringLiteral("ａｂｃ"));
    EXPECT_EQ(boxesShown(1000), 0);

    ended(program);
}

namespace {
// A window whose checked boxes are all left by every way (leave_task), and whether its boxes are
// left for other windows too (a modal window holds the program to itself).
struct CheckedWindow {
    const char *task; // the task's name of the window
    bool tabs;        // it has a tab strip of its own
    bool otherWindows;
    int share = 1; // the share of the window's boxes a run takes (leave_task), of `shares`
    int shares = 1;
};
class DeskLeaveTest : public DeskFocusTest, public ::testing::WithParamInterface<CheckedWindow> {};
} // namespace

// Every box of the window checked as the clerk leaves it, on every page of its tab strips, a refused
// text left by the ways the window and the toolkit offer (keys, the keys that change a page, shortcuts,
// clicks, tabs, the wheel, other windows), the boxes and the ways taken from the program's own
// widgets at run time (leave_task): at most one box a way (one where it leaves), the focus back in
// the box, no other control and no page changed, nothing stored, the keys typed after the box in the
// box; then a valid text taken. The keys and the tab strips on each page's first box, the other inputs
// once a window, every further box by every tab strip. One run of the program for all the boxes and
// ways of one window.
TEST_P(DeskLeaveTest, ARefusedBoxKeepsTheFocusWhateverTheClerkReachesFor)
{
    SKIP_WITHOUT_DESK();
    const CheckedWindow &c = GetParam();
    installShippedFiles();
    createDatabase(QStringLiteral("2.1.5"));
    QString why;
    ASSERT_TRUE(desk.start(QSize(1366, 768), why)) << why.toStdString();
    QProcess task;
    QStringList arguments{path(QString()), QString::fromLatin1(c.task)};
    if (c.shares > 1)
        arguments << QStringLiteral("%1/%2").arg(c.share).arg(c.shares);
    ASSERT_TRUE(testing_support::startProgram(task, QStringLiteral(LEAVE_TASK), arguments, &desk));
    ASSERT_TRUE(task.waitForFinished(testing_support::patience(600000)))
        << task.readAllStandardOutput().toStdString() << task.readAllStandardError().right(3000).toStdString();
    EXPECT_EQ(task.exitCode(), 0) << task.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(task.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString &line : lines)
        EXPECT_FALSE(line.startsWith(QStringLiteral("fail "))) << line.toStdString();
    ASSERT_TRUE(lines.last().startsWith(QStringLiteral("done "))) << lines.last().toStdString();
    std::printf("%s\n", qPrintable(lines.last()));
    // The window has boxes checked on leaving (in each share of them); each was left by a key and,
    // where the window has tab strips, by a way of each; the window's first box (in the first share)
    // by its controls, by the keys that change a page, by the wheel over its page and, for a
    // modeless window, by the other windows.
    QStringList boxes;
    for (const QString &line : lines)
        if (line.startsWith(QStringLiteral("box ")))
            boxes << line.mid(4);
    EXPECT_FALSE(boxes.isEmpty());
    const auto taken = [&](const QString &box, const QString &kind) {
        return std::any_of(lines.begin(), lines.end(), [&](const QString &l) {
            return l.startsWith(QStringLiteral("way ") + box + u' ') && l.mid(5 + box.size()).startsWith(kind);
        });
    };
    for (const QString &box : boxes) {
        SCOPED_TRACE(box.toStdString());
        EXPECT_TRUE(taken(box, QStringLiteral("key ")));
        if (c.tabs) {
            EXPECT_TRUE(taken(box, QStringLiteral("tab")));
        }
    }
    if (!boxes.isEmpty() && c.share == 1) {
        const QString &first = boxes.first();
        for (const char *kind : {"control ", "key ctrl+Tab", "key ctrl+Next", "key ctrl+p", "wheel up over the page"})
            EXPECT_TRUE(taken(first, QString::fromLatin1(kind))) << kind;
        if (c.otherWindows) {
            EXPECT_TRUE(taken(first, QStringLiteral("window ")));
        }
    }
}

// The clerk's work and the open patient at the desk, with the patient's own format as the parameter
// for new numbers and the lock file in use, in one run of the program: the common format changed in
// the designer and a number not yet stored typed asks about it, Cancel keeps the change (the exit
// asks, its Cancel stays) and Yes stores it before the number opens; a history step refused by
// another task's claim leaves the open patient, and the next step goes from there; 個別 chosen when
// the patient's own format cannot be read is refused and the program goes on with the patient; a
// format file read onto the patient's own format is asked about and stored with the patient when
// another patient opens; the common format changed again is asked about and stored by the exit.
TEST_F(DeskFocusTest, WorkAndThePatientStayThroughEveryRefusedOrAskedStep)
{
    SKIP_WITHOUT_DESK();
    installShippedFiles({QStringLiteral("KanjaRockControl= 1"), QStringLiteral("UsePrintPara= 1")});
    createDatabase(QStringLiteral("2.1.5"));
    const Places at = places();
    ASSERT_NO_FATAL_FAILURE(twoPatientsStored());
    const QString formatFile = QStringLiteral("SoltenaPrt.inp");
    const QByteArray shippedFormat = fileBytes(formatFile);
    ASSERT_FALSE(shippedFormat.isEmpty());
    ASSERT_NO_FATAL_FAILURE(started());

    const auto widthChanged = [&](const char *width) {
        ASSERT_NO_FATAL_FAILURE(designerFromMenu({"Up", "Up", "Right", "Return"}));
        retype(designerTitle, at.paperWidth, QString::fromLatin1(width));
        designerOkCloses(at.designerOk);
    };
    const auto typed = [&](const char *number) {
        clickIn(mainTitle, at.numberBox);
        desk.key(QStringLiteral("ctrl+a"));
        desk.type(QString::fromLatin1(number));
        desk.key(QStringLiteral("Return"));
    };

    // The common format changed, then a number not yet stored: the question comes, and Cancel
    // opens nothing and keeps the change, which the exit then asks about; staying there too, the
    // file is as shipped. The number typed again, Yes stores the change and the number opens.
    ASSERT_NO_FATAL_FAILURE(widthChanged("50"));
    typed("2001");
    EXPECT_EQ(boxesAnswered({QStringLiteral("Escape")}), 1);
    EXPECT_EQ(claimed(QString()), QString());
    desk.key(QStringLiteral("ctrl+x"));
    EXPECT_EQ(boxesAnswered({QStringLiteral("Escape")}), 1);
    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_EQ(fileBytes(formatFile), shippedFormat);
    typed("2001");
    EXPECT_EQ(boxesAnswered({QStringLiteral("Return")}), 1);
    EXPECT_EQ(claimed(QStringLiteral("0000002001")), QStringLiteral("0000002001"));
    const QByteArray savedFormat = fileBytes(formatFile);
    EXPECT_NE(savedFormat, shippedFormat);

    // Two stored patients opened one after the other; another task then holds the first. The
    // step back is refused and the second stays open and claimed; once the other task lets go,
    // the same step opens the first: the mark stayed on the second.
    typed("1001");
    EXPECT_EQ(claimed(QStringLiteral("0000001001")), QStringLiteral("0000001001"));
    typed("1003");
    EXPECT_EQ(claimed(QStringLiteral("0000001003")), QStringLiteral("0000001003"));
    EXPECT_EQ(boxesAnswered({}, 1500), 0);
    std::unique_ptr<KanjaRockStore> other = otherTaskHolds(QStringLiteral("0000001001"));
    ASSERT_TRUE(other);
    clickIn(mainTitle, at.before);
    EXPECT_EQ(boxesAnswered({QStringLiteral("Return")}), 1);
    EXPECT_EQ(claimed(QStringLiteral("0000001003 0000001001")), QStringLiteral("0000001003 0000001001"));
    other->lock(platform::RecordLock::Exclusive);
    other->putReset(KanjaRockSlotLast);
    other->unlock(true);
    other.reset();
    clickIn(mainTitle, at.before);
    EXPECT_EQ(claimed(QStringLiteral("0000001001")), QStringLiteral("0000001001"));
    EXPECT_EQ(boxesAnswered({}, 1500), 0);

    // 個別 chosen while the patient's own formats cannot be read: the reader's boxes, and the
    // program goes on with the patient open and claimed on the common format, the file untouched.
    execute(QStringLiteral("ALTER TABLE tblLabelPrt RENAME TO tblLabelPrtAway"));
    clickIn(QStringLiteral("ラベルセット"), at.individual);
    EXPECT_EQ(boxesAnswered({QStringLiteral("Escape"), QStringLiteral("Return")}), 2);
    execute(QStringLiteral("ALTER TABLE tblLabelPrtAway RENAME TO tblLabelPrt"));
    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_EQ(claimed(QStringLiteral("0000001001")), QStringLiteral("0000001001"));
    EXPECT_EQ(fileBytes(formatFile), savedFormat);

    // 個別 chosen again, readable now (the patient has no format of its own yet: the common one is
    // copied for it, which a notice says), and saved: the patient closes with its own format stored.
    clickIn(QStringLiteral("ラベルセット"), at.individual);
    EXPECT_EQ(boxesAnswered({}), 1);
    clickIn(mainTitle, at.save);
    EXPECT_EQ(claimed(QString()), QString());
    EXPECT_EQ(storedField(QStringLiteral("1001"), QStringLiteral("UsePrintPara")), QStringLiteral("1"));
    const QString ownFormat = storedOwnFormat(QStringLiteral("1001"));
    EXPECT_FALSE(ownFormat.isEmpty());
    EXPECT_EQ(boxesAnswered({}, 1500), 0);

    // Opened again, on its own format, and a format file (the shipped one) read onto it from the
    // menu, past its question: another patient opened asks, and Yes stores the format read.
    typed("1001");
    EXPECT_EQ(claimed(QStringLiteral("0000001001")), QStringLiteral("0000001001"));
    EXPECT_EQ(boxesAnswered({}, 1500), 0);
    const QString readFile = QStringLiteral("Shipped.inp");
    {
        QFile f(path(readFile));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(shippedFormat);
    }
    desk.key(QStringLiteral("alt+p"));
    for (const char *k : {"Home", "Return"}) {
        QThread::msleep(300);
        desk.key(QString::fromLatin1(k));
    }
    EXPECT_EQ(boxesAnswered({QStringLiteral("Return")}), 1); // read onto the patient's own format?
    ASSERT_TRUE(focusedOn(QStringLiteral("印刷フォーマットを開く"))) << desk.focusedWindowTitle().toStdString();
    desk.key(QStringLiteral("ctrl+a"));
    desk.type(path(readFile));
    desk.key(QStringLiteral("Return"));
    EXPECT_TRUE(focusedOn(mainTitle)) << desk.focusedWindowTitle().toStdString();
    EXPECT_EQ(boxesAnswered({}, 1500), 0);
    EXPECT_EQ(storedOwnFormat(QStringLiteral("1001")), ownFormat);
    typed("1003");
    EXPECT_EQ(boxesAnswered({QStringLiteral("Return")}), 1);
    EXPECT_EQ(claimed(QStringLiteral("0000001003")), QStringLiteral("0000001003"));
    EXPECT_NE(storedOwnFormat(QStringLiteral("1001")), ownFormat);

    // The common format changed once more: the exit asks, and Yes stores it before the end.
    ASSERT_NO_FATAL_FAILURE(widthChanged("60"));
    desk.key(QStringLiteral("ctrl+x"));
    EXPECT_GE(boxesAnswered({QStringLiteral("Return"), QStringLiteral("Return")}), 1);
    testing_support::awaitFinished(program, "the program after its exit");
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_NE(fileBytes(formatFile), savedFormat);
}

namespace {
class DeskKeysTest : public DeskFocusTest, public ::testing::WithParamInterface<bool> {
protected:
    // The tasks signed on in the lock file.
    static int tasksSignedOn()
    {
        std::unique_ptr<KanjaRockStore> records = KanjaRockStore_For(iniFileLabelDB, iniFileLKanjaRockdat);
        if (!records->open(KanjaRockOpen::Existing))
            return -1;
        int tasks = 0;
        for (int n = KanjaRockSlotFirst; n <= KanjaRockSlotLast; ++n)
            tasks += platform::Val(records->get(n).TaskSeq.remove(QChar(0))) != 0;
        records->close();
        return tasks;
    }
};
} // namespace

// Ctrl+X and Ctrl+C mean what the window they are pressed in means, with a new patient typed and
// not saved, with the shipped parameters and with the lock file in use (keys_task): in every window
// the program shows beside the main window or opens over it from the main window's entries, its
// first text box and its first editable combo cut, paste back and copy their chosen text, and its
// first other control takes neither key; the window stays with its work (the designer's edit
// typed before is still there and taken by its ＯＫ), no box is shown. In the main window Ctrl+X in
// the number box and on a button asks about the patient, and キャンセル keeps the program. A
// preview's zoom box steps its list by Down and Up. The last Ctrl+X in the main window, answered
// はい, stores the patient and the designer's edit and ends the program with status 0, its task
// signed off in the lock file.
TEST_P(DeskKeysTest, EachKeyDoesWhatItsWindowMeansAndNoWindowLosesItsWorkAtTheDesk)
{
    SKIP_WITHOUT_DESK();
    const bool lockFile = GetParam();
    installShippedFiles(lockFile ? QStringList{QStringLiteral("KanjaRockControl= 1")} : QStringList{});
    createDatabase(QStringLiteral("2.1.5"));
    const QByteArray shippedFormat = fileBytes(QStringLiteral("SoltenaPrt.inp"));
    QString why;
    ASSERT_TRUE(desk.start(QSize(1366, 768), why)) << why.toStdString();
    QProcess task;
    ASSERT_TRUE(testing_support::startProgram(task, QStringLiteral(KEYS_TASK), {path(QString())}, &desk));
    ASSERT_TRUE(task.waitForFinished(testing_support::patience(600000)))
        << task.readAllStandardOutput().toStdString() << task.readAllStandardError().right(3000).toStdString();
    const QStringList lines = QString::fromUtf8(task.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(task.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(task.exitCode(), 0) << task.readAllStandardError().right(3000).toStdString();
    ASSERT_FALSE(lines.isEmpty());
    for (const QString &line : lines)
        EXPECT_FALSE(line.startsWith(QStringLiteral("fail "))) << line.toStdString();
    const auto done = std::find_if(lines.begin(), lines.end(), [](const QString &l) { return l.startsWith(QStringLiteral("done ")); });
    ASSERT_NE(done, lines.end());
    std::printf("%s\n", qPrintable(*done));
    // The windows beside the main window (input, label set, current view, printer, date) and the
    // nine opened over it.
    EXPECT_EQ(done->split(u' ').value(1).toInt(), 14) << lines.join(u'\n').toStdString();
    EXPECT_NE(storedField(QStringLiteral("77"), QStringLiteral("KanjaKanaName")), QStringLiteral("(none)"));
    EXPECT_NE(fileBytes(QStringLiteral("SoltenaPrt.inp")), shippedFormat);
    if (lockFile) {
        EXPECT_EQ(tasksSignedOn(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedAndLockFile, DeskKeysTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &c) { return c.param ? "lock_file" : "shipped"; });

INSTANTIATE_TEST_SUITE_P(EachWindow, DeskLeaveTest,
                         ::testing::Values(CheckedWindow{"input", true, true}, CheckedWindow{"date", false, true},
                                           CheckedWindow{"printer", true, true},
                                           // The designer has the most boxes: its shares run side by side.
                                           CheckedWindow{"designer", true, false, 1, 3},
                                           CheckedWindow{"designer", true, false, 2, 3},
                                           CheckedWindow{"designer", true, false, 3, 3}),
                         [](const ::testing::TestParamInfo<CheckedWindow> &c) {
                             return std::string(c.param.task) +
                                    (c.param.shares > 1 ? "_" + std::to_string(c.param.share) + "of" + std::to_string(c.param.shares)
                                                        : std::string());
                         });

namespace {
// The main program at desks of a ward whose database is on a server.
class ServerDeskTest : public DeskFocusTest {
protected:
    // The places measured, the system's tables of this version made on the server database at
    // `location`, which the stored fields are read from from now on.
    void onServer(const QString &location)
    {
        mainWindowsRelease();
        mainProgramInit();
        testing_support::systemDatabaseCreate(location);
        platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(location);
        db.Execute(QStringLiteral("INSERT INTO tblSystem (ManageNo, DataVersion) VALUES (?, ?)"),
                   {SystemVersionManageNo, QStringLiteral("2.1.5")});
        db.Close();
        storedIn = location;
    }
};
} // namespace

// Two workstations on one server schema: one with a patient open and claimed (the lock records in
// use), one with the all-patients window open. The server stops as a power cut stops it and starts
// again: within seconds, while the search window is still open, both programs hold the database again
// and the claim's task is seen running, so a management check names both and the claimed patient
// stays the first one's; the first then saves its patient with no further box.
TEST_F(ServerDeskTest, AtTheDeskAfterAServerRestartEveryWorkstationIsSeenAgainWhateverItShows)
{
    SKIP_WITHOUT_DESK();
    const QString location = testing_support::testDatabaseLocation();
    if (location.isEmpty())
        GTEST_SKIP() << testing_support::serverUnavailable().toStdString();
    // Where the clerk clicks, measured on a file database before the folders name the server.
    installShippedFiles();
    createDatabase(QStringLiteral("2.1.5"));
    const Places at = places();
    ASSERT_NO_FATAL_FAILURE(onServer(location));
    // The second workstation's folder: the shipped files naming the server; the first's claims too.
    const QString second = path(QStringLiteral("second"));
    ASSERT_TRUE(QDir().mkpath(second));
    installShippedFiles({QStringLiteral("FileLabelDB= ") + location});
    for (const QString &name : QDir(path(QString())).entryList(QDir::Files))
        if (name != QStringLiteral("Label_db.mdb"))
            QFile::copy(path(name), second + u'/' + name);
    QFile::copy(QStringLiteral(SOLTENA_PROGRAM), second + QStringLiteral("/Soltena"));
    writeText(QStringLiteral("Soltena.ini"), readText(QStringLiteral("Soltena.ini")) << QStringLiteral("KanjaRockControl= 1"));

    const auto within = [](int seconds, const std::function<bool()> &holds) {
        QElapsedTimer waited;
        waited.start();
        while (!holds() && waited.elapsed() < seconds * 1000)
            QThread::msleep(300);
        return holds();
    };
    // The first workstation: a new patient typed, then the all-patients window open over it.
    const QString findTitle = QStringLiteral("全件検索");
    ASSERT_NO_FATAL_FAILURE(started());
    ASSERT_NO_FATAL_FAILURE(newPatient(QStringLiteral("1002")));
    clickIn(mainTitle, at.findAll);
    ASSERT_TRUE(focusedOn(findTitle)) << desk.focusedWindowTitle().toStdString();
    // The second, its windows over the first's, with its all-patients window open.
    QProcess other;
    ASSERT_TRUE(testing_support::startProgram(other, second + QStringLiteral("/Soltena"), {}, &desk));
    ASSERT_EQ(desk.settledWindows(other.processId(), 6).size(), 6) << other.readAllStandardError().toStdString();
    const auto otherWindow = [&](const QString &title) -> std::optional<Desk::Window> {
        for (const Desk::Window &w : desk.windows(other.processId()))
            if (w.title.startsWith(title))
                return w;
        return std::nullopt;
    };
    ASSERT_TRUE(otherWindow(mainTitle));
    desk.click(otherWindow(mainTitle)->client.topLeft() + at.findAll);
    ASSERT_TRUE(within(15, [&] { return bool(otherWindow(findTitle)); }));

    // The programs running, as a management run lists them; the slots whose task is seen running.
    const auto listed = [&] {
        try {
            return int(RunningMarks_For(location)->held().size());
        } catch (const platform::PlatformError &) {
            return -1; // the server has only just come up: nobody may be listed yet
        }
    };
    const auto runningSlots = [&] {
        std::unique_ptr<KanjaRockStore> records = KanjaRockStore_For(location, QString());
        int running = 0;
        try {
            if (records->open(KanjaRockOpen::Existing))
                for (int n = KanjaRockSlotFirst; n <= KanjaRockSlotLast; ++n)
                    running += records->marked(n) ? 1 : 0;
        } catch (const platform::PlatformError &) {
            return -1;
        }
        return running;
    };
    ASSERT_TRUE(within(20, [&] { return listed() == 2 && runningSlots() == 1; }));

    testing_support::ThrowawayServer::instance().stop(true);
    testing_support::ThrowawayServer::instance().start(false);
    // The search window still open and nobody touching either program.
    EXPECT_TRUE(within(platform::serverHoldRetakeSeconds + 10, [&] { return listed() == 2; })) << listed();
    EXPECT_TRUE(within(5, [&] { return runningSlots() == 1; })) << runningSlots();
    EXPECT_TRUE(otherWindow(findTitle));
    EXPECT_TRUE(window(findTitle));

    // The second ends; the first closes its search window and saves its patient: at most one box on
    // the way, naming the server.
    ended(other);
    if (const std::optional<Desk::Window> find = window(findTitle))
        desk.click(titleBar(*find));
    ASSERT_TRUE(focusedOn(findTitle)) << desk.focusedWindowTitle().toStdString();
    desk.key(QStringLiteral("Escape"));
    EXPECT_LE(boxesShown(1000), 1);
    EXPECT_TRUE(focusedOn(mainTitle)) << desk.focusedWindowTitle().toStdString();
    clickIn(mainTitle, at.nameBox);
    EXPECT_EQ(savedFromMainWindow(mainTitle, at.tabsToSave, QStringLiteral("1002"), QStringLiteral("KanjaKanaName")),
              QStringLiteral("ABC"));
    EXPECT_EQ(boxesShown(1000), 0);

    ended(program);
}

// The main program at a desk whose database is on a server, in each state a clerk leaves it in. The
// server ends the session of its hold (as it does for a workstation it thinks gone) and a management
// run takes the key before the link is back: within seconds one box stands in front, the only box
// shown, whatever was open before it; its OK ends the program with status 0 and no further box, and
// neither a patient nor a claim changes after the loss. A sheet printed under UpdateWithPrint= 1 and
// still in the printer comes out at the end; its output date is refused without a box.
TEST_F(ServerDeskTest, AtTheDeskAHoldTakenOverEndsTheProgramWithOneBoxWhateverTheScreenShows)
{
    SKIP_WITHOUT_DESK();
    const QString location = testing_support::testDatabaseLocation();
    if (location.isEmpty())
        GTEST_SKIP() << testing_support::serverUnavailable().toStdString();
    installShippedFiles();
    createDatabase(QStringLiteral("2.1.5"));
    const Places at = places();
    const QString previewTitle = iniLabelTab1Caption + QStringLiteral("印刷プレビュー");
    ASSERT_NO_FATAL_FAILURE(onServer(location));
    iniFileLabelDB = location;
    ASSERT_NO_FATAL_FAILURE(twoPatientsStored());
    QString why;
    ASSERT_TRUE(desk.start(QSize(1366, 768), why)) << why.toStdString();

    // The boxes the program shows, from the bottom of the stack to its top.
    const auto boxes = [&] {
        QList<Desk::Window> shown;
        for (const Desk::Window &w : desk.stackedWindows(program.processId()))
            if (w.title == MsgTitleNormal || w.title == MsgTitleError)
                shown << w;
        return shown;
    };
    const auto boxOpen = [&] {
        QElapsedTimer waited;
        waited.start();
        while (boxes().isEmpty() && waited.elapsed() < 20000)
            QThread::msleep(200);
        return boxes().size() == 1;
    };
    const auto opened = [&](const char *no) {
        desk.type(QString::fromLatin1(no));
        desk.key(QStringLiteral("Return"));
        EXPECT_EQ(boxesShown(1500), 0);
    };
    const auto keys = [&](std::initializer_list<const char *> pressed) {
        for (const char *k : pressed) {
            QThread::msleep(300);
            desk.key(QString::fromLatin1(k));
        }
    };
    // What is stored of the patients and their claims (the claims' table is made by the first
    // program that keeps them).
    const auto stored = [&] {
        QStringList rows = testing_support::rowsOf(location, LabelMdbTableNames.tblKanja);
        try {
            rows << testing_support::rowsOf(location, QStringLiteral("tblKanjaRock"));
        } catch (const platform::PlatformError &) {
        }
        return rows;
    };
    const auto printed = [&] { return QDir(path(QStringLiteral("output"))).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(); };

    const QStringList claims{QStringLiteral("KanjaRockControl= 1")};
    const struct State {
        const char *name;
        QStringList parameters;
        std::function<void()> shown; // brings the screen to the state
        bool sheetInPrinter = false;
    } states[] = {
        {"the input window with typed work", {}, [&] { newPatient(QStringLiteral("1002")); }},
        {"a message box",
         claims,
         [&] {
             ASSERT_NO_FATAL_FAILURE(newPatient(QStringLiteral("1002")));
             clickIn(inputTitle, at.birthDate);
             desk.type(QStringLiteral("S50.4.1"));
             desk.key(QStringLiteral("Tab"));
             ASSERT_TRUE(boxOpen());
         }},
        {"a Yes/No question",
         claims,
         [&] {
             opened("1001");
             clickIn(mainTitle, at.remove);
             ASSERT_TRUE(boxOpen());
         }},
        {"the designer", {}, [&] { designerFromMenu({"Up", "Up", "Right", "Return"}); }},
        {"a menu", {}, [&] { keys({"alt+p", "Up", "Up", "Right"}); }}, // the designer's, as the clerk goes to it
        {"the print preview, a sheet in the printer",
         claims + QStringList{QStringLiteral("UpdateWithPrint= 1")},
         [&] {
             opened("1001");
             keys({"alt+f", "Down", "Return"}); // ﾈｰﾑﾌﾟﾚｰﾄ 印刷: the patient is saved with it
             ASSERT_TRUE(focusedOn(mainTitle)) << desk.focusedWindowTitle().toStdString();
             EXPECT_EQ(boxesShown(1500), 0);
             keys({"alt+f", "Return"}); // its preview
             ASSERT_TRUE(focusedOn(previewTitle)) << desk.focusedWindowTitle().toStdString();
             EXPECT_EQ(printed(), 0);
         },
         true},
        {"the search window",
         claims,
         [&] {
             clickIn(mainTitle, at.findAll);
             ASSERT_TRUE(focusedOn(QStringLiteral("全件検索"))) << desk.focusedWindowTitle().toStdString();
         }},
    };
    const qint32 running = platform::serverLockKey(location, QStringLiteral("soltena.running."));
    const QByteArray takenOver = "the database was taken over";
    for (const State &s : states) {
        SCOPED_TRACE(s.name);
        installShippedFiles(QStringList{QStringLiteral("FileLabelDB= ") + location} + s.parameters);
        QDir(path(QStringLiteral("output"))).removeRecursively();
        startProgram(program, &desk);
        ASSERT_EQ(desk.settledWindows(program.processId(), 6).size(), 6) << program.readAllStandardError().toStdString();
        ASSERT_TRUE(focusedOn(mainTitle)) << desk.focusedWindowTitle().toStdString();
        ASSERT_NO_FATAL_FAILURE(s.shown());
        const QStringList before = stored();

        platform::Workspace otherSide = platform::DBEngine::CreateWorkspace(QStringLiteral("Other"));
        platform::Database other = otherSide.OpenDatabase(location);
        ASSERT_TRUE(testing_support::takeHoldOver(other, running, QStringLiteral("Soltena|%|%1|%").arg(program.processId()),
                                                  QStringLiteral("Admintra|0000|4321|20261215090000|PC09")));
        // The loss is found within the keeper's turns, well within the time the hold is re-taken
        // in (serverHoldRetakeSeconds), and said in the log as its box is shown: waited for as it
        // comes, the limit that promise with the margin a busy machine needs.
        QElapsedTimer clock;
        clock.start();
        QByteArray log;
        program.setReadChannel(QProcess::StandardError);
        while (!log.contains(takenOver) && clock.elapsed() < 60000 && program.state() == QProcess::Running) {
            program.waitForReadyRead(200);
            log += program.readAllStandardError();
        }
        ASSERT_TRUE(log.contains(takenOver)) << log.toStdString();
        EXPECT_LT(clock.elapsed(), 2 * platform::serverHoldRetakeSeconds * 1000);
        std::printf("%s: the loss found in %lld ms\n", s.name, static_cast<long long>(clock.elapsed()));
        // One box, the program's error box, in front of every window and with the focus.
        clock.restart();
        QList<Desk::Window> shown;
        QStringList stacked;
        const auto alone = [&] {
            log += program.readAllStandardError();
            const QList<Desk::Window> stack = desk.stackedWindows(program.processId());
            stacked.clear();
            for (const Desk::Window &w : stack)
                stacked << w.title;
            stacked << QStringLiteral("focus: ") + desk.focusedWindowTitle();
            shown = boxes();
            return log.contains(takenOver) && shown.size() == 1 && shown.first().title == MsgTitleError &&
                   stack.last().frame == shown.first().frame && desk.focusedWindowTitle() == MsgTitleError;
        };
        while (!alone() && clock.elapsed() < 20000)
            program.waitForReadyRead(200); // takes in what the program writes
        EXPECT_TRUE(alone()) << stacked.join(u'\n').toStdString() << "\n" << log.toStdString();

        // OK, and the end with no further box.
        desk.key(QStringLiteral("Return"));
        int further = 0;
        clock.restart();
        while (!program.waitForFinished(300) && clock.elapsed() < testing_support::awaited())
            if (const QList<Desk::Window> more = boxes(); !more.isEmpty() && more.first().frame != shown.value(0).frame) {
                ++further;
                desk.click(titleBar(more.last()));
                desk.key(QStringLiteral("Return"));
                shown = more;
            }
        log += program.readAllStandardError();
        EXPECT_EQ(program.state(), QProcess::NotRunning);
        EXPECT_EQ(program.exitCode(), 0) << log.toStdString();
        EXPECT_EQ(further, 0) << log.toStdString();
        EXPECT_EQ(log.count(takenOver), 1) << log.toStdString();
        EXPECT_EQ(stored().join(u'\n').toStdString(), before.join(u'\n').toStdString());
        EXPECT_EQ(printed(), s.sheetInPrinter ? 1 : 0);
        // The sheet's output date, owed to a database this program no longer holds, is refused in the log.
        EXPECT_EQ(log.contains("refused without a box"), s.sheetInPrinter) << log.toStdString();

        QStringList unlocked;
        for (platform::Recordset rs = other.OpenRecordset(QStringLiteral("SELECT pg_advisory_unlock(?, 1)::text AS v"), {running});
             !rs.Eof(); rs.MoveNext())
            unlocked << rs.Fields(QStringLiteral("v")).toString();
        EXPECT_EQ(unlocked, QStringList{QStringLiteral("true")});
        other.Close();
    }
}
