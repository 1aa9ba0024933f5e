// A clerk's first day on a fresh installation: the management program sets an empty program
// folder up from the shipped files, the main program starts on what it wrote, a patient with two
// label sets is entered and saved, the designer opens on the shipped format, and both kinds
// print to the PDF printer with the patient's data at their places on the sheet.
#include "admin_fixture.h"
#include "mainwindow/main_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

#include "admin/FrmLDataInit.h"
#include "designer/FrmLPSet_LN.h"
#include "platform/files/paths.h"
#include "platform/print/printers.h"
#include "support/file_size_limit.h"
#include "support/pdf.h"
#include "support/waits.h"

using namespace soltena;
using testing_support::pdfTextIn;
using testing_support::pdfTitle;
using testing_support::pdfWords;
using testing_support::PdfWord;
using testing_support::pt;

namespace {

const QString SettingTitle = QStringLiteral("ソルテナシステム設定");

// A cell of a sheet in points: the shipped sheets' corner, size and pitch in millimetres.
struct Sheet {
    double left, top, width, height, widthGap;
    QRectF cell(int row, int col, double fromTop = 0, double toTop = -1) const
    {
        const double bottom = toTop < 0 ? height : toTop;
        return QRectF(pt(left + col * (width + widthGap)), pt(top + row * height + fromTop), pt(width),
                      pt(bottom - fromTop));
    }
};
const Sheet NamePlates{18.6, 21.5, 86.4, 50.8, 0};
const Sheet Labels{7, 12.9, 64, 33.9, 2};

class FirstDayTest : public AdminTest {
protected:
    void TearDown() override
    {
        LabelMdb_Open(6);
        LKanjaRock_Open(6);
        main_testing::mainWindowsRelease();
        setProgramStarter({});
        setMciCommandDevice({});
        platform::setModalRunner({});
        ParameterToScreen_Hook = nullptr;
        AdminTest::TearDown();
    }

    // The management program's initial setup of everything, as the installer's first start asks.
    void setUpTheFolder()
    {
        copyShippedFiles();
        ASSERT_TRUE(startUp());
        for (const QString &group : {QStringLiteral("パラメータ"), QStringLiteral("共通フォーマット"), QStringLiteral("データ")}) {
            const QString q = QStringLiteral("「") + group + QStringLiteral("」の初期設定");
            // The data's names the database it makes, which the shipped parameter file names.
            boxes.expect(group == QStringLiteral("データ") ? dataConfirmation(QStringLiteral("初期設定"), databaseNamed())
                                                         : q + QStringLiteral("を行います。"),
                         platform::vbOK, MsgTitleNormal);
            if (group == QStringLiteral("パラメータ"))
                boxes.expectContaining(QStringLiteral("このまま処理を継続しますか？"), platform::vbYes);
            boxes.expect(q + QStringLiteral("は完了しました。\r\n\r\n"), platform::vbOK, SettingTitle);
        }
        boxes.expectContaining(QStringLiteral("「初セットアップ」が正常に終了しました。"), platform::vbOK, SettingTitle);
        window->cmdStart_Click();
        FrmLDataInit_Release();
        window.reset();
        LabelMdb_Open(6);
        platform::setProgramName({});
    }

    // The main program's start-up on that folder, printing to the PDF printer.
    void startTheMainProgram()
    {
        main_testing::mainProgramInit();
        setProgramStarter([](const QString &, const QStringList &) { return qint64(4321); });
        setMciCommandDevice([](const QString &) { return 0; });
        platform::setModalRunner([](platform::Form &) {});
        platform::setPrinter(platform::PdfPrinterName);
        ASSERT_EQ(expectEnd([] { frmMain().Form_Load(); }), -1);
    }

