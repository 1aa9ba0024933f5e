#pragma once
// The three search windows: all stored patients by kana name, the kana search limited to recent
// label output, and the section and room search. One design built three times; each twin names
// its list, search box and count label as its own and brings its own check and search.
#include <QString>

#include "platform/ui/forms.h"
#include "platform/ui/keyedlist.h"
#include "platform/ui/ui.h"

namespace soltena {

class FrmFind : public platform::Form {
public:
    ~FrmFind() override;

    // Never drawn into: its text width in the list font measures the kana column.
    platform::PictureBoxControl picText{&client()};
    platform::KeyedList list{&client()};
    platform::CommandButton cmdKensaku_Start{&client(), QStringLiteral("検索開始")};
    platform::TextBox searchBox{&client()};
    platform::CommandButton cmdOK{&client(), QStringLiteral("選択")};
    platform::CommandButton cmdCancel{&client(), QStringLiteral("戻る")};
    platform::Label countLabel{&client()};
    platform::Label lblCondition{&client()};
    platform::Label lblKanaName_Start{&client()};

    // The window's search-name check (the name is rewritten in place) and its search.
    virtual bool NameCheck(QString &name) = 0;
    virtual void Start(const QString &name) = 0;

    void cmdKensaku_Start_Click();
    void searchBox_KeyDown(int &KeyCode, int Shift);
    void list_GotFocus();
    void list_LostFocus();
    void Form_Activate() override;
    void list_DblClick();
    // Opens the chosen patient in the main window.
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    FrmFind(const QString &caption, const QString &startCaption, int imeMode);
};

class FrmFindAll : public FrmFind {
public:
    FrmFindAll();
    platform::KeyedList &lstKanjaAll = list;
    platform::TextBox &txtKensakuAll_Start = searchBox;
    platform::Label &lblDataSu_All = countLabel;
    bool NameCheck(QString &name) override;
    void Start(const QString &name) override;
};

class FrmFindKana : public FrmFind {
public:
    FrmFindKana();
    platform::KeyedList &lstKanjaKanaName = list;
    platform::TextBox &txtKanjaKanaName_Start = searchBox;
    platform::Label &lblDataSu_Kana = countLabel;
    bool NameCheck(QString &name) override;
    void Start(const QString &name) override;
};

class FrmFindHeya : public FrmFind {
public:
    FrmFindHeya();
    platform::KeyedList &lstHeya = list;
    platform::TextBox &txtHeya_Start = searchBox;
    platform::Label &lblDataSu_Heya = countLabel;
    bool NameCheck(QString &name) override;
    void Start(const QString &name) override;
};

// The one instance of each window, made on first use; released with the main window.
FrmFindAll &frmFindAll();
FrmFindKana &frmFindKana();
FrmFindHeya &frmFindHeya();
void frmFind_Release();

// Search-name checks and search starts of the three windows.
bool FindAllNameCheck_Sub(QString &name);
bool FindKanaNameCheck_Sub(QString &name);
bool FindHeyaNameCheck_Sub(QString &name);
void FindAllStart_Sub(const QString &name);
void FindKanaStart_Sub(const QString &name);
void FindHeyaStart_Sub(const QString &name);

} // namespace soltena
