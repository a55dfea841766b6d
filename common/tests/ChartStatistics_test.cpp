// The statistics charts over the real server: new clients by month with the call centre's clients left
// out of the activated ones, the clinics' slices without the bills of no sum, the doctors' slices with
// "не указан" and two doctors of one name apart, and the period written as the day's bounds.
#include "common/statistics/ChartStatistics.h"
#include "common/tests/ExecutorFixture.h"

#include "chart/Chart.h"
#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using common::testing::ExecutorTest;

std::vector<std::string> Slices(const chart::TChartSeries& s) {
    std::vector<std::string> out;
    for (int i = 0; i < s.Count(); ++i) out.push_back(s.Point(i).Label + "=" + rtl::FloatToStr(s.Point(i).Y));
    std::sort(out.begin(), out.end());
    return out;
}

class ChartStatisticsTest : public ExecutorTest {
protected:
    vcl::TPanel panel{nullptr};
    void SetUp() override {
        ExecutorTest::SetUp();
        panel.SetBounds(0, 0, 800, 600);
    }
};

TEST_F(ChartStatisticsTest, NewClientsByMonthLeaveTheCallCentresOutOfTheActivated) {
    Exec("insert into dbo.Clients (ID_Client, FAMIL, NewPole, DataPrihoda, ISCALL) values "
         "('C1', N'А', '20240105', '20240106', 0), ('C2', N'Б', '20240120', '20240121', 1), "
         "('C3', N'В', '20240203', '20240203', null)");
    auto* frame = new common::Tfr_graficssee(&panel);
    frame->RemoteServer = &connection;
    frame->LoadData();
    const auto* entered = frame->Chart->Series(0);
    const auto* activated = frame->Chart->Series(1);
    ASSERT_EQ(entered->Count(), 2);
    EXPECT_EQ(entered->Point(0).X, rtl::EncodeDate(2024, 1, 1).Value());
    EXPECT_EQ(entered->Point(0).Y, 2);
    ASSERT_EQ(activated->Count(), 2);
    EXPECT_EQ(activated->Point(0).Y, 1);
    EXPECT_EQ(activated->Point(0).Label, "");
    EXPECT_EQ(entered->BarWidthPercent(), 30);
}

TEST_F(ChartStatisticsTest, ThePeriodsSlicesOfClinicsAndDoctors) {
    Exec("insert into dbo.listfilials (idfilial, namefilial) values (901, N'Центр'), (902, N'Север')");
    Exec("insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, HH_DOC_CODE, IDCLINIK_P) values (N'D1', N'EXM', 901), "
         "(N'D2', N'EXM', 902)");
    Exec("insert into dbo.mkuser (mklog, IDDoctor, NameDoc) values (N'a', 51, N'Иванов'), (N'b', 52, N'Иванов')");
    // the last second of the period's last day is in it, the next day is not
    Exec("insert into dbo.AA_B_BILL (DOCUM_CODE, DATE_BILL, SUMMA_BILL, IDDOCTOR) values "
         "(N'D1', '20240301 00:00:00', 100, 51), (N'D1', '20240331 23:59:59', 50, 52), "
         "(N'D2', '20240315', null, null), (N'D2', '20240316', 30, null), (N'D2', '20240401', 999, 51)");
    auto* clinics = new common::Tfr_grdiagramm(&panel);
    clinics->RemoteServer = &connection;
    clinics->deBegin->SetDate(rtl::EncodeDate(2024, 3, 1));
    clinics->deEnd->SetDate(rtl::EncodeDate(2024, 3, 31));
    clinics->btnShow->Click();
    EXPECT_EQ(clinics->Chart->Title(), "Распределение дохода между клиниками");
    EXPECT_EQ(Slices(*clinics->Chart->Series(0)), (std::vector<std::string>{"Север=30", "Центр=150"}));

    auto* doctors = new common::Tfr_chargraf(&panel);
    doctors->RemoteServer = &connection;
    doctors->deBegin->SetDate(rtl::EncodeDate(2024, 3, 1));
    doctors->deEnd->SetDate(rtl::EncodeDate(2024, 3, 31));
    doctors->LoadData();
    EXPECT_EQ(Slices(*doctors->Chart->Series(0)),
              (std::vector<std::string>{"Иванов=100", "Иванов=50", "не указан=30"}));
    EXPECT_EQ(common::PeriodBatch(rtl::EncodeDate(2024, 3, 1), rtl::EncodeDate(2024, 3, 31), true),
              " DECLARE @DTBEG datetime \r\n DECLARE @DTEND datetime \r\nset @DTBEG='20240301 00:00:00'\r\n"
              "set @DTEND='20240331 23:59:59.996'\r\n");
}

} // namespace
