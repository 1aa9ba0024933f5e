// The picture tab: the pictures loaded for the designed kind, the thumbnail, the display of a
// picture item, the keep-ratio rule of the size and percentage boxes, the clipping boxes and the
// check of a new picture path.
#include "itemtabs_fixture.h"
#include "support/metafiles.h"
#include "support/pictures.h"

#include "designer/LPSet_LN_ItemRules.h"
#include "platform/print/picture.h"

#include <QDir>
#include <QFile>
#include <QImage>

using namespace soltena;

namespace {

class PictureTabTest : public ItemTabTest {
protected:
    // A picture file of `w` x `h` pixels: 15 twips each.
    QString picture(const char *name, int w, int h) const
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(path(QString::fromLatin1(name))));
        return QString::fromLatin1(name);
    }
    // The label picture tab on item 90 with its picture loaded.
    FrmLPSet_LN &openPicture(const QString &file)
    {
        colLabelPrtPicture.Item("290")->PicturePath = file;
        FrmLPSet_LN &w = openTabs("2");
        LNPreViewArea[6] = 3375;
        LNPreViewArea[7] = 4455;
        LNPreViewArea[8] = 7000;
        w.picLPS_LN_Picture_Load();
        return w;
    }
    static std::shared_ptr<LclsLabelPrtini_Picture> item() { return colLabelPrtPictureLN.Item("290"); }
};

TEST_F(PictureTabTest, LoadTakesEachPictureWithItsRatioAndPassesOverWhatCannotLoad)
{
    colLabelPrtPicture.Item("291")->PicturePath = "missing.png";
    writeText("notapicture.png", {"text"});
    colLabelPrtPicture.Item("292")->PicturePath = "notapicture.png";
    FrmLPSet_LN &w = openPicture(picture("wide.png", 120, 60));
    EXPECT_EQ(LN_PictureRatio[0], 2.0f);
    EXPECT_EQ(platform::Width(w.picLPS_LN_Picture(0)), 1800);
    EXPECT_EQ(platform::Height(w.picLPS_LN_Picture(0)), 900);
    for (int n : {1, 2, 3}) {
        EXPECT_EQ(LN_PictureRatio[n], 1.0f) << n;
        EXPECT_TRUE(w.picLPS_LN_Picture(n).Picture.isEmpty()) << n;
    }
}

TEST_F(PictureTabTest, ThumbnailZoomsThePictureIntoItsArea)
{
    FrmLPSet_LN &w = openPicture(picture("p.png", 200, 100)); // 3000 x 1500 twips
    QStringList log;
    w.picLPS_LN_Picture_PreView.canvas().setLog(&log);
    w.picLPS_LN_Picture_PreView_Display();
    EXPECT_EQ(w.lblLPS_LN_Picture_PreView_Ratio.text(), "表示倍率 112%"); // 112.5 to the even neighbour
    EXPECT_EQ(platform::Width(w.picLPS_LN_Picture_PreView), 3420);
    EXPECT_EQ(platform::Height(w.picLPS_LN_Picture_PreView), 1740);
    EXPECT_TRUE(log.contains("PaintPicture 0,0 3360,1680")) << log.join('\n').toStdString();
    EXPECT_FALSE(w.picLPS_LN_Picture_PreView.isHidden());

    // A small picture is enlarged; a named file that is not loaded shows the warning instead.
    w.picLPS_LN_Picture(0).Picture = platform::LoadPicture(picture("s.png", 10, 10));
    w.picLPS_LN_Picture(0).setSizeTwips(150, 150);
    w.picLPS_LN_Picture_PreView_Display();
    EXPECT_EQ(w.lblLPS_LN_Picture_PreView_Ratio.text(), "表示倍率 2250%");
    w.picLPS_LN_Picture(0).Picture = {};
    w.picLPS_LN_Picture_PreView_Display();
    EXPECT_TRUE(w.picLPS_LN_Picture_PreView.isHidden());
    EXPECT_TRUE(w.lblLPS_LN_Picture_PreView_Ratio.isHidden());
    EXPECT_FALSE(w.txtLPS_LN_Picture_PreView_Error.isHidden());
    item()->PicturePath.clear();
    w.picLPS_LN_Picture_PreView_Display();
    EXPECT_TRUE(w.txtLPS_LN_Picture_PreView_Error.isHidden());
}

