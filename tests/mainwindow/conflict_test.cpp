// Saves and deletes of a patient that another workstation changed after it was opened, whatever
// the lock file says; and saves the engine cut short (a full disk), run again whole or not kept.
#include "main_fixture.h"

#include "mainwindow/KanjaWrite.h"
#include "support/file_size_limit.h"

#include <QFileInfo>
#include <QTest>

#include <optional>

using namespace main_testing;
using platform::True;

namespace {

const QString ChangedMeanwhileBox =
    QStringLiteral("\r\n他のユーザとの競合によりファイルの更新を完了できませんでした。\r\n\r\n"
                   "★１．患者情報を更新できせんでした★ (ｴﾗｰｺｰﾄﾞ=3197)\r\n"
                   "★２．ラベル情報を更新できせんでした★ (ｴﾗｰｺｰﾄﾞ=3197)\r\n\r\n"
                   "§　時間をおいてから再度操作をして下さい　§");

class ConflictTest : public MainTest {
protected:
    // Another workstation's own link to the database.
    platform::Database otherWorkstation()
    {
        platform::Workspace other = platform::DBEngine::CreateWorkspace(QStringLiteral("Other"));
        return other.OpenDatabase(iniFileLabelDB);
    }

    // Saves the patient of `no` through the window: name and a comment of set 1 and, with
    // `individual`, its own format.
    void saveThroughTheWindow(const QString &no, const QString &name, bool individual = false)
    {
        ASSERT_NE(openNumber(no), KanjaRead_Refused);
        frmMain().txtKanjaKanaName.setText(QStringLiteral("ﾔﾏﾀﾞ"));
        frmMain().txtKanjaName.setText(name);
        LabelRecord.Sets[0].ComA = name;
        SetDisplay_Sub();
        frmLabelDisplay().optUsePrintPara(individual ? 1 : 0).setValue(true);
        frmMain().cmdWrite_Click();
        ASSERT_EQ(KanjaMode, KanjaMode_None);
    }

    QString stored(const QString &sql)
    {
        QString n = QStringLiteral("5");
        platform::Recordset rs = LabelMdbDatabase.OpenRecordset(sql, {KanjaNo_Edit(n, 0)});
        return rs.Eof() ? QStringLiteral("-") : platform::Trim(rs.Fields(QStringLiteral("v")).toString());
    }
};

} // namespace

