// The master files in the data operation: the shipped copy put in place, the merge of the user's
// entries into the shipped copy at a version-up with the user's file kept as a numbered copy
// (named and rotated by the routines every numbered backup uses), and the 1.0.0 ward file.
#include "admin/LSubFile_Admintra.h"

#include "admin/Admintra.h"
#include "admin/TextMerge.h"
#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "common/NumberedBackup.h"
#include "datastore/LtblSystem.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"
#include "platform/files/textfile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace soltena {

namespace {

constexpr uint32_t ReadOperations = FileOperations({0, 3, 6, 11});

// One master file: its number, path parameter, shipped copy, the name the warnings give it, the
// name of its path parameter in the warnings, and the context number of its backup-name test.
struct MasterFile {
    // Runs from 150 to 161 without gaps, in table order, because master() turns the number
    // straight into an index.
    int32_t fileNo;
    // Points at the parameter itself instead of holding its text: the table is built once, so a
    // path loaded or changed after that is still seen through the pointer.
    QString *path;
    QString *org;
    QString label;
    QString parameter;
    // Goes to lookUp() as the context number while bakPath() tests candidate names, in place of
    // the file's own number.
    int32_t nameTestNo;
};

// The table is built on the first call and then kept for the life of the program, so references
// into it, such as those the lambdas below capture, stay valid.
const std::array<MasterFile, 12> &masterFiles()
{
    static const std::array<MasterFile, 12> files = [] {
        std::array<MasterFile, 12> f = {{
            {150, &iniFileLBloodGroup, &OrgFileLBloodGroup, QStringLiteral("血液型ファイル"), QStringLiteral("iniFileLBloodGroup"), 350},
            {151, &iniFileLKa, &OrgFileLKa, QStringLiteral("診療科ファイル"), QStringLiteral("iniFileLKa"), 351},
            {152, &iniFileLByoshitsu, &OrgFileLByoshitsu, QStringLiteral("病室ファイル"), QStringLiteral("iniFileLByoshitsu"), 352},
            {153, &iniFileLShikibetsu, &OrgFileLShikibetsu, QStringLiteral("識別コメントファイル"),
             QStringLiteral("iniFileLShikibetsu"), 153},
        }};
        QString *comments[] = {&iniFileLComA, &iniFileLComB, &iniFileLComC, &iniFileLComD,
                               &iniFileLComE, &iniFileLComF, &iniFileLComG, &iniFileLComH};
        for (int k = 0; k < 8; ++k) {
            const QChar letter(u'A' + k), wide(u'Ａ' + k);
            // The comment files take slots 4 to 11. With k = 0 the entry is file 154, letter A,
            // name test 354; with k = 7 it is file 161, letter H, name test 361.
            f[4 + k] = {154 + k, comments[k], &OrgFileLCom[k], QStringLiteral("点滴コメント") + wide + QStringLiteral("ファイル"),
                        QStringLiteral("iniFileLCom") + letter, 354 + k};
        }
        return f;
    }();
    return files;
}

// A number outside 150 to 161 makes at() throw std::out_of_range; there is no fallback entry.
const MasterFile &master(int32_t fileNo) { return masterFiles().at(fileNo - 150); }

// Operation 0 of a file routine: up to 10 look-ups of `path`.
bool lookUp(int32_t contextNo, const QString &path)
{
    // TextFile_Sub wants a line buffer for every operation; this one only satisfies the parameter.
    QString noLines;
    return TextFile_Sub({contextNo, path, noLines, FileOperations({FileOpe_WaitExists})}, FileOpe_WaitExists, 0) ==
           platform::True;
}

bool copyOrg(int32_t fileNo) { return FileCopy_Func(fileNo, *master(fileNo).org, *master(fileNo).path); }

QString bakPath(int32_t fileNo)
{
    // The name is built from the current path and SystemRecord.DataVersion, so both must be loaded
    // before the call. A path made only of blanks counts as empty and gives the first warning; the
    // second one appears when numbers 001 to 999 are all taken.
    const MasterFile &m = master(fileNo);
    return KeptCopyName_Get({*m.path, platform::Trim(*m.path).isEmpty(),
                             QStringLiteral("（警告）") + m.label + QStringLiteral("のパス(") + m.parameter +
                                 QStringLiteral(")が、長さ０の文字列です。処理を中断します。"),
                             iniFileLabelDBBakExtend, {}, SystemRecord.DataVersion, 999,
                             [&m](const QString &n) { return lookUp(m.nameTestNo, n); },
                             QStringLiteral("（警告）旧") + m.label +
                                 QStringLiteral("（同一バージョン）のパスの拡張子指定が、９９９件に達しました。処理を中断します。")});
}

// A source of a merge: a text file read under its channel number.
MergeSource readSource(int32_t channel, const QString &path, QString &line, const QString &openFailed)
{
    // The line buffer is captured by reference and must outlive the source, which is why the
    // callers pass the global buffers. The path is captured by value and may be a temporary.
    return {[channel, path, &line](int16_t op, int32_t flag) {
                return TextFile_Sub({channel, path, line, ReadOperations}, op, flag) == platform::True;
            },
            line, channel, openFailed, path};
}

// The rotation of the old-version copies of a merge, on the numbered-backup routine.
BackupKind mergeCopies() { return {264, LSubFileBakLine, iniFileLabelDBOldExtend, {}, {}}; }

} // namespace

