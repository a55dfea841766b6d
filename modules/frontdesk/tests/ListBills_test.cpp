// The reception's list of bills over the real server in-process, the clinic web service stand-in on
// loopback and the fake clock: the right of kind 1 for the period (granted, refused, no grant), the day's
// bills to its last second with their three footer rows, the state and report marks on the display list,
// the print of a bill through "billprint", a new fast-payment code that keeps the row, and the window's
// "Счета" opening the list through its maker.
#include "modules/frontdesk/money/TmkSee_ListBills.h"

#include "FrontdeskFixture.h"
#include "common/foundation/FormPanel.h"
#include "common/foundation/JetApi.h"
#include "common/foundation/PrintWebForm.h"
#include "common/tests/ExecutorFixture.h"
#include "outside/clinicweb/ClinicWebService.h"

#include "data/TClientDataSet.h"
#include "os/Clock.h"
#include "rtl/DateTime.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "web/Chromium.h"

#include "textfit/TextFit.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using frontdesk::TmkSee_ListBills;
using frontdesk::testing::FrontdeskTest;

// The fixed key of bill С-2. The other seeded bills get a random one, so tests that look for a key
// in a request or a batch use С-2.
constexpr const char* kBillKey = "B2000000-0000-4000-8000-000000000002";

// Each test gets a freshly seeded database, a fixed day and a list wired by hand the way its host
// would do it: server, login, print form and print view. The tests then call the list or click its
// menu items and check the rows, the batches recorded by the proxy and the calls received by the
// service.
class ListBillsTest : public common::testing::ExecutorTest {
protected:
    // The seeded bills are dated around this day, so the default period of the list has to come
    // from this clock and not from the machine's.
    os::FakeClock clock{os::FakeClock::LocalTime(2026, 12, 16, 10, 30)};
    std::unique_ptr<os::ScopedClock> scopedClock;
    outside::TClinicWebService service;
    // The forms own the list and the print view, which is why those two are held as raw pointers
    // and are not deleted.
    std::unique_ptr<vcl::TForm> form, printForm;
    common::Tfr_printWebForm* view = nullptr;
    TmkSee_ListBills* list = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        scopedClock = std::make_unique<os::ScopedClock>(clock);
        // The service is reachable by two settings with different keys, this one with link-key and
        // the menu parameters with svc-key. The print test tells by the key it receives which of
        // them was used.
        Exec("insert into dbo.sys_service_connections (service_code, UrlApi, ApiKey) values ('kiosk_weblink', N'" +
             service.Url("") + "', N'link-key')");
        Exec(std::string("insert into dbo.cfg_menuparametrs_configsettings (idmenu_parametr, value_parametr) values ('") +
             common::kServiceUrlParameter + "', N'" + service.Url("") + "'), ('" + common::kServiceKeyParameter +
             "', N'svc-key')");
        Exec("insert into dbo.mkuser (mklog, IDDoctor, NameDoc) values ('doc', 31, N'Врачев В.В.')");
        Exec("insert into dbo.Clients (ID_Client, FAMIL) values ('CB1', N'Петрова А.А.')");
        Exec("insert into dbo.Pacients (IDKART, ID_Client, SHORTNAME) values ('K-1', 'CB1', N'Барсик')");
        Exec("insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, IDKART) values ('D-1', 'K-1')");
        // the day: no code, an available code in a daily report, an unknown state, an activated code in
        // the day's last second; outside it: the next day and another clinic
        AddBill("С-1", "20261216 09:00:00", 100, 0, "NULL", "0", kClinic);
        AddBill("С-2", "20261216 10:00:00", 200, 50, "'E3000000-0000-4000-8000-000000000001'", "1", kClinic, kBillKey);
        AddBill("С-3", "20261216 11:00:00", 300, 0, "NULL", "5", kClinic);
        // With this bill the day's sums are 100 + 200 + 300 + 400 = 1000, of which 0 + 50 + 0 +
        // 100 = 150 is pharmacy. The footer checks rest on these numbers, so changing an amount
        // here means changing them too.
        AddBill("С-4", "20261216 23:59:59.500", 400, 100, "NULL", "3", kClinic);
        AddBill("С-5", "20261217 00:00:00", 1000, 0, "NULL", "1", kClinic);
        AddBill("С-6", "20261216 12:00:00", 1000, 0, "NULL", "1", "{00000000-0000-4000-8000-0000000000FF}");
        printForm = std::make_unique<vcl::TForm>(nullptr);
        view = new common::Tfr_printWebForm(printForm.get());
        view->SetRemoteServer(&connection);
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1200, 600);
        list = new TmkSee_ListBills(form.get());
        list->SetParent(form.get());
        list->RemoteServer = &connection;
        list->Login = "reg";
        list->PrintForm = printForm.get();
        list->PrintView = view;
        // Comes last, so that the recorded batches start with what the test itself makes the list
        // send.
        connection.proxy->commandTexts.clear();
    }
    void TearDown() override {
        // The list points at the print form, the view and the connection, so its form goes first,
        // then the print form, and the base fixture with the connection at the end.
        form.reset();
        printForm.reset();
        scopedClock.reset();
        ExecutorTest::TearDown();
    }
    // The report and state arguments go into the SQL as written, so "NULL" works, and a report id
    // has to bring its own quotes. Without a key the server makes one with NEWID().
    void AddBill(const char* number, const char* date, int sum, int pharmacy, const char* report, const char* state,
                 const char* clinic, const char* key = nullptr) {
        Exec(std::string("insert into dbo.AA_B_BILL (ID_CLIENTA, DOCUM_CODE, NOMBER_BILL, DATE_BILL, SUMMA, SUMMA_APTEKA, "
                         "gl_id_bill, idglobal_clinic, idSvodReport, id_sostCode, IDDOCTOR) values ('CB1', 'D-1', N'") +
             number + "', '" + date + "', " + std::to_string(sum) + ", " + std::to_string(pharmacy) + ", " +
             (key ? "'" + std::string(key) + "'" : std::string("NEWID()")) + ", '" + clinic + "', " + report + ", " +
             state + ", 31)");
    }
    // haveDo is put in unquoted, so the caller can pass "1", "0" or "NULL". The grant is for this
    // clinic and for kind 1, the kind the list asks about.
    void Grant(const char* login, const char* haveDo) {
        Exec(std::string("insert into dbo.mkrt_rightsSeeReport (idglobal_clinic, mklog, kindOper, HaveDo) values ('") +
             kClinic + "', N'" + login + "', 1, " + haveDo + ")");
    }
    // The totals are computed anew before reading, so the text belongs to the rows now loaded.
    // Footer rows count from 0, and the field must have a column in the grid.
    std::string Footer(const char* field, int row) {
        list->DBGridEh1->RecalcFooters();
        return list->DBGridEh1->FindColumn(field)->FooterText(row);
    }
    std::string AllBatches() const {
        std::string all;
        for (const auto& t : connection.proxy->commandTexts) all += t + "\n";
        return all;
    }
};

