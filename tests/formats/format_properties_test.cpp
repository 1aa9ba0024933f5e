// Generated formats through each store: whatever a writer stores, its reader gives back
// identical; a text a store cannot hold is refused by its writer with one box naming the item, the
// field and the character or width, and what was stored stays as it was. Each property builds its
// store once and runs every case on it, each case starting from the built-in format again.
#include "formats_fixture.h"
#include "support/format_generators.h"

#include <rapidcheck/gtest.h>

#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "datastore/LtblKanja.h"
#include "formats/LabelPrtini.h"
#include "formats/LabelPrtTexts.h"
#include "formats/LtblLabelPrt.h"
#include "platform/db/dao.h"
#include "platform/files/paths.h"

using namespace soltena;
using testing_support::DrawFormat;
using testing_support::FirstDifference;
using testing_support::FormatDescribed;
using platform::True;

namespace {

void freshFormat()
{
    LSubPrt_Init();
    LSubPrt_Default_Set();
}

// The boxes of one case: the script of a case before it (one that failed) is dropped, and the
// count starts again.
class CaseBoxes {
public:
    explicit CaseBoxes(testing_support::ScriptedBoxes &boxes) : boxes_(boxes), before_(boxes.shownCount()) { boxes.clear(); }
    int shown() const { return boxes_.shownCount() - before_; }
    const platform::BoxCall &last() const { return boxes_.log().back(); }

private:
    testing_support::ScriptedBoxes &boxes_;
    int before_;
};

} // namespace

class CommonFileProperty : public CommonFileTest {};

class PatientRowsProperty : public PatientRowsTest {
protected:
    QStringList storedRows()
    {
        QStringList out;
        platform::Recordset rs = LabelMdbDatabase.OpenRecordset(
            "SELECT * FROM tblLabelPrt WHERE KanjaNo = ? ORDER BY PaperKubun, ItemCode", {kPatient});
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList fields{rs.Fields("PaperKubun").toString(), rs.Fields("ItemCode").toString()};
            for (int n = 0; n < 14; ++n)
                fields << rs.Fields(QStringLiteral("ParaField%1").arg(n)).toString();
            out << fields.join(u'^');
        }
        return out;
    }
};

namespace {

// A text the store cannot hold put into a drawn place of the loaded format: where, and the part of
// the refusal box that names why.
struct Spoiled {
    testing_support::TextPlace place;
    QString named;
};

enum class Spoil { Unheld, FileBreak, OverWidth };

Spoiled spoilOneText(Spoil how)
{
    using namespace testing_support;
    std::vector<TextPlace> places = TextPlaces(LabelPrtItems_Loaded());
    // Over-width texts go where a column holds any text; the others into any free text.
    std::erase_if(places, [](const TextPlace &p) { return !p.free; });
    const TextPlace place = *rc::gen::elementOf(places);
    const int width = LabelPrtText_RowWidth(place.slot);
    QString text;
    QString named;
    switch (how) {
    case Spoil::Unheld: {
        text = *TextWithUnheld(width);
        named = platform::characterNamed(*platform::cp932FirstUnheld(text));
        break;
    }
    case Spoil::FileBreak:
        text = *TextWithFileBreak(width);
        named = text.contains(u'^') ? QStringLiteral("「^」") : QStringLiteral("制御文字");
        break;
    case Spoil::OverWidth:
        text = *TextOverWidth(width);
        named = QStringLiteral("%1バイトを超えています").arg(width);
        break;
    }
    LabelPrtItem_Find(place.key3)->set(place.field, text);
    RC_TAG(place.field.toStdString());
    return {place, named};
}

} // namespace

TEST_F(CommonFileProperty, EveryFormatWrittenReadsBackIdentical)
{
    rc::detail::checkGTest([this] {
        const CaseBoxes shown(boxes);
        freshFormat();
        DrawFormat(LabelPrtItems_Loaded());
        const QStringList written = FormatDescribed(LabelPrtItems_Loaded());
        RC_ASSERT(LabelPrtini_Write());
        freshFormat();
        RC_ASSERT(LabelPrtini_Read(1));
        RC_ASSERT(FirstDifference(written, FormatDescribed(LabelPrtItems_Loaded())) == std::string());
        RC_ASSERT(shown.shown() == 0);
    });
}

