// The universal statistics over the real server, made as the summary menu makes it (the report type and
// this month's period): each type's columns and rows with the last second of the month in and the next
// day out - the materials of bills with the discount taken off and a row without a count adding nothing,
// the services of bills, the vaccinations without the doses left out, the infectious diseases; a type not
// defined keeps the grid and sends nothing; the export's title is the report's name; the columns' titles
// under the real fonts.
#include "StewardFixture.h"

#include "common/entry/FrameMakers.h"
#include "common/statistics/StatisticsFamily.h"
#include "common/statistics/UniversalStatistics.h"
#include "common/tests/DataSetRows.h"

#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "textfit/TextFit.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using common::Tfr_universalsql;
using common::testing::Rows;

class UniversalStatisticsTest : public steward::testing::StewardTest {
protected:
    std::unique_ptr<vcl::TPanel> panel;
    void SetUp() override {
        StewardTest::SetUp();
        panel = std::make_unique<vcl::TPanel>(nullptr);
        panel->SetBounds(0, 0, 1200, 700);
        Exec("insert into dbo.xum_sp_Pets_vid (Id_vid, Vid_name) values (901, N'Кошка'), (902, N'Собака')");
        // K1's curator is admin, K2's closed
        Exec("insert into dbo.Pacients (IDKART, SHORTNAME, ID_Vid, IDDoctor) values ('K1', N'Мурка', 901, 42), "
             "('K2', N'Рекс', 902, 43)");
        Exec("insert into dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME) values (N'EXM', N'Осмотр'), "
             "(N'OPR', N'Операция'), (N'VC', N'Вакцинация')");
        Exec("insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, HH_DOC_CODE, IDKART, IDKart_P, DatDoc, IDDoctor, "
             "IDASSISTENT) values "
             "(N'D1', N'EXM', 'K1', 'K1', '20240305 10:00:00', 42, null), "
             "(N'D2', N'OPR', 'K2', 'K2', '20240331 23:59:59', 43, 42), "
             "(N'D3', N'EXM', 'K1', 'K1', '20240401 00:00:00', 42, null)");
        // bills on the documents' days; materials 7 (a group 70) and 8, services 1 and 2
        Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM) values (1, N'мл')");
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NAME_MATERIAL, ID_EDISM, ID_SVC_MATERIALS_P) values "
             "(70, N'Анестетики', null, null), (7, N'Новокаин', 1, 70), (8, N'Бинт', null, null)");
        Exec("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, NAME_SERVICE) values (1, N'Осмотр'), (2, N'Операция')");
        Exec("insert into dbo.AA_B_BILL (NOMBER_BILL, DATE_BILL, docum_code) values "
             "(N'1', '20240305 10:00:00', N'D1'), (N'2', '20240331 23:59:59', N'D2'), (N'3', '20240401', N'D3')");
        Exec("insert into dbo.AA_AA_CLIENT_SERVICE (docum_code, ID_SVC_SERVICES, IDBILL, SERVICE_COUNT, PREAL) values "
             "(N'D1', 1, 1, 1, 500), (N'D1', 1, 1, 2, 1000), (N'D2', 2, 2, 1, 3000), (N'D3', 1, 3, 1, 500)");
        // 2 x 100 at 10 per cent off, a row without a count, 1 x 100 on the 31st, 5 on April 1st
        Exec("insert into dbo.AA_AA_CLIENT_MATERIALS (IND_SERVICES, ID_SVC_MATERIALS, COUNTS, PRICE, skidka_price) "
             "values (1, 7, 2, 100, 10), (1, 8, null, 50, 0), (3, 7, 1, 100, null), (4, 7, 5, 100, 0)");
    }
    void TearDown() override {
        panel.reset();
        StewardTest::TearDown();
    }
    // The screen as the summary menu makes it for a type with the period of March.
    Tfr_universalsql* Make(int type) {
        auto maker = common::FindFrameMaker(common::kStatisticsFamily, "Tfr_universalsql");
        EXPECT_TRUE(maker);
        common::TFrameContext c;
        c.Server = &connection;
        c.RunCode = type;
        c.PeriodBegin = rtl::EncodeDate(2024, 3, 1).Value();
        c.PeriodEnd = rtl::EncodeDate(2024, 3, 31).Value();
        auto* frame = dynamic_cast<Tfr_universalsql*>(maker(*panel, c));
        EXPECT_TRUE(frame);
        return frame;
    }
    static std::vector<std::string> Fields(Tfr_universalsql& frame) {
        std::vector<std::string> out;
        for (int i = 0; i < frame.Grid->ColumnCount(); ++i) out.push_back(frame.Grid->Columns(i).FieldName());
        return out;
    }
    static std::vector<std::string> Captions(Tfr_universalsql& frame) {
        std::vector<std::string> out;
        for (int i = 0; i < frame.Grid->ColumnCount(); ++i) out.push_back(frame.Grid->Columns(i).TitleCaption());
        return out;
    }
};

