// The bills of a client over the real server in-process and the clinic web service stand-in on loopback:
// both pages with their marks and footers, the row colours, the print of a bill and of its act, and the
// bills of one animal card with their summary acts for a period that ends at 23:59:56 of its last day.
#include "modules/clientcards/money/GridMarks.h"
#include "modules/clientcards/money/Tfr_Bills.h"

#include "MoneyTestSupport.h"
#include "common/foundation/PrintWebForm.h"
#include "common/tests/ExecutorFixture.h"
#include "outside/clinicweb/ClinicWebService.h"

#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"
#include "web/Chromium.h"

#include "textfit/TextFit.h"

#include <gtest/gtest.h>

namespace {

using clientcards::Tfr_Bills;
using clientcards::testing::AnswerDialogs;

// A fixed identifier for the first bill, so the print request can be compared in full; the other
// bills get random ones.
constexpr const char* kGlBill = "B1000000-0000-4000-8000-000000000001";

// Fixture with five bills of one client on two animal cards, and a bills frame wired to a print
// view. The sums 200, 150, 90, 300 and 40 are all different, so a sum can stand for its bill in
// the checks and in the SQL.
class BillsOfClientTest : public common::testing::ExecutorTest {
protected:
    outside::TClinicWebService service;
    std::unique_ptr<vcl::TForm> form, printForm;
    // Both frames are created with a form as their owner and go with it, so these pointers must
    // not be deleted or used after the forms are reset.
    common::Tfr_printWebForm* view = nullptr;
    Tfr_Bills* frame = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        Exec("insert into dbo.sys_service_connections (service_code, UrlApi, ApiKey) values ('kiosk_weblink', N'" +
             service.Url("") + "', N'link-key')");
        Exec("insert into dbo.mkuser (mklog, IDDoctor, NameDoc, ShotNameDoc) values ('cb', 31, N'Врачев В.В.', N'Врачев')");
        Exec("insert into dbo.Pacients (IDKART, ID_Client, SHORTNAME) values ('K-1', 'CB1', N'Барсик'), "
             "('K-2', 'CB1', N'Шарик')");
        // A bill names only its document; the document names the card. D-1 and D-2 lead to K-1,
        // D-3 and D-4 to K-2.
        Exec("insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, IDKART) values ('D-1', 'K-1'), ('D-2', 'K-1'), "
             "('D-3', 'K-2'), ('D-4', 'K-2')");
        // K-1: 200 on the 5th, 150 at 23:59:55 of the 6th, 90 at 23:59:58 of the 6th; K-2: 300 with an active
        // fast-payment link and paid through the register, and a deleted bill of 40 in a daily report
        AddBill("D-1", "20240305 10:00:00", 200, kGlBill, "NULL", "NULL", 0);
        AddBill("D-2", "20240306 23:59:55", 150, nullptr, "NULL", "NULL", 0);
        AddBill("D-2", "20240306 23:59:58", 90, nullptr, "NULL", "NULL", 0);
        AddBill("D-3", "20240307 12:00:00", 300, nullptr, "1", "'D3000000-0000-4000-8000-000000000001'", 0);
        AddBill("D-4", "20240307 13:00:00", 40, nullptr, "NULL", "NULL", 1);
        // Finds the deleted bill by its sum, which no other bill shares.
        Exec("update dbo.AA_B_BILL set idSvodReport='E3000000-0000-4000-8000-000000000001' where SUMMA=40");
        // Records a payment for the 300 bill, with its full sum and a receipt identifier; this is
        // what sets its hCheck mark.
        Exec("insert into dbo.AA_B_PAYS (ID_CLIENTA, VL, TYPEPAY, ID_BILL, idcheck) select 'CB1', 300, 1, ID_BILL, NEWID() "
             "from dbo.AA_B_BILL where SUMMA=300");
        printForm = std::make_unique<vcl::TForm>(nullptr);
        view = new common::Tfr_printWebForm(printForm.get());
        view->SetRemoteServer(&connection);
        view->SetBaseUrl(service.Url(""));
        form = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_Bills(form.get());
        frame->SetRemoteServer(&connection);
        frame->SqlWork().SetRemoteServer(&connection);
        frame->IdClient = "CB1";
        frame->PrintView = view;
        frame->PrintForm = printForm.get();
    }
    // The forms go first because their frames hold a pointer to the connection, which belongs to
    // the base fixture.
    void TearDown() override {
        form.reset();
        printForm.reset();
        ExecutorTest::TearDown();
    }
    // The sbp and link arguments are SQL text as it stands, so a caller passes NULL or a value
    // with its own quotes. A null gl makes the server generate the identifier.
    void AddBill(const char* doc, const char* date, int sum, const char* gl, const char* sbp, const char* link,
                 int deleted) {
        Exec(std::string("insert into dbo.AA_B_BILL (ID_CLIENTA, DOCUM_CODE, NOMBER_BILL, DATE_BILL, SUMMA, gl_id_bill, "
                         "idglobal_clinic, isDell, id_sost_SBP, idLink, IDDOCTOR) values ('CB1', '") +
             doc + "', N'С-" + std::to_string(sum) + "', '" + date + "', " + std::to_string(sum) + ", " +
             (gl ? "'" + std::string(gl) + "'" : std::string("NEWID()")) + ", '" + kClinic + "', " +
             std::to_string(deleted) + ", " + sbp + ", " + link + ", 31)");
    }
    // The footers are recalculated first, so the text reflects the rows loaded now.
    static std::string Footer(vcl::TDBGridEh& grid, const char* field) {
        grid.RecalcFooters();
        return grid.FindColumn(field)->FooterText();
    }
    std::string Html() const { return view->HtmlLines().Text(); }
};

