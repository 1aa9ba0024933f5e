// Saving and deleting the open patient. Both run through one routine (patientWrite): one unit of
// work that goes ahead only while the stored rows are those the open read, and one failure box
// that tells a change by another task from a database error.
#include "mainwindow/KanjaWrite.h"

#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LKanjaRock.h"
#include "datastore/LabelMdb.h"
#include "formats/LSubPrt.h"
#include "formats/LtblLabelPrt.h"
#include "input/FrmLDate.h"
#include "input/FrmLabelDisplay.h"
#include "input/FrmLabelInput.h"
#include "input/LInputCheck.h"
#include "input/LLabelSet.h"
#include "mainwindow/FindList.h"
#include "mainwindow/FrmFind.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/KanjaCodes.h"
#include "mainwindow/KanjaRead.h"
#include "mainwindow/MainOutput.h"
#include "mainwindow/MainState.h"
#include "mainwindow/PendingWork.h"
#include "mainwindow/ReadHistory.h"
#include "output/LabelPrint.h"
#include "platform/system/datetime.h"
#include "platform/ui/msgbox.h"
#include "platform/system/runtime.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

namespace soltena {

bool IndividualFormatDeleteWithSave = false;

using platform::False;
using platform::True;
using platform::Trim;

namespace {

// A patient another task changed or deleted since it was opened (the platform's number for data
// changed by another user meanwhile).
constexpr int ChangedMeanwhile = 3197;

// A date and time as the display window shows it ("yyyy/mm/dd hh:mm:ss"); invalid for none.
QDateTime dateTimeOfText(const QString &text)
{
    const QString t = Trim(text);
    if (!platform::IsDate(t))
        return {};
    const QDate day = platform::CDate(t);
    const int space = t.indexOf(QLatin1Char(' '));
    QTime time(0, 0);
    if (space > 0) {
        const QString clock = Trim(t.mid(space + 1));
        for (const char *form : {"H:mm:ss", "H:mm"}) {
            const QTime parsed = QTime::fromString(clock, QString::fromLatin1(form));
            if (parsed.isValid()) {
                time = parsed;
                break;
            }
        }
    }
    return QDateTime(day, time);
}

QString nowText() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")); }

// The format choice of the display window: 0 common, 1 individual.
int16_t usePrintParaChosen()
{
    FrmLabelDisplay &ld = frmLabelDisplay();
    return ld.optUsePrintPara.exists(0) && ld.optUsePrintPara(0).value() ? 0 : 1;
}

// The patient's fields as the writer takes them from the screen, over `base` (the fields the
// screen does not hold keep its values). The output date is the one shown; the writer alone puts
// back the stored one while the copies it belongs to are not output yet.
KanjaRecordType kanjaRecordOfScreen(const KanjaRecordType &base)
{
    FrmMain &m = frmMain();
    FrmLabelInput &li = frmLabelInput();
    FrmLabelDisplay &ld = frmLabelDisplay();
    KanjaRecordType r = base;
    QString text;
    r.KanjaKanaName = Trim(m.txtKanjaKanaName.text());
    r.KanjaName = Trim(m.txtKanjaName.text());
    text = li.cboKanjaSex.text();
    r.KanjaSex = KanjaSex_Code_Get(text);
    r.KanjaBirthDate = KanjaBirthDateNorm;
    KanjaCodes_OfScreen(r);
    r.UsePrintPara = usePrintParaChosen();
    r.LastModifiedDate = dateTimeOfText(ld.txtLastModifiedDate.text());
    r.LabelLastOutputDate = dateTimeOfText(ld.txtLabelLastOutputDate.text());
    return r;
}

// A label set as the save's checks leave it before it is written: its texts trimmed.
LabelSetType labelSetOfScreen(LabelSetType set)
{
    set.Shikibetsu = Trim(set.Shikibetsu);
    for (QString LabelSetType::*com : LabelSetComments)
        set.*com = Trim(set.*com);
    return set;
}

// Why a save or delete stored nothing.
struct WriteFailure {
    bool changedMeanwhile = false; // another task changed or deleted the patient
};

// The box of a save or delete that stored nothing (its parts are written together, so none of
// them is updated). A change by another task gets the conflict message; a database error has been
// told by the unit's own box, and is never blamed on another user.
void writeFailedMessage(const WriteFailure &why)
{
    QString headline = QStringLiteral("ファイルの更新を完了できませんでした。");
    QString code;
    if (why.changedMeanwhile) {
        headline = QStringLiteral("他のユーザとの競合により") + headline;
        code = QString::number(ChangedMeanwhile);
    }
    // A part that failed after a message of its own has no number to show.
    const auto line = [&code](const QString &failed) {
        return code.isEmpty() ? failed : failed + QStringLiteral(" (ｴﾗｰｺｰﾄﾞ=") + code + QStringLiteral(")");
    };
    MsgText = CrLf + headline + CrLf + CrLf + line(QStringLiteral("★１．患者情報を更新できせんでした★")) + CrLf +
              line(QStringLiteral("★２．ラベル情報を更新できせんでした★")) + CrLf + CrLf +
              QStringLiteral("§　時間をおいてから再度操作をして下さい　§");
    platform::MsgBox(MsgText, platform::vbOKOnly | platform::vbExclamation, MsgTitleError);
}

// Runs a save or delete of the open patient as one unit of work: it goes ahead only while the
// patient's stored rows are those the open read (or the last save wrote), whatever the lock file
// says, with the number held so that no other workstation changes them meanwhile. `work` writes
// and answers true when every part was written. Answers the digest of the rows it left; when
// nothing was stored it shows the failure box and answers none.
std::optional<QByteArray> patientWrite(const QString &kanjaNo, const std::function<bool()> &work)
{
    WriteFailure why;
    QByteArray after;
    const LabelMdbUnitOutcome unit = LabelMdb_Unit([&] {
        why.changedMeanwhile = false;
        if (LabelMdb_PatientHold(kanjaNo) != True)
            return false;
        const std::optional<QByteArray> now = LabelMdb_PatientStamp(kanjaNo);
        if (!now)
            return false;
        if (*now != KanjaStampSaved) {
            why.changedMeanwhile = true;
            return false;
        }
        if (!work())
            return false;
        const std::optional<QByteArray> written = LabelMdb_PatientStamp(kanjaNo);
        if (!written)
            return false;
        after = *written;
        return true;
    });
    // A commit that failed after the rows were written leaves their digest behind: only a finished
    // unit stored anything.
    if (unit.done && !after.isEmpty())
        return after;
    // The unit's error box named the failure and the clerk gave up there: no second box says it
    // again (nothing of the unit was stored).
    if (!unit.done && unit.failure)
        return std::nullopt;
    writeFailedMessage(why);
    return std::nullopt;
}

// Number of label sets that differ from a cleared set.
int16_t labelSetsInUse()
{
    int16_t count = 0;
    const QString initial = QString::number(OutputSuIniEffective);
    for (const LabelSetType &s : LabelRecord.Sets) {
        bool used = s.OutputUmu == 1 || QString::number(s.OutputSu) != initial || !Trim(s.Shikibetsu).isEmpty();
        for (QString LabelSetType::*com : LabelSetComments)
            used = used || !Trim(s.*com).isEmpty();
        if (used)
            ++count;
    }
    return count;
}

// Writes both label-set rows, each inserted or updated as it is stored now.
int16_t labelRowsWrite(const QString &kanjaNo, int16_t count)
{
    LabelRecord.KanjaNo = kanjaNo;
    LabelRecord.LabelSetSu = count;
    for (int16_t seq = 1; seq <= 2; ++seq) {
        QString no = kanjaNo;
        const bool exists = LtblLabel01_Access(DbAccess_Select, 1, no, seq, 0, 9) == True;
        LtblLabel01_Record(RecordOpe_Store, seq);
        no = kanjaNo;
        if (LtblLabel01_Access(exists ? DbAccess_Update : DbAccess_Insert, 1, no, seq, 0, 0) != True)
            return False;
    }
    return True;
}

// Deletes the rows a table holds for the patient, if any: a delete that reaches no row answers
// False, and a patient without such rows has nothing to delete. False when the count or the
// delete failed.
int16_t patientRowsDelete(int32_t tableNo, const QString &table, const QString &kanjaNo,
                          const std::function<int16_t()> &remove)
{
    const long long rows = LabelMdb_PatientRows(tableNo, table, kanjaNo);
    if (rows < 0)
        return False;
    return rows == 0 ? True : remove();
}

int16_t labelRowsDelete(const QString &kanjaNo)
{
    return patientRowsDelete(TableNoLabel01, LabelMdbTableNames.tblLabel01, kanjaNo, Label01Delete_Sub);
}

int16_t formatRowsDelete(const QString &kanjaNo)
{
    return patientRowsDelete(TableNoLabelPrt, LabelMdbTableNames.tblLabelPrt, kanjaNo, [kanjaNo] {
        QString no = kanjaNo;
        return LtblLabelPrt_Access(DbAccess_Delete, 1, no, 0, 0, 0);
    });
}

// Empties the screen for the next number after a save or a delete.
void screenClear()
{
    KanjaNotFound = False;
    LtblKanja_Record(RecordOpe_Clear);
    LtblLabel01_Record(RecordOpe_Clear, 1);
    LtblLabel01_Record(RecordOpe_Clear, 2);
    KanjaRecordSaved = KanjaRecord;
    LabelRecordSaved = LabelRecord;
    KanjaDisplay_Sub();
    // The display goes back to sets 1 to 4 with set 1: a top row left at sets 5 to 8 would not hold it.
    LabelSetRows_Reset();
    SetDisplay_Sub();
}

void searchBoxesClear()
{
    frmFindAll().txtKensakuAll_Start.setText(QString());
    frmFindKana().txtKanjaKanaName_Start.setText(QString());
    frmFindHeya().txtHeya_Start.setText(QString());
}

void databaseReopen()
{
    LabelMdb_Open(6);
    LabelMdb_Open(1);
}

// A field of the open patient's windows, where a key or a click edits the patient (the number box
// opens another patient instead).
bool patientField(QObject *object)
{
    auto *w = qobject_cast<QWidget *>(object);
    if (!w || w == &frmMain().txtKanjaNo)
        return false;
    const QWidget *window = w->window();
    if (window != &frmMain() && window != &frmLabelInput() && window != &frmLabelDisplay() && window != &frmLDate())
        return false;
    const auto *button = qobject_cast<QAbstractButton *>(w);
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || (button && button->isCheckable());
}

// After a failed save 保存 and 削除 stay off until the clerk edits the patient again (having put
// right what failed, or waited for its cause to go); then they follow the patient's mode again.
class EditAfterFailure : public QObject {
public:
    explicit EditAfterFailure(QObject *parent) : QObject(parent) { qApp->installEventFilter(this); }
    ~EditAfterFailure() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress)
            return false;
        if (KanjaSaveFailed && !patientField(watched))
            return false;
        // Another patient opened meanwhile sets the buttons itself.
        if (KanjaSaveFailed)
            RecordButtons_Sub(KanjaMode);
        KanjaSaveFailed = false;
        deleteLater();
        return false;
    }
};

} // namespace

