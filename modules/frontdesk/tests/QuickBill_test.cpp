// The reception's quick bill over the real server in-process: the search of services and materials (an
// empty text, a quote), the two column sets, lines added by Enter, the line totals as a table, the
// print of the bill (a fractional count and decimal commas reach the procedure with a decimal point, a
// refused line offered before the page), price tags for the material lines only, and the window's
// "Прайс" opening the search server (seekhost on loopback) each time it shows the panel.
#include "modules/frontdesk/money/Tfr_QweekPrice.h"

#include "FrontdeskFixture.h"
#include "common/foundation/PrintWebForm.h"
#include "common/rights/Tfr_CennikSEE.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "rtl/FormatSettings.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

#include <gtest/gtest.h>

namespace {

using frontdesk::Tfr_QweekPrice;

constexpr int kEnter = 13, kDelete = 46;

class QuickBillTest : public common::testing::ExecutorTest {
protected:
    std::unique_ptr<vcl::TForm> form, printForm;
    common::Tfr_printWebForm* view = nullptr;
    Tfr_QweekPrice* quick = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, NameServices, CodeServicesFull, PriceServices, "
             "idglobal_clinic, see_standart, color_svc, ID_SVC_SERVICES_P) values "
             "(1, N'Терапия', 'G-1', NULL, " + c + ", 0, NULL, NULL), "
             "(2, N'Осмотр терапевта', 'U-02', 150, " + c + ", 1, 'clYellow', 1), "
             "(3, N'Прививка O''Neil', 'U-03', 900, " + c + ", 0, NULL, 1)");
        Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM, ID_PARENTE) values (901, N'шт', 1), (902, N'уп', 1)");
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, CodeMaterial, ID_EDISM, PRICE, idglobal_clinic) "
             "values (71, N'Бинт стерильный', 'M-71', 901, 45.5, " + c + ")");
        Exec("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, ID_EDISM, PRICE_MATERIALS) values "
             "(7101, 71, 901, 45.5), (7102, 71, 902, 400)");
        printForm = std::make_unique<vcl::TForm>(nullptr);
        view = new common::Tfr_printWebForm(printForm.get());
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 900, 600);
        quick = new Tfr_QweekPrice(form.get());
        quick->SetConnection(&connection);
        quick->PrintForm = printForm.get();
        quick->PrintWebForm = view;
        connection.proxy->commandTexts.clear();
    }
    void TearDown() override {
        form.reset();
        printForm.reset();
        ExecutorTest::TearDown();
    }
    void Search(const std::string& text, bool services = true) {
        if (services != quick->ServicesMode()) {
            (services ? quick->RzRadioButton1 : quick->RzRadioButton2)->SetChecked(true);
            (services ? quick->RzRadioButton1 : quick->RzRadioButton2)->Click();
        }
        quick->rzSeachStr->SetText(text);
        int key = kEnter;
        quick->rzSeachStr->OnKeyUp(quick->rzSeachStr, key, {});
    }
    void EnterOn(const char* field, const std::string& value) {
        ASSERT_TRUE(quick->clSeachDataFd->Locate(field, value)) << value;
        int key = kEnter;
        quick->DBGridEh1->OnKeyUp(quick->DBGridEh1, key, {});
    }
    std::string Lines() {
        std::string out;
        auto& bill = *quick->clTmpBill;
        for (bill.First(); !bill.Eof(); bill.Next())
            out += bill.FieldByName("IDType").AsString() + ":" + bill.FieldByName("NameSM").AsString() + ":" +
                   bill.FieldByName("NameEdism").AsString() + ":" + bill.FieldByName("CountSM").AsString() + "x" +
                   bill.FieldByName("PriceSM").AsString() + "-" + bill.FieldByName("ProcentSM").AsString() + "%:" +
                   bill.FieldByName("CodeSM").AsString() + "\n";
        return out;
    }
    std::string AllBatches() const {
        std::string all;
        for (const auto& t : connection.proxy->commandTexts) all += t + "\n";
        return all;
    }
    std::vector<std::string> Column(const std::string& statement) {
        data::TClientDataSet ds;
        work->OpenQuery(statement, "clColumn", ds);
        std::vector<std::string> out;
        if (ds.Active())
            for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.Fields()[0].AsString());
        return out;
    }
};

