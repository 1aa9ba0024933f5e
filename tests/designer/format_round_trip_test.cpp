// Generated formats through the designer: a whole format drawn from the format's description is
// opened in the designer, the clerk goes to a tab, picks an item there and confirms each of its
// boxes as it stands, and presses ＯＫ. What the designer keeps is the format drawn,
// and saved by 共通フォーマットの上書き保存 or into a patient's own rows it reads back the same.
#include "designer_fixture.h"
#include "support/format_generators.h"
#include "support/patient_rows_database.h"

#include <rapidcheck/gtest.h>

#include <iostream>
#include <iterator>
#include <numeric>
#include <sstream>

#include "formats/LtblLabelPrt.h"
#include "mainwindow/PendingWork.h"

using namespace soltena;
using testing_support::DrawFormat;
using testing_support::FirstDifference;
using testing_support::FormatDescribed;

namespace {

// One instance for each tab of the designer (the paper and the four item tabs), each with its share
// of the run's cases: the tabs' rounds run side by side.
class DesignerRoundTrip : public DesignerFileTest, public ::testing::WithParamInterface<int> {
protected:
    static inline const QString kPatient = QStringLiteral("0000000123");

    void SetUp() override
    {
        DesignerFileTest::SetUp();
        testing_support::PatientRowsDatabase_Open(kPatient);
    }
    void TearDown() override
    {
        testing_support::PatientRowsDatabase_Close();
        DesignerFileTest::TearDown();
    }

    // The clerk's round: the tab drawn (the paper, or an item tab and the item drawn of its list),
    // Enter in each of its boxes as they stand, then ＯＫ. (One tab a case: each confirmation
    // redraws the preview of every item, and the instances go through every tab between them.)
    static void goThroughAndConfirm(FrmLPSet_LN &w, int tab, int pick)
    {
        const std::pair<const char *, platform::ComboBox *> tabs[] = {
            {"LN_Paper", nullptr},
            {"LN_String", &w.cboLPS_LN_String_ItemName},
            {"LN_Line", &w.cboLPS_LN_Line_ItemName},
            {"LN_Circle", &w.cboLPS_LN_Circle_ItemName},
            {"LN_Picture", &w.cboLPS_LN_Picture_ItemName},
        };
        const auto [key, combo] = tabs[tab];
        w.tbsLPSet_LN.select(QString::fromLatin1(key));
        if (combo && combo->listCount() > 0) {
            combo->setText(combo->list(pick % combo->listCount()));
            w.Combo_Click(*combo);
        }
        for (const FrmLPSet_LN::EntryBox &e : w.entryBoxes())
            if (e.box->isVisibleTo(&w) && e.box->isEnabled()) {
                int enter = platform::vbKeyReturn;
                platform::fire(e.box->KeyDown, enter, 0);
            }
        w.cmdLPS_OK.click();
    }
};

constexpr const char *kTabs[] = {"paper", "string", "line", "circle", "picture"};
constexpr int kTabCount = int(std::size(kTabs));

// Checks `property` over this instance's share of the cases a run checks (the run's count over
// `shares`, each share from a seed of its own), reported as a property of the whole test is.
template <class Property>
void checkShare(Property &&property, int share, int shares)
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    rc::detail::TestMetadata metadata;
    metadata.id = std::string(info->test_suite_name()) + '/' + info->name();
    metadata.description = info->name();
    rc::detail::TestParams params = rc::detail::configuration().testParams;
    params.maxSuccess = (params.maxSuccess + shares - 1) / shares;
    params.seed += uint64_t(share);
    const rc::detail::TestResult result = rc::detail::checkTestable(std::forward<Property>(property), metadata, params);
    std::ostringstream said;
    rc::detail::printResultMessage(result, said);
    if (!result.is<rc::detail::SuccessResult>())
        FAIL() << said.str();
    std::cout << said.str() << std::endl;
}

// The words the tabs have for the clerk whenever their checks meet a value they take but advise
// against: a line or circle style other than solid, a string below the label.
const QStringList kAdvice{QStringLiteral("以下の場合は、「線の種類」は「実線」となってしまいます。"),
                          QStringLiteral("」項目の「出力位置（上から）」が、ラベルの縦サイズを超えています。")};

} // namespace

