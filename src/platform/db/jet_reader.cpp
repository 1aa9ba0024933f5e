// The reader of the earlier engine's files (libmdb), loaded the first time a file of that engine is
// read: only the version-up and the data conversion read one, and no other process loads the reader.
#include "platform/db/dao.h"
#include "platform/db/dao_engine.h"
#include "platform/system/library_calls.h"

#include <mdbtools.h>

#include <QString>

namespace {

// The runtime name, with its interface number, rather than the bare libmdb.so that development
// packages usually add. The signatures below and jetLoadReader share this constant, so both work
// with the same library.
constexpr const char *ReaderLibrary = "libmdb.so.3";

// Never returns, so a call with no function behind it has no result to invent, such as a null
// MdbHandle.
[[noreturn]] void readerMissing(const char *what)
{
    // The text is read as Latin-1, which suits plain ASCII names.
    platform::daoRaise(platform::daoCorrupt,
                       QStringLiteral("以前のデータベース エンジンのファイルを読むライブラリの %1 がありません。ファイルは変更していません。")
                           .arg(QLatin1String(what)));
}

} // namespace

// Parameters and arguments travel as bracketed groups, so their commas do not split the macro's
// own arguments: the four parameters of mdb_crack_row count as one.
#define SOLTENA_READER_CALL(result, name, parameters, arguments)                                                   \
    SOLTENA_LIBRARY_CALL(ReaderLibrary, readerMissing, result, name, parameters, arguments)

// Each entry repeats the declaration in mdbtools.h, so types and order must agree with it.
SOLTENA_READER_CALL(void, mdb_close, (MdbHandle * mdb), (mdb))
SOLTENA_READER_CALL(int, mdb_crack_row, (MdbTableDef * table, int row_start, size_t row_size, MdbField *fields),
                    (table, row_start, row_size, fields))
SOLTENA_READER_CALL(int, mdb_find_pg_row, (MdbHandle * mdb, int pg_row, void **buf, int *off, size_t *len),
                    (mdb, pg_row, buf, off, len))
SOLTENA_READER_CALL(void, mdb_free_tabledef, (MdbTableDef * table), (table))
SOLTENA_READER_CALL(int, mdb_is_user_table, (MdbCatalogEntry * entry), (entry))
SOLTENA_READER_CALL(void *, mdb_ole_read_full, (MdbHandle * mdb, MdbColumn *col, size_t *size), (mdb, col, size))
SOLTENA_READER_CALL(MdbHandle *, mdb_open, (const char *filename, MdbFileFlags flags), (filename, flags))
SOLTENA_READER_CALL(ssize_t, mdb_read_alt_pg, (MdbHandle * mdb, unsigned long pg), (mdb, pg))
SOLTENA_READER_CALL(GPtrArray *, mdb_read_catalog, (MdbHandle * mdb, int obj_type), (mdb, obj_type))
SOLTENA_READER_CALL(GPtrArray *, mdb_read_columns, (MdbTableDef * table), (table))
SOLTENA_READER_CALL(GPtrArray *, mdb_read_indices, (MdbTableDef * table), (table))
SOLTENA_READER_CALL(ssize_t, mdb_read_pg, (MdbHandle * mdb, unsigned long pg), (mdb, pg))
SOLTENA_READER_CALL(MdbTableDef *, mdb_read_table, (MdbCatalogEntry * entry), (entry))

void platform::jetLoadReader() { loadLibrary(ReaderLibrary); }
