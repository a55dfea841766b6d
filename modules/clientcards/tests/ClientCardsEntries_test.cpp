// The card library loaded by name from the module folder and its entries called as a shell calls
// them, over the real application server in-process on the reference database with the card's users,
// owners and animals; the card window is driven by the dialog script.

#include "CardFixture.h"
#include "FakeCardServer.h"

#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"

#include "os/Clock.h"
#include "os/Paths.h"
#include "os/TLibrary.h"
#include "remote/Connections.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using clientcards::testing::CardTest;
using common::ToEntryText;

// Loads the card module by name and calls its exported functions through the entry typedefs,
// checking what the user would see. The fixtures build on one another: the plain one sets only the
// module folder, the entries fixture adds the database connection and the opened library, and the
// global one adds a fake clock, an installation key and a card server that a test starts itself. A
// call blocks while the card window is modal, so a dialog script must be prepared first. Its
// handler copies the window's labels into a shared record, which the test compares once the call
// returns.
class ClientCardsLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { os::SetModuleFolder(std::filesystem::path(CLIENTCARDS_FILE).parent_path()); }
    void TearDown() override { os::SetModuleFolder({}); }
};

// The last check uses the mangled name of the internal KartaSee, which takes four strings and a
// remote server. If that signature changes, the string must change with it, or it no longer names
// the function.
TEST_F(ClientCardsLibraryTest, ExportsTheSixCardEntriesAndNothingElse) {
    auto lib = common::TModuleLibrary::Open("clientcards", false);
    ASSERT_TRUE(lib);
    for (const char* entry : {"KartaSee", "KartaSee_Global", "OpenNonModalListKarts", "SeeMyKarta",
                              "HideShowPanelOfMainListKarts", "ShowNM_KartSee"})
        EXPECT_TRUE(lib->Has(entry)) << entry;
    // the card's own classes stay inside
    EXPECT_FALSE(lib->Has("_ZN11clientcards8KartaSeeERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_S8_S8_PN6remote19TCustomRemoteServerE"));
}

// The texts of the boxes shown (the modal card window is recorded by its name).
std::vector<std::string> Boxes(const vcl::TDialogScript& script) {
    // Order of appearance is kept, so a test can tell the first box from the second by index.
    std::vector<std::string> texts;
    for (auto& t : script.Texts())
        if (t != "newMorda") texts.push_back(t);
    return texts;
}

// What the modal card window showed when the script saw it.
struct Shown {
    // A count rather than a flag, so a window opened twice is told apart from one opened once.
    int count = 0;
    std::string caption, owner, card, pet;
};

class CardEntriesTest : public CardTest {
protected:
    // The folder must be set before the library is opened by name. A failed assertion here is
    // fatal, so the test body does not run with a null library.
    void SetUp() override {
        CardTest::SetUp();
        os::SetModuleFolder(std::filesystem::path(CLIENTCARDS_FILE).parent_path());
        lib = common::TModuleLibrary::Open("clientcards", false);
        ASSERT_TRUE(lib);
    }
    // Undoes the set-up in reverse: the library is released while the connection that was passed
    // to its entries still exists.
    void TearDown() override {
        lib.reset();
        os::SetModuleFolder({});
        CardTest::TearDown();
    }
    // Records the card window and closes it.
    void ExpectWindow(vcl::TDialogScript& script) {
        // The handler is found by the class name, while the script's texts list the same window by
        // its component name. It captures the fixture, so the script must not outlive the test.
        script.OnModal("TnewMorda", [this](vcl::TCustomForm& form) {
            ++shown.count;
            shown.caption = form.Caption();
            // A missing or differently typed label gives "(none)", which keeps it distinct from a
            // label with an empty caption.
            auto text = [&](const char* name) {
                auto* label = dynamic_cast<vcl::TLabel*>(form.FindComponent(name));
                return label ? label->Caption() : std::string("(none)");
            };
            shown.owner = text("lbFIO");
            shown.card = text("lbIDKART");
            shown.pet = text("lbPINFO");
            // Ends the modal loop; without a result the entry would not return to the test.
            form.SetModalResult(vcl::mrOk);
        });
    }
    void KartaSee(const std::string& login, const std::string& password, const std::string& card,
                  const std::string& code) {
        // The converted texts are held in named locals because the entry receives bare pointers
        // into them, which must stay valid until the call returns.
        const auto l = ToEntryText(login), p = ToEntryText(password), k = ToEntryText(card), o = ToEntryText(code);
        lib->Function<common::TKartaSee>("KartaSee")(vcl::Application->Handle(), l.c_str(), p.c_str(), k.c_str(),
                                                       o.c_str(), &connection);
    }
    std::unique_ptr<common::TModuleLibrary> lib;
    Shown shown;
};

