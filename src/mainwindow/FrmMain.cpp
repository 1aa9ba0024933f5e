/*
 * Builds the main window, which exists at most once at a time and is created when frmMain() is
 * first called. The constructor places the controls, sets up menus, shortcuts and tool bar, and
 * then ties control events to member functions through wireEvents(). Two event filters run beside
 * it: one on the whole application stamps LastActionTime, the other on this window waits for a
 * move to end before the side windows are docked. Closing the window first passes through
 * ExitWorkSettle(), which can keep it open. frmMain_Release() takes the window down together with
 * the find and parameter windows.
 */
#include "mainwindow/FrmMain.h"


#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QStyle>
#include <QTimer>

#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "common/LSubNotify.h"
#include "mainwindow/FrmFind.h"
#include "mainwindow/FrmLPSet.h"
#include "mainwindow/KanjaWrite.h"
#include "mainwindow/MainState.h"
#include "mainwindow/ParameterToScreen.h"
#include "mainwindow/PendingWork.h"
#include "platform/ui/msgbox.h"
#include "platform/system/runtime.h"

namespace soltena {

namespace {
// A QPointer turns null by itself when the window is destroyed by other means, so frmMain() then
// builds a new one instead of returning a dangling reference.
QPointer<FrmMain> frmMainPtr;

// Every key press and mouse click in any window of the program is the clerk's activity, which
// the idle restart measures from.
class ActivityFilter : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        // Qt delivers the second press of a double click as its own event type instead of a
        // MouseButtonPress, so it is listed here too.
        case QEvent::MouseButtonDblClick:
            LastActionTime = QDateTime::currentDateTime();
            break;
        default:
            break;
        }
        // The base implementation returns false, so the event goes on to its receiver; this filter
        // only notes the time.
        return QObject::eventFilter(watched, event);
    }
};

// The icons come from the current application style, so the QApplication must exist before the
// window is built.
QIcon standardIcon(QStyle::StandardPixmap pixmap) { return QApplication::style()->standardIcon(pixmap); }
} // namespace

// The reference holds until frmMain_Release(); a call after that builds a fresh window with all
// its set-up, so use frmMainExists() where a window must not be created by asking.
FrmMain &frmMain()
{
    if (!frmMainPtr)
        frmMainPtr = new FrmMain;
    return *frmMainPtr;
}

bool frmMainExists() { return frmMainPtr != nullptr; }

void frmMain_Release()
{
    // The shut-down hook leads into the main window, so it is emptied before the window it would
    // use goes away.
    platform::setShutDown({});
    frmFind_Release();
    frmLPSet_Release();
    // Deleting a null pointer does nothing, so this step also holds when no main window was ever
    // made.
    delete frmMainPtr;
    frmMainPtr = nullptr;
}

namespace {

// Docks the side windows below the main window once it rests after a move, however it moved: a drag
// by its title bar moves it with no mouse move over it. Not during the drag: docking moves the main
// window itself when the stack would leave the screen, which must not fight the window manager.
class DockingAfterMoves : public QObject {
public:
    // Being a child of the main window, this object is deleted with it and needs no owner of its
    // own.
    explicit DockingAfterMoves(QWidget &main) : QObject(&main), main_(main)
    {
        rest_.setSingleShot(true);
        // Each move event restarts the single-shot timer, so docking happens once, 150 ms after
        // the last one: moves at 0, 100 and 200 ms give one docking at 350 ms.
        rest_.setInterval(150);
        QObject::connect(&rest_, &QTimer::timeout, this, [this] {
            // Checked again here because the window may have been hidden or minimized during the
            // wait.
            if (main_.isVisible() && !main_.isMinimized())
                SubFormPosition_Sub();
        });
        main.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // Moves made while the window is still hidden, such as its first placement, start no
        // docking.
        if (watched == &main_ && e->type() == QEvent::Move && main_.isVisible())
            rest_.start();
        // The move is only observed; returning true would keep it from the window itself.
        return false;
    }

private:
    QWidget &main_;
    QTimer rest_;
};

} // namespace

