// The card window's document view over the real server in-process and the clinic web service stand-in
// on loopback: the node view by kind (the service's page or the journal's own HTML), the two posting
// routines (path, method, fresh id, params; headers in order; the body in Windows-1251; the Host
// setting), the bill details, the visit history by mode, the export to the word processor, the
// print-window reports and templates, and the print buttons that call the journal.

#include "FakeJournal.h"
#include "JournalWebFixture.h"

#include "modules/clientcards/card/CardHooks.h"
#include "modules/clientcards/card/CardJournal.h"
#include "modules/clientcards/card/Tfr_listFilesAtt.h"
#include "modules/clientcards/card/Tfr_mkfDateEdit.h"
#include "modules/clientcards/card/TnewMorda.h"

#include "common/foundation/PrintWebForm.h"
#include "common/foundation/WebSbp.h"

#include "com/ClassRegistry.h"
#include "office/Automation.h"
#include "os/TRegistry.h"
#include "rtl/DateTime.h"
#include "rtl/Encoding.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"
#include "web/Chromium.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using clientcards::TnewMorda;
using clientcards::testing::JournalWebTest;

// Checks what the window shows and sends when a node of the journal is selected or a report is
// called. The fake journal supplies the node's kind, codes and HTML; the window either posts a
// request to the local service or loads that HTML into its view. The tests then compare the
// service's log, the text of the page, the SQL texts and the dialogs. Pages load asynchronously,
// so a test waits for the view or the print window before it reads the log. The logs are emptied
// after the set-up, since many checks count requests exactly.
constexpr const char* kGl = "{0F8FAD5B-D9CB-469F-A165-70867728950E}";
// The entry's code as the requests carry it, without braces.
constexpr const char* kBare = "0F8FAD5B-D9CB-469F-A165-70867728950E";

using clientcards::testing::FakeJournal;

std::string ReadAll(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as written, without changing line ends. A file that cannot be
    // opened gives an empty string, so the comparison with the expected text fails.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class CardViewTest : public JournalWebTest {
protected:
    std::unique_ptr<TnewMorda> w;
    FakeJournal journal;

    void SetUp() override {
        JournalWebTest::SetUp();
        w = std::make_unique<TnewMorda>(nullptr);
        w->Login = "Иванова";
        w->Password = "пароль";
        w->SetRemoteServer(&connection);
        w->IdKart = "K1";
        w->IdGlobalClinic = kClinic;
        w->IdDoctor = 42;
        w->LoadDocumentView();
        w->LoadWebClients();
        // The window gets a raw pointer to a member of the fixture, which is why TearDown destroys
        // the window first.
        w->Journal = &journal;
        // Loading the view and the clients can leave requests and SQL texts behind; both records
        // are emptied so the tests see their own.
        service.ClearLog();
        connection.proxy->commandTexts.clear();
    }
    void TearDown() override {
        w.reset();
        JournalWebTest::TearDown();
    }
    // Reports a timeout but lets the test go on, so the checks that follow still show what did
    // arrive.
    void WaitView() { EXPECT_TRUE(w->vyp_crm->WaitForLoad(10000)); }
    void WaitPrint() { EXPECT_TRUE(w->CardPrintForm->WebChromium->WaitForLoad(10000)); }
    // Leaves out the two headers that are checked elsewhere or depend on the body, and keeps the
    // rest in the order received, which the caller compares.
    static std::vector<std::string> NamesWithoutHostAndLength(const outside::TClinicWebService::Call& call) {
        std::vector<std::string> names;
        for (auto& h : call.Headers)
            if (h.first != "Host" && h.first != "Content-Length") names.push_back(h.first);
        return names;
    }
    // Gives the first header with exactly this spelling. A missing one gives an empty string, so a
    // comparison with a real value fails.
    static std::string HeaderOf(const outside::TClinicWebService::Call& call, const std::string& name) {
        for (auto& h : call.Headers)
            if (h.first == name) return h.second;
        return {};
    }
};

