// The vaccinations page over the real server: the new row's defaults, the interval rule, the recent serial
// numbers of a vaccine, the checks before a row is written (also at a second "Сохранить"), the header
// state, and deleting.

#include "CardFixture.h"

#include "modules/clientcards/documents/Tfr_VactinNewSee.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

using clientcards::Tfr_VactinNewSee;

constexpr const char* kYear = "{2B11F5B3-FBDD-4823-9D1C-DD8FA0CFC902}";
constexpr const char* kFromBirth = "{5C000000-0000-4000-8000-000000000030}";

class VaccinationsTest : public clientcards::testing::CardTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    Tfr_VactinNewSee* frame = nullptr;
    data::TClientDataSet header;

    void SetUp() override {
        CardTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.SP_VACTIN (ID_VACTIN, VACTINNAME, isdell) values (1, N'Нобивак DHPPi', 0), "
             "(2, N'Рабикан', null), (3, N'Удалённая', 1)");
        Exec(std::string("insert into dbo.sprv_sprv (idsprv, nsprv, cnt, CalcFromDTR) values ('") + kFromBirth +
             "', N'30 дней от рождения', 30, 1)");
        // three earlier vaccinations with vaccine 1 in other documents of the card
        Exec("insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, HH_DOC_CODE, IDKART, IDKart_P, "
             "DatDoc, DTBEG) values (" + c + ", N'V-1', N'VAC', 'K1', 'K1', '20230101', '20230101'), (" + c +
             ", N'V-2', N'VAC', 'K1', 'K1', '20230601', '20230601'), (" + c +
             ", N'V-3', N'VAC', 'K1', 'K1', '20231201', '20231201'), (" + c +
             ", N'V-9', N'VAC', 'K1', 'K1', '20240301', '20240301')");
        Exec("insert into dbo.HH_VACTIN_NEW (IDVAC, DOCUM_CODE, ID_VACTIN, SN, DTSROK, DTEND, idsprv) values "
             "(newid(), N'V-1', 1, N'A100', '20240101', '20240101', null), "
             "(newid(), N'V-2', 1, N'B200', '20240601', '20240601', null), "
             "(newid(), N'V-3', 1, N'C300', null, '20241201', null)");
        header.FieldDefs().Add("DOCUM_CODE", data::TFieldType::ftString, 50);
        header.FieldDefs().Add("DTBEG", data::TFieldType::ftDateTime);
        header.FieldDefs().Add("isleft", data::TFieldType::ftBoolean);
        header.FieldDefs().Add("whomakeleft", data::TFieldType::ftString, 255);
        header.FieldDefs().Add("IDKart_P", data::TFieldType::ftString, 13);
        header.CreateDataSet();
        header.Append();
        header.FieldByName("DOCUM_CODE").SetAsString("V-9");
        header.FieldByName("IDKart_P").SetAsString("K1");
        header.FieldByName("DTBEG").SetAsDateTime(rtl::EncodeDate(2024, 3, 1));
        header.Post();
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 900, 700);
        frame = new Tfr_VactinNewSee(form.get());
        frame->SetParent(form.get());
        frame->SetRemoteServer(&connection);
        frame->dsDocInfo()->SetDataSet(&header);
        form->Show();
        frame->LoadVaccinations();
    }
    void TearDown() override {
        form.reset();
        CardTest::TearDown();
    }
    data::TClientDataSet& Row() { return frame->clVarVACNEW(); }
    std::string Date(const char* field) {
        data::TField& f = Row().FieldByName(field);
        return f.IsNull() ? "" : rtl::FormatDateTime("yyyy-mm-dd", f.AsDateTime());
    }
    void Choose(const char* field, const std::string& value) {
        if (Row().State() == data::TDataSetState::dsBrowse) Row().Edit();
        Row().FieldByName(field).SetAsString(value);
    }
    int Stored() { return Count("dbo.HH_VACTIN_NEW where DOCUM_CODE=N'V-9'"); }
    int Count(const std::string& table) {
        data::TClientDataSet ds;
        work->OpenQuery("select count(*) from " + table, "clVacTestCount", ds);
        return ds.Fields()[0].AsInteger();
    }
};