// The notice over the thumbnail names the cause: a file that is there but cannot be used as a
// picture is not said to be missing, and a picture too large to decode here is not said to be broken.
TEST_F(PictureTabTest, TheThumbnailNoticeSaysWhetherThePictureIsMissingOrUnreadable)
{
    writeText("notapicture.png", {"text"});
    QDir().mkpath(path("folder.png"));
    writeBytes("cut.emf", testing_support::enhancedMetafile().left(60));
    // A bitmap its decoder can only read whole, beyond what one picture may take.
    QByteArray bitmap = QByteArray::fromHex("424d") + QByteArray(52, '\0');
    for (const auto &[at, v] : {std::pair{2, 54u}, {10, 54u}, {14, 40u}, {18, 16000u}, {22, 16000u}})
        for (int i = 0; i < 4; ++i)
            bitmap[at + i] = char((v >> (8 * i)) & 0xFF);
    bitmap[26] = 1;
    bitmap[28] = 24;
    writeBytes("big.bmp", bitmap);
    const struct {
        const char *file;
        bool unreadable;
        bool tooLarge = false;
    } cases[] = {{"missing.png", false}, {"notapicture.png", true}, {"folder.png", true}, {"cut.emf", true}, {"big.bmp", false, true}};
    FrmLPSet_LN &w = openPicture(QString::fromLatin1(cases[0].file));
    for (const auto &c : cases) {
        colLabelPrtPicture.Item("290")->PicturePath = QString::fromLatin1(c.file);
        item()->PicturePath = QString::fromLatin1(c.file);
        w.picLPS_LN_Picture_Load();
        w.picLPS_LN_Picture_PreView_Display();
        EXPECT_FALSE(w.txtLPS_LN_Picture_PreView_Error.isHidden()) << c.file;
        EXPECT_EQ(w.txtLPS_LN_Picture_PreView_Error.text(),
                  c.tooLarge     ? QStringLiteral("　　画像が大きすぎて\r\n　　表示できません！")
                  : c.unreadable ? QStringLiteral("　　画像ファイルを\r\n　　画像として　\r\n　　読み込めません！")
                                 : QStringLiteral("　　画像ファイルが\r\n　　指定したパスに　\r\n　　存在しません！"))
            << c.file;
    }
}

TEST_F(PictureTabTest, DisplayShowsTheItemAndItsInitialValues)
{
    FrmLPSet_LN &w = openPicture(picture("p.png", 120, 60));
    item()->OutputF = 1;
    item()->Width1 = 900;
    item()->Height1 = 450;
    workingPaper()->DisplayUnit = 4;
    LclsLabelPrtiniRenew_Add("29004", "0", "1440");
    LclsLabelPrtiniRenew_Add("29006", "900", "1800");
    LclsLabelPrtiniRenew_Add("29008", "0", "1");
    LclsLabelPrtiniRenew_Add("29009", "1", "0");
    w.LPSet_LN_Picture_Display("90");
    EXPECT_TRUE(w.optLPS_LN_Picture_OutPut(1).value());
    EXPECT_EQ(w.txtLPS_LN_Picture_Path.text(), "p.png");
    EXPECT_EQ(w.lblLPS_LN_Picture_X_Default(0).text(), "1440"); // twips whatever the unit
    EXPECT_EQ(w.txtLPS_LN_Picture_X(1).text(), "15.87302");
    EXPECT_EQ(w.txtLPS_LN_Picture_X_Ratio.text(), "50.00");
    EXPECT_EQ(w.lblLPS_LN_Picture_X_Ratio_Default.text(), "100.00");
    EXPECT_EQ(w.lblLPS_LN_Picture_Y_Ratio_Default.text(), "");
    EXPECT_EQ(w.lblLPS_LN_Picture_XY_DifferentRatio_Default.text(), "縦/横の比率を保持しない");
    EXPECT_EQ(w.lblLPS_LN_PictureClip.text(), "クリッピング領域を使わない");
    EXPECT_FALSE(w.txtLPS_LN_PictureClip_X(0).isEnabled());
    EXPECT_EQ(w.lblLPS_LN_Picture_PreView_Ratio.text(), "表示倍率 188%");

    w.LPSet_LN_Picture_Display("");
    EXPECT_TRUE(w.optLPS_LN_Picture_OutPut(0).value());
    EXPECT_EQ(w.txtLPS_LN_Picture_X(0).text(), "");
    EXPECT_EQ(w.lblLPS_LN_Picture_X_Default(0).text(), "");
    EXPECT_FALSE(w.cmdLPS_LN_Picture_PathDialog.isEnabled());
    EXPECT_EQ(item()->OutputF, 1); // displays write nothing
    // A check-all on the cleared tab names every empty box in turn.
    for (const char *m : {"「画像の幅の％」を入力して下さい", "画像タブの「開始点（Ｘ座標）」を入力して下さい",
                          "画像タブの「幅」を入力して下さい", "「画像の高さの％」を入力して下さい",
                          "画像タブの「開始点（Ｙ座標）」を入力して下さい", "画像タブの「高さ」を入力して下さい",
                          "画像タブの「クリッピング領域の開始点（Ｘ座標）」を入力して下さい",
                          "画像タブの「クリッピング領域の幅」を入力して下さい",
                          "画像タブの「クリッピング領域の開始点（Ｙ座標）」を入力して下さい",
                          "画像タブの「クリッピング領域の高さ」を入力して下さい"})
        expectNotice(QString::fromUtf8(m));
    EXPECT_FALSE(w.LPSet_LN_Picture_Check(0));
}

