// Keyboard entry of the designer's boxes: Up, Down and Enter run the box's check and move the focus
// along the tab's chain only when the value was taken; a box that gets the focus selects its text.
#include "designer/FrmLPSet_LN.h"

#include "platform/ui/reentry.h"
#include "platform/system/runtime.h"

namespace soltena {

using namespace platform;

void FrmLPSet_LN::buildEntryBoxes()
{
    using std::placeholders::_1;
    using std::placeholders::_2;
    auto single = [this](TextBox &box, bool (FrmLPSet_LN::*check)(QString &, int16_t), TextBox *up, TextBox *down) {
        entries_.push_back({&box, -1, [this, check](QString &t, int16_t f) { return (this->*check)(t, f); }, up, down});
    };
    auto pair = [this](ControlArray<TextBox> &boxes, int i, bool (FrmLPSet_LN::*check)(QString &, int16_t, int16_t),
                       TextBox *up, TextBox *down) {
        entries_.push_back({&boxes(i), i,
                            [this, check, i](QString &t, int16_t f) { return (this->*check)(t, int16_t(i), f); }, up,
                            down});
    };
    using F = FrmLPSet_LN;
    // Paper tab.
    single(txtLPS_LN_Left, &F::txtLPS_LN_Left_Check, nullptr, &txtLPS_LN_Top);
    single(txtLPS_LN_Top, &F::txtLPS_LN_Top_Check, &txtLPS_LN_Left, &txtLPS_LN_Width);
    single(txtLPS_LN_Width, &F::txtLPS_LN_Width_Check, &txtLPS_LN_Top, &txtLPS_LN_Height);
    single(txtLPS_LN_Height, &F::txtLPS_LN_Height_Check, &txtLPS_LN_Width, &txtLPS_LN_WidthGap);
    single(txtLPS_LN_WidthGap, &F::txtLPS_LN_WidthGap_Check, &txtLPS_LN_Height, &txtLPS_LN_HeightGap);
    single(txtLPS_LN_HeightGap, &F::txtLPS_LN_HeightGap_Check, &txtLPS_LN_WidthGap, &txtLPS_LN_YokoSu);
    single(txtLPS_LN_YokoSu, &F::txtLPS_LN_YokoSu_Check, &txtLPS_LN_HeightGap, &txtLPS_LN_TateSu);
    single(txtLPS_LN_TateSu, &F::txtLPS_LN_TateSu_Check, &txtLPS_LN_YokoSu, nullptr);
    // String tab: the position, and the prefix and suffix.
    single(txtLPS_LN_String_Left, &F::txtLPS_LN_String_Left_Check, nullptr, &txtLPS_LN_String_Top);
    single(txtLPS_LN_String_Top, &F::txtLPS_LN_String_Top_Check, &txtLPS_LN_String_Left, nullptr);
    pair(txtLPS_LN_String_String, 0, &F::txtLPS_LN_String_String_Check, nullptr, &txtLPS_LN_String_String(1));
    pair(txtLPS_LN_String_String, 1, &F::txtLPS_LN_String_String_Check, &txtLPS_LN_String_String(0), nullptr);
    // Line tab: the width alone, and start and extent.
    single(txtLPS_LN_Line_DrawWidth, &F::txtLPS_LN_Line_DrawWidth_Check, nullptr, nullptr);
    pair(txtLPS_LN_Line_X, 0, &F::txtLPS_LN_Line_X_Check, nullptr, &txtLPS_LN_Line_Y(0));
    pair(txtLPS_LN_Line_Y, 0, &F::txtLPS_LN_Line_Y_Check, &txtLPS_LN_Line_X(0), &txtLPS_LN_Line_X(1));
    pair(txtLPS_LN_Line_X, 1, &F::txtLPS_LN_Line_X_Check, &txtLPS_LN_Line_Y(0), &txtLPS_LN_Line_Y(1));
    pair(txtLPS_LN_Line_Y, 1, &F::txtLPS_LN_Line_Y_Check, &txtLPS_LN_Line_X(1), nullptr);
    // Circle tab: centre and radius; the aspect leading on into the width.
    pair(txtLPS_LN_Circle_CenterXY, 0, &F::txtLPS_LN_Circle_CenterXY_Check, nullptr, &txtLPS_LN_Circle_CenterXY(1));
    pair(txtLPS_LN_Circle_CenterXY, 1, &F::txtLPS_LN_Circle_CenterXY_Check, &txtLPS_LN_Circle_CenterXY(0),
         &txtLPS_LN_Circle_Radius);
    single(txtLPS_LN_Circle_Radius, &F::txtLPS_LN_Circle_Radius_Check, &txtLPS_LN_Circle_CenterXY(1), nullptr);
    pair(txtLPS_LN_Circle_AspectXY, 0, &F::txtLPS_LN_Circle_AspectXY_Check, nullptr, &txtLPS_LN_Circle_AspectXY(1));
    pair(txtLPS_LN_Circle_AspectXY, 1, &F::txtLPS_LN_Circle_AspectXY_Check, &txtLPS_LN_Circle_AspectXY(0),
         &txtLPS_LN_Circle_DrawWidth);
    single(txtLPS_LN_Circle_DrawWidth, &F::txtLPS_LN_Circle_DrawWidth_Check, nullptr, nullptr);
    // Picture tab: position and size, and the clipping.
    pair(txtLPS_LN_Picture_X, 0, &F::txtLPS_LN_Picture_X_Check, nullptr, &txtLPS_LN_Picture_Y(0));
    pair(txtLPS_LN_Picture_Y, 0, &F::txtLPS_LN_Picture_Y_Check, &txtLPS_LN_Picture_X(0), &txtLPS_LN_Picture_X(1));
    pair(txtLPS_LN_Picture_X, 1, &F::txtLPS_LN_Picture_X_Check, &txtLPS_LN_Picture_Y(0), &txtLPS_LN_Picture_X_Ratio);
    single(txtLPS_LN_Picture_X_Ratio, &F::txtLPS_LN_Picture_X_Ratio_Check, &txtLPS_LN_Picture_X(1),
           &txtLPS_LN_Picture_Y(1));
    pair(txtLPS_LN_Picture_Y, 1, &F::txtLPS_LN_Picture_Y_Check, &txtLPS_LN_Picture_X_Ratio, &txtLPS_LN_Picture_Y_Ratio);
    entries_.back().downWhenEnabled = true;
    single(txtLPS_LN_Picture_Y_Ratio, &F::txtLPS_LN_Picture_Y_Ratio_Check, &txtLPS_LN_Picture_Y(1), nullptr);
    pair(txtLPS_LN_PictureClip_X, 0, &F::txtLPS_LN_PictureClip_X_Check, nullptr, &txtLPS_LN_PictureClip_Y(0));
    pair(txtLPS_LN_PictureClip_Y, 0, &F::txtLPS_LN_PictureClip_Y_Check, &txtLPS_LN_PictureClip_X(0),
         &txtLPS_LN_PictureClip_X(1));
    pair(txtLPS_LN_PictureClip_X, 1, &F::txtLPS_LN_PictureClip_X_Check, &txtLPS_LN_PictureClip_Y(0),
         &txtLPS_LN_PictureClip_Y(1));
    pair(txtLPS_LN_PictureClip_Y, 1, &F::txtLPS_LN_PictureClip_Y_Check, &txtLPS_LN_PictureClip_X(1), nullptr);

    for (const EntryBox &e : entries_) {
        const bool text = e.box == &txtLPS_LN_String_String(0) || e.box == &txtLPS_LN_String_String(1);
        setIMEMode(*e.box, text ? 4 : 3);
        const EntryBox *entry = &e;
        e.box->GotFocus = [this, entry] { EntryBox_GotFocus(*entry); };
        if (!text)
            e.box->Validate = [this, entry](bool &Cancel) { EntryBox_Validate(*entry, Cancel); };
        e.box->KeyDown = [this, entry](int &KeyCode, int Shift) { EntryBox_KeyDown(*entry, KeyCode, Shift); };
    }
    // A file path is typed in half-width characters with the input method off. Enter, and leaving the
    // box by Tab or the mouse, take it as a file chosen in the dialog is taken, or refuse it and keep
    // the focus in the box; OK takes a path still untaken through the tab's check-all.
    setIMEMode(txtLPS_LN_Picture_Path, 3);
    txtLPS_LN_Picture_Path.KeyDown = [this](int &KeyCode, int) {
        if (KeyCode != vbKeyReturn)
            return;
        const bool taken = txtLPS_LN_Picture_Path_Typed();
        markChecked(txtLPS_LN_Picture_Path);
        if (!taken)
            txtLPS_LN_Picture_Path.SetFocus();
    };
    txtLPS_LN_Picture_Path.Validate = [this](bool &Cancel) {
        checkOnLeaving(txtLPS_LN_Picture_Path, [this] { return txtLPS_LN_Picture_Path_Typed(); }, Cancel);
    };
}

bool FrmLPSet_LN::txtLPS_LN_Picture_Path_Typed()
{
    QString path = txtLPS_LN_Picture_Path.text();
    return txtLPS_LN_Picture_Path_Check(path, 1);
}

void FrmLPSet_LN::EntryBox_GotFocus(const EntryBox &e)
{
    e.box->setSelection(0, static_cast<int>(e.box->text().size()));
}

void FrmLPSet_LN::EntryBox_KeyDown(const EntryBox &e, int &KeyCode, int Shift)
{
    (void)Shift;
    // Each key runs the box's own check on a copy of its text; the focus moves only on success.
    auto step = [&](TextBox *next, bool onlyWhenEnabled) {
        QString text = e.box->text();
        const bool taken = itemChosen(*e.box, true) && e.check(text, 1);
        markChecked(*e.box);
        if (taken) {
            if (next && (!onlyWhenEnabled || next->isEnabled()))
                next->SetFocus();
        } else {
            e.box->SetFocus();
        }
    };
    if (KeyCode == vbKeyUp)
        step(e.up, false);
    if (KeyCode == vbKeyDown || KeyCode == vbKeyReturn)
        step(e.down, e.downWhenEnabled);
}

void FrmLPSet_LN::EntryBox_Validate(const EntryBox &e, bool &Cancel)
{
    // Leaving a box by Tab or the mouse takes what was typed as Enter does, so a value that passes is
    // never lost when another item or tab is chosen. A value that fails is shown its message once
    // and keeps the focus; left again, it stays untaken, so the window can always be left.
    checkOnLeaving(
        *e.box,
        [&] {
            QString text = e.box->text();
            return itemChosen(*e.box, true) && e.check(text, 1);
        },
        Cancel);
}

void FrmLPSet_LN::txtLPS_LN_String_String_Change(int Index)
{
    // A change typed while the check lets events run is checked by the run already under way.
    stringChangePending_[Index] = true;
    const ReentryGuard guard(handlerRunning_);
    if (!guard)
        return;
    for (;;) {
        const int i = stringChangePending_[0] ? 0 : stringChangePending_[1] ? 1 : -1;
        if (i < 0)
            return;
        stringChangePending_[i] = false;
        if (!eventsRun())
            return;
        // With no item chosen the text is taken by nothing (Enter says why).
        if (!itemChosen(txtLPS_LN_String_String(i), false))
            continue;
        QString text = txtLPS_LN_String_String(i).text();
        txtLPS_LN_String_String_Check(text, int16_t(i), 1);
        if (!eventsRun())
            return;
    }
}

void FrmLPSet_LN::txtLPS_LN_Picture_Path_DblClick() { cmdLPS_LN_Picture_PathDialog_Click(); }

} // namespace soltena
