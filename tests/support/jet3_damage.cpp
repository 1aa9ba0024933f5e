/*
 * Makes copies of a database file held in memory, each with one piece of damage drawn at random
 * from a seed, and separately lists the bytes that lay out the file's pages and rows. A first pass
 * sorts the pages into table definitions and data pages by owner; the row listing and the damage
 * both work from that. The damager gathers its candidate places once, on construction, and then
 * makes each copy afresh from the undamaged input, so damage does not build up from one copy to
 * the next. One random generator runs through all the kinds in order, so a change in the draws of
 * one kind changes the copies of those after it.
 */
#include "support/jet3_damage.h"

#include <map>
#include <random>

namespace testing_support {

namespace {

constexpr int PageSize = 2048;
constexpr uint16_t DeletedSlot = 0x8000;
constexpr uint16_t PointerSlot = 0x4000;

// Little-endian: bytes 34 12 read as 0x1234. The casts to uint8_t matter because char may be
// signed, and a byte from 0x80 up would then spread ones over the higher bits. The caller keeps
// `at` and the bytes after it inside the array.
uint32_t int16At(const QByteArray &b, qsizetype at) { return uint8_t(b[at]) | uint32_t(uint8_t(b[at + 1])) << 8; }
uint32_t int32At(const QByteArray &b, qsizetype at) { return int16At(b, at) | int16At(b, at + 2) << 16; }

// Where things are in the file: its data pages by the table that owns them, its definitions.
struct FileMap {
    int pages = 0;
    std::map<uint32_t, std::vector<int>> dataPages; // by the definition page of their table
    std::vector<int> allData;
    std::vector<int> definitions;

    // A last partial page is not counted: 5000 bytes give 2 pages, and the 904 bytes left over are
    // not looked at.
    explicit FileMap(const QByteArray &file) : pages(int(file.size() / PageSize))
    {
        // Starts at 1, so page 0 is in none of the lists. Pages are added in rising order, and a
        // page stands at most once in a list.
        for (int p = 1; p < pages; ++p) {
            const qsizetype at = qsizetype(p) * PageSize;
            // A data page with owner 0 belongs to no table and is left out, so the pages in
            // `allData` are exactly those filed under some owner.
            if (file[at] == 0x01 && int32At(file, at + 4) != 0) {
                dataPages[int32At(file, at + 4)].push_back(p);
                allData.push_back(p);
            } else if (file[at] == 0x02 && file[at + 2] == 'V' && file[at + 3] == 'C') {
                definitions.push_back(p);
            }
        }
    }
};

// Holds the input by reference, so the array given must outlive the object. Positions come from
// the undamaged file and writes go to the copy's own bytes, which Qt detaches from the input at
// the first write.
class Damager {
public:
    Damager(const QByteArray &file, uint32_t seed) : file_(file), map_(file), random_(seed)
    {
        // Keeps the column count, variable-column offsets, jump table and variable-column count.
        // The page's row count and offsets are hit by kinds of their own.
        for (const JetLayoutByte &byte : jet3RowLayoutBytes(file))
            if (byte.part != JetLayoutPart::PageRows && byte.part != JetLayoutPart::FixedArea && byte.part != JetLayoutPart::NullMask)
                rowBytes_.push_back(byte);
        // Patients' numbers as the numeric setting stores them: ten digits, zeros in front, standing
        // apart from any other digit.
        const auto digit = [&](qsizetype at) { return at >= 0 && at < file.size() && file[at] >= '0' && file[at] <= '9'; };
        // Starts after the 10-byte page header and stops where ten bytes still fit, so a number
        // found lies wholly on one page.
        for (const int page : map_.allData)
            for (qsizetype at = qsizetype(page) * PageSize + 10; at + 10 <= qsizetype(page + 1) * PageSize; ++at) {
                // Only a run of exactly ten digits counts: 0000012345 is found, but 00000123456 is
                // not, since its first place has a digit after the ten and its second has one
                // before.
                if (file[at] != '0' || digit(at - 1) || digit(at + 10))
                    continue;
                bool number = true;
                for (int i = 1; i < 10; ++i)
                    number = number && digit(at + i);
                if (number)
                    keys_.push_back(at);
            }
    }