TEST_F(PictureTabTest, SizesKeepThePicturesProportionsWhileAsked)
{
    FrmLPSet_LN &w = openPicture(picture("p.png", 120, 60)); // 1800 x 900 twips, ratio 2
    w.LPSet_LN_Picture_Display("90");
    struct Case {
        const char *box; // "w" width, "h" height
        const char *text;
        float heightBefore;
        float width, height;
        const char *widthPercent, *heightPercent;
    } cases[] = {
        {"w", "1441", 720, 1441, 720, "80.06", "80.00"}, // 720.5 to the even neighbour
        {"w", "1443", 720, 1443, 722, "80.17", "80.22"},
        {"w", "2000", -720, 2000, -1000, "111.11", "-111.11"}, // the height keeps its sign
        {"h", "450", 720, 900, 450, "50.00", "50.00"},
    };
    for (const auto &c : cases) {
        item()->Height1 = c.heightBefore;
        QString text = QString::fromUtf8(c.text);
        if (c.box[0] == 'w')
            EXPECT_TRUE(w.txtLPS_LN_Picture_X_Check(text, 1, 1)) << c.text;
        else
            EXPECT_TRUE(w.txtLPS_LN_Picture_Y_Check(text, 1, 1)) << c.text;
        EXPECT_EQ(item()->Width1, c.width) << c.text;
        EXPECT_EQ(item()->Height1, c.height) << c.text;
        EXPECT_EQ(w.txtLPS_LN_Picture_X_Ratio.text(), QString::fromUtf8(c.widthPercent)) << c.text;
        EXPECT_EQ(w.txtLPS_LN_Picture_Y_Ratio.text(), QString::fromUtf8(c.heightPercent)) << c.text;
        EXPECT_EQ(w.txtLPS_LN_Picture_Y(1).text(), QString::number(c.height)) << c.text;
    }

    // Independent sizes: only the width and its percentage change; a start moves no size.
    item()->XYRatio = 1;
    QString text = "3600";
    EXPECT_TRUE(w.txtLPS_LN_Picture_X_Check(text, 1, 0));
    EXPECT_EQ(item()->Height1, 450);
    EXPECT_EQ(w.txtLPS_LN_Picture_X_Ratio.text(), "200.00");
    EXPECT_EQ(w.txtLPS_LN_Picture_Y_Ratio.text(), "50.00");
    text = "-30";
    EXPECT_TRUE(w.txtLPS_LN_Picture_Y_Check(text, 0, 0));
    EXPECT_EQ(item()->Y1, -30);
    EXPECT_EQ(item()->Width1, 3600);
    expectNotice("画像タブの「高さ」は、数値を入力して下さい");
    text = "x";
    EXPECT_FALSE(w.txtLPS_LN_Picture_Y_Check(text, 1, 0));

    // Shown unchanged, a size carries nothing along: OK on an untouched item changes nothing.
    item()->XYRatio = 0;
    item()->Width1 = 1440;
    item()->Height1 = 720;
    w.LPSet_LN_Picture_Display("90");
    EXPECT_TRUE(w.LPSet_LN_Picture_Check(0));
    EXPECT_EQ(item()->Width1, 1440);
    EXPECT_EQ(item()->Height1, 720);
}

