// The planned events over the real server in-process on the reference database, the relay's stand-in on
// a port of its own, the fake clock driving the blinking.

#include "modules/frontdesk/lists/RefreshNotices.h"
#include "modules/frontdesk/lists/Tfr_plando.h"
#include "modules/frontdesk/tests/FrontdeskFixture.h"
#include "outside/relay/TNoticeRelay.h"

#include "data/TClientDataSet.h"
#include "os/Clock.h"
#include "os/EventLoop.h"
#include "os/TRegistry.h"
#include "os/Udp.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DBGridEhPrint.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StatusControls.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

#include <gtest/gtest.h>

namespace {

using frontdesk::Tfr_plando;

constexpr const char* kOther = "{11111111-2222-3333-4444-555555555555}";

class PlannedEventsTest : public frontdesk::testing::FrontdeskTest {
protected:
    os::FakeClock clock{os::FakeClock::LocalTime(2026, 12, 17, 12, 0, 0)};
    std::unique_ptr<os::ScopedClock> scoped;
    std::unique_ptr<outside::TNoticeRelay> relay;
    std::unique_ptr<vcl::TForm> form;
    Tfr_plando* frame = nullptr;
    std::uint16_t savedRelay = frontdesk::RelayPort();

    void SetUp() override {
        FrontdeskTest::SetUp();
        scoped = std::make_unique<os::ScopedClock>(clock);
        relay = std::make_unique<outside::TNoticeRelay>(0);
        frontdesk::SetRelayPort(relay->Port());
        const std::string c = std::string("'") + kClinic + "'", o = std::string("'") + kOther + "'";
        Exec("insert into dbo.repl_listfilials (idglobal_Clinic, idfilial, namefilial) values (" + o + ", 2, N'Северная')");
        Exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, NameDoc) values "
             "(newid(), " + c + ", 3, 44, N'obrien', N'О''Брайен П.')");
        Exec("insert into dbo.repl_Pacients (idglobal_clinic, IDKART, SHORTNAME) values (" + c + ", 'K1', N'Барсик'), (" +
             o + ", 'K2', N'Мурка')");
        // today: two events (one done), one overdue, one to remind of
        Exec("insert into dbo.repl_pllist_tasks (idglobal_clinic, idcard, Otvet, plandt, dtremind, ParName, isclose) values "
             "(" + c + ", 'K1', N'О''Брайен П.', '20261217 15:00', NULL, N'Звонок', 0), "
             "(" + c + ", 'K1', N'Регистратор Р.Р.', '20261217 16:00', NULL, N'Прививка', 1), "
             "(" + o + ", 'K2', N'Регистратор Р.Р.', '20261210 10:00', NULL, N'Осмотр', 0), "
             "(" + c + ", 'K1', N'Регистратор Р.Р.', '20261220 10:00', '20261216', N'Анализы', 0)");
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1280, 700);
        frame = new Tfr_plando(form.get());
        frame->SetRemoteServer(&connection);
        frame->Login = "reg";
        frame->Password = "pw";
        frame->LoadFilterLists();
        frame->ShowToday();
        Central(false);
    }
    void TearDown() override {
        form.reset();
        relay.reset();
        frontdesk::SetRelayPort(savedRelay);
        scoped.reset();
        FrontdeskTest::TearDown();
    }
    static void Central(bool on) {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true);
        reg.WriteInteger("GLOBAL", on ? 1 : 0);
    }
    std::string LastBatch() const {
        for (auto it = connection.proxy->commandTexts.rbegin(); it != connection.proxy->commandTexts.rend(); ++it)
            if (it->find("PLLIST") != std::string::npos) return *it;
        return {};
    }
    std::string Cards() {
        std::string out;
        auto& ds = frame->clListplansm();
        for (ds.First(); !ds.Eof(); ds.Next()) out += ds.FieldByName("ParName").AsString() + ";";
        return out;
    }
    static void Tick(vcl::TRzCheckList* list, const std::string& item) {
        for (int i = 0; i < list->Items().Count(); ++i)
            if (list->Items()[i] == item) list->SetChecked(i, true);
    }
};

