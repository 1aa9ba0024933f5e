#include "support/jet3_damage.h"

#include <map>
#include <random>

namespace testing_support {

namespace {

constexpr int PageSize = 2048;
constexpr uint16_t DeletedSlot = 0x8000;
constexpr uint16_t PointerSlot = 0x4000;

uint32_t int16At(const QByteArray &b, qsizetype at) { return uint8_t(b[at]) | uint32_t(uint8_t(b[at + 1])) << 8; }
uint32_t int32At(const QByteArray &b, qsizetype at) { return int16At(b, at) | int16At(b, at + 2) << 16; }

// Where things are in the file: its data pages by the table that owns them, its definitions.
struct FileMap {
    int pages = 0;
    std::map<uint32_t, std::vector<int>> dataPages; // by the definition page of their table
    std::vector<int> allData;
    std::vector<int> definitions;

    explicit FileMap(const QByteArray &file) : pages(int(file.size() / PageSize))
    {
        for (int p = 1; p < pages; ++p) {
            const qsizetype at = qsizetype(p) * PageSize;
            if (file[at] == 0x01 && int32At(file, at + 4) != 0) {
                dataPages[int32At(file, at + 4)].push_back(p);
                allData.push_back(p);
            } else if (file[at] == 0x02 && file[at + 2] == 'V' && file[at + 3] == 'C') {
                definitions.push_back(p);
            }
        }
    }
};

class Damager {
public:
    Damager(const QByteArray &file, uint32_t seed) : file_(file), map_(file), random_(seed) {}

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
            return flip(b, qsizetype(page) * PageSize + 10 + between(0, 2 * rows - 1), copy.where);
        }
        case JetDamage::RowHeaderBit:
            return rowHeader(b, map_.allData, copy.where);
        case JetDamage::DefinitionBit: {
            if (map_.definitions.empty())
                return false;
            const int page = pick(map_.definitions);
            const int length = int(int32At(file_, qsizetype(page) * PageSize + 8)) + 8;
            return flip(b, qsizetype(page) * PageSize + between(0, std::min(length, PageSize) - 1), copy.where);
        }
        case JetDamage::CutAtPage: {
            const int pages = between(1, map_.pages - 1);
            b.truncate(qsizetype(pages) * PageSize);
            copy.where = QStringLiteral("%1 pages").arg(pages);
            return true;
        }
        case JetDamage::CutInPage: {
            const qsizetype size = between(1, int(file_.size()) - 1);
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
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    template <typename T> const T &pick(const std::vector<T> &from) { return from[size_t(between(0, int(from.size()) - 1))]; }

    bool copyPage(QByteArray &b, int from, int to, QString &where)
    {
        b.replace(qsizetype(to) * PageSize, PageSize, file_.mid(qsizetype(from) * PageSize, PageSize));
        where = QStringLiteral("page %1 over page %2").arg(from).arg(to);
        return true;
    }

    bool flip(QByteArray &b, qsizetype at, QString &where)
    {
        const int bit = between(0, 7);
        b[at] = char(uint8_t(b[at]) ^ (1 << bit));
        where = QStringLiteral("page %1 byte %2 bit %3").arg(at / PageSize).arg(at % PageSize).arg(bit);
        return true;
    }

    // A bit of the layout of a row stored on its page: its column count, or what stands between
    // its data and its mask (the variable columns' offsets, the jump table, their count).
    bool rowHeader(QByteArray &b, const std::vector<int> &pages, QString &where)
    {
        for (int attempt = 0; attempt < 20 && !pages.empty(); ++attempt) {
            const int page = pick(pages);
            const qsizetype base = qsizetype(page) * PageSize;
            const int rows = int(int16At(file_, base + 8));
            if (rows == 0)
                continue;
            const int r = between(0, rows - 1);
            const uint32_t slot = int16At(file_, base + 10 + 2 * r);
            if (slot & (DeletedSlot | PointerSlot))
                continue;
            const int start = int(slot & 0x1FFF);
            const int end = r == 0 ? PageSize : int(int16At(file_, base + 10 + 2 * (r - 1)) & 0x1FFF);
            const int size = end - start;
            const int mask = (uint8_t(file_[base + start]) + 7) / 8;
            if (size < mask + 2)
                continue;
            const int varCount = uint8_t(file_[base + end - mask - 1]);
            const int jumps = (size - 1) / 256;
            const int tail = size - mask - 1 - jumps - (varCount + 1);
            if (tail < 1)
                continue;
            const int choice = between(0, size - mask - tail); // 0: the column count, else a byte of the tail
            const int at = choice == 0 ? 0 : tail + choice - 1;
            flip(b, base + start + at, where);
            where += QStringLiteral(" (row %1)").arg(r + 1);
            return true;
        }
        return false;
    }

public:
    // A copy with a bit flipped in a row header of the table whose definition is on page `table`.
    bool rowHeaderOf(uint32_t table, DamagedCopy &copy)
    {
        copy = {JetDamage::RowHeaderBit, {}, file_};
        const auto pages = map_.dataPages.find(table);
        return pages != map_.dataPages.end() && rowHeader(copy.bytes, pages->second, copy.where);
    }

private:
    const QByteArray &file_;
    FileMap map_;
    std::mt19937 random_;
};

} // namespace

const std::vector<JetDamage> &jetDamageKinds()
{
    static const std::vector<JetDamage> kinds = {
        JetDamage::ZeroedPage,   JetDamage::PageOverSameTable, JetDamage::PageOverOtherTable,
        JetDamage::PageHeaderBit, JetDamage::RowOffsetBit,     JetDamage::RowHeaderBit,
        JetDamage::DefinitionBit, JetDamage::CutAtPage,        JetDamage::CutInPage,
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
    }
    return "";
}

namespace {
// Up to `count` copies that `make` fills, fewer when the file offers no further place to damage.
template <typename Make> void addCopies(std::vector<DamagedCopy> &copies, int count, Make make)
{
    for (int n = 0; n < count; ++n) {
        DamagedCopy copy;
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

std::vector<DamagedCopy> jet3RowHeaderCopies(const QByteArray &file, uint32_t seed, int count, uint32_t table)
{
    Damager damager(file, seed);
    std::vector<DamagedCopy> copies;
    addCopies(copies, count, [&](DamagedCopy &copy) { return damager.rowHeaderOf(table, copy); });
    return copies;
}

} // namespace testing_support
