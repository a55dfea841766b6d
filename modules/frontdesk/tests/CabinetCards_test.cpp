// The cards in cabinets and the refresh notices, over the real server in-process on the reference
// database, the relay's stand-in on a loopback port of its own, the fake clock driving the timers.

#include "modules/frontdesk/lists/RefreshNotices.h"
#include "modules/frontdesk/lists/Tfr_incab_karts.h"
#include "modules/frontdesk/tests/FrontdeskFixture.h"
#include "outside/relay/TNoticeRelay.h"

#include "common/reception/Tfr_listKartsCATALOG.h"
#include "common/reception/Tfr_seachfr.h"
#include "textfit/TextFit.h"

#include "data/TClientDataSet.h"
#include "os/Clock.h"
#include "os/EventLoop.h"
#include "os/Udp.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/StatusControls.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using frontdesk::Tfr_incab_karts;
using frontdesk::TRefreshNotices;

// A look at a screen as drawn: saved as a picture when CORVALT_SCREEN_DUMP names a folder.
void DumpScreen(vcl::TControl& control, const std::string& name) {
    const char* folder = std::getenv("CORVALT_SCREEN_DUMP");
    if (!folder) return;
    vcl::TBitmap picture(control.Width(), control.Height());
    control.PaintTo(picture.Canvas(), 0, 0);
    picture.SaveToFile(std::string(folder) + "/" + name + ".png");
}

TEST(ElapsedText, WholeSecondsEitherWayWithoutLeadingZeros) {
    const rtl::TDateTime now = rtl::EncodeDateTime(2026, 12, 17, 12, 0, 0, 0);
    struct Case {
        double seconds; // before now (negative: after)
        std::string text;
    } cases[] = {
        {0, "0д. 0ч. 0м. 0с."},
        {86400 + 2 * 3600 + 3 * 60 + 4, "1д. 2ч. 3м. 4с."},
        {25 * 3600, "1д. 1ч. 0м. 0с."},
        {-(25 * 3600), "1д. 1ч. 0м. 0с."},
        {59.6, "0д. 0ч. 1м. 0с."},
        {3 * 86400 + 59, "3д. 0ч. 0м. 59с."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tfr_incab_karts::ElapsedText(rtl::TDateTime(now.Value() - c.seconds / 86400.0), now), c.text)
            << c.seconds;
}

TEST(RefreshNotices, OnlyTheExactNoticeShorterThanFiftyCharactersMarksARefresh) {
    struct Case {
        std::string text;
        bool pending;
    } cases[] = {
        {"ref_table_cabs", true},
        {"ref_table_cabs\r\n", false},
        {"ref_table_plan", false},
        {"REF_TABLE_CABS", false},
        {"ref_table_cabs" + std::string(36, ' '), false},
        {"", false},
    };
    for (const Case& c : cases) {
        TRefreshNotices notices(frontdesk::kCabinetsNotice);
        notices.Received(c.text);
        EXPECT_EQ(notices.Pending(), c.pending) << c.text;
        EXPECT_EQ(notices.TakePending(), c.pending);
        EXPECT_FALSE(notices.Pending());
    }
}

class CabinetCardsTest : public frontdesk::testing::FrontdeskTest {
protected:
    os::FakeClock clock{os::FakeClock::LocalTime(2026, 12, 17, 12, 0, 0)};
    std::unique_ptr<os::ScopedClock> scoped;
    std::unique_ptr<outside::TNoticeRelay> relay;
    std::unique_ptr<vcl::TForm> form;
    Tfr_incab_karts* frame = nullptr;
    std::uint16_t savedRelay = frontdesk::RelayPort();

    void SetUp() override {
        FrontdeskTest::SetUp();
        scoped = std::make_unique<os::ScopedClock>(clock);
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.repl_xv_CabDoct (gl_IDPPP, IDCab, IDDoctor, idglobal_Clinic) values "
             "(newid(), 2, 42, " + c + "), (newid(), 1, 42, " + c + "), (newid(), 9, 43, " + c + ")");
        Exec("insert into dbo.repl_Clients (idglobal_clinic, ID_CLIENT, FAMIL) values (" + c + ", 'C1', N'Иванов')");
        Exec("insert into dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME) values "
             "(" + c + ", 'K1', 'C1', N'Барсик'), (" + c + ", 'K2', 'C1', N'Мурка'), (" + c + ", 'K3', 'C1', N'Шарик')");
        Exec("insert into dbo.xumnew_cabinet_karts (idglobal_clinic, IDCab, IDKART, state, mklog, DTT, DTBEG) values "
             "(" + c + ", 1, 'K1', 1, NULL, '20261216 11:00:00', NULL), "
             "(" + c + ", 1, 'K2', 1, NULL, '20261217 11:59:00', NULL), "
             "(" + c + ", 1, 'K3', 2, N'reg', '20261217 10:00:00', '20261217 10:00:00'), "
             "(" + c + ", 2, 'K2', 3, N'reg', '20261217 09:30:00', '20261217 09:00:00')");
    }
    void TearDown() override {
        form.reset();
        relay.reset();
        frontdesk::SetRelayPort(savedRelay);
        scoped.reset();
        FrontdeskTest::TearDown();
    }
    void StartRelay() {
        relay = std::make_unique<outside::TNoticeRelay>(0);
        frontdesk::SetRelayPort(relay->Port());
    }
    void Make() {
        form = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_incab_karts(form.get());
        frame->SetRemoteServer(&connection);
        frame->Login = "reg";
        frame->Password = "pw";
        frame->LoadCabinets();
    }
    int Reloads() const {
        int n = 0;
        for (const auto& t : connection.proxy->commandTexts)
            if (t.find("pr_xumnew_cabinet_incomingcarts") != std::string::npos) ++n;
        return n;
    }
    static std::string Cards(data::TClientDataSet& ds) {
        std::string out;
        for (ds.First(); !ds.Eof(); ds.Next()) out += ds.FieldByName("PetInfo").AsString() + ";";
        return out;
    }
};

