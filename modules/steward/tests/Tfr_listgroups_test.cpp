// The groups screen over the real server: the list's four buttons by the current user's object grants,
// another clinic chosen in the floating chooser, and the rights window of the current group (a deleted
// one too) with its title, its group and the module's icons.

#include "modules/steward/tests/RightsFixture.h"

#include "modules/steward/access/ClinicsGroups.h"
#include "modules/steward/access/RightsScreens.h"
#include "modules/steward/access/Tfr_MainDSP.h"
#include "modules/steward/access/Tfr_listgroups.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/TUserInfo.h"

#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

namespace {

using steward::Tfr_listgroups;
using steward::Tmk_GroupsOfUsers;

// Stored with the groups of the second clinic and compared later without regard to letter case.
constexpr const char* kOtherClinic = "{7B2E3F4A-1C8D-4F66-8B4C-2D3E4F5A6B71}";

// Adds a second clinic and a deleted group to the rights data, then opens the screen the way the
// program does, through its registered maker. Grants are changed with Grant, and an open screen
// takes them up through ApplyRights.
class ListGroupsTest : public steward::testing::RightsTest {
protected:
    void SetUp() override {
        RightsTest::SetUp();
        Exec("insert into dbo.repl_listfilials (idglobal_Clinic, idfilial, namefilial) values ('" +
             std::string(kOtherClinic) + "', 7, N'Клиника на Садовой')");
        // Group 9 belongs to the current clinic but is marked deleted, so it is absent from the
        // normal list and appears after "show all". Group 11 belongs to the other clinic and must
        // appear once that clinic is chosen.
        Exec("insert into dbo.repl_mkgroup (gl_id, idglobal_clinic, ID, NameGroup, IsDell) values "
             "(newid(), dbo.getClinicID(), 9, N'Уволенные', 1), (newid(), '" + std::string(kOtherClinic) +
             "', 11, N'Садовая: врачи', 0)");
        panel = std::make_unique<vcl::TPanel>(nullptr);
        panel->SetBounds(0, 0, 1000, 600);
    }
    void TearDown() override {
        // The panel hosting the screen is destroyed while the data and connection of the base
        // fixture still exist.
        panel.reset();
        RightsTest::TearDown();
    }
    // Replaces the group's grants rather than adding to them: the old rows are deleted first, so
    // the list passed in is the full set and an empty list takes everything away.
    void Grant(std::initializer_list<const char*> rights) {
        Exec("delete from dbo.MKN_MKOBJCL where idcl = " + std::to_string(group));
        for (const char* r : rights)
            Exec(std::string("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) values ('") + r + "', " +
                 std::to_string(group) + ", 1)");
    }
    // Looks the maker up by family and name, so registration has to come first. The result is null
    // if the maker returns another type of control, hence the ASSERT_TRUE after each call.
    Tfr_listgroups* Open() {
        steward::RegisterRightsScreens();
        common::TFrameContext context;
        context.Server = &connection;
        context.GroupId = group;
        context.Images = &icons;
        return dynamic_cast<Tfr_listgroups*>(common::FindFrameMaker("steward", "Tfr_listgroups")(*panel, context));
    }
    // Walks the list's own dataset and leaves it past the last row; a test that needs a current
    // group must position it again.
    std::vector<std::string> Names(Tfr_listgroups& frame) {
        std::vector<std::string> names;
        auto& ds = *frame.Groups->List->clLoadData;
        for (ds.First(); !ds.Eof(); ds.Next()) names.push_back(ds.FieldByName("NameGroup").AsString());
        return names;
    }

