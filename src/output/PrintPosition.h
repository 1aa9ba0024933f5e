#pragma once
// Printer choice per paper kind, the sheet position of each kind, the start positions taken
// from the start-position window, the next position shown on the main window, the warning
// colours of a start other than row 1, column 1, and the default output counts.
#include <QString>

#include <cstdint>

#include "common/LabeliniKeys.h"
#include "platform/print/printers.h"

namespace soltena {

struct LclsLabelPrtini_Paper;

// Positions are 0-based; DI labels, NP name plates, Shared the one sheet of a shared printer.
struct PrintPositionStateType {
    int16_t DI_NextRow = 0, DI_NextCol = 0;
    int16_t NP_NextRow = 0, NP_NextCol = 0;
    int16_t Shared_NextRow = 0, Shared_NextCol = 0;
    int32_t DI_OriginX = 0, DI_OriginY = 0; // twips: top-left corner of the position being printed
    int32_t NP_OriginX = 0, NP_OriginY = 0;
    int16_t DI_SheetFull = 0, NP_SheetFull = 0;                  // the sheet must be ended
    int16_t DI_SheetUsed = 0, NP_SheetUsed = 0, Shared_SheetUsed = 0; // printed since the start
    int16_t DI_BlankStart = 0, NP_BlankStart = 0, Shared_BlankStart = 0; // blank-start counters
};
extern PrintPositionStateType PrintPositionState;

// How a full sheet is ended (0 new page, 1 end of document): the working values that the
// parameter reader sets and the start-position window's options change.
inline int16_t &DI_NewPageMode = PSDI_NewPage_Current;
inline int16_t &NP_NewPageMode = PSNP_NewPage_Current;

// The printer current when the program started, with its bin and size.
extern QString PrDefault_DeviceName;
extern int16_t PrDefault_PaperBin;
extern int16_t PrDefault_PaperSize;

// Every field 0, no start-up printer: as the program starts.
void PrintPosition_Init();

// Whether both kinds print on one printer (equal device-name parameters, two empty ones too).
bool PrinterShared();

// Makes the kind's printer current (kind non-zero label, 0 name plate); show 1 writes the
// outcome into the start-position window. True when the kind's printer is current.
bool PrinterSelect_Sub(int16_t kind, int16_t show);
// The printer the kind prints on: its device-name parameter, or the start-up printer without one.
QString KindPrinter_Name(int16_t kind);
// The sheet a copy of the kind ("1" name plate, "2" label) is placed on by its paper, as the
// printer keeps it with the page: the kind, then every field of the paper that places a copy or
// sizes the labels (corner, label size, gaps, labels across and down, whether the rows end the sheet).
platform::SheetLayout SheetOfPaper(const QString &paperKubun, const LclsLabelPrtini_Paper &paper);
// The kind whose sheet is in progress on the kind's printer, when that sheet is laid out otherwise
// than the kind's own (a copy placed there would lie across it); "" when there is none such.
QString SheetInTheWay(const QString &paperKubun);
// The kind's next position := its start texts - 1.
void DI_StartPositionRead_Sub();
void NP_StartPositionRead_Sub();
// "次位置( row, column)" on the main window; kind 1 name plate, any other label.
void NextPositionShow_Sub(int16_t kind);
// The initial counts in use from the working values, -1 meaning the paper's labels across.
void OutputSuIni_Set();
// Warning colours of the start positions on the input, display and main windows.
void StartPositionColor_Sub();

} // namespace soltena
