#pragma once
// The conversion walks of a version-up of the data: every patient of the old database, in number
// order, is written into the new tables with its label sets and, from 2.1.3 data on, its
// individual format. One walk and one per-patient routine per family of old versions; the walks
// move the data progress bar.
#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>

namespace soltena {

// What a walk hands each patient: how the new database takes the rows, and the old numbers as
// the old tables hold them (the patients', and those under which label and format rows stand).
struct OldNumbers {
    QSet<QString> held;
    QHash<QString, int> rows; // how many rows stand under each number held
    bool known = true; // false: the table could not be read for its numbers
};
struct ConvPass {
    // The new database is built under a temporary name and removed whole when the version-up
    // fails: a patient needs no transaction of its own.
    bool builtWhole = false;
    // The rows go to the new database in bulk (see Database::BeginBulk): a patient just written
    // there has no format rows to replace.
    bool bulk = false;
    OldNumbers patients;
    OldNumbers labelNumbers;
    OldNumbers formatNumbers;
    // How many old patients each other form of a number (trimmed, or at the stored width) fits.
    QHash<QString, int> formPatients;
};

// The walks: True when every patient was written, False when one could not be (the walk then
// ends after that patient, or after the second when the first failed).
int16_t ConvData100_Func(bool builtWhole); // 1.0.0
int16_t ConvData200_Func(bool builtWhole); // 2.0.0 to 2.0.3
int16_t ConvData210_Func(bool builtWhole); // 2.1.0 to 2.1.2
int16_t ConvData213_Func(bool builtWhole); // 2.1.3
int16_t ConvData214_Func(bool builtWhole); // 2.1.4

// One patient, the one in the old patient buffer of the version: its tblKanja row, its label
// rows when it has any and its individual format when it has one, written in one transaction.
// True when all of it was written; a patient whose old rows cannot be told to be its own is
// reported and not written.
int16_t ConvKanjaLabel100_Func(const ConvPass &pass);
int16_t ConvKanjaLabel200_Func(const ConvPass &pass);
int16_t ConvKanjaLabel210_Func(const ConvPass &pass);
int16_t ConvKanjaLabel213_Func(const ConvPass &pass);
int16_t ConvKanjaLabel214_Func(const ConvPass &pass);

} // namespace soltena
