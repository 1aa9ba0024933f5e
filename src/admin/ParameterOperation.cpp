#include "admin/ParameterOperation.h"

namespace soltena {

QString LabeliniOldPath;
QString LabeliniBakPath;
int32_t ParaProgressCount = 0;
QString LabelOrgLine;
QString LabeliniOldLine;

bool ParameterOperation_Func() { return false; }

} // namespace soltena