FrmMain::FrmMain()
{
    setWindowTitle(QStringLiteral("ソルテナ"));
    new DockingAfterMoves(*this);
    using platform::Move;
    // The numbers are left, top, width and height. The three box rows are 420 apart (tops 90, 510
    // and 930), and the right button column ends at 6450 + 1100 = 7550, inside the client width of
    // 7800 set below. Keep that width in step when a column moves.
    Move(lblKanjaNo, 120, 150, 1100, 300);
    Move(txtKanjaNo, 1300, 90, 1500, 330);
    Move(lblHD_KanjaSex, 3000, 150, 600, 300);
    Move(lblHD_KanjaAge, 3700, 150, 800, 300);
    Move(lblKanjaKanaName, 120, 570, 1100, 300);
    Move(txtKanjaKanaName, 1300, 510, 3200, 330);
    Move(lblKanjaName, 120, 990, 1100, 300);
    Move(txtKanjaName, 1300, 930, 3200, 330);
    Move(cmdFindAll, 4700, 90, 1600, 360);
    Move(cmdFindKana, 4700, 510, 1600, 360);
    Move(cmdFindHeya, 4700, 930, 1600, 360);
    Move(cmdWrite, 6450, 90, 1100, 360);
    Move(cmdDelete, 6450, 510, 1100, 360);
    Move(cmdExit, 6450, 930, 1100, 360);
    Move(lblNextPrint_Pos, 120, 1410, 3600, 300);
    Move(lblNextPageStart_Mes, 3800, 1410, 1800, 300);
    txtDestination.hide();
    platform::setIMEMode(txtKanjaNo, 3);
    platform::setIMEMode(txtKanjaKanaName, 6);
    platform::setIMEMode(txtKanjaName, 4);
    setTabOrder(&txtKanjaNo, &txtKanjaKanaName);
    setTabOrder(&txtKanjaKanaName, &txtKanjaName);

    tmrTimer0.setEnabled(false);
    tmrTimer0.setInterval(10000);
    tmrTimer1.setEnabled(false);
    tmrTimer1.setInterval(500);

    // The eight history entries are made once, empty and hidden, each inserted before mnuSep3.
    for (int i = 0; i < 8; ++i)
        mnuFileKanjaReadHistory.Load(i, mnuFile, QString(), &mnuSep3).setVisible(false);
    // With no history entry showing, both separators would stand side by side, so only mnuSep3
    // stays visible.
    mnuSep2.setVisible(false);
    mnuLPSet_Write.setEnabled(false);
    mnuLPSet_NameWrite.setEnabled(false);
    mnuLPSet_LN_Write.setEnabled(false);
    mnuLPSet_LN_NameWrite.setEnabled(false);
    popmnuParaSet.setVisible(false);
    // Shortcuts of this window alone: in the other windows Ctrl+X and Ctrl+C are their boxes' cut and copy.
    mnuFileExit.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    mnuEditPrinterSet.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuEditDate.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    mnuHelpContents.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuHelpSearch.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));

    tbrBar0.AddPlaceholder();
    // The first text is the button's key: button() finds it by that key here and in
    // RecordButtons_Sub, and ButtonClick hands it to tbrBar0_ButtonClick. A renamed key must
    // change in all of these places.
    tbrBar0.Add(QStringLiteral("tbrCurrent"), QStringLiteral("開く"), standardIcon(QStyle::SP_DialogOpenButton));
    tbrBar0.Add(QStringLiteral("tbrBefore"), QStringLiteral("前のデータを開く"), standardIcon(QStyle::SP_ArrowBack));
    tbrBar0.Add(QStringLiteral("tbrNext"), QStringLiteral("後のデータを開く"), standardIcon(QStyle::SP_ArrowForward));
    tbrBar0.AddPlaceholder();
    tbrBar0.Add(QStringLiteral("tbrWrite"), QStringLiteral("保存"), standardIcon(QStyle::SP_DialogSaveButton));
    tbrBar0.Add(QStringLiteral("tbrDelete"), QStringLiteral("削除"), standardIcon(QStyle::SP_TrashIcon));
    tbrBar0.AddPlaceholder();
    tbrBar0.Add(QStringLiteral("tbrAllFind"), QStringLiteral("全件検索"), standardIcon(QStyle::SP_FileDialogContentsView));
    tbrBar0.Add(QStringLiteral("tbrKanaFind"), QStringLiteral("期限付き検索"), standardIcon(QStyle::SP_FileDialogDetailedView));
    tbrBar0.Add(QStringLiteral("tbrHeyaFind"), QStringLiteral("分類順検索"), standardIcon(QStyle::SP_FileDialogListView));
    tbrBar0.button(QStringLiteral("tbrBefore")).setEnabled(false);
    tbrBar0.button(QStringLiteral("tbrNext")).setEnabled(false);

    platform::setClientSize(*this, 7800, 3000);
    // Handlers are attached only now, so nothing set on the controls above runs one.
    wireEvents();
    activity_ = std::make_unique<ActivityFilter>();
    // Installed on the application, the filter sees the events of every window, dialogs included.
    // One key press may pass it several times as it travels up to parent widgets, which merely
    // stamps the time again.
    qApp->installEventFilter(activity_.get());
}

