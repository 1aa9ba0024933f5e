#pragma once
// The result lists of the three search windows, filled from tblKanja one row at a time.
#include <QDate>
#include <QString>

#include "datastore/LtblKanja.h"

namespace soltena {

bool FindAllList_Sub(const QString &name);
bool FindKanaList_Sub(const QString &name, const QDate &limit);
bool FindHeyaList_Sub(const QString &bumon, const QString &heya, const QDate &limit);
// Append the line of a listed patient to their list. The lists read into a record of their own,
// never into KanjaRecord, which holds the patient open on the screen; each line keeps the
// patient's stored number beside it.
void FindAllListLine_Sub(const KanjaRecordType &patient);
void FindKanaListLine_Sub(const KanjaRecordType &patient);
void FindHeyaListLine_Sub(const KanjaRecordType &patient);
// Pads a kana name with blanks to the width of ten half-width characters of the list font.
QString TextPad_Sub(QString &text);
// Refills all three lists from every stored patient.
bool FindListRefresh_Sub();
void FindListLine_Sub(const KanjaRecordType &patient);

} // namespace soltena
