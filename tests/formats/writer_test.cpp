#include "formats_fixture.h"
#include "support/each_turn.h"
#include "support/file_size_limit.h"
#include "support/unwritable.h"

#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "formats/LabelPrtini.h"
#include "formats/LabelPrtTexts.h"
#include "platform/files/paths.h"

#include <QDir>
#include <QFileInfo>

using namespace soltena;

namespace {

const QString kNormal = QStringLiteral("ソルテナ　メッセージ");
const QString kError = QStringLiteral("ソルテナ　エラーメッセージ");

// Every field of every loaded item in its text form (an empty text where the form writes a blank).
template <class T>
void describe(const platform::Collection<T> &items, QStringList &out)
{
    for (const auto &[key, item] : items) {
        for (const auto &f : T::fields()) {
            QString value = item->get(QString::fromUtf8(f.name)).toString();
            if (std::holds_alternative<QString T::*>(f.member))
                value = LabelPrtText_Written(f.form, value);
            out << key + u'.' + QString::fromUtf8(f.name) + u'=' + value;
        }
    }
}

QStringList loadedItems()
{
    QStringList out;
    describe(colLabelPrtPaper, out);
    describe(colLabelPrtString, out);
    describe(colLabelPrtLine, out);
    describe(colLabelPrtCircle, out);
    describe(colLabelPrtPicture, out);
    return out;
}

class WriterTest : public CommonFileTest {
protected:

    static QString bak(int n, const char *version = "2.1.5")
    {
        return QStringLiteral("SoltenaPrt.inp.bak.") + QString::fromUtf8(version) + u'.' + platform::Digits3(n);
    }
    // The folder's files but the saves' folder lock, which stays.
    QStringList files() const
    {
        QStringList all = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
        all.removeAll(QLatin1String(platform::folderLockName));
        return all;
    }
    static void addRenew() { LclsLabelPrtiniRenew_Add(QStringLiteral("10003"), QStringLiteral("4800"), QStringLiteral("5040")); }
};

} // namespace

TEST_F(WriterTest, WritesTheVersionRecordThenEveryItemByKindAndCode)
{
    const QStringList old = {QStringLiteral("; 以前のファイル"), QStringLiteral("0^-1^2.1.4^")};
    writeText("SoltenaPrt.inp", old);
    addRenew();

    ASSERT_TRUE(LabelPrtini_Write());

    const QStringList lines = readText("SoltenaPrt.inp");
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], QStringLiteral("0^-1^2.1.5^"));
    EXPECT_EQ(lines[1], QStringLiteral("1^00^0^0^5040^2400^0^0^0^0^0^1^1^^^"));
    QStringList keys;
    for (const QString &l : lines.mid(1)) {
        EXPECT_EQ(l.count(u'^'), 15) << l.toStdString();
        keys << l.left(1) + l.mid(2, 2);
    }
    QStringList expected;
    for (int kind : {1, 2}) {
        const std::vector<int> codes = kind == 1
            ? LabelPrtCodeRuns({{0, 7}, {21, 24}, {40, 41}, {50, 50}, {60, 67}, {70, 73}, {90, 93}})
            : LabelPrtCodeRuns({{0, 7}, {21, 24}, {30, 38}, {40, 41}, {50, 50}, {60, 67}, {70, 73}, {90, 93}});
        for (int code : codes)
            expected << QString::number(kind) + platform::Digits2(code);
    }
    EXPECT_EQ(keys, expected);

    // The previous file, comments and all, is the first backup; the saved changes are gone.
    EXPECT_EQ(readText(bak(1)), old);
    EXPECT_EQ(files(), (QStringList{"SoltenaPrt.inp", bak(1)}));
    EXPECT_EQ(colLabelPrtRenew.Count(), 0);
}

