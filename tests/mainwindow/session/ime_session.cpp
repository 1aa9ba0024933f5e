// The main window typed into with the desktop's real Japanese input method (ibus with mozc, on a
// virtual X server): keys go through the engine as a clerk's do, and the stored rows are checked.
// The mainwindow tests run this program inside the session that ime-session makes (ImeEngineTest);
// on its own it has no input method to talk to.
#include "../main_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <map>

#include "designer/FrmLPSet_LN.h"
#include "designer/LPSet_LN.h"
#include "mainwindow/FindList.h"
#include "mainwindow/FrmFind.h"
#include "mainwindow/KanjaWrite.h"
#include "platform/ui/application.h"
#include "platform/print/printers.h"
#include "platform/ui/dialogs.h"

using namespace main_testing;

namespace {

// Every composition and commit the engine sends, as it sends it: installed after the program's
// own watch, it sees each event before that watch has dropped anything.
class EngineLog : public QObject {
public:
    QStringList preedits, commits;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::InputMethod) {
            const auto *ime = static_cast<QInputMethodEvent *>(e);
            if (!ime->preeditString().isEmpty())
                preedits << ime->preeditString();
            if (!ime->commitString().isEmpty())
                commits << ime->commitString();
        }
        return false;
    }
};

class ImeSession : public MainTest {
protected:
    void SetUp() override
    {
        MainTest::SetUp();
        if (IsSkipped())
            return;
        storePatient(QStringLiteral("790"), QStringLiteral("ﾀﾅｶ"), QStringLiteral("田中"), QDateTime::currentDateTime());
        storePatient(QStringLiteral("123"), QStringLiteral("ｱｲ"), QStringLiteral("相"), QDateTime::currentDateTime());
        frmLabelInput().move(0, 520);
        frmLabelInput().show();
        frmMain().move(0, 0);
        frmMain().show();
        frmMain().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frmMain()));
        qApp->installEventFilter(&log);
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&log);
        MainTest::TearDown();
    }

    static void xdotool(const QStringList &arguments)
    {
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(' ').toStdString();
    }
    // Keys as the keyboard sends them, each through the input method.
    static void keys(const QString &names)
    {
        xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} +
                names.split(u' ', Qt::SkipEmptyParts));
    }
    // A left click at the middle of a control, as the mouse makes it.
    static void click(QWidget &w)
    {
        const QPoint at = w.mapToGlobal(w.rect().center());
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("sleep"),
                 QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("1")});
    }
    static bool waitFor(const std::function<bool()> &done, int ms = 8000) { return QTest::qWaitFor(done, ms); }
    // The clerk opens a number: typed into the number box, Enter.
    void open(const QString &number)
    {
        FrmMain &m = frmMain();
        click(m.txtKanjaNo);
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == &m.txtKanjaNo; }));
        m.txtKanjaNo.selectAll();
        QString keyNames;
        for (const QChar c : number)
            keyNames += QString(c) + u' ';
        keys(keyNames + QStringLiteral("Return"));
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == &m.txtKanjaKanaName; }))
            << number.toStdString() << " typed, the box holds " << m.txtKanjaNo.text().toStdString();
        QString shown = number;
        EXPECT_EQ(m.txtKanjaNo.text(), KanjaNo_Edit(shown, 1));
    }
    // さとう typed into the box that has the focus, still being composed.
    void composeSatou()
    {
        log.preedits.clear();
        log.commits.clear();
        keys(QStringLiteral("s a t o u"));
        ASSERT_TRUE(waitFor([&] { return !log.preedits.isEmpty() && log.preedits.last() == QStringLiteral("さとう"); }))
            << log.preedits.join(u',').toStdString();
    }
    static QString storedKana(const QString &number)
    {
        return KanjaRecordRead_Sub(number) ? KanjaRecord.KanjaKanaName : QStringLiteral("(none)");
    }
    QWidget &toolButton(const QString &key)
    {
        QWidget *button = nullptr;
        for (QObject *o : frmMain().tbrBar0.button(key).associatedObjects())
            if (auto *b = qobject_cast<QToolButton *>(o))
                button = b;
        EXPECT_TRUE(button);
        return *button;
    }

    EngineLog log;
};

} // namespace

// さとう composed in patient 123's kana box when the toolbar shows patient 790: the engine commits
// it after the switch, and it must not become 790's kana name.
TEST_F(ImeSession, ACompositionNeverReachesThePatientShownNext)
{
    FrmMain &m = frmMain();
    open(QStringLiteral("790"));
    open(QStringLiteral("123"));
    composeSatou();
    click(toolButton(QStringLiteral("tbrBefore")));
    ASSERT_TRUE(waitFor([&] { return KanjaRecord.KanjaName == QStringLiteral("田中"); }));
    QTest::qWait(1500); // time for the engine's late commit
    EXPECT_EQ(m.txtKanjaKanaName.text(), QStringLiteral("ﾀﾅｶ")) << log.commits.join(u',').toStdString();
    click(m.cmdWrite);
    QTest::qWait(500);
    EXPECT_EQ(storedKana(QStringLiteral("790")), QStringLiteral("ﾀﾅｶ"));
    EXPECT_EQ(storedKana(QStringLiteral("123")), QStringLiteral("ｱｲ"));
}

