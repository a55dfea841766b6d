// The documents to pay over the real server in-process and the fake clock: the last seven days to the
// day's last second, the row colours by the card's state and the red SUMUSL compared as money (equal
// sums, a cent less), the services of the current document reloaded only when its code changes, a
// failing services statement that shows nothing, and the catalogue's tab made through its maker.
#include "modules/frontdesk/money/Tfr_listDocumsForBillAndPay.h"

#include "FrontdeskFixture.h"
#include "common/reception/Tfr_listKartsCATALOG.h"
#include "common/tests/ExecutorFixture.h"
#include "textfit/TextFit.h"

#include "data/TClientDataSet.h"
#include "os/Clock.h"
#include "rtl/DateTime.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using frontdesk::Tfr_listDocumsForBillAndPay;
using frontdesk::Tmk_GridOplats;
using frontdesk::testing::FrontdeskTest;

// Packs red into the low byte, green into the next and blue above it, so Rgb(252, 95, 82) gives
// 0x525FFC. Each part must be 0 to 255, because a larger one would spill into its neighbour.
constexpr vcl::TColor Rgb(int r, int g, int b) {
    return static_cast<vcl::TColor>(r | (g << 8) | (b << 16));
}

// SetUp seeds four documents, then builds the frame without loading it; each test calls LoadList
// or LoadServices itself, so it can change the tables first.
class DocumentsToPayTest : public common::testing::ExecutorTest {
protected:
    // With today fixed at 16 December 2026, the list must begin on 9 December and end with the
    // last moment of the 16th.
    os::FakeClock clock{os::FakeClock::LocalTime(2026, 12, 16, 10, 30)};
    std::unique_ptr<os::ScopedClock> scopedClock;
    std::unique_ptr<vcl::TForm> form;
    // Owned by the form, so it must not be used once TearDown has reset the form.
    Tfr_listDocumsForBillAndPay* frame = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        // Installed before the frame is built, so nothing in the frame can take its dates from the
        // real clock.
        scopedClock = std::make_unique<os::ScopedClock>(clock);
        // Doctor 31 is the one Service() writes into each row, which is how the list comes to show
        // this name.
        Exec("insert into dbo.mkuser (mklog, IDDoctor, NameDoc) values ('doc', 31, N'Врачев В.В.')");
        Exec("insert into dbo.Clients (ID_Client, FAMIL) values ('C1', N'Петрова'), ('C2', N'Сидоров')");
        Exec("insert into dbo.Pacients (IDKART, ID_Client, SHORTNAME) values ('K1', 'C1', N'Барсик'), "
             "('K2', 'C2', N'Шарик'), ('K3', 'C2', N'Мурка')");
        Exec("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, NAME_SERVICE, PRICE) values (1, N'Осмотр', 100), "
             "(2, N'Укол', 0.01)");
        // K1: one document of 100.00 (equal sums); K2 and K3 of one client: 100.00 and a cent in the last
        // second of today; an old document and a billed service outside the list
        Doc("D1", "K1", "20261209 00:00:00");
        Doc("D2", "K2", "20261215 12:00:00");
        // Half a second before midnight: an upper bound of 23:59:59 would lose this document.
        Doc("D3", "K3", "20261216 23:59:59.500");
        // One second before the first listed day begins, so it tests the lower bound.
        Doc("D0", "K1", "20261208 23:59:59");
        Service("D1", 1, 100, "NULL");
        Service("D2", 1, 100, "NULL");
        Service("D3", 2, 0.01, "NULL");
        Service("D0", 1, 100, "8");
        // A billed service beside D1's unbilled one. If billed rows were counted, D1's services
        // would come to 200 instead of 100 and its row would turn red.
        Service("D1", 1, 100, "7");
        // Two states for the same card, so the list has to choose: the one of 10 December is
        // expected, not the one of the 1st.
        Exec("insert into dbo.HH_KART_SOST (IDKART, IDSOST, DT, TXTSOST) values ('K1', 1, '20261201', N'Открыта'), "
             "('K1', 3, '20261210', N'В стационаре')");
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1200, 700);
        frame = new Tfr_listDocumsForBillAndPay(form.get());
        frame->Server = &connection;
        // Drops what was recorded so far, so the first statement a test finds is the one its own
        // call sent.
        connection.proxy->commandTexts.clear();
    }
    // The form goes first, taking the frame with it, while the clock and the connection it points
    // to still exist.
    void TearDown() override {
        form.reset();
        scopedClock.reset();
        ExecutorTest::TearDown();
    }
    void Doc(const char* code, const char* card, const char* date) {
        Exec(std::string("insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, IDKART, DatDoc) values ('") + code + "', '" +
             card + "', '" + date + "')");
    }
    // The bill is spliced in unquoted, so "NULL" becomes a real null (not billed) and "8" a bill
    // number. The count is fixed at 1, so a row's sum equals its price.
    void Service(const char* code, int service, double price, const char* bill) {
        Exec(std::string("insert into dbo.AA_AA_CLIENT_SERVICE (DOCCODE, ID_SVC_SERVICES, SERVICE_COUNT, PRICE, IDBILL, "
                         "IDDoctor) values ('") +
             code + "', " + std::to_string(service) + ", 1, " + std::to_string(price) + ", " + bill + ", 31)");
    }
    // Asks the grid each time and dereferences the result unchecked, so the grid must already have
    // a current data set.
    data::TDataSet& List() { return *frame->Grid->CurrentDataSet(); }
};

