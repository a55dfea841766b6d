// The laboratory journal and its service template over the reference database, opened from the
// catalogue's run code: the period to 23:59:59.996 with its milliseconds, states of work and their
// colours, a refused change and delete offered, the period panel, the HTML print into the catalogue's
// view, the card of a row, the template's services found, added and deleted.

#include "modules/frontdesk/lab/Tfr_JurnalLaborator.h"
#include "modules/frontdesk/lists/ListMakers.h"
#include "modules/frontdesk/tests/FrontdeskFixture.h"

#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/Tfr_listKartsCATALOG.h"

#include "data/TClientDataSet.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

namespace frontdesk::testing {
namespace {

// Drives the laboratory journal the way a user does, through the catalogue that opens it by run
// code and then through its buttons, and checks the rows, colours and dialogs that result. SetUp
// stores services dated relative to the current day, because the journal opens on today. The
// catalogue's form owns both the catalogue and the journal, which the tests reach by plain
// pointers valid until TearDown. The order of clicks matters inside a test: states of work, the
// picked period and the template carry over from one step to the next.
class LabJournalTest : public FrontdeskTest {
protected:
    void SetUp() override {
        FrontdeskTest::SetUp();
        RegisterListMakers();
        clinic = work->GetClinicID();
        const std::string c = "'" + clinic + "'";
        // The dates come from the clock, unlike fixed test days, since the period of a freshly
        // opened journal is today.
        const std::string today = rtl::FormatDateTime("yyyymmdd", rtl::Date());
        Exec("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, idglobal_clinic, NameServices, CodeServicesFull, "
             "PriceServices) values (701, " + c + ", N'Анализ крови', N'L-01', 500), (702, " + c +
             ", N'Анализ мочи', N'L-02', 300), (703, " + c + ", N'Осмотр', N'T-01', 800)");
        // The template holds 701 and 702 but not 703, so the examination done in D-1 must never
        // reach the journal.
        Exec(std::string("insert into dbo.cfg_lab_shablone (id_labrec, id_temalab, idglobal_clinic, ID_SVC_SERVICES) "
                         "values (newid(), '") + kLabTemplate + "', " + c + ", 701), (newid(), '" + kLabTemplate +
             "', " + c + ", 702)");
        Exec("insert into dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME) values (" + c +
             ", 'K-1', 'CL-1', N'Барсик')");
        // D-1 sits on today's last datetime value, 23:59:59.997, and D-0 on yesterday's noon;
        // together they test both ends of the period.
        Exec("insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, HH_DOC_CODE, IDKART, DatDoc) "
             "values (" + c + ", 'D-1', 'QV', 'K-1', '" + today + " 23:59:59.997'), (" + c + ", 'D-0', 'QV', 'K-1', '" +
             rtl::FormatDateTime("yyyymmdd", rtl::TDateTime(rtl::Date().Value() - 1)) + " 12:00')");
        // With the template applied this gives one row for today (701), one for yesterday (702)
        // and two for both days, the counts the tests rely on.
        Exec("insert into dbo.repl_AA_AA_CLIENT_SERVICE (gl_IND_SERVICES, idglobal_clinic, docum_code, "
             "ID_SVC_SERVICES, SERVICE_COUNT, PRICE) values ('E1000000-0000-4000-8000-000000000001', " + c +
             ", 'D-1', 701, 1, 500), ('E1000000-0000-4000-8000-000000000002', " + c +
             ", 'D-1', 703, 1, 800), ('E1000000-0000-4000-8000-000000000003', " + c + ", 'D-0', 702, 1, 300)");
        catalogueForm = std::make_unique<vcl::TForm>(nullptr);
        catalogue = new common::Tfr_listKartsCATALOG(catalogueForm.get());
        // Server and login are set before OpenRunCode, because the journal made there loads its
        // rows at once and the card call repeats the login.
        catalogue->SetRemoteServer(&connection);
        catalogue->Login = "reg";
        catalogue->Password = "pw";
        catalogue->OpenRunCode(700015, 700015);
        // The journal is the first control on the page just opened. The cast gives null for
        // another class, and the assertion then keeps the test body from running.
        journal = dynamic_cast<Tfr_JurnalLaborator*>(catalogue->RzPageControl1->ActivePage()->Controls(0));
        ASSERT_TRUE(journal);
    }
    void TearDown() override {
        // The catalogue holds the address of the connection, so its form is freed before the base
        // class is torn down.
        catalogueForm.reset();
        FrontdeskTest::TearDown();
    }
    std::string clinic;
    std::unique_ptr<vcl::TForm> catalogueForm;
    common::Tfr_listKartsCATALOG* catalogue = nullptr;
    Tfr_JurnalLaborator* journal = nullptr;
};

TEST_F(LabJournalTest, TodaysServicesOfTheTemplateToTheDaysLastStoredMoment) {
    EXPECT_EQ(catalogue->RzPageControl1->ActivePage()->Caption(), "Лаборатория N");
    const std::string today = rtl::FormatDateTime("yyyymmdd", rtl::Date());
    EXPECT_NE(journal->JournalBatch().find("set @id_temalab='FC70FEED-C261-49E4-8A72-3760ACD80F0A';\r\nset @dtBeg='" +
                                           today + " 00:00:00.000';\r\nset @dtEnd='" + today + " 23:59:59.996';"),
              std::string::npos);
    auto& ds = journal->Journal();
    // D-1 has two service lines, but 703 is not in the template; the one left is 701, found
    // although its document lies 3 milliseconds before midnight.
    ASSERT_EQ(ds.RecordCount(), 1) << "only the template's service, also of the day's last stored moment";
    EXPECT_EQ(ds.FieldByName("NameServices").AsString(), "Анализ крови");
    EXPECT_EQ(journal->RowColor(), static_cast<unsigned>(vcl::clNone));

    // into work, done (struck out), then undone step by step; the same row stays current
    journal->N1->Click();
    EXPECT_EQ(journal->RowColor(), Tfr_JurnalLaborator::kInWork);
    EXPECT_EQ(ds.FieldByName("name_teksost").AsString(), "В работе");
    journal->N3->Click();
    EXPECT_EQ(journal->RowColor(), Tfr_JurnalLaborator::kDone);
    EXPECT_TRUE(journal->RowStruckOut());
    EXPECT_EQ(ds.RecNo(), 1);

    // a done record may not be deleted: the database's refusal is offered
    vcl::TDialogScript script;
    // Answers are given in the order of the questions: first the confirmation, then the offer to
    // show the error, which is declined.
    script.Answer("Удалить запись?", vcl::mrYes);
    script.Answer("Ошибка выполнения запроса. Показать текст ошибки?", vcl::mrNo);
    journal->N7->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(ds.RecordCount(), 1);
    // Two steps back, from done to in work and from there to no state; only then does the database
    // accept the delete.
    journal->N4->Click();
    journal->N2->Click();
    EXPECT_EQ(journal->RowColor(), static_cast<unsigned>(vcl::clNone));
    // The same question now has no error after it, and the row is really gone.
    vcl::TDialogScript remove;
    remove.Answer("Удалить запись?", vcl::mrYes);
    journal->N7->Click();
    EXPECT_EQ(remove.Problems(), "");
    EXPECT_EQ(ds.RecordCount(), 0);
}

TEST_F(LabJournalTest, ThePeriodPanelThePrintAndTheCard) {
    // A TDateTime counts days, so subtracting 1 gives the same time a day earlier.
    const rtl::TDateTime yesterday(rtl::Date().Value() - 1);
    journal->RzToolButton4->Click();
    EXPECT_TRUE(journal->rzPeriodPanel->Visible());
    EXPECT_FALSE(journal->DBGridEh1->Enabled());
    // The picked date stays in the control after the cancel. That is why the count is still 1 at
    // first and becomes 2 with the refresh, once yesterday's 702 joins today's 701.
    journal->deBegin->SetDate(yesterday);
    journal->btnPeriodCancel->Click();
    EXPECT_FALSE(journal->rzPeriodPanel->Visible());
    EXPECT_EQ(journal->Journal().RecordCount(), 1) << "Отмена does not reload";
    journal->RzToolButton1->Click();
    EXPECT_EQ(journal->Journal().RecordCount(), 2) << "Обновить uses the picked begin";
    journal->RzToolButton4->Click();
    // With both ends on yesterday only D-0 is left, and the print and the card below work on that
    // row.
    journal->deEnd->SetDate(yesterday);
    journal->btnPeriodOk->Click();
    EXPECT_EQ(journal->Journal().RecordCount(), 1);
    EXPECT_NE(journal->JournalBatch().find(rtl::FormatDateTime("yyyymmdd", yesterday) + " 23:59:59.996'"),
              std::string::npos);

    journal->RzToolButton5->Click();
    // The name is that of 702, so the print follows the narrowed period and not the first load.
    EXPECT_NE(catalogue->PrintWebForm().HtmlLines().Text().find("<td>Анализ мочи</td>"), std::string::npos);

    CardCalls();
    journal->DBGridEh1->DblClick();
    // The document field is empty although the row belongs to D-0: the journal opens the card
    // alone.
    EXPECT_NE(CardCalls().find("|reg|pw|K-1|R002|" + clinic + "||"), std::string::npos);
}

TEST_F(LabJournalTest, TheTemplatesServicesFoundAddedAndDeleted) {
    std::vector<std::string> seen;
    // Takes the place of showing the dialog, so the whole check runs inside the click further
    // down. An ASSERT that fails in here leaves only the lambda, not the test.
    journal->ShowDialog = [&](vcl::TForm& form) {
        seen.push_back(form.Caption());
        auto* settings = dynamic_cast<Tfr_SettLabJurnal*>(form.Components(0));
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->Template().RecordCount(), 2);
        settings->RzToolButton1->Click();
        EXPECT_TRUE(settings->rzPickPanel->Visible());
        // The apostrophe must be part of the searched text. Unescaped, it would end the SQL string
        // early and break the query instead of finding nothing.
        settings->edSearch->SetText("О'смотр");
        settings->Search();
        EXPECT_EQ(settings->Found().RecordCount(), 0) << "a quote is searched as typed";
        settings->edSearch->SetText("Осмотр");
        settings->Search();
        ASSERT_EQ(settings->Found().RecordCount(), 1);
        // One script serves the three questions; each answer is added just before the step that
        // asks for it.
        vcl::TDialogScript script;
        script.Answer("Добавить все найденные?", vcl::mrYes);
        settings->AddAllFound();
        // The two services of SetUp and the found 703 make three; the next delete takes one away,
        // and the last step removes the rest.
        EXPECT_EQ(settings->Template().RecordCount(), 3);
        script.Answer("Удалить запись из шаблона?", vcl::mrYes);
        settings->RzToolButton2->Click();
        EXPECT_EQ(settings->Template().RecordCount(), 2);
        script.Answer("Удалить все услуги?", vcl::mrYes);
        settings->DeleteAll();
        EXPECT_EQ(settings->Template().RecordCount(), 0);
        EXPECT_EQ(script.Problems(), "");
    };
    journal->RzToolButton2->Click();
    // Also proves that the lambda ran once; had the button opened nothing, the checks inside would
    // have been passed over in silence.
    EXPECT_EQ(seen, std::vector<std::string>{"Настройка"});
}

// Needs no database: the frames are built bare on a window, without server or rows.
TEST(LabJournalLook, TheJournalAndTheTemplateShowTheirCaptionsWholeUnderTheRealFonts) {
    textfit::RealFonts fonts;
    for (int which = 0; which < 2; ++which) {
        vcl::TForm w(nullptr);
        w.SetBounds(0, 0, 1280, 700);
        if (which == 0) {
            auto* j = new Tfr_JurnalLaborator(&w);
            // The panel is shown by hand, as its captions would otherwise not be on the window to
            // be measured. The same goes for the search panel of the template.
            j->rzPeriodPanel->SetVisible(true);
        } else {
            auto* t = new Tfr_SettLabJurnal(&w);
            t->rzPickPanel->SetVisible(true);
        }
        w.Show();
        EXPECT_EQ(textfit::Describe(textfit::CutCaptions(w).cut), "") << which;
    }
}

} // namespace
} // namespace frontdesk::testing
