// The administrator's quick price look-up over the real server in-process on the reference database:
// the searches of both kinds, the provisional bill and the rests of a material.

#include "modules/steward/pricelist/Tfr_seachUSMAT.h"

#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using steward::Tfr_seachUSMAT;

// Sets up services, materials and stock documents in which nearly every row stands for one rule of
// the search, then places the look-up frame in a form. The tests act as a user would: typing text,
// pressing Enter to add to the bill, Delete to remove, and double-clicking for rests.
class QuickPriceTest : public common::testing::ExecutorTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    Tfr_seachUSMAT* frame = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        const std::string clinic = std::string("'") + kClinic + "'";
        // All five names begin with "Приём", so the text alone cannot tell them apart. 9501 has no
        // dates, 9502 began in 2020, 9503 ended in 2020, 9504 begins in 2099 and 9505 is a group
        // (kind 1). The first two are the ones to be found.
        Exec("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, idglobal_clinic, kind, NameServices, PriceServices, "
             "DescrServices, DTBEG, DTEND) values "
             "(9501, " + clinic + ", 0, N'Приём первичный', 150, N'осмотр', NULL, NULL), "
             "(9502, " + clinic + ", 0, N'Приём по записи д''Артаньяна', 90, NULL, '20200101', NULL), "
             "(9503, " + clinic + ", 0, N'Приём ночной', 300, NULL, NULL, '20200101'), "
             "(9504, " + clinic + ", 0, N'Приём будущий', 10, NULL, '20990101', NULL), "
             "(9505, " + clinic + ", 1, N'Приёмы', NULL, NULL, NULL, NULL)");
        Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM) values (951, N'шт'), (952, N'уп')");
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, Kind, ID_EDISM, PRICE, idglobal_clinic) "
             "values (9601, N'Шприц 2 мл', 1, 951, 12, " + clinic + "), (9602, N'Шприцы', 0, 951, NULL, " + clinic +
             ")");
        // Material 9601 comes in two units with SSEE = 1; the third combination has SSEE = 0 and
        // must not be listed. Material 9602 has no combination.
        Exec("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, ID_EDISM, SSEE) values "
             "(9701, 9601, 951, 1), (9702, 9601, 952, 1), (9703, 9601, 951, 0)");
        // The keys run against the alphabet: 981 is "Склад Б" and 982 is "Склад А". Ordering by
        // key instead of by name would therefore be noticed.
        Exec("insert into dbo.AA_D_SCLADTREE (ID_SCLAD, ID_PARENT, N_SCLAD) values (981, 0, N'Склад Б'), "
             "(982, 0, N'Склад А'), (983, 0, N'Склад В')");
        // Stock 981 gets two documents with rests 4 and 1, which must be summed to 5. Stock 982
        // has 2, and 983 has 0 and must be left out.
        Exec("insert into dbo.AA_D_MATERDOCUMS (ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PSTOCK, REST) values "
             "(1, 9601, 951, 10, 981, 4), (2, 9601, 951, 5, 981, 1), (3, 9601, 951, 3, 982, 2), "
             "(4, 9601, 951, 3, 983, 0)");
        form = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_seachUSMAT(form.get());
        frame->SetRemoteServer(&connection);
    }
    void TearDown() override {
        form.reset();
        ExecutorTest::TearDown();
    }
    // Leaves the dataset past its last row, so callers go to First or Last before reading a single
    // record.
    std::vector<std::string> Column(data::TClientDataSet& ds, const char* name) {
        std::vector<std::string> v;
        for (ds.First(); !ds.Eof(); ds.Next()) v.push_back(ds.FieldByName(name).AsString());
        return v;
    }
    std::vector<std::string> GridFields() {
        std::vector<std::string> v;
        for (int i = 0; i < frame->DBGridEh1->ColumnCount(); ++i) v.push_back(frame->DBGridEh1->Columns(i).FieldName());
        return v;
    }
    // Sends the key straight to the control's handler; the window is not shown and no focus is
    // needed.
    void Press(vcl::TWinControl& control, int key) {
        control.KeyDown(key, {});
    }
};

