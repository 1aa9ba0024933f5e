#pragma once
// The lock-reset program's only window: it asks whether the shared lock file is to be blanked
// after workstations stopped without signing off, and blanks it on "はい". It runs only with a
// parameter file of its own version.
#include <QStringList>

#include <cstdint>

#include "platform/ui/forms.h"
#include "platform/ui/help.h"
#include "platform/ui/ui.h"

namespace soltena {

class FrmWipelatch : public platform::Form {
public:
    FrmWipelatch();
    ~FrmWipelatch() override;

    platform::CommandButton cmdCancel{this, QStringLiteral("ｷｬﾝｾﾙ／終了")};
    platform::CommandButton cmdKanjaWipelatch{this, QStringLiteral("はい")};
    platform::Label lblMonoRock{this, QStringLiteral("排他を解除しますか？")};
    platform::MenuItem mnuFile{*this, QStringLiteral("ﾌｧｲﾙ(&F)")};
    platform::MenuItem mnyFileExit{mnuFile, QStringLiteral("終了(&X)")};
    platform::MenuItem mnuHelp{*this, QStringLiteral("ﾍﾙﾌﾟ(&H)")};
    platform::MenuItem mnuHelpContents{mnuHelp, QStringLiteral("目次(&C)")};
    platform::MenuItem mnuHelpSearch{mnuHelp, QStringLiteral("検索(&S)")};
    platform::MenuItem mnuHelpVersion{mnuHelp, QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)")};
    platform::CommonDialogHelp CommonDialog1;

    // Start-up with the program's arguments (without its own name); ends the program itself when
    // the parameter file cannot be read or is of another version.
    void Form_Load(const QStringList &arguments);
    // Every unload closes help and ends the program.
    void Form_Unload(int &Cancel) override;
    void cmdKanjaWipelatch_Click();
    void cmdCancel_Click();
    void mnyFileExit_Click();
    void mnuHelpContents_Click();
    void mnuHelpSearch_Click();
    void mnuHelpVersion_Click();
    // Enables the reset for every access level (-1, 0 and 1); the mode is not used.
    void Wipelatch_EnabledSet(int16_t Syori_mode);
};

// The lock reset's one window.
FrmWipelatch &frmWipelatch();

} // namespace soltena
