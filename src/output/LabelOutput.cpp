// The drawing engine: one label or name plate laid out from the loaded format and the open
// patient onto the printer, a preview box or the current view. Each drawing step runs under the
// common step runner with the engine's procedure box; the engine adds only its own pass of an
// invalid call outside a circle.
#include "output/LabelOutput.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <functional>
#include <type_traits>
#include <initializer_list>

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "datastore/LtblLabel01.h"
#include "formats/LSubPrt.h"
#include "output/FormatPicture.h"
#include "output/FrmLPrinterSet.h"
#include "output/FrmPreView.h"
#include "output/OutputCommon.h"
#include "output/OutputSources.h"
#include "output/PrintPosition.h"
#include "platform/print/printers.h"

using namespace platform;

namespace soltena {

namespace {

// What tells the two engines apart.
struct EngineKind {
    QString paperKubun;
    int16_t printerLast;     // printer targets 0 to this
    int16_t previewFirst;    // first preview target
    int16_t previewLast;
    int16_t viewFirst;       // first current-view target
    int16_t viewLast;
    int32_t PrintPositionStateType::*originX;
    int32_t PrintPositionStateType::*originY;
    std::array<Picture, 4> *pictures;
    bool passInvalidCall;    // error 5 passed over outside circles and pictures
    bool viewSkipsBlank;     // the current view follows the printer rule for blank texts
    bool viewCross;          // the current view is crossed out when the count is 0
    bool crossInSystemText;  // the cross is drawn in the system colour of button text
    QString failure; // what the error box tells the clerk: what failed and what to do
};

const EngineKind &labelKind()
{
    static const EngineKind k{QStringLiteral("2"), 7, 20, 27, 40, 47,
                              &PrintPositionStateType::DI_OriginX, &PrintPositionStateType::DI_OriginY,
                              &picLB_Picture, true, false, true, true,
                              QStringLiteral("ラベルを出力できませんでした。")};
    return k;
}

const EngineKind &namePlateKind()
{
    static const EngineKind k{QStringLiteral("1"), 0, 10, 10, 30, 30,
                              &PrintPositionStateType::NP_OriginX, &PrintPositionStateType::NP_OriginY,
                              &picNP_Picture, false, true, false, false,
                              QStringLiteral("ネームプレートを出力できませんでした。")};
    return k;
}

constexpr ColorNumber ButtonTextColor = ColorNumber(0x80000012);
const QString White = QStringLiteral("&H00FFFFFF");
const QString LightGrey = QStringLiteral("&H00E0E0E0");

// Cancel in the engine's error box leaves the whole drawing.
struct EngineCancelled {};

// Copies being drawn on the printer now: more than none only while a drawing's step or its box
// is on the way.
int printerCopiesDrawing = 0;

class Engine {
public:
    Engine(const EngineKind &kind, int16_t target, int16_t scale, int16_t count)
        : k_(kind), target_(target), s_(scale), count_(count)
    {
    }

    bool run()
    {
        CurrentPaperKubun = k_.paperKubun;
        const QScopedValueRollback drawing(printerCopiesDrawing, printerCopiesDrawing + (onPrinter() ? 1 : 0));
        try {
            if (target_ == OutputTarget_EndOfSheet)
                endOfSheet();
            else
                draw();
        } catch (const EngineCancelled &) {
            // Only a failure on the printer gives its document up: a preview or the current view
            // drawing must never drop labels already printed but not yet ejected.
            if (onPrinter() || target_ == OutputTarget_EndOfSheet)
                Printer().KillDoc();
            return false;
        }
        return true;
    }

private:
    bool onPrinter() const { return target_ >= 0 && target_ <= k_.printerLast; }
    bool onPreview() const { return target_ >= k_.previewFirst && target_ <= k_.previewLast; }
    bool onView() const { return target_ >= k_.viewFirst && target_ <= k_.viewLast; }