TEST_F(CardViewTest, ANodeIsShownFromTheServiceByItsKindOrFromTheJournalsOwnHtml) {
    // Pairs the kinds with the service's methods. A null method stands for the kinds the service
    // has no page for, where the journal's own HTML is loaded.
    struct Case {
        int kind;
        const char* method; // nullptr: the journal's own HTML
    } cases[] = {{0, "clinic.visit1"},       {1, "clinic.visit2"},     {2, "home.vyzov"},
                 {3, "tree.call"},           {4, "tree.plan"},         {5, "tree.bills"},
                 {6, "tree.direct"},         {7, "tree.services"},     {8, "tree.recomendation"},
                 {10, "tree.document"},      {11, "hospital.hotel"},   {14, "laboratory.register"},
                 {16, "tree.maketoappointment"}, {20, "tree.recipes"}, {9, nullptr},
                 {12, nullptr},              {13, nullptr},            {15, nullptr},
                 {17, nullptr},              {18, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Both records start empty on each pass, because the checks count one request and look for
        // the "html" call of this kind alone.
        service.ClearLog();
        journal.calls.clear();
        journal.kind = c.kind;
        w->ShowSelectedNode();
        WaitView();
        const auto log = service.Log();
        if (!c.method) {
            EXPECT_TRUE(log.empty());
            EXPECT_EQ(w->vyp_crm->MainFrameSource(), journal.html);
            // HTML loaded from a string gets this fixed address, which also shows that the page
            // did not come from the service.
            EXPECT_EQ(w->vyp_crm->MainFrameUrl(), TnewMorda::kViewAddress);
            continue;
        }
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].HttpMethod, "POST") << "the HTTP client sends the method upper-cased";
        EXPECT_EQ(log[0].Path, "/rpc");
        EXPECT_EQ(log[0].RpcMethod, c.method);
        EXPECT_EQ(log[0].Params, std::string("{\"gl-docum-code\" : \"") + kBare + "\"}");
        // 36 characters are a GUID in text form without braces: 32 digits and 4 hyphens.
        EXPECT_EQ(log[0].RpcId.size(), 36u);
        EXPECT_NE(w->vyp_crm->MainFrameSource().find(c.method), std::string::npos) << "the service's page";
        // For a kind shown by the service the journal must not even be asked for its HTML.
        EXPECT_EQ(std::count(journal.calls.begin(), journal.calls.end(), "html"), 0);
    }
}

TEST_F(CardViewTest, ThePostCarriesFiveHeadersInOrderAndTheBodyInWindows1251) {
    journal.kind = 0;
    w->ShowSelectedNode();
    WaitView();
    const auto call = service.Log().at(0);
    EXPECT_EQ(NamesWithoutHostAndLength(call),
              (std::vector<std::string>{"Authorization", "Content-Type", "User-Agent", "Accept"}));
    EXPECT_EQ(HeaderOf(call, "Authorization"), kLinkKey);
    EXPECT_EQ(HeaderOf(call, "Host"), service.Url("").substr(7)) << "the client's host by default";
    EXPECT_EQ(HeaderOf(call, "Content-Type"), "application/json");
    EXPECT_EQ(HeaderOf(call, "User-Agent"), "Mozilla/5.0 (Windows NT 5.1; rv:30.0) Gecko/20100101 Firefox/30.0");
    EXPECT_EQ(HeaderOf(call, "Accept"), "*/*");
    // Takes the raw bytes as received. Converted from Windows-1251 to UTF-8 they must equal the
    // request the client builds, which shows both the encoding and that nothing was lost.
    const std::string sent = service.Requests().back().Body;
    EXPECT_EQ(rtl::Cp1251ToUtf8(sent), w->CardLinkClient->Rpc().BuildRequest());

    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    // The second argument lets the key be created, so the test does not depend on what the
    // registry holds.
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true));
    reg.WriteString("WEBLINK_HOST", "clinicweb.local");
    // The same window sends again without loading its clients anew, so the setting must be read
    // when a request is made and not kept from the start.
    w->ShowSelectedNode();
    WaitView();
    EXPECT_EQ(HeaderOf(service.Log().back(), "Host"), "clinicweb.local") << "the installation's setting";
    const std::string id1 = service.Log()[0].RpcId, id2 = service.Log()[1].RpcId;
    EXPECT_NE(id1, id2) << "a fresh id for every request";
}