    static void press(platform::TextBox &box, int key)
    {
        int k = key;
        platform::fire(box.KeyDown, k, 0);
    }
    static void openNumber(const QString &number)
    {
        FrmMain &m = frmMain();
        m.txtKanjaNo.setText(number);
        press(m.txtKanjaNo, platform::vbKeyReturn);
    }
    // Makes a set current and types its count, output flag and comments (0 identification, 1-8 A-H).
    static void fillSet(int set, int count, const QStringList &comments)
    {
        FrmLabelInput &li = frmLabelInput();
        li.txtSetNoIn.setText(QString::number(set));
        press(li.txtSetNoIn, platform::vbKeyReturn);
        li.txtOutputSuIn.setText(QString::number(count));
        if (li.chkOutputUmuIn.value() != 1)
            li.chkOutputUmuIn.click();
        for (int x = 0; x < comments.size(); ++x)
            li.cboComXIn()[size_t(x)]->setText(comments[x]);
    }
    // The document the last ejection wrote, as the status bar names it.
    QString writtenDocument()
    {
        const QString shown = frmMain().sbrBar0.panelText(2);
        EXPECT_EQ(shown, platform::Printer().lastDocument());
        EXPECT_TRUE(QFileInfo(shown).isAbsolute());
        EXPECT_EQ(QFileInfo(shown).absolutePath(), QFileInfo(path(QStringLiteral("output"))).absoluteFilePath());
        EXPECT_EQ(pdfTitle(shown), QFileInfo(shown).fileName());
        return shown;
    }
};

// At the shipped font sizes the lines of a printed plate or label keep room between them: no two
// words' boxes overlap, and of two words one above the other the lower starts at least half a
// point below the upper's foot (the sex and age must not touch the birth date below them).
void expectLinesApart(const QList<PdfWord> &words, const QRectF &cell)
{
    QList<PdfWord> inCell;
    for (const PdfWord &w : words)
        if (w.page == 1 && cell.contains(w.box.center()))
            inCell << w;
    for (const PdfWord &a : inCell)
        for (const PdfWord &b : inCell) {
            if (&a == &b)
                continue;
            const auto where = [](const PdfWord &w) {
                return QStringLiteral("%1 [%2..%3 x %4..%5]")
                    .arg(w.text)
                    .arg(w.box.left(), 0, 'f', 1)
                    .arg(w.box.right(), 0, 'f', 1)
                    .arg(w.box.top(), 0, 'f', 1)
                    .arg(w.box.bottom(), 0, 'f', 1)
                    .toStdString();
            };
            EXPECT_FALSE(a.box.intersects(b.box)) << where(a) << " / " << where(b);
            const bool stacked = a.box.left() < b.box.right() && b.box.left() < a.box.right();
            if (stacked && a.box.top() < b.box.top()) {
                EXPECT_GE(b.box.top() - a.box.bottom(), 0.5) << where(a) << " above " << where(b);
            }
        }
}

const QStringList FirstSet = {QStringLiteral("点滴"),     QStringLiteral("維持液"), QStringLiteral("500mL"),
                              QStringLiteral("60滴/分"),  QStringLiteral("朝"),     QStringLiteral("側管"),
                              QStringLiteral("1本目"),    QStringLiteral("冷所保存"), QStringLiteral("定時")};
const QStringList SecondSet = {QStringLiteral("注射"), QStringLiteral("抗生剤"), QStringLiteral("100mL")};

} // namespace

