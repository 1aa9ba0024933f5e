#include "common/LabeliniSave.h"

#include "common/CommandLine.h"
#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "common/NumberedBackup.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"
#include "platform/files/textfile.h"

#include <QHash>
#include <QScopeGuard>
#include <QStringList>

namespace soltena {

platform::Collection<LclsLabelini_Renew> colLabeliniRenew;
QString SaveFileLabelIni;
QString LabeliniTmpLine;
QString LabeliniBakLine;
std::function<void()> ParameterToScreen_Hook;

namespace {

constexpr int32_t kParameterFileNo = 101;
constexpr uint32_t kTmpOperations = FileOperations({0, 3, 4, 6, 7, 12});

const BackupKind parameterBackups{
    201,
    LabeliniBakLine,
    iniFileLabelBakExtend,
    QStringLiteral("（警告）バックアップするパラメータファイルのパスが、長さ０の文字列です。処理を中断します。"),
    QStringLiteral("（警告）旧パラメータファイルのパスの拡張子指定(iniFileLabelBakExtend)が、長さ０の文字列です。処理を中断します。"),
};

void refreshScreen()
{
    if (ParameterToScreen_Hook)
        ParameterToScreen_Hook();
}

// The record of exactly `key` (no trimming), or null.
std::shared_ptr<LclsLabelini_Renew> pendingRecord(const QString &key, QString *collectionKey = nullptr)
{
    for (const auto &[k, record] : colLabeliniRenew) {
        if (record->Labelini_Key == key) {
            if (collectionKey)
                *collectionKey = k;
            return record;
        }
    }
    return nullptr;
}

// How the rewrite sees one line of the file.
struct FileLine {
    QString text;      // as read
    bool setting;      // false: copied unchanged (empty, ";" or "fix")
    QString keyPart;   // raw text before the first "="
    QString lookupKey; // trimmed key, as the change records name it
};

FileLine classify(const QString &line)
{
    QString test = platform::Trim(line);
    qsizetype tabs = 0;
    while (tabs < test.size() && test[tabs] == u'\t')
        ++tabs;
    test.remove(0, tabs);
    if (test.isEmpty() || test.startsWith(u';') || test.startsWith(QStringLiteral("fix")))
        return {line, false, {}, {}};
    // The reader drops leading TABs, "#" and spaces before the key, so "#Key = 1" sets Key;
    // the rewrite names the line's key the same way, so a change lands where it takes effect.
    qsizetype lead = 0;
    while (lead < test.size() && (test[lead] == u'\t' || test[lead] == u'#' || test[lead] == u' '))
        ++lead;
    QString keyed = test.mid(lead);
    return {line, true, LabeliniLine_SplitRaw(line, 1), LabeliniLine_Split(keyed, 1)};
}

// Puts back the records this save took, in their order, after the ones pending before it.
void keepPending(const platform::Collection<LclsLabelini_Renew> &before)
{
    platform::Collection<LclsLabelini_Renew> restored = before;
    for (const auto &[key, record] : colLabeliniRenew)
        if (!restored.contains(key))
            restored.Add(key, record);
    colLabeliniRenew = restored;
}

} // namespace

void LabeliniSave_Init()
{
    colLabeliniRenew.Clear();
    SaveFileLabelIni.clear();
    LabeliniTmpLine.clear();
    LabeliniBakLine.clear();
    ParameterToScreen_Hook = nullptr;
}

void LclsLabeliniRenew_Add(const QString &key, const QString &lastValue, const QString &defaultValue)
{
    colLabeliniRenew.Add(platform::Trim(key), LclsLabelini_Renew{key, lastValue, defaultValue});
}

bool LclsLabeliniRenew_Get(const QString &key, QString &value)
{
    QString collectionKey;
    const auto record = pendingRecord(key, &collectionKey);
    if (!record)
        return false;
    value = record->Labelini_LastValue;
    colLabeliniRenew.Remove(collectionKey);
    return true;
}

bool ParameterFileWrite_Sub()
{
    if (!LabeliniFile_Sub(FileOpe_OpenRead, 0)) {
        NoticeBox(QStringLiteral("（警告）パラメータファイルのオープンに失敗しました。処理を中断します。"));
        return false;
    }
    QList<FileLine> lines;
    bool complete = true;
    while (!platform::Eof(kParameterFileNo)) {
        // A line that cannot be read would be lost from the new file: the rewrite stops there.
        if (!LabeliniFile_Sub(FileOpe_ReadLine, platform::True)) {
            complete = false;
            break;
        }
        lines.append(classify(LabeliniLine));
    }
    LabeliniFile_Sub(FileOpe_Close, 0);
    if (!complete)
        return false;

    // A key set on several lines takes its new value on the last one, which is the one the reader keeps.
    QHash<QString, qsizetype> changedLine;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const FileLine &l = lines[i];
        if (l.setting && !changedLine.contains(l.lookupKey) && pendingRecord(l.lookupKey))
            changedLine.insert(l.lookupKey, i);
    }

