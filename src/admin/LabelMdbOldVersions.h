#pragma once
// Databases written by older versions, opened during a version-up of the data in workspaces of
// their own beside the shared database: one open routine per old table layout (1.0.0, 2.0.0 to
// 2.1.2, 2.1.3, 2.1.4), each with its workspace, database, open flag and file number.
#include <QString>

#include <cstdint>
#include <functional>

#include "platform/db/dao.h"

namespace soltena {

extern platform::Workspace LabelMdbWorkspace_1_0_0;
extern platform::Workspace LabelMdbWorkspace_2_0_0;
extern platform::Workspace LabelMdbWorkspace_2_1_3;
extern platform::Workspace LabelMdbWorkspace_2_1_4;
extern platform::Database LabelMdbDatabase_1_0_0;
extern platform::Database LabelMdbDatabase_2_0_0;
extern platform::Database LabelMdbDatabase_2_1_3;
extern platform::Database LabelMdbDatabase_2_1_4;
extern int16_t LabelMdbOpenF_1_0_0;
extern int16_t LabelMdbOpenF_2_0_0;
extern int16_t LabelMdbOpenF_2_1_3;
extern int16_t LabelMdbOpenF_2_1_4;

// File numbers of the old databases in the error boxes; the label table of data 2.1.0 to 2.1.2
// reports its own number although it reads the 2.0.0 database.
constexpr int32_t FileNoLabelMdb_1_0_0 = 3001;
constexpr int32_t FileNoLabelMdb_2_0_0 = 4001;
constexpr int32_t FileNoLabelMdb_2_1_0 = 5001;
constexpr int32_t FileNoLabelMdb_2_1_3 = 6001;
constexpr int32_t FileNoLabelMdb_2_1_4 = 7001;
// Table numbers of an old database: its file number times 100 plus 2 (tblKanja), 3 (the label
// table) or 11 (tblLabelPrt).
constexpr int32_t OldTableNo(int32_t fileNo, int32_t table) { return fileNo * 100 + table; }

// Forgets every old database and workspace.
void LabelMdbOldVersions_Init();

// Opens the database at `location` into `database` with `open`, under the error box of `fileNo`.
// Retry cannot help a file of a format this system does not read, nor (with `otherSystems`) a
// database of another system, which lacks the version and patient tables: the reason, which says
// so and that the file was left unchanged, is shown with OK alone. False when not opened.
int16_t OwnDatabase_Open(int32_t fileNo, const QString &location, platform::Database &database, bool otherSystems,
                         const std::function<platform::Database(const QString &)> &open);

// A file of the earlier engine with the version and patient tables whose catalog lacks another
// table of its version's layout (that of SystemRecord.DataVersion), or a table a column, has a
// name damaged where nothing in the file can show it: raised as damaged (3049), naming the file
// and the table; the database is closed. Files of this system's engine, and those of another
// system, are left to the caller.
void OldLayout_Check(platform::Database &db, const QString &location);

// The rows of the old table `table` hold only what the system's tables can: no empty text where
// the column refuses one, label rows 1 and 2, and format rows of set 0, each of an item of the
// format whose every field converts into it. Rows the original programs wrote always do; a row
// that does not is damaged where the file's own layout cannot show it (a boundary between two
// texts moved): raised as damaged (3049), naming the file, the table and the row, before any row
// is carried.
void OldRows_Check(platform::Database &db, const QString &location, const QString &table);

// -1 creates the routine's workspace and appends it to the engine's workspaces; 0 waits until
// `path` exists (10 look-ups); 1 opens LabelDBOldPath (the name under which the data operation
// moved the old file aside) in the workspace; 6 closes the database
// when it is open. Other codes do nothing. True unless operation 0 found nothing or a step
// failed: an engine error shows the Retry/Cancel box, and a file in the earlier engine's format,
// which this system cannot read, is reported in an error box with OK alone.
int16_t LabelMdb_1_0_0_Open(int16_t FileOpeCode, const QString &path);
int16_t LabelMdb_2_0_0_Open(int16_t FileOpeCode, const QString &path);
int16_t LabelMdb_2_1_3_Open(int16_t FileOpeCode, const QString &path);
int16_t LabelMdb_2_1_4_Open(int16_t FileOpeCode, const QString &path);

} // namespace soltena
