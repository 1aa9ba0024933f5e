#include "mainwindow/FrmLCurrentView.h"

#include <QPointer>

#include <memory>

#include "output/CurrentView.h"

namespace soltena {

namespace {
// Not owned here: the program's end takes every window down while the application lives.
QPointer<FrmLCurrentView> instance;
} // namespace

FrmLCurrentView &frmLCurrentView()
{
    if (!instance)
        instance = new FrmLCurrentView;
    return *instance;
}

bool frmLCurrentView_Exists() { return instance != nullptr; }

void frmLCurrentView_Release() { delete instance.data(); }

FrmLCurrentView::FrmLCurrentView()
{
    setWindowTitle(QStringLiteral("カレントビュー   （ビューのクリックにより表示を更新）"));
    setWindowFlag(Qt::Tool);
    // Nothing shows the window again once it is gone: its close box leaves it where it is.
    setCloseRequestPresses(nullptr);
    platform::Move(picLCurrentView, 80, 0, 5700, 3820);
    platform::setBackColor(picLCurrentView, 0x00FFFFFF);
    // The window's inner area as designed, 5835 x 3915 twips.
    resize(platform::toPixelsX(5835), platform::toPixelsY(3915));
    picLCurrentView.Click = [this] { picLCurrentView_Click(); };
}

FrmLCurrentView::~FrmLCurrentView() = default;

void FrmLCurrentView::Form_Resize() { CurrentViewForm_Resize(platform::Width(*this), platform::Height(*this)); }

void FrmLCurrentView::picLCurrentView_Click() { CurrentView_Redraw_Sub(); }

} // namespace soltena