TEST_F(ListBillsTest, TheDaysBillsLoadToTheLastSecondWithTheirThreeFooterRows) {
    Grant("reg", "1");
    // No answer is prepared, because a granted load is expected to pass without a box.
    vcl::TDialogScript script;
    list->LoadData();
    EXPECT_EQ(script.Problems(), "");
    auto& rows = *list->clLoadData;
    ASSERT_TRUE(rows.Active());
    ASSERT_EQ(rows.RecordCount(), 4) << "the bill of 23:59:59.500 is the day's; the next day's and another "
                                        "clinic's are not";
    rows.Last();
    EXPECT_EQ(rows.FieldByName("NOMBER_BILL").AsString(), "С-4");
    EXPECT_EQ(rows.FieldByName("FIO").AsString(), "Петрова А.А.");
    EXPECT_EQ(rows.FieldByName("USER_NAME").AsString(), "Врачев В.В.");
    EXPECT_EQ(rows.FieldByName("Obj").AsString(), "Барсик");
    EXPECT_EQ(Footer("NOMBER_BILL", 0), "Итого:");
    EXPECT_EQ(Footer("NOMBER_BILL", 1), " - из них клиника:");
    EXPECT_EQ(Footer("NOMBER_BILL", 2), " - из них аптека:");
    EXPECT_EQ(Footer("SUMMA_BILL", 0), "1000");
    // The clinic's share is the total less the pharmacy's: 1000 - 150 = 850.
    EXPECT_EQ(Footer("SUMMA_BILL", 1), "850");
    EXPECT_EQ(Footer("SUMMA_BILL", 2), "150");
    const std::string batches = AllBatches();
    EXPECT_NE(batches.find("set @dtBeg='20261216 00:00:00';"), std::string::npos) << batches;
    // The server stores this end as 23:59:59.997, which takes in С-4 at .500 and leaves out С-5 at
    // the next midnight.
    EXPECT_NE(batches.find("set @dtEnd='20261216 23:59:59.996';"), std::string::npos) << batches;
    EXPECT_NE(batches.find("set @mklogin='reg';\r\nset @dtBeg"), std::string::npos) << batches;
    EXPECT_NE(batches.find("set @kindOper=1;"), std::string::npos);
    EXPECT_NE(batches.find("exec dbo.prsys_reception_listBillsSee @dtbeg, @dtend;"), std::string::npos);
}

