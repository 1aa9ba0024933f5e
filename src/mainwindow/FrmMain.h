#pragma once
// The main window: the three patient boxes, the record buttons, the menus with their popup tree,
// the tool bar, the status bar, the two timers and the hidden picture holders of the format
// pictures. Its load event is the program's start-up and its unload event the one shut-down.
#include <QString>

#include <cstdint>
#include <memory>

#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

namespace soltena {

// The window's common dialog: the file-dialog settings an entry leaves stay for the next one,
// and the help file and command of the help calls.
struct CommonDialog {
    platform::FileDialogSettings settings;
    bool CancelError = false;
    QString HelpFile;
    int HelpCommand = 0;
};

class FrmMain : public platform::Form {
public:
    FrmMain();
    ~FrmMain() override;

    // ---- Controls ----
    platform::Label lblKanjaNo{&client(), QStringLiteral("キー番号")};
    platform::TextBox txtKanjaNo{&client()};
    platform::Label lblKanjaKanaName{&client(), QStringLiteral("カナ名称")};
    platform::TextBox txtKanjaKanaName{&client()};
    platform::Label lblKanjaName{&client(), QStringLiteral("名称")};
    platform::TextBox txtKanjaName{&client()};
    platform::Label lblHD_KanjaSex{&client()};
    platform::Label lblHD_KanjaAge{&client()};
    platform::Label lblNextPrint_Pos{&client()};
    platform::Label lblNextPageStart_Mes{&client(), QStringLiteral("次頁以降も有効")};
    platform::CommandButton cmdFindAll{&client(), QStringLiteral("全件検索...")};
    platform::CommandButton cmdFindKana{&client(), QStringLiteral("期限付き検索...")};
    platform::CommandButton cmdFindHeya{&client(), QStringLiteral("分類順検索...")};
    platform::CommandButton cmdWrite{&client(), QStringLiteral("保存")};
    platform::CommandButton cmdDelete{&client(), QStringLiteral("削除...")};
    platform::CommandButton cmdExit{&client(), QStringLiteral("終了")};
    // Hidden text box that carries the relay's quit link.
    platform::TextBox txtDestination{&client()};
    // Idle and lock-status timer (10 s) and lamp timer (500 ms), both off until switched on.
    platform::Timer tmrTimer0{this};
    platform::Timer tmrTimer1{this};
    CommonDialog CommonDialog1;

    // ---- Menu bar ----
    platform::MenuItem mnuFile{*this, QStringLiteral("ﾌｧｲﾙ(&F)")};
    platform::MenuItem mnuFileNPreView{mnuFile, QStringLiteral("ﾈｰﾑﾌﾟﾚｰﾄ 印刷ﾌﾟﾚﾋﾞｭｰ")};
    platform::MenuItem mnuFileNamePlatePrint{mnuFile, QStringLiteral("ﾈｰﾑﾌﾟﾚｰﾄ 印刷")};
    platform::MenuItem mnuFileNamePlateEndDoc{mnuFile, QStringLiteral("ﾈｰﾑﾌﾟﾚｰﾄ 用紙排出")};
    platform::MenuItem mnuSep1{mnuFile, QStringLiteral("-")};
    platform::MenuItem mnuFileLPreView{mnuFile, QStringLiteral("ラベル/名刺 印刷ﾌﾟﾚﾋﾞｭｰ")};
    platform::MenuItem mnuFileLabelPrint{mnuFile, QStringLiteral("ラベル/名刺 印刷")};
    platform::MenuItem mnuFileLabelEndDoc{mnuFile, QStringLiteral("ラベル/名刺 用紙排出")};
    platform::MenuItem mnuSep2{mnuFile, QStringLiteral("-")};
    platform::MenuItem mnuSep3{mnuFile, QStringLiteral("-")};
    platform::MenuItem mnuFileExit{mnuFile, QStringLiteral("終了(&X)")};
    // The read history, elements 0 to 7 between mnuSep2 and mnuSep3.
    platform::ControlArray<platform::MenuItem> mnuFileKanjaReadHistory;

    platform::MenuItem mnuedit{*this, QStringLiteral("編集(&E)")};
    platform::MenuItem mnuEditPrinterSet{mnuedit, QStringLiteral("プリンタ設定(&P)...")};
    platform::MenuItem mnuEditDate{mnuedit, QStringLiteral("ラベル日付指定(&D)...")};