// Another workstation changed the patient in any of its rows, in the same second and keeping its
// last-modified date, deleted it, or stored a patient under a new number: the save is refused with
// the conflict message, stores nothing, and the screen keeps what the clerk typed.
TEST_F(ConflictTest, ASaveOfAPatientChangedMeanwhileIsRefusedAndStoresNothing)
{
    struct Case {
        const char *what;
        bool stored;        // the patient is stored before it is opened
        QStringList change; // what the other workstation does, on the number in its stored form
        QString name;       // the patient's name the database holds after the refused save
    };
    const QString insert = QStringLiteral("INSERT INTO tblKanja (KanjaNo, KanjaKanaName, KanjaName, KanjaSex, KanjaBirthDate, "
                                          "KanjaABO, KanjaRH, KaCode, BumonCode, HeyaNo, BedNo, NyuinDate, TaiinDate, "
                                          "UsePrintPara, LastModifiedDate, LabelLastOutputDate) VALUES (?, 'ﾀ', '他端末', "
                                          "'', '', '', '', '', '', '', '', '', '', 0, '2024-01-02 09:00:00', "
                                          "'2024-01-02 09:00:00')");
    const Case cases[] = {
        {"name, same stamp", true, {QStringLiteral("UPDATE tblKanja SET KanjaName = '他端末' WHERE KanjaNo = ?")},
         QStringLiteral("他端末")},
        {"a label row", true, {QStringLiteral("UPDATE tblLabel01 SET LSShikibetsu1 = '他端末' WHERE KanjaNo = ?")},
         QStringLiteral("最初")},
        {"the format", true, {QStringLiteral("UPDATE tblLabelPrt SET ParaField11 = '他端末' WHERE KanjaNo = ?")},
         QStringLiteral("最初")},
        {"deleted", true,
         {QStringLiteral("DELETE FROM tblLabelPrt WHERE KanjaNo = ?"), QStringLiteral("DELETE FROM tblLabel01 WHERE KanjaNo = ?"),
          QStringLiteral("DELETE FROM tblKanja WHERE KanjaNo = ?")},
         QStringLiteral("-")},
        {"stored as new", false, {insert}, QStringLiteral("他端末")},
    };
    lockFileTaskStart();
    FrmMain &m = frmMain();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        platform::Database other = otherWorkstation();
        other.Execute(QStringLiteral("DELETE FROM tblLabelPrt"));
        other.Execute(QStringLiteral("DELETE FROM tblLabel01"));
        other.Execute(QStringLiteral("DELETE FROM tblKanja"));
        if (c.stored)
            saveThroughTheWindow(QStringLiteral("5"), QStringLiteral("最初"), true);
        ASSERT_EQ(openNumber(QStringLiteral("5")), c.stored ? KanjaRead_Stored : KanjaRead_New);

        QString n = QStringLiteral("5");
        // No lock file keeps the other workstation out: it has a program folder of its own.
        for (const QString &change : c.change)
            EXPECT_GE(other.Execute(change, {KanjaNo_Edit(n, 0)}), 1) << change.toStdString();
        other.Close();
        m.txtKanjaKanaName.setText(QStringLiteral("ｽｽﾞｷ"));
        m.txtKanjaName.setText(QStringLiteral("鈴木"));
        LabelRecord.Sets[0].ComA = QStringLiteral("鈴木");
        SetDisplay_Sub();
        boxes.expect(ChangedMeanwhileBox, platform::vbOK, MsgTitleError);
        m.cmdWrite_Click();
        EXPECT_EQ(stored(QStringLiteral("SELECT KanjaName AS v FROM tblKanja WHERE KanjaNo = ?")), c.name);
        EXPECT_EQ(rowsOf(QStringLiteral("tblLabel01"), QStringLiteral("5")), c.stored && c.name != u"-" ? 2 : 0);
        EXPECT_NE(stored(QStringLiteral("SELECT LSMergeCommentA0 AS v FROM tblLabel01 WHERE KanjaNo = ?")).left(2),
                  QStringLiteral("鈴木"));
        EXPECT_NE(KanjaMode, KanjaMode_None);
        EXPECT_EQ(m.txtKanjaName.text(), QStringLiteral("鈴木"));
        EXPECT_FALSE(m.cmdWrite.isEnabled());
        // Opened again, what was typed given up, the patient is as the other workstation left it,
        // and a save goes through.
        boxes.expect(OpenOverChangesQuestion, platform::vbNo, MsgTitleNormal);
        ASSERT_NE(openNumber(QStringLiteral("5")), KanjaRead_Refused);
        EXPECT_EQ(m.txtKanjaName.text(), c.name == u"-" ? QString() : c.name);
        saveThroughTheWindow(QStringLiteral("5"), QStringLiteral("鈴木"));
        EXPECT_EQ(stored(QStringLiteral("SELECT KanjaName AS v FROM tblKanja WHERE KanjaNo = ?")), QStringLiteral("鈴木"));
    }
}