TEST_F(CabinetCardsTest, TheUsersCabinetsBecomeButtonsAndTheFirstIsChosen) {
    Make();
    // login and password travel as parameters, never in the text
    for (const auto& t : connection.proxy->commandTexts)
        if (t.find("pr_mkrt_getlist_self_Cabinets") != std::string::npos) {
            EXPECT_EQ(t, "exec dbo.pr_mkrt_getlist_self_Cabinets :mklog, :mkpas");
        }
    const auto& bar = frame->BarButtons();
    ASSERT_EQ(bar.size(), 4u) << "two cabinets, the spacer, the refresh button";
    EXPECT_EQ(bar[0]->Caption(), "Терапия");
    EXPECT_EQ(bar[0]->Tag(), 1);
    EXPECT_EQ(bar[0]->Hint(), "Перейти в кабинет Терапия");
    EXPECT_EQ(bar[1]->Caption(), "Хирургия");
    EXPECT_EQ(frame->RefreshButton(), bar[3]);
    EXPECT_EQ(bar[3]->Caption(), "Обновить");
    EXPECT_EQ(bar[3]->Tag(), Tfr_incab_karts::kRefreshTag);
    EXPECT_EQ(bar[3]->Color(), Tfr_incab_karts::kRefreshIdle);
    EXPECT_LT(bar[0]->Left(), bar[1]->Left());
    EXPECT_LT(bar[1]->Left(), bar[3]->Left());
    EXPECT_EQ(frame->CabinetId(), 1);
    EXPECT_EQ(bar[0]->Color(), Tfr_incab_karts::kCurrentCabinet);
    EXPECT_EQ(bar[1]->Color(), Tfr_incab_karts::kOtherCabinet);
    EXPECT_EQ(frame->RzLabel1->Caption(), "Ожидающие приема в кабинете Терапия");
    EXPECT_EQ(frame->RzLabel3->Caption(), "У вас на руках ");
    EXPECT_EQ(frame->RzLabel2->Caption(), "После приема в кабинете Терапия");
    EXPECT_EQ(Cards(frame->Waiting()), "Барсик (K1);Мурка (K2);");
    EXPECT_EQ(Cards(frame->OnHands()), "Шарик (K3);");
    EXPECT_EQ(frame->Label1->Caption(), "2 шт.");
    EXPECT_EQ(frame->Label2->Caption(), "1 шт.");
    EXPECT_EQ(frame->Label3->Caption(), "0 шт.");
    // the other cabinet
    bar[1]->Click();
    EXPECT_EQ(frame->CabinetId(), 2);
    EXPECT_EQ(bar[0]->Color(), Tfr_incab_karts::kOtherCabinet);
    EXPECT_EQ(Cards(frame->Released()), "Мурка (K2);");
    EXPECT_EQ(frame->Released().FieldByName("DTBEG").AsString(), "30 мин.");
    EXPECT_EQ(frame->Label1->Caption(), "0 шт.");
}

