#include "mainwindow/KanjaRead.h"
#include "mainwindow/KanjaCodes.h"

#include <algorithm>

#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LKanjaRock.h"
#include "datastore/LabelMdb.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "input/FrmLabelDisplay.h"
#include "input/FrmLabelInput.h"
#include "input/LInputCheck.h"
#include "input/LLabelSet.h"
#include "mainwindow/FrmFind.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/MainOutput.h"
#include "output/OutputSources.h"
#include "output/PrintPosition.h"
#include "mainwindow/MainState.h"
#include "mainwindow/ParameterToScreen.h"
#include "mainwindow/PendingWork.h"
#include "mainwindow/ReadHistory.h"
#include "platform/system/datetime.h"
#include "platform/system/runtime.h"
#include "platform/ui/msgbox.h"

#include <optional>

namespace soltena {

using platform::Trim;

namespace {

// Width of a number as it is stored and locked.
constexpr int StoredNumberWidth = 10;

// The number rules of the parameters; false after the message. A number picked from a stored
// patient is held to the stored width, which KanjaNoLen may have been lowered below since.
bool numberRulesPass(const QString &number, bool stored)
{
    // Never beyond the stored width: a longer number would be cut to another patient's.
    const int width = stored ? StoredNumberWidth : std::min<int>(iniKanjaNoLen, StoredNumberWidth);
    const QString len = QString::number(width);
    if (iniKanjaNoAttri == 0) {
        if (!KanjaNo_Fits(number, width, iniKanjaNoAttri)) {
            NoticeBox(inilblKanjaNoCaption + QStringLiteral("は ") + len + QStringLiteral("桁以内の数字を入力して下さい"));
            return false;
        }
        return true;
    }
    if (number.contains(QLatin1Char('\''))) {
        NoticeBox(QStringLiteral("「") + inilblKanjaNoCaption + QStringLiteral("」の中に半角の「'」を含めないで下さい"));
        return false;
    }
    if (!KanjaNo_Fits(number, width, iniKanjaNoAttri)) {
        NoticeBox(inilblKanjaNoCaption + QStringLiteral("は ") + len + QStringLiteral("桁以内のANK文字を入力して下さい"));
        return false;
    }
    return true;
}

// Whether the patient whose own format was refused opens with the common format instead.
bool commonFormatInstead()
{
    MsgText = QStringLiteral("この患者の個別フォーマットは使用できません。") + CrLf +
              QStringLiteral("    患者番号= ") + Trim(KanjaRecord.KanjaNo) + CrLf +
              QStringLiteral("共通フォーマットを使用して開きますか？") + CrLf +
              QStringLiteral("    （保存すると、この患者は共通フォーマットを使用します。）");
    return platform::MsgBox(MsgText, platform::vbYesNo | platform::vbQuestion, MsgTitleNormal) == platform::vbYes;
}

// The print format of the opened patient: its individual format, or the common one read again
// when another format is loaded. False, having said so, when the common format file could not be
// read again: the format in use stays loaded, and nothing pending is dropped.
bool patientFormatLoad()
{
    // Whether another format took the place of the one loaded.
    bool formatRead = true;
    if (KanjaRecord.UsePrintPara == 0) {
        QString no = KanjaRecord.KanjaNo;
        const int16_t exists = LtblLabelPrt_Access(DbAccess_Select, 1, no, 0, 0, 1) == platform::True ? 1 : 0;
        FrmLabelDisplay &ld = frmLabelDisplay();
        const bool individualShown = ld.optUsePrintPara.exists(1) && ld.optUsePrintPara(1).value();
        if (CommonFormatLoaded != 0 && !individualShown) {
            IndividualFormatExists = exists;
            IndividualFormatOpened();
            return true;
        }
        // A path given up by a re-label reads nothing: the format in use stays, with its records.
        formatRead = !CommonFileLabelPrtIni.isEmpty();
        if (formatRead && !CommonFormatReRead_Sub())
            return false;
        IndividualFormatExists = exists;
    } else {
        bool refused = false;
        const int16_t read = LtblLabelPrt_Read(1, &refused);
        // A format that was not read refuses the open, having said so: the patient is never shown,
        // printed or saved with the format another left loaded.
        if (read == platform::False) {
            // A stored format the reader refuses never locks its patient away: asked, the patient
            // opens with the common format chosen, to be stored so, printed or deleted.
            if (!refused || !commonFormatInstead())
                return false;
            KanjaRecord.UsePrintPara = 0;
            return patientFormatLoad();
        }
        IndividualFormatExists = read == platform::True ? 1 : 0;
    }
    IndividualFormatOpened();
    // The change records are those of the format read; another kind's were settled before.
    if (formatRead)
        colLabelPrtRenew.Clear();
    FormatRefresh_Sub();
    return true;
}

// The input window's first tab after an open, and the current view.
void firstTabShow()
{
    platform::TabPages &tab = frmLabelInput().stbTab1;
    switch (iniLabelFirstTab) {
    case -1:
        CurrentViewRedraw_Sub(true);
        break;
    case 0:
        if (tab.Tab() != 0)
            tab.setTab(0);
        CurrentViewRedraw_Sub(true);
        break;
    case 1:
        if (tab.Tab() == 1)
            CurrentViewNamePlate_Redraw();
        else
            tab.setTab(1);
        break;
    case 2:
        if (tab.Tab() == 2)
            CurrentViewLabel_Redraw();
        else
            tab.setTab(2);
        break;
    default:
        break;
    }
}

// A date and time shown as "yyyy/mm/dd hh:mm:ss"; empty for none.
QString dateTimeText(const QDateTime &value)
{
    return value.isValid() ? value.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) : QString();
}

} // namespace

