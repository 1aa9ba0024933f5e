#include "platform/ui/msgbox.h"

#include "platform/ui/application.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>

namespace platform {

namespace {
// The standard buttons and dialogs speak the users' language: Qt's own Japanese texts are
// loaded as soon as any program of the system creates its application object.
void installJapaneseTexts()
{
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}
} // namespace
Q_COREAPP_STARTUP_FUNCTION(installJapaneseTexts)

namespace {
BoxResponder &responder()
{
    static BoxResponder r;
    return r;
}

QString displayText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// The window manager shortens a title longer than its title bar has room for (ソルテ… セージ): a box
// with a short text is widened until its title fits beside the title bar's icon and buttons, with
// room left for a title font a little larger than the program's.
void fitTitle(QMessageBox &box)
{
    QStyleOptionTitleBar bar;
    bar.initFrom(&box);
    bar.text = box.windowTitle();
    bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                        Qt::WindowCloseButtonHint;
    const int barHeight = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, &box);
    constexpr int wide = 4000;
    bar.rect = QRect(0, 0, wide, barHeight);
    const int buttons = wide - box.style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, &box).width();
    QFont font = box.font();
    font.setBold(true);
    const int wanted = QFontMetrics(font).horizontalAdvance(bar.text) + buttons + 2 * barHeight;
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    const QMargins m = grid->contentsMargins();
    grid->addItem(new QSpacerItem(std::max(0, wanted - m.left() - m.right()), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

namespace {
bool withheld = false;
unsigned long long shownBoxes = 0;

// The answer of a box nobody is asked: the button that gives up or stays out of it.
int withheldAnswer(int buttons)
{
    switch (buttons & 0x7) {
    case vbOKCancel:
    case vbRetryCancel:
    case vbYesNoCancel: return vbCancel;
    case vbAbortRetryIgnore: return vbAbort;
    case vbYesNo: return vbNo;
    default: return vbOK;
    }
}
} // namespace

void withholdBoxes() { withheld = true; }
bool boxesWithheld() { return withheld; }
void showBoxesAgain() { withheld = false; }

void closeBoxes()
{
    // Hidden, not closed: a box without a cancel button ignores the window manager's close.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog *>(w) && w->isVisible())
            w->hide();
}

void setBoxResponder(BoxResponder r) { responder() = std::move(r); }
bool hasBoxResponder() { return static_cast<bool>(responder()); }
QVariant respondToBox(const BoxCall &call) { return responder() ? responder()(call) : QVariant(); }

unsigned long long messageBoxesShown() { return shownBoxes; }

int MsgBox(const QString &prompt, int buttons, const QString &title)
{
    ++shownBoxes;
    if (withheld) {
        qWarning("a box withheld while the program ends: %s", qPrintable(prompt));
        return withheldAnswer(buttons);
    }
    const AnswerAwaited awaiting;
    if (responder()) {
        QVariant v = responder()({QStringLiteral("msgbox"), prompt, title, buttons, {}});
        awaiting.answered();
        return v.isValid() ? v.toInt() : vbCancel;
    }

    QMessageBox box;
    box.setWindowTitle(title.isEmpty() ? QCoreApplication::applicationName() : title);
    box.setText(displayText(prompt));
    switch (buttons & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Btn { int result; QMessageBox::StandardButton std; };
    std::vector<Btn> set;
    switch (buttons & 0x7) {
    case vbOKCancel: set = {{vbOK, QMessageBox::Ok}, {vbCancel, QMessageBox::Cancel}}; break;
    case vbAbortRetryIgnore:
        set = {{vbAbort, QMessageBox::Abort}, {vbRetry, QMessageBox::Retry}, {vbIgnore, QMessageBox::Ignore}};
        break;
    case vbYesNoCancel: set = {{vbYes, QMessageBox::Yes}, {vbNo, QMessageBox::No}, {vbCancel, QMessageBox::Cancel}}; break;
    case vbYesNo: set = {{vbYes, QMessageBox::Yes}, {vbNo, QMessageBox::No}}; break;
    case vbRetryCancel: set = {{vbRetry, QMessageBox::Retry}, {vbCancel, QMessageBox::Cancel}}; break;
    default: set = {{vbOK, QMessageBox::Ok}}; break;
    }
    QMessageBox::StandardButtons std;
    for (auto &b : set) std |= b.std;
    box.setStandardButtons(std);
    size_t def = (buttons & vbDefaultButton3) ? 2 : (buttons & vbDefaultButton2) ? 1 : 0;
    if (def < set.size()) box.setDefaultButton(set[def].std);
    fitTitle(box);
    QApplication::restoreOverrideCursor();
    // The window the clerk was in takes the focus back after the box, whatever the window manager
    // would give it to.
    QPointer<QWidget> before = QApplication::activeWindow();
    const int pressed = box.exec();
    awaiting.answered();
    if (before && before->isVisible() && !before->isActiveWindow() &&
        (!QApplication::activeModalWidget() || QApplication::activeModalWidget() == before))
        before->activateWindow();
    for (auto &b : set)
        if (pressed == b.std) return b.result;
    // Closing the box answers as its cancel button, or as its only button.
    for (auto &b : set)
        if (b.result == vbCancel) return vbCancel;
    return set.size() == 1 ? set[0].result : vbCancel;
}

QString InputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    if (withheld)
        return {};
    const AnswerAwaited awaiting;
    if (responder()) {
        QVariant v = responder()({QStringLiteral("inputbox"), prompt, title, 0, defaultText});
        awaiting.answered();
        return v.toString();
    }
    bool ok = false;
    QString text = QInputDialog::getText(nullptr, title, displayText(prompt), QLineEdit::Normal, defaultText, &ok);
    awaiting.answered();
    return ok ? text : QString();
}

} // namespace platform
