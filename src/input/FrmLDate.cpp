#include "input/FrmLDate.h"


#include <QDate>
#include <QPointer>

#include <memory>

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "formats/LSubPrt.h"
#include "input/LLabelSet.h"
#include "output/CurrentView.h"
#include "platform/system/datetime.h"

namespace soltena {

using namespace platform;

std::array<QString, 3> LDateValue{};
bool LDateOptEventsOn = false;
int16_t LDateShownKind = 0;

namespace {
// Not owned here: the program's end takes every window down while the application lives.
QPointer<FrmLDate> instance;
} // namespace

FrmLDate &frmLDate()
{
    if (!instance)
        instance = new FrmLDate;
    return *instance;
}

bool frmLDate_Exists() { return instance != nullptr; }

void frmLDate_Release() { delete instance.data(); }

void LDate_Init()
{
    LDateValue = {};
    LDateOptEventsOn = false;
    LDateShownKind = 0;
}

namespace {

// The paper kind the window acts on: 1 or 2, 0 before a kind was chosen.
int kind()
{
    const int k = static_cast<int>(Val(CurrentPaperKubun));
    return k == 1 || k == 2 ? k : 0;
}

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")); }

// The kind's date in the print form, or the error text when it cannot be written.
bool printForm(int k, QString &shown)
{
    if (DateFormat_Convert(LDateValue[k], shown, iniLDateType))
        return true;
    shown = iniDateErrorDisplay;
    return false;
}

void showDate(int k)
{
    FrmLDate &f = frmLDate();
    QString shown;
    const bool written = printForm(k, shown);
    LDateShownKind = static_cast<int16_t>(k);
    f.txtLDate.setText(shown);
    if (written)
        LDateShow_Sub();
}

} // namespace

void LDateSet_Sub()
{
    const int k = kind();
    if (k == 0)
        return;
    FrmLDate &f = frmLDate();
    if (!LDateValue[k].isEmpty()) {
        showDate(k);
    } else {
        LDateShownKind = static_cast<int16_t>(k);
        f.txtLDate.setText(QString());
    }
    // An option outside the three from the parameter file counts as no date.
    if (OptLDate[k] < 0 || OptLDate[k] > 2)
        OptLDate[k] = 0;
    f.optLDate(OptLDate[k]).setValue(true);
    f.cmdLDateOK.setEnabled(OptLDate[k] == 2);
}

bool LDateCheck_Sub(QString &text, int16_t)
{
    FrmLDate &f = frmLDate();
    const int k = kind();
    text = Trim(text);
    if (text.isEmpty()) {
        LDateShownKind = static_cast<int16_t>(k);
        f.txtLDate.setText(QString());
        LDateValue[k].clear();
        return true;
    }
    if (!IsDate(text)) {
        NoticeBox(QStringLiteral("「ラベル日付」は，'9999/99/99(西暦)'または") + CrLf +
                  QStringLiteral("'H99/99/99(和暦)'の形式で入力して下さい。"));
        return false;
    }
    LDateValue[k] = CDate(text).toString(QStringLiteral("yyyy/MM/dd"));
    showDate(k);
    return true;
}

QString LDateText_Get(int kind)
{
    if (kind != 1 && kind != 2)
        return {};
    // Until a kind was shown the box belongs to whichever kind is printed.
    if ((kind == LDateShownKind || LDateShownKind == 0) && frmLDate_Exists())
        return frmLDate().txtLDate.text();
    QString shown;
    if (!LDateValue[size_t(kind)].isEmpty())
        printForm(kind, shown);
    return shown;
}

bool LDateCheckAll_Sub()
{
    if (LDateShownKind != 0 && kind() != LDateShownKind)
        return true;
    QString text = frmLDate().txtLDate.text();
    return LDateCheck_Sub(text);
}

void LDateShow_Sub()
{
    const int k = kind();
    const QString now = today();
    const QString &colour = LDateValue[k] == now  ? iniLDateForeColor_Today
                            : LDateValue[k] < now ? iniLDateForeColor_Past
                                                  : iniLDateForeColor_Future;
    // A colour parameter that is no colour number leaves the colour as it is.
    try {
        setForeColor(frmLDate().txtLDate, colorFromText(colour));
    } catch (const PlatformError &) {
    }
}

FrmLDate::FrmLDate()
{
    setWindowTitle(QStringLiteral("ラベル日付"));
    optLDate.Load(0, this, QStringLiteral("日付を出力しない"));
    optLDate.Load(1, this, QStringLiteral("今日の日付を出力"));
    optLDate.Load(2, this, QStringLiteral("指定した日付を出力"));
    optLDate(0).setValue(true);
    platform::setClientSize(*this, 4300, 2400);
    Move(lblLDate, 120, 180, 600, 300);
    Move(txtLDate, 760, 140, 2000, 330);
    for (int i = 0; i < 3; ++i)
        Move(optLDate(i), 120, 620 + i * 360, 2700, 300);
    Move(cmdLDateOK, 2950, 600, 1100, 400);
    Move(cmdLDateHide, 2950, 1100, 1100, 400);
    txtLDate.setLocked(true);
    // A date is typed in digits, as the birth date is: full-width ones are read as half-width.
    platform::setIMEMode(txtLDate, 3);
    cmdLDateOK.setEnabled(false);
    setDefaultButton(&cmdLDateOK);
    setCancelButton(&cmdLDateHide);
    cmdLDateHide.setDiscards(true);
    // Closed by its close box the window goes as 戻る takes it away: the edit menu shows it again.
    setCloseRequestPresses(&cmdLDateHide);

    optLDate.Click = [this](int i) { optLDate_Click(i); };
    cmdLDateOK.Click = [this] { cmdLDateOK_Click(); };
    txtLDate.Click = [this] { txtLDate_Click(); };
    txtLDate.KeyDown = [this](int &k, int s) { txtLDate_KeyDown(k, s); };
    txtLDate.Change = [this] { txtLDate_Change(); };
    txtLDate.Validate = [this](bool &Cancel) { txtLDate_Validate(Cancel); };
    cmdLDateHide.Click = [this] { cmdLDateHide_Click(); };
}

FrmLDate::~FrmLDate() = default;

void FrmLDate::optLDate_Click(int Index)
{
    const int k = kind();
    if (LDateOptEventsOn && k != 0) {
        if (Index == 0)
            LDateValue[k].clear();
        else if (Index == 1)
            LDateValue[k] = today();
        OptLDate[k] = static_cast<int16_t>(Index);
        LDateSet_Sub();
    }
    txtLDate.setLocked(Index != 2);
}

void FrmLDate::cmdLDateOK_Click()
{
    QString text = txtLDate.text();
    LDateCheck_Sub(text);
    markChecked(txtLDate);
    SetFocus(txtLDate);
}

void FrmLDate::txtLDate_Click() { cmdLDateOK_Click(); }

void FrmLDate::txtLDate_KeyDown(int &KeyCode, int)
{
    if (KeyCode == vbKeyUp || KeyCode == vbKeyDown || KeyCode == vbKeyReturn)
        cmdLDateOK_Click();
}

void FrmLDate::txtLDate_Change() { CurrentView_Redraw(); }

// A typed date left by Tab or the mouse is checked as the button checks it: otherwise it would be
// printed unchecked, with the age computed at the kind's earlier date.
void FrmLDate::txtLDate_Validate(bool &Cancel)
{
    checkOnLeaving(
        txtLDate,
        [this] {
            QString text = txtLDate.text();
            return LDateCheck_Sub(text);
        },
        Cancel);
}
void FrmLDate::cmdLDateHide_Click() { hide(); }

} // namespace soltena