    bool result = LabeliniTmpFile_Sub(FileOpe_OpenWrite, 0);
    for (qsizetype i = 0; result && i < lines.size(); ++i) {
        const FileLine &l = lines[i];
        if (l.setting) {
            QString raw = l.text;
            QString value = LabeliniLine_Split(raw, 2);
            if (changedLine.value(l.lookupKey, -1) == i)
                LclsLabeliniRenew_Get(l.lookupKey, value);
            LabeliniTmpLine = l.keyPart + QStringLiteral("= ") + value;
        } else {
            LabeliniTmpLine = l.text;
        }
        result = LabeliniTmpFile_Sub(FileOpe_WriteLine, platform::True);
    }
    if (result)
        result = LabeliniTmpFile_Sub(FileOpe_Close, 0);
    else if (platform::IsFileOpen(102))
        LabeliniTmpFile_Sub(FileOpe_Close, 0);

    // Records left after a complete rewrite are keys the file lacks; after a failed write they say nothing.
    if (result && colLabeliniRenew.Count() > 0) {
        NoticeBox(QStringList{
            QStringLiteral("（警告）　一部のパラメータ項目の保存に失敗しました。"),
            QString(),
            QStringLiteral("　　おそらく、パラメータファイルに欠落項目が存在しているものと予想されます。"),
            QStringLiteral("　　ソルテナのメニューから「システム管理」を起動して、「パラメータ再作成」を"),
            QStringLiteral("　　行なうことにより、パラメータファイルを修復できます。"),
        }.join(CrLf));
        return false;
    }
    return result;
}

bool LabeliniTmpFile_Sub(int16_t fileOpeCode, int32_t flag)
{
    return TextFile_Sub({102, TmpFileLabelIni, LabeliniTmpLine, kTmpOperations}, fileOpeCode, flag) == platform::True;
}

bool LabeliniBakFile_Sub(int16_t fileOpeCode, int32_t flag, const QString &path, int16_t tolerance)
{
    return BackupFile_Sub(parameterBackups, fileOpeCode, flag, path, tolerance);
}

QString LabeliniBak_Name_Get(int16_t &number, int32_t &allUsed, const QString &path)
{
    return BackupName_Get(parameterBackups, path, number, allUsed);
}

bool LabeliniBak_Shift(const QString &lastName, int16_t count)
{
    return Backup_Shift(parameterBackups, lastName, count);
}

bool ParameterSave_Sub()
{
    ErrorFileNo = kParameterFileNo;
    ErrorTableNo = 0;
    // A temporary file of this save alone, in the target's folder, so that saves of several
    // workstations never mix and the final rename stays within one file system.
    TmpFileLabelIni = platform::temporaryNameBeside(SaveFileLabelIni);
    const platform::Collection<LclsLabelini_Renew> pending = colLabeliniRenew;
    // A save that does not go through, whatever ends it (a signal at one of its boxes), leaves
    // every change pending.
    bool saved = false;
    const auto unsaved = qScopeGuard([&] {
        if (!saved)
            keepPending(pending);
    });
    saved = SafeSave_Run({
        parameterBackups,
        SaveFileLabelIni,
        TmpFileLabelIni,
        102,
        [](int16_t op) { return LabeliniTmpFile_Sub(op, 0); },
        ParameterFileWrite_Sub,
        QStringLiteral("（警告）既存パラメータファイルのバックアップに失敗しました。処理を中断します。"),
        QStringLiteral("（警告）既存パラメータファイルのシフト（リネーム）に失敗しました。処理を中断します。"),
    });
    if (!saved)
        return false;
    refreshScreen();
    return true;
}

bool ParameterSaveMenu_Sub()
{
    if (!FullAccess())
        return false; // a restricted level never writes the parameter file
    if (ParameterSave_Sub()) {
        refreshScreen();
        return true;
    }
    MsgText = QStringLiteral("「パラメータ」の保存に失敗しました。") + CrLf + CrLf;
    platform::MsgBox(MsgText, platform::vbOKOnly, MsgTitleError);
    return false;
}

} // namespace soltena