// A new row: SMS on with only "7 суток", the manual interval while the list is empty (the next date then
// typed by hand); the next new row takes the interval of the list's first row and computes the date.
TEST_F(VaccinationsTest, ANewRowHasItsDefaultsAndTheIntervalOfTheFirstRow) {
    vcl::TDialogScript script;
    frame->btnAdd->Click();
    ASSERT_TRUE(frame->pnlEdit->Visible());
    EXPECT_FALSE(frame->ToolBar->Enabled());
    EXPECT_FALSE(frame->DBGridEh1->Enabled());
    EXPECT_EQ(frame->lbMode->Caption(), "Вставка");
    EXPECT_EQ(Row().State(), data::TDataSetState::dsInsert);
    EXPECT_TRUE(Row().FieldByName("issms").AsBoolean());
    EXPECT_FALSE(Row().FieldByName("do1").AsBoolean());
    EXPECT_FALSE(Row().FieldByName("do3").AsBoolean());
    EXPECT_TRUE(Row().FieldByName("do7").AsBoolean());
    EXPECT_EQ(rtl::UpperCase(Row().FieldByName("idsprv").AsString()), Tfr_VactinNewSee::kManualInterval);
    EXPECT_TRUE(frame->edDTEND->Enabled());
    EXPECT_EQ(Row().FieldByName("DOCUM_CODE").AsString(), "V-9");
    EXPECT_EQ(Row().FieldByName("IDVAC").AsString().size(), 38u);
    // the vaccine list leaves out deleted entries
    EXPECT_EQ(frame->clspVCNT().RecordCount(), 2);
    Choose("ID_VACTIN", "2");
    Choose("SN", "R-1");
    Row().FieldByName("DTSROK").SetAsDateTime(rtl::EncodeDate(2025, 1, 1));
    Choose("idsprv", kYear);
    EXPECT_FALSE(frame->edDTEND->Enabled());
    frame->btnSave->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_FALSE(frame->pnlEdit->Visible());
    EXPECT_EQ(Stored(), 1);
    EXPECT_EQ(Count("dbo.HH_VACTIN_NEW where DOCUM_CODE=N'V-9' and IDKART='K1'"), 1); // the card's immunity finds it
    EXPECT_EQ(frame->clListVCNewSee().FieldByName("VACTINNAME").AsString(), "Рабикан");

    frame->btnAdd->Click();
    EXPECT_EQ(rtl::UpperCase(Row().FieldByName("idsprv").AsString()), kYear);
    EXPECT_EQ(Date("DTEND"), "2025-03-01");
    EXPECT_FALSE(frame->edDTEND->Enabled());
}

