#include "input/FrmLabelDisplay.h"

#include <memory>

namespace soltena {

using namespace platform;

int16_t HighlightRow = 0;
int16_t HighlightRowLast = 0;
int16_t ScrollValueLast = 0;
bool UsePrintParaEventsOn = false;

namespace {
std::unique_ptr<FrmLabelDisplay> instance;
} // namespace

FrmLabelDisplay &frmLabelDisplay()
{
    if (!instance)
        instance = std::make_unique<FrmLabelDisplay>();
    return *instance;
}

bool frmLabelDisplay_Exists() { return instance != nullptr; }

void frmLabelDisplay_Release() { instance.reset(); }

void LabelDisplay_Init()
{
    HighlightRow = 0;
    HighlightRowLast = 0;
    ScrollValueLast = 0;
    UsePrintParaEventsOn = false;
}

void SetRowColor_Sub(int16_t) {}

FrmLabelDisplay::FrmLabelDisplay()
{
    for (int p = 0; p < 3; ++p)
        picLabelDisplay.Load(p, this);
    static const char16_t *const rowCaptions[] = {u"１", u"２", u"３", u"４"};
    for (int i = 0; i < 4; ++i) {
        Frame &f = fraDisplaySet.Load(i, this, QString::fromUtf16(rowCaptions[i]));
        lblShikibetsu.Load(i, &f);
        for (auto *arr : {&lblComA, &lblComB, &lblComC, &lblComD, &lblComE, &lblComF, &lblComG, &lblComH})
            arr->Load(i, &f);
        lblOutputSu.Load(i, &f);
        lblKo.Load(i, &f, QStringLiteral("枚"));
        chkOutputUmu.Load(i, &f);
    }
    vscSetNo.setRange(0, 4);
    vscSetNo.setSingleStep(2);
    vscSetNo.setPageStep(4);
    cmdPrintPara_Copy.Load(0, &fraPrintPara_Copy, QStringLiteral("共通 ⇒ 個別"));
    cmdPrintPara_Copy.Load(1, &fraPrintPara_Copy, QStringLiteral("共通 ← 個別"));
    optUsePrintPara.Load(0, &fraUsePrintPara, QStringLiteral("共通フォーマットを使用"));
    optUsePrintPara.Load(1, &fraUsePrintPara, QStringLiteral("個別フォーマットを使用"));
    txtCommonFileLabelPrtIni.setText(QStringLiteral("共通ﾌｫｰﾏｯﾄﾊﾟｽ"));

    chkOutputUmu.Click = [this](int i) { chkOutputUmu_Click(i); };
    fraDisplaySet.Click = [this](int i) { Row_Click(i); };
    for (auto *arr : lblComX())
        arr->Click = [this](int i) { Row_Click(i); };
    lblOutputSu.Click = [this](int i) { Row_Click(i); };
    lblKo.Click = [this](int i) { Row_Click(i); };
    vscSetNo.Change = [this] { vscSetNo_Change(); };
    txtLastModifiedDate.KeyDown = [this](int &k, int s) { txtLastModifiedDate_KeyDown(k, s); };
    txtLabelLastOutputDate.KeyDown = [this](int &k, int s) { txtLabelLastOutputDate_KeyDown(k, s); };
    optUsePrintPara.Click = [this](int i) { optUsePrintPara_Click(i); };
    cmdPrintPara_Copy.Click = [this](int i) { cmdPrintPara_Copy_Click(i); };
    cmdPrintPara_Delete.Click = [this] { cmdPrintPara_Delete_Click(); };
}

FrmLabelDisplay::~FrmLabelDisplay() = default;

std::array<ControlArray<Label> *, 9> FrmLabelDisplay::lblComX()
{
    return {&lblShikibetsu, &lblComA, &lblComB, &lblComC, &lblComD, &lblComE, &lblComF, &lblComG, &lblComH};
}

std::array<Label *, 10> FrmLabelDisplay::rowLabels(int row) const
{
    return {&lblShikibetsu(row), &lblComA(row), &lblComB(row), &lblComC(row), &lblComD(row),
            &lblComE(row),       &lblComF(row), &lblComG(row), &lblComH(row), &lblOutputSu(row)};
}

void FrmLabelDisplay::popmnuLPSet_LN_Parent_Sub(int) {}
void FrmLabelDisplay::chkOutputUmu_Click(int) {}
void FrmLabelDisplay::Row_Click(int) {}
void FrmLabelDisplay::vscSetNo_Change() {}
void FrmLabelDisplay::txtLastModifiedDate_KeyDown(int &, int) {}
void FrmLabelDisplay::txtLabelLastOutputDate_KeyDown(int &, int) {}
void FrmLabelDisplay::optUsePrintPara_Click(int) {}
void FrmLabelDisplay::cmdPrintPara_Copy_Click(int) {}
void FrmLabelDisplay::cmdPrintPara_Delete_Click() {}
void FrmLabelDisplay::Form_Activate() {}

} // namespace soltena
