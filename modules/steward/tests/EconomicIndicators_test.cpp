// The economic indicators over the real server: code 510 of the window opens the screen with its lists
// loaded in order and its defaults; the query texts of the three groupings with their lists and keys;
// the series drawn by years, months (every date of a month in the month's first day, whatever the
// session's date format) and days, by ticked clinics and doctors in list order with names that never
// repeat; a failing series told while the others follow; a line of one row drawing nothing; entries that
// are no whole numbers and recipes that are no source's columns refused before anything runs; the test
// query and the typed pane; the list saved in place; the indicators written to XML and binary files and
// read back replacing only the ticked codes; the captions under the real fonts.
#include "modules/steward/tools/TfrEconomicDelta.h"
#include "StewardFixture.h"

#include "common/tests/DataSetRows.h"

#include "chart/Chart.h"
#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "textfit/TextFit.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

using common::testing::Rows;
using steward::IndicatorRecipe;
using steward::TfrEconomicDelta;
using steward::Tfr_Export;

class EconomicIndicatorsTest : public steward::testing::StewardTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    TfrEconomicDelta* frame = nullptr;
    void SetUp() override {
        StewardTest::SetUp();
        Exec("insert into dbo.listfilials (idfilial, namefilial) values (901, N'Центральная'), (902, N'Северная'), "
             "(903, N'Южная')");
        // bills of documents of the clinics and doctors: January and February of 2024 and of 2023
        Exec("insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, HH_DOC_CODE, DatDoc, IDCLINIK_P, IDDoctor) values "
             "(N'E1', N'EXM', '20240115 10:00', 901, 42), (N'E2', N'EXM', '20240131 23:59:59', 902, 43), "
             "(N'E3', N'EXM', '20240201 00:00', 901, 43), (N'E4', N'EXM', '20230210 12:00', 903, 42), "
             "(N'E5', N'EXM', '20230105 09:00', 902, 42)");
        Exec("insert into dbo.AA_B_BILL (NOMBER_BILL, DATE_BILL, docum_code, SUMMA_BILL) "
             "select DOCUM_CODE, DatDoc, DOCUM_CODE, case DOCUM_CODE when N'E1' then 100 when N'E2' then 200 "
             "when N'E3' then 300 when N'E4' then 400 else 50 end from dbo.HH_HISTORY_DOCUMENTS "
             "where DOCUM_CODE like N'E_'");
        Exec("insert into dbo.AA_ADM_POKAS (IDPOK, NAMEPOK, SQLPOK, NAMEQUERY, NF_DATA, NF_CLINIK, NF_DOCTOR, NF_SUMM) "
             "values (1, N'Выручка', N'-- по счетам', N'vv_pokas_bills', N'DATE_BILL', N'IDCLINIK', N'IDDOCTOR', "
             "N'SUMMA_BILL'), "
             "(2, N'Число документов', null, N'vv_pokas_documents', N'DatDoc', N'IDCLINIK', N'IDDOCTOR', N'ONE'), "
             "(3, N'Выручка без скидки', null, N'[dbo].[AA_B_BILL]', N'date_bill', N'', N'', N'SUMMA_BILL * 0.9 - (1)')");
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1200, 800);
        frame = new TfrEconomicDelta(form.get());
        frame->RemoteServer = &connection;
        frame->LoadLists();
    }
    void TearDown() override {
        frame = nullptr;
        form.reset();
        StewardTest::TearDown();
    }
    void Indicator(int code) { ASSERT_TRUE(frame->clLPOK->Locate("IDPOK", rtl::Variant(code))); }
    static void Tick(vcl::TCheckListBox& list, const std::string& text) {
        const int i = list.Items().IndexOf(text);
        ASSERT_GE(i, 0) << text;
        list.SetChecked(i, true);
    }
    // A series' points as "x=y", sorted by x; dates written as yyyy-mm-dd.
    static std::vector<std::string> Points(const chart::TChartSeries& s, bool dates) {
        std::vector<std::pair<double, std::string>> points;
        for (const auto& p : s.Points()) {
            char y[32];
            std::snprintf(y, sizeof y, "%g", p.Y);
            const std::string x = dates ? rtl::FormatDateTime("yyyy-mm-dd", rtl::TDateTime(p.X)) : std::to_string(static_cast<int>(p.X));
            points.emplace_back(p.X, x + "=" + y);
        }
        std::sort(points.begin(), points.end());
        std::vector<std::string> out;
        for (auto& p : points) out.push_back(p.second);
        return out;
    }
    std::vector<std::string> Series() const {
        std::vector<std::string> out;
        for (int i = 0; i < frame->Chart->SeriesCount(); ++i)
            out.push_back(frame->SeriesName(frame->Chart->Series(i)) + " " + frame->Chart->Series(i)->Title());
        return out;
    }
    std::string Pane() const { return frame->memoSQL->Lines().Text(); }
};

