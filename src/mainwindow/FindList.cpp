#include "mainwindow/FindList.h"

#include "mainwindow/MainState.h"

namespace soltena {

bool FindAllList_Sub(const QString &name)
{
    (void)name;
    return true;
}
bool FindKanaList_Sub(const QString &name, const QDate &limit)
{
    (void)name, (void)limit;
    return true;
}
bool FindHeyaList_Sub(const QString &bumon, const QString &heya, const QDate &limit)
{
    (void)bumon, (void)heya, (void)limit;
    return true;
}
void FindAllListLine_Sub() {}
void FindKanaListLine_Sub() {}
void FindHeyaListLine_Sub() {}
QString TextPad_Sub(QString &text) { return text; }
bool FindListRefresh_Sub() { return true; }
void FindListLine_Sub() {}

} // namespace soltena
