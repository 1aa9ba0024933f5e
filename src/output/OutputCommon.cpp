/*
 * Turns numbers and count texts into whole numbers for the sheet routines and builds their common
 * failure box, keeping no state of its own.
 */
#include "output/OutputCommon.h"

#include <QWidget>

#include "common/LSubMsg.h"
#include "common/LSubMsgRetry.h"
#include "formats/LSubPrt.h"

using namespace platform;

namespace soltena {

int32_t IntDiv(double a, double b)
{
    // Both operands are rounded before dividing: IntDiv(7.5, 2.5) becomes 8 / 2 and gives 4.
    const int32_t divisor = CLng(b);
    const int32_t dividend = CLng(a);
    if (divisor == 0)
        throw PlatformError(11, QStringLiteral("0 で除算しました。"));
    return dividend / divisor;
}

bool OutputErrorBox(const PlatformError &e, const QString &failure)
{
    return ErrorBox_Retry(e, CrLf + ErrorDescription_Get(e) + CrLf + CrLf + failure + CrLf +
                          QStringLiteral("プリンタと出力先を確かめてから、やり直して下さい。") + CrLf + CrLf +
                          ErrorContext_Line(ErrorBoxForm::Code, e.number(), 0));
}

std::shared_ptr<LclsLabelPrtini_Paper> PaperItem(const QString &paperKubun)
{
    return colLabelPrtPaper.Item(paperKubun + QStringLiteral("00"));
}

int16_t CountOfText(const QString &text)
{
    const double v = Val(text);
    // Tested ahead of CInt, so a count beyond 16 bits gives 0 instead of an error; 32767.4 still
    // rounds to 32767.
    if (!(v > -32768.5 && v < 32767.5))
        return 0;
    return CInt(v);
}

void setControlEnabled(QWidget *w, bool enabled)
{
    if (w)
        w->setEnabled(enabled);
}

} // namespace soltena
