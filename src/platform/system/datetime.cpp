/*
 * Turns date texts into QDate and QDateTime values and finds the Japanese era of a date. IsDate,
 * CDate and CDateTime go through the one parser readDate, so a text that IsDate accepts is one the
 * other two convert. The parser first tries the stored ten-character form, then strips a leading
 * era and matches one of two expressions. Era lookups in both directions share the table
 * JapaneseEras.
 */
#include "platform/system/datetime.h"
#include "platform/system/runtime.h"

#include <QRegularExpression>

namespace platform {

// eraOf stops at the first era that begins after its date, so the rows must stay in ascending
// order. Letters and first characters must stay distinct, as eraAt tells the eras apart by one of
// them alone.
const JapaneseEra JapaneseEras[5] = {
    {u"明治", u'M', 1868, 1, 1}, {u"大正", u'T', 1912, 7, 30}, {u"昭和", u'S', 1926, 12, 25},
    {u"平成", u'H', 1989, 1, 8}, {u"令和", u'R', 2019, 5, 1},
};

void eraOf(const QDate &date, QString &name, int &year)
{
    name.clear();
    year = date.year();
    for (const JapaneseEra &e : JapaneseEras) {
        // The last era begun by the date wins: 1989-01-07 stops at 平成 and stays 昭和 64 (1989 - 1926
        // + 1), while the next day is 平成 1.
        if (date < QDate(e.year, e.month, e.day))
            break;
        name = QString::fromUtf16(e.name);
        year = date.year() - e.year + 1;
    }
}

namespace {

// The era a text begins with (letter, name or the name's first character), and its length.
const JapaneseEra *eraAt(const QString &t, qsizetype &length)
{
    for (const JapaneseEra &e : JapaneseEras) {
        const QString name = QString::fromUtf16(e.name);
        // The full name goes first: for "平成5/1/8" the length must be 2, or 成 would be left before
        // the year and no expression would match.
        if (t.startsWith(name)) {
            length = name.size();
            return &e;
        }
        if (!t.isEmpty() && (t[0] == name[0] || t[0].toUpper() == QChar(e.letter))) {
            length = 1;
            return &e;
        }
    }
    return nullptr;
}

bool readDate(const QString &text, QDate *date, QTime *timeOfDay = nullptr)
{
    static const QString time = QStringLiteral("(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?");
    // The back-reference \2 demands the same separator twice, so "2024/1-5" is no date.
    static const QRegularExpression separated(QStringLiteral("^(\\d{1,4})\\s*([/-])\\s*(\\d{1,2})\\s*\\2\\s*(\\d{1,2})") +
                                              time + QStringLiteral("$"));
    static const QRegularExpression written(
        QStringLiteral("^(\\d{1,4})\\s*年\\s*(\\d{1,2})\\s*月\\s*(\\d{1,2})\\s*日") + time + QStringLiteral("$"));

    QString t = text.trimmed();
    // The stored form "yyyy/MM/dd" is read without the expressions, which cost many times more.
    const auto digits = [&t](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            if (t[i] < u'0' || t[i] > u'9')
                return -1;
            value = value * 10 + (t[i].unicode() - u'0');
        }
        return value;
    };
    if (t.size() == 10 && t[4] == u'/' && t[7] == u'/') {
        const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
        // A non-digit gives -1 and leaves the text to the expressions: "2024/ 1/ 5" also has ten
        // characters and its slashes in place, and is read there.
        if (y >= 0 && m >= 0 && d >= 0) {
            const QDate result(y, m, d);
            if (y < 100 || !result.isValid())
                return false;
            if (date)
                *date = result;
            if (timeOfDay)
                *timeOfDay = QTime(0, 0);
            return true;
        }
    }
    qsizetype eraLength = 0;
    const JapaneseEra *era = eraAt(t, eraLength);
    if (era)
        t = t.mid(eraLength).trimmed();
    int y, m, d, timeAt;
    QRegularExpressionMatch match = separated.match(t);
    if (match.hasMatch()) {
        y = match.captured(1).toInt();
        m = match.captured(3).toInt();
        d = match.captured(4).toInt();
        // The separator takes a group of its own in this expression, so the time begins at group 5
        // here and at group 4 in the written form.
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
    if (era) {
        if (y < 1)
            return false;
        // Year 1 is the era's first year: H5 gives 5 + 1989 - 1 = 1993.
        y += era->year - 1;
    } else if (match.captured(1).size() <= 2)
        y += y < 30 ? 2000 : 1900;
    else if (y < 100)
        return false;
    QTime clock(0, 0);
    if (!match.captured(timeAt).isEmpty()) {
        const int h = match.captured(timeAt).toInt(), mi = match.captured(timeAt + 1).toInt();
        const int s = match.captured(timeAt + 2).isEmpty() ? 0 : match.captured(timeAt + 2).toInt();
        if (h > 23 || mi > 59 || s > 59)
            return false;
        clock = QTime(h, mi, s);
    }
    // QDate knows the length of each month, so 2023/2/29 fails here although it matched the
    // expression.
    const QDate result(y, m, d);
    if (!result.isValid())
        return false;
    if (date)
        *date = result;
    if (timeOfDay)
        *timeOfDay = clock;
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

QDateTime CDateTime(const QString &text)
{
    QDate d;
    QTime t;
    if (!readDate(text, &d, &t))
        throw PlatformError(errTypeMismatch);
    return QDateTime(d, t);
}

} // namespace platform
