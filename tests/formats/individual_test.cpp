#include "formats_fixture.h"

#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "datastore/LtblKanja.h"
#include "formats/LabelPrtBounds.h"
#include "formats/LabelPrtini.h"
#include "formats/LtblLabelPrt.h"
#include "platform/db/dao.h"
#include "platform/files/paths.h"

#include <map>

using namespace soltena;
using platform::False;
using platform::True;
using platform::vbCancel;
using platform::vbOK;

namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

const QString kWriteFailed = s("（警告）個別フォーマットテーブルの書き込みに失敗しました。処理を中断します。");
const QString kReadFailed = s("（警告）個別フォーマットテーブルの読み込みに失敗しました。処理を中断します。");
const QString kNoRows = s("個別フォーマットは存在しません。\r\n共通フォーマットを個別フォーマットにコピーして使用します。");

QString versionNotice(const QString &version)
{
    return s("個別フォーマットのバージョンが異なります。\r\n\r\n    個別フォーマットバージョン= ") + version +
           s("\r\n    通常このままで、正常動作が可能です。\r\n\r\n\r\n"
             "このまま、本データを「保存」すれば、個別フォーマットをバージョンアップできます。");
}

// A text record of every family, with the kind, the code and an order put in: values that differ
// from the built-in ones in every field, so a lost or shifted field shows.
QString templateOf(LabelPrtFamily family)
{
    switch (family) {
    case LabelPrtFamily::Paper: return "%1^%2^120^240.5^5040^2400^4800^2300^3^8^4^0^1";
    case LabelPrtFamily::String:
        return s("%1^%2^1^ＭＳ　明朝^True^False^12^True^False^&H000000FF^56.7^-%2^1^ 様^（^%3");
    case LabelPrtFamily::Line: return "%1^%2^1^2^0.5^4^5^&H00FF0000^255^10^%2^1440^-720^^^%3";
    case LabelPrtFamily::Circle: return "%1^%2^1^30000^2^2^1^0^&H0000FF00^0^100^%2^300^^^%3";
    case LabelPrtFamily::Picture: return s("%1^%2^1^10^20^1440^720^1^1^5^6^700^%2^^.\\pic\\画像%2.bmp^%3");
    default: return {};
    }
}

// Every field of every loaded item as text, by key.
std::map<QString, QStringList> allValues()
{
    std::map<QString, QStringList> out;
    auto take = [&](const auto &collection) {
        for (const auto &[key, item] : collection) {
            using T = std::remove_cvref_t<decltype(*item)>;
            QStringList values;
            for (const auto &f : T::fields())
                values << QString::fromUtf8(f.name) + "=" + item->get(f.name).toString();
            out[key] = values;
        }
    };
    take(colLabelPrtPaper);
    take(colLabelPrtString);
    take(colLabelPrtLine);
    take(colLabelPrtCircle);
    take(colLabelPrtPicture);
    return out;
}

QStringList rowFields()
{
    QStringList out{LabelPrtRow.KanjaNo, QString::number(LabelPrtRow.LabelSetNo), LabelPrtRow.PaperKubun,
                    LabelPrtRow.ItemCode};
    for (const QString &f : LabelPrtRow.ParaField)
        out << f;
    return out;
}

} // namespace

class IndividualTest : public PatientRowsTest {
protected:
    // Gives every loaded item the values of its family's template; orders 1, 2, 3 ... per kind.
    static void fillDistinct()
    {
        int order[3] = {0, 0, 0};
        for (int kind = 1; kind <= 2; ++kind) {
            for (int code = 0; code <= 93; ++code) {
                const QString itemCode = platform::Digits2(code);
                const LabelPrtFamily family = LabelPrtFamily_Of(itemCode);
                const QString key = QString::number(kind) + itemCode;
                if (!LabelPrtItem_Find(key))
                    continue;
                const LabelPrtFamilyRecord target = LabelPrtFamily_Record(family);
                QString record = templateOf(family).arg(kind).arg(itemCode);
                if (family != LabelPrtFamily::Paper)
                    record = record.arg(++order[kind]);
                fill(*target.buffer, record);
                ASSERT_TRUE(target.renew(1, QString())) << key.toStdString();
            }
        }
    }

    // The stored rows of a patient as "P^I^field0^...^field13", in key order.
    QStringList storedRows(const QString &kanjaNo = kPatient)
    {
        QStringList out;
        platform::Recordset rs = LabelMdbDatabase.OpenRecordset(
            "SELECT * FROM tblLabelPrt WHERE KanjaNo = ? ORDER BY PaperKubun, ItemCode", {kanjaNo});
        for (; !rs.Eof(); rs.MoveNext()) {
            EXPECT_EQ(rs.Fields("LabelSetNo").toInt(), 0);
            QStringList fields{rs.Fields("PaperKubun").toString(), rs.Fields("ItemCode").toString()};
            for (int n = 0; n < 14; ++n)
                fields << rs.Fields(QStringLiteral("ParaField%1").arg(n)).toString();
            out << fields.join(u'^');
        }
        return out;
    }

    void execute(const QString &sql, const QVariantList &params = {}) { LabelMdbDatabase.Execute(sql, params); }

    // A fresh built-in format, as another patient's load would find it.
    static void freshFormat()
    {
        LSubPrt_Init();
        LSubPrt_Default_Set();
    }

