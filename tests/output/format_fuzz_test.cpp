// A common format file damaged field by field, through its read, every drawing and a print to PDF:
// a value no drawing takes is refused as the file is read, with one box naming the file and line,
// and the format in use stays; a file that is read is drawn and printed with no error box.
#include "output/output_fixture.h"

#include <QFile>

#include <random>

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtBounds.h"
#include "formats/LabelPrtini.h"
#include "output/LabelOutput.h"
#include "platform/print/printers.h"

using namespace soltena;

namespace {

// Every field of every loaded item, as text: what "the format in use" is.
template <class T>
void fieldsOf(const platform::Collection<T> &items, QStringList &out)
{
    for (const auto &[key, item] : items)
        for (const auto &f : T::fields())
            out << key + u'.' + QLatin1String(f.name) + u'=' + item->get(QLatin1String(f.name)).toString();
}
QStringList loadedFormat()
{
    QStringList out;
    fieldsOf(colLabelPrtPaper, out);
    fieldsOf(colLabelPrtString, out);
    fieldsOf(colLabelPrtLine, out);
    fieldsOf(colLabelPrtCircle, out);
    fieldsOf(colLabelPrtPicture, out);
    return out;
}

class FormatFuzzTest : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        LabelPrtini_Init();
        ProgramVersion = QStringLiteral("2.1.5");
        fixParameterVersion = QStringLiteral("2.1.5");
        CurrentFileLabelPrtIni = QStringLiteral(".\\SoltenaPrt.inp");
        ASSERT_TRUE(QFile::copy(QStringLiteral(SOLTENA_SHIP_DIR "/SoltenaPrt.inp.org.2.1.5"), path("SoltenaPrt.inp")));
        shipped = readText("SoltenaPrt.inp");
        platform::setBoxResponder([this](const platform::BoxCall &c) {
            shown.push_back(c);
            // The question about lines of no record's form is answered No: the file is not taken.
            return QVariant((c.buttons & 0x7) == platform::vbYesNo ? platform::vbNo : platform::vbOK);
        });
    }
    void TearDown() override
    {
        ProgramVersion.clear();
        OutputTest::TearDown();
    }

    // Reads the file; when it was taken, draws both kinds on every surface and prints them to PDF.
    // Returns whether it was taken; `shown` holds every box.
    bool readDrawAndPrint()
    {
        shown.clear();
        if (!LabelPrtini_Read(1))
            return false;
        EXPECT_TRUE(shown.empty()) << shown.front().text.toStdString();
        for (int16_t target : {OutputTarget_NCurrentView, OutputTarget_LCurrentView})
            (target == OutputTarget_NCurrentView ? NamePlateOutput_Sub : LabelOutput_Sub)(target, 100, 1);
        EXPECT_TRUE(NamePlateOutput_Sub(OutputTarget_Printer, 100, 1));
        EXPECT_TRUE(LabelOutput_Sub(OutputTarget_Printer, 100, 1));
        platform::Printer().EndDoc();
        return true;
    }

    QStringList shipped;
    std::vector<platform::BoxCall> shown;
};

} // namespace

// The lines of the reports: line 60 of the name plate ten million twips wide, and its fill style
// -1, which the record's one character would cut to "-", read as 0, a solid fill: the plate a
// black block. Each is refused at the read with one box naming the line, the format in use stays
// (the frame transparent) and is drawn and printed as before.
TEST_F(FormatFuzzTest, ALineWidthOrFillStyleNoDrawingTakesIsRefusedWithOneBoxAndTheFormatInUseStays)
{
    const std::pair<const char *, const char *> damages[] = {
        {"1^60^1^1^20^", "1^60^1^1^10000000^"},
        {"1^60^1^1^20^0^1^", "1^60^1^1^20^0^-1^"},
    };
    for (const auto &[from, to] : damages) {
        SCOPED_TRACE(to);
        writeText("SoltenaPrt.inp", shipped);
        ASSERT_TRUE(readDrawAndPrint());
        const QStringList inUse = loadedFormat();
        QStringList lines = shipped;
        int lineNumber = 0;
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(QLatin1String(from))) {
                lines[i].replace(QLatin1String(from), QLatin1String(to));
                lineNumber = i + 1;
            }
        ASSERT_GT(lineNumber, 0);
        writeText("SoltenaPrt.inp", lines);
        EXPECT_FALSE(readDrawAndPrint());
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, QStringLiteral("「共通フォーマットファイル」に、扱える範囲を超える値があります。") + CrLf +
                                     QStringLiteral("    ファイル= .\\SoltenaPrt.inp    ") + QString::number(lineNumber) +
                                     QStringLiteral("行目") + CrLf + QStringLiteral("したがって、該当するフォーマットは使用できません。"));
        EXPECT_EQ(loadedFormat(), inUse);
        EXPECT_EQ(colLabelPrtLine.Item("160")->FillStyle, 1); // transparent: the plate's texts show
        // What stays is drawn and printed as before, with no box.
        shown.clear();
        writeText("SoltenaPrt.inp", shipped);
        EXPECT_TRUE(readDrawAndPrint());
        EXPECT_TRUE(shown.empty());
        EXPECT_FALSE(platform::Printer().lastDocument().isEmpty());
    }
}

