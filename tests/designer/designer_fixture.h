#pragma once
// The designer over the built-in default format, with the parameters at their defaults and
// the links to the other windows replaced by small fakes the tests fill.
#include "support/fixture.h"

#include <QMap>
#include <QStringList>

#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "designer/FrmLPSet_LN.h"
#include "designer/LPSet_LN.h"
#include "formats/LSubPrt.h"
#include "platform/forms.h"

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

class DesignerTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        soltena::MessageTitle_Init();
        soltena::Parameter_Values_Reset();
        soltena::LSubPrt_Init();
        soltena::LSubPrt_Default_Set();
        soltena::LPSet_LN_Init();
        soltena::CurrentPaperKubun = QStringLiteral("2");
        soltena::LPSet_LN_Links links;
        links.controlText = [this](const QString &name) { return controls.value(name); };
        links.commonFormatChosen = [this] { return commonFormat; };
        links.ParameterToScreen_Sub = [this] { calls << QStringLiteral("ParameterToScreen_Sub"); };
        links.FormatPictureLoad_Sub = [this](const QString &kind) { calls << "FormatPictureLoad_Sub " + kind; };
        links.OutputSuIni_Set = [this] { calls << QStringLiteral("OutputSuIni_Set"); };
        links.CurrentViewScale_Sub = [this](int kind) { calls << QStringLiteral("CurrentViewScale_Sub %1").arg(kind); };
        links.CurrentViewRedraw = [this] { calls << QStringLiteral("CurrentViewRedraw"); };
        soltena::LPSet_LN_Link = links;
    }
    void TearDown() override
    {
        platform::setModalRunner({});
        soltena::LPSet_LN_Link = {};
        SoltenaTest::TearDown();
    }

    // Opens the designer; `drive` acts as the user while it is shown.
    void open(const std::function<void(soltena::FrmLPSet_LN &)> &drive)
    {
        platform::setModalRunner([&](platform::Form &f) { drive(static_cast<soltena::FrmLPSet_LN &>(f)); });
        soltena::LPSet_LN_Show();
    }

    QMap<QString, QString> controls; // texts of the other windows' controls
    bool commonFormat = true;
    QStringList calls;                // refreshes asked of the other windows
};
