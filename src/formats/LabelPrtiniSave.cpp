#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "common/NumberedBackup.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtBounds.h"
#include "formats/LabelPrtTexts.h"
#include "formats/LabelPrtini.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"

#include <QStringList>

namespace soltena {

QString LabelPrtiniTmpLine;
QString LabelPrtiniBakLine;

namespace {

constexpr int32_t kTmpFileNo = 104;

const BackupKind formatBackups{
    203,
    LabelPrtiniBakLine,
    iniFileLabelPrtBakExtend,
    QStringLiteral("（警告）共通フォーマットファイルのパス(CurrentFileLabelPrtIni)が、長さ０の文字列です。処理を中断します。"),
    QStringLiteral("（警告）共通フォーマットのパスの拡張子指定(iniFileLabelPrtBakExtend)が、長さ０の文字列です。処理を中断します。"),
};

// The update function of the family an item code belongs to, with its record buffer.
struct FamilyWriting {
    bool (*renew)(int16_t, const QString &);
    const LabelPrtRecord *buffer;
};

FamilyWriting writingOf(LabelPrtFamily family)
{
    switch (family) {
    case LabelPrtFamily::Paper: return {LabelPrtini_Paper_Renew, &LabelPrtRecPaper};
    case LabelPrtFamily::String: return {LabelPrtini_String_Renew, &LabelPrtRecString};
    case LabelPrtFamily::Line: return {LabelPrtini_Line_Renew, &LabelPrtRecLine};
    case LabelPrtFamily::Circle: return {LabelPrtini_Circle_Renew, &LabelPrtRecCircle};
    case LabelPrtFamily::Picture: return {LabelPrtini_Picture_Renew, &LabelPrtRecPicture};
    default: return {nullptr, nullptr};
    }
}

// One line of the file: the sixteen fields of a record; those the buffer does not carry are empty.
QString recordLine(const LabelPrtRecord &record)
{
    QStringList fields;
    for (int slot = 0; slot < LabelPrtRecord::FieldCount; ++slot)
        fields << record.field(slot);
    return fields.join(u'^');
}

bool writeLine(const QString &line)
{
    LabelPrtiniTmpLine = line;
    if (LabelPrtiniTmpFile_Sub(FileOpe_WriteLine, platform::True))
        return true;
    NoticeBox(QStringLiteral("（警告）テンポラリ共通フォーマットファイルの書き込みに失敗しました。処理を中断します。"));
    LabelPrtiniTmpFile_Sub(FileOpe_Close, 0);
    return false;
}

} // namespace

bool LabelPrtiniTmpFile_Sub(int16_t FileOpeCode, int32_t flag)
{
    return TextFile_Sub({kTmpFileNo, TmpFileLabelPrtIni, LabelPrtiniTmpLine, FileOperations({0, 3, 4, 6, 7, 12})},
                        FileOpeCode, flag) == platform::True;
}

bool LabelPrtiniTmp_Write()
{
    ErrorFileNo = kTmpFileNo;
    ErrorTableNo = 0;
    if (!LabelPrtiniTmpFile_Sub(FileOpe_OpenWrite, 0))
        return false;
    if (!writeLine(QStringLiteral("0^-1^") + ProgramVersion + QStringLiteral("^")))
        return false;
    for (const char *kind : {"1", "2"}) {
        for (int code : LabelPrtCodeRuns({{0, 50}, {60, 67}, {70, 73}, {90, 93}})) {
            const FamilyWriting family = writingOf(LabelPrtFamily_Of(platform::Digits2(code)));
            // A code with no loaded item gets no line.
            if (!family.renew(2, kind + platform::Digits2(code)))
                continue;
            if (!writeLine(recordLine(*family.buffer)))
                return false;
        }
    }
    return LabelPrtiniTmpFile_Sub(FileOpe_Close, 0);
}

bool LabelPrtiniBakFile_Sub(int16_t FileOpeCode, int32_t flag, const QString &path, int16_t tolerance)
{
    return BackupFile_Sub(formatBackups, FileOpeCode, flag, path, tolerance);
}

QString LabelPrtiniBak_Name_Get(int16_t &number, int32_t &allUsed)
{
    return BackupName_Get(formatBackups, CurrentFileLabelPrtIni, number, allUsed);
}

bool LabelPrtiniBak_Shift(const QString &lastName, int16_t count)
{
    return Backup_Shift(formatBackups, lastName, count);
}

bool LabelPrtini_Write()
{
    ErrorFileNo = 103;
    ErrorTableNo = 0;
    // What the reader would refuse is never stored: the file in use stays as it is.
    const QString source = QStringLiteral("共通フォーマットファイル");
    const QString owner = QStringLiteral("ファイル= ") + CurrentFileLabelPrtIni;
    // Nor is a text the file cannot hold: a "^" or line end from a patient's rows would be read
    // back as other fields, a character of no CP932 form as another character.
    if (!LabelPrtStore_Accepted(LabelPrtStore::File, source, owner))
        return false;
    // A temporary file of this save alone, beside the file: saves of several workstations never mix.
    TmpFileLabelPrtIni = platform::temporaryNameBeside(CurrentFileLabelPrtIni);
    const bool saved = SafeSave_Run({
        formatBackups,
        CurrentFileLabelPrtIni,
        TmpFileLabelPrtIni,
        kTmpFileNo,
        [](int16_t op) { return LabelPrtiniTmpFile_Sub(op, 0); },
        LabelPrtiniTmp_Write,
        QStringLiteral("（警告）共通フォーマットファイルのバックアップに失敗しました。処理を中断します。"),
        QStringLiteral("（警告）旧共通フォーマットファイルのシフト（リネーム）に失敗しました。処理を中断します。"),
    });
    if (!saved)
        return false;
    // The changes are saved now, and only now.
    colLabelPrtRenew.Clear();
    return true;
}

} // namespace soltena
