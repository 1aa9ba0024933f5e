#include "admin/TextMerge.h"

#include "admin/Admintra.h"
#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "platform/files/paths.h"
#include "platform/files/shown_name.h"
#include "platform/system/runtime.h"
#include "platform/files/textfile.h"

namespace soltena {

QString FilePathLine(const QString &path) { return CrLf + QStringLiteral("  ﾌｧｲﾙﾊﾟｽ= ") + platform::shownFileName(path); }

QString MergeWorkText(const QString &line)
{
    QString work = platform::Trim(line);
    qsizetype tabs = 0;
    while (tabs < work.size() && work[tabs] == u'\t')
        ++tabs;
    return work.mid(tabs);
}

MergeOutput::MergeOutput(int32_t fileNo, const QString &target, const QString &workFile)
    : fileNo_(fileNo), target_(target), temporary_(workFile.isEmpty() ? platform::temporaryNameBeside(target) : workFile),
      // the file the user knows, not the work file it is written through
      named_(platform::absolutePath(temporary_), platform::shownFileName(target_))
{
    // What runs that were killed mid-write left beside the file is of no use to anyone: it goes
    // before this run writes its own, so killed runs do not pile up files no run removes.
    try {
        platform::removeStaleTemporaries(platform::folderOf(target));
    } catch (const platform::PlatformError &) {
    }
}

MergeOutput::~MergeOutput()
{
    try {
        if (platform::IsFileOpen(fileNo_))
            platform::FileClose(fileNo_);
        if (!kept_ && platform::fileKind(temporary_) == platform::FileKind::Regular)
            platform::deleteFile(temporary_);
    } catch (const platform::PlatformError &) {
    }
}

bool MergeOutput::file(int16_t fileOpeCode, int32_t flag)
{
    TextFileChannel channel{fileNo_, temporary_, line_, FileOperations({4, 6, 12})};
    return TextFile_Sub(channel, fileOpeCode, flag) == platform::True;
}

bool MergeOutput::open()
{
    open_ = file(FileOpe_OpenWrite, 0);
    return open_;
}

bool MergeOutput::write(const QString &line)
{
    line_ = line;
    return file(FileOpe_WriteLine, platform::True);
}

bool MergeOutput::close()
{
    if (!open_ || !file(FileOpe_Close, 0))
        return false;
    open_ = false;
    kept_ = true;
    return true;
}

bool MergeOutput::commit()
{
    if (!close())
        return false;
    kept_ = false;
    return FileStep_Run(fileNo_, [&] { platform::replaceFile(temporary_, target_); });
}

bool MergeLines(const MergeSource &source, MergeOutput &output, const std::function<void()> &step,
                const std::function<MergeLine(const QString &line, QString &out)> &transform)
{
    // A file that is not there is not there on any Retry: the warning that names it is the one box.
    bool absent = false;
    try {
        absent = !source.path.isEmpty() && !FileLookUp(source.path);
    } catch (const platform::PlatformError &) {
        // the open says what is wrong with the name
    }
    if (absent || !source.file(FileOpe_OpenRead, 0)) {
        NoticeBox(source.openFailed);
        return false;
    }
    // Read as the code page, a file saved in UTF-8 gives characters no line of the new file can
    // hold: it is refused as it is opened, by the name the user knows it by.
    if (!source.path.isEmpty() && platform::FileEncoding(source.fileNo) != platform::TextEncoding::CP932) {
        source.file(FileOpe_Close, 0);
        NoticeBox(QStringLiteral("（警告）ファイルが、シフトJIS（CP932）ではなく、UTF-8で書かれています。処理を中断します。") +
                  FilePathLine(source.path));
        return false;
    }
    bool result = true;
    while (result && !platform::Eof(source.fileNo)) {
        // A line the user gave up reading ends the merge: the loop would otherwise never end.
        if (!source.file(FileOpe_ReadLine, platform::True)) {
            result = false;
            break;
        }
        if (step)
            step();
        if (!output.isOpen() && !output.open()) {
            result = false;
            break;
        }
        QString out;
        switch (transform(source.line, out)) {
        case MergeLine::Write:
            result = output.write(out);
            break;
        case MergeLine::Drop:
            break;
        case MergeLine::Fail:
            result = false;
            break;
        }
    }
    source.file(FileOpe_Close, 0);
    return result;
}

} // namespace soltena
