#pragma once
// A designer window on fresh working copies of the built-in format, with the item lists built
// and the item combos filled, for driving the item tabs directly.
#include "designer_fixture.h"

#include <memory>

#include "input/FrmLDate.h"
#include "input/LInputCheck.h"
#include "platform/ui/msgbox.h"

class ItemTabTest : public DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        soltena::CurrentPaperKubun = QStringLiteral("1");
    }
    void TearDown() override
    {
        form.reset();
        soltena::InputCheck_Init();
        soltena::LDate_Init();
        DesignerTest::TearDown();
    }

    // Opens the window for a kind; the tabs show their first items.
    soltena::FrmLPSet_LN &openTabs(const char *kind = "1")
    {
        soltena::CurrentPaperKubun = QString::fromLatin1(kind);
        soltena::LclsLabelPrtini_LN_Obj_Copy();
        form = std::make_unique<soltena::FrmLPSet_LN>();
        soltena::cboLPS_LN_String_ItemName_Set();
        soltena::cboLPS_LN_Line_ItemName_Set();
        soltena::cboLPS_LN_Circle_ItemName_Set();
        soltena::cboLPS_LN_Picture_ItemName_Set();
        fill(form->cboLPS_LN_String_ItemName, soltena::colLNStringItem);
        fill(form->cboLPS_LN_Line_ItemName, soltena::colLNLineItem);
        fill(form->cboLPS_LN_Circle_ItemName, soltena::colLNCircleItem);
        fill(form->cboLPS_LN_Picture_ItemName, soltena::colLNPictureItem);
        return *form;
    }
    template <class Entry>
    static void fill(platform::ComboBox &combo, const platform::Collection<Entry> &list)
    {
        for (const auto &[key, entry] : list)
            combo.AddItem(entry->JName);
    }

    // A typed value refused with exactly this message.
    void expectNotice(const QString &text) { boxes.expect(text, platform::vbOK, soltena::MsgTitleNormal); }

    std::unique_ptr<soltena::FrmLPSet_LN> form;
};
