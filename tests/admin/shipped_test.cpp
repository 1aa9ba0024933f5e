// The shipped copies the initial setup puts in place: the parameter file holds every key at its
// built-in value, and the common format file is the built-in format as the writer writes it.
#include "admin_fixture.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "platform/textfile.h"

using namespace soltena;

namespace {

class ShippedTest : public AdminTest {
protected:
    QString shipped(const QString &name) const { return QDir(QStringLiteral(SOLTENA_SHIP_DIR)).filePath(name); }
};

} // namespace

TEST_F(ShippedTest, TheParameterFileSetsEveryKeyOnceAtItsBuiltInValue)
{
    const QStringList lines = platform::readAllLines(shipped(QStringLiteral("Soltena.ini.org.2.1.5")));
    QSet<QString> seen;
    QString firstSetting;
    for (const QString &line : lines) {
        QString work = platform::Trim(line);
        if (work.isEmpty() || work.startsWith(u';'))
            continue;
        const QString key = LabeliniLine_Split(work, 1);
        if (firstSetting.isEmpty())
            firstSetting = work;
        const ParameterKey *k = ParameterKey_Find(key);
        ASSERT_NE(k, nullptr) << key.toStdString();
        EXPECT_FALSE(seen.contains(key)) << key.toStdString();
        seen.insert(key);
        if (k->hasDefault) {
            EXPECT_EQ(LabeliniLine_Split(work, 2), ParameterKey_Text(*k)) << key.toStdString();
        }
    }
    EXPECT_EQ(seen.size(), static_cast<int>(ParameterKeys().size()));
    EXPECT_EQ(firstSetting, QStringLiteral("fixParameterVersion= 2.1.5"));
    EXPECT_EQ(lines.size(), inifixLabeliniLine); // the progress range of the parameter operations

    // Read as the programs read it: no value is refused, and the windows get a layout.
    Parameter_Values_Reset();
    CurrentFileLabelIni = shipped(QStringLiteral("Soltena.ini.org.2.1.5"));
    ASSERT_TRUE(Labelini_Read());
    EXPECT_EQ(fixParameterVersion, QStringLiteral("2.1.5"));
    EXPECT_GT(inifrmLabelInput_Width, 0);
    EXPECT_GT(inicboComIn_Width[7], 0);
    EXPECT_GT(inifraDisplaySet_Height[3], 0);
}

TEST_F(ShippedTest, TheCommonFormatFileIsTheBuiltInFormatAsWritten)
{
    LSubPrt_Default_Set();
    TmpFileLabelPrtIni = QStringLiteral(".\\written.inp");
    ASSERT_TRUE(LabelPrtiniTmp_Write());
    QFile f(shipped(QStringLiteral("SoltenaPrt.inp.org.2.1.5")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), readBytes(QStringLiteral("written.inp")));
}