// A delete goes ahead only while the patient is as it was opened: changed meanwhile, nothing of it
// is deleted. A save by the print run of this task is no change by another.
TEST_F(ConflictTest, ADeleteOfAPatientChangedMeanwhileIsRefusedAndAnOwnSaveIsNoConflict)
{
    saveThroughTheWindow(QStringLiteral("5"), QStringLiteral("最初"), true);
    ASSERT_EQ(openNumber(QStringLiteral("5")), KanjaRead_Stored);
    platform::Database other = otherWorkstation();
    QString n = QStringLiteral("5");
    other.Execute(QStringLiteral("UPDATE tblLabel01 SET LSShikibetsu2 = '他端末' WHERE KanjaNo = ?"), {KanjaNo_Edit(n, 0)});
    other.Close();
    boxes.expect(DeleteQuestion_Text(), platform::vbYes, MsgTitleNormal);
    boxes.expect(ChangedMeanwhileBox, platform::vbOK, MsgTitleError);
    frmMain().cmdDelete_Click();
    EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), QStringLiteral("5")), 1);
    EXPECT_EQ(rowsOf(QStringLiteral("tblLabel01"), QStringLiteral("5")), 2);
    EXPECT_GT(rowsOf(QStringLiteral("tblLabelPrt"), QStringLiteral("5")), 0);
    EXPECT_EQ(KanjaMode, KanjaMode_Stored);

    // Opened again, this task saves twice without closing the patient (as a print run that saves
    // does) and then deletes it.
    ASSERT_EQ(openNumber(QStringLiteral("5")), KanjaRead_Stored);
    frmMain().txtKanjaName.setText(QStringLiteral("二回目"));
    EXPECT_TRUE(KanjaWrite_Sub());
    frmMain().txtKanjaName.setText(QStringLiteral("三回目"));
    EXPECT_TRUE(KanjaWrite_Sub());
    EXPECT_EQ(stored(QStringLiteral("SELECT KanjaName AS v FROM tblKanja WHERE KanjaNo = ?")), QStringLiteral("三回目"));
    boxes.expect(DeleteQuestion_Text(), platform::vbYes, MsgTitleNormal);
    frmMain().cmdDelete_Click();
    EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), QStringLiteral("5")), 0);
    EXPECT_EQ(rowsOf(QStringLiteral("tblLabelPrt"), QStringLiteral("5")), 0);
}

// Another workstation changes the patient while this one reads it to open it (here while the
// notice of its missing format stands, after the patient row was read and before the label rows
// are) and then changes it back before the clerk saves: the screen shows a state the database no
// longer holds, though the rows are again those of the moment the open began. The save is refused
// as changed meanwhile and leaves the other workstation's rows as they are; opened again, it saves.
TEST_F(ConflictTest, APatientChangedWhileItIsOpenedIsNoStateToSaveFromEvenWhenChangedBack)
{
    saveThroughTheWindow(QStringLiteral("5"), QStringLiteral("最初"), true);
    QString n = QStringLiteral("5");
    const QString key = KanjaNo_Edit(n, 0);
    const auto otherSets = [&](const QString &mark) {
        platform::Database other = otherWorkstation();
        EXPECT_EQ(other.Execute(QStringLiteral("UPDATE tblLabel01 SET LSShikibetsu0 = ? WHERE KanjaNo = ? AND LabelRecSeq = 1"),
                                {mark, key}),
                  1);
        other.Close();
    };
    otherSets(QStringLiteral("元"));
    {
        platform::Database other = otherWorkstation();
        EXPECT_GT(other.Execute(QStringLiteral("DELETE FROM tblLabelPrt WHERE KanjaNo = ?"), {key}), 0);
        other.Close();
    }
    bool changedDuringTheOpen = false;
    platform::setBoxResponder([&](const platform::BoxCall &c) {
        if (c.text.startsWith(QStringLiteral("個別フォーマットは存在しません。"))) {
            otherSets(QStringLiteral("他端末"));
            changedDuringTheOpen = true;
            return QVariant(platform::vbOK);
        }
        return boxes.respond(c);
    });
    const int16_t opened = openNumber(QStringLiteral("5"));
    platform::setBoxResponder([this](const platform::BoxCall &c) { return boxes.respond(c); });
    ASSERT_EQ(opened, KanjaRead_Stored);
    ASSERT_TRUE(changedDuringTheOpen);
    EXPECT_EQ(platform::Trim(LabelRecord.Sets[0].Shikibetsu), QStringLiteral("他端末"));
    otherSets(QStringLiteral("元"));

    FrmMain &m = frmMain();
    m.txtKanjaName.setText(QStringLiteral("鈴木"));
    boxes.expect(ChangedMeanwhileBox, platform::vbOK, MsgTitleError);
    m.cmdWrite_Click();
    EXPECT_EQ(stored(QStringLiteral("SELECT KanjaName AS v FROM tblKanja WHERE KanjaNo = ?")), QStringLiteral("最初"));
    EXPECT_EQ(stored(QStringLiteral("SELECT LSShikibetsu0 AS v FROM tblLabel01 WHERE KanjaNo = ? AND LabelRecSeq = 1")),
              QStringLiteral("元"));
    EXPECT_NE(KanjaMode, KanjaMode_None);

    // Its format is still missing: each open says so again.
    const QString missingFormat = QStringLiteral("個別フォーマットは存在しません。\r\n共通フォーマットを個別フォーマットにコピーして使用します。");
    boxes.expect(OpenOverChangesQuestion, platform::vbNo, MsgTitleNormal);
    boxes.expect(missingFormat, platform::vbOK, MsgTitleNormal);
    ASSERT_EQ(openNumber(QStringLiteral("5")), KanjaRead_Stored);
    EXPECT_EQ(platform::Trim(LabelRecord.Sets[0].Shikibetsu), QStringLiteral("元"));
    boxes.expect(missingFormat, platform::vbOK, MsgTitleNormal);
    saveThroughTheWindow(QStringLiteral("5"), QStringLiteral("鈴木"));
    EXPECT_EQ(stored(QStringLiteral("SELECT KanjaName AS v FROM tblKanja WHERE KanjaNo = ?")), QStringLiteral("鈴木"));
    EXPECT_EQ(stored(QStringLiteral("SELECT LSShikibetsu0 AS v FROM tblLabel01 WHERE KanjaNo = ? AND LabelRecSeq = 1")),
              QStringLiteral("元"));
}

