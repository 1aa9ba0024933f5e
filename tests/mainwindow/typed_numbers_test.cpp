// What a person types into the number boxes of the main program while a patient's work waits to be
// saved: patient 1001 open and claimed, 9 typed in 病床 and not saved, then every box found at run
// time in the designer (every display unit), the input window, the label date and the printer
// settings × every hostile text. Each text is refused with the box's own notice or taken within
// the box's bounds; no error box, no end; the patient stays open and claimed with its work pending
// and its stored bed untouched, and a save afterwards stores what was typed.
#include "main_fixture.h"

#include <QFile>
#include <QImage>

#include "designer/FrmLPSet_LN.h"
#include "designer/LPSet_LN.h"
#include "designer/LPSet_LN_ItemRules.h"
#include "formats/LabelPrtBounds.h"
#include "input/LLabelSet.h"
#include "mainwindow/KanjaWrite.h"
#include "mainwindow/PendingWork.h"
#include "output/FrmLPrinterSet.h"
#include "output/OutputCommon.h"
#include "platform/files/paths.h"
#include "support/hostile_numbers.h"

using namespace main_testing;
using namespace testing_support;

namespace {

const QString Patient = QStringLiteral("0000001001");

class TypedNumbersTest : public MainTest {
protected:
    void SetUp() override
    {
        MainTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(useShippedWindows());
        // The name plate's count as the parameters fill it: a count box left empty is refused.
        frmLabelInput().txtNP_OutputSuIn.setText(QString::number(NPOutputSuIniEffective));
        frmLPrinterSet().StartValues_Set();
        NP_StartPositionRead_Sub();
        DI_StartPositionRead_Sub();
        // A room of twelve beds, for the round whose beds the room file bounds.
        LclsByoshitsu_Add(QStringLiteral("01"), QStringLiteral("内科"), QStringLiteral("101"), QStringLiteral("12"), QStringLiteral("1"));
        storePatient(QStringLiteral("1001"), QStringLiteral("ｱｵｷ"), QStringLiteral("青木"), QDateTime::currentDateTime(),
                     QStringLiteral("01"), QStringLiteral("101"));
        storedBed(QStringLiteral("5"));
    }

    void storedBed(const QString &bed)
    {
        LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblKanja SET BedNo = ? WHERE KanjaNo = ?"), {bed, Patient});
    }

    platform::BoxResponder responder()
    {
        return [this](const platform::BoxCall &c) { return boxes.respond(c); };
    }

    // The patient as the reproduction leaves it: open, 9 typed in 病床 and not saved.
    void patientWithWorkPending()
    {
        ASSERT_EQ(openNumber(QStringLiteral("1001")), KanjaRead_Stored);
        ASSERT_EQ(frmLabelInput().txtBedNo.text(), QStringLiteral("5"));
        EXPECT_TRUE(TypeAndCheck(frmLabelInput().txtBedNo, QStringLiteral("9"), responder()).shown.empty());
        ASSERT_TRUE(KanjaChangeCheck_Sub());
    }

    // Whatever was typed, the patient is still open, and claimed with the lock file on.
    void patientOpen(const QString &where)
    {
        EXPECT_EQ(KanjaMode, KanjaMode_Stored) << where.toStdString();
        EXPECT_EQ(KanjaRecord.KanjaNo, Patient) << where.toStdString();
        if (iniKanjaRockControl == 1) {
            EXPECT_EQ(claimed(), Patient) << where.toStdString();
        }
    }
    // And, once each box has its text back, 9 stands in 病床 not saved.
    void patientKept(const QString &where)
    {
        patientOpen(where);
        EXPECT_EQ(frmLabelInput().txtBedNo.text(), QStringLiteral("9")) << where.toStdString();
        EXPECT_TRUE(KanjaChangeCheck_Sub()) << where.toStdString();
        EXPECT_EQ(storedField(QStringLiteral("1001"), QStringLiteral("BedNo")), QStringLiteral("5")) << where.toStdString();
    }

