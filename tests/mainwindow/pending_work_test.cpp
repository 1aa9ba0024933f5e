// Work not saved, of every kind, is kept as the state of its kind: each route that would drop it
// (another patient by any way of opening one, the exit, the hand-over, the idle restart) asks about
// exactly the kinds it drops, whatever the parameter UsePrintPara says; Yes stores it, No lets it
// go, Cancel stays with it. Choosing the patient's own format that cannot be read refuses the
// choice and keeps the program, the patient and the work.
#include "main_fixture.h"

#include <QApplication>
#include <QDir>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <map>
#include <optional>

#include "designer/FrmLPSet_LN.h"
#include "designer/LPSet_LN_Fatal.h"
#include "platform/print/printers.h"
#include "platform/ui/application.h"
#include "mainwindow/FindList.h"
#include "mainwindow/FrmFind.h"
#include "mainwindow/KanjaRead.h"
#include "mainwindow/MainOutput.h"
#include "mainwindow/Configuration.h"
#include "mainwindow/PendingWork.h"
#include "platform/db/dao.h"
#include "platform/files/paths.h"
#include "support/file_size_limit.h"
#include "support/pdf.h"

using namespace main_testing;

namespace {

const QString Question = QStringLiteral("」が変更されています。\r\n");
QString saveQuestion(const QString &kind) { return QStringLiteral("「") + kind + Question + QStringLiteral("新しい設定を上書き保存しますか？　　　  "); }

// A patient another route opens: its number, its kana name (the search finds it by) and its format.
struct Target {
    const char *no;
    const char *kana;
    bool ownFormat;
};
const Target CommonPatient{"1001", "ｱｵｷ", false};
const Target OwnFormatPatient{"1002", "ｲﾄｳ", true};

class PendingWorkTest : public MainTest {
protected:
    void SetUp() override
    {
        MainTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(useShippedFiles());
        shippedIni = readBytes(QStringLiteral("Soltena.ini"));
        captionShipped = inilblKanjaNameCaption;
        commonPath = CurrentFileLabelPrtIni;
        commonBytes = fileBytes();
        // Another format file, its name plate 5555 twips wide.
        otherFile = path(QStringLiteral("other.inp"));
        LabelPrtItem_Find(QStringLiteral("100"))->set(QStringLiteral("Width"), 5555);
        CurrentFileLabelPrtIni = otherFile;
        ASSERT_TRUE(LabelPrtini_Write());
        CurrentFileLabelPrtIni = commonPath;
        ASSERT_TRUE(LabelPrtini_Read(1));
        InputEventsOn_Set();
        UsePrintParaEventsOn = true;
        frmMain().show();

        storePatient(QStringLiteral("1001"), QStringLiteral("ｱｵｷ"), QStringLiteral("青木"), Noon);
        storePatient(QStringLiteral("1003"), QStringLiteral("ｳｴﾀﾞ"), QStringLiteral("上田"), Noon);
        ownFormatPatient(QStringLiteral("1002"), QStringLiteral("ｲﾄｳ"), QStringLiteral("伊藤"), 4000);
        ownFormatPatient(QStringLiteral("1004"), QStringLiteral("ｴﾉﾓﾄ"), QStringLiteral("榎本"), 4400);
        // In a room, so the list by class order shows them too.
        LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblKanja SET LastModifiedDate = ?, BumonCode = '01', HeyaNo = '301'"),
                                 {Noon});
    }

    // A patient stored with a format of its own, its name plate `width` twips wide.
    void ownFormatPatient(const QString &no, const QString &kana, const QString &name, float width)
    {
        FrmMain &m = frmMain();
        ASSERT_EQ(openNumber(no), KanjaRead_New);
        m.txtKanjaKanaName.setText(kana);
        m.txtKanjaName.setText(name);
        frmLabelDisplay().cmdPrintPara_Copy(0).click(); // 共通 ⇒ 個別
        LabelPrtItem_Find(QStringLiteral("100"))->set(QStringLiteral("Width"), width);
        m.cmdWrite_Click();
        ASSERT_EQ(storedOwnWidth(no), QString::number(width));
        ASSERT_TRUE(LabelPrtini_Read(1));
        FormatRefresh_Sub();
    }

    // The stored width of a patient's own name-plate paper.
    QString storedOwnWidth(const QString &no)
    {
        QString n = no;
        platform::Recordset rs = LabelMdbDatabase.OpenRecordset(
            QStringLiteral("SELECT ParaField2 AS v FROM tblLabelPrt WHERE KanjaNo = ? AND PaperKubun = '1' AND ItemCode = '00'"),
            {KanjaNo_Edit(n, 0)});
        return rs.Eof() ? QString() : rs.Fields(QStringLiteral("v")).toString().trimmed();
    }

    // The common format's file as stored.
    QByteArray fileBytes() const
    {
        QFile f(platform::localPath(commonPath));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The name-plate paper made one unit wider in the designer, confirmed with OK.
    void designerChange()
    {
        platform::setModalRunner([](platform::Form &f) {
            auto &w = static_cast<FrmLPSet_LN &>(f);
            w.txtLPS_LN_Width.setText(QString::number(w.txtLPS_LN_Width.text().toDouble() + 1));
            int enter = platform::vbKeyReturn;
            platform::fire(w.txtLPS_LN_Width.KeyDown, enter, 0);
            w.cmdLPS_OK.click();
        });
        frmMain().mnuLPSet_NamePlatePaper_Click();
    }

    // The name caption changed on the parameter screen, confirmed with OK.
    void parameterChange()
    {
        platform::setModalRunner([](platform::Form &f) {
            auto &s = static_cast<FrmLPSet &>(f);
            s.txtLPS_KanjaName_Caption.setText(QStringLiteral("名前"));
            s.cmdLPS_OK.click();
        });
        frmMain().mnuLPSet_KanjaName_Click();
    }

    // Everything back as set up: no patient open, the common format as its file holds it.
    void fresh(int16_t usePrintPara, bool lockFile)
    {
        FrmMain &m = frmMain();
        if (LabelMdbOpenF != platform::True) {
            ASSERT_EQ(LabelMdb_Open(1), platform::True);
        }
        m.show();
        EndWorkSettled = false;
        // A task of its own in the lock file for each case, or none.
        QString none;
        LKanjaRock_Control(2, QDateTime(), none, QString());
        LKanjaRock_Open(6);
        iniKanjaRockControl = 0;
        if (lockFile)
            lockFileTaskStart();
        iniUsePrintPara = usePrintPara;
        iniLabelEndTime = 0;
        writeBytes(QStringLiteral("Soltena.ini"), shippedIni);
        CurrentFileLabelPrtIni = CommonFileLabelPrtIni = commonPath;
        QFile f(platform::localPath(CurrentFileLabelPrtIni));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(commonBytes);
        f.close();
        colLabeliniRenew.Clear();
        inilblKanjaNameCaption = captionShipped;
        LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblKanja SET BedNo = '' WHERE KanjaNo = '0000001003'"));
        LabelMdbDatabase.Execute(
            QStringLiteral("UPDATE tblLabelPrt SET ParaField2 = '4400' WHERE KanjaNo = '0000001004' AND ItemCode = '00' AND PaperKubun = '1'"));
        for (const char *table : {"tblLabelPrt", "tblLabel01", "tblKanja"})
            LabelMdbDatabase.Execute(QStringLiteral("DELETE FROM %1 WHERE KanjaNo = '0000001009'").arg(QLatin1String(table)));
        KanjaRecord = {};
        KanjaRecordSaved = {};
        ControlEnabled_Sub(KanjaMode_None);
        colLabelPrtRenew.Clear();
        FormatWork_Init();
        ASSERT_TRUE(LabelPrtini_Read(1));
        LabelPrtVersionDiffer = LabelPrtSizeGapConvert = LabelPrtFromIndividual = 0;
        openNumber(QString());
        ParameterToScreen_Sub();
        ReadHistory.fill({});
        ReadHistoryLast = ReadHistoryPos = -1;
        started.clear();
        ASSERT_TRUE(FindListRefresh_Sub());
    }

    // A database of this version with the system's tables and no patient, beside the test's.
    void databaseOfThisVersion(const QString &name)
    {
        platform::Database db = platform::DBEngine::Workspaces(0).CreateDatabase(path(name));
        for (const platform::TableDef &def :
             {TblSystem_Definition(LabelMdbTableNames.tblSystem), TblKanja_Definition(LabelMdbTableNames.tblKanja),
              TblLabel01_Definition(LabelMdbTableNames.tblLabel01), TblLabelPrt_Definition(LabelMdbTableNames.tblLabelPrt)})
            db.AppendTableDef(def);
        db.Execute(QStringLiteral("INSERT INTO tblSystem (ManageNo, DataVersion) VALUES (?, ?)"),
                   {SystemVersionManageNo, ProgramVersion});
        db.Close();
    }

    // The shipped parameter file under `name`, with the values of `keys` in place of its own.
    void shippedFileNaming(const QString &name, const std::map<QString, QString> &keys)
    {
        QStringList lines = QString::fromLatin1(shippedIni).split(QStringLiteral("\r\n"));
        for (QString &line : lines)
            for (const auto &[key, value] : keys)
                if (line.startsWith(key + u'='))
                    line = key + QStringLiteral("= ") + value;
        writeBytes(name, lines.join(QStringLiteral("\r\n")).toLatin1());
    }

    int historyIndex(const QString &no) const
    {
        for (int i = 0; i < ReadHistoryMax; ++i)
            if (ReadHistory[i].KanjaNo == no)
                return i;
        return -1;
    }

    QByteArray shippedIni;
    QByteArray commonBytes;
    QString commonPath;
    QString otherFile;
    QString captionShipped;
    const QDateTime Noon{QDate::currentDate(), QTime(12, 0)};
};

} // namespace

