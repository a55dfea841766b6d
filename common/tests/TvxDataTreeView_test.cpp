// The data-bound tree view against the real application server on the reference database.
#include "common/frames/TvxDataTreeView.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

using common::TInfoTable;
using common::TvxDataTreeView;
using common::testing::ExecutorTest;

TEST(InfoTableTest, TreeStatementWalksTheHierarchyWithTheTableQuotesDoubled) {
    TInfoTable t;
    t.Table = "dbo.fn_groups('A')";
    t.IdField = "ID";
    t.ParentField = "ID_PARENT";
    t.NameField = "NAME";
    t.SortField = "NAME";
    t.CodeField = "CODE";
    EXPECT_EQ(t.BuildTreeSQL(),
              " DECLARE @SQLGO NVARCHAR(MAX)  \r\n"
              " SET @SQLGO=' with tree (ID, ID_PARENT, NAME, NAME, CODE,   level) \r\n"
              " as (select  ID, ID_PARENT, NAME, NAME, CODE,  0      \r\n"
              "    from dbo.fn_groups(''A'') \r\n"
              "    where ID_PARENT is null    \r\n"
              " union all                                 \r\n"
              "    select  A1.ID, A1.ID_PARENT, A1.NAME, A1.NAME, A1.CODE,  tree.level + 1  \r\n"
              "                                           \r\n"
              "    from dbo.fn_groups(''A'') AS A1    \r\n"
              "      inner join tree on tree.ID = A1.ID_PARENT)   \r\n"
              " select ID, ID_PARENT, NAME, NAME, CODE,  level  \r\n"
              " from tree                            \r\n"
              " ORDER BY  level , NAME' \r\n"
              " exec sp_executesql @SQLGO ");
    t.SortField.clear();
    EXPECT_NE(t.BuildTreeSQL().find(" ORDER BY  level ' \r\n"), std::string::npos);
}

TEST(InfoTableTest, SelectAndRenameStatements) {
    TInfoTable t;
    t.Table = "dbo.items";
    t.UpdateTable = "dbo.items_upd";
    t.IdField = "ID";
    t.NameField = "NAME";
    EXPECT_EQ(t.BuildSelectSQL(), "select * from  dbo.items ORDER BY NAME");
    t.AllFields = false;
    EXPECT_EQ(t.BuildSelectSQL(), "select * from  dbo.items ORDER BY NAME"); // empty list: all
    t.Fields.Add("ID");
    t.Fields.Add("NAME");
    t.Where = "FLAG=0";
    EXPECT_EQ(t.BuildSelectSQL(), "select ID,NAME from  dbo.items WHERE FLAG=0 ORDER BY NAME");
    EXPECT_EQ(t.BuildRenameSQL("7", "O'Brien's"), "UPDATE dbo.items_upd\r\nSET NAME='O''Brien''s'\r\n WHERE ID='7'");
}

// Groups three levels deep in the sample table (a second clinic's rows are left out by a table
// function called with a quoted argument), sorted by SMALLV; items of a detail table under them, one
// flagged.
class DataTreeTest : public ExecutorTest {
protected:
    vcl::TPanel host{nullptr};
    TvxDataTreeView* tree = nullptr;
    vcl::TDialogScript dialogs;

