#include "output/OutputSources.h"

namespace soltena {

OutputSources outputSources;

void OutputSources_Init() { outputSources = OutputSources{}; }

} // namespace soltena
