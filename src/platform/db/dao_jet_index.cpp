// The key index of a table of the earlier engine's file: walked from its first page down the
// first entries to the first leaf, then leaf to leaf, as the engine keeps it (dao_jet_layout.h).
#include "platform/db/dao_jet_index.h"
#include "platform/db/dao_jet_layout.h"
#include "platform/db/dao_jet_rows.h"
#include "platform/db/dao_engine.h"

#include <QFile>
#include <QSet>

#include <algorithm>

namespace platform::jet {

namespace {

uint32_t bigEndian(const QByteArray &b, qsizetype at, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | uchar(b[at + i]);
    return v;
}

// The bytes of an integer key column: 2 or 4; 0 for a type whose key is not known here.
int integerBytes(int type) { return type == MDB_INT ? 2 : type == MDB_LONGINT ? 4 : 0; }

// A text column's key from `at` to its end: its digits and capitals, each blank and each code not
// known here left out (`unknown` counts those codes); none without its end.
std::optional<QByteArray> indexedText(const QByteArray &entry, qsizetype &at, int *unknown = nullptr)
{
    QByteArray text;
    for (; at < entry.size(); ++at) {
        const uchar code = uchar(entry[at]);
        if (code == index::TextEnd) {
            ++at;
            return text;
        }
        if (const char c = index::textCharacter(code))
            text += c;
        else if (code != index::BlankCode && unknown)
            ++*unknown, text += '?';
    }
    return std::nullopt;
}

// A character of one byte in code page 932 (not the first byte of two).
bool singleByteCharacter(uchar c) { return c < 0x81 || (c >= 0xA0 && c <= 0xDF) || c >= 0xFD; }

bool onlyDigits(const QByteArray &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::vector<QByteArray> indexEntries(const unsigned char *page, int size)
{
    std::vector<QByteArray> entries;
    const int prefix = page[index::Prefix];
    int start = index::Entries;
    for (int k = 1; index::Bitmap + k / 8 < index::Entries && index::Entries + k <= size; ++k) {
        if (!(page[index::Bitmap + k / 8] & (1 << (k % 8))))
            continue;
        QByteArray entry(reinterpret_cast<const char *>(page) + start, index::Entries + k - start);
        if (!entries.empty()) {
            if (prefix > entries.front().size())
                return {};
            entry.prepend(entries.front().left(prefix));
        }
        entries.push_back(entry);
        start = index::Entries + k;
    }
    return entries;
}

KeyComparison compareKey(const QByteArray &entry, const std::vector<KeyValue> &key)
{
    const KeyComparison unknown{KeyAgreement::Unknown};
    qsizetype at = 0;
    std::optional<int> differs;
    for (size_t i = 0; i < key.size(); ++i) {
        if (at >= entry.size() || uchar(entry[at]) != index::AscendingValue)
            return unknown;
        ++at;
        const KeyValue &v = key[i];
        if (v.type == MDB_TEXT) {
            // Blanks around a number padded to its width, or between words, have no part in it.
            QByteArray text;
            bool unmatched = false;
            for (qsizetype b = 0; b < v.bytes.size(); ++b) {
                const char c = v.bytes[b];
                if (c == ' ')
                    continue;
                if (const std::optional<unsigned char> code = index::textCode(c))
                    text += index::textCharacter(*code);
                else if (singleByteCharacter(uchar(c)))
                    unmatched = true;
                else
                    return unknown; // a double-byte character: a full-width digit may sort as its digit
            }
            int unknownCodes = 0;
            const std::optional<QByteArray> held = indexedText(entry, at, &unknownCodes);
            if (!held)
                return unknown;
            // A single-byte character that is no digit, letter or blank is written either as no
            // code or as one not known here: beside an entry of digits alone it was left out, so
            // the entry must be the row's other characters, or the row's key was changed (a digit
            // with its top bit flipped reads as a kana).
            if (unmatched && (unknownCodes != 0 || !onlyDigits(*held) || *held == text))
                return unknown;
            if (*held != text && !differs)
                differs = int(i);
        } else if (const int bytes = integerBytes(v.type); bytes != 0 && v.bytes.size() == bytes) {
            if (entry.size() - at < bytes)
                return unknown;
            int32_t value = 0;
            for (int b = bytes - 1; b >= 0; --b)
                value = int32_t(uint32_t(value) << 8 | uchar(v.bytes[b]));
            if (bigEndian(entry, at, bytes) != index::integerKey(value, bytes) && !differs)
                differs = int(i);
            at += bytes;
        } else {
            return unknown;
        }
    }
    if (at != entry.size())
        return unknown;
    return differs ? KeyComparison{KeyAgreement::Differs, *differs} : KeyComparison{KeyAgreement::Agrees};
}

std::optional<QStringList> entryKey(const QByteArray &entry, const std::vector<int> &types)
{
    QStringList key;
    qsizetype at = 0;
    for (const int type : types) {
        if (at >= entry.size() || uchar(entry[at]) != index::AscendingValue)
            return std::nullopt;
        ++at;
        if (type == MDB_TEXT) {
            int unknown = 0;
            const std::optional<QByteArray> text = indexedText(entry, at, &unknown);
            if (!text)
                return std::nullopt;
            key << QString::fromLatin1(*text);
        } else if (const int bytes = integerBytes(type); bytes != 0 && entry.size() - at >= bytes) {
            key << QString::number(index::integerOfKey(bigEndian(entry, at, bytes), bytes));
            at += bytes;
        } else {
            return std::nullopt;
        }
    }
    if (at != entry.size())
        return std::nullopt;
    return key;
}

// None where the index cannot be walked whole as the engine keeps it: no index pages (a file
// whose index the engine never wrote), a page of another kind, of another table or not marked as
// its level is, a page met twice, an entry without its row.
std::optional<std::map<uint32_t, QByteArray>> keyIndex(MdbTableDef *table, uint32_t filePages)
{
    MdbHandle *mdb = table->entry->mdb;
    const MdbIndex *primary = nullptr;
    for (unsigned i = 0; table->indices && i < table->indices->len && !primary; ++i) {
        const auto *candidate = static_cast<const MdbIndex *>(g_ptr_array_index(table->indices, i));
        if (candidate->index_type == 1)
            primary = candidate;
    }
    if (!primary || primary->num_keys < 1 || primary->num_keys > MDB_MAX_IDX_COLS)
        return std::nullopt;
    const int pageSize = int(mdb->fmt->pg_size);
    const uint32_t owner = uint32_t(table->entry->table_pg);
    std::vector<unsigned char> page(size_t(pageSize), 0);
    QSet<uint32_t> seen;
    // The page `number` of the index's level `kind`, read into `page`.
    const auto read = [&](uint32_t number, unsigned char kind) {
        if (number == 0 || number >= filePages || seen.contains(number) || mdb_read_alt_pg(mdb, number) != pageSize)
            return false;
        seen.insert(number);
        std::memcpy(page.data(), mdb->alt_pg_buf, size_t(pageSize));
        return page[0] == kind && page[1] == 0x01 && pageInt32(page.data(), index::Owner) == owner &&
               page[index::NodeMark] == (kind == IndexNodePage ? index::NodeMarkOfNode : index::NodeMarkOfLeaf);
    };
    const auto kindOf = [&](uint32_t number) {
        return number != 0 && number < filePages && mdb_read_alt_pg(mdb, number) == pageSize ? mdb->alt_pg_buf[0] : 0;
    };
    // Down the first entry of each level to the first leaf.
    for (uint32_t number = primary->first_pg;;) {
        const unsigned char kind = kindOf(number);
        if (kind != IndexNodePage && kind != IndexLeafPage)
            return std::nullopt;
        if (!read(number, kind))
            return std::nullopt;
        if (kind == IndexLeafPage)
            break;
        const std::vector<QByteArray> entries = indexEntries(page.data(), pageSize);
        if (entries.empty() || entries.front().size() < 1 + index::RowPointerBytes + index::ChildPageBytes)
            return std::nullopt;
        number = bigEndian(entries.front(), entries.front().size() - index::ChildPageBytes, 4);
    }
    std::map<uint32_t, QByteArray> keys;
    for (;;) {
        for (const QByteArray &entry : indexEntries(page.data(), pageSize))
            if (entry.size() < 1 + index::RowPointerBytes ||
                !keys.emplace(bigEndian(entry, entry.size() - index::RowPointerBytes, 4), entry.chopped(index::RowPointerBytes))
                     .second)
                return std::nullopt;
        const uint32_t next = pageInt32(page.data(), index::NextPage);
        if (next == 0)
            return keys;
        if (!read(next, IndexLeafPage))
            return std::nullopt;
    }
}

std::vector<IndexedTable> primaryKeyIndexes(const QString &localPath)
{
    jetLoadReader();
    std::vector<IndexedTable> tables;
    const qint64 size = QFile(localPath).size();
    MdbHandle *mdb = mdb_open(localPath.toLocal8Bit().constData(), MDB_NOFLAGS);
    if (!mdb)
        return tables;
    const uint32_t filePages = uint32_t(size / mdb->fmt->pg_size);
    if (mdb_read_catalog(mdb, MDB_TABLE))
        for (unsigned i = 0; i < mdb->num_catalog; ++i) {
            auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
            if (!mdb_is_user_table(entry))
                continue;
            MdbTableDef *table = mdb_read_table(entry);
            if (!table)
                continue;
            IndexedTable t{QString::fromUtf8(entry->object_name), {}, std::nullopt};
            if (mdb_read_columns(table) && (mdb_read_indices(table), table->indices)) {
                std::vector<int> types;
                for (const int k : primaryKey(table)) {
                    if (k < 0 || unsigned(k) >= table->num_cols) {
                        types.clear();
                        break;
                    }
                    const auto *col = static_cast<const MdbColumn *>(g_ptr_array_index(table->columns, unsigned(k)));
                    t.keyColumns << QString::fromUtf8(col->name);
                    types.push_back(col->col_type);
                }
                if (const auto index = types.empty() ? std::nullopt : keyIndex(table, filePages)) {
                    t.entries.emplace();
                    for (const auto &[place, bytes] : *index) {
                        const std::optional<QStringList> key = entryKey(bytes, types);
                        t.entries->push_back({place >> 8, place & 0xFF, key.value_or(QStringList{})});
                    }
                }
            }
            mdb_free_tabledef(table);
            tables.push_back(t);
        }
    mdb_close(mdb);
    return tables;
}

} // namespace platform::jet