QString LSubFileOrgLine;
QString LSubFileCurLine;
QString LSubFileBakLine;
QString LByoshitsuOrgLine;
QString LByoshitsu_1_0_0Line;

// Hands out the parameter itself, so an assignment through the result changes the path for every
// user of the table.
QString &MasterFile_Path(int32_t fileNo) { return *master(fileNo).path; }

// Two signs must agree: a numbered old-version copy beside the file, and a fixVersion comment in
// the file equal to ProgramVersion. The cheap directory look-up comes first, so the file is read
// only when a copy exists.
bool MasterFile_UpToDate(int32_t fileNo)
{
    const QString &path = *master(fileNo).path;
    const QFileInfo file(platform::localPath(path));
    // The pattern is the file name, the old-version suffix with the data version, and exactly
    // three digits. A copy kept for another data version therefore does not count.
    const QString copies = file.fileName() + KeptCopySuffix(iniFileLabelDBOldExtend, SystemRecord.DataVersion);
    const QStringList kept = file.dir().entryList({copies + QStringLiteral("[0-9][0-9][0-9]")}, QDir::Files);
    if (kept.isEmpty() || !file.isFile())
        return false;
    QStringList lines;
    try {
        lines = platform::readAllLines(path);
    } catch (const platform::PlatformError &) {
        return false; // the step itself reports a file it cannot read
    }
    for (const QString &line : lines) {
        const QString text = MergeWorkText(line);
        if (!text.startsWith(u';'))
            continue;
        const QString comment = platform::Trim(text.mid(1));
        const QString eq = QStringLiteral("=");
        // For a line "; fixVersion = 2.1.4" the text after the semicolon splits at "=" into
        // "fixVersion" and "2.1.4", both trimmed before they are compared. The first such line
        // decides; later ones are not looked at.
        if (platform::Trim(String_Split(comment, eq, 1)) == QStringLiteral("fixVersion"))
            return platform::Trim(String_Split(comment, eq, 2)) == ProgramVersion;
    }
    // Without a version line the file counts as not yet brought to this version.
    return false;
}

QString MasterFile_BackupFailed(int32_t fileNo)
{
    return QStringLiteral("（警告）") + master(fileNo).label + QStringLiteral("のバックアップに失敗しました。処理を中断します。");
}

bool CopyBloodGroupOrg_Func() { return copyOrg(150); }
bool CopyKaOrg_Func() { return copyOrg(151); }
bool CopyByoshitsuOrg_Func() { return copyOrg(152); }
bool CopyShikibetsuOrg_Func() { return copyOrg(153); }
// k must be 1 to 8, giving files 154 to 161. A k of 0 would address 153, the file of
// CopyShikibetsuOrg_Func.
bool CopyLComOrg_Func(int16_t k) { return copyOrg(153 + k); }

