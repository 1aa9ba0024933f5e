/*
 * Creates, upgrades or rebuilds the common format file, as PrtParameterMenuOp selects. Setup
 * copies the shipped file. Version-up keeps a copy under an old-version name and then either
 * passes the file through the format reader and writer or replaces it with the shipped one,
 * depending on its version. Re-create keeps a backup and merges: each item line of the shipped
 * copy is matched with the backup by its first four characters. The lookups find the backup
 * through the shared LabelPrtiniBakPath, which must be set before they run.
 */
#include "admin/PrtParameterOperation.h"

#include "admin/Admintra.h"
#include "admin/FrmAdmintra.h"
#include "admin/TextMerge.h"
#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "platform/system/runtime.h"
#include "platform/files/textfile.h"

namespace soltena {

QString LabelPrtiniOldPath;
QString LabelPrtiniBakPath;
QString LabelPrtiniOrgLine;
QString LabelPrtiniOldLine;

namespace {

constexpr int32_t FileNoOrg = 3;
constexpr int32_t FileNoOld = 303;
// backupLineGet tests for the end of the file by this number, so it must be the one
// LabelPrtiniBakFile_Sub opens the backup under.
constexpr int32_t FileNoBak = 203;
constexpr uint32_t ReadOperations = FileOperations({0, 3, 6, 11});

const QString BackupFailed = QStringLiteral("（警告）共通フォーマットファイルのバックアップに失敗しました。処理を中断します。");

// The same-version backup name of the common format file, the copies moved down when every
// number is taken; "" after the warning.
QString keptFormatName()
{
    return RotatedBackupName_Get(LabelPrtiniBak_Name_Get, LabelPrtiniBak_Shift, BackupFailed,
                                 QStringLiteral("（警告）旧共通フォーマットファイルのシフト（リネーム）に失敗しました。処理を中断します。"),
                                 CurrentFileLabelPrtIni);
}

void setBar(int value)
{
    if (frmAdmintra)
        frmAdmintra->pgbLabelPrtini_Make.setValue(value);
}

// Each call reads the backup from its first line, so items may stand in a different order in the
// two files, and of several lines with the same key the first one counts.
Lookup backupLineGet(const QString &key, QString &rest)
{
    rest.clear();
    ErrorFileNo = FileNoBak;
    ErrorTableNo = 0;
    if (!LabelPrtiniBakFile_Sub(FileOpe_OpenRead, 0, LabelPrtiniBakPath, 0)) {
        NoticeBox(QStringLiteral("（警告）旧共通フォーマットファイル（旧バージョン）マージ処理のオープンに失敗しました。処理を中断します。"));
        return Lookup::Unreadable;
    }
    Lookup found = Lookup::Missing;
    while (!platform::Eof(FileNoBak)) {
        if (!LabelPrtiniBakFile_Sub(FileOpe_ReadLine, platform::True, LabelPrtiniBakPath, 0)) {
            found = Lookup::Unreadable;
            break;
        }
        const QString &line = LabelPrtiniBakLine;
        const QString trimmed = platform::Trim(line);
        if (trimmed.isEmpty() || trimmed.startsWith(u';'))
            continue;
        // The key is compared with the untrimmed line, so an indented line does not match a key
        // that starts with a character other than a blank.
        if (line.left(4) == key) {
            // For key "A001", the line "A001  x,y" gives "x,y": the blanks after the key and at
            // the end of the line are dropped.
            rest = platform::Trim(trimmed.mid(4));
            found = Lookup::Found;
            break;
        }
    }
    // A match and a failed read also come through here, because the next lookup opens the same
    // number again.
    LabelPrtiniBakFile_Sub(FileOpe_Close, 0, LabelPrtiniBakPath, 0);
    return found;
}

} // namespace

QString LabelPrtiniVersion() { return LabelPrtRecVersion.P(0); }

// Tied to OrgFileLabelPrtInp; MergeLabelPrtini_Func builds its own routine with the same number
// and buffer, to read the path it is given.
bool LabelPrtiniOrgFile_Sub(int16_t fileOpeCode, int32_t flag)
{
    return TextFile_Sub({FileNoOrg, OrgFileLabelPrtInp, LabelPrtiniOrgLine, ReadOperations}, fileOpeCode, flag) ==
           platform::True;
}

bool LabelPrtiniOldFile_Sub(int16_t fileOpeCode, int32_t flag, const QString &path)
{
    return TextFile_Sub({FileNoOld, path, LabelPrtiniOldLine, ReadOperations}, fileOpeCode, flag) == platform::True;
}

bool PrtParameterOperation_Func()
{
    ErrorFileNo = 103;
    ErrorTableNo = 0;
    if (frmAdmintra)
        frmAdmintra->pgbLabelPrtini_Make.setMax(100);
    setBar(0);

    switch (PrtParameterMenuOp) {
    case ManageOp_Setup:
        // A format file that appeared meanwhile is kept, not overwritten.
        if (!SetupCopy_Func(FileNoOrg, OrgFileLabelPrtInp, CurrentFileLabelPrtIni, keptFormatName, {}))
            return false;
        break;
    case ManageOp_VersionUp:
        // The name carries the version of the format file read last, so it has to be chosen before
        // LabelPrtini_Read runs below.
        LabelPrtiniOldPath = GetLabelPrtiniOldPath_Func();
        if (LabelPrtiniOldPath.isEmpty()) {
            NoticeBox(BackupFailed);
            return false;
        }
        // Every older file is kept under its old-version name before it is touched, also one that
        // is replaced by the shipped copy: it may hold the hospital's own layout.
        if (!FileSystemObject_Exec(FsoOpe_Copy, CurrentFileLabelPrtIni, LabelPrtiniOldPath))
            return false;
        // Compared as text: "2.0.3" and later are read and written back, while "2.0.2" is replaced
        // by the shipped copy. The write runs only after a successful read, so a failed read does
        // not lead to a rewritten file.
        if (LabelPrtiniVersion() >= QStringLiteral("2.0.3")) {
            if (!LabelPrtini_Read(1) || !LabelPrtini_Write())
                return false;
        } else if (!CopyLabelPrtOrg_Func()) {
            return false;
        }
        break;
    case ManageOp_Recreate: {
        LabelPrtiniBakPath = keptFormatName();
        // The file keeps its place until the merged file replaces it.
        if (LabelPrtiniBakPath.isEmpty() || !FileCopy_Func(103, CurrentFileLabelPrtIni, LabelPrtiniBakPath))
            return false;
        if (!MergeLabelPrtini_Func(OrgFileLabelPrtInp, LabelPrtiniBakPath, CurrentFileLabelPrtIni)) {
            NoticeBox(QStringLiteral("（警告）原始共通フォーマットファイルと旧共通フォーマットファイル（同バージョン）のマージに失敗しました。処理を中断します。"));
            return false;
        }
        break;
    }
    default:
        // Other values count as success but skip the full bar below, as nothing was done.
        return true;
    }
    setBar(100);
    return true;
}

bool CopyLabelPrtOrg_Func() { return FileCopy_Func(FileNoOrg, OrgFileLabelPrtInp, CurrentFileLabelPrtIni); }

QString GetLabelPrtiniOldPath_Func()
{
    return KeptCopyName_Get(
        {CurrentFileLabelPrtIni, platform::Trim(iniFileLabelPrtInp).isEmpty() || platform::Trim(CurrentFileLabelPrtIni).isEmpty(),
         QStringLiteral("（警告）共通フォーマットファイルのパス(CurrentFileLabelPrtIni)が、長さ０の文字列です。処理を中断します。"),
         iniFileLabelPrtOldExtend,
         QStringLiteral("（警告）旧共通フォーマットファイルのパスの拡張子指定(iniFileLabelPrtOldExtend)が、長さ０の文字列です。処理を中断します。"),
         LabelPrtiniVersion(), 999, [](const QString &n) { return LabelPrtiniOldFile_Sub(FileOpe_WaitExists, 0, n); },
         QStringLiteral("（警告）旧共通フォーマットファイル（旧バージョン）のパスの拡張子指定が、９９９件に達しました。処理を中断します。")});
}

bool MergeLabelPrtini_Func(const QString &orgPath, const QString &bakPath, const QString &target)
{
    // PrtParameterOperation_Func passes this same variable as bakPath, in which case the
    // assignment changes nothing.
    LabelPrtiniBakPath = bakPath; // the lookups read the backup under this name
    MergeOutput output(103, target);
    const MergeSource org{[&](int16_t op, int32_t flag) {
                              return TextFile_Sub({FileNoOrg, orgPath, LabelPrtiniOrgLine, ReadOperations}, op, flag) ==
                                     platform::True;
                          },
                          LabelPrtiniOrgLine, FileNoOrg,
                          QStringLiteral("（警告）原始共通フォーマットファイルのオープンに失敗しました。処理を中断します。")};
    // No step routine is passed, so the bar stays at 0 during the merge and jumps to 100 at the
    // end of the run.
    const bool merged = MergeLines(org, output, nullptr, [](const QString &line, QString &out) {
        const QString trimmed = platform::Trim(line);
        // Lines beginning with "fix" come from the shipped copy even when the backup has its own.
        // Unlike in the parameter merge, a line beginning with "#" is looked up as an item.
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(QStringLiteral("fix"))) {
            out = line;
            return MergeLine::Write;
        }
        QString rest;
        // A backup that cannot be read stops the merge instead of taking every line from the shipped copy.
        switch (backupLineGet(trimmed.left(4), rest)) {
        case Lookup::Found:
            out = line.left(4) + rest;
            break;
        case Lookup::Missing:
            // An item the backup does not have is new to the user's file and enters with its
            // shipped content.
            out = line;
            break;
        case Lookup::Unreadable:
            return MergeLine::Fail;
        }
        return MergeLine::Write;
    });
    // The target is replaced only after the whole shipped copy has gone through; after a failed
    // line it stays as it was.
    return merged && output.commit();
}

// Reads whatever LabelPrtiniBakPath names at the time of the call. False does not tell a missing
// item from an unreadable backup; the merge uses backupLineGet itself because it needs that
// difference.
bool LabelPrtiniBak_Line_Get(const QString &key, QString &rest) { return backupLineGet(key, rest) == Lookup::Found; }

} // namespace soltena
