#include "support/jet3_writer.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

#include "platform/db/dao_jet_layout.h"
#include "platform/files/codepage.h"

namespace testing_support {

namespace {

namespace layout = platform::jet;
constexpr int PageSize = layout::PageSize;
constexpr uint16_t CodePage = 932;
constexpr uint16_t JapaneseOrder = 0x0411;
// Columns of the catalog that are not among the user tables' types.
constexpr uint8_t OleType = 0x0B;
using layout::data::DeletedSlot;
using layout::data::PointerSlot;
// A usage map kept in its row covers this many pages; more need map pages of their own.
constexpr int InlineMapBytes = 123;
constexpr int MapPageBits = (PageSize - 4) * 8;

void put16(QByteArray &b, int at, uint32_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
void put32(QByteArray &b, int at, uint32_t v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}
void add8(QByteArray &b, uint32_t v) { b.append(char(v & 0xFF)); }
void add16(QByteArray &b, uint32_t v)
{
    add8(b, v);
    add8(b, v >> 8);
}
void add32(QByteArray &b, uint32_t v)
{
    add16(b, v & 0xFFFF);
    add16(b, v >> 16);
}

// The header page keeps part of itself under the RC4 stream cipher with a fixed key.
void rc4(const uint8_t *key, int keyLength, char *data, int length)
{
    uint8_t s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = uint8_t(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % keyLength]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[n] = char(uint8_t(data[n]) ^ s[(s[i] + s[j]) & 0xFF]);
    }
}

// The engine's dates: days since 30 December 1899, the time of day as the fraction, which
// counts away from that day for days before it.
double dateValue(const QDateTime &d)
{
    const qint64 days = QDate(1899, 12, 30).daysTo(d.date());
    const double fraction = d.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

struct Column {
    QString name;
    uint8_t type;
    int size;       // fixed: its bytes; variable: the most bytes
    bool fixed;
    int fixedOffset;
    int varIndex;
    bool key;
};

struct Layout {
    std::vector<Column> columns;
    int fixedBytes = 0;
    int varCount = 0;
    std::vector<int> keyColumns;
};

int fixedBytesOf(uint8_t type)
{
    switch (JetType(type)) {
    case JetType::Boolean: return 0;
    case JetType::Byte: return 1;
    case JetType::Integer: return 2;
    case JetType::Long: return 4;
    case JetType::Double:
    case JetType::DateTime: return 8;
    default: return -1;
    }
}

Layout layoutOf(const std::vector<std::pair<QString, std::pair<uint8_t, int>>> &columns, const QStringList &key)
{
    Layout l;
    for (const auto &[name, typeSize] : columns) {
        Column c{name, typeSize.first, typeSize.second, false, 0, 0, key.contains(name)};
        const int bytes = fixedBytesOf(c.type);
        if (bytes >= 0) {
            c.fixed = true;
            c.size = bytes;
            c.fixedOffset = l.fixedBytes;
            l.fixedBytes += bytes;
        } else {
            c.varIndex = l.varCount++;
        }
        l.columns.push_back(c);
    }
    for (const QString &k : key) {
        int at = -1;
        for (size_t i = 0; i < l.columns.size(); ++i)
            if (l.columns[i].name == k)
                at = int(i);
        if (at < 0)
            throw std::invalid_argument("key column is not a column of the table");
        l.keyColumns.push_back(at);
    }
    return l;
}

QByteArray fixedValue(const Column &c, const QVariant &v)
{
    QByteArray b;
    switch (JetType(c.type)) {
    case JetType::Byte: add8(b, uint32_t(v.toInt())); break;
    case JetType::Integer: add16(b, uint32_t(int16_t(v.toInt()))); break;
    case JetType::Long: add32(b, uint32_t(v.toInt())); break;
    case JetType::Double:
    case JetType::DateTime: {
        // A date given as a number is the engine's value as it stands, in range or not.
        const double d = c.type == uint8_t(JetType::DateTime) && v.typeId() != QMetaType::Double ? dateValue(v.toDateTime())
                                                                                                 : v.toDouble();
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        add32(b, uint32_t(bits));
        add32(b, uint32_t(bits >> 32));
        break;
    }
    default: break;
    }
    return b;
}

QByteArray textValue(const Column &c, const QVariant &v)
{
    const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : platform::toCP932(v.toString());
    if (bytes.size() > c.size && c.type == uint8_t(JetType::Text))
        throw std::invalid_argument("text longer than its column");
    return bytes;
}

// A row as the engine lays it down: the column count, the fixed columns, the variable ones, their
// offsets from the end backwards (the end of the data first), the jump table that adds 256 to the
// one-byte offsets past each 256-byte boundary, the number of variable columns and the mask of
// the columns that are not Null (for booleans, their value).
QByteArray rowBytes(const Layout &l, const QVariantList &values)
{
    const int n = int(l.columns.size());
    const int maskBytes = (n + 7) / 8;
    QByteArray fixed(l.fixedBytes, '\0'), variable, mask(maskBytes, '\0');
    std::vector<int> offsets(size_t(l.varCount) + 1, 0);
    for (int i = 0; i < n; ++i) {
        const Column &c = l.columns[size_t(i)];
        const QVariant v = values.value(i);
        const bool null = !v.isValid();
        const bool set = c.type == uint8_t(JetType::Boolean) ? (!null && v.toBool()) : !null;
        if (set)
            mask[i / 8] = char(uint8_t(mask[i / 8]) | (1 << (i % 8)));
        if (c.fixed && !null && c.size > 0)
            fixed.replace(c.fixedOffset, c.size, fixedValue(c, v));
    }
    for (int i = 0; i < n; ++i) {
        const Column &c = l.columns[size_t(i)];
        if (c.fixed)
            continue;
        offsets[size_t(c.varIndex)] = 1 + l.fixedBytes + int(variable.size());
        if (values.value(i).isValid())
            variable += textValue(c, values.value(i));
    }
    QByteArray row;
    add8(row, uint32_t(n));
    row += fixed + variable;
    if (l.varCount == 0)
        return row + mask;
    const int dataEnd = int(row.size());
    offsets[size_t(l.varCount)] = dataEnd;
    int jumps = 0;
    for (;;) {
        const int length = dataEnd + l.varCount + 1 + jumps + 1 + maskBytes;
        const int needed = (length - 1) / 256;
        if (needed == jumps)
            break;
        jumps = needed;
    }
    const int real = dataEnd / 256;
    if (jumps - real > 1 || real > jumps)
        throw std::logic_error("row tail beyond one jump");
    for (int i = l.varCount; i >= 0; --i)
        add8(row, uint32_t(offsets[size_t(i)] & 0xFF));
    for (int k = jumps - 1; k >= 0; --k) {
        int first = 0xFF; // a last entry the row's size calls for but no offset reaches
        if (k < real)
            for (int i = 0; i <= l.varCount; ++i)
                if (offsets[size_t(i)] >= (k + 1) * 256) {
                    first = i;
                    break;
                }
        add8(row, uint32_t(first));
    }
    add8(row, uint32_t(l.varCount));
    return row + mask;
}

// One data page: its header (type, free space, the table's definition page, row count), the
// row offsets after it and the rows from the end of the page down.
struct DataPage {
    QByteArray bytes;
    int rows = 0;
    int lowest = PageSize;

    explicit DataPage(uint32_t owner) : bytes(PageSize, '\0')
    {
        bytes[0] = char(layout::DataPage);
        bytes[1] = 0x01;
        put32(bytes, layout::data::Owner, owner);
        put16(bytes, layout::data::FreeSpace, PageSize - layout::data::Slots);
    }
    bool fits(int length) const { return layout::data::Slots + 2 * (rows + 1) <= lowest - length && rows < 255; }
    int add(const QByteArray &row, uint16_t flags)
    {
        lowest -= int(row.size());
        bytes.replace(lowest, row.size(), row);
        put16(bytes, layout::data::Slots + 2 * rows, uint32_t(lowest) | flags);
        ++rows;
        put16(bytes, layout::data::RowCount, uint32_t(rows));
        put16(bytes, layout::data::FreeSpace, uint32_t(lowest - layout::data::Slots - 2 * rows));
        return rows - 1;
    }
};

class FileBuilder {
public:
    FileBuilder() { pages_.resize(3); }

    uint32_t newPage(const QByteArray &bytes = QByteArray(PageSize, '\0'))
    {
        pages_.push_back(bytes);
        return uint32_t(pages_.size() - 1);
    }
    QByteArray &page(uint32_t n) { return pages_[n]; }

    // The rows of a table on pages of its own; moved rows on further pages of the table. Where
    // `rowPlaces` is given, each row's page and slot (page << 8 | slot: where a moved row's pointer
    // stands), 0 for a deleted row.
    std::vector<uint32_t> writeRows(uint32_t definition, const Layout &l, const std::vector<QVariantList> &rows,
                                    const std::vector<JetRow> &kinds, int &liveRows, std::vector<uint32_t> *rowPlaces = nullptr)
    {
        std::vector<uint32_t> owned;
        std::map<uint32_t, DataPage> open;
        uint32_t current = 0, moved = 0;
        const auto pageFor = [&](uint32_t &which, int length) -> DataPage & {
            if (which == 0 || !open.at(which).fits(length)) {
                if (which != 0)
                    close(open, which);
                which = newPage();
                open.emplace(which, DataPage(definition));
                owned.push_back(which);
            }
            return open.at(which);
        };
        liveRows = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            const JetRow kind = r < kinds.size() ? kinds[r] : JetRow::Live;
            const QByteArray row = rowBytes(l, rows[r]);
            if (row.size() > PageSize - 14)
                throw std::invalid_argument("row larger than a page");
            int slot = 0;
            if (kind == JetRow::Moved) {
                const int at = pageFor(moved, int(row.size())).add(row, DeletedSlot);
                QByteArray pointer;
                add32(pointer, (moved << 8) | uint32_t(at));
                slot = pageFor(current, 4).add(pointer, PointerSlot);
            } else {
                slot = pageFor(current, int(row.size())).add(row, kind == JetRow::Deleted ? DeletedSlot | PointerSlot : 0);
            }
            if (kind != JetRow::Deleted)
                ++liveRows;
            if (rowPlaces)
                rowPlaces->push_back(kind == JetRow::Deleted ? 0 : current << 8 | uint32_t(slot));
        }
        for (auto &[number, p] : open)
            pages_[number] = p.bytes;
        return owned;
    }

    // The map of the pages a table owns: in its row for a few pages, else through map pages.
    QByteArray usageMap(std::vector<uint32_t> owned)
    {
        QByteArray map;
        if (owned.empty()) {
            add8(map, 0);
            add32(map, 0);
            return map;
        }
        std::sort(owned.begin(), owned.end());
        if (owned.back() - owned.front() < uint32_t(InlineMapBytes * 8)) {
            add8(map, 0);
            add32(map, owned.front());
            QByteArray bits(InlineMapBytes, '\0');
            for (uint32_t p : owned) {
                const uint32_t i = p - owned.front();
                bits[int(i / 8)] = char(uint8_t(bits[int(i / 8)]) | (1 << (i % 8)));
            }
            return map + bits;
        }
        add8(map, 1);
        const uint32_t blocks = owned.back() / MapPageBits + 1;
        std::vector<uint32_t> mapPages(blocks, 0);
        for (uint32_t p : owned) {
            uint32_t &mp = mapPages[p / MapPageBits];
            if (mp == 0) {
                QByteArray b(PageSize, '\0');
                b[0] = 0x05;
                b[1] = 0x01;
                mp = newPage(b);
            }
            const uint32_t i = p % MapPageBits;
            QByteArray &b = pages_[mp];
            b[int(4 + i / 8)] = char(uint8_t(b[int(4 + i / 8)]) | (1 << (i % 8)));
        }
        for (uint32_t mp : mapPages)
            add32(map, mp);
        return map;
    }

    QByteArray bytes() const
    {
        QByteArray all;
        for (const QByteArray &p : pages_)
            all += p;
        return all;
    }

private:
    void close(std::map<uint32_t, DataPage> &open, uint32_t which) { pages_[which] = open.at(which).bytes; }
    std::vector<QByteArray> pages_;
};

// A key's value as the engine's index holds it: the flag of an ascending value that is not Null,
// then a text in the engine's general sort order and its end (each character whose code is known
// by its code, a blank as the engine writes one between words, any other byte as it is), or an
// integer most significant byte first with its sign flipped.
QByteArray indexKey(const Column &c, const QVariant &v)
{
    QByteArray key(1, char(layout::index::AscendingValue));
    if (c.type != uint8_t(JetType::Text)) {
        const uint32_t k = layout::index::integerKey(v.toInt(), c.size);
        for (int b = c.size - 1; b >= 0; --b)
            key += char(k >> (8 * b));
        return key;
    }
    for (const char ch : textValue(c, v)) {
        if (const std::optional<unsigned char> code = layout::index::textCode(ch))
            key += char(*code);
        else
            key += ch == ' ' ? char(layout::index::BlankCode) : ch;
    }
    return key + char(layout::index::TextEnd);
}

struct IndexPage {
    uint32_t number;
    QByteArray last; // its last entry whole, without a child's page
};

// A page number or a page and row as index entries hold them, most significant byte first.
QByteArray bigEndian32(uint32_t v)
{
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

// One level of the index: the entries in pages of their own, each page as full as it takes or
// holding at most `perPage` entries (0: no bound). A leaf leaves out of every entry but the first
// the prefix they share with it; the engine writes the pages above with none, and marks them.
std::vector<IndexPage> indexLevel(FileBuilder &file, uint8_t kind, uint32_t definition, const std::vector<QByteArray> &entries,
                                  const std::vector<QByteArray> &lasts, int perPage)
{
    using namespace layout::index;
    std::vector<std::pair<size_t, size_t>> runs; // first entry, count
    for (size_t i = 0; i < entries.size();) {
        size_t n = 0;
        for (int bytes = 0; i + n < entries.size() && bytes + entries[i + n].size() <= PageSize - Entries &&
                            (perPage <= 0 || int(n) < perPage);
             ++n)
            bytes += int(entries[i + n].size());
        if (n == 0)
            throw std::invalid_argument("index entry larger than a page");
        runs.emplace_back(i, n);
        i += n;
    }
    std::vector<IndexPage> level;
    for (const auto &[first, count] : runs)
        level.push_back({file.newPage(), lasts[first + count - 1]});
    for (size_t r = 0; r < runs.size(); ++r) {
        const auto [first, count] = runs[r];
        int prefix = std::min(int(entries[first].size()), 255);
        for (size_t i = first + 1; i < first + count; ++i) {
            int same = 0;
            while (same < prefix && same < entries[i].size() && entries[i][same] == entries[first][same])
                ++same;
            prefix = same;
        }
        if (count == 1 || kind == layout::IndexNodePage)
            prefix = 0;
        QByteArray b(PageSize, '\0');
        b[0] = char(kind);
        b[1] = 0x01;
        put32(b, Owner, definition);
        put32(b, PreviousPage, r > 0 ? level[r - 1].number : 0);
        put32(b, NextPage, r + 1 < runs.size() ? level[r + 1].number : 0);
        b[Prefix] = char(prefix);
        b[NodeMark] = char(kind == layout::IndexNodePage ? NodeMarkOfNode : NodeMarkOfLeaf);
        int at = Entries;
        for (size_t i = first; i < first + count; ++i) {
            const QByteArray entry = i == first ? entries[i] : entries[i].mid(prefix);
            b.replace(at, entry.size(), entry);
            at += int(entry.size());
            const int k = at - Entries;
            b[Bitmap + k / 8] = char(uchar(b[Bitmap + k / 8]) | (1 << (k % 8)));
        }
        put16(b, FreeSpace, uint32_t(PageSize - at));
        file.page(level[r].number) = b;
    }
    return level;
}

// The index of a primary key, as the engine keeps it: leaves of every row's key and page and slot
// in the key's order, and pages above them until one holds them all. Its first page.
uint32_t writeKeyIndex(FileBuilder &file, uint32_t definition, std::vector<std::pair<QByteArray, uint32_t>> keys, int perPage)
{
    std::sort(keys.begin(), keys.end());
    std::vector<QByteArray> entries, lasts;
    for (const auto &[key, slot] : keys) {
        const QByteArray entry = key + bigEndian32(slot);
        entries.push_back(entry);
        lasts.push_back(entry);
    }
    std::vector<IndexPage> level = indexLevel(file, layout::IndexLeafPage, definition, entries, lasts, perPage);
    while (level.size() > 1) {
        entries.clear();
        lasts.clear();
        for (const IndexPage &p : level) {
            entries.push_back(p.last + bigEndian32(p.number));
            lasts.push_back(p.last);
        }
        level = indexLevel(file, layout::IndexNodePage, definition, entries, lasts, perPage);
    }
    return level.front().number;
}

struct TableDef {
    QString name;
    bool system;
    Layout layout;
    QString keyName;
};

// A table's definition page: counts, the map pointers, the columns with their names, and the
// definition of its primary key.
QByteArray definitionPage(const TableDef &t, uint32_t rows, uint32_t usedMap, uint32_t freeMap, uint32_t indexRoot)
{
    const Layout &l = t.layout;
    const bool keyed = !l.keyColumns.empty();
    QByteArray d(8, '\0');
    d[0] = 0x02;
    d[1] = 0x01;
    d[2] = 'V';
    d[3] = 'C';
    add32(d, 0); // its length, set below
    add32(d, rows);
    add32(d, 0);
    add8(d, t.system ? 0x53 : 0x4E);
    add16(d, uint32_t(l.columns.size()));
    add16(d, uint32_t(l.varCount));
    add16(d, uint32_t(l.columns.size()));
    add32(d, keyed ? 1 : 0);
    add32(d, keyed ? 1 : 0);
    add32(d, usedMap);
    add32(d, freeMap);
    if (keyed) {
        add32(d, 0);
        add32(d, rows);
    }
    for (size_t i = 0; i < l.columns.size(); ++i) {
        const Column &c = l.columns[i];
        const bool text = c.type == uint8_t(JetType::Text);
        add8(d, c.type);
        add16(d, uint32_t(i));
        add16(d, uint32_t(c.fixed ? 0 : c.varIndex));
        add16(d, uint32_t(i));
        add16(d, text ? JapaneseOrder : 0);
        add16(d, text ? CodePage : 0);
        add16(d, 0);
        add8(d, (c.fixed ? 0x01 : 0x00) | (c.key ? 0x00 : 0x02));
        add16(d, uint32_t(c.fixed ? c.fixedOffset : 0));
        add16(d, uint32_t(c.size));
    }
    for (const Column &c : l.columns) {
        const QByteArray name = platform::toCP932(c.name);
        add8(d, uint32_t(name.size()));
        d += name;
    }
    if (keyed) {
        for (int k = 0; k < 10; ++k) {
            const bool used = k < int(l.keyColumns.size());
            add16(d, used ? uint32_t(l.keyColumns[size_t(k)]) : 0xFFFF);
            add8(d, used ? 1 : 0);
        }
        add32(d, 0);
        add32(d, indexRoot); // 0: none written (only a key of texts and integers has its index)
        add8(d, 0x01 | 0x08);
        add32(d, 0);
        add32(d, 0);
        add8(d, 0);
        add32(d, 0xFFFFFFFF);
        add32(d, 0);
        add8(d, 0);
        add8(d, 0);
        add8(d, 0x01);
        const QByteArray name = t.keyName.toLatin1();
        add8(d, uint32_t(name.size()));
        d += name;
    }
    add16(d, 0xFFFF);
    if (d.size() > PageSize)
        throw std::invalid_argument("table definition larger than a page");
    put32(d, 8, uint32_t(d.size() - 8));
    d.resize(PageSize, '\0');
    return d;
}

QByteArray headerPage(uint8_t version, const char *signature, int size)
{
    QByteArray p(size, '\0');
    p[1] = 0x01;
    std::memcpy(p.data() + 4, signature, std::strlen(signature));
    p[0x14] = char(version);
    put16(p, 0x3A, JapaneseOrder);
    put16(p, 0x3C, CodePage);
    put32(p, 0x3E, 0); // no key: the pages are stored as they are
    static const uint8_t key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    rc4(key, 4, p.data() + 0x18, version == 0 ? 126 : 128);
    return p;
}

} // namespace

JetTable jetTableOf(const platform::TableDef &def)
{
    JetTable t;
    t.name = def.name;
    t.primaryKey = def.primaryKeyFields;
    for (const platform::FieldDef &f : def.fields) {
        switch (f.type) {
        case platform::FieldType::Integer: t.columns.push_back({f.name, JetType::Integer}); break;
        case platform::FieldType::Date: t.columns.push_back({f.name, JetType::DateTime}); break;
        case platform::FieldType::Text: t.columns.push_back({f.name, JetType::Text, f.size}); break;
        }
    }
    return t;
}

QByteArray jet3Database(const std::vector<JetTable> &tables)
{
    FileBuilder file;
    struct Placed {
        TableDef def;
        uint32_t definition;
        std::vector<uint32_t> owned;
        int rows;
        std::vector<std::pair<QByteArray, uint32_t>> keys; // each row's key as its index holds it, with its slot
        int perPage;
    };
    std::vector<Placed> placed;

    for (const JetTable &t : tables) {
        std::vector<std::pair<QString, std::pair<uint8_t, int>>> columns;
        for (const JetColumn &c : t.columns)
            columns.push_back({c.name, {uint8_t(c.type), c.size}});
        TableDef def{t.name, false, layoutOf(columns, t.primaryKey), t.name + QStringLiteral("_PKey")};
        const uint32_t definition = file.newPage();
        int live = 0;
        std::vector<uint32_t> rowPlaces;
        std::vector<uint32_t> owned = file.writeRows(definition, def.layout, t.rows, t.kinds, live, &rowPlaces);
        // A key of texts and integers has its index (no other is written here).
        const bool indexed = std::all_of(def.layout.keyColumns.begin(), def.layout.keyColumns.end(), [&](int k) {
            const uint8_t type = def.layout.columns[size_t(k)].type;
            return type == uint8_t(JetType::Text) || type == uint8_t(JetType::Integer) || type == uint8_t(JetType::Long);
        });
        std::vector<std::pair<QByteArray, uint32_t>> keys;
        for (size_t r = 0; indexed && r < t.rows.size(); ++r) {
            if (rowPlaces[r] == 0)
                continue;
            QByteArray key;
            for (const int k : def.layout.keyColumns)
                key += indexKey(def.layout.columns[size_t(k)], t.rows[r].value(k));
            keys.emplace_back(key, rowPlaces[r]);
        }
        placed.push_back({def, definition, owned, live, keys, t.indexEntriesPerPage});
    }

    // The catalog: one row per table, the catalog itself among them as a system table.
    const std::vector<std::pair<QString, std::pair<uint8_t, int>>> catalogColumns = {
        {QStringLiteral("Id"), {uint8_t(JetType::Long), 4}},
        {QStringLiteral("ParentId"), {uint8_t(JetType::Long), 4}},
        {QStringLiteral("Name"), {uint8_t(JetType::Text), 255}},
        {QStringLiteral("Type"), {uint8_t(JetType::Integer), 2}},
        {QStringLiteral("DateCreate"), {uint8_t(JetType::DateTime), 8}},
        {QStringLiteral("DateUpdate"), {uint8_t(JetType::DateTime), 8}},
        {QStringLiteral("Flags"), {uint8_t(JetType::Long), 4}},
        {QStringLiteral("LvProp"), {OleType, 0}},
    };
    TableDef catalog{QStringLiteral("MSysObjects"), true, layoutOf(catalogColumns, {}), {}};
    const QDateTime made(QDate(2003, 4, 1), QTime(9, 0));
    const QVariant tablesFolder = int(0x0F000001);
    std::vector<QVariantList> objects = {{2, tablesFolder, QStringLiteral("MSysObjects"), 1, made, made, int(0x80000002), {}}};
    for (const Placed &p : placed)
        objects.push_back({int(p.definition), tablesFolder, p.def.name, 1, made, made, 0, {}});
    int catalogRows = 0;
    const std::vector<uint32_t> catalogPages = file.writeRows(2, catalog.layout, objects, {}, catalogRows);
    placed.insert(placed.begin(), {catalog, 2, catalogPages, catalogRows, {}, 0});

    // Page 1 holds the usage maps of every table.
    DataPage maps(0);
    for (Placed &p : placed) {
        const int used = maps.add(file.usageMap(p.owned), 0);
        QByteArray none;
        add8(none, 0);
        add32(none, 0);
        const int free = maps.add(none, 0);
        const uint32_t indexRoot = p.keys.empty() ? 0 : writeKeyIndex(file, p.definition, p.keys, p.perPage);
        file.page(p.definition) =
            definitionPage(p.def, uint32_t(p.rows), (1u << 8) | uint32_t(used), (1u << 8) | uint32_t(free), indexRoot);
    }
    file.page(1) = maps.bytes;
    file.page(0) = headerPage(0, "Standard Jet DB", PageSize);
    return file.bytes();
}

QByteArray laterEngineHeader(bool newerSignature)
{
    return newerSignature ? headerPage(2, "Standard ACE DB", 4096) : headerPage(1, "Standard Jet DB", 4096);
}

} // namespace testing_support
