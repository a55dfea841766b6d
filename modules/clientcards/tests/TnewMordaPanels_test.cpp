// The card window's commands that open the pop-up panels of the bills and payments area and of the
// documents, against recording panels: the values each panel gets and the calls in their order, the
// payment of the summary bill (a legal entity refused, the choices only for the parameter "1", the panel
// hidden for a zero sum), the checks of the prescriptions and requirements, and the print of an issued
// prescription on the clinic web service stand-in.

#include "FakeJournal.h"
#include "JournalWebFixture.h"

#include "modules/clientcards/card/CardHooks.h"
#include "modules/clientcards/card/CardJournal.h"
#include "modules/clientcards/card/Tfr_PanInsrtr.h"
#include "modules/clientcards/card/TnewMorda.h"

#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"
#include "web/Chromium.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using clientcards::TnewMorda;
using clientcards::testing::JournalWebTest;

// Gives the card window a set of recording panels and checks what its commands do with them. The
// factory owns one vector of texts; the panel setters and commands append to it, and a test
// empties it through Take and compares the sequence. Data flows back too: the panels answer with
// the sum and the prescriptions dataset a test has planted, and keep the print callback for the
// test to run. The window picks the panels up while it is constructed, so the factory has to be
// registered before that and withdrawn after the window is gone.
std::string ServerName(remote::TCustomRemoteServer* server) { return server ? "server" : "no server"; }

// Every panel of the card, writing what it is told into one journal.
class RecordingPanels : public clientcards::ICardPanels {
public:
    // A reference to the vector of the factory, not a copy: the window owns the panels, while the
    // test reads the texts from the factory.
    std::vector<std::string>& calls;
    explicit RecordingPanels(std::vector<std::string>& journal) : calls(journal) {}
    // Handed to the window by Payment::SummarySum. A test sets it before the click; 0 must lead to
    // "hidden", 500 to "shown".
    double sum = 0;
    // The dataset the window reaches through List(). The print callback reads its row, so a test
    // fills it with a query to have a prescription and closes it to have none.
    data::TClientDataSet prescriptions;
    // Empty until ShowPrescriptions has passed its callback through SetOnPrint; calling it is the
    // test's way of pressing print.
    std::function<void()> print;

    // A nested struct has no link to an enclosing object, so the owner is passed in as *this. The
    // constructor just stores the reference, which is why it may run while the owner is still
    // being built.
    struct Payment : clientcards::ISummaryBillPayment {
        RecordingPanels& p;
        explicit Payment(RecordingPanels& owner) : p(owner) {}
        void SetWorkerServer(remote::TCustomRemoteServer* s) override { p.Add("worker " + ServerName(s)); }
        void SetIdGlobalClinic(const std::string& v) override { p.Add("clinic " + v); }
        void SetIdKart(const std::string& v) override { p.Add("card " + v); }
        void SetIdDoctor(int v) override { p.Add("doctor " + std::to_string(v)); }
        void SetLogin(const std::string& v) override { p.Add("login " + v); }
        void SetIdClient(const std::string& v) override { p.Add("client " + v); }
        // Writes the caption rather than the address, so the expected text "balance Баланс" shows
        // which button was passed. A null button gives "balance " with nothing after it.
        void SetBalanceButton(vcl::TRzToolButton* b) override { p.Add("balance " + (b ? b->Caption() : std::string())); }
        void LoadTerminals() override { p.Add("terminals"); }
        void LoadBillDetails() override { p.Add("details"); }
        void SetPaymentChoicesEnabled(bool on) override { p.Add(on ? "choices on" : "choices off"); }
        // Leaves no text in the record: the expected sequences go straight from the choices to the
        // visibility of the panel.
        double SummarySum() override { return p.sum; }
        void SetPanelVisible(bool on) override { p.Add(on ? "shown" : "hidden"); }
    } payment{*this};

