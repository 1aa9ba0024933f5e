// The common format file's access routine and reader. The reader's own error box (the file's
// error text and the file form of the context line) is the only thing it adds to the common
// step runner; Cancel ends the program.
#include "formats/LabelPrtini.h"

#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/LSubMsgRetry.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtBounds.h"
#include "formats/LabelPrtTexts.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"
#include "platform/files/shown_name.h"
#include "platform/files/textfile.h"
#include "platform/system/runtime.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace soltena {

using platform::PlatformError;

QString LabelPrtiniLine;
int16_t LabelPrtVersionDiffer = 0;
int16_t LabelPrtSizeGapConvert = 0;
int16_t LabelPrtOrderUpgrade = 0;
int16_t LabelPrtFromIndividual = 0;
int16_t CommonFormatLoaded = 0;

void LabelPrtini_Init()
{
    LabelPrtiniLine.clear();
    LabelPrtVersionDiffer = 0;
    LabelPrtSizeGapConvert = 0;
    LabelPrtOrderUpgrade = 0;
    LabelPrtFromIndividual = 0;
    CommonFormatLoaded = 0;
}

int32_t LabelPrtiniFile_Sub(int16_t FileOpeCode, int32_t flag)
{
    TextFileChannel file{103, CurrentFileLabelPrtIni, LabelPrtiniLine, FileOperations({0, 3, 4, 6, 11, 12})};
    file.reportEnd = true;
    // A character cut by the file's end is the end of a file cut short: the reader asks about that
    // last line, naming what it holds, rather than refusing the bytes.
    file.cutEndAsked = true;
    return TextFile_Sub(file, FileOpeCode, flag);
}

