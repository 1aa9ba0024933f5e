#include "admin/DataOperation.h"

namespace soltena {

bool DataOperation_Func() { return false; }

} // namespace soltena
