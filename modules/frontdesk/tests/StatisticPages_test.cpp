// The reception's statistics window over the real server in-process and the fake clock: the menu read
// from the database, each item opened once in a tab of its own (the two built-in lists, a chart page for
// any other item), the services list loaded when its period is confirmed with its groups by service and
// by doctor for the same period, the bills search passing its text, the window's status item opening the
// page menu under the element's access, and the screens under the real fonts.
#include "modules/frontdesk/report/StatisticPages.h"

#include "FrontdeskFixture.h"
#include "common/frames/TvxDataTreeView.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "os/Clock.h"
#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/StatusControls.h"
#include "vcl/VendorClasses.h"
#include "web/Chromium.h"

#include "textfit/TextFit.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using frontdesk::Tmk_StatisticMenuPages;
using frontdesk::Tmkrt_StatisticOfBillsAndServices;
using frontdesk::Tmkrt_StatisticOfServices;
using frontdesk::TUserWebStatistica;

constexpr const char* kChartItem = "5E000000-0000-4000-8000-000000000001";

// The clinic's bills of 16 December with their services (two doctors, one service in a group), one bill
// of the day before and one of another clinic.
void AddRenderedServices(const std::function<void(const std::string&)>& exec, const std::string& clinic) {
    exec("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, NameServices, PRICE, PRICE_MAT, PriceOther) values "
         "(900, N'Терапия', NULL, NULL, NULL), (901, N'Осмотр', 500, 100, 50), (902, N'Шов ''двойной''', 300, 0, 0)");
    exec("update dbo.SVC_SERVICES set ID_SVC_SERVICES_P = 900 where ID_SVC_SERVICES = 901");
    exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, IDDoctor, mklog, NameDoc) values "
         "(newid(), '" + clinic + "', 61, 'd1', N'Хирургов Х.Х.'), (newid(), '" + clinic + "', 62, 'd2', N'Терапевтов Т.Т.')");
    const struct {
        const char *code, *date, *clinic;
        int doctor, service, count;
    } rows[] = {{"S-1", "20261216 09:30:00", clinic.c_str(), 61, 901, 2},
                {"S-2", "20261216 14:00:00", clinic.c_str(), 62, 902, 1},
                {"S-3", "20261215 10:00:00", clinic.c_str(), 62, 901, 1},
                {"S-4", "20261216 11:00:00", "{00000000-0000-4000-8000-0000000000FF}", 61, 901, 5}};
    for (const auto& r : rows) {
        const std::string c = std::string("'") + r.clinic + "'";
        exec("insert into dbo.repl_AA_B_BILL (gl_id_bill, idglobal_clinic, docum_code, DATE_BILL, SUMMA) values (newid(), " +
             c + ", '" + r.code + "', '" + r.date + "', 0)");
        exec("insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, DatDoc, iddoctor) values (" + c +
             ", '" + r.code + "', '" + r.date + "', " + std::to_string(r.doctor) + ")");
        exec("insert into dbo.repl_AA_AA_CLIENT_SERVICE (gl_IND_SERVICES, idglobal_clinic, docum_code, ID_SVC_SERVICES, "
             "SERVICE_COUNT, PRICE) values (newid(), " + c + ", '" + r.code + "', " + std::to_string(r.service) + ", " +
             std::to_string(r.count) + ", 0)");
    }
}

class StatisticPagesTest : public common::testing::ExecutorTest {
protected:
    os::FakeClock clock{os::FakeClock::LocalTime(2026, 12, 16, 15, 0)};
    std::unique_ptr<os::ScopedClock> scopedClock;
    std::unique_ptr<vcl::TForm> form;

    void SetUp() override {
        ExecutorTest::SetUp();
        if (HasFatalFailure()) return;
        scopedClock = std::make_unique<os::ScopedClock>(clock);
        AddRenderedServices([this](const std::string& b) { Exec(b); }, kClinic);
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1000, 600);
        connection.proxy->commandTexts.clear();
    }
    void TearDown() override {
        form.reset();
        scopedClock.reset();
        ExecutorTest::TearDown();
    }
    std::string AllBatches() const {
        std::string all;
        for (const auto& t : connection.proxy->commandTexts) all += t + "\n";
        return all;
    }
    static std::string Column(data::TDataSet& rows, const char* field) {
        std::string all;
        for (rows.First(); !rows.Eof(); rows.Next()) all += (all.empty() ? "" : "; ") + rows.FieldByName(field).AsString();
        return all;
    }
    // Confirms the list's period panel for 16 December, the whole day.
    static void ConfirmDay(common::Tfr_listSystemModuls& list) {
        list.RzToolButton4->Click();
        list.cxDateEdit1->SetDate(rtl::EncodeDate(2026, 12, 16));
        list.cxDateEdit2->SetDate(rtl::EncodeDate(2026, 12, 16));
        list.cxTimeEdit1->SetTime(rtl::EncodeTime(0, 0, 0, 0));
        list.cxTimeEdit2->SetTime(rtl::EncodeTime(23, 59, 59, 0));
        list.rzCalendarOk->Click();
    }
};

