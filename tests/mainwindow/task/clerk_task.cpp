// One clerk at one workstation, run as a process of its own: the main window in its own program
// folder, opening, saving, deleting and reading the same few patients of one shared database as
// other clerks do at the same moment, through the window's own buttons. The lock file is the
// folder's own (on the server the claims meet in its table), one that several tasks share (one
// shared program folder), or "-": the lock is not used at all, nothing but the save's own check
// keeps the clerks apart.
//   clerk_task <folder> <database> <lock file> <task> <go file> <rounds> <patients> <seed>
// Each round opens patient 1 .. <patients>, looks at it in one reading of the database, waits a
// moment as a clerk does, and then saves it (its name, the comment A of sets 1 and 5 and the
// prefix of name-plate item 01 of its individual format all set to a new token "<task>n<round>"),
// deletes it, or only reads it. Printed, one a line:
//   ready                (at its window, waiting for the go file)
//   save <no> <token seen or -> <token written>   delete <no> <token seen>   read <no> <token>
//   conflict <no>        (the save or delete was refused: the patient changed meanwhile)
//   held <no>            (the lock file gave the patient to another task)
//   torn <no> <what>     (the patient's rows in the database are not from one save)
//   done <saves> <deletes> <reads> <conflicts> <held>
// Exit code 0, or 3 when a box other than the conflict message, the delete question, the question
// before the next number over what a refused save left, the notice of a patient another task holds
// or the Retry box of a busy database was shown (a key violation,
// for one).
#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "common/ProgramStart.h"
#include "common/LSubNotify.h"
#include "datastore/LKanjaRock.h"
#include "datastore/LabelMdb.h"
#include "designer/LPSet_LN.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "input/FrmLabelDisplay.h"
#include "input/LLabelSet.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/KanjaRead.h"
#include "mainwindow/MainLinks.h"
#include "mainwindow/MainProgram.h"
#include "mainwindow/MainState.h"
#include "mainwindow/ParameterToScreen.h"
#include "platform/ui/application.h"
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

// The patient's rows in one reading (one statement sees one state of the database): its token,
// "-" when it is not stored, or empty when its rows are not from one save.
QString storedToken(const QString &number, int formatRows)
{
    QString no = number;
    const QString key = LabelMdb_KanjaNoKey(no);
    QStringList names, comments, prefixes;
    int rows = 0;
    const StepOutcome o = LabelMdb_Step(TableNoKanja, [&] {
        names.clear();
        comments.clear();
        prefixes.clear();
        rows = 0;
        platform::Recordset rs = LabelMdbDatabase.OpenRecordset(
            QStringLiteral("SELECT 'k' AS t, KanjaName AS v FROM tblKanja WHERE KanjaNo = ? "
                           "UNION ALL SELECT 'l', LSMergeCommentA0 FROM tblLabel01 WHERE KanjaNo = ? "
                           "UNION ALL SELECT 'p', ParaField11 FROM tblLabelPrt WHERE KanjaNo = ? AND PaperKubun = '1' "
                           "AND ItemCode = '01' "
                           "UNION ALL SELECT 'n', CAST(COUNT(*) AS VARCHAR(20)) FROM tblLabelPrt WHERE KanjaNo = ?"),
            {key, key, key, key});
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString t = rs.Fields(QStringLiteral("t")).toString();
            const QString v = platform::Trim(rs.Fields(QStringLiteral("v")).toString());
            if (t == u"k")
                names << v;
            else if (t == u"l")
                comments << v.section(u'^', 0, 0);
            else if (t == u"p")
                prefixes << v;
            else
                rows = v.toInt();
        }
    });
    if (o.cancelled)
        return {};
    if (names.isEmpty() && comments.isEmpty() && rows == 0)
        return QStringLiteral("-");
    const QString token = names.value(0);
    if (names.size() == 1 && comments == QStringList{token, token} && prefixes == QStringList{token} &&
        (formatRows < 0 || rows == formatRows))
        return token;
    say(QStringLiteral("torn %1 name=%2 labels=%3 prefix=%4 rows=%5")
            .arg(number, names.join(u','), comments.join(u','), prefixes.join(u','))
            .arg(rows));
    return {};
}

