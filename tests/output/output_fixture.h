#pragma once
// Fixture of the sheet-output tests: the built-in parameters and format, fresh output state.
#include "support/fixture.h"

class OutputTest : public SoltenaTest {
protected:
    void SetUp() override;
    void TearDown() override;
};