TEST_F(FirstDayTest, AFreshInstallationPrintsNamePlatesAndLabelsWithThePatientAtTheirPlaces)
{
    if (!testing_support::pdfToolsPresent())
        GTEST_SKIP() << "pdftotext and pdfinfo are not installed";
    setUpTheFolder();
    startTheMainProgram();
    FrmMain &m = frmMain();
    FrmLabelInput &li = frmLabelInput();

    // A new patient with two label sets, saved.
    openNumber(QStringLiteral("123"));
    ASSERT_EQ(KanjaMode, KanjaMode_New);
    m.txtKanjaKanaName.setText(QStringLiteral("ﾔﾏﾀﾞ ﾊﾅｺ"));
    m.txtKanjaName.setText(QStringLiteral("山田　花子"));
    li.cboKanjaSex.setText(QStringLiteral("女"));
    li.txtKanjaBirthDate.setText(QStringLiteral("1950/04/01"));
    press(li.txtKanjaBirthDate, platform::vbKeyReturn);
    li.cboKanjaBloodGroup.setText(QStringLiteral("A(+)"));
    li.cboKaName.setText(QStringLiteral("内科"));
    li.cboBumonName.setText(QStringLiteral("３階東病棟"));
    li.cboHeyaNo.setText(QStringLiteral("302"));
    fillSet(1, 1, FirstSet);
    fillSet(2, 2, SecondSet);
    m.cmdWrite.click();
    ASSERT_EQ(KanjaMode, KanjaMode_None);

    // The designer opens on the shipped format for both kinds, every tab without a word, and OK.
    openNumber(QStringLiteral("123"));
    ASSERT_EQ(KanjaMode, KanjaMode_Stored);
    platform::setModalRunner([](platform::Form &f) {
        auto &w = static_cast<FrmLPSet_LN &>(f);
        for (const char *tab : {"LN_Paper", "LN_Line", "LN_Circle", "LN_Picture", "LN_String"}) {
            w.tbsLPSet_LN.select(QString::fromLatin1(tab));
            EXPECT_EQ(w.tbsLPSet_LN.selectedKey(), QString::fromLatin1(tab));
        }
        w.cmdLPS_OK.click();
        EXPECT_FALSE(w.isVisible());
    });
    li.cmdNP_ParaSet.click();
    li.cmdLB_ParaSet.click();
    platform::setModalRunner([](platform::Form &) {});
    EXPECT_EQ(colLabelPrtRenew.Count(), 0);

    // Name plates: the count the sheet gives (one row of two), printed and ejected.
    li.stbTab1.setTab(1);
    EXPECT_EQ(li.txtNP_OutputSuIn.text(), QStringLiteral("2"));
    li.cmdNP_Print.click();
    li.cmdNP_PrinterEndDoc.click();
    const QList<PdfWord> plates = pdfWords(writtenDocument());
    for (int col : {0, 1}) {
        SCOPED_TRACE(col);
        const QString head = pdfTextIn(plates, 1, NamePlates.cell(0, col, 0, 13.5));
        const QString body = pdfTextIn(plates, 1, NamePlates.cell(0, col, 13.5, 36));
        const QString foot = pdfTextIn(plates, 1, NamePlates.cell(0, col, 36));
        EXPECT_TRUE(head.contains(QStringLiteral("３階東病棟"))) << head.toStdString();
        EXPECT_TRUE(head.contains(QStringLiteral("302号室"))) << head.toStdString();
        EXPECT_TRUE(head.contains(QStringLiteral("内科"))) << head.toStdString();
        EXPECT_TRUE(head.contains(QStringLiteral("No.0000000123"))) << head.toStdString();
        EXPECT_TRUE(body.contains(QStringLiteral("ﾔﾏﾀﾞ"))) << body.toStdString();
        EXPECT_TRUE(body.contains(QStringLiteral("山田"))) << body.toStdString();
        EXPECT_TRUE(body.contains(QStringLiteral("花子"))) << body.toStdString();
        EXPECT_TRUE(foot.contains(QStringLiteral("女"))) << foot.toStdString();
        EXPECT_TRUE(foot.contains(QStringLiteral("昭和25年04月01日"))) << foot.toStdString();
        EXPECT_TRUE(foot.contains(QStringLiteral("A(+)"))) << foot.toStdString();
    }
    for (int col : {0, 1})
        expectLinesApart(plates, NamePlates.cell(0, col));
    EXPECT_TRUE(pdfTextIn(plates, 1, NamePlates.cell(1, 0)).isEmpty()); // the second row stays free

    // Labels: set 1 once, then set 2 twice, along the first row.
    li.stbTab1.setTab(2);
    li.cmdPrintLabel.click();
    li.cmdDI_PrinterEndDoc.click();
    const QList<PdfWord> labels = pdfWords(writtenDocument());
    for (int col : {0, 1, 2}) {
        SCOPED_TRACE(col);
        const QString patient = pdfTextIn(labels, 1, Labels.cell(0, col, 0, 13.4));
        const QString set = pdfTextIn(labels, 1, Labels.cell(0, col, 13.4));
        EXPECT_TRUE(patient.contains(QStringLiteral("No.0000000123"))) << patient.toStdString();
        EXPECT_TRUE(patient.contains(QStringLiteral("山田"))) << patient.toStdString();
        EXPECT_TRUE(patient.contains(QStringLiteral("花子"))) << patient.toStdString();
        for (const char *shown : {"３階東病棟", "302号室", "内科", "女", "76歳", "A(+)", "昭和25年04月01日生"})
            EXPECT_TRUE(patient.contains(QString::fromUtf8(shown))) << shown << " in " << patient.toStdString();
        for (const QString &comment : col == 0 ? FirstSet : SecondSet)
            EXPECT_TRUE(set.contains(comment)) << comment.toStdString() << " in " << set.toStdString();
        EXPECT_EQ(set.contains(QStringLiteral("点滴")), col == 0) << set.toStdString();
        expectLinesApart(labels, Labels.cell(0, col));
    }
    EXPECT_TRUE(pdfTextIn(labels, 1, Labels.cell(1, 0)).isEmpty());
    EXPECT_EQ(QDir(path(QStringLiteral("output"))).entryList(QDir::Files).size(), 2);
}

