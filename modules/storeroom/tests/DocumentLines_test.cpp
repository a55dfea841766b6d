// The lines of real documents over the server in-process: goods entered into a receipt (each its own
// position, a cancelled entry leaving nothing), write-offs from the rests of a stock (one rest, all of
// them, repeated clicks writing nothing more), a deleted line giving its rest back, the price correction
// and a scripted day whose rests add up.

#include "LinesFixture.h"

#include "modules/storeroom/goods/Tfr_InsNewMaterialNV.h"
#include "modules/storeroom/history/MarkingCodes.h"
#include "modules/storeroom/lines/LinePickers.h"

#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <set>

namespace {

using storeroom::Tfr_InsNewMaterialNV;

class DocumentLinesTest : public storeroom::testing::LinesTest {
protected:
    // Enter on the catalogue row of a link, the goods entry answered by `fill`.
    void EnterGood(storeroom::Tnew_Sp_Materials& picker, int link, std::function<void(Tfr_InsNewMaterialNV&)> fill) {
        ASSERT_TRUE(picker.List().Locate("ID_SVC_MATERIALS_COMB", link));
        vcl::TDialogScript script;
        script.OnModal("frmGoodsEntry", [&](vcl::TCustomForm& form) {
            Tfr_InsNewMaterialNV* entry = nullptr;
            for (int i = 0; i < form.ComponentCount() && !entry; ++i)
                entry = dynamic_cast<Tfr_InsNewMaterialNV*>(form.Components(i));
            ASSERT_TRUE(entry);
            fill(*entry);
        });
        int key = vcl::VK_RETURN;
        picker.GridKeyUp(picker.Grid, key, vcl::TShiftState{});
        EXPECT_EQ(script.Problems(), "");
    }
    static void Enter(Tfr_InsNewMaterialNV& e, const char* count, const char* price) {
        e.cxDBTextEdit1->SetText(count);
        e.cxDBCalcEdit1->SetText(price);
        e.btnSave->Click();
    }
};

// "Добавить" stores the new receipt first; two goods entered are two positions with keys of their own and
// their rests; a cancelled entry leaves no line; the lines are listed.
TEST_F(DocumentLinesTest, GoodsEnteredIntoAReceiptAreOnePositionEach) {
    auto& e = OpenNew(1, 1);
    e.btnAddLine->Click();
    EXPECT_EQ(Select("select count(*) n from dbo.AA_D_STOCKDOCUMS where gl_ID_DOCUM='" + e.DocumId + "'", {"n"}),
              std::vector<std::string>{"1"});
    auto* picker = e.GoodsPicker();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(e.RzEditorPanel->Visible());
    EXPECT_EQ(e.RzEditorPanel->Left(), 25);
    EXPECT_EQ(e.RzEditorPanel->Width(), e.Width() - 100);
    EnterGood(*picker, kBandageLink, [](Tfr_InsNewMaterialNV& g) { Enter(g, "10", "1200"); });
    EnterGood(*picker, kBandageLink, [](Tfr_InsNewMaterialNV& g) { Enter(g, "4", "480"); });
    EnterGood(*picker, kSyringeLink, [](Tfr_InsNewMaterialNV& g) {
        g.cxDBTextEdit1->SetText("2");
        g.btnCancel->Click();
    });
    const auto positions = Select("select gl_id_position g, COUNTS n, PRICE_INPUT p, REST r, ID_POSITION_P pp "
                                  "from dbo.AA_D_MATERDOCUMS where DOCUM_CODE=N'" + e.DocumCode + "' order by ID_POSITION",
                                  {"g", "n", "p", "r", "pp"});
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_NE(positions[0].substr(0, 36), positions[1].substr(0, 36));
    EXPECT_EQ(positions[0].substr(positions[0].find('|')), "|10|120|10|0"); // no VAT chosen: the total over the count
    EXPECT_EQ(positions[1].substr(positions[1].find('|')), "|4|120|4|0");
    EXPECT_EQ(e.clMatersInDocum->RecordCount(), 2); // the picker refreshed the lines
    // Esc in the search hides the panel
    int key = vcl::VK_ESCAPE;
    picker->edFind->OnKeyUp(picker->edFind, key, vcl::TShiftState{});
    EXPECT_FALSE(e.RzEditorPanel->Visible());
}

// "Смотреть таблицу КИЗ" on a stored line opens the editor's one codes panel with the codes of that
// position (stored once each, as the clinic web service stores a scanned code), captioned by its material.
TEST_F(DocumentLinesTest, TheMarkingCodesOfALineAreShownInOnePanel) {
    auto& e = OpenNew(1, 1);
    e.btnAddLine->Click();
    auto* picker = e.GoodsPicker();
    ASSERT_TRUE(picker);
    EnterGood(*picker, kBandageLink, [](Tfr_InsNewMaterialNV& g) { Enter(g, "10", "1200"); });
    ASSERT_EQ(e.clMatersInDocum->RecordCount(), 1);
    const std::string position = e.clMatersInDocum->FieldByName("gl_id_position").AsString();
    for (const char* code : {"MDEwNDYwNzQyODc2", "MDEwNDYwNzQyODc3", "MDEwNDYwNzQyODc2"})
        Exec("exec dbo.prsys_stock_addMarkingCodeOfPosition '" + position + "', N'" + code + "'");
    e.ShowMarkingCodes();
    auto* panel = dynamic_cast<storeroom::TmkPanel_Kis*>(e.FindComponent("mkPanel_Kis"));
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->Visible());
    EXPECT_EQ(panel->Caption(), "Коды маркировки - " + e.clMatersInDocum->FieldByName("NameMaterial").AsString());
    EXPECT_EQ(panel->List->clLoadData->RecordCount(), 2); // the repeated code is stored once
    e.ShowMarkingCodes(); // a second look reuses the panel
    int panels = 0;
    for (int i = 0; i < e.ComponentCount(); ++i)
        panels += dynamic_cast<storeroom::TmkPanel_Kis*>(e.Components(i)) != nullptr;
    EXPECT_EQ(panels, 1);
}