TEST_F(DocumentsToPayTest, TheLastSevenDaysAreListedToTheDaysLastSecond) {
    vcl::TDialogScript script;
    frame->LoadList();
    EXPECT_EQ(script.Problems(), "");
    auto& list = List();
    ASSERT_TRUE(list.Active());
    ASSERT_EQ(list.RecordCount(), 3) << "the document of the day's last second is in, the eighth day back is not";
    // The end is compared as exact text. A T-SQL datetime moves in steps of 1/300 second, so .996
    // is stored as .997, the last value of the day, while .999 would round up to the next
    // midnight.
    EXPECT_EQ(connection.proxy->commandTexts.front(),
              "declare @dtbeg datetime;\r\ndeclare @dtend datetime;\r\nset @dtbeg='20261209';\r\n"
              "set @dtend='20261216 23:59:59.996';\r\nexec dbo.prsys_reception_KartsForPay @dtbeg, @dtend ;\r\n");
    list.First();
    EXPECT_EQ(list.FieldByName("ClientInfo").AsString(), "Петрова");
    EXPECT_EQ(list.FieldByName("NameDoc").AsString(), "Врачев В.В.");
    EXPECT_EQ(list.FieldByName("IDSOST").AsInteger(), 3) << "the card's latest state";
    EXPECT_EQ(list.FieldByName("txtsost").AsString(), "В стационаре");
    EXPECT_EQ(frame->Grid->ListCaption(), "Список документов к оплате");
}