TEST_F(PlannedEventsTest, TheThreeKindsByProcedureAndByTheFilteredFunction) {
    EXPECT_EQ(LastBatch(), "exec [dbo].[pr_reception_repl_V_VV_PLLIST_SetTaskOnDate] '20261217 00:00:00', NULL");
    EXPECT_EQ(Cards(), "Звонок;Прививка;");
    EXPECT_EQ(frame->RzLabel1->Caption(), "Список заданий на " + rtl::DateToStr(rtl::Date()));
    frame->RzStatusPane1->Click();
    EXPECT_EQ(frame->Kind(), 2);
    EXPECT_EQ(LastBatch(), "exec [dbo].[pr_reception_repl_V_VV_PLLIST_out_the_date_Task] '20261217 00:00:00', NULL");
    EXPECT_EQ(Cards(), "Осмотр;");
    EXPECT_EQ(frame->RzLabel1->Caption(), "Список просроченных заданий");
    frame->RzStatusPane2->Click();
    EXPECT_EQ(LastBatch(), "exec [dbo].[pr_reception_repl_V_VV_PLLIST_SetTasksToDoim] '20261217 12:00:00',NULL");
    EXPECT_EQ(Cards(), "Анализы;");
    EXPECT_EQ(frame->RzLabel1->Caption(), "Список заданий к напоминанию");

    // the filter: nothing ticked, no where line; switching "Мои мероприятия" on the overdue list keeps it
    frame->RzStatusPane1->Click();
    frame->btnMyEvents->Click();
    EXPECT_TRUE(frame->FilterOn());
    EXPECT_EQ(frame->Kind(), 2);
    EXPECT_EQ(LastBatch(), "declare @dt datetime;\r\nset @dt='20261217 00:00:00'\r\n"
                           "select * from dbo.fn_reception_repl_V_VV_PLLIST_out_the_date_Task_filter(@dt)");
    EXPECT_EQ(frame->btnMyEvents->Color(), static_cast<vcl::TColor>(8977293));
    // a responsible person with an apostrophe, and a clinic
    Tick(frame->rzCheckUsers, "О'Брайен П.");
    EXPECT_EQ(frame->FilterClause(), "where Otvet in ('О''Брайен П.')");
    frame->ShowToday();
    EXPECT_EQ(LastBatch(), "declare @dt datetime;\r\nset @dt='20261217 00:00:00'\r\n"
                           "select * from dbo.fn_reception_repl_V_VV_PLLIST_SetTaskOnDate_filter(@dt)\r\n"
                           "where Otvet in ('О''Брайен П.')\r\norder by plandt");
    EXPECT_EQ(Cards(), "Звонок;");
    Tick(frame->rzCheckClinics, "Клиника на Садовой");
    EXPECT_EQ(frame->FilterClause(), "where Otvet in ('О''Брайен П.') and namefilial in ('Клиника на Садовой')");
    frame->btnClearFilter->Click();
    EXPECT_FALSE(frame->FilterOn());
    EXPECT_EQ(Cards(), "Звонок;Прививка;");
}

TEST_F(PlannedEventsTest, RefreshCountsOverdueTasksAndRemindersAndTheyBlink) {
    EXPECT_EQ(frame->RzStatusPane1->Caption(), "Просрочено:") << "until the first refresh";
    // locally only the own clinic's tasks count: the overdue one is the other clinic's
    frame->btnRefresh->Click();
    EXPECT_EQ(frame->RzStatusPane1->Caption(), "Просроченных задач нет!");
    Central(true);
    frame->btnRefresh->Click();
    EXPECT_EQ(frame->RzStatusPane1->Caption(), "Просрочено: 1 задач");
    EXPECT_TRUE(frame->RzStatusPane1->Blinking());
    EXPECT_EQ(frame->RzStatusPane1->BlinkColor(), static_cast<vcl::TColor>(2500260));
    EXPECT_EQ(frame->RzStatusPane2->Caption(), "Напомнить заранее по : 1 задаче(ам)");
    EXPECT_TRUE(frame->RzStatusPane2->Blinking());
    EXPECT_EQ(frame->RzStatusPane2->FillColor(), static_cast<vcl::TColor>(16711680));
    Exec("update dbo.repl_pllist_tasks set isclose = 1");
    frame->btnRefresh->Click();
    EXPECT_EQ(frame->RzStatusPane1->Caption(), "Просроченных задач нет!");
    EXPECT_FALSE(frame->RzStatusPane1->Blinking());
    EXPECT_EQ(frame->RzStatusPane2->Caption(), "Напоминаний по задачам нет!");
    EXPECT_FALSE(frame->RzStatusPane2->Blinking());
    EXPECT_EQ(frame->btnRefresh->Color(), Tfr_plando::kRefreshIdle);
}