    void SetUp() override {
        ExecutorTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.repl_sample_reftree (idglobal_clinic, ID, ID_PARENT, NAME, CODE, FLAG, ID_KIND) values "
             "(" + c + ", 1, null, N'Услуги', 'U', 1, 3), (" + c + ", 2, 1, N'Хирургия', 'H', 0, 2),"
             "(" + c + ", 3, 1, N'Анализы', 'A', 1, 1), (" + c + ", 4, 2, N'Швы', 'S', 1, 0),"
             "(" + c + ", 5, null, N'-', null, 0, 0),"
             "('{0B0B0B0B-1111-4222-8333-444455556666}', 9, null, N'Чужая', null, 1, 0)");
        Exec("create function dbo.test_fn_groups (@clinic varchar(40)) returns table as return "
             "(select * from dbo.repl_sample_reftree where idglobal_clinic = @clinic)");
        Exec("update dbo.repl_sample_reftree set SMALLV = 10 - ID");
        Exec("create table dbo.test_tree_items (ID int, ID_GROUP int, NAME nvarchar(100), FLAG bit, CODE varchar(20))");
        Exec("insert into dbo.test_tree_items values (10, 4, N'Шов простой', 0, 'p'), (11, 4, N'Шов сложный', 1, 'c'),"
             "(12, 3, N'Кровь', null, 'k')");
        tree = new TvxDataTreeView(&host);
        tree->SQLWork().SetRemoteServer(&connection);
        tree->RemoteServer = &connection;
        auto& m = tree->MasterTable;
        m.Table = "dbo.test_fn_groups('" + std::string(kClinic) + "')";
        m.UpdateTable = "dbo.repl_sample_reftree";
        m.IdField = "ID";
        m.ParentField = "ID_PARENT";
        m.NameField = "NAME";
        m.SortField = "SMALLV";
        m.ImageField = "ID_KIND";
        m.EnableField = "FLAG";
        m.CodeField = "CODE";
        auto& d = tree->DetailTable;
        d.Table = "dbo.test_tree_items";
        d.UpdateTable = "dbo.test_tree_items";
        d.IdField = "ID";
        d.ParentField = "ID_GROUP";
        d.NameField = "NAME";
        d.EnableField = "FLAG";
        d.CodeField = "CODE";
        d.FlagField = "FLAG";
        tree->DetailImageIndex = 7;
        tree->DetailSelectedIndex = 8;
        tree->FlaggedDetailImageIndex = 5;
        tree->FlaggedDetailSelectedIndex = 6;
    }
    void TearDown() override {
        delete tree;
        ExecutorTest::TearDown();
    }
    // One line per node: indent, text, kind/id/code, [image/selected].
    std::string Dump() const {
        std::string out;
        for (auto* n = tree->Items().GetFirstNode(); n; n = n->GetNext())
            out += std::string(static_cast<std::size_t>(n->Level()) * 2, ' ') + n->Text() + " " +
                   std::to_string(tree->NodeKind(n)) + "/" + tree->GetNodeID(n) + "/" +
                   static_cast<common::TMKInfoNode*>(n->Data())->Code + " [" + std::to_string(n->ImageIndex()) +
                   "/" + std::to_string(n->SelectedIndex()) + "]\n";
        return out;
    }
    vcl::TTreeNode* Find(const std::string& text) const {
        for (auto* n = tree->Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == text) return n;
        return nullptr;
    }
    std::string Names(const std::string& table) {
        data::TClientDataSet ds;
        tree->SQLWork().OpenQuery("select NAME from " + table + " order by ID", "cltestnames", ds);
        std::string out;
        for (ds.First(); !ds.Eof(); ds.Next()) out += ds.FieldByName("NAME").AsString() + ";";
        return out;
    }
};

TEST_F(DataTreeTest, LoadsThreeLevelsWithDetailsAndLeavesFlaggedDetailsOutUnlessAllAreShown) {
    struct Case {
        bool showAll;
        std::string tree;
    };
    const std::vector<Case> cases = {
        {false,
         "- 0/5/ [0/0]\n"
         "Услуги 0/1/U [3/3]\n"
         "  Анализы 0/3/A [1/-1]\n"
         "    Кровь 1/12/k [7/8]\n"
         "  Хирургия 0/2/H [2/-1]\n"
         "    Швы 0/4/S [0/-1]\n"
         "      Шов простой 1/10/p [7/8]\n"},
        {true,
         "- 0/5/ [0/0]\n"
         "Услуги 0/1/U [3/3]\n"
         "  Анализы 0/3/A [1/-1]\n"
         "    Кровь 1/12/k [7/8]\n"
         "  Хирургия 0/2/H [2/-1]\n"
         "    Швы 0/4/S [0/-1]\n"
         "      Шов простой 1/10/p [7/8]\n"
         "      Шов сложный 1/11/c [5/6]\n"},
    };
    for (const auto& c : cases) {
        tree->ShowAllDetails = c.showAll;
        tree->LoadTree();
        EXPECT_EQ(Dump(), c.tree) << c.showAll;
        EXPECT_EQ(dialogs.Problems(), "");
    }
    auto* info = static_cast<common::TMKInfoNode*>(Find("Шов сложный")->Data());
    EXPECT_TRUE(info->Marked);
    EXPECT_FALSE(static_cast<common::TMKInfoNode*>(Find("Хирургия")->Data())->Enabled);
    EXPECT_TRUE(static_cast<common::TMKInfoNode*>(Find("Анализы")->Data())->Enabled);
    EXPECT_EQ(tree->MKInfoNodes().Count(), 8);
}

TEST_F(DataTreeTest, WithoutSortFieldSiblingsComeAsTheServerReturnsThemWithinEachLevel) {
    tree->MasterTable.SortField.clear();
    tree->LoadDetails = false;
    tree->LoadTree();
    // depth first: every parent precedes its children, whatever the order within a level
    ASSERT_NE(Find("Швы"), nullptr);
    EXPECT_EQ(Find("Швы")->Parent(), Find("Хирургия"));
    EXPECT_EQ(Find("Хирургия")->Parent(), Find("Услуги"));
    EXPECT_EQ(tree->Items().Count(), 5);
}

