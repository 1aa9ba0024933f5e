// The child that reads a file of the earlier engine: it sends the definitions of the file's
// tables, or one table's rows, each held against what the file says of it elsewhere (the
// definition's counts, the key's index). A damaged file can only end the child.
#include "platform/db/dao_jet_index.h"
#include "platform/db/dao_jet_layout.h"
#include "platform/db/dao_jet_rows.h"

#include <QSet>

#include <sys/stat.h>

#include <cstdio>

namespace platform::jet {

namespace {

QByteArray tableMessage(MdbTableDef *table)
{
    QByteArray t;
    Sender::putText(t, table->name);
    Sender::put16(t, table->num_cols);
    for (unsigned i = 0; i < table->num_cols; ++i) {
        const auto *col = static_cast<const MdbColumn *>(g_ptr_array_index(table->columns, i));
        t.append(char(col->col_type));
        Sender::put16(t, uint32_t(col->col_size));
        Sender::putText(t, col->name);
    }
    std::vector<const MdbIndex *> keys;
    if (table->indices)
        for (unsigned i = 0; i < table->indices->len; ++i) {
            const auto *index = static_cast<const MdbIndex *>(g_ptr_array_index(table->indices, i));
            if (index->index_type != 2 && index->num_keys > 0 && index->num_keys <= MDB_MAX_IDX_COLS)
                keys.push_back(index);
        }
    Sender::put16(t, uint32_t(keys.size()));
    for (const MdbIndex *index : keys) {
        t.append(char(index->num_keys));
        for (unsigned k = 0; k < index->num_keys; ++k)
            Sender::put16(t, uint32_t(index->key_col_num[k] - 1));
    }
    return t;
}


// The rows of the table, each once: a key read twice is a row of the table copied over another
// (a page written over another of the same table holds rows that are in the table already), never
// two rows. Where the table's key index can be walked whole, standing for every row read and none
// else, a key that differs from the key its entry holds is a row whose key was changed in the file
// (a bit flipped, the boundary with the next text moved, a row carried onto another patient): the
// key a row was written under is in the index alone. Keys are compared where their every
// character's code in the index is known (digits, letters, blanks; integers). The index is taken as
// read rightly only where as many keys agree with it as differ: an engine of another sort order may
// lay its keys out otherwise, and its files are read without this check.
bool sendRows(Sender &out, MdbTableDef *table, const RowShape &shape, uint32_t filePages)
{
    QByteArray values;
    std::vector<KeyValue> key;
    const std::vector<int> keyColumns = primaryKey(table);
    std::vector<QByteArray> keyNames;
    for (const int k : keyColumns)
        keyNames.push_back(k >= 0 && unsigned(k) < table->num_cols
                               ? QByteArray(static_cast<MdbColumn *>(g_ptr_array_index(table->columns, unsigned(k)))->name)
                               : QByteArray());
    QSet<QByteArray> keys;
    const std::optional<std::map<uint32_t, QByteArray>> index = keyColumns.empty() ? std::nullopt : keyIndex(table, filePages);
    size_t rows = 0, indexed = 0, agreeing = 0;
    struct Differing {
        uint32_t page, row;
        int column;
    };
    std::vector<Differing> differing;
    const bool whole = walkRows(out, table, shape, filePages, [&](int start, size_t size, uint32_t page, uint32_t row) -> std::optional<RowFault> {
        if (std::optional<RowFault> fault = rowValues(table, start, size, values, keyColumns, key))
            return fault;
        if (!keyColumns.empty()) {
            QByteArray whole;
            for (const KeyValue &v : key) {
                Sender::put16(whole, uint32_t(v.bytes.size()));
                whole += v.bytes;
            }
            const qsizetype before = keys.size();
            keys.insert(whole);
            if (keys.size() == before)
                return RowFault{Fault::KeyTwice, QList<QByteArray>(keyNames.begin(), keyNames.end()).join(',')};
        }
        ++rows;
        if (index) {
            if (const auto entry = index->find(page << 8 | row); entry != index->end()) {
                ++indexed;
                const KeyComparison c = compareKey(entry->second, key);
                if (c.agreement == KeyAgreement::Agrees)
                    ++agreeing;
                else if (c.agreement == KeyAgreement::Differs)
                    differing.push_back({page, row, c.column});
            }
        }
        out.send(MsgRow, values);
        return std::nullopt;
    });
    if (whole && index && indexed == rows && index->size() == rows && !differing.empty() && agreeing >= differing.size()) {
        const Differing &d = differing.front();
        sendUnreadable(out, table->name, d.page, d.row, Fault::Indexed, keyNames[size_t(d.column)]);
        return false;
    }
    return whole;
}

// Every index the definition places (at its first page) within the file: one beyond its end is a
// file cut short, though no table lost a row.
bool indexesInFile(MdbTableDef *table, uint32_t filePages)
{
    for (unsigned i = 0; i < table->indices->len; ++i)
        if (static_cast<const MdbIndex *>(g_ptr_array_index(table->indices, i))->first_pg >= filePages)
            return false;
    return true;
}

// The catalog, read whole: libmdb's reading of it stops quietly at the first page it cannot read,
// which would make a cut file a database without tables.
bool catalogWhole(Sender &out, MdbHandle *mdb, uint32_t filePages)
{
    MdbCatalogEntry entry;
    std::memset(&entry, 0, sizeof entry);
    entry.mdb = mdb;
    entry.object_type = MDB_TABLE;
    entry.table_pg = 2;
    std::snprintf(entry.object_name, sizeof entry.object_name, "%s", "MSysObjects");
    MdbTableDef *catalog = mdb_read_table(&entry);
    RowShape shape;
    if (!catalog || !mdb_read_columns(catalog) || !definitionWhole(mdb, 2, filePages, true, shape)) {
        sendUnreadable(out, entry.object_name, 2, NoRow, Fault::Definition);
        if (catalog)
            mdb_free_tabledef(catalog);
        return false;
    }
    std::vector<MdbField> fields(catalog->num_cols);
    const bool whole = walkRows(out, catalog, shape, filePages, [&](int start, size_t size, uint32_t, uint32_t) -> std::optional<RowFault> {
        if (mdb_crack_row(catalog, start, size, fields.data()) < 0)
            return RowFault{Fault::Unreadable, {}};
        return std::nullopt;
    });
    mdb_free_tabledef(catalog);
    return whole;
}

} // namespace

// The definitions of every user table (`only` empty), or the definition and rows of the table `only`.
bool readInChild(const QByteArray &file, const QByteArray &only, int fd)
{
    Sender out(fd);
    MdbHandle *mdb = mdb_open(file.constData(), MDB_NOFLAGS);
    // A file cut short holds no whole number of pages; the pages it holds are all it has.
    struct stat st;
    const bool opened = mdb && mdb->f->jet_version == MDB_VER_JET3 && ::fstat(::fileno(mdb->f->stream), &st) == 0;
    const bool cut = opened && st.st_size % mdb->fmt->pg_size != 0;
    if (cut) {
        QByteArray size;
        Sender::put32(size, uint32_t(st.st_size));
        out.send(MsgCut, size);
    }
    const uint32_t filePages = opened ? uint32_t(st.st_size / mdb->fmt->pg_size) : 0;
    if (!opened || cut || !catalogWhole(out, mdb, filePages) || !mdb_read_catalog(mdb, MDB_TABLE)) {
        out.send(MsgFailed, {});
        out.flush();
        if (mdb)
            mdb_close(mdb);
        return false;
    }
    bool ok = true;
    // Two tables of one definition are a catalog entry damaged: one table would be read as the other.
    QSet<unsigned long> definitions;
    for (unsigned i = 0; ok && i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (!mdb_is_user_table(entry))
            continue;
        const qsizetype before = definitions.size();
        definitions.insert(entry->table_pg);
        if (definitions.size() == before) {
            sendUnreadable(out, entry->object_name, uint32_t(entry->table_pg), NoRow, Fault::Definition);
            ok = false;
        }
        if (!only.isEmpty() && only != entry->object_name)
            continue;
        MdbTableDef *table = ok ? mdb_read_table(entry) : nullptr;
        RowShape shape;
        if (!ok) {
        } else if (!table || !mdb_read_columns(table) || (mdb_read_indices(table), !table->indices) ||
                   !definitionWhole(mdb, uint32_t(entry->table_pg), filePages, false, shape) || !indexesInFile(table, filePages)) {
            sendUnreadable(out, entry->object_name, uint32_t(entry->table_pg), NoRow, Fault::Definition);
            ok = false;
        } else {
            ok = out.send(MsgTable, tableMessage(table)) && (only.isEmpty() || sendRows(out, table, shape, filePages));
        }
        if (table)
            mdb_free_tabledef(table);
    }
    // The end is sent once the reader's library let the file go: an answer is whole only then.
    mdb_close(mdb);
    if (ok)
        ok = out.send(MsgEnd, {});
    return out.flush() && ok;
}


} // namespace platform::jet
