#pragma once
// The result lists of the three search windows, filled from tblKanja one row at a time.
#include <QDate>
#include <QString>

namespace soltena {

bool FindAllList_Sub(const QString &name);
bool FindKanaList_Sub(const QString &name, const QDate &limit);
bool FindHeyaList_Sub(const QString &bumon, const QString &heya, const QDate &limit);
// Append the line of the patient in KanjaRecord to their list.
void FindAllListLine_Sub();
void FindKanaListLine_Sub();
void FindHeyaListLine_Sub();
// Pads a kana name with blanks to the width of ten half-width characters of the list font.
QString TextPad_Sub(QString &text);
// Refills all three lists from every stored patient.
bool FindListRefresh_Sub();
void FindListLine_Sub();

} // namespace soltena