// A write-off by reason from the rests: one rest (part of it), a second "ОК" writing nothing more, then
// "Списать все" (rests of 0 skipped), and a second "Списать все" writing nothing; the oldest positions go
// first. A deleted line gives its rest back; a receipt position that was drawn on is not deleted.
TEST_F(DocumentLinesTest, WriteOffsFromTheRestsAndDeleteGiveTheRestBack) {
    Receipt(2, "П-1", {{kBandage, kPiece, 5, 100}, {kBandage, kPiece, 3, 90}, {kSyringe, kPack, 4, 400}});
    Receipt(3, "П-2", {{kBandage, kPiece, 7, 100}}); // another stock
    auto& e = OpenNew(2, 7);
    vcl::TDialogScript script;
    e.btnAddLine->Click();
    auto* picker = e.RestsPicker();
    ASSERT_TRUE(picker);
    auto& rests = picker->Rests();
    ASSERT_EQ(rests.RecordCount(), 2);
    ASSERT_TRUE(rests.Locate("id_svc_materials", kBandage));
    EXPECT_DOUBLE_EQ(rests.FieldByName("CMAX").AsFloat(), 8);

    // the count editor: the rest as the maximum, 0 and more refused
    int key = vcl::VK_RETURN;
    picker->gridRests->OnKeyUp(picker->gridRests, key, vcl::TShiftState{});
    auto& count = *picker->CountEditor;
    EXPECT_TRUE(picker->pnEditor->Visible());
    EXPECT_FALSE(picker->gridRests->Enabled());
    EXPECT_EQ(count.edCount->Text(), "8.000");
    for (const char* bad : {"0", "-1", "8.5"}) {
        count.edCount->SetText(bad);
        EXPECT_FALSE(count.btnOk->Enabled()) << bad;
        EXPECT_EQ(count.lbMessage->Caption(), "Превышено допустимое количество!");
    }
    count.edCount->SetText("6");
    EXPECT_TRUE(count.btnOk->Enabled());
    count.btnOk->Click();
    count.btnOk->Click(); // the panel is gone: nothing more
    const auto ids = Select("select ID_POSITION i from dbo.AA_D_MATERDOCUMS where DOCUM_CODE=N'П-1' order by ID_POSITION",
                            {"i"});
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(Lines(e.DocumCode), (std::vector<std::string>{"101|1|5|" + ids[0], "101|1|1|" + ids[1]}));
    EXPECT_EQ(Rests(2), (std::vector<std::string>{"101|1|0", "101|1|2", "102|2|4"}));
    EXPECT_TRUE(picker->gridRests->Enabled());

    script.Answer("Внимание! Вы хотите списать все позиции?", vcl::mrYes);
    picker->btnWriteOffAll->Click();
    EXPECT_EQ(Rests(2), (std::vector<std::string>{"101|1|0", "101|1|0", "102|2|0"}));
    EXPECT_EQ(Rests(3), std::vector<std::string>{"101|1|7"});
    EXPECT_EQ(Lines(e.DocumCode).size(), 4u);
    EXPECT_EQ(picker->Rests().RecordCount(), 0);
    script.Answer("Внимание! Вы хотите списать все позиции?", vcl::mrYes);
    picker->btnWriteOffAll->Click();
    EXPECT_EQ(Lines(e.DocumCode).size(), 4u);
    // more than the rest is refused by the database whatever the screen says
    Exec("declare @d uniqueidentifier; select @d=gl_ID_DOCUM from dbo.AA_D_STOCKDOCUMS where DOCUM_CODE=N'" +
         e.DocumCode + "'; begin try exec dbo.prsys_stock_Spisanie_material_from_stock 101, 1, " + Clinic() +
         ", 2, 1, N'" + e.DocumCode + "', @d; end try begin catch end catch");
    EXPECT_EQ(Lines(e.DocumCode).size(), 4u);

    // a line deleted: its rest comes back; a drawn receipt position stays
    ASSERT_TRUE(e.clMatersInDocum->Locate("ID_SVC_MATERIALS", kSyringe));
    script.Answer("Удалить позицию материала?", vcl::mrYes);
    e.btnDeleteLine->Click();
    EXPECT_EQ(Rests(2), (std::vector<std::string>{"101|1|0", "101|1|0", "102|2|4"}));
    EXPECT_EQ(Lines(e.DocumCode).size(), 3u);
    Exec("declare @g uniqueidentifier; select top 1 @g=gl_id_position from dbo.AA_D_MATERDOCUMS where ID_POSITION_P=0 "
         "order by ID_POSITION; begin try exec dbo.prsys_stock_delMaterialInDocument @g, " + Clinic() +
         " end try begin catch end catch");
    EXPECT_EQ(Rests(2).size(), 3u);
    EXPECT_EQ(script.Problems(), "");
}

