/*
 * Checks the in-memory label format: its default items, the text records they are exchanged with,
 * and access to their fields by name. A family's Renew function moves data between the shared
 * record buffer and an item: mode 1 copies the buffer into the item that the buffer names, mode 2
 * copies the item named by the key into the buffer, and mode 0 resets an item in the families that
 * have a reset. The tests therefore fill a buffer before mode 1 and read it after mode 2. They
 * start from the default format, which can be built again only after LSubPrt_Init.
 */
#include "formats_fixture.h"

#include "platform/ui/msgbox.h"

using namespace soltena;
using platform::PlatformError;

namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// Keys are gathered in the collection's own iteration order, so comparing the result with a list
// checks that order as well as the contents.
QStringList keysOf(const auto &collection)
{
    QStringList keys;
    for (const auto &[key, item] : collection)
        keys << key;
    return keys;
}

// Both ends of a run are included, and the code is padded to two digits: kind 1 with the run {1,
// 7} gives "101" to "107".
QStringList keys(int kind, std::initializer_list<std::pair<int, int>> runs)
{
    QStringList out;
    for (auto [from, to] : runs)
        for (int c = from; c <= to; ++c)
            out << QString::number(kind) + platform::Digits2(c);
    return out;
}

// Ties a family's update function to the global buffer it reads and writes. The pointer is not
// owned, and the record's first two fields name an item that must exist in the default format.
struct FamilyCase {
    const char *name;
    std::function<bool(int16_t, const QString &)> renew;
    LabelPrtRecord *buffer;
    const char *record;
};

// The sample values must differ from the defaults, because the round trip test expects a rebuilt
// default item to look different. They must also be in the exact form the update functions write
// back, blanks included, since the records are compared as text.
std::vector<FamilyCase> familyCases()
{
    return {
        {"paper", LabelPrtini_Paper_Renew, &LabelPrtRecPaper, "2^00^120^240.5^5040^2400^4800^2300^3^8^4^0^1"},
        {"string", LabelPrtini_String_Renew, &LabelPrtRecString,
         "1^05^0^ＭＳ　明朝^True^False^12^True^False^&H000000FF^56.7^-30^1^ 様^（^3"},
        {"line", LabelPrtini_Line_Renew, &LabelPrtRecLine, "2^61^1^2^3.5^4^5^&H00FF0000^255^10^20^1440^-720^^^7"},
        {"circle", LabelPrtini_Circle_Renew, &LabelPrtRecCircle, "1^72^1^3^-2^2^1^0^&H0000FF00^0^100^200^300^^^2"},
        {"picture", LabelPrtini_Picture_Renew, &LabelPrtRecPicture,
         "2^93^1^10^20^1440^720^1^1^5^6^700^800^^C:\\pic\\a b.bmp ^12"},
    };
}

} // namespace

TEST_F(FormatTest, DefaultFormatHoldsTheItemSetUnderItsKeys)
{
    EXPECT_EQ(keysOf(colLabelPrtPaper), QStringList({"100", "200"}));
    QStringList strings = keys(1, {{1, 7}, {21, 24}, {40, 41}, {50, 50}}) +
                          keys(2, {{1, 7}, {21, 24}, {30, 38}, {40, 41}, {50, 50}});
    EXPECT_EQ(keysOf(colLabelPrtString), strings);
    // Kind 1 has 7 + 4 + 2 + 1 = 14 strings. Kind 2 has the same 14 plus the nine codes 30 to 38,
    // so 14 + 23 = 37.
    EXPECT_EQ(colLabelPrtString.Count(), 37);
    EXPECT_EQ(keysOf(colLabelPrtLine), keys(1, {{60, 67}}) + keys(2, {{60, 67}}));
    EXPECT_EQ(keysOf(colLabelPrtCircle), keys(1, {{70, 73}}) + keys(2, {{70, 73}}));
    EXPECT_EQ(keysOf(colLabelPrtPicture), keys(1, {{90, 93}}) + keys(2, {{90, 93}}));
    // Code 30 exists for kind 2 alone, and 08 falls in the gap between the runs 01 to 07 and 21 to
    // 24.
    EXPECT_FALSE(colLabelPrtString.contains("130"));
    EXPECT_FALSE(colLabelPrtString.contains("108"));
    // Every item carries its own kind and code.
    for (const auto &[key, item] : colLabelPrtString)
        EXPECT_EQ(QString::number(item->PaperKubun) + platform::Digits2(item->ItemCode), key);
    // Nothing has an order yet and no index was built.
    EXPECT_EQ(colLabelPrtPrintOrder.Count(), 0);
    // Building twice in one run is refused.
    EXPECT_THROW(LSubPrt_Default_Set(), PlatformError);
}

