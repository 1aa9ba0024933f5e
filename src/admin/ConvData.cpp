#include "admin/ConvData.h"

#include "admin/Admintra.h"
#include "admin/DataOperation.h"
#include "admin/LtblKanjaOldVersions.h"
#include "admin/LtblLabel01OldVersions.h"
#include "admin/LtblLabelOldVersions.h"
#include "admin/LtblLabelPrtOldVersions.h"
#include "common/LSubMsg.h"
#include "datastore/LabelMdb.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblLabel01.h"
#include "formats/LSubPrt.h"
#include "formats/LtblLabelPrt.h"
#include "platform/ui/msgbox.h"
#include "platform/system/runtime.h"

#include <functional>
#include <optional>

namespace soltena {

using platform::False;
using platform::True;

namespace {

using PatientAccess = int16_t (*)(int16_t, int16_t, QString &, const QString &, const QDateTime &, int16_t);
using OneRowAccess = int16_t (*)(int16_t, int16_t, QString &, int16_t);
using TwoRowAccess = int16_t (*)(int16_t, int16_t, QString &, int16_t, int16_t, int16_t);

// What a walk reads with: the old patient table, the label table of its layout (one row of four
// sets before 2.1.0, two rows of four after) and the reader of individual formats where the
// version has them.
struct Walk {
    PatientAccess patients;
    void (*convertPatient)();
    const int32_t &count;
    KanjaRecordType &oldPatient;
    OneRowAccess oneRow;
    TwoRowAccess twoRows;
    void (*convertLabels)();
    int16_t (*readFormat)(int16_t);
};

const Walk walk100{LtblKanja_1_0_0_Access, LtblKanja_1_0_0_Convert, KanjaCount_1_0_0, KanjaRecord_1_0_0,
                   LtblLabel_1_0_0_Access, nullptr, LtblLabel_1_0_0_Convert, nullptr};
const Walk walk200{LtblKanja_2_0_0_Access, LtblKanja_2_0_0_Convert, KanjaCount_2_0_0, KanjaRecord_2_0_0,
                   LtblLabel_2_0_0_Access, nullptr, LtblLabel_2_0_0_Convert, nullptr};
const Walk walk210{LtblKanja_2_0_0_Access, LtblKanja_2_0_0_Convert, KanjaCount_2_0_0, KanjaRecord_2_0_0,
                   nullptr, LtblLabel01_2_1_0_Access, LtblLabel01_2_1_0_Convert, nullptr};
const Walk walk213{LtblKanja_2_1_3_Access, LtblKanja_2_1_3_Convert, KanjaCount_2_1_3, KanjaRecord_2_1_3,
                   nullptr, LtblLabel01_2_1_3_Access, LtblLabel01_2_1_3_Convert, LtblLabelPrt_2_1_3_Read};
const Walk walk214{LtblKanja_2_1_4_Access, LtblKanja_2_1_4_Convert, KanjaCount_2_1_4, KanjaRecord_2_1_4,
                   nullptr, LtblLabel01_2_1_4_Access, LtblLabel01_2_1_4_Convert, LtblLabelPrt_2_1_4_Read};

enum class Found { Yes, No, Cancelled };

// A select of one row answers False both when the row is missing and when the user gave up in
// the error box; only the first may be passed over.
Found selected(const std::function<int16_t()> &select)
{
    MsgAnswer = 0;
    if (select() == True)
        return Found::Yes;
    return MsgAnswer == platform::vbCancel ? Found::Cancelled : Found::No;
}

// The old label rows of the patient into LabelRecord. Of the two rows of the later layout one
// alone still carries its four sets over; the other four are left empty.
Found readLabels(const Walk &w)
{
    QString number = w.oldPatient.KanjaNo;
    Found found = Found::No;
    if (w.oneRow) {
        found = selected([&] { return w.oneRow(DbAccess_Select, 1, number, 0); });
    } else {
        const Found first = selected([&] { return w.twoRows(DbAccess_Select, 1, number, 1, 0, 0); });
        if (first == Found::Cancelled)
            return first;
        const Found second = selected([&] { return w.twoRows(DbAccess_Select, 1, number, 2, 0, 0); });
        if (second == Found::Cancelled)
            return second;
        found = first == Found::Yes || second == Found::Yes ? Found::Yes : Found::No;
    }
    if (found == Found::Yes)
        w.convertLabels();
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

bool writePatient(const Walk &w)
{
    w.convertPatient();
    QString number = KanjaRecord.KanjaNo;
    if (LtblKanja_Access(DbAccess_Insert, 0, number, QString(), QDateTime(), 0) != True)
        return false;
    bool written = true;
    switch (readLabels(w)) {
    case Found::Yes:
        written = insertLabelRows();
        break;
    case Found::No:
        break;
    case Found::Cancelled:
        written = false;
        break;
    }
    if (w.readFormat) {
        const int16_t format = w.readFormat(1);
        if (format == True)
            written = LtblLabelPrt_Write() == True && written;
        else if (format != List_NoRow)
            written = false;
    }
    return written;
}

// The rows of one patient go into the new database together or not at all: a transaction of its
// own, or a level of the walk's transaction. A database being built needs no level per patient:
// a patient that fails ends the walk, and the failed version-up removes that database whole, so
// no patient's rows can stay there without the rest (the levels cost a tenth of the run).
int16_t convertPatient(const Walk &w)
{
    if (LabelDB_BeingBuilt())
        return writePatient(w) ? True : False;
    if (LabelMdb_BeginTrans() != True)
        return False;
    if (writePatient(w) && LabelMdb_CommitTrans() == True)
        return True;
    LabelMdb_Rollback();
    return False;
}

// Patients committed together: a commit of each patient alone would wait for the disk (or the
// server) once per patient, which makes a ward's version-up take many minutes.
constexpr int PatientsPerCommit = 2000;

int16_t runWalk(const Walk &w, int16_t (*perPatient)())
{
    // Each patient's format is read over the format loaded at start, not over the rows of the
    // patient before, and the loaded format is as it was when the walk ends.
    std::optional<LabelPrtItemsSnapshot> loaded;
    if (w.readFormat)
        loaded.emplace();
    if (LabelMdb_BeginTrans() != True)
        return False;
    int16_t result = True;
    bool open = true;
    int inTransaction = 0;
    const auto convertOne = [&] {
        if (loaded)
            loaded->restore();
        if (perPatient() != True)
            result = False;
        // The patients written so far stay, as when each was committed alone.
        if (++inTransaction == PatientsPerCommit) {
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
    if (open && LabelMdb_CommitTrans() != True)
        result = False;
    if (loaded) {
        loaded->restore();
        LabelPrtini_PrintOrder_Make();
    }
    return result;
}

} // namespace

int16_t ConvKanjaLabel100_Func() { return convertPatient(walk100); }
int16_t ConvKanjaLabel200_Func() { return convertPatient(walk200); }
int16_t ConvKanjaLabel210_Func() { return convertPatient(walk210); }
int16_t ConvKanjaLabel213_Func() { return convertPatient(walk213); }
int16_t ConvKanjaLabel214_Func() { return convertPatient(walk214); }

int16_t ConvData100_Func() { return runWalk(walk100, ConvKanjaLabel100_Func); }
int16_t ConvData200_Func() { return runWalk(walk200, ConvKanjaLabel200_Func); }
int16_t ConvData210_Func() { return runWalk(walk210, ConvKanjaLabel210_Func); }
int16_t ConvData213_Func() { return runWalk(walk213, ConvKanjaLabel213_Func); }
int16_t ConvData214_Func() { return runWalk(walk214, ConvKanjaLabel214_Func); }

} // namespace soltena
