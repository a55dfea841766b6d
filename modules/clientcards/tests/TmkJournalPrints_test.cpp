// The journal's views and prints: the HTML query of every kind (and the page through the database), the
// six prints posted into the print window's browser and received by the clinic web service stand-in,
// the document link through the database to the shell, the reply procedure's batch, the e-mail addresses.

#include "JournalWebFixture.h"

#include "modules/clientcards/card/TmkJournalPrints.h"

#include "common/foundation/JetApi.h"
#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebSbp.h"

#include "vcl/Clipbrd.h"
#include "vcl/Forms.h"
#include "web/Chromium.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using clientcards::TJournalNode;
using clientcards::TmkJournalPrints;
using clientcards::testing::JournalWebTest;

constexpr const char* kGlCode = "{0F8FAD5B-D9CB-469F-A165-70867728950E}";
// The same GUID as kGlCode without its braces: nodes hold the braced form and the expected
// requests hold this one.
constexpr const char* kBare = "0F8FAD5B-D9CB-469F-A165-70867728950E";
constexpr const char* kDocClinic = "{6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60}";

// Builds a node whose document, call and plan codes all differ, so an expected query or request
// shows which of them was used for a kind. FormVersion, HasBill and CountBills keep their defaults
// until a test sets them.
TJournalNode Node(int kind, const std::string& caption = "Узел") {
    TJournalNode n;
    n.Kind = kind;
    n.Caption = caption;
    n.DocumCode = "D-17";
    n.ClinicId = kDocClinic;
    n.GlDocumCode = kGlCode;
    n.IdCall = "{11111111-2222-3333-4444-555555555555}";
    n.GuidPlan = "{99999999-8888-7777-6666-555555555555}";
    return n;
}

// ---------------------------------------------------------------- the HTML of a node

