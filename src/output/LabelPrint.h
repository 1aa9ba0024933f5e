#pragma once
// Print runs of the open patient's labels and name plates, the placement of one copy at the
// kind's next sheet position, and the end of document of each kind.
#include <QString>

#include <cstdint>

namespace soltena {

// One copy at the kind's next position, drawn on the printer; the position moves on and a
// full sheet is ended. False when the copy or a step of it was given up in its error box: the
// copy then takes no position, and a run stops there.
bool LabelPrintOne_Sub(int16_t setIndex);
bool NamePlatePrintOne_Sub();

// Print runs; fromPreview 1 when started from the kind's preview window.
void PrintLabel_Click_Sub(int16_t fromPreview);
void NP_Print_Click_Sub(int16_t fromPreview);

// End of document of each kind: the sheet is ejected and the next position is the start again.
void PrintLabelEndDoc_Click_Sub();
void NP_PrinterEndDoc_Click_Sub();
// Every entry above is one run: started while another runs (from any window, menu, key or
// preview), it does nothing.

// The program's end: both kinds' sheets ended as 用紙排出 ends them, a run in progress or not (a
// copy halfway is given up); the program goes no further.
void PrintDocuments_EndAtExit();

// The open patient's box shows `shown` as the output date of copies the printer still holds, not
// yet output: a save stores the date stored before in its place, and once that save is done
// (OutputDate_SavedWith) the date is stored when their document is written.
bool OutputDate_Unwritten(const QString &kanjaNo, const QString &shown);
void OutputDate_SavedWith(const QString &kanjaNo, const QString &shown);

} // namespace soltena