bool SetupMasterFile_Func(int32_t fileNo)
{
    const MasterFile &m = master(fileNo);
    // The backup name is passed as a function, so names are looked up, and a warning about them
    // can appear, only if SetupCopy_Func asks for one.
    return SetupCopy_Func(fileNo, *m.org, *m.path, [fileNo] { return bakPath(fileNo); }, MasterFile_BackupFailed(fileNo));
}

QString GetBloodGroupBakPath_Func() { return bakPath(150); }
QString GetKaBakPath_Func() { return bakPath(151); }
QString GetByoshitsuBakPath_Func() { return bakPath(152); }
QString GetShikibetsuBakPath_Func() { return bakPath(153); }
QString GetLComBakPath_Func(int16_t k) { return bakPath(153 + k); }

QString GetByoshitsuOldPath_Func()
{
    const MasterFile &m = master(152);
    // Differs from bakPath(152) in taking the old-version extension instead of the same-version
    // one, so the two kinds of copy are numbered separately.
    return KeptCopyName_Get({*m.path, platform::Trim(*m.path).isEmpty(),
                             QStringLiteral("（警告）病室ファイルのパス(iniFileLByoshitsu)が、長さ０の文字列です。処理を中断します。"),
                             iniFileLabelDBOldExtend, {}, SystemRecord.DataVersion, 999,
                             [](const QString &n) { return lookUp(352, n); },
                             QStringLiteral("（警告）旧病室ファイル（旧バージョン）のパスの拡張子指定が、９９９件に達しました。処理を中断します。")});
}

bool MergeByoshitsuOld_Func(const QString &orgPath, const QString &oldPath, const QString &path)
{
    // An empty path stands for the configured ward file.
    const QString target = path.isEmpty() ? iniFileLByoshitsu : path;
    MergeOutput output(152, target);
    const auto progress = [] { DataProgress_Step(5, false); };
    // Comment and empty lines of the shipped copy; its entries give way to the user's.
    const bool shipped = MergeLines(
        readSource(52, orgPath, LByoshitsuOrgLine,
                   QStringLiteral("（警告）原始病室ファイルのオープンに失敗しました。処理を中断します。") + FilePathLine(orgPath)),
        output, progress, [](const QString &line, QString &out) {
            // The work text only decides the fate of the line; what is written is the line as it
            // was read.
            const QString work = MergeWorkText(line);
            out = line;
            return work.isEmpty() || work.startsWith(u';') ? MergeLine::Write : MergeLine::Drop;
        });
    // The second pass adds to the output the first one opened, so it needs that output open.
    // Returning here skips commit().
    if (!shipped || !output.isOpen())
        return false;
    const QString slash = QStringLiteral("/");
    const bool converted = MergeLines(
        readSource(352, oldPath, LByoshitsu_1_0_0Line,
                   QStringLiteral("（警告）旧病室ファイル（旧バージョン）のオープンに失敗しました。処理を中断します。") +
                       FilePathLine(oldPath)),
        output, progress, [&slash](const QString &line, QString &out) {
            const QString work = MergeWorkText(line);
            if (work.isEmpty() || work.startsWith(u';'))
                return MergeLine::Drop;
            // section/room/beds[/...] of 1.0.0 becomes section/(no name)/room/beds/active
            const QString rest = String_SplitRaw(line, slash, 2);
            // Traced for "A/101/4/x": rest is "101/4/x", afterRoom is "4/x", and the result is
            // "A//101/4/1". The empty second field is the missing name, the final 1 marks the room
            // active, and whatever followed the beds is dropped.
            const QString afterRoom = String_SplitRaw(rest, slash, 2);
            out = String_SplitRaw(line, slash, 1) + slash + slash + String_SplitRaw(rest, slash, 1) + slash +
                  String_SplitRaw(afterRoom, slash, 1) + slash + QStringLiteral("1");
            return MergeLine::Write;
        });
    // The target is replaced only if both passes succeeded, since a failed conversion never
    // reaches commit().
    return converted && output.commit();
}