namespace {

QString versionRead() { return LabelPrtRecVersion.P(0); }

// The oldest version of a file whose records are judged whole: the oldest whose format this reader
// carries forward (a version-up replaces an older file by the shipped copy).
constexpr const char *kOldestJudgedVersion = "2.0.3";
bool versionJudged()
{
    const QString version = platform::Trim(versionRead());
    return !version.isEmpty() && version >= QLatin1String(kOldestJudgedVersion);
}

// Formats written before 2.1.4 carried no print order.
bool printOrderTaken() { return versionRead() >= QLatin1String("2.1.4"); }

// Cancel in the reader's own error box: the file is refused and the format loaded stays.
struct ReadCancelled {};

// The reader's own error box for an unexpected error: Retry repeats the step, Cancel refuses the file.
void guarded(const std::function<void()> &step)
{
    const auto box = [](const PlatformError &e) {
        const QString description = ErrorDescription_Get(e);
        // The error is said once: a second copy names its file a second time.
        return ErrorBox_Retry(e, QStringLiteral("共通フォーマットにて以下のエラーが発生しました。") + CrLf + CrLf +
                              QStringLiteral("     ") + description + CrLf + QStringLiteral("       (ｴﾗｰｺｰﾄﾞ= ") +
                              QString::number(e.number()) + QStringLiteral(")") + CrLf + CrLf +
                              ErrorContext_Line(ErrorBoxForm::File, e.number(), ErrorFileNo));
    };
    if (RunStep(step, {}, box).cancelled)
        throw ReadCancelled{};
}

bool isMainProgram() { return platform::programName() == QLatin1String("Soltena"); }

void versionRules(int16_t mode)
{
    LabelPrtVersionDiffer = 0;
    LabelPrtSizeGapConvert = 0;
    LabelPrtFromIndividual = 0;
    const QString version = versionRead();
    if (version != ProgramVersion && mode == 1) {
        LabelPrtVersionDiffer = -1;
        if (isMainProgram() && version != fixParameterVersion) {
            NoticeBox(QStringList({
                          QStringLiteral("共通フォーマットのバージョンが異なります。"),
                          QStringLiteral("    共通フォーマットバージョン= ") + version,
                          QStringLiteral("    通常このままで、正常動作が可能です。"),
                          QString(),
                          QStringLiteral("このまま、共通フォーマットを「上書き保存」すれば、共通フォーマットをバージョンアップできます。"),
                          QStringLiteral("    (その場合、バックアップは残りません）"),
                          QString(),
                          QStringLiteral("なお、システム管理の「個別フォーマット操作」の「バージョンアップ」により、"),
                          QStringLiteral("    共通フォーマットをバックアップしながら、バージョンアップすることも可能です。"),
                      }).join(CrLf));
        }
        if (version == QLatin1String("2.0.3") && ProgramVersion >= QLatin1String("2.1.0")) {
            if (isMainProgram()) {
                MsgText = QStringLiteral("「共通フォーマットファイル」の「ラベルサイズ」及び「隙間」に関係する用紙設定を変換しますか？") +
                          CrLf + QStringLiteral("　　（通常は変換することをお勧めします。）") + CrLf +
                          QStringLiteral("　　（変換後の用紙設定が、正しいことを確認して御使用下さい。）");
                if (platform::MsgBox(MsgText, platform::vbYesNo | platform::vbExclamation, MsgTitleNormal) ==
                    platform::vbYes)
                    LabelPrtSizeGapConvert = -1;
            } else {
                LabelPrtSizeGapConvert = -1;
            }
        }
        if (version <= QLatin1String("2.1.3") && ProgramVersion >= QLatin1String("2.1.4"))
            LabelPrtOrderUpgrade = -1;
    }
    CommonFormatLoaded = 1;
}

// Whether a line has the form of a record: kind, "^", a two-character code, then "^" or the line's
// end (a record with every value after its kind and code deleted is still that record, asked about
// by its name and not taken for a record the file lacks).
bool isRecordLine(const QString &line)
{
    return line.size() >= 4 && line[1] == u'^' && (line.size() == 4 || line[4] == u'^');
}

// How a line was taken.
enum class LineRead {
    Taken,
    Broken,      // neither a record, a comment nor blank (the rest of a record a line break cut in
                 // two, say), a record with fewer or more values than its layout (a value deleted
                 // by hand, the end of a file cut in the middle of a record), or one without its
                 // line end
    OutOfBounds, // a record holding a value its field does not take
    Unused,      // a record holding a value in a place no field of its family takes
};

// Every record is written whole, with its line end. A record of the wrong number of values is
// left out; one without its line end is still read, for a user who chooses to go on with the file.
LineRead handleLine(QString line, bool ended, int16_t mode)
{
    while (line.startsWith(u'\t'))
        line.remove(0, 1);
    if (line.startsWith(u';') || platform::Trim(line).isEmpty())
        return LineRead::Taken;
    if (!isRecordLine(line))
        return LineRead::Broken;
    const LabelPrtFamily family = LabelPrtFamily_Of(line.mid(2, 2));
    const LabelPrtFamilyRecord record = LabelPrtFamily_Record(family);
    if (!record.buffer)
        return LineRead::Taken;
    // A value missing is no value, and a value too many has no field: either record is asked about
    // and left out, never read as the values it lacks or without the one it has too many.
    const QStringList values = line.split(u'^');
    if (!LabelPrtRecord_HoldsItsValues(family, platform::Trim(versionRead()), values.size()))
        return LineRead::Broken;
    // The writer leaves those places empty: a value there is no value of the item, and dropping it
    // unsaid would lose what someone meant the item to hold.
    if (LabelPrtRecord_UnusedValueAt(family, values) >= 0)
        return LineRead::Unused;
    if (family != LabelPrtFamily::Version) {
        // Each value is judged whole, as the line holds it and whether or not the line ended: the
        // buffer's one-character fields would turn "-1" into "-", and a conversion would read that,
        // or any text, as 0. Only the values a record of an older file holds are judged.
        LabelPrtRecord whole;
        LabelPrtRecord_Cut(family, values, whole, printOrderTaken());
        if (LabelPrtItem_Find(whole.PaperKubun() + whole.ItemCode()) &&
            !LabelPrtRecord_RefusedField(family, whole, nullptr, true, int(values.size())).isEmpty())
            return LineRead::OutOfBounds;
    }
    LabelPrtRecord_Cut(family, values, *record.buffer, printOrderTaken());
    if (family == LabelPrtFamily::Version) {
        versionRules(mode);
        return ended ? LineRead::Taken : LineRead::Broken;
    }
    if (family == LabelPrtFamily::Paper && LabelPrtSizeGapConvert == -1)
        LabelPrtRecPaper_SizeGap_Convert();
    // A record of an older file that lacks a truth value is one of the broken lines the user is
    // asked about; a number no field holds is refused with the file's line. Neither reaches the
    // update function, whose error box would be a type error.
    if (int error = 0; !LabelPrtFamily_RecordConverts(family, &error))
        return error == platform::errOverflow ? LineRead::OutOfBounds : LineRead::Broken;
    record.renew(1, QString());
    return ended ? LineRead::Taken : LineRead::Broken;
}

// Lines, circles and pictures the file does not mention end up switched off.
void resetSwitchableItems()
{
    for (const char *kind : {"1", "2"})
        for (int code : LabelPrtCodeRuns({{60, 67}, {70, 73}, {90, 93}}))
            LabelPrtFamily_Record(LabelPrtFamily_Of(platform::Digits2(code))).renew(0, kind + platform::Digits2(code));
}


// The records a file holds that its reader did not find, as their lines begin ("1^60"): every item
// of the format, as the writer writes one line for each. The versions from 2.0.3 on hold the same
// items; what the older of them lack is a field (the print order), judged where it is read.
QStringList missingRecords(const QHash<QString, int> &lineOf)
{
    QStringList missing;
    for (const char *kind : {"1", "2"})
        for (int code : LabelPrtCodeRuns({{0, 50}, {60, 67}, {70, 73}, {90, 93}})) {
            const QString key3 = kind + platform::Digits2(code);
            if (!lineOf.contains(key3) && LabelPrtItem_Find(key3))
                missing << key3.left(1) + u'^' + key3.mid(1);
        }
    return missing;
}

// Where the lines asked about are: the file, the first line's number and, when it has the form of
// a record, the record it begins (kind and code, as the lacking records are named), and how many
// more there are.
QStringList brokenPlace(int line, const QString &text, int count)
{
    QString first = QStringLiteral("    ファイル= ") + CurrentFileLabelPrtIni + QStringLiteral("    ") + QString::number(line) +
                    QStringLiteral("行目");
    if (isRecordLine(text))
        first += QStringLiteral("    項目= ") + text.left(4);
    QStringList place{first};
    if (count > 1)
        place << QStringLiteral("    ほか　") + QString::number(count - 1) + QStringLiteral("　行");
    return place;
}

// A line of the file as read: its number, its text and whether it had its line end.
struct FileLine {
    int number;
    QString text;
    bool ended;
};

// A line as the reader judges its kind: without its leading TABs.
QString withoutLeadingTabs(QString line)
{
    while (line.startsWith(u'\t'))
        line.remove(0, 1);
    return line;
}

bool isVersionRecord(const QString &line)
{
    const QString text = withoutLeadingTabs(line);
    return isRecordLine(text) && text.mid(2, 2) == u"-1";
}

// The version a version record names, as the reader compares it.
QString versionOf(const QString &line) { return platform::Trim(withoutLeadingTabs(line).split(u'^').value(2)); }

// The order the lines are taken in, and the version records out of their place. The writer writes
// one version record, on the file's first line, and its version is the whole file's: every record is
// judged by it. One found further down (a file sorted or edited by hand), or more than one, is asked
// about where it stands; the first is taken first, so no record is read as one of a file of no
// version (papers converted, print orders dropped), and a further record of the same version is not
// taken again. Records of different versions leave no version the whole file is written in:
// `versionsDiffer` then names them, and the file is refused.
std::vector<std::size_t> readingOrder(const std::vector<FileLine> &lines, std::vector<std::size_t> &misplaced,
                                      std::vector<std::size_t> &versionsDiffer)
{
    std::vector<std::size_t> order, versions;
    std::optional<std::size_t> firstContent;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QString text = withoutLeadingTabs(lines[i].text);
        if (!firstContent && !text.startsWith(u';') && !platform::Trim(text).isEmpty())
            firstContent = i;
        if (isVersionRecord(text)) {
            if (!versions.empty() || firstContent != i)
                misplaced.push_back(i);
            versions.push_back(i);
        }
    }
    if (std::any_of(versions.begin(), versions.end(),
                    [&](std::size_t i) { return versionOf(lines[i].text) != versionOf(lines[versions.front()].text); })) {
        versionsDiffer = versions;
        return {};
    }
    if (!versions.empty())
        order.push_back(versions.front());
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (std::find(versions.begin(), versions.end(), i) == versions.end())
            order.push_back(i);
    return order;
}