// A composition the clerk leaves by clicking another box is committed once, into its own box.
TEST_F(ImeSession, ACompositionLeftWithTheMouseIsCommittedOnceIntoItsBox)
{
    FrmMain &m = frmMain();
    open(QStringLiteral("123"));
    composeSatou();
    click(m.txtKanjaName);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == &m.txtKanjaName; }));
    QTest::qWait(1500);
    EXPECT_EQ(m.txtKanjaKanaName.text(), QStringLiteral("ｱｲｻﾄｳ"));
    EXPECT_EQ(m.txtKanjaName.text(), QStringLiteral("相"));
}

// 保存 clicked while さとう is still composed: one click saves, the composition included.
TEST_F(ImeSession, SaveClickedWhileComposingSavesOnceWithTheComposedText)
{
    FrmMain &m = frmMain();
    open(QStringLiteral("123"));
    int saves = 0;
    const auto save = m.cmdWrite.Click;
    m.cmdWrite.Click = [&] {
        ++saves;
        save();
    };
    composeSatou();
    click(m.cmdWrite);
    ASSERT_TRUE(waitFor([&] { return saves > 0; }));
    QTest::qWait(1500);
    m.cmdWrite.Click = save;
    EXPECT_EQ(saves, 1);
    // The save clears the screen for the next patient: what it stored is what counts.
    EXPECT_EQ(storedKana(QStringLiteral("123")), QStringLiteral("ｱｲｻﾄｳ"));
}

// The number, birth-date, sex and blood-group boxes take keys directly while the engine is on:
// half-width digits, one Enter.
TEST_F(ImeSession, BoxesWithoutAnInputMethodTakeTheKeysDirectly)
{
    FrmMain &m = frmMain();
    FrmLabelInput &li = frmLabelInput();
    click(m.txtKanjaNo);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == &m.txtKanjaNo; }));
    log.preedits.clear();
    keys(QStringLiteral("1 2 3"));
    ASSERT_TRUE(waitFor([&] { return m.txtKanjaNo.text() == QStringLiteral("123"); })) << m.txtKanjaNo.text().toStdString();
    keys(QStringLiteral("Return"));
    ASSERT_TRUE(waitFor([&] { return KanjaRecord.KanjaName == QStringLiteral("相"); }));

    click(li.txtKanjaBirthDate);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == &li.txtKanjaBirthDate; }));
    keys(QStringLiteral("2 0 0 0 slash 1 slash 2"));
    ASSERT_TRUE(waitFor([&] { return li.txtKanjaBirthDate.text() == QStringLiteral("2000/1/2"); }))
        << li.txtKanjaBirthDate.text().toStdString();
    keys(QStringLiteral("Tab"));
    ASSERT_TRUE(waitFor([&] { return li.txtKanjaBirthDate.text() == QStringLiteral("平成12年01月02日"); }))
        << li.txtKanjaBirthDate.text().toStdString();

    click(li.cboKanjaSex);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == &li.cboKanjaSex; }));
    li.cboKanjaSex.lineEdit()->selectAll();
    keys(QStringLiteral("2"));
    ASSERT_TRUE(waitFor([&] { return li.cboKanjaSex.text() == QStringLiteral("2"); })) << li.cboKanjaSex.text().toStdString();
    keys(QStringLiteral("Return"));
    ASSERT_TRUE(waitFor([&] { return li.cboKanjaSex.text() == QStringLiteral("女"); }));
    EXPECT_TRUE(log.preedits.isEmpty()) << log.preedits.join(u',').toStdString();
}