// Checks the flat list and the list grouped by card after a single load. The record numbers used
// here and in the later tests follow the order in which SetUp added the bills: 4 is the 300 bill
// and 5 the deleted one.
TEST_F(BillsOfClientTest, BothPagesListTheBillsWithTheirMarksAndSums) {
    frame->LoadBillsOfClient();
    auto& all = *frame->clBillsAll;
    ASSERT_TRUE(all.Active());
    ASSERT_EQ(all.RecordCount(), 5);
    all.First();
    EXPECT_EQ(all.FieldByName("ID_BILL").IsNull(), false);
    EXPECT_EQ(all.FieldByName("USER_NAME").AsString(), "Врачев В.В.");
    EXPECT_EQ(all.FieldByName("IDKART").AsString(), "K-1");
    EXPECT_EQ(all.FieldByName("PetInfo").AsString(), "Барсик");
    EXPECT_FALSE(all.FieldByName("hCheck").AsBoolean());
    all.SetRecNo(4);
    EXPECT_EQ(all.FieldByName("SUMMA_BILL").AsInteger(), 300);
    EXPECT_TRUE(all.FieldByName("hCheck").AsBoolean()) << "paid through the register";
    EXPECT_FALSE(all.FieldByName("idlink").IsNull());
    all.SetRecNo(5);
    EXPECT_TRUE(all.FieldByName("IsDell").AsBoolean());
    EXPECT_FALSE(all.FieldByName("idSvodReport").IsNull());
    // 200 + 150 + 90 + 300 + 40 = 780.
    EXPECT_EQ(Footer(*frame->gridAll, "SUMMA_BILL"), "780") << "every bill, the deleted one too";

    auto& groups = *frame->clGroupBills;
    ASSERT_TRUE(groups.Active());
    ASSERT_EQ(groups.RecordCount(), 2);
    groups.First();
    EXPECT_EQ(groups.FieldByName("IDKArt").AsString(), "K-1");
    // K-1 has 200 + 150 + 90 = 440.
    EXPECT_EQ(groups.FieldByName("sumbills").AsInteger(), 440);
    // 440 + 300 = 740: the groups leave out the deleted bill of 40, which the footer of the full
    // list counts.
    EXPECT_EQ(Footer(*frame->gridGroups, "sumbills"), "740");
    EXPECT_EQ(frame->Pages->ActivePage(), frame->tsAll);
    EXPECT_FALSE(frame->btnExcelBill->Visible());
}

TEST_F(BillsOfClientTest, RowsAlternateAndAnActiveLinkColoursOnlyItsPaymentCells) {
    // Odd rows are white and even rows grey. In row 4 the active link replaces the grey in the
    // payment columns but not in the date. A TColor holds blue in its high byte, so 0xC4FFFF is a
    // pale yellow.
    struct Case {
        int recNo;
        const char* field;
        vcl::TColor colour;
    } cases[] = {{1, "DATE_BILL", vcl::clWhite},
                 {2, "DATE_BILL", static_cast<vcl::TColor>(0xE5E5E5)},
                 {2, "SUMMA_BILL", static_cast<vcl::TColor>(0xE5E5E5)},
                 {4, "DATE_BILL", static_cast<vcl::TColor>(0xE5E5E5)},
                 {4, "SGSsbp", static_cast<vcl::TColor>(0xC4FFFF)},
                 {4, "SUMMA_BILL", static_cast<vcl::TColor>(0xC4FFFF)},
                 {5, "SUMMA_BILL", vcl::clWhite}};
    frame->LoadBillsOfClient();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.recNo) + " " + c.field);
        frame->clBillsAll->SetRecNo(c.recNo);
        vcl::TFont font;
        // Black is none of the expected colours, so a handler that leaves the background alone
        // fails in each case.
        vcl::TColor background = vcl::clBlack;
        // The handler is called directly, without painting. It judges the data set's current
        // record, which is why the record is moved first.
        frame->gridAll->OnGetCellParams(nullptr, frame->gridAll->FindColumn(c.field), font, background, {});
        EXPECT_EQ(background, c.colour);
    }
}