    // One copy of the kind; false when the file has no place for it.
    bool make(JetDamage kind, DamagedCopy &copy)
    {
        copy = {kind, {}, file_};
        QByteArray &b = copy.bytes;
        switch (kind) {
        case JetDamage::ZeroedPage: {
            const int page = between(1, map_.pages - 1);
            b.replace(qsizetype(page) * PageSize, PageSize, QByteArray(PageSize, '\0'));
            copy.where = QStringLiteral("page %1").arg(page);
            return true;
        }
        case JetDamage::PageOverSameTable: {
            std::vector<std::vector<int>> tables;
            for (const auto &[owner, pages] : map_.dataPages)
                if (pages.size() > 1)
                    tables.push_back(pages);
            if (tables.empty())
                return false;
            // The table is drawn first and then its pages, so a small table is as likely as a
            // large one. Two different pages exist here, so the loop below comes to an end.
            const std::vector<int> &pages = pick(tables);
            const int from = pick(pages);
            int to = from;
            while (to == from)
                to = pick(pages);
            return copyPage(b, from, to, copy.where);
        }
        case JetDamage::PageOverOtherTable: {
            if (map_.dataPages.size() < 2)
                return false;
            const int from = pick(map_.allData);
            // Starting from the same page makes the loop draw at least once. It ends because the
            // check above found two owners or more.
            int to = from;
            while (int32At(file_, qsizetype(to) * PageSize + 4) == int32At(file_, qsizetype(from) * PageSize + 4))
                to = pick(map_.allData);
            return copyPage(b, from, to, copy.where);
        }
        case JetDamage::PageHeaderBit: {
            const int page = pick(map_.allData);
            return flip(b, qsizetype(page) * PageSize + between(0, 9), copy.where);
        }
        case JetDamage::RowOffsetBit: {
            const int page = pick(map_.allData);
            const int rows = int(int16At(file_, qsizetype(page) * PageSize + 8));
            if (rows == 0)
                return false;
            // The offsets take two bytes a row from byte 10 on: with 3 rows, one of bytes 10 to 15
            // is hit.
            return flip(b, qsizetype(page) * PageSize + 10 + between(0, 2 * rows - 1), copy.where);
        }
        case JetDamage::RowHeaderBit:
            return rowHeader(b, rowBytes_, copy.where);
        case JetDamage::DefinitionBit: {
            if (map_.definitions.empty())
                return false;
            const int page = pick(map_.definitions);
            // The stored length leaves out the first 8 bytes. A length of 300 gives bytes 0 to
            // 307; a definition longer than its page is hit on this first page only.
            const int length = int(int32At(file_, qsizetype(page) * PageSize + 8)) + 8;
            return flip(b, qsizetype(page) * PageSize + between(0, std::min(length, PageSize) - 1), copy.where);
        }
        case JetDamage::CutAtPage: {
            // At least page 0 stays and at least one page goes: a file of 5 pages keeps 1 to 4.
            const int pages = between(1, map_.pages - 1);
            b.truncate(qsizetype(pages) * PageSize);
            copy.where = QStringLiteral("%1 pages").arg(pages);
            return true;
        }
        case JetDamage::KeyCharacter: {
            if (keys_.empty())
                return false;
            // A mark, letters, half-width kana (code page 932) and control characters.
            static const char other[] = {'/', '-', '.', 'a', 'A', 'z', char(0xB1), char(0xDF), char(0x01), char(0x1F)};
            const qsizetype key = pick(keys_);
            // The leading zero stays, and none of the replacements is a digit, so the result is no
            // longer ten digits.
            const qsizetype at = key + between(1, 9);
            b[at] = other[between(0, int(sizeof other) - 1)];
            // As the reader shows the bytes: half-width kana stand at U+FF61 on.
            QString damaged;
            // One character a byte, so the text keeps ten characters: 0xB1 becomes U+FF71.
            for (qsizetype i = key; i < key + 10; ++i)
                damaged += uchar(b[i]) >= 0xA1 && uchar(b[i]) <= 0xDF ? QChar(0xFF61 + uchar(b[i]) - 0xA1) : QChar(uchar(b[i]));
            copy.where = QStringLiteral("page %1 byte %2: %3").arg(key / PageSize).arg(at % PageSize).arg(damaged);
            copy.named = {damaged, QStringLiteral("ページ %1 の").arg(key / PageSize)};
            return true;
        }
        case JetDamage::CutInPage: {
            const qsizetype size = between(1, int(file_.size()) - 1);
            // A cut on a page boundary belongs to the other kind, so the size is drawn again. Of
            // 6144 bytes, 4096 is redrawn, while 5000 stands and leaves 904 bytes of page 2.
            if (size % PageSize == 0)
                return make(kind, copy);
            b.truncate(size);
            copy.where = QStringLiteral("%1 bytes").arg(size);
            return true;
        }
        }
        return false;
    }

private:
    // Both ends are included and `low` must not exceed `high`. The standard fixes the generator's
    // numbers but not how the distribution uses them, so a seed may give other copies with another
    // standard library.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    // The list must not be empty: callers check first where that can happen.
    template <typename T> const T &pick(const std::vector<T> &from) { return from[size_t(between(0, int(from.size()) - 1))]; }