TEST_F(PatientRowsProperty, EveryFormatWrittenReadsBackIdentical)
{
    rc::detail::checkGTest([this] {
        const CaseBoxes shown(boxes);
        freshFormat();
        DrawFormat(LabelPrtItems_Loaded());
        const QStringList written = FormatDescribed(LabelPrtItems_Loaded());
        // The rows of the case before are the patient's stored rows: the writer replaces them.
        RC_ASSERT(LtblLabelPrt_Write() == True);
        freshFormat();
        RC_ASSERT(LtblLabelPrt_Read(1) == True);
        RC_ASSERT(FirstDifference(written, FormatDescribed(LabelPrtItems_Loaded())) == std::string());
        RC_ASSERT(shown.shown() == 0);
    });
}

// The file takes neither a character CP932 does not hold nor a "^" or control character; the
// refusal names the item, the field and the character, and the file in use stays as it was.
TEST_F(CommonFileProperty, ATextTheFileCannotHoldIsRefusedByItsWriter)
{
    rc::detail::checkGTest([this] {
        const CaseBoxes shown(boxes);
        freshFormat();
        RC_ASSERT(LabelPrtini_Write());
        const QByteArray before = readBytes("SoltenaPrt.inp");
        DrawFormat(LabelPrtItems_Loaded());
        const Spoiled spoiled = spoilOneText(*rc::gen::element(Spoil::Unheld, Spoil::FileBreak));
        boxes.expectContaining(QStringLiteral("項目= ") + spoiled.place.key3 + QStringLiteral("  ") + spoiled.place.field,
                               platform::vbOK);
        RC_ASSERT(!LabelPrtini_Write());
        RC_ASSERT(shown.shown() == 1);
        RC_ASSERT(shown.last().text.contains(spoiled.named));
        RC_ASSERT(readBytes("SoltenaPrt.inp") == before);
    });
}

// A patient's rows take no text longer than its column or of a character CP932 does not hold;
// the rows stored before stay.
TEST_F(PatientRowsProperty, ATextTheRowsCannotHoldIsRefusedByTheirWriter)
{
    rc::detail::checkGTest([this] {
        const CaseBoxes shown(boxes);
        freshFormat();
        RC_ASSERT(LtblLabelPrt_Write() == True);
        const QStringList before = storedRows();
        DrawFormat(LabelPrtItems_Loaded());
        const Spoiled spoiled = spoilOneText(*rc::gen::element(Spoil::Unheld, Spoil::OverWidth));
        boxes.expectContaining(QStringLiteral("項目= ") + spoiled.place.key3 + QStringLiteral("  ") + spoiled.place.field,
                               platform::vbOK);
        RC_ASSERT(LtblLabelPrt_Write() != True);
        RC_ASSERT(shown.shown() == 1);
        RC_ASSERT(shown.last().text.contains(spoiled.named));
        RC_ASSERT(storedRows() == before);
    });
}

// Rows put into the table by any other means are judged by the same description when read: a
// text longer than its column or of a character CP932 does not hold is refused with one box, and
// the format in use stays.
TEST_F(PatientRowsProperty, ATextTheRowsCannotHoldIsRefusedByTheirReader)
{
    rc::detail::checkGTest([this] {
        const CaseBoxes shown(boxes);
        freshFormat();
        RC_ASSERT(LtblLabelPrt_Write() == True);
        const Spoiled spoiled = spoilOneText(*rc::gen::element(Spoil::Unheld, Spoil::OverWidth));
        // Stored past the writer's check, as a foreign program might: the engine keeps what it is given.
        const QString text = LabelPrtItem_Find(spoiled.place.key3)->get(spoiled.place.field).toString();
        const QString column = QStringLiteral("ParaField%1").arg(spoiled.place.slot - 2);
        const QVariantList where{kPatient, spoiled.place.key3.left(1), spoiled.place.key3.mid(1)};
        LabelMdbDatabase.Execute(
            QStringLiteral("UPDATE tblLabelPrt SET %1 = ? WHERE KanjaNo = ? AND PaperKubun = ? AND ItemCode = ?").arg(column),
            QVariantList{text} + where);
        platform::Recordset rs = LabelMdbDatabase.OpenRecordset(
            QStringLiteral("SELECT %1 FROM tblLabelPrt WHERE KanjaNo = ? AND PaperKubun = ? AND ItemCode = ?").arg(column),
            where);
        // An engine that cuts on its own leaves nothing to refuse.
        RC_PRE(rs.Fields(column).toString() == text);
        rs.Close();
        freshFormat();
        const QStringList inUse = FormatDescribed(LabelPrtItems_Loaded());
        boxes.expectContaining(QStringLiteral("項目= ") + spoiled.place.key3, platform::vbOK);
        RC_ASSERT(LtblLabelPrt_Read(1) != True);
        RC_ASSERT(shown.shown() == 1);
        RC_ASSERT(shown.last().text.contains(spoiled.named));
        RC_ASSERT(FormatDescribed(LabelPrtItems_Loaded()) == inUse);
    });
}