// The kana name is stored as typed, in half-width with its small kana and long-sound mark; a kanji
// is refused, not cut away.
TEST_F(ImeSession, TheKanaNameIsStoredAsTypedAndAKanjiIsRefused)
{
    FrmMain &m = frmMain();
    open(QStringLiteral("124"));
    keys(QStringLiteral("j u minus r i g a k y a p p u Return"));
    ASSERT_TRUE(waitFor([&] { return m.txtKanjaKanaName.text() == QStringLiteral("ｼﾞｭｰﾘｶﾞｷｬｯﾌﾟ"); }))
        << m.txtKanjaKanaName.text().toStdString();
    m.txtKanjaName.setText(QStringLiteral("樹里"));
    click(m.cmdWrite);
    ASSERT_TRUE(waitFor([&] { return storedKana(QStringLiteral("124")) == QStringLiteral("ｼﾞｭｰﾘｶﾞｷｬｯﾌﾟ"); }))
        << storedKana(QStringLiteral("124")).toStdString();

    open(QStringLiteral("125"));
    keys(QStringLiteral("s u z u k i Return space i t i r o u space"));
    ASSERT_TRUE(waitFor([&] { return !log.preedits.isEmpty() && log.preedits.last() != QStringLiteral("いちろう"); }));
    keys(QStringLiteral("Return"));
    ASSERT_TRUE(waitFor([&] { return m.txtKanjaKanaName.text().size() > 5; })) << m.txtKanjaKanaName.text().toStdString();
    const QString typed = m.txtKanjaKanaName.text();
    ASSERT_TRUE(typed.startsWith(QStringLiteral("ｽｽﾞｷ "))) << typed.toStdString();
    m.txtKanjaName.setText(QStringLiteral("鈴木一郎"));
    boxes.expect(QStringLiteral("「カナ氏名」に半角のｱﾙﾌｧﾍﾞｯﾄ･数字･ｶﾅを入力して下さい"), platform::vbOK, MsgTitleNormal);
    const int shown = boxes.shownCount();
    click(m.cmdWrite);
    ASSERT_TRUE(waitFor([&] { return boxes.shownCount() > shown; }));
    EXPECT_EQ(m.txtKanjaKanaName.text(), typed);
    EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), QStringLiteral("125")), 0);
}

// A picture's path typed in the designer while the engine is on goes into the box as typed, in
// half-width with no composition, and Enter takes it for the item as a file chosen in the dialog is.
TEST_F(ImeSession, APathTypedInTheDesignersPictureBoxIsTakenAsTyped)
{
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path(QStringLiteral("wide.png"))));
    CurrentPaperKubun = QStringLiteral("2");
    LN_TabKey[2] = QStringLiteral("LN_Picture");
    const auto paper = colLabelPrtPaper.Item(QStringLiteral("200"));
    paper->YokoSu = 2;
    paper->TateSu = 5;
    const auto item = [] { return colLabelPrtPictureLN.Item(QStringLiteral("2") + LN_Picture_Key2[2]); };
    QString typed, taken;
    platform::setModalRunner([&](platform::Form &form) {
        auto &d = static_cast<FrmLPSet_LN &>(form);
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        log.preedits.clear();
        click(d.txtLPS_LN_Picture_Path);
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == &d.txtLPS_LN_Picture_Path; }));
        d.txtLPS_LN_Picture_Path.selectAll();
        keys(QStringLiteral("w i d e period p n g Return"));
        waitFor([&] { return item()->PicturePath == QStringLiteral("wide.png"); });
        typed = d.txtLPS_LN_Picture_Path.text();
        taken = item()->PicturePath;
        d.cmdLPS_Cancel.click();
    });
    LPSet_LN_Show();
    platform::setModalRunner({});
    EXPECT_EQ(typed, QStringLiteral("wide.png"));
    EXPECT_EQ(taken, QStringLiteral("wide.png"));
    EXPECT_TRUE(log.preedits.isEmpty()) << log.preedits.join(u',').toStdString();
}