// The next date by interval: 365 days from the vaccination date 1 March 2024 is 1 March 2025; an interval
// counted from the animal's birth date (1 January 2020) takes that date; the manual one computes nothing.
TEST_F(VaccinationsTest, TheIntervalGivesTheNextDate) {
    struct Case {
        const char* interval;
        const char* next;
        bool editorEnabled;
    } cases[] = {{kYear, "2025-03-01", false}, {kFromBirth, "2020-01-31", false},
                 {Tfr_VactinNewSee::kManualInterval, "2030-05-05", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        frame->btnAdd->Click();
        Row().FieldByName("DTEND").SetAsDateTime(rtl::EncodeDate(2030, 5, 5));
        Choose("idsprv", c.interval);
        EXPECT_EQ(Date("DTEND"), c.next);
        EXPECT_EQ(frame->edDTEND->Enabled(), c.editorEnabled);
        frame->btnCancel->Click();
        EXPECT_FALSE(frame->pnlEdit->Visible());
    }
    EXPECT_EQ(Stored(), 0);
}

// The vaccine's serial numbers used before, newest first: picking one fills its expiry date (today when it
// had none); a typed number leaves the date alone; a vaccine without history offers none.
TEST_F(VaccinationsTest, RecentSerialNumbersFillTheExpiryDate) {
    frame->btnAdd->Click();
    Choose("ID_VACTIN", "1");
    ASSERT_EQ(frame->cbSN->Items().Count(), 3);
    EXPECT_EQ(frame->cbSN->Items()[0], "C300");
    EXPECT_EQ(frame->cbSN->Items()[2], "A100");
    frame->SerialChosen(1);
    EXPECT_EQ(Date("DTSROK"), "2024-06-01");
    frame->SerialChosen(0);
    EXPECT_EQ(Date("DTSROK"), rtl::FormatDateTime("yyyy-mm-dd", rtl::Date()));
    Choose("SN", "NEW-1");
    EXPECT_EQ(Date("DTSROK"), rtl::FormatDateTime("yyyy-mm-dd", rtl::Date()));
    Choose("ID_VACTIN", "2");
    EXPECT_EQ(frame->cbSN->Items().Count(), 0);
    EXPECT_TRUE(frame->SerialDates().empty());
}

// The checks: empty fields are coloured and refused, a next date before the vaccination date is refused
// with its own message; the refused row stays pending, and pressing "Сохранить" again without a change is
// refused again instead of writing it. Once corrected the row is written.
TEST_F(VaccinationsTest, ARefusedRowIsCheckedAgainAtEverySave) {
    frame->btnAdd->Click();
    {
        vcl::TDialogScript script;
        script.Answer("Имеются не заполненные поля !!!", vcl::mrOk);
        frame->btnSave->Click();
        EXPECT_EQ(script.Problems(), "");
    }
    EXPECT_EQ(frame->lcVactin->Color(), vcl::clRed);
    EXPECT_EQ(frame->cbSN->Color(), vcl::clRed);
    EXPECT_EQ(frame->edDTSROK->Color(), vcl::clRed);
    EXPECT_EQ(frame->edDTEND->Color(), vcl::clRed);
    EXPECT_TRUE(frame->pnlEdit->Visible());
    Choose("ID_VACTIN", "1");
    Choose("SN", "O'Neil-7");
    Row().FieldByName("DTSROK").SetAsDateTime(rtl::EncodeDate(2025, 1, 1));
    Row().FieldByName("DTEND").SetAsDateTime(rtl::EncodeDate(2024, 2, 1));
    {
        vcl::TDialogScript script;
        script.Answer("Дата ревакцинации меньше даты вакцинации!!!", vcl::mrOk);
        script.Answer("Дата ревакцинации меньше даты вакцинации!!!", vcl::mrOk);
        frame->btnSave->Click();
        EXPECT_EQ(frame->lcVactin->Color(), vcl::clWhite);
        frame->btnSave->Click(); // nothing touched: still refused
        EXPECT_EQ(script.Problems(), "");
    }
    EXPECT_EQ(Stored(), 0);
    EXPECT_TRUE(frame->pnlEdit->Visible());
    EXPECT_EQ(Row().State(), data::TDataSetState::dsBrowse); // posted and pending
    Row().Edit();
    Row().FieldByName("DTEND").SetAsDateTime(rtl::EncodeDate(2025, 3, 1));
    vcl::TDialogScript script;
    frame->btnSave->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Stored(), 1);
    EXPECT_EQ(frame->clListVCNewSee().FieldByName("SN").AsString(), "O'Neil-7");
    EXPECT_FALSE(frame->pnlEdit->Visible());
}

// The header: while it is being edited the toolbar is disabled and adding is refused; an empty vaccination
// date turns its editor red and opens nothing. Deleting asks first.
TEST_F(VaccinationsTest, TheHeaderStateAndDeleting) {
    Exec("insert into dbo.HH_VACTIN_NEW (IDVAC, DOCUM_CODE, ID_VACTIN, SN) values (newid(), N'V-9', 2, N'X')");
    frame->LoadVaccinations();
    header.Edit();
    EXPECT_FALSE(frame->ToolBar->Enabled());
    {
        vcl::TDialogScript script;
        script.Answer("Необходимо вначале сохранить документ, а потом делать привязку вакцин!", vcl::mrOk);
        frame->AddClick();
        EXPECT_EQ(script.Problems(), "");
    }
    EXPECT_FALSE(frame->pnlEdit->Visible());
    header.FieldByName("DTBEG").Clear();
    header.Post();
    EXPECT_TRUE(frame->ToolBar->Enabled());
    frame->btnAdd->Click();
    EXPECT_EQ(frame->edDTBEG->Color(), vcl::clRed);
    EXPECT_FALSE(frame->pnlEdit->Visible());

    vcl::TDialogScript script;
    script.Answer("Вы хотите удалить запись ?", vcl::mrNo);
    script.Answer("Вы хотите удалить запись ?", vcl::mrYes);
    frame->btnDelete->Click();
    EXPECT_EQ(Stored(), 1);
    frame->btnDelete->Click();
    EXPECT_EQ(Stored(), 0);
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
