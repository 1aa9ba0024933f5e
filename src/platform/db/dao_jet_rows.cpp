// The pages of a table of the earlier engine's file, read whole as the engine lays them down.
#include "platform/db/dao_jet_rows.h"
#include "platform/db/dao_jet_layout.h"

#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace platform::jet {

namespace {

uint32_t pageInt16(const MdbHandle *mdb, int at) { return jet::pageInt16(mdb->pg_buf, at); }
uint32_t pageInt32(const MdbHandle *mdb, int at) { return jet::pageInt32(mdb->pg_buf, at); }

bool isLong(int type) { return type == MDB_MEMO || type == MDB_OLE; }

// Reads a definition's bytes, each read bounded; ok() false once one ran past the end.
class DefinitionBytes {
public:
    explicit DefinitionBytes(const QByteArray &b) : b_(b) {}
    uint32_t u8() { return need(1) ? uint8_t(b_[at_++]) : 0; }
    uint32_t u16() { return u8() | u8() << 8; }
    uint32_t u32() { return u16() | u16() << 16; }
    QByteArray bytes(uint32_t n) { return need(n) ? b_.mid((at_ += n) - n, n) : QByteArray(); }
    void skip(uint32_t n) { if (need(n)) at_ += n; }
    qsizetype at() const { return at_; }
    bool ok() const { return ok_; }

private:
    bool need(uint32_t n)
    {
        if (b_.size() - at_ < qsizetype(n))
            ok_ = false;
        return ok_;
    }
    const QByteArray &b_;
    qsizetype at_ = 0;
    bool ok_ = true;
};

// Bytes of a fixed-length column of the type; 0 for a boolean (its value is its bit of the
// mask); -1 for a type of variable length, -2 for no type of the format.
int fixedSizeOf(uint32_t type)
{
    switch (type) {
    case MDB_BOOL: return 0;
    case MDB_BYTE: return 1;
    case MDB_INT: return 2;
    case MDB_LONGINT:
    case MDB_FLOAT: return 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME: return 8;
    case MDB_BINARY:
    case MDB_TEXT:
    case MDB_OLE:
    case MDB_MEMO: return -1;
    default: return -2;
    }
}

// The name of a column: not empty, no control characters, all of it characters of the file's
// code page.
bool nameWhole(const QByteArray &name)
{
    if (name.isEmpty())
        return false;
    for (const char c : name)
        if (uint8_t(c) < 0x20)
            return false;
    return !fromCP932(name).contains(QChar::ReplacementCharacter);
}

} // namespace