TEST_F(FormatTest, DefaultValuesPerFamily)
{
    for (const auto &[key, item] : colLabelPrtString) {
        EXPECT_EQ(item->OutputF, 1);
        EXPECT_EQ(item->FontName, s("ＭＳ　Ｐゴシック"));
        EXPECT_EQ(item->FontSize, 9);
        EXPECT_EQ(item->ForeColor, "0");
        EXPECT_FALSE(item->FontItalic || item->FontBold || item->FontStrikethru || item->FontUnderline);
        EXPECT_EQ(item->Left, 0);
        EXPECT_EQ(item->Top, 0);
        EXPECT_TRUE(item->PrintOrder.isEmpty());
    }
    for (const auto &[key, item] : colLabelPrtLine) {
        EXPECT_EQ(item->OutputF, 1);
        EXPECT_EQ(item->FillColor, "0");
        EXPECT_EQ(item->X2, 1440);
        EXPECT_EQ(item->Y2, 720);
    }
    // Circles are the one drawn family that starts with output off. Their default radius of 1440
    // also differs from the 720 that a mode 0 reset gives.
    for (const auto &[key, item] : colLabelPrtCircle) {
        EXPECT_EQ(item->OutputF, 0);
        EXPECT_EQ(item->Radius, 1440);
        EXPECT_EQ(item->ForeColor, "0");
    }
    for (const auto &[key, item] : colLabelPrtPicture) {
        EXPECT_EQ(item->OutputF, 1);
        EXPECT_EQ(item->Height1, 720);
        EXPECT_EQ(item->Clip_Height2, 720);
        EXPECT_TRUE(item->PicturePath.isEmpty());
    }
    auto paper = colLabelPrtPaper.Item(QStringLiteral("200"));
    EXPECT_EQ(paper->Width, 5040);
    EXPECT_EQ(paper->Height, 2400);
    EXPECT_EQ(paper->Color_Enabled, 1);
    EXPECT_EQ(paper->NewPageUmu, 1);
}

TEST_F(FormatTest, WritingDefaultItemsGivesTheirTextForms)
{
    ASSERT_TRUE(LabelPrtini_Paper_Renew(2, "100"));
    EXPECT_EQ(fieldsOf(LabelPrtRecPaper),
              QStringList({"1", "00", "0", "0", "5040", "2400", "0", "0", "0", "0", "0", "1", "1"}));
    EXPECT_EQ(LabelPrtRecPaper.P(11), "");
    EXPECT_EQ(LabelPrtRecPaper.P(13), "");

    ASSERT_TRUE(LabelPrtini_String_Renew(2, "101"));
    // An empty text is written as one blank, so String1, String2 and PrintOrder at the end of the
    // record each appear as a single space.
    EXPECT_EQ(lineOf(LabelPrtRecString), s("1^01^1^ＭＳ　Ｐゴシック^False^False^9^False^False^0^0^0^0^ ^ ^ "));

    // Line P11 and P12 become empty whatever the buffer held.
    LabelPrtRecLine.setP(11, "x");
    ASSERT_TRUE(LabelPrtini_Line_Renew(2, "267"));
    EXPECT_EQ(lineOf(LabelPrtRecLine), "2^67^1^0^1^0^1^0^0^0^0^1440^720^^^ ");
}

