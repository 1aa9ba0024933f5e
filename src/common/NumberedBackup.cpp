// Numbered names and backups in one place: the first free number of a family of names, the next
// name of a rotated family (used by the parameter, format and master-file backups alike), the
// kept-copy suffix, the rotation itself and the save through a temporary file.
#include "common/NumberedBackup.h"

#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "platform/files/paths.h"
#include "platform/files/textfile.h"
#include "platform/system/runtime.h"
#include "platform/ui/application.h"

#include <QScopeGuard>

#include <algorithm>
#include <optional>

namespace soltena {

namespace {

constexpr uint32_t kBackupOperations = FileOperations({0, 3, 6, 7, 11});

// A temporary file of a save that did not complete is of no use to anyone: it goes without a box.
void discard(const QString &path)
{
    try {
        if (platform::fileKind(path) == platform::FileKind::Regular)
            platform::deleteFile(path);
    } catch (const platform::PlatformError &) {
    }
}

// Keeps the target's content as its next backup, then puts the temporary file in its place.
bool backupAndReplace(const SafeSave &save)
{
    const BackupKind &kind = save.backup;
    if (BackupFile_Sub(kind, FileOpe_WaitExists, 0, save.target, 0)) {
        int16_t number = 0;
        int32_t allUsed = platform::False;
        const QString name = BackupName_Get(kind, save.target, number, allUsed);
        if (name.isEmpty()) {
            NoticeBox(save.backupFailed);
            return false;
        }
        if (allUsed == platform::True && !Backup_Shift(kind, name, number)) {
            NoticeBox(save.shiftFailed);
            return false;
        }
        // A copy, not a move: the file keeps its name and content until the new one replaces it.
        // A file that vanished meanwhile needs no backup.
        if (!RunStep([&] { platform::copyFile(save.target, name); }, {platform::errFileNotFound}).ok())
            return false;
    }
    return RunStep([&] { platform::replaceFile(save.temporary, save.target); }).ok();
}

} // namespace

bool BackupFile_Sub(const BackupKind &kind, int16_t fileOpeCode, int32_t flag, const QString &path, int16_t tolerance)
{
    return TextFile_Sub({kind.fileNo, path, kind.line, kBackupOperations, tolerance == 1}, fileOpeCode, flag) ==
           platform::True;
}

QString NumberedName_FirstFree(const QString &base, int last, const std::function<bool(const QString &)> &taken)
{
    for (int n = 1; n <= last; ++n) {
        const QString name = base + platform::Digits3(n);
        if (!taken(name))
            return name;
    }
    return {};
}

QString NumberedName_Next(const QString &base, int16_t last, const std::function<bool(const QString &)> &taken,
                          int16_t &number, int32_t &allUsed)
{
    allUsed = platform::True;
    if (last < 1)
        return {};
    const QString name = NumberedName_FirstFree(base, last, taken);
    if (!name.isEmpty()) {
        number = static_cast<int16_t>(name.right(3).toInt());
        allUsed = platform::False;
        return name;
    }
    number = last;
    return base + platform::Digits3(last);
}

QString KeptCopySuffix(const QString &extension, const QString &version)
{
    // An empty version would leave two dots side by side in the name.
    if (platform::Trim(version).isEmpty())
        return u'.' + extension + u'.';
    return u'.' + extension + u'.' + version + u'.';
}

QString BackupName_Make(const BackupKind &kind, const QString &path, int16_t number)
{
    return path + u'.' + kind.extension + u'.' + fixParameterVersion + u'.' + platform::Digits3(number);
}

QString BackupName_Get(const BackupKind &kind, const QString &path, int16_t &number, int32_t &allUsed)
{
    allUsed = platform::True;
    if (platform::Trim(path).isEmpty()) {
        NoticeBox(kind.emptyPathWarning);
        return {};
    }
    if (platform::Trim(kind.extension).isEmpty()) {
        NoticeBox(kind.emptyExtensionWarning);
        return {};
    }
    const QString numbered = BackupName_Make(kind, path, 1);
    return NumberedName_Next(
        numbered.left(numbered.size() - 3), std::min(iniParameterBakupSuMax, BackupNumberMax),
        [&](const QString &name) { return BackupFile_Sub(kind, FileOpe_WaitExists, 0, name, 0); }, number, allUsed);
}

bool Backup_Shift(const BackupKind &kind, const QString &lastName, int16_t count)
{
    ErrorFileNo = kind.fileNo;
    ErrorTableNo = 0;
    const QString base = lastName.left(lastName.size() - 3);
    for (int16_t i = 1; i <= count - 1; ++i) {
        if (i == 1 && !BackupFile_Sub(kind, FileOpe_Delete, 0, base + platform::Digits3(1), 1))
            return false;
        const QString from = base + platform::Digits3(i + 1);
        const QString to = base + platform::Digits3(i);
        const StepOutcome moved = RunStep(
            [&] {
                ErrorFileNo = kind.fileNo;
                ErrorTableNo = 0;
                platform::renameFile(from, to);
            },
            {platform::errFileNotFound});
        if (!moved.ok())
            return false;
        platform::DoEvents();
    }
    return true;
}

bool SafeSave_Run(const SafeSave &save)
{
    // Saves of the folder's files by several programs run one after the other, so two never
    // take the same backup number or shift the backups under each other.
    std::optional<platform::FolderLock> lock;
    if (!RunStep([&] {
             // The lock is a file made in the folder, as the temporary file is: a box names that one.
             ErrorFileNo = save.temporaryFileNo;
             ErrorTableNo = 0;
             lock.emplace(platform::folderOf(save.target));
         }).ok())
        return false;
    platform::removeStaleTemporaries(platform::folderOf(save.target));
    if (save.temporaryFile(FileOpe_WaitExists) && !save.temporaryFile(FileOpe_Delete))
        return false;
    // The writes are one step: a signal waits for them, except at a box of theirs, which it ends
    // unanswered, so that the save unwinds. However the save ends short of its rename, the
    // temporary file goes, closed first where the write was left with it open.
    const platform::SignalsDeferred writing;
    bool replaced = false;
    const auto leftOver = qScopeGuard([&] {
        if (replaced)
            return;
        if (platform::IsFileOpen(save.temporaryFileNo))
            platform::FileAbandon(save.temporaryFileNo);
        discard(save.temporary);
    });
    replaced = save.writeTemporary() && backupAndReplace(save);
    return replaced;
}

} // namespace soltena
