// The About box: its texts from the first load, hiding on OK, and the system information button.
#include "support/fixture.h"

#include <QFontInfo>

#include "common/FrmLVersion.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "common/ProgramStart.h"
#include "platform/ui/msgbox.h"

using namespace soltena;

namespace {

class AboutBoxTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        Parameter_Values_Reset();
        MessageTitle_Init();
        FrmLVersion_Init();
        ProgramVersion = ProgramVersion_Make();
        setProgramStarter([this](const QString &program, const QStringList &) {
            started << program;
            return qint64(1);
        });
    }
    void TearDown() override
    {
        FrmLVersion_Init();
        setProgramStarter({});
        SoltenaTest::TearDown();
    }
    QStringList started;
};

} // namespace

TEST_F(AboutBoxTest, ShowsTitleAndVersionOfItsFirstLoadUntilUnloaded)
{
    iniLabelFormCaption = QStringLiteral("名札システム");
    FrmLVersion &box = frmLVersion();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("ソルテナ　バージョン情報"));
    EXPECT_EQ(box.lblLVersionTitle.text(), QStringLiteral("名札システム"));
    // The product name in the Mincho face printing draws "ＭＳ Ｐ明朝" in.
    EXPECT_EQ(QFontInfo(box.lblLVersionTitle.font()).family(), QStringLiteral("IPAPMincho"));
    EXPECT_EQ(box.lblVersion.text(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ 2.1.5"));
    EXPECT_EQ(box.cmdSysInfo.text(), QStringLiteral("ｼｽﾃﾑ情報(&S)..."));

    // OK hides it; shown again in the same run it keeps the title of its first load.
    box.Show();
    box.cmdOK_Click();
    EXPECT_FALSE(box.isVisible());
    iniLabelFormCaption = QStringLiteral("変更後");
    EXPECT_EQ(&frmLVersion(), &box);
    EXPECT_EQ(frmLVersion().lblLVersionTitle.text(), QStringLiteral("名札システム"));

    FrmLVersion_Init();
    EXPECT_EQ(frmLVersion().lblLVersionTitle.text(), QStringLiteral("変更後"));
}

TEST_F(AboutBoxTest, WithoutTheSystemInformationToolItSaysSoAndStartsNothing)
{
    boxes.expect(QStringLiteral("現時点ではｼｽﾃﾑ情報を使用できません"), platform::vbOK, {}, platform::vbOKOnly);
    frmLVersion().cmdSysInfo_Click();
    EXPECT_TRUE(boxes.log().back().title.isEmpty());
    EXPECT_TRUE(started.isEmpty());
}
