#pragma once
// The current view: a small tool window showing the open patient's name plate or the label of the
// set being edited, drawn by the sheet output into its picture box. A click redraws it.
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

namespace soltena {

class FrmLCurrentView : public platform::Form {
public:
    FrmLCurrentView();
    ~FrmLCurrentView() override;

    platform::PictureBoxControl picLCurrentView{&client()};

    void Form_Resize() override;
    // The view stays for the whole run: closing it only hides it behind the main window's docking.
    void picLCurrentView_Click();
};

FrmLCurrentView &frmLCurrentView();
bool frmLCurrentView_Exists();
void frmLCurrentView_Release();

} // namespace soltena
