#include "admin/FrmLDataInit.h"

#include "admin/Admintra.h"

#include <QAbstractTextDocumentLayout>
#include <QPointer>
#include <QTextBlock>

#include <algorithm>
#include <cmath>

namespace soltena {

namespace {
// The one window; made on first use and released when Admintra ends.
QPointer<FrmLDataInit> window;
} // namespace

FrmLDataInit::FrmLDataInit()
{
    using platform::Move;
    struct Place {
        platform::CheckBox *box;
        int left, top;
    };
    const Place places[] = {
        {&chkKanjaRock_Create, 360, 360},    {&chkBloodGroup_Create, 360, 840},  {&chkKa_Create, 360, 1200},
        {&chkByoshitsu_Create, 360, 1440},   {&chkShikibetsuCom_Create, 360, 1800}, {&chkComA_Create, 360, 2040},
        {&chkComB_Create, 360, 2280},        {&chkComC_Create, 360, 2520},       {&chkComD_Create, 360, 2760},
        {&chkComE_Create, 360, 3000},        {&chkComF_Create, 360, 3240},       {&chkComG_Create, 360, 3480},
        {&chkComH_Create, 360, 3720},        {&chkLabelDB_Create, 360, 4200},    {&chktblKanja_Create, 720, 4680},
        {&chktblLabel_Create, 720, 4920},    {&chktblLabelPrt_Create, 720, 5160}, {&chktblSystem_Create, 720, 4440},
    };
    for (const Place &p : places) {
        Move(*p.box, p.left, p.top, 3135, 255);
        // In the installed Japanese font some captions are wider than the designed box: the box
        // takes the width its caption needs, so no caption loses its end.
        p.box->ensurePolished();
        p.box->resize(std::max(p.box->width(), p.box->sizeHint().width()), p.box->height());
    }
    chktblSystem_Create.setEnabled(false); // it follows the database box only

    const QString crLf = QStringLiteral("\r\n");
    txtOtherFiles.setReadOnly(true);
    txtOtherFiles.setPlainText(QStringLiteral("［★ 注目］") + QString(42, u' ') + crLf + QString(5, u' ') +
                               QStringLiteral("血液型ファイル、診療科ファイル、病室ファイ") + crLf +
                               QStringLiteral("ル、識別コメントファイル、コメントＡ～Ｈファイル") + crLf +
                               QStringLiteral("の設定内容は、エディタでメンテナンスします。\t") + crLf + QString(4, u' ') +
                               crLf + QString(3, u' ') + QStringLiteral("詳しくは、ヘルプを参照して下さい。") + crLf);
    placeNote();

    chkLabelDB_Create.Click = [this] { chkLabelDB_Create_Click(); };
    cmdLDataInitHide.Click = [this] { cmdLDataInitHide_Click(); };
}

// In the installed Japanese font the note is wider and taller than its box: the box grows until
// every line shows whole, with no scroll bar taking room, and the button and the window move with
// its edges; the window is as wide as the widest check box needs too.
void FrmLDataInit::placeNote()
{
    using platform::toPixelsX;
    using platform::toPixelsY;
    txtOtherFiles.ensurePolished(); // its font and frame as shown
    txtOtherFiles.setLineWrapMode(QPlainTextEdit::NoWrap);
    txtOtherFiles.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtOtherFiles.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The box's own layout measures each line as it draws it, tab and blanks included.
    QTextDocument &text = *txtOtherFiles.document();
    qreal widest = 0, lines = 0;
    for (QTextBlock b = text.begin(); b.isValid(); b = b.next()) {
        const QRectF r = text.documentLayout()->blockBoundingRect(b);
        widest = std::max(widest, r.width());
        lines += r.height();
    }
    const int edges = 2 * txtOtherFiles.frameWidth() + 2;
    const int width = std::max(toPixelsX(3855), static_cast<int>(std::ceil(widest)) + edges);
    const int height =
        std::max(toPixelsY(1215), static_cast<int>(std::ceil(lines + 2 * text.documentMargin())) + edges);
    const QRect note(toPixelsX(240), toPixelsY(5520), width, height);
    txtOtherFiles.setGeometry(note);
    const QSize button(toPixelsX(975), toPixelsY(280));
    cmdLDataInitHide.setGeometry(QRect(QPoint(note.right() + 1 - button.width(), note.bottom() + 1 + toPixelsY(165)), button));
    int boxesRight = 0;
    for (const platform::CheckBox *box : DataInitChoice())
        boxesRight = std::max(boxesRight, box->geometry().right() + 1);
    resize(std::max({toPixelsX(4335), note.right() + 1 + toPixelsX(240), boxesRight + toPixelsX(240)}),
           std::max(toPixelsY(7215), cmdLDataInitHide.geometry().bottom() + 1 + toPixelsY(35)));
}

std::array<platform::CheckBox *, 18> FrmLDataInit::DataInitChoice()
{
    return {&chkKanjaRock_Create,   &chkBloodGroup_Create, &chkKa_Create,          &chkByoshitsu_Create,
            &chkShikibetsuCom_Create, &chkComA_Create,     &chkComB_Create,        &chkComC_Create,
            &chkComD_Create,        &chkComE_Create,       &chkComF_Create,        &chkComG_Create,
            &chkComH_Create,        &chkLabelDB_Create,    &chktblKanja_Create,    &chktblLabel_Create,
            &chktblLabelPrt_Create, &chktblSystem_Create};
}

std::array<platform::CheckBox *, 8> FrmLDataInit::chkCom_Create()
{
    return {&chkComA_Create, &chkComB_Create, &chkComC_Create, &chkComD_Create,
            &chkComE_Create, &chkComF_Create, &chkComG_Create, &chkComH_Create};
}

void FrmLDataInit::chkLabelDB_Create_Click()
{
    if (chkLabelDB_Create.value() == 1) {
        for (platform::CheckBox *box : {&chktblSystem_Create, &chktblKanja_Create, &chktblLabel_Create, &chktblLabelPrt_Create})
            box->setValue(1);
    } else {
        chktblSystem_Create.setValue(0);
    }
}

void FrmLDataInit::cmdLDataInitHide_Click() { hide(); }

FrmLDataInit &frmLDataInit()
{
    if (!window)
        window = new FrmLDataInit;
    return *window;
}

bool FrmLDataInit_Loaded() { return window != nullptr; }

void FrmLDataInit_Release()
{
    delete window;
    window = nullptr;
}

void DataInitWindow_Place(const QWidget &management, int32_t left, int32_t top)
{
    using platform::Height;
    using platform::Left;
    using platform::Top;
    using platform::Width;
    FrmLDataInit &w = frmLDataInit();
    platform::Move(w, left, top);
    const auto frame = [](const QWidget &x) { return QRectF(Left(x), Top(x), Width(x), Height(x)); };
    // The place of older versions stood over the management window, and their parameter file
    // keeps it through the version-up: such a place gives way to the place beside it.
    if (frame(w).intersects(frame(management)))
        platform::Move(w, Left(management) + Width(management), top);
    platform::keepOnScreen(w);
}

void SetDataInitCheck_Sub(int16_t phase)
{
    FrmLDataInit &w = frmLDataInit();
    // The system-table box is handled between the database box and the patient-table box; only its
    // value is ever set.
    const bool offered = phase == 1 && DataMenuOp == ManageOp_Recreate;
    const bool clear = phase == 0 || (phase == 1 && DataMenuOp == ManageOp_Nothing);
    for (platform::CheckBox *box : w.DataInitChoice()) {
        if (box == &w.chktblSystem_Create) {
            if (clear)
                box->setValue(0);
            continue;
        }
        box->setEnabled(offered);
        if (clear)
            box->setValue(0);
    }
    if (phase == 2)
        w.cmdLDataInitHide.setEnabled(false);
}

} // namespace soltena
