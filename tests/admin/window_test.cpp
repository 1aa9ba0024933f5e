// The management window's choices: the data-initialisation boxes per operation, the option
// handlers that check a chosen file's version, and the names of the program-folder copy.
#include "admin_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

#include "admin/FrmLDataInit.h"
#include "admin/PrtParameterOperation.h"
#include "admin/SystemFolderBackup.h"
#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"

using namespace soltena;

namespace {

class WindowTest : public AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        writeParameterFile(QStringLiteral("Soltena.ini"), QStringLiteral("2.1.5"));
        writeFormatFile(QStringLiteral("SoltenaPrt.inp"), QStringLiteral("2.1.5"));
        writeDatabase(QStringLiteral("2.1.5"));
        ASSERT_TRUE(startUp());
    }
    FrmLDataInit &w() { return frmLDataInit(); }
    std::vector<int> values()
    {
        std::vector<int> v;
        for (platform::CheckBox *b : w().DataInitChoice())
            v.push_back(b->value());
        return v;
    }
    int enabledCount()
    {
        int n = 0;
        for (platform::CheckBox *b : w().DataInitChoice())
            n += b->isEnabled();
        return n;
    }
};

} // namespace

TEST_F(WindowTest, TheDataBoxesFollowTheChosenOperationAndTheDatabaseBox)
{
    // Before any choice: hidden, and from the menu eighteen unticked, locked boxes.
    EXPECT_FALSE(w().isVisible());
    window->mnuWindowDataInit_Click();
    EXPECT_TRUE(w().isVisible());
    EXPECT_EQ(values(), std::vector<int>(18, 0));
    EXPECT_EQ(enabledCount(), 0);

    // Re-create: all ticked, all but the system table open to change.
    window->optDataMenu(3).setValue(true);
    EXPECT_EQ(values(), std::vector<int>(18, 1));
    EXPECT_EQ(enabledCount(), 17);
    EXPECT_FALSE(w().chktblSystem_Create.isEnabled());

    // Unticking the database unticks the system table only; ticking it again ticks all four.
    w().chktblLabel_Create.setValue(0);
    w().chkLabelDB_Create.setValue(0);
    EXPECT_EQ(w().chktblSystem_Create.value(), 0);
    EXPECT_EQ(w().chktblKanja_Create.value(), 1);
    EXPECT_EQ(w().chktblLabel_Create.value(), 0);
    w().chkLabelDB_Create.setValue(1);
    for (platform::CheckBox *b : {&w().chktblSystem_Create, &w().chktblKanja_Create, &w().chktblLabel_Create,
                                  &w().chktblLabelPrt_Create})
        EXPECT_EQ(b->value(), 1) << b->text().toStdString();

    // Nothing: hidden again, every box unticked and locked.
    window->optDataMenu(0).setValue(true);
    EXPECT_FALSE(w().isVisible());
    EXPECT_EQ(values(), std::vector<int>(18, 0));
    EXPECT_EQ(enabledCount(), 0);

    // A run locks everything, the back button included, until the program starts anew.
    window->optDataMenu(3).setValue(true);
    window->SetControlState_Sub(2);
    SetDataInitCheck_Sub(2);
    EXPECT_EQ(enabledCount(), 0);
    EXPECT_FALSE(w().cmdLDataInitHide.isEnabled());
    EXPECT_FALSE(window->cmdStart.isEnabled());
    EXPECT_FALSE(window->optDataMenu(0).isEnabled());
    EXPECT_TRUE(window->optDataMenu(3).isEnabled());
    SetDataInitCheck_Sub(0);
    EXPECT_FALSE(w().cmdLDataInitHide.isEnabled());
}

// The data-initialisation window shows every box and every line of its note; each box is as wide
// as its caption in its own font. (Its place beside the management window is measured at a desk,
// desk_test.cpp.)
TEST_F(WindowTest, TheDataWindowShowsEveryCaptionWhole)
{
    window->show();
    window->optDataMenu(3).setValue(true);
    ASSERT_TRUE(w().isVisible());
    QCoreApplication::processEvents();
    const QRect inside = w().rect();
    for (platform::CheckBox *b : w().DataInitChoice()) {
        EXPECT_TRUE(inside.contains(b->geometry())) << b->text().toStdString();
        QStyleOptionButton option;
        option.initFrom(b);
        option.rect = b->rect();
        option.text = b->text();
        const QRect caption = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, b);
        EXPECT_GE(caption.width(), b->fontMetrics().horizontalAdvance(b->text())) << b->text().toStdString();
        EXPECT_GE(caption.height(), b->fontMetrics().height()) << b->text().toStdString();
    }
    const QPlainTextEdit &note = w().txtOtherFiles;
    EXPECT_TRUE(inside.contains(note.geometry()));
    EXPECT_TRUE(inside.contains(w().cmdLDataInitHide.geometry()))
        << inside.width() << "x" << inside.height() << " button " << w().cmdLDataInitHide.geometry().bottom();
    EXPECT_FALSE(note.geometry().intersects(w().cmdLDataInitHide.geometry()));
    EXPECT_EQ(note.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(note.verticalScrollBar()->maximum(), 0);
}