bool KanjaChangeCheck_Sub()
{
    // What a save would store now against what is stored, field by field in the form the tables
    // hold: a text typed in another width, another case or with other digits is a change, whatever
    // number or code it may read as.
    const KanjaRecordType &saved = KanjaRecordSaved;
    bool changed = !KanjaRecord_ChangedColumns(kanjaRecordOfScreen(saved), saved).isEmpty();
    // A date typed and not yet taken by its check is a change too: the value alone would let an
    // exit, an open or the idle restart drop it unasked. (Its shown form is made only when asked
    // for: a date form the parameters lack warns as it is made.)
    const auto dateTypedNotTaken = [] {
        const QString taken = KanjaBirthDateNorm.isEmpty() ? QString() : KanjaBirthDate_Shown(KanjaBirthDateNorm);
        return Trim(frmLabelInput().txtKanjaBirthDate.text()) != Trim(taken);
    };
    changed = changed || dateTypedNotTaken();
    for (size_t i = 0; i < LabelRecord.Sets.size(); ++i)
        changed = changed || !LabelSet_SameStored(labelSetOfScreen(LabelRecord.Sets[i]), LabelRecordSaved.Sets[i]);
    return changed;
}

bool KanjaWrite_Sub()
{
    if (UpdateMode != -1)
        return false; // only the full access level writes

    FrmLabelDisplay &ld = frmLabelDisplay();

    // The open patient is saved under the number it was opened and claimed with (as stored, when
    // stored), whatever the number box holds meanwhile.
    const QString kanjaNo = KanjaRecord.KanjaNo;
    KanjaRecordType &r = KanjaRecord;
    // An output date of copies not yet output is no date to store: the one stored before stays
    // until their document is written.
    const QString outputShown = ld.txtLabelLastOutputDate.text();
    const bool outputUnwritten = OutputDate_Unwritten(kanjaNo, outputShown);
    // The patient row, its label-set rows and its individual format are kept or dropped together.
    const std::optional<QByteArray> stored = patientWrite(
        kanjaNo,
        [&] {
            const KanjaLookup lookup = KanjaRecordLookup_Sub(kanjaNo);
            if (lookup == KanjaLookup::Failed)
                return false;
            const bool found = lookup == KanjaLookup::Found;
            r = kanjaRecordOfScreen(r);
            if (outputUnwritten)
                r.LabelLastOutputDate = KanjaRecordSaved.LabelLastOutputDate;

            QString no = kanjaNo;
            if (LtblKanja_Access(found ? DbAccess_Update : DbAccess_Insert, 1, no, QString(), QDateTime(), 0) != True)
                return false;
            const int16_t count = labelSetsInUse();
            if ((count >= 1 ? labelRowsWrite(kanjaNo, count) : labelRowsDelete(kanjaNo)) != True)
                return false;
            if (usePrintParaChosen() == 1)
                return LtblLabelPrt_Write() == True;
            if (IndividualFormatDeleteWithSave)
                return formatRowsDelete(kanjaNo) == True;
            return true;
        });
    if (!stored)
        return false; // nothing of the save stays; the patient stays open and claimed with what was typed
    KanjaStampSaved = *stored;
    if (outputUnwritten)
        OutputDate_SavedWith(kanjaNo, outputShown);
    LKanjaRock_Header(1, QDateTime::currentDateTime()); // other tasks notice the change
    // The patient stays open (a print run that saves goes on with it): what was stored is now the
    // state read, and the claim is released only by the caller that clears the screen.
    const KanjaRecordType was = KanjaRecordSaved;
    // The state read is now what the tables hold, not what was typed: the next change test and
    // save compare with that.
    KanjaRecordSaved = KanjaRecord_AsStored(r);
    // The stamp of copies not yet output was saved with the patient (stored once their document is
    // written): the patient kept open shows what it saved.
    if (outputUnwritten)
        KanjaRecordSaved.LabelLastOutputDate = dateTimeOfText(outputShown);
    LabelRecordSaved = LabelRecord;
    for (LabelSetType &set : LabelRecordSaved.Sets)
        set = LabelSet_AsStored(set);
    // Designer changes of the patient's own format went with it: none of them is pending any more.
    if (r.UsePrintPara != 0) {
        colLabelPrtRenew.Clear();
        IndividualFormatChanged = false;
    }
    static const QStringList listed = {QStringLiteral("KanjaName"), QStringLiteral("KanjaKanaName"),
                                       QStringLiteral("BumonCode"), QStringLiteral("HeyaNo"),
                                       QStringLiteral("LabelLastOutputDate")};
    const QStringList changed = KanjaRecord_ChangedColumns(r, was);
    if (std::any_of(listed.begin(), listed.end(), [&](const QString &c) { return changed.contains(c); })) {
        FindListRefresh_Sub();
        searchBoxesClear();
    }
    return true;
}