TEST_F(BillsOfClientTest, EachBillShowsItsReportDeletionFastPaymentLinkAndReceiptMarks) {
    frame->LoadBillsOfClient();
    using namespace clientcards;
    // Expected image per mark column, where -1 means that the cell shows no picture.
    struct Case {
        int recNo;
        int report, deleted, sbp, link, receipt;
    } cases[] = {{1, -1, -1, -1, -1, -1},
                 {4, -1, -1, kMarkFastPayment, kMarkLinked, kMarkReceipt},
                 {5, kMarkReportSent, kMarkDeleted, -1, -1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recNo);
        frame->clBillsAll->SetRecNo(c.recNo);
        EXPECT_EQ(frame->MarkImageOf("xSGS"), c.report);
        EXPECT_EQ(frame->MarkImageOf("SGS"), c.deleted);
        EXPECT_EQ(frame->MarkImageOf("SGSsbp"), c.sbp);
        EXPECT_EQ(frame->MarkImageOf("SGSLink"), c.link);
        EXPECT_EQ(frame->MarkImageOf("SGS3"), c.receipt);
    }
    // the receipt mark is centred in its cell
    form->SetBounds(0, 0, 1400, 500);
    // The grid is made wide and high enough for all the mark columns and the five rows, since the
    // pictures painted are counted below.
    frame->gridAll->SetBounds(0, 0, 1400, 400);
    frame->clBillsAll->First();
    const auto ops = frame->gridAll->PaintToOps();
    // The row index starts at 0, so 3 is the fourth bill.
    const vcl::TRect receiptCell = frame->gridAll->CellRect(5, 3); // SGS3 of the fourth bill
    int pictures = 0;
    bool centred = false;
    for (const auto& op : ops) {
        if (op.Kind != vcl::TDrawKind::Picture) continue;
        ++pictures;
        // The picture is 16 pixels wide, so its left edge lies half of the remaining width in: a
        // cell of 40 would give (40 - 16) / 2 = 12. One matching picture is enough.
        centred = centred || (op.Rect.Top == receiptCell.Top &&
                              op.Rect.Left == receiptCell.Left + (receiptCell.Width() - 16) / 2);
    }
    EXPECT_EQ(pictures, 5)
        << "the fast payment, link and receipt of one bill, the report and deletion of another";
    EXPECT_TRUE(centred);
}

TEST_F(BillsOfClientTest, ABillPrintsThroughTheClinicWebServiceEvenWithoutRows) {
    frame->LoadBillsOfClient();
    frame->PrintBill();
    // The page loads asynchronously, so the calls are counted only once it has arrived.
    EXPECT_TRUE(view->WebChromium->WaitForLoad(10000));
    EXPECT_TRUE(printForm->Visible());
    EXPECT_EQ(printForm->Caption(), "Печать счета");
    ASSERT_EQ(service.CallsTo("/rpc").size(), 1u);
    const auto call = service.CallsTo("/rpc")[0];
    EXPECT_EQ(call.RpcMethod, "billprint");
    EXPECT_EQ(call.Params, std::string("{\"gl-id-bill\" : \"") + kGlBill + "\"}");

    // With no bill left, printing must still send its request, now with an empty identifier.
    Exec("delete from dbo.AA_B_BILL");
    frame->LoadBillsOfClient();
    frame->PrintBill();
    EXPECT_TRUE(view->WebChromium->WaitForLoad(10000));
    ASSERT_EQ(service.CallsTo("/rpc").size(), 2u);
    EXPECT_EQ(service.CallsTo("/rpc")[1].Params, "{\"gl-id-bill\" : \"\"}");
}

