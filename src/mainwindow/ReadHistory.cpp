#include "mainwindow/ReadHistory.h"

#include "mainwindow/FrmMain.h"
#include "mainwindow/KanjaRead.h"
#include "mainwindow/MainState.h"
#include "platform/system/runtime.h"

namespace soltena {

namespace {

platform::MenuItem &historyItem(int index) { return frmMain().mnuFileKanjaReadHistory(index); }

// Records the patient of the number box as the newest entry.
void recordNewest(const QString &number)
{
    int16_t found = -1;
    ReadHistoryLast = -1;
    for (int16_t i = 0; i < ReadHistoryMax; ++i) {
        if (!ReadHistory[i].KanjaNo.isEmpty())
            ReadHistoryLast = i;
        if (ReadHistory[i].KanjaNo == number)
            found = i;
    }
    if (ReadHistoryLast == -1) {
        ReadHistoryLast = 0;
    } else {
        // The patient's old entry goes; the newer ones move down one; a ninth patient drops the oldest.
        int dest = found == -1 ? ReadHistoryLast + 1 : ReadHistoryLast;
        for (int i = ReadHistoryLast; i >= 0; --i) {
            if (ReadHistory[i].KanjaNo == number)
                continue;
            if (dest < ReadHistoryMax)
                ReadHistory[dest] = ReadHistory[i];
            --dest;
        }
        if (found == -1 && ReadHistoryLast < ReadHistoryMax - 1)
            ++ReadHistoryLast;
    }
    FrmMain &m = frmMain();
    ReadHistory[0] = {platform::Trim(m.txtKanjaNo.text()), platform::Trim(m.txtKanjaName.text())};
    m.mnuSep2.setVisible(true);
    for (int i = 0; i < ReadHistoryMax; ++i) {
        if (ReadHistory[i].KanjaNo.isEmpty())
            continue;
        platform::MenuItem &item = historyItem(i);
        item.setCaption(QStringLiteral(" ") + QString::number(i + 1) + QStringLiteral(".  ") + ReadHistory[i].KanjaNo +
                        QStringLiteral("  ") + ReadHistory[i].KanjaName);
        item.setVisible(true);
        item.setChecked(false);
    }
}

// Marks entry `pos` as the current one (none for -1).
void markCurrent(int16_t pos)
{
    for (int i = 0; i < ReadHistoryMax; ++i)
        historyItem(i).setChecked(i == pos);
    ReadHistoryPos = pos;
}

// Opens entry `to`; the mark moves there only when it opened (a save asked for on the way may have
// moved the entry).
void stepTo(int16_t to)
{
    PatientOpen_Sub({ReadHistory[to].KanjaNo, OpenRoute::HistoryStep});
}

} // namespace

void ReadHistory_Sub(int16_t op, const QString &number, const QString &name)
{
    (void)name; // entry 0 takes the boxes' texts, which the callers pass
    switch (op) {
    case 0:
    case 1:
        if (platform::Trim(number).isEmpty()) {
            if (ReadHistoryPos > -1)
                historyItem(ReadHistoryPos).setChecked(false);
            ReadHistoryPos = -1;
            break;
        }
        recordNewest(number);
        if (op == 1) {
            ReadHistoryPos = 0;
            historyItem(0).setChecked(true);
        } else {
            ReadHistoryPos = -1;
        }
        break;
    case 2:
        if (ReadHistoryPos >= ReadHistoryLast)
            break;
        stepTo(ReadHistoryPos + 1);
        break;
    case 3:
        if (ReadHistoryPos <= 0)
            break;
        stepTo(ReadHistoryPos - 1);
        break;
    default:
        return;
    }
    HistoryButtons_Sub();
}

void ReadHistoryMark_Sub(const QString &number)
{
    int16_t at = -1;
    for (int16_t i = 0; i < ReadHistoryMax; ++i)
        if (!number.isEmpty() && ReadHistory[i].KanjaNo == number)
            at = i;
    markCurrent(at);
}

void HistoryButtons_Sub()
{
    FrmMain &m = frmMain();
    QAction &before = m.tbrBar0.button(QStringLiteral("tbrBefore"));
    QAction &next = m.tbrBar0.button(QStringLiteral("tbrNext"));
    if (ReadHistoryLast == -1) {
        before.setEnabled(false);
        next.setEnabled(false);
        return;
    }
    before.setEnabled(ReadHistoryPos < ReadHistoryLast);
    next.setEnabled(ReadHistoryPos > 0);
}

} // namespace soltena