// This kind needs two codes besides the entry's own; both come from the journal and are written
// without braces, in this order.
TEST_F(CardViewTest, ALaboratoryResultCarriesItsTemplateAndServiceWithoutABox) {
    journal.kind = 19;
    w->ShowSelectedNode();
    WaitView();
    ASSERT_EQ(service.Log().size(), 1u);
    EXPECT_EQ(service.Log()[0].RpcMethod, "tree.labdocument");
    EXPECT_EQ(service.Log()[0].Params,
              std::string("{\"gl-docum-code\" : \"") + kBare +
                  "\", \"id-lab-shablone\" : \"AAAAAAAA-0000-0000-0000-000000000001\", "
                  "\"gl-ind-services\" : \"BBBBBBBB-0000-0000-0000-000000000002\"}");
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{}) << "the request is not shown in a message box";
}

TEST_F(CardViewTest, ButtonStatesFilesPanelTheShortListAndNoSelection) {
    struct Case {
        bool canPrint, hasBill;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        journal.canPrint = c.canPrint;
        journal.hasBill = c.hasBill;
        // Kind 9 is shown from the journal's own HTML, so the selection changes the buttons
        // without sending a request; the empty log at the end relies on that.
        journal.kind = 9;
        w->ShowSelectedNode();
        EXPECT_EQ(w->rzbtnPrintDocument->Enabled(), c.canPrint);
        EXPECT_EQ(w->rzBtnPrintBill->Enabled(), c.hasBill);
        EXPECT_EQ(w->rzBtnPrintActBill->Enabled(), c.hasBill);
    }
    EXPECT_EQ(journal.filesPanel, w->rzFileListPanel);
    EXPECT_EQ(journal.filesFrame, w->FilesFrame);
    EXPECT_EQ(w->FilesFrame->Login, "Иванова");
    EXPECT_EQ(w->FilesFrame->WindowDoctorId, 42);
    EXPECT_EQ(w->rzFileListPanel->Caption(), "Прикрепленные файлы");

    // The page must have finished loading before its text is kept, or the later comparison would
    // be made with a half-loaded view.
    WaitView();
    const std::string page = w->vyp_crm->MainFrameSource();
    journal.calls.clear();
    // The node with this text stands for the entries left out of the short list. Selecting it
    // makes the journal switch to the full list and load, and nothing is displayed.
    journal.text = "... Показать остальные узлы";
    w->ShowSelectedNode();
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"full list", "load"}));
    EXPECT_EQ(w->vyp_crm->MainFrameSource(), page) << "the view keeps its page";

    journal.calls.clear();
    journal.text = "Визит";
    // Three states with nothing to show follow: no selected node, no nodes at all, and no journal.
    // They are checked together below, so neither the journal nor the service may be touched in
    // any of them.
    journal.selected = false;
    w->ShowSelectedNode();
    journal.selected = true;
    journal.nodes = false;
    w->ShowSelectedNode();
    w->Journal = nullptr;
    w->ShowSelectedNode();
    EXPECT_TRUE(journal.calls.empty());
    EXPECT_TRUE(service.Log().empty());
}

TEST_F(CardViewTest, ThePrintButtonsCallTheJournal) {
    w->rzbtnPrintDocument->Click();
    w->rzBtnPrintBill->Click();
    w->rzBtnPrintActBill->Click();
    w->rzAddFile->Click();
    // The toolbar button and the menu item below lead to the same journal call, hence the two
    // equal entries in the expected list.
    w->RzToolButton26->Click();
    w->miOpenInBrowser->Click();
    w->miPrintNorms->Click();
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"PrintDocument", "PrintBill", "PrintActBill", "AddFiles",
                                                       "PrintOpenWeb", "PrintOpenWeb", "PrintNorms"}));
    EXPECT_EQ(w->rzbtnPrintDocument->Hint(), "Документ - просмотр, печать, отправка по e-mail");
    EXPECT_EQ(w->RzToolButton15->Hint(), "История всех визитов");
}