namespace {

// A disk that fills while a patient is saved, on the engine the test runs on: the database file
// may grow no further, or the server reports its disk full when the label rows are written, after
// the patient row (the server then ends the transaction by itself). lift frees the space again.
class FullDisk {
public:
    FullDisk()
    {
        if (!testing_support::serverEngine()) {
            // Room for the rollback journal's header and no more: the first page it keeps fills the disk.
            limit_.emplace(2048);
            return;
        }
        testing_support::installFault(LabelMdbDatabase, QStringLiteral("diskfull"), QStringLiteral("INSERT"),
                                      QStringLiteral("tblLabel01"), testing_support::Fault::DiskFull);
        faulted_ = true;
    }
    ~FullDisk() { lift(); }
    void lift()
    {
        if (limit_)
            limit_->lift();
        if (!faulted_)
            return;
        faulted_ = false;
        // The save's own link may be inside its transaction: the space is freed from elsewhere.
        platform::Workspace other = platform::DBEngine::CreateWorkspace(QStringLiteral("Admin"));
        platform::Database db = other.OpenDatabase(iniFileLabelDB);
        testing_support::removeFault(db, QStringLiteral("diskfull"), QStringLiteral("tblLabel01"));
        db.Close();
    }
    // The table whose write found the disk full.
    static QString tableNo() { return testing_support::serverEngine() ? QStringLiteral("100104") : QStringLiteral("100102"); }

private:
    std::optional<testing_support::FileSizeLimit> limit_;
    bool faulted_ = false;
};

} // namespace