    // A common format file whose name-plate paper is 3000 wide; whole, or with that record alone.
    void writeCommonFormat(bool whole = true)
    {
        const QStringList lines{"1^00^0^0^3000^2400^0^0^0^0^0^1^1^^^"};
        writeText("SoltenaPrt.inp", QStringList{"0^-1^2.1.5^"} + lines + (whole ? otherRecords(lines) : QStringList()));
        CommonFileLabelPrtIni = path("SoltenaPrt.inp");
        CurrentFileLabelPrtIni = CommonFileLabelPrtIni;
    }
};

TEST_F(IndividualTest, ConvertersLayItemsOutAsTheirRecords)
{
    colLabelPrtString.Item("101")->PrintOrder = "3";
    colLabelPrtString.Item("102")->FontBold = true;
    colLabelPrtString.Item("102")->String1 = s("様 ");
    colLabelPrtLine.Item("260")->DrawWidth = 0.5f;
    colLabelPrtCircle.Item("170")->AspectX = 100000;
    colLabelPrtPicture.Item("291")->PicturePath = s(" .\\pic\\画像.bmp");
    LabelPrtRow.KanjaNo = "kept";
    LabelPrtRow.LabelSetNo = 7;

    struct Case {
        int16_t (*convert)(int16_t, const QString &);
        const char *key;
        const char *row; // PaperKubun, ItemCode, ParaField0 to ParaField13
    } cases[] = {
        {LtblLabelPrt_Paper_Renew, "100", "1^00^0^0^5040^2400^0^0^0^0^0^1^1^^^"},
        {LtblLabelPrt_String_Renew, "101", "1^01^1^ＭＳ　Ｐゴシック^False^False^9^False^False^0^0^0^0^ ^ ^3"},
        {LtblLabelPrt_String_Renew, "102", "1^02^1^ＭＳ　Ｐゴシック^False^True^9^False^False^0^0^0^0^様 ^ ^ "},
        {LtblLabelPrt_Line_Renew, "260", "2^60^1^0^0.5^0^1^0^0^0^0^1440^720^^^ "},
        {LtblLabelPrt_Circle_Renew, "170", "1^70^0^100000^1^1^0^1^0^0^0^0^1440^^^ "},
        {LtblLabelPrt_Picture_Renew, "291", "2^91^1^0^0^1440^720^0^0^0^0^1440^720^^ .\\pic\\画像.bmp^ "},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(c.convert(2, c.key), True) << c.key;
        EXPECT_EQ(rowFields().mid(2).join(u'^'), s(c.row)) << c.key;
        EXPECT_EQ(rowFields().mid(0, 2), QStringList({"kept", "7"}));
    }

    // No item under the key: False, and the row keeps what it held.
    const QStringList before = rowFields();
    for (const char *key : {"108", "130", "200"})
        EXPECT_EQ(LtblLabelPrt_String_Renew(2, key), False) << key;
    EXPECT_EQ(LtblLabelPrt_Picture_Renew(2, "199"), False);
    // Other operation codes do nothing.
    EXPECT_EQ(LtblLabelPrt_Paper_Renew(1, "100"), True);
    EXPECT_EQ(rowFields(), before);
}

TEST_F(IndividualTest, ConvertersRoundTripEveryFamily)
{
    fillDistinct();
    const auto written = allValues();
    // Each item to its row, and the row back through the family's update function into a fresh format.
    std::vector<LabelPrtRowType> rows;
    for (const auto &[key, values] : written) {
        const LabelPrtFamily family = LabelPrtFamily_Of(key.mid(1, 2));
        int16_t (*convert)(int16_t, const QString &) =
            family == LabelPrtFamily::Paper    ? LtblLabelPrt_Paper_Renew
            : family == LabelPrtFamily::String ? LtblLabelPrt_String_Renew
            : family == LabelPrtFamily::Line   ? LtblLabelPrt_Line_Renew
            : family == LabelPrtFamily::Circle ? LtblLabelPrt_Circle_Renew
                                               : LtblLabelPrt_Picture_Renew;
        ASSERT_EQ(convert(2, key), True) << key.toStdString();
        rows.push_back(LabelPrtRow);
    }
    EXPECT_EQ(rows.size(), 71u);
    freshFormat();
    for (const LabelPrtRowType &row : rows) {
        const LabelPrtFamilyRecord target = LabelPrtFamily_Record(LabelPrtFamily_Of(row.ItemCode));
        target.buffer->setPaperKubun(row.PaperKubun);
        target.buffer->setItemCode(row.ItemCode);
        for (int n = 0; n < 14; ++n)
            target.buffer->setP(n, row.ParaField[n]);
        ASSERT_TRUE(target.renew(1, QString()));
    }
    EXPECT_EQ(allValues(), written);
}