// The disk of the output folder fills as the clerk ejects the labels (a limit on the size of the
// files the program writes stands in for it): the error box names the folder and the reason, no
// file is left in the folder, Cancel gives the document up and the label output date it would have
// stamped with it; printed again, Retry once there is room writes the document whole and stamps.
TEST_F(FirstDayTest, AFullDiskAtTheEjectionIsRefusedAndRetryPrintsTheDocumentWhole)
{
    setUpTheFolder();
    startTheMainProgram();
    FrmMain &m = frmMain();
    FrmLabelInput &li = frmLabelInput();
    openNumber(QStringLiteral("123"));
    m.txtKanjaKanaName.setText(QStringLiteral("ﾔﾏﾀﾞ ﾊﾅｺ"));
    m.txtKanjaName.setText(QStringLiteral("山田　花子"));
    fillSet(1, 1, FirstSet);
    // Last printed long ago, so the stamp of a run never equals it.
    platform::TextBox &outputDate = frmLabelDisplay().txtLabelLastOutputDate;
    outputDate.setText(QStringLiteral("2024/03/01 09:30:00"));
    m.cmdWrite.click();
    openNumber(QStringLiteral("123"));
    ASSERT_EQ(KanjaMode, KanjaMode_Stored);
    const QString savedDate = outputDate.text();
    ASSERT_EQ(savedDate, QStringLiteral("2024/03/01 09:30:00"));
    const QString folder = QFileInfo(path(QStringLiteral("output"))).absoluteFilePath();
    const QString refusal = QStringLiteral("プリンタ エラーです。\r\nディスクの空き容量が不足しています。\r\nフォルダ名＝ ") + folder;
    li.stbTab1.setTab(2);
    for (const int answer : {platform::vbCancel, platform::vbRetry}) {
        SCOPED_TRACE(answer);
        li.cmdPrintLabel.click();
        EXPECT_NE(outputDate.text(), savedDate);
        QStringList asked, filesWhileAsked;
        {
            testing_support::FileSizeLimit disk(8192);
            platform::setBoxResponder([&](const platform::BoxCall &call) {
                asked << call.text;
                filesWhileAsked << QDir(folder).entryList(QDir::Files | QDir::Hidden);
                if (answer == platform::vbRetry)
                    disk.lift();
                return QVariant(answer);
            });
            li.cmdDI_PrinterEndDoc.click();
            platform::setBoxResponder([this](const platform::BoxCall &c) { return boxes.respond(c); });
        }
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains(refusal)) << asked[0].toStdString();
        EXPECT_TRUE(filesWhileAsked.isEmpty()) << filesWhileAsked.join(u' ').toStdString();
        EXPECT_FALSE(platform::documentPending());
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        if (answer == platform::vbCancel) {
            EXPECT_TRUE(files.isEmpty()) << files.join(u' ').toStdString();
            EXPECT_EQ(outputDate.text(), savedDate);
        } else {
            ASSERT_EQ(files.size(), 1);
            if (testing_support::pdfToolsPresent()) {
                EXPECT_EQ(pdfTitle(writtenDocument()), files[0]);
            }
            EXPECT_NE(outputDate.text(), savedDate);
        }
    }
}

namespace {

class FirstDayEngineTest : public FirstDayTest, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override
    {
        FirstDayTest::SetUp();
        if (!useEngine(GetParam()))
            GTEST_SKIP() << "no database server is installed";
    }