// The font dialog's size box takes keys directly while the engine is on: 9 is 9, in half-width,
// with no composition (not 「9月」); letters it cannot read as a size are refused at ＯＫ with a box,
// the dialog left open with the focus in the size box, where the 9 typed next is taken.
TEST_F(ImeSession, TheFontDialogsSizeBoxTakesDigitsAndRefusesWhatIsNoSize)
{
    platform::FontChoice start;
    start.name = QStringLiteral("ＭＳ 明朝");
    start.size = 12;
    platform::FontDialog dialog(start, &frmMain());
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QLineEdit &size = *dialog.sizes.lineEdit();
    const auto typed = [&](const QString &keyNames, const QString &shown) {
        // The combo box takes the focus for the line edit it types into.
        dialog.sizes.setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == &dialog.sizes; }));
        QTest::qWait(300);
        size.selectAll();
        log.preedits.clear();
        keys(keyNames);
        ASSERT_TRUE(waitFor([&] { return size.text() == shown; })) << size.text().toStdString();
        QTest::qWait(500); // time for a composition the engine would start
        EXPECT_EQ(size.text(), shown);
        EXPECT_TRUE(log.preedits.isEmpty()) << log.preedits.join(u',').toStdString();
    };
    typed(QStringLiteral("9"), QStringLiteral("9"));
    typed(QStringLiteral("a b c"), QStringLiteral("abc"));
    boxes.expect(QStringLiteral("サイズは、数値を入力して下さい"), platform::vbOK, QStringLiteral("フォント"));
    const int shown = boxes.shownCount();
    dialog.buttons.button(QDialogButtonBox::Ok)->click();
    ASSERT_TRUE(waitFor([&] { return boxes.shownCount() > shown; }));
    QTest::qWait(300);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &dialog.sizes);
    typed(QStringLiteral("9"), QStringLiteral("9"));
    dialog.buttons.button(QDialogButtonBox::Ok)->click();
    ASSERT_TRUE(waitFor([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.choice().size, 9);
}

// Characters the engine types for characters of CP932, typed into the prefix of the name plate's
// 患者番号 in the designer (the shipped files, the engine in hiragana): the box takes each with no
// refusal, shows it as the code page holds it, the common format saved at the exit holds its CP932
// bytes, and the designer shows it again once the file is read as start-up reads it. What the
// engine commits is the fact this rests on, checked as well; ibus-mozc commits, for
//   ~ and Enter                                        WAVE DASH U+301C
//   - and Space to the candidate −                     MINUS SIGN U+2212 (its full width, F9, too)
//   || and Space to ‖                                  DOUBLE VERTICAL LINE U+2016
//   せんと, ぽんど, ひてい and Space to ¢, £, ¬        CENT, POUND, NOT SIGN U+00A2, U+00A3, U+00AC
// Its dash (だっしゅ) is HORIZONTAL BAR U+2015, CP932's own; no reading offers EM DASH U+2014 at once.
TEST_F(ImeSession, CharactersTypedIntoAFormatTextAreStoredAsTheCodePageHoldsThem)
{
    ASSERT_NO_FATAL_FAILURE(useShippedFiles());
    InputEventsOn_Set();
    ParameterToScreen_Sub();
    FrmMain &m = frmMain();
    m.move(0, 0);
    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    const auto codePoints = [](const QString &text) {
        QString out;
        for (const char32_t c : text.toUcs4())
            out += QStringLiteral("U+%1 ").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        return out.trimmed().toStdString();
    };
    // Keys typed, the candidate Space is pressed to (none: Enter commits the reading), the character
    // the engine commits, the text the box shows and the bytes the file holds.
    struct Typed {
        QString keys, candidate, committed, shown;
        QByteArray stored;
    };
    const Typed table[] = {
        {QStringLiteral("asciitilde"), {}, QStringLiteral("\u301C"), QStringLiteral("\uFF5E"), QByteArray("\x81\x60")},
        {QStringLiteral("minus"), QStringLiteral("\u2212"), QStringLiteral("\u2212"), QStringLiteral("\uFF0D"), QByteArray("\x81\x7C")},
        {QStringLiteral("bar bar"), QStringLiteral("\u2016"), QStringLiteral("\u2016"), QStringLiteral("\u2225"), QByteArray("\x81\x61")},
        {QStringLiteral("s e n n t o"), QStringLiteral("\u00A2"), QStringLiteral("\u00A2"), QStringLiteral("\uFFE0"), QByteArray("\x81\x91")},
        {QStringLiteral("p o n n d o"), QStringLiteral("\u00A3"), QStringLiteral("\u00A3"), QStringLiteral("\uFFE1"), QByteArray("\x81\x92")},
        {QStringLiteral("h i t e i"), QStringLiteral("\u00AC"), QStringLiteral("\u00AC"), QStringLiteral("\uFFE2"), QByteArray("\x81\xCA")},
    };
    // The designer opened from the menu on the name plate's 患者番号.
    const auto designer = [&](const std::function<void(FrmLPSet_LN &)> &work) {
        platform::setModalRunner([&](platform::Form &form) {
            auto &d = static_cast<FrmLPSet_LN &>(form);
            d.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            platform::ComboBox &items = d.cboLPS_LN_String_ItemName;
            for (int i = 0; i < items.listCount(); ++i)
                if (items.list(i) == QStringLiteral("患者番号"))
                    items.setListIndex(i);
            ASSERT_EQ(items.text(), QStringLiteral("患者番号"));
            work(d);
        });
        m.mnuLPSet_NamePlateString_Click();
        platform::setModalRunner({});
    };

    // The composition as the engine leaves it after a key: it may send more than one.
    const auto settled = [&] {
        for (qsizetype seen = -1; seen != log.preedits.size();) {
            seen = log.preedits.size();
            QTest::qWait(250);
        }
    };

    QString shown;
    QByteArray stored;
    designer([&](FrmLPSet_LN &d) {
        platform::TextBox &prefix = d.txtLPS_LN_String_String(0);
        ASSERT_EQ(prefix.text(), QStringLiteral("No."));
        click(prefix);
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == &prefix; }));
        QTest::qWait(300);
        prefix.selectAll();
        for (const Typed &t : table) {
            SCOPED_TRACE(t.keys.toStdString());
            log.preedits.clear();
            log.commits.clear();
            keys(t.keys);
            ASSERT_TRUE(waitFor([&] { return !log.preedits.isEmpty(); }));
            settled();
            for (int i = 0; !t.candidate.isEmpty() && log.preedits.last() != t.candidate; ++i) {
                ASSERT_LT(i, 30) << "no candidate " << codePoints(t.candidate) << " among " << log.preedits.join(u',').toStdString();
                keys(QStringLiteral("space"));
                settled();
            }
            keys(QStringLiteral("Return"));
            ASSERT_TRUE(waitFor([&] { return !log.commits.isEmpty(); })) << log.preedits.join(u',').toStdString();
            EXPECT_EQ(codePoints(log.commits.join(QString())), codePoints(t.committed));
            shown += t.shown;
            stored += t.stored;
            ASSERT_TRUE(waitFor([&] { return prefix.text() == shown; }))
                << prefix.text().toStdString() << " shown, " << codePoints(log.commits.join(QString())) << " committed";
        }
        click(d.cmdLPS_OK);
        ASSERT_TRUE(waitFor([&] { return !d.isVisible(); }));
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(LabelPrtItem_Find(QStringLiteral("101"))->get(QStringLiteral("String1")).toString(), shown);

    // The exit asks about the common format changed; はい stores it.
    boxes.expect(ChangedQuestion_Text(QStringLiteral("共通フォーマット")), platform::vbYes, MsgTitleNormal);
    EXPECT_EQ(expectEnd([&] { m.cmdExit_Click(); }), 0);
    boxes.verifyAllShown();
    QFile file(platform::localPath(CurrentFileLabelPrtIni));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray record;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith("1^01^"))
            record = line;
    ASSERT_EQ(record.split('^').value(13).toHex(' '), stored.toHex(' ')) << record.toHex(' ').toStdString();

    // Started again: the format read from the file as start-up reads it.
    LabelPrtItem_Find(QStringLiteral("101"))->set(QStringLiteral("String1"), QString());
    ASSERT_TRUE(LabelPrtini_Read(1));
    designer([&](FrmLPSet_LN &d) {
        EXPECT_EQ(d.txtLPS_LN_String_String(0).text(), shown);
        d.cmdLPS_Cancel.click();
    });
}