TEST_F(CabinetCardsTest, WithoutCabinetsOnlyTheRefreshButtonAndReturningToTheShelfAsksFirst) {
    Exec("delete from dbo.repl_xv_CabDoct where IDDoctor = 42");
    Make();
    ASSERT_EQ(frame->BarButtons().size(), 2u);
    EXPECT_EQ(frame->RzLabel1->Caption(), "Карточки Ожидающие приема");
    EXPECT_FALSE(frame->Waiting().Active());
    form.reset();
    Exec("insert into dbo.repl_xv_CabDoct (gl_IDPPP, IDCab, IDDoctor, idglobal_Clinic) values (newid(), 2, 42, '" +
         std::string(kClinic) + "')");
    Make();
    EXPECT_EQ(frame->Label3->Caption(), "1 шт.");
    vcl::TDialogScript dialogs;
    dialogs.Answer("Вы хотите вернуть все карты на полку?", vcl::mrNo);
    frame->btnReturnAll->Click();
    EXPECT_EQ(frame->Label3->Caption(), "1 шт.");
    dialogs.Answer("Вы хотите вернуть все карты на полку?", vcl::mrYes);
    frame->btnReturnAll->Click();
    EXPECT_EQ(frame->Label3->Caption(), "0 шт.");
    EXPECT_EQ(dialogs.Problems(), "");
}

TEST_F(CabinetCardsTest, TheWaitingTimeIsDrawnFromTheCardsDateAndRepaintedEverySixSeconds) {
    Make();
    frame->SetBounds(0, 0, 900, 640);
    auto texts = [&] {
        std::vector<std::string> out;
        for (const auto& op : frame->DBGridEh1->PaintToOps())
            if (op.Text.find("д. ") != std::string::npos) out.push_back(op.Text);
        return out;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"1д. 1ч. 0м. 0с.", "0д. 0ч. 1м. 0с."}));
    clock.AdvanceMs(6000);
    EXPECT_EQ(texts(), (std::vector<std::string>{"1д. 1ч. 0м. 6с.", "0д. 0ч. 1м. 6с."}));
}

