#pragma once
// The result lists of the three search windows over tblKanja. A list counts its patients and
// reads their lines in blocks as they are shown, so filling it costs the same for any number of
// patients. The lines are read into a record of the list's own, never into KanjaRecord, which
// holds the patient open on the screen; each line keeps the patient's stored number beside it.
#include <QDate>
#include <QString>

namespace soltena {

bool FindAllList_Sub(const QString &name);
bool FindKanaList_Sub(const QString &name, const QDate &limit);
bool FindHeyaList_Sub(const QString &bumon, const QString &heya, const QDate &limit);
// Pads a kana name with blanks to the width of ten half-width characters of the list font.
QString TextPad_Sub(QString &text);
// Fills the three lists with every stored patient (the kana and room lists only with those whose
// last label output is on or after the search limit, the room list only with those with a room),
// all in kana order.
bool FindListRefresh_Sub();

} // namespace soltena