namespace {

// What the open would drop is settled here, before anything of the patient on the screen changes.
// A common format's changes go only where the patient's own format takes its place. False when the
// clerk stays with the work.
bool openWorkSettled(const QString &number, const QString &shownNumber, bool &asked)
{
    asked = false;
    // A common format's changes count as dropped only where the patient's own format takes its place.
    const WorkLeave leave = PendingWork_OpenLeave(number.isEmpty() ? QString() : shownNumber);
    if (!PendingWork_Exists(leave))
        return true;
    // The questions, and a save, are of the open patient: its number stands in the box again (the
    // history takes it from there).
    OpenNumberShow_Sub();
    asked = true;
    return PendingWork_Settle(leave);
}

// An empty number: the windows show no patient, and nothing can act on one.
int16_t displayClear()
{
    LtblKanja_Record(RecordOpe_Clear);
    frmMain().txtKanjaNo.setText(QString());
    KanjaNotFound = platform::False;
    LabelSetRows_Reset();
    LtblLabel01_Record(RecordOpe_Clear, 1);
    LtblLabel01_Record(RecordOpe_Clear, 2);
    KanjaRecordSaved = KanjaRecord;
    LabelRecordSaved = LabelRecord;
    KanjaDisplay_Sub();
    SetNoChange_Sub(QStringLiteral("1"), 1, 3);
    CurrentViewRedraw_Sub(true);
    // Save and delete follow the cleared screen at once: they would act on a record of nothing.
    ControlEnabled_Sub(KanjaMode_None);
    return KanjaRead_Empty;
}

// The patient on the screen, kept while another is tried: a refused open puts it back whole.
struct ShownPatient {
    KanjaRecordType record;
    int16_t notFound;
    bool lampOn;
};

ShownPatient shownPatientKeep()
{
    return {KanjaRecord, KanjaNotFound, frmMain().tmrTimer1.isEnabled()};
}

void shownPatientBack(const ShownPatient &shown)
{
    KanjaRecord = shown.record;
    KanjaNotFound = shown.notFound;
    frmMain().tmrTimer1.setEnabled(shown.lampOn);
    // The views draw the number from its box: it is put back at once, not after the redraw that
    // follows, or the open patient is drawn under the number just refused.
    OpenNumberShow_Sub();
}

// The claim of the shown patient again, after the claim of a number that was then not opened.
void shownClaimBack(const ShownPatient &shown, const QDateTime &t)
{
    QString no = shown.record.KanjaNo;
    LKanjaRock_Control(Trim(no).isEmpty() ? 4 : 3, t, no, shown.record.KanjaName);
}

// The claim of the number in the lock file; false, having said so, when another task holds it or
// the lock file failed.
bool numberClaim(const QString &number, const QDateTime &t)
{
    QString lockNo = number;
    const BoxesSince boxes;
    const int16_t lock = LKanjaRock_Control(3, t, lockNo, QString());
    if (lock == platform::True)
        return true;
    // A claim given up in its own error box (the server out of connections, the lock file failing)
    // has been told there: a second box would only say it again.
    if (lock == 3 || boxes.none())
        NoticeBox(lock == 3 ? QStringLiteral("該当患者は他のタスクで使用中です。") : QStringLiteral("エラーが発生しました。"));
    return false;
}

// The number's row, with the stamp a save compares against taken before it is read: a change that
// comes while the rows are read fails the save.
KanjaLookup numberLookup(const QString &number, std::optional<QByteArray> &stamp)
{
    LockStatusShow_Sub();
    stamp = LabelMdb_PatientStamp(number);
    return stamp ? KanjaRecordLookup_Sub(number) : KanjaLookup::Failed;
}

// The looked-up patient on the windows, with its label sets and the sheet rule.
int16_t patientShow(KanjaLookup lookup, const QDateTime &t, const QByteArray &stamp)
{
    KanjaStampSaved = stamp;
    KanjaSaveFailed = false;
    int16_t result = KanjaRead_New;
    if (lookup == KanjaLookup::Found) {
        LKanjaRock_Control(3, t, KanjaRecord.KanjaNo, KanjaRecord.KanjaName);
        result = KanjaRead_Stored;
    }
    // A new number's state read is the cleared record, not the patient shown before: the change
    // test, the date stamps and the exit question compare with what this number holds.
    KanjaRecordSaved = KanjaRecord;
    // The label rows are those of the number as stored (its letters may differ in case from the typed one).
    // Without rows the sets read are the cleared ones, which are then the sets as read.
    Label01Read_Sub(KanjaRecord.KanjaNo, 0);
    LabelRecordSaved = LabelRecord;
    // The rows were read one statement at a time after the stamp. A change that another task made
    // meanwhile and then undid (stored and deleted again, say) leaves the stamp as it was while the
    // screen shows the change: compared with the stamp alone, a save would then overwrite the
    // undoing unseen. Rows that were not all read from the state of the stamp are no state to save
    // from: the save and the delete are refused as changed meanwhile, and the clerk opens again.
    const std::optional<QByteArray> after = LabelMdb_PatientStamp(KanjaRecord.KanjaNo);
    if (!after || *after != stamp)
        KanjaStampSaved = QByteArrayLiteral("changed while it was read");
    LabelSetRows_Reset();
    frmLabelInput().txtSetNoIn.setText(QStringLiteral("1"));
    KanjaDisplay_Sub();
    SetNoChange_Sub(QStringLiteral("1"), 2, 3);
    SheetRule_Sub();
    return result;
}

// The open, step by step: number rules, pending work, claim, look-up, format, display. Whatever
// stops it leaves the patient shown before open with its claim and its work.
int16_t kanjaOpen(QString &number, bool stored)
{
    KanjaReadPending = 0;
    number = Trim(number);
    QString shownNumber = number;
    if (!number.isEmpty()) {
        if (!numberRulesPass(number, stored))
            return KanjaRead_Refused;
        if (iniKanjaNoAttri == 0)
            shownNumber = KanjaNo_Edit(shownNumber, 1);
    }
    bool asked = false;
    if (!openWorkSettled(number, shownNumber, asked))
        return KanjaRead_Refused;
    if (number.isEmpty())
        return displayClear();

    const ShownPatient shown = shownPatientKeep();
    FrmMain &m = frmMain();
    m.txtKanjaNo.setText(shownNumber);
    m.tmrTimer1.setEnabled(false);
    const QDateTime t = QDateTime::currentDateTime();
    int16_t result = KanjaRead_Refused;
    if (numberClaim(shownNumber, t)) {
        LtblKanja_Record(RecordOpe_Clear);
        std::optional<QByteArray> stamp;
        const KanjaLookup lookup = numberLookup(shownNumber, stamp);
        // A row that could not be read is no new patient: shown blank, a later save would overwrite
        // it. A patient whose format could not be read is not shown with another's.
        if (lookup != KanjaLookup::Failed && patientFormatLoad()) {
            result = patientShow(lookup, t, *stamp);
        } else {
            shownClaimBack(shown, t);
            shownPatientBack(shown);
        }
    } else {
        shownPatientBack(shown);
    }
    // An open refused after its questions gives the formats back what a No let go: nothing took their place.
    if (result == KanjaRead_Refused && asked)
        PendingWork_TakeBack();
    firstTabShow();
    return result;
}

// The route's way on after an open; the one place every route's result is taken.
void openResultTake(OpenRoute route, int16_t result)
{
    FrmMain &m = frmMain();
    switch (result) {
    case KanjaRead_New:
    case KanjaRead_Stored: {
        const bool onToKana = UpdateMode != 1 && (route == OpenRoute::NumberBoxEnter || route == OpenRoute::OpenButton);
        if (onToKana && route == OpenRoute::OpenButton)
            m.txtKanjaKanaName.SetFocus();
        ControlEnabled_Sub(result);
        if (route == OpenRoute::HistoryStep)
            ReadHistoryMark_Sub(Trim(m.txtKanjaNo.text())); // the history kept its order: the mark moves to the entry
        if (onToKana && route == OpenRoute::NumberBoxEnter) {
            // The box's LostFocus during the move only puts the number back instead of reading it again.
            KanjaReadPending = 0;
            m.txtKanjaKanaName.SetFocus();
        }
        KanjaReadPending = -1;
        return;
    }
    case KanjaRead_Empty:
        KanjaReadPending = -1;
        if (route != OpenRoute::NumberBoxLeft)
            m.txtKanjaNo.SetFocus();
        return;
    default:
        // Nothing opened: the patient on the screen stays open, its number back in the box, with
        // its claim, its buttons and its history mark as they were.
        OpenNumberShow_Sub();
        KanjaReadPending = -1;
        if (route != OpenRoute::NumberBoxLeft)
            m.txtKanjaNo.SetFocus();
        return;
    }
}

} // namespace

