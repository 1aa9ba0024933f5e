#pragma once
// The management window: one group of options each for the parameter file, the common format
// file and the data, the start and exit buttons, a progress bar per group and the status bar.
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

namespace soltena {

// The common dialog of the window: the file dialogs of the option handlers and the help calls.
struct CommonDialogControl {
    QString HelpFile;
    int HelpCommand = 0;
};

class FrmAdmintra : public platform::Form {
public:
    FrmAdmintra();
    ~FrmAdmintra() override;

    // Prepares the program before the window is shown: defaults, parameter file, the versions of
    // the three groups and the operation each group is offered. Ends the program when a group is
    // refused or its file cannot be read.
    void Form_Load(const QStringList &arguments);
    void Form_Unload(int &Cancel) override;

    // The headline from the parameter and data operations.
    void SetSignalText_Sub();
    // Phase 0 ready, 2 running: enabling and the selected option of each group.
    void SetControlState_Sub(int16_t ControlPhase);

    void optParameterMenu_Click(int Index);
    void optPrtParameterMenu_Click(int Index);
    void optDataMenu_Click(int Index);
    void cmdStart_Click();
    void cmdExit_Click();
    void mnuFileExit_Click();
    void mnuWindowDataInit_Click();
    void mnuHelpContents_Click();
    void mnuHelpSearch_Click();
    void mnuHelpVersion_Click();

    platform::Frame fraPrtParameterMenu{this, QStringLiteral("共通フォーマット操作")};
    platform::ControlArray<platform::OptionButton> optPrtParameterMenu;
    platform::TextBox txtSoltenaPrtini{this};
    platform::TextBox txtSoltenaini{this};
    platform::Frame fraDataMenu{this, QStringLiteral("データ操作")};
    platform::ControlArray<platform::OptionButton> optDataMenu;
    platform::Frame fraParameterMenu{this, QStringLiteral("パラメータ操作")};
    platform::ControlArray<platform::OptionButton> optParameterMenu;
    platform::CommandButton cmdExit{this, QStringLiteral("終了")};
    platform::CommandButton cmdStart{this, QStringLiteral("処理開始")};
    platform::Label lblSoltenaPrtiniMenu{this, QStringLiteral("共通ﾌｫｰﾏｯﾄ操作 進捗")};
    platform::Label lblSoltenaPrtini{this, QStringLiteral("共通ﾌｫｰﾏｯﾄ名")};
    platform::Label lblSoltenaini{this, QStringLiteral("パラメータ名")};
    platform::Label lblData{this, QStringLiteral("データ操作 進捗")};
    platform::Label lblAttention{this};
    platform::Label lblSignal{this};
    platform::Label lblSoltenainiMenu{this, QStringLiteral("パラメータ操作 進捗")};
    platform::MenuItem mnuFile{*this, QStringLiteral("ﾌｧｲﾙ(&F)")};
    platform::MenuItem mnuFileExit{mnuFile, QStringLiteral("終了(&X)")};
    platform::MenuItem mnuWindow{*this, QStringLiteral("ｳｨﾝﾄﾞｳ(&W)")};
    platform::MenuItem mnuWindowDataInit{mnuWindow, QStringLiteral("ﾃﾞｰﾀ初期化ｳｨﾝﾄﾞｳ")};
    platform::MenuItem mnuHelp{*this, QStringLiteral("ﾍﾙﾌﾟ(&H)")};
    platform::MenuItem mnuHelpContents{mnuHelp, QStringLiteral("目次(&C)")};
    platform::MenuItem mnuHelpSearch{mnuHelp, QStringLiteral("検索(&S)")};
    platform::MenuItem mnuHelpVersion{mnuHelp, QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)")};
    platform::ProgressBar pgbLabelini_Make{this};
    CommonDialogControl CommonDialog1;
    platform::ProgressBar pgbData_Make{this};
    platform::StatusBar sbrBar0{*this, 2};
    platform::ProgressBar pgbLabelPrtini_Make{this};

private:
    void layOut();
    bool running_ = false; // a run of the groups is under way
};

// Ends Admintra as the unload of its main window does: the data window goes, the database and
// every file are closed, and the program ends.
void Admintra_End();

} // namespace soltena