TEST_F(CardViewTest, TheOpenButtonAndTheBrowserItemFollowTheirMenuParameter) {
    struct Case {
        // "0" alone switches the button and the item off; without a row they stay enabled.
        const char* value; // null: no row
        bool enabled;
    } cases[] = {{"0", false}, {"1", true}, {nullptr, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "none");
        // Removes the row of the previous case, so that the null case really runs without one.
        Exec("delete from dbo.cfg_menu_params where idmenu_param = '{7056128D-41C3-41D0-915C-D938C5DC5C7A}'");
        if (c.value)
            Exec(std::string("insert into dbo.cfg_menu_params (idmenu_param, ValuePar) values "
                             "('{7056128D-41C3-41D0-915C-D938C5DC5C7A}', N'") + c.value + "')");
        // The parameter takes effect when the visibility is set anew, so this call has to follow
        // the change in the table.
        w->SetElementsVisibility();
        EXPECT_EQ(w->RzToolButton26->Enabled(), c.enabled);
        EXPECT_EQ(w->miOpenInBrowser->Enabled(), c.enabled);
    }
    // Selecting a node sets the states of the print buttons, but this one depends on the parameter
    // alone; the last case has left it enabled.
    journal.kind = 3;
    w->ShowSelectedNode();
    EXPECT_TRUE(w->RzToolButton26->Enabled()) << "whatever node is selected";
}

TEST_F(CardViewTest, TheBillDetailsGoToTheBillsPathOfTheFastPaymentClient) {
    w->ShowBillDetails();
    WaitView();
    ASSERT_EQ(service.Log().size(), 1u);
    const auto call = service.Log()[0];
    // The bills go to a path and a key of their own, unlike the node requests, which use /rpc and
    // kLinkKey. The clinic is sent without braces and the doctor's number as text.
    EXPECT_EQ(call.Path, "/bills");
    EXPECT_EQ(call.RpcMethod, "bills.vdetails");
    EXPECT_EQ(call.Params, "{\"idcard\" : \"K1\", \"idclinic\" : \"6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60\", "
                           "\"iduser\" : \"42\"}");
    EXPECT_EQ(HeaderOf(call, "Authorization"), "sbp-key");
}

TEST_F(CardViewTest, TheHistoryOfAllVisitsByTheModeOfTheBase) {
    // Calls the handler itself with a null sender, so it must not depend on which button was
    // pressed.
    w->RzToolButton15Click(nullptr);
    WaitView();
    EXPECT_NE(w->vyp_crm->MainFrameSource().find("<p id=\"card\">K1</p>"), std::string::npos);
    // On a base that is not global the history comes from a function that takes the card.
    EXPECT_GE(IndexOf(TakeTexts(), "select [dbo].[fn_HTML_xum_VYPISKA]('K1')"), 0);

    // Turns the same base into a global one. The window is not reopened, so the mode has to be
    // read for each history; the query now takes the animal's group and leaves the card aside.
    Exec("update dbo.sys_db_identity set IsGlobal=1");
    w->IdGrPets = "{22222222-0000-0000-0000-000000000003}";
    w->RzToolButton15Click(nullptr);
    WaitView();
    EXPECT_NE(w->vyp_crm->MainFrameSource().find("22222222-0000-0000-0000-000000000003"), std::string::npos);
    EXPECT_GE(IndexOf(TakeTexts(), "declare @res nvarchar(max);\r\ndeclare @grpet uniqueidentifier;\r\n"
                                   "set @grpet='{22222222-0000-0000-0000-000000000003}'\r\n"
                                   "exec dbo.pr_repl_getNew_Vypiska @grpet, @res output\r\nselect @res "),
              0);
}

TEST_F(CardViewTest, TheExportToTheWordProcessorWritesOneFileAndOpensItEachTime) {
    office::RegisterAutomationClasses();
    w->vyp_crm->LoadString("<html><body>Выписка</body></html>", TnewMorda::kViewAddress);
    WaitView();
    // The button and the direct call below both export, so the same file is written twice and
    // opened twice.
    w->rzBtnExportWord->Click();
    w->ExportViewToWord();
    // Turns the Windows path into the place where the file lies on the machine that runs the test.
    const auto file = os::MapPath("C:\\corvalt\\1.htm");
    EXPECT_EQ(ReadAll(file), "<html><body>Выписка</body></html>");
    EXPECT_EQ(opened, (std::vector<std::string>{file.string(), file.string()}));
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{});

    // Without its class in the registry the word processor counts as not installed, and the
    // message scripted below is expected.
    com::ClassRegistry::Default().Unregister("Word.Application");
    dialogs.Answer("Microsoft Word отсутствует!", vcl::mrOk);
    w->ExportViewToWord();
    // The registry is shared by the whole process, so the classes are put back before the checks,
    // whatever their result.
    office::RegisterAutomationClasses();
    // Still the two openings from before: the third export has stopped at the message.
    EXPECT_EQ(opened.size(), 2u) << "no word processor, nothing opened";
    EXPECT_EQ(dialogs.Problems(), "");
}

