// Database files of the earlier engine (Jet 3.x, code page 932), as the installations of the
// original system keep their data. They are read through libmdb, never written: child processes
// read the file (a damaged file can only end a child) and hand over a pipe first the definitions
// of its tables, then, when a statement first names a table, that table's rows; they go into a
// database of this process alone, which the callers read with the same statements as any other
// database. Texts are decoded from their CP932 bytes here (libmdb's own conversion knows plain
// Shift-JIS only); which rows a page holds is read from the slots' flags as the format defines
// them (libmdb 1.0 reads them the other way round and would bring deleted rows back).
#include "platform/db/dao.h"
#include "platform/db/dao_engine.h"

#include "platform/system/childpipe.h"
#include "platform/files/codepage.h"
#include "platform/files/paths.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QSet>

#include <mdbtools.h>

namespace platform {

namespace {

// A child that sends nothing for this long is taken to be lost in a damaged file.
constexpr int QuietSeconds = 60;
// Flags of a row's slot on a data page.
constexpr int DeletedSlot = 0x8000; // deleted, or a row that moved here and is read through its pointer
constexpr int PointerSlot = 0x4000; // the slot holds the page and row the row moved to
constexpr int SlotOffset = 0x1FFF;

// What the child sends: a kind byte, the length of what follows and that.
enum Message : char {
    MsgTable = 'T',      // name, columns (type, size, name), indexes (column numbers)
    MsgRow = 'R',        // per column: Null flag, length, bytes
    MsgUnreadable = 'U', // table name, page, row (NoRow: the page), what is wrong (Fault)
    MsgShort = 'S',      // table name, the rows its definition counts, the rows its pages hold
    MsgCut = 'C',        // the file's size, no whole number of pages
    MsgFailed = 'F',     // the file is not a readable database
    MsgEnd = 'E',
};

// ---- The reading child ----

class Sender {
public:
    explicit Sender(int fd) : fd_(fd) {}
    bool send(char kind, const QByteArray &payload)
    {
        buffer_.append(kind);
        put32(buffer_, uint32_t(payload.size()));
        buffer_ += payload;
        return buffer_.size() < (1 << 16) || flush();
    }
    bool flush()
    {
        const bool written = writeAll(fd_, buffer_.constData(), size_t(buffer_.size()));
        buffer_.clear();
        return written;
    }
    static void put16(QByteArray &b, uint32_t v)
    {
        b.append(char(v & 0xFF));
        b.append(char((v >> 8) & 0xFF));
    }
    static void put32(QByteArray &b, uint32_t v)
    {
        put16(b, v & 0xFFFF);
        put16(b, v >> 16);
    }
    static void putText(QByteArray &b, const char *text)
    {
        const size_t n = std::strlen(text);
        put16(b, uint32_t(n));
        b.append(text, qsizetype(n));
    }

private:
    int fd_;
    QByteArray buffer_;
};

uint32_t pageInt16(const MdbHandle *mdb, int at) { return uint32_t(mdb->pg_buf[at]) | uint32_t(mdb->pg_buf[at + 1]) << 8; }
uint32_t pageInt32(const MdbHandle *mdb, int at) { return pageInt16(mdb, at) | pageInt16(mdb, at + 2) << 16; }

bool isLong(int type) { return type == MDB_MEMO || type == MDB_OLE; }

// A text of the file's code page, sent decoded (UTF-16, little-endian): the child decodes while
// the parent stores what it sent before.
void putDecoded(QByteArray &out, const QString &text)
{
    const qsizetype at = out.size();
    Sender::put32(out, uint32_t(text.size() * 2));
    out.resize(at + 4 + text.size() * 2);
    char *to = out.data() + at + 4;
    for (const QChar c : text) {
        *to++ = char(c.unicode() & 0xFF);
        *to++ = char(c.unicode() >> 8);
    }
}

// A date value the engine stores: days since 30 December 1899 within the years 100 to 9999.
// Not `value >= -657434`: a time on 1 January 100 counts away from that day, below its midnight.
bool engineDate(double value) { return std::isfinite(value) && value > -657435.0 && value < 2958466.0; }

double doubleOf(const char *bytes, int size)
{
    uint64_t bits = 0;
    for (int i = size - 1; i >= 0; --i)
        bits = (bits << 8) | uint8_t(bytes[i]);
    if (size == 4) {
        float f;
        const uint32_t narrow = uint32_t(bits);
        std::memcpy(&f, &narrow, sizeof f);
        return double(f);
    }
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The row number of a whole page that cannot be accounted for.
constexpr uint32_t NoRow = 0xFFFFFFFF;
// What is wrong with the page or row a refusal names.
enum class Fault : uint8_t {
    Unreadable,     // the page or row cannot be read as the format lays it down
    KeyTwice,       // the row's key is that of a row read before
    Definition,     // the table's definition (on the page named) cannot be read whole
    Text,           // a text of the row (its column named) is no text of the code page
    Date,           // a date of the row lies outside the years the engine stores
    Number,         // a floating-point number of the row is none (infinite, not a number)
    Wide,           // a text of the row is longer than its column holds (a boundary moved into it)
    Indexed,        // the row's key is not the one the key's index holds for the row (its value changed)
};
// A fault of a row, and the column whose value it is in.
struct RowFault {
    Fault fault;
    QByteArray column;
};

// What a table's definition says of its rows, read from the definition's own bytes.
struct RowShape {
    uint32_t columns = 0;   // the column count every row starts with
    uint32_t varColumns = 0;
    uint32_t fixedBytes = 0; // the fixed-length area after the column count
};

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
    for (uint32_t next = first; next != 0; next = pageInt32(mdb, 4)) {
        if (next >= filePages || ++pages > 8 || mdb_read_pg(mdb, next) != pageSize || mdb->pg_buf[0] != MDB_PAGE_TABLE ||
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

// The values of the row at `start` (its `size` bytes) of the page in mdb->pg_buf, and the bytes
// of its key's columns (`keyColumns`, in libmdb's order) into `key`; a fault when the row cannot be
// taken apart, a text is longer than its column, a Null holds bytes or a key column is Null, or a
// value is none of its column's type: a text that is no text of the code page (a boundary moved
// into a double-byte character), a date outside the years the engine stores, a floating-point
// number that is none. A file the engine wrote holds none of these.
std::optional<RowFault> rowValues(MdbTableDef *table, int start, size_t size, QByteArray &out,
                                  const std::vector<int> &keyColumns, QByteArray &key)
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
        Sender::put16(key, uint32_t(f.siz));
        key.append(reinterpret_cast<const char *>(mdb->pg_buf) + f.start, f.siz);
    }
    return std::nullopt;
}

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

void sendUnreadable(Sender &out, const char *table, uint32_t page, uint32_t row, Fault fault, const QByteArray &column = {})
{
    QByteArray u;
    Sender::putText(u, table);
    Sender::put32(u, page);
    Sender::put32(u, row);
    u.append(char(fault));
    Sender::putText(u, column.constData());
    out.send(MsgUnreadable, u);
}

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
        if (mapPage >= filePages || mdb_read_alt_pg(mdb, mapPage) != mdb->fmt->pg_size || mdb->alt_pg_buf[0] != MDB_PAGE_MAP) {
            bad = mapPage;
            return false;
        }
        for (uint32_t i = 0; i < bits; ++i)
            if (mdb->alt_pg_buf[4 + i / 8] & (1 << (i % 8)))
                pages.push_back(uint32_t(m) * bits + i);
    }
    return true;
}

// Every live row of the table, page by page in the order of its usage map, each handed to `take`
// (its start and size on the page in mdb->pg_buf, its page and row) once it is laid out as the
// definition says. Every page of the map must be a readable data page of the table with its rows
// inside it, and the live rows as many as the table's definition counts: libmdb's own walk passes
// over pages it cannot read or that belong elsewhere, which would carry a damaged file over short
// of rows without a word. `take` answers whether the row was taken, or names what is wrong.
using RowTaker = std::function<std::optional<RowFault>(int, size_t, uint32_t, uint32_t)>;
bool walkRows(Sender &out, MdbTableDef *table, const RowShape &shape, uint32_t filePages, const RowTaker &take)
{
    MdbHandle *mdb = table->entry->mdb;
    const int pageSize = int(mdb->fmt->pg_size);
    const int count = mdb->fmt->row_count_offset;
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
        return pageNo > 0 && pageNo < filePages && mdb_read_pg(mdb, pageNo) == pageSize && mdb->pg_buf[0] == MDB_PAGE_DATA &&
               pageInt32(mdb, 4) == owner && count + 2 + int(pageInt16(mdb, count)) * 2 <= pageSize;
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
        const int rowsFrom = count + 2 + int(rows) * 2;
        int end = pageSize; // rows lie from the end of the page down, each ending where the one before starts
        for (uint32_t r = 0; r < rows; ++r) {
            const uint32_t slot = pageInt16(mdb, count + 2 + int(r) * 2);
            const int start = int(slot & SlotOffset);
            const int rowEnd = end;
            end = start;
            if (slot & DeletedSlot)
                continue;
            if (start < rowsFrom || start >= rowEnd)
                return unreadable(pageNo, r);
            ++live;
            std::optional<RowFault> read = RowFault{Fault::Unreadable, {}};
            if (slot & PointerSlot) {
                if (start + 4 > rowEnd)
                    return unreadable(pageNo, r);
                const int target = int(pageInt32(mdb, start));
                int at = 0;
                size_t size = 0;
                void *buffer = nullptr;
                std::memcpy(page.data(), mdb->pg_buf, size_t(pageSize));
                if (uint32_t(target) >> 8 < filePages && mdb_find_pg_row(mdb, target, &buffer, &at, &size) == 0 && size > 0) {
                    std::memcpy(mdb->pg_buf, mdb->alt_pg_buf, size_t(pageSize));
                    if (mdb->pg_buf[0] == MDB_PAGE_DATA && pageInt32(mdb, 4) == owner)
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

// Index pages: their kind, 0x01, the free space, the table's definition page, the previous and
// next page of their level, the tail page, the length of the prefix each entry but the first
// shares with the first, a bitmap of where each entry after the first starts (bit k: at
// IndexEntries + k; the last bit set ends the last entry), and the entries. A leaf's entry is the
// key's bytes and the page (3 bytes, most significant first) and row of the row it stands for; an
// upper page's entry adds the page (4 bytes, likewise) of the page below that it ends.
constexpr unsigned char IndexNode = 0x03, IndexLeaf = 0x04;
constexpr int IndexNextPage = 0x0C, IndexPrefix = 0x14, IndexBitmap = 0x16, IndexEntries = 0xF8;

uint32_t bigEndian32(const QByteArray &b, qsizetype at)
{
    return uint32_t(uchar(b[at])) << 24 | uint32_t(uchar(b[at + 1])) << 16 | uint32_t(uchar(b[at + 2])) << 8 | uchar(b[at + 3]);
}

// The entries of an index page, each whole (its shared prefix put back); none where the bitmap
// or the prefix lays out no entry the page can hold.
std::vector<QByteArray> indexEntries(const std::vector<unsigned char> &page)
{
    std::vector<QByteArray> entries;
    const int prefix = page[IndexPrefix] | page[IndexPrefix + 1] << 8;
    int start = IndexEntries;
    for (int k = 1; IndexBitmap + k / 8 < IndexEntries && IndexEntries + k <= int(page.size()); ++k) {
        if (!(page[size_t(IndexBitmap + k / 8)] & (1 << (k % 8))))
            continue;
        QByteArray entry(reinterpret_cast<const char *>(page.data()) + start, IndexEntries + k - start);
        if (!entries.empty()) {
            if (prefix > entries.front().size())
                return {};
            entry.prepend(entries.front().left(prefix));
        }
        entries.push_back(entry);
        start = IndexEntries + k;
    }
    return entries;
}

// The key bytes of each entry of the table's primary key, where the key is one text column, by
// the page and row (page << 8 | row) of the row the entry stands for: the index as the engine
// keeps it beside the rows, the leaves from the first on. None where it cannot be walked whole: no
// index pages (a file whose index the engine never wrote), a page of another kind, a page met
// twice, an entry without its row.
std::optional<std::map<uint32_t, QByteArray>> keyIndex(MdbTableDef *table, uint32_t filePages)
{
    MdbHandle *mdb = table->entry->mdb;
    const MdbIndex *index = nullptr;
    for (unsigned i = 0; table->indices && i < table->indices->len && !index; ++i) {
        const auto *candidate = static_cast<const MdbIndex *>(g_ptr_array_index(table->indices, i));
        if (candidate->index_type == 1)
            index = candidate;
    }
    if (!index || index->num_keys != 1 || index->key_col_num[0] < 1 || unsigned(index->key_col_num[0]) > table->num_cols ||
        static_cast<const MdbColumn *>(g_ptr_array_index(table->columns, unsigned(index->key_col_num[0] - 1)))->col_type != MDB_TEXT)
        return std::nullopt;
    const int pageSize = int(mdb->fmt->pg_size);
    std::vector<unsigned char> page(size_t(pageSize), 0);
    QSet<uint32_t> seen;
    const auto read = [&](uint32_t number) {
        if (number == 0 || number >= filePages || seen.contains(number) || mdb_read_alt_pg(mdb, number) != pageSize)
            return false;
        seen.insert(number);
        std::memcpy(page.data(), mdb->alt_pg_buf, size_t(pageSize));
        return true;
    };
    // Down the first entry of each level to the first leaf.
    for (uint32_t number = index->first_pg;;) {
        if (!read(number))
            return std::nullopt;
        if (page[0] == IndexLeaf)
            break;
        const std::vector<QByteArray> entries = indexEntries(page);
        if (page[0] != IndexNode || entries.empty() || entries.front().size() < 9)
            return std::nullopt;
        number = bigEndian32(entries.front(), entries.front().size() - 4);
    }
    std::map<uint32_t, QByteArray> keys;
    for (;;) {
        for (const QByteArray &entry : indexEntries(page))
            if (entry.size() < 5 || !keys.emplace(bigEndian32(entry, entry.size() - 4), entry.chopped(4)).second)
                return std::nullopt;
        const uint32_t next = uint32_t(page[IndexNextPage]) | uint32_t(page[IndexNextPage + 1]) << 8 |
                              uint32_t(page[IndexNextPage + 2]) << 16 | uint32_t(page[IndexNextPage + 3]) << 24;
        if (next == 0)
            return keys;
        if (!read(next) || page[0] != IndexLeaf)
            return std::nullopt;
    }
}

// The digits of a text key as its index holds them: after the flag of an ascending key that is not
// Null (0x7F), in the engine's sort order, 0 to 9 are 0x56 to 0x5F, up to the text's end (0x00).
QByteArray indexedDigits(const QByteArray &key)
{
    QByteArray digits;
    if (key.isEmpty() || uchar(key[0]) != 0x7F)
        return digits;
    for (qsizetype i = 1; i < key.size() && key[i] != 0; ++i)
        if (uchar(key[i]) >= 0x56 && uchar(key[i]) <= 0x5F)
            digits += char('0' + uchar(key[i]) - 0x56);
    return digits;
}

// A key of digits alone (blanks around it aside, as a number padded to its width is stored): its
// digits; empty for any other key, which the index is not asked about.
QByteArray numberDigits(const QByteArray &stored)
{
    const QByteArray trimmed = stored.trimmed();
    return !trimmed.isEmpty() && std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; })
               ? trimmed
               : QByteArray();
}

// The rows of the table, each once: a key read twice is a row of the table copied over another
// (a page written over another of the same table holds rows that are in the table already), never
// two rows. Where the table's key is one text column and its index can be walked whole, standing
// for every row read and none else, a key of digits that differs from the digits its entry holds
// is a row whose key was changed in the file (a bit flipped, the boundary with the next text
// moved): the number a patient was written under is in the index alone. The index is taken as
// read rightly only where as many such keys agree with it as differ: an engine of another sort
// order lays its keys out otherwise, and its files are read without this check.
bool sendRows(Sender &out, MdbTableDef *table, const RowShape &shape, uint32_t filePages)
{
    QByteArray values, key, keyNames;
    const std::vector<int> keyColumns = primaryKey(table);
    for (const int k : keyColumns)
        if (k >= 0 && unsigned(k) < table->num_cols)
            keyNames += (keyNames.isEmpty() ? "" : ",") +
                        QByteArray(static_cast<MdbColumn *>(g_ptr_array_index(table->columns, unsigned(k)))->name);
    QSet<QByteArray> keys;
    const std::optional<std::map<uint32_t, QByteArray>> index = keyColumns.size() == 1 ? keyIndex(table, filePages) : std::nullopt;
    size_t rows = 0, indexed = 0, agreeing = 0;
    std::vector<std::pair<uint32_t, uint32_t>> differing; // page, row
    const bool whole = walkRows(out, table, shape, filePages, [&](int start, size_t size, uint32_t page, uint32_t row) -> std::optional<RowFault> {
        if (std::optional<RowFault> fault = rowValues(table, start, size, values, keyColumns, key))
            return fault;
        if (!keyColumns.empty()) {
            const qsizetype before = keys.size();
            keys.insert(key);
            if (keys.size() == before)
                return RowFault{Fault::KeyTwice, keyNames};
        }
        ++rows;
        if (index) {
            if (const auto entry = index->find(page << 8 | row); entry != index->end()) {
                ++indexed;
                const QByteArray digits = numberDigits(key.mid(2));
                if (!digits.isEmpty() && digits == indexedDigits(entry->second))
                    ++agreeing;
                else if (!digits.isEmpty())
                    differing.emplace_back(page, row);
            }
        }
        out.send(MsgRow, values);
        return std::nullopt;
    });
    if (whole && index && indexed == rows && index->size() == rows && !differing.empty() && agreeing >= differing.size()) {
        sendUnreadable(out, table->name, differing.front().first, differing.front().second, Fault::Indexed, keyNames);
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

// The definitions of every user table (`only` empty), or the definition and rows of the table `only`.
void readInChild(const QByteArray &file, const QByteArray &only, int fd)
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
        return;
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
    if (ok)
        out.send(MsgEnd, {});
    out.flush();
    mdb_close(mdb);
}

// ---- Receiving: the tables of the file in a database of this process ----

class Receiver {
public:
    Receiver(const char *data, qsizetype size) : p_(data), end_(data + size) {}
    uint32_t u8() { return need(1) ? uint8_t(*p_++) : 0; }
    uint32_t u16() { return u8() | u8() << 8; }
    uint32_t u32() { return u16() | u16() << 16; }
    // The bytes in place: valid while the message is taken.
    QByteArray bytes(uint32_t n)
    {
        if (!need(qsizetype(n)))
            return {};
        const QByteArray v = QByteArray::fromRawData(p_, qsizetype(n));
        p_ += n;
        return v;
    }
    QString text()
    {
        const QByteArray b = bytes(u16());
        return QString::fromUtf8(b.constData(), b.size());
    }
    bool ok() const { return ok_; }

private:
    bool need(qsizetype n)
    {
        if (end_ - p_ < n)
            ok_ = false;
        return ok_;
    }
    const char *p_;
    const char *end_;
    bool ok_ = true;
};

struct JetColumn {
    int type;
    int size;
    QString name;
};

QString declaredType(const JetColumn &c)
{
    switch (c.type) {
    case MDB_TEXT: return QStringLiteral("TEXT(%1)").arg(c.size);
    case MDB_MEMO: return QStringLiteral("TEXT");
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT: return QStringLiteral("SMALLINT");
    case MDB_LONGINT: return QStringLiteral("INTEGER");
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE: return QStringLiteral("REAL");
    case MDB_DATETIME: return QStringLiteral("DATETEXT"); // the form of every date this layer stores
    default: return QStringLiteral("BLOB");
    }
}

int64_t littleEndian(const QByteArray &b)
{
    int64_t v = 0;
    for (qsizetype i = b.size() - 1; i >= 0; --i)
        v = (v << 8) | uint8_t(b[i]);
    return v;
}


// A date of the engine as this layer stores it: days since 30 December 1899, the time of day
// as the fraction (counted away from that day before it); "" outside the years the engine stores.
// Taken apart by hand: a local date and time would look at the time zone for every row.
QString dateTextOf(double value)
{
    if (!engineDate(value))
        return {};
    const double day = std::trunc(value);
    qint64 seconds = std::llround(std::fabs(value - day) * 86400.0);
    QDate date = QDate(1899, 12, 30).addDays(qint64(day));
    // A time rounded up to midnight is the next day's, before 1899 too: the fraction is a time of day.
    if (seconds >= 86400) {
        seconds -= 86400;
        date = date.addDays(1);
    }
    return daoDateText(date, int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
}

// The value of one column as this layer stores it; false for bytes that are no value of the type.
bool valueOf(const JetColumn &c, const QByteArray &raw, QVariant &value)
{
    const auto sized = [&](int n) { return raw.size() == n; };
    const uint8_t first = raw.isEmpty() ? 0 : uint8_t(raw[0]);
    switch (c.type) {
    case MDB_BOOL: value = first ? -1 : 0; return sized(1);
    case MDB_BYTE: value = int(first); return sized(1);
    case MDB_INT: value = int(int16_t(littleEndian(raw))); return sized(2);
    case MDB_LONGINT: value = int(int32_t(littleEndian(raw))); return sized(4);
    case MDB_FLOAT:
    case MDB_DOUBLE: {
        if (!sized(c.type == MDB_FLOAT ? 4 : 8))
            return false;
        value = doubleOf(raw.constData(), int(raw.size()));
        return std::isfinite(value.toDouble());
    }
    case MDB_MONEY: value = double(littleEndian(raw)) / 10000.0; return sized(8);
    case MDB_DATETIME: {
        if (!sized(8))
            return false;
        value = dateTextOf(doubleOf(raw.constData(), 8));
        return !value.toString().isEmpty();
    }
    case MDB_TEXT:
    case MDB_MEMO: {
        // Decoded by the child (UTF-16, little-endian).
        if (raw.size() % 2 != 0)
            return false;
        QString text(raw.size() / 2, Qt::Uninitialized);
        const uchar *from = reinterpret_cast<const uchar *>(raw.constData());
        for (QChar &c : text) {
            c = QChar(char16_t(from[0] | from[1] << 8));
            from += 2;
        }
        value = text;
        return true;
    }
    default: value = raw; return true;
    }
}

[[noreturn]] void damaged(const QString &name)
{
    daoRaise(daoCorrupt, QStringLiteral("データベース '%1' を読めません。ファイルが壊れている可能性があります。ファイルは変更していません。")
                             .arg(name));
}

// What the child sends, taken into the database: the tables made, or the rows of one table
// inserted and then its indexes made (a table without any is found by its first column, where
// the system's tables begin their keys).
class Filler {
public:
    Filler(Connection &c, const QString &name, bool rows) : c_(c), name_(name), rows_(rows) {}

    // Takes the complete messages at the head of `stream`; true once the end was received.
    bool take(QByteArray &stream)
    {
        qsizetype at = 0;
        bool ended = false;
        while (!ended && stream.size() - at >= 5) {
            Receiver head(stream.constData() + at + 1, 4);
            const qsizetype length = qsizetype(head.u32());
            if (stream.size() - at - 5 < length)
                break;
            ended = message(stream[at], stream.constData() + at + 5, length);
            at += 5 + length;
        }
        stream.remove(0, at);
        return ended;
    }

    QStringList tables;

private:
    bool message(char kind, const char *data, qsizetype size)
    {
        Receiver r(data, size);
        switch (kind) {
        case MsgTable: table(r); break;
        case MsgRow: row(r); break;
        case MsgUnreadable: {
            const QString table = r.text();
            const uint32_t page = r.u32(), row = r.u32();
            const Fault fault = Fault(r.u8());
            const QString column = r.text();
            const QString place = row == NoRow ? QStringLiteral("ページ %1 ").arg(page)
                                               : QStringLiteral("行（ページ %1 の %2 行目）").arg(page).arg(row + 1);
            switch (fault) {
            case Fault::KeyTwice:
                damagedTable(table, place + QStringLiteral("の列 %1 の値が、先に読んだ行の値と同じです（キーの値は行ごとに一つです）。")
                                                .arg(column.split(u',').join(QStringLiteral("、"))));
            case Fault::Definition: damagedTable(table, QStringLiteral("定義（ページ %1）を読めません。").arg(page));
            case Fault::Text:
                damagedTable(table, place + QStringLiteral("の列 %1 の値が、コードページ 932 の文字になっていません。").arg(column));
            case Fault::Date:
                damagedTable(table, place + QStringLiteral("の列 %1 の日付が、データベースの扱う 100 年から 9999 年の外です。").arg(column));
            case Fault::Number: damagedTable(table, place + QStringLiteral("の列 %1 の値が数値ではありません。").arg(column));
            case Fault::Wide: damagedTable(table, place + QStringLiteral("の列 %1 の値が、列の幅より長くなっています。").arg(column));
            case Fault::Indexed:
                damagedTable(table, place + QStringLiteral("の列 %1 の値が、キーのインデックスがその行に記録している値と違います。").arg(column));
            default: damagedTable(table, place + QStringLiteral("を読めません。"));
            }
        }
        case MsgShort: {
            const QString table = r.text();
            const uint32_t counted = r.u32(), read = r.u32();
            damagedTable(table, QStringLiteral("行数（%1 行）が定義の行数（%2 行）と合いません。").arg(read).arg(counted));
        }
        case MsgCut:
            daoRaise(daoCorrupt, QStringLiteral("データベース '%1' は途中で切れています（%2 バイトで、ページの大きさの倍数ではありません）。"
                                                "ファイルが壊れている可能性があります。ファイルは変更していません。")
                                     .arg(name_)
                                     .arg(r.u32()));
        case MsgEnd: indexRows(); return true;
        default: damaged(name_);
        }
        if (!r.ok())
            damaged(name_);
        return false;
    }

    [[noreturn]] void damagedTable(const QString &table, const QString &what)
    {
        daoRaise(daoCorrupt, QStringLiteral("データベース '%1' のテーブル %2 の%3ファイルが壊れている可能性があります。ファイルは変更していません。")
                                 .arg(name_, table, what));
    }

    void table(Receiver &r)
    {
        table_ = r.text();
        columns_.clear();
        const uint32_t n = r.u16();
        QStringList parts, marks;
        for (uint32_t i = 0; i < n && r.ok(); ++i) {
            JetColumn c;
            c.type = int(r.u8());
            c.size = int(r.u16());
            c.name = r.text();
            parts << daoQuoted(c.name) + u' ' + declaredType(c);
            marks << QStringLiteral("?");
            columns_.push_back(c);
        }
        QStringList keys;
        const uint32_t indexes = r.u16();
        for (uint32_t i = 0; i < indexes && r.ok(); ++i) {
            QStringList key;
            const uint32_t k = r.u8();
            for (uint32_t j = 0; j < k; ++j)
                key << columnName(r.u16());
            keys << key.join(u", ");
        }
        if (!r.ok() || columns_.empty() || table_.isEmpty())
            damaged(name_);
        insert_ = QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(daoQuoted(table_), marks.join(u", "));
        tables << table_;
        if (keys.isEmpty())
            keys << daoQuoted(columns_.front().name);
        keys_ = keys;
        if (!rows_)
            c_.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(daoQuoted(table_), parts.join(u", ")), {});
    }

    // A table's indexes are made once its rows are in: built from all rows at once, they cost a
    // fraction of keeping them in order row by row. No statement reads a table before it is filled.
    void indexRows()
    {
        if (!rows_ || table_.isEmpty())
            return;
        for (int i = 0; i < keys_.size(); ++i)
            c_.execute(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                           .arg(daoQuoted(daoIndexName(table_, QStringLiteral("key%1").arg(i))), daoQuoted(table_), keys_[i]),
                       {});
    }

    QString columnName(uint32_t i)
    {
        if (i >= columns_.size())
            damaged(name_);
        return daoQuoted(columns_[i].name);
    }

    void row(Receiver &r)
    {
        if (!rows_ || table_.isEmpty())
            damaged(name_);
        QVariantList values;
        values.reserve(qsizetype(columns_.size()));
        for (const JetColumn &c : columns_) {
            const bool null = r.u8() != 0;
            const QByteArray raw = r.bytes(r.u32());
            QVariant v;
            if (!null && !valueOf(c, raw, v))
                damaged(name_);
            values << v;
        }
        if (!r.ok())
            damaged(name_);
        c_.execute(insert_, values);
    }

    Connection &c_;
    QString name_;
    bool rows_;
    QString table_;
    std::vector<JetColumn> columns_;
    QStringList keys_;
    QString insert_;
};

// Runs a child over the file (for the definitions of its tables, or the rows of one) and takes
// what it sends into the database.
QStringList readFile(const QString &name, const QString &local, const QString &only, Connection &c)
{
    const QByteArray file = local.toLocal8Bit(), table = only.toUtf8();
    // The child decodes texts with this thread's converter: opened here, before the fork, it is
    // never opened in the child, where a lock another thread held at the fork could stay locked.
    fromCP932(QByteArrayLiteral("\x82\xa0"));
    // The reader too is loaded here: the child never enters the loader, and its absence is raised here.
    jetLoadReader();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        damaged(name);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        daoRaise(7, QStringLiteral("メモリが不足しています。"));
    }
    if (pid == 0) {
        ::close(fds[0]);
        // Nothing raised in the child may reach the parent's code, which it shares.
        try {
            readInChild(file, table, fds[1]);
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0); // nothing of the parent's (files, windows, databases) is closed by the child
    }
    ::close(fds[1]);
    Filler filler(c, name, !only.isEmpty());
    QByteArray stream;
    bool ended = false;
    ChildRead read = ChildRead::Failed;
    try {
        time_t heard = std::time(nullptr);
        read = readChild(
            fds[0],
            [&](const char *data, size_t size) {
                heard = std::time(nullptr);
                stream.append(data, qsizetype(size));
                ended = filler.take(stream);
                return !ended;
            },
            [&] { return std::time(nullptr) - heard > QuietSeconds; });
    } catch (...) {
        ::close(fds[0]);
        endChild(pid, true);
        throw;
    }
    ::close(fds[0]);
    const int status = endChild(pid, !ended);
    // The table named must be there: the file changed since its definitions were read.
    if (!ended || read != ChildRead::Stopped || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        (!only.isEmpty() && filler.tables != QStringList{only}))
        damaged(name);
    return filler.tables;
}

} // namespace

EarlierFormat earlierEngineFormat(const QByteArray &head)
{
    static const char magic[4] = {0x00, 0x01, 0x00, 0x00};
    if (head.size() < 0x15 || std::memcmp(head.constData(), magic, 4) != 0)
        return EarlierFormat::None;
    const QByteArray kind = head.mid(4, 15);
    if (kind == "Standard Jet DB")
        return head[0x14] == 0 ? EarlierFormat::Jet3 : EarlierFormat::Later;
    return kind == "Standard ACE DB" ? EarlierFormat::Later : EarlierFormat::None;
}

bool isEarlierEngineDatabase(const QString &location)
{
    if (serverLocation(location))
        return false;
    QFile file;
    return openForReading(file, localPath(location)) && earlierEngineFormat(file.read(32)) != EarlierFormat::None;
}

std::shared_ptr<Connection> jetOpen(const QString &name, const QString &local)
{
    return privateDatabase(
        name, [&](Connection &c) { return readFile(name, local, QString(), c); },
        [name, local](Connection &c, const QString &table) { readFile(name, local, table, c); });
}

} // namespace platform
