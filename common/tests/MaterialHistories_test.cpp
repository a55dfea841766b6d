// The histories of a material against the real server in-process on the reference database: the names
// written by the card's saves, the receipts from suppliers with the price with tax and the footer sums,
// the bars of the sales chart, and the catalogue opening them for its current row.

#include "common/catalog/MaterialDialogs.h"
#include "common/catalog/MaterialHistories.h"
#include "common/catalog/Tfr_SPRAV_MATERIALOV_NEW.h"
#include "common/rights/Tfr_histmatprice.h"
#include "common/tests/ExecutorFixture.h"

#include "chart/Chart.h"
#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "vcl/DBGridEh.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from the same rows, two materials, one supplier and four stock documents, and
// then adds the lines, bills or prices that its own history reads. The frames under test get the
// fixture's connection, so what they show comes from rows written through Exec.
class MaterialHistoriesTest : public common::testing::ExecutorTest {
protected:
    // The base set-up has to come first, since the inserts go through Exec of the base fixture.
    // The material keys 9800 and 9801 and the supplier key 5 are written out because the tests and
    // the later inserts refer to them by number.
    void SetUp() override {
        ExecutorTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, Kind, idglobal_clinic, gl_id_svc_materials) "
             "values (9800, N'Бинт', 1, " + c + ", '{2B000000-0000-4000-8000-000000009800}'), "
             "(9801, N'Вата', 1, " + c + ", '{2B000000-0000-4000-8000-000000009801}')");
        Exec("insert into dbo.AA_D_POSTAVLIST (ID_POSTAV, N_POSTAV) values (5, N'ООО \"Медснаб\"')");
        // Only R-1 and R-2 are of type 1 and subtype 1, the pair that the purchase history is
        // expected to list. M-1 differs in the subtype and W-1 in the type, though both name
        // supplier 5, so a filter by supplier alone would let them in.
        Exec("insert into dbo.AA_D_STOCKDOCUMS (DOCUM_CODE, idglobal_clinic, DT, TYPE_DOC, SUBTYPE_DOC, TAG_POSTAV) values "
             "(N'R-1', " + c + ", '20261101', 1, 1, 5), (N'R-2', " + c + ", '20261105', 1, 1, NULL), "
             "(N'M-1', " + c + ", '20261110', 1, 2, 5), (N'W-1', " + c + ", '20261111', 2, 1, 5)");
    }
    // Walks the whole data set and leaves its cursor past the last row, so a caller that needs a
    // current row has to move there again. An empty data set gives an empty vector.
    std::vector<std::string> Column(data::TClientDataSet& ds, const char* field) {
        std::vector<std::string> v;
        for (ds.First(); !ds.Eof(); ds.Next()) v.push_back(ds.FieldByName(field).AsString());
        return v;
    }
};

TEST_F(MaterialHistoriesTest, TheCardsSavesMakeTheNameHistory) {
    // Each round gets a window of its own, which owns the card and frees it at the end of the
    // round. The second round saves the name that the first one has just stored, which is the case
    // that must leave no trace.
    for (const char* name : {"Бинт марлевый", "Бинт марлевый", "Бинт стерильный"}) {
        vcl::TForm window(nullptr);
        auto* card = new common::Tfr_EditNameOfMateriala(&window);
        card->SetServer(&connection);
        card->idglobal_Clinic = kClinic;
        card->OpenByMaterialId(9800, name);
        card->Ok();
    }
    vcl::TForm window(nullptr);
    auto* history = new common::Tfr_histNMaterials(&window);
    history->Work().SetRemoteServer(&connection);
    history->LoadData("9800");
    // Three saves give two rows, in the order of saving. The name "Бинт" that the fixture inserted
    // directly is not in the list, since no card saved it.
    EXPECT_EQ(Column(history->History(), "NameMaterial"), (std::vector<std::string>{"Бинт марлевый", "Бинт стерильный"}))
        << "an unchanged name writes no row";
    // The same frame is loaded again for a material whose name was never saved, so rows left over
    // from 9800 would show up here.
    history->LoadData("9801");
    EXPECT_TRUE(Column(history->History(), "NameMaterial").empty());
}

