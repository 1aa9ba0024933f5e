#pragma once
// The working state of the main program: the open patient as it was read, the flags that keep
// control events quiet while code fills the controls, the read history, the search counts and
// the values start-up takes once. Owned here; MainState_Init puts everything back to the values
// a fresh program starts with.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

#include "datastore/LtblKanja.h"
#include "datastore/LtblLabel01.h"
#include "formats/LtblLabelPrt.h" // KanjaNotFound
#include "output/PrintPosition.h"

namespace soltena {

// State of the main window given to ControlEnabled_Sub: 0 no patient, 1 a new one, 2 a stored one.
enum KanjaModeCode : int16_t {
    KanjaMode_None = 0,
    KanjaMode_New = 1,
    KanjaMode_Stored = 2,
};
// The mode ControlEnabled_Sub applied last.
extern int16_t KanjaMode;

// The open patient and its label sets as read (or as cleared while no patient is open); the
// change test and the save compare the screen with them.
extern KanjaRecordType KanjaRecordSaved;
extern LabelRecordType LabelRecordSaved;
// The open patient's rows as they were read or last saved (LabelMdb_PatientStamp): a save or
// delete goes ahead only while the stored rows are still those.
extern QByteArray KanjaStampSaved;
// True after a save of the open patient failed, until the clerk edits it again: 保存 and 削除 stay
// disabled meanwhile.
extern bool KanjaSaveFailed;

extern int16_t KanjaReadPending; // -1: leaving the number box reads it; 0: an open is under way or moves the focus on

// The program's arguments, without its own name; start-up reads its switches.
extern QStringList CommandLineArguments;

// Folder and drive the program runs in; file dialogs come back to them.
extern QString ProgramFolder;
extern QString ProgramDrive;

// Time of the user's last action; the idle timer measures from it.
extern QDateTime LastActionTime;
// -1 once start-up may open and close the lock file; 0 before.
extern int16_t KanjaRockUseF;

// Lower bound of the dated searches: today less KensakuKikan days, taken at start-up.
extern QDate KensakuLimitDate;
// Tab of the parameter screen to open: "KanjaNo", "KanaName" or "KanjaName".
extern QString LPSet_TabKey;

// Guards (-1 the event acts, 0 it does nothing while code changes the control or steps the history).
extern int16_t ReadHistoryAddF;
extern int16_t KanaNameRedrawF;
extern int16_t KanjaNameRedrawF;

// Lamp of the input window brought to the front at the next tick of the lamp timer.
extern int16_t ColorLampIndex;

// The read history: the last eight patients shown or saved, index 0 the newest.
struct ReadHistoryEntry {
    QString KanjaNo;
    QString KanjaName;
};
constexpr int ReadHistoryMax = 8;
extern std::array<ReadHistoryEntry, ReadHistoryMax> ReadHistory;
extern int16_t ReadHistoryLast; // last used entry, -1 while empty
extern int16_t ReadHistoryPos;  // current (marked) entry, -1 for none

// Lines in the three search lists.
extern int32_t DataSu_All;
extern int32_t DataSu_Kana;
extern int16_t DataSu_Heya;

void MainState_Init();

} // namespace soltena
