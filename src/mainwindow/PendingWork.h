#pragma once
// The work not saved yet, of every kind the main program knows: edits of the open patient, changes
// of its own format, of the common format and of the parameters. Whatever would drop some of it
// (an end, another patient, another file, another format choice) asks here first.
#include <cstdint>

namespace soltena {

// What is about to happen to the work in use; each kind of work is dropped by some of them.
enum class WorkLeave : uint8_t {
    OpenCommon = 1,       // another patient opens on the common format
    OpenIndividual = 2,   // another patient opens on its own format
    End = 4,              // the program ends
    ParameterFile = 8,    // another parameter file is read
    FormatFile = 16,      // another common format file is read onto the format in use
    CommonChosen = 32,    // the display window turns from the patient's own format to the common one
    IndividualChosen = 64 // the display window turns from the common format to the patient's own
};

// Whether leaving so would drop work not saved.
bool PendingWork_Exists(WorkLeave leave);
// Asks about each kind of work leaving so would drop, in turn: Yes saves it, No lets it go, Cancel
// stays. False after Cancel or a save that did not go through (a check refused it): the caller
// then changes nothing. A patient and its own format are saved together, so one answer covers both.
bool PendingWork_Settle(WorkLeave leave);

// An exit the clerk asked for and settled: the shut-down does not ask again what was answered.
extern bool EndWorkSettled;
// The shut-down's own questions, Yes and No only, as nothing can stay it: a changed common format
// with a file of its own and changed parameters, unless the exit has settled them already.
void PendingWork_ShutDownAsk();

} // namespace soltena