bool KanjaOutputDates_Store(const std::vector<OutputDateStamp> &stamps)
{
    // One date a patient, the last; the numbers held in one order, so two workstations storing
    // at once never each wait for a number the other holds.
    std::map<QString, QDateTime> latest;
    for (const OutputDateStamp &s : stamps)
        latest[s.kanjaNo] = s.at;
    const QString open = KanjaMode != KanjaMode_None ? KanjaRecord.KanjaNo : QString();
    std::optional<QByteArray> before, after;
    long long reached = 0, openReached = 0;
    const LabelMdbUnitOutcome unit = LabelMdb_Unit([&] {
        before.reset();
        after.reset();
        reached = openReached = 0;
        for (const auto &[no, at] : latest) {
            if (LabelMdb_PatientHold(no) != True)
                return false;
            const bool isOpen = !open.isEmpty() && no == open;
            if (isOpen && !(before = LabelMdb_PatientStamp(no)))
                return false;
            QString number = no;
            const platform::DaoCondition match = LabelMdb_KanjaNoMatch(number, false);
            long long rows = 0;
            if (!LabelMdb_Step(TableNoKanja, [&] {
                     rows = LabelMdbDatabase.Update(LabelMdbTableNames.tblKanja, {QStringLiteral("LabelLastOutputDate")},
                                                    {at}, match.sql, match.params);
                 }).ok())
                return false;
            reached += rows;
            if (isOpen && !(after = LabelMdb_PatientStamp(no)))
                return false;
            if (isOpen)
                openReached = rows;
        }
        return true;
    });
    if (!unit.done)
        return false;
    if (reached == 0)
        return true;
    LKanjaRock_Header(1, QDateTime::currentDateTime()); // other tasks notice the change
    // The open patient's stored date is now the stamp: its box shows it unless the clerk typed
    // another, and the next save is not taken for another task's change. A change another task
    // made before still is.
    if (openReached > 0 && KanjaMode != KanjaMode_None && KanjaRecord.KanjaNo == open) {
        const QDateTime at = latest[open];
        FrmLabelDisplay &ld = frmLabelDisplay();
        if (dateTimeOfText(ld.txtLabelLastOutputDate.text()) == KanjaRecordSaved.LabelLastOutputDate)
            ld.txtLabelLastOutputDate.setText(at.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
        if (before && after && *before == KanjaStampSaved)
            KanjaStampSaved = *after;
        KanjaRecordSaved.LabelLastOutputDate = at;
        KanjaRecord.LabelLastOutputDate = at;
    }
    FindListRefresh_Sub();
    searchBoxesClear();
    return true;
}

int16_t KanjaDelete_Sub()
{
    QString no = KanjaRecord.KanjaNo;
    return LtblKanja_Access(DbAccess_Delete, 1, no, QString(), QDateTime(), 0);
}

int16_t Label01Delete_Sub()
{
    QString no = KanjaRecord.KanjaNo;
    return LtblLabel01_Access(DbAccess_Delete, 1, no, 0, 0, 0);
}

bool KanjaSave_Sub(bool closing)
{
    if (UpdateMode != -1 || KanjaMode == KanjaMode_None)
        return false; // saving belongs to the full access level and an open patient
    FrmMain &m = frmMain();
    m.cmdWrite.setEnabled(false);
    m.cmdDelete.setEnabled(false);
    m.cmdExit.setEnabled(false);
    platform::setScreenMousePointer(platform::vbHourglass);
    const auto done = [&m] {
        platform::setScreenMousePointer(platform::vbDefault);
        m.cmdExit.setEnabled(true);
    };
    if (!InputCheckAll_Sub()) {
        // The buttons follow the patient's mode: a new patient, never saved, has nothing to delete.
        RecordButtons_Sub(KanjaMode);
        done();
        return false;
    }
    FrmLabelDisplay &ld = frmLabelDisplay();
    const QString modifiedShown = ld.txtLastModifiedDate.text();
    if (KanjaChangeCheck_Sub() && dateTimeOfText(modifiedShown) == KanjaRecordSaved.LastModifiedDate)
        ld.txtLastModifiedDate.setText(nowText());
    if (!KanjaWrite_Sub()) {
        // A save that stored nothing takes its time stamp back, so the next save stamps its own time.
        ld.txtLastModifiedDate.setText(modifiedShown);
        if (!KanjaSaveFailed) {
            KanjaSaveFailed = true;
            new EditAfterFailure(&m);
        }
        done();
        return false;
    }
    // Saved and staying open (a save asked for on the way to another action), the patient is a
    // stored one, the newest entry of the history and marked there; closing, the screen clears.
    KanjaNotFound = False;
    if (!closing) {
        if (KanjaMode == KanjaMode_New)
            KanjaMode = KanjaMode_Stored;
        OpenNumberShow_Sub(); // the history takes the number from the box
    }
    ReadHistory_Sub(closing ? 0 : 1, Trim(m.txtKanjaNo.text()), Trim(m.txtKanjaName.text()));
    RecordButtons_Sub(KanjaMode);
    done();
    return true;
}

void FrmMain::cmdWrite_Click()
{
    if (!KanjaSave_Sub(true))
        return;
    QString none;
    LKanjaRock_Control(4, QDateTime::currentDateTime(), none, QString());
    screenClear();
    CurrentViewLabel_Redraw();
    ControlEnabled_Sub(KanjaMode_None);
    KanjaReadPending = -1;
    txtKanjaNo.SetFocus();
}

QString DeleteQuestion_Text()
{
    // The patient the answer deletes is named, by number and, when it has one, by name.
    QString patient = inilblKanjaNoCaption + QStringLiteral(" ") + KanjaRecord.KanjaNo;
    if (!platform::Trim(KanjaRecord.KanjaName).isEmpty())
        patient += QStringLiteral("　") + platform::Trim(KanjaRecord.KanjaName);
    return QStringLiteral("「") + patient + QStringLiteral("」を削除しますか？");
}

void FrmMain::cmdDelete_Click()
{
    if (UpdateMode != -1 || KanjaMode != KanjaMode_Stored)
        return; // deleting belongs to the full access level and a stored patient
    if (platform::MsgBox(DeleteQuestion_Text(), platform::vbYesNo | platform::vbInformation, MsgTitleNormal) !=
        platform::vbYes) {
        if (cmdDelete.isEnabled())
            cmdDelete.SetFocus();
        platform::setScreenMousePointer(platform::vbDefault);
        cmdExit.setEnabled(true);
        return;
    }
    cmdWrite.setEnabled(false);
    cmdDelete.setEnabled(false);
    cmdExit.setEnabled(false);
    platform::setScreenMousePointer(platform::vbHourglass);

    // The individual format, the label sets and the patient row go together or not at all, and
    // only while they are as they were read.
    const bool deleted = patientWrite(KanjaRecord.KanjaNo, [] {
                             const QString no = KanjaRecord.KanjaNo;
                             return formatRowsDelete(no) == True && labelRowsDelete(no) == True &&
                                    KanjaDelete_Sub() == True;
                         }).has_value();
    if (!deleted) {
        platform::setScreenMousePointer(platform::vbDefault);
        RecordButtons_Sub(KanjaMode);
        cmdExit.setEnabled(true);
        return;
    }
    LKanjaRock_Header(1, QDateTime::currentDateTime());
    databaseReopen();
    FindListRefresh_Sub();
    searchBoxesClear();
    screenClear();
    CurrentViewRedraw_Sub(true); // the deleted patient leaves the current view as well
    ControlEnabled_Sub(KanjaMode_None);
    QString none;
    LKanjaRock_Control(4, QDateTime::currentDateTime(), none, QString());
    KanjaReadPending = -1;
    txtKanjaNo.SetFocus();
    platform::setScreenMousePointer(platform::vbDefault);
    cmdExit.setEnabled(true);
}

} // namespace soltena