TEST_F(CabinetCardsTest, TheRelaysNoticesReloadOnceWithinATimerTick) {
    StartRelay();
    Make();
    ASSERT_TRUE(frame->Notices().Active());
    const std::uint16_t port = frame->Notices().Port();
    ASSERT_TRUE(os::EventLoop::Main().RunUntil([&] { return relay->Listeners().count(port) == 1; }));
    clock.AdvanceMs(300);
    EXPECT_EQ(frame->RzStatusPane1->Caption(), "UDP включен " + std::to_string(port));
    const int before = Reloads();
    os::UdpSocket card;
    card.Bind(0);
    ASSERT_TRUE(card.SendTo("127.0.0.1", relay->Port(), "refreshcabs"));
    ASSERT_TRUE(card.SendTo("127.0.0.1", relay->Port(), "refreshcabs"));
    ASSERT_TRUE(card.SendTo("127.0.0.1", relay->Port(), "refresh")); // the planned events' notice
    ASSERT_TRUE(os::EventLoop::Main().RunUntil([&] { return frame->Notices().Heard() == 3; }));
    EXPECT_EQ(Reloads(), before) << "nothing before the timer";
    clock.AdvanceMs(300);
    EXPECT_EQ(Reloads(), before + 1);
    EXPECT_EQ(frame->RefreshButton()->Color(), Tfr_incab_karts::kRefreshIdle);
    clock.AdvanceMs(900);
    EXPECT_EQ(Reloads(), before + 1);
}

TEST_F(CabinetCardsTest, WithoutTheRelayTheListsLoadAndTheButtonRefreshes) {
    os::UdpSocket silent; // nobody answers on this port
    silent.Bind(0);
    frontdesk::SetRelayPort(silent.LocalPort());
    Make();
    clock.AdvanceMs(300);
    EXPECT_EQ(frame->RzStatusPane1->Caption(), "UDP включен " + std::to_string(frame->Notices().Port()));
    os::Datagram d;
    ASSERT_TRUE(silent.Receive(d, 5000));
    EXPECT_EQ(d.data, "regme:" + std::to_string(frame->Notices().Port()));
    const int before = Reloads();
    frame->RefreshButton()->Click();
    EXPECT_EQ(Reloads(), before + 1);
    EXPECT_EQ(frame->Label1->Caption(), "2 шт.");
}

TEST_F(CabinetCardsTest, TheCatalogueOpensTheTabByItsRunCodeAndARowOpensItsCard) {
    form = std::make_unique<vcl::TForm>(nullptr);
    auto* catalogue = new common::Tfr_listKartsCATALOG(form.get());
    catalogue->SetRemoteServer(&connection);
    catalogue->Login = "reg";
    catalogue->Password = "pw";
    catalogue->OpenRunCode(1010101, 1010101);
    // the library's own frame: reached by its components
    vcl::TControl* tab = catalogue->FrameOfRunCode(1010101);
    ASSERT_NE(tab, nullptr);
    auto* grid = dynamic_cast<vcl::TDBGridEh*>(tab->FindComponent("DBGridEh1"));
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->DataSet() && grid->DataSet()->Active());
    grid->DataSet()->First();
    grid->DblClick();
    EXPECT_NE(CardCalls().find("|K1|R003|"), std::string::npos) << CardCalls();
}

} // namespace

namespace {

// Under the real fonts the search's three panels and its card grid, and the cabinets' tab, show their
// captions whole.
TEST_F(CabinetCardsTest, TheSearchAndTheCabinetsShowTheirCaptionsWholeUnderTheRealFonts) {
    textfit::RealFonts fonts;
    form = std::make_unique<vcl::TForm>(nullptr);
    form->SetBounds(0, 0, 1280, 760);
    auto* search = new common::Tfr_seachfr(form.get());
    search->SetRemoteServer(&connection);
    search->ConnectFindServer();
    search->Login = "reg";
    search->Password = "pw";
    search->LoadSettings();
    form->Show();
    for (int kind : {1, 2, 3}) {
        if (kind != 1) search->SwitchKind(kind);
        const auto report = textfit::CutCaptions(*form);
        EXPECT_EQ(textfit::Describe(report.cut), "") << kind;
        DumpScreen(*form, "search" + std::to_string(kind));
    }
    search->SwitchKind(1);
    search->RzButton1->Click(); // version 2: every card, the compact grid
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*form).cut), "");
    DumpScreen(*form, "search-result");
    delete search;
    Make();
    form->SetBounds(0, 0, 1280, 760);
    form->Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*form).cut), "");
    DumpScreen(*form, "cabinets");
}

} // namespace