TEST_F(MaterialHistoriesTest, ReceiptsFromSuppliersWithThePriceWithTaxAndTheSums) {
    // Three lines count for unit 91: one of R-1 with 20 percent tax, one of R-2 without a tax and
    // one of R-2 without count and price. The line in unit 92 belongs to the second case, and the
    // lines of M-1 and W-1 must appear in no case.
    Exec("insert into dbo.AA_D_MATERDOCUMS (DOCUM_CODE, ID_SVC_MATERIALS, ID_EDISM, COUNTS, PRICE_INPUT, VALUE_TAX) values "
         "(N'R-1', 9800, 91, 3, 100, 20), (N'R-2', 9800, 91, 2, 50, NULL), (N'R-2', 9800, 91, NULL, NULL, 10), "
         "(N'R-1', 9800, 92, 7, 1, 0), (N'M-1', 9800, 91, 5, 10, 0), (N'W-1', 9800, 91, 5, 10, 0)");
    struct Case {
        const char* unit;
        std::vector<std::string> pwt, sums, suppliers;
        double count, sum;
    };
    // For unit 91 the price with tax is 100 + 20% = 120, a missing tax leaves 50, and a missing
    // price gives 0. The sums are 3 * 120 = 360, 2 * 50 = 100 and 0, so the footers show 3 + 2 = 5
    // and 460. R-2 has no supplier and is still listed, with an empty name.
    const std::vector<Case> cases = {
        {"91", {"120", "50", "0"}, {"360", "100", "0"}, {"ООО \"Медснаб\"", "", ""}, 5, 460},
        {"92", {"1"}, {"7"}, {"ООО \"Медснаб\""}, 7, 7},
        {"93", {}, {}, {}, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("unit ") + k.unit);
        vcl::TForm window(nullptr);
        auto* history = new common::Tfr_histmaterbay(&window);
        EXPECT_EQ(window.Caption(), "История закупки материала");
        history->SetServer(&connection);
        history->MaterialKey = "9800";
        history->UnitKey = k.unit;
        history->LoadData();
        auto& ds = history->Receipts();
        ds.SetIndexFieldNames("PWT"); // the order of the rows is the database's
        std::vector<std::string> pwt, sums, suppliers;
        // The index sorts by price upwards, so walking from the last row back to the first gives
        // the falling order in which the cases are written.
        for (ds.Last(); !ds.Bof(); ds.Prior()) {
            pwt.push_back(rtl::FloatToStr(ds.FieldByName("PWT").AsFloat()));
            sums.push_back(rtl::FloatToStr(ds.FieldByName("SUMMAP").AsFloat()));
            suppliers.push_back(ds.FieldByName("N_POSTAV").AsString());
        }
        EXPECT_EQ(pwt, k.pwt);
        EXPECT_EQ(sums, k.sums);
        EXPECT_EQ(suppliers, k.suppliers);
        // The footers are compared as numbers, so the test does not depend on how the text is
        // formatted. For unit 93, which has no rows, the footers must still hold a text that reads
        // as 0.
        EXPECT_EQ(rtl::StrToFloat(history->Grid->FindColumn("COUNTS")->FooterText()), k.count);
        EXPECT_EQ(rtl::StrToFloat(history->Grid->FindColumn("SUMMAP")->FooterText()), k.sum);
    }
}

