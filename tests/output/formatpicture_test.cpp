// Format pictures: each box holds its item's picture or none, never an earlier one.
#include "output/output_fixture.h"

#include <QImage>

#include "formats/LSubPrt.h"
#include "output/FormatPicture.h"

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
    EXPECT_EQ(picLB_Picture[3].image().width(), 8);
    EXPECT_TRUE(picNP_Picture[0].isEmpty()); // the name plates are loaded on their own

    // A changed path replaces the picture; an emptied one leaves the box empty.
    setPath("290", ".\\b.png");
    setPath("293", "");
    for (const QString &kind : {QStringLiteral(""), QStringLiteral("0")}) {
        FormatPictureLoad_Sub(kind);
        EXPECT_EQ(picLB_Picture[0].image().width(), 8);
        EXPECT_TRUE(picLB_Picture[3].isEmpty());
    }
    FormatPictureLoad_Sub("1");
    EXPECT_EQ(picNP_Picture[0].image().width(), 4);

    // An item missing from the format empties its box as well.
    colLabelPrtPicture.Remove("190");
    FormatPictureLoad_Sub("1");
    EXPECT_TRUE(picNP_Picture[0].isEmpty());
    EXPECT_EQ(boxes.shownCount(), 0);
}