// Seeded damage: one field of one record replaced by a value of every kind a hand or a broken
// disk leaves. Each file is refused at its read with one box and the format in use kept, or read,
// drawn and printed with no box at all. The seeds run in parts side by side, each part every
// FuzzParts-th seed.
constexpr unsigned FuzzParts = 4;
class FormatFuzzPartTest : public FormatFuzzTest, public ::testing::WithParamInterface<unsigned> {};
INSTANTIATE_TEST_SUITE_P(Parts, FormatFuzzPartTest, ::testing::Range(0u, FuzzParts));
TEST_P(FormatFuzzPartTest, EveryDamagedFieldIsRefusedAtTheReadOrDrawnAndPrinted)
{
    const QStringList values{"10000000", "-10000000", "1e38",  "-1e38", "1e39",       "nan",  "",
                             "abc",      "-1",        "32767", "32768", "2147483648", "-0",   "0.5",
                             "7",        "8",         "0",     "99",    "&H7FFFFFFF", "True", "ＭＳ"};
    std::vector<int> records;
    for (int i = 0; i < shipped.size(); ++i)
        if (shipped[i].size() > 5 && shipped[i][1] == u'^' && !shipped[i].startsWith(QLatin1String("0^-1")))
            records.push_back(i);
    ASSERT_FALSE(records.empty());
    int refused = 0, printed = 0;
    for (unsigned seed = 1 + GetParam(); seed <= 160; seed += FuzzParts) {
        std::mt19937 random(seed);
        const int line = records[random() % records.size()];
        QStringList fields = shipped[line].split(u'^');
        const int field = 2 + int(random() % (fields.size() - 3));
        const QString value = values[random() % values.size()];
        fields[field] = value;
        QStringList lines = shipped;
        lines[line] = fields.join(u'^');
        SCOPED_TRACE(QStringLiteral("seed %1: line %2 → %3").arg(seed).arg(line + 1).arg(lines[line]).toStdString());

        // Each seed starts from the shipped format in use.
        writeText("SoltenaPrt.inp", shipped);
        ASSERT_TRUE(LabelPrtini_Read(1));
        const QStringList inUse = loadedFormat();
        writeText("SoltenaPrt.inp", lines);
        if (readDrawAndPrint()) {
            ++printed;
            EXPECT_TRUE(shown.empty()) << shown.front().text.toStdString();
            EXPECT_TRUE(LabelPrtItems_OutOfBounds(LabelPrtItems_Loaded()).key3.isEmpty());
        } else {
            ++refused;
            EXPECT_EQ(shown.size(), 1u) << (shown.empty() ? std::string() : shown.back().text.toStdString());
            for (const platform::BoxCall &c : shown)
                EXPECT_FALSE(c.text.contains(QStringLiteral("ｴﾗｰｺｰﾄﾞ"))) << c.text.toStdString();
            EXPECT_EQ(loadedFormat(), inUse);
        }
    }
    // Both ends are met, in every part: the seeds are not all of one kind.
    EXPECT_GT(refused, 0);
    EXPECT_GT(printed, 0);
}