int16_t KanjaRead_Sub(QString &number) { return kanjaOpen(number, false); }

void PatientDisplay_Clear()
{
    displayClear();
    firstTabShow();
}

void OpenNumberShow_Sub()
{
    QString open = KanjaRecord.KanjaNo;
    frmMain().txtKanjaNo.setText(KanjaMode == KanjaMode_None ? QString() : KanjaNo_Edit(open, 1));
}

int16_t PatientOpen_Sub(const OpenRequest &request)
{
    QString number = request.number;
    frmMain().txtKanjaNo.setText(number);
    const platform::UserInputHeld typedAhead;
    const int16_t result = kanjaOpen(number, request.route == OpenRoute::SearchList);
    openResultTake(request.route, result);
    return result;
}

KanjaLookup KanjaRecordLookup_Sub(const QString &number)
{
    // A copy first: the caller may pass KanjaRecord's own number, which the look-up clears.
    const QString wanted = number;
    QString no = wanted;
    const KanjaLookup lookup = LtblKanja_Lookup(no);
    if (lookup == KanjaLookup::Found) {
        KanjaNotFound = platform::False;
    } else if (lookup == KanjaLookup::Missing) {
        KanjaNotFound = platform::True;
        QString n = wanted;
        KanjaRecord.KanjaNo = KanjaNo_Edit(n, 0);
    }
    return lookup;
}

