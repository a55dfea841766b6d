// The text-fit check of the screens' tests (tests/support/textfit) under the real fonts: what it reports
// and what it leaves alone.
#include "textfit/TextFit.h"

#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Variant.h"

#include <gtest/gtest.h>

using namespace vcl;

namespace {

TEST(TextFit, ReportsCutCaptionsByNameAndMissingPixelsAndLeavesEditsAndMemosAlone) {
    textfit::RealFonts fonts;
    TForm form(nullptr);
    form.SetBounds(0, 0, 600, 300);
    auto* panel = new TPanel(&form);
    panel->SetName("pnlTop");
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 600, 100);
    panel->SetCaption("");
    auto* whole = new TLabel(&form);
    whole->SetName("lbWhole");
    whole->SetParent(panel);
    whole->SetCaption("Соколова Анна Викторовна"); // AutoSize: as wide as its caption
    auto* cut = new TLabel(&form);
    cut->SetName("lbDoctor");
    cut->SetParent(panel);
    cut->SetAutoSize(false);
    cut->SetBounds(10, 30, 60, 13);
    cut->SetCaption("Соколова Анна Викторовна");
    auto* button = new TButton(&form);
    button->SetName("btnNarrow");
    button->SetParent(&form);
    button->SetBounds(10, 120, 30, 25);
    button->SetCaption("Распределить на врача");
    auto* check = new TCheckBox(&form);
    check->SetName("cbWide");
    check->SetParent(&form);
    check->SetBounds(10, 150, 300, 17);
    check->SetCaption("Код амбулаторной карты");
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(10, 180, 40, 21);
    edit->SetText("Текст длиннее своего поля ввода");
    auto* memo = new TMemo(&form);
    memo->SetParent(&form);
    memo->SetBounds(60, 180, 40, 40);
    memo->Lines().Add("Строка длиннее своей записки");
    auto* blank = new TSpeedButton(&form);
    blank->SetName("btnBlank");
    blank->SetParent(&form);
    blank->SetBounds(400, 120, 24, 24);
    auto* hidden = new TLabel(&form);
    hidden->SetParent(&form);
    hidden->SetAutoSize(false);
    hidden->SetBounds(400, 200, 10, 13);
    hidden->SetCaption("Скрытая надпись");
    hidden->SetVisible(false);

    const auto report = textfit::CutCaptions(form);
    ASSERT_EQ(report.cut.size(), 2u) << textfit::Describe(report.cut);
    EXPECT_EQ(report.cut[0].control, "pnlTop.lbDoctor");
    EXPECT_EQ(report.cut[0].caption, "Соколова Анна Викторовна");
    EXPECT_EQ(report.cut[0].missing, whole->Width() - 60);
    EXPECT_EQ(report.cut[1].control, "btnNarrow");
    EXPECT_GT(report.cut[1].missing, 0);
    ASSERT_EQ(report.blank.size(), 1u);
    EXPECT_EQ(report.blank[0].control, "btnBlank");
    EXPECT_EQ(textfit::Describe(report.blank), "btnBlank: neither caption nor picture\n");
}

// A grid's titles are looked at in their cells, its data cells (the first row's as well as the others') and
// footers never: a date longer than its column is cut by design.
TEST(TextFit, LooksAtAGridsTitlesAndNeverAtItsDataCells) {
    textfit::RealFonts fonts;
    data::TClientDataSet ds;
    ds.FieldDefs().Add("DTP", data::TFieldType::ftString, 40);
    ds.FieldDefs().Add("NAME", data::TFieldType::ftString, 40);
    ds.CreateDataSet();
    for (const char* day : {"05.03.2024 10:00:00", "06.03.2024 11:30:00"})
        ds.AppendRecord({rtl::Variant(day), rtl::Variant("Консультация терапевта повторная")});
    ds.First();
    data::TDataSource source(&ds);
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 200);
    auto* grid = new TDBGridEh(&form);
    grid->SetName("gridPays");
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 400, 200);
    grid->SetDataSource(&source);
    auto& date = grid->AddColumn("DTP");
    date.SetTitleCaption("Дата");
    date.SetWidth(50);
    auto& name = grid->AddColumn("NAME");
    name.SetTitleCaption("Наименование");
    name.SetWidth(40);
    auto& service = grid->AddColumn("NAME");
    service.SetTitleCaption("Услуга");
    service.SetWidth(30);
    grid->SetFooterRowCount(1);
    TColumnFooterEh total;
    total.ValueType = fvtStaticText;
    total.Value = "Итого по всем строкам списка";
    service.SetFooter(0, total);
    // a column that runs past the grid's edge shows its title whole once scrolled into view
    auto& past = grid->AddColumn("NAME");
    past.SetTitleCaption("Ответственный за услугу");
    past.SetWidth(300);

    const auto report = textfit::CutCaptions(form);
    ASSERT_EQ(report.cut.size(), 2u) << textfit::Describe(report.cut);
    EXPECT_EQ(report.cut[0].control, "gridPays");
    EXPECT_EQ(report.cut[0].caption, "Наименование");
    EXPECT_EQ(report.cut[1].caption, "Услуга");
}

} // namespace