TEST_F(DocumentsToPayTest, RowsAreColouredByTheCardsStateAndSumuslRedWhenTheDocumentCarriesLess) {
    // The states are kept as text so that NULL can go into the insert the same way as the numbers.
    const struct {
        const char* idsost;
        vcl::TColor colour;
    } states[] = {{"2", Rgb(241, 242, 210)}, {"5", Rgb(241, 242, 210)}, {"3", Rgb(253, 210, 208)},
                  {"10", Rgb(253, 210, 208)}, {"4", Rgb(220, 252, 222)}, {"11", Rgb(220, 252, 222)},
                  {"1", vcl::clWhite},         {"6", vcl::clWhite},         {"NULL", vcl::clWhite}};
    for (const auto& s : states) {
        SCOPED_TRACE(s.idsost);
        // Leaves the new row as the only state in the table; the rows from SetUp would otherwise
        // compete to be the latest.
        Exec("delete from dbo.HH_KART_SOST");
        Exec(std::string("insert into dbo.HH_KART_SOST (IDKART, IDSOST, DT) values ('K1', ") + s.idsost + ", '20261210')");
        frame->LoadList();
        List().First();
        // DatDoc stands for an ordinary cell here, since SUMUSL has a colour rule of its own.
        EXPECT_EQ(Tmk_GridOplats::RowColour(List(), "DatDoc", vcl::clWhite), s.colour);
    }
    // money compared exactly: 100.00 against 100.00 is not red, 100.00 against 100.01 is
    const vcl::TColor red = Rgb(252, 95, 82);
    // With no states left the row colour is plain white, so a red cell can come only from the
    // comparison of sums.
    Exec("delete from dbo.HH_KART_SOST");
    frame->LoadList();
    auto& list = List();
    list.First();
    EXPECT_EQ(list.FieldByName("SR").AsCurrency(), list.FieldByName("SUMUSL").AsCurrency());
    EXPECT_EQ(Tmk_GridOplats::RowColour(list, "SUMUSL", vcl::clWhite), vcl::clWhite);
    list.Next();
    EXPECT_EQ(list.FieldByName("DOCUM_CODE").AsString(), "D2");
    // D2 and D3 belong to cards of the same client, so 100 and 0.01 add up to 100.01 on D2's row,
    // while its SR stays at 100.00. The expected value is made from text to avoid binary rounding.
    EXPECT_EQ(list.FieldByName("SUMUSL").AsCurrency(), rtl::Currency::FromString("100.01"));
    EXPECT_EQ(Tmk_GridOplats::RowColour(list, "SUMUSL", vcl::clWhite), red);
    EXPECT_EQ(Tmk_GridOplats::RowColour(list, "SR", vcl::clWhite), vcl::clWhite) << "only the SUMUSL cell";
}

TEST_F(DocumentsToPayTest, TheServicesFollowTheDocumentCodeAndReloadOnlyWhenItChanges) {
    frame->LoadList();
    auto& list = List();
    list.First();
    ASSERT_TRUE(frame->clServices->Active());
    // D1 has two services, and the one with bill 7 is left out.
    EXPECT_EQ(frame->clServices->RecordCount(), 1) << "the billed service of D1 is not to pay";
    EXPECT_EQ(frame->clServices->FieldByName("NAMESODER").AsString(), "Осмотр");
    // Loading the list has already loaded services, so the test compares against this count and
    // not against zero.
    const int loads = frame->ServiceLoads();
    frame->Grid->RefreshData(); // the same row again
    EXPECT_EQ(frame->ServiceLoads(), loads) << "the same code does not reload";
    // Moving to D2 changes the document code, which must cost exactly one more load.
    list.Next();
    EXPECT_EQ(frame->ServiceLoads(), loads + 1);
    list.Next();
    EXPECT_EQ(frame->ServiceLoads(), loads + 2);
    EXPECT_EQ(frame->clServices->FieldByName("SUMMA_SVC").AsCurrency(), rtl::Currency::FromString("0.01"));
    // The footer is recalculated before its text is read. That text uses a decimal comma, whereas
    // the currency literal above is parsed with a point.
    frame->DBGridEh2->RecalcFooters();
    EXPECT_EQ(frame->DBGridEh2->FindColumn("SUMMA_SVC")->FooterText(), "0,01");
    const std::string last = connection.proxy->commandTexts.back();
    // The leading space belongs to the expected text. D3 is the current row, so its load must be
    // the last statement sent.
    EXPECT_EQ(last, " SELECT * FROM [dbo].[fn_GetPRE_BillsSoder] ('D3')");
}

TEST_F(DocumentsToPayTest, AFailingServicesStatementShowsNothingAndLeavesTheGridEmpty) {
    Exec("drop function dbo.fn_GetPRE_BillsSoder");
    // The function keeps its name but reads a table that does not exist, so the frame's usual
    // statement fails on the server.
    Exec("create function dbo.fn_GetPRE_BillsSoder (@c nvarchar(50)) returns table as return (select 1 as x "
         "from dbo.no_such_table)");
    vcl::TDialogScript script;
    // Called directly, without loading the list, so the failure can come only from the services
    // statement.
    frame->LoadServices("D1");
    EXPECT_EQ(script.Problems(), "");
    EXPECT_FALSE(frame->clServices->Active());
    // No dialog appears, yet the error must still be counted.
    EXPECT_GT(frame->Work().ErrorCount(), 0);
}

