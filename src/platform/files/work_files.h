#pragma once
// Work files left behind: the temporary files (temporaryNameBeside) and database builds a process
// of this computer made and did not live to remove.
#include <QString>

namespace platform {

// Whether a work file whose name says `computer` and process `pid` made it was left by a process of
// this computer that is gone. One that runs (or may: another user's) may still be writing it.
bool leftByGoneProcess(const QString &computer, qint64 pid);

// Removes what programs of this computer killed while they wrote left in the program folder and in
// its "output" folder: formats, parameters, database copies and printed documents, which may hold
// patients and are of no use to anyone. Every program of the folder runs it as it starts (it is
// part of entering the program folder). Files of another computer, of a process that runs, links
// and every name not of the temporary form stay.
void removeStaleWorkFiles();

} // namespace platform