// A bed typed with the input method on (the shipped 病床 leaves it as the clerk last set it) and
// typed again, in full width or as letters, is work not saved: the exit, another number, the search
// list and the idle restart each stop for it, and a half-width digit pasted too. Saved at the exit,
// the bed typed is what is stored.
TEST_F(ImeSession, ABedRetypedWithTheInputMethodOnIsAskedAboutOnEveryWayOut)
{
    ASSERT_NO_FATAL_FAILURE(useShippedFiles());
    InputEventsOn_Set();
    ParameterToScreen_Sub();
    FrmMain &m = frmMain();
    FrmLabelInput &li = frmLabelInput();
    // The windows apart again where the parameters placed them.
    li.move(0, 520);
    m.move(0, 0);
    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    storePatient(QStringLiteral("1001"), QStringLiteral("ｱｵｷ"), QStringLiteral("青木"), QDateTime::currentDateTime());
    ASSERT_TRUE(FindListRefresh_Sub());
    // Keys into 病床 as the clerk types them: the engine's Enter commits, the box's Enter checks.
    const auto bedTyped = [&](const QString &keyNames, const QString &landed) {
        click(li.txtBedNo);
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == &li.txtBedNo; }));
        QTest::qWait(300);
        li.txtBedNo.selectAll();
        keys(keyNames);
        ASSERT_TRUE(waitFor([&] { return li.txtBedNo.text() == landed; }))
            << li.txtBedNo.text().toStdString() << " / " << log.preedits.join(u',').toStdString();
        // The last box of the page: its check runs, the cursor stays.
        keys(QStringLiteral("Return"));
        QTest::qWait(300);
    };
    const auto savedWith = [&](const QString &keyNames, const QString &bed) {
        // What was typed before is let go: the stored bed back in its box.
        if (KanjaMode != KanjaMode_None)
            li.txtBedNo.setText(storedField(QStringLiteral("1001"), QStringLiteral("BedNo")));
        ASSERT_EQ(openNumber(QStringLiteral("1001")), KanjaRead_Stored);
        bedTyped(keyNames, bed);
        click(m.cmdWrite);
        ASSERT_TRUE(waitFor([&] { return KanjaMode == KanjaMode_None; }));
        ASSERT_EQ(storedField(QStringLiteral("1001"), QStringLiteral("BedNo")), bed);
        ASSERT_EQ(openNumber(QStringLiteral("1001")), KanjaRead_Stored);
        ASSERT_EQ(li.txtBedNo.text(), bed);
    };
    const QString endQuestion = QStringLiteral("「患者情報」が変更されています。\r\n保存してから終了しますか？");
    // Every way out stops at the bed typed; the patient stays open with it.
    const auto everyWayOutAsks = [&](const QString &typed) {
        SCOPED_TRACE(typed.toStdString());
        boxes.expect(endQuestion, platform::vbCancel, MsgTitleNormal);
        EXPECT_EQ(expectEnd([&] { m.cmdExit_Click(); }), -1);
        boxes.verifyAllShown();

        boxes.expect(OpenOverChangesQuestion, platform::vbCancel, MsgTitleNormal);
        click(m.txtKanjaNo);
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == &m.txtKanjaNo; }));
        QTest::qWait(300); // the click's release, which places the cursor, before the selection
        m.txtKanjaNo.selectAll();
        const int shown = boxes.shownCount();
        keys(QStringLiteral("1 2 3 Return"));
        ASSERT_TRUE(waitFor([&] { return boxes.shownCount() > shown; }));
        boxes.verifyAllShown();

        boxes.expect(OpenOverChangesQuestion, platform::vbCancel, MsgTitleNormal);
        FrmFind &all = frmFindAll();
        for (int i = 0; i < all.list.listCount(); ++i)
            if (all.list.itemData(i).trimmed().endsWith(QStringLiteral("123")))
                all.list.setListIndex(i);
        ASSERT_GE(all.list.listIndex(), 0);
        all.cmdOK_Click();
        boxes.verifyAllShown();

        // The idle restart asks nobody: it waits while work would be dropped.
        iniLabelEndTime = 1;
        LastActionTime = QDateTime::currentDateTime().addSecs(-600);
        EXPECT_EQ(expectEnd([&] { m.tmrTimer0_Timer(); }), -1);
        iniLabelEndTime = 0;

        EXPECT_EQ(KanjaRecord.KanjaNo.trimmed(), QStringLiteral("0000001001"));
        EXPECT_EQ(li.txtBedNo.text(), typed);
    };

    // ３ stored, ５ typed (the engine turns the digit keys into full-width digits).
    savedWith(QStringLiteral("3 Return"), QStringLiteral("３"));
    bedTyped(QStringLiteral("5 Return"), QStringLiteral("５"));
    everyWayOutAsks(QStringLiteral("５"));
    // Letters, converted to full width by the engine's F9.
    savedWith(QStringLiteral("a F9 Return"), QStringLiteral("ａ"));
    bedTyped(QStringLiteral("b F9 Return"), QStringLiteral("ｂ"));
    everyWayOutAsks(QStringLiteral("ｂ"));
    // A half-width 6 pasted over the full-width ３.
    savedWith(QStringLiteral("3 Return"), QStringLiteral("３"));
    QGuiApplication::clipboard()->setText(QStringLiteral("6"));
    bedTyped(QStringLiteral("ctrl+v"), QStringLiteral("6"));
    everyWayOutAsks(QStringLiteral("6"));
    // はい at the exit stores it and ends.
    boxes.expect(endQuestion, platform::vbYes, MsgTitleNormal);
    EXPECT_EQ(expectEnd([&] { m.cmdExit_Click(); }), 0);
    ASSERT_EQ(LabelMdb_Open(1), platform::True); // the end closed it
    EXPECT_EQ(storedField(QStringLiteral("1001"), QStringLiteral("BedNo")), QStringLiteral("6"));
}