TEST_F(ListBillsTest, ARefusedOrMissingRightWarnsAndKeepsTheRowsShown) {
    const struct {
        const char* name;
        const char* haveDo; // nullptr: no grant row
    } cases[] = {{"refused", "0"}, {"no grant", nullptr}, {"a null grant", "NULL"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with a granted load of four rows, so that there is something on the
        // screen for the refused load to keep.
        Exec("delete from dbo.mkrt_rightsSeeReport");
        Grant("reg", "1");
        {
            vcl::TDialogScript script;
            list->LoadData();
            ASSERT_EQ(list->clLoadData->RecordCount(), 4);
        }
        Exec("delete from dbo.mkrt_rightsSeeReport");
        if (c.haveDo) Grant("reg", c.haveDo);
        Grant("other", "1"); // another login's grant does not count
        // The database now holds three bills of the day while the list still shows four. A reload
        // despite the refusal would give 3, so the count below really tells keeping from loading.
        Exec("delete from dbo.AA_B_BILL where NOMBER_BILL=N'С-1'");
        vcl::TDialogScript script;
        script.Answer("Нет прав доступа!", vcl::mrOk);
        list->LoadData();
        EXPECT_EQ(script.Problems(), "");
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].Request.Icon, vcl::TDialogIcon::Warning);
        EXPECT_EQ(list->clLoadData->RecordCount(), 4) << "the rows shown before stay";
        // Puts the seed back for the next case, whose first load expects four rows again. Deleting
        // before adding leaves exactly one С-1.
        Exec("delete from dbo.AA_B_BILL where NOMBER_BILL=N'С-1'");
        AddBill("С-1", "20261216 09:00:00", 100, 0, "NULL", "0", kClinic);
    }
}

TEST_F(ListBillsTest, AFailingRightBatchOffersItsErrorAndLoadsNothing) {
    // Without the procedure the batch that asks for the right fails on the server, which is a
    // different outcome from an answer of "no right".
    Exec("drop procedure dbo.prsys_admin_getRightsSeeReport");
    vcl::TDialogScript script;
    // One box is prepared, the one for the error. Had the list gone on to treat the failure as a
    // refusal, a second box would have appeared.
    script.Answer("Ошибка выполнения запроса", vcl::mrNo);
    list->LoadData();
    EXPECT_EQ(script.Problems(), "") << "no refusal box after the error";
    // This list has not been loaded before, so the dataset must still be closed, not open and
    // empty.
    EXPECT_FALSE(list->clLoadData->Active());
}

TEST_F(ListBillsTest, TheStateAndReportMarksAreDrawnByTheStateTable) {
    const struct {
        int state, image;
        const char* text;
    } table[] = {{0, -1, "Отсутствует"}, {1, 24, "Доступен"}, {2, 25, "Просрочен"},
                 {3, 27, "Активирован"}, {4, 26, "нет связки"}, {5, -1, ""}, {-1, -1, ""}};
    // The image numbers do not follow the state numbers: 3 has 27 and 4 has 26. State 0 has a text
    // without an image, while 5 and -1 lie outside the known states and give -1 with an empty
    // text.
    for (const auto& t : table) {
        SCOPED_TRACE(t.state);
        EXPECT_EQ(TmkSee_ListBills::StateOf(t.state).Image, t.image);
        EXPECT_STREQ(TmkSee_ListBills::StateOf(t.state).Text, t.text);
    }

    Grant("reg", "1");
    list->LoadData();
    form->Show();
    list->clLoadData->First();
    // The grid is painted into a list of drawing operations, so the test can compare positions and
    // texts without reading pixels.
    const auto ops = list->DBGridEh1->PaintToOps();
    int available = -1, pictures = 0, imageLeftOfAvailable = -1;
    std::vector<int> absentX;
    bool activated = false, unknownDrawn = false;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const auto& op = ops[i];
        // Pictures are counted before the filter below, which skips whatever is not a text with a
        // position.
        if (op.Kind == vcl::TDrawKind::Picture) ++pictures;
        if (op.Kind != vcl::TDrawKind::Text || op.Points.empty()) continue;
        if (op.Text == "Доступен") {
            available = op.Points[0].X;
            // Goes back from the text to the nearest picture drawn before it, which is the image
            // of the same cell. The index is unsigned, so it is compared with 0 before it is
            // lowered; this visits i - 1 down to 0 and ends without wrapping.
            for (std::size_t j = i; j-- > 0;)
                if (ops[j].Kind == vcl::TDrawKind::Picture) {
                    imageLeftOfAvailable = ops[j].Rect.Left;
                    break;
                }
        }
        if (op.Text == "Отсутствует") absentX.push_back(op.Points[0].X);
        if (op.Text == "Активирован") activated = true;
        if (op.Text == "5") unknownDrawn = true;
    }
    // Stays at -1 when the text was not drawn, and the position checks below would then mean
    // nothing.
    ASSERT_GE(available, 0);
    // Taking the image's left as x, the text starts at x + 19 beside an image and at x + 1 without
    // one. An image at 500 would thus give 519 and 501.
    EXPECT_EQ(available, imageLeftOfAvailable + 19) << "the text beside its image";
    ASSERT_EQ(absentX.size(), 1u);
    EXPECT_EQ(absentX[0], imageLeftOfAvailable + 1) << "no image: the text at the cell's left + 1";
    EXPECT_TRUE(activated);
    // Bill С-3 has state 5, which the table does not know: its cell must stay empty and not fall
    // back to the raw number.
    EXPECT_FALSE(unknownDrawn);
    // С-2 gives two, its report mark and image 24, and С-4 gives image 27. С-1 and С-3 draw none.
    EXPECT_EQ(pictures, 3) << "the daily report's mark and the images of two codes";
}

