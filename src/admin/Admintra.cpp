// The management program's shared state and the small routines its operations share: resetting
// the state, comparing versions, naming kept copies, running a file step under the error box,
// copying a file, taking the next rotated backup name and keeping a file a first set-up finds.
#include "admin/Admintra.h"

#include "admin/FrmAdmintra.h"
#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "common/NumberedBackup.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"

#include <QFile>

namespace soltena {

int16_t ParameterMenuOp = ManageOp_Nothing;
int16_t PrtParameterMenuOp = ManageOp_Nothing;
int16_t DataMenuOp = ManageOp_Nothing;
bool DataSetupFolderOnly = false;
bool ParameterMenuReady = false;
bool PrtParameterMenuReady = false;
bool FormatNoteSilent = false;

QString OrgFileLabelIni;
QString OrgFileLabelPrtInp;
QString OrgFileLBloodGroup;
QString OrgFileLKa;
QString OrgFileLByoshitsu;
QString OrgFileLShikibetsu;
std::array<QString, 8> OrgFileLCom;
QString FileLSubFileTmp;
QString iniFileLabelDBBakExtend;
QString FileLabelExe_2_0_2;

int32_t DataProgressCount = 0;
QString LabelDBOldPath;
QString LabelDBBakPath;
QString LabelDBInUsePath;

FrmAdmintra *frmAdmintra = nullptr;

void OrgFile_Default_Set()
{
    // The shipped copies carry the version they were delivered with, not the program's.
    const QString org = QStringLiteral(".org.2.1.5");
    OrgFileLabelIni = QStringLiteral(".\\Soltena.ini") + org;
    OrgFileLabelPrtInp = QStringLiteral(".\\SoltenaPrt.inp") + org;
    OrgFileLBloodGroup = QStringLiteral(".\\LBloodGroup.txt") + org;
    OrgFileLKa = QStringLiteral(".\\LKa.txt") + org;
    OrgFileLByoshitsu = QStringLiteral(".\\LByoshitsu.txt") + org;
    OrgFileLShikibetsu = QStringLiteral(".\\LShikibetsu.txt") + org;
    for (int k = 0; k < 8; ++k)
        OrgFileLCom[k] = QStringLiteral(".\\LCom") + QChar(u'A' + k) + QStringLiteral(".txt") + org;
    FileLSubFileTmp = QStringLiteral(".\\LSubFile.tmp");
    iniFileLabelDBBakExtend = QStringLiteral("bak");
    FileLabelExe_2_0_2 = QStringLiteral(".\\Label.exe");
}

void Admintra_Init()
{
    ParameterMenuOp = ManageOp_Nothing;
    PrtParameterMenuOp = ManageOp_Nothing;
    DataMenuOp = ManageOp_Nothing;
    DataSetupFolderOnly = false;
    ParameterMenuReady = false;
    PrtParameterMenuReady = false;
    FormatNoteSilent = false;
    DataProgressCount = 0;
    LabelDBOldPath.clear();
    LabelDBBakPath.clear();
    LabelDBInUsePath.clear();
    OrgFile_Default_Set();
}

QString LabelDBInUse() { return LabelDBInUsePath.isEmpty() ? iniFileLabelDB : LabelDBInUsePath; }

int Version_Compare(const QString &version, const QString &programVersion)
{
    return QString::compare(version, programVersion, Qt::CaseSensitive);
}

QString KeptCopyName_Get(const KeptCopyName &k)
{
    if (k.pathEmpty) {
        NoticeBox(k.emptyPathWarning);
        return {};
    }
    if (!k.emptyExtensionWarning.isEmpty() && platform::Trim(k.extension).isEmpty()) {
        NoticeBox(k.emptyExtensionWarning);
        return {};
    }
    const QString suffix = KeptCopySuffix(k.extension, k.version);
    const QString name = NumberedName_FirstFree(k.beside ? k.beside(suffix) : k.path + suffix, k.last, k.exists);
    if (name.isEmpty())
        NoticeBox(k.allTakenWarning);
    return name;
}

bool FileStep_Run(int32_t fileNo, const std::function<void()> &step)
{
    return RunStep([&] {
               ErrorFileNo = fileNo;
               ErrorTableNo = 0;
               step();
           }).ok();
}

bool FileCopy_Func(int32_t fileNo, const QString &orgPath, const QString &target)
{
    return FileStep_Run(fileNo, [&] { platform::copyFile(orgPath, target); });
}

bool SameBytes_Func(const QString &a, const QString &b)
{
    QFile one, other;
    if (!platform::openForReading(one, a) || !platform::openForReading(other, b) || one.size() != other.size())
        return false;
    while (!one.atEnd())
        if (one.read(1 << 20) != other.read(1 << 20))
            return false;
    return true;
}

QString RotatedBackupName_Get(const std::function<QString(int16_t &, int32_t &)> &name,
                              const std::function<bool(const QString &, int16_t)> &shift, const QString &backupFailed,
                              const QString &shiftFailed, const QString &kept)
{
    int16_t number = 0;
    int32_t allUsed = platform::False;
    const QString next = name(number, allUsed);
    if (next.isEmpty()) {
        NoticeBox(backupFailed);
        return {};
    }
    // The family's names are its base and a three-digit number up to the last one `name` gives.
    const QString base = next.left(next.size() - 3);
    const int last = allUsed == platform::True ? number : std::min<int>(iniParameterBakupSuMax, BackupNumberMax);
    for (int n = 1; n <= last; ++n) {
        const QString copy = base + platform::Digits3(n);
        bool same = false;
        try {
            same = platform::fileKind(copy) == platform::FileKind::Regular &&
                   SameBytes_Func(platform::localPath(copy), platform::localPath(kept));
        } catch (const platform::PlatformError &) {
            // a name that cannot be looked at is no copy of the file; the copy step names it
        }
        if (same)
            return copy;
    }
    if (allUsed == platform::True && !shift(next, number)) {
        NoticeBox(shiftFailed);
        return {};
    }
    return next;
}

SetupFound SetupFile_Keep(int32_t fileNo, const QString &target, const QByteArray &written,
                          const std::function<QString()> &keptName, const QString &keptFailed)
{
    // A set-up started in a working folder (a database it could not reach, a file it did not see)
    // would otherwise put the shipped files over the ward's own.
    // Anything else of the name (a folder, a FIFO) is refused by the copy that would keep it.
    if (platform::fileKind(target) == platform::FileKind::Absent)
        return SetupFound::Write;
    QFile found;
    if (platform::openForReading(found, platform::localPath(target)) && found.size() == written.size() &&
        found.readAll() == written)
        return SetupFound::Same;
    found.close();
    const QString name = keptName();
    if (name.isEmpty()) {
        if (!keptFailed.isEmpty())
            NoticeBox(keptFailed);
        return SetupFound::Failed;
    }
    return FileCopy_Func(fileNo, target, name) ? SetupFound::Write : SetupFound::Failed;
}

bool SetupCopy_Func(int32_t fileNo, const QString &orgPath, const QString &target, const std::function<QString()> &keptName,
                    const QString &keptFailed)
{
    QFile org;
    // A shipped copy that cannot be read is reported by the copy, which then changes nothing.
    if (!platform::openForReading(org, platform::localPath(orgPath)))
        return FileCopy_Func(fileNo, orgPath, target);
    switch (SetupFile_Keep(fileNo, target, org.readAll(), keptName, keptFailed)) {
    case SetupFound::Same: return true;
    case SetupFound::Failed: return false;
    case SetupFound::Write: break;
    }
    return FileCopy_Func(fileNo, orgPath, target);
}

void DataProgress_Step(int32_t every, bool aboveOnly)
{
    ++DataProgressCount;
    if (!frmAdmintra || every <= 0 || DataProgressCount % every != 0)
        return;
    platform::ProgressBar &bar = frmAdmintra->pgbData_Make;
    if (aboveOnly ? bar.Max() > DataProgressCount : bar.Max() >= DataProgressCount) {
        platform::DoEvents();
        if (frmAdmintra)
            frmAdmintra->pgbData_Make.setValue(DataProgressCount);
    }
}

void DataProgress_SetMax(int32_t max)
{
    if (frmAdmintra)
        frmAdmintra->pgbData_Make.setMax(max);
}

void DataProgress_Complete()
{
    if (!frmAdmintra)
        return;
    DataProgressCount = frmAdmintra->pgbData_Make.Max();
    frmAdmintra->pgbData_Make.setValue(DataProgressCount);
}

void AdmintraStatus_Set(const QString &text)
{
    if (frmAdmintra)
        frmAdmintra->sbrBar0.setPanelText(1, text);
}

} // namespace soltena
