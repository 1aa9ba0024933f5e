#pragma once
// The tables of the database as the system creates them: fields in column order with their
// types, widths in CP932 bytes and empty-text rule, the named primary key, and the search
// indexes beside it. A backup copy is the same definition under another name.
#include <QString>

#include "platform/db/dao.h"

namespace soltena {

platform::TableDef TblSystem_Definition(const QString &tableName);
platform::TableDef TblKanja_Definition(const QString &tableName);
platform::TableDef TblLabel01_Definition(const QString &tableName);
platform::TableDef TblLabelPrt_Definition(const QString &tableName);

} // namespace soltena
