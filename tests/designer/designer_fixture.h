#pragma once
// The designer over the built-in default format, with the parameters at their defaults, the
// other windows of the main program fresh, and the designer's state at its start values.
#include "support/fixture.h"

#include <QImage>
#include <QStringList>

#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "designer/FrmLPSet_LN.h"
#include "designer/LPSet_LN.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "common/LSub_Bas.h"
#include "input/FrmLDate.h"
#include "input/FrmLabelDisplay.h"
#include "input/FrmLabelInput.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/MainState.h"
#include "mainwindow/PendingWork.h"
#include "output/CurrentView.h"
#include "platform/ui/forms.h"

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
        soltena::CurrentView_Init();
        // No format work left over from another test: the fatal end's shut-down would ask about it.
        soltena::FormatWork_Init();
        soltena::CurrentPaperKubun = QStringLiteral("2");
        soltena::CommonFileLabelPrtIni = QStringLiteral("/folder/SoltenaPrt.inp");
        chooseCommonFormat(true);
        // Plates and labels of 5040 x 2400 twips, two across and five down, as the tests draw them.
        for (const char *key : {"100", "200"}) {
            auto paper = soltena::colLabelPrtPaper.Item(QString::fromLatin1(key));
            paper->Left = paper->Top = paper->WidthGap = paper->HeightGap = 0;
            paper->Width = 5040;
            paper->Height = 2400;
            paper->YokoSu = 2;
            paper->TateSu = 5;
            paper->DisplayUnit = 0;
        }
    }
    void TearDown() override
    {
        platform::setModalRunner({});
        soltena::frmLabelInput_Release();
        soltena::frmLabelDisplay_Release();
        soltena::frmLDate_Release();
        soltena::frmMain_Release();
        SoltenaTest::TearDown();
    }

    static void chooseCommonFormat(bool common)
    {
        const bool guard = soltena::UsePrintParaEventsOn;
        soltena::UsePrintParaEventsOn = false;
        soltena::frmLabelDisplay().optUsePrintPara(common ? 0 : 1).setValue(true);
        soltena::UsePrintParaEventsOn = guard;
        // An own format in use is an open patient's: without one the common format is in use.
        soltena::KanjaMode = common ? soltena::KanjaMode_None : soltena::KanjaMode_Stored;
    }

    // Opens the designer; `drive` acts as the user while it is shown.
    void open(const std::function<void(soltena::FrmLPSet_LN &)> &drive)
    {
        platform::setModalRunner([&](platform::Form &f) { drive(static_cast<soltena::FrmLPSet_LN &>(f)); });
        soltena::LPSet_LN_Show();
    }

    // Presses a key in an entry box of the designer.
    static void key(platform::TextBox &box, int keyCode)
    {
        int k = keyCode;
        platform::fire(box.KeyDown, k, 0);
    }
    // Types a text into an entry box and presses a key there.
    static void enter(platform::TextBox &box, const QString &text, int keyCode = platform::vbKeyReturn)
    {
        box.setText(text);
        key(box, keyCode);
    }

    // Takes every working item of a kind out of print: output off, no slot, an empty print order.
    static void clearPrintOrder(const QString &kubun)
    {
        auto clear = [&](const auto &items) {
            for (const auto &[key, item] : items)
                if (key.startsWith(kubun)) {
                    item->OutputF = 0;
                    item->PrintOrder.clear();
                }
        };
        clear(soltena::colLabelPrtStringLN);
        clear(soltena::colLabelPrtLineLN);
        clear(soltena::colLabelPrtCircleLN);
        clear(soltena::colLabelPrtPictureLN);
        soltena::LabelPrtini_PrintOrderLN_Make(kubun);
    }

    // Every kind of item of the label out on it, so every item tab acts on a printed item: the
    // string, a line, a circle and a picture (a small picture file of the test folder).
    void everyItemPrinted()
    {
        using namespace soltena;
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(path(QStringLiteral("p.png"))));
        const auto printed = [](const auto &item, int order) {
            item->OutputF = 1;
            item->PrintOrder = QString::number(order);
        };
        printed(colLabelPrtString.Item("2" + LN_String_Key2[2]), 1);
        printed(colLabelPrtLine.Item("2" + LN_Line_Key2[2]), 2);
        printed(colLabelPrtCircle.Item("2" + LN_Circle_Key2[2]), 3);
        printed(colLabelPrtPicture.Item("2" + LN_Picture_Key2[2]), 4);
        colLabelPrtPicture.Item("2" + LN_Picture_Key2[2])->PicturePath = QStringLiteral("p.png");
        LabelPrtini_PrintOrder_Make();
    }

    static std::shared_ptr<soltena::LclsLabelPrtini_Paper> workingPaper()
    {
        return soltena::colLabelPrtPaperLN.Item(soltena::CurrentPaperKubun + QStringLiteral("00"));
    }
};

// The designer with the common format file ".\SoltenaPrt.inp" of the program's version as the
// format read and saved.
class DesignerFileTest : public DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        soltena::LabelPrtini_Init();
        soltena::ProgramVersion = QStringLiteral("2.1.5");
        soltena::fixParameterVersion = QStringLiteral("2.1.5");
        soltena::CurrentFileLabelPrtIni = QStringLiteral(".\\SoltenaPrt.inp");
    }
    void TearDown() override
    {
        soltena::ProgramVersion.clear();
        DesignerTest::TearDown();
    }
};
