#pragma once
// The read history of the main window: the last eight patients shown or saved, listed in the
// file menu and stepped through by the tool bar.
#include <QString>

#include <cstdint>

namespace soltena {

// 0 record as newest, none current; 1 record as newest and current; 2 step to the older entry and
// open it; 3 step to the newer entry and open it. An empty number with 0 or 1 only unmarks.
void ReadHistory_Sub(int16_t op, const QString &number, const QString &name);
// Marks the entry of the number as the current one; none when the history does not hold it.
void ReadHistoryMark_Sub(const QString &number);
// Enables the tool bar's back and forward buttons.
void HistoryButtons_Sub();

} // namespace soltena
