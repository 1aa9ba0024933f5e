#pragma once
// Opening a patient by number and showing it: the number rules, the patient lock, the patient
// row, its print format and label sets, the sheet rule of a new patient, the display on the
// windows and the control states that follow the window's mode and the access level.
#include <QString>

#include <cstdint>

#include "datastore/LtblKanja.h"

namespace soltena {

// Results of KanjaRead_Sub.
enum KanjaReadResult : int16_t {
    KanjaRead_Refused = 0, // the number broke a rule, or the lock was refused or failed
    KanjaRead_New = 1,     // the number is not stored yet
    KanjaRead_Stored = 2,  // a stored patient was opened
    KanjaRead_Empty = -1,  // empty number: the display was cleared
    KanjaRead_Stayed = 3,  // nothing opened; the patient on the screen stays open with its work
};

// Opens the patient of `number` (trimmed in the caller's variable), once the work it would drop is
// settled (PendingWork).
int16_t KanjaRead_Sub(QString &number);
// The same for a number taken from a stored patient (a search list): held to the stored width,
// so a patient stored before KanjaNoLen was lowered still opens by its own number.
int16_t KanjaReadStored_Sub(QString &number);
// True with the row in KanjaRecord; false with KanjaRecord cleared and its number set.
bool KanjaRecordRead_Sub(const QString &number);
// The same telling a failed read (KanjaRecord and KanjaNotFound left as they were) from a missing row.
KanjaLookup KanjaRecordLookup_Sub(const QString &number);
// True when both label-set rows of the number exist; existsOnly 0 loads them into LabelRecord.
bool Label01Read_Sub(const QString &number, int16_t existsOnly);
// Shows the update notice in the status bar when another task saved or deleted since this one looked.
void LockStatusShow_Sub();
// Shows KanjaRecord on the main, input and display windows and rebuilds the caption.
void KanjaDisplay_Sub();
// Enables, disables, locks and unlocks the controls for the mode and the access level.
void ControlEnabled_Sub(int16_t kanjaMode);
// The save and delete buttons (and their tool-bar buttons) for the mode and the access level.
void RecordButtons_Sub(int16_t kanjaMode);

} // namespace soltena