    // The common list panel steps, then the panel's own.
    template <class Base> struct List : Base {
        // Kept in the template because the interfaces differ: the shared steps are overridden here
        // once, and the structs below add the setters of their own interface.
        RecordingPanels& p;
        explicit List(RecordingPanels& owner) : p(owner) {}
        void ShowPanel() override { p.Add("shown"); }
        void SetListServer(remote::TCustomRemoteServer* s) override { p.Add("list " + ServerName(s)); }
        void LoadData() override { p.Add("load"); }
        // Plain helpers and not overrides. The clinic setters of the list panels forward to this
        // one, so their entries have the same wording and a test can write C("clinic") for
        // whichever panel it checks.
        void RecordClinic(const std::string& v) { p.Add("clinic " + v); }
        void RecordCard(const std::string& v) { p.Add("card " + v); }
    };
    struct Bills : List<clientcards::ISummaryBills> {
        using List::List;
        void SetIdGlobalClinic(const std::string& v) override { List::RecordClinic(v); }
        void SetIdKart(const std::string& v) override { List::RecordCard(v); }
    } bills{*this};
    struct Deleted : List<clientcards::IDeletedDocuments> {
        using List::List;
        void SetIdGlobalClinic(const std::string& v) override { List::RecordClinic(v); }
        void SetIdKart(const std::string& v) override { List::RecordCard(v); }
    } deleted{*this};
    // Takes three clinic values through three setters. The labels "card clinic", "variant clinic"
    // and "clinic" keep them apart, because in the test all three carry the same kClinic and a
    // swap would not show in the value.
    struct Plans : List<clientcards::IWorkPlans> {
        using List::List;
        void SetIdKart(const std::string& v) override { List::RecordCard(v); }
        void SetIdGlobalClinicKart(const std::string& v) override { p.Add("card clinic " + v); }
        void SetVariantIdGlobalClinic(const std::string& v) override { p.Add("variant clinic " + v); }
        void SetIdGlobalClinic(const std::string& v) override { List::RecordClinic(v); }
        void SetIdDoctor(int v) override { p.Add("doctor " + std::to_string(v)); }
        void SetWorkerLogin(const std::string& v) override { p.Add("login " + v); }
        void ApplyRights() override { p.Add("rights"); }
    } plans{*this};
    struct Prescriptions : List<clientcards::IPrescriptions> {
        using List::List;
        void SetIdGlobalClinic(const std::string& v) override { List::RecordClinic(v); }
        void SetIdKart(const std::string& v) override { List::RecordCard(v); }
        void SetDocumCode(const std::string& v) override { p.Add("document " + v); }
        // Writes the same label as SetGlDocumCode of the requirements, so one expected "entry ..."
        // text serves both panels.
        void SetHronoCode(const std::string& v) override { p.Add("entry " + v); }
        // Returns the owner's dataset by reference, so rows loaded after the panel was opened are
        // seen by the print callback as well. The access is not recorded.
        data::TClientDataSet& List() override { return p.prescriptions; }
        void SetOnPrint(std::function<void()> f) override { p.print = std::move(f); }
    } prescriptionList{*this};
    struct Requirements : List<clientcards::IRequirements> {
        using List::List;
        void SetWorkerServer(remote::TCustomRemoteServer* s) override { p.Add("worker " + ServerName(s)); }
        void SetOnlyCard(bool on) override { p.Add(on ? "only card" : "all cards"); }
        void SetIdGlobalClinic(const std::string& v) override { List::RecordClinic(v); }
        void SetIdUser(int v) override { p.Add("user " + std::to_string(v)); }
        void SetIdKart(const std::string& v) override { List::RecordCard(v); }
        void SetDocumCode(const std::string& v) override { p.Add("document " + v); }
        void SetGlDocumCode(const std::string& v) override { p.Add("entry " + v); }
    } requirements{*this};
    struct DrugTest : clientcards::IDrugTest {
        RecordingPanels& p;
        explicit DrugTest(RecordingPanels& owner) : p(owner) {}
        void SetWorkerServer(remote::TCustomRemoteServer* s) override { p.Add("worker " + ServerName(s)); }
        void ShowPanel() override { p.Add("shown"); }
    } drugTest{*this};
    // Keeps the card, clinic and doctor setters silent and prefixes its other entries with
    // "directions", so they cannot be mistaken for the entries of the panel under test.
    struct Directions : clientcards::IActiveDirections {
        RecordingPanels& p;
        explicit Directions(RecordingPanels& owner) : p(owner) {}
        void SetRemoteServer(remote::TCustomRemoteServer*) override { p.Add("directions server"); }
        void SetIdKart(const std::string&) override {}
        void SetIdGlobalClinic(const std::string&) override {}
        void SetIdDoctor(int) override {}
        void LoadData() override { p.Add("directions load"); }
        int LoadCountActive() override { return 0; }
        void SetPanelVisible(bool on) override { p.Add(on ? "directions shown" : "directions hidden"); }
    } directions{*this};

