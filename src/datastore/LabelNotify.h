#pragma once
// The notice of label sets 5 to 8 that are due for output: the input window's lamp and the
// notification sound. It reads the open patient's label sets, so it stands beside them.
#include <cstdint>

namespace soltena {

// True when one of sets 5 to 8 has its output flag 1 and a count above 0. With the parameter
// LabelNotifyMorethanFive 1 the sound starts when the first set becomes due while the lamps are
// still, and is closed when none is due; lamp 0 comes to the front whenever none is due (and
// always when the sound is off).
bool LabelNotify_Sub();

} // namespace soltena