TEST_F(ListBillsTest, ABillPrintsThroughBillprintWithItsKeyWithoutBraces) {
    // The key is written with braces here, while the request is expected to carry it without them.
    Exec(std::string("update dbo.AA_B_BILL set gl_id_bill='{") + kBillKey + "}' where NOMBER_BILL=N'С-2'");
    Grant("reg", "1");
    list->LoadData();
    EXPECT_EQ(TmkSee_ListBills::BillPrintParams(std::string("{") + kBillKey + "}"),
              TmkSee_ListBills::BillPrintParams(kBillKey));
    // Printing takes the current row, so the bill has to be located before the click.
    list->clLoadData->Locate("NOMBER_BILL", "С-2");
    list->miPrintBill->Click();
    // The page loads on its own after the click, so the service's record is read only once the
    // load has finished.
    EXPECT_TRUE(view->WebChromium->WaitForLoad(10000));
    EXPECT_TRUE(printForm->Visible());
    ASSERT_EQ(service.CallsTo("/rpc").size(), 1u);
    const auto call = service.CallsTo("/rpc")[0];
    EXPECT_EQ(call.HttpMethod, "POST");
    EXPECT_EQ(call.RpcMethod, "billprint");
    EXPECT_EQ(call.Params, std::string("{\"gl-id-bill\" : \"") + kBillKey + "\"}");
    // The whole body is compared, line ends included. The id is new for the request, so it is
    // taken from the call received and put into the expected text.
    EXPECT_EQ(call.Body, std::string("{\r\n\"jsonrpc\": \"2.0\",\r\n\"method\": \"billprint\",\r\n\"params\": "
                                     "{\"gl-id-bill\" : \"") +
                             kBillKey + "\"},\r\n\"id\": \"" + call.RpcId + "\"\r\n}\r\n");
    // 32 hexadecimal digits and 4 hyphens make 36; with braces it would be 38.
    EXPECT_EQ(call.RpcId.size(), 36u) << "a new GUID";
    std::string authorization;
    // HTTP header names do not depend on case, so they are compared without it.
    for (const auto& [name, value] : call.Headers)
        if (rtl::SameText(name, "Authorization")) authorization = value;
    EXPECT_EQ(authorization, "link-key");
}

TEST_F(ListBillsTest, ANewCodeIsIssuedForTheCurrentBillAndKeepsTheRow) {
    Grant("reg", "1");
    list->LoadData();
    // Record numbers start at 1, so this is the second bill of the day, with С-1 before it.
    list->clLoadData->SetRecNo(2);
    ASSERT_EQ(list->clLoadData->FieldByName("NOMBER_BILL").AsString(), "С-2");
    // The code is made expired in the database behind the list's back. A reload that had not
    // issued a new code would bring 2 into the row, so the 1 expected below comes from the new
    // code.
    Exec("update dbo.AA_B_BILL set id_sostCode=2 where NOMBER_BILL=N'С-2'");
    vcl::TDialogScript script;
    list->miNewCode->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(list->clLoadData->RecNo(), 2);
    EXPECT_EQ(list->clLoadData->FieldByName("NOMBER_BILL").AsString(), "С-2");
    EXPECT_EQ(list->clLoadData->FieldByName("id_sostCode").AsInteger(), 1) << "available again";
    // In this batch the key stands in braces, unlike in the print request.
    EXPECT_NE(AllBatches().find(std::string("set @gl_id_bill='{") + kBillKey + "}';"), std::string::npos);
}