// た typed into the boxes of the main window that take the input method in turn and left
// unconfirmed (underlined), at both layouts of the windows, the focus then taken by each thing the
// clerk reaches for, from the windows' own widgets: on each page of the input
// window its first box that takes the input method and its first that does not; the label-set
// window's first box; another tab of the input window; the main window's menu; the input window's
// title bar. The composition ends in its own box, committed there as the desktop commits it (a menu
// opened over it has the engine give it up, the box as it was); no other box of the three windows
// changes; the row saved holds it in that box's field alone, and the
// name plate printed shows it nowhere else.
TEST_F(ImeSession, ACompositionEndsInItsOwnBoxWhateverTakesTheFocus)
{
    ASSERT_NO_FATAL_FAILURE(useShippedFiles());
    InputEventsOn_Set();
    ParameterToScreen_Sub();
    FrmMain &m = frmMain();
    FrmLabelInput &li = frmLabelInput();
    FrmLabelDisplay &ld = frmLabelDisplay();
    storePatient(QStringLiteral("1001"), QStringLiteral("ｱｵｷ"), QStringLiteral("青木"), QDateTime::currentDateTime());
    const QString inputTitle = li.windowTitle();
    const QList<QWidget *> windows{&m, &li, &ld};

    // What every box of the three windows shows.
    const auto shown = [&] {
        std::map<QWidget *, QString> texts;
        for (QWidget *w : windows) {
            for (QLineEdit *e : w->findChildren<QLineEdit *>())
                texts[e] = e->text();
            for (QComboBox *c : w->findChildren<QComboBox *>())
                texts[c] = c->currentText();
        }
        return texts;
    };
    // A box told apart by its window and its place there.
    const auto nameOf = [](const QWidget *w) {
        const QPoint at = w->mapTo(w->window(), QPoint());
        return QStringLiteral("%1 %2 at %3,%4")
            .arg(w->window()->windowTitle(), QString::fromLatin1(w->metaObject()->className()))
            .arg(at.x())
            .arg(at.y());
    };
    const auto printed = [&] {
        QStringList log;
        li.txtNP_OutputSuIn.setText(QStringLiteral("1"));
        platform::Printer().setLog(&log);
        m.mnuFileNamePlatePrint_Click();
        platform::Printer().setLog(nullptr);
        platform::Printer().KillDoc();
        return printedTexts(log);
    };
    // The boxes a clerk types into and reaches for, in the order they stand.
    const auto boxesOf = [](QWidget &area) {
        QList<QLineEdit *> found;
        for (QLineEdit *e : area.findChildren<QLineEdit *>())
            if (e->isVisible() && e->isEnabled())
                found << e;
        std::sort(found.begin(), found.end(), [](QLineEdit *a, QLineEdit *b) {
            const QPoint pa = a->mapToGlobal(QPoint()), pb = b->mapToGlobal(QPoint());
            return std::pair(pa.y(), pa.x()) < std::pair(pb.y(), pb.x());
        });
        return found;
    };
    const auto takesInputMethod = [](QLineEdit *e) {
        return !e->isReadOnly() && e->testAttribute(Qt::WA_InputMethodEnabled);
    };
    // The control that holds the focus for a box (a combo box for its line edit).
    const auto focusOf = [](QWidget *w) {
        if (auto *combo = qobject_cast<QComboBox *>(w->parentWidget()); combo && combo->lineEdit() == w)
            return static_cast<QWidget *>(combo);
        return w;
    };
    const auto clickAt = [](QPoint at) {
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("sleep"),
                 QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("1")});
    };
    // The engine's answers once it has sent nothing more for a while.
    const auto settled = [&] {
        for (qsizetype seen = -1; seen != log.commits.size() + log.preedits.size();) {
            seen = log.commits.size() + log.preedits.size();
            QTest::qWait(700);
        }
    };

    struct Way {
        QString name;
        int page;                     // the input window's page shown first; -1: as it is
        std::function<void()> leave; // the clerk's reach
        bool commits = true;         // false: the engine gives the composition up (a menu opened over it)
    };
    for (const int layout : {0, 1}) {
        SCOPED_TRACE(layout);
        // The windows as start-up places them: the input window beside the main window, or docked
        // below it with no title; the label-set window below them.
        iniExecutiveType = layout;
        li.setWindowTitle(layout == 0 ? inputTitle : QString());
        m.move(0, 0);
        li.stbTab1.setTab(0);
        if (layout == 0)
            li.move(std::min(m.frameGeometry().right() + 1, 1280 - li.frameGeometry().width()), 0);
        else
            li.move(0, m.frameGeometry().bottom() + 1);
        ld.move(0, std::max(m.frameGeometry().bottom(), li.frameGeometry().bottom()) + 1);
        ld.show();
        li.show();
        m.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
        QTest::qWait(300);
        if (KanjaMode != KanjaMode_None)
            m.cmdWrite_Click();
        ASSERT_EQ(openNumber(QStringLiteral("1001")), KanjaRead_Stored);
        const QStringList printedBefore = printed();

        QList<QLineEdit *> sources;
        for (QLineEdit *e : boxesOf(m.client()))
            if (takesInputMethod(e))
                sources << e;
        ASSERT_FALSE(sources.isEmpty());
        std::map<QLineEdit *, QString> started;
        for (QLineEdit *e : sources)
            started[e] = e->text();

        QList<Way> ways;
        for (int page = 0; page < li.stbTab1.count(); ++page) {
            li.stbTab1.setTab(page);
            const QList<QLineEdit *> onPage = boxesOf(li.stbTab1.page(page));
            for (const bool ime : {true, false}) {
                const auto box = std::find_if(onPage.begin(), onPage.end(), [&](QLineEdit *e) {
                    return !e->isReadOnly() && takesInputMethod(e) == ime;
                });
                if (box != onPage.end())
                    ways.push_back(Way{QStringLiteral("the input window's ") + nameOf(*box), page, [&clickAt, e = *box] {
                                     clickAt(e->mapToGlobal(e->rect().center()));
                                 }});
            }
        }
        li.stbTab1.setTab(0);
        const QList<QLineEdit *> display = boxesOf(ld);
        ASSERT_FALSE(display.isEmpty());
        ways.push_back(Way{QStringLiteral("the label-set window's ") + nameOf(display.first()), -1, [&clickAt, e = display.first()] {
                         clickAt(e->mapToGlobal(e->rect().center()));
                     }});
        QTabBar *tabs = li.stbTab1.findChild<QTabBar *>();
        ASSERT_TRUE(tabs);
        ways.push_back(Way{QStringLiteral("another tab of the input window"), 0, [&clickAt, tabs] {
                         clickAt(tabs->mapToGlobal(tabs->tabRect(tabs->count() - 1).center()));
                     }});
        QMenuBar *menus = m.menuBar();
        ways.push_back(Way{QStringLiteral("the main window's menu"), -1, [&clickAt, menus] {
                         clickAt(menus->mapToGlobal(menus->actionGeometry(menus->actions().first()).center()));
                         ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 8000));
                         keys(QStringLiteral("Escape"));
                         ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 8000));
                     }, false});
        if (li.frameGeometry().top() < li.geometry().top())
            ways.push_back(Way{QStringLiteral("the input window's title bar"), -1, [&clickAt, &li] {
                             clickAt(QPoint(li.geometry().center().x(), (li.frameGeometry().top() + li.geometry().top()) / 2));
                         }});

        // Every way once a layout, the boxes typed into taken in turn.
        for (qsizetype turn = 0; turn < ways.size(); ++turn) {
            const Way &way = ways[turn];
            QLineEdit *source = sources[turn % sources.size()];
            SCOPED_TRACE((nameOf(source) + QStringLiteral(" left by ") + way.name).toStdString());
            if (way.page >= 0)
                li.stbTab1.setTab(way.page);
            auto expected = shown();
            click(*source);
            ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == focusOf(source); }));
            keys(QStringLiteral("End"));
            log.preedits.clear();
            log.commits.clear();
            keys(QStringLiteral("t a"));
            ASSERT_TRUE(waitFor([&] { return !log.preedits.isEmpty() && log.preedits.last() == QStringLiteral("た"); }))
                << log.preedits.join(u',').toStdString();
            if (way.commits)
                expected[source] += platform::toIMEModeWidth(QStringLiteral("た"), platform::imeMode(*source));
            way.leave();
            ASSERT_FALSE(HasFatalFailure());
            waitFor([&] { return source->text() == expected[source]; });
            settled();
            for (const auto &[box, text] : shown())
                EXPECT_EQ(text, expected[box]) << nameOf(box).toStdString() << "; the engine committed "
                                               << log.commits.join(u',').toStdString();
        }

        // Saved and opened again, the composed text is in its boxes' fields alone; printed, it shows
        // where those boxes show.
        std::map<QLineEdit *, QString> typed;
        for (QLineEdit *e : sources)
            typed[e] = e->text();
        li.stbTab1.setTab(0);
        m.cmdWrite_Click();
        boxes.verifyAllShown();
        ASSERT_EQ(KanjaMode, KanjaMode_None);
        ASSERT_EQ(openNumber(QStringLiteral("1001")), KanjaRead_Stored);
        const auto stray = [](const QString &text) {
            return text.contains(u'た') || text.contains(u'タ') || text.contains(u'ﾀ');
        };
        for (const auto &[box, text] : shown()) {
            auto *e = qobject_cast<QLineEdit *>(box);
            if (e && typed.count(e))
                EXPECT_EQ(text, typed[e]) << nameOf(box).toStdString();
            else
                EXPECT_FALSE(stray(text)) << nameOf(box).toStdString() << " holds " << text.toStdString();
        }
        const QStringList printedAfter = printed();
        for (const QString &text : printedAfter) {
            if (printedBefore.contains(text))
                continue;
            const bool ofASource =
                std::any_of(sources.begin(), sources.end(), [&](QLineEdit *e) { return text.contains(typed[e]); });
            EXPECT_TRUE(ofASource || !stray(text)) << text.toStdString() << " printed";
        }
        // The patient as it was, for the next layout.
        for (QLineEdit *e : sources)
            e->setText(started[e]);
        m.cmdWrite_Click();
        boxes.verifyAllShown();
    }
    iniExecutiveType = 0;
    li.setWindowTitle(inputTitle);
}

int main(int argc, char **argv)
{
    qputenv("CUPS_SERVER", "/dev/null/no-print-service");
    platform::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The X, font and input-method libraries keep their caches to the end of the process.
extern "C" const char *__asan_default_options() { return "detect_leaks=0"; }