// Seeded damage of the file's bytes, as a disk, a copy or an editor in another code page leaves it:
// bits flipped, bytes replaced by control characters, lead bytes and bytes of no character, bytes
// left out or added, lines doubled or swapped, the file cut anywhere. Each file is read with at most
// one box beyond the note of another version (refused, or asked about and answered No), never a
// Retry box nor an error code, and the format in use kept; or it is read whole with every value
// within bounds and drawn with no box. SOLTENA_FUZZ_ROUNDS runs longer searches.
TEST_F(FormatFuzzTest, EveryDamagedByteIsReadWithOneBoxAtMostAndTheFormatInUseKeptWhenRefused)
{
    QFile file(QStringLiteral(SOLTENA_SHIP_DIR "/SoltenaPrt.inp.org.2.1.5"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    const int rounds = qEnvironmentVariableIsSet("SOLTENA_FUZZ_ROUNDS") ? qEnvironmentVariableIntValue("SOLTENA_FUZZ_ROUNDS") : 60;
    const unsigned firstSeed = qEnvironmentVariableIsSet("SOLTENA_FUZZ_SEED") ? unsigned(qEnvironmentVariableIntValue("SOLTENA_FUZZ_SEED")) : 1;
    const char special[] = {'\0', '\x01', '\x1A', '\x7F', '\x81', '\x82', '\x88', '\xA0', '\xFD', '\xFF', '^', '\r', '\n', '\t', ' '};
    writeBytes("SoltenaPrt.inp", original);
    ASSERT_TRUE(LabelPrtini_Read(1));
    const QStringList inUse = loadedFormat();
    int taken = 0, refused = 0;
    for (unsigned seed = firstSeed; seed < firstSeed + unsigned(rounds); ++seed) {
        std::mt19937 random(seed);
        QByteArray bytes = original;
        const auto at = [&] { return qsizetype(random() % std::max<qsizetype>(1, bytes.size())); };
        for (int damage = 0, damages = 1 + int(random() % 3); damage < damages; ++damage) {
            switch (random() % 7) {
            case 0: bytes[at()] = char(bytes[at()] ^ char(1 << (random() % 8))); break;
            case 1: bytes[at()] = special[random() % sizeof special]; break;
            case 2: bytes.remove(at(), 1 + qsizetype(random() % 8)); break;
            case 3: bytes.insert(at(), QByteArray(1 + int(random() % 4), special[random() % sizeof special])); break;
            case 4: bytes.truncate(at()); break;
            case 5: case 6: {
                QList<QByteArray> lines = bytes.split('\n');
                const qsizetype a = qsizetype(random() % lines.size()), b = qsizetype(random() % lines.size());
                if (random() % 2)
                    lines.insert(b, lines[a]);
                else
                    lines.swapItemsAt(a, b);
                bytes = lines.join('\n');
                break;
            }
            }
        }
        SCOPED_TRACE("seed " + std::to_string(seed));
        writeBytes("SoltenaPrt.inp", bytes);
        shown.clear();
        const bool read = LabelPrtini_Read(1);
        int boxes = 0;
        for (const platform::BoxCall &c : shown) {
            EXPECT_NE(c.buttons & 0x7, platform::vbRetryCancel) << c.text.toStdString();
            EXPECT_FALSE(c.text.contains(QStringLiteral("ｴﾗｰｺｰﾄﾞ"))) << c.text.toStdString();
            boxes += !c.text.startsWith(QStringLiteral("共通フォーマットのバージョンが異なります。"));
        }
        EXPECT_LE(boxes, 1);
        if (read) {
            ++taken;
            EXPECT_TRUE(LabelPrtItems_OutOfBounds(LabelPrtItems_Loaded()).key3.isEmpty());
            shown.clear();
            NamePlateOutput_Sub(OutputTarget_NCurrentView, 100, 1);
            LabelOutput_Sub(OutputTarget_LCurrentView, 100, 1);
            EXPECT_TRUE(shown.empty()) << shown.front().text.toStdString();
        } else {
            ++refused;
            EXPECT_EQ(loadedFormat(), inUse);
        }
        // The next file is read over the shipped format again.
        writeBytes("SoltenaPrt.inp", original);
        shown.clear();
        ASSERT_TRUE(LabelPrtini_Read(1));
        if (HasFailure())
            break;
    }
    std::printf("damaged files: %d taken, %d refused\n", taken, refused);
    EXPECT_GT(refused, 0);
}