TEST_F(CardViewTest, TheRecommendationsHistoryAndATemplateInThePrintWindow) {
    w->ShowRecommendationsHistory();
    WaitPrint();
    EXPECT_EQ(w->CardPrintWindow->Caption(), "История рекомендаций v1.0");
    ASSERT_EQ(service.Log().size(), 1u);
    EXPECT_EQ(service.Log()[0].RpcMethod, "recomendations");
    EXPECT_EQ(service.Log()[0].Params, "{\"gl-docum-code\" : \"11111111-2222-3333-4444-555555555555\"}");
    EXPECT_EQ(HeaderOf(service.Log()[0], "Authorization"), kLinkKey);

    service.ClearLog();
    // A template without a code is ignored: nothing is requested.
    w->EditRecommendationTemplate("", "пусто");
    EXPECT_TRUE(service.Log().empty());
    w->EditRecommendationTemplate("{33333333-0000-0000-0000-000000000004}", "Вакцинация");
    WaitPrint();
    EXPECT_EQ(w->CardPrintWindow->Caption(), "Редактирование шаблона - Вакцинация");
    ASSERT_EQ(service.Log().size(), 1u);
    // Templates are fetched with a plain GET and not through the RPC call. The code goes out as a
    // form field and keeps its braces, unlike the codes in the JSON parameters.
    EXPECT_EQ(service.Log()[0].HttpMethod, "GET");
    EXPECT_EQ(service.Log()[0].Path, "/v10/recom/sample");
    EXPECT_EQ(service.Log()[0].Body, "gl-docum-code={33333333-0000-0000-0000-000000000004}");
    EXPECT_NE(w->CardPrintForm->WebChromium->MainFrameSource().find("Шаблон рекомендаций"), std::string::npos);
}

// The templates panel of the bills and payments area, recording what the window does with it.
class RecordingTemplates : public clientcards::IRecommendationTemplates {
public:
    std::vector<std::string> calls;
    // The window's double-click handler, kept so that the test can call it with a code and a name
    // of its choice.
    std::function<void(const std::string&, const std::string&)> open;
    void SetRemoteServer(remote::TCustomRemoteServer* server) override { calls.push_back(server ? "server" : "none"); }
    void ShowPanel() override { calls.push_back("show"); }
    void SetWorkerDoctorId(int id) override { calls.push_back("worker doctor " + std::to_string(id)); }
    void SetUserDoctor(const std::string& id) override { calls.push_back("user doctor " + id); }
    void LoadData() override { calls.push_back("load"); }
    void SetOnOpenTemplate(std::function<void(const std::string&, const std::string&)> o) override {
        open = std::move(o);
        calls.push_back("double click bound");
    }
    // Together with the width this places the print window: 120 + 600 and a gap of 10 put its left
    // edge at 730.
    int PanelLeft() override { return 120; }
    int PanelWidth() override { return 600; }
    void FocusList() override { calls.push_back("focus"); }
};

class TemplatesPanels : public clientcards::ICardPanels {
public:
    // Points to the object in the factory and does not own it; the window owns this wrapper alone.
    RecordingTemplates* templates;
    // Null stands for a panel that is not there, and the window has to work without it.
    clientcards::IActiveDirections* ActiveDirections() override { return nullptr; }
    clientcards::IRecommendationTemplates* RecommendationTemplates() override { return templates; }
};

class TemplatesFactory : public clientcards::ICardPanelsFactory {
public:
    // Lives in the factory, so the record can still be read whatever happens to the panels the
    // window owns.
    RecordingTemplates templates;
    std::unique_ptr<clientcards::ICardPanels> CreatePanels(TnewMorda&) override {
        auto p = std::make_unique<TemplatesPanels>();
        p->templates = &templates;
        return p;
    }
};

