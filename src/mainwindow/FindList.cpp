#include "mainwindow/FindList.h"

#include <functional>

#include "common/LSub_Bas.h"
#include "datastore/LabelMdb.h"
#include "datastore/LtblKanja.h"
#include "mainwindow/FrmFind.h"
#include "mainwindow/MainState.h"
#include "platform/codepage.h"
#include "platform/runtime.h"

namespace soltena {

namespace {

// The kana column is filled out to this width in twips of the list font, with at most 21 blanks.
constexpr int KanaColumnWidth = 900;
constexpr int KanaColumnBlanksMax = 21;
// The list font is a fixed-pitch Gothic at 9 points: a half-width character is 90 twips wide
// and a full-width one twice that, so the width of a text follows from its Shift-JIS bytes.
constexpr int HalfWidthTwips = 90;

int listTextWidth(const QString &text) { return platform::cp932Length(text) * HalfWidthTwips; }

// Walks one select of tblKanja, calling `line` for every row. The rows are read into a record and
// recordset of the walk's own, so the open patient stays what the screen shows.
void selectWalk(int16_t kind, const QString &first, const QString &second, const QDate &limit,
                const std::function<void(const KanjaRecordType &)> &line)
{
    KanjaRecordType patient;
    platform::Recordset rows;
    const KanjaTable table = LtblKanja_Table(patient, rows);
    const QDateTime date = limit.isValid() ? limit.startOfDay() : QDateTime();
    int16_t nextFlag = 0;
    for (;;) {
        QString text = first;
        const int16_t result = KanjaTable_Access(table, DbAccess_Select, kind, text, second, date, nextFlag);
        if (result == platform::False || result == List_NoRow)
            return;
        line(patient);
        if (result != List_More)
            return;
        nextFlag = 1;
    }
}

QString patientNumber(const KanjaRecordType &patient)
{
    QString no = patient.KanjaNo;
    return KanjaNo_Edit(no, 1);
}

QString kanaLine(const KanjaRecordType &patient)
{
    QString kana = platform::Trim(patient.KanjaKanaName);
    return TextPad_Sub(kana) + QStringLiteral("(") + patientNumber(patient) + patient.KanjaName + QStringLiteral(")");
}

QString heyaLine(const KanjaRecordType &patient)
{
    return patient.BumonCode + QStringLiteral("-") + patient.HeyaNo + QStringLiteral(" (") + patientNumber(patient) +
           patient.KanjaName + QStringLiteral(")");
}

QString countText(long long count)
{
    // Sign-blank form: a blank before a number that is not negative.
    return (count >= 0 ? QStringLiteral(" ") : QString()) + QString::number(count) + QStringLiteral("件");
}

bool outputOnOrAfterLimit(const KanjaRecordType &patient)
{
    return patient.LabelLastOutputDate.isValid() && patient.LabelLastOutputDate.date() >= KensakuLimitDate;
}

} // namespace

bool FindAllList_Sub(const QString &name)
{
    FrmFindAll &w = frmFindAll();
    w.lstKanjaAll.Clear();
    DataSu_All = 0;
    selectWalk(2, name, QString(), QDate(), FindAllListLine_Sub);
    w.lblDataSu_All.setText(countText(DataSu_All));
    return true;
}

bool FindKanaList_Sub(const QString &name, const QDate &limit)
{
    FrmFindKana &w = frmFindKana();
    w.lstKanjaKanaName.Clear();
    DataSu_Kana = 0;
    selectWalk(3, name, QString(), limit, FindKanaListLine_Sub);
    w.lblDataSu_Kana.setText(countText(DataSu_Kana));
    return true;
}

bool FindHeyaList_Sub(const QString &bumon, const QString &heya, const QDate &limit)
{
    FrmFindHeya &w = frmFindHeya();
    w.lstHeya.Clear();
    DataSu_Heya = 0;
    selectWalk(4, bumon, heya, limit, FindHeyaListLine_Sub);
    w.lblDataSu_Heya.setText(countText(DataSu_Heya));
    return true;
}

void FindAllListLine_Sub(const KanjaRecordType &patient)
{
    frmFindAll().lstKanjaAll.AddItem(kanaLine(patient), patient.KanjaNo);
    ++DataSu_All;
}

void FindKanaListLine_Sub(const KanjaRecordType &patient)
{
    frmFindKana().lstKanjaKanaName.AddItem(kanaLine(patient), patient.KanjaNo);
    ++DataSu_Kana;
}

void FindHeyaListLine_Sub(const KanjaRecordType &patient)
{
    // The room count is 16-bit; a list never grows past it.
    if (DataSu_Heya == INT16_MAX)
        return;
    frmFindHeya().lstHeya.AddItem(heyaLine(patient), patient.KanjaNo);
    ++DataSu_Heya;
}

QString TextPad_Sub(QString &text)
{
    for (int blanks = 0; listTextWidth(text) < KanaColumnWidth && blanks < KanaColumnBlanksMax; ++blanks)
        text += QLatin1Char(' ');
    return text;
}

bool FindListRefresh_Sub()
{
    FrmFindAll &all = frmFindAll();
    FrmFindKana &kana = frmFindKana();
    FrmFindHeya &heya = frmFindHeya();
    all.lstKanjaAll.Clear();
    kana.lstKanjaKanaName.Clear();
    heya.lstHeya.Clear();
    DataSu_All = 0;
    DataSu_Kana = 0;
    DataSu_Heya = 0;
    selectWalk(2, QString(), QString(), QDate(), FindListLine_Sub);
    all.lblDataSu_All.setText(countText(DataSu_All));
    kana.lblDataSu_Kana.setText(countText(DataSu_Kana));
    heya.lblDataSu_Heya.setText(countText(DataSu_Heya));
    return true;
}

void FindListLine_Sub(const KanjaRecordType &patient)
{
    FindAllListLine_Sub(patient);
    if (!outputOnOrAfterLimit(patient))
        return;
    FindKanaListLine_Sub(patient);
    if (!patient.HeyaNo.isEmpty())
        FindHeyaListLine_Sub(patient);
}

} // namespace soltena
