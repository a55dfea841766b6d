// The owner's contact-data pages on the card window's owner-data panel (the common library's pages):
// a new owner entered and saved through the panel, then the card's own owner opened on the same pages.

#include "CardFixture.h"

#include "modules/clientcards/card/TnewMorda.h"

#include "common/card/Tmk_ClientInfo_MenuPages.h"
#include "common/foundation/FormPanel.h"
#include "common/foundation/Tfr_mkCustomForm.h"

#include "data/TClientDataSet.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using clientcards::TnewMorda;

// Opens the card window on an in-process connection and checks what the owner-data panel holds.
// Window only prepares the window, so a test sets up its dialog script and rows first and then
// calls SET_REZHIM_WORK itself. PagesOf reaches into the panel for the pages, and Scalar reads the
// database apart from the window's own datasets.
class OwnerPagesTest : public clientcards::testing::CardTest {
protected:
    std::unique_ptr<TnewMorda> Window(const std::string& card, const std::string& code) {
        auto w = std::make_unique<TnewMorda>(nullptr);
        w->Login = "Иванова";
        w->Password = "пароль";
        w->SetRemoteServer(&connection);
        w->IdKart = card;
        w->RezhimCode = code;
        w->IdGlobalClinic = kClinic;
        return w;
    }
    // Walks the panel's components and keeps the last match, or null when there is none. The count
    // lets a test show that opening the pages again leaves one set and not two.
    static common::Tmk_ClientInfo_MenuPages* PagesOf(TnewMorda& w, int* count = nullptr) {
        common::Tmk_ClientInfo_MenuPages* found = nullptr;
        int n = 0;
        for (int i = 0; i < w.OwnerDataPanel->ComponentCount(); ++i)
            if (auto* p = dynamic_cast<common::Tmk_ClientInfo_MenuPages*>(w.OwnerDataPanel->Components(i))) {
                found = p;
                ++n;
            }
        if (count) *count = n;
        return found;
    }
    // Takes the first field of the first row. An empty result and an SQL null both come back as
    // "NULL", so a caller can't tell a lost row from an empty field.
    std::string Scalar(const std::string& sql) {
        data::TClientDataSet ds("clOwnerPagesScalar");
        work->OpenQuery(sql, "clOwnerPagesScalar", ds);
        return ds.IsEmpty() || ds.Fields()[0].IsNull() ? "NULL" : ds.Fields()[0].AsString();
    }
};

TEST_F(OwnerPagesTest, ANewOwnerIsEnteredOnThePagesAndSavedThroughThePanel) {
    // The script has to exist before SET_REZHIM_WORK, because a modal form met on the way is
    // answered from it.
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    script.OnModal("Tfrm_optNewKARTA", [](vcl::TCustomForm& form) { form.SetModalResult(1); });
    auto w = Window("K9", "R001");
    w->SET_REZHIM_WORK();
    ASSERT_TRUE(w->Ready);
    auto* pages = PagesOf(*w);
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(w->OwnerDataPanel->Visible());
    EXPECT_FALSE(w->rzHeader->Enabled());
    EXPECT_EQ(w->OwnerDataPanel->Form()->rzBtnOk->Caption(), "Сохранить");
    EXPECT_EQ(pages->PageCaption(), "Контактные данные");
    EXPECT_EQ(pages->HostPanel, w->OwnerDataPanel);
    EXPECT_EQ(pages->UserId, 1);
    EXPECT_NE(pages->Pages().FindById(common::kContactPage1), nullptr); // the first page is open
    auto& row = pages->ClientRow();
    // The row is still an unposted insert, which is why FAMIL can be set below without a call to
    // Edit.
    EXPECT_EQ(row.State(), data::TDataSetState::dsInsert);
    // The new client's id is fixed before the save; the query at the end finds the saved row by
    // this same id.
    EXPECT_EQ(row.FieldByName("id_client").AsString(), w->IdClient);
    EXPECT_EQ(row.FieldByName("WhoDo").AsString(), "Иванова");
    EXPECT_EQ(row.FieldByName("IDWhoDo").AsInteger(), 42);
    ASSERT_NE(pages->RefreshButton1, nullptr);
    ASSERT_NE(pages->RefreshButton2, nullptr);

    row.FieldByName("FAMIL").SetAsString("Новиков Н.Н.");
    w->OwnerDataPanel->Form()->rzBtnOk->Click();
    EXPECT_FALSE(w->OwnerDataPanel->Visible());
    // the hidden refresh unlocked the header although its buttons sat in the locked header; the visible one
    // ran the whole load for the new client
    EXPECT_TRUE(w->rzHeader->Enabled());
    // Read from the table, not from the pages, so it proves that the save reached the server.
    EXPECT_EQ(Scalar("select FAMIL from dbo.repl_Clients where ID_CLIENT='" + w->IdClient + "'"), "Новиков Н.Н.");
}

TEST_F(OwnerPagesTest, TheCardsOwnerOpensOnTheSamePagesWithTheHiddenRefreshOnly) {
    Exec("insert into dbo.repl_Clients (idglobal_clinic, ID_CLIENT, FAMIL, tel_sot, Urist) values ('" +
         std::string(kClinic) + "', 'CL1', N'Петров П.П.', '+79001234567', 0)");
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    auto w = Window("K1", "R002");
    w->SET_REZHIM_WORK();
    // The second round opens the pages again after the panel was hidden. A count of 1 both times
    // shows that the first round's pages don't pile up on the panel.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        w->RzToolButton4->Click();
        int count = 0;
        auto* pages = PagesOf(*w, &count);
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(count, 1);
        EXPECT_TRUE(w->OwnerDataPanel->Visible());
        EXPECT_TRUE(w->rzHeader->Enabled());
        // An existing owner opens for browsing, where a new one opens in dsInsert.
        EXPECT_EQ(pages->ClientRow().State(), data::TDataSetState::dsBrowse);
        EXPECT_EQ(pages->ClientRow().FieldByName("FAMIL").AsString(), "Петров П.П.");
        EXPECT_NE(pages->RefreshButton1, nullptr);
        EXPECT_EQ(pages->RefreshButton2, nullptr); // only the owner's part is read again
        // Hidden here so that the next round's check of Visible proves the click showed the panel
        // again.
        w->OwnerDataPanel->SetVisible(false);
    }
}

} // namespace