TEST(JournalHtmlQueryTest, EveryKindHasItsQuery) {
    // The opening shared by the kinds that run a stored procedure for a document: it declares and
    // sets the clinic and the document code, and the case adds its own exec line. The comparison
    // is exact, so the line breaks and tabs count too.
    const std::string docBatch = "declare @idglobal_Clinic uniqueidentifier;\r\ndeclare @docum_code nvarchar(50);\r\n"
                                 "set @idglobal_Clinic='{6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60}'\r\nset @docum_code='D-17'\r\n";
    // The query of the kinds answered by the one function: the type name, then the code, then the
    // clinic. The code is the document code except for kind 3, which passes the call's GUID, and
    // kind 4, which passes the plan's.
    auto tree = [](const std::string& type, const std::string& code) {
        return "select dbo.repl_fn_xum_html_seetree('" + type + "','" + code + "','" + kDocClinic + "')";
    };
    // The form version changes the outcome for kind 10: version 1 goes through the function and
    // version 2 through a stored procedure. Kind 15 is run with version 2 and still uses the
    // function. An empty query stands for a kind without a page.
    struct Case {
        int kind;
        int formVersion;
        std::string query;
    } cases[] = {
        {0, 1, tree("TtpVisit", "D-17")},
        {1, 1, tree("TtpVisitSecond", "D-17")},
        {2, 1, tree("TtpVysov", "D-17")},
        {3, 1, tree("TtpCall", "{11111111-2222-3333-4444-555555555555}")},
        {4, 1, tree("TtpPlanWrk", "{99999999-8888-7777-6666-555555555555}")},
        {5, 1, tree("TtpBills", "D-17")},
        {8, 1, tree("TtpRecomend", "D-17")},
        {9, 1, tree("TtpFiles", "D-17")},
        {10, 1, tree("TtpDocument", "D-17")},
        {15, 2, tree("TtpDocument", "D-17")},
        {20, 1, tree("TtpRecepts", "D-17")},
        {10, 2, docBatch + "exec  [dbo].[pr_xumHTML_F2_SeeDocument]\t@docum_code,@idglobal_clinic;"},
        {6, 1, docBatch + "exec  [dbo].[pr_xumHTML_ListReferralsInDocument]\t@docum_code,@idglobal_clinic;"},
        {7, 1, docBatch + "exec  [dbo].[pr_xumHTML_ListServicesInDocument]\t@docum_code,@idglobal_clinic;"},
        {11, 1, docBatch + "exec [dbo].[pr_HTML_StatDocument] @docum_code,@idglobal_clinic;"},
        {12, 1, docBatch + "exec [dbo].[pr_HTML_StatDocument] @docum_code,@idglobal_clinic;"},
        {14, 1, docBatch + "exec [dbo].[pr_HTML_LabReestrDocument] @docum_code,@idglobal_clinic;"},
        {16, 1,
         "declare @idglobal_Clinic uniqueidentifier;\r\ndeclare @idrrr  uniqueidentifier;\r\n"
         "set @idglobal_Clinic='{6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60}'\r\n"
         "set @idrrr='{11111111-2222-3333-4444-555555555555}'\r\nexec [dbo].[pr_HTML_RecordToPriem] @idrrr,@idglobal_clinic;"},
        {13, 1, ""},
        {17, 1, ""},
        {18, 1, ""},
        {19, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        TJournalNode n = Node(c.kind);
        n.FormVersion = c.formVersion;
        EXPECT_EQ(clientcards::JournalHtmlQuery(n), c.query);
    }
    // The code goes into a quoted SQL literal, so D'1 has to arrive as D''1; a single quote would
    // end the literal after the D.
    TJournalNode quoted = Node(0);
    quoted.DocumCode = "D'1";
    EXPECT_EQ(clientcards::JournalHtmlQuery(quoted), tree("TtpVisit", "D''1")) << "quotes doubled";
}

TEST(JournalParamsTest, OneLineOneBlankEachSideOfTheColonGuidsWithoutBraces) {
    EXPECT_EQ(clientcards::JsonParams({{"gl-docum-code", clientcards::BareGuid(kGlCode)}}),
              std::string("{\"gl-docum-code\" : \"") + kBare + "\"}");
    // Two parameters are joined by a comma and a blank, and they keep the order in which they were
    // given.
    EXPECT_EQ(clientcards::JsonParams({{"pacient-card", "K1"}, {"idglobal-clinic", "C"}}),
              "{\"pacient-card\" : \"K1\", \"idglobal-clinic\" : \"C\"}");
    EXPECT_EQ(clientcards::JsonParams({{"a", "say \"hi\" \\ bye"}}), R"({"a" : "say \"hi\" \\ bye"})")
        << "a value cannot end the string early";
}

class JournalPrintsTest : public JournalWebTest {
protected:
    std::unique_ptr<TmkJournalPrints> prints;

    void SetUp() override {
        JournalWebTest::SetUp();
        // Message boxes are accepted by the script, and their texts stay readable through Boxes().
        dialogs.SetAcceptPlainMessages(true);
        prints = std::make_unique<TmkJournalPrints>();
        // The connection is handed over before the two settings loads. The service log is cleared
        // last, so the tests count the requests they cause themselves.
        prints->SetRemoteServer(&connection);
        prints->IdGr = "K1";
        prints->LoadServiceSettings();
        prints->LoadLinkSettings();
        service.ClearLog();
    }
    void TearDown() override {
        // The prints object holds the address of the fixture's connection, so it goes before the
        // base teardown.
        prints.reset();
        JournalWebTest::TearDown();
    }
    // Waits for the page in the print window's browser; a test that reads the page source or the
    // service log after a print calls this first, because the post is made by the browser.
    void WaitShown() { EXPECT_TRUE(prints->PrintForm().WebChromium->WaitForLoad(10000)); }
    std::vector<std::string> Boxes() const { return dialogs.Texts(); }
};