TEST_F(CardEntriesTest, KartaSeeShowsTheCardOfTheOwnerAndItsAnimalModally) {
    vcl::TDialogScript script;
    ExpectWindow(script);
    KartaSee("Иванова", "пароль", "K1", "R002");
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Boxes(script), std::vector<std::string>{});
    EXPECT_EQ(shown.count, 1);
    EXPECT_EQ(shown.caption, "Карта клиента");
    EXPECT_EQ(shown.owner, "Петров П.П.");
    EXPECT_EQ(shown.card, "K1");
    EXPECT_EQ(shown.pet, "Рекс (K1)");
}

// The failure table of the entry: who gets which message, and whether a window shows.
TEST_F(CardEntriesTest, RefusalsShowTheirMessageAndNoWindow) {
    // A user without rights and an unknown one get the same "closed" text, while a wrong password
    // gives the "blocked" text. Code X001 ends silently, with neither a box nor a window.
    struct Case {
        const char* login;
        const char* password;
        const char* code;
        const char* message; // "" for none
        bool window;
    } cases[] = {
        {"norights", "pw", "R002", "Доступ для пользователя norights закрыт !", false},
        {"nobody", "pw", "R002", "Доступ для пользователя nobody закрыт !", false},
        {"Иванова", "неверный", "R002", "Действия пользователя : Иванова с картой заблокированы!", false},
        {"locked", "pw", "R003", "Действия пользователя : locked с картой заблокированы!", false},
        {"Иванова", "пароль", "X001", "", false},
        {"Иванова", "пароль", "K003", "", true},
        {"Иванова", "пароль", "R004", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.login) + " " + c.code);
        // A new script for each case keeps the answers and recorded texts of one case out of the
        // next; the window record belongs to the fixture and is cleared by hand for the same
        // reason.
        vcl::TDialogScript script;
        shown = {};
        if (c.window) ExpectWindow(script);
        // The first character decides: for "" it is the terminating zero, so no answer is prepared
        // and the list of boxes must be empty.
        if (*c.message) script.Answer(c.message, vcl::mrOk);
        KartaSee(c.login, c.password, "K1", c.code);
        EXPECT_EQ(script.Problems(), "");
        const auto texts = Boxes(script);
        if (*c.message)
            EXPECT_EQ(texts, std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(texts.empty());
        EXPECT_EQ(shown.count, c.window ? 1 : 0);
    }
}

TEST_F(CardEntriesTest, AFailingLoadStepIsShownAndTheWindowStillOpens) {
    // Removing the procedure makes just the owner's step fail. The query error comes first and is
    // answered with No, then the step reports its own message.
    Exec("drop procedure dbo.prsys_karta_seeInfoAboutClient");
    vcl::TDialogScript script;
    ExpectWindow(script);
    script.Answer("Ошибка выполнения запроса", vcl::mrNo);
    script.Answer("Err GetInfoAboutClient() ", vcl::mrOk);
    KartaSee("Иванова", "пароль", "K1", "R002");
    EXPECT_EQ(script.Problems(), "");
    ASSERT_EQ(Boxes(script).size(), 2u) << ::testing::PrintToString(Boxes(script));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the error detail after it open. The size assertion above keeps index 1 valid.
    EXPECT_EQ(Boxes(script)[1].rfind("Err GetInfoAboutClient() ", 0), 0u) << Boxes(script)[1];
    EXPECT_EQ(shown.count, 1);
    EXPECT_EQ(shown.pet, "Рекс (K1)"); // the next steps ran
}

TEST_F(CardEntriesTest, AnExceptionInsideTheEntryIsShownAndDoesNotLeaveIt) {
    // a server that fails every call: the rights check's own failures are caught, what escapes is shown
    connection.proxy->refused = {"as_getrecords", "makeprovider", "makeproviderr", "makepr", "as_execute"};
    vcl::TDialogScript script;
    // The exact boxes are not compared here; the point is that no exception crosses the library
    // boundary.
    script.SetAcceptPlainMessages(true);
    script.Answer("закрыт", vcl::mrOk);
    EXPECT_NO_THROW(KartaSee("Иванова", "пароль", "K1", "R002"));
    EXPECT_EQ(shown.count, 0);
}

// ---- the global entry over the fake card server

