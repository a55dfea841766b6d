// The diagnosis statistics over the real server: the months and the diagnoses that pr_GLOBALSTAT03
// counts, the month's list, the chart of a diagnosis (its points, labels, pens and the two-line title on
// the display list), the cards of a diagnosis in a month, and the doctors' documents without a diagnosis
// with a doctor of no key.
#include "common/statistics/DiagnosisStatistics.h"
#include "common/tests/DataSetRows.h"
#include "common/tests/ExecutorFixture.h"

#include "chart/Chart.h"
#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using common::testing::ExecutorTest;

using common::testing::Rows;

class DiagnosisStatisticsTest : public ExecutorTest {
protected:
    vcl::TPanel panel{nullptr};
    void SetUp() override {
        ExecutorTest::SetUp();
        panel.SetBounds(0, 0, 800, 600);
        Exec("insert into dbo.mk_Diagnos (IDDiagnos, DiagnosName) values (1, N'Отит'), (2, N'Дерматит O''Brien')");
        Exec("insert into dbo.Pacients (IDKART, SHORTNAME) values ('K1', N'Мурка'), ('K2', N'Рекс')");
        Exec("delete from dbo.cfg_HH_DOC_CODES where HH_DOC_CODE in (N'EXM', N'BIL'); insert into dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME, H_DIAGNOS) values (N'EXM', N'Осмотр', 1), "
             "(N'BIL', N'Счет', 0)");
        // March: D1 (main otitis, concomitant dermatitis), D2 (main otitis); April 1st: D3 (preliminary)
        Exec("insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, HH_DOC_CODE, IDKART, IDKart_P, DatDoc, IDDoctor) values "
             "(N'D1', N'EXM', 'K1', 'K1', '20240305 10:00:00', 42), (N'D2', N'EXM', 'K2', 'K2', '20240331 23:59:59', 42), "
             "(N'D3', N'EXM', 'K1', 'K1', '20240401 00:00:00', 42), (N'D4', N'EXM', 'K2', 'K2', '20240310 09:00:00', 42), "
             "(N'D5', N'EXM', 'K1', 'K1', '20240311 09:00:00', null), (N'D6', N'BIL', 'K1', 'K1', '20240312 09:00:00', 42)");
        Exec("insert into dbo.HH_DIAGNOS_DOCUMS (DOCUM_CODE, IDDIAGNOS, IDTYPE) values (N'D1', 1, 1), (N'D1', 2, 2), "
             "(N'D2', 1, 1), (N'D3', 1, 3)");
        Exec("insert into dbo.mkuser (mklog, IDDoctor, NameDoc) values (N'doc', 42, N'Петров П.П.')");
    }
};