TEST_F(QuickPriceTest, TheWindowAndTheServicesValidToday) {
    EXPECT_EQ(form->Caption(), "Быстрый Счет (Просмотр прайс листа)");
    EXPECT_EQ(form->Width(), 900 + 10);
    EXPECT_EQ(form->Height(), 620 + 20);
    EXPECT_TRUE(frame->rbServices->Checked());
    EXPECT_EQ(GridFields(), (std::vector<std::string>{"NameServices", "PriceServices", "namefilial", "DescrServices"}));
    EXPECT_FALSE(frame->clDtSeePRL().Active()) << "empty until the text first changes";

    // Drops the commands recorded so far, so that the last one after typing belongs to the search.
    connection.proxy->commandTexts.clear();
    // Changing the text is enough to start a search; there is no button to press.
    frame->edSearch->SetText("Приём");
    // Must stop the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(connection.proxy->commandTexts.empty());
    // Compared character by character, spaces and line ends included, so even a harmless
    // reformatting of the query needs this text updated.
    EXPECT_EQ(connection.proxy->commandTexts.back(),
              "select dbo.repl_svc_services.*, A2.namefilial from dbo.repl_svc_services \r\n"
              " left join dbo.repl_fn_tab_listClinic() A2 ON A2.idglobal_clinic=[dbo].[repl_SVC_SERVICES]."
              "idglobal_clinic \r\n"
              "where dbo.repl_svc_services.NameServices like '%Приём%' and dbo.repl_svc_services.kind=0\r\n"
              "  and [dbo].[fn_checkrealdate]( [dbo].[repl_SVC_SERVICES].DTBEG,  [dbo].[repl_SVC_SERVICES].DTEND, "
              "GetDAte())=1  \r\n"
              " order by dbo.repl_svc_services.NameServices\r\n");
    auto& results = frame->clDtSeePRL();
    EXPECT_EQ(Column(results, "NameServices"),
              (std::vector<std::string>{"Приём первичный", "Приём по записи д'Артаньяна"}))
        << "groups, ended and future services are left out";
    results.First();
    EXPECT_EQ(results.FieldByName("namefilial").AsString(), "Клиника на Садовой");

    // Found in the middle of the name, with the apostrophe taken as part of the text rather than
    // as the end of the SQL literal.
    frame->edSearch->SetText("д'Арт");
    EXPECT_EQ(Column(results, "NameServices"), (std::vector<std::string>{"Приём по записи д'Артаньяна"}));
    frame->edSearch->SetText("");
    // Still the two valid services: an empty text widens the name filter but leaves the dates and
    // the kind in force.
    EXPECT_EQ(results.RecordCount(), 2) << "an empty text lists every service";
}

TEST_F(QuickPriceTest, TheBillCountsDiscountsWithinZeroToAHundred) {
    frame->edSearch->SetText("первичный");
    Press(*frame->DBGridEh1, vcl::VK_RETURN);
    Press(*frame->DBGridEh1, vcl::VK_RETURN); // the same entry again: its own row
    auto& bill = frame->clUSL();
    ASSERT_EQ(bill.RecordCount(), 2);
    bill.First();
    EXPECT_EQ(bill.FieldByName("NameUSMAT").AsString(), "Приём первичный");
    EXPECT_EQ(bill.FieldByName("IDType").AsInteger(), 1);
    EXPECT_EQ(bill.FieldByName("Count").AsFloat(), 1.0);
    EXPECT_EQ(bill.FieldByName("Pecent").AsInteger(), 0);

    struct Case {
        double count;
        int discount;
        int stored;
        double total;
    };
    // With a price of 150: 2 × 150 less 10 % is 270; a discount of 150 is stored as 100 and gives
    // 0; -20 is stored as 0, so 3 × 150 stays 450. The same first row is edited on each pass and
    // ends at 450.
    for (const Case& c : {Case{2, 10, 10, 270}, Case{1, 100, 100, 0}, Case{1, 150, 100, 0}, Case{3, -20, 0, 450}}) {
        bill.First();
        bill.Edit();
        bill.FieldByName("Count").SetAsFloat(c.count);
        bill.FieldByName("Pecent").SetAsInteger(c.discount);
        bill.Post();
        EXPECT_EQ(bill.FieldByName("Pecent").AsInteger(), c.stored) << c.discount;
        EXPECT_DOUBLE_EQ(bill.FieldByName("Itogo").AsFloat(), c.total) << c.discount;
    }
    frame->DBGridEh2->RecalcFooters();
    // The footer under ID counts the rows and the one under Itogo adds the totals: 450 from the
    // last case plus the untouched second row at 150.
    EXPECT_EQ(frame->DBGridEh2->FindColumn("ID")->FooterText(), "2");
    EXPECT_DOUBLE_EQ(std::stod(frame->DBGridEh2->FindColumn("Itogo")->FooterText()), 450 + 150);

    Press(*frame->DBGridEh2, vcl::VK_DELETE);
    Press(*frame->DBGridEh2, vcl::VK_DELETE);
    EXPECT_TRUE(bill.IsEmpty());
    EXPECT_NO_THROW(Press(*frame->DBGridEh2, vcl::VK_DELETE)) << "nothing left to delete";
}

