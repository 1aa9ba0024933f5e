/*
 * Reads a typed date by matching it against two patterns, then checking year, time and calendar in
 * turn. IsDate and CDate share this one reader, so a text that IsDate accepts never makes CDate
 * raise an error.
 */
#include "platform/datetime.h"
#include "platform/runtime.h"

#include <QRegularExpression>

namespace platform {

namespace {

bool readDate(const QString &text, QDate *date)
{
    static const QString time = QStringLiteral("(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?");
    // The \2 demands the same separator twice: "2024/1/5" matches, "2024/1-5" does not. The
    // separator takes a group of its own, so the time starts at group 5 here and at group 4 in the
    // written form.
    static const QRegularExpression separated(QStringLiteral("^(\\d{1,4})\\s*([/-])\\s*(\\d{1,2})\\s*\\2\\s*(\\d{1,2})") +
                                              time + QStringLiteral("$"));
    static const QRegularExpression written(
        QStringLiteral("^(\\d{1,4})\\s*年\\s*(\\d{1,2})\\s*月\\s*(\\d{1,2})\\s*日") + time + QStringLiteral("$"));

    const QString t = text.trimmed();
    int y, m, d, timeAt;
    QRegularExpressionMatch match = separated.match(t);
    if (match.hasMatch()) {
        y = match.captured(1).toInt();
        m = match.captured(3).toInt();
        d = match.captured(4).toInt();
        timeAt = 5;
    } else {
        match = written.match(t);
        if (!match.hasMatch())
            return false;
        y = match.captured(1).toInt();
        m = match.captured(2).toInt();
        d = match.captured(3).toInt();
        timeAt = 4;
    }
    // The digits typed decide, not the value: "29" gives 2029 and "30" gives 1930, while "0029" is
    // refused.
    if (match.captured(1).size() <= 2)
        y += y < 30 ? 2000 : 1900;
    else if (y < 100)
        return false;
    if (!match.captured(timeAt).isEmpty()) {
        const int h = match.captured(timeAt).toInt(), mi = match.captured(timeAt + 1).toInt();
        const int s = match.captured(timeAt + 2).isEmpty() ? 0 : match.captured(timeAt + 2).toInt();
        if (h > 23 || mi > 59 || s > 59)
            return false;
    }
    // QDate knows the month lengths and leap years, so 2023/2/29 fails here.
    const QDate result(y, m, d);
    if (!result.isValid())
        return false;
    if (date)
        *date = result;
    return true;
}

} // namespace

bool IsDate(const QString &text) { return readDate(text, nullptr); }

QDate CDate(const QString &text)
{
    QDate d;
    if (!readDate(text, &d))
        throw PlatformError(errTypeMismatch);
    return d;
}

} // namespace platform
