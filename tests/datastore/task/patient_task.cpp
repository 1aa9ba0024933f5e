// One task of the main program reduced to its patient steps, run as a process of its own so that
// several save, delete and read patients of one shared database at the same moment.
//   patient_task <own folder> <database> <lock file> <computer> <task> <go file> <rounds> <patients>
// Each round takes a patient ("P1" .. "P<patients>") through the lock file as the main window
// opens one, reads all its rows, and then saves it (patient row, both label rows and its
// individual format rows in one transaction, each row carrying a new token "<task>n<round>"),
// deletes it, or only reads it. Printed, one a line:
//   save <no> <token read or -> <token written>      delete <no> <token read>      read <no> <token>
//   torn <no> <what>    (a patient found not whole)
//   done <saves> <deletes> <reads> <refusals> <failures> <shared>
// "shared" counts grants while another update task held the same patient. Exit code 0, or 3
// when a box other than the Retry box of a locked database would have been shown.
#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LKanjaRock.h"
#include "datastore/LKanjaRockStore.h"
#include "datastore/LabelMdb.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblLabel01.h"
#include "formats/LabelPrtini.h"
#include "formats/LtblLabelPrt.h"
#include "platform/db/dao.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"

#include "support/task_output.h"

#include <QDir>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>

using namespace soltena;
using platform::True;
using testing_support::say;