bool readLines(int16_t mode, bool &refusalShown)
{
    bool result = true;
    // A file is read for what it holds: a version left by an earlier read does not count.
    for (int slot = 0; slot < LabelPrtRecVersion.size(); ++slot)
        LabelPrtRecVersion.setField(slot, {});
    guarded(resetSwitchableItems);
    LabelPrtVersionDiffer = -1;
    LabelPrtSizeGapConvert = -1;
    LabelPrtOrderUpgrade = 0;
    LabelPrtFromIndividual = 0;
    int brokenLines = 0;
    // Where each item was read, for the box that refuses a value beyond its bounds; the first line
    // whose number no field holds, and the first with a value in a place no field takes.
    QHash<QString, int> lineOf;
    int firstOutOfBounds = 0;
    std::pair<int, QString> firstUnused;
    // The first line asked about: its number and text; and the last line, when it is asked about
    // for want of its line end (it may end inside its last value).
    std::pair<int, QString> firstBroken;
    const FileLine *unendedBroken = nullptr;
    const auto broken = [&](const FileLine &line) {
        if (brokenLines++ == 0 || line.number < firstBroken.first)
            firstBroken = {line.number, line.text.trimmed()};
        if (!line.ended)
            unendedBroken = &line;
    };

    std::vector<FileLine> lines;
    for (;;) {
        const int32_t read = LabelPrtiniFile_Sub(FileOpe_ReadLine, -1);
        if (read == FileResult_EndOfFile)
            break;
        if (read != platform::True) {
            result = false;
            break;
        }
        lines.push_back({int(lines.size()) + 1, LabelPrtiniLine, platform::LineEnded(103)});
    }
    // A file that could not be read whole is refused: nothing of it is taken, and nothing more asked.
    std::vector<std::size_t> misplaced, versionsDiffer;
    const std::vector<std::size_t> order = result ? readingOrder(lines, misplaced, versionsDiffer) : std::vector<std::size_t>();
    for (const std::size_t i : misplaced)
        if (std::find(order.begin(), order.end(), i) == order.end())
            broken(lines[i]);
    for (const std::size_t i : order) {
        const FileLine &line = lines[i];
        const QString trimmed = line.text.trimmed();
        if (isRecordLine(trimmed))
            lineOf.insert(trimmed.left(1) + trimmed.mid(2, 2), line.number);
        guarded([&] {
            const LineRead read = handleLine(line.text, line.ended, mode);
            if (read == LineRead::Broken || std::find(misplaced.begin(), misplaced.end(), i) != misplaced.end())
                broken(line);
            if (read == LineRead::OutOfBounds && firstOutOfBounds == 0)
                firstOutOfBounds = line.number;
            if (read == LineRead::Unused && firstUnused.first == 0)
                firstUnused = {line.number, trimmed};
        });
    }

    guarded([] {
        if (LabelPrtOrderUpgrade == -1)
            LabelPrtini_PrintOrder_Upgrade();
        LabelPrtini_PrintOrder_Make();
    });
    if (LabelPrtiniFile_Sub(FileOpe_Close, 0) != platform::True)
        return false;
    // A value no drawing can take is refused as the file is read, not met at every drawing.
    const QString source = QStringLiteral("共通フォーマットファイル");
    const auto place = [&](int line, const QString &key3) {
        return QStringLiteral("ファイル= ") + CurrentFileLabelPrtIni +
               (line > 0 ? QStringLiteral("    ") + QString::number(line) + QStringLiteral("行目")
                         : QStringLiteral("    項目= ") + key3);
    };
    if (result && !versionsDiffer.empty()) {
        QStringList text{QStringLiteral("「") + source + QStringLiteral("」に、バージョンの異なるバージョン行があります。")};
        for (const std::size_t i : versionsDiffer)
            text << brokenPlace(lines[i].number, withoutLeadingTabs(lines[i].text).trimmed(), 1).first() +
                        QStringLiteral("    バージョン= ") + versionOf(lines[i].text);
        MsgText = (text << QStringLiteral("したがって、該当するフォーマットは使用できません。")).join(CrLf);
        platform::MsgBox(MsgText, platform::vbExclamation | platform::vbOKOnly, MsgTitleNormal);
        refusalShown = true;
        return false;
    }
    if (result && firstUnused.first > 0) {
        MsgText = (QStringList{QStringLiteral("「") + source + QStringLiteral("」に、使われない欄に値のある行があります。")} +
                   brokenPlace(firstUnused.first, firstUnused.second, 1) +
                   QStringList{QStringLiteral("したがって、該当するフォーマットは使用できません。")})
                      .join(CrLf);
        platform::MsgBox(MsgText, platform::vbExclamation | platform::vbOKOnly, MsgTitleNormal);
        refusalShown = true;
        return false;
    }
    if (result && firstOutOfBounds > 0) {
        LabelPrtLoad_Refuse(source, place(firstOutOfBounds, {}));
        refusalShown = true;
        return false;
    }
    if (result && !LabelPrtLoad_Accepted(LabelPrtStore::File, source,
                                         [&](const QString &key3) { return place(lineOf.value(key3), key3); })) {
        refusalShown = true;
        return false;
    }
    // A file with lines that are no records, or without records a file of its version holds (cut at
    // a line end, records deleted by hand), is not read as whole: the user decides whether to go on.
    // A file without a version record is asked about as such below; one older than the oldest
    // version whose format this reader carries forward (a version-up replaces it by the shipped
    // copy) is not judged by records this program does not know it to have.
    const QStringList missing = versionJudged() ? missingRecords(lineOf) : QStringList();
    QStringList where;
    if (brokenLines > 0) {
        // The last line without its line end may have lost the end of its last value: it is named
        // with that value as read, and going on is never the answer offered first.
        const auto lastValue = [](const FileLine &line) {
            const QString text = line.text.trimmed();
            return (isRecordLine(text) ? QStringLiteral("項目= ") + text.left(4) + QStringLiteral("    ") : QString()) +
                   QStringLiteral("最後の値= 「") + text.mid(text.lastIndexOf(u'^') + 1) + QStringLiteral("」");
        };
        if (unendedBroken && unendedBroken->number == firstBroken.first) {
            where = UnendedLastLine_Place(CurrentFileLabelPrtIni, unendedBroken->number, lastValue(*unendedBroken));
            if (brokenLines > 1)
                where << QStringLiteral("    ほか　") + QString::number(brokenLines - 1) + QStringLiteral("　行");
        } else {
            where = brokenPlace(firstBroken.first, firstBroken.second, brokenLines);
            if (unendedBroken)
                where << UnendedLastLine_Place(CurrentFileLabelPrtIni, unendedBroken->number, lastValue(*unendedBroken));
        }
    }
    if (result && (brokenLines > 0 || !missing.isEmpty()) &&
        !IncompleteFile_Ask(QStringLiteral("共通フォーマットファイル"), QStringLiteral("共通フォーマット"), brokenLines > 0, missing,
                            where, unendedBroken != nullptr))
        result = false;
    // A file already refused is asked nothing more: no answer could change that.
    if (result && platform::Trim(versionRead()).isEmpty()) {
        MsgText = QStringLiteral("「共通フォーマットファイル」のバージョン共通フォーマットは存在しません。") + CrLf +
                  QStringLiteral("    ファイル名＝ ") + platform::shownFileName(CurrentFileLabelPrtIni) + CrLf +
                  QStringLiteral("したがって、該当する共通フォーマットは信頼できません。") + CrLf +
                  QStringLiteral("プログラムの動作を継続しますか？");
        if (platform::MsgBox(MsgText, platform::vbYesNo | platform::vbExclamation, MsgTitleNormal) == platform::vbNo)
            result = false;
        else
            // Taken knowingly, the file is the loaded common format (no version record marked it so):
            // its next use does not read it, and ask, again.
            CommonFormatLoaded = 1;
    }
    return result;
}

} // namespace