TEST_F(JournalPrintsTest, TheHtmlOfANodeComesFromTheDatabaseAndAFailingQueryGivesTheErrorPage) {
    // An existing 'QV' row is removed before the insert, so the code has one name and the page can
    // be checked against it.
    Exec("delete from dbo.cfg_HH_DOC_CODES where HH_DOC_CODE in ('QV'); insert into dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME) values ('QV', N'Визит')");
    // Ties document D-17, the code that Node() gives, to the 'QV' form; this is how the name on
    // the page is found.
    Exec("insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, HH_DOC_CODE, IDKART) values ('D-17', 'QV', 'K1')");
    prints->Selected = Node(0);
    const std::string page = prints->fn_get_html_ofNode();
    EXPECT_NE(page.find("<h1 id=\"type\">TtpVisit</h1>"), std::string::npos) << page;
    EXPECT_NE(page.find("<p id=\"name\">Визит</p>"), std::string::npos) << page;

    prints->Selected = Node(11);
    EXPECT_NE(prints->fn_get_html_ofNode().find("Стационар"), std::string::npos);
    // The same node is asked again after its procedure is gone, so the query text is unchanged and
    // just its execution fails.
    Exec("drop procedure dbo.pr_HTML_StatDocument");
    const std::string error = prints->fn_get_html_ofNode();
    // A result of 0 from rfind with position 0 means that the page starts with this text. The
    // error message sits between the first heading's tags and is not compared; the text of the
    // failed query follows under the second heading.
    EXPECT_EQ(error.rfind("<html><body><h1>", 0), 0u) << error;
    EXPECT_NE(error.find("</h1><h2>Текст запроса:</h2>" + clientcards::JournalHtmlQuery(Node(11)) + "</body></html>"),
              std::string::npos);

    // Kind 13 has an empty query and a reset selection has no node; both give an empty page and
    // not the error page.
    prints->Selected = Node(13);
    EXPECT_EQ(prints->fn_get_html_ofNode(), "");
    prints->Selected.reset();
    EXPECT_EQ(prints->fn_get_html_ofNode(), "");
}

TEST_F(JournalPrintsTest, PrintDocumentPostsTheMethodOfItsKindOrShowsTheNoFormPage) {
    // The two expectations are independent: kinds 11 and 15 post a method and still take the
    // node's caption, kinds 3, 4, 12 and 20 post nothing and show the no-form page, and the
    // remaining ones post and leave the window's caption alone.
    struct Case {
        int kind;
        const char* method; // nullptr: nothing posted
        bool noFormPage;
    } cases[] = {{0, "clinic.visit1", false},  {1, "clinic.visit2", false},      {2, "home.vyzov", false},
                 {8, "print.recomendation", false}, {10, "tree.document", false}, {14, "laboratory.register", false},
                 {11, "hospital.hotel", true}, {15, "laboratory.direction", true}, {3, nullptr, true},
                 {4, nullptr, true},           {12, nullptr, true},               {20, nullptr, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        service.ClearLog();
        // The caption is put back before each case, since a case with noFormPage replaces it and
        // the next one would otherwise start from the wrong text.
        prints->PrintWindow().SetCaption("Просмотр документа");
        prints->Selected = Node(c.kind, "Узел вида " + std::to_string(c.kind));
        prints->PrintDocument();
        WaitShown();
        EXPECT_TRUE(prints->PrintWindow().Visible());
        EXPECT_EQ(prints->PrintWindow().Caption(), c.noFormPage ? "Узел вида " + std::to_string(c.kind)
                                                                : std::string("Просмотр документа"));
        const auto calls = service.Log();
        // Without a method the page is produced locally: the log stays empty and the browser holds
        // the text saying that the node type has no HTML form. The checks of the request below do
        // not apply, hence the continue.
        if (!c.method) {
            EXPECT_TRUE(calls.empty());
            EXPECT_NE(prints->PrintForm().WebChromium->MainFrameSource().find("Тип узла не имеет HTML формы"),
                      std::string::npos);
            continue;
        }
        // A fatal check, because the lines below read calls[0].
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].Path, "/rpc");
        EXPECT_EQ(calls[0].RpcMethod, c.method);
        EXPECT_EQ(calls[0].Params, std::string("{\"gl-docum-code\" : \"") + kBare + "\"}");
        // A GUID without braces has 32 hexadecimal digits and 4 hyphens, which makes 36
        // characters.
        EXPECT_EQ(calls[0].RpcId.size(), 36u) << "a fresh GUID without braces: " << calls[0].RpcId;
        EXPECT_EQ(calls[0].RpcId.find('{'), std::string::npos);
        std::vector<std::string> names;
        std::string key;
        for (auto& h : calls[0].Headers) {
            // Content-Length and Host are left out of the list; the other headers are compared
            // together with their order.
            if (h.first != "Content-Length" && h.first != "Host") names.push_back(h.first);
            if (h.first == "Authorization") key = h.second;
        }
        EXPECT_EQ(names, (std::vector<std::string>{"Authorization", "Content-Type", "User-Agent", "Accept"}))
            << "the HTTP client puts Host first on the wire";
        EXPECT_EQ(key, kLinkKey) << "the link client's key replaces the frame's";
        EXPECT_NE(prints->PrintForm().WebChromium->MainFrameSource().find(c.method), std::string::npos)
            << "the service's page is shown";
    }
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