INSTANTIATE_TEST_SUITE_P(Tabs, DesignerRoundTrip, ::testing::Range(0, kTabCount),
                         [](const ::testing::TestParamInfo<int> &t) { return std::string(kTabs[t.param]); });

TEST_P(DesignerRoundTrip, AFormatThroughTheDesignersOkIsKeptAndSavedAsDrawn)
{
    const int tab = GetParam();
    FrmMain &m = frmMain();
    // Every box of a case, answered as the clerk answers a notice; the fixture's script is not used.
    QStringList shown;
    platform::setBoxResponder([&shown](const platform::BoxCall &call) -> QVariant {
        shown << call.text;
        return call.text.startsWith(QStringLiteral("変更した印刷フォーマットを上書き保存しますか")) ? platform::vbYes : platform::vbOK;
    });
    checkShare([&] {
        shown.clear();
        LSubPrt_Init();
        LSubPrt_Default_Set();
        LPSet_LN_Init();
        FormatWork_Init();
        DrawFormat(LabelPrtItems_Loaded());
        CurrentPaperKubun = *rc::gen::element(QStringLiteral("1"), QStringLiteral("2"));
        const QStringList drawn = FormatDescribed(LabelPrtItems_Loaded());
        // A paper never laid out (no labels across or down, or a label of no width or height, as a
        // format holds before its paper is set) is refused by the paper tab as the designer opens and
        // at each step, naming the field: ＯＫ takes nothing until the clerk lays the paper out, and
        // キャンセル leaves the format as it was. Besides, the tabs' advice.
        QStringList allowed = kAdvice;
        bool laidOut = true;
        for (const auto &[field, caption] : {std::pair{".YokoSu=", u"横並び数"}, std::pair{".TateSu=", u"縦並び数"},
                                             std::pair{".Width=", u"横間隔"}, std::pair{".Height=", u"縦間隔"}})
            if (drawn.contains(CurrentPaperKubun + QStringLiteral("00") + QLatin1String(field) + u'0')) {
                laidOut = false;
                allowed << QStringLiteral("用紙タブの「%1」は、").arg(QString::fromUtf16(caption));
            }
        RC_CLASSIFY(!laidOut, "a paper never laid out");
        std::vector<int> places(64);
        std::iota(places.begin(), places.end(), 0);
        const int pick = *rc::gen::elementOf(places); // the item, at its place in the tab's list
        bool closed = false;
        open([&](FrmLPSet_LN &w) {
            goThroughAndConfirm(w, tab, pick);
            closed = !w.isVisible();
            if (!closed)
                w.cmdLPS_Cancel.click();
        });
        for (const QString &text : shown)
            RC_ASSERT((std::ranges::any_of(allowed, [&](const QString &a) { return text.contains(a); }) ? QString() : text)
                          .toStdString() == std::string());
        RC_ASSERT(closed == laidOut);
        RC_ASSERT(FirstDifference(drawn, FormatDescribed(LabelPrtItems_Loaded())) == std::string());
        shown.clear();

        // 共通フォーマットの上書き保存 (はい), and the file read as at the next start.
        m.mnuLPSet_LN_Write_Click();
        RC_ASSERT(shown == QStringList{QStringLiteral("変更した印刷フォーマットを上書き保存しますか？")});
        LSubPrt_Init();
        LSubPrt_Default_Set();
        RC_ASSERT(LabelPrtini_Read(1));
        RC_ASSERT(FirstDifference(drawn, FormatDescribed(LabelPrtItems_Loaded())) == std::string());

        // The patient's own rows, written and read back.
        RC_ASSERT(LtblLabelPrt_Write() == platform::True);
        LSubPrt_Init();
        LSubPrt_Default_Set();
        RC_ASSERT(LtblLabelPrt_Read(1) == platform::True);
        RC_ASSERT(FirstDifference(drawn, FormatDescribed(LabelPrtItems_Loaded())) == std::string());
        RC_ASSERT(shown.size() == 1);
    }, tab, kTabCount);
}
