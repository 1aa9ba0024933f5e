/*
 * Gives each output test a fresh start and a picture box that records its drawing. SetUp runs the
 * init procedures and then hands outputSources plain pointers to a window and its view. TearDown
 * undoes this in the opposite direction, and the two helpers choose what is drawn and pick lines
 * out of a log.
 */
#include "output/output_fixture.h"

#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblLabel01.h"
#include "formats/LSubPrt.h"
#include "output/CurrentView.h"
#include "output/FormatPicture.h"
#include "output/FrmLPrinterSet.h"
#include "output/FrmPreView.h"
#include "output/OutputSources.h"
#include "output/PrintPosition.h"
#include "platform/print/printers.h"

using namespace soltena;

void OutputTest::SetUp()
{
    SoltenaTest::SetUp();
    Parameter_Values_Reset();
    MessageTitle_Init();
    LSubPrt_Init();
    LSubPrt_Default_Set();
    LabelPrtini_PrintOrder_Make();
    LtblKanja_Init();
    LtblLabel01_Init();
    OutputSources_Init();
    PrintPosition_Init();
    CurrentView_Init();
    FormatPicture_Init();
    PreView_Init();
    platform::resetPrinters();

    viewWindow = std::make_unique<QWidget>();
    view = new platform::PictureBoxControl(viewWindow.get());
    view->setSizeTwips(5700, 3820);
    view->canvas().setLog(&viewLog);
    outputSources.frmLCurrentView = viewWindow.get();
    outputSources.picLCurrentView = view;
}

void OutputTest::TearDown()
{
    // The window owns the view, so outputSources is initialised again before the reset destroys
    // both.
    frmLPrinterSet_Release();
    OutputSources_Init();
    viewWindow.reset();
    // A test may have set a list of its own body as the log, and that list is gone by now.
    platform::Printer().setLog(nullptr);
    platform::resetPrinters();
    SoltenaTest::TearDown();
}

void OutputTest::useOrder(const QString &paperKubun, std::initializer_list<int> codes)
{
    // Code 3 of kind "1" becomes item "103" at order 1. The item found is used unchecked, so it
    // must exist.
    LabelPrtini_PrintOrder_Set(0, paperKubun, 0, {});
    int16_t order = 0;
    for (int code : codes) {
        const QString itemCode = platform::Digits2(code);
        LabelPrtItem_Find(paperKubun + itemCode)->set(QStringLiteral("OutputF"), 1);
        LabelPrtini_PrintOrder_Set(1, paperKubun, ++order, itemCode);
    }
}

QStringList OutputTest::linesStarting(const QStringList &log, const QString &prefix)
{
    QStringList lines;
    for (const QString &line : log)
        if (line.startsWith(prefix))
            lines << line;
    return lines;
}