TEST_F(JournalPrintsTest, WithoutANodeThePrintsSayNoNodeNormsOpenTheWindowAndLinksDoNothing) {
    // With no node the three prints that need one each show the same box and leave the window
    // closed.
    prints->Selected.reset();
    prints->PrintDocument();
    prints->PrintBill();
    prints->PrintActBill();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Узел не выбран !", "Узел не выбран !", "Узел не выбран !"}));
    EXPECT_FALSE(prints->PrintWindow().Visible());
    // Norms differ from the other prints: without a node, or with a node that is not a document,
    // the window opens but no request is sent. The empty log below covers both calls and the link
    // call between them.
    prints->PrintNorms();
    EXPECT_TRUE(prints->PrintWindow().Visible());
    prints->PrintOpenWeb();
    prints->Selected = Node(0);
    prints->PrintNorms();
    EXPECT_TRUE(service.Log().empty()) << "norms are asked only for a document";
    EXPECT_TRUE(opened.empty());

    prints->Selected = Node(10);
    prints->PrintNorms();
    WaitShown();
    ASSERT_EQ(service.Log().size(), 1u);
    EXPECT_EQ(service.Log()[0].RpcMethod, "document.lab.norms");
}

// A bills frame of the payments area that answers for one document.
class FakeBills : public clientcards::IJournalBills {
public:
    // One line for each call, with the arguments the test compares; the loop clears it between
    // cases.
    std::vector<std::string> asked;
    // Returns the id with braces, so the posted gl-id-bill shows that they were removed on the
    // way.
    std::string FirstBillId(remote::TCustomRemoteServer*, const std::string& doc, const std::string& clinic,
                            bool global) override {
        asked.push_back("bill " + doc + " " + clinic + (global ? " global" : ""));
        return "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";
    }
    // Returns a whole page and not an id: an act is shown straight from this HTML, and the test
    // looks for its heading in the browser.
    std::string FirstBillAct(remote::TCustomRemoteServer*, const std::string& doc, const std::string&, bool) override {
        asked.push_back("act " + doc);
        return "<html><body><h1>Акт выполненных работ</h1></body></html>";
    }
};

