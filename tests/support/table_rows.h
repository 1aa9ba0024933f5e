#pragma once
// The rows of a table as text, to compare what a database holds before and after a step.
#include <QString>
#include <QStringList>

#include "platform/db/dao.h"

namespace testing_support {

// Every row of a table of a database, its values joined by "|", in the order of its first columns.
QStringList rowsOf(platform::Database &db, const QString &table);
// The same of the database at `location`, opened for the look and closed again.
QStringList rowsOf(const QString &location, const QString &table);

} // namespace testing_support
