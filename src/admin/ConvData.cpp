#include "admin/ConvData.h"

#include "admin/Admintra.h"
#include "admin/LabelMdbOldVersions.h"
#include "admin/LtblKanjaOldVersions.h"
#include "admin/LtblLabel01OldVersions.h"
#include "admin/LtblLabelOldVersions.h"
#include "admin/LtblLabelPrtOldVersions.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblLabel01.h"
#include "formats/LSubPrt.h"
#include "formats/LtblLabelPrt.h"
#include "platform/ui/msgbox.h"
#include "platform/system/runtime.h"

#include <optional>

namespace soltena {

using platform::False;
using platform::True;

namespace {

using PatientAccess = int16_t (*)(int16_t, int16_t, QString &, const QString &, const QDateTime &, int16_t);
using OneRowFind = RowFound (*)(const QString &);
using TwoRowFind = RowFound (*)(const QString &, int16_t);

// What a walk reads with: the old patient table, the label table of its layout (one row of four
// sets before 2.1.0, two rows of four after) and the reader of individual formats where the
// version has them; and where the old numbers are read from.
struct Walk {
    PatientAccess patients;
    void (*convertPatient)();
    const int32_t &count;
    KanjaRecordType &oldPatient;
    OneRowFind oneRow;
    TwoRowFind twoRows;
    void (*convertLabels)();
    int16_t (*readFormat)(const QString &, int16_t);
    platform::Database &oldDatabase;
    int32_t fileNo;      // of the patient and format tables
    int32_t labelFileNo; // of the label table (2.1.0 to 2.1.2 report a number of their own)
};

const Walk walk100{LtblKanja_1_0_0_Access, LtblKanja_1_0_0_Convert, KanjaCount_1_0_0, KanjaRecord_1_0_0,
                   LtblLabel_1_0_0_Find, nullptr, LtblLabel_1_0_0_Convert, nullptr,
                   LabelMdbDatabase_1_0_0, FileNoLabelMdb_1_0_0, FileNoLabelMdb_1_0_0};
const Walk walk200{LtblKanja_2_0_0_Access, LtblKanja_2_0_0_Convert, KanjaCount_2_0_0, KanjaRecord_2_0_0,
                   LtblLabel_2_0_0_Find, nullptr, LtblLabel_2_0_0_Convert, nullptr,
                   LabelMdbDatabase_2_0_0, FileNoLabelMdb_2_0_0, FileNoLabelMdb_2_0_0};
const Walk walk210{LtblKanja_2_0_0_Access, LtblKanja_2_0_0_Convert, KanjaCount_2_0_0, KanjaRecord_2_0_0,
                   nullptr, LtblLabel01_2_1_0_Find, LtblLabel01_2_1_0_Convert, nullptr,
                   LabelMdbDatabase_2_0_0, FileNoLabelMdb_2_0_0, FileNoLabelMdb_2_1_0};
const Walk walk213{LtblKanja_2_1_3_Access, LtblKanja_2_1_3_Convert, KanjaCount_2_1_3, KanjaRecord_2_1_3,
                   nullptr, LtblLabel01_2_1_3_Find, LtblLabel01_2_1_3_Convert, LtblLabelPrt_2_1_3_ReadUnder,
                   LabelMdbDatabase_2_1_3, FileNoLabelMdb_2_1_3, FileNoLabelMdb_2_1_3};
const Walk walk214{LtblKanja_2_1_4_Access, LtblKanja_2_1_4_Convert, KanjaCount_2_1_4, KanjaRecord_2_1_4,
                   nullptr, LtblLabel01_2_1_4_Find, LtblLabel01_2_1_4_Convert, LtblLabelPrt_2_1_4_ReadUnder,
                   LabelMdbDatabase_2_1_4, FileNoLabelMdb_2_1_4, FileNoLabelMdb_2_1_4};

// The distinct numbers of an old table exactly as it holds them; false after Cancel. A table the
// engine cannot take a statement on leaves `known` false: each patient's select then shows why
// and skips its rows, as a row the engine cannot read is skipped.
bool oldNumbers(const Walk &w, int32_t fileNo, int32_t table, const QString &name, OldNumbers &numbers)
{
    const StepOutcome o = Database_Step(
        fileNo, OldTableNo(fileNo, table),
        [&] {
            numbers.held.clear();
            numbers.rows.clear();
            // Every row, not the distinct numbers: the collation could take two forms of a number
            // for one, and the rows under each are counted.
            platform::Recordset rs =
                w.oldDatabase.OpenRecordset(QStringLiteral("SELECT KanjaNo FROM %1").arg(platform::daoQuoted(name)));
            for (; !rs.Eof(); rs.MoveNext()) {
                const QString number = rs.Fields(QStringLiteral("KanjaNo")).toString();
                numbers.held.insert(number);
                ++numbers.rows[number];
            }
        },
        {platform::daoSyntaxError});
    numbers.known = o.passedError == 0;
    return !o.cancelled;
}

// The forms besides its own in which an old number may stand: trimmed, and brought to the
// stored width as either setting of KanjaNoAttri brings it (the setting may have changed since).
QStringList otherForms(const QString &number)
{
    QStringList forms{platform::Trim(number)};
    for (int16_t attri : {int16_t{0}, int16_t{1}}) {
        QString n = number;
        forms << KanjaNo_Edit(n, 0, attri);
    }
    forms.removeDuplicates();
    forms.removeAll(number);
    return forms;
}

// Where a patient's rows of an old table stand.
struct RowsUnder {
    enum Kind { Number, None, Unmatched } kind;
    QString number;
};

// The patient's rows stand under its number as its own row holds it; else under one other form
// of it, where no other old patient holds that form as its own (rows under it are that patient's).
// Rows under two such forms, or under a form that is another old patient's other form as well
// ("7" and "07" both stored as "0000000007"), cannot be told to be this patient's.
RowsUnder rowsUnder(const OldNumbers &rows, const QString &number, const ConvPass &pass)
{
    const QSet<QString> &held = rows.held;
    if (!rows.known || held.contains(number))
        return {RowsUnder::Number, number};
    QStringList found;
    for (const QString &form : otherForms(number)) {
        if (!held.contains(form) || pass.patients.held.contains(form))
            continue;
        if (pass.formPatients.value(form) > 1)
            return {RowsUnder::Unmatched, {}};
        found << form;
    }
    if (found.isEmpty())
        return {RowsUnder::None, {}};
    return found.size() == 1 ? RowsUnder{RowsUnder::Number, found.front()} : RowsUnder{RowsUnder::Unmatched, {}};
}

// The numbers of an old table under which the walk takes a patient's rows, or stops at them as
// rows it cannot tell to be the patient's.
QSet<QString> numbersTaken(const OldNumbers &rows, const ConvPass &pass)
{
    QSet<QString> taken;
    for (const QString &number : std::as_const(pass.patients.held)) {
        const RowsUnder under = rowsUnder(rows, number, pass);
        if (under.kind == RowsUnder::Number)
            taken.insert(under.number);
        else if (under.kind == RowsUnder::Unmatched)
            for (const QString &form : otherForms(number))
                if (rows.held.contains(form))
                    taken.insert(form);
    }
    return taken;
}

// The old patients, by their numbers as the old table holds them, with their kana names, or only
// those the condition takes; none when the engine cannot give them (the question then names the
// rows alone).
QHash<QString, QString> oldKanaNames(const Walk &w, const QString &condition = {})
{
    QHash<QString, QString> names;
    try {
        platform::Recordset rs = w.oldDatabase.OpenRecordset(QStringLiteral("SELECT KanjaNo, KanjaKanaName FROM tblKanja") +
                                                             (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition));
        for (; !rs.Eof(); rs.MoveNext())
            names.insert(rs.Fields(QStringLiteral("KanjaNo")).toString(), rs.Fields(QStringLiteral("KanjaKanaName")).toString());
    } catch (const platform::PlatformError &) {
        names.clear();
    }
    return names;
}

// Label and format rows that no old patient takes would be left behind by the walk. A file the
// original programs wrote can hold them: they delete a patient's rows in steps of their own, the
// patient's row whatever the steps before it gave, and a lone label row not at all. So can a
// damaged file whose patient's number changed. Either way they are left behind only on the
// administrator's word: one box names them, and the patient that may have been theirs where the
// file shows one (a patient without rows whose number and kana name, read together, begin with
// their number: the boundary between the two moved; for format rows, a patient that chooses its own
// format, has none, and whose number is theirs with one character changed), says what each answer
// does and asks, before
// anything is carried. Its default carries nothing.
bool strayRowsAccepted(const Walk &w, const std::vector<std::pair<QString, const OldNumbers *>> &tables, const ConvPass &pass)
{
    constexpr int Named = 10;
    QStringList named;
    int stray = 0;
    std::optional<QHash<QString, QString>> kana, ownFormat;
    for (const auto &[name, rows] : tables) {
        if (!rows->known)
            continue; // the walk shows for each patient why the table cannot be read
        const QSet<QString> taken = numbersTaken(*rows, pass);
        QStringList left;
        for (const QString &number : std::as_const(rows->held))
            if (!taken.contains(number))
                left << number;
        left.sort();
        for (const QString &number : std::as_const(left)) {
            if (++stray > Named)
                continue;
            named << QStringLiteral("　テーブル %1 の患者番号 '%2' の行（%3 行）").arg(name, number).arg(rows->rows.value(number));
            if (!kana)
                kana = oldKanaNames(w);
            QStringList patients;
            for (auto p = kana->cbegin(); p != kana->cend(); ++p)
                if (p.key() != number && (p.key() + p.value()).startsWith(number) &&
                    rowsUnder(*rows, p.key(), pass).kind == RowsUnder::None)
                    patients << QStringLiteral("　　この行のない患者 '%1'（%2）の番号が、この番号から変わった可能性があります。")
                                    .arg(p.key(), p.value());
            // A patient that chooses its own format and has none, whose number differs from the
            // rows' in one character: a character of its number may have changed (`K25` read as `K35`).
            if (name == LabelMdbTableNames.tblLabelPrt) {
                if (!ownFormat)
                    ownFormat = oldKanaNames(w, QStringLiteral("UsePrintPara = 1"));
                const auto oneApart = [&](const QString &other) {
                    if (other.size() != number.size())
                        return false;
                    int differ = 0;
                    for (qsizetype i = 0; i < other.size(); ++i)
                        differ += other[i] != number[i];
                    return differ == 1;
                };
                for (auto p = ownFormat->cbegin(); p != ownFormat->cend(); ++p)
                    if (oneApart(p.key()) && !(p.key() + p.value()).startsWith(number) &&
                        rowsUnder(*rows, p.key(), pass).kind == RowsUnder::None)
                        patients << QStringLiteral("　　自分のフォーマットを使うのにその行のない患者 '%1'（%2）の番号が、この番号から変わった可能性があります。")
                                        .arg(p.key(), p.value());
            }
            patients.sort();
            named += patients;
        }
    }
    if (stray == 0)
        return true;
    if (stray > Named)
        named << QStringLiteral("　ほか %1 件").arg(stray - Named);
    MsgText = QStringLiteral("（確認）旧ラベルＤＢの次の行は、どの患者のものでもありません。") + CrLf + named.join(CrLf) + CrLf +
              CrLf + QStringLiteral("「はい」：これらの行を移さずに、ほかの患者と行を移します（これらの行は旧ラベルＤＢのファイルにだけ残ります）。") +
              CrLf + QStringLiteral("「いいえ」：何も移さずに、バージョンアップを中止します。") + CrLf + CrLf +
              QStringLiteral("これらの行を移さずに、バージョンアップを続けますか？");
    return platform::MsgBox(MsgText, platform::vbYesNo | platform::vbInformation | platform::vbDefaultButton2, MsgTitleNormal) ==
           platform::vbYes;
}

// The old table's rows hold only what the new tables can hold, checked before anything is
// carried; false after Cancel in the box of a refusal. A table the engine cannot take a statement
// on is left to the walk, which shows why for each patient.
bool oldRowsChecked(const Walk &w, int32_t fileNo, int32_t table, const QString &name)
{
    return !Database_Step(
                fileNo, OldTableNo(fileNo, table), [&] { OldRows_Check(w.oldDatabase, LabelDBOldPath, name); },
                {platform::daoSyntaxError})
                .cancelled;
}

enum class Found { Yes, No, Cancelled, Unmatched };

Found foundOf(RowFound f)
{
    switch (f) {
    case RowFound::Yes: return Found::Yes;
    case RowFound::GivenUp: return Found::Cancelled;
    default: return Found::No; // a statement skipped with its message
    }
}

// The old label rows of the patient into LabelRecord. Of the two rows of the later layout one
// alone still carries its four sets over; the other four are left empty.
Found readLabels(const Walk &w, const ConvPass &pass)
{
    const RowsUnder under = rowsUnder(pass.labelNumbers, w.oldPatient.KanjaNo, pass);
    if (under.kind != RowsUnder::Number)
        return under.kind == RowsUnder::None ? Found::No : Found::Unmatched;
    Found found = Found::No;
    if (w.oneRow) {
        found = foundOf(w.oneRow(under.number));
    } else {
        const RowFound first = w.twoRows(under.number, 1);
        if (first == RowFound::GivenUp)
            return Found::Cancelled;
        const RowFound second = w.twoRows(under.number, 2);
        if (second == RowFound::GivenUp)
            return Found::Cancelled;
        if (first == RowFound::Yes || second == RowFound::Yes)
            found = Found::Yes;
        else if (first == RowFound::No && second == RowFound::No)
            found = Found::Unmatched; // rows stand under the number, but neither is row 1 or row 2
    }
    if (found == Found::Yes) {
        w.convertLabels();
        // The rows found are the patient's: they go under the patient's new number.
        LabelRecord.KanjaNo = KanjaRecord.KanjaNo;
    }
    return found;
}

bool insertLabelRows()
{
    for (int16_t seq : {int16_t{1}, int16_t{2}}) {
        LtblLabel01_Record(RecordOpe_Store, seq);
        QString number = LabelRecord.KanjaNo;
        if (LtblLabel01_Access(DbAccess_Insert, 0, number, seq, 0, 0) != True)
            return false;
    }
    return true;
}

// A patient whose old rows cannot be told to be its own is not carried without them.
bool unmatched(const Walk &w, const QString &rows)
{
    NoticeBox(QStringLiteral("（警告）旧ラベルＤＢの患者番号 '") + w.oldPatient.KanjaNo + QStringLiteral("' の") + rows +
              QStringLiteral("を、この患者のものと特定できません。処理を中断します。"));
    return false;
}

bool writePatient(const Walk &w, const ConvPass &pass)
{
    w.convertPatient();
    QString number = KanjaRecord.KanjaNo;
    if (LtblKanja_Access(DbAccess_Insert, 0, number, QString(), QDateTime(), 0) != True)
        return false;
    bool written = true;
    switch (readLabels(w, pass)) {
    case Found::Yes:
        written = insertLabelRows();
        break;
    case Found::No:
        break;
    case Found::Cancelled:
        return false;
    case Found::Unmatched:
        return unmatched(w, QStringLiteral("ラベル行"));
    }
    if (w.readFormat) {
        const RowsUnder under = rowsUnder(pass.formatNumbers, w.oldPatient.KanjaNo, pass);
        if (under.kind == RowsUnder::Unmatched)
            return unmatched(w, QStringLiteral("個別フォーマット"));
        if (under.kind == RowsUnder::Number) {
            const int16_t format = w.readFormat(under.number, 1);
            if (format == True)
                written = LtblLabelPrt_Write(pass.bulk) == True && written;
            else if (format != List_NoRow)
                written = false;
        }
    }
    return written;
}

// The rows of one patient go into the new database together or not at all: a transaction of its
// own, or a level of the walk's transaction. A database built whole needs no level per patient:
// a patient that fails ends the walk, and the failed version-up removes that database whole, so
// no patient's rows can stay there without the rest (the levels cost a tenth of the run).
int16_t convertPatient(const Walk &w, const ConvPass &pass)
{
    if (pass.builtWhole)
        return writePatient(w, pass) ? True : False;
    if (LabelMdb_BeginTrans() != True)
        return False;
    if (writePatient(w, pass) && LabelMdb_CommitTrans() == True)
        return True;
    LabelMdb_Rollback();
    return False;
}

// Patients committed together: a commit of each patient alone would wait for the disk (or the
// server) once per patient, which makes a ward's version-up take many minutes.
constexpr int PatientsPerCommit = 2000;

// The start or end of the bulk; false when the engine failed it.
bool bulkCall(bool (*call)())
{
    try {
        return call();
    } catch (const platform::PlatformError &) {
        return false;
    }
}

// How one walk over the old patients ended; a refused bulk wrote nothing.
enum class WalkEnd { Done, Failed, BulkRefused };

// One walk over every old patient, from the first. In bulk the walk is one transaction, sent as
// it ends.
WalkEnd walkPatients(const Walk &w, int16_t (*perPatient)(const ConvPass &), ConvPass pass,
                     const std::optional<LabelPrtItemsSnapshot> &loaded)
{
    if (LabelMdb_BeginTrans() != True)
        return WalkEnd::Failed;
    // An engine that sends every row at once has no bulk; a link that fails here fails the
    // first statement, in its box.
    pass.bulk = pass.bulk && bulkCall([] { return LabelMdbDatabase.BeginBulk(); });
    int16_t result = True;
    bool open = true;
    int inTransaction = 0;
    const auto convertOne = [&] {
        if (loaded)
            loaded->restore();
        if (perPatient(pass) != True)
            result = False;
        // The patients written so far stay, as when each was committed alone.
        if (!pass.bulk && ++inTransaction == PatientsPerCommit) {
            inTransaction = 0;
            open = LabelMdb_CommitTrans() == True && LabelMdb_BeginTrans() == True;
            if (!open)
                result = False;
        }
    };

    QString all;
    int16_t status = w.patients(DbAccess_Select, 5, all, QString(), QDateTime(), 0);
    if (status == List_Last) {
        convertOne();
    } else if (status == List_More) {
        convertOne();
        for (;;) {
            status = w.patients(DbAccess_Select, 5, all, QString(), QDateTime(), 1);
            if (status == List_More) {
                convertOne();
                DataProgress_SetMax(w.count);
                DataProgress_Step(10, true);
            } else {
                // A next call given up in the error box ends the walk as failed.
                if (status == List_Last)
                    convertOne();
                else
                    result = False;
                break;
            }
            if (result != True)
                break;
        }
    } else if (status != List_NoRow) {
        result = False;
    }
    if (pass.bulk && !bulkCall([] { return LabelMdbDatabase.EndBulk(); })) {
        LabelMdb_Rollback();
        // A walk that failed by itself has told why; a refused row is told by the walk again.
        return result == True ? WalkEnd::BulkRefused : WalkEnd::Failed;
    }
    if (open && LabelMdb_CommitTrans() != True)
        result = False;
    return result == True ? WalkEnd::Done : WalkEnd::Failed;
}

int16_t runWalk(const Walk &w, int16_t (*perPatient)(const ConvPass &), bool builtWhole)
{
    ConvPass pass;
    pass.builtWhole = builtWhole;
    const QString labelTable = w.oneRow ? QStringLiteral("tblLabel") : LabelMdbTableNames.tblLabel01;
    if (!oldNumbers(w, w.fileNo, 2, QStringLiteral("tblKanja"), pass.patients) ||
        !oldNumbers(w, w.labelFileNo, 3, labelTable, pass.labelNumbers) ||
        (w.readFormat && !oldNumbers(w, w.fileNo, 11, LabelMdbTableNames.tblLabelPrt, pass.formatNumbers)) ||
        !oldRowsChecked(w, w.fileNo, 2, QStringLiteral("tblKanja")) || !oldRowsChecked(w, w.labelFileNo, 3, labelTable) ||
        (w.readFormat && !oldRowsChecked(w, w.fileNo, 11, LabelMdbTableNames.tblLabelPrt)))
        return False;
    for (const QString &number : std::as_const(pass.patients.held))
        for (const QString &form : otherForms(number))
            ++pass.formPatients[form];
    std::vector<std::pair<QString, const OldNumbers *>> taken{{labelTable, &pass.labelNumbers}};
    if (w.readFormat)
        taken.emplace_back(LabelMdbTableNames.tblLabelPrt, &pass.formatNumbers);
    if (!strayRowsAccepted(w, taken, pass))
        return False;
    // Each patient's format is read over the format loaded at start, not over the rows of the
    // patient before, and the loaded format is as it was when the walk ends.
    std::optional<LabelPrtItemsSnapshot> loaded;
    if (w.readFormat)
        loaded.emplace();
    // A database built whole takes its rows in bulk: a server then gets them by the copy of many
    // rows, not by one exchange each, and the run keeps the file's pace. The server checks the
    // rows only when they arrive, so when it refuses one, nothing of the walk is kept and the walk
    // runs again a statement a row, to stop at that row with the box and answer of every run.
    pass.bulk = builtWhole;
    const int32_t progress = DataProgressCount;
    WalkEnd end = walkPatients(w, perPatient, pass, loaded);
    if (end == WalkEnd::BulkRefused) {
        pass.bulk = false;
        DataProgressCount = progress;
        end = walkPatients(w, perPatient, pass, loaded);
    }
    if (loaded) {
        loaded->restore();
        LabelPrtini_PrintOrder_Make();
    }
    return end == WalkEnd::Done ? True : False;
}

} // namespace

int16_t ConvKanjaLabel100_Func(const ConvPass &pass) { return convertPatient(walk100, pass); }
int16_t ConvKanjaLabel200_Func(const ConvPass &pass) { return convertPatient(walk200, pass); }
int16_t ConvKanjaLabel210_Func(const ConvPass &pass) { return convertPatient(walk210, pass); }
int16_t ConvKanjaLabel213_Func(const ConvPass &pass) { return convertPatient(walk213, pass); }
int16_t ConvKanjaLabel214_Func(const ConvPass &pass) { return convertPatient(walk214, pass); }

int16_t ConvData100_Func(bool builtWhole) { return runWalk(walk100, ConvKanjaLabel100_Func, builtWhole); }
int16_t ConvData200_Func(bool builtWhole) { return runWalk(walk200, ConvKanjaLabel200_Func, builtWhole); }
int16_t ConvData210_Func(bool builtWhole) { return runWalk(walk210, ConvKanjaLabel210_Func, builtWhole); }
int16_t ConvData213_Func(bool builtWhole) { return runWalk(walk213, ConvKanjaLabel213_Func, builtWhole); }
int16_t ConvData214_Func(bool builtWhole) { return runWalk(walk214, ConvKanjaLabel214_Func, builtWhole); }

} // namespace soltena