// The definition of the table on `first` read whole, with libmdb's leniency taken away: its pages
// chained and each a definition page, its counts, columns, names and indexes inside it and
// agreeing with each other, and the fixed-length columns filling their area without gap or
// overlap. libmdb reads what it can and guesses the rest, which would turn a damaged definition
// into columns of other types or names.
bool definitionWhole(MdbHandle *mdb, uint32_t first, uint32_t filePages, bool system, RowShape &shape)
{
    const int pageSize = int(mdb->fmt->pg_size);
    QByteArray b;
    int pages = 0;
    for (uint32_t next = first; next != 0; next = pageInt32(mdb, definition::NextPage)) {
        if (next >= filePages || ++pages > 8 || mdb_read_pg(mdb, next) != pageSize || mdb->pg_buf[0] != DefinitionPage ||
            mdb->pg_buf[2] != 'V' || mdb->pg_buf[3] != 'C')
            return false;
        const int from = b.isEmpty() ? 0 : 8; // a page that carries the definition on has its header only
        b.append(reinterpret_cast<const char *>(mdb->pg_buf) + from, pageSize - from);
    }
    DefinitionBytes d(b);
    // The page header, the length, the row count (held against the rows read), the next automatic number.
    d.skip(20);
    const uint32_t kind = d.u8();
    const uint32_t maxColumns = d.u16(), varColumns = d.u16(), columns = d.u16();
    const uint32_t indexes = d.u32(), realIndexes = d.u32();
    d.skip(8); // the usage maps, read by libmdb and held against the pages
    if (!d.ok() || kind != (system ? 0x53u : 0x4Eu) || columns == 0 || columns > maxColumns || maxColumns > 255 ||
        varColumns > columns || indexes > 32 || realIndexes > 32)
        return false;
    d.skip(8 * realIndexes);
    std::vector<bool> numberTaken(maxColumns, false), varTaken(varColumns, false);
    std::vector<std::pair<uint32_t, uint32_t>> fixed; // offset, size
    uint32_t vars = 0;
    for (uint32_t i = 0; i < columns; ++i) {
        const uint32_t type = d.u8(), number = d.u16(), varNumber = d.u16();
        d.skip(8); // the number again, sort order, code page, a word unused
        const uint32_t flags = d.u8(), offset = d.u16(), size = d.u16();
        const int bytes = fixedSizeOf(type);
        if (!d.ok() || bytes == -2 || bool(flags & 0x01) != (bytes >= 0) || number >= maxColumns || numberTaken[number])
            return false;
        numberTaken[number] = true;
        if (bytes > 0) {
            if (int(size) != bytes)
                return false;
            fixed.emplace_back(offset, size);
        } else if (bytes == -1) {
            if (varNumber >= varColumns || varTaken[varNumber] ||
                ((type == MDB_TEXT || type == MDB_BINARY) && (size == 0 || size > 255)))
                return false;
            varTaken[varNumber] = true;
            ++vars;
        }
    }
    if (vars != varColumns)
        return false;
    std::sort(fixed.begin(), fixed.end());
    uint32_t fixedBytes = 0;
    for (const auto &[offset, size] : fixed) {
        if (offset != fixedBytes)
            return false;
        fixedBytes += size;
    }
    QSet<QString> names;
    for (uint32_t i = 0; i < columns; ++i) {
        const QByteArray name = d.bytes(d.u8());
        if (!d.ok() || !nameWhole(name))
            return false;
        names.insert(fromCP932(name).toCaseFolded());
    }
    if (names.size() != qsizetype(columns))
        return false;
    for (uint32_t i = 0; i < realIndexes; ++i) {
        for (int k = 0; k < 10; ++k) {
            const uint32_t number = d.u16();
            d.skip(1);
            if (number != 0xFFFF && (number >= maxColumns || !numberTaken[number]))
                return false;
        }
        d.skip(9);
    }
    for (uint32_t i = 0; i < indexes; ++i) {
        d.skip(4);
        const uint32_t real = d.u32();
        d.skip(11);
        const uint32_t type = d.u8();
        if (real >= realIndexes || type > 2)
            return false;
    }
    for (uint32_t i = 0; i < indexes; ++i)
        d.skip(d.u8());
    // The columns of long values with their own usage maps, up to the end mark, inside the pages.
    // (The length the definition gives is not held against it: the format's descriptions leave
    // open what it counts.)
    for (int i = 0; d.ok() && d.u16() != 0xFFFF; ++i)
        d.skip(8);
    if (!d.ok())
        return false;
    shape = {maxColumns, varColumns, fixedBytes};
    return true;
}

