// The goods entry of a receipt: its arithmetic in the four ways of typing a price, the window over a real
// combination (the typed number kept when the way changes, the sale-price warning, the refused quantity,
// what goes into the invoice line) and the user's settings kept per login and clinic.

#include "LinesFixture.h"

#include "modules/storeroom/goods/GoodsEntry.h"
#include "modules/storeroom/goods/SalePrices.h"
#include "modules/storeroom/goods/Tfr_InsNewMaterialNV.h"

#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <cmath>

namespace {

using storeroom::TGoodsEntry;
using storeroom::TPriceKind;

// The cases of the four ways: what is typed, and what the record then holds.
TEST(GoodsEntryArithmetic, TheFourWaysOfTypingAPrice) {
    const struct {
        const char* name;
        bool includes;
        TPriceKind kind;
        double count, tax, typed;
        double priceInput, priceInputTax, purchase, totalWithout, totalWith;
    } cases[] = {
        {"includes VAT, total", true, TPriceKind::Total, 10, 20, 1200, 100, 120, 120, 0, 1200},
        {"excludes VAT, per unit", false, TPriceKind::PerUnit, 3, 10, 100, 100, 0, 110, 300, 330},
        {"excludes VAT, total", false, TPriceKind::Total, 4, 10, 400, 100, 110, 110, 400, 0},
        {"includes VAT, per unit, rate 0", true, TPriceKind::PerUnit, 2, 0, 57.35, 57.35, 57.35, 57.35, 114.7, 114.7},
        // the total without VAT is of the unit price rounded to 4 decimals; the unit price itself is not
        {"includes VAT, per unit, 10 %", true, TPriceKind::PerUnit, 3, 10, 100, 100 / 1.1, 100, 100, 3 * 90.9091, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TGoodsEntry e;
        e.IncludesVat = c.includes;
        e.Kind = c.kind;
        e.COUNTS = c.count;
        e.VALUE_TAX = c.tax;
        e.SetPrice(c.typed);
        ASSERT_EQ(e.Recalculate(), "");
        EXPECT_NEAR(e.PRICE_INPUT, c.priceInput, 1e-9);
        if (c.priceInputTax) {
            EXPECT_NEAR(e.PRICE_INPUT_TAX, c.priceInputTax, 1e-9);
        }
        EXPECT_NEAR(e.PriceZakupka, c.purchase, 1e-9);
        if (c.totalWithout) {
            EXPECT_NEAR(e.ItogoWithoutTAX_auto, c.totalWithout, 1e-9);
        }
        if (c.totalWith) {
            EXPECT_NEAR(e.PriceInputWithTAX_auto, c.totalWith, 1e-9);
        }
    }
}

// A new way reads the shown number under its own meaning; a total over no quantity is refused and the record
// stays as it was; money rounds to 4 decimals with ties to even (the currency's rounding).
TEST(GoodsEntryArithmetic, SwitchingWaysZeroQuantityAndRounding) {
    TGoodsEntry e;
    e.COUNTS = 10;
    e.VALUE_TAX = 20;
    e.SetPrice(1200);
    ASSERT_EQ(e.Recalculate(), "");
    ASSERT_EQ(e.SetWay(true, TPriceKind::PerUnit), "");
    EXPECT_DOUBLE_EQ(e.PRICE_INPUT_TAX, 1200);
    EXPECT_DOUBLE_EQ(e.PriceInputWithTAX_auto, 12000);
    EXPECT_DOUBLE_EQ(e.PriceZakupka, 1200);

    TGoodsEntry zero;
    zero.COUNTS = 0;
    zero.VALUE_TAX = 20;
    zero.SetPrice(1200);
    zero.PRICE_INPUT = 7;
    EXPECT_EQ(zero.Recalculate(), storeroom::kZeroCountMessage);
    EXPECT_EQ(zero.PRICE_INPUT, 7);
    EXPECT_FALSE(std::isinf(zero.PriceZakupka));
    EXPECT_EQ(zero.SetWay(false, TPriceKind::Total), storeroom::kZeroCountMessage);

    EXPECT_DOUBLE_EQ(storeroom::RoundMoney4(90.909090909), 90.9091);
    EXPECT_DOUBLE_EQ(storeroom::RoundMoney4(1.00004999), 1.0);
    EXPECT_EQ(storeroom::SqlMoney(100.0 / 1.1), "90.9091");
    EXPECT_EQ(storeroom::SqlNumber(2.5), "2.5");
    double typed = 0;
    EXPECT_TRUE(storeroom::ParseTypedNumber("1 200,5", typed));
    EXPECT_DOUBLE_EQ(typed, 1200.5);
    EXPECT_FALSE(storeroom::ParseTypedNumber("12a", typed));
    // the sale-price threshold: the purchase, or the purchase with the mark-up; an equal price is enough
    EXPECT_FALSE(storeroom::SalePriceTooLow(120, false, 0, 120));
    EXPECT_TRUE(storeroom::SalePriceTooLow(119.99, false, 0, 120));
    EXPECT_TRUE(storeroom::SalePriceTooLow(130, true, 10, 120));
    EXPECT_FALSE(storeroom::SalePriceTooLow(132, true, 10, 120));
    EXPECT_DOUBLE_EQ(storeroom::ProposedSalePrice(100, false, 0, 500), 110);
    EXPECT_DOUBLE_EQ(storeroom::ProposedSalePrice(100, true, 25, 80), 100);
}

class GoodsEntryTest : public storeroom::testing::LinesTest {
protected:
    // The window of a combination as the goods picker opens it, over a line record in insert state.
    storeroom::Tfr_InsNewMaterialNV& Open(int comb, const std::string& login = "admin") {
        form = std::make_unique<vcl::TForm>(nullptr);
        auto* entry = new storeroom::Tfr_InsNewMaterialNV(form.get());
        entry->SetServer(&connection);
        entry->Login = login;
        entry->ClinicId = kClinic;
        entry->CombId = comb;
        entry->LoadMaterialComb();
        entry->LoadUserSettings();
        line.Close();
        work->OpenQuery("exec dbo.prsys_stock_newgl_select_MaterialInDocument NULL, " + Clinic(), "clTestLine", line);
        line.Append();
        entry->Line = &line;
        return *entry;
    }
    std::unique_ptr<vcl::TForm> form;
    data::TClientDataSet line;
};

// Over the stored link: the default way (VAT included, total), the labels of the results, the way changed
// by the radio buttons keeping the typed number, and the sale price warned when the purchase passes it.
TEST_F(GoodsEntryTest, TheWindowShowsTheWayAndWarnsOfTheSalePrice) {
    vcl::TDialogScript script;
    auto& e = Open(kBandageLink);
    EXPECT_EQ(e.lbMaterial->Caption(), "Бинт стерильный");
    EXPECT_EQ(e.lbUnit->Caption(), "шт");
    EXPECT_TRUE(e.rbIncludes->Checked());
    EXPECT_EQ(e.rgKind->ItemIndex(), 1);
    EXPECT_EQ(e.lbPriceInput->Caption(), "Итого, включая НДС:");
    e.cxDBTextEdit1->SetText("10");
    e.cxDBLookupComboBox1->SetItemIndex(2); // 20 %
    e.cxDBLookupComboBox1->OnChange(e.cxDBLookupComboBox1);
    e.cxDBCalcEdit1->SetText("1200");
    EXPECT_EQ(e.Label13->Caption(), "Цена за 1, без НДС");
    EXPECT_EQ(e.cxDBLabel6->Caption(), "100");
    EXPECT_EQ(e.cxDBLabel5->Caption(), "120");
    EXPECT_EQ(e.cxDBLabel7->Caption(), "120");
    EXPECT_EQ(e.lbWarning->Caption(), ""); // sale 150 covers 120
    e.cxDBCalcEdit1->SetText("1600");
    EXPECT_EQ(e.lbWarning->Caption(), "Необходимо скорректировать цену продажи в прайсе!");
    e.cxDBCalcEdit1->SetText("1500"); // 150 a unit: equal is enough
    EXPECT_EQ(e.lbWarning->Caption(), "");
    // the prices of the link in its categories against the purchase, with the price to correct marked
    ASSERT_TRUE(e.VariantPrices().Active());
    ASSERT_EQ(e.VariantPrices().RecordCount(), 1);
    EXPECT_EQ(e.VariantPrices().FieldByName("isRecalc").AsInteger(), 0);
    e.cxDBCalcEdit1->SetText("1600");
    EXPECT_EQ(e.VariantPrices().FieldByName("isRecalc").AsInteger(), 1);
    EXPECT_DOUBLE_EQ(e.VariantPrices().FieldByName("marzha").AsFloat(), -10);
    // per unit: the 1600 typed is now the price of one
    e.rgKind->Buttons(0)->Click();
    EXPECT_EQ(e.lbPriceInput->Caption(), "Цена, включая НДС:");
    EXPECT_EQ(e.cxDBCalcEdit1->Text(), "1600");
    EXPECT_DOUBLE_EQ(e.Record().PRICE_INPUT_TAX, 1600);
    EXPECT_DOUBLE_EQ(e.Record().PriceInputWithTAX_auto, 16000);
    e.rbExcludes->Click();
    EXPECT_EQ(e.lbPriceInput->Caption(), "Цена без НДС:");
    EXPECT_DOUBLE_EQ(e.Record().PRICE_INPUT, 1600);
    EXPECT_NEAR(e.Record().PriceZakupka, 1920, 1e-9);
    EXPECT_EQ(script.Problems(), "");
}

// The sale price corrected from a marked category: the proposal, a lower price asked for, an empty one
// refused with the window kept; the entry reads the link again afterwards.
TEST_F(GoodsEntryTest, TheSalePriceIsCorrectedFromAMarkedCategory) {
    vcl::TDialogScript script;
    auto& e = Open(kBandageLink);
    e.cxDBTextEdit1->SetText("10");
    e.cxDBCalcEdit1->SetText("1600");
    ASSERT_EQ(e.VariantPrices().FieldByName("isRecalc").AsInteger(), 1);
    std::string proposed;
    script.OnModal("TForm", [&](vcl::TCustomForm& window) {
        storeroom::Tfr_changePrice* frame = nullptr;
        for (int i = 0; i < window.ComponentCount() && !frame; ++i)
            frame = dynamic_cast<storeroom::Tfr_changePrice*>(window.Components(i));
        ASSERT_TRUE(frame);
        proposed = frame->edPriceNew->Text();
        frame->edPriceNew->SetText("");
        frame->btnOk->Click(); // refused: stays
        EXPECT_EQ(window.ModalResult(), vcl::mrNone);
        frame->edPriceNew->SetText("170");
        frame->btnOk->Click();
    });
    script.Answer("Вы не установили новую цену!", vcl::mrOk);
    e.CorrectSalePrice();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(proposed, "165");
    EXPECT_EQ(Select("select PRICE_MATERIALS p from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIAL_COMB=201", {"p"}),
              std::vector<std::string>{"170"});
    EXPECT_EQ(e.lbWarning->Caption(), "");
}

// "Сохранить": a quantity of 0 is refused and nothing is written; otherwise the line receives the price
// without VAT as a currency value, the empty expiry as NULL, and the user's ways are kept for the login in
// the current clinic only.
TEST_F(GoodsEntryTest, SaveFillsTheLineAndKeepsTheSettingsPerUserAndClinic) {
    vcl::TDialogScript script;
    auto& e = Open(kBandageLink);
    e.cxDBCalcEdit1->SetText("1200");
    script.Answer("Количество должно быть больше 0!", vcl::mrOk);
    e.btnSave->Click();
    EXPECT_EQ(form->ModalResult(), vcl::mrNone);
    EXPECT_EQ(line.State(), data::TDataSetState::dsInsert);

    e.rgKind->Buttons(0)->Click();
    e.rbExcludes->Click();
    e.cxDBTextEdit1->SetText("3");
    e.cxDBLookupComboBox1->SetItemIndex(1); // 10 %
    e.cxDBLookupComboBox1->OnChange(e.cxDBLookupComboBox1);
    e.cxDBCalcEdit1->SetText("33,33333");
    e.cxDBTextEdit5->SetText("SN-7");
    e.cxDBTextEdit7->SetText("3");
    e.btnSave->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(form->ModalResult(), vcl::mrOk);
    EXPECT_EQ(line.State(), data::TDataSetState::dsBrowse);
    EXPECT_EQ(line.FieldByName("PRICE_INPUT").AsString(), "33.3333");
    EXPECT_DOUBLE_EQ(line.FieldByName("COUNTS").AsFloat(), 3);
    EXPECT_DOUBLE_EQ(line.FieldByName("VALUE_TAX").AsFloat(), 10);
    EXPECT_EQ(line.FieldByName("SN").AsString(), "SN-7");
    EXPECT_TRUE(line.FieldByName("DE").IsNull());
    EXPECT_EQ(line.FieldByName("COUNTLABELS").AsInteger(), 3);

    // the same user again: excludes VAT, per unit; another user: the defaults
    auto& again = Open(kBandageLink);
    EXPECT_TRUE(again.rbExcludes->Checked());
    EXPECT_EQ(again.rgKind->ItemIndex(), 0);
    EXPECT_EQ(again.lbPriceInput->Caption(), "Цена без НДС:");
    auto& other = Open(kBandageLink, "closed");
    EXPECT_TRUE(other.rbIncludes->Checked());
    EXPECT_EQ(other.rgKind->ItemIndex(), 1);
    // a setting of another clinic is not this clinic's
    Exec("delete from dbo.cfg_stock_UserSettings");
    Exec(std::string("insert into dbo.cfg_stock_UserSettings values (N'admin', '") + kOtherClinic + "', '" +
         storeroom::kSettingIncludesVat + "', N'0')");
    auto& elsewhere = Open(kBandageLink);
    EXPECT_TRUE(elsewhere.rbIncludes->Checked());
    // a login with a quote is one literal
    auto& quoted = Open(kBandageLink, "o'neil");
    quoted.WriteSetting(storeroom::kSettingKind, "0");
    EXPECT_EQ(quoted.ReadSetting(storeroom::kSettingKind), "0");
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
