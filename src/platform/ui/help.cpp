/*
 * Answers a help request with a warning box worded by whether the file exists, and a registry read
 * with failure.
 */
#include "platform/ui/help.h"

#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"

namespace platform {

void ShowHelp(const QString &helpFile, int command, const QString &title)
{
    if (command == cdlHelpQuit)
        return;
    const QString name = fileNameOf(helpFile);
    bool found = false;
    try {
        // Only an Absent answer leads to the "not found" wording; a PlatformError counts as found.
        found = fileKind(helpFile) != FileKind::Absent;
    } catch (const PlatformError &) {
        found = true; // there, but not to be read
    }
    const QString text = found ? QStringLiteral("ヘルプファイル「%1」を表示できません。").arg(name)
                               : QStringLiteral("ヘルプファイル「%1」が見つかりません。").arg(name);
    MsgBox(text, vbOKOnly | vbExclamation, title);
}

bool readRegistryValue(quint32 root, const QString &keyName, const QString &valueName, QString &value)
{
    (void)root, (void)keyName, (void)valueName;
    // Emptied so that a caller ignoring the false answer reads no leftover text.
    value.clear();
    return false;
}

} // namespace platform