bool KanjaRecordRead_Sub(const QString &number) { return KanjaRecordLookup_Sub(number) == KanjaLookup::Found; }

bool Label01Read_Sub(const QString &number, int16_t existsOnly)
{
    QString no = number;
    if (LtblLabel01_Access(DbAccess_Select, 1, no, 1, 0, existsOnly) != platform::True)
        return false;
    no = number;
    return LtblLabel01_Access(DbAccess_Select, 1, no, 2, 0, existsOnly) == platform::True;
}

void LockStatusShow_Sub()
{
    if (LKanjaRock_UpdateCheck() == platform::True)
        frmMain().sbrBar0.setPanelText(1, iniKanjaUpdateMessage);
}

void KanjaDisplay_Sub()
{
    // Text still being composed belongs to the patient shown before; it must not land in the new one.
    platform::discardComposition();
    FrmMain &m = frmMain();
    FrmLabelInput &li = frmLabelInput();
    FrmLabelDisplay &ld = frmLabelDisplay();
    const KanjaRecordType &r = KanjaRecord;

    m.setWindowTitle(MainCaption_Make());
    QString no = r.KanjaNo;
    m.txtKanjaNo.setText(KanjaNo_Edit(no, 1));
    KanaNameRedrawF = 0;
    m.txtKanjaKanaName.setText(r.KanjaKanaName);
    KanaNameRedrawF = -1;
    KanjaNameRedrawF = 0;
    m.txtKanjaName.setText(r.KanjaName);
    KanjaNameRedrawF = -1;

    QString sex = r.KanjaSex;
    li.cboKanjaSex.setText(KanjaSex_Name_Get(sex));
    m.lblHD_KanjaSex.setText(li.cboKanjaSex.text());

    if (platform::IsDate(r.KanjaBirthDate)) {
        KanjaBirthDateNorm = platform::CDate(r.KanjaBirthDate).toString(QStringLiteral("yyyy/MM/dd"));
        li.txtKanjaBirthDate.setText(KanjaBirthDate_Shown(KanjaBirthDateNorm));
        KanjaAge = static_cast<int16_t>(
            KanjaAge_Get(KanjaBirthDateNorm, QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))));
        m.lblHD_KanjaAge.setText(QString::number(KanjaAge) + QStringLiteral("歳"));
    } else {
        KanjaBirthDateNorm.clear();
        KanjaAge = 0;
        li.txtKanjaBirthDate.setText(QString());
        m.lblHD_KanjaAge.setText(QString());
    }

    KanjaCodes_Show(r);

    ld.FormatChoiceShow(r.UsePrintPara);
    // Without a patient there are no dates to show: a cleared record holds the time it was cleared.
    const bool noPatient = Trim(r.KanjaNo).isEmpty();
    ld.txtLastModifiedDate.setText(noPatient ? QString() : dateTimeText(r.LastModifiedDate));
    ld.txtLabelLastOutputDate.setText(noPatient ? QString() : dateTimeText(r.LabelLastOutputDate));

    if (ReadHistoryAddF == -1) {
        // A number not stored yet enters the history with its save, never before: it may never be.
        if (!r.KanjaNo.isEmpty() && KanjaNotFound == platform::False)
            ReadHistory_Sub(1, Trim(m.txtKanjaNo.text()), Trim(m.txtKanjaName.text()));
        else
            ReadHistory_Sub(0, QString(), QString());
    }
}