TEST_F(PictureTabTest, PercentagesSetTheSizes)
{
    FrmLPSet_LN &w = openPicture(picture("p.png", 120, 60)); // 1800 x 900 twips
    item()->Height1 = 500;
    QString text = "150";
    EXPECT_TRUE(w.txtLPS_LN_Picture_X_Ratio_Check(text, 0));
    EXPECT_EQ(text, "150.00");
    EXPECT_EQ(item()->Width1, 2700);
    EXPECT_EQ(item()->Height1, 1350);
    EXPECT_EQ(w.txtLPS_LN_Picture_X(1).text(), "2700");
    EXPECT_EQ(w.txtLPS_LN_Picture_Y(1).text(), "1350");
    EXPECT_EQ(w.txtLPS_LN_Picture_Y_Ratio.text(), "150.00");
    text = "-50";
    EXPECT_TRUE(w.txtLPS_LN_Picture_X_Ratio_Check(text, 0));
    EXPECT_EQ(item()->Width1, -900);
    EXPECT_EQ(item()->Height1, 450);
    expectNotice("「画像の高さの％」は、数値を入力して下さい");
    text = "abc";
    EXPECT_FALSE(w.txtLPS_LN_Picture_Y_Ratio_Check(text, 0));
    expectNotice("「画像の幅の％」を入力して下さい");
    text = "";
    EXPECT_FALSE(w.txtLPS_LN_Picture_X_Ratio_Check(text, 0));

    // The two-decimal percentage the display shows does not cut the size short.
    item()->Width1 = 1000;
    w.LPSet_LN_Picture_Display("90");
    EXPECT_EQ(w.txtLPS_LN_Picture_X_Ratio.text(), "55.56");
    text = w.txtLPS_LN_Picture_X_Ratio.text();
    EXPECT_TRUE(w.txtLPS_LN_Picture_X_Ratio_Check(text, 0));
    EXPECT_EQ(item()->Width1, 1000);
}

TEST_F(PictureTabTest, ClippingBoxes)
{
    FrmLPSet_LN &w = openPicture(picture("p.png", 120, 60));
    workingPaper()->DisplayUnit = 4;
    QString text = "12.5";
    EXPECT_TRUE(w.txtLPS_LN_PictureClip_Y_Check(text, 1, 0));
    EXPECT_EQ(item()->Clip_Height2, 709); // 708.75 made whole
    EXPECT_EQ(w.txtLPS_LN_PictureClip_Y(1).text(), "12.50441");
    // Confirmed by the user, a clipping box clears the undo record; a size box leaves it.
    w.cmdLPS_LN_Undo.setEnabled(true);
    text = "100";
    EXPECT_TRUE(w.txtLPS_LN_Picture_X_Check(text, 0, 1));
    EXPECT_TRUE(w.cmdLPS_LN_Undo.isEnabled());
    EXPECT_TRUE(w.txtLPS_LN_PictureClip_X_Check(text, 0, 1));
    EXPECT_FALSE(w.cmdLPS_LN_Undo.isEnabled());
    expectNotice("画像タブの「クリッピング領域の開始点（Ｘ座標）」は、数値を入力して下さい");
    text = "a1";
    EXPECT_FALSE(w.txtLPS_LN_PictureClip_X_Check(text, 0, 0));
    w.chkLPS_LN_PictureClip_Use.setValue(1);
    w.chkLPS_LN_PictureClip_Use_Set();
    EXPECT_TRUE(w.txtLPS_LN_PictureClip_X(1).isEnabled());
}