    // One step under the engine's error trap: true when it ran, false when it was passed over.
    // A plate takes a hundred steps: the step is called where it stands, never copied into a
    // function object of its own, and the error box is the engine's one.
    template <typename Step> bool step(Step &&f, std::initializer_list<int> passOver = {})
    {
        // The engine's own pass: an invalid call outside a circle, where its kind lets it pass.
        struct Pass {
            Engine *engine;
            std::remove_reference_t<Step> *f;
            bool invalidCallPassed = false;
        } pass{this, &f};
        const auto run = [p = &pass] {
            try {
                (*p->f)();
            } catch (const PlatformError &e) {
                if (!p->engine->k_.passInvalidCall || p->engine->inCircle_ || e.number() != errInvalidCall)
                    throw;
                p->invalidCallPassed = true;
            }
        };
        const StepOutcome outcome = RunStep(run, passOver, errorBox_);
        if (outcome.cancelled)
            throw EngineCancelled{};
        return outcome.passedError == 0 && !pass.invalidCallPassed;
    }

    void draw()
    {
        if (!onPrinter() && !onPreview() && !onView())
            return;
        surface_ = OutputSurface_Get(target_);
        if (!surface_)
            return;
        if (onPrinter()) {
            setIndex_ = target_;
            fontTarget_ = 0;
            tpp_ = surface_->TwipsPerPixelX();
            originX_ = PrintPositionState.*k_.originX;
            originY_ = PrintPositionState.*k_.originY;
        } else {
            setIndex_ = onPreview() ? target_ - k_.previewFirst : target_ - k_.viewFirst;
            fontTarget_ = target_;
            tpp_ = TwipsPerPixelX();
        }
        step([&] { colorEnabled_ = PaperItem(k_.paperKubun)->Color_Enabled == 1; });
        if (!onPrinter())
            step([&] { surface_->setBackColor(count_ != 0 ? White : LightGrey); });

        for (int order = PrintOrderMax[k_.paperKubun.toInt()]; order >= 1; --order) {
            int code = -1;
            // An order no item holds (a gap in the file's orders) is passed over: the items that are there are drawn.
            if (!step([&] {
                    if (auto entry = colLabelPrtPrintOrder.find(key(order)))
                        code = int(Val(entry->PrintValue));
                }))
                continue;
            if (code >= 1 && code <= 50)
                stringItem(code);
            else if (code >= 60 && code <= 67)
                lineItem(code);
            else if (code >= 70 && code <= 73)
                circleItem(code);
            else if (code >= 90 && code <= 93)
                pictureItem(code);
        }

        const bool cross = count_ == 0 && (onPreview() || (onView() && k_.viewCross));
        if (cross) {
            if (k_.crossInSystemText)
                step([&] { surface_->setForeColor(ButtonTextColor); });
            step([&] { surface_->setDrawWidth(1); });
            step([&] { surface_->setDrawStyle(0); });
            for (int line = 0; line < 2; ++line)
                step([&] {
                    surface_->setCurrentX(0);
                    surface_->setCurrentY(0);
                    const double w = surface_->ScaleWidth(), h = surface_->ScaleHeight();
                    if (line == 0)
                        surface_->Line(0, 0, w, h);
                    else
                        surface_->Line(w, 0, 0, h);
                });
        }
        DoEvents();
    }

    // The key of an item or print order: the paper kind and two digits, made in one piece since
    // a label looks up a score of them.
    QString key(int code) const
    {
        if (code < 0 || code > 99)
            return k_.paperKubun + Digits2(code);
        const qsizetype n = k_.paperKubun.size();
        QString made(n + 2, Qt::Uninitialized);
        QChar *at = made.data();
        std::copy_n(k_.paperKubun.constData(), n, at);
        at[n] = QChar(char16_t(u'0' + code / 10));
        at[n + 1] = QChar(char16_t(u'0' + code % 10));
        return made;
    }
    int32_t scaled(double v) const { return IntDiv(v * s_, 100); }

