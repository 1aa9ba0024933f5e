#pragma once
// Label-set editing: which of the eight sets is current on the input window's label page and
// which four the display window shows, the count and output flag of a set, the bulk count and
// output flag of the four displayed sets, the name-plate count, and the sets-5-to-8 notice.
#include <QString>

#include <cstdint>

namespace soltena {

// The current set (0 to 7), the set in the first display row (0 to 4, the display window's
// scroll value) and the display row of the current set (0 to 3). They have one owner, the routines
// below, which keep them consistent: the current set always stands in a shown row, and the scroll
// bar shows the first set shown. Read them here; change them only through those routines.
extern const int16_t &CurrentSetIndex;
extern const int16_t &DisplaySetTop;
extern const int16_t &DisplaySetRow;

// Set 1 current with sets 1 to 4 shown (a patient opened, saved, deleted or cleared).
void LabelSetRows_Reset();
// The display shows the sets from `top` on (the scroll bar moved): the current set keeps its row.
void LabelSetRows_Scroll(int16_t top);
// Set `index` made current on the page shown from `top` (the switch between sets 1-4 and 5-8).
void LabelSetRows_Place(int16_t index, int16_t top);

// Event guards of the input and display windows: false while code writes the control, so that
// the handler does not act on a value the code wrote.
extern bool SetNoScrollEventsOn;     // frmLabelDisplay.vscSetNo change
extern bool OutputSuInEventsOn;      // txtOutputSuIn change
extern bool OutputSuHalfInEventsOn;  // txtOutputSuHalfIn change
extern bool OutputUmuInEventsOn;     // chkOutputUmuIn click
extern bool OutputUmuHalfInEventsOn; // chkOutputUmuHalfIn click
extern bool DisplayUmuEventsOn;      // frmLabelDisplay.chkOutputUmu click
extern bool ShikibetsuInEventsOn;    // cboShikibetsuIn change
extern bool ComInEventsOn;           // cboComAIn to cboComHIn change

// Holds a flag at a value for a while; the destructor puts back what it was.
class FlagHeld {
public:
    FlagHeld(bool &flag, bool value) : flag_(flag), was_(flag) { flag = value; }
    ~FlagHeld() { flag_ = was_; }
    FlagHeld(const FlagHeld &) = delete;
    FlagHeld &operator=(const FlagHeld &) = delete;

private:
    bool &flag_;
    bool was_;
};

// Holds a guard off while code writes the control it guards.
class GuardOff : public FlagHeld {
public:
    explicit GuardOff(bool &guard) : FlagHeld(guard, false) {}
};

// Raises a flag for a while.
class GuardOn : public FlagHeld {
public:
    explicit GuardOn(bool &flag) : FlagHeld(flag, true) {}
};

// Redraws the current view of the kind in use after an edit: the name plate for "1", the label
// for "2" even when its set did not change.
void CurrentView_Redraw();

// Puts the edit state back to set 1 and every guard off, as before the main window's start-up.
void LabelSet_Init();
// Turns every guard of the input and display windows on (end of the main window's start-up).
// The label-date window's switch is separate (LDateOptEventsOn).
void InputEventsOn_Set();

// Makes a set current ("1" to "8") and redraws. Mode 1 from the handlers, 2 from the patient
// read (no redraw of the current view). Direction 0 back, 1 forward, 2 display already placed,
// 3 chosen directly.
bool SetNoChange_Sub(QString text, int16_t mode, int16_t direction);
// Fills the four display rows from DisplaySetTop, then the label page from the current set.
void SetDisplay_Sub();
// Copies the current set into the label page and highlights its display row.
void SetToInput_Sub();
// Checks and stores the count of a set (mode 1 from the count box, 0 from the all-sets check).
bool OutputSuCheck_Sub(QString text, int16_t setIndex, int16_t row, int16_t mode);
// Checks and applies the bulk count to the four displayed sets.
bool OutputSuHalfCheck_Sub(QString text, int16_t setIndex, int16_t row, int16_t mode);
// Checks the name-plate count (mode 1 from the name-plate page, 0 from the check of all fields).
bool NP_OutputSuCheck_Sub(QString text, int16_t mode);
// Checks the identification, the comments and the count of the four displayed sets.
bool ComCheckAll_Sub();
// The same for the texts of the four sets that are not displayed, so that no set is saved or
// printed with a forbidden character or a text too long for its column.
bool ComCheckHidden_Sub();

} // namespace soltena