TEST_F(DocumentsToPayTest, TheFrameShowsItsCaptionsWholeUnderTheRealFonts) {
    // Created before the form, and as the earlier local it is destroyed after it, so the form
    // lives wholly under these fonts.
    textfit::RealFonts fonts;
    // A form of its own, because the fixture's was built before the real fonts were in place.
    auto shown = std::make_unique<vcl::TForm>(nullptr);
    shown->SetBounds(0, 0, 1200, 700);
    auto* whole = new Tfr_listDocumsForBillAndPay(shown.get());
    whole->Server = &connection;
    whole->LoadList();
    shown->Show();
    const auto report = textfit::CutCaptions(*shown);
    EXPECT_EQ(textfit::Describe(report.cut), "");
    // The picture is written only when the environment variable names a folder; an ordinary run
    // leaves no file.
    if (const char* dir = std::getenv("CORVALT_SCREEN_DIR")) {
        vcl::TBitmap picture(shown->Width(), shown->Height());
        shown->PaintTo(picture.Canvas(), 0, 0);
        vcl::TPicture file;
        file.Bitmap().Assign(picture);
        file.SaveToFile(std::string(dir) + "/frontdesk-documents-to-pay.bmp");
    }
}

// The catalogue's tab of run code 70007 through the maker the window registers: the list loads and a
// double click hands the row to the catalogue.
TEST_F(FrontdeskTest, TheDocumentsToPayTabIsMadeByItsMaker) {
    Exec("insert into dbo.Clients (ID_Client, FAMIL) values ('C1', N'Петрова')");
    Exec("insert into dbo.Pacients (IDKART, ID_Client, SHORTNAME) values ('K1', 'C1', N'Барсик')");
    // This fixture sets no fake clock, so the document takes the current date to stay within the
    // listed days.
    Exec(std::string("insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, IDKART, DatDoc) values ('D1', 'K1', '") +
         rtl::FormatDateTime("yyyymmdd", rtl::Date()) + " 09:00:00')");
    Exec("insert into dbo.AA_AA_CLIENT_SERVICE (DOCCODE, SERVICE_COUNT, PRICE) values ('D1', 1, 10)");
    // Has to come before the lookup, since loading the window is what registers the maker.
    LoadNM("reg");
    auto maker = common::FindFrameMaker(common::kCatalogueFamily, "70007");
    ASSERT_TRUE(maker);
    vcl::TPanel tab(nullptr);
    std::string opened;
    std::function<void()> refresh;
    common::TFrameContext context;
    context.Server = &connection;
    context.OnRowDblClick = [&](data::TDataSet& row) { opened = row.FieldByName("IDKart_P").AsString(); };
    // Still empty at this point; the maker fills it through the pointer, which is checked before
    // the call below.
    context.Refresh = &refresh;
    auto* made = maker(tab, context);
    ASSERT_TRUE(made);
    // Searches the owned components depth first and returns the first match, or null. It is a
    // std::function because a lambda cannot call itself by name.
    std::function<vcl::TComponent*(vcl::TComponent&)> find = [&](vcl::TComponent& root) -> vcl::TComponent* {
        for (int i = 0; i < root.ComponentCount(); ++i) {
            auto* c = root.Components(i);
            if (c->Name() == "DBGridEh1") return c;
            if (auto* inner = find(*c)) return inner;
        }
        return nullptr;
    };
    // The cast gives null both for a missing component and for one of another type, so the next
    // assertion covers both.
    auto* grid = dynamic_cast<vcl::TDBGridEh*>(find(*made));
    ASSERT_TRUE(grid && grid->DataSet());
    EXPECT_EQ(grid->DataSet()->RecordCount(), 1);
    // Raises the event directly, without a mouse; the handler must pass the current row to
    // OnRowDblClick.
    grid->OnDblClick(grid);
    EXPECT_EQ(opened, "K1");
    ASSERT_TRUE(refresh);
    refresh();
    // A refresh must replace the rows, not add the same document again.
    EXPECT_EQ(grid->DataSet()->RecordCount(), 1);
}

} // namespace