TEST_F(PlannedEventsTest, ANoticeMakesRefreshBlinkUntilItIsPressed) {
    const std::uint16_t port = frame->Notices().Port();
    ASSERT_TRUE(os::EventLoop::Main().RunUntil([&] { return relay->Listeners().count(port) == 1; }));
    os::UdpSocket card;
    card.Bind(0);
    ASSERT_TRUE(card.SendTo("127.0.0.1", relay->Port(), "refresh"));
    ASSERT_TRUE(card.SendTo("127.0.0.1", relay->Port(), "refreshcabs")); // the cabinets' notice
    ASSERT_TRUE(os::EventLoop::Main().RunUntil([&] { return frame->Notices().Heard() == 2; }));
    const std::size_t loads = connection.proxy->commandTexts.size();
    std::vector<vcl::TColor> colours;
    for (int i = 0; i < 4; ++i) {
        clock.AdvanceMs(300);
        colours.push_back(frame->btnRefresh->Color());
    }
    EXPECT_EQ(colours, (std::vector<vcl::TColor>{Tfr_plando::kBlinkA, Tfr_plando::kBlinkB, Tfr_plando::kBlinkA,
                                                 Tfr_plando::kBlinkB}));
    EXPECT_EQ(connection.proxy->commandTexts.size(), loads) << "the user refreshes, not the notice";
    EXPECT_EQ(frame->StaticText1->Caption(), "UDP включен " + std::to_string(port));
    // a second notice while blinking changes nothing more
    ASSERT_TRUE(card.SendTo("127.0.0.1", relay->Port(), "refresh"));
    ASSERT_TRUE(os::EventLoop::Main().RunUntil([&] { return frame->Notices().Heard() == 3; }));
    clock.AdvanceMs(300);
    EXPECT_EQ(frame->btnRefresh->Color(), Tfr_plando::kBlinkA);
    frame->btnRefresh->Click();
    EXPECT_EQ(frame->btnRefresh->Color(), Tfr_plando::kRefreshIdle);
    clock.AdvanceMs(900);
    EXPECT_EQ(frame->btnRefresh->Color(), Tfr_plando::kRefreshIdle);
    EXPECT_FALSE(frame->RefreshPending());
}

TEST_F(PlannedEventsTest, RowsColourByKindADoneEventIsStruckOutAndTheCardOpensByMode) {
    auto colour = [&](int recNo, unsigned* style = nullptr) {
        frame->clListplansm().SetRecNo(recNo);
        vcl::TColor bg = vcl::clWindow;
        vcl::TFont font;
        frame->DBGridEh1->OnGetCellParams(nullptr, nullptr, font, bg, 0);
        if (style) *style = font.Style();
        return bg;
    };
    unsigned style = 0;
    EXPECT_EQ(colour(1, &style), vcl::clWhite);
    EXPECT_EQ(style & vcl::fsStrikeOut, 0u);
    EXPECT_EQ(colour(2, &style), static_cast<vcl::TColor>(15330283));
    EXPECT_NE(style & vcl::fsStrikeOut, 0u) << "done";
    frame->ShowOverdue(); // another clinic's row
    EXPECT_EQ(colour(1), static_cast<vcl::TColor>(11646157));
    frame->ShowReminders();
    EXPECT_EQ(colour(1), static_cast<vcl::TColor>(16762052));

    vcl::TDialogScript dialogs;
    frame->ShowOverdue();
    frame->DBGridEh1->DblClick();
    EXPECT_NE(CardCalls().find("KartaSee|" + std::to_string(vcl::Application->Handle()) + "|reg|pw|K2|R003|"),
              std::string::npos);
    Central(true);
    frame->DBGridEh1->DblClick();
    EXPECT_NE(CardCalls().find("KartaSee_Global|" + std::to_string(vcl::Application->Handle()) + "|reg|pw|K2|R003|" +
                               kOther + "||"),
              std::string::npos);
    dialogs.Answer("вЫТАСКИВАЕМ ЗВОНОК НА КАРТУ КЛИЕНТА", vcl::mrOk);
    frame->miCall->Click();
    EXPECT_EQ(dialogs.Problems(), "");
}

TEST_F(PlannedEventsTest, PrintsTheListWithItsTitleOnOneMillimetreMargins) {
    vcl::TGridPrintPages printed;
    std::string title;
    auto previous = vcl::SetGridPreviewHandler([&](const vcl::TGridPrintPages& pages, const std::string& t) {
        printed = pages;
        title = t;
    });
    vcl::TDialogScript dialogs;
    dialogs.AnswerPrinter("Office", vcl::orLandscape);
    frame->btnPrint->Click();
    vcl::SetGridPreviewHandler(previous);
    EXPECT_EQ(dialogs.Problems(), "");
    ASSERT_FALSE(printed.Pages.empty());
    // the title line, one millimetre (about 4 px) from the page's left edge
    bool titled = false;
    for (const auto& op : printed.Pages[0])
        if (op.Text == frame->RzLabel1->Caption()) {
            titled = true;
            EXPECT_LT(op.Points.empty() ? op.Rect.Left : op.Points[0].X, 10);
        }
    EXPECT_TRUE(titled);
    (void)title;
}

TEST_F(PlannedEventsTest, ShowsItsCaptionsWholeUnderTheRealFonts) {
    textfit::RealFonts fonts;
    form.reset();
    form = std::make_unique<vcl::TForm>(nullptr);
    frame = new Tfr_plando(form.get());
    form->SetBounds(0, 0, 1280, 700);
    frame->SetRemoteServer(&connection);
    frame->LoadFilterLists();
    frame->ShowToday();
    frame->btnRefresh->Click();
    form->Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*form).cut), "");
    frame->btnFilter->Click();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*form).cut), "");
}

} // namespace
