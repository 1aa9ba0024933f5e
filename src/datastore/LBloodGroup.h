#pragma once
// The blood-group master file: the fixed table of eight entries behind the blood-group pick
// list, and the conversion between a display name and the ABO and Rh codes stored per patient.
#include <QString>

#include <array>
#include <cstdint>

namespace soltena {

struct BloodGroupEntry {
    QString BloodGroupName; // display name, at most 5 characters
    QString ABO;            // at most 2 characters
    QString RH;             // 1 character
};

// Entries 1 to 8 (element 0 is not used); every field stored trimmed, blank when the file
// gave no entry.
extern std::array<BloodGroupEntry, 9> BloodGroupTable;
constexpr int BloodGroupTableMax = 8;

// Sets all eight entries blank (done before the file is read).
void LBloodGroup_Init();

// Reads the blood-group file into BloodGroupTable: each data line "name / ABO / Rh" fills the
// next entry; a line without a name is skipped and lines after the eighth entry are ignored.
int16_t LBloodGroup_Read();

// Trims the three texts in place. Direction 0: the first entry with that display name gives
// ABO and Rh; any other direction: the first entry with that ABO and Rh gives the display name.
// Nothing found leaves the trimmed texts. True when an entry was found.
int16_t BloodGroup_Conv(int16_t direction, QString &name, QString &abo, QString &rh);

} // namespace soltena
