#pragma once
// The pages of a table of the earlier engine's file read as the engine lays them down: its
// definition, its usage map, its data pages and each row's layout and values, with libmdb's
// leniency taken away. Only dao_jet*.cpp include this.
#include "platform/db/dao_jet_index.h"
#include "platform/db/dao_jet_protocol.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <mdbtools.h>

namespace platform::jet {

inline uint32_t pageInt16(const unsigned char *page, int at) { return uint32_t(page[at]) | uint32_t(page[at + 1]) << 8; }
inline uint32_t pageInt32(const unsigned char *page, int at) { return pageInt16(page, at) | pageInt16(page, at + 2) << 16; }

// What a table's definition says of its rows, read from the definition's own bytes.
struct RowShape {
    uint32_t columns = 0; // the column count every row starts with
    uint32_t varColumns = 0;
    uint32_t fixedBytes = 0; // the fixed-length area after the column count
};

// The definition of the table on `first` read whole (see dao_jet_rows.cpp); its rows' shape.
bool definitionWhole(MdbHandle *mdb, uint32_t first, uint32_t filePages, bool system, RowShape &shape);

// The values of the row at `start` (its `size` bytes) of the page in mdb->pg_buf, as sent to the
// parent, and its key's columns (`keyColumns`, in libmdb's order); a fault where the row holds no
// value of its columns.
std::optional<RowFault> rowValues(MdbTableDef *table, int start, size_t size, QByteArray &out, const std::vector<int> &keyColumns,
                                  std::vector<KeyValue> &key);

// Every live row of the table, page by page in the order of its usage map, each handed to `take`
// (its start and size on the page in mdb->pg_buf, its page and row) once it is laid out as the
// definition says; false once a refusal was sent.
using RowTaker = std::function<std::optional<RowFault>(int, size_t, uint32_t, uint32_t)>;
bool walkRows(Sender &out, MdbTableDef *table, const RowShape &shape, uint32_t filePages, const RowTaker &take);

// The primary key's columns in libmdb's order (from 0), or none.
std::vector<int> primaryKey(MdbTableDef *table);

// The primary key's index walked whole (dao_jet_index.cpp): each leaf entry's key (without its
// row's page and row) by the page and row (page << 8 | row) of the row it stands for.
std::optional<std::map<uint32_t, QByteArray>> keyIndex(MdbTableDef *table, uint32_t filePages);

} // namespace platform::jet
