// The statistics grids over the real server: the counts of cards (a failing query leaves the grid empty
// without a box), the actions with the counts of their cards, the period screens taking the last second of
// the period's last day and nothing of the next day, the journal of a doctor's documents in its three
// levels (and the documents of no doctor), the doctor's printed report and the grids' "в Excel" through
// the stand-in printkit (the visible captions recorded; a missing library, an older one without the
// export and a failing export each in its box).
#include "StewardFixture.h"

#include "common/statistics/GridStatistics.h"
#include "common/statistics/PrintKitCalls.h"
#include "common/tests/DataSetRows.h"

#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DBGridViews.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using common::testing::Rows;

class StatisticsGridsTest : public steward::testing::StewardTest {
protected:
    std::unique_ptr<vcl::TPanel> panel;
    void SetUp() override {
        StewardTest::SetUp();
        panel = std::make_unique<vcl::TPanel>(nullptr);
        panel->SetBounds(0, 0, 1000, 700);
    }
    void TearDown() override {
        panel.reset();
        StewardTest::TearDown();
    }
    template <typename F> F* Make() {
        auto* f = new F(panel.get());
        f->SetParent(panel.get());
        f->RemoteServer = &connection;
        return f;
    }
    static rtl::TDateTime Day(int y, int m, int d) { return rtl::EncodeDate(y, m, d); }

    // March 2024 with its edges: the last second of the 31st and the first second of April.
    void Documents() {
        Exec("insert into dbo.xum_sp_Pets_vid (Id_vid, Vid_name) values (901, N'Кошка'), (902, N'Собака')");
        Exec("insert into dbo.Pacients (IDKART, SHORTNAME, ID_Vid, IDDoctor) values ('K1', N'Мурка', 901, 43), "
             "('K2', N'Рекс', 902, 42)");
        Exec("insert into dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME) values (N'EXM', N'Осмотр'), (N'QR', N'Направление')");
        Exec("insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, HH_DOC_CODE, IDKART, IDKart_P, DatDoc, IDDoctor) values "
             "(N'D1', N'EXM', 'K1', 'K1', '20240305 10:00:00', 42), "
             "(N'D2', N'EXM', 'K2', 'K2', '20240331 23:59:59', 42), "
             "(N'D3', N'EXM', 'K1', 'K1', '20240401 00:00:00', 42), "
             "(N'D4', N'EXM', 'K2', 'K2', '20240310 09:00:00', null), "
             "(N'D5', N'EXM', 'K1', 'K1', '20240229 23:59:59', 42)");
    }
};

// ---- the counts of cards and the actions

