#include "mainwindow/FrmFind.h"


#include <QFont>
#include <QPointer>

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "mainwindow/FindList.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/KanjaRead.h"
#include "mainwindow/MainState.h"
#include "platform/print/canvas.h"
#include "platform/files/codepage.h"

namespace soltena {

namespace {
QPointer<FrmFindAll> findAllPtr;
QPointer<FrmFindKana> findKanaPtr;
QPointer<FrmFindHeya> findHeyaPtr;

// The font of the lists and of the measuring box.
QFont listFont()
{
    QFont f(platform::installedFontFamily(QStringLiteral("ＭＳ ゴシック")));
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
    platform::setClientSize(*this, 5550, 5600);

    cmdKensaku_Start.Click = [this] { cmdKensaku_Start_Click(); };
    searchBox.KeyDown = [this](int &k, int s) { searchBox_KeyDown(k, s); };
    list.GotFocus = [this] { list_GotFocus(); };
    list.LostFocus = [this] { list_LostFocus(); };
    list.DblClick = [this] { list_DblClick(); };
    cmdOK.Click = [this] { cmdOK_Click(); };
    cmdCancel.Click = [this] { cmdCancel_Click(); };
}

FrmFind::~FrmFind() = default;

void FrmFind::cmdKensaku_Start_Click()
{
    QString name = searchBox.text();
    if (NameCheck(name))
        Start(searchBox.text());
}

void FrmFind::searchBox_KeyDown(int &KeyCode, int Shift)
{
    (void)Shift;
    if (KeyCode != platform::vbKeyUp && KeyCode != platform::vbKeyDown && KeyCode != platform::vbKeyReturn)
        return;
    QString name = searchBox.text();
    const bool passed = NameCheck(name);
    searchBox.SetFocus();
    if (!passed)
        return;
    Start(searchBox.text());
    // Down goes on into the list the search filled, on its first line, so a patient is found and
    // chosen (Enter, 選択) with the keyboard alone.
    if (KeyCode == platform::vbKeyDown && list.listCount() > 0) {
        KeyCode = 0;
        if (list.listIndex() < 0)
            list.setListIndex(0);
        platform::SetFocus(list);
    }
}

void FrmFind::list_GotFocus()
{
    cmdKensaku_Start.setEnabled(false);
    setDefaultButton(&cmdOK);
}

void FrmFind::list_LostFocus()
{
    cmdKensaku_Start.setEnabled(true);
    setDefaultButton(&cmdKensaku_Start);
}

void FrmFind::Form_Activate() { list.SetFocus(); }

void FrmFind::list_DblClick() { cmdOK_Click(); }

namespace {

// A stored number as the number box takes it: trimmed, and a number of digits without the zeros
// that only fill it out, so it keeps within KanjaNoLen whatever that is now.
QString listedNumber(const QString &stored)
{
    QString number = platform::Trim(stored);
    if (iniKanjaNoAttri != 0)
        return number;
    qsizetype zeros = 0;
    while (zeros < number.size() - 1 && number[zeros] == u'0')
        ++zeros;
    return number.mid(zeros);
}

} // namespace

void FrmFind::cmdOK_Click()
{
    const int row = list.listIndex();
    // With no line chosen there is nothing to open: the list and the patient on the screen stay.
    if (row < 0)
        return;
    KanjaReadPending = 0;
    hide();
    // The number is taken whole from the patient the line was made from: the width of the number
    // in the line's text follows KanjaNoLen as it was when the list was filled.
    PatientOpen_Sub({listedNumber(list.itemData(row)), OpenRoute::SearchList});
}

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

namespace {

// The kana search-name check of the all-patients and the kana window; the passing name is
// written back into the window's search box.
bool kanaNameCheck(QString &name, platform::TextBox &box)
{
    name = platform::Trim(name);
    if (name.isEmpty())
        return true;
    if (iniKanjaKanaNameAutoMake != 0)
        name = KanaName_Normalize(name, iniKanjaKanaNameAutoMake);
    if (!CharType_Check(7, name)) {
        NoticeBox(QStringLiteral("「検索名」に半角のｱﾙﾌｧﾍﾞｯﾄ･数字･ｶﾅを入力して下さい"));
        return false;
    }
    if (platform::cp932Length(name) > 20) {
        NoticeBox(QStringLiteral("「検索名」は半角２０文字以内で入力して下さい"));
        return false;
    }
    box.setText(name);
    return true;
}

} // namespace

bool FindAllNameCheck_Sub(QString &name) { return kanaNameCheck(name, frmFindAll().txtKensakuAll_Start); }

bool FindKanaNameCheck_Sub(QString &name) { return kanaNameCheck(name, frmFindKana().txtKanjaKanaName_Start); }

bool FindHeyaNameCheck_Sub(QString &name)
{
    name = platform::Trim(name);
    if (!name.isEmpty())
        frmFindHeya().txtHeya_Start.setText(name);
    return true;
}

void FindAllStart_Sub(const QString &name) { FindAllList_Sub(name); }

void FindKanaStart_Sub(const QString &name) { FindKanaList_Sub(name, KensakuLimitDate); }

void FindHeyaStart_Sub(const QString &name)
{
    const QString n = platform::Trim(name);
    FindHeyaList_Sub(String_Split(n, QStringLiteral("-"), 1), String_Split(n, QStringLiteral("-"), 2), KensakuLimitDate);
}

} // namespace soltena
