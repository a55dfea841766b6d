// The card window's journal step: the tree on the journal panel takes the connection, the animal's group,
// the clinic, the doctor and (on a clinic's own base) the card, loads, and sizes the panel from the
// settings.

#include "JournalFixture.h"

#include "modules/clientcards/card/TmkTreeSettings.h"
#include "modules/clientcards/card/TnewMorda.h"

#include "data/TClientDataSet.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using clientcards::TnewMorda;
using clientcards::testing::JournalTest;

class WindowJournalTest : public JournalTest {
protected:
    std::unique_ptr<TnewMorda> Open() {
        auto w = std::make_unique<TnewMorda>(nullptr);
        w->Login = "Иванова";
        w->Password = "пароль";
        w->SetRemoteServer(&connection);
        w->IdKart = "K1";
        w->RezhimCode = "R002";
        w->IdGlobalClinic = kClinic;
        w->SET_REZHIM_WORK();
        return w;
    }
};

TEST_F(WindowJournalTest, TheLoadShowsTheJournalOfTheAnimalAndSizesItsPanel) {
    struct Case {
        bool central;
        int width;         // stored, 0 for none
        int panel;         // the journal panel's width after the load
        const char* card;  // the card the tree shows the directions of
    } cases[] = {{true, 0, 299, ""}, {false, 340, 340, "K1"}, {true, -5, 255, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        if (c.central)
            MakeCentral();
        else
            MakeLocal();
        if (c.width) Setting(1000, c.width);
        Setting(1100, 2);
        vcl::TDialogScript script;
        script.SetAcceptPlainMessages(true);
        auto w = Open();
        auto& journal = *w->JournalTree;
        EXPECT_EQ(journal.Parent(), w->RzPanel54);
        EXPECT_EQ(journal.RemoteServer, &connection);
        EXPECT_EQ(journal.idgr, kPets);
        EXPECT_EQ(journal._self_iddoctor, "42");
        EXPECT_EQ(journal._self_idglobal_clinic, w->GetCurrentClinicId());
        EXPECT_EQ(journal._id_ambulator_karta, c.card);
        // the short list of the ten newest events, newest selected
        ASSERT_GT(journal.Items().Count(), 0);
        EXPECT_EQ(journal.Items().GetFirstNode()->Text(), "Запись на прием 15.02.25 14:00 Иванова И.И.");
        EXPECT_EQ(journal.Selected(), journal.Items().GetFirstNode());
        EXPECT_EQ(w->RzPanel54->Width(), c.panel);
        Exec("delete from dbo.repl_treeparams_users; delete from dbo.repl_AA_AA_CLIENT_SERVICE; "
             "delete from dbo.repl_AA_B_BILL; delete from dbo.repl_HH_RECOMEND; delete from dbo.repl_MK_ATF; "
             "delete from dbo.repl_hh_napravlenie; delete from dbo.repl_drug_prescription_forms; "
             "delete from dbo.AA_AA_CLIENT_SERVICE; delete from dbo.AA_B_BILL; delete from dbo.HH_RECOMEND; "
             "delete from dbo.MK_ATF");
    }
}

// A width the user gives the journal panel is stored for the doctor and clinic and sizes the next card's
// panel; the load's own sizing stores nothing.
TEST_F(WindowJournalTest, AWidthGivenToTheJournalPanelIsKeptForTheNextCard) {
    MakeLocal();
    Setting(1000, 340);
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    auto stored = [&] {
        data::TClientDataSet ds;
        work->OpenQuery("select ValueInt from dbo.repl_treeparams_users where code_param=1000", "clWidthOfTest", ds);
        std::vector<int> out;
        for (ds.First(); ds.Active() && !ds.Eof(); ds.Next()) out.push_back(ds.Fields()[0].AsInteger());
        return out;
    };
    {
        auto w = Open();
        EXPECT_EQ(w->RzPanel54->Width(), 340);
        EXPECT_EQ(stored(), std::vector<int>{340});
        w->RzPanel54->SetHeight(w->RzPanel54->Height() + 20); // the height alone stores nothing
        EXPECT_EQ(stored(), std::vector<int>{340});
        w->RzPanel54->SetWidth(410);
        EXPECT_EQ(stored(), std::vector<int>{410});
        EXPECT_EQ(w->JournalTree->Settings().WidthLeftTree, 410);
    }
    auto next = Open();
    EXPECT_EQ(next->RzPanel54->Width(), 410);
    EXPECT_EQ(stored(), std::vector<int>{410});
}

} // namespace