LabelPrtItemsSnapshot LabelPrtLoaded_Snapshot()
{
    LabelPrtItemsSnapshot loaded;
    loaded.keep(LabelPrtVersionDiffer).keep(LabelPrtSizeGapConvert).keep(LabelPrtOrderUpgrade);
    loaded.keep(LabelPrtFromIndividual).keep(CommonFormatLoaded).keep(LabelPrtRecVersion);
    loaded.keep(colLabelPrtPrintOrder).keep(PrintOrderMax);
    return loaded;
}

bool LabelPrtini_Read(int16_t mode, bool *refusalShown)
{
    bool told = false;
    ErrorFileNo = 103;
    ErrorTableNo = 0;
    if (LabelPrtiniFile_Sub(FileOpe_OpenRead, 0) != platform::True)
        return false;
    // As the parameter file's: a file in another encoding is refused in one box naming it.
    if (TextFileEncoding_Refused(103, QStringLiteral("共通フォーマットファイル"), CurrentFileLabelPrtIni)) {
        platform::FileAbandon(103);
        if (refusalShown)
            *refusalShown = true;
        return false;
    }
    // A read that fails leaves the format that was loaded, so nothing half-read is used or saved.
    const LabelPrtItemsSnapshot loaded = LabelPrtLoaded_Snapshot();
    try {
        if (readLines(mode, told))
            return true;
    } catch (const ReadCancelled &) {
        told = true; // its box was the one the clerk answered
        if (platform::IsFileOpen(103))
            platform::FileAbandon(103);
    }
    loaded.restore();
    if (refusalShown)
        *refusalShown = told;
    return false;
}

} // namespace soltena
