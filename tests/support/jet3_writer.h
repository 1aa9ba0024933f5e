#pragma once
// Database files of the earlier engine (Jet 3.x, 2 KB pages, code page 932), written for tests
// and benchmarks from the public description of the file format: no program that writes them can
// be installed here. Enough for the tables of this system: text, 16- and 32-bit integers, byte,
// boolean, double and date/time columns, Nulls, primary-key definitions, tables of many data
// pages, and rows laid down as the engine leaves them after deletions and growth (a deleted row
// stays on its page, marked; a row that grew moves to another page behind a pointer).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <vector>

#include "platform/db/dao.h"

namespace testing_support {

// Column types with the codes the table definitions carry.
enum class JetType : uint8_t {
    Boolean = 0x01,
    Byte = 0x02,
    Integer = 0x03, // 16-bit
    Long = 0x04,    // 32-bit
    Double = 0x07,
    DateTime = 0x08,
    Text = 0x0A,
};

struct JetColumn {
    QString name;
    JetType type = JetType::Text;
    int size = 0; // text: the most bytes it holds (1 to 255)
};

// How a row is laid down.
enum class JetRow : uint8_t {
    Live,     // in the table's pages in order
    Deleted,  // left on its page, marked deleted
    Moved,    // its slot points to the row, stored on a page of its own further on
};

struct JetTable {
    QString name;
    std::vector<JetColumn> columns;
    QStringList primaryKey; // the key's columns in order; empty: no key
    // Values in column order: QString (stored in CP932), QByteArray (stored as given), integers,
    // bool, double, QDateTime (or a double: the engine's date value as given); an invalid QVariant is Null.
    std::vector<QVariantList> rows;
    std::vector<JetRow> kinds; // per row; rows beyond its end are Live
    // At most so many entries on a page of the key's index (0: each page as full as it takes), so
    // that a few rows give an index of several levels.
    int indexEntriesPerPage = 0;
};

// A table of the earlier engine with the columns and primary key of a table of this layer (text
// of its width, 16-bit integer, date), and no rows.
JetTable jetTableOf(const platform::TableDef &def);

// The bytes of a database file holding these tables (system tables besides).
QByteArray jet3Database(const std::vector<JetTable> &tables);

// The first page of a file of the later engine formats: Jet 4, or the newer format with
// its own signature.
QByteArray laterEngineHeader(bool newerSignature = false);

// What the command-line tools of mdbtools (jet3_tools.cpp) (an independent reader) make of a file: the user
// tables, and a table's rows with their values joined by "|" (Null as "(null)", dates as
// yyyy-MM-dd HH:mm:ss, texts decoded as CP932). Fails the test when a tool cannot run.
QStringList toolTables(const QString &path);
QStringList toolRows(const QString &path, const QString &table);
// The values of the columns named of each row of a table, in the tools' order, texts read by the
// file's own code page.
std::vector<QStringList> toolKeys(const QString &path, const QString &table, const QStringList &columns);

// The public sample file of the earlier engine in the shared folder beside the repository (or
// where SOLTENA_ORACLES says that folder is); empty when it is not there.
QString jetSampleFile();

} // namespace testing_support
