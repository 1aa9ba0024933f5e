#pragma once
// The data-initialisation window: eighteen check boxes that choose what the data operation
// processes (the lock file, the twelve master files, the database file and its four tables).
#include <QPlainTextEdit>

#include <array>

#include "platform/forms.h"
#include "platform/ui.h"

namespace soltena {

class FrmLDataInit : public platform::Form {
public:
    FrmLDataInit();

    void chkLabelDB_Create_Click();
    void cmdLDataInitHide_Click();

    platform::CheckBox chkKanjaRock_Create{this, QStringLiteral("患者排他ファイル　（排他ファイル）")};
    platform::CheckBox chkBloodGroup_Create{this, QStringLiteral("血液型ファイル")};
    platform::CheckBox chkKa_Create{this, QStringLiteral("診療科ファイル　（科目ファイル）")};
    platform::CheckBox chkByoshitsu_Create{this, QStringLiteral("病室ファイル　（分類ファイル）")};
    platform::CheckBox chkShikibetsuCom_Create{this, QStringLiteral("識別コメントファイル")};
    platform::CheckBox chkComA_Create{this, QStringLiteral("コメントＡファイル")};
    platform::CheckBox chkComB_Create{this, QStringLiteral("コメントＢファイル")};
    platform::CheckBox chkComC_Create{this, QStringLiteral("コメントＣファイル")};
    platform::CheckBox chkComD_Create{this, QStringLiteral("コメントＤファイル")};
    platform::CheckBox chkComE_Create{this, QStringLiteral("コメントＥファイル")};
    platform::CheckBox chkComF_Create{this, QStringLiteral("コメントＦファイル")};
    platform::CheckBox chkComG_Create{this, QStringLiteral("コメントＧファイル")};
    platform::CheckBox chkComH_Create{this, QStringLiteral("コメントＨファイル")};
    platform::CheckBox chkLabelDB_Create{this, QStringLiteral("ラベルデータベース")};
    platform::CheckBox chktblKanja_Create{this, QStringLiteral("患者テーブル　（キーテーブル）")};
    platform::CheckBox chktblLabel_Create{this, QStringLiteral("ラベルテーブル")};
    platform::CheckBox chktblLabelPrt_Create{this, QStringLiteral("個別フォーマットテーブル")};
    platform::CheckBox chktblSystem_Create{this, QStringLiteral("システム管理テーブル")};
    platform::Control<QPlainTextEdit> txtOtherFiles{this};
    platform::CommandButton cmdLDataInitHide{this, QStringLiteral("戻る")};

    // The eighteen boxes (DataInitChoice) in the order the data operation processes them.
    std::array<platform::CheckBox *, 18> DataInitChoice() ;
    // Comment boxes A to H.
    std::array<platform::CheckBox *, 8> chkCom_Create();

private:
    void placeNote();
};

// The window, loaded (not shown) on first use; released when Admintra ends.
FrmLDataInit &frmLDataInit();
bool FrmLDataInit_Loaded();
void FrmLDataInit_Release();

// Places the window by its frame, without fixing its size, at the parameter's place; where that
// place would cover the management window, right of the management window.
void DataInitWindow_Place(const QWidget &management, int32_t left, int32_t top);

// Enabling and values of the boxes: phase 0 at start and after a run, 1 when a data operation was
// chosen, 2 when a run starts.
void SetDataInitCheck_Sub(int16_t phase);

} // namespace soltena