// The reproductions: what the input method types for characters of CP932 goes into the file as the
// code page holds it and reads back in the form the code page gives; a character with no CP932
// form is refused by the writer, naming it and what to type instead, never stored as "?".
TEST_F(CommonFileProperty, TheInputMethodsCharactersAreStoredAsTheCodePageHoldsThem)
{
    struct Stored { const char16_t *typed; const char *bytes; const char16_t *read; } stored[] = {
        {u"No.〜", "No.\x81\x60", u"No.～"}, {u"−1", "\x81\x7C" "1", u"－1"}, {u"‖", "\x81\x61", u"∥"},
        {u"a—b", "a\x81\x5C" "b", u"a―b"},  {u"¢£¬", "\x81\x91\x81\x92\x81\xCA", u"￠￡￢"},
    };
    for (const Stored &c : stored) {
        freshFormat();
        colLabelPrtString.Item("101")->String1 = QString::fromUtf16(c.typed);
        ASSERT_TRUE(LabelPrtini_Write());
        EXPECT_TRUE(readBytes("SoltenaPrt.inp").contains(QByteArray("^") + c.bytes + '^')) << c.bytes;
        freshFormat();
        ASSERT_TRUE(LabelPrtini_Read(1));
        EXPECT_EQ(value("101", "String1").toString(), QString::fromUtf16(c.read));
    }
    const QByteArray before = readBytes("SoltenaPrt.inp");
    struct Refused { const char *key3; const char *field; const char16_t *text; const char16_t *named; } refused[] = {
        {"101", "String1", u"\\¥100", u"「¥」(U+00A5)（代わりに「￥」(U+FFE5)）"},
        {"190", "PicturePath", u"café—logo.png", u"「é」(U+00E9)"},
        {"101", "String1", u"No.^1", u"「^」"},
        {"101", "String1", u"No.\r\n1", u"制御文字"},
    };
    for (const Refused &c : refused) {
        freshFormat();
        LabelPrtItem_Find(QString::fromLatin1(c.key3))->set(QString::fromLatin1(c.field), QString::fromUtf16(c.text));
        boxes.expectContaining(QString::fromUtf16(c.named), platform::vbOK);
        EXPECT_FALSE(LabelPrtini_Write()) << c.field;
        EXPECT_EQ(readBytes("SoltenaPrt.inp"), before);
    }
}

// 130 「あ」 are 260 bytes: refused whole by the rows' writer, not read back as 127.
TEST_F(PatientRowsProperty, ATextOverItsColumnIsRefusedNotCut)
{
    colLabelPrtString.Item("101")->String1 = QString(127, u'あ') + u'a';
    ASSERT_EQ(LtblLabelPrt_Write(true), True);
    freshFormat();
    ASSERT_EQ(LtblLabelPrt_Read(1), True);
    EXPECT_EQ(value("101", "String1").toString(), QString(127, u'あ') + u'a');

    colLabelPrtString.Item("101")->String1 = QString(130, u'あ');
    boxes.expectContaining(QStringLiteral("項目= 101  String1\r\n    255バイトを超えています"), platform::vbOK);
    EXPECT_NE(LtblLabelPrt_Write(false), True);
    freshFormat();
    ASSERT_EQ(LtblLabelPrt_Read(1), True);
    EXPECT_EQ(value("101", "String1").toString(), QString(127, u'あ') + u'a');
}

// A patient's rows hold a "^" or a line end in a text (each value has a column of its own), but the
// common format file does not: 共通 ← 個別 refuses it with one box, and the file stays as it was,
// never read back as other fields.
TEST_F(PatientRowsProperty, ARowTextTheFileCannotHoldIsNotCopiedIntoTheCommonFile)
{
    CurrentFileLabelPrtIni = path("SoltenaPrt.inp");
    ASSERT_TRUE(LabelPrtini_Write());
    const QByteArray before = readBytes("SoltenaPrt.inp");
    for (const QString &text : {QStringLiteral("No.^1^"), QStringLiteral("様\r\n1^01")}) {
        colLabelPrtString.Item("101")->String2 = text;
        ASSERT_EQ(LtblLabelPrt_Write(false), True);
        freshFormat();
        ASSERT_EQ(LtblLabelPrt_Read(1), True);
        ASSERT_EQ(value("101", "String2").toString(), text);
        boxes.expectContaining(QStringLiteral("項目= 101  String2"), platform::vbOK);
        EXPECT_FALSE(LabelPrtini_Write());
        EXPECT_EQ(readBytes("SoltenaPrt.inp"), before);
    }
}
