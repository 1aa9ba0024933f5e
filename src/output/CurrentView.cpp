/*
 * Draws a name plate or a label into the picture box that outputSources supplies, at a percentage
 * fitted to the box. A resize records the room, fits both papers and then redraws the kind in
 * CurrentPaperKubun. Drawing takes its scale and box size from CurrentViewState, so the fit has to
 * come first. Label draws are skipped while their signature is unchanged; name plates have no such
 * check.
 */
#include "output/CurrentView.h"

#include <QStringList>

#include "datastore/LtblKanja.h"
#include "datastore/LtblLabel01.h"
#include "formats/LSubPrt.h"
#include "output/LabelOutput.h"
#include "output/OutputCommon.h"
#include "output/OutputSources.h"

using namespace platform;

namespace soltena {

CurrentViewStateType CurrentViewState;
QString CurrentViewSignature;

namespace {

bool viewShown()
{
    return outputSources.frmLCurrentView && outputSources.frmLCurrentView->isVisible() &&
           outputSources.picLCurrentView;
}

// The picture box takes the scaled paper of the kind, 60 twips more each way, and is cleared.
PictureBoxControl &preparedBox(int kind)
{
    // The pointer is used unchecked, so viewShown() must have held before the call.
    PictureBoxControl &box = *outputSources.picLCurrentView;
    box.setSizeTwips(CurrentViewState.CurrentViewPicWidth[kind] + 60, CurrentViewState.CurrentViewPicHeight[kind] + 60);
    box.canvas().Cls();
    return box;
}

} // namespace

void CurrentView_Init()
{
    CurrentViewState = CurrentViewStateType{};
    CurrentViewSignature.clear();
}

void CurrentViewScale_Sub(int16_t kind)
{
    CurrentViewStateType &s = CurrentViewState;
    const auto paper = PaperItem(QString::number(kind));
    const int32_t w = CLng(paper->Width), h = CLng(paper->Height);
    // A paper without width or height cannot be fitted; the kind keeps the fit it had.
    if (w == 0 || h == 0)
        return;
    const float rw = float(s.CurrentViewWidth) / float(w);
    const float rh = float(s.CurrentViewHeight) / float(h);
    // The smaller ratio lets both sides fit: a room of 6000 x 4000 and a paper of 8000 x 8000 give
    // 0.75 and 0.5, so 50 percent.
    const float ratio = (rw >= rh ? rh : rw) * 100.0f;
    const int16_t scale = ratio >= 32767 ? int16_t(32767) : ratio <= 0 ? int16_t(0) : CInt(ratio);
    s.CurrentViewScale[kind] = scale;
    // The product is taken in 64 bits, as twips times percent can pass 32. At 50 percent a side of
    // 8000 gives a width of 4000, but a height of 4100.
    s.CurrentViewPicWidth[kind] = CLng(double(int64_t(w) * scale) / 100);
    s.CurrentViewPicHeight[kind] = CLng(double(int64_t(h) * scale) / 100 + 100);
}

void CurrentViewLabel_Sub()
{
    if (!viewShown())
        return;
    const int i = sourceValue(outputSources.CurrentSetIndex);
    if (i < 0 || i > 7)
        return;
    const LabelSetType &set = LabelRecord.Sets[i];
    QStringList parts = {KanjaRecord.KanjaNo, QString::number(i), set.Shikibetsu};
    for (auto com : LabelSetComments)
        parts << set.*com;
    parts << QString::number(set.GazouUmu) << QString::number(set.OutputSu) << QString::number(set.OutputUmu);
    // The scale is not part of the signature, so a label refitted to another size counts as
    // unchanged until the signature is cleared.
    const QString signature = parts.join(u'^');
    if (signature == CurrentViewSignature)
        return;
    preparedBox(2);
    LabelOutput_Sub(int16_t(OutputTarget_LCurrentView + i), CurrentViewState.CurrentViewScale[2],
                    set.OutputUmu != 0 ? set.OutputSu : int16_t(0));
    // Kept only after the output returns, so a draw ended by an exception is not taken as done.
    CurrentViewSignature = signature;
}

void CurrentViewNamePlate_Sub()
{
    if (!viewShown())
        return;
    preparedBox(1);
    NamePlateOutput_Sub(OutputTarget_NCurrentView, CurrentViewState.CurrentViewScale[1],
                        CountOfText(sourceValue(outputSources.txtNP_OutputSuIn)));
}

void CurrentView_Redraw_Sub()
{
    if (CurrentPaperKubun == QStringLiteral("1")) {
        CurrentViewNamePlate_Sub();
    } else if (CurrentPaperKubun == QStringLiteral("2")) {
        CurrentViewSignature.clear();
        CurrentViewLabel_Sub();
    }
}

void CurrentViewForm_Resize(double formWidth, double formHeight)
{
    CurrentViewStateType &s = CurrentViewState;
    PictureBoxControl *box = outputSources.picLCurrentView;
    if (!box)
        return;
    const int32_t w = CLng(formWidth - s.CurrentViewFrameWidth);
    const int32_t h = CLng(formHeight - s.CurrentViewFrameHeight);
    // Shrunk below its frame, the box keeps the room it had (the room is the box less 60).
    box->setSizeTwips(w >= 1 ? w : s.CurrentViewWidth + 60, h >= 1 ? h : s.CurrentViewHeight + 60);
    // Read before the redraw, which sets the box to the scaled paper and would falsify the room. A
    // hidden window still gets its fit; the draw calls test visibility themselves.
    s.CurrentViewWidth = CLng(Width(*box) - 60);
    s.CurrentViewHeight = CLng(Height(*box) - 60);
    CurrentViewScale_Sub(1);
    CurrentViewScale_Sub(2);
    CurrentView_Redraw_Sub();
}

} // namespace soltena
