/*
 * Builds a small window, settles at load time how start-up goes on, and then waits for a quit text
 * or a click. Form_Load works in a fixed order: arguments and parameter file, captions and
 * picture, the link server, and the main program last. A poked text travels from the server into
 * txtSource, whose change handler compares it and unloads. Unloading drops the link and ends the
 * process.
 */
#include "relay/FrmControl.h"

#include <QBrush>
#include <QFont>
#include <QPalette>
#include <QPixmap>
#include <QScreen>

#include "common/CommandLine.h"
#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/LSubNotify.h"
#include "common/LSub_Bas.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"
#include "common/ProgramStart.h"
#include "platform/print/canvas.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"
#include "platform/print/picture.h"
#include "platform/system/runtime.h"

namespace soltena {

namespace {
FrmControl *instance = nullptr;
} // namespace

FrmControl::FrmControl()
{
    using platform::Move;
    instance = this;
    Move(*this, 0, 0);
    platform::setClientSize(*this, 5400, 2700);
    Move(Image1, 240, 240, 720, 720);
    Move(lblProductName, 1200, 360, 3900, 600);
    Move(cmdKanjaKidou, 360, 1560, 2640, 495);
    Move(cmdExit, 3240, 1560, 1560, 495);
    // The name is drawn in the face printing uses for it, through the same table of fonts.
    QFont product = platform::fontOfName(QStringLiteral("ＭＳ Ｐ明朝"));
    product.setPointSize(20);
    lblProductName.setFont(product);
    // The item is read by the link only; the user never types into it.
    txtSource.setVisible(false);
    cmdKanjaKidou.setVisible(false);
    cmdExit.setVisible(false);

    cmdExit.Click = [this] { cmdExit_Click(); };
    cmdKanjaKidou.Click = [this] { cmdKanjaKidou_Click(); };
    txtSource.Change = [this] { txtSource_Change(); };
}

FrmControl::~FrmControl()
{
    // A window built later has put itself into the pointer, so an older one being destroyed leaves
    // that registration alone.
    if (instance == this)
        instance = nullptr;
}

FrmControl &frmControl() { return *instance; }

QStringList SoltenaStart_Arguments()
{
    return {QStringLiteral("/I=") + CurrentFileLabelIni, QStringLiteral("/IP=") + iniFileLabelPrtInp};
}

// Only a cancelled result unloads; after any other the caller carries on with its next statement.
void FrmControl::startupStep(const std::function<void()> &step)
{
    if (RunStep(step, {}, ErrorBoxForm::File).cancelled)
        MainForm_Unload(*this);
}

void FrmControl::offerHandOver(const QString &detected)
{
    MsgText = detected + CrLf + QStringLiteral("初めての起動であれば、このまま処理を継続して下さい。") + CrLf +
              QStringLiteral("システム設定処理を行いますか？");
    if (platform::MsgBox(MsgText, platform::vbYesNo | platform::vbExclamation, MsgTitleNormal) == platform::vbYes)
        startupStep([] { AdmintraHandOver_Start(); });
    // Reached after No and also after a Yes whose step has returned, so Form_Load never continues
    // past this offer.
    MainForm_Unload(*this);
}

void FrmControl::Form_Load(const QStringList &arguments)
{
    platform::enterProgramFolder();
    Parameter_Default_Set();
    MessageTitle_Init();
    UpdateMode = -1;
    // The arguments are analysed before any file is looked for and again after the last read, so
    // that what they set stands over values taken from the file.
    CommandLine_Analyze(arguments);
    ProgramVersion = ProgramVersion_Make();

    // The version of a present parameter file is the main program's to check.
    if (!LabeliniFile_Sub(FileOpe_WaitExists, 0)) {
        if (Labelini_2_0_2File_Sub(FileOpe_WaitExists, 0)) {
            LabeliniReadMode = 1;
            if (!Labelini_Read())
                MainForm_Unload(*this);
            // Neither this case nor the newer one comes back, so equal versions alone leave this
            // block and go on to the read below.
            if (fixParameterVersion < ProgramVersion) {
                offerHandOver(QStringLiteral("バージョンアップ後の初めての起動を検出しました。"));
            }
            if (fixParameterVersion > ProgramVersion) {
                NoticeBox(QStringLiteral("（警告）バージョンダウンセットアップを検出しました。") + CrLf +
                          QStringLiteral("バージョンダウンはできません。") + CrLf + QStringLiteral("処理を中断します。"));
                MainForm_Unload(*this);
            }
        } else {
            offerHandOver(QStringLiteral("インストール後の初めての起動を検出しました。"));
        }
    }

    if (!Labelini_Read())
        platform::End();
    CommandLine_Analyze(arguments);

    cmdKanjaKidou.setText(iniLabelFormCaption + QStringLiteral("再起動"));
    // The constructor hid both buttons, so with WaitFlag off the window shows none.
    cmdKanjaKidou.setVisible(WaitFlag);
    cmdExit.setVisible(WaitFlag);
    setWindowTitle(iniControlFormCaption + QStringLiteral("  ﾊﾞｰｼﾞｮﾝ ") + ProgramVersion);
    // Half of the free space goes on each side: a width of 5400 on a screen of 28800 puts the left
    // edge at 11700.
    platform::Move(*this, (platform::ScreenWidth() - platform::Width(*this)) / 2,
                   (platform::ScreenHeight() - platform::Height(*this)) / 2);
    lblProductName.setText(iniLabelFormCaption);
    if (!platform::Trim(iniFileControlFormPicture).isEmpty()) {
        startupStep([this] {
            const platform::Picture picture = platform::LoadPicture(iniFileControlFormPicture);
            QPalette palette = client().palette();
            // Never a raster larger than the screen the window is on.
            palette.setBrush(QPalette::Window, QBrush(QPixmap::fromImage(picture.toImage(client().screen()->size()))));
            client().setPalette(palette);
            // Qt fills a child widget's background from its palette only with this switched on.
            client().setAutoFillBackground(true);
        });
    }

    // The main program pokes its quit into the item once its own start-up is over.
    source_ = std::make_unique<platform::DdeServer>(RelayQuitTopic);
    source_->setItem(RelayQuitItem, [this](const QString &data) { txtSource.setText(data); });
    // The item has its handler before listening begins, and the main program is started later
    // still, so its quit finds both in place.
    source_->listen();

    Show();
    platform::DoEvents();
    if (!WaitFlag)
        startupStep([] { ProgramStart_Sub(iniLabelExe, SoltenaStart_Arguments()); });
}

void FrmControl::Form_Unload(int &Cancel)
{
    (void)Cancel;
    // Still null when the unload comes before the link was made, which reset accepts. It precedes
    // End so that the link closes while the program is running.
    source_.reset();
    platform::End(0);
}

void FrmControl::cmdKanjaKidou_Click()
{
    // A main program that cannot be started is reported; the relay stays open for another try.
    RunStep([] { ProgramStart_Sub(iniLabelExe, SoltenaStart_Arguments()); }, {}, ErrorBoxForm::File);
}

void FrmControl::cmdExit_Click() { MainForm_Unload(*this); }

void FrmControl::txtSource_Change()
{
    if (txtSource.text() == RelayQuitText)
        MainForm_Unload(*this);
}

} // namespace soltena
