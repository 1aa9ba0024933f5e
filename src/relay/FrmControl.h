#pragma once
// The relay program's only window. At start it makes sure the installation has a parameter file,
// hands over to system management when it has none, and otherwise starts the main program; it
// then stays open as the partner of the link that the main program tells to quit. Started in
// wait mode (after an idle close of the main program) it starts nothing and offers a restart
// button and an exit button instead.
#include <QStringList>

#include <memory>

#include "platform/system/dde.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

namespace soltena {

class FrmControl : public platform::Form {
public:
    FrmControl();
    ~FrmControl() override;

    platform::CommandButton cmdExit{this, QStringLiteral("終了")};
    platform::CommandButton cmdKanjaKidou{this, QStringLiteral("再起動")};
    platform::TextBox txtSource{this};   // the item the main program pokes
    platform::Label Image1{this};
    platform::Label lblProductName{this, QStringLiteral("ソルテナ")};

    // Start-up with the program's arguments (without its own name). Ends the program itself when
    // it hands over, refuses or cannot read the parameter file.
    void Form_Load(const QStringList &arguments);
    void Form_Activate() override {}
    // Every unload ends the program.
    void Form_Unload(int &Cancel) override;
    void cmdKanjaKidou_Click();
    void cmdExit_Click();
    void txtSource_Change();

private:
    // Asks whether to hand over to system management (`detected` names the first start found);
    // either answer ends the program.
    [[noreturn]] void offerHandOver(const QString &detected);
    // Runs a start-up step under the error box; Cancel ends the program.
    void startupStep(const std::function<void()> &step);
    std::unique_ptr<platform::DdeServer> source_;
};

// The relay's one window.
FrmControl &frmControl();

// The arguments the main program is started with: "/I=" and the parameter file in use, "/IP="
// and the parameter FileLabelPrtInp as it stands (the access word goes with every start).
QStringList SoltenaStart_Arguments();

} // namespace soltena