// An owner that describes its table and leaves the sort field as it comes gets a statement that runs.
TEST_F(DataTreeTest, ATableThatSetsNoSortFieldLoads) {
    auto& m = tree->MasterTable;
    m.SortField = TInfoTable{}.SortField;
    m.ImageField.clear();
    m.EnableField.clear();
    m.CodeField.clear();
    tree->LoadDetails = false;
    dialogs.SetAcceptPlainMessages(true);
    tree->LoadTree();
    EXPECT_TRUE(dialogs.Texts().empty()) << dialogs.Texts().front();
    ASSERT_NE(Find("Швы"), nullptr);
    EXPECT_EQ(Find("Швы")->Parent(), Find("Хирургия"));
    EXPECT_EQ(tree->Items().Count(), 5);
}

TEST_F(DataTreeTest, ALoadErrorIsCopiedAndShown) {
    tree->MasterTable.Table = "dbo.no_such_table";
    dialogs.SetAcceptPlainMessages(true);
    tree->LoadDetails = false;
    tree->LoadTree();
    ASSERT_EQ(dialogs.Texts().size(), 1u);
    EXPECT_NE(dialogs.Texts()[0].find("no_such_table"), std::string::npos);
    EXPECT_EQ(vcl::Clipboard().AsText(), dialogs.Texts()[0]);
    EXPECT_EQ(tree->Items().Count(), 0);
}

// The database joins a child to its parent as it compares texts (without case, trailing blanks
// ignored), the tree by the exact id: a child whose parent id differs from its parent's id in case or
// blanks comes from the statement at level 1 and finds no node, which stops the load.
TEST_F(DataTreeTest, AChildWhoseParentIdMatchesNoNodeExactlyStopsTheLoad) {
    Exec("create table dbo.test_tree_codes (CODE nvarchar(10), PCODE nvarchar(10), NAME nvarchar(50))");
    Exec("insert into dbo.test_tree_codes values ('u', NULL, N'Услуги'), ('t', 'u', N'Терапия'), "
         "('h', 'U ', N'Хирургия'), ('s', 't', N'Швы')");
    auto& m = tree->MasterTable;
    m.Table = "dbo.test_tree_codes";
    m.IdField = "CODE";
    m.ParentField = "PCODE";
    m.NameField = "NAME";
    m.SortField = "NAME";
    m.ImageField.clear();
    m.EnableField.clear();
    m.CodeField.clear();
    tree->LoadDetails = true;
    dialogs.Answer("LoadTree() : No parent node U  for the row h", vcl::mrOk);
    tree->LoadTree();
    EXPECT_EQ(dialogs.Problems(), "");
    // the rows before it are in the tree (level 0, then level 1 by name: Терапия before Хирургия); the
    // load stopped there: no grandchild
    ASSERT_EQ(tree->Items().Count(), 2);
    EXPECT_EQ(tree->Items().GetFirstNode()->Text(), "Услуги");
    ASSERT_NE(Find("Терапия"), nullptr);
    EXPECT_EQ(Find("Терапия")->Parent(), tree->Items().GetFirstNode());
    EXPECT_EQ(Find("Швы"), nullptr);
}

TEST_F(DataTreeTest, RenamesWriteTheTextWithItsQuotesIntoTheTableOfTheNodesKind) {
    tree->LoadTree();
    tree->TreeEdited(Find("Швы"), "Швы 'внутренние'");
    tree->TreeEdited(Find("Кровь"), "Кровь O'Neil");
    EXPECT_EQ(Names("dbo.test_tree_items"), "Шов простой;Шов сложный;Кровь O'Neil;");
    EXPECT_NE(Names("dbo.repl_sample_reftree").find("Швы 'внутренние';"), std::string::npos);
    // through the tree's in-place editor
    ASSERT_TRUE(tree->StartEdit(Find("Услуги")));
    tree->EditorText() = "Все услуги";
    tree->EndEdit(false);
    EXPECT_EQ(Names("dbo.repl_sample_reftree").substr(0, std::string("Все услуги;").size()), "Все услуги;");
}

TEST_F(DataTreeTest, WithoutASelectionKindAndIdAreMinusOne) {
    tree->LoadTree();
    tree->SetSelected(nullptr);
    EXPECT_EQ(tree->SelectedKind(), -1);
    EXPECT_EQ(tree->GetSelectedID(), "-1");
    tree->SetSelected(Find("Кровь"));
    EXPECT_EQ(tree->SelectedKind(), 1);
    EXPECT_EQ(tree->GetSelectedID(), "12");
}

