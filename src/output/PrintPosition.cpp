#include "output/PrintPosition.h"

namespace soltena {

PrintPositionStateType PrintPositionState;
QString PrDefault_DeviceName;
int16_t PrDefault_PaperBin = 0;
int16_t PrDefault_PaperSize = 0;

void PrintPosition_Init()
{
    PrintPositionState = PrintPositionStateType{};
    PrDefault_DeviceName.clear();
    PrDefault_PaperBin = 0;
    PrDefault_PaperSize = 0;
}

bool PrinterShared() { return iniPrNP_DeviceName == iniPrDI_DeviceName; }
bool PrinterSelect_Sub(int16_t, int16_t) { return true; }
void DI_StartPositionRead_Sub() {}
void NP_StartPositionRead_Sub() {}
void NextPositionShow_Sub(int16_t) {}
void OutputSuIni_Set() {}
void StartPositionColor_Sub() {}

} // namespace soltena
