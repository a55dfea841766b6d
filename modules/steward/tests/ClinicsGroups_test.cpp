// The clinic chooser and the list of a clinic's access groups over the real server in-process: clinics
// only in the tree, its failure text, a bare tree's click; the groups' batches with and without the
// deleted ones, the refused rights, a new group's key and clinic before typing and its number from the
// database, the edit frame over the row, a delete without a question, the deleted mark and the colours.
#include "AccessFixture.h"

#include "common/foundation/TUserInfo.h"
#include "common/frames/MarkSquares.h"

#include "vcl/DBGridEh.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <array>

namespace {

using steward::Tmk_GroupsOfUsers;
using steward::Tmk_GroupsSee;
using steward::Tmk_ListCliniks;

class ClinicChooserTest : public steward::testing::AccessTest {};

TEST_F(ClinicChooserTest, TheTreeHoldsTheClinicsOnlyAndAFailureIsShown) {
    Exec("insert into dbo.repl_AA_D_SCLADTREE (ID_SCLAD, idglobal_clinic, N_SCLAD, ID_PARENT) values "
         "(901, '" + std::string(kClinic) + "', N'Аптека', NULL)");
    auto* chooser = new Tmk_ListCliniks(window.get());
    EXPECT_EQ(chooser->FormCaption(), "Список клиник");
    chooser->Worker().SetRemoteServer(&connection);
    chooser->Load();
    auto& tree = *chooser->Tree;
    ASSERT_EQ(tree.Items().Count(), 2);
    EXPECT_FALSE(tree.Items().GetFirstNode()->HasChildren());
    EXPECT_EQ(static_cast<int>(tree.Color()), 3552822);
    EXPECT_TRUE(tree.ReadOnly());
    tree.SetSelected(tree.Items().GetFirstNode());
    tree.OnClick(&tree); // a bare tree's click: nothing
    std::string name;
    tree.GetSelectedClinicName(name);
    EXPECT_FALSE(name.empty());

    vcl::TDialogScript script;
    script.Answer("Ошибка в функции RefreshDataTree\r", vcl::mrOk);
    Exec("drop function dbo.repl_fn_tab_listClinic");
    chooser->Load();
    EXPECT_EQ(tree.Items().Count(), 0);
    EXPECT_EQ(script.Problems(), "");
}

class GroupsTest : public steward::testing::AccessTest {
protected:
    Tmk_GroupsSee* see = nullptr;
    Tmk_GroupsOfUsers* list = nullptr;
    vcl::TImageList* images = nullptr;

    void SetUp() override {
        AccessTest::SetUp();
        Exec("insert into dbo.repl_mkgroup (gl_id, idglobal_clinic, ID, NameGroup, IsDell) values "
             "(newid(), '" + std::string(kClinic) + "', 7, N'Уборщики', 1)");
        images = new vcl::TImageList(window.get());
        std::array<vcl::TColor, 7> marks{};
        marks.fill(vcl::clSilver);
        marks[6] = vcl::clRed;
        common::AddMarkSquares(*images, marks);
        see = new Tmk_GroupsSee(window.get());
        list = see->List;
        list->RemoteServer = &connection;
        list->SQLWork->SetRemoteServer(&connection);
        list->UserInfo->GroupId = "1";
        list->ClinicId = kClinic;
        list->Images = images;
        list->LoadData();
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        auto& ds = *list->clLoadData;
        for (ds.First(); !ds.Eof(); ds.Next()) names.push_back(ds.FieldByName("NameGroup").AsString());
        return names;
    }
};

TEST_F(GroupsTest, TheClinicsGroupsWithAndWithoutTheDeletedOnes) {
    EXPECT_EQ(see->FormCaption(), "Список групп пользователей");
    EXPECT_EQ(list->LoadSQL.Text(), "declare @idglobal_Clinic uniqueidentifier;\r\ndeclare @isSeeAll bit;\r\n"
                                    "set @idglobal_Clinic='" + std::string(kClinic) + "';\r\nset @isSeeAll=0;\r\n"
                                    "exec dbo.prsys_admin_ListUserGroups @idglobal_Clinic, @isSeeAll;\r\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Администраторы", "Врачи"}));
    list->miShowAll->Click();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Администраторы", "Врачи", "Уборщики"}));
    // the deleted mark and the colours of the rows
    auto& grid = *list->DBGridEh1;
    list->clLoadData->SetRecNo(3);
    grid.Canvas().ClearOps();
    grid.OnDrawColumnCell(&grid, vcl::TRect{0, 40, 18, 58}, 0, grid.FindColumn("DGD"), 0);
    ASSERT_NE(grid.Canvas().Ops().back().Image, nullptr);
    EXPECT_EQ(grid.Canvas().Ops().back().Image->Pixel(2, 2), vcl::ColorToRGB(vcl::clRed));
    vcl::TFont font;
    vcl::TColor background = vcl::clBlack;
    list->GridGetCellParams(nullptr, nullptr, font, background, 0);
    EXPECT_EQ(static_cast<int>(background), 16777215);
    list->clLoadData->SetRecNo(2);
    list->GridGetCellParams(nullptr, nullptr, font, background, 0);
    EXPECT_EQ(static_cast<int>(background), 15329769);
}

TEST_F(GroupsTest, RefusedRightsWarnWithTheGroupsText) {
    vcl::TDialogScript script;
    list->UserInfo->GroupId = "2";
    for (int mode : {1, 2, 3}) {
        script.Answer("Не достаточно прав!", vcl::mrOk);
        list->EditRecord(mode);
    }
    EXPECT_FALSE(list->rzEditPanel->Visible());
    EXPECT_EQ(Names().size(), 2u);
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(GroupsTest, ANewGroupHasItsKeyAndClinicBeforeTypingAndIsSaved) {
    list->EditRecord(1);
    auto& row = *list->clEditData;
    ASSERT_EQ(row.State(), data::TDataSetState::dsInsert);
    const std::string key = row.FieldByName("gl_id").AsString();
    EXPECT_EQ(key.size(), 38u);
    EXPECT_EQ(row.FieldByName("idglobal_clinic").AsString(), kClinic);
    EXPECT_EQ(list->Editor->dsclMainData->DataSet(), &row);
    row.FieldByName("NameGroup").SetAsString("Кассиры");
    list->RzButton1->Click();
    EXPECT_EQ(Scalar("select cast(ID as varchar(10)) + '|' + NameGroup from dbo.repl_mkgroup where gl_id = '" + key + "'"),
              "8|Кассиры");
    EXPECT_EQ(Names().size(), 3u);
    // edited: the row of the selected group in the frame
    list->clLoadData->First();
    list->EditRecord(2);
    EXPECT_EQ(list->clEditData->FieldByName("NameGroup").AsString(), "Администраторы");
    EXPECT_TRUE(list->rzEditPanel->Visible());
}

TEST_F(GroupsTest, DeletingAGroupAsksNoQuestion) {
    vcl::TDialogScript script; // any box would be unexpected
    list->clLoadData->SetRecNo(2);
    list->EditRecord(3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Администраторы"}));
    EXPECT_EQ(Scalar("select IsDell from dbo.repl_mkgroup where NameGroup = N'Врачи'"), "True");
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
