#include "common/LSubNotify.h"

#include <QCoreApplication>

#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "platform/dde.h"
#include "platform/paths.h"
#include "platform/runtime.h"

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
        if (!platform::fileExists(name))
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
    if (!main)
        return;
    QWidget *docked = iniExecutiveType != 0 ? SubForms.frmLabelInput.data() : SubForms.frmLCurrentView.data();
    // The input window overlaps the main window by 20 twips.
    const double overlap = iniExecutiveType != 0 ? 20 : 0;
    // By their frames, and kept on the screen's free area, so a main window moved low or a panel
    // of the desktop does not take a docked window out of reach.
    if (docked) {
        platform::Move(*docked, Left(*main), Top(*main) + Height(*main) - overlap);
        platform::keepOnScreen(*docked);
    }
    if (QWidget *display = SubForms.frmLabelDisplay; display && docked) {
        platform::Move(*display, Left(*main), Top(*docked) + Height(*docked));
        platform::keepOnScreen(*display);
    }
}

} // namespace soltena