// Members are destroyed in reverse order of declaration, so activity_ goes before the controls and
// the menus, and Qt drops a destroyed filter from the application by itself.
FrmMain::~FrmMain() = default;

// cmdExit_Click and closeEvent both ask here, so the button and the close box treat unsaved work
// alike. WorkPending() looks at the same WorkLeave::End kind, which keeps the two answers about
// the same work.
bool FrmMain::ExitWorkSettle() { return PendingWork_Settle(WorkLeave::End); }

bool FrmMain::WorkPending() { return PendingWork_Exists(WorkLeave::End); }

void FrmMain::closeEvent(QCloseEvent *e)
{
    if (!ExitWorkSettle()) {
        // A Qt close event starts out accepted, so it must be refused explicitly; returning here
        // also keeps the base class from handling a close the clerk cancelled.
        e->ignore();
        return;
    }
    Form::closeEvent(e);
}

// The lambdas capture this, which holds because the controls are members and end with the window.
void FrmMain::wireEvents()
{
    cmdExit.Click = [this] { cmdExit_Click(); };
    cmdFindAll.Click = [this] { cmdFindAll_Click(); };
    cmdFindKana.Click = [this] { cmdFindKana_Click(); };
    cmdFindHeya.Click = [this] { cmdFindHeya_Click(); };
    cmdWrite.Click = [this] { cmdWrite_Click(); };
    cmdDelete.Click = [this] { cmdDelete_Click(); };
    cmdDelete.GotFocus = [this] { cmdDelete_GotFocus(); };
    tmrTimer0.Tick = [this] { tmrTimer0_Timer(); };
    tmrTimer1.Tick = [this] { tmrTimer1_Timer(); };

    txtKanjaNo.GotFocus = [this] { txtKanjaNo_GotFocus(); };
    // The key code passes by reference all the way through, so the handler can change it for the
    // control that raised the event.
    txtKanjaNo.KeyDown = [this](int &k, int s) { txtKanjaNo_KeyDown(k, s); };
    txtKanjaNo.LostFocus = [this] { txtKanjaNo_LostFocus(); };
    // KanjaDisplay_Sub sets KanaNameRedrawF to 0 while it fills this box and KanjaNameRedrawF
    // while it fills the name box, then puts them back to -1; keep those brackets around any new
    // code that fills them.
    txtKanjaKanaName.Change = [this] { txtKanjaKanaName_Change(); };
    txtKanjaKanaName.GotFocus = [this] { txtKanjaKanaName_GotFocus(); };
    txtKanjaKanaName.KeyDown = [this](int &k, int s) { txtKanjaKanaName_KeyDown(k, s); };
    txtKanjaName.Change = [this] { txtKanjaName_Change(); };
    txtKanjaName.KeyDown = [this](int &k, int s) { txtKanjaName_KeyDown(k, s); };
    lblKanjaNo.MouseUp = [this](int b, int s, float x, float y) { lblKanjaNo_MouseUp(b, s, x, y); };
    lblKanjaKanaName.MouseUp = [this](int b, int s, float x, float y) { lblKanjaKanaName_MouseUp(b, s, x, y); };
    lblKanjaName.MouseUp = [this](int b, int s, float x, float y) { lblKanjaName_MouseUp(b, s, x, y); };

    tbrBar0.ButtonClick = [this](const QString &key) { tbrBar0_ButtonClick(key); };

    // Only handlers without arguments fit this table. A new menu item needs a row here, or its
    // click reaches no handler.
    const std::pair<platform::MenuItem *, void (FrmMain::*)()> menus[] = {
        {&mnuFileNPreView, &FrmMain::mnuFileNPreView_Click},
        {&mnuFileNamePlatePrint, &FrmMain::mnuFileNamePlatePrint_Click},
        {&mnuFileNamePlateEndDoc, &FrmMain::mnuFileNamePlateEndDoc_Click},
        {&mnuFileLPreView, &FrmMain::mnuFileLPreView_Click},
        {&mnuFileLabelPrint, &FrmMain::mnuFileLabelPrint_Click},
        {&mnuFileLabelEndDoc, &FrmMain::mnuFileLabelEndDoc_Click},
        {&mnuFileExit, &FrmMain::mnuFileExit_Click},
        {&mnuEditPrinterSet, &FrmMain::mnuEditPrinterSet_Click},
        {&mnuEditDate, &FrmMain::mnuEditDate_Click},
        {&mnuLPSet_Read, &FrmMain::mnuLPSet_Read_Click},
        {&mnuLPSet_Write, &FrmMain::mnuLPSet_Write_Click},
        {&mnuLPSet_NameWrite, &FrmMain::mnuLPSet_NameWrite_Click},
        {&mnuLPSet_CurrentFile, &FrmMain::mnuLPSet_CurrentFile_Click},
        {&mnuLPSet_KanjaNo, &FrmMain::mnuLPSet_KanjaNo_Click},
        {&mnuLPSet_KanaName, &FrmMain::mnuLPSet_KanaName_Click},
        {&mnuLPSet_KanjaName, &FrmMain::mnuLPSet_KanjaName_Click},
        {&mnuLPSet_LN_Read, &FrmMain::mnuLPSet_LN_Read_Click},
        {&mnuLPSet_LN_Write, &FrmMain::mnuLPSet_LN_Write_Click},
        {&mnuLPSet_LN_NameWrite, &FrmMain::mnuLPSet_LN_NameWrite_Click},
        {&mnuLPSet_LN_CurrentFile, &FrmMain::mnuLPSet_LN_CurrentFile_Click},
        {&mnuLPSet_NamePlatePaper, &FrmMain::mnuLPSet_NamePlatePaper_Click},
        {&mnuLPSet_NamePlateString, &FrmMain::mnuLPSet_NamePlateString_Click},
        {&mnuLPSet_NamePlateLine, &FrmMain::mnuLPSet_NamePlateLine_Click},
        {&mnuLPSet_NamePlateCircle, &FrmMain::mnuLPSet_NamePlateCircle_Click},
        {&mnuLPSet_NamePlatePicture, &FrmMain::mnuLPSet_NamePlatePicture_Click},
        {&mnuLPSet_LabelPaper, &FrmMain::mnuLPSet_LabelPaper_Click},
        {&mnuLPSet_LabelString, &FrmMain::mnuLPSet_LabelString_Click},
        {&mnuLPSet_LabelLine, &FrmMain::mnuLPSet_LabelLine_Click},
        {&mnuLPSet_LabelCircle, &FrmMain::mnuLPSet_LabelCircle_Click},
        {&mnuLPSet_LabelPicture, &FrmMain::mnuLPSet_LabelPicture_Click},
        {&mnuUtilHaitaInit, &FrmMain::mnuUtilHaitaInit_Click},
        {&mnuUtilInit, &FrmMain::mnuUtilInit_Click},
        {&mnuHelpContents, &FrmMain::mnuHelpContents_Click},
        {&mnuHelpSearch, &FrmMain::mnuHelpSearch_Click},
        {&mnuHelpVersion, &FrmMain::mnuHelpVersion_Click},
        // Each popup item does what the menu-bar item of its name does.
        {&popmnuLPSet_KanjaNo, &FrmMain::mnuLPSet_KanjaNo_Click},
        {&popmnuLPSet_KanaName, &FrmMain::mnuLPSet_KanaName_Click},
        {&popmnuLPSet_KanjaName, &FrmMain::mnuLPSet_KanjaName_Click},
        {&popmnuLPSet_NamePlatePaper, &FrmMain::mnuLPSet_NamePlatePaper_Click},
        {&popmnuLPSet_NamePlateString, &FrmMain::mnuLPSet_NamePlateString_Click},
        {&popmnuLPSet_NamePlateLine, &FrmMain::mnuLPSet_NamePlateLine_Click},
        {&popmnuLPSet_NamePlateCircle, &FrmMain::mnuLPSet_NamePlateCircle_Click},
        {&popmnuLPSet_NamePlatePicture, &FrmMain::mnuLPSet_NamePlatePicture_Click},
        {&popmnuLPSet_LabelPaper, &FrmMain::mnuLPSet_LabelPaper_Click},
        {&popmnuLPSet_LabelString, &FrmMain::mnuLPSet_LabelString_Click},
        {&popmnuLPSet_LabelLine, &FrmMain::mnuLPSet_LabelLine_Click},
        {&popmnuLPSet_LabelCircle, &FrmMain::mnuLPSet_LabelCircle_Click},
        {&popmnuLPSet_LabelPicture, &FrmMain::mnuLPSet_LabelPicture_Click},
    };
    for (const auto &[item, handler] : menus)
        item->Click = [this, handler] { (this->*handler)(); };
    // The history entries share one handler that takes the element's index, 0 to 7, so they are
    // wired outside the table.
    mnuFileKanjaReadHistory.Click = [this](int index) { mnuFileKanjaReadHistory_Click(index); };
}

} // namespace soltena