    // A new patient 123 typed into the main window.
    static void typeNewPatient()
    {
        openNumber(QStringLiteral("123"));
        ASSERT_EQ(KanjaMode, KanjaMode_New);
        frmMain().txtKanjaKanaName.setText(QStringLiteral("ﾔﾏﾀﾞ ﾊﾅｺ"));
        frmMain().txtKanjaName.setText(QStringLiteral("山田　花子"));
        frmLabelInput().cboKaName.setText(QStringLiteral("内科"));
    }

    // A program folder set up as the README says: the shipped files, the shipped parameter file
    // naming the database (and any further lines set), then the management program's set-up as it
    // comes (the parameters current, the format and the data to be set up).
    void setUpNamingTheDatabase(const QString &folder, const QString &named, const QStringList &more = {})
    {
        copyShippedFiles(folder);
        const QString ini = folder.isEmpty() ? QStringLiteral("Soltena.ini") : folder + QStringLiteral("/Soltena.ini");
        ASSERT_TRUE(QFile::copy(path(ini + QStringLiteral(".org.2.1.5")), path(ini)));
        QStringList lines = readText(ini);
        for (QString &line : lines)
            for (const QString &set : QStringList{QStringLiteral("FileLabelDB= ") + named} + more)
                if (line.startsWith(set.section(u'=', 0, 0) + u'='))
                    line = set;
        writeText(ini, lines);
        // The data's set-up names the database it makes; a shared one already there is made by none.
        const QString made = platform::databaseExists(named) ? QString() : databaseNamed(named);
        ASSERT_TRUE(startUp());
        ASSERT_EQ(ParameterMenuOp, ManageOp_Nothing);
        ASSERT_EQ(PrtParameterMenuOp, ManageOp_Setup);
        ASSERT_EQ(DataMenuOp, ManageOp_Setup);
        boxes.expect(QStringLiteral("「パラメータ操作」は何も実行しません。"), platform::vbOK, MsgTitleNormal);
        for (const QString &group : {QStringLiteral("共通フォーマット"), QStringLiteral("データ")}) {
            const QString q = QStringLiteral("「") + group + QStringLiteral("」の初期設定");
            boxes.expect(group == QStringLiteral("データ") ? dataConfirmation(QStringLiteral("初期設定"), made)
                                                         : q + QStringLiteral("を行います。"),
                         platform::vbOK, MsgTitleNormal);
            boxes.expect(q + QStringLiteral("は完了しました。\r\n\r\n"), platform::vbOK, SettingTitle);
        }
        window->cmdStart_Click();
        FrmLDataInit_Release();
        window.reset();
        LabelMdb_Open(6);
        platform::setProgramName({});
    }
};

} // namespace

ON_BOTH_ENGINES(FirstDayEngineTest);

// A ward's installation whose parameter file names the database before anything else is there:
// the management program makes the tables in it, and the main program saves a patient into it
// and reads the patient back.
TEST_P(FirstDayEngineTest, AnInstallationOnTheNamedDatabaseSavesAndReadsAPatient)
{
    setUpNamingTheDatabase({}, database);
    EXPECT_EQ(rowsOf(database, QStringLiteral("tblSystem")), QStringList{"0000000000|2.1.5"});

    startTheMainProgram();
    EXPECT_EQ(iniFileLabelDB, database);
    FrmMain &m = frmMain();
    FrmLabelInput &li = frmLabelInput();
    typeNewPatient();
    fillSet(1, 1, FirstSet);
    m.cmdWrite.click();
    ASSERT_EQ(KanjaMode, KanjaMode_None);
    EXPECT_TRUE(m.txtKanjaName.text().isEmpty());

    openNumber(QStringLiteral("123"));
    ASSERT_EQ(KanjaMode, KanjaMode_Stored);
    EXPECT_EQ(m.txtKanjaName.text(), QStringLiteral("山田　花子"));
    EXPECT_EQ(m.txtKanjaKanaName.text(), QStringLiteral("ﾔﾏﾀﾞ ﾊﾅｺ"));
    EXPECT_EQ(li.cboKaName.text(), QStringLiteral("内科"));
    li.txtSetNoIn.setText(QStringLiteral("1"));
    press(li.txtSetNoIn, platform::vbKeyReturn);
    for (int x = 0; x < FirstSet.size(); ++x)
        EXPECT_EQ(li.cboComXIn()[size_t(x)]->text(), FirstSet[x]) << x;
    // Both label rows of the patient are in the named database.
    const QStringList patients = rowsOf(database, QStringLiteral("tblKanja"));
    ASSERT_EQ(patients.size(), 1);
    EXPECT_TRUE(patients.first().startsWith(QStringLiteral("0000000123|ﾔﾏﾀﾞ ﾊﾅｺ|山田　花子|"))) << patients.first().toStdString();
    EXPECT_EQ(rowsOf(database, QStringLiteral("tblLabel01")).size(), 2);
}