TEST_F(EconomicIndicatorsTest, Code510OpensTheScreenWithItsListsAndDefaults) {
    steward::RegisterEconomicIndicators();
    LoadNM("admin");
    connection.proxy->commandTexts.clear();
    ClickCode(510);
    auto* place = dynamic_cast<vcl::TWinControl*>(Window()->FindComponent("RzPlaceFraim"));
    ASSERT_EQ(place->ControlCount(), 2);
    auto* shown = dynamic_cast<TfrEconomicDelta*>(place->Controls(1));
    ASSERT_TRUE(shown);
    const auto& texts = connection.proxy->commandTexts;
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(texts.end() - 3, texts.end()),
              (std::vector<std::string>{"SELECT * FROM listfilials", "SELECT IDDoctor, NameDoc FROM mkuser",
                                        "SELECT * FROM AA_ADM_POKAS"}));
    EXPECT_GE(shown->clbClinics->Items().IndexOf("Южная"), 0);
    EXPECT_GE(shown->clbDoctors->Items().IndexOf("Закрытый"), 0);
    EXPECT_EQ(shown->clLPOK->RecordCount(), 3);
    EXPECT_TRUE(shown->RzRadioButton1->Checked());
    EXPECT_TRUE(shown->RzRB_NOCliniks->Checked());
    EXPECT_TRUE(shown->RzRB_NoDoctors->Checked());
    EXPECT_FALSE(shown->rbPie->Checked() || shown->rbLine->Checked() || shown->rbBar->Checked());
    EXPECT_FALSE(shown->cbLegend->Checked());
    EXPECT_FALSE(shown->cbDateX->Checked());
    EXPECT_FALSE(shown->Chart->View3D());
    // the groups follow the radio buttons
    EXPECT_TRUE(shown->edYears->Enabled());
    EXPECT_FALSE(shown->edDayMonth->Enabled());
    EXPECT_FALSE(shown->clbClinics->Enabled());
    shown->RzRadioButton3->SetChecked(true);
    shown->RzRB_YesCliniks->SetChecked(true);
    EXPECT_FALSE(shown->edYears->Enabled());
    EXPECT_TRUE(shown->edDayYear->Enabled() && shown->edDayMonth->Enabled());
    EXPECT_TRUE(shown->clbClinics->Enabled());
    EXPECT_FALSE(shown->clbDoctors->Enabled());
}