void RecordButtons_Sub(int16_t kanjaMode)
{
    FrmMain &m = frmMain();
    const bool open = kanjaMode != KanjaMode_None && UpdateMode == -1;
    const bool stored = open && kanjaMode == KanjaMode_Stored;
    m.tbrBar0.button(QStringLiteral("tbrWrite")).setEnabled(open);
    m.tbrBar0.button(QStringLiteral("tbrDelete")).setEnabled(stored);
    m.cmdWrite.setEnabled(open);
    m.cmdDelete.setEnabled(stored);
}

void ControlEnabled_Sub(int16_t kanjaMode)
{
    const bool full = UpdateMode == -1;
    const bool restricted = UpdateMode == 0 || UpdateMode == 1;
    if (kanjaMode != KanjaMode_None && !(kanjaMode == KanjaMode_New || kanjaMode == KanjaMode_Stored))
        return;
    if (kanjaMode != KanjaMode_None && !full && !restricted)
        return;
    KanjaMode = kanjaMode;
    for (int i = 0; i < 25; ++i)
        platform::DoEvents();

    FrmMain &m = frmMain();
    FrmLabelInput &li = frmLabelInput();
    FrmLabelDisplay &ld = frmLabelDisplay();
    // What a control may do: in mode 0 nothing; otherwise at restricted access nothing, at full
    // access what the row allows.
    const bool open = kanjaMode != KanjaMode_None && full;

    platform::MenuItem *menus[] = {&m.mnuFileNPreView,  &m.mnuFileNamePlatePrint, &m.mnuFileNamePlateEndDoc,
                                   &m.mnuFileLPreView,  &m.mnuFileLabelPrint,     &m.mnuFileLabelEndDoc};
    for (platform::MenuItem *item : menus)
        item->setEnabled(open);
    RecordButtons_Sub(kanjaMode);

    const std::pair<QWidget *, bool> enabled[] = {
        {&li.cmdNPPreView, open},
        {&li.cmdNP_Print, open},
        {&li.cmdLBPreView, open},
        {&li.cmdPrintLabel, open},
        {&li.cboKanjaSex, open && iniKanjaSexInput != 0},
        {&li.cboKanjaBloodGroup, open && iniKanjaBloodGroupInput != 0},
        {&li.cboKaName, open && iniKaInput != 0},
        {&li.cboBumonName, open && iniBumonInput != 0},
        {&li.cboHeyaNo, open && iniHeyaNoInput != 0},
    };
    for (const auto &[w, on] : enabled)
        w->setEnabled(on);
    for (platform::ComboBox *box : li.cboComXIn())
        box->setEnabled(open);
    for (int i = 0; i < 4; ++i)
        ld.chkOutputUmu(i).setEnabled(open);

    const std::pair<platform::TextBox *, bool> locked[] = {
        {&m.txtKanjaKanaName, !open},
        {&m.txtKanjaName, !open},
        {&li.txtKanjaBirthDate, !open || iniKanjaBirthDateInput == 0},
        {&li.txtBedNo, !open || iniBedNoInput == 0},
        {&ld.txtLastModifiedDate, !open},
        {&ld.txtLabelLastOutputDate, !open},
        {&li.txtNP_OutputSuIn, !open},
        {&li.txtOutputSuHalfIn, !open},
        {&li.txtOutputSuIn, !open},
    };
    for (const auto &[box, on] : locked)
        box->setLocked(on);

    if (kanjaMode == KanjaMode_None) {
        ld.cmdPrintPara_Copy(0).setEnabled(false);
        ld.cmdPrintPara_Copy(1).setEnabled(false);
        ld.cmdPrintPara_Delete.setEnabled(false);
        m.tmrTimer1.setEnabled(false);
    }
    for (int i = 0; i < 25; ++i)
        platform::DoEvents();
}

