// The pop-up panels of the bills and payments area through their factory: a recording fake stands in
// for the active-directions list until that area registers its own.

#include "CardFixture.h"

#include "modules/clientcards/card/CardHooks.h"
#include "modules/clientcards/card/TnewMorda.h"

#include "vcl/Dialogs.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each call adds one line to the journal, so a test can compare the whole sequence, order
// included, with a single list.
class RecordingDirections : public clientcards::IActiveDirections {
public:
    // Points into the factory's journal and has no initial value: CreatePanels must set it before
    // the first call, and the factory must outlive the panels.
    std::vector<std::string>* journal;
    int count = 0;
    void SetRemoteServer(remote::TCustomRemoteServer* server) override {
        journal->push_back(server ? "server" : "no server");
    }
    void SetIdKart(const std::string& card) override { journal->push_back("card " + card); }
    void SetIdGlobalClinic(const std::string& clinic) override { journal->push_back("clinic " + clinic); }
    void SetIdDoctor(int idDoctor) override { journal->push_back("doctor " + std::to_string(idDoctor)); }
    void LoadData() override { journal->push_back("load"); }
    int LoadCountActive() override {
        journal->push_back("count");
        return count;
    }
    void SetPanelVisible(bool visible) override { journal->push_back(visible ? "shown" : "hidden"); }
};

class RecordingPanels : public clientcards::ICardPanels {
public:
    RecordingDirections directions;
    // The pointer is to a member, so it is valid only as long as these panels exist.
    clientcards::IActiveDirections* ActiveDirections() override { return &directions; }
};

// The journal is kept here and not in the panels, so it does not depend on the lifetime of a
// window's panels.
class RecordingFactory : public clientcards::ICardPanelsFactory {
public:
    std::vector<std::string> journal;
    int count = 0;
    std::unique_ptr<clientcards::ICardPanels> CreatePanels(clientcards::TnewMorda&) override {
        journal.push_back("panels");
        auto panels = std::make_unique<RecordingPanels>();
        panels->directions.journal = &journal;
        // The count is copied when the panels are made, so a test has to set it on the factory
        // beforehand.
        panels->directions.count = count;
        return panels;
    }
};

class CardPanelsTest : public clientcards::testing::CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        clientcards::RegisterCardPanelsFactory(&factory);
    }
    void TearDown() override {
        // The factory is a member of the fixture and is registered by address, so it is withdrawn
        // before it is destroyed.
        clientcards::RegisterCardPanelsFactory(nullptr);
        CardTest::TearDown();
    }
    RecordingFactory factory;
};

TEST_F(CardPanelsTest, TheActiveDirectionsLoadWithTheCardAndShowOnlyWhenThereAreAny) {
    for (int count : {0, 2}) {
        SCOPED_TRACE(count);
        // Both rounds use the same factory, so lines of the first would otherwise spoil the
        // comparison in the second.
        factory.journal.clear();
        factory.count = count;
        vcl::TDialogScript script;
        clientcards::TnewMorda w(nullptr);
        w.Login = "Иванова";
        w.Password = "пароль";
        w.SetRemoteServer(&connection);
        w.IdKart = "K1";
        w.IdGlobalClinic = kClinic;
        w.RezhimCode = "R003";
        w.SET_REZHIM_WORK();
        // The expected clinic is the one the window's worker reports, not the constant assigned
        // above.
        const std::string clinic = "clinic " + w.Worker().GetClinicID();
        // Comparing whole lists also catches extra or repeated calls. The count is asked after
        // loading and decides the last line: 0 gives "hidden", 2 gives "shown".
        EXPECT_EQ(factory.journal, (std::vector<std::string>{"panels", "server", "card K1", clinic, "doctor 42", "load",
                                                             "count", count ? "shown" : "hidden"}));
    }
}

TEST_F(CardPanelsTest, WithoutAFactoryThePanelsAreNotMade) {
    // Withdraws what SetUp registered; the factory object still exists, so its empty journal shows
    // it was not called.
    clientcards::RegisterCardPanelsFactory(nullptr);
    vcl::TDialogScript script;
    clientcards::TnewMorda w(nullptr);
    EXPECT_EQ(w.Panels(), nullptr);
    EXPECT_TRUE(factory.journal.empty());
}

} // namespace