// ---- the page menu

class StatisticMenuTest : public StatisticPagesTest {
protected:
    Tmk_StatisticMenuPages* pages = nullptr;

    void SetUp() override {
        StatisticPagesTest::SetUp();
        if (HasFatalFailure()) return;
        Exec("insert into dbo.AA_B_PAYS (ID_CLIENTA, VL, TYPEPAY, DTP, idglobal_Clinic) values ('C1', 1250, 1, "
             "'20261216 10:00:00', '" + std::string(kClinic) + "')");
        Exec(std::string("insert into dbo.cfg_alfa_config_MenuItems_statistica values ('") + kChartItem +
             "', NULL, N'Выручка по дням', 3), ('5E000000-0000-4000-8000-000000000002', NULL, N'Графики', 4), "
             "('5E000000-0000-4000-8000-000000000003', '5E000000-0000-4000-8000-000000000002', N'Посещения', 1)");
        pages = new Tmk_StatisticMenuPages(form.get());
        pages->SetParent(form.get());
        pages->SetAlign(vcl::alClient);
        pages->Worker().SetRemoteServer(&connection);
        pages->Open();
    }
    // Chooses the menu item of that text as a click on it does.
    bool Choose(const std::string& text) {
        auto& tree = pages->MenuTree();
        for (vcl::TTreeNode* node = tree.Items().GetFirstNode(); node; node = node->GetNext()) {
            if (node->Text() != text) continue;
            tree.SetSelected(node);
            tree.OnClick(&tree);
            return true;
        }
        return false;
    }
};

TEST_F(StatisticMenuTest, EachItemOpensOnceTheTwoListsByTheirIdsAndAChartPageForAnyOther) {
    const struct {
        const char* item;
        const char* frameName;
        const char* className;
    } cases[] = {{"Услуги с врачами", "mkrt_StatisticOfServices1", "Tmkrt_StatisticOfServices"},
                 {"Счета и услуги", "mkrt_StatisticOfBillsAndServices2", "Tmkrt_StatisticOfBillsAndServices"},
                 {"Выручка по дням", "WebStatSee3", "TUserWebStatistica"},
                 {"Графики", "WebStatSee4", "TUserWebStatistica"}};
    vcl::TDialogScript script;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        ASSERT_TRUE(Choose(c.item));
        auto& page = pages->Pages().Item(pages->Pages().Count() - 1);
        EXPECT_EQ(page.Caption, c.item);
        EXPECT_EQ(page.TabSheet->Caption(), c.item);
        EXPECT_EQ(pages->RzPageControl1->ActivePage(), page.TabSheet);
        EXPECT_EQ(pages->PageCaption(), c.item);
        ASSERT_TRUE(page.PageFrame);
        EXPECT_EQ(page.PageFrame->Name(), c.frameName);
        EXPECT_EQ(page.PageFrame->ClassName(), c.className);
    }
    EXPECT_EQ(script.Problems(), "");
    ASSERT_EQ(pages->Pages().Count(), 4);

    auto* services = dynamic_cast<Tmkrt_StatisticOfServices*>(pages->Pages().Item(0).PageFrame);
    ASSERT_TRUE(services);
    EXPECT_FALSE(services->clLoadData->Active()) << "a list opens empty";
    EXPECT_EQ(rtl::FormatDateTime("dd.mm.yyyy hh:nn:ss.zzz", services->DateBegin), "16.12.2026 00:00:00.000");
    EXPECT_EQ(rtl::FormatDateTime("dd.mm.yyyy hh:nn:ss.zzz", services->DateEnd), "16.12.2026 23:59:59.996");
    EXPECT_EQ(services->ClinicId, kClinic);

    auto* chart = dynamic_cast<TUserWebStatistica*>(pages->Pages().Item(2).PageFrame);
    ASSERT_TRUE(chart);
    EXPECT_FALSE(chart->ShowExport());
    EXPECT_FALSE(chart->ShowSave());
    EXPECT_FALSE(chart->ShowSendMail());
    EXPECT_TRUE(chart->ShowDateRange());
    const std::string html = chart->HtmlLines().Text();
    EXPECT_NE(html.find("Выручка по дням"), std::string::npos) << html;
    EXPECT_NE(html.find("<td>16.12.2026</td><td>1250"), std::string::npos) << html;
    EXPECT_NE(AllBatches().find("set @dtend='20261216 23:59:59';"), std::string::npos) << AllBatches();

    // chosen again: the same tab, no new page
    ASSERT_TRUE(Choose("Услуги с врачами"));
    EXPECT_EQ(pages->Pages().Count(), 4);
    EXPECT_EQ(pages->RzPageControl1->ActivePage(), pages->Pages().Item(0).TabSheet);
    EXPECT_EQ(pages->PageCaption(), "Услуги с врачами");
}