    platform::MenuItem mnuParaSet{*this, QStringLiteral("ﾊﾟﾗﾒｰﾀ設定(&S)")};
    platform::MenuItem mnuLPSet_Read{mnuParaSet, QStringLiteral("パラメータを開く...")};
    platform::MenuItem mnuLPSet_Sep1{mnuParaSet, QStringLiteral("-")};
    platform::MenuItem mnuLPSet_Write{mnuParaSet, QStringLiteral("パラメータの上書き保存...")};
    platform::MenuItem mnuLPSet_NameWrite{mnuParaSet, QStringLiteral("パラメータの名前を付けて保存...")};
    platform::MenuItem mnuLPSet_Sep2{mnuParaSet, QStringLiteral("-")};
    platform::MenuItem mnuLPSet_CurrentFile{mnuParaSet, QStringLiteral("使用中のパラメータパス表示")};
    platform::MenuItem mnuLPSet_Sep3{mnuParaSet, QStringLiteral("-")};
    platform::MenuItem mnuLPSet_Kihon{mnuParaSet, QStringLiteral("基本情報")};
    platform::MenuItem mnuLPSet_KanjaNo{mnuLPSet_Kihon, QStringLiteral("キー番号パラメータ設定...")};
    platform::MenuItem mnuLPSet_KanaName{mnuLPSet_Kihon, QStringLiteral("カナ名称パラメータ設定...")};
    platform::MenuItem mnuLPSet_KanjaName{mnuLPSet_Kihon, QStringLiteral("名称パラメータ設定...")};

    platform::MenuItem mnuPrintParaSet{*this, QStringLiteral("印刷ﾌｫｰﾏｯﾄ設定(&P)")};
    platform::MenuItem mnuLPSet_LN_Read{mnuPrintParaSet, QStringLiteral("共通フォーマットを開く...")};
    platform::MenuItem mnuLPSet_LN_Sep1{mnuPrintParaSet, QStringLiteral("-")};
    platform::MenuItem mnuLPSet_LN_Write{mnuPrintParaSet, QStringLiteral("共通フォーマットの上書き保存...")};
    platform::MenuItem mnuLPSet_LN_NameWrite{mnuPrintParaSet, QStringLiteral("共通フォーマットの名前を付けて保存...")};
    platform::MenuItem mnuLPSet_LN_Sep2{mnuPrintParaSet, QStringLiteral("-")};
    platform::MenuItem mnuLPSet_LN_CurrentFile{mnuPrintParaSet, QStringLiteral("使用中の共通フォーマットパス表示")};
    platform::MenuItem mnuLPSet_LN_Sep3{mnuPrintParaSet, QStringLiteral("-")};
    platform::MenuItem mnuLPSet_NamePlate{mnuPrintParaSet, QStringLiteral("ネームプレート")};
    platform::MenuItem mnuLPSet_NamePlatePaper{mnuLPSet_NamePlate, QStringLiteral("ﾈｰﾑﾌﾟﾚｰﾄ用紙・長さの単位...")};
    platform::MenuItem mnuLPSet_NamePlateString{mnuLPSet_NamePlate, QStringLiteral("文字等...")};
    platform::MenuItem mnuLPSet_NamePlateLine{mnuLPSet_NamePlate, QStringLiteral("線・長方形...")};
    platform::MenuItem mnuLPSet_NamePlateCircle{mnuLPSet_NamePlate, QStringLiteral("円・楕円...")};
    platform::MenuItem mnuLPSet_NamePlatePicture{mnuLPSet_NamePlate, QStringLiteral("画像...")};
    platform::MenuItem mnuLPSet_Label{mnuPrintParaSet, QStringLiteral("ラベル/名刺")};
    platform::MenuItem mnuLPSet_LabelPaper{mnuLPSet_Label, QStringLiteral("ラベル用紙・長さの単位...")};
    platform::MenuItem mnuLPSet_LabelString{mnuLPSet_Label, QStringLiteral("文字等...")};
    platform::MenuItem mnuLPSet_LabelLine{mnuLPSet_Label, QStringLiteral("線・長方形...")};
    platform::MenuItem mnuLPSet_LabelCircle{mnuLPSet_Label, QStringLiteral("円・楕円...")};
    platform::MenuItem mnuLPSet_LabelPicture{mnuLPSet_Label, QStringLiteral("画像...")};