// ---- through the window

vcl::TComponent* FindNamed(vcl::TComponent& root, const std::string& name) {
    for (int i = 0; i < root.ComponentCount(); ++i) {
        auto* c = root.Components(i);
        // Names are compared without regard to case. The search goes depth first and does not test
        // the root itself, which matters where this is called on each child of the window.
        if (rtl::SameText(c->Name(), name)) return c;
        if (auto* found = FindNamed(*c, name)) return found;
    }
    return nullptr;
}

TEST_F(FrontdeskTest, TheBillsButtonOpensTheListOfBillsOnce) {
    Exec(std::string("insert into dbo.mkrt_rightsSeeReport (idglobal_clinic, mklog, kindOper, HaveDo) values ('") +
         kClinic + "', N'reg', 1, 1)");
    // This test goes through the window's own fixture, so the bill is dated from rtl::Date(), at
    // noon, to fall inside the day the list opens with.
    Exec(std::string("insert into dbo.AA_B_BILL (NOMBER_BILL, DATE_BILL, SUMMA, gl_id_bill, idglobal_clinic) values "
                     "(N'С-1', '") + rtl::FormatDateTime("yyyymmdd", rtl::Date()) + " 12:00:00', 10, NEWID(), '" +
         kClinic + "')");
    LoadNM("reg");
    vcl::TDialogScript script;
    auto* button = Part<vcl::TControl>("RzToolButton5");
    ASSERT_TRUE(button);
    button->OnClick(button);
    EXPECT_EQ(script.Problems(), "");
    auto* frame = FindNamed(*Window(), "mkSee_ListBills");
    ASSERT_TRUE(frame) << "the maker of the bills panel is registered";
    auto* grid = dynamic_cast<vcl::TDBGridEh*>(FindNamed(*frame, "DBGridEh1"));
    // The links are tested from left to right and stop at the first null, so a grid without a
    // source or dataset fails the test and does not crash it.
    ASSERT_TRUE(grid && grid->DataSource() && grid->DataSource()->DataSet());
    EXPECT_EQ(grid->DataSource()->DataSet()->RecordCount(), 1) << "loaded with the user's login";
    button->OnClick(button);
    // Counts the window's direct children that have the list somewhere inside them. A second panel
    // made by the second click would raise this to 2.
    int frames = 0;
    for (int i = 0; i < Window()->ComponentCount(); ++i)
        if (FindNamed(*Window()->Components(i), "mkSee_ListBills")) ++frames;
    EXPECT_EQ(frames, 1) << "the panel is kept and only shown again";
}

} // namespace

namespace {

// Under the real fonts the list in its panel's size shows its captions, column titles and menu whole.
TEST_F(ListBillsTest, TheListShowsItsCaptionsWholeUnderTheRealFonts) {
    textfit::RealFonts fonts;
    auto panel = std::make_unique<vcl::TForm>(nullptr);
    panel->SetBounds(0, 0, 800, 600);
    // A second list, apart from the fixture's own, fills an 800 by 600 window, because whether a
    // caption is cut depends on the room it gets. It needs its own server, login and the grant to
    // load rows.
    auto* shown = new TmkSee_ListBills(panel.get());
    shown->SetParent(panel.get());
    shown->SetAlign(vcl::alClient);
    shown->RemoteServer = &connection;
    shown->Login = "reg";
    Grant("reg", "1");
    shown->LoadData();
    panel->Show();
    const auto report = textfit::CutCaptions(*panel);
    EXPECT_EQ(textfit::Describe(report.cut), "");
    // A picture is saved only when the variable names a directory; an ordinary run writes nothing.
    if (const char* dir = std::getenv("CORVALT_SCREEN_DIR")) {
        vcl::TBitmap picture(panel->Width(), panel->Height());
        panel->PaintTo(picture.Canvas(), 0, 0);
        vcl::TPicture file;
        file.Bitmap().Assign(picture);
        file.SaveToFile(std::string(dir) + "/frontdesk-bills.bmp");
    }
}

} // namespace
