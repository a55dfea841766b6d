// Under the real fonts the lines' screens show their texts whole: the lines grid of a receipt and of an
// expense with rows (titles and footers), the editor panel with each picker, the price panel, the goods
// entry, the sale-price change, the receipt history, the materials picker (list and tree) and the visit
// write-off.

#include "LinesFixture.h"

#include "modules/storeroom/goods/SalePrices.h"
#include "modules/storeroom/goods/Tfr_InsNewMaterialNV.h"
#include "modules/storeroom/goods/Tfrm_spmat.h"
#include "modules/storeroom/lines/LinePickers.h"
#include "modules/storeroom/lines/Tfrm_LinkToStock.h"

#include "textfit/TextFit.h"

#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/VendorClasses.h"

namespace {

class LinesFitTest : public storeroom::testing::LinesTest {
protected:
    void SetUp() override {
        LinesTest::SetUp();
        vcl::Screen->SetSize(1280, 800, {0, 0, 1280, 800});
    }
    static std::string Cut(const vcl::TControl& root) { return textfit::Describe(textfit::CutCaptions(root).cut); }
};

TEST_F(LinesFitTest, TheLinesGridsAndTheirPanels) {
    textfit::RealFonts fonts;
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    Receipt(2, "П-1", {{kBandage, kPiece, 12345.5, 1234.5678}, {kSyringe, kPack, 4, 400}});
    // a receipt's lines with their footers, then the goods picker in the editor panel
    {
        auto& e = OpenNew(1, 1);
        e.DocumCode = "П-1";
        e.LoadMaterialsInDocument();
        e.Show();
        EXPECT_EQ(Cut(e), "") << "receipt lines";
        e.btnAddLine->Click();
        EXPECT_EQ(Cut(e), "") << "goods picker";
    }
    // a write-off's lines (every column) with the rests picker, its count editor and the price panel
    {
        auto& e = OpenNew(2, 7);
        e.Show();
        e.btnAddLine->Click();
        ASSERT_TRUE(e.RestsPicker());
        e.RestsPicker()->OpenCountEditor();
        EXPECT_EQ(Cut(e), "") << "rests picker";
        e.RestsPicker()->CountEditor->btnOk->Click();
        ASSERT_GT(e.clMatersInDocum->RecordCount(), 0);
        e.OpenPriceCorrection();
        EXPECT_EQ(Cut(e), "") << "write-off lines and the price panel";
    }
    {
        vcl::TForm window(nullptr);
        auto* entry = new storeroom::Tfr_InsNewMaterialNV(&window);
        entry->SetServer(&connection);
        entry->Login = "admin";
        entry->ClinicId = kClinic;
        entry->CombId = kBandageLink;
        entry->LoadMaterialComb();
        entry->LoadUserSettings();
        entry->cxDBTextEdit1->SetText("10");
        entry->cxDBCalcEdit1->SetText("1600");
        window.Show();
        EXPECT_EQ(Cut(window), "") << "goods entry";
        entry->rgKind->Buttons(0)->Click();
        entry->rbExcludes->Click();
        EXPECT_EQ(Cut(window), "") << "goods entry, per unit without VAT";
    }
    {
        vcl::TForm window(nullptr);
        auto* price = new storeroom::Tfr_changePrice(&window);
        price->SetPrices(150, 165);
        window.Show();
        EXPECT_EQ(Cut(window), "") << "sale price";
    }
    {
        vcl::TForm window(nullptr);
        auto* history = new storeroom::Tfr_history_sales(&window);
        history->SetServer(&connection);
        history->id_svc_materials = kBandage;
        history->id_edism = kPiece;
        history->LoadHistory();
        window.Show();
        EXPECT_EQ(Cut(window), "") << "receipt history";
    }
    for (bool flat : {true, false}) {
        storeroom::Tfrm_spmat picker(nullptr);
        picker.SetServer(&connection);
        picker.ClinicId = kClinic;
        picker.FlatList = flat;
        picker.Load();
        picker.Show();
        EXPECT_EQ(Cut(picker), "") << (flat ? "materials picker" : "materials picker, the groups tree");
    }
    {
        storeroom::Tfrm_LinkToStock link(nullptr);
        link.SetConnection(&connection);
        link.StockId = 2;
        link.ParentCode = "В-1";
        link.LoadLists();
        link.Show();
        EXPECT_EQ(Cut(link), "") << "visit write-off";
    }
}

} // namespace
