// The schedule view hosts with and without the schedule server's stand-in on loopback (over the same
// reference database as the application server in-process); the fake clock takes the retry's wait.

#include "modules/frontdesk/lists/ScheduleHosts.h"
#include "modules/frontdesk/tests/FrontdeskFixture.h"
#include "outside/schedhost/TcoSchedHost.h"

#include "common/reception/TOperator.h"
#include "common/schedule/TmkDayGrid.h"

#include "os/Clock.h"
#include "remote/Connections.h"
#include "vcl/Dialogs.h"
#include "vcl/StatusControls.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

using frontdesk::Tfr_seeRasp;
using frontdesk::Tfr_seeRaspNW;

class ScheduleHostsTest : public frontdesk::testing::FrontdeskTest {
protected:
    os::FakeClock clock{os::FakeClock::LocalTime(2026, 12, 17, 9, 30, 0)};
    std::unique_ptr<os::ScopedClock> scoped;
    std::unique_ptr<remote::RemoteHost> schedHost;
    std::unique_ptr<vcl::TForm> form;

    void SetUp() override {
        FrontdeskTest::SetUp();
        clock.SetAutoAdvance(true);
        scoped = std::make_unique<os::ScopedClock>(clock);
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1280, 760);
    }
    void TearDown() override {
        form.reset();
        schedHost.reset();
        scoped.reset();
        FrontdeskTest::TearDown();
    }
    void StartSchedHost() {
        remote::HostOptions o;
        o.installationKey = "frontdesk-seek-key"; // the fixture's client key
        o.timerThread = false;
        o.listen.push_back({"127.0.0.1", 0, ""});
        schedHost = std::make_unique<remote::RemoteHost>(o);
        schedHost->AddClass(outside::TcoSchedHost::ClassInfoFor(outside::TQueryHostModule::EmbeddedConnectionString(
            "clinic", (os::MapPath("C:\\CORVALT\\DATA") / "clinic.db").string())));
        schedHost->Start();
        remote::ActivationRegistry::Default().Register(outside::TcoSchedHost::ActivationEntryAt(schedHost->Bound().at(0)));
    }
    // The log without its times.
    static std::vector<std::string> Texts(const frontdesk::TScheduleHost& host) {
        std::vector<std::string> out;
        for (const auto& line : host.StartLog()) {
            EXPECT_EQ(line.substr(8, 3), " > ") << line;
            out.push_back(line.substr(11));
        }
        return out;
    }
};

TEST_F(ScheduleHostsTest, WithoutTheServerTheLogHoldsBothAttemptsAndNothingLoads) {
    remote::ActivationRegistry::Default().Register(
        outside::TcoSchedHost::ActivationEntryAt(remote::Endpoint{"127.0.0.1", 1, ""})); // nobody there
    auto* host = new Tfr_seeRasp(form.get());
    host->SetRemoteServer(&connection);
    host->Login = "reg";
    host->Password = "pw";
    vcl::TDialogScript dialogs;
    const auto start = clock.Monotonic();
    host->StartSchedule();
    EXPECT_GE(clock.Monotonic() - start, os::Milliseconds(2000));
    EXPECT_EQ(Texts(*host), (std::vector<std::string>{"Открываем DCOM объект schedhost.coSchedHost",
                                                      "Открываем DCOM объект 2 попытка schedhost.coSchedHost",
                                                      "Не удалось открыть DCOM объект со 2-ой попытки schedhost.coSchedHost",
                                                      "Присваиваем объект DCOM -> schedhost.coSchedHost"}));
    ASSERT_NE(host->Schedule(), nullptr);
    EXPECT_NE(host->Schedule()->RemoteServer(), host->Schedule()->DCRasp) << "left on its own connection";
    EXPECT_EQ(dialogs.Problems(), "");
    // "Log" shows the whole log
    dialogs.Answer("Не удалось открыть DCOM объект со 2-ой попытки", vcl::mrOk);
    host->RzStatusPane1->Click();
    EXPECT_EQ(dialogs.Problems(), "");
}