TEST_F(IndividualTest, WriterStoresHeaderThenEveryItemInCodeOrder)
{
    // A row of an earlier save that the format no longer has goes with the rest.
    execute("INSERT INTO tblLabelPrt (KanjaNo, LabelSetNo, PaperKubun, ItemCode) VALUES (?, 0, '1', '55')", {kPatient});
    execute("INSERT INTO tblLabelPrt (KanjaNo, LabelSetNo, PaperKubun, ItemCode) VALUES ('0000000999', 0, '1', '00')");
    KanjaRecord.KanjaNo = "  " + kPatient + " ";
    ASSERT_EQ(LtblLabelPrt_Write(), True);
    EXPECT_EQ(KanjaRecord.KanjaNo, kPatient); // trimmed in place

    QStringList keys;
    for (const QString &row : storedRows())
        keys << row.section(u'^', 0, 1);
    QStringList expected{"0^-1"};
    for (const QString kind : {"1", "2"}) {
        expected << kind + "^00";
        for (const auto &[key, item] : colLabelPrtString)
            if (key.startsWith(kind))
                expected << kind + "^" + key.mid(1);
        for (int code : LabelPrtCodeRuns({{60, 67}, {70, 73}, {90, 93}}))
            expected << kind + "^" + platform::Digits2(code);
    }
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(keys.size(), 72);
    EXPECT_EQ(storedRows().first(), "0^-1^2.1.5^^^^^^^^^^^^^");
    EXPECT_EQ(storedRows("0000000999").size(), 1); // other patients keep theirs

    // Writing again replaces the rows as a whole.
    colLabelPrtPaper.Item("200")->Width = 4800;
    ASSERT_EQ(LtblLabelPrt_Write(), True);
    EXPECT_EQ(storedRows().size(), 72);
    EXPECT_TRUE(storedRows().contains("2^00^0^0^4800^2400^0^0^0^0^0^1^1^^^"));
}

TEST_F(IndividualTest, WrittenFormatReadsBackIdentical)
{
    fillDistinct();
    const auto written = allValues();
    ASSERT_EQ(LtblLabelPrt_Write(), True);

    freshFormat();
    ASSERT_EQ(LtblLabelPrt_Read(1), True);
    EXPECT_EQ(allValues(), written);
    EXPECT_EQ(CommonFormatLoaded, 0);
    EXPECT_EQ(IndividualFormatVersionDiffers, 0);
    EXPECT_EQ(LabelPrtRecVersion.P(0), "2.1.5");
    // The print order is rebuilt from the items: strings, lines, circles and pictures in turn.
    EXPECT_EQ(PrintOrderMax[1], 14 + 8 + 4 + 4);
    EXPECT_EQ(colLabelPrtPrintOrder.Item("101")->PrintValue, "01");
    EXPECT_EQ(colLabelPrtPrintOrder.Item("201")->PrintValue, "01");

    // Empty texts are stored as one blank, as the common format file holds them: a suffix comes back
    // as that blank, a print order as none; a save and a reload never change them again.
    colLabelPrtString.Item("140")->String2.clear();
    colLabelPrtString.Item("140")->PrintOrder.clear();
    ASSERT_EQ(LtblLabelPrt_Write(), True);
    ASSERT_EQ(LtblLabelPrt_Read(1), True);
    EXPECT_EQ(value("140", "String2").toString(), " ");
    EXPECT_EQ(value("140", "PrintOrder").toString(), "");
    const auto reloaded = allValues();
    ASSERT_EQ(LtblLabelPrt_Write(), True);
    ASSERT_EQ(LtblLabelPrt_Read(1), True);
    EXPECT_EQ(allValues(), reloaded);
}

TEST_F(IndividualTest, RowsOfNoItemArePassedOver)
{
    fillDistinct();
    const auto written = allValues();
    ASSERT_EQ(LtblLabelPrt_Write(), True);
    // Codes of no family, and a string code the format has no item for.
    for (const char *code : {"55", "68", "08"}) {
        LabelPrtRow.PaperKubun = "1";
        LabelPrtRow.ItemCode = code;
        LabelPrtRow.ParaField.fill("7");
        QString number = kPatient;
        ASSERT_EQ(LtblLabelPrt_Access(DbAccess_Insert, 0, number, 0, 0, 0), True);
    }
    freshFormat();
    ASSERT_EQ(LtblLabelPrt_Read(1), True);
    EXPECT_EQ(allValues(), written);
}

TEST_F(IndividualTest, NumbersOfLettersAreFoundByEveryStatement)
{
    iniKanjaNoAttri = 1;
    KanjaRecord.KanjaNo = "AB12      ";
    fillDistinct();
    const auto written = allValues();
    ASSERT_EQ(LtblLabelPrt_Write(), True);
    EXPECT_EQ(storedRows("AB12      ").size(), 72);
    QString number = "AB12";
    EXPECT_EQ(LtblLabelPrt_Access(DbAccess_Select, 1, number, 0, 0, -1), True);
    freshFormat();
    KanjaRecord.KanjaNo = "AB12      ";
    ASSERT_EQ(LtblLabelPrt_Read(1), True);
    EXPECT_EQ(allValues(), written);
    ASSERT_EQ(LtblLabelPrt_Write(), True); // the old rows are found and replaced
    EXPECT_EQ(storedRows("AB12      ").size(), 72);
    ASSERT_EQ(LtblLabelPrt_Access(DbAccess_Delete, 0, number, 0, 0, 0), True);
    EXPECT_TRUE(storedRows("AB12      ").isEmpty());
}