TEST_F(FormatTest, RecordAndItemRoundTripForEveryFamily)
{
    for (const FamilyCase &c : familyCases()) {
        SCOPED_TRACE(c.name);
        const QString record = s(c.record);
        fill(*c.buffer, record);
        const QString key = c.buffer->PaperKubun() + c.buffer->ItemCode();
        // Mode 1 takes the kind and code from the buffer itself, so no key is passed.
        ASSERT_TRUE(c.renew(1, {}));

        // Item to record gives the record back.
        fill(*c.buffer, "9^99");
        // The buffer was just overwritten with "9^99", so a matching record below can come only
        // from the item and not from what the buffer held before.
        ASSERT_TRUE(c.renew(2, key));
        EXPECT_EQ(lineOf(*c.buffer), record);

        // Record to item gives the item back, field by field, after a fresh default.
        const QString written = lineOf(*c.buffer);
        // The item is looked up inside the lambda because the format is rebuilt between calls. A
        // snapshot must read the item that stands under the key at that moment.
        auto snapshot = [&] {
            QVariantList values;
            auto it = LabelPrtItem_Find(key);
            for (const char *name : {"PaperKubun", "ItemCode", "OutputF", "Left", "Top", "Width", "FontName",
                                     "FontBold", "String1", "DrawWidth", "FillColor", "AspectY", "Radius",
                                     "PicturePath", "Clip_Height2", "PrintOrder", "NewPageUmu"}) {
                // The name list mixes fields of several families. A name the item lacks raises
                // error 438 and is stored as an empty value, which keeps the positions equal in
                // both snapshots.
                try {
                    values << it->get(QString::fromUtf8(name));
                } catch (const PlatformError &e) {
                    EXPECT_EQ(e.number(), 438);
                    values << QVariant();
                }
            }
            return values;
        };
        const QVariantList before = snapshot();
        LSubPrt_Init();
        LSubPrt_Default_Set();
        // Proves that the rebuild really discarded the sample values. Without this, the final
        // comparison could pass even if mode 1 copied nothing.
        EXPECT_NE(snapshot(), before);
        fill(*c.buffer, written);
        ASSERT_TRUE(c.renew(1, {}));
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(FormatTest, BufferFieldsKeepTheirFixedWidths)
{
    fill(LabelPrtRecString, "1^05^10^F");
    EXPECT_EQ(LabelPrtRecString.P(0), "1");
    EXPECT_EQ(LabelPrtRecString.P(10), " "); // empty Pack padded to its one character
    LabelPrtRecString.setItemCode("7");
    // The item code is two characters wide and is padded on the right, so "7" becomes "7 " and not
    // "07".
    EXPECT_EQ(LabelPrtRecString.ItemCode(), "7 ");
    fill(LabelPrtRecPaper, "1^00^1^2^3^4^5^6^7^8^^1^1");
    ASSERT_TRUE(LabelPrtini_Paper_Renew(1, {}));
    // The eleventh place of the record was left empty, and an empty number reads as 0. An empty
    // truth value is instead a type mismatch.
    EXPECT_EQ(value("100", "DisplayUnit").toInt(), 0);
    EXPECT_EQ(value("100", "TateSu").toInt(), 8);
    // The paper buffer carries no P11 to P13.
    LabelPrtRecPaper.setP(12, "x");
    EXPECT_EQ(LabelPrtRecPaper.P(12), "");
}

TEST_F(FormatTest, RecordTextsAreReadByTheirFieldTypes)
{
    // Halves round to the even number, so 9.5 and 10.5 both give 10. A size is read from its
    // leading number, "&H10" is hexadecimal 16, and a non-zero number counts as true.
    struct Case {
        const char *bold;
        const char *size;
        bool boldValue;
        int sizeValue;
    } cases[] = {
        {"true", "9.5", true, 10}, {"-1", "10.5", true, 10}, {"2", " 12 pt", true, 12}, {"0", "", false, 0},
        {"FALSE", "&H10", false, 16},
    };
    for (const Case &c : cases) {
        fill(LabelPrtRecString, QStringLiteral("1^01^1^F^False^%1^%2").arg(c.bold, c.size) + "^False^False^0^0^0^0");
        ASSERT_TRUE(LabelPrtini_String_Renew(1, {}));
        EXPECT_EQ(value("101", "FontBold").toBool(), c.boldValue) << c.bold;
        EXPECT_EQ(value("101", "FontSize").toInt(), c.sizeValue) << c.size;
    }
}

TEST_F(FormatTest, ConversionErrorShowsTheBoxRetryRepeatsCancelGivesUp)
{
    const QString title = QStringLiteral("ソルテナ　エラーメッセージ");
    const QString overflow = "\r\n" + platform::errorDescription(platform::errOverflow) + "\r\n\r\n" +
                             s("  ( ここは 「共通フォーマット／文字列設定クラスオブジェクトの更新関数」内です。) ") +
                             s("\r\n\r\n  ( ｴﾗｰｺｰﾄﾞ= 6 ) ");
    // Retry runs the whole update again on the unchanged buffer, so the same overflow comes up a
    // second time. Cancel then ends it with false.
    boxes.expect(overflow, platform::vbRetry, title, platform::vbExclamation | platform::vbRetryCancel)
        .expect(overflow, platform::vbCancel, title);
    // The seventh place, 40000, is above 32767, the largest 16-bit integer, so the copy stops at
    // FontSize.
    fill(LabelPrtRecString, s("1^03^0^明朝^True^True^40000^True^True^255^5^6^1^a^b^4"));
    EXPECT_FALSE(LabelPrtini_String_Renew(1, {}));
    // The fields before the failing one were copied, the later ones not.
    EXPECT_EQ(value("103", "OutputF").toInt(), 0);
    EXPECT_EQ(value("103", "FontBold").toBool(), true);
    EXPECT_EQ(value("103", "FontSize").toInt(), 9);
    EXPECT_EQ(value("103", "FontStrikethru").toBool(), false);

    // An empty truth value is a type mismatch; Retry after the buffer is mended goes on.
    boxes.expectContaining(platform::errorDescription(platform::errTypeMismatch), platform::vbRetry, title);
    fill(LabelPrtRecString, s("1^03^1^明朝^^True^9^True^True^255^5^6^1^a^b^4"));
    // The responder mends the buffer while the box is being answered: P(2) is FontItalic, the
    // empty fifth place of the record. It still passes the call to the script, which supplies the
    // Retry.
    platform::setBoxResponder([&](const platform::BoxCall &call) {
        LabelPrtRecString.setP(2, "False");
        return boxes.respond(call);
    });
    EXPECT_TRUE(LabelPrtini_String_Renew(1, {}));
    EXPECT_EQ(value("103", "FontItalic").toBool(), false);
    EXPECT_EQ(value("103", "String2").toString(), "b");
}

TEST_F(FormatTest, MissingItemsAndResets)
{
    // A record for an item the format does not have changes nothing.
    fill(LabelPrtRecString, "1^08^0^X^True^True^1^True^True^1^1^1^1^a^b^1");
    // Mode 1 reports success even when the record's item does not exist, whereas modes 2 and 0
    // return false for an unknown key, as the picture and line calls below show.
    EXPECT_TRUE(LabelPrtini_String_Renew(1, {}));
    fill(LabelPrtRecString, "1^30^0^X^True^True^1^True^True^1^1^1^1^a^b^1");
    EXPECT_TRUE(LabelPrtini_String_Renew(1, {}));
    EXPECT_FALSE(LabelPrtItem_Find("130"));

    fill(LabelPrtRecPicture, "kept");
    EXPECT_FALSE(LabelPrtini_Picture_Renew(2, "199"));
    // The kind is one character wide, so "k" is the start of the earlier "kept": the failed call
    // left the buffer alone.
    EXPECT_EQ(LabelPrtRecPicture.PaperKubun(), "k");
    EXPECT_FALSE(LabelPrtini_Line_Renew(0, "168"));

    // Paper and strings have no reset.
    EXPECT_TRUE(LabelPrtini_String_Renew(0, "101"));
    EXPECT_TRUE(LabelPrtini_Paper_Renew(0, "100"));
    EXPECT_EQ(value("101", "OutputF").toInt(), 1);
    EXPECT_EQ(value("100", "Width").toFloat(), 5040);
    // A mode other than 0, 1 and 2 also returns true, so the result alone does not show that
    // anything was done.
    EXPECT_TRUE(LabelPrtini_String_Renew(7, "101"));

    auto line = colLabelPrtLine.Item(QStringLiteral("160"));
    line->BoxF = 2;
    line->DrawWidth = 5;
    line->PrintOrder = "4";
    ASSERT_TRUE(LabelPrtini_Line_Renew(0, "160"));
    ASSERT_TRUE(LabelPrtini_Line_Renew(2, "160"));
    // The reset is not the default build: output is off and the colours are "&H00000000" where the
    // build gives "0". The changed BoxF, DrawWidth and PrintOrder are back at 0, 1 and empty.
    EXPECT_EQ(lineOf(LabelPrtRecLine), "1^60^0^0^1^0^1^&H00000000^&H00000000^0^0^1440^720^^^ ");
    ASSERT_TRUE(LabelPrtini_Circle_Renew(0, "273"));
    EXPECT_EQ(value("273", "Radius").toFloat(), 720);
    EXPECT_EQ(value("273", "FillStyle").toInt(), 1);
    ASSERT_TRUE(LabelPrtini_Picture_Renew(0, "190"));
    EXPECT_EQ(value("190", "OutputF").toInt(), 0);
    // The picture reset gives 1440 where the default build gives 720, the reverse of the circle
    // radius.
    EXPECT_EQ(value("190", "Height1").toFloat(), 1440);
    EXPECT_EQ(value("190", "Clip_Height2").toFloat(), 1440);
}

TEST_F(FormatTest, FieldsByName)
{
    auto item = LabelPrtItem_Find("250");
    ASSERT_TRUE(item);
    item->set("Left", 56.7);
    item->set("FontSize", QStringLiteral("10.5"));
    item->set("PrintOrder", QStringLiteral("3"));
    item->set("FontBold", true);
    // Left is compared in single precision, because 56.7 has no exact binary form and would not
    // equal the double that was set.
    EXPECT_FLOAT_EQ(item->get("Left").toFloat(), 56.7f);
    EXPECT_EQ(item->get("FontSize").toInt(), 10);
    EXPECT_EQ(item->get("PrintOrder").toString(), "3");
    EXPECT_TRUE(item->get("FontBold").toBool());
    try {
        item->get("Radius");
        FAIL();
    } catch (const PlatformError &e) {
        EXPECT_EQ(e.number(), 438);
    }
    EXPECT_FALSE(LabelPrtItem_Find("299"));
    // Code 55 lies between the strings, which end at 50, and the lines, which start at 60. The
    // lookup gives an empty result and does not throw.
    EXPECT_FALSE(LabelPrtItem_Find("255"));
}

TEST_F(FormatTest, ChangeRecordsAndTheirKeys)
{
    // The blanks around the key are trimmed before it is stored, so the later "10003" collides
    // with this record and the first values stay.
    LclsLabelPrtiniRenew_Add(" 10003 ", "120", "0");
    ASSERT_TRUE(colLabelPrtRenew.contains("10003"));
    EXPECT_EQ(colLabelPrtRenew.Item(QStringLiteral("10003"))->LabelPrtini_LastValue, "120");
    EXPECT_EQ(colLabelPrtRenew.Item(QStringLiteral("10003"))->LabelPrtini_DefaultValue, "0");
    try {
        LclsLabelPrtiniRenew_Add("10003", "1", "2");
        FAIL();
    } catch (const PlatformError &e) {
        EXPECT_EQ(e.number(), platform::errDuplicateKey);
    }
    EXPECT_EQ(colLabelPrtRenew.Count(), 1);

    // A change key is the three-digit item key followed by a two-digit place in the record,
    // counted from 1. In "26016" the item is 260 and the place is 16, which is P(13), PrintOrder,
    // since kind and code take places 1 and 2. Places with no changeable field give an empty name.
    struct Case { const char *key; const char *field; } cases[] = {
        {"10003", "Left"}, {"26016", "PrintOrder"}, {"19015", "PicturePath"}, {"10011", "DisplayUnit"},
        {"10012", ""}, {"10013", ""}, {"25014", "String1"}, {"17004", "AspectX"}, {"16014", ""}, {"10001", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LabelPrtRenewField_Name(c.key), c.field) << c.key;
        if (*c.field) {
            // The first three characters are the item key, so this checks that name and key
            // convert back into each other.
            EXPECT_EQ(LabelPrtRenewKey_Get(QString(c.key).left(3), c.field), c.key);
        }
    }
    EXPECT_EQ(LabelPrtRenewKey_Get("100", "NewPageUmu"), "");
}
