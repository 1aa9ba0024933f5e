#pragma once
// The patient's fields that the input window shows through a master (blood group, department,
// section, room, bed): shown from the stored codes and read back from the boxes by one table, so
// a stored code comes back unchanged while its box shows what was shown for it, untouched.
#include "datastore/LtblKanja.h"

namespace soltena {

// Shows the record's fields in their boxes, each box holding the stored code of its text.
void KanjaCodes_Show(const KanjaRecordType &record);
// The record's fields from the boxes: the code a box still holds (nothing picked or edited since it
// was shown), otherwise the code of the text the clerk chose (or the text itself where no entry has it).
void KanjaCodes_OfScreen(KanjaRecordType &record);

} // namespace soltena