namespace {

// The kinds of work not saved, each where it is made: one part of the table below a kind and a
// setting, so the parts run side by side.
enum class Kind { Patient, OwnFormat, OwnFormatFile, Common, CommonNoPatient, Parameters };
struct Work {
    const char *name;
    Kind kind;
    const char *host; // the patient open while the work is made; empty for none
    const char *part; // the part's name
};
const Work works[] = {
    {"patient's fields", Kind::Patient, "1003", "PatientsFields"},
    {"patient's own format", Kind::OwnFormat, "1004", "OwnFormat"},
    {"patient's own format, a file read onto it", Kind::OwnFormatFile, "1004", "OwnFormatFileReadOntoIt"},
    {"common format", Kind::Common, "1003", "CommonFormat"},
    {"common format, no patient open", Kind::CommonNoPatient, "", "CommonFormatNoPatientOpen"},
    {"parameters", Kind::Parameters, "1003", "Parameters"},
};
// The settings each kind meets: UsePrintPara 0 and 1 with the lock file off (the shipped
// parameters), and the lock file on where a claim goes with the work. The lock file claims patients
// whatever format they use, so once is enough; the claim goes with the patient and is stored with
// its own format's save.
struct WorkSetting {
    Work work;
    bool lockFile;
    int16_t usePrintPara;
};
std::vector<WorkSetting> workSettings()
{
    std::vector<WorkSetting> settings;
    for (const Work &work : works) {
        settings.push_back({work, false, 0});
        settings.push_back({work, false, 1});
        if (work.kind == Kind::Patient || work.kind == Kind::OwnFormat)
            settings.push_back({work, true, 0});
    }
    return settings;
}
class PendingWorkRouteTest : public PendingWorkTest, public ::testing::WithParamInterface<WorkSetting> {};

} // namespace

