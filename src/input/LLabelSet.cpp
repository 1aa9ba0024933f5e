/*
 * Keeps track of which of eight label sets is current and which four are displayed, and moves set
 * data between LabelRecord, the display window and the input window. A change of set goes through
 * SetNoChange_Sub, which settles the position first and then refills the display rows and the
 * input page from the record. Typed counts go the other way: they are checked, then written to the
 * record and the display. The routines share one position record, and event guards are held off
 * while most of the boxes are filled by code. The checks made before a save run through displayed
 * and hidden sets separately.
 */
#include "input/LLabelSet.h"

#include <algorithm>

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelNotify.h"
#include "datastore/LtblLabel01.h"
#include "input/FrmLabelDisplay.h"
#include "input/FrmLabelInput.h"
#include "input/LLabelSetComment.h"
#include "mainwindow/FrmMain.h"
#include "formats/LSubPrt.h"
#include "output/CurrentView.h"
#include "platform/system/runtime.h"

namespace soltena {

using platform::Trim;

namespace {
// Where the label sets stand; changed only by the routines of this file.
struct LabelSetRows {
    // After each position routine, top + row equals current, with current 0 to 7, top 0 to 4 and
    // row 0 to 3. The loops that index LabelRecord.Sets with top + 0 to 3 rely on top not passing
    // 4.
    int16_t current = 0;
    int16_t top = 0;
    int16_t row = 0;
} rows;
} // namespace

// These are read-only views bound to the members of rows, so a reader sees each change at once but
// cannot assign through them.
const int16_t &CurrentSetIndex = rows.current;
const int16_t &DisplaySetTop = rows.top;
const int16_t &DisplaySetRow = rows.row;
// The guards start false, so handlers stay quiet until InputEventsOn_Set turns them on.
bool SetNoScrollEventsOn = false;
bool OutputSuInEventsOn = false;
bool OutputSuHalfInEventsOn = false;
bool OutputUmuInEventsOn = false;
bool OutputUmuHalfInEventsOn = false;
bool DisplayUmuEventsOn = false;
bool ShikibetsuInEventsOn = false;
bool ComInEventsOn = false;

namespace {

void setGuards(bool on)
{
    // A guard missing from this list would keep its false start value after InputEventsOn_Set.
    for (bool *g : {&SetNoScrollEventsOn, &OutputSuInEventsOn, &OutputSuHalfInEventsOn, &OutputUmuInEventsOn,
                    &OutputUmuHalfInEventsOn, &DisplayUmuEventsOn, &ShikibetsuInEventsOn, &ComInEventsOn})
        *g = on;
}

// The count box of the current set, written by code.
void setOutputSuIn(const QString &text)
{
    // GuardOff restores the earlier value instead of setting true, so a call made while the guard
    // is already off leaves it off.
    GuardOff guard(OutputSuInEventsOn);
    frmLabelInput().txtOutputSuIn.setText(text);
}

// The display always shows the current set: when a step would leave the four rows, the page of
// two sets that holds it is shown.
void keepCurrentSetShown()
{
    rows.current = static_cast<int16_t>(std::clamp<int>(rows.current, 0, 7));
    // Nothing moves when the three values already agree, which keeps a page placed by the caller.
    if (rows.row >= 0 && rows.row <= 3 && rows.top >= 0 && rows.top <= 4 && rows.top + rows.row == rows.current)
        return;
    // The page changes only if the current set lies outside it; otherwise just the row is
    // recomputed. The new top is the even index at or below current, at most 4: current 3 with top
    // 4 gives top 2 and row 1, and current 7 gives 6, cut to 4, and row 3.
    if (rows.current < rows.top || rows.current > rows.top + 3 || rows.top < 0 || rows.top > 4)
        rows.top = static_cast<int16_t>(std::min(4, rows.current - rows.current % 2));
    rows.row = static_cast<int16_t>(rows.current - rows.top);
}

// The set-number box shows the current set, the scroll bar and the page button the first set shown.
void rowsShow()
{
    FrmLabelDisplay &d = frmLabelDisplay();
    {
        // Without the guard, setting the scroll bar would run its change handler, as if the user
        // had scrolled.
        GuardOff scroll(SetNoScrollEventsOn);
        d.vscSetNo.setValue(rows.top);
    }
    FrmLabelInput &f = frmLabelInput();
    f.txtSetNoIn.setText(QString::number(rows.current + 1));
    // With a top of 1 to 3 neither caption fits, so the button keeps the one it had.
    if (rows.top == 0)
        f.cmdLB_58Label.setText(QStringLiteral("５～８切替"));
    else if (rows.top == 4)
        f.cmdLB_58Label.setText(QStringLiteral("１～４切替"));
}

// Set `index` made current. Direction 0 one back, 1 one on, 2 the display already placed, 3 chosen
// directly.
void currentChoose(int16_t index, int16_t direction)
{
    rows.current = index;
    switch (direction) {
    case 0:
        // The row moves along with the set, so inside the page only the highlight shifts. From top
        // 4, row 0, going back to index 3 gives top 2, row 1.
        if (--rows.row == -1) {
            // One set back from the first row shows the two sets before.
            if (rows.current == 3) {
                rows.row = 1;
                rows.top = 2;
            } else if (rows.current == 1) {
                rows.row = 1;
                rows.top = 0;
            }
        }
        break;
    case 1:
        // From top 0, row 3, going on to index 4 gives top 2, row 2. Steps from an odd top,
        // reachable by scrolling, match neither case below and are settled by keepCurrentSetShown.
        if (++rows.row == 4) {
            // One set on from the last row shows the two sets after.
            if (rows.current == 4) {
                rows.row = 2;
                rows.top = 2;
            } else if (rows.current == 6) {
                rows.row = 2;
                rows.top = 4;
            }
        }
        break;
    case 3:
        // The result may fall outside 0 to 3, for example index 6 with top 0; keepCurrentSetShown
        // then turns the page to top 4, row 2.
        rows.row = static_cast<int16_t>(index - rows.top);
        break;
    default:
        break;
    }
    // This has to run before rowsShow, which writes the settled position to the controls.
    keepCurrentSetShown();
    rowsShow();
}

// Builds the end of a range message with the limit in front; the callers supply the "0～" before
// it.
QString rangeText(int16_t max) { return QStringLiteral("の範囲です").prepend(QString::number(max)); }

} // namespace

void CurrentView_Redraw()
{
    if (CurrentPaperKubun == QLatin1String("1")) {
        CurrentViewNamePlate_Sub();
    } else if (CurrentPaperKubun == QLatin1String("2")) {
        // The cleared signature is what makes the label redraw even for an unchanged set.
        CurrentViewSignature.clear();
        CurrentViewLabel_Sub();
    }
}

void LabelSet_Init()
{
    // Only the state is reset here; unlike LabelSetRows_Reset, no control is touched.
    rows = {};
    setGuards(false);
}

void LabelSetRows_Reset()
{
    rows = {};
    rowsShow();
}

void LabelSetRows_Scroll(int16_t top)
{
    rows.top = static_cast<int16_t>(std::clamp<int>(top, 0, 4));
    // The highlight stays on its row, so the current set changes with the page: row 2 with top
    // moving from 0 to 3 makes index 5 current. The set texts are not refilled here; that is the
    // work of SetDisplay_Sub.
    rows.current = static_cast<int16_t>(rows.top + std::clamp<int>(rows.row, 0, 3));
    keepCurrentSetShown();
    rowsShow();
}

void LabelSetRows_Place(int16_t index, int16_t top)
{
    rows.current = index;
    rows.top = top;
    // Index 4 with top 4 gives row 0. An index outside the four sets from top makes
    // keepCurrentSetShown choose another page.
    rows.row = static_cast<int16_t>(index - top);
    keepCurrentSetShown();
    rowsShow();
}

void InputEventsOn_Set() { setGuards(true); }

bool SetNoChange_Sub(QString text, int16_t mode, int16_t direction)
{
    FrmLabelInput &f = frmLabelInput();
    text = Trim(text);
    if (text.isEmpty()) {
        // An emptied box is accepted in mode 1 and leaves the current set as it is; in other modes
        // it is refused with a notice.
        if (mode == 1)
            return true;
        NoticeBox(QStringLiteral("「ｾｯﾄNo」を入力して下さい"));
        return false;
    }
    // Just one half-width digit passes, so "08" and a full-width "３" are refused before any state
    // changes.
    if (text.size() != 1 || text[0] < u'1' || text[0] > u'8') {
        NoticeBox(QStringLiteral("「ｾｯﾄNo」は，１～８の数字を入力して下さい"));
        return false;
    }
    f.txtSetNoIn.setText(text);
    // The box counts from 1, the index from 0. The position must be settled before SetDisplay_Sub,
    // which reads the top and the row.
    currentChoose(static_cast<int16_t>(text.toInt() - 1), direction);
    SetDisplay_Sub();
    frmMain().tmrTimer1.setEnabled(LabelNotify_Sub());
    if (mode != 2 && f.stbTab1.Tab() == 2)
        CurrentViewLabel_Sub();
    return true;
}

void SetDisplay_Sub()
{
    FrmLabelDisplay &d = frmLabelDisplay();
    for (int row = 0; row < 4; ++row) {
        const int n = DisplaySetTop + row;
        const LabelSetType &set = LabelRecord.Sets[n];
        d.fraDisplaySet(row).setTitle(QString::number(n + 1));
        const auto labels = d.lblComX();
        // Label group 0 holds the identification and groups 1 to 8 the comments, hence the c + 1
        // beside LabelSetComments[c].
        labels[0]->operator()(row).setText(set.Shikibetsu);
        for (int c = 0; c < 8; ++c)
            labels[c + 1]->operator()(row).setText(set.*LabelSetComments[c]);
        d.lblOutputSu(row).setText(QString::number(set.OutputSu));
        GuardOff display(DisplayUmuEventsOn);
        d.chkOutputUmu(row).setValue(set.OutputUmu);
    }
    SetToInput_Sub();
}

void SetToInput_Sub()
{
    FrmLabelInput &f = frmLabelInput();
    const LabelSetType &set = LabelRecord.Sets[CurrentSetIndex];
    {
        GuardOff guard(ShikibetsuInEventsOn);
        // Trimming affects only what the box shows; the record keeps its text.
        f.cboShikibetsuIn.setText(Trim(set.Shikibetsu));
    }
    {
        GuardOff guard(ComInEventsOn);
        const auto boxes = f.cboComXIn();
        for (int c = 0; c < 8; ++c)
            boxes[c + 1]->setText(Trim(set.*LabelSetComments[c]));
    }
    setOutputSuIn(QString::number(set.OutputSu));
    {
        GuardOff guard(OutputSuHalfInEventsOn);
        // The bulk box starts from the current set's count, although the other displayed sets may
        // have different ones.
        f.txtOutputSuHalfIn.setText(f.txtOutputSuIn.text());
    }
    {
        GuardOff guard(OutputUmuHalfInEventsOn);
        f.chkOutputUmuHalfIn.setValue(set.OutputUmu);
    }
    {
        GuardOff guard(OutputUmuInEventsOn);
        f.chkOutputUmuIn.setValue(set.OutputUmu);
    }
    SetRowColor_Sub(DisplaySetRow);
}

bool OutputSuCheck_Sub(QString text, int16_t setIndex, int16_t row, int16_t mode)
{
    FrmLabelDisplay &d = frmLabelDisplay();
    const QString field = iniLabelTab2Caption + QStringLiteral("の「") + inilblOutputSuInCaption + QStringLiteral("（") +
                          QString::number(setIndex + 1) + QStringLiteral("）」");
    text = Trim(text);
    if (text.isEmpty()) {
        // An empty box counts as 0 and shows a blank row in mode 1, while in mode 0 it goes on as
        // "0" and is displayed so.
        if (mode == 1) {
            d.lblOutputSu(row).setText(QString());
            LabelRecord.Sets[setIndex].OutputSu = 0;
            return true;
        }
        text = QStringLiteral("0");
    }
    double number = 0;
    if (TypedNumber_Read(text, WholeNumberForm, number) != TypedNumber::Taken) {
        NoticeBox(field + QStringLiteral("に数字を入力して下さい"));
        return false;
    }
    const QString plain = platform::CStr(number);
    // The plain form is written before the range check, so a refused number that is too large
    // stays visible in the box while the record keeps its old count.
    if (mode == 1)
        setOutputSuIn(plain);
    if (number > iniOutputSuMax) {
        NoticeBox(field + QStringLiteral("は 0～") + rangeText(iniOutputSuMax));
        return false;
    }
    // The count box belongs to the current set, so a check of another row must not overwrite it.
    if (row == DisplaySetRow)
        setOutputSuIn(plain);
    d.lblOutputSu(row).setText(text);
    LabelRecord.Sets[setIndex].OutputSu = static_cast<int16_t>(number);
    return true;
}

bool OutputSuHalfCheck_Sub(QString text, int16_t, int16_t, int16_t)
{
    FrmLabelInput &f = frmLabelInput();
    FrmLabelDisplay &d = frmLabelDisplay();
    text = Trim(text);
    int16_t count = 0;
    // Empty text skips the number checks and leaves count at 0, so the four sets get 0 and their
    // rows go blank.
    if (!text.isEmpty()) {
        double number = 0;
        if (TypedNumber_Read(text, WholeNumberForm, number) != TypedNumber::Taken) {
            NoticeBox(iniLabelTab2Caption + QStringLiteral("の「枚数一括」に数字を入力して下さい"));
            return false;
        }
        {
            GuardOff guard(OutputSuHalfInEventsOn);
            f.txtOutputSuHalfIn.setText(platform::CStr(number));
        }
        if (number > iniOutputSuMax) {
            NoticeBox(iniLabelTab2Caption + QStringLiteral("の「枚数一括」は 0～") + rangeText(iniOutputSuMax));
            return false;
        }
        count = static_cast<int16_t>(number);
    }
    setOutputSuIn(f.txtOutputSuHalfIn.text());
    // Reached only after the checks have passed, so a refused number changes no set. With top 2, a
    // bulk count of 5 goes to indexes 2 to 5.
    for (int row = 0; row < 4; ++row) {
        LabelRecord.Sets[DisplaySetTop + row].OutputSu = count;
        d.lblOutputSu(row).setText(text);
    }
    return true;
}

bool NP_OutputSuCheck_Sub(QString text, int16_t mode)
{
    FrmLabelInput &f = frmLabelInput();
    double number = 0;
    // This box is checked as it stands: a blank is no digit to it. Left empty by the clerk it holds
    // no count either: taken, it would print nothing without a word, so it is refused as it is left
    // like any other text that is no count. (The check of a whole save takes an empty box as no copy.)
    if (text.isEmpty() && mode != 1)
        return true;
    // Surrounding blanks are refused here, so " 3" fails, whereas the label counts are trimmed
    // first.
    if (text.isEmpty() || text != text.trimmed() || TypedNumber_Read(text, WholeNumberForm, number) != TypedNumber::Taken) {
        NoticeBox(iniLabelTab1Caption + QStringLiteral("「出力枚数」に数字を入力して下さい"));
        return false;
    }
    if (mode == 1)
        f.txtNP_OutputSuIn.setText(platform::CStr(number));
    if (number > iniNPOutputSuMax) {
        NoticeBox(iniLabelTab1Caption + QStringLiteral("の「出力枚数」は 0～") + rangeText(iniNPOutputSuMax));
        return false;
    }
    if (f.stbTab1.Tab() == 1)
        CurrentViewNamePlate_Sub();
    return true;
}

bool ComCheckAll_Sub()
{
    FrmLabelDisplay &d = frmLabelDisplay();
    const auto labels = d.lblComX();
    bool passed = true;
    for (int16_t row = 0; row < 4; ++row) {
        const int16_t set = static_cast<int16_t>(DisplaySetTop + row);
        for (int x = 0; x < ComXCount; ++x) {
            QString text = labels[x]->operator()(row).text();
            // A failure does not end the loops, so the remaining fields are still checked.
            if (!ComXCheck_Sub(x, text, set, row, 0))
                passed = false;
        }
        // This check also writes: a displayed count that passes is stored in the record again, and
        // a blank one becomes 0.
        if (!OutputSuCheck_Sub(d.lblOutputSu(row).text(), set, row, 0))
            passed = false;
    }
    return passed;
}

bool ComCheckHidden_Sub()
{
    bool passed = true;
    for (int16_t set = 0; set < 8; ++set) {
        // With top 2, indexes 2 to 5 are skipped and 0, 1, 6 and 7 are checked.
        if (set >= DisplaySetTop && set <= DisplaySetTop + 3)
            continue;
        for (int x = 0; x < ComXCount; ++x) {
            // Hidden sets have no labels to read, so the text is copied from the record; x 0 is
            // the identification, and x - 1 picks the comment.
            QString text = x == 0 ? LabelRecord.Sets[set].Shikibetsu : LabelRecord.Sets[set].*LabelSetComments[x - 1];
            // The row is -1 because a hidden set has no display row.
            if (!ComXCheck_Sub(x, text, set, -1, 0))
                passed = false;
        }
    }
    return passed;
}

} // namespace soltena
