#pragma once
// Help and the registry, of which this desktop has neither: the calls answer as the original
// platform does when the help file or the registry value is absent.
#include <QString>

namespace platform {

// Help commands of the system's help calls.
enum HelpCommand : int {
    cdlHelpQuit = 2,          // close the help the program opened
    cdlHelpContents = 3,      // the contents page
    cdlHelpFinder = 11,       // the help topics
    cdlHelpPartialKey = 261,  // search by part of a key
};

// There is no viewer for the system's help file here: every command but closing tells the user,
// in a box titled `title` as the program titles its boxes, that the help file cannot be shown (or is
// not there at all); closing does nothing.
void ShowHelp(const QString &helpFile, int command, const QString &title = {});

// The help part of a window's common dialog control: the window sets the file and the command,
// then shows help in a box with the given title.
struct CommonDialogHelp {
    QString HelpFile;
    int HelpCommand = 0;
    void ShowHelp(const QString &title) const { platform::ShowHelp(HelpFile, HelpCommand, title); }
};

// Registry roots, as the system names them.
enum RegistryRoot : quint32 {
    HKEY_CLASSES_ROOT = 0x80000000u,
    HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u,
};

// Reads a text value of the registry. There is no registry here: every value is absent, so the
// answer is false and the value empty.
bool readRegistryValue(quint32 root, const QString &keyName, const QString &valueName, QString &value);

} // namespace platform
