// The master-details element, the header element, the look-up, date and check-box editors, and the
// colour scheme's settings frame.
#include "common/foundation/Elements.h"
#include "common/foundation/LeftMenu.h"
#include "common/foundation/Tfr_ColorSett.h"
#include "common/tests/WorkFolderFixture.h"

#include "os/Paths.h"
#include "vcl/DBCtrls.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(MasterDetailsPanelTest, PartsTheirBordersAndTheMasterHeight) {
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 800, 700);
    auto* element = new common::TmkS_CustomMasterDetailsPanel(&form);
    element->SetBounds(0, 0, 600, 600);
    ASSERT_NE(element->SizePanel, nullptr);
    EXPECT_EQ(element->SizePanel->Parent(), element);
    EXPECT_EQ(element->SizePanel->Align(), vcl::alTop);
    EXPECT_EQ(element->MasterPanel->Parent(), element->SizePanel);
    EXPECT_EQ(element->DetailPanel->Parent(), element);
    EXPECT_EQ(element->DetailPanel->Align(), vcl::alClient);
    EXPECT_NE(element->MasterSource, nullptr);
    EXPECT_NE(element->DetailSource, nullptr);
    // The chrome's model panel has a flat outer border: both parts take it.
    EXPECT_EQ(element->MasterPanel->BorderOuter(), vcl::rfsFlat);
    EXPECT_EQ(element->DetailPanel->BorderOuter(), vcl::rfsFlat);
    EXPECT_EQ(element->DetailPanel->BorderInner(), element->MasterPanel->BorderInner());

    // 350 whatever MasterHeight says, until another height is given.
    EXPECT_EQ(element->SizePanel->Height(), 350);
    EXPECT_EQ(element->MasterHeight(), 0);
    element->SetMasterHeight(0);
    EXPECT_EQ(element->SizePanel->Height(), 350);
    element->SetMasterHeight(200);
    EXPECT_EQ(element->SizePanel->Height(), 200);
    EXPECT_EQ(element->DetailPanel->Top(), 200);

    element->FreeParts();
    EXPECT_EQ(element->SizePanel, nullptr);
    EXPECT_EQ(element->MasterPanel, nullptr);
    element->SetMasterHeight(300); // no part left: nothing fails
    EXPECT_EQ(element->MasterHeight(), 300);
}

TEST(CustomDivTest, TheHeaderShowsItsTextEveryTime) {
    vcl::TForm form(nullptr);
    auto* div = new common::Tmks_CustomDiv(&form);
    EXPECT_EQ(div->Parent(), &form);
    EXPECT_EQ(div->HeaderLabel()->Parent(), div);
    div->SetHeaderStyle();
    EXPECT_EQ(div->HeaderLabel()->Caption(), " ");
    EXPECT_TRUE(div->HeaderLabel()->Font().Style() & vcl::fsBold);
    EXPECT_EQ(div->HeaderLabel()->Font().Size(), 10);
    EXPECT_EQ(div->HeaderLabel()->BoundsRect().Left, 1);
    div->SetText("Анамнез");
    div->HeaderLabel()->SetCaption("x");
    div->SetText("Анамнез");
    EXPECT_EQ(div->HeaderLabel()->Caption(), "Анамнез");
    EXPECT_EQ(div->HeaderText(), "Анамнез");
}

