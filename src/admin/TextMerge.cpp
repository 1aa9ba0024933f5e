#include "admin/TextMerge.h"

#include "admin/Admintra.h"
#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"
#include "platform/files/textfile.h"

namespace soltena {

QString MergeWorkText(const QString &line)
{
    QString work = platform::Trim(line);
    qsizetype tabs = 0;
    while (tabs < work.size() && work[tabs] == u'\t')
        ++tabs;
    return work.mid(tabs);
}

MergeOutput::MergeOutput(int32_t fileNo, const QString &target, const QString &workFile)
    : fileNo_(fileNo), target_(target), temporary_(workFile.isEmpty() ? platform::temporaryNameBeside(target) : workFile)
{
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
    return TextFile_Sub({fileNo_, temporary_, line_, FileOperations({4, 6, 12})}, fileOpeCode, flag) == platform::True;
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
    if (!source.file(FileOpe_OpenRead, 0)) {
        NoticeBox(source.openFailed);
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
