#pragma once
// The label-set table tblLabel01: the eight label sets of a patient stored as two rows of four
// sets each (LabelRecSeq 1: sets 1 to 4, LabelRecSeq 2: sets 5 to 8), comments A to D and E to
// H joined with "^".
#include <QString>

#include <array>
#include <cstdint>

#include "platform/db/dao.h"

namespace soltena {

// One label set.
struct LabelSetType {
    QString Shikibetsu; // identification comment
    QString ComA, ComB, ComC, ComD, ComE, ComF, ComG, ComH;
    int16_t GazouUmu = 0;  // 1: the label shows its picture
    int16_t OutputSu = 0;  // labels to print
    int16_t OutputUmu = 0; // 1: due for output
};
// Comments A to H of a set, in order.
inline constexpr std::array<QString LabelSetType::*, 8> LabelSetComments = {
    &LabelSetType::ComA, &LabelSetType::ComB, &LabelSetType::ComC, &LabelSetType::ComD,
    &LabelSetType::ComE, &LabelSetType::ComF, &LabelSetType::ComG, &LabelSetType::ComH};

// The label sets of the open patient.
struct LabelRecordType {
    QString KanjaNo;
    int16_t LabelSetSu = 0; // sets in use, as the save counted them
    std::array<LabelSetType, 8> Sets;
};

// Widths of the fixed texts of a row, in characters (and the columns' widths in bytes).
constexpr int LSShikibetsuWidth = 40;
constexpr int LSMergeCommentWidth = 164;

// One group of a row: set i + 1 in row 1, set i + 5 in row 2. The texts are fixed: padded with
// blanks or cut to their width.
struct Label01Group {
    QString LSShikibetsu;
    QString LSMergeCommentA; // ComA^ComB^ComC^ComD^
    QString LSMergeCommentB; // ComE^ComF^ComG^ComH^
    int16_t LSGazouUmu = 0;
    int16_t LSOutputSu = 0;
    int16_t LSOutputUmu = 0;
};
struct Label01RowType {
    QString KanjaNo;
    int16_t LabelRecSeq = 0;
    int16_t LabelSetSu = 0;
    std::array<Label01Group, 4> Groups;
};

extern LabelRecordType LabelRecord;
extern Label01RowType Label01Row;
// Record count of the last list (kind 2), right after it was opened.
extern int32_t Label01SelectCount;
// The routine's current recordset: the result of its last select, which carries a list walk.
extern platform::Recordset LtblLabel01Recordset;

// Empty buffers (counts 0, not yet the initial count), no recordset, count 0.
void LtblLabel01_Init();

// DbAccessCode 0: True when tblLabel01 exists (False for a closed database, without a box).
// 11 kind 1: row LabelRecSeq of the patient KanjaNo: True and loaded (ExistCheckOnly 0) or just
// found (ExistCheckOnly non-zero); False when missing: with ExistCheckOnly 0 a missing row 1
// clears all eight sets, a missing row 2 sets 5 to 8. 11 kind 2: list of the rows whose number
// begins with KanjaNo (all rows for an empty one), in number and row order; NextFlag non-zero
// loads the next row. 13 inserts and 14 updates Label01Row; 15 deletes both rows of KanjaNo.
// KanjaNo is trimmed in place. Results as every table routine; a row that fails with a
// statement error is reported, skipped and answered False.
int16_t LtblLabel01_Access(int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo, int16_t LabelRecSeq,
                           int16_t NextFlag, int16_t ExistCheckOnly);
// 0 clears Label01Row and the half of LabelRecord of LabelRecSeq (1: sets 1 to 4, else 5 to 8);
// 1 loads the current row into Label01Row and that half (LabelRecSeq 0: the row's own half);
// 2 stores the half of LabelRecSeq into Label01Row.
void LtblLabel01_Record(int16_t RecordOpeCode, int16_t LabelRecSeq);

// A set as a read of its row gives it back once written (texts cut to their columns, the comments
// joined and split again), and whether two sets so written are the same: what a save would change.
LabelSetType LabelSet_AsStored(const LabelSetType &set);
bool LabelSet_SameStored(const LabelSetType &a, const LabelSetType &b);

enum class RowFound; // LabelMdb.h

// A label table of the two-row layout as an access routine works on it: the current tblLabel01
// of the shared database, or that of an older version in a database of its own, with its own
// buffers. In an older table a number is looked for exactly as given.
struct Label01Table {
    platform::Database *database;
    int32_t fileNo;
    int32_t tableNo;
    QString table;
    Label01RowType *row;
    LabelRecordType *record;
    platform::Recordset *recordset;
    int32_t *listCount; // record count of the last list, right after it was opened
    bool olderVersion = false;
    RowFound *found = nullptr; // set by a one-row select: found, missing, or the read given up or skipped
};
// LtblLabel01_Access and LtblLabel01_Record on any table of this layout.
int16_t Label01Table_Access(const Label01Table &t, int16_t DbAccessCode, int16_t SelectKind, QString &KanjaNo,
                            int16_t LabelRecSeq, int16_t NextFlag, int16_t ExistCheckOnly);
void Label01Table_Record(const Label01Table &t, int16_t RecordOpeCode, int16_t LabelRecSeq);

} // namespace soltena