TEST_F(CardViewTest, TheTemplatesPanelLoadsForTheDoctorAndADoubleClickEditsBesideIt) {
    TemplatesFactory factory;
    // Registered just for the construction of this card. Its commands work after the factory is
    // withdrawn, since the panels were made in the constructor; the fixture's own window was built
    // without any.
    clientcards::RegisterCardPanelsFactory(&factory);
    auto card = std::make_unique<TnewMorda>(nullptr);
    clientcards::RegisterCardPanelsFactory(nullptr);
    card->SetRemoteServer(&connection);
    card->IdDoctor = 42;
    card->ShowRecommendationTemplates();
    // The doctor and the server must be known before the load. The handler for the double click is
    // bound after it.
    EXPECT_EQ(factory.templates.calls, (std::vector<std::string>{"server", "show", "worker doctor 42", "load",
                                                                 "double click bound", "user doctor 42"}));
    EXPECT_EQ(card->CardPrintWindow->Left(), 120 + 600 + 10);
    EXPECT_FALSE(card->CardPrintWindow->Visible()) << "shown and hidden once";
    EXPECT_EQ(card->CardPrintForm->BaseUrl(), service.Url("")) << "the print frame's service settings";

    factory.templates.calls.clear();
    // An empty code must not open the editor, whatever the name says.
    factory.templates.open("", "без кода");
    EXPECT_TRUE(service.Log().empty());
    factory.templates.open("{33333333-0000-0000-0000-000000000005}", "Кормление");
    EXPECT_TRUE(card->CardPrintForm->WebChromium->WaitForLoad(10000));
    EXPECT_EQ(card->CardPrintWindow->Caption(), "Редактирование шаблона - Кормление");
    ASSERT_EQ(service.Log().size(), 1u);
    EXPECT_EQ(service.Log()[0].Path, "/v10/recom/sample");
    // The record was emptied before, so this one entry belongs to the double click: the focus goes
    // back to the list.
    EXPECT_EQ(factory.templates.calls, std::vector<std::string>{"focus"});

    w->ShowRecommendationTemplates(); // no panels: nothing
}

// The dialog's range is read while it is open and compared afterwards with the caption, the
// request and the current month.
TEST_F(CardViewTest, TheLaboratoryRegistersProposeTheCurrentMonthAndACancelSendsNothing) {
    // Taken once, so the expected start and end belong to the same month.
    const rtl::TDateTime today = rtl::Date();
    std::string shownBegin, shownEnd;
    // Runs in place of the user when the dialog of this name opens: it notes the proposed dates,
    // changes nothing and accepts.
    dialogs.OnModal("frmLabPeriod", [&](vcl::TCustomForm& f) {
        EXPECT_EQ(f.Caption(), "Задайте временной диапазон");
        auto* range = dynamic_cast<clientcards::Tfr_mkfDateEdit*>(f.Components(0));
        ASSERT_NE(range, nullptr);
        shownBegin = rtl::FormatDateTime("yyyymmdd hh:nn:ss", range->BeginDate());
        shownEnd = rtl::FormatDateTime("yyyymmdd hh:nn:ss", range->EndDate());
        f.SetModalResult(vcl::mrOk);
    });
    w->ShowLabRegistersReport();
    WaitPrint();
    const std::string begin = rtl::FormatDateTime("yyyymmdd hh:nn:ss", rtl::StartOfTheMonth(today));
    // The time is written out by hand, as the range must reach the last second of the month: for
    // February 2025 it runs from 20250201 00:00:00 to 20250228 23:59:59.
    const std::string end = rtl::FormatDateTime("yyyymmdd", rtl::EndOfTheMonth(today)) + " 23:59:59";
    EXPECT_EQ(shownBegin, begin);
    EXPECT_EQ(shownEnd, end);
    EXPECT_EQ(w->CardPrintWindow->Caption(), "Лабораторные реестры за период");
    EXPECT_TRUE(w->CardPrintForm->ShowDateRange());
    ASSERT_EQ(service.Log().size(), 1u);
    EXPECT_EQ(service.Log()[0].RpcMethod, "laboratory.registers");
    EXPECT_EQ(service.Log()[0].Params, "{\"idclinic\" : \"6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60\", \"idkart\" : \"K1\", "
                                       "\"dtbeg\" : \"" + begin + "\", \"dtend\" : \"" + end + "\"}");

    service.ClearLog();
    // Replaces the accepting reaction for this dialog, so the second call ends with a cancel and
    // must not reach the service.
    dialogs.OnModal("frmLabPeriod", [](vcl::TCustomForm& f) { f.SetModalResult(vcl::mrCancel); });
    w->ShowLabRegistersReport();
    EXPECT_TRUE(service.Log().empty());
}

} // namespace