TEST_F(QuickBillTest, ServicesAndMaterialsAreFoundAndAddedAsLinesByEnter) {
    vcl::TDialogScript script;
    Search("");
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(quick->clSeachDataFd->RecordCount(), 3) << "an empty text still runs the search";
    EXPECT_NE(AllBatches().find("set @FindStr=''\r\nset @isService=1\r\nexec dbo.prsys_reception_seePrices "
                                "@FindStr,@isService;"),
              std::string::npos)
        << AllBatches();
    Search("O'Neil");
    ASSERT_EQ(quick->clSeachDataFd->RecordCount(), 1) << "the quote reaches the search as text";
    EXPECT_NE(AllBatches().find("set @FindStr='O''Neil'"), std::string::npos);
    Search("осмотр");
    EXPECT_EQ(quick->clSeachDataFd->FieldByName("NameServGroup").AsString(), "Терапия");
    EnterOn("CodeServices", "U-02");
    EnterOn("CodeServices", "U-02");
    const std::vector<std::string> serviceColumns = {"CodeServices", "NameServices", "SGS1", "NameFilial",
                                                     "PriceServices", "NameServGroup"};
    for (int i = 0; i < quick->DBGridEh1->ColumnCount(); ++i)
        EXPECT_EQ(quick->DBGridEh1->Columns(i).FieldName(), serviceColumns[i]);
    EXPECT_EQ(quick->DBGridEh1->FindColumn("SGS1")->TitleOrientation(), vcl::tohVertical);

    // materials: the other column set, the results emptied and the bill kept
    quick->RzRadioButton2->SetChecked(true);
    quick->RzRadioButton2->Click();
    EXPECT_FALSE(quick->clSeachDataFd->Active());
    EXPECT_EQ(quick->DBGridEh1->Columns(5).FieldName(), "PriceMat");
    Search("бинт", false);
    EXPECT_EQ(quick->clSeachDataFd->RecordCount(), 2) << "one row per unit";
    EnterOn("NameEdism", "уп");
    EXPECT_EQ(Lines(), "1:Осмотр терапевта::1x150-0%:\n1:Осмотр терапевта::1x150-0%:\n"
                       "2:Бинт стерильный:уп:1x400-0%:M-71\n")
        << "the same service twice gives two lines of one";

    // Delete removes the current line
    quick->clTmpBill->First();
    int key = kDelete;
    quick->DBGridEh2->OnKeyUp(quick->DBGridEh2, key, {});
    EXPECT_EQ(quick->clTmpBill->RecordCount(), 2);
}

TEST_F(QuickBillTest, ALinesTotalIsPriceByCountLessTheDiscount) {
    const struct {
        const char *count, *price, *percent, *total;
    } cases[] = {{"2", "150", "10", "270"},   {"1", "150", "100", "0"},   {"1", "100", "-10", "110"},
                 {"1.5", "45.5", "0", "68.25"}, {"3", "33.33", "0", "99.99"}, {"1", nullptr, "0", ""}};
    auto& bill = *quick->clTmpBill;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.count) + " x " + (c.price ? c.price : "(none)") + " - " + c.percent + "%");
        bill.Append();
        bill.FieldByName("IDType").SetAsInteger(1);
        bill.FieldByName("NameSM").SetAsString("x");
        bill.FieldByName("CountSM").SetAsFloat(std::stod(c.count));
        if (c.price) bill.FieldByName("PriceSM").SetAsCurrency(rtl::Currency(std::stod(c.price)));
        bill.FieldByName("ProcentSM").SetAsFloat(std::stod(c.percent));
        bill.Post();
        EXPECT_EQ(bill.FieldByName("Itogo").AsString(), c.total);
    }
    quick->DBGridEh2->RecalcFooters();
    EXPECT_EQ(quick->DBGridEh2->FindColumn("Itogo")->FooterText(0), "548,24");
}

