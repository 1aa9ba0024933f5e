#include "mainwindow/FrmFind.h"

#include <QFont>

#include "mainwindow/MainState.h"

namespace soltena {

namespace {
FrmFindAll *findAllPtr = nullptr;
FrmFindKana *findKanaPtr = nullptr;
FrmFindHeya *findHeyaPtr = nullptr;

// The font of the lists and of the measuring box.
QFont listFont()
{
    QFont f(QStringLiteral("ＭＳ ゴシック"));
    f.setPointSizeF(9);
    f.setStyleHint(QFont::TypeWriter);
    return f;
}
} // namespace

FrmFindAll &frmFindAll()
{
    if (!findAllPtr)
        findAllPtr = new FrmFindAll;
    return *findAllPtr;
}
FrmFindKana &frmFindKana()
{
    if (!findKanaPtr)
        findKanaPtr = new FrmFindKana;
    return *findKanaPtr;
}
FrmFindHeya &frmFindHeya()
{
    if (!findHeyaPtr)
        findHeyaPtr = new FrmFindHeya;
    return *findHeyaPtr;
}
void frmFind_Release()
{
    delete findAllPtr;
    delete findKanaPtr;
    delete findHeyaPtr;
    findAllPtr = nullptr;
    findKanaPtr = nullptr;
    findHeyaPtr = nullptr;
}

FrmFind::FrmFind(const QString &caption, const QString &startCaption, int imeMode)
{
    setWindowTitle(caption);
    lblKanaName_Start.setText(startCaption);
    using platform::Move;
    Move(lblKanaName_Start, 120, 150, 800, 300);
    Move(searchBox, 960, 90, 3000, 330);
    Move(cmdKensaku_Start, 4080, 60, 1200, 390);
    Move(list, 120, 540, 5160, 3600);
    Move(countLabel, 120, 4230, 1500, 300);
    Move(lblCondition, 1700, 4230, 3600, 300);
    Move(cmdOK, 2880, 4650, 1100, 390);
    Move(cmdCancel, 4140, 4650, 1100, 390);
    picText.hide();
    picText.setFont(listFont());
    list.setFont(listFont());
    platform::setIMEMode(searchBox, imeMode);
    setTabOrder(&searchBox, &cmdKensaku_Start);
    setDefaultButton(&cmdOK);
    setCancelButton(&cmdCancel);
    platform::setWidth(*this, 5550);
    platform::setHeight(*this, 5600);

    cmdKensaku_Start.Click = [this] { cmdKensaku_Start_Click(); };
    searchBox.KeyDown = [this](int &k, int s) { searchBox_KeyDown(k, s); };
    list.GotFocus = [this] { list_GotFocus(); };
    list.LostFocus = [this] { list_LostFocus(); };
    list.DblClick = [this] { list_DblClick(); };
    cmdOK.Click = [this] { cmdOK_Click(); };
    cmdCancel.Click = [this] { cmdCancel_Click(); };
}

FrmFind::~FrmFind() = default;

void FrmFind::cmdKensaku_Start_Click() {}
void FrmFind::searchBox_KeyDown(int &KeyCode, int Shift) { (void)KeyCode, (void)Shift; }
void FrmFind::list_GotFocus() {}
void FrmFind::list_LostFocus() {}
void FrmFind::Form_Activate() {}
void FrmFind::list_DblClick() { cmdOK_Click(); }
void FrmFind::cmdOK_Click() {}
void FrmFind::cmdCancel_Click() { hide(); }

FrmFindAll::FrmFindAll() : FrmFind(QStringLiteral("全件検索"), QStringLiteral("検索名"), 6) {}
bool FrmFindAll::NameCheck(QString &name) { return FindAllNameCheck_Sub(name); }
void FrmFindAll::Start(const QString &name) { FindAllStart_Sub(name); }

FrmFindKana::FrmFindKana() : FrmFind(QStringLiteral("カナ名称　期限付き検索"), QStringLiteral("検索名"), 6) {}
bool FrmFindKana::NameCheck(QString &name) { return FindKanaNameCheck_Sub(name); }
void FrmFindKana::Start(const QString &name) { FindKanaStart_Sub(name); }

FrmFindHeya::FrmFindHeya() : FrmFind(QStringLiteral("分類順　期限付き検索"), QStringLiteral("   検索"), 3) {}
bool FrmFindHeya::NameCheck(QString &name) { return FindHeyaNameCheck_Sub(name); }
void FrmFindHeya::Start(const QString &name) { FindHeyaStart_Sub(name); }

bool FindAllNameCheck_Sub(QString &name)
{
    (void)name;
    return true;
}
bool FindKanaNameCheck_Sub(QString &name)
{
    (void)name;
    return true;
}
bool FindHeyaNameCheck_Sub(QString &name)
{
    (void)name;
    return true;
}
void FindAllStart_Sub(const QString &name) { (void)name; }
void FindKanaStart_Sub(const QString &name) { (void)name; }
void FindHeyaStart_Sub(const QString &name) { (void)name; }

} // namespace soltena