namespace {

// The row at `start` (its `size` bytes) of the page in mdb->pg_buf laid out as its table's
// definition says: its column count, the fixed-length area, the variable-length columns' offsets
// rising from the end of that area to the end of the data, where the offsets begin, the jump
// table that carries them past each 256 bytes, the count of variable columns and the mask. A row
// that holds any other layout is damaged: taken apart anyway, its values would be read from
// another row's bytes or another column's.
bool rowWhole(const MdbHandle *mdb, const RowShape &shape, int start, size_t size)
{
    const unsigned char *row = mdb->pg_buf + start;
    const size_t mask = (shape.columns + 7) / 8;
    if (size < 1 + shape.fixedBytes + mask || row[0] != shape.columns)
        return false;
    if (shape.varColumns == 0) // with or without a count of no variable columns
        return size == 1 + shape.fixedBytes + mask || (size == 2 + shape.fixedBytes + mask && row[size - mask - 1] == 0);
    const size_t countAt = size - mask - 1;
    const size_t jumps = (size - 1) / 256;
    if (row[countAt] != shape.varColumns || countAt < jumps + shape.varColumns + 1)
        return false;
    const size_t offsetsEnd = countAt - jumps;               // the first offset stands just before it
    const size_t dataEnd = offsetsEnd - 1 - shape.varColumns; // where the offsets begin
    const size_t used = dataEnd / 256; // the last jump may be one the size calls for and no offset reaches
    if (used > jumps || used + 1 < jumps)
        return false;
    std::vector<size_t> offsets(shape.varColumns + 1);
    size_t k = 0;
    for (uint32_t i = 0; i <= shape.varColumns; ++i) {
        while (k < used && row[countAt - 1 - k] == i)
            ++k;
        offsets[i] = row[offsetsEnd - 1 - i] + 256 * k;
        if (i > 0 && offsets[i] < offsets[i - 1])
            return false;
    }
    if (k != used || offsets.front() != 1 + shape.fixedBytes || offsets.back() != dataEnd)
        return false;
    // Each jump names the first offset past its boundary.
    for (size_t j = 0; j < used; ++j) {
        uint32_t first = 0;
        while (first <= shape.varColumns && offsets[first] < 256 * (j + 1))
            ++first;
        if (row[countAt - 1 - j] != first)
            return false;
    }
    return true;
}

} // namespace

// The values of the row at `start` (its `size` bytes) of the page in mdb->pg_buf, and the values
// of its key's columns (`keyColumns`, in libmdb's order) into `key`; a fault when the row cannot be
// taken apart, a text is longer than its column, a Null holds bytes or a key column is Null, or a
// value is none of its column's type: a text that is no text of the code page (a boundary moved
// into a double-byte character), a date outside the years the engine stores, a floating-point
// number that is none. A file the engine wrote holds none of these.
std::optional<RowFault> rowValues(MdbTableDef *table, int start, size_t size, QByteArray &out, const std::vector<int> &keyColumns,
                                  std::vector<KeyValue> &key)
{
    const RowFault unreadable{Fault::Unreadable, {}};
    MdbHandle *mdb = table->entry->mdb;
    std::vector<MdbField> fields(table->num_cols);
    if (mdb_crack_row(table, start, size, fields.data()) < 0)
        return unreadable;
    out.clear();
    for (unsigned i = 0; i < table->num_cols; ++i) {
        const MdbField &f = fields[i];
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, f.colnum));
        const auto fault = [&](Fault kind) { return RowFault{kind, QByteArray(col->name)}; };
        const bool boolean = col->col_type == MDB_BOOL;
        if (f.is_null && !boolean) {
            if (!f.is_fixed && f.siz != 0)
                return unreadable;
            out.append(char(1));
            Sender::put32(out, 0);
            continue;
        }
        out.append(char(0));
        if (boolean) {
            Sender::put32(out, 1);
            out.append(char(f.is_null ? 0 : 1)); // a boolean's value is its bit of the mask
            continue;
        }
        if (f.siz < 0 || f.start < 0 || size_t(f.start) + size_t(f.siz) > size_t(mdb->fmt->pg_size))
            return unreadable;
        if (col->col_type == MDB_TEXT && f.siz > col->col_size)
            return fault(Fault::Wide);
        if (!isLong(col->col_type)) {
            const char *bytes = reinterpret_cast<const char *>(mdb->pg_buf) + f.start;
            switch (col->col_type) {
            case MDB_TEXT: {
                const std::optional<QString> text = fromCP932Exact(QByteArray::fromRawData(bytes, f.siz));
                if (!text)
                    return fault(Fault::Text);
                putDecoded(out, *text);
                continue;
            }
            case MDB_DATETIME:
                if (f.siz != 8 || !engineDate(doubleOf(bytes, 8)))
                    return fault(Fault::Date);
                break;
            case MDB_FLOAT:
            case MDB_DOUBLE:
                if ((f.siz != 4 && f.siz != 8) || !std::isfinite(doubleOf(bytes, f.siz)))
                    return fault(Fault::Number);
                break;
            default:
                break;
            }
            Sender::put32(out, uint32_t(f.siz));
            out.append(bytes, f.siz);
            continue;
        }
        // Memo and long binary values: a header, then the value in the row or on pages of its own.
        if (f.siz < MDB_MEMO_OVERHEAD)
            return unreadable;
        std::vector<char> bound(MDB_PGSIZE + MDB_MEMO_OVERHEAD);
        std::memcpy(bound.data(), mdb->pg_buf + f.start, MDB_MEMO_OVERHEAD);
        col->bind_ptr = bound.data();
        col->cur_value_start = f.start;
        col->cur_value_len = f.siz;
        size_t length = 0;
        void *value = mdb_ole_read_full(mdb, col, &length);
        col->bind_ptr = nullptr;
        if (!value)
            return unreadable;
        const uint32_t declared = pageInt32(mdb, f.start) & 0x00FFFFFF;
        const QByteArray bytes(static_cast<const char *>(value), qsizetype(length));
        std::free(value);
        if (length != declared)
            return unreadable;
        if (col->col_type == MDB_MEMO) {
            const std::optional<QString> text = fromCP932Exact(bytes);
            if (!text)
                return fault(Fault::Text);
            putDecoded(out, *text);
        } else {
            Sender::put32(out, uint32_t(length));
            out.append(bytes);
        }
    }
    key.clear();
    for (const int k : keyColumns) {
        const MdbField &f = fields[size_t(k)];
        if (f.is_null)
            return unreadable;
        const auto *col = static_cast<const MdbColumn *>(g_ptr_array_index(table->columns, f.colnum));
        key.push_back({col->col_type, QByteArray(reinterpret_cast<const char *>(mdb->pg_buf) + f.start, f.siz)});
    }
    return std::nullopt;
}


