#pragma once
// The checks of the open patient's fields: one per field, run when the field is left or picked
// (mode 1) and all together before every save, print, preview and deletion of an individual
// format (mode 0). A refused text shows one information box and stays in its box; the checks
// move no focus.
#include <QString>

#include <cstdint>

namespace soltena {

// The open patient's birth date as "yyyy/mm/dd" ("" for none) and age in whole years (0 for none).
extern QString KanjaBirthDateNorm;
extern int16_t KanjaAge;

// The birth date as its box shows it: its form by KanjaBirthDateType, or the error text when it
// cannot be written.
QString KanjaBirthDate_Shown(const QString &norm);

// Puts the birth date and the age back to their start values.
void InputCheck_Init();

// Each check trims the text in place; the kana-name check also leaves the normalised text there.
bool KanaNameCheck_Sub(QString &text, int16_t mode);
bool KanjaNameCheck_Sub(QString &text, int16_t mode);
bool KanjaSexCheck_Sub(QString &text, int16_t mode);
bool KanjaBirthDateCheck_Sub(QString &text, int16_t mode);
bool BloodGroupCheck_Sub(QString &text, int16_t mode);
bool KaCheck_Sub(QString &text, int16_t mode);
bool BumonCheck_Sub(QString &text, int16_t mode);
bool HeyaCheck_Sub(QString &text, int16_t mode);
bool BedNoCheck_Sub(QString &text, int16_t mode);
bool LastModifiedDateCheck_Sub(QString &text, int16_t mode);
bool LabelLastOutputDateCheck_Sub(QString &text, int16_t mode);

// Every check on its box: the patient fields up to the first failure, then in any case the
// name-plate count, the displayed label sets and the label date. False when any failed.
bool InputCheckAll_Sub();

} // namespace soltena