TEST_F(IndividualTest, RowsOfOlderVersionsAreUpgraded)
{
    fillDistinct();
    ASSERT_EQ(LtblLabelPrt_Write(), True);
    struct Case {
        const char *version;
        int16_t mode;
        bool notice, converted, renumbered;
    } cases[] = {
        {"2.1.5", 1, false, false, false},  {"2.1.4", 1, true, false, false}, {"2.0.3", 1, true, true, true},
        {"2.1.10", 1, true, false, true},   {"2.1.3", 1, true, false, true},  {"2.0.3", 0, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.version) + " mode " + std::to_string(c.mode));
        execute("UPDATE tblLabelPrt SET ParaField0 = ? WHERE PaperKubun = '0'", {QString(c.version)});
        freshFormat();
        CommonFormatLoaded = 1;
        if (c.notice)
            boxes.expect(versionNotice(c.version), vbOK, s("ソルテナ　メッセージ"));
        ASSERT_EQ(LtblLabelPrt_Read(c.mode), True);
        boxes.verifyAllShown();
        EXPECT_EQ(IndividualFormatVersionDiffers, c.notice ? -1 : 0);
        EXPECT_EQ(IndividualFormatSizeGapConvert, c.converted ? -1 : 0);
        EXPECT_EQ(IndividualFormatPrintOrderUpgrade, c.renumbered ? -1 : 0);
        EXPECT_EQ(LabelPrtRecVersion.P(0), c.version);
        EXPECT_EQ(CommonFormatLoaded, 0);
        // Sizes of 2.0.3 held the pitch in the gap fields: 5040 wide at a pitch of 4800 is 4800 and 240.
        EXPECT_EQ(value("100", "Width").toFloat(), c.converted ? 4800 : 5040);
        EXPECT_EQ(value("200", "WidthGap").toFloat(), c.converted ? 240 : 4800);
        EXPECT_EQ(value("100", "HeightGap").toFloat(), c.converted ? 100 : 2300);
        // Renumbered: every item is output, so string 50 is on top and the lines at the bottom.
        EXPECT_EQ(value("150", "PrintOrder").toString(), c.renumbered ? "1" : "14");
        EXPECT_EQ(value("267", "PrintOrder").toString(), c.renumbered ? "39" : "31");
        EXPECT_EQ(colLabelPrtPrintOrder.Item("101")->PrintValue, c.renumbered ? "50" : "01");
    }
}

TEST_F(IndividualTest, DeletedOrMissingFormatUsesTheCommonFormat)
{
    writeCommonFormat(false);
    fillDistinct();
    ASSERT_EQ(LtblLabelPrt_Write(), True);
    QString number = kPatient;
    ASSERT_EQ(LtblLabelPrt_Access(DbAccess_Delete, 0, number, 0, 0, 0), True);
    EXPECT_TRUE(storedRows().isEmpty());
    ASSERT_EQ(LtblLabelPrt_Access(DbAccess_Delete, 0, number, 0, 0, 0), False); // nothing left to delete

    // The common format is loaded: it stays, and is what the patient's next save writes.
    const auto common = allValues();
    boxes.expect(kNoRows, vbOK, s("ソルテナ　メッセージ"));
    EXPECT_EQ(LtblLabelPrt_Read(1), List_NoRow);
    EXPECT_EQ(allValues(), common);
    EXPECT_EQ(CommonFormatLoaded, 1);

    // Another patient's individual format is loaded: the common format file is read again.
    KanjaRecord.KanjaNo = "0000000999";
    ASSERT_EQ(LtblLabelPrt_Write(), True);
    ASSERT_EQ(LtblLabelPrt_Read(1), True);
    EXPECT_EQ(value("100", "Width").toFloat(), 5040);
    KanjaRecord.KanjaNo = kPatient;
    boxes.expect(kNoRows, vbOK);
    // The file lacks records: who goes on knowingly gets what it holds.
    boxes.expectContaining(s("次の共通フォーマット項目がありません。"), platform::vbYes);
    EXPECT_EQ(LtblLabelPrt_Read(1), List_NoRow);
    EXPECT_EQ(value("100", "Width").toFloat(), 3000);
    EXPECT_EQ(value("101", "FontSize").toInt(), 12); // strings the file does not name keep their values
    EXPECT_EQ(CommonFormatLoaded, 1);

    // A new patient (not yet in tblKanja) gets it without the notice.
    KanjaNotFound = True;
    CommonFormatLoaded = 0;
    boxes.expectContaining(s("次の共通フォーマット項目がありません。"), platform::vbYes);
    EXPECT_EQ(LtblLabelPrt_Read(1), List_NoRow);
    EXPECT_EQ(CommonFormatLoaded, 1);
}

TEST_F(IndividualTest, HeaderWithoutItemsUsesTheCommonFormat)
{
    writeCommonFormat();
    fillDistinct();
    CommonFormatLoaded = 0; // the items are another patient's
    LabelPrtRow = {};
    LabelPrtRow.KanjaNo = kPatient;
    LabelPrtRow.PaperKubun = "0";
    LabelPrtRow.ItemCode = "-1";
    LabelPrtRow.ParaField[0] = "2.1.5";
    QString number = kPatient;
    ASSERT_EQ(LtblLabelPrt_Access(DbAccess_Insert, 0, number, 0, 0, 0), True);
    EXPECT_EQ(LtblLabelPrt_Read(1), True);
    EXPECT_EQ(value("100", "Width").toFloat(), 3000);
    EXPECT_EQ(CommonFormatLoaded, 1); // the common format was read again and is what is loaded
}

