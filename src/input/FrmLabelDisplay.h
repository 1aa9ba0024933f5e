#pragma once
// The label-set display window: four of the eight label sets side by side with a scroll bar,
// the patient's last-modified and last-output dates, and the choice between the common and the
// patient's individual format.
#include <QString>

#include <array>

#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

namespace soltena {

// Rows painted by the row highlight (0 to 3) and the scroll bar's value at its last change.
extern int16_t HighlightRow;
extern int16_t HighlightRowLast;
extern int16_t ScrollValueLast;
// False while code chooses a format option, so that the choice does not load a format.
extern bool UsePrintParaEventsOn;

// Puts the window's state back to its start values.
void LabelDisplay_Init();

// Moves the highlight to a display row.
void SetRowColor_Sub(int16_t row);

class FrmLabelDisplay : public platform::Form {
public:
    FrmLabelDisplay();
    ~FrmLabelDisplay() override;

    // The three panels behind the rows, one per page of the input window.
    platform::ControlArray<platform::PictureBoxControl> picLabelDisplay;
    // One frame per display row, and the row's labels and check box.
    platform::ControlArray<platform::Frame> fraDisplaySet;
    platform::ControlArray<platform::Label> lblShikibetsu;
    platform::ControlArray<platform::Label> lblComA, lblComB, lblComC, lblComD, lblComE, lblComF, lblComG, lblComH;
    platform::ControlArray<platform::Label> lblOutputSu;
    platform::ControlArray<platform::Label> lblKo;
    platform::ControlArray<platform::CheckBox> chkOutputUmu;
    platform::VScrollBar vscSetNo{this};

    platform::Frame fraModified{this, QStringLiteral("更新日")};
    platform::Label lblLastModifiedDate{&fraModified, QStringLiteral("最終更新日")};
    platform::TextBox txtLastModifiedDate{&fraModified};
    platform::Label lblLabelLastOutputDate{&fraModified, QStringLiteral("ﾗﾍﾞﾙ最終出力日")};
    platform::TextBox txtLabelLastOutputDate{&fraModified};

    platform::Frame fraPrintPara_Copy{this, QStringLiteral("フォーマットのコピー/削除")};
    platform::CommandButton cmdPrintPara_Delete{&fraPrintPara_Copy, QStringLiteral("個別ﾌｫｰﾏｯﾄ削除...")};
    platform::ControlArray<platform::CommandButton> cmdPrintPara_Copy; // 0 "共通 ⇒ 個別", 1 "共通 ← 個別"
    platform::Label lblLPSet_LN_Copy{&fraPrintPara_Copy,
                                     QStringLiteral("※新しい共通ﾌｫｰﾏｯﾄを固定するには、印刷ﾌｫｰﾏｯﾄの保存操作が必要です")};

    platform::Frame fraUsePrintPara{this, QStringLiteral("フォーマットの選択")};
    platform::ControlArray<platform::OptionButton> optUsePrintPara; // 0 common, 1 individual
    platform::TextBox txtCommonFileLabelPrtIni{&fraUsePrintPara};
    platform::Label lblPrintParaUmu{&fraUsePrintPara, QStringLiteral("個別フォーマット　無")};

    // The row labels of a display row in highlight order: identification, comments A to H, count.
    std::array<platform::Label *, 10> rowLabels(int row) const;
    // The label arrays of the identification (0) and comments A to H (1 to 8).
    std::array<platform::ControlArray<platform::Label> *, 9> lblComX();

    // The patient's format choice (0 common, 1 individual) without loading a format, whether it has
    // an individual format (IndividualFormatExists), the common format's path and the re-label buttons.
    void FormatChoiceShow(int16_t usePrintPara);

    // Brings the panel of a page of the input window to the front, the rows on it.
    void PanelToFront(int n);

    // Shows the common format's path (CommonFileLabelPrtIni) in its box, readable from its start.
    void CommonPathShow();

    // Places the dates, copy and choice frames on the panels as the panels' height allows.
    void FormatFramesPlace();

    // Pops up the main window's format menu of a page of the input window: 1 name plates, 2 labels.
    void popmnuLPSet_LN_Parent_Sub(int kind);

    void chkOutputUmu_Click(int Index);
    // A click on any part of a display row.
    void Row_Click(int Index);
    void vscSetNo_Change();
    void txtLastModifiedDate_KeyDown(int &KeyCode, int Shift);
    void txtLabelLastOutputDate_KeyDown(int &KeyCode, int Shift);
    void optUsePrintPara_Click(int Index);
    void cmdPrintPara_Copy_Click(int Index);
    void cmdPrintPara_Delete_Click();
    void Form_Activate() override;

private:
    // The re-label buttons: with the common format in use only "共通 ⇒ 個別" is enabled.
    void copyButtons(bool commonInUse);
    void designLayout();
    // Set while the deletion lets events run before it saves the patient.
    bool deleting_ = false;
};

// The one display window of the program, made on first use.
FrmLabelDisplay &frmLabelDisplay();
bool frmLabelDisplay_Exists();
void frmLabelDisplay_Release();

} // namespace soltena