TEST_F(EconomicIndicatorsTest, TheQueryIsWrittenLineByLineWithItsFilterAndKeys) {
    const IndicatorRecipe r{"[dbo].[vv_pokas_bills]", "[DATE_BILL]", "[IDCLINIK]", "[IDDOCTOR]", "[SUMMA_BILL]"};
    const std::string head = "SELECT  \r\n     G AS DTT\r\n     , SUM([SUMMA_BILL]) AS SUMM\r\n FROM [dbo].[vv_pokas_bills]\r\n";
    const std::string tail = "GROUP BY \r\n     G";
    const struct {
        const char* filter;
        const char* clinics;
        const char* doctors;
        std::string where;
    } cases[] = {
        {"", "", "", ""},
        {"D", "", "", "WHERE\r\n     D\r\n"},
        {"D", "901", "", "WHERE\r\n     D\r\n AND \r\n     [IDCLINIK] IN (901)\r\n"},
        {"D", "", "42", "WHERE\r\n     D\r\n AND \r\n     [IDDOCTOR] IN (42)\r\n"},
        {"D", "901", "42", "WHERE\r\n     D\r\n AND \r\n     [IDDOCTOR] IN (42)\r\n AND \r\n     [IDCLINIK] IN (901)\r\n"},
        {"", "901", "", " WHERE \r\n     [IDCLINIK] IN (901)\r\n"},
        {"", "", "42", " WHERE \r\n     [IDDOCTOR] IN (42)\r\n"},
        {"", "901", "42", " WHERE \r\n     [IDDOCTOR] IN (42)\r\n AND \r\n     [IDCLINIK] IN (901)\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + "/" + c.clinics + "/" + c.doctors);
        EXPECT_EQ(TfrEconomicDelta::BuildIndicatorQuery(r, "G", c.filter, c.clinics, c.doctors), head + c.where + tail);
    }
}

TEST_F(EconomicIndicatorsTest, TheDateTermsFollowTheGroupingAndItsLists) {
    const std::string F = "[DATE_BILL]";
    const std::string month = "DATEADD(MONTH, DATEDIFF(MONTH, 0, [DATE_BILL]), 0)";
    const std::string day = "DATEADD(DAY, DATEDIFF(DAY, 0, [DATE_BILL]), 0)";
    const struct {
        vcl::TRadioButton* TfrEconomicDelta::*grouping;
        const char *years, *monthYear, *dayYear, *dayMonth;
        std::string group, filter;
    } cases[] = {
        {&TfrEconomicDelta::RzRadioButton1, "", "", "", "", "YEAR([DATE_BILL])", ""},
        {&TfrEconomicDelta::RzRadioButton1, "2023, 2024", "", "", "", "YEAR([DATE_BILL])",
         "YEAR([DATE_BILL]) IN (2023,2024)"},
        {&TfrEconomicDelta::RzRadioButton2, "1999", "", "", "", month, ""},
        {&TfrEconomicDelta::RzRadioButton2, "", " 02024 ", "", "", month, "YEAR([DATE_BILL]) IN (2024)"},
        {&TfrEconomicDelta::RzRadioButton3, "", "", "2023", "1,2", day,
         "YEAR([DATE_BILL]) IN (2023) AND MONTH([DATE_BILL]) IN (1,2)"},
        {&TfrEconomicDelta::RzRadioButton3, "", "", "", "3", day, "MONTH([DATE_BILL]) IN (3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group + " " + c.years + c.monthYear + c.dayYear + c.dayMonth);
        (frame->*c.grouping)->SetChecked(true);
        frame->edYears->SetText(c.years);
        frame->edMonthYear->SetText(c.monthYear);
        frame->edDayYear->SetText(c.dayYear);
        frame->edDayMonth->SetText(c.dayMonth);
        std::string group, filter;
        ASSERT_TRUE(frame->BuildDateTerms(F, group, filter));
        EXPECT_EQ(group, c.group);
        EXPECT_EQ(filter, c.filter);
    }
}

TEST_F(EconomicIndicatorsTest, AnEntryThatIsNoWholeNumberIsRefusedAndNothingRuns) {
    Indicator(1);
    frame->rbBar->SetChecked(true);
    for (const char* typed : {"2023, abc", "2024;DELETE FROM AA_ADM_POKAS", "2023,,2024", "20.24"}) {
        SCOPED_TRACE(typed);
        frame->edYears->SetText(typed);
        connection.proxy->commandTexts.clear();
        vcl::TDialogScript script;
        script.Answer(std::string("Список лет \"") + typed + "\" указан неверно: укажите целые числа через запятую",
                      vcl::mrOk);
        frame->RzToolButton1->Click();
        EXPECT_EQ(script.Problems(), "");
        for (const auto& t : connection.proxy->commandTexts) EXPECT_EQ(t.find("SUM("), std::string::npos) << t;
        EXPECT_EQ(frame->Chart->SeriesCount(), 0);
    }
}

TEST_F(EconomicIndicatorsTest, TheSeriesAreDrawnByYearsMonthsAndDays) {
    Indicator(1);
    frame->rbBar->SetChecked(true);
    frame->RzToolButton1->Click();
    ASSERT_EQ(Series(), std::vector<std::string>{"graf1 Без имени"});
    EXPECT_EQ(frame->Chart->Title(), "Выручка");
    EXPECT_EQ(Points(*frame->Chart->Series(0), false), (std::vector<std::string>{"2023=450", "2024=600"}));

    // months: the last second of January in January, and February's first moment in February
    frame->RzRadioButton2->SetChecked(true);
    frame->edMonthYear->SetText("2024");
    frame->cbDateX->SetChecked(true);
    frame->cbLegend->SetChecked(true);
    frame->RzToolButton1->Click();
    ASSERT_EQ(Series(), std::vector<std::string>{"graf2 Без имени"});
    EXPECT_EQ(Points(*frame->Chart->Series(0), true), (std::vector<std::string>{"2024-01-01=300", "2024-02-01=300"}));
    EXPECT_TRUE(frame->Chart->BottomAxisDateTime());
    EXPECT_TRUE(frame->Chart->LegendVisible());
    frame->BtnChangeOptions->Click();
    EXPECT_FALSE(frame->Chart->LegendVisible());

    frame->RzRadioButton3->SetChecked(true);
    frame->edDayYear->SetText("2024");
    frame->edDayMonth->SetText("1");
    frame->RzToolButton1->Click();
    ASSERT_EQ(frame->Chart->SeriesCount(), 1);
    EXPECT_EQ(Points(*frame->Chart->Series(0), true), (std::vector<std::string>{"2024-01-15=100", "2024-01-31=200"}));
}

TEST_F(EconomicIndicatorsTest, EveryTickedClinicOrDoctorHasItsSeriesInListOrder) {
    Indicator(1);
    frame->rbBar->SetChecked(true);
    frame->RzRB_YesCliniks->SetChecked(true);
    for (const char* c : {"Южная", "Центральная", "Северная"}) Tick(*frame->clbClinics, c);
    frame->RzToolButton1->Click();
    std::vector<std::string> inOrder;
    for (int i = 0; i < frame->clbClinics->Items().Count(); ++i)
        if (frame->clbClinics->Checked(i)) inOrder.push_back(frame->clbClinics->Items().Strings(i));
    ASSERT_EQ(Series().size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Series()[i], "graf" + std::to_string(i + 1) + " " + inOrder[i]);
    const int central = frame->clbClinics->Items().IndexOf("Центральная");
    EXPECT_EQ(Points(*frame->Chart->Series(central < frame->clbClinics->Items().IndexOf("Северная") ? 0 : 1), false),
              (std::vector<std::string>{"2024=400"}));
    EXPECT_NE(Pane().find("[IDCLINIK] IN ("), std::string::npos);
    const std::string lastKey = inOrder[2] == "Южная" ? "903" : inOrder[2] == "Северная" ? "902" : "901";
    EXPECT_NE(Pane().find("[IDCLINIK] IN (" + lastKey + ")"), std::string::npos) << "the pane holds the last query";

    // by doctors: the clinics' series cleared, the names go on counting
    frame->RzRB_NOCliniks->SetChecked(true);
    frame->RzRB_YesDoctors->SetChecked(true);
    Tick(*frame->clbDoctors, "Закрытый");
    frame->RzToolButton1->Click();
    ASSERT_EQ(Series(), std::vector<std::string>{"graf4 Закрытый"});
    EXPECT_EQ(Points(*frame->Chart->Series(0), false), (std::vector<std::string>{"2024=500"}));

    // clinics and doctors ticked together build nothing
    frame->RzRB_YesCliniks->SetChecked(true);
    frame->RzToolButton1->Click();
    EXPECT_EQ(Series(), std::vector<std::string>{"graf4 Закрытый"});
}

TEST_F(EconomicIndicatorsTest, AFailingSeriesIsToldAndTheOthersFollow) {
    // the sum divides by zero for the second clinic only
    Exec("update dbo.AA_ADM_POKAS set NF_SUMM = N'SUMMA_BILL / (IDCLINIK - 902)' where IDPOK = 1");
    frame->clLPOK->Refresh();
    Indicator(1);
    frame->rbBar->SetChecked(true);
    frame->RzRB_YesCliniks->SetChecked(true);
    for (const char* c : {"Центральная", "Северная", "Южная"}) Tick(*frame->clbClinics, c);
    vcl::TDialogScript script;
    script.Answer("Не ОТкрылись!", vcl::mrOk);
    frame->RzToolButton1->Click();
    EXPECT_EQ(script.Problems(), "");
    ASSERT_EQ(frame->Chart->SeriesCount(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_NE(frame->Chart->Series(i)->Title(), "Северная");
    EXPECT_EQ(frame->SeriesCounter(), 3);
}

TEST_F(EconomicIndicatorsTest, ALineOfOneRowDrawsNothingWhereABarDrawsIt) {
    Indicator(1);
    frame->edYears->SetText("2024");
    frame->rbLine->SetChecked(true);
    frame->RzToolButton1->Click();
    EXPECT_EQ(frame->Chart->SeriesCount(), 0);
    frame->rbBar->SetChecked(true);
    frame->RzToolButton1->Click();
    ASSERT_EQ(frame->Chart->SeriesCount(), 1);
    EXPECT_EQ(frame->Chart->Series(0)->Count(), 1);
    // a line of two rows shows its point marks
    frame->edYears->SetText("");
    frame->rbLine->SetChecked(true);
    frame->RzToolButton1->Click();
    ASSERT_EQ(frame->Chart->SeriesCount(), 1);
    EXPECT_EQ(frame->Chart->Series(0)->Kind(), chart::TSeriesKind::Line);
    EXPECT_TRUE(frame->Chart->Series(0)->PointerVisible());
    EXPECT_EQ(frame->Chart->Series(0)->Count(), 2);
}

TEST_F(EconomicIndicatorsTest, ARecipeThatIsNoSourcesColumnsIsRefusedBeforeAnythingRuns) {
    const struct {
        const char* column;
        const char* value;
        std::string why;
    } cases[] = {
        {"NAMEQUERY", "vv_pokas_bills; DELETE FROM AA_ADM_POKAS",
         "источник \"vv_pokas_bills; DELETE FROM AA_ADM_POKAS\" не является таблицей или представлением базы данных"},
        {"NAMEQUERY", "no_such_view", "источник \"no_such_view\" не является таблицей или представлением базы данных"},
        {"NF_DATA", "DATE_BILL) AS DTT FROM AA_ADM_POKAS --",
         "поле даты \"DATE_BILL) AS DTT FROM AA_ADM_POKAS --\" не является столбцом источника \"vv_pokas_bills\""},
        {"NF_DATA", "NO_DATE", "поле даты \"NO_DATE\" не является столбцом источника \"vv_pokas_bills\""},
        {"NF_SUMM", "SUMMA_BILL) AS SUMM FROM AA_ADM_POKAS; --",
         "сумма по полю \"SUMMA_BILL) AS SUMM FROM AA_ADM_POKAS; --\" должна быть арифметическим выражением из "
         "столбцов источника и чисел"},
        {"NF_SUMM", "(SELECT MAX(IDPOK) FROM AA_ADM_POKAS)",
         "сумма по полю \"(SELECT MAX(IDPOK) FROM AA_ADM_POKAS)\" должна быть арифметическим выражением из "
         "столбцов источника и чисел"},
    };
    frame->rbBar->SetChecked(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Exec("update dbo.AA_ADM_POKAS set NAMEQUERY = N'vv_pokas_bills', NF_DATA = N'DATE_BILL', "
             "NF_SUMM = N'SUMMA_BILL' where IDPOK = 1");
        Exec(std::string("update dbo.AA_ADM_POKAS set ") + c.column + " = N'" + rtl::StringReplace(c.value, "'", "''", rtl::rfReplaceAll) +
             "' where IDPOK = 1");
        frame->clLPOK->Refresh();
        Indicator(1);
        for (auto* button : {frame->RzToolButton1, frame->RzToolButton3}) {
            connection.proxy->commandTexts.clear();
            vcl::TDialogScript script;
            script.Answer("Показатель \"Выручка\" не построен: " + c.why, vcl::mrOk);
            button->Click();
            EXPECT_EQ(script.Problems(), "");
            for (const auto& t : connection.proxy->commandTexts) EXPECT_EQ(t.find("SUM("), std::string::npos) << t;
        }
        EXPECT_EQ(frame->Chart->SeriesCount(), 0);
        EXPECT_EQ(Pane(), "");
    }
    // a breakdown the recipe has no column for
    Indicator(3);
    frame->RzRB_YesCliniks->SetChecked(true);
    Tick(*frame->clbClinics, "Южная");
    vcl::TDialogScript script;
    script.Answer("Показатель \"Выручка без скидки\" не построен: поле клиники не указано", vcl::mrOk);
    frame->RzToolButton1->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(frame->Chart->SeriesCount(), 0);
}

TEST_F(EconomicIndicatorsTest, TheTestQueryIsWrittenAndTheTypedPaneRuns) {
    Indicator(3); // a schema-qualified source, a column in other letters and an expression
    frame->RzRB_YesDoctors->SetChecked(true);
    Tick(*frame->clbDoctors, "Закрытый"); // the test query takes no keys
    frame->edYears->SetText("2024");
    connection.proxy->commandTexts.clear();
    frame->RzToolButton3->Click();
    EXPECT_EQ(frame->reDescription->Lines().Text(), "РЕЗУЛЬТАТ ФОРМИРОВАНИЯ ДАННЫХ\r\nТема запроса:Выручка без скидки\r\n");
    EXPECT_EQ(Pane(), "SELECT  \r\n     YEAR([DATE_BILL]) AS DTT\r\n     , SUM([SUMMA_BILL]*0.9-(1)) AS SUMM\r\n"
                      " FROM [dbo].[AA_B_BILL]\r\nWHERE\r\n     YEAR([DATE_BILL]) IN (2024)\r\nGROUP BY \r\n"
                      "     YEAR([DATE_BILL])\r\n");
    for (const auto& t : connection.proxy->commandTexts) EXPECT_EQ(t.find("SUM("), std::string::npos) << t;

    frame->memoSQL->Lines().SetText(Pane() + "ORDER BY 1"); // 540 less 1 for each of the three bills
    frame->RzToolButton2->Click();
    EXPECT_EQ(frame->pcResult->ActivePageIndex(), 1);
    EXPECT_EQ(Rows(*frame->clExe, {"DTT", "SUMM"}), (std::vector<std::string>{"2024|537"}));
}

TEST_F(EconomicIndicatorsTest, TheListIsSavedInPlaceAndARefusedRowUndone) {
    frame->clLPOK->Append();
    frame->clLPOK->FieldByName("IDPOK").SetAsInteger(4);
    frame->clLPOK->FieldByName("NAMEPOK").SetAsString("Новый");
    frame->clLPOK->Post();
    data::TClientDataSet check;
    auto count = [&](const std::string& where) {
        return std::stoi(Rows(*[&]() -> data::TClientDataSet* {
            check.Close();
            check.SetRemoteServer(&connection);
            check.SetProviderName("dsclExe");
            check.SetCommandText("select count(*) as n from AA_ADM_POKAS where " + where);
            check.Open();
            return &check;
        }(), {"n"})[0]);
    };
    EXPECT_EQ(count("IDPOK = 4 and NAMEPOK = N'Новый'"), 1);

    frame->clLPOK->Append(); // a code that exists
    frame->clLPOK->FieldByName("IDPOK").SetAsInteger(1);
    frame->clLPOK->FieldByName("NAMEPOK").SetAsString("Двойник");
    frame->clLPOK->Post();
    EXPECT_EQ(count("NAMEPOK = N'Двойник'"), 0);
    EXPECT_FALSE(frame->clLPOK->Locate("NAMEPOK", rtl::Variant("Двойник")));
    EXPECT_EQ(frame->clLPOK->RecordCount(), 4);
}

// ---- the export and import

class IndicatorFilesTest : public EconomicIndicatorsTest {
protected:
    static std::vector<vcl::TColor> Pixels(vcl::TBitmap& b) {
        std::vector<vcl::TColor> out;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) out.push_back(b.Pixel(x, y));
        return out;
    }
    static std::vector<vcl::TColor> IconPixels(Tfr_Export& dialog) { return Pixels(dialog.Icon().Bitmap()); }
    static std::vector<vcl::TColor> ListPixels(Tfr_Export& dialog, int index) {
        vcl::TBitmap b;
        dialog.ImageList1->GetBitmap(index, b);
        return Pixels(b);
    }
    std::string Export(const std::string& name, const std::vector<std::string>& ticked) {
        const std::string file = (root / name).string();
        vcl::TDialogScript script;
        script.OnModal("Tfr_Export", [&](vcl::TCustomForm& f) {
            auto& dialog = dynamic_cast<Tfr_Export&>(f);
            EXPECT_EQ(dialog.Caption(), "Экспорт данных");
            EXPECT_EQ(dialog.btnRun->Caption(), "Выгрузить");
            EXPECT_EQ(IconPixels(dialog), ListPixels(dialog, 0)) << "the list's first picture";
            for (const auto& t : ticked) Tick(*dialog.clbIndicators, t);
            script.AnswerFiles({file});
            dialog.btnRun->Click();
            EXPECT_EQ(dialog.ModalResult(), vcl::mrOk);
        });
        frame->BtnSave->Click();
        EXPECT_EQ(script.Problems(), "");
        return file;
    }
    std::vector<std::string> Stored() {
        data::TClientDataSet ds;
        ds.SetRemoteServer(&connection);
        ds.SetProviderName("dsclExe");
        ds.SetCommandText("select * from AA_ADM_POKAS order by IDPOK");
        ds.Open();
        return Rows(ds, {"IDPOK", "NAMEPOK", "SQLPOK", "NAMEQUERY", "NF_DATA", "NF_CLINIK", "NF_DOCTOR", "NF_SUMM"});
    }
    static std::string Head(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::string s(5, '\0');
        in.read(s.data(), 5);
        return s;
    }
};

TEST_F(IndicatorFilesTest, TheTickedIndicatorsAreWrittenAsXmlOrBinaryByTheFilesName) {
    const auto before = Stored();
    const std::string xml = Export("indicators.XML", {"Выручка", "Выручка без скидки"});
    const std::string bin = Export("indicators.dat", {"Число документов"});
    EXPECT_EQ(Head(xml), "<?xml");
    EXPECT_NE(Head(bin).substr(0, 1), "<");
    data::TClientDataSet read;
    read.LoadFromFile(xml);
    EXPECT_EQ(Rows(read, {"IDPOK", "NAMEPOK", "SQLPOK", "NAMEQUERY", "NF_DATA", "NF_CLINIK", "NF_DOCTOR", "NF_SUMM"}),
              (std::vector<std::string>{before[0], before[2]}));
    read.LoadFromFile(bin);
    EXPECT_EQ(Rows(read, {"IDPOK", "NAMEPOK"}), (std::vector<std::string>{"2|Число документов"}));
}

TEST_F(IndicatorFilesTest, NothingTickedKeepsTheDialogOpen) {
    const std::string file = (root / "none.xml").string();
    vcl::TDialogScript script;
    script.OnModal("Tfr_Export", [&](vcl::TCustomForm& f) {
        auto& dialog = dynamic_cast<Tfr_Export&>(f);
        script.AnswerFiles({file});
        dialog.btnRun->Click();
        EXPECT_EQ(dialog.ModalResult(), 0);
        dialog.SetModalResult(vcl::mrCancel);
    });
    frame->BtnSave->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(IndicatorFilesTest, AnImportReplacesTheTickedCodesOnly) {
    const auto before = Stored();
    const std::string file = Export("all.bin", {"Выручка", "Число документов", "Выручка без скидки"});
    // another database's state: 1 renamed, 2 gone, 3 changed
    Exec("update dbo.AA_ADM_POKAS set NAMEPOK = N'Старое имя', NF_SUMM = N'0' where IDPOK = 1");
    Exec("delete from dbo.AA_ADM_POKAS where IDPOK = 2");
    Exec("update dbo.AA_ADM_POKAS set NAMEPOK = N'Своё' where IDPOK = 3");
    vcl::TDialogScript script;
    script.AnswerFiles({file});
    script.OnModal("Tfr_Export", [&](vcl::TCustomForm& f) {
        auto& dialog = dynamic_cast<Tfr_Export&>(f);
        EXPECT_EQ(dialog.Caption(), "Импорт данных");
        EXPECT_EQ(dialog.btnRun->Caption(), "Загрузить");
        EXPECT_EQ(IconPixels(dialog), ListPixels(dialog, 1)) << "the list's second picture";
        EXPECT_NE(ListPixels(dialog, 0), ListPixels(dialog, 1));
        ASSERT_EQ(dialog.clbIndicators->Items().Count(), 3);
        Tick(*dialog.clbIndicators, "Выручка");
        dialog.btnRun->Click();
        EXPECT_EQ(dialog.ModalResult(), vcl::mrOk);
    });
    frame->BtnOpen->Click();
    EXPECT_EQ(script.Problems(), "");
    const auto after = Stored();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[0]) << "the ticked code replaced whole";
    EXPECT_EQ(after[1].substr(0, after[1].find('|', 2)), "3|Своё") << "an unticked code left as it was";
    EXPECT_EQ(frame->clLPOK->RecordCount(), 2) << "the list reopened";
    data::TClientDataSet ds;
    ds.SetRemoteServer(&connection);
    ds.SetProviderName("dsclExe");
    ds.SetCommandText("select count(*) as n from sys.objects where name = '_TEMP_AA_ADM_POKAS'");
    ds.Open();
    EXPECT_EQ(ds.FieldByName("n").AsInteger(), 0) << "the work table dropped";
}

TEST_F(IndicatorFilesTest, ACancelledFileImportsNothingAndTheNextImportStartsAfresh) {
    const auto before = Stored();
    vcl::TDialogScript script;
    script.AnswerFiles({});
    script.OnModal("Tfr_Export", [&](vcl::TCustomForm& f) {
        auto& dialog = dynamic_cast<Tfr_Export&>(f);
        EXPECT_EQ(dialog.clbIndicators->Items().Count(), 0);
        EXPECT_ANY_THROW(dialog.btnRun->Click()); // no file data open
        dialog.SetModalResult(vcl::mrCancel);
    });
    frame->BtnOpen->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Stored(), before);

    // the work table the failed import left is dropped by the next one
    const std::string file = Export("one.xml", {"Число документов"});
    Exec("delete from dbo.AA_ADM_POKAS where IDPOK = 2");
    vcl::TDialogScript again;
    again.AnswerFiles({file});
    again.OnModal("Tfr_Export", [&](vcl::TCustomForm& f) {
        auto& dialog = dynamic_cast<Tfr_Export&>(f);
        Tick(*dialog.clbIndicators, "Число документов");
        dialog.btnRun->Click();
    });
    frame->BtnOpen->Click();
    EXPECT_EQ(again.Problems(), "");
    EXPECT_EQ(Stored(), before);
}

TEST_F(EconomicIndicatorsTest, TheCaptionsShowWholeUnderTheRealFonts) {
    textfit::RealFonts fonts;
    form->Show();
    auto* pages = vcl::FindAs<vcl::TPageControl>(*frame, "pcParams");
    for (int i = 0; i < pages->PageCount(); ++i) {
        SCOPED_TRACE(i);
        pages->SetActivePageIndex(i);
        EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*form).cut), "");
    }
    Tfr_Export dialog(nullptr);
    dialog.SetMode(2);
    dialog.Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(dialog).cut), "");
}

} // namespace