TEST_F(QuickBillTest, ThePrintedBillStoresEveryLineExactlyAndShowsItsPage) {
    const rtl::TFormatSettings saved = rtl::FormatSettings();
    rtl::FormatSettings().DecimalSeparator = ','; // the workstation writes numbers with a comma
    auto& bill = *quick->clTmpBill;
    const struct {
        int type;
        const char* name;
        double count, price, percent;
    } lines[] = {{1, "Осмотр терапевта", 2, 150, 10}, {2, "Бинт O'Neil", 1.5, 45.5, 2.5}};
    for (const auto& l : lines) {
        bill.Append();
        bill.FieldByName("IDType").SetAsInteger(l.type);
        bill.FieldByName("NameSM").SetAsString(l.name);
        bill.FieldByName("CountSM").SetAsFloat(l.count);
        bill.FieldByName("PriceSM").SetAsCurrency(rtl::Currency(l.price));
        bill.FieldByName("ProcentSM").SetAsFloat(l.percent);
        bill.Post();
    }
    vcl::TDialogScript script;
    quick->N3->Click();
    rtl::FormatSettings() = saved;
    EXPECT_EQ(script.Problems(), "");
    const std::string batches = AllBatches();
    EXPECT_NE(batches.find("declare @CountPosition numeric(18,3);"), std::string::npos);
    EXPECT_NE(batches.find("set @CountPosition=1.5;\r\nset @PricePosition=45.5;\r\nset @Procent=2.5;"), std::string::npos)
        << batches;
    EXPECT_NE(batches.find("set @NamePosition='Бинт O''Neil';"), std::string::npos);
    const std::string key = quick->LastBillKey();
    EXPECT_EQ(Column("select CAST(CountPosition AS nvarchar(30)) + '|' + CAST(PricePosition AS nvarchar(30)) "
                     "from dbo.tmp_my_billdata where id_bill='" + key + "' order by id_line"),
              (std::vector<std::string>{"2.000|150.00", "1.500|45.50"}))
        << "the count's fraction reaches the procedure";
    EXPECT_TRUE(printForm->Visible());
    const std::string page = view->HtmlLines().Text();
    EXPECT_NE(page.find("Осмотр терапевта"), std::string::npos) << page;
    EXPECT_NE(page.find("270.00"), std::string::npos) << page;

    // every print stores the lines again under a new key
    quick->N3->Click();
    EXPECT_NE(quick->LastBillKey(), key);
    EXPECT_EQ(Column("select count(*) from dbo.tmp_my_billdata").at(0), "4");
}

TEST_F(QuickBillTest, ALineTheDatabaseRefusesIsOfferedBeforeTheBillShows) {
    auto& bill = *quick->clTmpBill;
    for (const char* name : {"Осмотр", "Без цены", "Прививка"}) {
        bill.Append();
        bill.FieldByName("IDType").SetAsInteger(1);
        bill.FieldByName("NameSM").SetAsString(name);
        bill.FieldByName("CountSM").SetAsFloat(1);
        if (std::string(name) != "Без цены") bill.FieldByName("PriceSM").SetAsCurrency(rtl::Currency(100));
        bill.FieldByName("ProcentSM").SetAsFloat(0);
        bill.Post();
    }
    vcl::TDialogScript script;
    script.Answer("Ошибка выполнения запроса", vcl::mrNo);
    quick->N3->Click();
    EXPECT_EQ(script.Problems(), "") << "the refusal is offered once";
    EXPECT_EQ(Column("select NamePosition from dbo.tmp_my_billdata where id_bill='" + quick->LastBillKey() +
                     "' order by id_line"),
              (std::vector<std::string>{"Осмотр", "Прививка"}));
    EXPECT_NE(view->HtmlLines().Text().find("Прививка"), std::string::npos) << "the page of the stored lines shows";
}

