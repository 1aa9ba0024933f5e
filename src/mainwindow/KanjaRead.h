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
    KanjaRead_Refused = 0, // nothing opened (a rule, a claim, a failed read, or the clerk stayed with
                           // the work on the screen): the patient on the screen stays open as it was
    KanjaRead_New = 1,     // the number is not stored yet
    KanjaRead_Stored = 2,  // a stored patient was opened
    KanjaRead_Empty = -1,  // empty number: the display was cleared and no patient is open
};

// Where a request to open a patient comes from. The open is the same for all; what follows it
// (where the focus goes, the history mark) is the route's.
enum class OpenRoute : uint8_t {
    NumberBoxEnter, // Enter or Down in the number box: on to the kana name
    NumberBoxUp,    // Up in the number box: the focus stays
    NumberBoxLeft,  // the number box left with another number in it: the focus goes where it was sent
    OpenButton,     // the toolbar's 開く
    SearchList,     // 選択 in a search window: a number as stored
    HistoryMenu,    // an entry of the read history in the file menu
    HistoryStep,    // the toolbar's ← and →: the history keeps its order
};

// Every route there is.
inline constexpr OpenRoute OpenRoutes[] = {OpenRoute::NumberBoxEnter, OpenRoute::NumberBoxUp, OpenRoute::NumberBoxLeft,
                                           OpenRoute::OpenButton,     OpenRoute::SearchList,  OpenRoute::HistoryMenu,
                                           OpenRoute::HistoryStep};

struct OpenRequest {
    QString number;
    OpenRoute route;
};

// Opens the patient of the request, once the work it would drop is settled (PendingWork), and
// leaves the windows, the focus and the history mark as its result asks. Every route opens
// through here.
int16_t PatientOpen_Sub(const OpenRequest &request);
// The windows show no patient, asking nothing: the caller settled its work (another
// configuration, whose database the patient is not of).
void PatientDisplay_Clear();
// The open patient's number back in the number box, as the display shows it; empty with none open.
void OpenNumberShow_Sub();
// The open itself, by a typed number (trimmed in the caller's variable); the windows' state after
// it is the caller's. PatientOpen_Sub is the way for a route.
int16_t KanjaRead_Sub(QString &number);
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