TEST_F(MaterialHistoriesTest, TheSalesChartHasABarPerMonthOfThePeriod) {
    // D-1 and D-2 fall in the same month, D-3 in another month of 2026, and D-4 in March 2025,
    // outside the period set below.
    Exec("insert into dbo.AA_B_BILL (ID_CLIENTA, DATE_BILL, DOCUM_CODE) values "
         "(N'1', '20260115', N'D-1'), (N'1', '20260120', N'D-2'), (N'2', '20260302', N'D-3'), (N'2', '20250302', N'D-4')");
    // January sums to 2 + 1.5 = 3.5 over two bills, and March gives 4. The 9 of D-4 would make
    // March 13 if the year were ignored, and the 8 of material 9801 would make it 12 if the
    // material were.
    Exec("insert into dbo.AA_AA_CLIENT_MATERIALS (ID_CLIENTA, ID_SVC_MATERIALS, COUNTS, docum_code) values "
         "(N'1', 9800, 2, N'D-1'), (N'1', 9800, 1.5, N'D-2'), (N'2', 9800, 4, N'D-3'), (N'2', 9800, 9, N'D-4'), "
         "(N'2', 9801, 8, N'D-3')");
    vcl::TForm window(nullptr);
    auto* chart = new common::Tfr_graf_rashod_materiala(&window);
    // Checked before any date is set: a new frame proposes the period from the first of January of
    // the current year up to today.
    EXPECT_EQ(chart->edBegin->Date(), rtl::EncodeDate(rtl::YearOf(rtl::Date()), 1, 1));
    EXPECT_EQ(chart->edEnd->Date(), rtl::Date());
    chart->SetServer(&connection);
    chart->MaterialKey = 9800;
    chart->UnitKey = 91;
    chart->SetTitle("Бинт шт");
    EXPECT_EQ(chart->Chart->Title(), "Бинт шт");
    // The period is set by hand because the default one follows today's date while the bills have
    // fixed dates.
    chart->edBegin->SetDate(rtl::EncodeDate(2026, 1, 1));
    chart->edEnd->SetDate(rtl::EncodeDate(2026, 12, 31));
    chart->LoadChart();
    // Months without sales get no bar, so February is absent and the second point is March.
    ASSERT_EQ(chart->Bars->Count(), 2);
    EXPECT_EQ(chart->Bars->Point(0).Label, "2026-01");
    EXPECT_EQ(chart->Bars->Point(0).Y, 3.5);
    EXPECT_EQ(chart->Bars->Point(1).Label, "2026-03");
    EXPECT_EQ(chart->Bars->Point(1).Y, 4);
    EXPECT_EQ(chart->Bars->ValueColor(0), vcl::clRed);
    // Only the start moves, the end stays at 31 December. The button has to load again and drop
    // the two bars drawn before.
    chart->edBegin->SetDate(rtl::EncodeDate(2026, 4, 1));
    chart->btnOk->Click();
    EXPECT_EQ(chart->Bars->Count(), 0) << "nothing sold in the period";
}

TEST_F(MaterialHistoriesTest, TheCatalogueOpensTheHistoriesOfItsRow) {
    const std::string c = std::string("'") + kClinic + "'";
    // The price history refers to a link of material and unit, not to the material itself, so
    // material 9800 needs link 9850 before it can have one.
    Exec("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, ID_EDISM, idglobal_Clinic, "
         "gl_id_svc_materials_comb, PRICE_MATERIALS) values (9850, 9800, 91, " + c + ", NEWID(), 10)");
    // Both rows belong to the same link, but the second one carries another clinic's key. The
    // count of 1 expected below shows that it is left out.
    Exec("insert into dbo.repl_svc_material_hist_price (id_hist, idglobal_Clinic, id_svc_materials_comb, dtprice, "
         "pricevalold, pricevalnew) values (NEWID(), " + c + ", 9850, '20261201', 8, 10), "
         "(NEWID(), '{0B0B0B0B-1111-4222-8333-444455556666}', 9850, '20261202', 10, 99)");
    Exec("insert into dbo.AA_D_MATERDOCUMS (DOCUM_CODE, ID_SVC_MATERIALS, ID_EDISM, COUNTS, PRICE_INPUT, VALUE_TAX) "
         "values (N'R-1', 9800, 91, 3, 100, 20)");
    vcl::TForm host(nullptr);
    auto* frame = new common::Tfr_SPRAV_MATERIALOV_NEW(&host);
    frame->SetServer(&connection);
    frame->ClinicId = kClinic;
    frame->LoadMaterials();
    std::vector<std::string> seen;
    // Replaces the modal display, so the menu clicks return at once. It notes the caption and, for
    // the two frames it recognises among the first components, the number of loaded rows. The name
    // history matches neither cast and leaves its caption alone.
    frame->ShowDialog = [&](vcl::TForm& form) {
        std::string what = form.Caption();
        if (auto* p = dynamic_cast<common::Tfr_histmatprice*>(form.Components(0)))
            what += "|" + std::to_string(p->clRseeDosq().RecordCount());
        if (auto* r = dynamic_cast<common::Tfr_histmaterbay*>(form.Components(0)))
            what += "|" + std::to_string(r->Receipts().RecordCount());
        seen.push_back(what);
        return static_cast<int>(vcl::mrOk);
    };
    // No row is looked up after the load, so the items act on the row that is current by then. The
    // count of 1 for the receipts holds only for material 9800, the one with a line in R-1.
    frame->GridMenuItem("История изменения цены")->Click();
    frame->GridMenuItem("История поступления материала")->Click();
    frame->GridMenuItem("История изменения наименования материала")->Click();
    EXPECT_EQ(seen, (std::vector<std::string>{"История изменения цены |1", "История закупки материала|1",
                                              "История изменения наименования материала"}))
        << "the price history of the clinic only";
}

} // namespace