void FrmMain::Form_Activate()
{
    StartPositionColor_Sub();
    if (firstActivation_ != 0 || !startUpDone_)
        return;
    firstActivation_ = -1;
    platform::TabPages &tab = frmLabelInput().stbTab1;
    const auto passes = [] {
        platform::DoEvents();
        platform::DoEvents();
    };
    passes();
    tab.setTab(2);
    passes();
    tab.setTab(1);
    passes();
    tab.setTab(0);
    passes();
    txtKanjaNo.setEnabled(true);
    txtKanjaNo.SetFocus();
}

void FrmMain::cmdExit_Click()
{
    if (ExitWorkSettle())
        UnloadMain();
}

void FrmMain::cmdFindAll_Click()
{
    LastActionTime = QDateTime::currentDateTime();
    keepStatusBarInSight(frmFindAll());
    frmFindAll().ShowModal();
}

void FrmMain::cmdFindKana_Click()
{
    LastActionTime = QDateTime::currentDateTime();
    keepStatusBarInSight(frmFindKana());
    frmFindKana().ShowModal();
}

void FrmMain::cmdFindHeya_Click()
{
    LastActionTime = QDateTime::currentDateTime();
    keepStatusBarInSight(frmFindHeya());
    frmFindHeya().ShowModal();
}

} // namespace soltena