// Each kind of work not saved × every route that would drop it × UsePrintPara 0 and 1 × the lock
// file off (the shipped parameters) and on × Yes, No and Cancel: the question names exactly the
// kinds the route drops, and the stored rows, the common format file, the parameter file and the
// save entries show what the answer did.
TEST_P(PendingWorkRouteTest, EveryRouteAsksAboutExactlyTheWorkItWouldDrop)
{
    FrmMain &m = frmMain();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m)); // the number box is left as the clerk leaves it
    const Work &work = GetParam().work;

    // Every way of opening another patient, one or more for each route the opening code knows, each
    // for a stored patient on either format, and the number box for a number not stored, which
    // opens on the format UsePrintPara gives; then every end.
    struct Route {
        std::string name;
        std::function<void()> go;
        const Target *target; // null: an end
        bool newNumber = false;
        bool idle = false;
        bool close = false; // the number box emptied: the patient goes, no other comes
    };
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QTest::qWait(5);
    };
    const auto typed = [&m, settle](const QString &no) {
        m.activateWindow(); // a window the work was made in may have kept the focus
        m.txtKanjaNo.SetFocus();
        settle();
        m.txtKanjaNo.setText(no);
    };
    const auto numberKey = [&m, typed](const QString &no, int code) {
        typed(no);
        int k = code;
        m.txtKanjaNo.KeyDown(k, 0);
    };
    const auto chosen = [](FrmFind &w, const QString &no) {
        for (int i = 0; i < w.list.listCount(); ++i)
            if (w.list.itemData(i).trimmed().endsWith(no))
                w.list.setListIndex(i);
        ASSERT_GE(w.list.listIndex(), 0);
        w.cmdOK_Click();
    };
    struct Way {
        const char *name;
        OpenRoute route;
        std::function<void(const QString &)> open;
    };
    const Way ways[] = {
        {"number box Enter", OpenRoute::NumberBoxEnter, [&](const QString &no) { numberKey(no, platform::vbKeyReturn); }},
        {"number box Up", OpenRoute::NumberBoxUp, [&](const QString &no) { numberKey(no, platform::vbKeyUp); }},
        {"number box left by Tab", OpenRoute::NumberBoxLeft,
         [&](const QString &no) {
             typed(no);
             QTest::keyClick(&m.txtKanjaNo, Qt::Key_Tab);
             settle();
         }},
        {"toolbar 開く", OpenRoute::OpenButton,
         [&m](const QString &no) {
             m.txtKanjaNo.setText(no);
             m.tbrBar0_ButtonClick(QStringLiteral("tbrCurrent"));
         }},
        {"全件検索", OpenRoute::SearchList, [&](const QString &no) { chosen(frmFindAll(), no); }},
        {"カナ名称　期限付き検索", OpenRoute::SearchList, [&](const QString &no) { chosen(frmFindKana(), no); }},
        {"分類順　期限付き検索", OpenRoute::SearchList, [&](const QString &no) { chosen(frmFindHeya(), no); }},
        {"file menu history", OpenRoute::HistoryMenu,
         [this, &m](const QString &no) { m.mnuFileKanjaReadHistory_Click(historyIndex(QStringLiteral("000000") + no)); }},
        {"toolbar 前のデータを開く", OpenRoute::HistoryStep,
         [&m](const QString &) { m.tbrBar0_ButtonClick(QStringLiteral("tbrBefore")); }},
    };
    for (OpenRoute route : OpenRoutes) {
        bool taken = false;
        for (const Way &way : ways)
            taken = taken || way.route == route;
        EXPECT_TRUE(taken) << "a route no way here takes: " << int(route);
    }
    // Which format the patient opens on is read from its number, the same for every way: the ways
    // after the first open a patient whose own format takes the place of the one in use.
    std::vector<Route> routes;
    for (const Way &way : ways)
        for (const Target *t : {&CommonPatient, &OwnFormatPatient})
            if (t->ownFormat || &way == &ways[0])
                routes.push_back({std::string(way.name) + (t->ownFormat ? " (own format)" : " (common format)"),
                              [&way, t] { way.open(QString::fromLatin1(t->no)); }, t});
    static const Target NewNumber{"1009", "", false};
    routes.push_back({"number box, a number not stored", [&] { numberKey(QStringLiteral("1009"), platform::vbKeyReturn); },
                      &NewNumber, true});
    static const Target NoNumber{"", "", false};
    routes.push_back({"number box emptied", [&] { numberKey(QString(), platform::vbKeyReturn); }, &NoNumber, false, false, true});
    routes.push_back({"終了", [&m] { m.cmdExit_Click(); }, nullptr});
    routes.push_back({"file menu 終了", [&m] { m.mnuFileExit_Click(); }, nullptr});
    routes.push_back({"hand-over to system management", [&m] { m.mnuUtilInit_Click(); }, nullptr});
    routes.push_back({"hand-over to the lock reset", [&m] { m.mnuUtilHaitaInit_Click(); }, nullptr});
    routes.push_back({"idle restart",
                      [&m] {
                          iniLabelEndTime = 1;
                          LastActionTime = QDateTime::currentDateTime().addSecs(-600);
                          m.tmrTimer0_Timer();
                      },
                      nullptr, false, true});

    const bool lockFile = GetParam().lockFile;
    const int16_t usePrintPara = GetParam().usePrintPara;
    for (const Route &route : routes) {
        for (const int answer : {platform::vbCancel, platform::vbNo, platform::vbYes}) {
            // The idle restart asks nothing: it waits while anything would be dropped.
            // Parameters are dropped by no patient's open: nothing to answer there either.
            if ((route.idle || (route.target && work.kind == Kind::Parameters)) && answer != platform::vbCancel)
                continue;
            SCOPED_TRACE(std::string(work.name) + ", " + route.name + ", UsePrintPara " +
                         std::to_string(usePrintPara) + (lockFile ? ", lock file" : "") + ", answer " +
                         std::to_string(answer));
            fresh(usePrintPara, lockFile);
            const QString host = QString::fromLatin1(work.host);
            // The target stands in the history just before the patient worked on,
            // or newest when the number box was emptied.
            if (host.isEmpty()) {
                ASSERT_EQ(openNumber(QStringLiteral("1003")), KanjaRead_Stored);
            }
            if (route.target && !route.newNumber && !route.close) {
                ASSERT_NE(openNumber(QString::fromLatin1(route.target->no)), KanjaRead_Refused);
            }
            if (!host.isEmpty()) {
                ASSERT_EQ(openNumber(host), KanjaRead_Stored);
            } else {
                m.txtKanjaNo.setText(QString());
                int enter = platform::vbKeyReturn;
                m.txtKanjaNo_KeyDown(enter, 0);
                ASSERT_EQ(KanjaMode, KanjaMode_None);
            }
            const float widthBefore = loadedWidth();
            QString kindName;
            switch (work.kind) {
            case Kind::Patient:
                frmLabelInput().txtBedNo.setText(QStringLiteral("7"));
                kindName = QStringLiteral("患者情報");
                break;
            case Kind::OwnFormatFile:
                boxes.expect(QStringLiteral("「フォーマットの選択」において、「個別フォーマット｣が選択されているので、\r\n"
                                            "「個別フォーマット｣上に読み込まれます。\r\n処理を続行しますか？"),
                             platform::vbOK, MsgTitleNormal);
                boxes.expectDialog(QStringLiteral("openfile"), otherFile);
                m.mnuLPSet_LN_Read_Click();
                kindName = QStringLiteral("個別フォーマット");
                break;
            case Kind::OwnFormat:
                designerChange();
                kindName = QStringLiteral("個別フォーマット");
                break;
            case Kind::Common:
            case Kind::CommonNoPatient:
                designerChange();
                kindName = QStringLiteral("共通フォーマット");
                break;
            case Kind::Parameters:
                parameterChange();
                kindName = QStringLiteral("パラメータ");
                break;
            }
            const float widthChanged = loadedWidth();
            const bool own = work.kind == Kind::OwnFormat || work.kind == Kind::OwnFormatFile;
            if (own || work.kind == Kind::Common || work.kind == Kind::CommonNoPatient) {
                ASSERT_NE(widthChanged, widthBefore);
            }
            const bool common = work.kind == Kind::Common || work.kind == Kind::CommonNoPatient;
            // The save entries follow the records, whichever format the display shows.
            EXPECT_EQ(m.mnuLPSet_LN_Write.isEnabled(), common);
            EXPECT_EQ(m.mnuLPSet_Write.isEnabled(), work.kind == Kind::Parameters);

            // What the route drops.
            bool drops = true;
            if (route.target) {
                const bool targetOwn = route.newNumber ? usePrintPara != 0 : route.target->ownFormat;
                if (work.kind == Kind::Parameters)
                    drops = false;
                else if (route.close)
                    drops = work.kind == Kind::Patient || own;
                else if (common)
                    // Another patient on the common format reads the file again only
                    // where the display shows the own-format option.
                    drops = targetOwn || (work.kind == Kind::CommonNoPatient && usePrintPara != 0);
            }
            const bool asks = drops && !route.idle;
            if (asks) {
                const QString question =
                    work.kind == Kind::Patient
                        ? QStringLiteral("「患者情報") + Question +
                              (route.target ? QStringLiteral("保存してから開きますか？")
                                            : QStringLiteral("保存してから終了しますか？"))
                        : saveQuestion(kindName);
                boxes.expect(question, answer, MsgTitleNormal, platform::vbYesNoCancel | platform::vbInformation);
            }
            const int ended = expectEnd(route.go);
            boxes.verifyAllShown();
            const bool stays = asks ? answer == platform::vbCancel : (route.idle && drops);
            const bool saved = asks && answer == platform::vbYes;

            // The route went on, or nothing moved.
            if (!route.target) {
                EXPECT_EQ(ended, stays ? -1 : 0);
            } else {
                EXPECT_EQ(ended, -1);
                const QString open = KanjaRecord.KanjaNo.trimmed();
                const QString shown = stays ? (host.isEmpty() ? QString() : QStringLiteral("000000") + host)
                            : route.close ? QString()
                                          : QStringLiteral("000000") + QString::fromLatin1(route.target->no);
                EXPECT_EQ(open, shown);
            }

            // What is stored, read again after an end closed the database.
            if (LabelMdbOpenF != platform::True) {
                ASSERT_EQ(LabelMdb_Open(1), platform::True);
            }
            EXPECT_EQ(storedField(QStringLiteral("1003"), QStringLiteral("BedNo")),
                      work.kind == Kind::Patient && saved ? QStringLiteral("7") : QString());
            EXPECT_EQ(storedOwnWidth(QStringLiteral("1004")),
                      own && saved ? QString::number(widthChanged) : QStringLiteral("4400"));
            EXPECT_EQ(fileBytes() != commonBytes, common && saved);
            EXPECT_EQ(readBytes(QStringLiteral("Soltena.ini")) != shippedIni, work.kind == Kind::Parameters && saved);
            if (ended != -1)
                continue;

            // The work is still there exactly when the clerk stayed with it or the route
            // did not drop it; the save entries say so.
            const bool kept = stays || !drops;
            if (common) {
                EXPECT_EQ(m.mnuLPSet_LN_Write.isEnabled(), kept);
                if (kept && KanjaMode == KanjaMode_None) {
                    EXPECT_EQ(loadedWidth(), widthChanged);
                }
            }
            if (work.kind == Kind::Parameters) {
                EXPECT_TRUE(m.mnuLPSet_Write.isEnabled());
            }
            EXPECT_EQ(PendingWork_Exists(WorkLeave::End), kept);
            if (kept) {
                // Given up before the next case: an exit asks about it once more.
                boxes.expectContaining(kindName + Question, platform::vbNo);
                EXPECT_EQ(expectEnd([&m] { m.cmdExit_Click(); }), 0);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachWork, PendingWorkRouteTest, ::testing::ValuesIn(workSettings()),
                         [](const ::testing::TestParamInfo<WorkSetting> &w) {
                             return std::string(w.param.work.part) +
                                    (w.param.lockFile ? "_LockFile" : w.param.usePrintPara ? "_UsePrintPara1" : "_UsePrintPara0");
                         });

// Choosing the patient's own format when it cannot be read refuses the choice with the reader's
// box: the program goes on, the common format stays in use with its changes, and the patient
// stays open with what was typed.
TEST_F(PendingWorkTest, AnOwnFormatThatCannotBeReadRefusesTheChoiceAndKeepsEverything)
{
    FrmMain &m = frmMain();
    FrmLabelDisplay &d = frmLabelDisplay();
    for (const int answer : {platform::vbNo, platform::vbYes}) {
        SCOPED_TRACE(answer);
        fresh(0, false);
        ASSERT_EQ(openNumber(QStringLiteral("1003")), KanjaRead_Stored);
        frmLabelInput().txtBedNo.setText(QStringLiteral("7"));
        designerChange();
        const float changed = loadedWidth();
        LabelMdbDatabase.Execute(QStringLiteral("ALTER TABLE tblLabelPrt RENAME TO tblLabelPrtAway"));
        boxes.expect(saveQuestion(QStringLiteral("共通フォーマット")), answer, MsgTitleNormal);
        boxes.expectContaining(QStringLiteral("ﾃｰﾌﾞﾙNo= 100111"), platform::vbCancel);
        boxes.expect(QStringLiteral("（警告）個別フォーマットテーブルの読み込みに失敗しました。処理を中断します。"), platform::vbOK,
                     MsgTitleNormal);
        EXPECT_EQ(expectEnd([&] { d.optUsePrintPara(1).setValue(true); }), -1);
        LabelMdbDatabase.Execute(QStringLiteral("ALTER TABLE tblLabelPrtAway RENAME TO tblLabelPrt"));
        boxes.verifyAllShown();
        EXPECT_TRUE(d.optUsePrintPara(0).value());
        EXPECT_EQ(KanjaRecord.UsePrintPara, 0);
        EXPECT_EQ(KanjaMode, KanjaMode_Stored);
        EXPECT_EQ(KanjaRecord.KanjaName, QStringLiteral("上田"));
        EXPECT_EQ(frmLabelInput().txtBedNo.text(), QStringLiteral("7"));
        EXPECT_EQ(loadedWidth(), changed);
        // Saved at the question, or still the common format's work.
        EXPECT_EQ(fileBytes() != commonBytes, answer == platform::vbYes);
        EXPECT_EQ(m.mnuLPSet_LN_Write.isEnabled(), answer == platform::vbNo);
        boxes.expect(QStringLiteral("「患者情報」が変更されています。\r\n保存してから終了しますか？"), platform::vbNo, MsgTitleNormal);
        if (answer == platform::vbNo)
            boxes.expect(saveQuestion(QStringLiteral("共通フォーマット")), platform::vbNo, MsgTitleNormal);
        EXPECT_EQ(expectEnd([&m] { m.cmdExit_Click(); }), 0);
    }
}

// An action that does not go through after the clerk answered No about some of the work (Cancel at
// a later question, a program that cannot be started, a file that cannot be read) gives that work back: nothing took its place, so
// the next end asks about it again and the save entries show it.
TEST_F(PendingWorkTest, WorkLetGoByANoIsKeptWhenTheActionStops)
{
    FrmMain &m = frmMain();
    const struct {
        const char *name;
        std::function<void()> go;
    } ends[] = {
        {"終了", [&m] { m.cmdExit_Click(); }},
        {"file menu 終了", [&m] { m.mnuFileExit_Click(); }},
        {"hand-over to system management", [&m] { m.mnuUtilInit_Click(); }},
        {"hand-over to the lock reset", [&m] { m.mnuUtilHaitaInit_Click(); }},
    };
    for (const auto &end : ends) {
        SCOPED_TRACE(end.name);
        fresh(0, false);
        ASSERT_EQ(openNumber(QStringLiteral("1004")), KanjaRead_Stored);
        designerChange();
        parameterChange();
        boxes.expect(saveQuestion(QStringLiteral("個別フォーマット")), platform::vbNo, MsgTitleNormal);
        boxes.expect(saveQuestion(QStringLiteral("パラメータ")), platform::vbCancel, MsgTitleNormal);
        EXPECT_EQ(expectEnd(end.go), -1);
        boxes.verifyAllShown();
        EXPECT_TRUE(PendingWork_Exists(WorkLeave::CommonChosen));
        // Asked again, both; let go this time.
        boxes.expect(saveQuestion(QStringLiteral("個別フォーマット")), platform::vbNo, MsgTitleNormal);
        boxes.expect(saveQuestion(QStringLiteral("パラメータ")), platform::vbNo, MsgTitleNormal);
        EXPECT_EQ(expectEnd(end.go), 0);
        ASSERT_EQ(LabelMdb_Open(1), platform::True);
        EXPECT_EQ(storedOwnWidth(QStringLiteral("1004")), QStringLiteral("4400"));
    }

    // A hand-over whose program cannot be started after the own format's changes were let go.
    fresh(0, false);
    ASSERT_EQ(openNumber(QStringLiteral("1004")), KanjaRead_Stored);
    designerChange();
    setProgramStarter([](const QString &, const QStringList &) -> qint64 { throw platform::PlatformError(53); });
    boxes.expect(saveQuestion(QStringLiteral("個別フォーマット")), platform::vbNo, MsgTitleNormal);
    boxes.expectContaining(iniAdmintraExe, platform::vbOK);
    EXPECT_EQ(expectEnd([&m] { m.mnuUtilInit_Click(); }), -1);
    boxes.verifyAllShown();
    EXPECT_TRUE(PendingWork_Exists(WorkLeave::End));
    boxes.expect(saveQuestion(QStringLiteral("個別フォーマット")), platform::vbNo, MsgTitleNormal);
    EXPECT_EQ(expectEnd([&m] { m.cmdExit_Click(); }), 0);
    ASSERT_EQ(LabelMdb_Open(1), platform::True);

    // A format file that cannot be read after the common format's changes were let go.
    fresh(1, false);
    ASSERT_EQ(openNumber(QStringLiteral("1003")), KanjaRead_Stored);
    designerChange();
    const float changed = loadedWidth();
    boxes.expectDialog(QStringLiteral("openfile"), path(QStringLiteral("gone.inp")));
    boxes.expect(saveQuestion(QStringLiteral("共通フォーマット")), platform::vbNo, MsgTitleNormal);
    boxes.expectContaining(QStringLiteral("ﾌｧｲﾙNo= 103"), platform::vbCancel);
    EXPECT_EQ(expectEnd([&m] { m.mnuLPSet_LN_Read_Click(); }), -1);
    boxes.verifyAllShown();
    EXPECT_EQ(loadedWidth(), changed);
    EXPECT_EQ(CurrentFileLabelPrtIni, commonPath);
    EXPECT_TRUE(m.mnuLPSet_LN_Write.isEnabled());
    boxes.expect(saveQuestion(QStringLiteral("共通フォーマット")), platform::vbYes, MsgTitleNormal);
    EXPECT_EQ(expectEnd([&m] { m.cmdExit_Click(); }), 0);
    EXPECT_NE(fileBytes(), commonBytes);
}

// With no patient open the loaded format is the common one, whatever choice the display window
// shows for the next new patient (the parameter's): the designer says so in its caption, and a
// format file read then becomes the common format in use, which a new patient takes, never the
// own format of nobody, whose change nothing would ask about.
TEST_F(PendingWorkTest, WithNoPatientOpenTheFormatInUseIsTheCommonOneWhateverTheNextPatientsChoice)
{
    FrmMain &m = frmMain();
    for (int16_t usePrintPara : {0, 1}) {
        SCOPED_TRACE(usePrintPara);
        fresh(usePrintPara, false);
        ASSERT_EQ(KanjaMode, KanjaMode_None);
        QString caption;
        platform::setModalRunner([&caption](platform::Form &f) {
            caption = f.windowTitle();
            static_cast<FrmLPSet_LN &>(f).cmdLPS_Cancel.click();
        });
        m.mnuLPSet_NamePlatePaper.Click();
        platform::setModalRunner({});
        EXPECT_TRUE(caption.endsWith(commonPath)) << caption.toStdString();

        boxes.expectDialog(QStringLiteral("openfile"), otherFile);
        m.mnuLPSet_LN_Read_Click();
        boxes.verifyAllShown();
        EXPECT_EQ(loadedWidth(), 5555);
        EXPECT_EQ(CommonFileLabelPrtIni.toStdString(), otherFile.toStdString());
        EXPECT_NE(CommonFormatLoaded, 0);
        ASSERT_EQ(openNumber(QStringLiteral("1009")), KanjaRead_New);
        EXPECT_EQ(loadedWidth(), 5555);
        openNumber(QString());
    }
}

// Every door to the designer (the menus, the popup menus, the input window's フォーマット buttons)
// × every state of the loaded format × every leave (an open on the common format, one on the
// patient's own, the exit, the idle restart): the change made there belongs to the format's owner
// and is asked about exactly when the leave would drop it, never lost unasked. Each door meets
// every state, and each leave every door and every state. One part of the table a state, so the
// parts run side by side.
const char *const DoorStates[] = {"CommonAsRead", "PatientsOwn", "OwnLeftAfterItsSave", "OwnLeftAfterItsDelete", "CommonToOwn"};
class DoorStateTest : public PendingWorkTest, public ::testing::WithParamInterface<size_t> {};
INSTANTIATE_TEST_SUITE_P(EachState, DoorStateTest, ::testing::Range(size_t(0), std::size(DoorStates)),
                         [](const ::testing::TestParamInfo<size_t> &s) { return std::string(DoorStates[s.param]); });
TEST_P(DoorStateTest, EveryDoorToTheDesignerGivesItsWorkAnOwner)
{
    FrmMain &m = frmMain();
    FrmLabelInput &li = frmLabelInput();
    FrmLabelDisplay &d = frmLabelDisplay();
    struct Door {
        std::string name;
        std::function<void()> open;
    };
    std::vector<Door> doors;
    const std::pair<const char *, platform::MenuItem *> menus[] = {
        {"ﾈｰﾑﾌﾟﾚｰﾄ用紙", &m.mnuLPSet_NamePlatePaper},   {"ﾈｰﾑﾌﾟﾚｰﾄ 文字", &m.mnuLPSet_NamePlateString},
        {"ﾈｰﾑﾌﾟﾚｰﾄ 線", &m.mnuLPSet_NamePlateLine},     {"ﾈｰﾑﾌﾟﾚｰﾄ 円", &m.mnuLPSet_NamePlateCircle},
        {"ﾈｰﾑﾌﾟﾚｰﾄ 画像", &m.mnuLPSet_NamePlatePicture}, {"ラベル用紙", &m.mnuLPSet_LabelPaper},
        {"ラベル 文字", &m.mnuLPSet_LabelString},         {"ラベル 線", &m.mnuLPSet_LabelLine},
        {"ラベル 円", &m.mnuLPSet_LabelCircle},           {"ラベル 画像", &m.mnuLPSet_LabelPicture},
        {"popup ﾈｰﾑﾌﾟﾚｰﾄ用紙", &m.popmnuLPSet_NamePlatePaper}, {"popup ﾈｰﾑﾌﾟﾚｰﾄ 文字", &m.popmnuLPSet_NamePlateString},
        {"popup ﾈｰﾑﾌﾟﾚｰﾄ 線", &m.popmnuLPSet_NamePlateLine},   {"popup ﾈｰﾑﾌﾟﾚｰﾄ 円", &m.popmnuLPSet_NamePlateCircle},
        {"popup ﾈｰﾑﾌﾟﾚｰﾄ 画像", &m.popmnuLPSet_NamePlatePicture}, {"popup ラベル用紙", &m.popmnuLPSet_LabelPaper},
        {"popup ラベル 文字", &m.popmnuLPSet_LabelString},     {"popup ラベル 線", &m.popmnuLPSet_LabelLine},
        {"popup ラベル 円", &m.popmnuLPSet_LabelCircle},       {"popup ラベル 画像", &m.popmnuLPSet_LabelPicture},
    };
    for (const auto &[name, item] : menus)
        doors.push_back({std::string("menu ") + name, [item] { item->Click(); }});
    doors.push_back({"input window ネームプレート「フォーマット...」", [&li] { li.cmdNP_ParaSet.click(); }});
    doors.push_back({"input window ラベル「フォーマット...」", [&li] { li.cmdLB_ParaSet.click(); }});

    // The papers of both kinds of a patient's own format as stored.
    const auto ownPapers = [](const QString &no) {
        QString n = no;
        platform::Recordset rs = LabelMdbDatabase.OpenRecordset(
            QStringLiteral("SELECT ParaField2 AS v FROM tblLabelPrt WHERE KanjaNo = ? AND ItemCode = '00' ORDER BY PaperKubun"),
            {KanjaNo_Edit(n, 0)});
        QStringList widths;
        for (; !rs.Eof(); rs.MoveNext())
            widths << rs.Fields(QStringLiteral("v")).toString().trimmed();
        return widths.join(u',');
    };
    // The loaded format's states, and whose work a change of it is then.
    enum class Owner { Common, Own, Patient };
    struct State {
        const char *name;
        std::function<void()> make;
        Owner owner;
    };
    const State states[] = {
        {"the common format as read", [] {}, Owner::Common},
        {"a patient's own", [this] { ASSERT_EQ(openNumber(QStringLiteral("1004")), KanjaRead_Stored); }, Owner::Own},
        {"a patient's own left after its save",
         [this, &m] {
             ASSERT_EQ(openNumber(QStringLiteral("1004")), KanjaRead_Stored);
             m.cmdWrite_Click();
             ASSERT_EQ(KanjaMode, KanjaMode_None);
         },
         Owner::Common},
        {"a patient's own left after its delete",
         [this, &m, &d] {
             ASSERT_EQ(openNumber(QStringLiteral("1009")), KanjaRead_New);
             m.txtKanjaKanaName.setText(QStringLiteral("ｶﾄｳ"));
             m.txtKanjaName.setText(QStringLiteral("加藤"));
             d.cmdPrintPara_Copy(0).click(); // 共通 ⇒ 個別
             LabelPrtItem_Find(QStringLiteral("100"))->set(QStringLiteral("Width"), 4900);
             m.cmdWrite_Click();
             ASSERT_EQ(openNumber(QStringLiteral("1009")), KanjaRead_Stored);
             ASSERT_EQ(loadedWidth(), 4900);
             boxes.expect(DeleteQuestion_Text(), platform::vbYes, MsgTitleNormal);
             m.cmdDelete_Click();
             ASSERT_EQ(KanjaMode, KanjaMode_None);
         },
         Owner::Common},
        {"共通⇒個別", [this, &d] {
             ASSERT_EQ(openNumber(QStringLiteral("1003")), KanjaRead_Stored);
             d.cmdPrintPara_Copy(0).click();
         },
         Owner::Patient},
    };
    enum class Leave { OpenCommon, OpenOwn, End, Idle };
    const std::pair<Leave, const char *> leaves[] = {
        {Leave::OpenCommon, "open on the common format"},
        {Leave::OpenOwn, "open on its own format"},
        {Leave::End, "終了"},
        {Leave::Idle, "idle restart"},
    };

    static_assert(sizeof states / sizeof states[0] == std::size(DoorStates));
    const size_t si = GetParam();
    for (size_t di = 0; di < doors.size(); ++di) {
        const Door &door = doors[di];
        const State &state = states[si];
        const auto [leave, leaveName] = leaves[(di + si) % std::size(leaves)];
        SCOPED_TRACE(door.name + ", " + state.name + ", " + leaveName);
        fresh(0, false);
        LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblKanja SET UsePrintPara = 0 WHERE KanjaNo = '0000001003'"));
        LabelMdbDatabase.Execute(QStringLiteral("DELETE FROM tblLabelPrt WHERE KanjaNo = '0000001003'"));
        state.make();
        if (HasFatalFailure())
            return;
        boxes.verifyAllShown();
        const bool hadPatient = KanjaMode != KanjaMode_None;
        const QString patient = KanjaRecord.KanjaNo.trimmed();
        // The paper of the kind the door shows made one twip wider, confirmed with OK.
        bool shown = false;
        platform::setModalRunner([&shown](platform::Form &f) {
            shown = true;
            auto &w = static_cast<FrmLPSet_LN &>(f);
            w.txtLPS_LN_Width.setText(QString::number(w.txtLPS_LN_Width.text().toDouble() + 1));
            int enter = platform::vbKeyReturn;
            platform::fire(w.txtLPS_LN_Width.KeyDown, enter, 0);
            w.cmdLPS_OK.click();
        });
        door.open();
        platform::setModalRunner({});
        boxes.verifyAllShown();
        ASSERT_TRUE(shown);
        // The door leaves the patient as it was, and the change is somebody's work.
        EXPECT_EQ(KanjaMode != KanjaMode_None, hadPatient);
        EXPECT_EQ(KanjaRecord.KanjaNo.trimmed(), patient);
        ASSERT_TRUE(PendingWork_Exists(WorkLeave::End));
        EXPECT_EQ(m.mnuLPSet_LN_Write.isEnabled(), state.owner == Owner::Common);

        // A patient's choice changed with its format: one question covers both.
        const QString kindName = state.owner == Owner::Common ? QStringLiteral("共通フォーマット")
                                 : state.owner == Owner::Own  ? QStringLiteral("個別フォーマット")
                                                              : QStringLiteral("患者情報");
        const auto question = [&](bool end) {
            return state.owner == Owner::Patient
                       ? QStringLiteral("「患者情報") + Question +
                             (end ? QStringLiteral("保存してから終了しますか？") : QStringLiteral("保存してから開きますか？"))
                       : saveQuestion(kindName);
        };
        const QString ownBefore = hadPatient ? ownPapers(patient) : QString();
        // What the leave drops: any open drops a patient's work; an open on the common format
        // keeps the common format loaded, one on a patient's own format does not.
        const bool drops = leave == Leave::End || (leave == Leave::OpenCommon && state.owner != Owner::Common) ||
                           leave == Leave::OpenOwn;
        const bool asked = drops && leave != Leave::Idle;
        // The exit is answered Yes, and its save is checked; an open is answered Cancel and stays.
        const int answer = leave == Leave::End ? platform::vbYes : platform::vbCancel;
        if (asked)
            boxes.expect(question(leave == Leave::End), answer, MsgTitleNormal, platform::vbYesNoCancel | platform::vbInformation);
        const int ended = expectEnd([&] {
            switch (leave) {
            case Leave::OpenCommon:
                openNumber(QStringLiteral("1001"));
                break;
            case Leave::OpenOwn:
                openNumber(QStringLiteral("1002"));
                break;
            case Leave::End:
                m.cmdExit_Click();
                break;
            case Leave::Idle:
                iniLabelEndTime = 1;
                LastActionTime = QDateTime::currentDateTime().addSecs(-600);
                m.tmrTimer0_Timer();
                break;
            }
        });
        boxes.verifyAllShown();
        if (leave == Leave::End) {
            EXPECT_EQ(ended, 0);
            ASSERT_EQ(LabelMdb_Open(1), platform::True);
            // Saved where it belongs: the common format's file, or the patient's own format rows
            // with its choice.
            EXPECT_EQ(fileBytes() != commonBytes, state.owner == Owner::Common);
            if (hadPatient) {
                EXPECT_EQ(ownPapers(patient) != ownBefore, state.owner != Owner::Common);
                EXPECT_EQ(storedField(patient, QStringLiteral("UsePrintPara")), QStringLiteral("1"));
            }
            continue;
        }
        // Not dropped, or the clerk stayed: the work is still there, and the exit asks about it.
        EXPECT_EQ(ended, -1);
        ASSERT_TRUE(PendingWork_Exists(WorkLeave::End));
        if (asked || leave == Leave::Idle) {
            EXPECT_EQ(KanjaRecord.KanjaNo.trimmed(), patient);
        }
        boxes.expectContaining(kindName + Question, platform::vbNo);
        EXPECT_EQ(expectEnd([&m] { m.cmdExit_Click(); }), 0);
        boxes.verifyAllShown();
    }
}

// Every end the program does not choose itself × every kind of work, one at a time and all at
// once: the キャンセル of the designer's fatal box, of the box of an error no handler caught, of a
// print step's box, of the parameter screen's box, and a signal. Each goes through the one
// shut-down: it asks Yes or No about each kind the end drops, in the exit's order (not about a
// format a failed change left halfway, nor anything at a signal, which shows no box at all),
// stores what was answered Yes, writes the name plate printed before with every print saving and
// stores its output date, and signs off and closes the database after that.
TEST_F(PendingWorkTest, EveryEndAsksAboutTheWorkItDropsAndASignalAsksNothing)
{
    FrmMain &m = frmMain();
    enum class Route { DesignerFatal, EventErrorCancel, PrintStepCancel, ParameterScreenCancel, Signal };
    const std::pair<Route, const char *> routes[] = {
        {Route::DesignerFatal, "designer's fatal box キャンセル"},
        {Route::EventErrorCancel, "an error no handler caught, キャンセル"},
        {Route::PrintStepCancel, "a print step's box キャンセル"},
        {Route::ParameterScreenCancel, "the parameter screen's box キャンセル"},
        {Route::Signal, "a signal"},
    };
    enum class Kind { Patient, OwnFormat, Common, Parameters };
    const QString kindNames[] = {QStringLiteral("患者情報"), QStringLiteral("個別フォーマット"),
                                 QStringLiteral("共通フォーマット"), QStringLiteral("パラメータ")};
    // Each kind alone, and every kind one patient can have pending at once, in the exit's order.
    const std::vector<std::vector<Kind>> workSets = {
        {Kind::Patient}, {Kind::OwnFormat}, {Kind::Common}, {Kind::Parameters},
        {Kind::Patient, Kind::Common, Kind::Parameters},
    };
    const QDateTime old(QDate(2020, 1, 1), QTime(9, 0));
    QDir output(path(QStringLiteral("output")));
    for (const auto &[route, routeName] : routes) {
        for (const std::vector<Kind> &work : workSets) {
            for (const int answer : {platform::vbYes, platform::vbNo}) {
                const bool lockFile = answer == platform::vbNo;
                const auto has = [&work](Kind k) { return std::find(work.begin(), work.end(), k) != work.end(); };
                QString workName;
                for (Kind k : work)
                    workName += kindNames[int(k)] + u' ';
                SCOPED_TRACE(std::string(routeName) + ", " + workName.toStdString() + ", answer " + std::to_string(answer));
                fresh(0, lockFile);
                MainShutDown_Install();
                output.removeRecursively();
                const QString patient = has(Kind::OwnFormat) ? QStringLiteral("1004") : QStringLiteral("1003");
                LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblKanja SET LabelLastOutputDate = ?"), {old});
                ASSERT_EQ(openNumber(patient), KanjaRead_Stored);
                // A name plate printed with every print saving: its document is still to be written.
                iniUpdateWithPrint = 1;
                const QDateTime printed = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
                frmLabelInput().txtNP_OutputSuIn.setText(QStringLiteral("1"));
                frmLabelInput().cmdNP_Print_Click();
                boxes.verifyAllShown();
                ASSERT_TRUE(platform::Printer().documentOpen());
                for (Kind k : work) {
                    switch (k) {
                    case Kind::Patient:
                        frmLabelInput().txtBedNo.setText(QStringLiteral("7"));
                        break;
                    case Kind::OwnFormat:
                    case Kind::Common:
                        designerChange();
                        break;
                    case Kind::Parameters:
                        parameterChange();
                        break;
                    }
                }
                platform::setModalRunner({});
                const auto asked = [&](Kind k) {
                    const bool formatKind = k == Kind::OwnFormat || k == Kind::Common;
                    return has(k) && route != Route::Signal && !(route == Route::DesignerFatal && formatKind);
                };
                const auto questions = [&] {
                    for (Kind k : work)
                        if (asked(k))
                            boxes.expect(k == Kind::Patient ? QStringLiteral("「患者情報") + Question + QStringLiteral("保存してから終了しますか？")
                                                            : saveQuestion(kindNames[int(k)]),
                                         answer, MsgTitleNormal, platform::vbYesNo | platform::vbInformation);
                };
                int ended = -1;
                switch (route) {
                case Route::DesignerFatal:
                    questions();
                    ended = expectEnd([] { LPSet_LN_FatalEnd(LNFatalUnload::MainWindowOnly); });
                    break;
                case Route::EventErrorCancel: {
                    EventGuard_Install();
                    QTimer timer;
                    timer.setSingleShot(true);
                    QObject::connect(&timer, &QTimer::timeout, [] { throw platform::PlatformError(platform::errInvalidCall); });
                    boxes.expectContaining(QStringLiteral("ここは qTimer_Timer 関数内です。"), platform::vbCancel, MsgTitleError);
                    questions();
                    timer.start(0);
                    ended = expectEnd([] {
                        for (int i = 0; i < 50; ++i)
                            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                    });
                    platform::setEscapedErrorHandler({});
                    break;
                }
                case Route::PrintStepCancel: {
                    // The name-plate paper gone from the format while the next plate is placed:
                    // the print step's own box; it is back once the box shows, so only the box's
                    // キャンセル ends the program.
                    std::vector<std::pair<QString, std::shared_ptr<LclsLabelPrtini_Paper>>> papers(colLabelPrtPaper.begin(),
                                                                                                   colLabelPrtPaper.end());
                    colLabelPrtPaper.Remove(QStringLiteral("100"));
                    platform::setBoxResponder([&](const platform::BoxCall &call) {
                        if (!colLabelPrtPaper.contains(QStringLiteral("100"))) {
                            colLabelPrtPaper.Clear();
                            for (const auto &[key, paper] : papers)
                                colLabelPrtPaper.Add(key, paper);
                        }
                        return boxes.respond(call);
                    });
                    boxes.expectContaining(QStringLiteral("ｴﾗｰｺｰﾄﾞ= 5)"), platform::vbCancel, MsgTitleError);
                    questions();
                    ended = expectEnd([] { frmLabelInput().cmdNP_Print_Click(); });
                    platform::setBoxResponder([this](const platform::BoxCall &call) { return boxes.respond(call); });
                    break;
                }
                case Route::ParameterScreenCancel: {
                    // A setting out of the screen's choices: its display step's box; the setting is
                    // back once the box shows.
                    const int16_t autoMake = iniKanjaKanaNameAutoMake;
                    iniKanjaKanaNameAutoMake = 9;
                    platform::setBoxResponder([&](const platform::BoxCall &call) {
                        iniKanjaKanaNameAutoMake = autoMake;
                        return boxes.respond(call);
                    });
                    boxes.expectContaining(QStringLiteral("ここは パラメータ設定画面の表示関数内です。"), platform::vbCancel,
                                           MsgTitleError);
                    questions();
                    ended = expectEnd([&m] { m.mnuLPSet_KanjaName_Click(); });
                    platform::setBoxResponder([this](const platform::BoxCall &call) { return boxes.respond(call); });
                    frmLPSet_Release(); // the end took it down with the program
                    break;
                }
                case Route::Signal:
                    // What the signal's notice runs: no box, the shut-down.
                    ended = expectEnd([] {
                        platform::withholdBoxes();
                        platform::ShutDown();
                    });
                    platform::showBoxesAgain();
                    break;
                }
                boxes.verifyAllShown();
                EXPECT_EQ(ended, 0);
                // Signed off and closed after the questions and the document.
                EXPECT_NE(LabelMdbOpenF, platform::True);
                EXPECT_FALSE(LKanjaRock_IsOpen());
                EXPECT_FALSE(platform::documentPending());
                EXPECT_EQ(output.entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1);
                ASSERT_EQ(LabelMdb_Open(1), platform::True);
                const auto saved = [&](Kind k) { return asked(k) && answer == platform::vbYes; };
                QString number = patient;
                platform::Recordset rs = LabelMdbDatabase.OpenRecordset(
                    QStringLiteral("SELECT LabelLastOutputDate AS v FROM tblKanja WHERE KanjaNo = ?"), {KanjaNo_Edit(number, 0)});
                ASSERT_FALSE(rs.Eof());
                EXPECT_GE(ColumnValues{}.date(rs.Fields(QStringLiteral("v"))), printed);
                rs.Close();
                EXPECT_EQ(storedField(QStringLiteral("1003"), QStringLiteral("BedNo")),
                          saved(Kind::Patient) ? QStringLiteral("7") : QString());
                EXPECT_EQ(storedOwnWidth(QStringLiteral("1004")) != QStringLiteral("4400"), saved(Kind::OwnFormat));
                EXPECT_EQ(fileBytes() != commonBytes, saved(Kind::Common));
                EXPECT_EQ(readBytes(QStringLiteral("Soltena.ini")) != shippedIni, saved(Kind::Parameters));
            }
        }
    }
}

namespace {

// Every box a print can show, each with a signal while it is open: a print step's, a drawing's,
// the end of a full sheet's, the ejection's (its folder refused, or the disk full), the store of
// the output date's, the save of a print's, the blank-start question and the nothing-printed
// notice, with every print saving and with the lock file on and off. The end goes through the
// shut-down with no box inside the open one and status 0; the pending sheet is written whole, its
// output date stored, or not at all (a copy drawn halfway, a folder still refused), the date then
// as it was; nothing is stored half.
TEST_F(PendingWorkTest, ASignalAtEveryBoxOfAPrintEndsWithTheSheetWholeOrGivenUp)
{
    FrmLabelInput &li = frmLabelInput();
    const auto printPlates = [&li](const char *count) {
        li.txtNP_OutputSuIn.setText(QString::fromLatin1(count));
        li.cmdNP_Print_Click();
    };
    const auto eject = [&li] { li.cmdNP_PrinterEndDoc_Click(); };
    const QString outputFolder = path(QStringLiteral("output"));
    const auto outputRefused = [&] {
        QDir(outputFolder).removeRecursively();
        writeBytes(QStringLiteral("output"), "not a folder");
    };
    std::optional<testing_support::FileSizeLimit> disk;
    std::vector<std::pair<QString, std::shared_ptr<LclsLabelPrtini_Paper>>> papers;
    const int16_t newPageMode = NP_NewPageMode;
    struct Box {
        const char *name;
        QString shows;                // a part of its text
        std::function<void()> ready;  // the print so far and the fault
        std::function<void()> act;    // what shows the box
        std::function<void()> mend;   // the fault gone by the time the signal comes
        bool written;                 // the sheet written whole (else nothing written)
        bool dated;                   // its output date stored
        QString bed = QString();      // the patient's bed as stored at the end
    };
    const std::vector<Box> kinds = {
        {"a print step's",
         QStringLiteral("ｴﾗｰｺｰﾄﾞ= 5)"),
         [&] {
             printPlates("1");
             papers.assign(colLabelPrtPaper.begin(), colLabelPrtPaper.end());
             colLabelPrtPaper.Remove(QStringLiteral("100"));
         },
         [&] { printPlates("1"); },
         [&] {
             colLabelPrtPaper.Clear();
             for (const auto &[key, paper] : papers)
                 colLabelPrtPaper.Add(key, paper);
         },
         true, true},
        // The plate's last item fails after the others are drawn: the copy is halfway.
        {"a drawing's",
         QStringLiteral("ネームプレートを出力できませんでした。"),
         [&] {
             printPlates("1");
             colLabelPrtString.Item(QStringLiteral("123"))->ForeColor = QStringLiteral("red");
         },
         [&] { printPlates("1"); },
         [] { colLabelPrtString.Item(QStringLiteral("123"))->ForeColor = QStringLiteral("0"); },
         false, false},
        // A sheet of one plate, full with the run's first copy, cannot be written as it ends.
        {"the end of a full sheet's",
         QStringLiteral("ネームプレートを出力できませんでした。"),
         [&] {
             const auto paper = LabelPrtItem_Find(QStringLiteral("100"));
             paper->set(QStringLiteral("YokoSu"), 1);
             paper->set(QStringLiteral("TateSu"), 1);
             paper->set(QStringLiteral("NewPageUmu"), 1);
             NP_NewPageMode = 1;
             outputRefused();
         },
         [&] { printPlates("1"); },
         [&] { QFile::remove(outputFolder); },
         true, true},
        {"the ejection's, its folder refused",
         QStringLiteral("ネームプレートの用紙排出ができませんでした。"),
         [&] {
             printPlates("1");
             outputRefused();
         },
         eject, {}, false, false},
        {"the ejection's 482 on a full disk",
         QStringLiteral("ディスクの空き容量が不足しています。"),
         [&] {
             printPlates("1");
             disk.emplace(1536);
         },
         eject, [&] { disk.reset(); }, true, true},
        // The document is written; the database refuses its date.
        {"the output date's store",
         QStringLiteral("ｴﾗｰｺｰﾄﾞ="),
         [&] {
             printPlates("1");
             LabelMdbDatabase.Execute(QStringLiteral("ALTER TABLE tblKanja RENAME TO tblKanjaAway"));
         },
         eject, [] { LabelMdbDatabase.Execute(QStringLiteral("ALTER TABLE tblKanjaAway RENAME TO tblKanja")); }, true,
         false},
        // Another task changed the patient: the run's save is refused after its copy was drawn.
        {"the save of a print's",
         QStringLiteral("他のユーザとの競合により"),
         [] { LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblKanja SET BedNo = '9' WHERE KanjaNo = '0000001003'")); },
         [&] { printPlates("1"); }, {}, true, true, QStringLiteral("9")},
        {"the blank-start question",
         QStringLiteral("用紙の先頭に、再び「空白」が入ります。"),
         [&] {
             printPlates("1");
             (PrinterShared() ? PrintPositionState.Shared_BlankStart : PrintPositionState.NP_BlankStart) = 1;
         },
         [&] { printPlates("1"); }, {}, true, true},
        {"the nothing-printed notice",
         QStringLiteral("出力する「ネームプレート」はありません"),
         [&] { printPlates("1"); },
         [&] { printPlates("0"); }, {}, true, true},
    };
    const QDateTime old(QDate(2020, 1, 1), QTime(9, 0));
    for (size_t i = 0; i < kinds.size(); ++i) {
        const Box &c = kinds[i];
        const bool lockFile = i % 2 == 1;
        SCOPED_TRACE(std::string("a signal at ") + c.name + " box" + (lockFile ? ", the lock file on" : ""));
        fresh(0, lockFile);
        MainShutDown_Install();
        platform::resetPrinters();
        PrintPosition_Init();
        QFile::remove(outputFolder);
        QDir(outputFolder).removeRecursively();
        LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblKanja SET LabelLastOutputDate = ?"), {old});
        ASSERT_EQ(openNumber(QStringLiteral("1003")), KanjaRead_Stored);
        iniUpdateWithPrint = 1;
        const QDateTime printed = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
        c.ready();
        boxes.verifyAllShown();

        // The box stays open; the signal comes while it is (what the signal's notice runs).
        QStringList shown;
        platform::setBoxResponder([&](const platform::BoxCall &call) -> QVariant {
            shown << call.text;
            if (shown.size() > 1)
                return QVariant(platform::vbCancel);
            if (c.mend)
                c.mend();
            platform::withholdBoxes();
            platform::ShutDown();
        });
        const int ended = expectEnd(c.act);
        platform::showBoxesAgain();
        platform::setBoxResponder([this](const platform::BoxCall &call) { return boxes.respond(call); });
        disk.reset();
        NP_NewPageMode = newPageMode;
        EXPECT_EQ(ended, 0);
        ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown[0].contains(c.shows)) << shown[0].toStdString();
        EXPECT_NE(LabelMdbOpenF, platform::True);
        EXPECT_FALSE(LKanjaRock_IsOpen());
        EXPECT_FALSE(platform::documentPending());
        // Written whole, or nothing in the folder (nor a part of a file).
        const QStringList files = QDir(outputFolder).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(files.size(), c.written ? 1 : 0) << files.join(u' ').toStdString();
        if (c.written && files.size() == 1) {
            EXPECT_TRUE(files[0].endsWith(QStringLiteral(".pdf"))) << files[0].toStdString();
            if (testing_support::pdfToolsPresent()) {
                EXPECT_FALSE(testing_support::pdfWords(QDir(outputFolder).filePath(files[0])).isEmpty());
            }
        }
        ASSERT_EQ(LabelMdb_Open(1), platform::True);
        platform::Recordset rs = LabelMdbDatabase.OpenRecordset(
            QStringLiteral("SELECT LabelLastOutputDate AS v, BedNo AS b FROM tblKanja WHERE KanjaNo = '0000001003'"));
        ASSERT_FALSE(rs.Eof());
        const QDateTime stored = ColumnValues{}.date(rs.Fields(QStringLiteral("v")));
        if (c.dated) {
            EXPECT_GE(stored, printed);
        } else {
            EXPECT_EQ(stored, old);
        }
        EXPECT_EQ(rs.Fields(QStringLiteral("b")).toString().trimmed(), c.bed);
        rs.Close();
    }
}

} // namespace

// A file that cannot be read while the program runs (here a FIFO under the chosen name) is refused
// with its reader's one box, whatever the clerk answers there: the program goes on with the
// configuration in use, and the patient stays open with what was typed.
TEST_F(PendingWorkTest, AFileThatCannotBeReadWhileRunningIsRefusedAndTheProgramGoesOn)
{
    FrmMain &m = frmMain();
    struct Reader {
        const char *file;
        void (FrmMain::*entry)();
        const char *context; // the box's numbers
    };
    for (const char *file : {"x.ini", "x.inp"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(path(QString::fromLatin1(file))).constData(), 0600), 0);
    for (const Reader &reader : {Reader{"x.ini", &FrmMain::mnuLPSet_Read_Click, "(ﾌｧｲﾙNo= 101  ｴﾗｰｺｰﾄﾞ= 75)"},
                                 Reader{"x.inp", &FrmMain::mnuLPSet_LN_Read_Click, "(ﾌｧｲﾙNo= 103  ﾃｰﾌﾞﾙNo= 0  ｴﾗｰｺｰﾄﾞ= 75)"}}) {
        for (const std::vector<int> &answers : {std::vector<int>{platform::vbCancel},
                                                std::vector<int>{platform::vbRetry, platform::vbCancel}}) {
            SCOPED_TRACE(std::string(reader.file) + " answers " + std::to_string(answers.size()));
            fresh(0, false);
            ASSERT_EQ(openNumber(QStringLiteral("1001")), KanjaRead_Stored);
            frmLabelInput().txtBedNo.setText(QStringLiteral("8"));
            const QString parameters = CurrentFileLabelIni, format = CurrentFileLabelPrtIni;
            const float width = loadedWidth();
            boxes.expectDialog(QStringLiteral("openfile"), path(QString::fromLatin1(reader.file)));
            for (int answer : answers)
                boxes.expectContaining(QString::fromUtf8(reader.context), answer, MsgTitleError);
            EXPECT_EQ(expectEnd([&] { (m.*reader.entry)(); }), -1);
            boxes.verifyAllShown();
            EXPECT_EQ(CurrentFileLabelIni, parameters);
            EXPECT_EQ(CurrentFileLabelPrtIni, format);
            EXPECT_EQ(loadedWidth(), width);
            EXPECT_EQ(KanjaMode, KanjaMode_Stored);
            EXPECT_EQ(frmLabelInput().txtBedNo.text(), QStringLiteral("8"));
            EXPECT_EQ(LabelMdbOpenF, platform::True);
        }
    }
    boxes.expect(QStringLiteral("「患者情報」が変更されています。\r\n保存してから終了しますか？"), platform::vbNo, MsgTitleNormal);
    EXPECT_EQ(expectEnd([&m] { m.cmdExit_Click(); }), 0);
}

// パラメータを開く onto files naming, alone and together, another database, another common format,
// a missing database or a format that cannot be read, over a typed patient, a changed common format
// and changed parameters answered each way: afterwards the database every step uses, the format
// drawn and the paths are all the new file's or all the previous one's, and what a Yes saved is in
// the files and the database it was made in.
TEST_F(PendingWorkTest, AnotherParameterFileMovesTheConfigurationWholeOrNotAtAll)
{
    FrmMain &m = frmMain();
    const QString firstDatabase = LabelMdbLocation;
    LabelMdbDatabase.Execute(QStringLiteral("INSERT INTO tblSystem (ManageNo, DataVersion) VALUES (?, ?)"),
                             {SystemVersionManageNo, ProgramVersion});
    databaseOfThisVersion(QStringLiteral("other.mdb"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo.inp"))).constData(), 0600), 0);
    const float shippedWidth = loadedWidth();
    const QString sameDatabase = QStringLiteral(".\\Label_db.mdb"), sameFormat = QStringLiteral(".\\SoltenaPrt.inp");
    struct Named {
        const char *name;
        QString database, format;
        bool taken;
        std::vector<std::pair<QString, int>> refusal; // its boxes (a part of the text) and their answers
        bool refusedFirst = false; // refused by its own form, before any pending work is asked about
    };
    ASSERT_EQ(::symlink("nowhere.mdb", QFile::encodeName(path(QStringLiteral("dangling.mdb"))).constData()), 0);
    const std::vector<Named> files = {
        {"another database", QStringLiteral(".\\other.mdb"), sameFormat, true, {}},
        {"another format", sameDatabase, QStringLiteral(".\\other.inp"), true, {}},
        {"both", QStringLiteral(".\\other.mdb"), QStringLiteral(".\\other.inp"), true, {}},
        // Nothing to save or drop is asked about for a file that will not be taken.
        {"a database with its password written", QStringLiteral("postgresql://soltena:Qz9@127.0.0.1:5/soltena"), sameFormat, false,
         {{platform::passwordRefusedText(), platform::vbOK}}, true},
        {"a database through a link that leads nowhere", QStringLiteral(".\\dangling.mdb"), QStringLiteral(".\\other.inp"), false,
         {{QStringLiteral("ｴﾗｰｺｰﾄﾞ= 75)"), platform::vbRetry}, {QStringLiteral("ｴﾗｰｺｰﾄﾞ= 75)"), platform::vbCancel}}, true},
        {"a missing database", QStringLiteral(".\\missing.mdb"), QStringLiteral(".\\other.inp"), false,
         {{QStringLiteral("（警告）データベースファイルが存在しません。\r\n    .\\missing.mdb"), platform::vbOK}}},
        {"another database and a format that cannot be read", QStringLiteral(".\\other.mdb"), QStringLiteral(".\\fifo.inp"),
         false,
         {{QStringLiteral("ｴﾗｰｺｰﾄﾞ= 75)"), platform::vbRetry},
          {QStringLiteral("ｴﾗｰｺｰﾄﾞ= 75)"), platform::vbCancel}}},
    };
    for (const Named &named : files) {
        for (const int answer : {platform::vbCancel, platform::vbNo, platform::vbYes}) {
            if (named.refusedFirst && answer != platform::vbCancel)
                continue; // no question is asked: one run tells it
            SCOPED_TRACE(std::string(named.name) + " answer " + std::to_string(answer));
            fresh(0, false);
            shippedFileNaming(QStringLiteral("named.ini"), {{QStringLiteral("FileLabelDB"), named.database},
                                                           {QStringLiteral("FileLabelPrtInp"), named.format}});
            ASSERT_EQ(openNumber(QStringLiteral("1003")), KanjaRead_Stored);
            frmLabelInput().txtBedNo.setText(QStringLiteral("8"));
            designerChange();
            const float changed = loadedWidth();
            LclsLabeliniRenew_Add(QStringLiteral("lblKanjaNameCaption"), QStringLiteral("名前"), QStringLiteral("氏名"));
            const QString parameters = CurrentFileLabelIni;

            boxes.expectDialog(QStringLiteral("openfile"), path(QStringLiteral("named.ini")));
            if (named.refusedFirst)
                for (const auto &[text, reply] : named.refusal)
                    boxes.expectContaining(text, reply);
            else
                boxes.expect(OpenOverChangesQuestion, answer, MsgTitleNormal);
            if (answer != platform::vbCancel) {
                boxes.expect(saveQuestion(QStringLiteral("共通フォーマット")), answer, MsgTitleNormal);
                boxes.expect(saveQuestion(QStringLiteral("パラメータ")), answer, MsgTitleNormal);
                for (const auto &[text, reply] : named.refusal)
                    boxes.expectContaining(text, reply);
            }
            EXPECT_EQ(expectEnd([&] { m.mnuLPSet_Read_Click(); }), -1);
            boxes.verifyAllShown();

            const bool taken = named.taken && answer != platform::vbCancel;
            const bool otherData = taken && named.database != sameDatabase;
            // What a Yes saved is where it was made: the patient in the first database, the format
            // and the parameters in the files in use then.
            EXPECT_EQ(fileBytes() != commonBytes, answer == platform::vbYes);
            EXPECT_EQ(readBytes(QStringLiteral("Soltena.ini")) != shippedIni, answer == platform::vbYes);
            {
                platform::Database first = platform::DBEngine::Workspaces(0).OpenDatabase(platform::localPath(firstDatabase));
                platform::Recordset rs =
                    first.OpenRecordset(QStringLiteral("SELECT BedNo FROM tblKanja WHERE KanjaNo = '0000001003'"));
                EXPECT_EQ(rs.Fields(QStringLiteral("BedNo")).toString().trimmed(),
                          answer == platform::vbYes ? QStringLiteral("8") : QString());
                first.Close();
            }
            if (taken) {
                EXPECT_EQ(CurrentFileLabelIni, path(QStringLiteral("named.ini")));
                EXPECT_EQ(CurrentFileLabelPrtIni, platform::absolutePath(named.format));
                EXPECT_EQ(KanjaMode, KanjaMode_None); // the patient was of the configuration left
                EXPECT_EQ(loadedWidth(), named.format != sameFormat ? 5555.0f
                                         : answer == platform::vbYes ? changed
                                                                     : shippedWidth);
                EXPECT_FALSE(m.mnuLPSet_LN_Write.isEnabled());
                EXPECT_EQ(colLabeliniRenew.Count(), 0);
            } else {
                EXPECT_EQ(CurrentFileLabelIni, parameters);
                EXPECT_EQ(CurrentFileLabelPrtIni, commonPath);
                EXPECT_EQ(KanjaMode, KanjaMode_Stored);
                EXPECT_EQ(frmLabelInput().txtBedNo.text(), QStringLiteral("8"));
                EXPECT_EQ(loadedWidth(), changed);
                // What a No let go is pending again: nothing took its place.
                EXPECT_EQ(m.mnuLPSet_LN_Write.isEnabled(), answer != platform::vbYes);
            }
            EXPECT_EQ(LabelMdbLocation, otherData ? QStringLiteral(".\\other.mdb") : firstDatabase);
            EXPECT_EQ(platform::resolvedPath(iniFileLabelDB), platform::resolvedPath(LabelMdbLocation));
            // Every step works on the database in use: the first one's patient is stored there only.
            EXPECT_EQ(KanjaRecordLookup_Sub(QStringLiteral("1003")), otherData ? KanjaLookup::Missing : KanjaLookup::Found);
            // Back to the first configuration for the next case, the work settled.
            if (taken) {
                boxes.expectDialog(QStringLiteral("openfile"), path(QStringLiteral("Soltena.ini")));
                m.mnuLPSet_Read_Click();
                boxes.verifyAllShown();
                ASSERT_EQ(LabelMdbLocation, firstDatabase);
            }
        }
    }
    EXPECT_EQ(expectEnd([&m] { m.cmdExit_Click(); }), 0);
}

// The claims live with the database in use: a parameter file naming another database and its lock
// file moves this task's slot, and the patients it claims from then on, into that lock file, and
// frees its slot in the lock file left.
TEST_F(PendingWorkTest, TheClaimsMoveWithTheDatabase)
{
    FrmMain &m = frmMain();
    databaseOfThisVersion(QStringLiteral("other.mdb"));
    fresh(0, true);
    shippedFileNaming(QStringLiteral("named.ini"), {{QStringLiteral("FileLabelDB"), QStringLiteral(".\\other.mdb")},
                                                   {QStringLiteral("FileLKanjaRockdat"), QStringLiteral(".\\other.dat")},
                                                   {QStringLiteral("KanjaRockControl"), QStringLiteral("1")}});
    const QString firstLockFile = iniFileLKanjaRockdat;
    ASSERT_EQ(openNumber(QStringLiteral("1003")), KanjaRead_Stored);
    ASSERT_EQ(claimed(), QStringLiteral("0000001003"));
    const auto slotsOf = [](const QString &file) {
        QFile f(platform::localPath(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll().count("PC01") : -1;
    };
    ASSERT_EQ(slotsOf(firstLockFile), 1);

    boxes.expectDialog(QStringLiteral("openfile"), path(QStringLiteral("named.ini")));
    EXPECT_EQ(expectEnd([&] { m.mnuLPSet_Read_Click(); }), -1);
    boxes.verifyAllShown();
    EXPECT_EQ(slotsOf(firstLockFile), 0);
    EXPECT_EQ(slotsOf(QStringLiteral(".\\other.dat")), 1);
    EXPECT_EQ(claimed(), QString()); // the patient of the first database is claimed in neither
    ASSERT_EQ(openNumber(QStringLiteral("1005")), KanjaRead_New);
    EXPECT_EQ(claimed(), QStringLiteral("0000001005"));
    EXPECT_EQ(expectEnd([&m] { m.cmdExit_Click(); }), 0);
    EXPECT_EQ(slotsOf(QStringLiteral(".\\other.dat")), 0);
}

// A parameter file naming other master files brings their entries into the pick lists with the
// rest of the configuration; one naming a master file that cannot be read is refused with its
// reader's box, and the lists in use stay.
TEST_F(PendingWorkTest, AnotherParameterFileTakesItsMasterFilesWholeOrNotAtAll)
{
    FrmMain &m = frmMain();
    for (const char *name : {"LBloodGroup", "LKa", "LByoshitsu", "LShikibetsu", "LComA", "LComB", "LComC", "LComD", "LComE",
                             "LComF", "LComG", "LComH"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(SOLTENA_SHIP_DIR "/") + QLatin1String(name) + QStringLiteral(".txt.org.2.1.5"),
                                path(QLatin1String(name) + QStringLiteral(".txt"))));
    ASSERT_TRUE(MasterLists_Fill());
    platform::ComboBox &departments = frmLabelInput().cboKaName;
    const auto entries = [&] {
        QStringList shown;
        for (int i = 0; i < departments.listCount(); ++i)
            shown << departments.list(i);
        return shown;
    };
    const QStringList inUse = entries();
    ASSERT_FALSE(inUse.isEmpty());
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("other"))));
    writeText(QStringLiteral("other/LKa.txt"), {QStringLiteral(";fixVersion=") + ProgramVersion, QStringLiteral("9/眼科/1")});
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo.txt"))).constData(), 0600), 0);

    fresh(0, false);
    shippedFileNaming(QStringLiteral("named.ini"), {{QStringLiteral("FileLKa"), QStringLiteral(".\\other\\LKa.txt")}});
    boxes.expectDialog(QStringLiteral("openfile"), path(QStringLiteral("named.ini")));
    EXPECT_EQ(expectEnd([&] { m.mnuLPSet_Read_Click(); }), -1);
    boxes.verifyAllShown();
    EXPECT_EQ(entries(), QStringList{QStringLiteral("眼科")});

    boxes.expectDialog(QStringLiteral("openfile"), path(QStringLiteral("Soltena.ini")));
    m.mnuLPSet_Read_Click();
    boxes.verifyAllShown();
    EXPECT_EQ(entries(), inUse);

    shippedFileNaming(QStringLiteral("named.ini"), {{QStringLiteral("FileLKa"), QStringLiteral(".\\fifo.txt")}});
    boxes.expectDialog(QStringLiteral("openfile"), path(QStringLiteral("named.ini")));
    boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 151"), platform::vbCancel, MsgTitleError);
    EXPECT_EQ(expectEnd([&] { m.mnuLPSet_Read_Click(); }), -1);
    boxes.verifyAllShown();
    EXPECT_EQ(CurrentFileLabelIni, path(QStringLiteral("Soltena.ini")));
    EXPECT_EQ(entries(), inUse);
}

// Another parameter file naming another common format closes the patient of the configuration
// left: the clerk goes on in 患者番号, as after an empty open, not in カナ氏名 of no patient.
TEST_F(PendingWorkTest, AnotherParameterFileLeavesTheClerkInTheNumberBox)
{
    FrmMain &m = frmMain();
    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    shippedFileNaming(QStringLiteral("named.ini"), {{QStringLiteral("FileLabelPrtInp"), QStringLiteral(".\\other.inp")}});
    ASSERT_EQ(openNumber(QStringLiteral("1001")), KanjaRead_Stored);
    m.txtKanjaKanaName.SetFocus();
    ASSERT_EQ(QApplication::focusWidget(), &m.txtKanjaKanaName);
    boxes.expectDialog(QStringLiteral("openfile"), path(QStringLiteral("named.ini")));
    m.mnuLPSet_Read_Click();
    boxes.verifyAllShown();
    EXPECT_EQ(CurrentFileLabelIni, path(QStringLiteral("named.ini")));
    EXPECT_EQ(KanjaMode, KanjaMode_None);
    EXPECT_EQ(QApplication::focusWidget(), &m.txtKanjaNo);
}
