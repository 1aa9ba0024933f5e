#include "output/LabelOutput.h"

namespace soltena {

void LabelOutput_Sub(int16_t, int16_t, int16_t) {}
void NamePlateOutput_Sub(int16_t, int16_t, int16_t) {}
void OutputFontSet_Sub(int16_t, const QString &, double) {}
platform::Canvas *OutputSurface_Get(int16_t) { return nullptr; }
bool StringItemValue_Get(const QString &, int, int, QString &) { return false; }

} // namespace soltena
