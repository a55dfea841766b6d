// The choice of the clinic's own organisation over the server in-process: one button per organisation
// of the clinic in list order, the last one selected, OK and cancel of the owner form.

#include "CardFixture.h"

#include "modules/clientcards/card/Tfr_selListSelfOrgs.h"

#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using clientcards::Tfr_selListSelfOrgs;

// Seeds dbo.repl_aa_SelfOrgs by SQL, lets the chooser frame read it back over the fixture's
// connection, and judges the buttons, GetSelectedId and the form's ModalResult. The tests set the
// server and the clinic key on the frame before LoadOrganisations, because the load works from
// both. Clicks on the frame's own buttons then stand in for the user. A third path removes the
// stored procedure behind the list, to see how the frame behaves when it has nothing to build
// from.
class SelfOrgsTest : public clientcards::testing::CardTest {
protected:
    // The values go into the SQL text unescaped, so a name with an apostrophe would break the
    // statement. The N prefix keeps Cyrillic names intact whatever the database's code page.
    void AddOrg(const char* id, const char* clinic, const char* name, int position) {
        Exec(std::string("insert into dbo.repl_aa_SelfOrgs (idSelfOrg, idglobal_clinic, ShName, idPosition) values ('") +
             id + "', '" + clinic + "', N'" + name + "', " + std::to_string(position) + ")");
    }
};

TEST_F(SelfOrgsTest, OneButtonPerOrganisationOfTheClinicAndTheLastIsSelected) {
    const char* other = "{11111111-2222-3333-4444-555555555555}";
    struct Case {
        int orgs; // of the current clinic, from the first of the three below
        std::vector<std::string> captions;
        std::string selected;
    };
    const Case cases[] = {
        {0, {}, ""},
        {1, {"ООО Вет"}, "{A0000000-0000-0000-0000-000000000001}"},
        {3, {"ООО Вет", "ИП Петров", "АО Зоо"}, "{A0000000-0000-0000-0000-000000000003}"},
    };
    const char* ids[] = {"{A0000000-0000-0000-0000-000000000001}", "{A0000000-0000-0000-0000-000000000002}",
                         "{A0000000-0000-0000-0000-000000000003}"};
    const char* names[] = {"ООО Вет", "ИП Петров", "АО Зоо"};
    // Position 0 would put this other clinic's row ahead of the rest if the clinic were ignored.
    // The delete in the loop spares it, so it is present in all three cases.
    AddOrg("{B0000000-0000-0000-0000-000000000009}", other, "Чужая", 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orgs);
        // The cases reuse the same ids, so the rows of the previous case have to go first.
        Exec("delete from dbo.repl_aa_SelfOrgs where idglobal_clinic='" + std::string(kClinic) + "'");
        for (int i = 0; i < c.orgs; ++i) AddOrg(ids[i], kClinic, names[i], i + 1);
        vcl::TDialogScript script;
        vcl::TForm form(nullptr);
        auto* frame = new Tfr_selListSelfOrgs(&form);
        EXPECT_EQ(form.ClientWidth(), 320 + 30); // the designed frame and the margin
        EXPECT_EQ(form.ClientHeight(), 240 + 30);
        frame->SetRemoteServer(&connection);
        frame->IdGlobalClinic = kClinic;
        frame->LoadOrganisations();
        std::vector<std::string> captions;
        for (auto* b : frame->Buttons()) {
            captions.push_back(b->CaptionText());
            EXPECT_EQ(b->Parent(), frame->RzPanelOrgs);
            EXPECT_EQ(b->Left(), 20);
            // The caption is already pushed, so size() - 1 is the zero-based row: the third button
            // stands at 30 + 2 * (height + 5).
            EXPECT_EQ(b->Top(), 30 + static_cast<int>(captions.size() - 1) * (b->Height() + 5));
        }
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(frame->GetSelectedId(), c.selected);
        // OK ends with 1 even in the case without organisations, where the selected id is empty.
        frame->RzButton1->Click();
        EXPECT_EQ(form.ModalResult(), 1);
        EXPECT_EQ(script.Problems(), "");
    }
}

TEST_F(SelfOrgsTest, TheChosenButtonIsTheResultAndCancelEndsWithTwo) {
    AddOrg("{A0000000-0000-0000-0000-000000000001}", kClinic, "ООО Вет", 1);
    AddOrg("{A0000000-0000-0000-0000-000000000002}", kClinic, "ИП Петров", 2);
    vcl::TForm form(nullptr);
    auto* frame = new Tfr_selListSelfOrgs(&form);
    frame->SetRemoteServer(&connection);
    frame->IdGlobalClinic = kClinic;
    frame->LoadOrganisations();
    ASSERT_EQ(frame->Buttons().size(), 2u);
    // The load leaves the last button selected, so clicking the first one shows that the mark
    // moves and is not merely added.
    frame->Buttons()[0]->Click();
    EXPECT_FALSE(frame->Buttons()[1]->Checked());
    EXPECT_EQ(frame->GetSelectedId(), "{A0000000-0000-0000-0000-000000000001}");
    frame->RzButton2->Click();
    EXPECT_EQ(form.ModalResult(), 2);
}

TEST_F(SelfOrgsTest, AFailingListIsShownAndMakesNoButtons) {
    // With the procedure gone the load itself fails, which is a different case from a clinic with
    // an empty list.
    Exec("drop procedure dbo.prsys_ListClinicSelfOrg");
    vcl::TDialogScript script;
    script.Answer("Ошибка выполнения запроса", vcl::mrNo);
    vcl::TForm form(nullptr);
    auto* frame = new Tfr_selListSelfOrgs(&form);
    frame->SetRemoteServer(&connection);
    frame->IdGlobalClinic = kClinic;
    frame->LoadOrganisations();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_TRUE(frame->Buttons().empty());
    EXPECT_EQ(frame->GetSelectedId(), "");
}

} // namespace