class CardGlobalTest : public CardEntriesTest {
protected:
    void SetUp() override {
        CardEntriesTest::SetUp();
        // The client settings are shared by the whole process, so they are copied before the key
        // is changed and put back in the tear-down.
        saved = remote::GetClientSettings();
        auto settings = saved;
        settings.installationKey = kKey;
        remote::SetClientSettings(settings);
        // Lets waiting move the fake time, so the retry's pause can be measured without really
        // spending it.
        clock.SetAutoAdvance(true);
    }
    void TearDown() override {
        cards.reset();
        remote::SetClientSettings(saved);
        CardEntriesTest::TearDown();
    }
    // Started by the test and not by the set-up, with the same key as the client settings.
    void StartCardServer() { cards = std::make_unique<clientcards::testing::FakeCardServer>(state, kKey); }
    void KartaSeeGlobal(const std::string& card, const std::string& code, const std::string& clinic,
                        const std::string& document) {
        const auto l = ToEntryText("Иванова"), p = ToEntryText("пароль"), k = ToEntryText(card),
                   o = ToEntryText(code), g = ToEntryText(clinic), d = ToEntryText(document);
        lib->Function<common::TKartaSee_Global>("KartaSee_Global")(vcl::Application->Handle(), l.c_str(), p.c_str(),
                                                                     k.c_str(), o.c_str(), g.c_str(), d.c_str(),
                                                                     &connection);
    }
    std::uint64_t Elapsed() const { return os::GetTickCount64() - start; }
    os::FakeClock clock;
    // Member order matters: the clock must exist before it is installed, and the start time below
    // must be read after that, so that both ends of the elapsed time come from the fake clock.
    // Destruction runs in reverse and removes the installation before the clock.
    os::ScopedClock scopedClock{clock};
    std::uint64_t start = os::GetTickCount64();
    std::unique_ptr<clientcards::testing::FakeCardServer> cards;
    remote::ClientSettings saved;
};

TEST_F(CardGlobalTest, OpensTheCardOverTheCardServerAfterSettingItsConnection) {
    StartCardServer();
    connection.proxy->local["getidparam"] = [](std::span<rtl::Variant> args) {
        // The index goes back through the first argument and reappears as the 0 in
        // "SetConnectString 0" below.
        args[0] = 0; // the configuration index of the session
        return rtl::Variant(0);
    };
    vcl::TDialogScript script;
    ExpectWindow(script);
    KartaSeeGlobal("K1", "R002", kClinic, "");
    EXPECT_EQ(script.Problems(), "");
    EXPECT_TRUE(Boxes(script).empty());
    EXPECT_EQ(shown.count, 1);
    EXPECT_EQ(shown.owner, "Петров П.П.");
    EXPECT_EQ(connection.proxy->CountOf("getIDParam"), 1);
    const auto calls = cards->Calls();
    ASSERT_GE(calls.size(), 5u);
    // Only the first five calls are fixed: the connection must be set before a provider is made,
    // and later calls may vary. The assertion above keeps the range within the list.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 5),
              (std::vector<std::string>{"SetConnectString 0", "MakeProvider clExe", "MakeProvider clListNNN",
                                        "MakeProvider clInfoViewCL", "MakeProvider clRentDocum"}));
    EXPECT_EQ(Elapsed(), 0u); // no retry was needed
}

TEST_F(CardGlobalTest, RetriesTheCardServerOnceAfterTwoSecondsOnTheClock) {
    StartCardServer();
    cards->RefuseConnections(1);
    vcl::TDialogScript script;
    ExpectWindow(script);
    KartaSeeGlobal("K1", "R003", kClinic, "");
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(cards->Refused(), 1);
    EXPECT_EQ(shown.count, 1);
    // One refusal costs one pause: the elapsed time must reach 2000 ms, and staying under 3000
    // rules out a second pause of the same length.
    EXPECT_GE(Elapsed(), 2000u);
    EXPECT_LT(Elapsed(), 3000u);
}

TEST_F(CardGlobalTest, AnUnreachableCardServerIsReportedOnceAfterTheRetry) {
    StartCardServer();
    // Far more refusals than the entry makes attempts, so the retry fails as well.
    cards->RefuseConnections(1000);
    connection.proxy->refused = {"getidparam"};
    vcl::TDialogScript script;
    script.Answer(" -> ", vcl::mrOk);
    script.Answer("Не могу запустить ZiZUVIVerir.ServerName ", vcl::mrOk);
    KartaSeeGlobal("K1", "R002", kClinic, "");
    EXPECT_EQ(script.Problems(), "");
    const auto texts = Boxes(script);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind(" -> ", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1].rfind("Не могу запустить ZiZUVIVerir.ServerName ", 0), 0u) << texts[1];
    // At least the first attempt and its retry must have reached the server; the exact number is
    // left open, while the two boxes are counted exactly.
    EXPECT_GE(cards->Refused(), 2);
    EXPECT_EQ(shown.count, 0);
    EXPECT_GE(Elapsed(), 2000u);
}

} // namespace
