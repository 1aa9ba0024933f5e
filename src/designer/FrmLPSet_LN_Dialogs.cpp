// The colour, font and picture-file dialogs, the removal of a picture
// path, the picture check boxes and the line-kind and string-direction options.
#include "designer/FrmLPSet_LN.h"

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "designer/LPSet_LN.h"
#include "designer/LPSet_LN_ItemRules.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"

namespace soltena {

using namespace platform;

namespace {

// Colour dialog of a line or circle item: `colour` is its ForeColor (0) or FillColor (1).
void colourDialog(FrmLPSet_LN &w, PictureBoxControl &swatch, QString *colour, int16_t tab)
{
    // The pointer is null when the tab has no item selected; the dialog then never opens.
    if (!colour)
        return;
    try {
        const std::optional<ColorNumber> chosen = ShowColor(colorFromText(*colour));
        // A cancelled dialog gives no colour, so the item, the undo state and the preview are left
        // alone.
        if (!chosen)
            return;
        // The swatch and the item change together. The item keeps its colour as decimal text, so a
        // chosen 255 is stored as "255" and goes back through colorFromText the next time the
        // dialog opens.
        swatch.canvas().setBackColor(*chosen);
        *colour = QString::number(*chosen);
    } catch (const PlatformError &) {
        return; // everything stays as it was when the error came
    }
    // Tab numbers here run from 2 for strings to 5 for pictures, one more than the index of the
    // panel in picLPSet_LN.
    w.cmdLPS_LN_Undo_Clear(tab);
    w.LPSet_LNStringLine_PreView_Display();
}

} // namespace

void FrmLPSet_LN::cmdLPS_LN_Line_ColorDialog_Click(int Index)
{
    // The local shared pointer must outlive the call below, because colourDialog holds a raw
    // pointer to one of the item's strings for as long as the dialog is open.
    auto item = selectedLine();
    colourDialog(*this, picLPS_LN_Line_Color(Index), item ? (Index == 0 ? &item->ForeColor : &item->FillColor) : nullptr,
                 3);
}

void FrmLPSet_LN::cmdLPS_LN_Circle_ColorDialog_Click(int Index)
{
    // Index 0 picks the outline colour and any other index the fill, as on the line tab. The item
    // is held here while the dialog writes into it.
    auto item = selectedCircle();
    colourDialog(*this, picLPS_LN_Circle_Color(Index),
                 item ? (Index == 0 ? &item->ForeColor : &item->FillColor) : nullptr, 4);
}

// The labels are both the source of the dialog's start values and the first place its answer goes;
// the selected item is then filled from the answer and from those labels.
void FrmLPSet_LN::cmdLPS_LN_String_FontDialog_Click()
{
    FontChoice chosen;
    try {
        // The dialog starts from what the tab's value labels show.
        FontChoice start;
        start.name = lblLPS_LN_String_Font_LastValue.text();
        QString style = lblLPS_LN_String_Style_LastValue.text();
        int16_t italic = 0, bold = 0;
        // Italic comes before bold here and in FontStyle_Name_Get below; swapping the two would
        // exchange the styles without an error.
        FontStyle_Flags_Get(style, italic, bold);
        start.italic = italic != 0;
        start.bold = bold != 0;
        // The size is converted before the dialog opens, so a label that is no number ends the
        // handler with no dialog shown.
        start.size = CSng(lblLPS_LN_String_Size_LastValue.text());
        QString strike = lblLPS_LN_String_Strikethru_LastValue.text();
        QString underline = lblLPS_LN_String_Underline_LastValue.text();
        start.strikethru = FontStrikethru_Flag_Get(strike);
        start.underline = FontUnderline_Flag_Get(underline);
        start.color = foreColor(lblLPS_LN_String_ForeColor_LastValue);
        const std::optional<FontChoice> answer = ShowFont(start, LNFontSize_Accept);
        if (!answer)
            return;
        chosen = *answer;
        lblLPS_LN_String_Font_LastValue.setText(chosen.name);
        lblLPS_LN_String_Style_LastValue.setText(FontStyle_Name_Get(truth(chosen.italic), truth(chosen.bold)));
        lblLPS_LN_String_Size_LastValue.setText(CStr(float(chosen.size)));
        lblLPS_LN_String_Strikethru_LastValue.setText(FontStrikethru_Name_Get(truth(chosen.strikethru)));
        lblLPS_LN_String_Underline_LastValue.setText(FontUnderline_Name_Get(truth(chosen.underline)));
        setForeColor(lblLPS_LN_String_ForeColor_LastValue, chosen.color);
        // The label shows the colour by its own text, so pure white gets a black background to
        // stay readable. The test is exact: 0xFEFEFE still gets white behind it.
        setBackColor(lblLPS_LN_String_ForeColor_LastValue, chosen.color == 0xFFFFFF ? 0x000000 : 0xFFFFFF);
        if (auto item = selectedString()) {
            item->FontName = lblLPS_LN_String_Font_LastValue.text();
            item->FontItalic = chosen.italic;
            item->FontBold = chosen.bold;
            // The label keeps the size as the text of a float, while the item takes it through
            // CInt as a whole number.
            item->FontSize = CInt(Val(lblLPS_LN_String_Size_LastValue.text()));
            item->FontStrikethru = chosen.strikethru;
            item->FontUnderline = chosen.underline;
            item->ForeColor = QString::number(foreColor(lblLPS_LN_String_ForeColor_LastValue));
        }
    } catch (const PlatformError &) {
        return; // a size label that is no number, or any other failure: nothing after it happens
    }
    cmdLPS_LN_Undo_Clear(2);
    LPSet_LNStringLine_PreView_Display();
}

void FrmLPSet_LN::cmdLPS_LN_Picture_PathDialog_Click()
{
    FileDialogSettings settings;
    settings.title = QStringLiteral("画像ファイルパスの指定");
    settings.mustExist = true;
    settings.filter = QStringLiteral("画像(*.bmp;*.ico;*.gif;*.jpg;*.cur;*.rle;*.wmf;*.emf)|"
                                     "*.bmp;*.ico;*.gif;*.jpg;*.cur;*.rle;*.wmf;*.emf");
    settings.fileName = txtLPS_LN_Picture_Path.text();
    // Unlike the colour and font handlers, this one does not return on cancel or error: both must
    // fall through to the folder change at the end.
    try {
        if (std::optional<QString> path = ShowOpen(settings)) {
            QString chosen = *path;
            // The check takes its text by reference, hence the local copy. Flag 1 is also what the
            // removal of a path passes.
            txtLPS_LN_Picture_Path_Check(chosen, 1);
        }
    } catch (const PlatformError &) {
        // the folder is set back below all the same
    }
    // Every file of the system is named from the program's folder.
    enterProgramFolder();
}

void FrmLPSet_LN::lblLPS_LN_Picture_Path_Click() { cmdLPS_LN_Picture_PathDialog_Click(); }

void FrmLPSet_LN::cmdLPS_LN_Picture_PathDelete_Click()
{
    MsgText = QStringLiteral("画像パスを削除しますか？");
    if (MsgBox(MsgText, vbYesNo + vbInformation, MsgTitleNormal) == vbYes) {
        QString empty;
        // Removal goes through the same check as a chosen file, with an empty path.
        txtLPS_LN_Picture_Path_Check(empty, 1);
    } else if (cmdLPS_LN_Picture_PathDelete.isEnabled()) {
        // After any answer but Yes the focus goes back to the button, unless it is disabled and
        // cannot take it.
        cmdLPS_LN_Picture_PathDelete.SetFocus();
    }
}

void FrmLPSet_LN::chkLPS_LN_Picture_XY_DifferentRatio_Click()
{
    // While this flag is off, a click writes nothing to the item, keeps the undo state and draws
    // nothing.
    if (!LNClickF.PictureXYRatio)
        return;
    if (auto item = selectedPicture())
        item->XYRatio = int16_t(chkLPS_LN_Picture_XY_DifferentRatio.value());
    // The item is written first, so that the dependent controls and the preview follow the new
    // setting.
    chkLPS_LN_Picture_XY_DifferentRatio_Set();
    cmdLPS_LN_Undo_Clear(5);
    LPSet_LNStringLine_PreView_Display();
}

void FrmLPSet_LN::chkLPS_LN_PictureClip_Use_Click()
{
    if (!LNClickF.PictureClip)
        return;
    if (auto item = selectedPicture())
        item->ClipF = int16_t(chkLPS_LN_PictureClip_Use.value());
    chkLPS_LN_PictureClip_Use_Set();
    cmdLPS_LN_Undo_Clear(5);
    LPSet_LNStringLine_PreView_Display();
}

void FrmLPSet_LN::optLPS_LN_Line_BoxF_Click(int Index)
{
    if (!LNClickF.LineBoxF)
        return;
    // The option's index is itself the stored value, so the order of the buttons in the control
    // array must stay as it is.
    if (auto item = selectedLine())
        item->BoxF = int16_t(Index);
    cmdLPS_LN_Undo_Clear(3);
    LPSet_LNStringLine_PreView_Display();
}

void FrmLPSet_LN::optLPS_LN_String_Pack_Click(int Index)
{
    if (!LNClickF.StringPack)
        return;
    // As with the line kind, the index is stored unchanged. Without a selected item nothing is
    // stored, but the undo is still cleared and the preview drawn.
    if (auto item = selectedString())
        item->Pack = int16_t(Index);
    cmdLPS_LN_Undo_Clear(2);
    LPSet_LNStringLine_PreView_Display();
}

} // namespace soltena
