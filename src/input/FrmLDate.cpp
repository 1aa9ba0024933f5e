#include "input/FrmLDate.h"

#include <memory>

namespace soltena {

using namespace platform;

std::array<QString, 3> LDateValue{};
bool LDateOptEventsOn = false;

namespace {
std::unique_ptr<FrmLDate> instance;
} // namespace

FrmLDate &frmLDate()
{
    if (!instance)
        instance = std::make_unique<FrmLDate>();
    return *instance;
}

bool frmLDate_Exists() { return instance != nullptr; }

void frmLDate_Release() { instance.reset(); }

void LDate_Init()
{
    LDateValue = {};
    LDateOptEventsOn = false;
}

void LDateSet_Sub() {}

bool LDateCheck_Sub(QString &text, int16_t)
{
    text = Trim(text);
    return true;
}

void LDateShow_Sub() {}

FrmLDate::FrmLDate()
{
    setWindowTitle(QStringLiteral("ラベル日付"));
    optLDate.Load(0, this, QStringLiteral("日付を出力しない"));
    optLDate.Load(1, this, QStringLiteral("今日の日付を出力"));
    optLDate.Load(2, this, QStringLiteral("指定した日付を出力"));
    optLDate(0).setValue(true);
    setDefaultButton(&cmdLDateOK);
    setCancelButton(&cmdLDateHide);

    optLDate.Click = [this](int i) { optLDate_Click(i); };
    cmdLDateOK.Click = [this] { cmdLDateOK_Click(); };
    txtLDate.Click = [this] { txtLDate_Click(); };
    txtLDate.KeyDown = [this](int &k, int s) { txtLDate_KeyDown(k, s); };
    txtLDate.Change = [this] { txtLDate_Change(); };
    cmdLDateHide.Click = [this] { cmdLDateHide_Click(); };
}

FrmLDate::~FrmLDate() = default;

void FrmLDate::optLDate_Click(int) {}
void FrmLDate::cmdLDateOK_Click() {}
void FrmLDate::txtLDate_Click() {}
void FrmLDate::txtLDate_KeyDown(int &, int) {}
void FrmLDate::txtLDate_Change() {}
void FrmLDate::cmdLDateHide_Click() { hide(); }

} // namespace soltena
