#pragma once
// Fixture of the sheet-output tests: the built-in parameters and format, fresh output state,
// and a current-view picture box whose drawing is recorded.
#include "support/fixture.h"

#include <QStringList>

#include <initializer_list>
#include <memory>

#include "platform/ui/ui.h"

class OutputTest : public SoltenaTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The kind's print order: the items of the codes at orders 1, 2, ... in turn, each to be drawn.
    static void useOrder(const QString &paperKubun, std::initializer_list<int> codes);
    // The lines of a log that begin with the prefix.
    static QStringList linesStarting(const QStringList &log, const QString &prefix);

    std::unique_ptr<QWidget> viewWindow;              // stands for the current-view window
    platform::PictureBoxControl *view = nullptr;      // its picture box
    QStringList viewLog;                               // what was done on its surface
};
