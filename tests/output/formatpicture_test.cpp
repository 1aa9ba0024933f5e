// Format pictures: each box holds its item's picture or none, never an earlier one.
#include "output/output_fixture.h"
#include "support/metafiles.h"

#include <QImage>

#include "formats/LSubPrt.h"
#include "output/FormatPicture.h"
#include "output/LabelOutput.h"

using namespace soltena;

TEST_F(OutputTest, EachPictureBoxHoldsItsItemsPictureOrNoneAfterALoad)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path("a.png")));
    ASSERT_TRUE(image.scaled(8, 6).save(path("b.png")));
    writeText("note.txt", {"not a picture"});
    auto setPath = [](const QString &key, const QString &p) { colLabelPrtPicture.Item(key)->PicturePath = p; };
    setPath("290", ".\\a.png");
    setPath("291", ".\\missing.png");
    setPath("292", ".\\note.txt");
    setPath("293", path("b.png"));
    setPath("190", ".\\a.png");

    FormatPictureLoad_Sub("2");
    EXPECT_FALSE(picLB_Picture[0].isEmpty());
    EXPECT_TRUE(picLB_Picture[1].isEmpty());
    EXPECT_TRUE(picLB_Picture[2].isEmpty());
    EXPECT_EQ(picLB_Picture[3].pixelSize().width(), 8);
    EXPECT_TRUE(picNP_Picture[0].isEmpty()); // the name plates are loaded on their own

    // A changed path replaces the picture; an emptied one leaves the box empty.
    setPath("290", ".\\b.png");
    setPath("293", "");
    for (const QString &kind : {QStringLiteral(""), QStringLiteral("0")}) {
        FormatPictureLoad_Sub(kind);
        EXPECT_EQ(picLB_Picture[0].pixelSize().width(), 8);
        EXPECT_TRUE(picLB_Picture[3].isEmpty());
    }
    FormatPictureLoad_Sub("1");
    EXPECT_EQ(picNP_Picture[0].pixelSize().width(), 4);

    // An item missing from the format empties its box as well.
    colLabelPrtPicture.Remove("190");
    FormatPictureLoad_Sub("1");
    EXPECT_TRUE(picNP_Picture[0].isEmpty());
    EXPECT_EQ(boxes.shownCount(), 0);
}

TEST_F(OutputTest, MetafilePicturesLoadIntoTheirBoxesAndAreDrawnWholeOrClipped)
{
    writeBytes("logo.wmf", testing_support::placeableWmf());
    writeBytes("logo.emf", testing_support::enhancedMetafile());
    writeBytes("broken.emf", testing_support::enhancedMetafile().left(100));
    colLabelPrtPicture.Item("290")->PicturePath = ".\\logo.wmf";
    colLabelPrtPicture.Item("291")->PicturePath = ".\\logo.emf";
    colLabelPrtPicture.Item("292")->PicturePath = ".\\broken.emf";
    FormatPictureLoad_Sub("2");
    EXPECT_EQ(picLB_Picture[0].Width(), 2880);
    EXPECT_EQ(picLB_Picture[0].Height(), 1440);
    EXPECT_EQ(picLB_Picture[1].Width(), 2880);
    EXPECT_TRUE(picLB_Picture[2].isEmpty()); // a metafile that cannot be converted leaves its box empty

    // Drawn on the current view at full scale: the picture's own pixels where the engine put it.
    view->setSizeTwips(9000, 6000);
    useOrder("2", {90});
    auto item = colLabelPrtPicture.Item("290");
    item->OutputF = 1;
    item->X1 = 300;
    item->Y1 = 150;
    item->Width1 = 2880;
    item->Height1 = 1440;
    item->ClipF = 0;
    auto paintedAt = [&] {
        const QStringList painted = linesStarting(viewLog, "PaintPicture ");
        EXPECT_EQ(painted.size(), 1);
        const QStringList corner = painted.value(0).section(' ', 1, 1).split(',');
        return QPoint(int(corner.value(0).toDouble() / 15), int(corner.value(1).toDouble() / 15));
    };
    auto at = [&](QPoint corner, int x, int y) { return view->canvas().image().pixel(corner.x() + x, corner.y() + y) & 0xFFFFFF; };
    LabelOutput_Sub(40, 100, 1);
    QPoint corner = paintedAt();
    EXPECT_EQ(at(corner, 45, 25), 0xFF0000u);
    EXPECT_EQ(at(corner, 140, 25), 0x0000FFu);
    EXPECT_EQ(at(corner, 50, 85), 0x00FF00u);

    // Clipped to the ellipse's quarter, stretched over the same place: no red anywhere.
    item->ClipF = 1;
    item->Clip_X2 = 1440;
    item->Clip_Y2 = 0;
    item->Clip_Width2 = 1440;
    item->Clip_Height2 = 720;
    viewLog.clear();
    LabelOutput_Sub(40, 100, 1);
    corner = paintedAt();
    EXPECT_EQ(at(corner, 96, 48), 0x0000FFu);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 192; ++x)
            ASSERT_NE(at(corner, x, y), 0xFF0000u) << x << "," << y;
    EXPECT_EQ(boxes.shownCount(), 0);
}