    void stringItem(int code)
    {
        QString text;
        if (!StringItemValue_Get(k_.paperKubun, code, setIndex_, text))
            return;
        std::shared_ptr<LclsLabelPrtini_String> item;
        if (!step([&] { item = colLabelPrtString.Item(key(code)); }))
            return;
        if (item->OutputF != 1)
            return;
        step([&] {
            surface_->setCurrentX(scaled(item->Left + originX_));
            surface_->setCurrentY(scaled(item->Top + originY_));
        });
        step([&] { OutputFontSet_Sub(fontTarget_, item->FontName, double(item->FontSize) * s_ / 100); });
        step([&] {
            surface_->setFontItalic(item->FontItalic);
            surface_->setFontBold(item->FontBold);
            surface_->setFontStrikethru(item->FontStrikethru);
            surface_->setFontUnderline(item->FontUnderline);
        });
        if (colorEnabled_)
            step([&] { surface_->setForeColor(item->ForeColor); });
        // The shipped items hold a prefix and a suffix: the text is put together once, not grown twice.
        if (!item->String1.isEmpty() || !item->String2.isEmpty()) {
            QString whole;
            whole.reserve(item->String1.size() + text.size() + item->String2.size());
            whole.append(item->String1).append(text).append(item->String2);
            text = std::move(whole);
        }
        // A packed string ends at Left: its width, blanks at the ends left out, is taken off.
        if (item->Pack == 1)
            step([&] { surface_->setCurrentX(surface_->CurrentX() - surface_->TextWidth(Trim(text))); });
        const bool printerRule = onPrinter() || (onView() && k_.viewSkipsBlank);
        if (!printerRule) {
            step([&] { surface_->Print(text); });
        } else if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c != u' '; })) {
            DoEvents();
            step([&] { surface_->Print(text); });
            DoEvents();
        }
    }

    // Line width, styles and colours of a line or circle; restore() puts them back.
    struct Saved {
        int drawWidth = 1, drawStyle = 0, fillStyle = 1;
        ColorNumber fillColor = 0;
    };

    void applyPen(Saved &saved, float drawWidth, int16_t drawStyle, int16_t fillStyle, const QString &fore,
                  const QString &fill, std::initializer_list<int> passOver)
    {
        step([&] {
            saved.drawWidth = surface_->DrawWidth();
            saved.drawStyle = surface_->DrawStyle();
            saved.fillStyle = surface_->FillStyle();
        }, passOver);
        step([&] {
            // The item's width is in twips, the surface's in pixels; the exact ratio, since a
            // divisor rounded to a whole number thickens lines on fine printers and is 0 above 1440 dpi.
            const int32_t w = int32_t(double(IntDiv(drawWidth * s_, 100)) / tpp_);
            surface_->setDrawWidth(w > 0 ? w : 1);
        }, passOver);
        step([&] { surface_->setDrawStyle(drawStyle); }, passOver);
        step([&] { surface_->setFillStyle(fillStyle); }, passOver);
        if (colorEnabled_) {
            step([&] { surface_->setForeColor(fore); }, passOver);
            step([&] { saved.fillColor = surface_->FillColor(); }, passOver);
            step([&] { surface_->setFillColor(fill); }, passOver);
        }
    }

    void restorePen(const Saved &saved, std::initializer_list<int> passOver)
    {
        step([&] { surface_->setDrawWidth(saved.drawWidth); }, passOver);
        step([&] { surface_->setDrawStyle(saved.drawStyle); }, passOver);
        step([&] { surface_->setFillStyle(saved.fillStyle); }, passOver);
        if (colorEnabled_)
            step([&] { surface_->setFillColor(saved.fillColor); }, passOver);
    }

    void lineItem(int code)
    {
        std::shared_ptr<LclsLabelPrtini_Line> item;
        if (!step([&] { item = colLabelPrtLine.Item(key(code)); }))
            return;
        if (item->OutputF != 1)
            return;
        step([&] {
            surface_->setCurrentX(IntDiv(double(originX_) * s_, 100));
            surface_->setCurrentY(IntDiv(double(originY_) * s_, 100));
        });
        Saved saved;
        applyPen(saved, item->DrawWidth, item->DrawStyle, item->FillStyle, item->ForeColor, item->FillColor, {});
        step([&] {
            const double x1 = surface_->CurrentX() + scaled(item->X1);
            const double y1 = surface_->CurrentY() + scaled(item->Y1);
            const double x2 = x1 + scaled(item->X2);
            const double y2 = y1 + scaled(item->Y2);
            if (const auto kind = LabelPrtBoxKind_Line(item->BoxF))
                surface_->Line(x1, y1, x2, y2, *kind);
        });
        restorePen(saved, {});
    }

    void circleItem(int code)
    {
        std::shared_ptr<LclsLabelPrtini_Circle> item;
        if (!step([&] { item = colLabelPrtCircle.Item(key(code)); }))
            return;
        if (item->OutputF != 1)
            return;
        inCircle_ = true;
        const std::initializer_list<int> overflow = {errOverflow};
        int32_t cx = 0, cy = 0;
        step([&] {
            cx = CLng(double(item->CenterX) + originX_);
            cy = CLng(double(item->CenterY) + originY_);
        }, overflow);
        Saved saved;
        applyPen(saved, item->DrawWidth, item->DrawStyle, item->FillStyle, item->ForeColor, item->FillColor, overflow);
        step([&] {
            if (item->AspectX == 0)
                throw item->AspectY == 0 ? PlatformError(errOverflow)
                                         : PlatformError(11, QStringLiteral("0 で除算しました。"));
            const double aspect = double(item->AspectY) / double(item->AspectX);
            surface_->Circle(IntDiv(double(cx) * s_, 100), IntDiv(double(cy) * s_, 100), scaled(item->Radius), {},
                             aspect);
        }, overflow);
        restorePen(saved, overflow);
        inCircle_ = false;
    }

    void pictureItem(int code)
    {
        std::shared_ptr<LclsLabelPrtini_Picture> item;
        if (!step([&] { item = colLabelPrtPicture.Item(key(code)); }))
            return;
        if (item->OutputF != 1)
            return;
        int32_t x = 0, y = 0, w = 0, h = 0;
        if (!step([&] {
                x = scaled(item->X1) + IntDiv(double(originX_) * s_, 100);
                y = scaled(item->Y1) + IntDiv(double(originY_) * s_, 100);
                w = scaled(item->Width1);
                h = scaled(item->Height1);
            }))
            return;
        const Picture &picture = (*k_.pictures)[code % 10];
        if (picture.isEmpty())
            return;
        // A picture of no width or height is not painted.
        step([&] {
            if (item->ClipF == 0) {
                if (w != 0 && h != 0)
                    surface_->PaintPicture(picture, x, y, w, h);
                return;
            }
            const int32_t cx = CLng(item->Clip_X2), cy = CLng(item->Clip_Y2);
            const int32_t cw = CLng(item->Clip_Width2), ch = CLng(item->Clip_Height2);
            if (w != 0 && h != 0 && cw != 0 && ch != 0)
                surface_->PaintPicture(picture, x, y, w, h, cx, cy, cw, ch);
        }, {errInvalidCall, errInvalidPropertyValue});
    }

    // The end of a full sheet: a new page or the end of the document, and the next sheet's start.
    void endOfSheet()
    {
        PrintPositionStateType &st = PrintPositionState;
        const bool label = k_.paperKubun == QStringLiteral("2");
        int16_t &ownFull = label ? st.DI_SheetFull : st.NP_SheetFull;
        const int16_t mode = label ? DI_NewPageMode : NP_NewPageMode;
        const bool shared = PrinterShared();
        if (shared ? (st.DI_SheetFull != 1 && st.NP_SheetFull != 1) : ownFull != 1)
            return;
        DoEvents();
        DoEvents();
        step([&] {
            if (mode == 0)
                Printer().NewPage();
            else
                Printer().EndDoc();
        });
        DoEvents();
        DoEvents();
        FrmLPrinterSet &ps = frmLPrinterSet();
        const bool ticked = (label ? ps.chkPSDI_NextPageStart : ps.chkPSNP_NextPageStart).value() == 1;
        if (shared) {
            st.DI_SheetFull = 0;
            st.NP_SheetFull = 0;
            if (ticked) {
                DI_StartPositionRead_Sub();
                NP_StartPositionRead_Sub();
            } else {
                st.DI_NextRow = 0;
                st.NP_NextRow = 0;
            }
        } else {
            ownFull = 0;
            if (ticked)
                label ? DI_StartPositionRead_Sub() : NP_StartPositionRead_Sub();
            else
                (label ? st.DI_NextRow : st.NP_NextRow) = 0;
        }
    }

    const EngineKind &k_;
    const std::function<bool(const PlatformError &)> errorBox_ = [this](const PlatformError &e) {
        return OutputErrorBox(e, k_.failure);
    };
    int16_t target_, s_, count_;
    Canvas *surface_ = nullptr;
    int setIndex_ = 0;
    int16_t fontTarget_ = 0;
    double tpp_ = 15;
    int32_t originX_ = 0, originY_ = 0;
    bool colorEnabled_ = false;
    bool inCircle_ = false;
};