namespace {

int holders(const QString &kanjaNo)
{
    KanjaRockHold hold(*KanjaRockStorage, platform::RecordLock::Exclusive);
    int count = 0;
    for (int n = KanjaRockSlotFirst; n <= KanjaRockSlotLast; ++n) {
        const KanjaRockRecord r = KanjaRockStorage->get(n);
        if (platform::Trim(r.KanjaNo) == kanjaNo && r.TaskType == QStringLiteral("2"))
            ++count;
    }
    hold.end();
    return count;
}

// The token of the format's header row and the number of its rows.
struct FormatRows {
    QString token;
    long long rows = 0;
};

FormatRows formatRows(const QString &no)
{
    FormatRows f;
    f.rows = LabelMdb_PatientRows(TableNoLabelPrt, LabelMdbTableNames.tblLabelPrt, no);
    const StepOutcome o = LabelMdb_Step(TableNoLabelPrt, [&] {
        platform::Recordset rs = LabelMdbDatabase.OpenRecordset(
            QStringLiteral("SELECT * FROM tblLabelPrt WHERE KanjaNo = ? AND ItemCode = '-1'"), {no});
        if (!rs.Eof())
            f.token = platform::daoText(rs.Fields(QStringLiteral("ParaField0")));
    });
    if (o.cancelled)
        f.rows = -1;
    return f;
}

// Reads the patient as the main window opens it; its token ("-" when not stored), or empty
// when it is not whole.
QString readWhole(const QString &number, long long formatRowCount)
{
    QString no = number;
    const bool found = LtblKanja_Access(DbAccess_Select, 1, no, QString(), QDateTime(), 0) == True;
    const QString token = found ? platform::Trim(KanjaRecord.KanjaName) : QStringLiteral("-");
    QStringList faults;
    for (int16_t seq = 1; seq <= 2; ++seq) {
        no = number;
        const bool row = LtblLabel01_Access(DbAccess_Select, 1, no, seq, 0, 0) == True;
        if (row != found)
            faults << QStringLiteral("label%1").arg(seq);
        else if (found && platform::Trim(LabelRecord.Sets[seq == 1 ? 0 : 4].ComA) != token)
            faults << QStringLiteral("label%1=%2").arg(seq).arg(LabelRecord.Sets[seq == 1 ? 0 : 4].ComA);
    }
    const FormatRows f = formatRows(number);
    if (found ? (f.rows != formatRowCount || f.token != token) : f.rows != 0)
        faults << QStringLiteral("format %1 %2").arg(f.rows).arg(f.token);
    if (faults.isEmpty())
        return token;
    say(QStringLiteral("torn %1 %2 %3").arg(number, token, faults.join(u',')));
    return {};
}

bool save(const QString &number, bool stored, const QString &token)
{
    bool ok = LabelMdb_BeginTrans() == True;
    if (ok) {
        LtblKanja_Record(RecordOpe_Clear);
        KanjaRecord.KanjaNo = number;
        KanjaRecord.KanjaKanaName = QStringLiteral("ｶﾝｼﾞｬ");
        KanjaRecord.KanjaName = token;
        KanjaRecord.LastModifiedDate = QDateTime::currentDateTime();
        QString no = number;
        ok = LtblKanja_Access(stored ? DbAccess_Update : DbAccess_Insert, 1, no, QString(), QDateTime(), 0) == True;
        LabelRecord.KanjaNo = number;
        LabelRecord.LabelSetSu = 8;
        for (LabelSetType &set : LabelRecord.Sets) {
            set.ComA = token;
            set.OutputSu = 1;
            set.OutputUmu = 1;
        }
        for (int16_t seq = 1; ok && seq <= 2; ++seq) {
            LtblLabel01_Record(RecordOpe_Store, seq);
            no = number;
            ok = LtblLabel01_Access(stored ? DbAccess_Update : DbAccess_Insert, 1, no, seq, 0, 0) == True;
        }
        // The format's header row carries the program version: here the token.
        ProgramVersion = token;
        ok = ok && LtblLabelPrt_Write() == True;
        ok = ok && LabelMdb_CommitTrans() == True;
        if (!ok && LabelMdbOpenF == True)
            LabelMdb_Rollback();
    }
    return ok;
}

bool remove(const QString &number)
{
    bool ok = LabelMdb_BeginTrans() == True;
    if (ok) {
        QString no = number;
        ok = LtblLabelPrt_Access(DbAccess_Delete, 1, no, 0, 0, 0) == True;
        no = number;
        ok = ok && LtblLabel01_Access(DbAccess_Delete, 1, no, 0, 0, 0) == True;
        no = number;
        ok = ok && LtblKanja_Access(DbAccess_Delete, 1, no, QString(), QDateTime(), 0) == True;
        ok = ok && LabelMdb_CommitTrans() == True;
        if (!ok && LabelMdbOpenF == True)
            LabelMdb_Rollback();
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 9)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    QDir::setCurrent(folder);
    platform::setProgramFolder(folder);
    Parameter_Default_Set();
    MessageTitle_Init();
    LKanjaRock_Init();
    LabelMdb_Init();
    LtblKanja_Init();
    LtblLabel01_Init();
    LtblLabelPrt_Init();
    LabelPrtini_Init();
    int locked = 0;
    platform::setBoxResponder([&locked](const platform::BoxCall &call) -> QVariant {
        // A database another task holds longer than the wait is tried again, as the clerk would.
        if (call.text.contains(QStringLiteral("ｴﾗｰｺｰﾄﾞ= 3218")) && ++locked < 100)
            return platform::vbRetry;
        say(QStringLiteral("box %1").arg(call.text));
        std::_Exit(3);
    });
    platform::setRecordLockWait(60000);
    iniFileLabelDB = QString::fromLocal8Bit(argv[2]);
    iniKanjaRockControl = 1;
    iniFileLKanjaRockdat = QString::fromLocal8Bit(argv[3]);
    ComputerName = QString::fromLocal8Bit(argv[4]);
    const QString task = QString::fromLocal8Bit(argv[5]);
    const QString go = QString::fromLocal8Bit(argv[6]);
    const int rounds = std::atoi(argv[7]);
    const int patients = std::atoi(argv[8]);
    UpdateMode = -1;
    ProgramVersion = QStringLiteral("2.1.5");
    if (!LabelPrtini_Write() || !LabelPrtini_Read(1))
        return 4;
    CommonFormatLoaded = 1;

    while (platform::fileKind(go) != platform::FileKind::Regular)
        QThread::usleep(200);

    LKanjaRock_Hold(QStringLiteral("Soltena"), HoldStrength::Shared);

    LKanjaRock_Open(1);
    QString none;
    LKanjaRock_Control(1, QDateTime::currentDateTime(), none, {});
    if (LabelMdb_Open(1) != True)
        return 5;
    // Rows of a whole format: as many as the first save of this task writes.
    long long formatRowCount = -1;

    int saves = 0, deletes = 0, reads = 0, refusals = 0, failures = 0, shared = 0;
    QRandomGenerator random(quint32(task.toUInt() * 7919 + 17));
    for (int round = 1; round <= rounds; ++round) {
        const QString number = QStringLiteral("P%1").arg(random.bounded(patients) + 1);
        QString no = number;
        if (LKanjaRock_Control(3, QDateTime::currentDateTime(), no, QStringLiteral("患者")) != -1) {
            ++refusals;
            continue;
        }
        if (holders(number) != 1)
            ++shared;
        const int choice = random.bounded(10);
        if (formatRowCount < 0) {
            // The first round of a task learns the size of a whole format from a save of its own.
            const QString token = QStringLiteral("%1n%2").arg(task).arg(round);
            QString probe = number;
            const bool stored = LtblKanja_Access(DbAccess_Select, 1, probe, QString(), QDateTime(), 0) == True;
            const QString was = stored ? platform::Trim(KanjaRecord.KanjaName) : QStringLiteral("-");
            if (save(number, stored, token)) {
                ++saves;
                formatRowCount = formatRows(number).rows;
                say(QStringLiteral("save %1 %2 %3").arg(number, was, token));
            } else {
                ++failures;
            }
        } else if (const QString token = readWhole(number, formatRowCount); token.isEmpty()) {
            ++failures;
        } else if (choice < 6) {
            const QString next = QStringLiteral("%1n%2").arg(task).arg(round);
            if (save(number, token != u"-", next)) {
                ++saves;
                say(QStringLiteral("save %1 %2 %3").arg(number, token, next));
            } else {
                ++failures;
            }
        } else if (choice < 8 && token != u"-") {
            if (remove(number)) {
                ++deletes;
                say(QStringLiteral("delete %1 %2").arg(number, token));
            } else {
                ++failures;
            }
        } else {
            ++reads;
            say(QStringLiteral("read %1 %2").arg(number, token));
        }
        LKanjaRock_Header(1, QDateTime::currentDateTime());
        no = number;
        LKanjaRock_Control(4, QDateTime::currentDateTime(), no, {});
    }
    LabelMdb_Open(6);
    LKanjaRock_Control(2, QDateTime::currentDateTime(), none, {});
    LKanjaRock_Open(6);
    say(QStringLiteral("done %1 %2 %3 %4 %5 %6").arg(saves).arg(deletes).arg(reads).arg(refusals).arg(failures).arg(shared));
    return 0;
}