TEST_F(JournalPrintsTest, BillsAndActsOfADocument) {
    FakeBills bills;
    // The registration takes the address of a local object, so the test withdraws it at the end
    // with a null pointer, before that object goes out of scope.
    clientcards::RegisterJournalBills(&bills);
    // HasBill and CountBills decide for a document: one bill prints, two stop with a box, none
    // ends silently. Kind 5 prints even with HasBill false and a count of 0, and a visit (kind 0)
    // prints nothing although it has one bill.
    struct Case {
        int kind;
        bool hasBill;
        int count;
        bool printed;
        std::vector<std::string> boxes;
    } cases[] = {{10, true, 1, true, {}},
                 {5, false, 0, true, {}}, // a bills group always has one; no count recorded
                 {10, true, 2, false, {"Более одного счета !"}},
                 {10, false, 0, false, {}},
                 {0, true, 1, false, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.count));
        service.ClearLog();
        bills.asked.clear();
        // A script of its own for each case, so its texts belong to that case alone.
        vcl::TDialogScript script;
        script.SetAcceptPlainMessages(true);
        auto n = Node(c.kind);
        n.HasBill = c.hasBill;
        n.CountBills = c.count;
        prints->Selected = n;
        prints->PrintBill();
        if (c.printed) {
            WaitShown();
            ASSERT_EQ(service.Log().size(), 1u);
            EXPECT_EQ(service.Log()[0].RpcMethod, "billprint");
            EXPECT_EQ(service.Log()[0].Params, "{\"gl-id-bill\" : \"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE\"}");
            // The bill is looked up by document code and clinic with the global flag set. In the
            // cases that do not print, the lookup must not happen at all.
            EXPECT_EQ(bills.asked, (std::vector<std::string>{std::string("bill D-17 ") + kDocClinic + " global"}));
        } else {
            EXPECT_TRUE(service.Log().empty());
            EXPECT_TRUE(bills.asked.empty());
        }
        EXPECT_EQ(script.Texts(), c.boxes);
    }

    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    // Two bills again, now for the act: PrintBill stopped at this count, while PrintActBill shows
    // its warning and then goes on to the page.
    auto two = Node(10);
    two.HasBill = true;
    two.CountBills = 2;
    prints->Selected = two;
    prints->PrintActBill();
    WaitShown();
    EXPECT_EQ(script.Texts(), std::vector<std::string>{"Более одного счета"}) << "only a warning before the act";
    EXPECT_NE(prints->PrintForm().WebChromium->MainFrameSource().find("Акт выполненных работ"), std::string::npos);
    // Showing an act also leaves the print form set to mail from the browser.
    EXPECT_TRUE(prints->PrintForm().MailFromBrowser());
    // Clears the registered pointer while the fake still exists.
    clientcards::RegisterJournalBills(nullptr);
}

TEST_F(JournalPrintsTest, TheDocumentLinkGoesThroughTheDatabaseToTheShell) {
    // The ids in the addresses rise by one with each request, LNK-1 to LNK-3, so the cases depend
    // on their order. Kind 8 opens /dc and the others /doc; kind 11 asks at /doclink and also
    // copies the address to the clipboard.
    struct Case {
        int kind;
        const char* path;
        const char* method;
        std::string address;
        bool clipboard;
    } cases[] = {{8, "/link", "print.recomendation", std::string(kPublic) + "/dc?id=LNK-1", false},
                 {10, "/link", "tree.document", std::string(kPublic) + "/doc?id=LNK-2", false},
                 {11, "/doclink", "hospital.hotel", std::string(kPublic) + "/doc?id=LNK-3", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        service.ClearLog();
        opened.clear();
        // Emptied before each case, so the check below cannot pass or fail on an address copied
        // earlier.
        vcl::Clipboard().SetAsText("");
        prints->Selected = Node(c.kind);
        prints->PrintOpenWeb();
        ASSERT_EQ(service.Log().size(), 1u);
        EXPECT_EQ(service.Log()[0].Path, c.path);
        EXPECT_EQ(service.Log()[0].RpcMethod, c.method);
        EXPECT_EQ(service.Log()[0].Params, std::string("{\"gl-docum-code\" : \"") + kBare + "\"}");
        EXPECT_EQ(opened, std::vector<std::string>{c.address});
        EXPECT_EQ(vcl::Clipboard().AsText(), c.clipboard ? c.address : "");
    }
    service.ClearLog();
    prints->Selected = Node(0);
    prints->PrintOpenWeb();
    EXPECT_TRUE(service.Log().empty()) << "a visit has no document link";
}

TEST_F(JournalPrintsTest, ALinkReplyWithoutAnIdOpensNothing) {
    prints->Selected = Node(10);
    // The request is made and answered, but the answer brings no id. An address built from it
    // would end in an empty id, so the shell must not be called.
    service.SetLinkError(404);
    prints->PrintOpenWeb();
    EXPECT_EQ(service.Log().size(), 1u);
    EXPECT_TRUE(opened.empty()) << "no bare /doc?id= address";

    // The link error is switched off first, so the second call meets just the failing status; its
    // number has to appear in the last box shown.
    service.SetLinkError(0);
    service.SetLinkStatus(500);
    prints->PrintOpenWeb();
    EXPECT_TRUE(opened.empty());
    EXPECT_NE(dialogs.Texts().back().find("500"), std::string::npos) << "the link client reports the status";
}

TEST_F(JournalPrintsTest, TheReplyProcedureGetsTheReplyInBase64LinesOf76) {
    // The 120 letters x alone take 160 characters in base64, more than two lines of 76, so the
    // line breaks are certain to appear. The Cyrillic part of the id shows that non-ASCII text
    // survives the trip through the database.
    std::string reply = R"({"jsonrpc": "2.0", "result": {"id": "ДЛИННЫЙ-)";
    reply += std::string(120, 'x') + R"("}, "id": "1"})";
    // Drops the commands recorded so far, so the batch found below comes from this call.
    connection.proxy->commandTexts.clear();
    EXPECT_EQ(prints->prsys_get_json_result(reply), "ДЛИННЫЙ-" + std::string(120, 'x'));
    const auto texts = TakeTexts();
    const int at = IndexOf(texts, "prsys_Doclink_readDataFromJSON");
    // A fatal check, because the index is used to read the list on the next line.
    ASSERT_GE(at, 0);
    const std::string& batch = texts[static_cast<std::size_t>(at)];
    const std::string base64 = common::ReplyToBase64(reply);
    // The reply travels inside a quoted SQL literal. Base64 contains no apostrophe, so a reply
    // with any text cannot end that literal, and no doubling of quotes is needed.
    EXPECT_EQ(batch, "declare @idPath int;\r\ndeclare @uds_JSON nvarchar(max);\r\nset @idPath=1;\r\nset @uds_JSON='" +
                         base64 + "';\r\nexec dbo.prsys_Doclink_readDataFromJSON @idPath,@uds_JSON;");
    ASSERT_NE(base64.find("\r\n"), std::string::npos);
    EXPECT_EQ(base64.find("\r\n"), 76u) << "lines of 76 characters";

    // A reply that carries an error, or is not JSON at all, gives an empty id and no exception.
    EXPECT_EQ(prints->prsys_get_json_result(R"({"jsonrpc": "2.0", "error": {"code": 7}, "id": "1"})"), "");
    EXPECT_EQ(prints->prsys_get_json_result("not json"), "");
}

