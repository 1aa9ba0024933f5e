#pragma once
// The key index of a table of the earlier engine's file, as the engine keeps it beside the rows
// (dao_jet_layout.h): its pages' entries, and a row's key held against its entry.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::jet {

// The entries of an index page of `size` bytes, each whole (its shared prefix put back); none
// where the bitmap or the prefix lays out no entry the page can hold.
std::vector<QByteArray> indexEntries(const unsigned char *page, int size);

// One column of a row's key: its type (libmdb's code) and its bytes as the row holds them.
struct KeyValue {
    int type;
    QByteArray bytes;
};

// A row's key held against the key its index entry holds (the entry without its row's page and
// row). Unknown where the key holds a character whose code in the index is not known here (only
// digits, letters and blanks are) unless it is a character of one byte beside an entry of digits
// that the row's other characters do not make, or the entry does not begin as a key of those
// columns does.
enum class KeyAgreement { Agrees, Differs, Unknown };
struct KeyComparison {
    KeyAgreement agreement;
    int column = -1; // the first column that differs
};
KeyComparison compareKey(const QByteArray &entryKey, const std::vector<KeyValue> &key);

// The key an entry holds, a text a column: a text's digits and capitals (a code not known here as
// "?", blanks left out), an integer in decimal; none where the entry is no key of these columns.
std::optional<QStringList> entryKey(const QByteArray &entryKey, const std::vector<int> &types);

// What the reader makes of the primary-key index of each user table of a sound file (read in this
// process: for looking at a file, not for reading one that may be damaged): the key's columns,
// and each entry's key and row, leaf by leaf in order; no entries where the index cannot be walked
// whole or a table has no primary key.
struct IndexedRow {
    uint32_t page;
    uint32_t row;
    QStringList key;
};
struct IndexedTable {
    QString name;
    QStringList keyColumns;
    std::optional<std::vector<IndexedRow>> entries;
};
std::vector<IndexedTable> primaryKeyIndexes(const QString &localPath);

} // namespace platform::jet