TEST_F(WriterTest, AWrittenFormatReadsBackToTheSameItems)
{
    auto set = [](const char *key, const char *field, const QVariant &v) {
        LabelPrtItem_Find(QString::fromUtf8(key))->set(QString::fromUtf8(field), v);
    };
    set("101", "String1", QStringLiteral(" No."));
    set("101", "FontBold", true);
    set("101", "Left", 56.7f);
    set("230", "String2", QStringLiteral("様"));
    set("200", "Width", 4800.5f);
    set("160", "ForeColor", QStringLiteral("&H000000FF"));
    set("272", "Radius", 360.0f);
    set("290", "PicturePath", QStringLiteral(".\\pic\\ロゴ.bmp "));
    set("290", "OutputF", 0);
    set("101", "PrintOrder", QStringLiteral("2"));
    set("160", "PrintOrder", QStringLiteral("1"));
    set("272", "PrintOrder", QStringLiteral("1"));
    const QStringList saved = loadedItems();

    ASSERT_TRUE(LabelPrtini_Write());
    LSubPrt_Init();
    LSubPrt_Default_Set();
    ASSERT_TRUE(LabelPrtini_Read(1));

    EXPECT_EQ(loadedItems(), saved);
    EXPECT_EQ(value("101", "String1").toString(), QStringLiteral(" No."));
    EXPECT_EQ(value("290", "PicturePath").toString(), QStringLiteral(".\\pic\\ロゴ.bmp "));
    EXPECT_FLOAT_EQ(value("101", "Left").toFloat(), 56.7f);
    EXPECT_EQ(LabelPrtVersionDiffer, 0);
    EXPECT_EQ(PrintOrderMax[1], 2);
}

TEST_F(WriterTest, AnEmptyFixedTextIsReadBackAsTheBlankTheFileHoldsAndEverySaveKeepsIt)
{
    // A right-aligned item without a suffix: the file cannot hold an empty text, so it holds one
    // blank, and that blank is read back and printed as the files written before always printed it.
    auto name = colLabelPrtString.Item(QStringLiteral("103"));
    name->Pack = 1;
    name->String1.clear();
    name->String2.clear();
    name->PrintOrder = QStringLiteral("1");
    colLabelPrtString.Item(QStringLiteral("104"))->PrintOrder.clear();
    ASSERT_TRUE(LabelPrtini_Write());
    const QByteArray first = readBytes("SoltenaPrt.inp");
    EXPECT_TRUE(readText("SoltenaPrt.inp").contains(QStringLiteral("1^03^1^ＭＳ　Ｐゴシック^False^False^9^False^False^0^0^0^1^ ^ ^1")));
    for (int round = 0; round < 2; ++round) {
        LSubPrt_Init();
        LSubPrt_Default_Set();
        ASSERT_TRUE(LabelPrtini_Read(1));
        EXPECT_EQ(value("103", "String1").toString(), " ");
        EXPECT_EQ(value("103", "String2").toString(), " ");
        // A print order's blank is no order.
        EXPECT_EQ(value("104", "PrintOrder").toString(), "");
        ASSERT_TRUE(LabelPrtini_Write());
        EXPECT_EQ(readBytes("SoltenaPrt.inp"), first);
    }
}

TEST_F(WriterTest, BackupsCarryTheParameterFilesVersionAndRotate)
{
    // The version record is the program's, the backup names the parameter file's.
    fixParameterVersion = QStringLiteral("2.1.4");
    writeText("SoltenaPrt.inp", {QStringLiteral("previous")});
    for (int n = 1; n <= 10; ++n)
        writeText(bak(n, "2.1.4"), {QString::number(n)});
    ASSERT_TRUE(LabelPrtini_Write());
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(readText(bak(n, "2.1.4")), QStringList{QString::number(n + 1)}) << n;
    EXPECT_EQ(readText(bak(10, "2.1.4")), QStringList{"previous"});
    EXPECT_EQ(readText("SoltenaPrt.inp").value(0), QStringLiteral("0^-1^2.1.5^"));
    EXPECT_EQ(files().size(), 11);

    // A file in use that is gone is simply written anew, with no backup.
    for (const QString &f : files())
        QFile::remove(path(f));
    ASSERT_TRUE(LabelPrtini_Write());
    EXPECT_EQ(files(), QStringList{"SoltenaPrt.inp"});
}

