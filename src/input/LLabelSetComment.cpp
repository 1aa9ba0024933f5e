#include "input/LLabelSetComment.h"

namespace soltena {

bool ComXCheck_Sub(int, QString &, int16_t, int16_t, int16_t) { return true; }

bool ShikibetsuCheck_Sub(QString &t, int16_t s, int16_t r, int16_t f) { return ComXCheck_Sub(0, t, s, r, f); }
bool ComACheck_Sub(QString &t, int16_t s, int16_t r, int16_t f) { return ComXCheck_Sub(1, t, s, r, f); }
bool ComBCheck_Sub(QString &t, int16_t s, int16_t r, int16_t f) { return ComXCheck_Sub(2, t, s, r, f); }
bool ComCCheck_Sub(QString &t, int16_t s, int16_t r, int16_t f) { return ComXCheck_Sub(3, t, s, r, f); }
bool ComDCheck_Sub(QString &t, int16_t s, int16_t r, int16_t f) { return ComXCheck_Sub(4, t, s, r, f); }
bool ComECheck_Sub(QString &t, int16_t s, int16_t r, int16_t f) { return ComXCheck_Sub(5, t, s, r, f); }
bool ComFCheck_Sub(QString &t, int16_t s, int16_t r, int16_t f) { return ComXCheck_Sub(6, t, s, r, f); }
bool ComGCheck_Sub(QString &t, int16_t s, int16_t r, int16_t f) { return ComXCheck_Sub(7, t, s, r, f); }
bool ComHCheck_Sub(QString &t, int16_t s, int16_t r, int16_t f) { return ComXCheck_Sub(8, t, s, r, f); }

} // namespace soltena