TEST_F(PictureTabTest, APathFitsItsPictureOntoTheLabel)
{
    FrmLPSet_LN &w = openPicture(QString());
    item()->X1 = item()->Y1 = 240; // a label of 5040 x 2400 twips
    item()->ClipF = 1;
    item()->Clip_X2 = 30;
    w.LPSet_LN_Picture_Display("90");
    EXPECT_EQ(w.chkLPS_LN_PictureClip_Use.value(), 1);
    w.cmdLPS_LN_Undo.setEnabled(true);
    QString path = "  big.png ";
    picture("big.png", 400, 200); // 6000 x 3000 twips
    EXPECT_TRUE(w.txtLPS_LN_Picture_Path_Check(path, 1));
    EXPECT_EQ(path, "big.png");
    EXPECT_EQ(item()->PicturePath, "big.png");
    EXPECT_EQ(LN_PictureRatio[0], 2.0f);
    EXPECT_EQ(item()->Width1, 3456);
    EXPECT_EQ(item()->Height1, 1728);
    EXPECT_EQ(item()->Clip_X2, 0);
    EXPECT_EQ(item()->Clip_Y2, 0);
    EXPECT_EQ(item()->Clip_Width2, 6000);
    EXPECT_EQ(item()->Clip_Height2, 3000);
    EXPECT_EQ(w.chkLPS_LN_PictureClip_Use.value(), 0);
    EXPECT_EQ(item()->ClipF, 0);
    EXPECT_FALSE(w.txtLPS_LN_PictureClip_X(0).isEnabled());
    EXPECT_FALSE(w.cmdLPS_LN_Undo.isEnabled());
    EXPECT_EQ(w.lblLPS_LN_Picture_PreView_Ratio.text(), "表示倍率 56%");

    // Never enlarged.
    path = picture("small.png", 67, 33); // 1005 x 495 twips
    EXPECT_TRUE(w.txtLPS_LN_Picture_Path_Check(path, 1));
    EXPECT_EQ(item()->Width1, 1005);
    EXPECT_EQ(item()->Height1, 495);

    // A missing file: nothing is stored, the path, the picture held and the sizes stay.
    path = "gone.png";
    boxes.expect("\r\n画像パスのファイルが存在しません。\r\n    ファイル名＝ " + this->path(path) + "\r\n\r\n画像パスを正しく設定してください｡",
                 platform::vbOK, MsgTitleNormal, platform::vbOKOnly);
    EXPECT_FALSE(w.txtLPS_LN_Picture_Path_Check(path, 1));
    EXPECT_EQ(item()->PicturePath, "small.png");
    EXPECT_EQ(w.txtLPS_LN_Picture_Path.text(), "small.png");
    EXPECT_EQ(platform::Width(w.picLPS_LN_Picture(0)), 1005);
    EXPECT_EQ(item()->Width1, 1005);

    // "^" and control characters are refused before anything is stored.
    expectNotice("画像パスの中に半角の「^」を含めないで下さい");
    path = "a^b.png";
    EXPECT_FALSE(w.txtLPS_LN_Picture_Path_Check(path, 1));
    EXPECT_EQ(w.txtLPS_LN_Picture_Path.text(), "small.png");
    picture("a\nb.png", 10, 10);
    expectNotice("画像パスの中に改行やタブなどの制御文字を含めないで下さい");
    path = "a\nb.png";
    EXPECT_FALSE(w.txtLPS_LN_Picture_Path_Check(path, 1));
    EXPECT_EQ(item()->PicturePath, "small.png");
    EXPECT_EQ(w.txtLPS_LN_Picture_Path.text(), "small.png");
    // So are characters the format file has no form for: the path would name another file after a
    // restart.
    expectNotice("画像パスの中に、保存できない文字「é」(U+00E9)を含めないで下さい");
    path = "café—logo.png";
    EXPECT_FALSE(w.txtLPS_LN_Picture_Path_Check(path, 1));
    EXPECT_EQ(item()->PicturePath, "small.png");
    // The input method's dash is stored as the file holds it (―), and the path so stored still names
    // the file the dash named.
    ASSERT_TRUE(QFile::copy(this->path("small.png"), this->path(QStringLiteral("logo—1.png"))));
    path = QStringLiteral("logo—1.png");
    EXPECT_TRUE(w.txtLPS_LN_Picture_Path_Check(path, 1));
    EXPECT_EQ(item()->PicturePath, QStringLiteral("logo―1.png"));
    EXPECT_EQ(w.txtLPS_LN_Picture_Path.text(), QStringLiteral("logo―1.png"));
    EXPECT_EQ(item()->Width1, 1005);
    path = QStringLiteral("small.png");
    EXPECT_TRUE(w.txtLPS_LN_Picture_Path_Check(path, 1));

    // A start at or beyond the label's right or bottom edge leaves no room; a picture that, fitted
    // from a start inside the label, would shrink below a pixel (a start near the edge, or a long
    // thin picture) cannot be placed either. Each is told by its own cause, and nothing is stored
    // (no picture of no size).
    picture("wide.png", 120, 60); // 1800 x 900 twips
    picture("thin.png", 1000, 1);
    const QString beyond = "画像の開始点（Ｘ座標・Ｙ座標）がラベルの右端または下端以降にあるため、画像を配置できません。\r\n"
                           "開始点をラベルの内側に設定してから、画像パスを指定して下さい。";
    const QString underAPixel = "画像を開始点（Ｘ座標・Ｙ座標）からラベルの右端・下端までに収めると、画像の幅または高さが"
                                "１ピクセル未満になるため、画像を配置できません。\r\n"
                                "開始点をラベルの左上寄りに設定するか、縦横の比率がラベルに収まる画像を指定して下さい。";
    const struct {
        float x, y;
        const char *file;
        const QString &told;
    } edges[] = {{6000, 240, "big.png", beyond},        {5040, 240, "big.png", beyond},
                 {240, 2400, "big.png", beyond},        {5039, 240, "wide.png", underAPixel},
                 {240, 2399, "big.png", underAPixel},   {240, 240, "thin.png", underAPixel}};
    for (const auto &[x, y, file, told] : edges) {
        SCOPED_TRACE(file);
        item()->X1 = x;
        item()->Y1 = y;
        path = QString::fromLatin1(file);
        expectNotice(told);
        EXPECT_FALSE(w.txtLPS_LN_Picture_Path_Check(path, 1));
        boxes.verifyAllShown();
        EXPECT_EQ(item()->PicturePath, "small.png");
        EXPECT_EQ(item()->Width1, 1005);
        EXPECT_EQ(item()->Height1, 495);
    }
    item()->X1 = item()->Y1 = 240;

    // Deleting the path empties the holder: an inch square, ratio 1.
    path = "";
    EXPECT_TRUE(w.txtLPS_LN_Picture_Path_Check(path, 1));
    EXPECT_EQ(LN_PictureRatio[0], 1.0f);
    EXPECT_EQ(item()->Width1, 1440);
    EXPECT_EQ(item()->Height1, 1440);
    EXPECT_TRUE(w.picLPS_LN_Picture_PreView.isHidden());
    EXPECT_TRUE(w.txtLPS_LN_Picture_PreView_Error.isHidden());
}