TEST_F(DataTreeTest, ItemsAreDrawnInTheColoursOfTheirStateAndADashIsASeparatorLine) {
    host.SetBounds(0, 0, 300, 400);
    tree->SetBounds(0, 0, 300, 400);
    tree->OnAdvancedCustomDrawItem = [this](vcl::TObject* s, vcl::TTreeNode* n, vcl::TCustomDrawState st,
                                            vcl::TCustomDrawStage sg, bool& p, bool& d) {
        tree->CustomDrawItem(s, n, st, sg, p, d);
    };
    tree->LoadTree();
    tree->FullExpand();
    tree->SetSelected(Find("Хирургия"));
    // the tree shows its selection while it has the focus; with the focus elsewhere it hides it
    vcl::TForm form{nullptr};
    host.SetParent(&form);
    tree->SetFocus();
    const auto focusedOps = tree->PaintToOps();
    form.SetFocusedControl(nullptr);
    const auto unfocusedOps = tree->PaintToOps();
    host.SetParent(nullptr);
    const auto& ops = focusedOps;
    struct Case {
        std::string name;
        vcl::TColor back, font;
        bool bold;
        bool focused = true;
    };
    const std::vector<Case> cases = {
        {"Анализы", 0xFFE3DD, vcl::clBlue, true},    // enabled
        {"Кровь", 0xC3C3C3, vcl::clBlack, false},    // not enabled (no flag)
        {"Хирургия", 0xFE8E7A, vcl::clWhite, false}, // selected, not enabled
        {"Хирургия", 0xC3C3C3, vcl::clBlack, false,
         false}, // the same with the focus elsewhere: as not selected
    };
    for (const auto& c : cases) {
        const auto& shown = c.focused ? focusedOps : unfocusedOps;
        // the last text of the name: the post-paint drawing over the default one
        const auto last = std::find_if(shown.rbegin(), shown.rend(), [&](const vcl::TDrawOp& op) {
            return op.Kind == vcl::TDrawKind::Text && op.Text == c.name;
        });
        ASSERT_NE(last, shown.rend()) << c.name;
        const auto text = std::prev(last.base());
        EXPECT_EQ(text->FontColor, c.font) << c.name;
        EXPECT_EQ((text->FontStyle & vcl::fsBold) != 0, c.bold) << c.name;
        // the row filled to the client width just before
        const auto fill =
            std::find_if(std::make_reverse_iterator(text), shown.rend(),
                         [](const vcl::TDrawOp& op) { return op.Kind == vcl::TDrawKind::FillRect; });
        ASSERT_NE(fill, shown.rend()) << c.name;
        EXPECT_EQ(fill->BrushColor, c.back) << c.name;
        EXPECT_EQ(fill->Rect.Right, tree->ClientWidth()) << c.name;
    }
    // the separator: a line, no text; only the default drawing wrote "-"
    const auto dashRect = tree->NodeRect(Find("-"), false);
    const int mid = (dashRect.Top + dashRect.Bottom) / 2;
    EXPECT_TRUE(std::any_of(ops.begin(), ops.end(), [&](const vcl::TDrawOp& op) {
        return op.Kind == vcl::TDrawKind::Line && op.Points.size() == 2 && op.Points[0].Y == mid &&
               op.Points[1].Y == mid && op.PenColor == vcl::clBlack;
    }));
    EXPECT_EQ(std::count_if(ops.begin(), ops.end(),
                            [](const vcl::TDrawOp& op) { return op.Kind == vcl::TDrawKind::Text && op.Text == "-"; }),
              1);
}

} // namespace

// The client card's build: a rename writes to the node's own table (here the master table is a plain
// table and its update-table name points elsewhere), a failing detail load is reported as the tree load's.
namespace {

TEST_F(DataTreeTest, TheCardsBuildRenamesInItsOwnTableAndReportsADetailFailureAsTheTreeLoads) {
    tree->CardBuild = true;
    tree->MasterTable.Table = "dbo.repl_sample_reftree";
    tree->MasterTable.Where.clear();
    tree->MasterTable.UpdateTable = "dbo.no_such_update_table";
    tree->DetailTable.UpdateTable = "dbo.no_such_update_table";
    tree->DetailTable.Table = "dbo.no_such_items";
    dialogs.SetAcceptPlainMessages(true);
    tree->LoadTree();
    ASSERT_EQ(dialogs.Texts().size(), 1u);
    EXPECT_EQ(dialogs.Texts()[0].rfind("LoadTree() : ", 0), 0u) << dialogs.Texts()[0];
    EXPECT_NE(dialogs.Texts()[0].find("no_such_items"), std::string::npos);
    ASSERT_NE(Find("Швы"), nullptr) << "the master rows stay";

    tree->TreeEdited(Find("Швы"), "Швы 'внутренние'");
    EXPECT_NE(Names("dbo.repl_sample_reftree").find("Швы 'внутренние';"), std::string::npos);
}

} // namespace
