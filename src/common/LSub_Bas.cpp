#include "common/LSub_Bas.h"

#include "common/LSubMsg.h"
#include "platform/runtime.h"

namespace soltena {

QString ProgramVersion;

namespace {
void removeLeadingTabs(QString &text)
{
    qsizetype tabs = 0;
    while (tabs < text.size() && text[tabs] == u'\t')
        ++tabs;
    text.remove(0, tabs);
}
} // namespace

QString String_SplitRaw(const QString &text, const QString &separator, int16_t part)
{
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    if (at < 0)
        return part == 1 ? text : QString();
    return part == 1 ? text.left(at) : text.mid(at + 1);
}

QString String_Split(const QString &text, const QString &separator, int16_t part)
{
    if (separator.isEmpty() || !text.contains(separator))
        return String_SplitRaw(text, separator, part);
    return platform::Trim(String_SplitRaw(text, separator, part));
}

QString LabeliniLine_Split(QString &line, int16_t part)
{
    removeLeadingTabs(line);
    return String_Split(line, QStringLiteral("="), part);
}

QString LabeliniLine_SplitRaw(const QString &line, int16_t part)
{
    return String_SplitRaw(line, QStringLiteral("="), part);
}

namespace {
// The kind of master file a number names, for the version warning.
QString masterFileKind(int32_t fileNo)
{
    static const char16_t *const kinds[] = {
        u"血液型ファイル", u"診療科ファイル", u"病室ファイル", u"識別コメントファイル",
        u"コメントＡファイル", u"コメントＢファイル", u"コメントＣファイル", u"コメントＤファイル",
        u"コメントＥファイル", u"コメントＦファイル", u"コメントＧファイル", u"コメントＨファイル",
    };
    if (fileNo < 150 || fileNo > 161)
        return {};
    return QString::fromUtf16(kinds[fileNo - 150]);
}
} // namespace

int16_t MasterFileVersion_Check(const QString &commentText, int32_t fileNo)
{
    QString text = platform::Trim(commentText);
    removeLeadingTabs(text);
    const QString eq = QStringLiteral("=");
    if (platform::Trim(String_Split(text, eq, 1)) != QStringLiteral("fixVersion"))
        return 0;
    if (platform::Trim(String_Split(text, eq, 2)) == ProgramVersion)
        return 1;
    NoticeBox(QStringLiteral("（警告）不適切なバージョンのファイルを使用しています。") + CrLf +
              QStringLiteral("　　ファイル名＝ ") + masterFileKind(fileNo) + CrLf + QStringLiteral("処理を中断します。"));
    return 2;
}

} // namespace soltena