TEST_F(PictureTabTest, AMetafileChosenInTheFileDialogIsLoadedAndFittedByItsOwnSize)
{
    FrmLPSet_LN &w = openPicture(QString());
    item()->X1 = item()->Y1 = 240; // a label of 5040 x 2400 twips
    w.LPSet_LN_Picture_Display("90");
    writeBytes("logo.emf", testing_support::enhancedMetafile()); // 2880 x 1440 twips
    boxes.expectDialog("openfile", "logo.emf", "画像ファイルパスの指定");
    w.cmdLPS_LN_Picture_PathDialog_Click();
    const QString filter = boxes.log().back().value.toMap().value("filter").toString();
    EXPECT_TRUE(filter.contains("*.wmf")) << filter.toStdString();
    EXPECT_TRUE(filter.contains("*.emf")) << filter.toStdString();
    EXPECT_TRUE(item()->PicturePath.endsWith("logo.emf")) << item()->PicturePath.toStdString();
    EXPECT_EQ(LN_PictureRatio[0], 2.0f);
    EXPECT_EQ(platform::Width(w.picLPS_LN_Picture(0)), 2880);
    EXPECT_EQ(item()->Width1, 2880); // fits: never enlarged
    EXPECT_EQ(item()->Height1, 1440);
    EXPECT_EQ(w.lblLPS_LN_Picture_PreView_Ratio.text(), "表示倍率 117%");
    EXPECT_FALSE(w.picLPS_LN_Picture_PreView.isHidden());

    // The keep-ratio rule follows the metafile's own ratio: half the width gives half the height.
    writeBytes("logo.wmf", testing_support::placeableWmf(2880)); // 1440 x 720 twips
    QString path = "logo.wmf";
    EXPECT_TRUE(w.txtLPS_LN_Picture_Path_Check(path, 1));
    EXPECT_EQ(item()->Width1, 1440);
    EXPECT_EQ(item()->Height1, 720);
    EXPECT_EQ(LN_PictureRatio[0], 2.0f);
}

// A metafile's percentages come from its exact size, not from the whole pixels of its holder:
// 915 twips of a picture 1441.44 twips wide are 63.48 %, not the 63.54 % of 96 pixels.
TEST_F(PictureTabTest, AMetafilesPercentagesComeFromItsExactSize)
{
    testing_support::WmfWriter fine(QRect(0, 0, 1001, 500), 1000); // 1441.44 x 720 twips
    fine.brush(0, 0x0000FF).rectangle(QRect(0, 0, 1001, 500));
    writeBytes("fine.wmf", fine.bytes());
    FrmLPSet_LN &w = openPicture("fine.wmf");
    item()->Width1 = 915;
    item()->Height1 = 360;
    item()->XYRatio = 0;
    w.LPSet_LN_Picture_Display("90");
    EXPECT_EQ(w.txtLPS_LN_Picture_X_Ratio.text(), "63.48");
    EXPECT_EQ(w.txtLPS_LN_Picture_Y_Ratio.text(), "50.00");
    EXPECT_FLOAT_EQ(LN_PictureRatio[0], 1441.44f / 720);
    QString text = "50";
    EXPECT_TRUE(w.txtLPS_LN_Picture_X_Ratio_Check(text, 0));
    EXPECT_FLOAT_EQ(item()->Width1, 720.72f);
    EXPECT_FLOAT_EQ(item()->Height1, 360);
}