TEST_F(JournalPrintsTest, TheListOfDirectionsAndTheEmailsOfTheGroup) {
    Exec("update dbo.Clients set Email = N'petrov@example.ru' where ID_Client = 'CL1'");
    Exec("update dbo.Pacients set idgr_pets = '5B0C1D2E-3F40-4152-8364-75869708A9B0' where IDKART = 'K1'");
    // The group is stored without braces and asked with them, and the address is still found.
    prints->IdGr = "{5B0C1D2E-3F40-4152-8364-75869708A9B0}";
    EXPECT_EQ(prints->GetPetGroupEmails(), "petrov@example.ru");
    // A group code with a quote finds no address, but the command must reach the server with the
    // quote doubled, as 'K''1'.
    prints->IdGr = "K'1";
    connection.proxy->commandTexts.clear();
    EXPECT_EQ(prints->GetPetGroupEmails(), "");
    EXPECT_GE(IndexOf(TakeTexts(), "exec dbo.pr_get_list_emails_by_pets_group 'K''1'"), 0);

    // The list is asked by card and clinic with no node selected; the clinic is set with braces
    // and leaves without them.
    prints->IdAmbulatorKarta = "K1";
    prints->SelfIdGlobalClinic = kDocClinic;
    prints->PrintListDirections();
    ASSERT_EQ(service.Log().size(), 1u);
    EXPECT_EQ(service.Log()[0].Path, "/rpc");
    EXPECT_EQ(service.Log()[0].RpcMethod, "card.list.directions");
    EXPECT_EQ(service.Log()[0].Params,
              "{\"pacient-card\" : \"K1\", \"idglobal-clinic\" : \"6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60\"}");
    EXPECT_EQ(service.Log()[0].Headers.size() > 0, true);
}

} // namespace
