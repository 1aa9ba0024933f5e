/*
 * Turns each row of a table into one string, so that two states of a database compare as lists;
 * the overload taking a location opens the database, passes it to the other and closes it.
 */
#include "support/table_rows.h"

namespace testing_support {

QStringList rowsOf(platform::Database &db, const QString &table)
{
    const QStringList columns = db.TableDefinition(table).fieldNames();
    // Only the first four columns, or fewer if the table has fewer, decide the order; rows equal
    // in all of them have no fixed order.
    platform::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                                                  .arg(platform::daoQuoted(table), columns.mid(0, 4).join(QStringLiteral(", "))));
    QStringList rows;
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList values;
        for (const QString &c : columns) {
            const QVariant v = rs.Fields(c);
            values << (v.typeId() == QMetaType::QDateTime ? platform::daoDateText(v.toDateTime()) : v.toString());
        }
        rows << values.join(u'|');
    }
    rs.Close();
    return rows;
}

QStringList rowsOf(const QString &location, const QString &table)
{
    platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(location);
    const QStringList rows = rowsOf(db, table);
    db.Close();
    return rows;
}

} // namespace testing_support
