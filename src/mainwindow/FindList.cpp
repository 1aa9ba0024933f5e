#include "mainwindow/FindList.h"

#include <QHash>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/LSub_Bas.h"
#include "datastore/LabelMdb.h"
#include "datastore/LtblKanja.h"
#include "mainwindow/FrmFind.h"
#include "mainwindow/MainState.h"
#include "platform/files/codepage.h"
#include "platform/ui/keyedlist.h"
#include "platform/system/runtime.h"

namespace soltena {

namespace {

// The kana column is filled out to this width in twips of the list font, with at most 21 blanks.
constexpr int KanaColumnWidth = 900;
constexpr int KanaColumnBlanksMax = 21;
// The list font is a fixed-pitch Gothic at 9 points: a half-width character is 90 twips wide
// and a full-width one twice that, so the width of a text follows from its Shift-JIS bytes.
constexpr int HalfWidthTwips = 90;

int listTextWidth(const QString &text) { return platform::cp932Length(text) * HalfWidthTwips; }

// The lines of one list, read from its select in blocks. The first block comes straight from the
// select; a line further down is read by its patient's stored number, from the numbers of the
// whole list in its order, read once when a line past the first block is first asked for.
struct ListSource {
    KanjaList query;
    QString (*lineText)(const KanjaRecordType &);
    // The number width and kind when the list was filled: every line of one list shows its
    // number alike, though the parameter screen may change them before a line is read.
    int16_t numberLength, numberKind;
    std::optional<QStringList> numbers;

    QString line(const KanjaRecordType &patient) const
    {
        struct Held {
            int16_t &value;
            const int16_t was;
            Held(int16_t &v, int16_t held) : value(v), was(v) { v = held; }
            ~Held() { value = was; }
        } length(iniKanjaNoLen, numberLength), kind(iniKanjaNoAttri, numberKind);
        return lineText(patient);
    }
};

std::vector<platform::KeyedLine> readLines(ListSource &source, int first, int count)
{
    // A record and recordset of the list's own, so the open patient stays what the screen shows.
    KanjaRecordType patient;
    platform::Recordset rows;
    const KanjaTable table = LtblKanja_ListTable(patient, rows);
    std::vector<platform::KeyedLine> lines;
    if (first == 0 && !source.numbers) {
        KanjaList_Rows(table, source.query, 0, count, [&](const KanjaRecordType &p) {
            lines.push_back({source.line(p), p.KanjaNo});
        });
        return lines;
    }
    if (!source.numbers)
        source.numbers = KanjaList_Numbers(table, source.query);
    if (!source.numbers)
        return lines;
    const QStringList numbers = source.numbers->mid(first, count);
    QHash<QString, QString> texts;
    KanjaList_RowsOf(table, numbers, [&](const KanjaRecordType &p) { texts.insert(p.KanjaNo, source.line(p)); });
    // A patient deleted meanwhile by another task keeps a line with its number and no text.
    for (const QString &number : numbers)
        lines.push_back({texts.value(number), number});
    return lines;
}

QString countText(long long count)
{
    // Sign-blank form: a blank before a number that is not negative.
    return (count >= 0 ? QStringLiteral(" ") : QString()) + QString::number(count) + QStringLiteral("件");
}

// Shows the list's patients in the list and tells `counted` their count (0 after Cancel in the
// error box): at once for a list of a screenful or so, once its first screen shows for a longer
// one, whose count costs the server a pass over every listed patient.
void fillList(platform::KeyedList &list, const KanjaList &query, QString (*lineText)(const KanjaRecordType &),
              std::function<void(int)> counted)
{
    auto source = std::make_shared<ListSource>(ListSource{query, lineText, iniKanjaNoLen, iniKanjaNoAttri, std::nullopt});
    list.setLines([source](int first, int n) { return readLines(*source, first, n); },
                  [query] {
                      KanjaRecordType patient;
                      platform::Recordset rows;
                      const long long count = KanjaList_Count(LtblKanja_Table(patient, rows), query);
                      return static_cast<int>(std::clamp(count, 0LL, static_cast<long long>(INT_MAX)));
                  },
                  std::move(counted));
}

void showAllCount(int count)
{
    DataSu_All = count;
    frmFindAll().lblDataSu_All.setText(countText(DataSu_All));
}

void showKanaCount(int count)
{
    DataSu_Kana = count;
    frmFindKana().lblDataSu_Kana.setText(countText(DataSu_Kana));
}

void showHeyaCount(int count)
{
    DataSu_Heya = static_cast<int16_t>(count);
    frmFindHeya().lblDataSu_Heya.setText(countText(DataSu_Heya));
}

QDateTime limitDate(const QDate &limit) { return limit.isValid() ? limit.startOfDay() : QDateTime(); }

// The room list holds at most as many lines as its 16-bit count reaches.
KanjaList roomList(KanjaList list)
{
    list.limit = INT16_MAX;
    return list;
}

QString patientNumber(const KanjaRecordType &patient)
{
    QString no = patient.KanjaNo;
    return KanjaNo_Edit(no, 1);
}

// The number and the name in brackets, a blank between them: run together, a name that begins with
// a digit or a letter would read as part of the number.
QString numberAndName(const KanjaRecordType &patient)
{
    return QStringLiteral("(") + patientNumber(patient) + QStringLiteral(" ") + patient.KanjaName + QStringLiteral(")");
}

QString kanaLine(const KanjaRecordType &patient)
{
    QString kana = platform::Trim(patient.KanjaKanaName);
    return TextPad_Sub(kana) + numberAndName(patient);
}

QString heyaLine(const KanjaRecordType &patient)
{
    return patient.BumonCode + QStringLiteral("-") + patient.HeyaNo + QStringLiteral(" ") + numberAndName(patient);
}

} // namespace

bool FindAllList_Sub(const QString &name)
{
    fillList(frmFindAll().lstKanjaAll, KanjaList_Of(2, name, QString(), QDateTime()), kanaLine, showAllCount);
    return true;
}

bool FindKanaList_Sub(const QString &name, const QDate &limit)
{
    fillList(frmFindKana().lstKanjaKanaName, KanjaList_Of(3, name, QString(), limitDate(limit)), kanaLine, showKanaCount);
    return true;
}

bool FindHeyaList_Sub(const QString &bumon, const QString &heya, const QDate &limit)
{
    fillList(frmFindHeya().lstHeya, roomList(KanjaList_Of(4, bumon, heya, limitDate(limit))), heyaLine, showHeyaCount);
    return true;
}

QString TextPad_Sub(QString &text)
{
    for (int blanks = 0; listTextWidth(text) < KanaColumnWidth && blanks < KanaColumnBlanksMax; ++blanks)
        text += QLatin1Char(' ');
    return text;
}

bool FindListRefresh_Sub()
{
    // Every patient in kana order; the kana and room lists as the limited kana search without a
    // name gives them, the room list only with the patients who have a room.
    const KanjaList recent = KanjaList_Of(3, QString(), QString(), limitDate(KensakuLimitDate));
    fillList(frmFindAll().lstKanjaAll, KanjaList_Of(2, QString(), QString(), QDateTime()), kanaLine, showAllCount);
    fillList(frmFindKana().lstKanjaKanaName, recent, kanaLine, showKanaCount);
    fillList(frmFindHeya().lstHeya, roomList(KanjaList_WithRoom(recent)), heyaLine, showHeyaCount);
    return true;
}

} // namespace soltena