TEST_F(DiagnosisStatisticsTest, MonthsAndDiagnosesDrillDownToTheMonthAndItsCards) {
    auto* frame = new common::Tfr_statdiag(&panel);
    frame->RemoteServer = &connection;
    frame->LoadData();
    EXPECT_EQ(Rows(*frame->clExe, {"pername", "v0", "v1", "v2", "v3"}),
              (std::vector<std::string>{"2024-03|0|2|1|0", "2024-04|0|0|0|1"}));

    vcl::TDialogScript script;
    std::vector<std::string> seen;
    script.OnModal("TForm", [&](vcl::TCustomForm& form) {
        seen.push_back(form.Caption());
        auto* list = dynamic_cast<common::Tfr_listdiag*>(form.Controls(0));
        ASSERT_TRUE(list);
        EXPECT_EQ(Rows(*list->clExe, {"diagnosname", "v1", "v2"}),
                  (std::vector<std::string>{"Дерматит O'Brien|0|1", "Отит|2|0"}));
        // the cards of the otitis in March: the month written with two digits matches
        script.OnModal("TForm", [&](vcl::TCustomForm& inner) {
            seen.push_back(inner.Caption());
            auto* cards = dynamic_cast<common::Tfr_liskar*>(inner.Controls(0));
            ASSERT_TRUE(cards);
            EXPECT_EQ(Rows(*cards->clLLlistKart, {"IDKart_P"}), (std::vector<std::string>{"K1", "K2"}));
            inner.SetModalResult(vcl::mrOk);
        });
        ASSERT_TRUE(list->clExe->Locate("iddiagnos", rtl::Variant(1)));
        list->ShowCards();
        form.SetModalResult(vcl::mrOk);
    });
    frame->clExe->First();
    frame->OpenDetail();
    EXPECT_EQ(seen, (std::vector<std::string>{"Данные по диагнозам",
                                              "Список амбулаторных карт по диагнозу - Отит (2024-03)"}));
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(DiagnosisStatisticsTest, TheChartOfADiagnosisDrawsItsMonthsWithTheDesignedPens) {
    auto* frame = new common::Tfr_statdiag(&panel);
    frame->RemoteServer = &connection;
    frame->Mode = 2;
    frame->LoadByDiagnosis();
    EXPECT_EQ(frame->Grid->Columns(1).TitleCaption(), "Количество диагнозов за весь период времени|Основных");
    EXPECT_EQ(Rows(*frame->clExe, {"diagnosname", "v1", "v2", "v3"}),
              (std::vector<std::string>{"Дерматит O'Brien|0|1|0", "Отит|2|0|1"}));

    vcl::TDialogScript script;
    script.OnModal("TForm", [&](vcl::TCustomForm& form) {
        EXPECT_EQ(form.Caption(), "Динамика проявления диагноза");
        auto* graf = dynamic_cast<common::Tfr_graf*>(form.Controls(0));
        ASSERT_TRUE(graf);
        EXPECT_EQ(graf->Chart->Title(), "Динамика встречаемости диагноза:\nОтит");
        // main: 2 in March, 0 in April; preliminary 0 then 1; labels are the months
        const auto* main = graf->Series(1);
        ASSERT_EQ(main->Count(), 2);
        EXPECT_EQ(main->Point(0).Y, 2);
        EXPECT_EQ(main->Point(1).Label, "2024-04");
        EXPECT_EQ(graf->Series(3)->Point(1).Y, 1);
        // on the display list: the dotted and dash-dot-dot pens, the two title lines
        graf->Chart->SetBounds(0, 0, 600, 400);
        const auto ops = graf->Chart->PaintToOps();
        bool dotted = false, dashDotDot = false, firstLine = false, secondLine = false;
        for (const auto& op : ops) {
            if (op.PenStyle == vcl::psDot) dotted = true;
            if (op.PenStyle == vcl::psDashDotDot && op.PenColor == vcl::RGB(255, 255, 128)) dashDotDot = true;
            if (op.Text == "Динамика встречаемости диагноза:") firstLine = true;
            if (op.Text == "Отит") secondLine = true;
        }
        EXPECT_TRUE(dotted);
        EXPECT_TRUE(dashDotDot);
        EXPECT_TRUE(firstLine);
        EXPECT_TRUE(secondLine);
        form.SetModalResult(vcl::mrOk);
    });
    ASSERT_TRUE(frame->clExe->Locate("iddiagnos", rtl::Variant(1)));
    frame->OpenDetail();
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(DiagnosisStatisticsTest, DoctorsWithoutDiagnosesDrillDownOnlyInThatMode) {
    auto* frame = new common::Tfr_liskar(&panel);
    frame->RemoteServer = &connection;
    frame->LoadDoctorsWithoutDiagnoses("2024-03");
    EXPECT_EQ(frame->Mode, 3);
    // D4 of the doctor and D5 of no doctor; D6 is a bill, whose kind needs no diagnosis
    auto doctors = Rows(*frame->clLLlistKart, {"DOCTOR", "CDOCUMS"});
    std::sort(doctors.begin(), doctors.end());
    EXPECT_EQ(doctors, (std::vector<std::string>{"|1", "Петров П.П.|1"}));

    vcl::TDialogScript script;
    std::vector<std::string> documents;
    script.OnModal("TForm", [&](vcl::TCustomForm& form) {
        EXPECT_EQ(form.Caption(), "Список документов врача без диагнозов");
        auto* list = dynamic_cast<common::Tfr_liskar*>(form.Controls(0));
        ASSERT_TRUE(list);
        documents = Rows(*list->clLLlistKart, {"DOCUM_CODE"});
        // a double click in the documents' list does nothing
        list->RowDblClick();
        form.SetModalResult(vcl::mrOk);
    });
    ASSERT_TRUE(frame->clLLlistKart->Locate("DOCTOR", rtl::Variant()));
    frame->RowDblClick();
    EXPECT_EQ(documents, (std::vector<std::string>{"D5"}));
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
