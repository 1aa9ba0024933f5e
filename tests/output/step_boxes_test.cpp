#include "support/fixture.h"

#include "common/LSubMsg.h"
#include "datastore/LabelMdb.h"
#include "output/OutputCommon.h"
#include "platform/db/dao.h"
#include "platform/files/textfile.h"
#include "platform/system/lasting.h"
#include "platform/system/runtime.h"

#include <functional>

using namespace soltena;

namespace {

// A step runner of the programs, with the box it shows for a failed step.
struct Runner {
    const char *name;
    std::function<StepOutcome(const std::function<void()> &)> run;
};

const Runner runners[] = {
    {"file and table form", [](const std::function<void()> &step) { return RunStep(step); }},
    {"file form", [](const std::function<void()> &step) { return RunStep(step, {}, ErrorBoxForm::File); }},
    {"code form", [](const std::function<void()> &step) { return RunStep(step, {}, ErrorBoxForm::Code); }},
    {"database step", [](const std::function<void()> &step) { return Database_Step(101, 10102, step); }},
    {"shared database step", [](const std::function<void()> &step) { return LabelMdb_Step(10103, step); }},
    {"procedure box",
     [](const std::function<void()> &step) {
         return RunStep(step, {}, [](const platform::PlatformError &e) {
             return ProcedureErrorBox(e, QStringLiteral("  ( ここは 試験 関数内です。) "));
         });
     }},
    {"print box",
     [](const std::function<void()> &step) {
         return RunStep(step, {}, [](const platform::PlatformError &e) { return OutputErrorBox(e, QStringLiteral("印刷")); });
     }},
};

// A kind of error, raised as the layer that meets it raises it, and whether trying again may mend it.
struct Kind {
    const char *what;
    int number;
    bool lasting; // raised as known to last
    bool mends;
};

const Kind kinds[] = {
    {"damage", platform::daoCorrupt, false, false},
    {"a format no engine here reads", platform::daoUnrecognizedFormat, false, false},
    {"a missing table", platform::daoTableNotFound, false, false},
    {"a line longer than any written", platform::errLineTooLong, false, false},
    {"a character the code page lacks", platform::errNoCodePageForm, false, false},
    {"bytes that are no code-page text", platform::errNotCodePageText, false, false},
    {"a setting written wrong", platform::daoCannotOpen, true, false},
    {"a missing file", platform::errFileNotFound, false, true},
    {"a missing database", platform::daoFileNotFound, false, true},
    {"a missing folder", platform::errPathNotFound, false, true},
    {"a locked table", platform::daoLocked, false, true},
    {"a file in use", platform::errPermissionDenied, false, true},
    {"a file that cannot be reached", platform::errPathFileAccess, false, true},
    {"a full disk", platform::errDiskFull, false, true},
    {"a full disk under the database", platform::daoDiskFull, false, true},
    {"a server out of reach", platform::daoConnectFailed, false, true},
};

class StepBoxTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        MessageTitle_Init();
    }
};

} // namespace

// Whether a failed step's box offers Retry is the kind of the error's alone, whatever runner runs
// the step: a kind that trying again may mend offers Retry and Cancel, and Retry runs the step
// again; damage, a refused content or encoding, a missing table or a lasting error get OK alone,
// which gives up as Cancel does, and the step is not run again.
TEST_F(StepBoxTest, OnlyAnErrorThatTryingAgainMayMendOffersRetry)
{
    for (const Runner &runner : runners)
        for (const Kind &kind : kinds) {
            SCOPED_TRACE(std::string(runner.name) + ", " + kind.what);
            int runs = 0;
            const auto step = [&] {
                if (++runs > 1)
                    return;
                if (kind.lasting)
                    throw platform::LastingError(kind.number, QStringLiteral("設定が読めません。"));
                throw platform::PlatformError(kind.number, QStringLiteral("失敗しました。"));
            };
            boxes.expectContaining(QString::number(kind.number), kind.mends ? platform::vbRetry : platform::vbOK, MsgTitleError);
            const StepOutcome outcome = runner.run(step);
            boxes.verifyAllShown();
            ASSERT_FALSE(boxes.log().empty());
            EXPECT_EQ(boxes.log().back().buttons,
                      platform::vbExclamation | (kind.mends ? platform::vbRetryCancel : platform::vbOKOnly));
            EXPECT_EQ(runs, kind.mends ? 2 : 1);
            EXPECT_EQ(outcome.cancelled, !kind.mends);
            EXPECT_EQ(MsgAnswer, kind.mends ? platform::vbRetry : platform::vbCancel);
        }
}
