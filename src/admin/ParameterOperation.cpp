/*
 * Creates, upgrades or rebuilds the parameter file, as ParameterMenuOp selects. Setup copies the
 * shipped file; version-up and re-create first copy the file in use to a kept name and then merge.
 * The merge walks the shipped copy line by line and, for each setting, searches the kept copy for
 * the same key, so layout and new keys come from the shipped copy and values from the user's file.
 * The kept copy must therefore exist before a merge starts. Paths, line buffers and the progress
 * count are shared variables, so runs must not overlap.
 */
#include "admin/ParameterOperation.h"

#include "admin/Admintra.h"
#include "admin/FrmAdmintra.h"
#include "admin/TextMerge.h"
#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"
#include "common/LabeliniSave.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"
#include "platform/files/textfile.h"

namespace soltena {

QString LabeliniOldPath;
QString LabeliniBakPath;
int32_t ParaProgressCount = 0;
QString LabelOrgLine;
QString LabeliniOldLine;

namespace {

// The shipped copy stays open while the kept copy is opened for a lookup and the new file is
// written as 101, so these numbers must differ.
constexpr int32_t FileNoOrg = 1;
constexpr int32_t FileNoOld = 301;
constexpr uint32_t ReadOperations = FileOperations({0, 3, 6, 11});

const QString BackupFailed = QStringLiteral("（警告）パラメータファイルのバックアップに失敗しました。処理を中断します。");

// Where a merge looks values up: the old-version copy or the same-version backup.
struct ValueSource {
    std::function<bool(int16_t op, int32_t flag)> file;
    QString &line;
    // Must be the number the routine above opens the file under, because valueGet tests for the
    // end of the file by it.
    int32_t fileNo;
    QString openFailed;
};

ValueSource oldSource(const QString &path)
{
    // The path is captured by value, so the routine does not depend on the caller's string; the
    // line buffer is the shared one that LabeliniOldFile_Sub reads into.
    return {[path](int16_t op, int32_t flag) { return LabeliniOldFile_Sub(op, flag, path); }, LabeliniOldLine,
            FileNoOld,
            QStringLiteral("（警告）旧パラメータファイル（旧バージョン）マージ処理のオープンに失敗しました。処理を中断します。")};
}

ValueSource bakSource(const QString &path)
{
    return {[path](int16_t op, int32_t flag) { return LabeliniBakFile_Sub(op, flag, path, 0); }, LabeliniBakLine,
            201,
            QStringLiteral("（警告）旧パラメータファイル（同バージョン）マージ処理のオープンに失敗しました。処理を中断します。")};
}

// Opens the kept file, scans it from the top and closes it again on each call, so the order of
// keys in the two files does not matter. A key that is present with an empty value counts as
// Found, which keeps the user's empty setting instead of the shipped one.
Lookup valueGet(const ValueSource &source, const QString &key, QString &value)
{
    value.clear();
    ErrorFileNo = source.fileNo;
    ErrorTableNo = 0;
    if (!source.file(FileOpe_OpenRead, 0)) {
        NoticeBox(source.openFailed);
        return Lookup::Unreadable;
    }
    Lookup found = Lookup::Missing;
    while (!platform::Eof(source.fileNo)) {
        if (!source.file(FileOpe_ReadLine, platform::True)) {
            found = Lookup::Unreadable;
            break;
        }
        QString work = MergeWorkText(source.line);
        if (work.isEmpty() || work.startsWith(u';'))
            continue;
        if (LabeliniLine_Split(work, 1) == key) {
            value = platform::Trim(LabeliniLine_Split(work, 2));
            found = Lookup::Found;
            break;
        }
    }
    // Reached after a match and after a failed read too, since the next lookup opens the same file
    // number again.
    source.file(FileOpe_Close, 0);
    return found;
}

// The merge of both kinds: every line of the shipped copy, a setting line with the value of the
// replaced file where it has the key. The new file is written beside the target and takes its
// place only when complete.
bool mergeParameters(const QString &orgPath, const QString &target, const ValueSource &source, bool versionRules)
{
    const QString version = fixParameterVersion;
    // Versions are compared as text. With program 2.1.0, a file of version 2.0.2 switches on both
    // rules, while a file of version 2.0.3 switches on only this one.
    const bool rule_2_1_0 = ProgramVersion >= QStringLiteral("2.1.0") && version <= QStringLiteral("2.0.3");
    const bool rule_2_0_3 = ProgramVersion >= QStringLiteral("2.0.3") && version < QStringLiteral("2.0.3");
    MergeOutput output(101, target);
    // No path is passed on, so MergeLines goes straight to the open, without its test for a
    // missing file and its encoding check.
    const MergeSource org{[&](int16_t op, int32_t flag) {
                              return TextFile_Sub({FileNoOrg, orgPath, LabelOrgLine, ReadOperations}, op, flag) ==
                                     platform::True;
                          },
                          LabelOrgLine, FileNoOrg,
                          QStringLiteral("（警告）原始パラメータファイルのオープンに失敗しました。処理を中断します。")};
    const bool merged = MergeLines(org, output, StepParaProgress_Sub, [&](const QString &line, QString &out) {
        QString work = MergeWorkText(line);
        // Blank lines, comments and lines beginning with "fix" are taken as shipped, so a "fix"
        // value of the replaced file never reaches the new one.
        if (work.isEmpty() || work.startsWith(u';') || work.startsWith(u'#') || work.startsWith(QStringLiteral("fix"))) {
            out = line;
            return MergeLine::Write;
        }
        const QString writtenKey = LabeliniLine_SplitRaw(line, 1);
        const QString rawKey = LabeliniLine_SplitRaw(work, 1);
        QString value;
        const Lookup lookup = valueGet(source, LabeliniLine_Split(work, 1), value);
        if (lookup == Lookup::Unreadable)
            return MergeLine::Fail;
        if (lookup == Lookup::Found) {
            // Key "Abc" with the kept value "5" is written as "Abc= 5".
            out = writtenKey + QStringLiteral("= ") + value;
        } else {
            QString shipped = line;
            out = writtenKey + QStringLiteral("= ") + LabeliniLine_Split(shipped, 2);
        }
        if (versionRules) {
            // The filters are used as a yes/no test: the line passed in is not empty here, so a
            // non-empty answer means the key is listed, and the shipped line then overrides the
            // value just looked up.
            if (rule_2_1_0 && !LabeliniKey_2_1_0_Filter(rawKey, line).isEmpty())
                out = line;
            if (rule_2_0_3 && !LabeliniKey_2_0_3_Filter(rawKey, line).isEmpty())
                out = line;
        }
        return MergeLine::Write;
    });
    // A shipped copy without a line gives no file: that is no parameter file either.
    return merged && output.commit();
}

// The file in use is kept under `name` as a copy: it stays in place until the merged file replaces it.
bool keepCopy(const QString &from, const QString &name) { return FileCopy_Func(101, from, name); }

// The same-version backup name of the parameter file, the copies moved down when every number is
// taken; "" after the warning.
QString keptParameterName()
{
    return RotatedBackupName_Get(
        [](int16_t &number, int32_t &allUsed) { return LabeliniBak_Name_Get(number, allUsed, CurrentFileLabelIni); },
        LabeliniBak_Shift, BackupFailed,
        QStringLiteral("（警告）旧パラメータファイルのシフト（リネーム）に失敗しました。処理を中断します。"), CurrentFileLabelIni);
}

} // namespace

bool LabelOrgFile_Sub(int16_t fileOpeCode, int32_t flag)
{
    return TextFile_Sub({FileNoOrg, OrgFileLabelIni, LabelOrgLine, ReadOperations}, fileOpeCode, flag) == platform::True;
}

bool LabeliniOldFile_Sub(int16_t fileOpeCode, int32_t flag, const QString &path)
{
    return TextFile_Sub({FileNoOld, path, LabeliniOldLine, ReadOperations}, fileOpeCode, flag) == platform::True;
}

bool ParameterOperation_Func()
{
    ErrorFileNo = 101;
    ErrorTableNo = 0;
    if (frmAdmintra)
        frmAdmintra->pgbLabelini_Make.setMax(inifixLabeliniLine);
    // StepParaProgress_Sub counts up from here, so a second run has to start at zero again.
    ParaProgressCount = 0;

    bool result = true;
    switch (ParameterMenuOp) {
    case ManageOp_Setup: {
        MsgText = QStringList{QStringLiteral("実行用のパラメータファイルが存在しない事を検出しました。"),
                              QStringLiteral("これから、最新のパラメータファイルを作成します。"), QString(),
                              QStringLiteral("インストール後、初めての起動であれば、このまま処理を継続する必要があります。"),
                              QStringLiteral("このまま処理を継続しますか？")}
                      .join(CrLf);
        // Any answer but Yes leaves before a file is touched.
        if (platform::MsgBox(MsgText, platform::vbYesNo | platform::vbExclamation, MsgTitleNormal) != platform::vbYes)
            return false;
        // A parameter file that appeared meanwhile is kept, not overwritten.
        result = SetupCopy_Func(FileNoOrg, OrgFileLabelIni, CurrentFileLabelIni, keptParameterName, {});
        break;
    }
    case ManageOp_VersionUp: {
        LabeliniOldPath = GetLabeliniOldPath_Func();
        if (LabeliniOldPath.isEmpty()) {
            NoticeBox(BackupFailed);
            return false;
        }
        // The file read at start-up, the one of versions before 2.0.3 included, is copied to the old
        // name and stays until the merged file is in place, so a failed merge leaves a parameter file.
        const QString readFile = LabeliniReadMode == 1 ? FileLabelIni_2_0_2 : CurrentFileLabelIni;
        if (!keepCopy(readFile, LabeliniOldPath))
            return false;
        if (!MergeParaOldVersion_Func(OrgFileLabelIni, LabeliniOldPath, CurrentFileLabelIni)) {
            NoticeBox(QStringLiteral("（警告）原始パラメータファイルと旧パラメータファイル（旧バージョン）のマージに失敗しました。処理を中断します。"));
            return false;
        }
        // The merge writes CurrentFileLabelIni, so in mode 1 the file that was read has to be
        // removed separately. This comes last, when its copy and the merged file are both in
        // place.
        if (LabeliniReadMode == 1 && !FileStep_Run(101, [] { platform::deleteFile(FileLabelIni_2_0_2); }))
            return false;
        break;
    }
    case ManageOp_Recreate: {
        LabeliniBakPath = keptParameterName();
        // An empty name ends the run before the copy is tried; keptParameterName has shown its
        // warning by then.
        if (LabeliniBakPath.isEmpty() || !keepCopy(CurrentFileLabelIni, LabeliniBakPath))
            return false;
        if (!MergeParaSameVersion_Func(OrgFileLabelIni, LabeliniBakPath, CurrentFileLabelIni)) {
            NoticeBox(QStringLiteral("（警告）原始パラメータファイルと旧パラメータファイル（同バージョン）のマージに失敗しました。処理を中断します。"));
            return false;
        }
        break;
    }
    default:
        break;
    }
    // The steps move the bar only at multiples of ten, so a shipped copy of 47 lines would leave
    // it at 40; success fills it here. ManageOp_Nothing also returns true but leaves the bar
    // alone.
    if (result && ParameterMenuOp != ManageOp_Nothing) {
        ParaProgressCount = inifixLabeliniLine;
        if (frmAdmintra)
            frmAdmintra->pgbLabelini_Make.setValue(inifixLabeliniLine);
    }
    return result;
}

bool CopyLabelOrg_Func() { return FileCopy_Func(FileNoOrg, OrgFileLabelIni, CurrentFileLabelIni); }

QString GetLabeliniOldPath_Func()
{
    // Candidate names are tested through LabeliniOldFile_Sub, with 999 as the highest number. The
    // file's version goes into the name, so fixParameterVersion must still be that of the file
    // being replaced.
    return KeptCopyName_Get(
        {CurrentFileLabelIni, platform::Trim(CurrentFileLabelIni).isEmpty(),
         QStringLiteral("（警告）パラメータファイルのパス(CurrentFileLabelIni)が、長さ０の文字列です。処理を中断します。"),
         iniFileLabelOldExtend,
         QStringLiteral("（警告）旧パラメータファイルのパスの拡張子指定(iniFileLabelOldExtend)が、長さ０の文字列です。処理を中断します。"),
         fixParameterVersion, 999, [](const QString &n) { return LabeliniOldFile_Sub(FileOpe_WaitExists, 0, n); },
         QStringLiteral("（警告）旧パラメータファイル（旧バージョン）のパスの拡張子指定が、９９９件に達しました。処理を中断します。")});
}

bool MergeParaOldVersion_Func(const QString &orgPath, const QString &oldPath, const QString &target)
{
    return mergeParameters(orgPath, target, oldSource(oldPath), true);
}

bool MergeParaSameVersion_Func(const QString &orgPath, const QString &bakPath, const QString &target)
{
    return mergeParameters(orgPath, target, bakSource(bakPath), false);
}

// Searches the file LabeliniOldPath names, so a version-up must have set it. False covers both a
// missing key and an unreadable file.
bool LabeliniOld_Value_Get(const QString &key, QString &value)
{
    return valueGet(oldSource(LabeliniOldPath), key, value) == Lookup::Found;
}

bool LabeliniBak_Value_Get(const QString &key, QString &value)
{
    return valueGet(bakSource(LabeliniBakPath), key, value) == Lookup::Found;
}

// The match is exact, including case. An empty `value` gives the same answer as an unlisted key,
// so callers that test the result must pass text that is not empty.
QString LabeliniKey_2_0_3_Filter(const QString &key, const QString &value)
{
    return key == QStringLiteral("LabelExe") || key == QStringLiteral("FileLabelHelp") ? value : QString();
}

void StepParaProgress_Sub()
{
    ++ParaProgressCount;
    // The count rises even without a form. A shipped copy with more lines than the bar's maximum
    // stops moving the bar instead of setting it out of range.
    if (ParaProgressCount % 10 != 0 || !frmAdmintra || frmAdmintra->pgbLabelini_Make.Max() < ParaProgressCount)
        return;
    platform::DoEvents();
    // DoEvents can run handlers that close the form, hence the second test of the pointer.
    if (frmAdmintra)
        frmAdmintra->pgbLabelini_Make.setValue(ParaProgressCount);
}

} // namespace soltena
