#pragma once
// The fixture of a test that reads parameter files: every key at its built-in value, the message
// titles, the command line and the read mode at their start values, and this program's version.
#include "support/fixture.h"

#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"

namespace testing_support {

class ParameterReadTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        soltena::Parameter_Values_Reset();
        soltena::MessageTitle_Init();
        soltena::CommandLine_Init();
        soltena::Labelini_Init();
        soltena::ProgramVersion = QStringLiteral("2.1.5");
    }
    void TearDown() override
    {
        soltena::ProgramVersion.clear();
        SoltenaTest::TearDown();
    }
};

} // namespace testing_support