TEST_F(ScheduleHostsTest, WithTheServerTheScheduleRunsThereWithTheCreatorsLogin) {
    Exec("update dbo.mkuser set avlog = mklog");
    StartSchedHost();
    auto* host = new Tfr_seeRasp(form.get());
    host->SetRemoteServer(&connection);
    host->Login = "reg";
    host->Password = "pw";
    vcl::TDialogScript dialogs;
    host->StartSchedule();
    EXPECT_EQ(dialogs.Problems(), "");
    const auto texts = Texts(*host);
    EXPECT_EQ(texts, (std::vector<std::string>{"Открываем DCOM объект schedhost.coSchedHost",
                                               "DCOM объект schedhost.coSchedHost открыт",
                                               "Присваиваем объект DCOM -> schedhost.coSchedHost",
                                               "Глобальный логин оператора: ", "SetDoctorsCat...",
                                               "LoadListDoctors...", "RzCalendar1.Today...", "ok RzCalendar1.Today...",
                                               "RzCalendar1Click(nil)...", "ok RzCalendar1Click(nil)..."}));
    common::Tfr_VarRaspis& schedule = *host->Schedule();
    EXPECT_TRUE(schedule.DCRasp->Connected());
    EXPECT_EQ(schedule.RemoteServer(), schedule.DCRasp);
    EXPECT_EQ(schedule.Operator->Login, "reg");
    EXPECT_EQ(schedule.Operator->IdDoctor(), 42) << "the doctor is found by the creator's login";
    EXPECT_EQ(schedule.Label2->Caption(), rtl::FormatDateTime("dd.mm.yyyy", rtl::Date()));
    // a second start replaces the schedule
    auto* first = host->Schedule();
    const int parts = host->rzCnt->ComponentCount(); // the schedule and the panels it puts on its host
    host->StartSchedule();
    EXPECT_NE(host->Schedule(), first);
    EXPECT_EQ(host->rzCnt->ComponentCount(), parts) << "the first schedule went with its panels";
}

TEST_F(ScheduleHostsTest, TheTabOpensTheCardOfARecordAndTheWeekPanelsAfterItsMessage) {
    StartSchedHost();
    auto* host = new Tfr_seeRaspNW(form.get());
    host->SetRemoteServer(&connection);
    host->Login = "reg";
    host->Password = "pw";
    host->Operator->Login = "reg";
    vcl::TDialogScript dialogs;
    host->StartSchedule();
    EXPECT_TRUE(host->Schedule->DCRasp->Connected());
    EXPECT_EQ(host->Schedule->DayGrid->DateLabel, host->Schedule->Label2);
    EXPECT_EQ(host->Schedule->DayGrid->OpenCardButton, host->btnDayCard);
    CardCalls();
    // a record without a card opens nothing
    host->btnDayCard->Click();
    EXPECT_EQ(CardCalls(), "");
    host->Schedule->DayGrid->Karta().SetIdKart("K5");
    host->Schedule->DayGrid->Karta().SetIdGlobalClinicKart(kClinic);
    host->btnDayCard->Click();
    EXPECT_NE(CardCalls().find("KartaSee_Global|" + std::to_string(vcl::Application->Handle()) + "|reg|pw|K5|R002|" +
                               kClinic + "||"),
              std::string::npos);
    ASSERT_NE(host->Schedule->WeekPanel, nullptr);
    host->Schedule->WeekPanel->Grid()->Karta().SetIdKart("K6");
    host->Schedule->WeekPanel->Grid()->Karta().SetIdGlobalClinicKart(kClinic);
    dialogs.Answer("открываем карту", vcl::mrOk);
    host->btnWeekCard->Click();
    EXPECT_NE(CardCalls().find("|K6|R002|"), std::string::npos);
    EXPECT_EQ(dialogs.Problems(), "");
}

} // namespace