TEST_F(QuickPriceTest, MaterialsAndTheirRestsOnTheStocks) {
    int shown = 0;
    std::string caption;
    std::vector<std::string> stocks, counts;
    // The values are copied out while the rests form is at hand, and compared after the double
    // click has returned.
    frame->ShowRestsForm = [&](vcl::TForm& rests) {
        ++shown;
        caption = rests.Caption();
        auto* f = vcl::FindAs<steward::Tfr_restOnStocks>(rests, "fr_restOnStocks");
        stocks = Column(f->clOstRestMT(), "N_SCLAD");
        counts = Column(f->clOstRestMT(), "CMAX");
    };
    frame->edSearch->SetText("Приём");
    // Puts one service into the bill, which must survive the switch to materials further down.
    Press(*frame->DBGridEh1, vcl::VK_RETURN);
    frame->DBGridEh1->DblClick();
    EXPECT_EQ(shown, 0) << "a service has no rests";

    // Switching the kind clears the text and changes the grid's columns, but leaves the bill
    // alone.
    frame->rbMaterials->Click();
    EXPECT_EQ(frame->edSearch->Text(), "");
    EXPECT_EQ(GridFields(),
              (std::vector<std::string>{"NameMaterial", "NameEdism", "namefilial", "PRICE_MATERIALS", "DescrMaterial"}));
    EXPECT_EQ(frame->clUSL().RecordCount(), 1) << "the bill keeps its entries";

    // Typed in lower case although the stored names begin with a capital, so the search must
    // ignore case.
    frame->edSearch->SetText("шприц");
    auto& results = frame->clDtSeePRL();
    EXPECT_EQ(Column(results, "NameEdism"), (std::vector<std::string>{"уп", "шт"}))
        << "shown combinations of materials, by name and unit";
    // Goes to the "шт" row, the second by unit. The bill entry joins the material's name with its
    // unit, giving "Шприц 2 мл шт".
    results.Last();
    Press(*frame->DBGridEh1, vcl::VK_RETURN);
    EXPECT_EQ(frame->clUSL().FieldByName("NameUSMAT").AsString(), "Шприц 2 мл шт");
    EXPECT_EQ(frame->clUSL().FieldByName("IDType").AsInteger(), 2);
    EXPECT_DOUBLE_EQ(frame->clUSL().FieldByName("Itogo").AsFloat(), 12);

    frame->DBGridEh1->DblClick();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(caption, "Остатки на складах");
    EXPECT_EQ(stocks, (std::vector<std::string>{"Склад А", "Склад Б"})) << "stocks with a rest, by name";
    // In the order of the names above: 2 for "Склад А" and 4 + 1 = 5 for "Склад Б".
    EXPECT_EQ(counts, (std::vector<std::string>{"2", "5"}));
}

} // namespace