TEST_F(QuickBillTest, PriceTagsAreMadeOfTheMaterialLinesOnly) {
    auto& bill = *quick->clTmpBill;
    const struct {
        int type;
        const char *name, *unit, *code;
    } lines[] = {{1, "Осмотр", "", ""}, {2, "Бинт", "шт", "M-71"}, {1, "Прививка", "", ""}, {2, "Шприц", "уп", "M-72"}};
    for (const auto& l : lines) {
        bill.Append();
        bill.FieldByName("IDType").SetAsInteger(l.type);
        bill.FieldByName("NameSM").SetAsString(l.name);
        bill.FieldByName("NameEdism").SetAsString(l.unit);
        bill.FieldByName("CountSM").SetAsFloat(1);
        bill.FieldByName("PriceSM").SetAsCurrency(rtl::Currency(12.5));
        bill.FieldByName("ProcentSM").SetAsFloat(0);
        bill.FieldByName("CodeSM").SetAsString(l.code);
        bill.Post();
    }
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    std::string labels;
    bool searchEnabled = true;
    script.OnModal("TForm", [&](vcl::TCustomForm& dialog) {
        auto* tags = dynamic_cast<common::Tfr_CennikSEE*>(dialog.Components(0));
        ASSERT_TRUE(tags);
        searchEnabled = !tags->panelFindMaterial || tags->panelFindMaterial->Enabled();
        auto& list = tags->clListEtik();
        for (list.First(); !list.Eof(); list.Next())
            labels += list.FieldByName("NameMaterial").AsString() + "/" + list.FieldByName("N_E").AsString() + "/" +
                      list.FieldByName("PRS").AsString() + "/" + list.FieldByName("codmat").AsString() + "\n";
        dialog.SetModalResult(vcl::mrCancel);
    });
    quick->N1->Click();
    EXPECT_EQ(labels, "Бинт/шт/12.5/M-71\nШприц/уп/12.5/M-72\n");
    EXPECT_FALSE(searchEnabled);
}

TEST_F(QuickBillTest, TheQuickBillShowsItsCaptionsWholeUnderTheRealFonts) {
    textfit::RealFonts fonts;
    Search("");
    form->Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*form).cut), "");
    Search("", false);
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*form).cut), "");
}

// ---- through the window: the search runs on the client-search server

using QuickBillWindowTest = frontdesk::testing::FrontdeskTest;

TEST_F(QuickBillWindowTest, ThePriceButtonOpensTheQuickBillOverTheSearchServer) {
    Exec("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, NameServices, CodeServicesFull, PriceServices) values "
         "(2, N'Осмотр терапевта', 'U-02', 150)");
    LoadNM("reg");
    vcl::TDialogScript script;
    auto* button = Part<vcl::TControl>("RzToolButton3");
    ASSERT_TRUE(button);
    button->OnClick(button);
    EXPECT_EQ(script.Problems(), "");
    Tfr_QweekPrice* quick = nullptr;
    std::function<void(vcl::TComponent&)> find = [&](vcl::TComponent& c) {
        for (int j = 0; j < c.ComponentCount() && !quick; ++j) {
            if (auto* f = dynamic_cast<Tfr_QweekPrice*>(c.Components(j))) quick = f;
            else find(*c.Components(j));
        }
    };
    find(*Window());
    ASSERT_TRUE(quick) << "the window made the quick bill with its maker";
    EXPECT_TRUE(quick->FindServer().Connected());
    EXPECT_EQ(quick->FindServer().ServerGUID(), "{C46F9A49-7812-44C2-8FFA-29796417D9AA}");
    EXPECT_TRUE(quick->PrintWebForm) << "the catalogue's document view";
    const auto before = connection.proxy->commandTexts.size();
    quick->rzSeachStr->SetText("осмотр");
    quick->SearchPrices();
    EXPECT_EQ(quick->clSeachDataFd->RecordCount(), 1);
    EXPECT_EQ(connection.proxy->commandTexts.size(), before) << "not over the module's connection";
}

} // namespace
