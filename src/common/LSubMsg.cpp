#include "common/LSubMsg.h"
#include "common/LSubMsgRetry.h"

#include "platform/db/dao.h"
#include "platform/files/shown_name.h"
#include "platform/files/codepage.h"
#include "platform/system/lasting.h"
#include "platform/ui/application.h"
#include "platform/ui/msgbox.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace soltena {

QString MsgTitleNormal;
QString MsgTitleError;
QString CrLf;
QString MsgText;
int MsgAnswer = 0;
int32_t ErrorFileNo = 0;
int32_t ErrorTableNo = 0;

void MessageTitle_Init()
{
    MsgTitleNormal = QStringLiteral("ソルテナ　メッセージ");
    MsgTitleError = QStringLiteral("ソルテナ　エラーメッセージ");
    CrLf = QStringLiteral("\r\n");
    MsgText.clear();
    MsgAnswer = 0;
    ErrorFileNo = 0;
    ErrorTableNo = 0;
}

QString ErrorContext_Line(ErrorBoxForm form, int errorNumber, int32_t fileNo)
{
    const QString code = QStringLiteral("ｴﾗｰｺｰﾄﾞ= ") + QString::number(errorNumber) + QStringLiteral(")");
    switch (form) {
    case ErrorBoxForm::Full:
        return QStringLiteral("(ﾌｧｲﾙNo= ") + QString::number(ErrorFileNo) + QStringLiteral("  ﾃｰﾌﾞﾙNo= ") +
               QString::number(ErrorTableNo) + QStringLiteral("  ") + code;
    case ErrorBoxForm::File:
        return QStringLiteral("(ﾌｧｲﾙNo= ") + QString::number(fileNo) + QStringLiteral("  ") + code;
    case ErrorBoxForm::Code:
        break;
    }
    return QStringLiteral("(") + code;
}

QString ErrorDescription_Get(const platform::PlatformError &e)
{
    // The box shows the platform's standard message; errors of other layers bring their own.
    const QString standard = platform::errorDescription(e.number());
    const QString description = standard.isEmpty() ? e.description() : standard;
    // An error with a reason of its own besides its standard text (the printer's, in the folder its
    // document goes to) says why and where: the number alone tells neither. A folder's name ends in "/".
    const QString file = platform::knownAs(e.file());
    if (!file.isEmpty() && !standard.isEmpty() && !e.description().isEmpty() && e.description() != standard)
        return description + CrLf + e.description() + CrLf +
               (file.endsWith(u'/') ? QStringLiteral("フォルダ名＝ ") + file.chopped(1) : QStringLiteral("ファイル名＝ ") + file);
    // What the platform adds after the standard text (the pages of a refused document that printed
    // all the same) is part of what the clerk must be told.
    if (e.file().isEmpty() && !standard.isEmpty() && e.description().startsWith(standard) && e.description() != standard)
        return e.description();
    // Which file is full or is no file: the number alone does not tell the clerk where to look.
    // A description that names the file already (the engine's) names it once.
    return file.isEmpty() || description.contains(file) ? description : description + CrLf + QStringLiteral("ファイル名＝ ") + file;
}


bool RetryCancelBox(const QString &text)
{
    MsgText = text;
    MsgAnswer = platform::MsgBox(MsgText, platform::vbRetryCancel | platform::vbExclamation | platform::vbDefaultButton1,
                                 MsgTitleError);
    return MsgAnswer == platform::vbRetry;
}

bool RetryCancelErrorBox(const platform::PlatformError &e, ErrorBoxForm form)
{
    return RetryCancelErrorBox(e, form, ErrorFileNo);
}

bool RetryCancelErrorBox(const platform::PlatformError &e, ErrorBoxForm form, int32_t fileNo)
{
    return ErrorBox_Retry(e, CrLf + ErrorDescription_Get(e) + CrLf + CrLf + ErrorContext_Line(form, e.number(), fileNo));
}

bool ErrorBox_Retry(const platform::PlatformError &e, const QString &text)
{
    if (platform::retryCanMend(e))
        return RetryCancelBox(text);
    // Retry would only meet the same error: the box offers OK, which gives up as Cancel does.
    MsgText = text;
    platform::MsgBox(MsgText, platform::vbOKOnly | platform::vbExclamation, MsgTitleError);
    MsgAnswer = platform::vbCancel;
    return false;
}

void NoticeBox(const QString &text)
{
    MsgText = text;
    platform::MsgBox(MsgText, platform::vbInformation | platform::vbOKOnly, MsgTitleNormal);
}

QString DatabaseNamed_Line(const QString &location)
{
    return QStringLiteral("    データベース= ") + platform::databaseShownName(location);
}

bool TypedCP932_Accept(const QString &text, const QString &what)
{
    const std::optional<char32_t> unheld = platform::cp932FirstUnheld(text);
    if (!unheld)
        return true;
    NoticeBox(what + QStringLiteral("の中に、保存できない文字") + platform::unheldCharacterNamed(*unheld) +
              QStringLiteral("を含めないで下さい"));
    return false;
}

bool ProcedureErrorBox(const platform::PlatformError &e, const QString &procedureText)
{
    return ErrorBox_Retry(e, CrLf + ErrorDescription_Get(e) + CrLf + CrLf + procedureText + CrLf + CrLf +
                          QStringLiteral("  ( ｴﾗｰｺｰﾄﾞ= ") + QString::number(e.number()) + QStringLiteral(" ) "));
}

void EventGuard_Install()
{
    platform::setEscapedErrorHandler([](const platform::PlatformError &e, const QString &procedure) {
        if (ProcedureErrorBox(e, QStringLiteral("  ( ここは ") + procedure + QStringLiteral(" 関数内です。) ")))
            return true;
        platform::ShutDown();
        return false;
    });
    platform::endOnSignals();
}

StepOutcome RunStep(const std::function<void()> &step, std::initializer_list<int> passOver, ErrorBoxForm form)
{
    return RunStep(step, passOver, [form](const platform::PlatformError &e) { return RetryCancelErrorBox(e, form); });
}

StepOutcome RunStep(const std::function<void()> &step, std::initializer_list<int> passOver,
                    const std::function<bool(const platform::PlatformError &)> &retry)
{
    for (;;) {
        try {
            return RunStepRaising(step, passOver);
        } catch (const platform::PlatformError &e) {
            if (!retry(e))
                return {true, 0, {}};
        }
    }
}

StepOutcome RunStepRaising(const std::function<void()> &step, std::initializer_list<int> passOver)
{
    try {
        step();
        return {};
    } catch (const platform::PlatformError &e) {
        if (std::find(passOver.begin(), passOver.end(), e.number()) != passOver.end())
            return {false, e.number(), e.description().isEmpty() ? ErrorDescription_Get(e) : e.description(), e.file()};
        throw;
    }
}

} // namespace soltena