// Works in a fixed order: clear the work file, merge into it, free a backup name, copy the user's
// file there, then replace it. A failure at any step before the last leaves the user's file in
// place under its own name.
bool LSubFile_Renew(int32_t fileNo)
{
    const QString &path = *master(fileNo).path;
    ErrorFileNo = fileNo;
    ErrorTableNo = 0;
    // A work file left by an interrupted run goes first.
    if (lookUp(165, FileLSubFileTmp)) {
        QString noLines;
        if (TextFile_Sub({165, FileLSubFileTmp, noLines, FileOperations({FileOpe_Delete})}, FileOpe_Delete, 0) !=
            platform::True)
            return false;
    }
    // The merge comes before the rotation because the rotation may delete copy 001. A merge that
    // fails thus costs no older copy.
    if (!LSubFile_Merge(fileNo, path))
        return false;
    // The first function looks for a free number, and the second shifts the copies down when all
    // are taken. An empty result means no name could be had, and the renewal stops before anything
    // is copied.
    const QString oldName = RotatedBackupName_Get(
        [&](int16_t &number, int32_t &allTaken) { return LSubFile_OldPath_Get(fileNo, path, number, allTaken); },
        LSubFile_BakShift, QStringLiteral("（警告）サブファイルのバックアップに失敗しました。処理を中断します。"),
        QStringLiteral("（警告）旧サブファイル（セーブ用）のシフト（リネーム）に失敗しました。処理を中断します。"), path);
    if (oldName.isEmpty())
        return false;
    // The user's file is kept as a copy and stays in place until the merged file replaces it.
    if (!FileCopy_Func(fileNo, path, oldName))
        return false;
    return FileStep_Run(fileNo, [&] { platform::replaceFile(FileLSubFileTmp, path); });
}

bool LSubFile_Merge(int32_t fileNo, const QString &path)
{
    // The output is tied to the work file, and this routine ends with close() where the ward
    // conversion uses commit(). Putting the result in place is left to LSubFile_Renew.
    MergeOutput output(165, path, FileLSubFileTmp);
    const QString openFailed = QStringLiteral("（警告）原始サブファイルのオープンに失敗しました。処理を中断します。") + FilePathLine(path);
    const bool shipped =
        MergeLines(readSource(65, *master(fileNo).org, LSubFileOrgLine, openFailed), output, nullptr,
                   [](const QString &line, QString &out) {
                       const QString trimmed = platform::Trim(line);
                       out = line;
                       return trimmed.isEmpty() || trimmed.startsWith(u';') ? MergeLine::Write : MergeLine::Drop;
                   });
    if (!shipped)
        return false;
    // A shipped copy without a line would give a file without its version line.
    if (!output.isOpen()) {
        NoticeBox(openFailed);
        return false;
    }
    // The filter is the reverse of the first pass: comment and empty lines are dropped, entries
    // are written unchanged. Comments the user added to the file therefore survive only in the
    // numbered copy.
    const bool users = MergeLines(
        readSource(164, path, LSubFileCurLine,
                   QStringLiteral("（警告）サブファイルのオープンに失敗しました。処理を中断します。") + FilePathLine(path)),
        output, nullptr, [](const QString &line, QString &out) {
            const QString trimmed = platform::Trim(line);
            out = line;
            return trimmed.isEmpty() || trimmed.startsWith(u';') ? MergeLine::Drop : MergeLine::Write;
        });
    return users && output.close();
}

QString LSubFile_OldPath_Get(int32_t fileNo, const QString &path, int16_t &number, int32_t &allTaken)
{
    (void)fileNo;
    // The smaller of the two limits applies: with the parameter at 5, and BackupNumberMax not
    // below that, numbers 001 to 005 are tried. A parameter set too high cannot push the number
    // past BackupNumberMax.
    return NumberedName_Next(path + KeptCopySuffix(iniFileLabelDBOldExtend, SystemRecord.DataVersion),
                             std::min(iniParameterBakupSuMax, BackupNumberMax),
                             [](const QString &n) { return lookUp(364, n); }, number, allTaken);
}

bool LSubFile_BakShift(const QString &name, int16_t number) { return Backup_Shift(mergeCopies(), name, number); }

} // namespace soltena
