// The picture tab: the pictures of the designed kind in hidden holders with their width-to-height
// ratios, the thumbnail, the display of a picture item beside the values its fields had when the
// format was read or saved, the checks of position, size, percentages and clipping with the
// keep-ratio rule, and the check of a new picture path that fits the picture onto the label.
#include "designer/FrmLPSet_LN.h"

#include <map>

#include <cmath>

#include "common/LSubMsg.h"
#include "common/LSubMsgRetry.h"
#include "common/LSub_Bas.h"
#include "designer/LPSet_LN.h"
#include "designer/LPSet_LN_Fatal.h"
#include "designer/LPSet_LN_ItemRules.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtTexts.h"
#include "platform/files/shown_name.h"
#include "platform/ui/msgbox.h"
#include "platform/print/picture.h"
#include "platform/system/runtime.h"

namespace soltena {

using platform::TextBox;

namespace {

// An empty holder is an inch square: its size is the 100 % of the percentages and what a deleted
// path fits onto the label, so it must never be zero.
constexpr double EmptyHolderSize = 1440;

const QString pictureTab = QStringLiteral("画像");

std::shared_ptr<LclsLabelPrtini_Picture> workingPicture()
{
    return colLabelPrtPictureLN.Item(CurrentPaperKubun + LN_Picture_Key2[LN_Kind()]);
}

// The holder index of the kind's picture item: the second digit of its code.
int holderIndex() { return static_cast<int>(platform::Val(LN_Picture_Key2[LN_Kind()].mid(1, 1))); }

// Nearest whole number, halves to the even neighbour.
double wholeEven(double value) { return std::nearbyint(value); }

QString percentText(double percent) { return QString::number(percent, 'f', 2); }

// What each percentage box was last given for which size: the picture's size the percentage is of
// can change while the box shows it (the holder's, with no picture held, as the tab is laid out),
// and a text confirmed as it was given stands for the size it was given for, never for the size
// taken again from a percentage of two decimals.
std::map<const TextBox *, std::pair<float, QString>> &percentsShown()
{
    static std::map<const TextBox *, std::pair<float, QString>> shown;
    return shown;
}
void showPercent(TextBox &box, float size, const QString &text)
{
    box.setText(text);
    percentsShown()[&box] = {size, text};
}

// A size that keeps the sign the member had, zero counting as positive.
float keepSign(float size, float before) { return (size < 0) != (before < 0) ? -size : size; }

// The picture's own size in twips: the held picture's exact size (a metafile's is seldom whole
// pixels, and its percentages are taken from it), else the holder's.
QSizeF heldSize(const PictureHolderBox &holder)
{
    if (!holder.Picture.isEmpty())
        return QSizeF(holder.Picture.Width(), holder.Picture.Height());
    return QSizeF(platform::Width(holder), platform::Height(holder));
}

// The factor that fits a picture of `size` twips into 80 % of the room right of and below the
// selected item's start on its label, never enlarging it.
float fitFactor(const QSizeF &size)
{
    const auto paper = colLabelPrtPaperLN.Item(CurrentPaperKubun + QStringLiteral("00"));
    const auto item = workingPicture();
    const float fW = static_cast<float>(wholeEven((paper->Width - item->X1) * 0.8) / size.width());
    const float fH = static_cast<float>(wholeEven((paper->Height - item->Y1) * 0.8) / size.height());
    const float f = fW < fH ? fW : fH;
    return f > 1 ? 1 : f;
}

void holdPicture(PictureHolderBox &holder, const platform::Picture &picture)
{
    holder.Picture = picture;
    holder.unreadable = false;
    holder.tooLarge = false;
    const bool held = !picture.isEmpty();
    holder.setSizeTwips(held ? picture.Width() : EmptyHolderSize, held ? picture.Height() : EmptyHolderSize);
}

} // namespace

// ---- Pictures and thumbnail ----

void FrmLPSet_LN::picLPS_LN_Picture_Load()
{
    for (int n = 0; n < 4; ++n) {
        PictureHolderBox &holder = picLPS_LN_Picture(n);
        holder.setBorderStyle(0);
        holder.canvas().Cls();
        holdPicture(holder, {});
        // A missing item, a missing file or a file that is no picture leaves the holder empty.
        try {
            const auto item = colLabelPrtPicture.Item(CurrentPaperKubun + QStringLiteral("9") + QString::number(n));
            holdPicture(holder, platform::LoadPicture(item->PicturePath));
        } catch (const platform::PlatformError &e) {
            // The notice names the cause: a file that is there but no picture is not a missing one.
            holder.unreadable = e.number() == platform::errInvalidPicture || e.number() == platform::errPathFileAccess ||
                                e.number() == platform::errPermissionDenied;
            holder.tooLarge = e.number() == platform::errPictureTooLarge;
        }
        LN_PictureRatio[n] = holder.Picture.isEmpty()
                                 ? 1.0f
                                 : static_cast<float>(heldSize(holder).width() / heldSize(holder).height());
    }
}

void FrmLPSet_LN::picLPS_LN_Picture_PreView_Display()
{
    const PictureHolderBox &holder = picLPS_LN_Picture(holderIndex());
    const double W = platform::Width(holder), H = platform::Height(holder);
    const int32_t w = platform::CLng(W), h = platform::CLng(H);
    const int32_t maxW = LNPreViewArea[6], maxH = LNPreViewArea[7], left0 = LNPreViewArea[8];
    const float fx = static_cast<float>(double(maxW) / w), fy = static_cast<float>(double(maxH) / h);
    // A small picture is shown enlarged: the zoom has no upper bound.
    const int32_t zoom = platform::CLng((fx < fy ? fx : fy) * 100.0f);

    platform::PictureBoxControl &thumb = picLPS_LN_Picture_PreView;
    thumb.setSizeTwips(double(int64_t(w) * zoom / 100 + 60), double(int64_t(h) * zoom / 100 + 60));
    platform::setLeft(thumb, (maxW - platform::Width(thumb)) / 2 + left0);
    thumb.canvas().Cls();
    if (!holder.Picture.isEmpty()) {
        txtLPS_LN_Picture_PreView_Error.setVisible(false);
        thumb.setVisible(true);
        thumb.canvas().PaintPicture(holder.Picture, 0, 0, double(platform::CLng(W * zoom) / 100),
                                    double(platform::CLng(H * zoom) / 100));
        platform::setTop(lblLPS_LN_Picture_PreView_Ratio, platform::Top(thumb) + platform::Height(thumb) + 120);
        lblLPS_LN_Picture_PreView_Ratio.setText(QStringLiteral("表示倍率 ") + QString::number(zoom) +
                                                QStringLiteral("%"));
        lblLPS_LN_Picture_PreView_Ratio.setVisible(true);
    } else {
        thumb.setVisible(false);
        lblLPS_LN_Picture_PreView_Ratio.setVisible(false);
        txtLPS_LN_Picture_PreView_Error.setText(PictureNotHeldText(holder.unreadable, holder.tooLarge));
        txtLPS_LN_Picture_PreView_Error.setVisible(!workingPicture()->PicturePath.isEmpty());
    }
}

QString FrmLPSet_LN::PictureNotHeldText(bool unreadable, bool tooLarge)
{
    if (tooLarge)
        return QStringLiteral("　　画像が大きすぎて\r\n　　表示できません！");
    return unreadable ? QStringLiteral("　　画像ファイルを\r\n　　画像として　\r\n　　読み込めません！")
                      : QStringLiteral("　　画像ファイルが\r\n　　指定したパスに　\r\n　　存在しません！");
}

void FrmLPSet_LN::chkLPS_LN_PictureClip_Use_Set()
{
    const bool on = chkLPS_LN_PictureClip_Use.value() != 0;
    for (int i : {0, 1}) {
        txtLPS_LN_PictureClip_X(i).setEnabled(on);
        txtLPS_LN_PictureClip_Y(i).setEnabled(on);
    }
}

void FrmLPSet_LN::chkLPS_LN_Picture_XY_DifferentRatio_Set() {}

// ---- Display ----

void FrmLPSet_LN::LPSet_LN_Picture_Display(const QString &Key2)
{
    const LNDisplay d{Key2, QStringLiteral("  ( ここは パラメータ設定画面の表示関数(LPSet_LN_Picture_Display)内です。) "),
                      LNFatalUnload::DesignerAndMainWindows};
    cmdLPS_LN_Picture_PathDialog.setEnabled(!Key2.isEmpty());
    for (platform::Label *label :
         {&lblLPS_LN_Picture_Output_Default, &lblLPS_LN_Picture_PrintOrder_Default, &lblLPS_LN_Picture_X_Default(0),
          &lblLPS_LN_Picture_Y_Default(0), &lblLPS_LN_Picture_X_Default(1), &lblLPS_LN_Picture_Y_Default(1),
          &lblLPS_LN_Picture_X_Ratio_Default, &lblLPS_LN_Picture_Y_Ratio_Default,
          &lblLPS_LN_Picture_XY_DifferentRatio_Default, &lblLPS_LN_PictureClip, &lblLPS_LN_PictureClip_X_Default(0),
          &lblLPS_LN_PictureClip_Y_Default(0), &lblLPS_LN_PictureClip_X_Default(1), &lblLPS_LN_PictureClip_Y_Default(1)})
        label->setText(QString());
    auto check = [](platform::CheckBox &box, bool &flag, int value) {
        flag = false;
        box.setValue(value);
        flag = true;
    };

    if (Key2.isEmpty()) {
        LNDisplay::option(optLPS_LN_Picture_OutPut, LNClickF.PictureOutPut, 0);
        lblLPS_LN_Picture_PrintOrder_LastValue.setText(QString());
        picturePathShow(QString(), QString());
        for (TextBox *box : {&txtLPS_LN_Picture_X(0), &txtLPS_LN_Picture_Y(0), &txtLPS_LN_Picture_X(1),
                             &txtLPS_LN_Picture_X_Ratio, &txtLPS_LN_Picture_Y(1), &txtLPS_LN_Picture_Y_Ratio})
            box->setText(QString());
        check(chkLPS_LN_Picture_XY_DifferentRatio, LNClickF.PictureXYRatio, 0);
        check(chkLPS_LN_PictureClip_Use, LNClickF.PictureClip, 0);
        for (int i : {0, 1}) {
            txtLPS_LN_PictureClip_X(i).setText(QString());
            txtLPS_LN_PictureClip_Y(i).setText(QString());
        }
        return;
    }

    std::shared_ptr<LclsLabelPrtini_Picture> item;
    d.step([&] { item = colLabelPrtPictureLN.Item(CurrentPaperKubun + Key2); });
    if (!item)
        return;
    const PictureHolderBox *holder = nullptr;
    d.step([&] { holder = &picLPS_LN_Picture(holderIndex()); });
    auto percent = [&](float size, bool across) {
        return percentText(size / (across ? heldSize(*holder).width() : heldSize(*holder).height()) * 100);
    };

    d.step([&] { LNDisplay::option(optLPS_LN_Picture_OutPut, LNClickF.PictureOutPut, item->OutputF); });
    d.initial("03", [&](const QString &v) {
        lblLPS_LN_Picture_Output_Default.setText(LNDisplay::optionCaption(optLPS_LN_Picture_OutPut, v));
    });
    lblLPS_LN_Picture_PrintOrder_LastValue.setText(item->PrintOrder);
    d.initial("16", [&](const QString &v) { lblLPS_LN_Picture_PrintOrder_Default.setText(v); });
    // A path typed and not taken yet stays while its item is shown again (a rectangle drawn on the
    // preview, which takes no focus from the box): OK still takes it.
    if (Key2 != picturePathKey_ || txtLPS_LN_Picture_Path.text() == picturePathShown_)
        picturePathShow(item->PicturePath, Key2);
    d.step([&] { picLPS_LN_Picture_PreView_Display(); });
    d.length(txtLPS_LN_Picture_X(0), item->X1);
    d.length(txtLPS_LN_Picture_Y(0), item->Y1);
    d.initial("04", [&](const QString &v) { lblLPS_LN_Picture_X_Default(0).setText(v); });
    d.initial("05", [&](const QString &v) { lblLPS_LN_Picture_Y_Default(0).setText(v); });
    d.length(txtLPS_LN_Picture_X(1), item->Width1);
    d.length(txtLPS_LN_Picture_Y(1), item->Height1);
    d.initial("06", [&](const QString &v) { lblLPS_LN_Picture_X_Default(1).setText(v); });
    d.initial("07", [&](const QString &v) { lblLPS_LN_Picture_Y_Default(1).setText(v); });
    if (holder) {
        showPercent(txtLPS_LN_Picture_X_Ratio, item->Width1, percent(item->Width1, true));
        showPercent(txtLPS_LN_Picture_Y_Ratio, item->Height1, percent(item->Height1, false));
        d.initial("06", [&](const QString &v) {
            lblLPS_LN_Picture_X_Ratio_Default.setText(percent(LabelPrtText_Single(v), true));
        });
        d.initial("07", [&](const QString &v) {
            lblLPS_LN_Picture_Y_Ratio_Default.setText(percent(LabelPrtText_Single(v), false));
        });
    }
    d.step([&] { check(chkLPS_LN_Picture_XY_DifferentRatio, LNClickF.PictureXYRatio, item->XYRatio); });
    d.initial("08", [&](const QString &v) {
        lblLPS_LN_Picture_XY_DifferentRatio_Default.setText(LabelPrtText_Int16(v) == 1
                                                                ? chkLPS_LN_Picture_XY_DifferentRatio.text()
                                                                : QStringLiteral("縦/横の比率を保持する"));
    });
    chkLPS_LN_Picture_XY_DifferentRatio_Set();
    d.step([&] { check(chkLPS_LN_PictureClip_Use, LNClickF.PictureClip, item->ClipF); });
    d.initial("09", [&](const QString &v) {
        lblLPS_LN_PictureClip.setText(LabelPrtText_Int16(v) == 1 ? chkLPS_LN_PictureClip_Use.text()
                                                                 : QStringLiteral("クリッピング領域を使わない"));
    });
    chkLPS_LN_PictureClip_Use_Set();
    d.length(txtLPS_LN_PictureClip_X(0), item->Clip_X2);
    d.length(txtLPS_LN_PictureClip_Y(0), item->Clip_Y2);
    d.initial("10", [&](const QString &v) { lblLPS_LN_PictureClip_X_Default(0).setText(v); });
    d.initial("11", [&](const QString &v) { lblLPS_LN_PictureClip_Y_Default(0).setText(v); });
    d.length(txtLPS_LN_PictureClip_X(1), item->Clip_Width2);
    d.length(txtLPS_LN_PictureClip_Y(1), item->Clip_Height2);
    d.initial("12", [&](const QString &v) { lblLPS_LN_PictureClip_X_Default(1).setText(v); });
    d.initial("13", [&](const QString &v) { lblLPS_LN_PictureClip_Y_Default(1).setText(v); });
}

// ---- Position, size, percentages and clipping ----

namespace {

// One direction of the picture: across (X, width) or down (Y, height), with its members, boxes
// and the words of its messages.
struct PictureAxis {
    bool across;
    float LclsLabelPrtini_Picture::*start;
    float LclsLabelPrtini_Picture::*size;
    float LclsLabelPrtini_Picture::*clipStart;
    float LclsLabelPrtini_Picture::*clipSize;
    platform::ControlArray<TextBox> FrmLPSet_LN::*boxes;
    TextBox FrmLPSet_LN::*percent;
    platform::ControlArray<TextBox> FrmLPSet_LN::*clipBoxes;
    const char16_t *startWords, *sizeWords, *clipStartWords, *clipSizeWords, *percentWords;
};

const PictureAxis acrossAxis{true,
                             &LclsLabelPrtini_Picture::X1,
                             &LclsLabelPrtini_Picture::Width1,
                             &LclsLabelPrtini_Picture::Clip_X2,
                             &LclsLabelPrtini_Picture::Clip_Width2,
                             &FrmLPSet_LN::txtLPS_LN_Picture_X,
                             &FrmLPSet_LN::txtLPS_LN_Picture_X_Ratio,
                             &FrmLPSet_LN::txtLPS_LN_PictureClip_X,
                             u"開始点（Ｘ座標）",
                             u"幅",
                             u"クリッピング領域の開始点（Ｘ座標）",
                             u"クリッピング領域の幅",
                             u"「画像の幅の％」"};
const PictureAxis downAxis{false,
                           &LclsLabelPrtini_Picture::Y1,
                           &LclsLabelPrtini_Picture::Height1,
                           &LclsLabelPrtini_Picture::Clip_Y2,
                           &LclsLabelPrtini_Picture::Clip_Height2,
                           &FrmLPSet_LN::txtLPS_LN_Picture_Y,
                           &FrmLPSet_LN::txtLPS_LN_Picture_Y_Ratio,
                           &FrmLPSet_LN::txtLPS_LN_PictureClip_Y,
                           u"開始点（Ｙ座標）",
                           u"高さ",
                           u"クリッピング領域の開始点（Ｙ座標）",
                           u"クリッピング領域の高さ",
                           u"「画像の高さの％」"};

const PictureAxis &other(const PictureAxis &axis) { return axis.across ? downAxis : acrossAxis; }

QString words(const char16_t *text) { return QString::fromUtf16(text); }

// The picture's own size in one direction (see heldSize).
double holderSize(FrmLPSet_LN &form, const PictureAxis &axis)
{
    const QSizeF size = heldSize(form.picLPS_LN_Picture(holderIndex()));
    return axis.across ? size.width() : size.height();
}

QString percentOf(FrmLPSet_LN &form, const PictureAxis &axis, float size)
{
    return percentText(static_cast<float>(size / holderSize(form, axis) * 100));
}

// Stores a new size and, with the proportions held, the other size that follows it; the texts of
// both are made first, so a size too large to show stores nothing.
bool storeSizes(FrmLPSet_LN &form, const PictureAxis &axis, const QString &name, float size, bool follow,
                float otherSize)
{
    const auto item = workingPicture();
    const PictureAxis &o = other(axis);
    // A percentage, or the size that follows, can carry a size past the sheet as well: the size
    // that would leave its range is the one told.
    if (!LNBound_Accept(size, LNFieldName(pictureTab, words(axis.sizeWords)), LNPositionBound) ||
        (follow && !LNBound_Accept(otherSize, LNFieldName(pictureTab, words(o.sizeWords)), LNPositionBound)))
        return false;
    QString sizeText, otherText;
    try {
        sizeText = LNLength_Text(size);
        if (follow)
            otherText = LNLength_Text(otherSize);
    } catch (const platform::PlatformError &e) {
        if (e.number() != platform::errOverflow)
            throw;
        LNNumber_TooLarge(name);
        return false;
    }
    (*item).*axis.size = size;
    (form.*axis.boxes)(1).setText(sizeText);
    if (follow) {
        (*item).*o.size = otherSize;
        (form.*o.boxes)(1).setText(otherText);
        showPercent(form.*o.percent, otherSize, percentOf(form, o, otherSize));
    }
    return true;
}

// The position and size boxes. A new size carries the other one along while the proportions are
// held; a size box still showing the stored size keeps it and moves nothing.
bool sizeCheck(FrmLPSet_LN &form, const PictureAxis &axis, QString &Text, int16_t Index, int16_t Flag)
{
    const auto item = workingPicture();
    TextBox &box = (form.*axis.boxes)(Index);
    if (Index == 0)
        return LNLength_Check(Text, LNFieldName(pictureTab, words(axis.startWords)), LNRange::None,
                              (*item).*axis.start, box) &&
               LNConfirmed(form, Flag);
    const QString name = LNFieldName(pictureTab, words(axis.sizeWords));
    float &member = (*item).*axis.size;
    float twips = 0;
    if (!LNNumber_Accept(Text, name, LNRange::None) || !LNLength_Read(Text, member, name, twips))
        return false;
    const bool follow = item->XYRatio == 0 && !(twips == member && Text == LNLength_Text(member));
    const PictureAxis &o = other(axis);
    float otherSize = (*item).*o.size;
    if (follow) {
        const float R = LN_PictureRatio[holderIndex()];
        otherSize = keepSign(static_cast<float>(wholeEven(axis.across ? twips / R : twips * R)), otherSize);
    }
    if (!storeSizes(form, axis, name, twips, follow, otherSize))
        return false;
    showPercent(form.*axis.percent, member, percentOf(form, axis, member));
    return LNConfirmed(form, Flag);
}

// The percentage boxes: a size as a percentage of the picture's own size, the other size following
// with the same percentage while the proportions are held. A box still showing the stored size's
// percentage keeps the size, so two decimals never cut it short.
bool percentCheck(FrmLPSet_LN &form, const PictureAxis &axis, QString &Text, int16_t Flag)
{
    if (double typed = 0; TypedNumber_Read(Text, LNNumberForm, typed) == TypedNumber::Taken && std::fabs(typed) < 1e9)
        Text = percentText(typed);
    const QString name = words(axis.percentWords);
    if (!LNNumber_Accept(Text, name, LNRange::None))
        return false;
    const auto item = workingPicture();
    const auto shown = percentsShown().find(&(form.*axis.percent));
    const bool asShown = shown != percentsShown().end() && shown->second == std::pair{(*item).*axis.size, Text};
    if (!asShown && Text != percentOf(form, axis, (*item).*axis.size)) {
        const double percent = platform::Val(Text);
        const PictureAxis &o = other(axis);
        const bool follow = item->XYRatio == 0;
        const float otherSize =
            follow ? keepSign(static_cast<float>(percent * holderSize(form, o) / 100), (*item).*o.size) : 0;
        if (!storeSizes(form, axis, name, static_cast<float>(percent * holderSize(form, axis) / 100), follow,
                        otherSize))
            return false;
    }
    showPercent(form.*axis.percent, (*item).*axis.size, Text);
    return LNConfirmed(form, Flag);
}

// The clipping area counts the picture's own twips: bounded by the largest picture a format
// describes, not by the sheet.
bool clipCheck(FrmLPSet_LN &form, const PictureAxis &axis, QString &Text, int16_t Index, int16_t Flag)
{
    const auto item = workingPicture();
    return LNLength_Check(Text, LNFieldName(pictureTab, words(Index == 0 ? axis.clipStartWords : axis.clipSizeWords)),
                          LNRange::None, (*item).*(Index == 0 ? axis.clipStart : axis.clipSize),
                          (form.*axis.clipBoxes)(Index), LabelPrtClipBound) &&
           LNConfirmed(form, Flag, 5);
}

} // namespace

bool FrmLPSet_LN::txtLPS_LN_Picture_X_Check(QString &Text, int16_t Index, int16_t Flag)
{
    return sizeCheck(*this, acrossAxis, Text, Index, Flag);
}

bool FrmLPSet_LN::txtLPS_LN_Picture_Y_Check(QString &Text, int16_t Index, int16_t Flag)
{
    return sizeCheck(*this, downAxis, Text, Index, Flag);
}

bool FrmLPSet_LN::txtLPS_LN_Picture_X_Ratio_Check(QString &Text, int16_t Flag)
{
    return percentCheck(*this, acrossAxis, Text, Flag);
}

bool FrmLPSet_LN::txtLPS_LN_Picture_Y_Ratio_Check(QString &Text, int16_t Flag)
{
    return percentCheck(*this, downAxis, Text, Flag);
}

bool FrmLPSet_LN::txtLPS_LN_PictureClip_X_Check(QString &Text, int16_t Index, int16_t Flag)
{
    return clipCheck(*this, acrossAxis, Text, Index, Flag);
}

bool FrmLPSet_LN::txtLPS_LN_PictureClip_Y_Check(QString &Text, int16_t Index, int16_t Flag)
{
    return clipCheck(*this, downAxis, Text, Index, Flag);
}

bool FrmLPSet_LN::LPSet_LN_Picture_Check(int16_t Flag)
{
    // A tab that shows no item (a failed item selection) has nothing to take.
    if (!itemChosen(txtLPS_LN_Picture_X_Ratio, false))
        return true;
    bool result = true;
    // A path typed and not taken yet (never left, or left after its refusal) is taken here as Enter
    // takes it, before the sizes it fits; refused, the clerk is back in its box. A box showing what
    // the tab last showed holds nothing typed: a cleared tab never empties the item's path.
    if (txtLPS_LN_Picture_Path.text() != picturePathShown_) {
        if (!txtLPS_LN_Picture_Path_Typed()) {
            result = false;
            if (txtLPS_LN_Picture_Path.isVisible())
                txtLPS_LN_Picture_Path.SetFocus();
        }
        markChecked(txtLPS_LN_Picture_Path);
    }
    // Each check takes its box's text as it is when its turn comes, after the earlier ones rewrote boxes.
    auto run = [&](TextBox &box, const std::function<bool(QString &)> &check) {
        QString text = box.text();
        result &= check(text);
    };
    for (const PictureAxis *axis : {&acrossAxis, &downAxis}) {
        run(this->*axis->percent, [&](QString &t) { return percentCheck(*this, *axis, t, Flag); });
        for (int16_t i : {0, 1})
            run((this->*axis->boxes)(i), [&](QString &t) { return sizeCheck(*this, *axis, t, i, Flag); });
    }
    for (const PictureAxis *axis : {&acrossAxis, &downAxis})
        for (int16_t i : {0, 1})
            run((this->*axis->clipBoxes)(i), [&](QString &t) { return clipCheck(*this, *axis, t, i, Flag); });
    return result;
}

// ---- Picture path ----

void FrmLPSet_LN::picturePathShow(const QString &path, const QString &key2)
{
    txtLPS_LN_Picture_Path.setText(path);
    // What the box shows, which its half-width mode may have folded: only typing makes it differ.
    picturePathShown_ = txtLPS_LN_Picture_Path.text();
    picturePathKey_ = key2;
}

bool FrmLPSet_LN::txtLPS_LN_Picture_Path_Check(QString &Path, int16_t Flag)
{
    Path = platform::Trim(Path);
    if (!itemChosen(txtLPS_LN_Picture_Path, true) || !LabelPrtText_TypedAccept(LabelPrtFamily::Picture, "PicturePath", Path, QStringLiteral("画像パス")))
        return false;
    // A start at or beyond the label's edge leaves no room to fit a picture into: said, not a
    // picture of no size.
    if (!Path.isEmpty() && fitFactor(QSizeF(1, 1)) <= 0) {
        NoticeBox(QStringLiteral("画像の開始点（Ｘ座標・Ｙ座標）がラベルの右端または下端以降にあるため、画像を配置できません。") +
                  CrLf + QStringLiteral("開始点をラベルの内側に設定してから、画像パスを指定して下さい。"));
        return false;
    }

    // The file is loaded before anything is stored: a path that cannot be loaded leaves the item's
    // path, sizes and thumbnail as they were, and a file that is no picture is only reported.
    const int n = holderIndex();
    PictureHolderBox &holder = picLPS_LN_Picture(n);
    platform::Picture loaded;
    // A picture too large to place is said so, naming its size or what was beyond the limit, and
    // nothing is stored.
    const auto tooLarge = [&Path](const QString &why) {
        NoticeBox(QStringLiteral("画像が大きすぎるため、印刷フォーマットに設定できません。") + CrLf +
                  QStringLiteral("    ファイル名＝ ") + platform::shownFileName(Path) + CrLf + why + CrLf +
                  QStringLiteral("画像を縮小してから、画像パスを指定して下さい。"));
        return false;
    };
    try {
        loaded = platform::LoadPicture(Path);
    } catch (const platform::PlatformError &e) {
        // Within the format's bounds but beyond what can be decoded: a size, not a broken file.
        if (e.number() == platform::errPictureTooLarge)
            return tooLarge(QStringLiteral("    ") + e.description());
        const bool missing = e.number() == platform::errFileNotFound;
        MsgText = CrLf +
                  (missing ? QStringLiteral("画像パスのファイルが存在しません。")
                           : QStringLiteral("画像パスのファイルを画像として読み込めません。")) +
                  CrLf + QStringLiteral("    ファイル名＝ ") + platform::shownFileName(Path) + CrLf + CrLf +
                  QStringLiteral("画像パスを正しく設定してください｡");
        // A path that names no file is always one the clerk typed (in the box or the dialog's name
        // field): a notice under the system's title, as every refused typed text is, not an error box.
        MsgAnswer = platform::MsgBox(MsgText, missing ? platform::vbOKOnly : platform::vbOKOnly | platform::vbInformation,
                                     MsgTitleNormal);
        return false;
    }
    // A picture larger than a format describes would get a clipping area no format holds: said, with
    // the largest size, rather than refused by its own clipping boxes.
    if (loaded.Width() > platform::MaxPictureTwips || loaded.Height() > platform::MaxPictureTwips) {
        const QString most = QString::number(qint64(platform::MaxPictureTwips / platform::ScreenTwipsPerPixel));
        return tooLarge(QStringLiteral("    画像の大きさ＝ ") + QString::number(qint64(loaded.pixelSize().width())) +
                        QStringLiteral(" × ") + QString::number(qint64(loaded.pixelSize().height())) +
                        QStringLiteral(" ピクセル（幅・高さとも ") + most + QStringLiteral(" ピクセルまで）"));
    }
    // A picture that, fitted into the room from its start to the label's edges, would shrink below a
    // pixel in one direction (a long thin picture, or a start near the edge) cannot be placed either:
    // the cause told is the size, since the start lies inside the label.
    if (!loaded.isEmpty()) {
        const double f = fitFactor(QSizeF(loaded.Width(), loaded.Height()));
        if (loaded.Width() * f < platform::ScreenTwipsPerPixel || loaded.Height() * f < platform::ScreenTwipsPerPixel) {
            NoticeBox(QStringLiteral("画像を開始点（Ｘ座標・Ｙ座標）からラベルの右端・下端までに収めると、画像の幅または高さが１ピクセル未満になるため、画像を配置できません。") +
                      CrLf + QStringLiteral("開始点をラベルの左上寄りに設定するか、縦横の比率がラベルに収まる画像を指定して下さい。"));
            return false;
        }
    }
    const auto item = workingPicture();
    item->PicturePath = Path;
    picturePathShow(Path, LN_Picture_Key2[LN_Kind()]);
    holdPicture(holder, loaded);

    // Every step after this one offers Retry where the error may pass; Cancel ends the program.
    const QString path = Path;
    const auto box = [&path](const platform::PlatformError &e) {
        return ErrorBox_Retry(e, CrLf + ErrorDescription_Get(e) + CrLf + CrLf +
                              QStringLiteral("ここは 印刷フォーマット設定の 画像パスチェック関数です。") + CrLf + CrLf +
                              QStringLiteral(" PathName= ") + path + CrLf + CrLf +
                              QStringLiteral("以下のﾌｧｲﾙNoは異なる可能性もあります。") + CrLf +
                              QStringLiteral("(ﾌｧｲﾙNo= ") + QString::number(ErrorFileNo) + QStringLiteral("  ｴﾗｰｺｰﾄﾞ= ") +
                              QString::number(e.number()) + QStringLiteral(")"));
    };
    auto step = [&](const std::function<void()> &body) {
        if (RunStep(body, {}, box).cancelled)
            LPSet_LN_FatalEnd(LNFatalUnload::MainWindowOnly);
    };

    const double W = heldSize(holder).width(), H = heldSize(holder).height();
    LN_PictureRatio[n] = holder.Picture.isEmpty() ? 1.0f : static_cast<float>(W / H);

    float f = 1;
    step([&] {
        f = fitFactor(QSizeF(W, H));
        // An empty path sized from a start beyond the edge: no size, never a negative one.
        if (f < 0)
            f = 0;
    });
    auto fit = [&](TextBox &box, double twips, auto check) {
        step([&] {
            box.setText(LNLength_Text(static_cast<float>(twips)));
            QString text = box.text();
            (this->*check)(text, 1, 1);
        });
    };
    fit(txtLPS_LN_Picture_X(1), W * f, &FrmLPSet_LN::txtLPS_LN_Picture_X_Check);
    fit(txtLPS_LN_PictureClip_X(1), W, &FrmLPSet_LN::txtLPS_LN_PictureClip_X_Check);
    fit(txtLPS_LN_Picture_Y(1), H * f, &FrmLPSet_LN::txtLPS_LN_Picture_Y_Check);
    fit(txtLPS_LN_PictureClip_Y(1), H, &FrmLPSet_LN::txtLPS_LN_PictureClip_Y_Check);
    // The whole picture from its corner, clipping off.
    step([&] { chkLPS_LN_PictureClip_Use.setValue(0); });
    step([&] {
        QString zero = QStringLiteral("0");
        txtLPS_LN_PictureClip_X_Check(zero, 0, 1);
        zero = QStringLiteral("0");
        txtLPS_LN_PictureClip_Y_Check(zero, 0, 1);
    });
    if (Flag == 1)
        step([&] {
            picLPS_LN_Picture_PreView_Display();
            cmdLPS_LN_Undo_Clear(5);
            LPSet_LNStringLine_PreView_Display();
        });
    return true;
}

} // namespace soltena