    void Add(const std::string& call) { calls.push_back(call); }
    clientcards::IActiveDirections* ActiveDirections() override { return &directions; }
    clientcards::ISummaryBillPayment* SummaryBillPayment() override { return &payment; }
    clientcards::ISummaryBills* SummaryBills() override { return &bills; }
    clientcards::IWorkPlans* WorkPlans() override { return &plans; }
    clientcards::IPrescriptions* Prescriptions() override { return &prescriptionList; }
    clientcards::IRequirements* Requirements() override { return &requirements; }
    clientcards::IDrugTest* DrugTest() override { return &drugTest; }
    clientcards::IDeletedDocuments* DeletedDocuments() override { return &deleted; }
};

// Holds the texts outside the panels it makes, so that the record does not depend on the life of
// the window that owns them.
class RecordingFactory : public clientcards::ICardPanelsFactory {
public:
    std::vector<std::string> calls;
    // A non-owning pointer to the panels made last. It is good as long as the window that received
    // them lives; the tests use it to set the sum and reach the dataset and the print callback.
    RecordingPanels* panels = nullptr;
    std::unique_ptr<clientcards::ICardPanels> CreatePanels(TnewMorda&) override {
        auto made = std::make_unique<RecordingPanels>(calls);
        // Taken before the unique_ptr is returned, since ownership passes to the caller with the
        // return.
        panels = made.get();
        return made;
    }
};

// Builds a window on card K1, client CL1 and doctor 42; these are the values that come back in the
// expected texts as "card K1", "client CL1" and "doctor 42".
class CardPanelCommandsTest : public JournalWebTest {
protected:
    RecordingFactory factory;
    clientcards::testing::FakeJournal journal;
    std::unique_ptr<TnewMorda> w;

    void SetUp() override {
        JournalWebTest::SetUp();
        // Has to come before the window is made: the window gets its panels during construction,
        // and without them factory.panels would still be null in the tests.
        clientcards::RegisterCardPanelsFactory(&factory);
        w = std::make_unique<TnewMorda>(nullptr);
        w->Login = "Иванова";
        w->Password = "пароль";
        w->SetRemoteServer(&connection);
        w->IdKart = "K1";
        w->IdClient = "CL1";
        w->IdGlobalClinic = kClinic;
        w->IdDoctor = 42;
        w->LoadDocumentView();
        w->LoadWebClients();
        w->Prepear_PanelInstrumentov();
        // A raw pointer to a member of the fixture, so the window must be destroyed before the
        // fake journal; TearDown sees to that.
        w->Journal = &journal;
        // Drops whatever the set-up has sent to the service, so the request counts in the tests
        // start from zero.
        service.ClearLog();
    }
    void TearDown() override {
        // The window goes first, while the factory, the journal and the connection it points to
        // still exist; the base class then takes down its own part.
        w.reset();
        clientcards::RegisterCardPanelsFactory(nullptr);
        JournalWebTest::TearDown();
    }
    // Returns the recorded texts and leaves an empty vector in the same object, so the reference
    // held by the panels stays valid. Calling it without using the result discards older entries.
    std::vector<std::string> Take() { return std::exchange(factory.calls, {}); }
    // Joins a label and the clinic's id, for example C("card clinic") gives "card clinic "
    // followed by kClinic.
    static std::string C(const std::string& what) { return what + " " + kClinic; }
    void SetParameter(const std::string& value) {
        // Deleting first keeps one row at the most however often a test calls this. With an empty
        // value the insert is skipped, so "" stands for a parameter without a row and not for a
        // row with empty text.
        Exec("delete from dbo.cfg_menu_params where idmenu_param='387B824F-71E7-48FA-A2C6-F9E12CC3425B'");
        if (!value.empty())
            Exec("insert into dbo.cfg_menu_params (idmenu_param, ValuePar) values ('387B824F-71E7-48FA-A2C6-F9E12CC3425B', N'" +
                 value + "')");
    }
};

