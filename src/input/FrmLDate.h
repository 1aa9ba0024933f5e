#pragma once
// The label-date window: per paper kind (1 name plates, 2 labels) no date, today's date or a
// date typed in, printed as the date item and used as the reference date of the age item.
#include <QString>

#include <array>

#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

namespace soltena {

// The date of each paper kind as "yyyy/mm/dd", or "" for none (elements 1 and 2). Never saved.
extern std::array<QString, 3> LDateValue;
// The option of each paper kind lives in the parameter module's working value OptLDate
// (0 no date, 1 today, 2 a date typed in), which the parameter reader sets.
// The paper kind whose date the box shows (0 before any): the box follows the current kind only
// when it is refreshed, so it may show the other kind.
extern int16_t LDateShownKind;
// False until the main window's start-up is through: option clicks then only lock or unlock the box.
extern bool LDateOptEventsOn;

// Puts the dates and the switch back to their start values.
void LDate_Init();

// Shows the current kind's date and option in the window.
void LDateSet_Sub();
// Checks a typed date (trimmed in place) and makes it the current kind's date; false after the
// date-form message. The second argument is not used.
bool LDateCheck_Sub(QString &text, int16_t mode = 0);
// Colours the date box: today, past or future.
void LDateShow_Sub();
// The label date printed for a paper kind: the box's text while the box shows that kind, else
// the kind's own date in its print form ("" for none).
QString LDateText_Get(int kind);
// The label date in the check of all fields: the box's text when it shows the current kind; the
// date of a kind the box does not show was checked when it was set.
bool LDateCheckAll_Sub();

class FrmLDate : public platform::Form {
public:
    FrmLDate();
    ~FrmLDate() override;

    platform::Label lblLDate{this, QStringLiteral("日付")};
    platform::TextBox txtLDate{this};
    platform::ControlArray<platform::OptionButton> optLDate; // 0 none, 1 today, 2 a date typed in
    platform::CommandButton cmdLDateOK{this, QStringLiteral("確定")};
    platform::CommandButton cmdLDateHide{this, QStringLiteral("戻る")};

    void optLDate_Click(int Index);
    void cmdLDateOK_Click();
    void txtLDate_Click();
    void txtLDate_KeyDown(int &KeyCode, int Shift);
    void txtLDate_Change();
    void txtLDate_Validate(bool &Cancel);
    void cmdLDateHide_Click();
};

// The one label-date window of the program, made on first use.
FrmLDate &frmLDate();
bool frmLDate_Exists();
void frmLDate_Release();

} // namespace soltena
