#pragma once
// Services of the main program that reach into its windows: the notification sound of the
// label sets that are due, the request to a running relay program to quit, and the docking of
// the side windows below the main window. The windows sit above this library, so the main
// program hands them over at start-up (SubForms); a window not handed over is left alone.
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ui/sound.h"
#include "platform/ui/ui.h"

namespace soltena {

// The windows and controls the services use.
struct SubFormWindows {
    QPointer<QWidget> frmMain;
    QPointer<QWidget> frmLabelInput;
    QPointer<QWidget> frmLCurrentView;
    QPointer<QWidget> frmLabelDisplay;
    QPointer<QWidget> picLBColorLamp0;     // lamp 0 of the input window
    QPointer<platform::Timer> tmrTimer1;   // the main window's lamp timer
    QPointer<QLineEdit> txtDestination;    // the main window's end of the link to the relay
};
extern SubFormWindows SubForms;

// The sound file as the sound commands name it: a double quote, the program folder with a
// trailing backslash, the parameter Label5to8_SoundPath, a double quote.
extern QString NotifySoundTarget;
// The sound the commands opened (null while none is open).
extern std::unique_ptr<platform::Sound> NotifySound;
// The name the open sound was opened under.
extern QString NotifySoundName;

// Closes the sound, forgets the windows, empties the target and the link's names.
void LSubNotify_Init();
// Builds NotifySoundTarget from the parameters (after the parameter file is read).
void NotifySoundTarget_Set();

// Sound commands: "Open <name>", "Play <name>", "Close <name>", the name in double quotes or
// not. Answers 0 on success, else the sound interface's error number (261 unknown command,
// 263 no sound open under that name, 275 no such file). The name is only ever opened as a
// sound file.
int32_t MciCommand_Sub(const QString &command);
// Where the commands go; tests install a recorder. An empty one restores the real sound.
using MciCommandDevice = std::function<int32_t(const QString &command)>;
void setMciCommandDevice(MciCommandDevice device);

// The relay's item that the main program pokes.
extern const QString RelayQuitTopic; // "Relaydex|frmControl"
extern const QString RelayQuitItem;  // "txtSource"
extern const QString RelayQuitText;  // "Quit"
// Tells a running relay program to quit; nothing happens when none is running.
void RelayQuit_Sub();

// Docks the input window (ExecutiveType not 0) or the current view (ExecutiveType 0) below the
// main window and the display window below that one, visible or not.
void SubFormPosition_Sub();

} // namespace soltena
