#include "mainwindow/PendingWork.h"

#include <QString>

#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "common/LabeliniSave.h"
#include "datastore/LKanjaRock.h"
#include "datastore/LabelMdb.h"
#include "datastore/LtblKanja.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "input/FrmLabelDisplay.h"
#include "input/LLabelSet.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/KanjaWrite.h"
#include "mainwindow/MainState.h"
#include "mainwindow/ParameterToScreen.h"
#include "platform/ui/msgbox.h"

namespace soltena {

bool EndWorkSettled = false;
bool LoadedFormatUnsure = false;
bool CommonFormatChanged = false;
bool IndividualFormatChanged = false;

namespace {

constexpr unsigned bit(WorkLeave leave) { return static_cast<unsigned>(leave); }

constexpr unsigned AnyOpen = bit(WorkLeave::OpenCommon) | bit(WorkLeave::OpenIndividual);
// Every way the open patient goes away.
constexpr unsigned PatientGoes = AnyOpen | bit(WorkLeave::Close) | bit(WorkLeave::End) | bit(WorkLeave::Configuration);

// One kind of work not saved yet.
struct WorkKind {
    const char16_t *name;          // the work as the questions name it
    unsigned droppedBy;            // the WorkLeave bits that drop it
    bool withPatient;              // stored by the patient's save
    bool namesTheStep;             // its question names what follows the save (the end, an open)
    bool (*pending)(WorkLeave);    // whether there is such work that leaving so drops
    bool (*save)();                // saves it; what went wrong was said
    void (*drop)();                // the clerk's No: the work is let go
    bool withFormat;               // its save stores the loaded format
};

bool optionChosen(int index)
{
    const FrmLabelDisplay &ld = frmLabelDisplay();
    return ld.optUsePrintPara.exists(index) && ld.optUsePrintPara(index).value();
}

// The format records the clerk's No let go at the last questions.
struct {
    bool common = false;
    bool individual = false;
    int16_t commonLoaded = 0; // the loaded common format counted as read before the No
} letGo;

enum class FormatKind : uint8_t { None, Common, Individual };

// The kind of the loaded format, as its changes count. Without a patient it is the common format
// (as read, or taken over from a patient's own), or a format a patient left, which is nobody's.
FormatKind loadedKind()
{
    if (KanjaMode != KanjaMode_None)
        return optionChosen(1) ? FormatKind::Individual : FormatKind::Common;
    return CommonFormatLoaded != 0 || LabelPrtFromIndividual != 0 ? FormatKind::Common : FormatKind::None;
}

// Whether opening a patient on the common format reads the common format file again, dropping the
// loaded format: the same test the open makes.
bool commonFileReadAgain()
{
    return (CommonFormatLoaded == 0 || optionChosen(1)) && !CommonFileLabelPrtIni.isEmpty();
}

bool patientPending(WorkLeave)
{
    return UpdateMode == -1 && KanjaMode != KanjaMode_None && KanjaChangeCheck_Sub();
}

// A save asked for on the way to another action keeps the patient open: the action then goes on
// from it, or is refused with the saved patient still open, claimed and marked.
bool patientSave() { return KanjaSave_Sub(false); }

void patientDrop() {} // what was typed goes with the screen

bool individualPending(WorkLeave) { return IndividualFormatChanged && KanjaMode != KanjaMode_None; }

bool individualSave()
{
    // The patient's own format is stored with the patient: the save takes the choice from the
    // options, which show the individual format again for it.
    {
        GuardOff guard(UsePrintParaEventsOn);
        frmLabelDisplay().optUsePrintPara(1).setValue(true);
    }
    return patientSave();
}

void individualDrop()
{
    letGo.individual = IndividualFormatChanged;
    IndividualFormatChanged = false;
}

bool commonPending(WorkLeave leave)
{
    if (!FullAccess())
        return false; // a restricted level neither changes nor saves it
    switch (leave) {
    case WorkLeave::End:
    case WorkLeave::Configuration:
        // At the end, or where another common format takes its place, the marks of the format read
        // count too: its file does not hold the format in use.
        return CommonFormatWork_Exists();
    case WorkLeave::OpenCommon:
        return CommonFormatChanged && commonFileReadAgain();
    default:
        return CommonFormatChanged;
    }
}

bool commonSave()
{
    if (!CommonFileLabelPrtIni.isEmpty())
        return CommonFormatSave_Sub();
    frmMain().mnuLPSet_LN_NameWrite_Click(); // a format without a file of its own is saved under a name
    return true;
}

void commonDrop()
{
    letGo.common = CommonFormatChanged;
    letGo.commonLoaded = CommonFormatLoaded;
    // The changes let go are no longer the common format as its file holds it: whatever takes the
    // common format next (a patient without a format of its own) reads the file again.
    if (CommonFormatChanged)
        CommonFormatLoaded = 0;
    CommonFormatChanged = false;
}

bool parametersPending(WorkLeave) { return FullAccess() && colLabeliniRenew.Count() > 0; }

bool parametersSave()
{
    SaveFileLabelIni = CurrentFileLabelIni;
    return ParameterSaveMenu_Sub();
}

void parametersDrop() {} // the file read in their place, or the end, lets them go

const WorkKind kinds[] = {
    {u"患者情報", PatientGoes, true, true, patientPending, patientSave, patientDrop, false},
    {u"個別フォーマット", PatientGoes | bit(WorkLeave::FormatFile) | bit(WorkLeave::CommonChosen), true, false,
     individualPending, individualSave, individualDrop, true},
    {u"共通フォーマット",
     AnyOpen | bit(WorkLeave::End) | bit(WorkLeave::FormatFile) | bit(WorkLeave::IndividualChosen) |
         bit(WorkLeave::Configuration),
     false, false, commonPending, commonSave, commonDrop, true},
    {u"パラメータ", bit(WorkLeave::End) | bit(WorkLeave::ParameterFile) | bit(WorkLeave::Configuration), false, false,
     parametersPending, parametersSave, parametersDrop, false},
};

QString question(const WorkKind &kind, WorkLeave leave)
{
    const QString name = QString::fromUtf16(kind.name);
    if (!kind.namesTheStep)
        return ChangedQuestion_Text(name);
    return QStringLiteral("「") + name + QStringLiteral("」が変更されています。") + CrLf +
           (leave == WorkLeave::End ? QStringLiteral("保存してから終了しますか？") : QStringLiteral("保存してから開きますか？"));
}

} // namespace

bool IndividualFormatInUse() { return loadedKind() == FormatKind::Individual; }

void FormatChange_Record()
{
    switch (loadedKind()) {
    case FormatKind::Common:
        CommonFormatChanged = true;
        break;
    case FormatKind::Individual:
        IndividualFormatChanged = true;
        // The items are no longer the common format as read: a patient without a format of its own
        // is never given them for it.
        CommonFormatLoaded = 0;
        break;
    case FormatKind::None:
        break;
    }
}

void FormatChange_Relabel(bool toIndividual)
{
    if (toIndividual) {
        if (CommonFormatChanged) {
            IndividualFormatChanged = true;
            CommonFormatLoaded = 0;
        }
        CommonFormatChanged = false;
    } else {
        CommonFormatChanged = true;
        IndividualFormatChanged = false;
    }
}

void IndividualFormatOpened() { IndividualFormatChanged = false; }

bool CommonFormatWork_Exists()
{
    return CommonFormatChanged ||
           (optionChosen(0) && (LabelPrtVersionDiffer != 0 || LabelPrtSizeGapConvert != 0 || LabelPrtFromIndividual != 0));
}

void PendingWork_TakeBack()
{
    if (letGo.common && !CommonFormatChanged)
        CommonFormatLoaded = letGo.commonLoaded;
    CommonFormatChanged = CommonFormatChanged || letGo.common;
    IndividualFormatChanged = IndividualFormatChanged || letGo.individual;
    letGo = {};
}

void FormatWork_Init()
{
    CommonFormatChanged = false;
    IndividualFormatChanged = false;
    LoadedFormatUnsure = false;
    letGo = {};
}

WorkLeave PendingWork_OpenLeave(const QString &number)
{
    if (number.isEmpty())
        return WorkLeave::Close;
    // Which format the patient opens on matters only to a changed common format.
    if (!CommonFormatChanged)
        return WorkLeave::OpenCommon;
    // The open patient's record stays as it is.
    const KanjaRecordType open = KanjaRecord;
    const int16_t formatExists = IndividualFormatExists;
    QString no = number;
    const KanjaLookup lookup = LtblKanja_Lookup(no);
    // A look-up that failed settles all an open could drop.
    const int16_t use = lookup == KanjaLookup::Found ? KanjaRecord.UsePrintPara
                        : lookup == KanjaLookup::Missing ? iniUsePrintPara
                                                         : int16_t(1);
    KanjaRecord = open;
    IndividualFormatExists = formatExists;
    return use != 0 ? WorkLeave::OpenIndividual : WorkLeave::OpenCommon;
}

bool PendingWork_Exists(WorkLeave leave)
{
    for (const WorkKind &kind : kinds)
        if ((kind.droppedBy & bit(leave)) && kind.pending(leave))
            return true;
    return false;
}

bool PendingWork_Settle(WorkLeave leave)
{
    letGo = {};
    bool patientAsked = false;
    for (const WorkKind &kind : kinds) {
        if (!(kind.droppedBy & bit(leave)) || (kind.withPatient && patientAsked) || !kind.pending(leave))
            continue;
        patientAsked = patientAsked || kind.withPatient;
        const int answer = platform::MsgBox(question(kind, leave), platform::vbYesNoCancel | platform::vbInformation,
                                            MsgTitleNormal);
        if (answer == platform::vbNo) {
            // One answer let go of what a patient's save would have stored together.
            for (const WorkKind &other : kinds)
                if (&other == &kind || (kind.withPatient && other.withPatient))
                    other.drop();
            continue;
        }
        // Staying keeps all the work, also what an earlier No of these questions let go: nothing
        // takes its place.
        if (answer != platform::vbYes) {
            PendingWork_TakeBack();
            return false;
        }
        // A save refused by a check, failed or not chosen a file for leaves the work where it is.
        if (!kind.save() || kind.pending(leave)) {
            PendingWork_TakeBack();
            return false;
        }
    }
    if (leave == WorkLeave::End)
        EndWorkSettled = true;
    return true;
}

void PendingWork_ShutDownAsk()
{
    // An end the clerk settled was asked already; a signal's end asks nothing, as nobody may be
    // there to answer.
    if (EndWorkSettled || platform::boxesWithheld())
        return;
    bool patientAsked = false;
    for (const WorkKind &kind : kinds) {
        if (!(kind.droppedBy & bit(WorkLeave::End)) || (kind.withPatient && patientAsked) || !kind.pending(WorkLeave::End))
            continue;
        // What cannot be stored whole is not offered: a patient without its database (or on a
        // server whose hold a management run took over), a format a failed change left halfway
        // (nor the patient whose save would store it).
        if (kind.withPatient && (LabelMdbOpenF != platform::True || LKanjaRock_HoldLost()))
            continue;
        const bool storesFormat = kind.withFormat || (kind.withPatient && optionChosen(1));
        if (storesFormat && LoadedFormatUnsure)
            continue;
        patientAsked = patientAsked || kind.withPatient;
        // Nothing stays the shut-down: a failed save has said so, and the end goes on.
        if (platform::MsgBox(question(kind, WorkLeave::End), platform::vbYesNo | platform::vbInformation,
                             MsgTitleNormal) == platform::vbYes)
            kind.save();
    }
}

} // namespace soltena
