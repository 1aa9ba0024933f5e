/*
 * Starts other programs through ProgramStart_Sub, which hands the request to an installed starter
 * or else to the platform's real start. The access word is looked up when a real start happens, so
 * a changed UpdateMode counts from the next start on.
 */
#include "common/ProgramStart.h"

#include "common/CommandLine.h"
#include "common/LabeliniKeys.h"
#include "platform/forms.h"
#include "platform/process.h"
#include "platform/runtime.h"

namespace soltena {

namespace {
ProgramStarter starter;
}

void setProgramStarter(ProgramStarter s) { starter = std::move(s); }

qint64 ProgramStart_Sub(const QString &storedName, const QStringList &arguments)
{
    // An installed starter receives the name and arguments only, without the access word.
    return starter ? starter(storedName, arguments)
                   : platform::StartProgram(storedName, arguments,
                                            {{QString::fromLatin1(AccessWordVariable), UpdateWord_Current()}});
}

QString UpdateWord_Current()
{
    switch (UpdateMode) {
    case -1: return iniUpdateWord;
    case 0: return iniUpdateWord0;
    default: return iniUpdateWord1;
    }
}

QStringList AdmintraHandOver_Arguments()
{
    return {QStringLiteral("/CA=label"), QStringLiteral("/I=") + CurrentFileLabelIni};
}

qint64 AdmintraHandOver_Start() { return ProgramStart_Sub(iniAdmintraExe, AdmintraHandOver_Arguments()); }

void MainForm_Unload(platform::Form &form)
{
    // Not read after the call, so the unload cannot be called off through it.
    int cancel = 0;
    form.Form_Unload(cancel);
    // Each main window's unload ends its program; one that came back would still end here.
    platform::End(0);
}

} // namespace soltena
