#pragma once
// The work not saved yet, of every kind the main program knows: edits of the open patient, changes
// of its own format, of the common format and of the parameters. Each kind keeps its own record,
// set by what changes it and cleared only by its save or the clerk's No. Whatever would drop some
// of it (an end, another patient, another file, another format choice) asks here first.
#include <cstdint>

#include <QString>

namespace soltena {

// What is about to happen to the work in use; each kind of work is dropped by some of them.
enum class WorkLeave : uint16_t {
    OpenCommon = 1,        // another patient opens on the common format
    OpenIndividual = 2,    // another patient opens on its own format
    End = 4,               // the program ends
    ParameterFile = 8,     // another parameter file is read
    FormatFile = 16,       // another common format file is read onto the format in use
    CommonChosen = 32,     // the display window turns from the patient's own format to the common one
    IndividualChosen = 64, // the display window turns from the common format to the patient's own
    Close = 128,           // the open patient closes and no other format is loaded (an empty number)
    Configuration = 256    // another parameter file moves the database, the claims or the common format
};

// The records of the two format kinds: changes not saved. Only the kind whose format is loaded
// can have any: whatever loads another format settles the one in use first.
extern bool CommonFormatChanged;
extern bool IndividualFormatChanged;

// The loaded format was changed (a designer OK that left change records, a format file read onto
// the patient's own format): the kind it is marks its record.
void FormatChange_Record();
// The loaded format is the open patient's own, so its changes are that patient's. With no patient
// open it never is, whatever choice the display window shows for the next new patient.
bool IndividualFormatInUse();
// A re-label of the loaded format hands its changes over to the kind it becomes: to the patient's
// own format ("共通 ⇒ 個別"), or to the common format, which then has no file of its own and so is
// changed whatever its records say ("共通 ← 個別").
void FormatChange_Relabel(bool toIndividual);
// The opened patient's own format is as it was read: another patient's changes were settled.
void IndividualFormatOpened();
// The common format has work to save: its record, or, while it is chosen, the marks of a file read
// in another version or a format taken over from a patient's own. The save entries follow it.
bool CommonFormatWork_Exists();
// A change refused after its questions takes back the format work the clerk's No let go there:
// nothing took its place. What a Yes saved stays saved.
void PendingWork_TakeBack();
// Empties both format records, as at program start.
void FormatWork_Init();

// What opening the patient of a number (as the box shows it; empty closes the patient) leaves:
// the format that patient opens on, stored or, for a number not stored yet, the parameter's.
WorkLeave PendingWork_OpenLeave(const QString &number);

// Whether leaving so would drop work not saved.
bool PendingWork_Exists(WorkLeave leave);
// Asks about each kind of work leaving so would drop, in turn: Yes saves it, No lets it go, Cancel
// stays. False after Cancel or a save that did not go through (a check refused it): the caller
// then changes nothing, and what a No before it let go is pending again. A patient and its own
// format are saved together, so one answer covers both.
bool PendingWork_Settle(WorkLeave leave);

// An exit the clerk asked for and settled: the shut-down does not ask again what was answered.
extern bool EndWorkSettled;
// A change of the loaded format that failed halfway (the designer's fatal end): the format is no
// longer one to store, and the shut-down does not offer it.
extern bool LoadedFormatUnsure;
// The shut-down's own questions, Yes and No only, as nothing can stay it: every kind of work the
// end drops, in the exit's order, unless the exit has settled them already, the end comes from a
// signal (nobody is asked), or the work cannot be stored whole.
void PendingWork_ShutDownAsk();

} // namespace soltena