TEST_F(StatisticsGridsTest, TheCardsAreCountedLivingAndDeadAndAFailureLeavesTheGridEmpty) {
    Exec("insert into dbo.Clients (ID_Client, FAMIL) values ('C1', N'Иванов'), ('C2', N'Петров'), ('C3', N'Сидоров')");
    Exec("insert into dbo.Pacients (IDKART, SHORTNAME, ExLetal) values ('K1', N'Мурка', 1), ('K2', N'Рекс', 0), "
         "('K3', N'Барсик', null), ('K4', N'Шарик', null)");
    auto* frame = Make<common::Tfr_globalddd>();
    frame->LoadData();
    EXPECT_EQ(Rows(*frame->clExe, {"КАРТОЧКИ", "ЖИВЫЕ", "УМЕРЛО", "ВСЕГО"}),
              (std::vector<std::string>{"Амбулаторные|3|1|4", "Дисконтные|||3"}));

    Exec("drop table dbo.Clients");
    vcl::TDialogScript script; // no box
    frame->LoadData();
    EXPECT_FALSE(frame->clExe->Active());
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(StatisticsGridsTest, EveryActionComesWithTheCountsOfItsCards) {
    Exec("insert into dbo.Pacients (IDKART, SHORTNAME, ExLetal) values ('K1', N'Мурка', 1), ('K2', N'Рекс', 0), "
         "('K3', N'Барсик', null)");
    Exec("insert into dbo.AA_MK_ACTIONS (idaction, nameaction, dtbeg, dtend) values "
         "('11111111-1111-1111-1111-111111111111', N'Весенняя вакцинация', '20240301', '20240331'), "
         "('22222222-2222-2222-2222-222222222222', N'Стерилизация', '20240201', '20240430'), "
         "('33333333-3333-3333-3333-333333333333', N'Без карт', '20240401', '20240415')");
    Exec("insert into dbo.AA_MK_ACTIONS_KART (idaction, IDKart, isclose) values "
         "('11111111-1111-1111-1111-111111111111', 'K1', 0), ('11111111-1111-1111-1111-111111111111', 'K2', 1), "
         "('11111111-1111-1111-1111-111111111111', 'K3', null), ('22222222-2222-2222-2222-222222222222', 'K2', 0)");
    auto* frame = Make<common::Tfr_actions>();
    frame->LoadData();
    EXPECT_EQ(Rows(*frame->clExe, {"nameaction", "c_all", "c_live", "c_dye", "c_close"}),
              (std::vector<std::string>{"Стерилизация|1|1|0|0", "Весенняя вакцинация|3|2|1|1", "Без карт|0|0|0|0"}));
}

// ---- the period screens

struct PeriodCase {
    const char* name;
    std::function<common::TPeriodGridFrame*(vcl::TComponent*)> make;
    std::vector<std::string> fields;
    std::vector<std::string> march; // the rows of 1-31 March
};

TEST_F(StatisticsGridsTest, APeriodTakesItsLastDayWholeAndNothingOfTheNext) {
    Documents();
    // D1 and D2 in March, D3 on April 1st, D5 on February 29th: each with a billed service of one material
    // (and an unbilled one on D1), a main diagnosis, a direction and a call at the same moment
    Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM) values (1, N'мл')");
    Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NAME_MATERIAL, ID_EDISM) values (7, N'Новокаин', 1), "
         "(8, N'Бинт', null)");
    Exec("insert into dbo.AA_B_BILL (NOMBER_BILL, DATE_BILL, docum_code) values (N'1', '20240305', N'D1')");
    const char* docs[] = {"D1", "D2", "D3", "D5"};
    for (const char* d : docs) {
        Exec(std::string("insert into dbo.AA_AA_CLIENT_SERVICE (docum_code, ID_SVC_SERVICES, IDBILL) values (N'") + d +
             "', 1, 1)");
        Exec(std::string("insert into dbo.AA_AA_CLIENT_MATERIALS (IND_SERVICES, ID_SVC_MATERIALS, COUNTS) "
                         "select max(IND_SERVICES), 7, 2.5 from dbo.AA_AA_CLIENT_SERVICE where docum_code = N'") + d + "'");
        Exec(std::string("insert into dbo.HH_DIAGNOS_DOCUMS (DOCUM_CODE, IDDIAGNOS, IDTYPE) values (N'") + d + "', 1, 1)");
    }
    Exec("insert into dbo.AA_AA_CLIENT_MATERIALS (IND_SERVICES, ID_SVC_MATERIALS, COUNTS) "
         "select min(IND_SERVICES), 8, 1 from dbo.AA_AA_CLIENT_SERVICE where docum_code = N'D1'");
    Exec("insert into dbo.AA_AA_CLIENT_SERVICE (docum_code, ID_SVC_SERVICES, IDBILL) values (N'D1', 2, null)");
    Exec("insert into dbo.AA_AA_CLIENT_MATERIALS (IND_SERVICES, ID_SVC_MATERIALS, COUNTS) "
         "select max(IND_SERVICES), 8, 100 from dbo.AA_AA_CLIENT_SERVICE");
    Exec("insert into dbo.mk_Diagnos (IDDiagnos, DiagnosName) values (1, N'Отит')");
    Exec("update dbo.HH_HISTORY_DOCUMENTS set HH_DOC_CODE = N'QR' where DOCUM_CODE in (N'D2', N'D3', N'D5')");
    Exec("insert into dbo.SP_REG_KINDDO (ID_REG_KINDDO, NAME_REG_KINDDO) values (1, N'Рентген')");
    Exec("insert into dbo.HH_USER_PRIEM (DOCUM_CODE, ID_DO) values (N'D2', 1), (N'D3', 1), (N'D5', 1)");
    Exec("insert into dbo.SPA_KATEGOR (idkategor, nkategor) values (1, N'Запись')");
    Exec("insert into dbo.AAZ_NACALLS (DTCall, DTAnswer, idoperator, iddoctor, IDAnswer, idkategor) "
         "select DatDoc, DatDoc, 43, case when DOCUM_CODE = N'D2' then null else 42 end, 42, 1 "
         "from dbo.HH_HISTORY_DOCUMENTS where DOCUM_CODE <> N'D4'");

    const std::vector<PeriodCase> cases = {
        {"materials", [](vcl::TComponent* o) { return new common::Tfr_jurnalMaterialov(o); },
         {"IDKART_P", "PINFO", "NameMAterial", "COUNT"},
         // the unbilled service's hundred left out
         {"K1|Мурка (K1)|Бинт|1", "K1|Мурка (K1)|Новокаин, мл|2.5", "K2|Рекс (K2)|Новокаин, мл|2.5"}},
        {"diagnoses by species", [](vcl::TComponent* o) { return new common::Tfr_diagonvids(o); },
         {"Vid_Name", "DiagnosName", "ID0", "ID1", "ID2", "ID3"},
         {"Кошка|Отит|0|1|0|0", "Собака|Отит|0|1|0|0"}},
        {"directions", [](vcl::TComponent* o) { return new common::Tfr_dinnaprav(o); },
         {"DOCTOR", "KURATOR", "NAME_REG_KINDDO", "COUNTDOCUMENTS"},
         {"Админ А.А.|Админ А.А.|Рентген|1"}},
        {"calls", [](vcl::TComponent* o) { return new common::Tfr_uchCalls(o); },
         {"Operator", "Doctor", "nkategor", "WhoAns"},
         // a call to the clinic has an empty doctor
         {"Закрытый|Админ А.А.|Запись|Админ А.А.", "Закрытый||Запись|Админ А.А."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* frame = c.make(panel.get());
        frame->SetParent(panel.get());
        frame->RemoteServer = &connection;
        frame->SetPeriod(Day(2024, 3, 1), Day(2024, 3, 31));
        frame->cxButton1->Click();
        EXPECT_EQ(Rows(*frame->Data, c.fields), c.march);
        delete frame;
    }
}

TEST_F(StatisticsGridsTest, TheCallsOpenOnThisMonthAndTheMaterialsOnToday) {
    rtl::SetNowHook([] { return rtl::EncodeDateTime(2024, 2, 14, 10, 30, 0, 0); });
    auto* calls = Make<common::Tfr_uchCalls>();
    auto* materials = Make<common::Tfr_jurnalMaterialov>();
    rtl::SetNowHook({});
    EXPECT_EQ(rtl::FormatDateTime("dd.mm.yyyy hh:nn", calls->deBegin->Date()), "01.02.2024 00:00");
    EXPECT_EQ(rtl::FormatDateTime("dd.mm.yyyy hh:nn", calls->deEnd->Date()), "29.02.2024 00:00");
    EXPECT_EQ(rtl::FormatDateTime("dd.mm.yyyy hh:nn", materials->deBegin->Date()), "14.02.2024 00:00");
    EXPECT_EQ(rtl::FormatDateTime("dd.mm.yyyy hh:nn", materials->deEnd->Date()), "14.02.2024 00:00");
}

// ---- the journal of documents

class JournalTest : public StatisticsGridsTest {
protected:
    common::Tfr_ambul* frame = nullptr;
    void SetUp() override {
        StatisticsGridsTest::SetUp();
        Documents();
        Exec("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, NAME_SERVICE, CodeServicesFull) values "
             "(1, N'Осмотр первичный', N'01.001'), (2, N'Инъекция', N'02.010')");
        Exec("insert into dbo.AA_B_BILL (NOMBER_BILL, DATE_BILL, docum_code, SUMMA_BILL) values "
             "(N'101', '20240305', N'D1', 900), (N'102', '20240331', N'D2', 0), (N'103', '20240401', N'D3', 50), "
             "(N'104', '20240310', N'D4', 70)");
        Exec("insert into dbo.AA_AA_CLIENT_SERVICE (docum_code, ID_SVC_SERVICES, IDBILL, SERVICE_COUNT, PREAL) values "
             "(N'D1', 1, 1, 1, 500), (N'D1', 2, 1, 2, 400), (N'D3', 2, 3, 1, 50), (N'D4', 2, 4, 1, 70)");
        frame = Make<common::Tfr_ambul>();
        frame->LoadDoctors();
        frame->deBegin->SetDate(Day(2024, 3, 1));
        frame->deEnd->SetDate(Day(2024, 3, 31));
    }
    void Choose(const std::string& doctor) {
        const int i = frame->cbDoctor->Items().IndexOf(doctor);
        ASSERT_GE(i, 0) << doctor;
        frame->cbDoctor->SetItemIndex(i);
    }
    // The expanded tree: each data row as its level and texts.
    std::vector<std::string> Tree() {
        frame->Grid->FullExpand();
        std::vector<std::string> out;
        for (int i = 0; i < frame->Grid->RowCount(); ++i) {
            const auto& row = frame->Grid->Rows(i);
            if (row.Kind != vcl::grkData) continue;
            std::string s = std::to_string(row.Level) + ":";
            for (std::size_t t = 0; t < row.Texts.size(); ++t) s += (t ? "|" : "") + row.Texts[t];
            out.push_back(s);
        }
        return out;
    }
};

TEST_F(JournalTest, ADoctorsDocumentsOfThePeriodComeWithTheirBillsAndServices) {
    EXPECT_EQ(frame->cbDoctor->Text(), "(не указали)");
    Choose("Админ А.А.");
    frame->cxButton1->Click();
    EXPECT_EQ(Rows(*frame->clavvvwer, {"DOCUM_CODE", "DOCTYPE", "PET"}),
              (std::vector<std::string>{"D1|Осмотр|Мурка (K1)", "D2|Осмотр|Рекс (K2)"}));
    EXPECT_EQ(Tree(), (std::vector<std::string>{
                          "0:05.03.2024 10:00:00|Осмотр|K1|Мурка (K1)",
                          "1:05.03.2024|101|900",
                          "2:01.001|Осмотр первичный|1|500",
                          "2:02.010|Инъекция|2|400",
                          "0:31.03.2024 23:59:59|Осмотр|K2|Рекс (K2)",
                          "1:31.03.2024|102|0",
                      }));
}

TEST_F(JournalTest, NoDoctorChosenShowsTheDocumentsOfNoDoctorAndPrintsNothing) {
    Install(PRINTKIT_FILE, "printkit");
    frame->cxButton1->Click();
    EXPECT_EQ(Rows(*frame->clavvvwer, {"DOCUM_CODE"}), (std::vector<std::string>{"D4"}));
    EXPECT_EQ(Rows(*frame->clListServicesSD, {"NAmeServices", "PREAL"}), (std::vector<std::string>{"Инъекция|70"}));
    frame->cxButton2->Click();
    EXPECT_EQ(Log("printkit"), "");
}

TEST_F(JournalTest, TheDoctorsReportIsPrintedForThePeriodAndAFailureIsShown) {
    Install(PRINTKIT_FILE, "printkit");
    Choose("Закрытый");
    frame->cxButton2->Click();
    EXPECT_EQ(Log("printkit"), "PrintUniversalOtchet|1002001|1|43|20240301|20240331|1\n");

    RaiseNext("printkit");
    vcl::TDialogScript script;
    script.Answer("Exception error: printkit: the report failed", vcl::mrOk);
    frame->cxButton2->Click();
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(JournalTest, WithoutTheLibraryOrItsExportNothingIsPrintedAndNothingShown) {
    Choose("Закрытый");
    vcl::TDialogScript script; // no box
    frame->cxButton2->Click(); // no library
    Install(PRINTKIT_OLDER_FILE, "printkit");
    frame->cxButton2->Click(); // a library without the export
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Log("printkit"), "");
}

// ---- the grids to the spreadsheet

TEST_F(StatisticsGridsTest, TheGridGoesToTheSpreadsheetWithItsTitleAndVisibleCaptions) {
    Documents();
    Exec("insert into dbo.SPA_KATEGOR (idkategor, nkategor) values (1, N'Запись')");
    Exec("insert into dbo.AAZ_NACALLS (DTCall, idoperator, idkategor) values ('20240305 10:00', 43, 1), "
         "('20240306 10:00', 43, 1)");
    Install(PRINTKIT_FILE, "printkit");
    auto* frame = Make<common::Tfr_uchCalls>();
    frame->SetPeriod(Day(2024, 3, 1), Day(2024, 3, 31));
    frame->cxButton1->Click();
    frame->Grid->Columns(1).SetVisible(false); // a column the user hid stays out
    std::string captions;
    for (int i = 0; i < frame->Grid->ColumnCount(); ++i)
        if (frame->Grid->Columns(i).Visible())
            captions += (captions.empty() ? "" : ";") + frame->Grid->Columns(i).TitleCaption();
    ASSERT_EQ(frame->Grid->Columns(1).TitleCaption().empty(), false);
    EXPECT_EQ(captions.find(frame->Grid->Columns(1).TitleCaption()), std::string::npos);
    vcl::TDialogScript script; // no box
    frame->cxButton2->Click();
    EXPECT_EQ(Log("printkit"), "PRINT_GRID_IN_EXCEL|Учет ответов на звонки|" + captions + "|2\n");
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(StatisticsGridsTest, AFailedExportIsToldInItsBox) {
    struct Case {
        const char* name;
        const char* library; // installed as printkit (none when null)
        bool raise;
        std::string box;
    };
    const std::vector<Case> cases = {
        {"no library", nullptr, false, common::kPrintKitMissing},
        {"an older library", PRINTKIT_OLDER_FILE, false, common::kGridExportMissing},
        {"the export failing", PRINTKIT_FILE, true, std::string(common::kGridExportFailed) + "printkit: the report failed"},
    };
    auto* frame = Make<common::Tfr_diagonvids>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.library) Install(c.library, "printkit");
        if (c.raise) RaiseNext("printkit");
        vcl::TDialogScript script;
        script.Answer(vcl::mrOk);
        frame->cxButton2->Click();
        EXPECT_EQ(script.Texts(), std::vector<std::string>{c.box});
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].Request.Icon, vcl::TDialogIcon::Error);
        EXPECT_EQ(script.Problems(), "");
    }
}

} // namespace
