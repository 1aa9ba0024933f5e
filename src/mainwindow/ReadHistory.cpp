#include "mainwindow/ReadHistory.h"

#include "mainwindow/MainState.h"

namespace soltena {

void ReadHistory_Sub(int16_t op, const QString &number, const QString &name) { (void)op, (void)number, (void)name; }
void HistoryButtons_Sub() {}

} // namespace soltena
