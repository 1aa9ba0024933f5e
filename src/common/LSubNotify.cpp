#include "common/LSubNotify.h"

#include <QCoreApplication>

#include <algorithm>

#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "platform/system/dde.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"

namespace soltena {

SubFormWindows SubForms;
QString NotifySoundTarget;
std::unique_ptr<platform::Sound> NotifySound;
QString NotifySoundName;

const QString RelayQuitTopic = QStringLiteral("Relaydex|frmControl");
const QString RelayQuitItem = QStringLiteral("txtSource");
const QString RelayQuitText = QStringLiteral("Quit");

namespace {

MciCommandDevice device;

// Link time-out of the poke, in tenths of a second.
constexpr int RelayQuitTimeout = 100;

// Sound interface error numbers.
constexpr int32_t MciErrUnrecognizedCommand = 261;
constexpr int32_t MciErrInvalidDeviceName = 263;
constexpr int32_t MciErrFileNotFound = 275;

void closeSound()
{
    if (NotifySound)
        NotifySound->close();
    NotifySound.reset();
    NotifySoundName.clear();
}

// The sound device must be gone before the application is: the program's last step releases it.
void releaseAtExit()
{
    static const bool registered = (qAddPostRoutine(closeSound), true);
    (void)registered;
}

QString unquoted(const QString &name)
{
    const QString t = platform::Trim(name);
    if (t.size() >= 2 && t.startsWith(u'"') && t.endsWith(u'"'))
        return t.mid(1, t.size() - 2);
    return t;
}

int32_t mciExec(const QString &command)
{
    const QString text = platform::Trim(command);
    const qsizetype space = text.indexOf(u' ');
    const QString verb = space < 0 ? text : text.left(space);
    const QString name = space < 0 ? QString() : unquoted(text.mid(space + 1));
    const bool isOpenName = NotifySound && name.compare(NotifySoundName, Qt::CaseInsensitive) == 0;

    if (verb.compare(QStringLiteral("Open"), Qt::CaseInsensitive) == 0) {
        if (platform::fileKind(name) != platform::FileKind::Regular)
            return MciErrFileNotFound;
        closeSound();
        releaseAtExit();
        NotifySound = std::make_unique<platform::Sound>();
        NotifySound->open(name);
        NotifySoundName = name;
        return 0;
    }
    if (verb.compare(QStringLiteral("Play"), Qt::CaseInsensitive) == 0) {
        if (!isOpenName)
            return MciErrInvalidDeviceName;
        NotifySound->play();
        return 0;
    }
    if (verb.compare(QStringLiteral("Close"), Qt::CaseInsensitive) == 0) {
        if (!isOpenName)
            return MciErrInvalidDeviceName;
        closeSound();
        return 0;
    }
    return MciErrUnrecognizedCommand;
}

} // namespace

void LSubNotify_Init()
{
    closeSound();
    SubForms = {};
    NotifySoundTarget.clear();
}

void NotifySoundTarget_Set()
{
    NotifySoundTarget = QStringLiteral("\"") + platform::programFolder() + QStringLiteral("\\") + iniLabel5to8_SoundPath +
                        QStringLiteral("\"");
}

int32_t MciCommand_Sub(const QString &command) { return device ? device(command) : mciExec(command); }

void setMciCommandDevice(MciCommandDevice d) { device = std::move(d); }

void RelayQuit_Sub()
{
    platform::DdeLink link;
    bool linkUp = true;
    // Runs one step; a missing partner marks the link down and the procedure goes on.
    const auto step = [&](const std::function<void()> &run) {
        const StepOutcome outcome = RunStep(run, {platform::errDdeNoPartner}, ErrorBoxForm::Code);
        if (outcome.passedError == platform::errDdeNoPartner)
            linkUp = false;
        return outcome.ok();
    };

    if (!step([&] { link.open(RelayQuitTopic, RelayQuitItem); }))
        return;
    for (int i = 0; i < 10; ++i)
        platform::DoEvents();
    if (linkUp) {
        if (SubForms.txtDestination)
            SubForms.txtDestination->setText(RelayQuitText);
        if (!step([&] { link.poke(RelayQuitText, RelayQuitTimeout * 100); }))
            return;
    }
    link.close();
}

void SubFormPosition_Sub()
{
    using platform::Height;
    using platform::Left;
    using platform::Top;
    QWidget *main = SubForms.frmMain;
    QWidget *docked = iniExecutiveType != 0 ? SubForms.frmLabelInput.data() : SubForms.frmLCurrentView.data();
    if (!main || !docked)
        return;
    QWidget *display = SubForms.frmLabelDisplay;
    // The input window overlaps the main window by 20 twips.
    const double overlap = iniExecutiveType != 0 ? 20 : 0;
    // By their frames, on the screen's free area, and never over the main window: a stack that
    // would run off the foot of the area (the main window moved low) moves up as one, the main
    // window with it, where kept on screen one by one the docked windows would slide under it.
    const QRect area = platform::availableArea(*main);
    const double areaTop = platform::toTwipsY(area.top());
    const double areaBottom = platform::toTwipsY(area.bottom() + 1);
    const double stack = Height(*main) - overlap + Height(*docked) + (display ? Height(*display) : 0);
    double top = Top(*main);
    if (top + stack > areaBottom)
        top = std::max(areaTop, areaBottom - stack);
    if (top != Top(*main))
        platform::Move(*main, Left(*main), top);
    // Each one below the window above it and kept on the screen, but never raised above `floor`:
    // the docked window never slides under the main window. The label-set window is wide and low:
    // where the stack is taller than the area it stays whole at the area's foot over the docked
    // window's lower part, never over the main window and its status bar.
    const auto dockBelow = [&](QWidget &w, double below, double floor) {
        platform::Move(w, Left(*main), below);
        platform::keepOnScreen(w);
        if (Top(w) < floor)
            platform::Move(w, Left(w), floor);
    };
    const double mainFoot = Top(*main) + Height(*main);
    dockBelow(*docked, mainFoot - overlap, mainFoot - overlap);
    if (display)
        dockBelow(*display, Top(*docked) + Height(*docked), mainFoot);
}

} // namespace soltena
