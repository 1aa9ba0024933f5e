#pragma once
// Damaged copies of a database file of the earlier engine (Jet 3.x, 2 KB pages), made from a seed,
// of the kinds a disk, a copy or a crash leaves: pages zeroed or written over by another page,
// bits flipped in the parts of the file that say where and what things are, and files cut short.
// Values inside rows are left alone, but for the keys: a change there that leaves the row well formed
// cannot be seen in such a file, which holds no checksums; a key is seen by what the input window
// takes.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace testing_support {

enum class JetDamage {
    ZeroedPage,            // any page after the header, all zero
    PageOverSameTable,     // a data page written over another data page of its table
    PageOverOtherTable,    // a data page written over a data page of another table
    PageHeaderBit,         // a bit of a data page's header (type, free space, owner, row count)
    RowOffsetBit,          // a bit of a data page's row offsets and their flags
    RowHeaderBit,          // a bit of a row's own layout: column count, variable-column offsets, jumps, count
                           // (its fixed-length area and null mask hold values, left alone as values are)
    DefinitionBit,         // a bit of a table definition, the catalog's included
    CutAtPage,             // the file cut at a page boundary
    CutInPage,             // the file cut inside a page
    KeyCharacter,          // a character of a patient's number in a row (not its first, a zero) made a mark,
                           // a letter, a kana or a control character: the row stays well formed
};

// Every kind, in the order above, and its name for the test's report.
const std::vector<JetDamage> &jetDamageKinds();
const char *jetDamageName(JetDamage kind);

struct DamagedCopy {
    JetDamage kind;
    QString where; // what was changed, for the report (page, row, byte, bit)
    QByteArray bytes;
    // Where a refusal must name what was damaged: any one of these texts (the value as damaged, the
    // page it stands on); empty where the kind cannot tell.
    QStringList named;
};

// `perKind` copies of each kind, drawn from `seed`; a kind the file offers no place for (a table
// of one page has no page of its own to be copied over) gives none.
std::vector<DamagedCopy> jet3DamagedCopies(const QByteArray &file, uint32_t seed, int perKind);
// A byte that lays out rows: of a data page (its row count and row offsets), or of a row stored on
// it (its column count, fixed-length area, variable-column offsets, jump table and count, null mask).
enum class JetLayoutPart : uint8_t { PageRows, ColumnCount, FixedArea, VariableOffsets, JumpTable, VariableCount, NullMask };
struct JetLayoutByte {
    qsizetype at;
    JetLayoutPart part;
    int row;      // the row of its page it lays out, from 1; 0 for the page's row count
    QString what; // page, row and part, for the report
};
// Every such byte of the live rows of the table whose definition stands on page `table`, or of
// every table when `table` is 0, in file order.
std::vector<JetLayoutByte> jet3RowLayoutBytes(const QByteArray &file, uint32_t table = 0);

} // namespace testing_support