namespace {

// The pages the table's usage map names, in order; false (and the page, or 0 for the map itself)
// when the map cannot be read whole.
bool usedPages(MdbTableDef *table, uint32_t filePages, std::vector<uint32_t> &pages, uint32_t &bad)
{
    MdbHandle *mdb = table->entry->mdb;
    const unsigned char *map = table->usage_map;
    const size_t size = table->map_sz;
    const auto int32At = [](const unsigned char *b) {
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    };
    bad = 0;
    if (!map || size < 5)
        return false;
    if (map[0] == 0) { // the bits in the map itself, from a first page on
        const uint32_t first = int32At(map + 1);
        for (size_t i = 0; i < (size - 5) * 8; ++i)
            if (map[5 + i / 8] & (1 << (i % 8)))
                pages.push_back(first + uint32_t(i));
        return true;
    }
    if (map[0] != 1)
        return false;
    // Map pages of their own, each for the next stretch of the file's pages.
    const uint32_t bits = uint32_t(mdb->fmt->pg_size - 4) * 8;
    for (size_t m = 0; 1 + m * 4 + 4 <= size; ++m) {
        const uint32_t mapPage = int32At(map + 1 + m * 4);
        if (mapPage == 0)
            continue;
        if (mapPage >= filePages || mdb_read_alt_pg(mdb, mapPage) != mdb->fmt->pg_size || mdb->alt_pg_buf[0] != MapPage) {
            bad = mapPage;
            return false;
        }
        for (uint32_t i = 0; i < bits; ++i)
            if (mdb->alt_pg_buf[4 + i / 8] & (1 << (i % 8)))
                pages.push_back(uint32_t(m) * bits + i);
    }
    return true;
}

} // namespace

// Every live row of the table, page by page in the order of its usage map, each handed to `take`
// (its start and size on the page in mdb->pg_buf, its page and row) once it is laid out as the
// definition says. Every page of the map must be a readable data page of the table with its rows
// inside it, and the live rows as many as the table's definition counts: libmdb's own walk passes
// over pages it cannot read or that belong elsewhere, which would carry a damaged file over short
// of rows without a word. `take` answers whether the row was taken, or names what is wrong.