TEST(LabelledEditorsTest, TheLookUpDateAndCheckBoxEditorsAndTheirKinds) {
    vcl::TForm form(nullptr);
    auto* lookUp = new common::Tmks_DBLookUpEdit(&form);
    auto* date = new common::Tmks_DBDateTime(&form);
    auto* check = new common::Tmks_DBCheckBox(&form);
    EXPECT_EQ(lookUp->EditKind(), 2);
    EXPECT_EQ(date->EditKind(), 4);
    EXPECT_EQ(check->EditKind(), 5);
    EXPECT_TRUE(check->CheckBox()->Transparent());

    lookUp->SetDataField("IDDOCTOR");
    lookUp->SetKeyFieldNames("ID");
    lookUp->SetListFieldNames("FIO");
    EXPECT_EQ(lookUp->LookUp()->DataField(), "IDDOCTOR");
    EXPECT_EQ(lookUp->LookUp()->KeyField(), "ID");
    EXPECT_EQ(lookUp->LookUp()->ListField(), "FIO");
    EXPECT_EQ(lookUp->KeyFieldNames(), "ID");

    // Each editor sits below the caption; none of these kinds is ever coloured by the range check.
    for (common::Tmks_CustomEdit* e : std::initializer_list<common::Tmks_CustomEdit*>{lookUp, date, check}) {
        EXPECT_EQ(e->Editor()->Left(), e->GetPointBelowCaption().X);
        EXPECT_EQ(e->Editor()->Top(), e->GetPointBelowCaption().Y);
        const vcl::TColor before = e->Editor()->Color();
        e->MinValue = 1;
        e->MaxValue = 10;
        e->SetCheckRange(true);
        e->CheckValue();
        EXPECT_EQ(e->Editor()->Color(), before);
    }
}

// The scheme's settings: the grid shows every item; a colour picked in the grid goes back to its item.
class ColorSettingsTest : public WorkFolderTest {};

TEST_F(ColorSettingsTest, LoadSettingsShowsTheGridAndTakesThePickedColourBack) {
    common::TmkColorMenu scheme(nullptr);
    vcl::TDialogScript script;
    script.AnswerColor(vcl::RGB(1, 2, 3));
    script.OnModal("TForm", [&](vcl::TCustomForm& form) {
        EXPECT_EQ(form.Caption(), "Настройка");
        auto* frame = dynamic_cast<common::Tfr_ColorSett*>(form.Components(0));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(form.Width(), 523 + 20); // the frame's designed width + 20
        EXPECT_EQ(frame->Align(), vcl::alClient);
        vcl::TStringGrid* grid = frame->SG1;
        EXPECT_EQ(grid->RowCount(), 19);
        EXPECT_EQ(grid->Cells(2, 0), "Цвет");
        EXPECT_EQ(grid->Cells(0, 1), "def_Color");
        EXPECT_EQ(grid->Cells(2, 1), "$005C5C5C");
        EXPECT_EQ(grid->Cells(2, 5), "clWhite");
        // The first two columns take no double-click (the header row is never the current one).
        for (auto [col, row] : {std::pair{0, 3}, std::pair{1, 3}}) {
            grid->FocusCell(col, row, true);
            frame->SG1DblClick(grid);
        }
        // The colour cell of item 16 (child_Brush_Color): the dialog preset to it, a new colour back.
        grid->FocusCell(2, 16, true);
        frame->SG1DblClick(grid);
        EXPECT_EQ(frame->CDD1->Color(), vcl::RGB(1, 2, 3));
        EXPECT_EQ(grid->Cells(2, 16), "$00030201");
        form.SetModalResult(vcl::mrCancel);
    });
    scheme.LoadSettings();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(scheme.GetColor("child_Brush_Color"), vcl::RGB(1, 2, 3));
    EXPECT_EQ(scheme.GetColor("def_Color"), vcl::RGB(92, 92, 92));
}

TEST_F(ColorSettingsTest, TheColourColumnIsPaintedInItsColour) {
    vcl::TForm form(nullptr);
    auto* frame = new common::Tfr_ColorSett(&form);
    frame->SG1->SetCells(2, 1, "clRed");
    frame->SG1->SetBounds(0, 0, 500, 100);
    bool red = false;
    for (const auto& op : frame->SG1->PaintToOps())
        if (op.Kind == vcl::TDrawKind::FillRect && op.BrushColor == vcl::clRed) red = true;
    EXPECT_TRUE(red);
}

} // namespace