    // Every item kind of the name plate printed, so each item tab's boxes are open for typing: the
    // first string, line, circle and picture (a small picture file of the test folder).
    void everyNamePlateItemPrinted()
    {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(path(QStringLiteral("p.png"))));
        int order = 0;
        for (const QString &key2 : {LN_String_Key2[1], LN_Line_Key2[1], LN_Circle_Key2[1], LN_Picture_Key2[1]}) {
            const auto item = LabelPrtItem_Find(QStringLiteral("1") + key2);
            ASSERT_TRUE(item) << key2.toStdString();
            item->set(QStringLiteral("OutputF"), 1);
            item->set(QStringLiteral("PrintOrder"), QString::number(++order));
        }
        colLabelPrtPicture.Item(QStringLiteral("1") + LN_Picture_Key2[1])->PicturePath = QStringLiteral("p.png");
        LabelPrtini_PrintOrder_Make();
    }
};

// The designer's working format stays within the bounds the format model holds, and each sheet keeps a size.
void formatInBounds(const QString &where)
{
    EXPECT_TRUE(LNOutOfBounds_Find().tabKey.isEmpty()) << where.toStdString();
    for (const char *key : {"100", "200"}) {
        const auto paper = colLabelPrtPaperLN.Item(QString::fromLatin1(key));
        EXPECT_GT(paper->Width, 0) << where.toStdString();
        EXPECT_GT(paper->Height, 0) << where.toStdString();
        EXPECT_GE(paper->YokoSu, 1) << where.toStdString();
        EXPECT_GE(paper->TateSu, 1) << where.toStdString();
    }
}

// Every count of the patient's labels stays within what the parameters allow.
void countsInBounds(const QString &where)
{
    for (const LabelSetType &set : LabelRecord.Sets)
        EXPECT_TRUE(set.OutputSu >= 0 && set.OutputSu <= iniOutputSuMax) << where.toStdString();
}

// The next copy of either kind starts on its sheet.
void startsOnTheSheet(const QString &where)
{
    const PrintPositionStateType &s = PrintPositionState;
    const auto label = colLabelPrtPaper.Item(QStringLiteral("200")), plate = colLabelPrtPaper.Item(QStringLiteral("100"));
    EXPECT_TRUE(s.DI_NextRow >= 0 && s.DI_NextRow < std::max<int>(label->TateSu, 1) && s.DI_NextCol >= 0 &&
                s.DI_NextCol < std::max<int>(label->YokoSu, 1))
        << where.toStdString();
    EXPECT_TRUE(s.NP_NextRow >= 0 && s.NP_NextRow < std::max<int>(plate->TateSu, 1) && s.NP_NextCol >= 0 &&
                s.NP_NextCol < std::max<int>(plate->YokoSu, 1))
        << where.toStdString();
}

} // namespace