    // Declared ahead of the panel, so it is destroyed after it and outlives the screen that was
    // given its address.
    vcl::TImageList icons{nullptr};
    std::unique_ptr<vcl::TPanel> panel;
};

TEST_F(ListGroupsTest, TheButtonsFollowTheUsersObjectGrants) {
    Grant({Tmk_GroupsOfUsers::kNewRight, Tmk_GroupsOfUsers::kEditRight, Tmk_GroupsOfUsers::kDeleteRight});
    auto* frame = Open();
    ASSERT_TRUE(frame);
    auto* list = frame->Groups->List;
    EXPECT_FALSE(frame->rzPanelClinics->Visible()) << "the chooser is hidden at start";
    EXPECT_EQ(list->UserInfo->GroupId, std::to_string(group));
    // Neither the deleted group 9 nor group 11 of the other clinic is listed.
    EXPECT_EQ(Names(*frame), (std::vector<std::string>{"Администраторы", "Врачи"}));
    EXPECT_TRUE(list->RzToolButton1->Enabled());
    EXPECT_TRUE(list->RzToolButton2->Enabled());
    EXPECT_TRUE(list->RzToolButton3->Enabled());
    EXPECT_FALSE(list->btnBooks->Enabled()) << "no grant of the rights button";
    Grant({Tmk_GroupsOfUsers::kEditRight, Tfr_listgroups::kRightsRight});
    // The new grants are in the database but the open screen is not reloaded, so it has to be
    // asked to apply them. The edit button stays enabled while the other three change over.
    frame->ApplyRights();
    EXPECT_FALSE(list->RzToolButton1->Enabled());
    EXPECT_TRUE(list->RzToolButton2->Enabled());
    EXPECT_FALSE(list->RzToolButton3->Enabled());
    EXPECT_TRUE(list->btnBooks->Enabled());
}

TEST_F(ListGroupsTest, AnotherClinicChosenReloadsTheListUnderItsName) {
    auto* frame = Open();
    ASSERT_TRUE(frame);
    frame->Groups->List->btnClinic->Click();
    EXPECT_TRUE(frame->rzPanelClinics->Visible());
    auto& tree = *frame->Clinics->Tree;
    vcl::TTreeNode* other = nullptr;
    for (int i = 0; i < tree.Items().Count(); ++i)
        if (tree.Items().Item(i)->Text() == "Клиника на Садовой") other = tree.Items().Item(i);
    ASSERT_TRUE(other);
    tree.SetSelected(other);
    // The selection was made in code, so the click handler is called by hand to act as the user's
    // choice.
    tree.OnClick(&tree);
    EXPECT_EQ(Names(*frame), (std::vector<std::string>{"Садовая: врачи"}));
    EXPECT_EQ(frame->Groups->FormCaption(), "Клиника на Садовой");
    EXPECT_FALSE(frame->rzPanelClinics->Visible());
    // The id may be spelled in another letter case, so the comparison ignores case.
    EXPECT_TRUE(rtl::SameText(frame->Groups->List->ClinicId, kOtherClinic));
}

TEST_F(ListGroupsTest, TheRightsWindowOpensForTheCurrentGroupDeletedOnesToo) {
    Grant({Tfr_listgroups::kRightsRight});
    auto* frame = Open();
    ASSERT_TRUE(frame);
    auto* list = frame->Groups->List;
    // Without this the deleted group is not in the dataset and the Locate on the next line would
    // fail. Locate then makes it the current group, the one the rights window opens for.
    list->miShowAll->Click();
    ASSERT_TRUE(list->clLoadData->Locate("NameGroup", std::string("Уволенные"), {}));
    vcl::TDialogScript script;
    // Runs while the modal window is open, within the click below. Setting the modal result at its
    // end is what closes the window and lets the click return.
    script.OnModal("TForm", [&](vcl::TCustomForm& form) {
        EXPECT_EQ(form.Caption(), "Настройка доступа группы пользователей:<Уволенные>");
        steward::Tfr_MainDSP* window = nullptr;
        // The rights frame is searched for by type among the form's components, so the test does
        // not depend on its name or position.
        for (int i = 0; i < form.ComponentCount(); ++i)
            if (auto* w = dynamic_cast<steward::Tfr_MainDSP*>(form.Components(i))) window = w;
        ASSERT_TRUE(window);
        // The ID given to "Уволенные" in SetUp, so the window did take the located group.
        EXPECT_EQ(window->GroupId, 9);
        EXPECT_EQ(window->Icons, &icons) << "the module's icons";
        EXPECT_EQ(form.Menu(), window->MainMenu1);
        form.SetModalResult(vcl::mrCancel);
    });
    list->btnBooks->Click();
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