// A refused file does not stay in effect: the file in use before is named again with the values it
// gave, so the operations of the run work on its paths and version.
TEST_F(WindowTest, AChosenFileOfTheWrongVersionIsRefusedAndCancelRestoresTheChoice)
{
    writeFormatFile(QStringLiteral("other.inp"), QStringLiteral("2.1.5"));
    writeParameterFile(QStringLiteral("old.ini"), QStringLiteral("2.1.4"),
                       {QStringLiteral("FileLabelDB= .\\old_db.mdb"), QStringLiteral("FileLabelPrtInp= .\\other.inp")});
    const QString inUse = CurrentFileLabelIni;
    QString formatInUse = CurrentFileLabelPrtIni;
    boxes.expectDialog(QStringLiteral("openfile"), path(QStringLiteral("old.ini")), QStringLiteral("対象とするパラメータ"))
        .expect(QStringLiteral("選択したパラメータファイルは、バージョンが低い為、再作成の対象となりません。\r\n"
                               "バージョンアップを選択して下さい。"),
                platform::vbOK, MsgTitleNormal, platform::vbInformation);
    window->optParameterMenu(3).setValue(true);
    EXPECT_EQ(ParameterMenuOp, 0);
    EXPECT_TRUE(window->optParameterMenu(0).value());
    EXPECT_EQ(CurrentFileLabelIni, inUse);
    EXPECT_EQ(window->txtSoltenaini.text(), inUse);
    EXPECT_EQ(fixParameterVersion, QStringLiteral("2.1.5"));
    EXPECT_EQ(iniFileLabelDB, QStringLiteral(".\\Label_db.mdb"));
    EXPECT_EQ(CurrentFileLabelPrtIni, formatInUse);

    // A format file of a newer version, refused, leaves the format in use named and loaded.
    writeFormatFile(QStringLiteral("new.inp"), QStringLiteral("2.1.6"));
    formatInUse = CurrentFileLabelPrtIni;
    boxes.expectDialog(QStringLiteral("openfile"), path(QStringLiteral("new.inp")))
        .expect(QStringLiteral("選択した共通フォーマットファイルは、バージョンが高い為、操作不能です。"), platform::vbOK);
    window->optPrtParameterMenu(3).setValue(true);
    EXPECT_EQ(PrtParameterMenuOp, 0);
    EXPECT_EQ(CurrentFileLabelPrtIni, formatInUse);
    EXPECT_EQ(window->txtSoltenaPrtini.text(), formatInUse);
    EXPECT_EQ(LabelPrtiniVersion(), QStringLiteral("2.1.5"));

    // The same file for a version-up is accepted; the headline follows the parameter and data choices.
    boxes.expectDialog(QStringLiteral("openfile"), path(QStringLiteral("old.ini")));
    window->optParameterMenu(2).setValue(true);
    EXPECT_EQ(ParameterMenuOp, 2);

    // Cancel in the dialog goes back to the choice before; a re-chosen version-up asks again.
    boxes.expectDialog(QStringLiteral("openfile"), QVariant())
        .expectDialog(QStringLiteral("openfile"), path(QStringLiteral("old.ini")));
    window->optParameterMenu(3).setValue(true);
    EXPECT_EQ(ParameterMenuOp, 2);
    EXPECT_TRUE(window->optParameterMenu(2).value());
    boxes.expectDialog(QStringLiteral("openfile"), QVariant());
    window->optPrtParameterMenu(3).setValue(true);
    EXPECT_EQ(PrtParameterMenuOp, 0);
    EXPECT_TRUE(window->optPrtParameterMenu(0).value());

    // A current file chosen for a version-up needs none.
    boxes.expectDialog(QStringLiteral("openfile"), path(QStringLiteral("SoltenaPrt.inp")))
        .expect(QStringLiteral("選択した共通フォーマットファイルは、バージョンアップは不要です。"), platform::vbOK);
    window->optPrtParameterMenu(2).setValue(true);
    EXPECT_EQ(PrtParameterMenuOp, 0);
}

TEST_F(WindowTest, TheProgramFolderCopyAndTheOldMainProgramTakeTheFirstFreeNumber)
{
    useProgramFolder(QStringLiteral("prog"));
    writeText(QStringLiteral("prog/Soltena.ini"), {QStringLiteral("fixParameterVersion= 2.1.4")});
    fixParameterVersion = QStringLiteral("2.1.4");
    const QString folder = QDir::currentPath();
    QDir().mkpath(folder + QStringLiteral(".old.2.1.4.001"));
    QFile(folder + QStringLiteral(".old.2.1.4.002")).open(QIODevice::WriteOnly); // a file takes the name too
    ASSERT_TRUE(BackupSystemFolder_Func());
    const QString copy = folder + QStringLiteral(".old.2.1.4.003");
    EXPECT_TRUE(QFileInfo(copy + QStringLiteral("/Soltena.ini")).isFile());

    writeBytes(QStringLiteral("prog/Label.exe"), "old");
    writeBytes(QStringLiteral("prog/Label.exe.old.001"), "older");
    Labelexe_2_0_2_Rename();
    EXPECT_EQ(platform::fileKind(QStringLiteral("Label.exe")), platform::FileKind::Absent);
    EXPECT_EQ(readBytes(QStringLiteral("prog/Label.exe.old.002")), "old");
}