// The purchase price with VAT and the rate of a line corrected through the price panel: only a changed
// record is written; a line without a key opens nothing.
TEST_F(DocumentLinesTest, ThePriceCorrectionWritesOnlyAChangedRecord) {
    Receipt(2, "П-3", {{kBandage, kPiece, 5, 100}});
    editor = std::make_unique<storeroom::Tfrm_mkdocum>(nullptr);
    auto& e = *editor;
    e.SetConnection(&connection);
    e.TypeDoc = 1;
    e.SubTypeDoc = 1;
    e.OpenMode = 3;
    e.StockId = 2;
    e.ClinicId = e.LinesClinicId = e.CurrentClinicId = kClinic;
    e.DocumId = Select("select gl_ID_DOCUM g from dbo.AA_D_STOCKDOCUMS where DOCUM_CODE=N'П-3'", {"g"})[0];
    e.DocumCode = "П-3";
    e.SET_MAIN_PROPERTES_OF_DOCUMENT();
    // view mode: no add or delete, the price correction still opens
    EXPECT_FALSE(e.btnAddLine->Enabled());
    EXPECT_FALSE(e.btnDeleteLine->Enabled());
    ASSERT_EQ(e.clMatersInDocum->RecordCount(), 1);
    e.OpenPriceCorrection();
    ASSERT_TRUE(e.RzPricePanel->Visible());
    auto& price = *e.PriceEditor();
    EXPECT_EQ(price.edPrice->Text(), "120");
    EXPECT_EQ(price.edTax->Text(), "20");
    price.btnOk->Click(); // nothing changed: nothing written
    EXPECT_FALSE(e.RzPricePanel->Visible());
    EXPECT_EQ(Select("select PRICE_INPUT p, VALUE_TAX t from dbo.AA_D_MATERDOCUMS", {"p", "t"}),
              std::vector<std::string>{"100|20"});
    e.OpenPriceCorrection();
    price.edPrice->SetText("110");
    price.edTax->SetText("10");
    price.btnOk->Click();
    EXPECT_EQ(Select("select PRICE_INPUT p, VALUE_TAX t from dbo.AA_D_MATERDOCUMS", {"p", "t"}),
              std::vector<std::string>{"100|10"});
    EXPECT_DOUBLE_EQ(e.clMatersInDocum->FieldByName("Price_with_tax").AsFloat(), 110);
}