// A further workstation: a folder of its own, set up as the README says, naming the database the
// first folder made (the server, or the first folder's file by its path, with its lock file). The
// set-up puts the shipped master files and format in place and leaves the shared database as it
// is; the main program then starts there, saves a patient into the shared database and prints.
TEST_P(FirstDayEngineTest, AFurtherWorkstationsFolderSetUpAsTheReadmeSaysStartsAndPrints)
{
    useProgramFolder(QStringLiteral("ws1"));
    setUpNamingTheDatabase(QStringLiteral("ws1"), database);
    const bool file = GetParam() == Engine::File;
    const QString shared = file ? path(QStringLiteral("ws1/Label_db.mdb")) : database;
    const QStringList system = rowsOf(shared, QStringLiteral("tblSystem"));

    useProgramFolder(QStringLiteral("ws2"));
    QStringList more;
    if (file)
        more << QStringLiteral("FileLKanjaRockdat= ") + path(QStringLiteral("ws1/LKanjaRock.dat"));
    setUpNamingTheDatabase(QStringLiteral("ws2"), shared, more);
    for (const QString &name : QStringList{"LBloodGroup.txt", "LKa.txt", "LByoshitsu.txt", "LShikibetsu.txt", "LComA.txt",
                                           "LComH.txt", "SoltenaPrt.inp"})
        EXPECT_EQ(readBytes(QStringLiteral("ws2/") + name), readBytes(QStringLiteral("ws2/") + name + QStringLiteral(".org.2.1.5")))
            << name.toStdString();
    // Nothing of the shared database was set aside or made anew.
    EXPECT_EQ(rowsOf(shared, QStringLiteral("tblSystem")), system);
    EXPECT_FALSE(platform::databaseExists(platform::databaseBeside(shared, QStringLiteral(".bak.2.1.5.001"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("ws2/Label_db.mdb"))));
    // The main program itself starts in the folder (no file missing) and ends on its signal with status 0.
    {
        QProcess soltena;
        startMainProgram(soltena, QStringLiteral("ws2"));
        ASSERT_TRUE(mainProgramRunning(soltena, shared));
        ::kill(static_cast<pid_t>(soltena.processId()), SIGTERM);
        ASSERT_TRUE(testing_support::awaitFinished(soltena, "Soltena after SIGTERM"));
        EXPECT_EQ(soltena.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(soltena.exitCode(), 0);
    }

    if (!testing_support::pdfToolsPresent())
        GTEST_SKIP() << "pdftotext and pdfinfo are not installed";
    startTheMainProgram();
    EXPECT_EQ(iniFileLabelDB, shared);
    FrmMain &m = frmMain();
    FrmLabelInput &li = frmLabelInput();
    typeNewPatient();
    m.cmdWrite.click();
    ASSERT_EQ(KanjaMode, KanjaMode_None);
    EXPECT_EQ(rowsOf(shared, QStringLiteral("tblKanja")).size(), 1);
    openNumber(QStringLiteral("123"));
    ASSERT_EQ(KanjaMode, KanjaMode_Stored);
    li.stbTab1.setTab(1);
    li.cmdNP_Print.click();
    li.cmdNP_PrinterEndDoc.click();
    const QString plates = m.sbrBar0.panelText(2);
    EXPECT_EQ(QFileInfo(plates).absolutePath(), QFileInfo(path(QStringLiteral("ws2/output"))).absoluteFilePath());
    EXPECT_TRUE(pdfTextIn(pdfWords(plates), 1, NamePlates.cell(0, 0)).contains(QStringLiteral("山田"))) << plates.toStdString();
}