bool walkRows(Sender &out, MdbTableDef *table, const RowShape &shape, uint32_t filePages, const RowTaker &take)
{
    MdbHandle *mdb = table->entry->mdb;
    const int pageSize = int(mdb->fmt->pg_size);
    const int count = data::RowCount;
    const uint32_t owner = uint32_t(table->entry->table_pg);
    std::vector<unsigned char> page(static_cast<size_t>(pageSize));
    const auto unreadable = [&](uint32_t pageNo, uint32_t row, const RowFault &fault = {Fault::Unreadable, {}}) {
        sendUnreadable(out, table->name, pageNo, row, fault.fault, fault.column);
        return false;
    };
    const auto taken = [&](int at, size_t size, uint32_t pageNo, uint32_t row) -> std::optional<RowFault> {
        if (!rowWhole(mdb, shape, at, size))
            return RowFault{Fault::Unreadable, {}};
        return take(at, size, pageNo, row);
    };
    // A data page of this table, read whole into mdb->pg_buf.
    const auto dataPage = [&](uint32_t pageNo) {
        return pageNo > 0 && pageNo < filePages && mdb_read_pg(mdb, pageNo) == pageSize && mdb->pg_buf[0] == DataPage &&
               pageInt32(mdb, data::Owner) == owner && data::Slots + int(pageInt16(mdb, count)) * 2 <= pageSize;
    };
    std::vector<uint32_t> pages;
    uint32_t badMap = 0;
    if (!usedPages(table, filePages, pages, badMap))
        return unreadable(badMap, NoRow);
    uint32_t live = 0;
    for (const uint32_t pageNo : pages) {
        if (!dataPage(pageNo))
            return unreadable(pageNo, NoRow);
        const uint32_t rows = pageInt16(mdb, count);
        const int rowsFrom = data::Slots + int(rows) * 2;
        int end = pageSize; // rows lie from the end of the page down, each ending where the one before starts
        for (uint32_t r = 0; r < rows; ++r) {
            const uint32_t slot = pageInt16(mdb, data::Slots + int(r) * 2);
            const int start = int(slot & data::SlotOffset);
            const int rowEnd = end;
            end = start;
            if (slot & data::DeletedSlot)
                continue;
            if (start < rowsFrom || start >= rowEnd)
                return unreadable(pageNo, r);
            ++live;
            std::optional<RowFault> read = RowFault{Fault::Unreadable, {}};
            if (slot & data::PointerSlot) {
                if (start + 4 > rowEnd)
                    return unreadable(pageNo, r);
                const int target = int(pageInt32(mdb, start));
                int at = 0;
                size_t size = 0;
                void *buffer = nullptr;
                std::memcpy(page.data(), mdb->pg_buf, size_t(pageSize));
                if (uint32_t(target) >> 8 < filePages && mdb_find_pg_row(mdb, target, &buffer, &at, &size) == 0 && size > 0) {
                    std::memcpy(mdb->pg_buf, mdb->alt_pg_buf, size_t(pageSize));
                    if (mdb->pg_buf[0] == DataPage && pageInt32(mdb, data::Owner) == owner)
                        read = taken(at, size, pageNo, r);
                }
                std::memcpy(mdb->pg_buf, page.data(), size_t(pageSize));
            } else {
                read = taken(start, size_t(rowEnd - start), pageNo, r);
            }
            if (read)
                return unreadable(pageNo, r, *read);
        }
    }
    if (live != table->num_rows) {
        QByteArray c;
        Sender::putText(c, table->name);
        Sender::put32(c, table->num_rows);
        Sender::put32(c, live);
        out.send(MsgShort, c);
        return false;
    }
    return true;
}

// The key's columns in libmdb's order: those of the primary key, or none.
std::vector<int> primaryKey(MdbTableDef *table)
{
    std::vector<int> key;
    if (table->indices)
        for (unsigned i = 0; i < table->indices->len && key.empty(); ++i) {
            const auto *index = static_cast<const MdbIndex *>(g_ptr_array_index(table->indices, i));
            if (index->index_type == 1 && index->num_keys <= MDB_MAX_IDX_COLS)
                for (unsigned k = 0; k < index->num_keys; ++k)
                    key.push_back(index->key_col_num[k] - 1);
        }
    return key;
}


} // namespace platform::jet