// Full-width digits typed or pasted into a number box are read as the half-width ones, in every
// window: each box of the input window, the label date and the printer settings (found at run time)
// that takes "2" and refuses "abc" takes "２" and "１２" as "2" and "12", showing no box and leaving
// the half-width text in the box (what a print counts and a save stores); the name plate's count,
// the label counts and the set number among them.
TEST_F(TypedNumbersTest, FullWidthDigitsAreReadAsHalfWidthInEveryNumberBox)
{
    using testing_support::Entry;
    FrmMain &m = frmMain();
    patientWithWorkPending();
    m.mnuEditDate_Click();
    frmLDate().optLDate(2).setValue(true);
    m.mnuEditPrinterSet_Click();
    for (const Entry entry : {Entry::Typed, Entry::Pasted}) {
        SCOPED_TRACE(entry == Entry::Typed ? "typed" : "pasted");
        std::vector<const platform::TextBox *> numberBoxes;
        for (QWidget *window : {static_cast<QWidget *>(&frmLabelInput()), static_cast<QWidget *>(&frmLDate()),
                                static_cast<QWidget *>(&frmLPrinterSet())}) {
            for (platform::TextBox *box : CheckedTextBoxes(*window)) {
                SCOPED_TRACE(box->objectName().toStdString());
                const QString held = box->text();
                const bool half = TypeAndCheck(*box, QStringLiteral("2"), responder()).shown.empty();
                const QString taken = box->text();
                TypeAndCheck(*box, held, responder());
                const bool letters = TypeAndCheck(*box, QStringLiteral("abc"), responder()).shown.empty();
                TypeAndCheck(*box, held, responder());
                if (!half || letters)
                    continue; // no number box, or one that does not take 2 here
                const Typed wide = TypeAndCheck(*box, QStringLiteral("２"), responder(), entry);
                EXPECT_TRUE(wide.shown.empty()) << wide.shown.front().text.toStdString();
                EXPECT_EQ(box->text(), taken);
                // Taken, not only shown: the set number pasted is the set in use.
                if (box == &frmLabelInput().txtSetNoIn)
                    EXPECT_EQ(QString::number(CurrentSetIndex + 1), taken);
                TypeAndCheck(*box, held, responder());
                numberBoxes.push_back(box);
            }
        }
        const FrmLabelInput &input = frmLabelInput();
        for (const platform::TextBox *box : {&input.txtNP_OutputSuIn, &input.txtOutputSuIn, &input.txtOutputSuHalfIn,
                                             &input.txtSetNoIn})
            EXPECT_NE(std::find(numberBoxes.begin(), numberBoxes.end(), box), numberBoxes.end())
                << box->objectName().toStdString();
        // Two full-width digits into the name plate's count (up to 8 here) are taken as the number they
        // show, and that number is what a print counts.
        platform::TextBox &count = frmLabelInput().txtNP_OutputSuIn;
        const QString held = count.text();
        const Typed two = TypeAndCheck(count, QStringLiteral("０７"), responder(), entry);
        EXPECT_TRUE(two.shown.empty()) << two.shown.front().text.toStdString();
        // (A typed leading zero never enters the box; a pasted one may stay.)
        EXPECT_TRUE(count.text() == QStringLiteral("7") || count.text() == QStringLiteral("07")) << count.text().toStdString();
        EXPECT_EQ(CountOfText(count.text()), 7);
        TypeAndCheck(count, held, responder());
    }
    patientKept(QStringLiteral("after every box"));
}

// The reproduction's state, then the whole table: with the shipped parameters (the lock file off,
// beds taken as texts), and with the lock file on and beds bounded by the room file; the designer
// and the side windows each in a round of their own, from the same pending work.
struct TypedNumbersRound {
    bool lockFile;
    bool designer; // else the input window, the label date and the printer settings
};

class TypedNumbersRoundTest : public TypedNumbersTest, public testing::WithParamInterface<TypedNumbersRound> {};

