#include "mainwindow/PendingWork.h"

#include <QString>

#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "common/LabeliniSave.h"
#include "formats/LSubPrt.h"
#include "input/FrmLabelDisplay.h"
#include "input/LLabelSet.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/KanjaWrite.h"
#include "mainwindow/MainState.h"
#include "mainwindow/ParameterToScreen.h"
#include "platform/ui/msgbox.h"

namespace soltena {

bool EndWorkSettled = false;

namespace {

constexpr unsigned bit(WorkLeave leave) { return static_cast<unsigned>(leave); }

constexpr unsigned AnyOpen = bit(WorkLeave::OpenCommon) | bit(WorkLeave::OpenIndividual);

// One kind of work not saved yet.
struct WorkKind {
    const char16_t *name;          // the work as the questions name it
    unsigned droppedBy;            // the WorkLeave bits that drop it
    bool withPatient;              // stored by the patient's save
    bool namesTheStep;             // its question names what follows the save (the end, an open)
    bool (*pending)(WorkLeave);    // whether there is such work that leaving so drops
    bool (*save)();                // saves it; what went wrong was said
    bool (*pendingAtShutDown)();   // what the shut-down asks about by itself; null for nothing
};

bool patientPending(WorkLeave)
{
    return UpdateMode == -1 && KanjaMode != KanjaMode_None && KanjaChangeCheck_Sub();
}

bool patientSave()
{
    frmMain().cmdWrite_Click();
    return true; // a save that went through empties the screen, which the pending test sees
}

bool individualPending(WorkLeave leave)
{
    // The display window has chosen the common option already when it asks: the format loaded is
    // still the patient's own.
    if (leave == WorkLeave::CommonChosen)
        return KanjaMode != KanjaMode_None && colLabelPrtRenew.Count() > 0;
    return IndividualFormatChanges_Pending();
}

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

bool commonPending(WorkLeave leave)
{
    // At the end every change is asked about, a format taken over from a patient without a file
    // of its own included; elsewhere the designer's changes, which the next read of the file drops.
    if (leave == WorkLeave::End)
        return FullAccess() && frmMain().mnuLPSet_LN_NameWrite.isEnabled();
    return CommonFormatChanges_Pending();
}

bool commonSave()
{
    FrmMain &m = frmMain();
    if (m.mnuLPSet_LN_Write.isEnabled())
        return CommonFormatSave_Sub();
    m.mnuLPSet_LN_NameWrite_Click(); // a format without a file of its own is saved under a name
    return true;
}

bool commonPendingAtShutDown() { return FullAccess() && frmMain().mnuLPSet_LN_Write.isEnabled(); }

bool parametersPendingAtShutDown() { return FullAccess() && frmMain().mnuLPSet_Write.isEnabled(); }

bool parametersPending(WorkLeave) { return parametersPendingAtShutDown(); }

bool parametersSave()
{
    SaveFileLabelIni = CurrentFileLabelIni;
    return ParameterSaveMenu_Sub();
}

const WorkKind kinds[] = {
    {u"患者情報", AnyOpen | bit(WorkLeave::End), true, true, patientPending, patientSave, nullptr},
    {u"個別フォーマット",
     AnyOpen | bit(WorkLeave::End) | bit(WorkLeave::FormatFile) | bit(WorkLeave::CommonChosen), true, false, individualPending,
     individualSave, nullptr},
    {u"共通フォーマット",
     bit(WorkLeave::OpenIndividual) | bit(WorkLeave::End) | bit(WorkLeave::FormatFile) | bit(WorkLeave::IndividualChosen),
     false, false, commonPending, commonSave, commonPendingAtShutDown},
    {u"パラメータ", bit(WorkLeave::End) | bit(WorkLeave::ParameterFile), false, false, parametersPending, parametersSave,
     parametersPendingAtShutDown},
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

bool PendingWork_Exists(WorkLeave leave)
{
    for (const WorkKind &kind : kinds)
        if ((kind.droppedBy & bit(leave)) && kind.pending(leave))
            return true;
    return false;
}

bool PendingWork_Settle(WorkLeave leave)
{
    bool patientAsked = false;
    for (const WorkKind &kind : kinds) {
        if (!(kind.droppedBy & bit(leave)) || (kind.withPatient && patientAsked) || !kind.pending(leave))
            continue;
        patientAsked = patientAsked || kind.withPatient;
        const int answer = platform::MsgBox(question(kind, leave), platform::vbYesNoCancel | platform::vbInformation,
                                            MsgTitleNormal);
        if (answer == platform::vbNo)
            continue;
        if (answer != platform::vbYes)
            return false;
        // A save refused by a check, failed or not chosen a file for leaves the work where it is.
        if (!kind.save() || kind.pending(leave))
            return false;
    }
    if (leave == WorkLeave::End)
        EndWorkSettled = true;
    return true;
}

void PendingWork_ShutDownAsk()
{
    if (EndWorkSettled)
        return;
    for (const WorkKind &kind : kinds) {
        if (!kind.pendingAtShutDown || !kind.pendingAtShutDown())
            continue;
        // Nothing stays the shut-down: a failed save has said so, and the end goes on.
        if (platform::MsgBox(ChangedQuestion_Text(QString::fromUtf16(kind.name)), platform::vbYesNo | platform::vbInformation,
                             MsgTitleNormal) == platform::vbYes)
            kind.save();
    }
}

} // namespace soltena
