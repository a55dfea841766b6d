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

// A grid's titles and footers are looked at in their cells, its data cells (the first row's as well as the
// others') never: a date longer than its column is cut by design, a total is not.
TEST(TextFit, LooksAtAGridsTitlesAndFootersAndNeverAtItsDataCells) {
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
    form.SetClientWidth(400);
    form.SetClientHeight(200);
    auto* grid = new TDBGridEh(&form);
    grid->SetName("gridPays");
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 400, 200);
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

    // a footer of a column past the grid's edge, whole in its column
    TColumnFooterEh whole;
    whole.ValueType = fvtStaticText;
    whole.Value = "Всего";
    past.SetFooter(0, whole);
    grid->SetDataSource(&source); // the footers' texts follow the data

    const auto report = textfit::CutCaptions(form);
    ASSERT_EQ(report.cut.size(), 3u) << textfit::Describe(report.cut);
    EXPECT_EQ(report.cut[0].control, "gridPays");
    EXPECT_EQ(report.cut[0].caption, "Наименование");
    EXPECT_EQ(report.cut[1].caption, "Услуга");
    EXPECT_EQ(report.cut[2].caption, "Итого по всем строкам списка");
    EXPECT_EQ(report.cut[2].missing, TextExtentOf(grid->Font(), "Итого по всем строкам списка").cx - (30 - 4));
}

// A cell the grid's handler draws: the handler's own texts (a state's name beside its mark) are looked at
// in the cell, the field's text, drawn by the grid's default or by the handler itself, clips by design.
TEST(TextFit, LooksAtTheOwnTextsOfOwnerDrawnCellsInTheirCells) {
    textfit::RealFonts fonts;
    data::TClientDataSet ds;
    ds.FieldDefs().Add("STATE", data::TFieldType::ftInteger);
    ds.FieldDefs().Add("NAME", data::TFieldType::ftString, 40);
    ds.CreateDataSet();
    ds.AppendRecord({rtl::Variant(0), rtl::Variant("Консультация терапевта повторная")});
    ds.AppendRecord({rtl::Variant(1), rtl::Variant("Осмотр")});
    ds.First();
    data::TDataSource source(&ds);
    TForm form(nullptr);
    form.SetClientWidth(400);
    form.SetClientHeight(200);
    auto* grid = new TDBGridEh(&form);
    grid->SetName("gridBills");
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 400, 200);
    grid->SetDataSource(&source);
    auto& state = grid->AddColumn("STATE");
    state.SetTitleCaption("Сост.");
    state.SetWidth(70);
    auto& name = grid->AddColumn("NAME");
    name.SetTitleCaption("Имя");
    name.SetWidth(40);
    auto& again = grid->AddColumn("NAME");
    again.SetTitleCaption("Имя");
    again.SetWidth(40);
    grid->OnDrawColumnCell = [grid, &ds](TObject*, const TRect& r, int dataCol, TColumnEh* column, TGridDrawState s) {
        if (column && column->Index() == 0) {
            grid->Canvas().FillRect(r);
            grid->Canvas().TextOut(r.Left + 19, r.Top, ds.FieldByName("STATE").AsInteger() ? "Оплачен" : "Отсутствует");
        } else if (column && column->Index() == 2) {
            grid->Canvas().TextRect(r, r.Left + 2, r.Top + 2, ds.FieldByName("NAME").AsString());
        } else {
            grid->DefaultDrawColumnCell(r, dataCol, column, s);
        }
    };

    const auto report = textfit::CutCaptions(form);
    ASSERT_EQ(report.cut.size(), 1u) << textfit::Describe(report.cut);
    EXPECT_EQ(report.cut[0].control, "gridBills");
    EXPECT_EQ(report.cut[0].caption, "Отсутствует");
    EXPECT_EQ(report.cut[0].missing, 19 + TextExtentOf(grid->Font(), "Отсутствует").cx - 70);
    // the handler is the grid's own again
    ASSERT_TRUE(grid->OnDrawColumnCell);
    state.SetWidth(19 + TextExtentOf(grid->Font(), "Отсутствует").cx);
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(form).cut), "");
}

// A caption is cut where its parents' edges end it, though its own box would hold it: a label past its
// panel's right edge, a check box below a group's bottom, a button past the form's client area. A scroll box
// brings what lies past its edge into view, so nothing in it is cut by that edge.
TEST(TextFit, ACaptionPastItsParentsEdgeIsCutThere) {
    textfit::RealFonts fonts;
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* panel = new TPanel(&form);
    panel->SetName("pnlHead");
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 120, 40);
    panel->SetCaption("");
    auto* label = new TLabel(&form);
    label->SetName("lbName");
    label->SetParent(panel);
    label->SetCaption("Распределить на врача"); // AutoSize: its own box holds it
    label->SetLeft(120 - label->Width() / 2);
    auto* group = new TGroupBox(&form);
    group->SetName("gbKind");
    group->SetParent(&form);
    group->SetBounds(0, 50, 300, 60);
    group->SetCaption("Вид");
    auto* check = new TCheckBox(&form);
    check->SetName("cbCash");
    check->SetParent(group);
    check->SetBounds(8, 50, 200, 17);
    check->SetCaption("Наличными");
    auto* button = new TButton(&form);
    button->SetName("btnOk");
    button->SetParent(&form);
    button->SetBounds(form.ClientWidth() - 40, 150, 75, 25);
    button->SetCaption("ОК");
    auto* scroll = new TScrollBox(&form);
    scroll->SetName("sbList");
    scroll->SetParent(&form);
    scroll->SetBounds(0, 190, 100, 60);
    auto* far = new TLabel(&form);
    far->SetName("lbFar");
    far->SetParent(scroll);
    far->SetBounds(60, 80, 10, 13);
    far->SetCaption("Ответственный");
    auto* whole = new TLabel(&form);
    whole->SetName("lbWhole");
    whole->SetParent(panel);
    whole->SetBounds(4, 4, 10, 13);
    whole->SetCaption("Код");

    const auto report = textfit::CutCaptions(form);
    ASSERT_EQ(report.cut.size(), 3u) << textfit::Describe(report.cut);
    EXPECT_EQ(report.cut[0].control, "pnlHead.lbName");
    EXPECT_EQ(report.cut[0].missing, label->Width() - label->Width() / 2);
    EXPECT_EQ(report.cut[1].control, "gbKind.cbCash");
    EXPECT_EQ(report.cut[2].control, "btnOk");
    EXPECT_GT(report.cut[2].missing, 0);
    // the layout's own sizes mend it
    panel->SetWidth(label->Left() + label->Width());
    group->SetHeight(80);
    button->SetLeft(form.ClientWidth() - 80);
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(form).cut), "");
}

} // namespace