TEST_F(UniversalStatisticsTest, EveryTypeShowsItsColumnsAndTheRowsOfThePeriod) {
    struct Case {
        int type;
        std::vector<std::string> captions;
        std::vector<std::string> rows; // the grid's fields of each row
    };
    const std::vector<Case> cases = {
        {1,
         {"Врач", "Материал", "Ед.измерения", "Количество", "Выручка, руб"},
         {"Админ А.А.|Бинт||0|0", "Админ А.А.|Новокаин|мл|2|180", "Закрытый|Новокаин|мл|1|100"}},
        {2,
         {"Документ", "Врач", "Материал", "Ед.измерения", "Количество", "Выручка, руб"},
         {"Операция|Закрытый|Новокаин|мл|1|100", "Осмотр|Админ А.А.|Бинт||0|0", "Осмотр|Админ А.А.|Новокаин|мл|2|180"}},
        {3,
         {"Документ", "Врач", "Куратор", "Ассистент", "Материал", "Ед.измерения", "Количество", "Выручка, руб"},
         {"Операция|Закрытый|Закрытый|Админ А.А.|Новокаин|мл|1|100", "Осмотр|Админ А.А.|Админ А.А.||Бинт||0|0",
          "Осмотр|Админ А.А.|Админ А.А.||Новокаин|мл|2|180"}},
        {4,
         {"Документ", "Врач", "Куратор", "Ассистент", "Материал", "Ед.измерения", "Группа материалов", "Количество",
          "Выручка, руб"},
         {"Операция|Закрытый|Закрытый|Админ А.А.|Новокаин|мл|Анестетики|1|100",
          "Осмотр|Админ А.А.|Админ А.А.||Бинт|||0|0", "Осмотр|Админ А.А.|Админ А.А.||Новокаин|мл|Анестетики|2|180"}},
        {5,
         {"Врач", "Наименоваение услуги", "Количество", "Выручка, руб"},
         {"Админ А.А.|Осмотр|3|1500", "Закрытый|Операция|1|3000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto* frame = Make(c.type);
        EXPECT_EQ(Captions(*frame), c.captions);
        EXPECT_EQ(Rows(*frame->Data, Fields(*frame)), c.rows);
        const auto& first = frame->Grid->Columns(0);
        EXPECT_EQ(first.Color(), vcl::clWhite);
        EXPECT_TRUE(first.TitleButton());
        delete frame;
    }
}

TEST_F(UniversalStatisticsTest, VaccinationsCountTheDosesGivenAndDiseasesTheInfectiousOnes) {
    Exec("insert into dbo.SP_VACTIN (ID_VACTIN, VACTINNAME) values (1, N'Нобивак'), (2, N'Рабизин')");
    Exec("insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, HH_DOC_CODE, IDKART, IDKart_P, DatDoc, IDDoctor) values "
         "(N'V1', N'VC', 'K1', 'K1', '20240310 10:00:00', 42), (N'V2', N'VC', 'K1', 'K1', '20240331 23:59:59', 42), "
         "(N'V3', N'VC', 'K2', 'K2', '20240401 00:00:00', 42)");
    Exec("insert into dbo.HH_VACTIN (DOCUM_CODE, ID_VACTIN, SN, DTSROK, isleft) values "
         "(N'V1', 1, N'A1', '20250101', null), (N'V2', 1, N'A1', '20250101', 0), (N'V2', 2, N'R9', '20250601', 1), "
         "(N'V3', 1, N'A1', '20250101', null)");
    auto* vaccinations = Make(6);
    EXPECT_EQ(Rows(*vaccinations->Data, {"NameDoc", "Vid_Name", "VACTINNAME", "SN", "CVACT"}),
              (std::vector<std::string>{"Админ А.А.|Кошка|Нобивак|A1|2"}));

    // 5 infectious, 6 not; only the rows of type 3 count
    Exec("insert into dbo.mk_Diagnos (IDDiagnos, DiagnosName, KindDiagnos) values (5, N'Бешенство', 1), "
         "(6, N'Отит', null)");
    Exec("insert into dbo.HH_DIAGNOS_DOCUMS (DOCUM_CODE, IDDIAGNOS, IDTYPE) values (N'D1', 5, 3), (N'D1', 5, 1), "
         "(N'D2', 5, 3), (N'D2', 6, 3), (N'D3', 5, 3)");
    auto* diseases = Make(9);
    EXPECT_EQ(Captions(*diseases), (std::vector<std::string>{"Вид животного", "Заболевание", "Число животных"}));
    EXPECT_EQ(Rows(*diseases->Data, Fields(*diseases)),
              (std::vector<std::string>{"Кошка|Бешенство|1", "Собака|Бешенство|1"}));
}

TEST_F(UniversalStatisticsTest, ATypeNotDefinedKeepsTheGridAndSendsNothing) {
    for (int type : {7, 8, 0}) {
        SCOPED_TRACE(type);
        auto* frame = Make(type);
        EXPECT_FALSE(frame->Data->Active());
        // over the columns of a defined type
        frame->ReportType = 5;
        frame->SetupColumns();
        const auto shown = Captions(*frame);
        frame->ReportType = type;
        frame->SetupColumns();
        connection.proxy->commandTexts.clear();
        frame->cxButton1->Click();
        EXPECT_EQ(Captions(*frame), shown);
        EXPECT_TRUE(connection.proxy->commandTexts.empty());
        delete frame;
    }
}

TEST_F(UniversalStatisticsTest, TheBatchDeclaresThePeriodAndTheExportIsTitledByTheReport) {
    auto* frame = Make(5);
    const std::string sql = frame->BuildSQL();
    EXPECT_EQ(sql.substr(0, sql.find("SELECT")),
              "DECLARE @DTBEG datetime \r\nDECLARE @DTEND datetime \r\nSET @DTBEG='20240301 00:00:00'\r\n"
              "SET @DTEND='20240331 23:59:59.996'\r\n");
    Install(PRINTKIT_FILE, "printkit");
    frame->cxButton2->Click();
    EXPECT_EQ(Log("printkit"), "PRINT_GRID_IN_EXCEL|Оказанные услуги на основании счетов (Врачи)|"
                               "Врач;Наименоваение услуги;Количество;Выручка, руб|2\n");
}

TEST_F(UniversalStatisticsTest, EveryTypesTitlesShowWholeUnderTheRealFonts) {
    textfit::RealFonts fonts;
    for (int type : {1, 2, 3, 4, 5, 6, 9}) {
        SCOPED_TRACE(type);
        auto form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1400, 700);
        auto* frame = new Tfr_universalsql(form.get());
        frame->SetParent(form.get());
        frame->ReportType = type;
        frame->SetupColumns();
        form->Show();
        EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*form).cut), "");
    }
}

} // namespace
