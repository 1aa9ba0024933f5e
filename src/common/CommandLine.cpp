/*
 * Turns the program's arguments into settings the rest of the program reads as globals.
 * CommandLine_Arguments puts the word taken from the environment ahead of the typed items, and
 * CommandLine_Analyze walks the list from left to right, so a later path or wait item replaces an
 * earlier one. ComputerName_Get stands apart and fills its own global.
 */
#include "common/CommandLine.h"

#include "common/LabeliniKeys.h"
#include "platform/files/paths.h"
#include "platform/system/process.h"
#include "platform/system/runtime.h"

namespace soltena {

void CommandLine_Init()
{
    UpdateMode = -1;
    CommandPrtIniFlag = false;
    WaitFlag = false;
}

QStringList CommandLine_Arguments(const QStringList &typed)
{
    const QString word = platform::takeEnvironment(AccessWordVariable);
    if (word.isNull())
        return typed;
    return QStringList{QStringLiteral("/U=") + word} + typed;
}

void CommandLine_Analyze(const QStringList &arguments)
{
    // Only the wait mode is reset by each parse; UpdateMode and CommandPrtIniFlag keep their
    // values unless an item changes them.
    WaitFlag = false;
    for (const QString &argument : arguments) {
        const QString item = platform::Trim(argument);
        if (!item.startsWith(u'/'))
            continue;
        const QString body = platform::Trim(item.mid(1));
        if (body.isEmpty())
            return;
        // Split at the first "=" only: "/I = a=b" gives the key "I" and the value "a=b".
        const qsizetype eq = body.indexOf(u'=');
        const QString key = eq < 0 ? body : platform::Trim(body.left(eq));
        const QString value = eq < 0 ? QString() : platform::Trim(body.mid(eq + 1));

        if (key == u"U") {
            // The word only selects a level; it is never shown or kept.
            if (value == iniUpdateWord)
                UpdateMode = -1;
            else if (value == iniUpdateWord0)
                UpdateMode = 0;
            else if (value == iniUpdateWord1)
                UpdateMode = 1;
        } else if (key == u"I") {
            CurrentFileLabelIni = platform::absolutePath(value);
        } else if (key == u"IP") {
            CurrentFileLabelPrtIni = platform::absolutePath(value);
            CommandPrtIniFlag = true;
        } else if (key == u"S") {
            WaitFlag = value == u"wait";
        }
        // CA=label comes with every hand-over to system management and needs nothing here.
    }
}

void ComputerName_Get()
{
    ComputerName = platform::computerName();
}

} // namespace soltena