QString shownText(const std::function<QString()> &getter) { return sourceValue(getter); }

} // namespace

bool LabelOutput_Sub(int16_t target, int16_t scale, int16_t count)
{
    return Engine(labelKind(), target, scale, count).run();
}

bool NamePlateOutput_Sub(int16_t target, int16_t scale, int16_t count)
{
    return Engine(namePlateKind(), target, scale, count).run();
}

bool PrinterCopy_Drawing() { return printerCopiesDrawing > 0; }

Canvas *OutputSurface_Get(int16_t target)
{
    if (target >= 0 && target <= 7)
        return &Printer();
    if (target == OutputTarget_NPreView)
        return frmNPreView ? &frmNPreView->picNPPreView.canvas() : nullptr;
    if (target >= 20 && target <= 27)
        return frmLPreView ? &frmLPreView->picLbPreView(target - 20).canvas() : nullptr;
    if (target >= 30 && target <= 47)
        return outputSources.picLCurrentView ? &outputSources.picLCurrentView->canvas() : nullptr;
    if (target == OutputTarget_DesignerPreView)
        return outputSources.picLPS_LNStringLine_PreView ? &outputSources.picLPS_LNStringLine_PreView->canvas()
                                                         : nullptr;
    return nullptr;
}

void OutputFontSet_Sub(int16_t target, const QString &fontName, double fontSize)
{
    if (fontSize == 0)
        fontSize = 1;
    Canvas *surface = OutputSurface_Get(target);
    if (!surface)
        return;
    if (target == 0) {
        // An empty line opens the printer's page before its font is set.
        const double x = surface->CurrentX(), y = surface->CurrentY();
        surface->Print(QString());
        surface->setCurrentX(x);
        surface->setCurrentY(y);
        surface->setFontName(fontName);
        surface->setFontSize(fontSize);
        DoEvents();
        return;
    }
    DoEvents();
    surface->setFontName(fontName);
    surface->setFontSize(fontSize);
    DoEvents();
}

