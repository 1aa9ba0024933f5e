// The parameter file's reader: opens the file, takes every "key = value" line through the key
// table (LabeliniKeys.cpp) and reports a failed step in its own Retry/Cancel box, run by the
// common step runner; Cancel refuses the file, and the caller keeps what it had in use.
#include "common/Labelini.h"

#include "common/CommandLine.h"
#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/LSubMsgRetry.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "platform/db/dao.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"
#include "platform/files/shown_name.h"
#include "platform/system/runtime.h"
#include "platform/files/textfile.h"

#include <QSet>

#include <array>
#include <vector>

namespace soltena {

namespace {

// Keys whose meaning or layout changed in 2.1.0; a file of 2.0.3 or before gives them no value.
const std::array<QStringView, 43> keys_2_1_0 = {
    u"ControlFormCaption", u"LPreViewFormLeft", u"LPreViewFormTop",
    u"lblComAInCaption", u"lblComBInCaption", u"lblComCInCaption", u"lblComDInCaption",
    u"cboShikibetsuIn_Left", u"cboShikibetsuIn_Width",
    u"cboComAIn_Left", u"cboComAIn_Width", u"cboComBIn_Left", u"cboComBIn_Width",
    u"cboComCIn_Left", u"cboComCIn_Width", u"cboComDIn_Left", u"cboComDIn_Width",
    u"lblShikibetsu_Left", u"lblShikibetsu_Top", u"lblShikibetsu_Width",
    u"lblComA_Left", u"lblComA_Top", u"lblComA_Width", u"lblComB_Left", u"lblComB_Top", u"lblComB_Width",
    u"lblComC_Left", u"lblComC_Top", u"lblComC_Width", u"lblComD_Left", u"lblComD_Top", u"lblComD_Width",
    u"lblOutputSu_Left", u"lblOutputSu_Top", u"lblOutputSu_Width",
    u"chkOutputUmu_Left", u"chkOutputUmu_Top",
    u"LPrinterSetFormLeft", u"LPrinterSetFormTop", u"LPrinterSetFormEarlyShow",
    u"LDateFormLeft", u"LDateFormTop", u"LDateFormEarlyShow",
};

const QString hintOpen = QStringLiteral("パラメータ項目　");
const QString hintFix = QStringLiteral("　の設定を修正して下さい。");

// The box of a value that does not convert, or lies outside the values of its key; the read goes
// on after it.
void conversionBox(int errorNumber, const ParameterKey &found)
{
    const QString key = QString::fromLatin1(found.name);
    QString what;
    if (errorNumber == platform::errOverflow)
        what = QStringLiteral("　の変数は、設定値が大きすぎてオーバーフローしました。");
    else if (errorNumber == platform::errTypeMismatch)
        what = QStringLiteral("　の変数は、数値型であるべきなのに、文字型が設定されています。");
    else
        what = QStringLiteral("　の変数は、") + QString::number(found.lowest) + QStringLiteral("～") +
               QString::number(found.highest) + QStringLiteral("の範囲で設定して下さい。");
    MsgText = hintOpen + key + what + CrLf + hintOpen + key + hintFix + CrLf +
              QStringLiteral("（ヒント）　パラメータファイルを開いて　") + key +
              QStringLiteral("　を検索すれば、すぐ見つかります。");
    MsgAnswer = platform::MsgBox(MsgText, platform::vbOKOnly | platform::vbExclamation, MsgTitleError);
}

// The box of any other failure: true for Retry. Before any key is read (a file that does not
// open) there is no key to name: the box names the file, and no hint sends the clerk looking for
// an empty key. The error is said once, and the file named once: by the error where it carries
// the file, else by the first line.
bool failureBox(const platform::PlatformError &e, const QString &key, const QString &path, int32_t fileNo)
{
    const QString description = ErrorDescription_Get(e);
    const bool noKey = key.isEmpty();
    const bool named = description.contains(platform::shownFileName(path));
    QStringList lines = {
        noKey ? QStringLiteral("パラメータファイル") + (named ? QString() : QStringLiteral("　") + path + QStringLiteral("　")) +
                    QStringLiteral("にて以下のエラーが発生しました。")
              : hintOpen + key + QStringLiteral("　にて以下のエラーが発生しました。"),
        QString(),
        QStringLiteral("     ") + description,
        QStringLiteral("       (ｴﾗｰｺｰﾄﾞ= ") + QString::number(e.number()) + QStringLiteral(")"),
        QString(),
    };
    if (!noKey)
        lines << hintOpen + key + hintFix
              << QStringLiteral("（ヒント） パラメータファイルを開いて　") + key + QStringLiteral("　を検索すれば、すぐ見つかります。");
    lines << QString() << ErrorContext_Line(ErrorBoxForm::File, e.number(), fileNo);
    return ErrorBox_Retry(e, lines.join(CrLf));
}

// The box of a database key that cannot be used as the file gives it: the file is refused. The
// value is named by file, line and key alone, as a connection written wrong or cut short may hold a
// password.
void unreadableDatabaseBox(const QString &path, int line, bool unended, const QString &key, const QString &value)
{
    const QString t = value.trimmed();
    const bool quoted = t.startsWith(u'"') || t.endsWith(u'"');
    QStringList lines = {QStringLiteral("パラメータファイル　") + path + QStringLiteral("　") + QString::number(line) +
                         QStringLiteral("行目の　") + key + QStringLiteral("　の設定を読み取れません。")};
    // A server's address that lost its tail names another server, port or database, and what is left
    // may be the start of a password: it is never used.
    if (unended)
        lines << QStringLiteral("最後の行に行末がなく、データベースの接続先が途中で切れているおそれがあります。");
    else
        lines << (quoted                                     ? QStringLiteral("値が二重引用符（\"）で囲まれています。引用符を外して下さい。")
                  : platform::databasePasswordWritten(value) ? platform::passwordRefusedText()
                                                             : QStringLiteral("データベースサーバーへの接続としても、ファイル名としても正しくありません"
                                                                              "（ファイル名に「=」、「://」と、ドライブ名以外の「:」は使えません）。"));
    lines << QStringLiteral("パスワードが含まれているおそれがあるため、設定値は表示しません。") << hintOpen + key + hintFix
          << QStringLiteral("（ヒント）　パラメータファイルを開いて　") + key + QStringLiteral("　を検索すれば、すぐ見つかります。");
    MsgText = lines.join(CrLf);
    MsgAnswer = platform::MsgBox(MsgText, platform::vbOKOnly | platform::vbExclamation, MsgTitleError);
}

// Where a file key's value would put what the programs keep, for the question about a file that lost
// it: a file by its whole path, a server by the options the client parsed, without the password.
QString usedPlace(const QString &key, const QString &value)
{
    const QString where = key == u"FileLabelDB" ? platform::databaseShownName(value)
                          : value.isEmpty()     ? QStringLiteral("（なし）")
                                                : platform::absolutePath(value);
    return QStringLiteral("　　") + key + QStringLiteral("= ") + where;
}

// A line as a setting: trimmed, its leading TABs, "#" and spaces dropped ("#" marks no comment in
// this file).
QString settingText(QString line)
{
    line = platform::Trim(line);
    qsizetype lead = 0;
    while (lead < line.size() && (line[lead] == u'\t' || line[lead] == u'#' || line[lead] == u' '))
        ++lead;
    return line.mid(lead);
}

// What a line holds as the reader takes it, for a box: its key and value. An access word, and a
// database connection with a password written in it, are never shown.
QString lineAsRead(const QString &read)
{
    QString line = settingText(read);
    if (line.isEmpty() || line.startsWith(u';'))
        return {};
    const QString key = LabeliniLine_Split(line, 1), value = LabeliniLine_Split(line, 2);
    // A database's name is shown only as a file's: what is left of a connection may be a password cut short.
    const bool secret = key.startsWith(QLatin1String("UpdateWord")) ||
                        (key == u"FileLabelDB" && platform::databaseForm(value) != platform::DatabaseForm::File);
    // A control character (the bytes of a file that is no text) is shown by its code, so the box
    // shows what was read and nothing of it acts on the box.
    const auto shown = [](const QString &text) {
        QString out;
        for (const QChar c : text)
            out += c.unicode() < 0x20 || c.unicode() == 0x7f ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0')) : QString(c);
        return out;
    };
    return QStringLiteral("項目= ") + shown(key) + QStringLiteral("    値= ") +
           (secret ? QStringLiteral("（パスワードを含むため表示しません）") : QStringLiteral("「") + shown(value) + QStringLiteral("」"));
}

// Cancel in the failure box: the read gives up and the file is refused.
struct ReadCancelled {};

// The read itself: the whole file first, then every setting through the key table.
bool readSettings(const QString &path, int32_t fileNo, bool program_2_1_0, QString &key,
                  const std::function<void(const std::function<void()> &)> &step)
{
    bool tooLong = false;
    step([&] {
        try {
            platform::FileOpen(fileNo, path, platform::FileMode::Input);
        } catch (const platform::PlatformError &e) {
            // Retry would meet the same line: the file is refused before any key is taken.
            if (e.number() != platform::errLineTooLong)
                throw;
            tooLong = true;
        }
    });
    if (tooLong) {
        TextFileTooLong_Notice(path);
        return false;
    }
    // Read as the code page, a file in another encoding gives garbled captions and paths naming
    // other files: going on could only end in a refusal or in wrong settings, so it is one.
    if (TextFileEncoding_Refused(fileNo, QStringLiteral("パラメータファイル"), path)) {
        platform::FileAbandon(fileNo);
        return false;
    }
    // The whole file is read before any key is taken: a file that lost its tail or some of its
    // lines would leave the keys it lacks at their built-in values (a local database for a ward
    // on a shared one) unasked.
    struct Setting {
        QString key, value;
    };
    std::vector<Setting> settings;
    QSet<QString> present;
    QString fileVersion;
    // The last line as read: its number and what it holds, named when it has no line end.
    int lineNumber = 0;
    QString lastLine;
    bool lastLineSet = false; // the last line read is the last of `settings`
    for (;;) {
        bool atEnd = false;
        step([&] { atEnd = platform::Eof(fileNo); });
        if (atEnd)
            break;
        QString line;
        bool text = true, unended = false;
        step([&] {
            text = TextFileLine_Read(fileNo, path, line, true);
            unended = !platform::LineEnded(fileNo);
        });
        if (!text) {
            platform::FileAbandon(fileNo);
            return false;
        }
        ++lineNumber;
        lastLine = line;
        lastLineSet = false;
        line = settingText(line);
        if (line.startsWith(u';'))
            continue;
        key = LabeliniLine_Split(line, 1);
        Setting setting{key, LabeliniLine_Split(line, 2)};
        // A database key whose value was erased names no database: it is asked about as a key
        // the file lacks, and never taken (an empty name is neither a file nor a server).
        if (setting.key == u"FileLabelDB" && setting.value.isEmpty())
            continue;
        // A last line cut before its value holds no value but the cut: it is asked about with the cut
        // line, as a key the file lacks, and going on keeps the key's value, with no second box.
        if (unended && setting.value.isEmpty())
            continue;
        // Nothing is made, opened or shown under a database name that reads as neither a server
        // nor a file, or under a server's address the file's cut end may have shortened: the file is
        // refused before any of its keys is taken.
        if (setting.key == u"FileLabelDB") {
            const platform::DatabaseForm form = platform::databaseForm(setting.value);
            if (form == platform::DatabaseForm::Unreadable || (form == platform::DatabaseForm::Server && unended)) {
                step([&] { platform::FileClose(fileNo); });
                unreadableDatabaseBox(platform::absolutePath(path), lineNumber, unended, setting.key, setting.value);
                return false;
            }
        }
        if (setting.key == u"fixParameterVersion")
            fileVersion = setting.value;
        present.insert(setting.key);
        settings.push_back(std::move(setting));
        lastLineSet = true;
    }
    const bool cutInALine = !platform::LastLineEnded(fileNo);
    step([&] { platform::FileClose(fileNo); });
    const QStringList missing = ParameterKeys_Missing(present, fileVersion);
    // What going on would use in place of a file key the file lost or may have cut short: the value
    // held before for one it lacks, the value as read for the last line's.
    QStringList used;
    if (cutInALine && lastLineSet && settings.back().key.startsWith(u"File") && ParameterKey_Find(settings.back().key))
        used << usedPlace(settings.back().key, settings.back().value);
    for (const QString &name : missing)
        if (name.startsWith(u"File"))
            if (const ParameterKey *k = ParameterKey_Find(name))
                used << usedPlace(name, ParameterKey_Text(*k));
    if ((cutInALine || !missing.isEmpty()) &&
        !IncompleteFile_Ask(QStringLiteral("パラメータファイル"), QStringLiteral("パラメータ"), cutInALine, missing,
                            cutInALine ? UnendedLastLine_Place(platform::absolutePath(path), lineNumber, lineAsRead(lastLine))
                                       : QStringList(),
                            cutInALine, used))
        return false;

    for (const Setting &setting : settings) {
        key = setting.key;
        // fixParameterVersion is the version read so far: a version line changes it for the lines after it.
        if (program_2_1_0 && fixParameterVersion <= QStringLiteral("2.0.3") &&
            !LabeliniKey_2_1_0_Filter(key, QStringLiteral("2.1.0")).isEmpty())
            continue;

        const ParameterKey *found = ParameterKey_Find(key);
        if (!found)
            continue;
        const bool formatFile = key == u"FileLabelPrtInp";
        if (formatFile && CommandPrtIniFlag)
            continue; // the command line named the common format file

        step([&] {
            try {
                ParameterKey_Store(*found, setting.value);
            } catch (const platform::PlatformError &e) {
                // A value that does not convert, or that would size or index something beyond what
                // it can, is reported and passed over; the key keeps its value.
                if (e.number() != platform::errOverflow && e.number() != platform::errTypeMismatch &&
                    e.number() != platform::errInvalidPropertyValue)
                    throw;
                conversionBox(e.number(), *found);
            }
        });
        ParameterKey_CopyToWorking(*found);
        if (formatFile) {
            CurrentFileLabelPrtIni = platform::absolutePath(iniFileLabelPrtInp);
            CommonFileLabelPrtIni = CurrentFileLabelPrtIni;
        }
    }
    return true;
}

} // namespace

void Labelini_Init()
{
    LabeliniReadMode = 0;
}

QString LabeliniKey_2_1_0_Filter(const QString &key, const QString &value)
{
    for (QStringView k : keys_2_1_0)
        if (k == key)
            return value;
    return {};
}

bool Labelini_Read()
{
    const bool oldFile = LabeliniReadMode == 1;
    const QString &path = oldFile ? FileLabelIni_2_0_2 : CurrentFileLabelIni;
    const int32_t fileNo = oldFile ? 100 : 101;
    ErrorTableNo = 0;
    // The 2.1.0 rule holds for a program of 2.1.0 or later; until it knows its version it reads every key.
    const bool program_2_1_0 = ProgramVersion >= QStringLiteral("2.1.0");

    QString key; // key of the line being read, shown in the boxes
    // Runs one step; a failure offers Retry, and Cancel refuses the file: the caller keeps the
    // configuration it has (or, at a start, ends through its shut-down).
    auto step = [&](const std::function<void()> &run) {
        if (RunStep(run, {}, [&](const platform::PlatformError &e) { return failureBox(e, key, path, fileNo); })
                .cancelled)
            throw ReadCancelled{};
    };
    try {
        return readSettings(path, fileNo, program_2_1_0, key, step);
    } catch (const ReadCancelled &) {
        if (platform::IsFileOpen(fileNo))
            platform::FileAbandon(fileNo);
        return false;
    }
}

} // namespace soltena