TEST_F(StatisticMenuTest, AChartPageReloadsForTheConfirmedRangeAndAPreparedTextReplacesTheBatch) {
    ASSERT_TRUE(Choose("Выручка по дням"));
    auto* chart = dynamic_cast<TUserWebStatistica*>(pages->Pages().Item(0).PageFrame);
    ASSERT_TRUE(chart);
    EXPECT_NE(chart->HtmlLines().Text().find("1250"), std::string::npos);
    chart->cxDateEdit1->SetDate(rtl::EncodeDate(2026, 12, 1));
    chart->cxDateEdit2->SetDate(rtl::EncodeDate(2026, 12, 15));
    chart->RzButton3->Click();
    EXPECT_NE(chart->HtmlLines().Text().find("01.12.2026 - 15.12.2026"), std::string::npos) << chart->HtmlLines().Text();
    EXPECT_EQ(chart->HtmlLines().Text().find("1250"), std::string::npos) << "the payment of the 16th is outside";

    chart->PreparedText.SetText("select N'<p>готовый текст</p>'");
    chart->UsePreparedText = true;
    chart->LoadData();
    EXPECT_EQ(chart->SqlText().Text(), chart->PreparedText.Text());
    EXPECT_NE(chart->HtmlLines().Text().find("готовый текст"), std::string::npos);
}

// ---- the lists

TEST_F(StatisticPagesTest, TheServicesListLoadsTheConfirmedPeriodAndItsGroupsTakeThePeriodAsItIs) {
    auto* list = new Tmkrt_StatisticOfServices(form.get());
    list->SetParent(form.get());
    list->SetAlign(vcl::alClient);
    list->RemoteServer = &connection;
    list->ClinicId = kClinic;
    vcl::TDialogScript script;
    ConfirmDay(*list);
    EXPECT_EQ(script.Problems(), "");
    ASSERT_TRUE(list->clLoadData->Active());
    auto& rows = *list->clLoadData;
    EXPECT_EQ(Column(rows, "NameServices"), "Осмотр; Шов 'двойной'") << "the day's bills of this clinic";
    rows.First();
    EXPECT_EQ(rows.FieldByName("NameDoc").AsString(), "Хирургов Х.Х.");
    EXPECT_EQ(rows.FieldByName("NameGroup").AsString(), "Терапия");
    EXPECT_EQ(rows.FieldByName("Stoim_all").AsInteger(), 1300);
    EXPECT_EQ(rows.FieldByName("Stoim_mat").AsInteger(), 200);
    EXPECT_EQ(list->DBGridEh1->FindColumn("Stoim_other")->TitleCaption(), "Стоимость|услуг стор.орг.");
    const std::string batches = AllBatches();
    EXPECT_NE(batches.find("set @dtBeg='20261216 00:00:00';"), std::string::npos) << batches;
    EXPECT_NE(batches.find("set @dtEnd='20261216 23:59:59';"), std::string::npos) << batches;
    EXPECT_NE(batches.find("exec dbo.prsys_statist_listServicesWithDoctors @dtBeg, @dtEnd, @idglobal_Clinic;"),
              std::string::npos);

    list->btnByDoctors->Click();
    auto& doctors = list->DoctorsPanel();
    EXPECT_TRUE(doctors.Visible());
    EXPECT_EQ(doctors.GroupList().DateEnd.Value(), list->DateEnd.Value());
    ASSERT_TRUE(doctors.GroupList().clLoadData->Active());
    EXPECT_EQ(Column(*doctors.GroupList().clLoadData, "NameDoc"), "Терапевтов Т.Т.; Хирургов Х.Х.");

    // a later period of the page reaches the group list when its button is pressed again
    list->DateBegin = rtl::EncodeDateTime(2026, 12, 15, 0, 0, 0, 0);
    list->btnByServices->Click();
    auto& services = list->ServicesPanel().GroupList();
    EXPECT_TRUE(list->ServicesPanel().Visible());
    services.clLoadData->Locate("NameServices", "Осмотр");
    EXPECT_EQ(services.clLoadData->FieldByName("Sum_Stoim_all").AsInteger(), 1300 + 650);
    EXPECT_EQ(Column(*services.clLoadData, "NameServices"), "Осмотр; Шов 'двойной'");
}