TEST_F(IndividualTest, FailedInsertLeavesThePreviousRows)
{
    ASSERT_EQ(LtblLabelPrt_Write(), True);
    const QStringList before = storedRows();
    fillDistinct();
    // The engine refuses one row in the middle of the save.
    execute("CREATE TRIGGER refuse BEFORE INSERT ON tblLabelPrt WHEN NEW.PaperKubun = '2' AND NEW.ItemCode = '60' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    boxes.expectContaining(s("ﾃｰﾌﾞﾙNo= 100111"), vbCancel);
    boxes.expect(kWriteFailed, vbOK, s("ソルテナ　メッセージ"));
    EXPECT_EQ(LtblLabelPrt_Write(), False);
    EXPECT_EQ(storedRows(), before);
    boxes.verifyAllShown();

    // A delete that fails is a failed write too: the old rows would stay beside the new ones.
    LabelMdb_Open(6);
    boxes.expectContaining(s("ﾃｰﾌﾞﾙNo= 100111  ｴﾗｰｺｰﾄﾞ= 3420"), vbCancel);
    boxes.expect(kWriteFailed, vbOK);
    EXPECT_EQ(LtblLabelPrt_Write(), False);
}

TEST_F(IndividualTest, WriterGoesWithTheSaveTransaction)
{
    fillDistinct();
    ASSERT_EQ(LabelMdb_BeginTrans(), True);
    ASSERT_EQ(LtblLabelPrt_Write(), True);
    EXPECT_EQ(storedRows().size(), 72);
    ASSERT_EQ(LabelMdb_Rollback(), True); // another table of the save failed
    EXPECT_TRUE(storedRows().isEmpty());

    ASSERT_EQ(LabelMdb_BeginTrans(), True);
    ASSERT_EQ(LtblLabelPrt_Write(), True);
    ASSERT_EQ(LabelMdb_CommitTrans(), True);
    EXPECT_EQ(storedRows().size(), 72);
}

TEST_F(IndividualTest, FailureInTheMiddleOfAReadLoadsNothing)
{
    fillDistinct();
    ASSERT_EQ(LtblLabelPrt_Write(), True);
    freshFormat();
    LabelPrtini_PrintOrder_Make();
    const auto loaded = allValues();

    // A row holding a number its field cannot hold (a font size beyond its range): one box naming
    // the patient and the item, never the updater's type error; the rows loaded before it are undone.
    const auto beyond = [](const char *key3) {
        return s("「個別フォーマットテーブル」に、扱える範囲を超える値があります。\r\n    患者番号= 0000000123    項目= ") +
               QLatin1String(key3) + s("\r\nしたがって、該当するフォーマットは使用できません。");
    };
    execute("UPDATE tblLabelPrt SET ParaField4 = '40000' WHERE PaperKubun = '2' AND ItemCode = '50'");
    boxes.expect(beyond("250"), vbOK, s("ソルテナ　メッセージ"));
    EXPECT_EQ(LtblLabelPrt_Read(1), False);
    boxes.verifyAllShown();
    EXPECT_EQ(allValues(), loaded);
    EXPECT_EQ(CommonFormatLoaded, 1);
    EXPECT_EQ(colLabelPrtPrintOrder.Count(), 0);

    // A length the drawing could not take (a paper width of 1E+14 twips) is refused as well.
    execute("UPDATE tblLabelPrt SET ParaField2 = '99999999999999' WHERE PaperKubun = '2' AND ItemCode = '00'");
    boxes.expect(beyond("200"), vbOK, s("ソルテナ　メッセージ"));
    EXPECT_EQ(LtblLabelPrt_Read(1), False);
    boxes.verifyAllShown();
    EXPECT_EQ(allValues(), loaded);
    execute("UPDATE tblLabelPrt SET ParaField2 = '5040' WHERE PaperKubun = '2' AND ItemCode = '00'");

    // A row that cannot be fetched (a whole-number field holding a text): nothing is loaded. (A
    // text field holding no value is an empty text, which loads.)
    execute("UPDATE tblLabelPrt SET ParaField4 = '9' WHERE PaperKubun = '2' AND ItemCode = '50'");
    execute("UPDATE tblLabelPrt SET LabelSetNo = 'x' WHERE PaperKubun = '2' AND ItemCode = '93'");
    boxes.expectContaining(s("ﾃｰﾌﾞﾙNo= 100111  ｴﾗｰｺｰﾄﾞ= 13"), vbCancel);
    boxes.expect(kReadFailed, vbOK);
    EXPECT_EQ(LtblLabelPrt_Read(1), False);
    EXPECT_EQ(allValues(), loaded);
    EXPECT_EQ(CommonFormatLoaded, 1);

    // The list itself cannot be opened.
    LabelMdb_Open(6);
    boxes.expectContaining(s("ﾃｰﾌﾞﾙNo= 100111"), vbCancel);
    boxes.expect(kReadFailed, vbOK);
    EXPECT_EQ(LtblLabelPrt_Read(1), False);
    EXPECT_EQ(allValues(), loaded);
}

TEST_F(IndividualTest, AccessSelectsInsertsUpdatesAndDeletes)
{
    QString number = " 123 ";
    // No rows: the list gives 1 with a cleared row, the one-row select False.
    LabelPrtRow.PaperKubun = "x";
    EXPECT_EQ(LtblLabelPrt_Access(DbAccess_Select, 2, number, 0, 0, 0), List_NoRow);
    EXPECT_EQ(number, "123");
    EXPECT_EQ(rowFields(), QStringList({"", "0", "00", "00", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(LtblLabelPrt_Access(DbAccess_Select, 1, number, 0, 0, 0), False);

    // Only the header: 3 at once.
    LabelPrtRow = {};
    LabelPrtRow.KanjaNo = kPatient;
    LabelPrtRow.PaperKubun = "0";
    LabelPrtRow.ItemCode = "-1";
    LabelPrtRow.ParaField[0] = "2.1.5";
    ASSERT_EQ(LtblLabelPrt_Access(DbAccess_Insert, 0, number, 0, 0, 0), True);
    LtblLabelPrt_Record(RecordOpe_Clear);
    EXPECT_EQ(LtblLabelPrt_Access(DbAccess_Select, 2, number, 0, 0, 0), List_Last);
    EXPECT_EQ(LabelPrtRow.ItemCode, "-1");

    // An existing key: False without a box, and the update replaces every field.
    LabelPrtRow.ParaField[0] = "2.1.4";
    EXPECT_EQ(LtblLabelPrt_Access(DbAccess_Insert, 0, number, 0, 0, 0), False);
    ASSERT_EQ(LtblLabelPrt_Access(DbAccess_Update, 0, number, 0, 0, 0), True);
    EXPECT_EQ(storedRows(), QStringList({"0^-1^2.1.4^^^^^^^^^^^^^"}));

    // Texts are cut to their columns in bytes.
    LabelPrtRow.PaperKubun = "1";
    LabelPrtRow.ItemCode = "01";
    LabelPrtRow.ParaField[11] = QString(200, QChar(0x3042)); // 400 bytes
    LabelPrtRow.ParaField[13] = "1234";
    ASSERT_EQ(LtblLabelPrt_Access(DbAccess_Insert, 0, number, 0, 0, 0), True);
    LabelPrtRow.ParaField[13] = "123";
    LabelPrtRow.ItemCode = "02";
    ASSERT_EQ(LtblLabelPrt_Access(DbAccess_Insert, 0, number, 0, 0, 0), True);

    // The walk: header first, then the items; each call loads one row.
    QStringList walked;
    int16_t r = LtblLabelPrt_Access(DbAccess_Select, 2, number, 0, 0, 0);
    QList<int> results{r};
    walked << LabelPrtRow.ItemCode;
    while (r == List_More) {
        r = LtblLabelPrt_Access(DbAccess_Select, 2, number, 0, -1, 0);
        results << r;
        walked << LabelPrtRow.ItemCode;
        if (LabelPrtRow.ItemCode == "01") {
            EXPECT_EQ(LabelPrtRow.ParaField[11], QString(127, QChar(0x3042)));
            EXPECT_EQ(LabelPrtRow.ParaField[13], "123");
        }
    }
    EXPECT_EQ(results, QList<int>({List_More, List_More, List_Last}));
    EXPECT_EQ(walked, QStringList({"-1", "01", "02"}));

    // The one-row select loads the first row; its test form leaves the row buffer alone.
    LtblLabelPrt_Record(RecordOpe_Clear);
    EXPECT_EQ(LtblLabelPrt_Access(DbAccess_Select, 1, number, 0, 0, -1), True);
    EXPECT_EQ(LabelPrtRow.ItemCode, "00");
    EXPECT_EQ(LtblLabelPrt_Access(DbAccess_Select, 1, number, 1, 0, -1), False);
    EXPECT_EQ(LabelPrtRow.ItemCode, "00");
    EXPECT_EQ(LtblLabelPrt_Access(DbAccess_Select, 1, number, 0, 0, 0), True);
    EXPECT_EQ(LabelPrtRow.ItemCode, "-1");

    // An empty number lists nothing; other codes do nothing.
    QString empty;
    EXPECT_EQ(LtblLabelPrt_Access(DbAccess_Select, 2, empty, 0, 0, 0), List_NoRow);
    EXPECT_EQ(LtblLabelPrt_Access(12, 0, number, 0, 0, 0), True);

    EXPECT_EQ(LtblLabelPrt_Access(DbAccess_TableExists, 0, number, 0, 0, 0), True);
    LabelMdb_Open(6);
    EXPECT_EQ(LtblLabelPrt_Access(DbAccess_TableExists, 0, number, 0, 0, 0), False); // no box
}

namespace {

// One value given to one field of a record, and whether a read takes it.
struct FieldCase {
    QString key3;
    QString field;
    int slot;
    QString text;
    bool taken;
    QVariant read; // what the item holds once it is taken
};

// The cases of every value field of an item, generated from its family's field description:
// a text where a number belongs, a sign where none is taken, each side of its bound and just
// beyond it, nothing, and a value the record buffer's width would cut to another.
template <class T>
void fieldCases(const QString &key3, std::vector<FieldCase> &out)
{
    const auto paper = colLabelPrtPaper.find(key3.left(1) + "00");
    for (const LabelPrtField<T> &f : T::fields()) {
        if (f.slot < 2)
            continue;
        const QString name = QString::fromUtf8(f.name);
        const auto add = [&](const QString &text, bool taken, const QVariant &read = {}) {
            out.push_back({key3, name, f.slot, text, taken, read});
        };
        std::visit(
            [&](auto member) {
                using V = std::remove_cvref_t<decltype(std::declval<T &>().*member)>;
                if constexpr (std::is_same_v<V, bool>) {
                    add("abc", false);
                    add("", false);
                    add("True", true, true);
                    // The numbers older stores wrote for truth values, and no other.
                    add("-1", true, true);
                    add("0", true, false);
                    add("2", false);
                    add("1", false);
                } else if constexpr (std::is_same_v<V, QString>) {
                    if (f.form == LabelPrtTextForm::Colour) {
                        add("abc", false);
                        add("", false);
                        add("&H000000FF", true, "&H000000FF");
                    } else if (f.form == LabelPrtTextForm::FontName) {
                        add("", false);
                        add(s("ＭＳ　明朝"), true, s("ＭＳ　明朝"));
                    } else if (f.bound) {
                        const LabelPrtBound b = f.bound(paper.get());
                        add("abc", false);
                        add("-1", false);
                        add(QString::number(b.low - 1), false);
                        add(QString::number(b.high + 1), false);
                        add(QString::number(b.high) + "0", false);
                        add("", true, "");
                        add(QString::number(b.high), true, QString::number(b.high));
                    }
                } else {
                    const LabelPrtBound b = f.bound(paper.get());
                    add("abc", false);
                    add("", false);
                    if (b.low >= 0)
                        add("-1", false);
                    add(QString::number(double(b.low) - 1), false);
                    add(QString::number(double(b.high) + 1), false);
                    // What a one-character buffer would cut to its first digit, or a number
                    // followed by what a conversion would pass over.
                    add(f.width == 1 ? QString::number(b.high) + "0" : QString::number(b.low) + "x", false);
                    add(QString::number(b.low), true, double(b.low));
                    add(QString::number(b.high), true, double(b.high));
                }
            },
            f.member);
    }
}

std::vector<FieldCase> everyFieldCase()
{
    std::vector<FieldCase> cases;
    // The items of both kinds share their descriptions; each kind has its own paper.
    fieldCases<LclsLabelPrtini_Paper>("100", cases);
    fieldCases<LclsLabelPrtini_Paper>("200", cases);
    fieldCases<LclsLabelPrtini_String>("101", cases);
    fieldCases<LclsLabelPrtini_Line>("260", cases);
    fieldCases<LclsLabelPrtini_Circle>("170", cases);
    fieldCases<LclsLabelPrtini_Picture>("290", cases);
    return cases;
}

// The record of a loaded item with one field's text put in, as its file line or row holds it.
LabelPrtRecord recordWith(const FieldCase &c)
{
    EXPECT_TRUE(LabelPrtini_ItemToRecord(c.key3, ""));
    LabelPrtRecord whole;
    const LabelPrtRecord &buffer = *LabelPrtFamily_Record(LabelPrtFamily_Of(c.key3.mid(1, 2))).buffer;
    for (int slot = 0; slot < buffer.size(); ++slot)
        whole.setField(slot, buffer.field(slot));
    whole.setField(c.slot, c.text);
    return whole;
}

bool sameValue(const QVariant &held, const QVariant &expected)
{
    if (expected.typeId() == QMetaType::Double)
        return held.toDouble() == expected.toDouble();
    return held.toString() == expected.toString();
}

} // namespace

// Every value field of every record kind, each value judged whole through the common format file
// and through a patient's own rows: refused with the one box naming the line or the patient and
// item, the format in use kept; or taken as exactly that value. Never read as another value.
TEST_F(IndividualTest, EveryFieldOfEveryRecordIsJudgedWholeOnEveryRoute)
{
    writeCommonFormat();
    writeText("SoltenaPrt.inp", {"0^-1^2.1.5^"});
    const std::vector<FieldCase> cases = everyFieldCase();
    ASSERT_GT(cases.size(), 200u);
    const auto refusal = [](const QString &source, const QString &where) {
        return s("「") + source + s("」に、扱える範囲を超える値があります。\r\n    ") + where +
               s("\r\nしたがって、該当するフォーマットは使用できません。");
    };
    // The patient's rows hold the built-in format; each case changes one field of one row and
    // puts it back, all in one transaction (a test's database need not reach the disk at every change).
    freshFormat();
    ASSERT_EQ(LtblLabelPrt_Write(), True);
    ASSERT_EQ(LabelMdb_BeginTrans(), True);
    const auto setField = [&](const FieldCase &c, const QString &text) {
        execute(QStringLiteral("UPDATE tblLabelPrt SET ParaField%1 = ? WHERE KanjaNo = ? AND PaperKubun = ? AND ItemCode = ?")
                    .arg(c.slot - 2),
                {text, kPatient, c.key3.left(1), c.key3.mid(1)});
    };
    for (const FieldCase &c : cases) {
        SCOPED_TRACE((c.key3 + " " + c.field + " ← \"" + c.text + "\"").toStdString());
        freshFormat();
        ASSERT_TRUE(LabelPrtini_ItemToRecord(c.key3, ""));
        const QString stored = LabelPrtFamily_Record(LabelPrtFamily_Of(c.key3.mid(1, 2))).buffer->field(c.slot);
        const QVariant before = LabelPrtItem_Find(c.key3)->get(c.field);
        const LabelPrtRecord record = recordWith(c);

        // The common format file.
        QStringList fields;
        for (int slot = 0; slot < LabelPrtRecord::FieldCount; ++slot)
            fields << record.field(slot);
        const QStringList line{fields.join(u'^')};
        writeText("SoltenaPrt.inp", QStringList{"0^-1^2.1.5^"} + line + otherRecords(line));
        if (!c.taken)
            boxes.expect(refusal(s("共通フォーマットファイル"), s("ファイル= ") + CurrentFileLabelPrtIni + s("    2行目")), vbOK);
        EXPECT_EQ(LabelPrtini_Read(1), c.taken);
        boxes.verifyAllShown();
        const QVariant fromFile = LabelPrtItem_Find(c.key3)->get(c.field);
        EXPECT_TRUE(sameValue(fromFile, c.taken ? c.read : before)) << fromFile.toString().toStdString();

        // The patient's own rows.
        // The rows carried from an old database: judged by the same descriptions as they enter
        // (as the old rows' check does: a value of its kind, whole within bounds, and within the
        // bounds its paper gives once taken).
        {
            LabelPrtRowType row;
            row.PaperKubun = c.key3.left(1);
            row.ItemCode = c.key3.mid(1);
            for (int n = 0; n < 14; ++n)
                row.ParaField[n] = record.field(n + 2);
            const auto taken = LabelPrtRow_Item(row);
            const bool carried = LabelPrtRow_UnconvertedField(row).isEmpty() && LabelPrtRow_RefusedField(row).isEmpty() &&
                                 taken &&
                                 !LabelPrtItem_OutOfBounds(*taken, LabelPrtFamily_Of(row.ItemCode),
                                                           colLabelPrtPaper.find(c.key3.left(1) + "00").get());
            EXPECT_EQ(carried, c.taken);
            if (carried) {
                EXPECT_TRUE(sameValue(taken->get(c.field), c.read)) << taken->get(c.field).toString().toStdString();
            }
        }

        setField(c, c.text);
        freshFormat();
        if (!c.taken)
            boxes.expect(refusal(s("個別フォーマットテーブル"), s("患者番号= ") + kPatient + s("    項目= ") + c.key3), vbOK);
        EXPECT_EQ(LtblLabelPrt_Read(1), c.taken ? True : False);
        boxes.verifyAllShown();
        const QVariant fromRows = LabelPrtItem_Find(c.key3)->get(c.field);
        EXPECT_TRUE(sameValue(fromRows, c.taken ? c.read : before)) << fromRows.toString().toStdString();
        setField(c, stored.trimmed());
    }
    LabelMdb_Rollback();
}

// Nothing stored can be refused when it is read again: both writers refuse a format the reader
// would refuse (each family: a value beyond the bound its paper gives, or its own), with one box
// naming the file or the patient and the item, and store nothing; the format within its bounds is
// stored by each and read back identical.
TEST_F(IndividualTest, BothWritersRefuseWhatTheReaderWouldRefuseAndStoreNothing)
{
    writeCommonFormat();
    ASSERT_TRUE(LabelPrtini_Write());
    ASSERT_EQ(LtblLabelPrt_Write(), True);
    const QByteArray file = readBytes("SoltenaPrt.inp");
    const QStringList rows = storedRows();
    const std::pair<const char *, std::function<void()>> spoils[] = {
        {"100  YokoSu", [] { colLabelPrtPaper.Item("100")->YokoSu = 15; }},
        {"101  Pack", [] { colLabelPrtString.Item("101")->Pack = -1; }},
        {"260  DrawWidth", [] { colLabelPrtLine.Item("260")->DrawWidth = 5041; }},
        {"170  FillStyle", [] { colLabelPrtCircle.Item("170")->FillStyle = -1; }},
        {"290  XYRatio", [] { colLabelPrtPicture.Item("290")->XYRatio = 7; }},
        {"160  BoxF", [] { colLabelPrtLine.Item("160")->BoxF = 3; }},
        {"200  DisplayUnit", [] { colLabelPrtPaper.Item("200")->DisplayUnit = 5; }},
    };
    for (const auto &[where, spoil] : spoils) {
        SCOPED_TRACE(where);
        freshFormat();
        spoil();
        const QString item = s("    項目= ") + QString::fromLatin1(where);
        boxes.expect(s("「共通フォーマットファイル」に保存する印刷フォーマットに、扱える範囲を超える値があります。\r\n"
                       "    ファイル= ") + CurrentFileLabelPrtIni + item + s("\r\nしたがって、保存しません。"),
                     vbOK);
        EXPECT_FALSE(LabelPrtini_Write());
        boxes.expect(s("「個別フォーマットテーブル」に保存する印刷フォーマットに、扱える範囲を超える値があります。\r\n"
                       "    患者番号= ") + kPatient + item + s("\r\nしたがって、保存しません。"),
                     vbOK);
        EXPECT_EQ(LtblLabelPrt_Write(), False);
        boxes.verifyAllShown();
        EXPECT_EQ(readBytes("SoltenaPrt.inp"), file);
        EXPECT_EQ(storedRows(), rows);
    }
    // A format within its bounds, every field other than the built-in one, through each writer and back.
    freshFormat();
    fillDistinct();
    const auto written = allValues();
    ASSERT_TRUE(LabelPrtini_Write());
    ASSERT_EQ(LtblLabelPrt_Write(), True);
    freshFormat();
    ASSERT_TRUE(LabelPrtini_Read(1));
    EXPECT_EQ(allValues(), written);
    freshFormat();
    ASSERT_EQ(LtblLabelPrt_Read(1), True);
    EXPECT_EQ(allValues(), written);
}