// The click is checked for three influences: the kind of client decides whether anything happens,
// the parameter decides the payment choices, and the sum decides whether the panel stays visible.
TEST_F(CardPanelCommandsTest, ThePaymentOfTheSummaryBillByTheClientTheParameterAndTheSum) {
    struct Case {
        const char* client;
        // Compared as text by the window: "01" must give "choices off" although it equals 1 as a
        // number, and "" means that the row is missing.
        const char* parameter;
        double sum;
        const char* choices; // nullptr: refused before anything is loaded
        const char* panel;
    } cases[] = {{"CL2", "1", 500, nullptr, nullptr}, // a legal entity
                 {"CL1", "1", 500, "choices on", "shown"},
                 {"CL1", "", 500, "choices off", "shown"},
                 {"CL1", "01", 500, "choices off", "shown"},
                 {"CL1", "1", 0, "choices on", "hidden"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.client) + " '" + c.parameter + "' " + std::to_string(c.sum));
        SetParameter(c.parameter);
        factory.panels->sum = c.sum;
        w->IdClient = c.client;
        // Runs after IdClient has changed, so that the window knows the client of this case before
        // the click; otherwise the refusal would be tested against the previous one.
        w->GetInfoAboutClient();
        // The preparation above may itself send requests or touch panels, so both records are
        // emptied right before the click.
        service.ClearLog();
        Take();
        vcl::TDialogScript script;
        if (!c.choices) script.Answer("Данный сервис предназначен только для физических лиц!", vcl::mrOk);
        w->Toolbar->ButtonOfTag(521)->Click();
        EXPECT_EQ(script.Problems(), "");
        if (!c.choices) {
            // The refusal must come before any work: no setter of the panel has been called and no
            // request has left.
            EXPECT_TRUE(Take().empty());
            EXPECT_TRUE(service.Log().empty());
            continue;
        }
        // The context comes first because the terminals and the details are loaded from it. The
        // choices and the visibility close the sequence: for the sum 0 it ends with "choices on",
        // "hidden".
        EXPECT_EQ(Take(), (std::vector<std::string>{"worker server", C("clinic"), "card K1", "doctor 42", "login Иванова",
                                                    std::string("client ") + c.client, "balance Баланс", "terminals",
                                                    "details", c.choices, c.panel}));
        // The page loads asynchronously; the request is counted after the view has finished.
        EXPECT_TRUE(w->vyp_crm->WaitForLoad(10000));
        ASSERT_EQ(service.Log().size(), 1u); // the bill details in the card's view first
        EXPECT_EQ(service.Log()[0].RpcMethod, "bills.vdetails");
        EXPECT_EQ(vcl::Screen->Cursor(), vcl::crDefault);
    }
}

// Compares the whole sequence of a command, so a missing, an extra and a misplaced call fail
// alike. The panels differ in their order: the summary bills are shown before loading, the deleted
// documents after it.
TEST_F(CardPanelCommandsTest, TheListPanelsGetTheCardsContextInTheirOrder) {
    // The prescriptions and the requirements must receive the same pair, document 101 and this
    // entry; the fixture sets neither of them on the window.
    const std::string entry = "entry {11111111-2222-3333-4444-555555555555}";
    struct Case {
        const char* command;
        std::function<void()> run;
        std::vector<std::string> calls;
    } cases[] = {
        {"summary bills", [&] { w->Toolbar->ButtonOfTag(522)->Click(); },
         {"shown", "list server", C("clinic"), "card K1", "load"}},
        {"work plans", [&] { w->Toolbar->ButtonOfTag(523)->Click(); },
         {"list server", "card K1", C("card clinic"), C("variant clinic"), C("clinic"), "doctor 42", "login Иванова",
          "rights", "shown", "load"}},
        {"active directions", [&] { vcl::FindAs<vcl::TMenuItem>(*w->Toolbar, "miNapr1")->Click(); }, {"directions shown"}},
        {"deleted documents", [&] { w->ShowDeletedDocuments(); }, {C("clinic"), "card K1", "list server", "load", "shown"}},
        {"drug test", [&] { w->ShowDrugTest(); }, {"worker server", "shown"}},
        {"prescriptions", [&] { w->ShowPrescriptions(); },
         {"shown", C("clinic"), "card K1", "document 101", entry, "list server", "load"}},
        {"requirements", [&] { w->ShowRequirements(); },
         {"worker server", "shown", "only card", C("clinic"), "user 42", "card K1", "document 101", entry, "list server",
          "load"}},
    };
    // Kind 0 is one that the prescriptions and requirements accept; the other commands in the
    // table do not need it.
    journal.kind = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        vcl::TDialogScript script;
        // Removes entries left by the set-up or the previous command, so the comparison covers
        // this command alone.
        Take();
        c.run();
        EXPECT_EQ(Take(), c.calls);
        EXPECT_EQ(script.Problems(), "");
    }
}