TEST_F(WriterTest, AFailedSaveLeavesTheFileAndTheChangeRecords)
{
    const QStringList old = {QStringLiteral("0^-1^2.1.5^"), QStringLiteral("1^00^0^0^4000^2400^0^0^0^0^0^1^1^^^")};
    writeText("SoltenaPrt.inp", old);
    addRenew();
    {
        // No temporary file can be made beside the file.
        testing_support::UnwritableFolder guard(dir_.path());
        if (guard.active()) {
            boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 104  ﾃｰﾌﾞﾙNo= 0  ｴﾗｰｺｰﾄﾞ= 70)"), platform::vbCancel, kError);
            EXPECT_FALSE(LabelPrtini_Write());
        }
    }
    boxes.verifyAllShown();
    EXPECT_EQ(files(), QStringList{"SoltenaPrt.inp"});

    // Every backup number taken, and the rotation cannot move 002 to 001.
    for (int n = 1; n <= 10; ++n)
        writeText(bak(n), {QString::number(n)});
    bool taken = false;
    testing_support::EachTurn blocker([&] {
        if (!taken && !QFileInfo::exists(path(bak(1))))
            taken = QDir(dir_.path()).mkdir(bak(1));
    });
    boxes.expectContaining(QStringLiteral("(ﾌｧｲﾙNo= 203  ﾃｰﾌﾞﾙNo= 0  ｴﾗｰｺｰﾄﾞ= 58)"), platform::vbCancel, kError);
    boxes.expect(QStringLiteral("（警告）旧共通フォーマットファイルのシフト（リネーム）に失敗しました。処理を中断します。"),
                 platform::vbOK, kNormal);
    EXPECT_FALSE(LabelPrtini_Write());
    EXPECT_TRUE(taken);

    EXPECT_EQ(readText("SoltenaPrt.inp"), old);
    EXPECT_EQ(colLabelPrtRenew.Count(), 1);
    EXPECT_EQ(files().size(), 10); // the file and 002 to 010; no temporary file
}

// A save whose data did not reach the disk (a full disk, a quota) keeps failing: Retry tries the
// close again, Cancel fails the save; the file and the change records stay.
TEST_F(WriterTest, ACloseWhoseDataDidNotReachTheDiskFailsTheSave)
{
    const QStringList old = {QStringLiteral("0^-1^2.1.5^"), QStringLiteral("1^00^0^0^4000^2400^0^0^0^0^0^1^1^^^")};
    writeText("SoltenaPrt.inp", old);
    addRenew();
    const QString closeFailed = QStringLiteral("(ﾌｧｲﾙNo= 104  ﾃｰﾌﾞﾙNo= 0  ｴﾗｰｺｰﾄﾞ= 61)");
    {
        testing_support::FileSizeLimit limit(1024);
        boxes.expectContaining(closeFailed, platform::vbRetry, kError);
        boxes.expectContaining(closeFailed, platform::vbCancel, kError);
        EXPECT_FALSE(LabelPrtini_Write());
    }
    boxes.verifyAllShown();
    EXPECT_EQ(readText("SoltenaPrt.inp"), old);
    EXPECT_EQ(colLabelPrtRenew.Count(), 1);
    EXPECT_EQ(files(), QStringList{"SoltenaPrt.inp"});

    // The same save with room on the disk writes the whole format.
    ASSERT_TRUE(LabelPrtini_Write());
    EXPECT_GT(readText("SoltenaPrt.inp").size(), 70);
    EXPECT_EQ(colLabelPrtRenew.Count(), 0);
}