    bool copyPage(QByteArray &b, int from, int to, QString &where)
    {
        // The source is read from the undamaged file. The page keeps its old owner field in the
        // copy, which is what sets a page from another table at odds with its new place.
        b.replace(qsizetype(to) * PageSize, PageSize, file_.mid(qsizetype(from) * PageSize, PageSize));
        where = QStringLiteral("page %1 over page %2").arg(from).arg(to);
        return true;
    }

    bool flip(QByteArray &b, qsizetype at, QString &where)
    {
        const int bit = between(0, 7);
        // An exclusive or changes the byte whatever it held: 0x41 with bit 3 becomes 0x49.
        b[at] = char(uint8_t(b[at]) ^ (1 << bit));
        where = QStringLiteral("page %1 byte %2 bit %3").arg(at / PageSize).arg(at % PageSize).arg(bit);
        return true;
    }

    // A bit of the layout of a row stored on its page: its column count, variable-column offsets,
    // jump table or count.
    bool rowHeader(QByteArray &b, const std::vector<JetLayoutByte> &bytes, QString &where)
    {
        if (bytes.empty())
            return false;
        const JetLayoutByte &chosen = pick(bytes);
        flip(b, chosen.at, where);
        where += QStringLiteral(" (") + chosen.what + u')';
        return true;
    }

private:
    const QByteArray &file_;
    FileMap map_;
    std::mt19937 random_;
    std::vector<JetLayoutByte> rowBytes_;
    std::vector<qsizetype> keys_; // where a patient's number starts
};

} // namespace

const std::vector<JetDamage> &jetDamageKinds()
{
    // The order here is the order of the copies returned and of the random draws.
    static const std::vector<JetDamage> kinds = {
        JetDamage::ZeroedPage,   JetDamage::PageOverSameTable, JetDamage::PageOverOtherTable,
        JetDamage::PageHeaderBit, JetDamage::RowOffsetBit,     JetDamage::RowHeaderBit,
        JetDamage::DefinitionBit, JetDamage::CutAtPage,        JetDamage::CutInPage,
        JetDamage::KeyCharacter,
    };
    return kinds;
}

const char *jetDamageName(JetDamage kind)
{
    switch (kind) {
    case JetDamage::ZeroedPage: return "zeroed page";
    case JetDamage::PageOverSameTable: return "page copied over another of its table";
    case JetDamage::PageOverOtherTable: return "page copied over one of another table";
    case JetDamage::PageHeaderBit: return "flipped bit in a page header";
    case JetDamage::RowOffsetBit: return "flipped bit in a row offset";
    case JetDamage::RowHeaderBit: return "flipped bit in a row header";
    case JetDamage::DefinitionBit: return "flipped bit in a table definition";
    case JetDamage::CutAtPage: return "cut at a page";
    case JetDamage::CutInPage: return "cut inside a page";
    case JetDamage::KeyCharacter: return "patient number holding another character";
    }
    return "";
}

namespace {
// Up to `count` copies that `make` fills, fewer when the file offers no further place to damage.
template <typename Make> void addCopies(std::vector<DamagedCopy> &copies, int count, Make make)
{
    for (int n = 0; n < count; ++n) {
        DamagedCopy copy;
        // The first refusal ends this kind; copies already made stay, and the next kind still gets
        // its turn.
        if (!make(copy))
            return;
        copies.push_back(std::move(copy));
    }
}
} // namespace

std::vector<DamagedCopy> jet3DamagedCopies(const QByteArray &file, uint32_t seed, int perKind)
{
    Damager damager(file, seed);
    std::vector<DamagedCopy> copies;
    for (const JetDamage kind : jetDamageKinds())
        addCopies(copies, perKind, [&](DamagedCopy &copy) { return damager.make(kind, copy); });
    return copies;
}

// A `table` of 0 takes the data pages of all tables; otherwise it is the definition page number
// held in the page header. Bytes come page by page, the page's own row count and offsets before
// the contents of its rows.
std::vector<JetLayoutByte> jet3RowLayoutBytes(const QByteArray &file, uint32_t table)
{
    std::vector<JetLayoutByte> bytes;
    const FileMap map(file);
    for (const int page : map.allData) {
        const qsizetype base = qsizetype(page) * PageSize;
        if (table != 0 && int32At(file, base + 4) != table)
            continue;
        // Captured by reference, so it must be set before `add` is called. Rows count from 1, and
        // 0 marks bytes of the page as a whole.
        int row = 0; // the row the bytes added lay out
        const auto add = [&](qsizetype at, JetLayoutPart part, const QString &what) {
            bytes.push_back({at, part, row, QStringLiteral("page %1 ").arg(page) + what});
        };
        const int rows = int(int16At(file, base + 8));
        add(base + 8, JetLayoutPart::PageRows, QStringLiteral("row count"));
        add(base + 9, JetLayoutPart::PageRows, QStringLiteral("row count"));
        for (int r = 0; r < rows && 10 + 2 * r + 1 < PageSize; ++r) {
            row = r + 1;
            add(base + 10 + 2 * r, JetLayoutPart::PageRows, QStringLiteral("offset of row %1").arg(r + 1));
            add(base + 11 + 2 * r, JetLayoutPart::PageRows, QStringLiteral("offset of row %1").arg(r + 1));
        }
        for (int r = 0; r < rows; ++r) {
            row = r + 1;
            const uint32_t slot = int16At(file, base + 10 + 2 * r);
            // Such a slot has no row laid out here, but its offset still bounds the next row.
            if (slot & (DeletedSlot | PointerSlot))
                continue;
            const int start = int(slot & 0x1FFF);
            // Rows are packed from the page's end downwards, so a row ends where the one before it
            // starts. Offsets 2000 and 1950 give row 1 bytes 2000 to 2047 and row 2 bytes 1950 to
            // 1999. The mask strips the flags of a deleted or pointer slot.
            const int end = r == 0 ? PageSize : int(int16At(file, base + 10 + 2 * (r - 1)) & 0x1FFF);
            const int size = end - start;
            if (start >= end || end > PageSize)
                continue;
            const qsizetype at = base + start;
            // Read from both ends: the column count is the first byte, the null mask the last
            // ones, a bit a column rounded up to bytes, so 9 columns take 2.
            const int mask = (uint8_t(file[at]) + 7) / 8;
            const int varCount = uint8_t(file[at + size - mask - 1]);
            // One jump byte for each further 256 bytes of row: none up to 256 bytes, one from 257.
            const int jumps = (size - 1) / 256;
            // There is one more offset than there are variable columns, the extra one marking the
            // end of the data. A 50-byte row with 9 columns, 2 of them variable, has its mask at
            // 48 and 49, the count at 47 and offsets at 44 to 46, so `dataEnd` is 44.
            const int dataEnd = size - mask - 1 - jumps - (varCount + 1);
            // With variable columns the first offset says where the fixed-length area ends.
            const int fixedEnd = varCount > 0 ? uint8_t(file[at + dataEnd + varCount]) : dataEnd;
            // A row whose parts do not fit together is passed over whole. The variable-length data
            // between `fixedEnd` and `dataEnd` is not listed for any row.
            if (dataEnd < 1 || fixedEnd < 1 || fixedEnd > dataEnd)
                continue;
            const QString of = QStringLiteral(" of row %1").arg(r + 1);
            add(at, JetLayoutPart::ColumnCount, QStringLiteral("column count") + of);
            for (int i = 1; i < fixedEnd; ++i)
                add(at + i, JetLayoutPart::FixedArea, QStringLiteral("fixed-length area") + of);
            for (int i = dataEnd; i < size - mask - 1 - jumps; ++i)
                add(at + i, JetLayoutPart::VariableOffsets, QStringLiteral("variable-column offset") + of);
            for (int i = size - mask - 1 - jumps; i < size - mask - 1; ++i)
                add(at + i, JetLayoutPart::JumpTable, QStringLiteral("jump table") + of);
            add(at + size - mask - 1, JetLayoutPart::VariableCount, QStringLiteral("variable-column count") + of);
            for (int i = size - mask; i < size; ++i)
                add(at + i, JetLayoutPart::NullMask, QStringLiteral("null mask") + of);
        }
    }
    return bytes;
}

} // namespace testing_support
