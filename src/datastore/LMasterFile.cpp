#include "datastore/LMasterFile.h"

#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "platform/files/paths.h"
#include "platform/files/shown_name.h"
#include "platform/files/textfile.h"
#include "platform/system/runtime.h"

namespace soltena {

using platform::PlatformError;

int16_t MasterFile_Read(int32_t fileNo, const QString &path, int fields,
                        const std::function<void(const QString &, int)> &dataLine)
{
    ErrorFileNo = fileNo;
    auto step = [](const std::function<void()> &f) { return RunStep(f, {}, ErrorBoxForm::File).ok(); };
    auto givenUp = [&]() -> int16_t {
        try {
            platform::FileClose(fileNo);
        } catch (const PlatformError &) {
        }
        return platform::False;
    };

    if (!step([&] { platform::FileOpen(fileNo, path, platform::FileMode::Input); }))
        return givenUp();
    // Read as the code page, a file in another encoding gives garbled names in every list and plate,
    // or bytes no line can be read from: going on could only end in a refusal, so it is one.
    if (TextFileEncoding_Refused(fileNo, MasterFile_KindName(fileNo), path)) {
        platform::FileAbandon(fileNo);
        return platform::False;
    }
    bool versionSeen = false;
    int dataLines = 0, lineNumber = 0;
    for (;;) {
        bool atEnd = false, text = true, ended = true;
        QString line;
        if (!step([&] {
                atEnd = platform::Eof(fileNo);
                if (!atEnd) {
                    text = TextFileLine_Read(fileNo, path, line);
                    ended = platform::LineEnded(fileNo);
                }
            }))
            return givenUp();
        if (atEnd)
            break;
        if (!text) {
            platform::FileAbandon(fileNo);
            return platform::False;
        }
        ++lineNumber;
        line = platform::Trim(line);
        if (line.startsWith(u';')) {
            const int16_t version = MasterFileVersion_Check(line.mid(1), fileNo, path);
            if (version == 1)
                versionSeen = true;
            if (version == 2) { // the warning has been shown: the file must not be used
                if (!step([&] { platform::FileClose(fileNo); }))
                    return givenUp();
                return platform::False;
            }
            continue;
        }
        if (line.isEmpty())
            continue;
        // A last line without its line end that does not reach every field of its entry was cut
        // short: read, it would make an entry of what is left (a department without its active flag,
        // a room without its number), so the file is refused. A whole one is read as any line.
        if (!ended && !MasterLine_Whole(line, fields)) {
            platform::FileAbandon(fileNo);
            CutLastLine_Refuse(MasterFile_KindName(fileNo), path, lineNumber, line);
            return platform::False;
        }
        ++dataLines;
        // A line whose value no entry can take (a number too large, a room given twice, the bytes
        // of a file that is no list) is the file's fault: Retry would meet it again, and the
        // platform's bare error says neither which file nor which line.
        try {
            dataLine(line, dataLines);
        } catch (const PlatformError &e) {
            const QString why = e.number() == platform::errOverflow       ? QStringLiteral("数値が大きすぎます。")
                                : e.number() == platform::errTypeMismatch ? QStringLiteral("数値であるべき所に、数値以外の文字があります。")
                                : e.number() == platform::errDuplicateKey ? QStringLiteral("同じ番号の行が、既にあります。")
                                                                          : ErrorDescription_Get(e);
            platform::FileAbandon(fileNo);
            NoticeBox(QStringLiteral("（警告）読み込めない行があります。") + CrLf + QStringLiteral("　　") + why + CrLf +
                      QStringLiteral("　　ファイル名＝ ") + platform::shownFileName(path) + QStringLiteral("    ") +
                      QString::number(lineNumber) + QStringLiteral("行目") + CrLf + QStringLiteral("処理を中断します。"));
            return platform::False;
        }
    }
    if (!step([&] { platform::FileClose(fileNo); }))
        return givenUp();
    if (!versionSeen) {
        NoticeBox(QStringLiteral("（警告）バージョン情報が存在しません。") + CrLf + QStringLiteral("　　ファイル名＝ ") +
                  MasterFile_Named(fileNo, path) + CrLf + QStringLiteral("処理を中断します。"));
        return platform::False;
    }
    return platform::True;
}

QStringList MasterLine_Split(const QString &line, int count)
{
    QStringList fields;
    QString rest = line;
    for (int i = 1; i < count; ++i) {
        fields.append(String_Split(rest, QStringLiteral("/"), 1));
        rest = String_Split(rest, QStringLiteral("/"), 2);
    }
    fields.append(rest);
    for (QString &f : fields)
        f = platform::Trim(f);
    return fields;
}

bool MasterLine_Whole(const QString &line, int fields)
{
    return line.count(u'/') >= fields - 1 && !MasterLine_Split(line, fields).constLast().isEmpty();
}

int16_t MasterLine_Number(const QString &field) { return platform::CInt(platform::Val(field)); }

double MasterCode_Value(const QString &code) { return platform::Val(code); }

bool MasterText_IsCode(const QString &text) { return CharType_Check(3, text); }

} // namespace soltena