// The disk fills while the patient is saved: the box names the cause with its number. Retry after
// space was freed runs the whole save again and stores it whole; Cancel stores nothing (the box
// was the one box of the failure), and once the clerk edits the patient again 保存 stores it whole.
TEST_F(ConflictTest, ASaveUnderAFullDiskIsStoredWholeOnRetryOrNotAtAll)
{
    // The box names the database that could not be written.
    const QString fullWords = QStringLiteral("ディスクの空き容量が不足しています。\r\nファイル名＝ ") +
                         (testing_support::serverEngine() ? platform::databaseShownName(iniFileLabelDB) : path("Label_db.mdb"));
    const QString fullBox = QStringLiteral("\r\n") + fullWords + QStringLiteral("\r\n\r\n(ﾌｧｲﾙNo= 1001  ﾃｰﾌﾞﾙNo= ") +
                            FullDisk::tableNo() + QStringLiteral("  ｴﾗｰｺｰﾄﾞ= 3026)");
    FrmMain &m = frmMain();
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry);
        const QString no = retry ? QStringLiteral("61") : QStringLiteral("62");
        ASSERT_EQ(openNumber(no), KanjaRead_New);
        m.txtKanjaKanaName.setText(QStringLiteral("ｻﾄｳ"));
        m.txtKanjaName.setText(QStringLiteral("佐藤"));
        for (LabelSetType &set : LabelRecord.Sets)
            set.ComA = QStringLiteral("点滴");
        SetDisplay_Sub();
        frmLabelDisplay().optUsePrintPara(1).setValue(true);
        FullDisk full;
        boxes.expect(fullBox, retry ? platform::vbRetry : platform::vbCancel, MsgTitleError);
        platform::setBoxResponder([&](const platform::BoxCall &c) {
            if (retry)
                full.lift(); // space was freed before the clerk chose Retry
            return boxes.respond(c);
        });
        m.cmdWrite_Click();
        full.lift();
        platform::setBoxResponder([this](const platform::BoxCall &c) { return boxes.respond(c); });
        if (!retry) {
            EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), no), 0);
            EXPECT_EQ(rowsOf(QStringLiteral("tblLabel01"), no), 0);
            EXPECT_EQ(rowsOf(QStringLiteral("tblLabelPrt"), no), 0);
            if (!testing_support::serverEngine()) {
                EXPECT_FALSE(QFileInfo::exists(path("Label_db.mdb-journal")));
            }
            EXPECT_FALSE(m.cmdWrite.isEnabled());
            EXPECT_EQ(m.txtKanjaName.text(), QStringLiteral("佐藤"));
            QTest::keyClick(&m.txtKanjaName, Qt::Key_End);
            EXPECT_TRUE(m.cmdWrite.isEnabled());
            m.cmdWrite_Click();
        }
        EXPECT_EQ(KanjaMode, KanjaMode_None);
        EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), no), 1);
        EXPECT_EQ(rowsOf(QStringLiteral("tblLabel01"), no), 2);
        EXPECT_GT(rowsOf(QStringLiteral("tblLabelPrt"), no), 0);
        ASSERT_EQ(openNumber(no), KanjaRead_Stored);
        EXPECT_EQ(LabelRecord.Sets[7].ComA, QStringLiteral("点滴"));
    }
}

// The server refuses the save only at its commit, after every row was written (a deferred rule):
// Cancel in its one error box leaves the save not stored and keeps the patient open with what was
// typed; the rows written before the commit are not taken for a save.
TEST_F(ConflictTest, ASaveRefusedAtItsCommitIsNotTakenForStored)
{
    if (!testing_support::serverEngine())
        GTEST_SKIP() << "a commit that fails after its rows were written needs the server's deferred rules";
    LabelMdbDatabase.Execute(QStringLiteral(
        "CREATE FUNCTION atcommit_fault() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "RAISE EXCEPTION 'atcommit' USING ERRCODE = 'disk_full'; END $$"));
    LabelMdbDatabase.Execute(QStringLiteral("CREATE CONSTRAINT TRIGGER atcommit AFTER INSERT ON tblLabel01 DEFERRABLE "
                                            "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION atcommit_fault()"));
    FrmMain &m = frmMain();
    ASSERT_EQ(openNumber(QStringLiteral("63")), KanjaRead_New);
    m.txtKanjaKanaName.setText(QStringLiteral("ｻﾄｳ"));
    m.txtKanjaName.setText(QStringLiteral("佐藤"));
    LabelRecord.Sets[0].ComA = QStringLiteral("点滴");
    SetDisplay_Sub();
    frmLabelDisplay().optUsePrintPara(0).setValue(true);
    QStringList shown;
    platform::setBoxResponder([&](const platform::BoxCall &c) -> QVariant {
        shown << c.text;
        return (c.buttons & 0xF) == platform::vbRetryCancel ? platform::vbCancel : platform::vbOK;
    });
    m.cmdWrite_Click();
    platform::setBoxResponder([this](const platform::BoxCall &c) { return boxes.respond(c); });
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("ディスクの空き容量が不足しています。"))) << shown[0].toStdString();
    EXPECT_NE(KanjaMode, KanjaMode_None);
    EXPECT_EQ(m.txtKanjaName.text(), QStringLiteral("佐藤"));
    EXPECT_EQ(rowsOf(QStringLiteral("tblKanja"), QStringLiteral("63")), 0);
    EXPECT_EQ(rowsOf(QStringLiteral("tblLabel01"), QStringLiteral("63")), 0);
}