TEST_F(StatisticPagesTest, TheBillsSearchPassesTheTypedTextWithItsQuotes) {
    auto* list = new Tmkrt_StatisticOfBillsAndServices(form.get());
    list->SetParent(form.get());
    list->RemoteServer = &connection;
    list->ClinicId = kClinic;
    vcl::TDialogScript script;
    ConfirmDay(*list);
    EXPECT_EQ(Column(*list->clLoadData, "NameServices"), "Осмотр; Шов 'двойной'");
    EXPECT_NE(AllBatches().find("set @NameServiceLike='';"), std::string::npos) << "an empty box passes an empty text";
    connection.proxy->commandTexts.clear();
    list->rzBtnFilter->Click();
    list->Search->edSearch->SetText("'двойной'");
    list->rzSetFilter->Click();
    EXPECT_FALSE(list->rzFilterPanel->Visible());
    EXPECT_EQ(script.Problems(), "");
    EXPECT_NE(AllBatches().find("set @NameServiceLike='''двойной''';"), std::string::npos) << AllBatches();
    EXPECT_NE(AllBatches().find("exec dbo.prsys_statist_listBillsAndServWithFindService @NameServiceLike, @dtBeg, "
                                "@dtEnd, @idglobal_Clinic;"),
              std::string::npos);
    EXPECT_EQ(Column(*list->clLoadData, "NameServices"), "Шов 'двойной'");
}

TEST_F(StatisticPagesTest, TheListsFitTheirTextsUnderTheRealFonts) {
    textfit::RealFonts fonts;
    auto* list = new Tmkrt_StatisticOfServices(form.get());
    list->SetParent(form.get());
    list->SetAlign(vcl::alClient);
    list->RemoteServer = &connection;
    list->ClinicId = kClinic;
    form->Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*form).cut), "");
    vcl::TForm other(nullptr);
    other.SetBounds(0, 0, 1000, 600);
    auto* bills = new Tmkrt_StatisticOfBillsAndServices(&other);
    bills->SetParent(&other);
    bills->SetAlign(vcl::alClient);
    other.Show();
    bills->rzBtnFilter->Click();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(other).cut), "");
}

// ---- through the window

class StatisticWindowTest : public frontdesk::testing::FrontdeskTest {};

TEST_F(StatisticWindowTest, TheStatusItemOpensThePageMenuUnderTheElementsAccess) {
    const std::string element = "'DE9FACA6-A21A-41A5-A90B-ABC766611B71'", clinic = std::string("'") + kClinic + "'";
    Exec("insert into dbo.cfg_elements (element_code, name_element) values (" + element + ", N'Статистика')");
    Exec("insert into dbo.cfg_elements_clinic (element_code, idglobal_Clinic) values (" + element + ", " + clinic + ")");
    Exec("insert into dbo.cfg_elements_rights (element_code, idglobal_Clinic, IDDoctor) values (" + element + ", " +
         clinic + ", 42)");
    LoadNM("reg");
    vcl::TDialogScript script;
    auto* item = Part<vcl::TRzGlyphStatus>("RzGlyphStatus12");
    ASSERT_TRUE(item);
    item->Click();
    EXPECT_EQ(script.Problems(), "");
    Tmk_StatisticMenuPages* pages = nullptr;
    for (int i = 0; i < vcl::Screen->FormCount() && !pages; ++i) {
        std::function<void(vcl::TComponent&)> find = [&](vcl::TComponent& c) {
            for (int j = 0; j < c.ComponentCount() && !pages; ++j) {
                if (auto* p = dynamic_cast<Tmk_StatisticMenuPages*>(c.Components(j))) pages = p;
                else find(*c.Components(j));
            }
        };
        find(*vcl::Screen->Forms(i));
    }
    ASSERT_TRUE(pages) << "the maker of the statistics panel is registered";
    EXPECT_TRUE(pages->RzPanel8->Visible());
    EXPECT_EQ(pages->PageSetId, "992D33D5-EDFF-4B60-B6DC-5626436EAB13");
    EXPECT_GE(pages->MenuTree().Items().Count(), 2) << "the menu is loaded";
}

} // namespace
