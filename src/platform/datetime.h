#pragma once
// Dates written as text, read as the runtime reads them in the Japanese locale:
// year, month and day in this order, separated by "/" or "-" or written with 年 月 日,
// optionally followed by a time of day. A year of one or two digits lies in 1930 to 2029;
// other years run from 100 to 9999.
#include <QDate>
#include <QString>

namespace platform {

bool IsDate(const QString &text);
// The date of such a text (the time of day is dropped); error 13 when it is none.
QDate CDate(const QString &text);

} // namespace platform