    platform::MenuItem mnuUtil{*this, QStringLiteral("ﾕｰﾃｨﾘﾃｨ(&U)")};
    platform::MenuItem mnuUtilHaitaInit{mnuUtil, QStringLiteral("排他解除...")};
    platform::MenuItem mnuUtilSep1{mnuUtil, QStringLiteral("-")};
    platform::MenuItem mnuUtilInit{mnuUtil, QStringLiteral("システム管理...")};

    platform::MenuItem mnuHelp{*this, QStringLiteral("ﾍﾙﾌﾟ(&H)")};
    platform::MenuItem mnuHelpContents{mnuHelp, QStringLiteral("目次(&C)")};
    platform::MenuItem mnuHelpSearch{mnuHelp, QStringLiteral("検索(&S)")};
    platform::MenuItem mnuHelpVersion{mnuHelp, QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)")};

    // ---- Popup tree, hidden from the menu bar ----
    platform::MenuItem popmnuParaSet{*this, QStringLiteral("★ﾊﾟﾗﾒｰﾀ設定ﾎﾟｯﾌﾟｱｯﾌﾟﾒﾆｭｰ")};
    platform::MenuItem popmnuLPSet_Kihon{popmnuParaSet, QStringLiteral("★患者基本情報")};
    platform::MenuItem popmnuLPSet_KanjaNo_Parent{popmnuLPSet_Kihon, QStringLiteral("★キー番号")};
    platform::MenuItem popmnuLPSet_KanjaNo{popmnuLPSet_KanjaNo_Parent, QStringLiteral("キー番号パラメータ設定...")};
    platform::MenuItem popmnuLPSet_KanaName_Parent{popmnuLPSet_Kihon, QStringLiteral("★カナ名称")};
    platform::MenuItem popmnuLPSet_KanaName{popmnuLPSet_KanaName_Parent, QStringLiteral("カナ名称パラメータ設定...")};
    platform::MenuItem popmnuLPSet_KanjaName_Parent{popmnuLPSet_Kihon, QStringLiteral("★名称")};
    platform::MenuItem popmnuLPSet_KanjaName{popmnuLPSet_KanjaName_Parent, QStringLiteral("名称パラメータ設定...")};
    platform::MenuItem popmnuLPSet_NamePlate_Parent{popmnuParaSet, QStringLiteral("★ネームプレート")};
    platform::MenuItem popmnuLPSet_NamePlatePaper{popmnuLPSet_NamePlate_Parent, QStringLiteral("ﾈｰﾑﾌﾟﾚｰﾄ用紙・長さの単位設定...")};
    platform::MenuItem popmnuLPSet_NamePlateString{popmnuLPSet_NamePlate_Parent, QStringLiteral("文字等 印刷設定...")};
    platform::MenuItem popmnuLPSet_NamePlateLine{popmnuLPSet_NamePlate_Parent, QStringLiteral("線・長方形 印刷設定...")};
    platform::MenuItem popmnuLPSet_NamePlateCircle{popmnuLPSet_NamePlate_Parent, QStringLiteral("円・楕円 印刷設定...")};
    platform::MenuItem popmnuLPSet_NamePlatePicture{popmnuLPSet_NamePlate_Parent, QStringLiteral("画像 印刷設定...")};
    platform::MenuItem popmnuLPSet_Label_Parent{popmnuParaSet, QStringLiteral("★ラベル")};
    platform::MenuItem popmnuLPSet_LabelPaper{popmnuLPSet_Label_Parent, QStringLiteral("ラベル用紙・長さの単位設定...")};
    platform::MenuItem popmnuLPSet_LabelString{popmnuLPSet_Label_Parent, QStringLiteral("文字等 印刷設定...")};
    platform::MenuItem popmnuLPSet_LabelLine{popmnuLPSet_Label_Parent, QStringLiteral("線・長方形 印刷設定...")};
    platform::MenuItem popmnuLPSet_LabelCircle{popmnuLPSet_Label_Parent, QStringLiteral("円・楕円 印刷設定...")};
    platform::MenuItem popmnuLPSet_LabelPicture{popmnuLPSet_Label_Parent, QStringLiteral("画像 印刷設定...")};

    // ---- Tool bar and status bar ----
    platform::Toolbar tbrBar0{*this};
    platform::StatusBar sbrBar0{*this, 2};

