#include "output/output_fixture.h"

#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "formats/LSubPrt.h"
#include "output/CurrentView.h"
#include "output/FormatPicture.h"
#include "output/FrmLPrinterSet.h"
#include "output/FrmPreView.h"
#include "output/OutputSources.h"
#include "output/PrintPosition.h"
#include "platform/printers.h"

using namespace soltena;

void OutputTest::SetUp()
{
    SoltenaTest::SetUp();
    Parameter_Values_Reset();
    MessageTitle_Init();
    LSubPrt_Init();
    LSubPrt_Default_Set();
    LabelPrtini_PrintOrder_Make();
    OutputSources_Init();
    PrintPosition_Init();
    CurrentView_Init();
    FormatPicture_Init();
    PreView_Init();
    platform::resetPrinters();
}

void OutputTest::TearDown()
{
    frmLPrinterSet_Release();
    OutputSources_Init();
    platform::resetPrinters();
    SoltenaTest::TearDown();
}