// Runs both commands over the same table, since they share the condition. A kind that is not
// accepted is passed over without a message, while an accepted kind in a card of another clinic
// brings one.
TEST_F(CardPanelCommandsTest, PrescriptionsAndRequirementsNeedADocumentEntryOfTheOwnClinic) {
    struct Case {
        int kind;
        bool otherClinic;
        bool shown;
    } cases[] = {{3, false, false},  {4, false, false}, {19, false, false}, {-1, false, false},
                 {0, true, false},   {1, false, true},  {2, false, true},   {10, false, true},
                 {11, false, true},  {12, false, true}, {14, false, true},  {15, false, true}};
    for (const auto& c : cases) {
        for (bool requirements : {false, true}) {
            SCOPED_TRACE(std::to_string(c.kind) + (c.otherClinic ? " other clinic" : "") +
                         (requirements ? " requirements" : " prescriptions"));
            journal.kind = c.kind;
            // Set again on each pass, so that the foreign clinic of one case does not carry over
            // to the next.
            w->IdGlobalClinic = c.otherClinic ? "{0B0B0B0B-0000-0000-0000-00000000000B}" : kClinic;
            vcl::TDialogScript script;
            if (c.otherClinic) script.Answer("Вы находитесь в карте не своей клиники!", vcl::mrOk);
            Take();
            if (requirements)
                w->ShowRequirements();
            else
                w->ShowPrescriptions();
            // Asks just whether the panel was touched at all; the exact sequence is covered by the
            // previous test. For kind 4 the record is empty, so the left side is false, as the
            // case expects.
            EXPECT_EQ(!Take().empty(), c.shown);
            EXPECT_EQ(script.Problems(), "");
        }
    }
}

TEST_F(CardPanelCommandsTest, AnIssuedPrescriptionPrintsItsFormOnTheService) {
    journal.kind = 0;
    w->ShowPrescriptions();
    // Stops the test here if no callback was passed, because calling an empty std::function
    // throws.
    ASSERT_TRUE(static_cast<bool>(factory.panels->print));
    // The prescription that is not issued goes first: its check expects the print window to be
    // still hidden, which would no longer hold after the issued one has opened it.
    for (bool issued : {false, true}) {
        SCOPED_TRACE(issued);
        // A query over constants gives exactly one row with the fields is_issued,
        // id_prescription_form and nomber_prescription, without filling a table. It is opened into
        // the very dataset the callback reads.
        work->OpenQuery(std::string("select cast(") + (issued ? "1" : "0") +
                            " as bit) as is_issued, '{9A9A9A9A-1111-2222-3333-444444444444}' as id_prescription_form, "
                            "N'77-12' as nomber_prescription",
                        "clPrescriptionsOfTest", factory.panels->prescriptions);
        service.ClearLog();
        factory.panels->print();
        if (!issued) {
            EXPECT_FALSE(w->CardPrintWindow->Visible());
            EXPECT_TRUE(service.Log().empty());
            continue;
        }
        EXPECT_TRUE(w->CardPrintForm->WebChromium->WaitForLoad(10000));
        EXPECT_TRUE(w->CardPrintWindow->Visible());
        EXPECT_EQ(w->CardPrintWindow->Caption(), "Печать рецепта № 77-12");
        ASSERT_EQ(service.Log().size(), 1u);
        EXPECT_EQ(service.Log()[0].Path, "/rpc");
        EXPECT_EQ(service.Log()[0].RpcMethod, "print.prescription");
        // The id stands in braces in the dataset and is sent without them.
        EXPECT_EQ(service.Log()[0].Params, "{\"gl-docum-code\" : \"9A9A9A9A-1111-2222-3333-444444444444\"}");
    }
    // no row: nothing
    factory.panels->prescriptions.Close();
    service.ClearLog();
    factory.panels->print();
    EXPECT_TRUE(service.Log().empty());
}

} // namespace
