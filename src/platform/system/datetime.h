#pragma once
// Dates written as text, read as the runtime reads them in the Japanese locale:
// year, month and day in this order, separated by "/" or "-" or written with 年 月 日,
// optionally followed by a time of day. A year of one or two digits lies in 1930 to 2029;
// other years run from 100 to 9999. A year may also be a year of a Japanese era, led by the
// era's letter (M, T, S, H, R), its name (平成) or the name's first character (平).
#include <QDate>
#include <QDateTime>
#include <QString>

namespace platform {

// The eras of the Japanese calendar, oldest first.
struct JapaneseEra {
    const char16_t *name; // 明治 ...
    char16_t letter;      // M ...
    int year, month, day; // first day of the era
};
extern const JapaneseEra JapaneseEras[5];
// Era name and year of the era of a date; before the first era, no name and the Western year.
void eraOf(const QDate &date, QString &name, int &year);

bool IsDate(const QString &text);
// The date of such a text (the time of day is dropped); error 13 when it is none.
QDate CDate(const QString &text);
// The date and time of day of such a text (midnight without a time); error 13 when it is none.
QDateTime CDateTime(const QString &text);

} // namespace platform