// A metafile under a pixel (one unit at 65535 units per inch) chosen in the file dialog is no
// picture to fit or zoom: it is reported, and the designer goes on with the item as it was.
TEST_F(PictureTabTest, AMetafileUnderAPixelIsReportedAndNeverStopsTheDesigner)
{
    FrmLPSet_LN &w = openPicture(picture("wide.png", 120, 60));
    w.LPSet_LN_Picture_Display("90");
    const float width = item()->Width1, height = item()->Height1;
    writeBytes("speck.wmf", testing_support::WmfWriter(QRect(0, 0, 1, 1), 65535).bytes());
    boxes.expectDialog("openfile", path("speck.wmf"), "画像ファイルパスの指定");
    boxes.expect("\r\n画像パスのファイルを画像として読み込めません。\r\n    ファイル名＝ " + path("speck.wmf") +
                     "\r\n\r\n画像パスを正しく設定してください｡",
                 platform::vbOK, MsgTitleNormal, platform::vbOKOnly | platform::vbInformation);
    w.cmdLPS_LN_Picture_PathDialog_Click();
    boxes.verifyAllShown();
    EXPECT_EQ(item()->PicturePath, "wide.png");
    EXPECT_EQ(item()->Width1, width);
    EXPECT_EQ(item()->Height1, height);
    EXPECT_EQ(w.lblLPS_LN_Picture_PreView_Ratio.text(), "表示倍率 188%");
}

TEST_F(PictureTabTest, AFileThatIsNoPictureIsReportedAndChangesNothing)
{
    FrmLPSet_LN &w = openPicture(picture("wide.png", 120, 60));
    w.LPSet_LN_Picture_Display("90");
    const float width = item()->Width1, height = item()->Height1;
    // A text file, and a picture format the platform cannot decode (a broken metafile).
    writeText("text.png", {"no picture"});
    writeBytes("broken.wmf", QByteArray("\xd7\xcd\xc6\x9a\0\0broken", 12));
    for (const char *name : {"text.png", "broken.wmf"}) {
        boxes.expect(QStringLiteral("\r\n画像パスのファイルを画像として読み込めません。\r\n    ファイル名＝ %1\r\n\r\n"
                                    "画像パスを正しく設定してください｡")
                         .arg(this->path(QString::fromLatin1(name))),
                     platform::vbOK, MsgTitleNormal, platform::vbOKOnly | platform::vbInformation);
        QString path = QString::fromLatin1(name);
        EXPECT_FALSE(w.txtLPS_LN_Picture_Path_Check(path, 1));
        boxes.verifyAllShown();
        EXPECT_EQ(item()->PicturePath, "wide.png");
        EXPECT_EQ(w.txtLPS_LN_Picture_Path.text(), "wide.png");
        EXPECT_EQ(item()->Width1, width);
        EXPECT_EQ(item()->Height1, height);
        EXPECT_EQ(platform::Width(w.picLPS_LN_Picture(0)), 1800);
        EXPECT_EQ(LN_PictureRatio[0], 2.0f);
    }
}

} // namespace

