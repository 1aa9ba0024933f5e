#pragma once
// Saving and deleting the open patient: the change test, the writer of the patient row, the
// label-set rows and the individual format in one transaction, and the deletes.
#include <cstdint>
#include <vector>

#include "output/OutputSources.h"

namespace soltena {

// Set by the display window's deletion of the individual format around the save it starts: that
// save deletes the patient's individual-format rows in its own transaction.
extern bool IndividualFormatDeleteWithSave;

// True when the screen differs from the patient as it was read.
bool KanjaChangeCheck_Sub();
// Writes the patient on the screen; true when every part was stored.
bool KanjaWrite_Sub();
// The clerk's save of the open patient: its checks, its time stamp, the write and the history.
// False when a check refused it or nothing was stored (a box has said why); the patient stays open
// with what was typed. Saved, the patient stays open as a stored one unless `closing` (保存, which
// then clears the screen).
bool KanjaSave_Sub(bool closing);
// Stores the output dates of a written document's patients in one transaction, each number held as
// a save holds it; a patient deleted meanwhile is passed over. The open patient's box and saved
// values follow what was stored. False when nothing was stored (the error box has said why).
bool KanjaOutputDates_Store(const std::vector<OutputDateStamp> &stamps);
// Deletes the patient row; the delete's result. The caller stamps the lock file's header once
// the delete is kept.
int16_t KanjaDelete_Sub();
// Deletes every label-set row of the open patient; the delete's result.
int16_t Label01Delete_Sub();

} // namespace soltena