// A day of the stock: a receipt, a transfer to the pharmacy received there, a write-off by reason, a
// deleted line; per material and stock the rest in minimal units is the receipts less the expenses.
TEST_F(DocumentLinesTest, AScriptedDayAddsUp) {
    vcl::TDialogScript script;
    auto& receipt = OpenNew(1, 1);
    receipt.btnAddLine->Click();
    EnterGood(*receipt.GoodsPicker(), kBandageLink, [](Tfr_InsNewMaterialNV& g) { Enter(g, "20", "2400"); });
    EnterGood(*receipt.GoodsPicker(), kSyringeLink, [](Tfr_InsNewMaterialNV& g) { Enter(g, "3", "1440"); });
    // the transfer of 5 bandages and 1 pack to the pharmacy
    auto& transfer = OpenNew(2, 6);
    transfer.clDocumHist->FieldByName("TAG_STOCK").SetAsInteger(3);
    transfer.btnAddLine->Click();
    auto* picker = transfer.RestsPicker();
    for (auto [material, n] : {std::pair{kBandage, "5"}, std::pair{kSyringe, "1"}}) {
        ASSERT_TRUE(picker->Rests().Locate("id_svc_materials", material));
        picker->OpenCountEditor();
        picker->CountEditor->edCount->SetText(n);
        picker->CountEditor->btnOk->Click();
    }
    Exec("exec dbo.prsysstock_CreateNewStockDocumentPrihodFromOtherStock N'" + transfer.DocumCode + "', N'ПС-1', 2, "
         "N'12-20261217-000009', 3, '20261217 12:00:00'");
    // a write-off of 2 bandages by reason, and one of 1 more that is deleted again
    auto& writeOff = OpenNew(2, 7);
    writeOff.btnAddLine->Click();
    auto* rests = writeOff.RestsPicker();
    for (const char* n : {"2", "1"}) {
        ASSERT_TRUE(rests->Rests().Locate("id_svc_materials", kBandage));
        rests->OpenCountEditor();
        rests->CountEditor->edCount->SetText(n);
        rests->CountEditor->btnOk->Click();
    }
    writeOff.clMatersInDocum->Last();
    script.Answer("Удалить позицию материала?", vcl::mrYes);
    writeOff.btnDeleteLine->Click();
    EXPECT_EQ(script.Problems(), "");
    // rest = receipts - expenses, per stock and material, in minimal units (a pack is 10 pieces)
    const auto balance = Select(
        "select l.ID_PSTOCK s, l.ID_SVC_MATERIALS m, sum(case when d.TYPE_DOC=1 then 1 else -1 end * l.COUNTS * "
        "dbo.fn_GetKOF(l.ID_EDISM)) b, (select sum(p.REST * dbo.fn_GetKOF(p.ID_EDISM)) from dbo.AA_D_MATERDOCUMS p "
        "where p.ID_POSITION_P=0 and p.ID_PSTOCK=l.ID_PSTOCK and p.ID_SVC_MATERIALS=l.ID_SVC_MATERIALS) r "
        "from dbo.AA_D_MATERDOCUMS l join dbo.AA_D_STOCKDOCUMS d on d.ID_DOCUM=l.ID_DOCUM "
        "group by l.ID_PSTOCK, l.ID_SVC_MATERIALS order by l.ID_PSTOCK, l.ID_SVC_MATERIALS",
        {"s", "m", "b", "r"});
    EXPECT_EQ(balance, (std::vector<std::string>{"2|101|13|13", "2|102|20|20", "3|101|5|5", "3|102|10|10"}));
    // a receipt position drawn on keeps its rest in minimal units too, as the rests list reads it
    EXPECT_EQ(Select("select count(*) n, sum(case when abs(isnull(p.REST_MIN, -1) - p.REST * dbo.fn_GetKOF(p.ID_EDISM)) "
                     "> 0.000001 then 1 else 0 end) bad from dbo.AA_D_MATERDOCUMS p where p.ID_POSITION_P=0 and "
                     "exists (select 1 from dbo.AA_D_MATERDOCUMS l where l.ID_POSITION_P=p.ID_POSITION)",
                     {"n", "bad"}),
              std::vector<std::string>{"2|0"});
}

// "Списать все" over rests that changed after they were listed: the rest gone meanwhile is refused, the
// others are written off, and the refusal is offered to the user after the last row.
TEST_F(DocumentLinesTest, WriteOffAllGoesOnPastARefusedRestAndShowsIt) {
    Receipt(2, "П-1", {{kBandage, kPiece, 5, 100}, {kBandage, kPiece, 3, 90}, {kSyringe, kPack, 4, 400}});
    auto& e = OpenNew(2, 7);
    vcl::TDialogScript script;
    e.btnAddLine->Click();
    auto* picker = e.RestsPicker();
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->Rests().RecordCount(), 2);
    // another write-off takes the bandage while the picker still lists it
    Exec("declare @d uniqueidentifier; select @d=gl_ID_DOCUM from dbo.AA_D_STOCKDOCUMS where DOCUM_CODE=N'" +
         e.DocumCode + "'; exec dbo.prsys_stock_Spisanie_material_from_stock 101, 1, " + Clinic() + ", 2, 8, N'" +
         e.DocumCode + "', @d;");
    ASSERT_EQ(Lines(e.DocumCode).size(), 2u);
    script.Answer("Внимание! Вы хотите списать все позиции?", vcl::mrYes);
    script.Answer("Ошибка выполнения запроса", vcl::mrNo);
    picker->btnWriteOffAll->Click();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(Rests(2), (std::vector<std::string>{"101|1|0", "101|1|0", "102|2|0"}));
    EXPECT_EQ(Lines(e.DocumCode).size(), 3u);
    EXPECT_EQ(picker->Rests().RecordCount(), 0);
}

} // namespace
