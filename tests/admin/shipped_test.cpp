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
#include "platform/files/textfile.h"
#include "ShippedFormat.h"

#include <algorithm>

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

// The shipped common format is the shipped layout exactly as the format writer writes it, and
// every item it draws is on the print order while every other item is switched off.
TEST_F(ShippedTest, TheCommonFormatFileIsTheShippedLayoutAsWrittenWithEveryDrawnItemOnTheOrder)
{
    LSubPrt_Default_Set();
    shipped::ShippedFormat_Set();
    TmpFileLabelPrtIni = QStringLiteral(".\\written.inp");
    ASSERT_TRUE(LabelPrtiniTmp_Write());
    QFile f(shipped(QStringLiteral("SoltenaPrt.inp.org.2.1.5")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), readBytes(QStringLiteral("written.inp")));

    // Read as the programs read it: no box, no version rule, the sheets as a ward buys them.
    LSubPrt_Init();
    LSubPrt_Default_Set();
    CurrentFileLabelPrtIni = shipped(QStringLiteral("SoltenaPrt.inp.org.2.1.5"));
    ASSERT_TRUE(LabelPrtini_Read(1));
    EXPECT_EQ(LabelPrtVersionDiffer, 0);
    const struct {
        const char *key;
        double width, height; // millimetres
        int across, down;
    } sheets[] = {{"100", 86.4, 50.8, 2, 5}, {"200", 64, 33.9, 3, 8}};
    for (const auto &s : sheets) {
        const auto paper = colLabelPrtPaper.Item(QString::fromLatin1(s.key));
        EXPECT_NEAR(paper->Width * 25.4 / 1440, s.width, 0.05) << s.key;
        EXPECT_NEAR(paper->Height * 25.4 / 1440, s.height, 0.05) << s.key;
        EXPECT_EQ(paper->YokoSu, s.across) << s.key;
        EXPECT_EQ(paper->TateSu, s.down) << s.key;
        EXPECT_EQ(paper->NewPageUmu, 1) << s.key;
        // The sheet fits on A4 (210 x 297 mm).
        EXPECT_LE((paper->Left + s.across * (paper->Width + paper->WidthGap) - paper->WidthGap) * 25.4 / 1440, 210) << s.key;
        EXPECT_LE((paper->Top + s.down * (paper->Height + paper->HeightGap) - paper->HeightGap) * 25.4 / 1440, 297) << s.key;
    }
    const struct {
        const char *kind;
        QList<int> drawn;
    } kinds[] = {
        {"1", {1, 2, 3, 4, 5, 6, 7, 21, 22, 23, 60, 61}},
        {"2", {1, 2, 3, 4, 5, 6, 7, 21, 22, 23, 30, 31, 32, 33, 34, 35, 36, 37, 38, 60, 61}},
    };
    for (const auto &k : kinds) {
        QList<int> onOrder;
        for (int order = 1; order <= PrintOrderMax[size_t(QString::fromLatin1(k.kind).toInt())]; ++order)
            if (const auto e = colLabelPrtPrintOrder.find(QString::fromLatin1(k.kind) + platform::Digits2(order)))
                onOrder << e->PrintValue.toInt();
        std::sort(onOrder.begin(), onOrder.end());
        EXPECT_EQ(onOrder, k.drawn) << k.kind;
        for (int code : LabelPrtCodeRuns({{1, 50}, {60, 67}, {70, 73}, {90, 93}})) {
            const auto item = LabelPrtItem_Find(QString::fromLatin1(k.kind) + platform::Digits2(code));
            if (item) {
                EXPECT_EQ(item->get(QStringLiteral("OutputF")).toInt(), k.drawn.contains(code) ? 1 : 0)
                    << k.kind << " " << code;
            }
        }
    }
}
