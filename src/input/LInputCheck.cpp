#include "input/LInputCheck.h"

namespace soltena {

QString KanjaBirthDateNorm;
int16_t KanjaAge = 0;

void InputCheck_Init()
{
    KanjaBirthDateNorm.clear();
    KanjaAge = 0;
}

bool KanaNameCheck_Sub(QString &, int16_t) { return true; }
bool KanjaNameCheck_Sub(QString &, int16_t) { return true; }
bool KanjaSexCheck_Sub(QString &, int16_t) { return true; }
bool KanjaBirthDateCheck_Sub(QString &, int16_t) { return true; }
bool BloodGroupCheck_Sub(QString &, int16_t) { return true; }
bool KaCheck_Sub(QString &, int16_t) { return true; }
bool BumonCheck_Sub(QString &, int16_t) { return true; }
bool HeyaCheck_Sub(QString &, int16_t) { return true; }
bool BedNoCheck_Sub(QString &, int16_t) { return true; }
bool LastModifiedDateCheck_Sub(QString &, int16_t) { return true; }
bool LabelLastOutputDateCheck_Sub(QString &, int16_t) { return true; }
bool InputCheckAll_Sub() { return true; }

} // namespace soltena