int formatRowsOf(const QString &number)
{
    return int(LabelMdb_PatientRows(TableNoLabelPrt, LabelMdbTableNames.tblLabelPrt, number));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CUPS_SERVER", "/dev/null/no-print-service");
    platform::Application app(argc, argv);
    if (argc != 9)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString database = QString::fromLocal8Bit(argv[2]);
    const QString lockFile = QString::fromLocal8Bit(argv[3]);
    const QString task = QString::fromLocal8Bit(argv[4]);
    const QString go = QString::fromLocal8Bit(argv[5]);
    const int rounds = std::atoi(argv[6]);
    const int patients = std::atoi(argv[7]);
    QRandomGenerator random(quint32(std::atoi(argv[8])));
    QDir().mkpath(folder);
    QDir::setCurrent(folder);
    platform::setProgramFolder(folder);

    int busy = 0, conflicts = 0, held = 0;
    QString number;
    platform::setBoxResponder([&](const platform::BoxCall &call) -> QVariant {
        if (call.text.endsWith(QStringLiteral("」を削除しますか？")))
            return platform::vbYes;
        // After a refused save the clerk gives up what was typed for the next number.
        if (call.text == QStringLiteral("「患者情報」が変更されています。\r\n保存してから開きますか？"))
            return platform::vbNo;
        // Opened while another clerk deleted it: its patient row was read before its format rows went.
        if (call.text.startsWith(QStringLiteral("個別フォーマットは存在しません。"))) {
            say(QStringLiteral("during %1").arg(number));
            return platform::vbOK;
        }
        if (call.text == QStringLiteral("該当患者は他のタスクで使用中です。")) {
            ++held;
            say(QStringLiteral("held %1").arg(number));
            return platform::vbOK;
        }
        if (call.text.contains(QStringLiteral("他のユーザとの競合により")) && call.text.contains(QStringLiteral("3197"))) {
            ++conflicts;
            say(QStringLiteral("conflict %1").arg(number));
            return platform::vbOK;
        }
        // A database another clerk holds longer than the wait is tried again, as the clerk would.
        if (call.text.contains(QStringLiteral("ｴﾗｰｺｰﾄﾞ= 3218")) && ++busy < 100)
            return platform::vbRetry;
        say(QStringLiteral("box %1").arg(call.text));
        std::_Exit(3);
    });
    setProgramStarter([](const QString &, const QStringList &) { return qint64(1234); });
    setMciCommandDevice([](const QString &) { return 0; });

    MainProgram_Init();
    LSubPrt_Default_Set();
    ProgramVersion = ProgramVersion_Make();
    ComputerName = QStringLiteral("PC%1").arg(task);
    iniFileLabelDB = database;
    iniKanjaRockControl = lockFile == u"-" ? 0 : 1;
    iniFileLKanjaRockdat = lockFile;
    if (!LabelPrtini_Write() || !LabelPrtini_Read(1))
        return 4;
    if (LabelMdb_Open(1) != True)
        return 5;
    frmMain();
    MainLinks_Install();
    ParameterToScreen_Install();
    KanjaRockUseF = -1;
    LKanjaRock_Hold(QStringLiteral("Soltena"), HoldStrength::Shared);
    LKanjaRock_Open(1);
    QString none;
    if (LKanjaRock_Control(1, QDateTime::currentDateTime(), none, QString()) != True)
        return 6;

    say(QStringLiteral("ready"));
    while (platform::fileKind(go) != platform::FileKind::Regular)
        QThread::usleep(200);

    FrmMain &m = frmMain();
    FrmLabelDisplay &ld = frmLabelDisplay();
    // Rows of a whole individual format, as the first save of this task writes them.
    int formatRows = -1;
    int saves = 0, deletes = 0, reads = 0;
    for (int round = 1; round <= rounds; ++round) {
        number = QString::number(random.bounded(patients) + 1);
        QString typed = number;
        const int16_t opened = KanjaRead_Sub(typed);
        if (opened == KanjaRead_Refused)
            continue;
        if (opened != KanjaRead_New && opened != KanjaRead_Stored)
            return 7;
        ControlEnabled_Sub(opened);
        const QString seen = opened == KanjaRead_Stored ? platform::Trim(m.txtKanjaName.text()) : QStringLiteral("-");
        if (storedToken(number, formatRows).isEmpty())
            continue;
        // The clerk reads the screen before acting; other clerks go on meanwhile.
        QThread::msleep(random.bounded(15));
        const int choice = random.bounded(10);
        if (choice < 6 || formatRows < 0) {
            const QString token = QStringLiteral("%1n%2").arg(task).arg(round);
            m.txtKanjaKanaName.setText(QStringLiteral("ｶﾝｼﾞｬ"));
            m.txtKanjaName.setText(token);
            LabelRecord.Sets[0].ComA = token;
            LabelRecord.Sets[4].ComA = token;
            SetDisplay_Sub();
            ld.optUsePrintPara(1).setValue(true);
            const auto marked = LabelPrtItem_Find(QStringLiteral("101"));
            if (!marked)
                return 8;
            marked->set(QStringLiteral("String1"), token);
            m.cmdWrite_Click();
            if (KanjaMode == KanjaMode_None) {
                ++saves;
                say(QStringLiteral("save %1 %2 %3").arg(number, seen, token));
                if (formatRows < 0)
                    formatRows = formatRowsOf(number);
            }
        } else if (choice < 8 && opened == KanjaRead_Stored) {
            m.cmdDelete_Click();
            if (KanjaMode == KanjaMode_None) {
                ++deletes;
                say(QStringLiteral("delete %1 %2").arg(number, seen));
            }
        } else {
            ++reads;
            say(QStringLiteral("read %1 %2").arg(number, seen));
        }
        // Back to no patient, as after a save, for the next number; the claim goes with it.
        typed.clear();
        KanjaRead_Sub(typed);
        ControlEnabled_Sub(KanjaMode_None);
        LKanjaRock_Control(4, QDateTime::currentDateTime(), none, QString());
    }
    LKanjaRock_Control(2, QDateTime::currentDateTime(), none, QString());
    LKanjaRock_Open(6);
    LabelMdb_Open(6);
    say(QStringLiteral("done %1 %2 %3 %4 %5").arg(saves).arg(deletes).arg(reads).arg(conflicts).arg(held));
    MainWindows_Release();
    return 0;
}
