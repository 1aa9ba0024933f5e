/*
 * Builds the About box and keeps one shared instance of it. The constructor lays out the controls,
 * connects the buttons and then runs Form_Load for the texts and the final position. OK only hides
 * the box, so frmLVersion returns the same form again, while closing it by the title bar or
 * calling FrmLVersion_Init drops it and the next call builds another. The system information
 * button looks for its tool through two registry values in turn.
 */
#include "common/FrmLVersion.h"


#include <QFont>
#include <QPointer>

#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "common/ProgramStart.h"
#include "platform/print/canvas.h"
#include "platform/ui/help.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"

namespace soltena {

namespace {
// A QPointer turns null by itself when the form is destroyed, so the test in frmLVersion cannot
// meet a dangling pointer.
QPointer<FrmLVersion> instance;

const QString SysInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString SysInfoLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
} // namespace

FrmLVersion::FrmLVersion()
{
    using platform::Move;
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    Move(*this, 0, 0);
    // The controls below share these units: the buttons end at 4200 + 1260 = 5460 of the 5730
    // width.
    platform::setClientSize(*this, 5730, 3300);
    Move(picIcon, 240, 240, 540, 540);
    Move(lblLVersionTitle, 1050, 240, 4350, 480);
    Move(lblVersion, 1050, 780, 4350, 300);
    Move(lblDescription, 1050, 1200, 4350, 600);
    Move(Line1, 120, 1950, 5460, 30);
    Move(cmdOK, 4200, 2160, 1260, 375);
    Move(cmdSysInfo, 4200, 2640, 1260, 375);
    Line1.setFrameShape(QFrame::HLine);
    Line1.setFrameShadow(QFrame::Sunken);
    // The name is drawn in the face printing uses for it, through the same table of fonts.
    QFont title = platform::fontOfName(QStringLiteral("ＭＳ Ｐ明朝"));
    title.setPointSize(16);
    lblLVersionTitle.setFont(title);
    lblDescription.setWordWrap(true);
    lblDescription.setText(QStringLiteral("入院患者のネームプレートとラベルを印刷するシステムです。"));
    setDefaultButton(&cmdOK);
    // One button serves both roles, so Enter and Escape alike hide the box and leave it loaded.
    setCancelButton(&cmdOK);

    cmdOK.Click = [this] { cmdOK_Click(); };
    cmdSysInfo.Click = [this] { cmdSysInfo_Click(); };
    Form_Load();
}

void FrmLVersion::Form_Load()
{
    setWindowTitle(iniLVersionFormCaption);
    platform::setLeft(*this, iniLVersionFormLeft);
    platform::setTop(*this, iniLVersionFormTop);
    lblLVersionTitle.setText(iniLabelFormCaption);
    lblVersion.setText(QStringLiteral("ﾊﾞｰｼﾞｮﾝ ") + ProgramVersion);
}

void FrmLVersion::Form_Unload(int &Cancel)
{
    (void)Cancel;
    // Closed by its title bar the box is unloaded: its next use loads it again.
    if (instance == this)
        instance = nullptr;
    // The deletion waits for the event loop; instance is cleared before it so that a call to
    // frmLVersion in between builds a new box instead of returning this one.
    deleteLater();
}

void FrmLVersion::cmdOK_Click() { hide(); }

void FrmLVersion::cmdSysInfo_Click() { StartSysInfo(); }

void FrmLVersion::StartSysInfo()
{
    // A PlatformError from the first attempt also skips the second location and leads straight to
    // the message.
    try {
        QString path;
        if (GetKeyValue(platform::HKEY_LOCAL_MACHINE, SysInfoKey, QStringLiteral("PATH"), path)) {
            ProgramStart_Sub(path, {});
            return;
        }
        if (GetKeyValue(platform::HKEY_LOCAL_MACHINE, SysInfoLocationKey, QStringLiteral("MSINFO"), path)) {
            // This value is used as a folder, so the program name is appended: "C:\Info" becomes
            // "C:\Info\MSINFO32.EXE".
            const QString program = path + QStringLiteral("\\MSINFO32.EXE");
            if (platform::fileKind(program) == platform::FileKind::Regular) {
                ProgramStart_Sub(program, {});
                return;
            }
        }
    } catch (const platform::PlatformError &) {
        // A tool that cannot be started is no tool: the box below says so.
    }
    platform::MsgBox(QStringLiteral("現時点ではｼｽﾃﾑ情報を使用できません"), platform::vbOKOnly);
}

bool FrmLVersion::GetKeyValue(quint32 KeyRoot, const QString &KeyName, const QString &SubKeyRef, QString &KeyVal)
{
    QString value;
    if (!platform::readRegistryValue(KeyRoot, KeyName, SubKeyRef, value)) {
        KeyVal.clear();
        return false;
    }
    // The value ends at its first zero character.
    const qsizetype end = value.indexOf(QChar(0));
    KeyVal = end < 0 ? value : value.left(end);
    return true;
}

FrmLVersion &frmLVersion()
{
    if (!instance)
        instance = new FrmLVersion;
    return *instance;
}

void FrmLVersion_Init()
{
    // Deletes at once, unlike Form_Unload, so references obtained earlier from frmLVersion are
    // invalid afterwards; with no box loaded this does nothing.
    delete instance;
    instance = nullptr;
}

} // namespace soltena
