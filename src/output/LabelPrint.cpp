#include "output/LabelPrint.h"

namespace soltena {

void LabelPrintOne_Sub(int16_t) {}
void NamePlatePrintOne_Sub() {}
void PrintLabel_Click_Sub(int16_t) {}
void NP_Print_Click_Sub(int16_t) {}
void PrintLabelEndDoc_Click_Sub() {}
void NP_PrinterEndDoc_Click_Sub() {}

} // namespace soltena
