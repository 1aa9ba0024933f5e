#include "common/LFileAccess.h"

#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"
#include "platform/files/shown_name.h"
#include "platform/system/runtime.h"
#include "platform/files/textfile.h"

#include <QFileInfo>

namespace soltena {

bool FileLookUp(const QString &path)
{
    // As a directory look-up with plain attributes: hidden files do not count. A folder or FIFO of
    // the name is no absent file: it is found here and its open refuses it (75, naming it); a name
    // that cannot be looked at raises rather than read as absent.
    return platform::fileKind(path) != platform::FileKind::Absent && !QFileInfo(platform::localPath(path)).isHidden();
}

void TextFileTooLong_Notice(const QString &path)
{
    MsgText = QStringLiteral("ファイルに、プログラムが書き込むどの行よりも長い行があります。") + CrLf +
              QStringLiteral("したがって、このファイルは読み込めません。") + CrLf + CrLf +
              QStringLiteral("    ファイル名＝ ") + platform::shownFileName(path);
    platform::MsgBox(MsgText, platform::vbOKOnly | platform::vbExclamation, MsgTitleError);
}

namespace {
QString encodingSaid(platform::TextEncoding encoding, const QString &fileWord)
{
    return QStringLiteral("「") + fileWord + QStringLiteral("」は、シフトJIS（CP932）ではなく、") +
           (encoding == platform::TextEncoding::UTF8WithMark ? QStringLiteral("UTF-8（BOM付き）") : QStringLiteral("UTF-8")) +
           QStringLiteral("で書かれています。") + CrLf;
}
} // namespace

bool TextFileEncoding_Refused(int32_t fileNo, const QString &fileWord, const QString &path)
{
    const platform::TextEncoding encoding = platform::FileEncoding(fileNo);
    if (encoding == platform::TextEncoding::CP932)
        return false;
    MsgText = encodingSaid(encoding, fileWord) + QStringLiteral("したがって、このファイルは読み込めません。") + CrLf + CrLf +
              QStringLiteral("    ファイル名＝ ") + platform::shownFileName(path);
    platform::MsgBox(MsgText, platform::vbOKOnly | platform::vbExclamation, MsgTitleError);
    return true;
}

bool BrokenLines_Ask(const QString &fileWord, const QString &contentWord)
{
    return IncompleteFile_Ask(fileWord, contentWord, true, {});
}

QStringList UnendedLastLine_Place(const QString &path, int line, const QString &what)
{
    return {QStringLiteral("    ファイル= ") + path + QStringLiteral("    ") + QString::number(line) + QStringLiteral("行目") +
                (what.isEmpty() ? QString() : QStringLiteral("    ") + what),
            QStringLiteral("    （最後の行に行末がありません。途中で切れているおそれがあります。）")};
}

void CutLastLine_Refuse(const QString &fileWord, const QString &path, int line, const QString &text)
{
    MsgText = (QStringList{QStringLiteral("「") + fileWord + QStringLiteral("」の最後の行に、項目が足りません。")} +
               UnendedLastLine_Place(platform::shownFileName(path), line, QStringLiteral("「") + text + QStringLiteral("」")) +
               QStringList{QStringLiteral("したがって、このファイルは読み込めません。")})
                  .join(CrLf);
    platform::MsgBox(MsgText, platform::vbOKOnly | platform::vbExclamation, MsgTitleError);
}

bool TextFileLine_Read(int32_t fileNo, const QString &shownPath, QString &line, bool cutEndAsked)
{
    const platform::LineRead read = platform::LineInputChecked(fileNo);
    if (read.fault == platform::LineFault::None || (read.fault == platform::LineFault::CutCharacter && cutEndAsked)) {
        line = read.text;
        return true;
    }
    // Reading again would meet the same bytes: the file is refused at once, never offered a Retry.
    const QString where = QStringLiteral("    ") + QString::number(read.number) + QStringLiteral("行目の");
    QString what, found;
    switch (read.fault) {
    case platform::LineFault::Control:
        what = QStringLiteral("文字として使えない制御文字があります。");
        found = where + QStringLiteral("制御文字= ") + read.found;
        break;
    case platform::LineFault::CutCharacter:
        what = QStringLiteral("ファイルの終わりで、2バイト文字が途中で切れています。");
        found = where + QStringLiteral("バイト= ") + read.found;
        break;
    default:
        what = platform::errorDescription(platform::errNotCodePageText);
        found = where + QStringLiteral("バイト= ") + read.found;
        break;
    }
    MsgText = what + CrLf + found + CrLf + QStringLiteral("ファイル名＝ ") + platform::shownFileName(shownPath) + CrLf +
              QStringLiteral("したがって、このファイルは読み込めません。");
    platform::MsgBox(MsgText, platform::vbOKOnly | platform::vbExclamation, MsgTitleError);
    return false;
}

bool IncompleteFile_Ask(const QString &fileWord, const QString &contentWord, bool brokenLines, const QStringList &missing,
                        const QStringList &brokenWhere, bool lastLineCut, const QStringList &usedFiles)
{
    // A box holds a dozen names, four to a line; a file cut near its start lacks hundreds.
    constexpr qsizetype namedMost = 12, namesPerLine = 4;
    QStringList lines;
    if (brokenLines)
        lines << QStringLiteral("「") + fileWord + QStringLiteral("」に、書式の正しくない行があります。") << brokenWhere;
    if (!missing.isEmpty()) {
        lines << QStringLiteral("「") + fileWord + QStringLiteral("」に、次の") + contentWord +
                     QStringLiteral("項目がありません。");
        const QStringList named = missing.mid(0, namedMost);
        for (qsizetype at = 0; at < named.size(); at += namesPerLine)
            lines << QStringLiteral("　　") + named.mid(at, namesPerLine).join(QStringLiteral("、"));
        if (missing.size() > named.size())
            lines << QStringLiteral("　　ほか　") + QString::number(missing.size() - named.size()) + QStringLiteral("　項目");
    }
    if (!usedFiles.isEmpty())
        lines << QStringLiteral("継続すると、次のデータベースとファイルが使われます。") << usedFiles;
    lines << QStringLiteral("したがって、該当する") + contentWord + QStringLiteral("は信頼できません。")
          << QStringLiteral("プログラムの動作を継続しますか？");
    MsgText = lines.join(CrLf);
    // A value cut short reads as another value (a database's name as a new, empty one), and a lost
    // file key sends the data to the built-in file: going on is what the clerk must choose, never what
    // Enter gives.
    const int defaultButton = lastLineCut || !usedFiles.isEmpty() ? platform::vbDefaultButton2 : 0;
    return platform::MsgBox(MsgText, platform::vbYesNo | platform::vbExclamation | defaultButton, MsgTitleNormal) ==
           platform::vbYes;
}

int32_t TextFile_Sub(const TextFileChannel &file, int16_t fileOpeCode, int32_t flag)
{
    ErrorFileNo = file.fileNo;
    ErrorTableNo = 0;
    if (fileOpeCode < 0 || fileOpeCode > 31 || !(file.operations & (1u << fileOpeCode)))
        return platform::True;

    // Each step records the context again: the event loop may have run another routine meanwhile.
    auto step = [&file](const std::function<void()> &action) -> int32_t {
        std::initializer_list<int> none{platform::errLineTooLong, platform::errNoCodePageForm},
            missing{platform::errFileNotFound, platform::errLineTooLong, platform::errNoCodePageForm},
            end{platform::errInputPastEnd, platform::errLineTooLong, platform::errNoCodePageForm};
        const StepOutcome o = RunStep(
            [&] {
                ErrorFileNo = file.fileNo;
                ErrorTableNo = 0;
                action();
            },
            file.passMissing ? missing : file.reportEnd ? end : none);
        if (o.cancelled)
            return platform::False;
        if (o.passedError == platform::errInputPastEnd)
            return FileResult_EndOfFile;
        // Retry would read the same line again: the file is refused at once.
        const QString shown = platform::shownFileName(file.path);
        if (o.passedError == platform::errLineTooLong) {
            TextFileTooLong_Notice(file.path);
            return platform::False;
        }
        // Retry would meet the same character: the line is refused at once, and nothing stands in for it.
        // The box says why once and names the file once.
        if (o.passedError == platform::errNoCodePageForm) {
            MsgText = QStringLiteral("ファイルに書き込めない文字があります。") + CrLf + QStringLiteral("    ") +
                      o.passedDescription + CrLf + CrLf + QStringLiteral("    ファイル名＝ ") +
                      shown;
            platform::MsgBox(MsgText, platform::vbOKOnly | platform::vbExclamation, MsgTitleError);
            return platform::False;
        }
        return platform::True;
    };

    switch (fileOpeCode) {
    case FileOpe_WaitExists:
        for (int look = 0; look < FileWaitLookUps; ++look) {
            platform::DoEvents();
            if (FileLookUp(file.path))
                return platform::True;
        }
        return platform::False;
    case FileOpe_OpenRead:
        platform::DoEvents();
        return step([&] { platform::FileOpen(file.fileNo, file.path, platform::FileMode::Input); });
    case FileOpe_OpenWrite:
        platform::DoEvents();
        return step([&] { platform::FileOpen(file.fileNo, file.path, platform::FileMode::Output); });
    case FileOpe_Close: {
        const int32_t r = step([&] { platform::FileClose(file.fileNo); });
        // A close given up leaves no file open under the number: its data is lost, the caller fails.
        if (r != platform::True)
            platform::FileAbandon(file.fileNo);
        platform::DoEvents();
        return r;
    }
    case FileOpe_Delete: {
        platform::DoEvents();
        const int32_t r = step([&] { platform::deleteFile(file.path); });
        platform::DoEvents();
        return r;
    }
    case FileOpe_ReadLine: {
        if (flag != platform::True)
            return platform::True;
        bool text = true;
        const int32_t r = step([&] {
            text = TextFileLine_Read(file.fileNo, file.path, file.line, file.cutEndAsked);
        });
        return r == platform::True && !text ? platform::False : r;
    }
    case FileOpe_WriteLine:
        if (flag != platform::True)
            return platform::True;
        return step([&] { platform::PrintLine(file.fileNo, file.line); });
    default:
        return platform::True;
    }
}

QString LabeliniLine;
QString Labelini_2_0_2Line;

namespace {
constexpr uint32_t kParameterFileOperations = FileOperations({0, 3, 4, 6, 11, 12});
}

bool LabeliniFile_Sub(int16_t fileOpeCode, int32_t flag)
{
    return TextFile_Sub({101, CurrentFileLabelIni, LabeliniLine, kParameterFileOperations}, fileOpeCode, flag) ==
           platform::True;
}

bool Labelini_2_0_2File_Sub(int16_t fileOpeCode, int32_t flag)
{
    return TextFile_Sub({100, FileLabelIni_2_0_2, Labelini_2_0_2Line, kParameterFileOperations}, fileOpeCode, flag) ==
           platform::True;
}

bool FileSystemObject_Exec(int16_t fsoOpeCode, const QString &path, QString &secondPath)
{
    ErrorFileNo = 0;
    ErrorTableNo = 0;
    if (fsoOpeCode == FsoOpe_FullPath) {
        // The path is computed only: nothing is created or deleted to learn it.
        secondPath = platform::absolutePath(path);
        return true;
    }
    const QString target = secondPath;
    if (!RunStep([&] {
             const platform::FileKind kind = platform::fileKind(path);
             if (kind == platform::FileKind::Other)
                 throw platform::notRegularFile(platform::localPath(path));
             if (kind == platform::FileKind::Absent)
                 throw platform::PlatformError(platform::errFileNotFound);
         }).ok())
        return false;
    switch (fsoOpeCode) {
    case FsoOpe_Copy:
        return RunStep([&] { platform::copyFile(path, target); }).ok();
    case FsoOpe_Delete:
        return RunStep([&] { platform::deleteFile(path); }).ok();
    default:
        return false;
    }
}

bool FileSystemObject_Exec(int16_t fsoOpeCode, const QString &path, const QString &secondPath)
{
    QString second = secondPath;
    return FileSystemObject_Exec(fsoOpeCode, path, second);
}

} // namespace soltena
