// The list of reference books over the real server: the mark of the books whose table exists, both sort
// marks kept, and the double click opening the book in the refbooks stand-in with the user's group (a
// book without a table too; an empty name and a missing library open nothing and say nothing).

#include "modules/steward/tests/RightsFixture.h"

#include "modules/steward/access/RightsScreens.h"
#include "modules/steward/access/Tfrm_SpravList.h"

#include "common/entry/FrameMakers.h"
#include "common/entry/RefBooks.h"
#include "common/tests/PaintedPictures.h"

#include "os/Paths.h"
#include "os/TLibrary.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"

#include <filesystem>

namespace {

using common::testing::PicturesIn;

class SpravListTest : public steward::testing::RightsTest {
protected:
    void SetUp() override {
        RightsTest::SetUp();
        Exec("delete from dbo.cfg_AA_SS_TABLES");
        Exec("insert into dbo.cfg_AA_SS_TABLES (SPR_CODE, SS_NAME, SS_DISCR) values "
             "(20, N'mkuser', N'Пользователи'), (10, N'no_such_table', N'Пропавший'), (15, N'mkgroup', N'Группы'), "
             "(30, N'', N'Без имени')");
        panel = std::make_unique<vcl::TPanel>(nullptr);
        panel->SetBounds(0, 0, 640, 400);
        steward::RegisterRightsScreens();
        common::TFrameContext context;
        context.Server = &connection;
        context.Login = "u1";
        list = dynamic_cast<steward::Tfrm_SpravList*>(common::FindFrameMaker("steward", "Tfrm_SpravList")(*panel, context));
        ASSERT_TRUE(list);
        os::SetModuleFolder(std::filesystem::path(REFBOOKS_FILE).parent_path());
        common::ReleaseRefBooks();
        os::TLibrary::Load("refbooks")->Function<void (*)()>("RefbooksClear")();
    }
    void TearDown() override {
        common::ReleaseRefBooks();
        os::SetModuleFolder({});
        panel.reset();
        RightsTest::TearDown();
    }
    static std::string Calls() {
        return os::TLibrary::Load("refbooks")->Function<const char* (*)()>("RefbooksCalls")();
    }
    bool Go(const std::string& book) { return list->clListSPRA->Locate("SS_NAME", book, {}); }

    std::unique_ptr<vcl::TPanel> panel;
    steward::Tfrm_SpravList* list = nullptr;
};

TEST_F(SpravListTest, BooksWhoseTableExistsCarryTheMarkAndSortByBothColumns) {
    auto& ds = *list->clListSPRA;
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_TRUE(ds.ReadOnly());
    ASSERT_TRUE(Go("mkuser"));
    EXPECT_EQ(ds.FieldByName("IDC").AsInteger(), 1);
    ASSERT_TRUE(Go("no_such_table"));
    EXPECT_EQ(ds.FieldByName("IDC").AsInteger(), 0);
    auto* grid = list->DBGridEh1;
    EXPECT_EQ(grid->Columns(0).Title().Caption, " ");
    EXPECT_EQ(grid->Columns(1).Title().Caption, "Код");
    EXPECT_EQ(grid->Columns(2).Title().Caption, "Справочник");
    // the mark is drawn in the first column of the marked rows only
    grid->SortBy({{"SPR_CODE", false}, {"SS_DISCR", false}});
    std::vector<std::string> order;
    for (ds.First(); !ds.Eof(); ds.Next()) order.push_back(ds.FieldByName("SS_NAME").AsString());
    EXPECT_EQ(order, (std::vector<std::string>{"no_such_table", "mkgroup", "mkuser", ""}));
    EXPECT_EQ(grid->SortMarkedColumns().size(), 2u);
    grid->TitleClick(2, vcl::TShiftState{vcl::ssCtrl});
    EXPECT_EQ(grid->SortMarkedColumns().size(), 2u) << "a second title click keeps both marks";
    const auto ops = grid->PaintToOps();
    EXPECT_EQ(PicturesIn(ops, grid->CellRect(0, 0)), 0) << "no_such_table has no table";
    EXPECT_EQ(PicturesIn(ops, grid->CellRect(0, 1)), 1) << "mkgroup has";
    EXPECT_EQ(PicturesIn(ops, grid->CellRect(1, 1)), 0) << "only the first column";
}

TEST_F(SpravListTest, ADoubleClickOpensTheBookWithTheUsersGroup) {
    ASSERT_TRUE(Go("no_such_table"));
    list->DBGridEh1->DblClick();
    EXPECT_EQ(Calls(), "LoadSpravN|no_such_table|0|" + std::to_string(group) + "|1\n")
        << "the name, false, the group from GetUserGroup, the connection";
    EXPECT_EQ(connection.proxy->CountOf("GetUserGroup"), 1);
    ASSERT_TRUE(Go(""));
    list->DBGridEh1->DblClick();
    EXPECT_EQ(Calls(), "LoadSpravN|no_such_table|0|" + std::to_string(group) + "|1\n") << "an empty name opens nothing";
    // without the library: nothing opens and nothing is said
    common::ReleaseRefBooks();
    os::SetModuleFolder(os::DataRoot());
    vcl::TDialogScript script;
    ASSERT_TRUE(Go("mkuser"));
    list->DBGridEh1->DblClick();
    EXPECT_TRUE(script.Shown().empty());
}

} // namespace