    // ---- Window events ----
    // Start-up of the program; runs once when the program creates the window.
    void Form_Load();
    // The one shut-down: save questions, paper eject, lock-file sign-off, closes, end. Never returns.
    void Form_Unload(int &Cancel) override;
    // Unloads the window, which is the shut-down; never returns.
    [[noreturn]] void UnloadMain();
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_MouseMove(int Button, int Shift, float X, float Y) override;

    // An exit the clerk asked for settles first every kind of work the end would drop (PendingWork):
    // Yes saves (false when the save did not go through), No leaves it, Cancel stays (false).
    bool ExitWorkSettle();
    // Work that an end now would drop.
    bool WorkPending();

    // ---- Buttons ----
    void cmdExit_Click();
    void cmdFindAll_Click();
    void cmdFindKana_Click();
    void cmdFindHeya_Click();
    void cmdWrite_Click();
    void cmdDelete_Click();
    void cmdDelete_GotFocus() {}

    // ---- Timers ----
    void tmrTimer0_Timer();
    void tmrTimer1_Timer();

    // ---- The patient boxes ----
    void txtKanjaNo_GotFocus();
    void txtKanjaNo_KeyDown(int &KeyCode, int Shift);
    void txtKanjaNo_LostFocus();
    void txtKanjaKanaName_Change();
    void txtKanjaKanaName_GotFocus();
    void txtKanjaKanaName_KeyDown(int &KeyCode, int Shift);
    void txtKanjaName_Change();
    void txtKanjaName_KeyDown(int &KeyCode, int Shift);
    void lblKanjaNo_MouseUp(int Button, int Shift, float X, float Y);
    void lblKanjaKanaName_MouseUp(int Button, int Shift, float X, float Y);
    void lblKanjaName_MouseUp(int Button, int Shift, float X, float Y);

    // ---- Tool bar ----
    void tbrBar0_ButtonClick(const QString &Key);

    // ---- Menus ----
    void mnuFileNPreView_Click();
    void mnuFileNamePlatePrint_Click();
    void mnuFileNamePlateEndDoc_Click();
    void mnuFileLPreView_Click();
    void mnuFileLabelPrint_Click();
    void mnuFileLabelEndDoc_Click();
    void mnuFileKanjaReadHistory_Click(int Index);
    void mnuFileExit_Click();
    void mnuEditPrinterSet_Click();
    void mnuEditDate_Click();
    void mnuLPSet_Read_Click();
    void mnuLPSet_Write_Click();
    void mnuLPSet_NameWrite_Click();
    void mnuLPSet_CurrentFile_Click();
    void mnuLPSet_KanjaNo_Click();
    void mnuLPSet_KanaName_Click();
    void mnuLPSet_KanjaName_Click();
    void mnuLPSet_LN_Read_Click();
    void mnuLPSet_LN_Write_Click();
    void mnuLPSet_LN_NameWrite_Click();
    void mnuLPSet_LN_CurrentFile_Click();
    void mnuLPSet_NamePlatePaper_Click();
    void mnuLPSet_NamePlateString_Click();
    void mnuLPSet_NamePlateLine_Click();
    void mnuLPSet_NamePlateCircle_Click();
    void mnuLPSet_NamePlatePicture_Click();
    void mnuLPSet_LabelPaper_Click();
    void mnuLPSet_LabelString_Click();
    void mnuLPSet_LabelLine_Click();
    void mnuLPSet_LabelCircle_Click();
    void mnuLPSet_LabelPicture_Click();
    void mnuUtilHaitaInit_Click();
    void mnuUtilInit_Click();
    void mnuHelpContents_Click();
    void mnuHelpSearch_Click();
    void mnuHelpVersion_Click();

protected:
    // The window's close box is an exit the clerk asked for.
    void closeEvent(QCloseEvent *e) override;

private:
    void wireEvents();
    // Counts every key press and mouse click in the program's windows as the clerk's activity.
    std::unique_ptr<QObject> activity_;
    int16_t firstActivation_ = 0;
    bool startUpDone_ = false; // the first activation's work waits for a completed start-up
};

// The one main window of the program, made on first use.
FrmMain &frmMain();
// Whether the main window exists now.
bool frmMainExists();
// Every end the program does not choose itself (an error box's キャンセル, a signal) goes through the
// main window's shut-down, as its own ends do (platform::ShutDown). Start-up installs it.
void MainShutDown_Install();
// Releases the main window (shut-down, and tests between cases).
void frmMain_Release();
// The question 削除 asks, naming the open patient.
QString DeleteQuestion_Text();

} // namespace soltena