// A picture's clipping area counts its own twips (15 a pixel): a picture far larger than any label
// (a logo scanned at 600 dpi, a camera's picture) gets its whole clip from (0, 0), which the tab's
// checks and OK's whole-copy check take, up to the largest picture a format describes. A larger
// picture is refused with a box that says so, and nothing is stored.
TEST_F(PictureTabTest, APictureGetsItsWholeClipInItsOwnTwipsUpToTheLargestAFormatDescribes)
{
    FrmLPSet_LN &w = openPicture(QString());
    w.LPSet_LN_Picture_Display("90");
    const int most = int(platform::MaxPictureTwips / platform::ScreenTwipsPerPixel);
    const struct {
        int w, h;
    } taken[] = {{5000, 100}, {100, 5000}, {most, 100}, {200, most}};
    for (const auto &[pw, ph] : taken) {
        SCOPED_TRACE(std::to_string(pw) + " x " + std::to_string(ph));
        item()->X1 = item()->Y1 = 0;
        QString path = picture("large.png", pw, ph);
        EXPECT_TRUE(w.txtLPS_LN_Picture_Path_Check(path, 1));
        boxes.verifyAllShown();
        EXPECT_EQ(item()->Clip_X2, 0);
        EXPECT_EQ(item()->Clip_Y2, 0);
        EXPECT_EQ(item()->Clip_Width2, pw * 15);
        EXPECT_EQ(item()->Clip_Height2, ph * 15);
        EXPECT_EQ(w.txtLPS_LN_PictureClip_X(1).text(), QString::number(pw * 15));
        // OK's checks take it: the tab's check-all and the whole copy's bounds.
        EXPECT_TRUE(w.LPSet_LN_Picture_Check(0));
        boxes.verifyAllShown();
        EXPECT_TRUE(LNOutOfBounds_Find().tabKey.isEmpty());
    }
    // Typed, the largest picture's whole clip is taken and one twip more is refused.
    QString text = QString::number(most * 15);
    EXPECT_TRUE(w.txtLPS_LN_PictureClip_X_Check(text, 1, 0));
    expectNotice(QStringLiteral("画像タブの「クリッピング領域の幅」は、-%1～%1の範囲の数値を入力して下さい").arg(most * 15));
    text = QString::number(most * 15 + 1);
    EXPECT_FALSE(w.txtLPS_LN_PictureClip_X_Check(text, 1, 0));
    boxes.verifyAllShown();
    const QString kept = item()->PicturePath;
    const float keptWidth = item()->Clip_Width2;
    const QString huge = path("huge.png");
    for (const auto &[pw, ph] : {std::pair{most + 1, 100}, std::pair{100, most + 1}}) {
        QString path = picture("huge.png", pw, ph);
        expectNotice(QStringLiteral("画像が大きすぎるため、印刷フォーマットに設定できません。\r\n    ファイル名＝ ") + huge +
                     QStringLiteral("\r\n"
                                    "    画像の大きさ＝ %1 × %2 ピクセル（幅・高さとも %3 ピクセルまで）\r\n"
                                    "画像を縮小してから、画像パスを指定して下さい。")
                         .arg(pw)
                         .arg(ph)
                         .arg(most));
        EXPECT_FALSE(w.txtLPS_LN_Picture_Path_Check(path, 1));
        boxes.verifyAllShown();
        EXPECT_EQ(item()->PicturePath, kept);
        EXPECT_EQ(item()->Clip_Width2, keptWidth);
    }

    // Within the bounds but far more pixels than any label shows: the largest picture in colour, a
    // page scanned at 600 dpi, a one-bit drawing as large; each is taken whole.
    const struct {
        int w, h;
        QByteArray png;
    } large[] = {
        {most, most,
         testing_support::bandedPng(most, most, 2, 8, testing_support::rgbRow(most, Qt::red, Qt::blue),
                                    testing_support::rgbRow(most, Qt::green, Qt::white))},
        {4960, 7016,
         testing_support::bandedPng(4960, 7016, 0, 8, testing_support::greyRow(4960, 0, 255),
                                    testing_support::greyRow(4960, 255, 0))},
        {most, most,
         testing_support::bandedPng(most, most, 0, 1, testing_support::bitRow(most, false, true),
                                    testing_support::bitRow(most, true, false))},
    };
    for (const auto &l : large) {
        SCOPED_TRACE(std::to_string(l.w) + " x " + std::to_string(l.h));
        writeBytes("scan.png", l.png);
        item()->X1 = item()->Y1 = 0;
        QString path = QStringLiteral("scan.png");
        EXPECT_TRUE(w.txtLPS_LN_Picture_Path_Check(path, 1));
        boxes.verifyAllShown();
        EXPECT_EQ(item()->PicturePath, "scan.png");
        EXPECT_EQ(item()->Clip_Width2, l.w * 15);
        EXPECT_EQ(item()->Clip_Height2, l.h * 15);
    }

    // One whose kind the decoder can only read whole, beyond the memory one picture may take: the
    // size box names its size and the limit, never a broken file.
    QByteArray bitmap = QByteArray::fromHex("424d") + QByteArray(52, '\0');
    auto put32 = [&bitmap](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bitmap[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    for (const auto &[at, v] : {std::pair{2, 54u}, {10, 54u}, {14, 40u}, {18, 16000u}, {22, 16000u}})
        put32(at, v);
    bitmap[26] = 1;
    bitmap[28] = 24;
    writeBytes("big.bmp", bitmap);
    expectNotice(QStringLiteral("画像が大きすぎるため、印刷フォーマットに設定できません。\r\n    ファイル名＝ ") + path("big.bmp") +
                 QStringLiteral("\r\n"
                                "    画像の大きさ＝ 16000 × 16000 ピクセル（この形式の画像は展開して %1 MB まで）\r\n"
                                "画像を縮小してから、画像パスを指定して下さい。")
                     .arg(platform::MaxDecodedMegabytes));
    QString path = QStringLiteral("big.bmp");
    EXPECT_FALSE(w.txtLPS_LN_Picture_Path_Check(path, 1));
    boxes.verifyAllShown();
    EXPECT_EQ(item()->PicturePath, "scan.png");
}