bool StringItemValue_Get(const QString &paperKubun, int itemCode, int setIndex, QString &value)
{
    const OutputSources &src = outputSources;
    value.clear();
    switch (itemCode) {
    case 1: value = shownText(src.txtKanjaNo); return true;
    case 2: value = shownText(src.txtKanjaKanaName); return true;
    case 3: value = shownText(src.txtKanjaName); return true;
    case 4: value = shownText(src.cboKanjaSex); return true;
    case 5: value = shownText(src.txtKanjaBirthDate); return true;
    case 6: {
        const QString birth = shownText(src.KanjaBirthDateNorm);
        if (birth.isEmpty())
            return true;
        const QString labelDate = src.LabelDateNorm ? src.LabelDateNorm(paperKubun.toInt()) : QString();
        value = QString::number(labelDate.isEmpty() ? sourceValue(src.KanjaAge) : KanjaAge_Get(birth, labelDate));
        return true;
    }
    case 7: value = shownText(src.cboKanjaBloodGroup); return true;
    case 21: value = shownText(src.cboKaName); return true;
    case 22: value = shownText(src.cboBumonName); return true;
    case 23: value = shownText(src.cboHeyaNo); return true;
    case 24: value = shownText(src.txtBedNo); return true;
    case 40:
    case 41: return true;
    case 50: value = src.LDateText ? src.LDateText(paperKubun.toInt()) : QString(); return true;
    default: break;
    }
    if (itemCode >= 30 && itemCode <= 38 && paperKubun == QStringLiteral("2") && setIndex >= 0 && setIndex <= 7) {
        const LabelSetType &set = LabelRecord.Sets[setIndex];
        value = itemCode == 30 ? set.Shikibetsu : set.*LabelSetComments[itemCode - 31];
        return true;
    }
    return false;
}

} // namespace soltena
