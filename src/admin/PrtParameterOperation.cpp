#include "admin/PrtParameterOperation.h"

#include "formats/LSubPrt.h"

namespace soltena {

QString LabelPrtiniOldPath;
QString LabelPrtiniOrgLine;
QString LabelPrtiniOldLine;

QString LabelPrtiniVersion() { return LabelPrtRecVersion.P(0); }

bool PrtParameterOperation_Func() { return false; }

} // namespace soltena