// Prints the act of the current bill, then again once the SQL function behind it is gone.
TEST_F(BillsOfClientTest, TheActOfABillOrItsErrorGoesToThePrintView) {
    frame->LoadBillsOfClient();
    frame->PrintAct();
    EXPECT_EQ(printForm->Caption(), "Печать акта выполненных работ");
    EXPECT_NE(Html().find("Счет С-200 на сумму 200"), std::string::npos) << Html();

    // Without the function the query fails on the server, and the error text, which names it, must
    // appear in the print view with no dialog shown.
    Exec("drop function dbo.repl_fn_HTML_ACT_BILL");
    AnswerDialogs dialogs;
    frame->PrintAct();
    EXPECT_NE(Html().find("repl_fn_HTML_ACT_BILL"), std::string::npos) << "the error text in place of the act: " << Html();
    EXPECT_TRUE(dialogs.texts.empty());
}

TEST_F(BillsOfClientTest, TheBillsOfAPetOpenModallyAndTheirActsEndThreeSecondsBeforeMidnight) {
    frame->LoadBillsOfClient();
    AnswerDialogs dialogs;
    std::string caption, servicesAct, labAct, end;
    // The starting values of rows and newShown would both fail the checks below, so they show when
    // the handler did not run or left early.
    int rows = -1;
    bool newShown = true;
    // Runs while the modal form is open, the only time its controls can be reached. Results are
    // copied out and compared later. A failed ASSERT in here leaves the handler only, not the
    // test.
    dialogs.byName["frmBillsOfPet"] = [&](vcl::TCustomForm& f) {
        auto* list = dynamic_cast<clientcards::TBillsForCheck*>(f.FindComponent("BillsForCheck"));
        ASSERT_NE(list, nullptr);
        caption = f.Caption();
        rows = list->clLoadData->RecordCount();
        newShown = list->RzToolButton1->Visible();
        list->DateBegin = rtl::EncodeDateTime(2024, 3, 5, 0, 0, 0, 0);
        // The end is given as midnight at the start of the 6th; PeriodEnd has to move it to
        // 23:59:56 of that day.
        list->DateEnd = rtl::EncodeDateTime(2024, 3, 6, 0, 0, 0, 0);
        end = list->PeriodEnd();
        list->btnServicesAct->Click();
        servicesAct = Html();
        EXPECT_EQ(printForm->Caption(), "Сводный акт выполненных работ (ветуслуги) за период");
        list->btnLabAct->Click();
        labAct = Html();
        EXPECT_EQ(printForm->Caption(), "Сводный акт выполненных работ (лаборатория) за период");
    };
    frame->clGroupBills->First();
    // The double click opens the bills of the current group, so the group list is put on K-1
    // first.
    frame->gridGroups->OnDblClick(nullptr);
    EXPECT_EQ(dialogs.modals, std::vector<std::string>{"frmBillsOfPet"});
    EXPECT_EQ(caption, "Список счетов, выставленных по амбулаторной карте K-1");
    // The three bills of K-1; those of K-2 stay out although the client is the same.
    EXPECT_EQ(rows, 3);
    EXPECT_FALSE(newShown);
    EXPECT_EQ(end, "20240306 23:59:56");
    EXPECT_NE(servicesAct.find("(ветуслуги)"), std::string::npos) << servicesAct;
    // Two bills fall in the period: 200 on the 5th and 150 at 23:59:55 on the 6th, together 350.
    // The one of 90 comes two seconds after the end.
    EXPECT_NE(servicesAct.find("<p id=\"bills\">2</p><p id=\"sum\">350"), std::string::npos)
        << "the bill at 23:59:58 is outside the period: " << servicesAct;
    EXPECT_NE(labAct.find("(лаборатория)"), std::string::npos) << labAct;
}

// The frame made under the real fonts (the fonts come before the fixture's frame).
class BillsOfClientFitTest : public BillsOfClientTest {
protected:
    // A member is built with the fixture object, before SetUp runs, so the fonts are in force when
    // SetUp makes the forms.
    textfit::RealFonts fonts;
};

// Under the real fonts both pages of the bills show their captions whole.
TEST_F(BillsOfClientFitTest, BothPagesShowTheirCaptionsWhole) {
    frame->LoadBillsOfClient();
    for (auto* page : {frame->tsAll, frame->tsGroups}) {
        // Each page is made active before it is measured, and the failure message names the page
        // and the captions that were cut.
        frame->Pages->SetActivePage(page);
        const auto report = textfit::CutCaptions(*frame);
        EXPECT_TRUE(report.cut.empty()) << page->Caption() << "\n" << textfit::Describe(report.cut);
    }
}

} // namespace