TEST_P(TypedNumbersRoundTest, EveryBoxOfEveryWindowRefusesOrBoundsEveryHostileTextAndThePatientsWorkWaits)
{
    const TypedNumbersRound round = GetParam();
    FrmMain &m = frmMain();
    everyNamePlateItemPrinted();
    SCOPED_TRACE(round.lockFile ? "lock file on, beds of the room file" : "shipped parameters");
    if (round.lockFile) {
        lockFileTaskStart();
        iniBedNoInput_UseOfFileLByoshitsu = 1;
    }
    patientWithWorkPending();
    patientKept(QStringLiteral("after 9 was typed"));
    int cases = 0;
    const auto kept = [this](const std::function<void(const QString &)> &inBounds) {
        return [this, inBounds](const QString &where) {
            inBounds(where);
            patientOpen(where);
        };
    };

    if (round.designer) {
        // The designer as the reproduction opens it: 印刷フォーマット設定 → ネームプレート → 線・長方形.
        // Every unit takes the texts whose meaning depends on the unit; twips all of them. Its OK
        // then takes the working format (a string below the label is only warned of).
        bool shown = false;
        platform::setModalRunner([&](platform::Form &f) {
            shown = true;
            auto &w = static_cast<FrmLPSet_LN &>(f);
            w.chkLPS_LN_PictureClip_Use.setValue(1);
            const QStringList perUnit{QStringLiteral("0.001"), QStringLiteral("1e38"), QStringLiteral("-1e38"),
                                      QStringLiteral("2147483648"), QStringLiteral("99999999")};
            for (int unit = 0; unit <= 4; ++unit) {
                SCOPED_TRACE("unit " + std::to_string(unit));
                w.optLPS_LN_DisplayUnit(unit).setValue(true);
                cases += TypeHostileTextsIntoEveryBox(w, unit == 0 ? HostileNumberTexts() : perUnit, responder(),
                                                      kept(formatInBounds));
            }
            w.optLPS_LN_DisplayUnit(0).setValue(true);
            boxes.expectContaining(QString(), platform::vbOK, MsgTitleNormal);
            w.cmdLPS_OK.click();
            boxes.clear();
        });
        m.mnuLPSet_NamePlateLine_Click();
        EXPECT_TRUE(shown);
        EXPECT_GT(cases, 0) << "no box found in the designer";
        EXPECT_TRUE(LabelPrtItems_OutOfBounds(LabelPrtItems_Loaded()).key3.isEmpty());
        patientKept(QStringLiteral("after the designer"));
        // And it opens again: nothing of it was left half-made.
        shown = false;
        platform::setModalRunner([&](platform::Form &f) {
            shown = true;
            static_cast<FrmLPSet_LN &>(f).cmdLPS_Cancel.click();
        });
        m.mnuLPSet_NamePlateLine_Click();
        EXPECT_TRUE(shown);
        platform::setModalRunner({});
    } else {
        // The side windows as the clerk has them: the input window, and the label date (a date of
        // its own chosen, which opens its box) and the printer settings from the 編集 menu.
        m.mnuEditDate_Click();
        frmLDate().optLDate(2).setValue(true);
        m.mnuEditPrinterSet_Click();
        const struct {
            const char *name;
            QWidget *window;
            std::function<void(const QString &)> inBounds;
        } windows[] = {
            {"input", &frmLabelInput(), countsInBounds},
            {"label date", &frmLDate(), countsInBounds},
            {"printer settings", &frmLPrinterSet(), startsOnTheSheet},
        };
        for (const auto &w : windows) {
            SCOPED_TRACE(w.name);
            const int before = cases;
            cases += TypeHostileTextsIntoEveryBox(*w.window, HostileNumberTexts(), responder(), kept(w.inBounds));
            EXPECT_GT(cases, before) << "no box found";
            patientKept(QString::fromLatin1(w.name));
        }
        // The bed itself was one of the boxes, and the counts of the name plate and of the labels.
        for (const platform::TextBox *box : {&frmLabelInput().txtBedNo, &frmLabelInput().txtNP_OutputSuIn, &frmLabelInput().txtOutputSuIn}) {
            const std::vector<platform::TextBox *> found = CheckedTextBoxes(frmLabelInput());
            EXPECT_NE(std::find(found.begin(), found.end(), box), found.end()) << box->objectName().toStdString();
        }
    }
    boxes.verifyAllShown();

    // The work is still the clerk's: pending, the stored bed untouched; 保存 stores what was typed.
    patientKept(QStringLiteral("after every window"));
    EXPECT_TRUE(PendingWork_Exists(WorkLeave::End));
    m.cmdWrite_Click();
    boxes.verifyAllShown();
    EXPECT_EQ(storedField(QStringLiteral("1001"), QStringLiteral("BedNo")), QStringLiteral("9"));
}

INSTANTIATE_TEST_SUITE_P(Rounds, TypedNumbersRoundTest,
                         testing::Values(TypedNumbersRound{false, true}, TypedNumbersRound{false, false},
                                         TypedNumbersRound{true, true}, TypedNumbersRound{true, false}),
                         [](const testing::TestParamInfo<TypedNumbersRound> &info) {
                             return std::string(info.param.lockFile ? "LockFile" : "Shipped") +
                                    (info.param.designer ? "Designer" : "SideWindows");
                         });
