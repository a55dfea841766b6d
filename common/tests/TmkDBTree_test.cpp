// The clinic and stock tree against the real application server on the reference database.
#include "common/rights/TmkDBTree.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/ExtCtrls.h"

#include <gtest/gtest.h>

namespace {

using common::TmkDBTree;
using common::testing::ExecutorTest;

// Both ids are kept braced and in upper case because the selection test compares kForest with the
// upper-cased answer of GetSelectedID as a whole string.
constexpr const char* kForest = "{0B0B0B0B-1111-4222-8333-444455556666}";
constexpr const char* kNoStock = "{0C0C0C0C-1111-4222-8333-444455556666}";

// Three clinics: the own one with a stock tree three levels deep under its root stock, a closed
// branch and a stock of automatic write-off; a second with the same stock numbers; a third without
// a root stock.
class StockTreeTest : public ExecutorTest {
protected:
    // The tree is built on this panel, so it has to go first: TearDown deletes it while the panel,
    // a member of the fixture, still lives.
    vcl::TPanel host{nullptr};
    TmkDBTree* tree = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        const std::string own = std::string("'") + kClinic + "'";
        const std::string forest = std::string("'") + kForest + "'";
        Exec(std::string("insert into dbo.repl_listfilials (idglobal_Clinic, idfilial, namefilial) values ('") +
             kForest + "', 2, N'Клиника на Лесной'), ('" + kNoStock + "', 3, N'Клиника Без склада')");
        // Stocks 4 and 8 are closed, and 6 is an open stock under the closed 4. Stock 3 has null
        // in isClose and counts as open. Number 2 exists in two clinics, so a stock is identified
        // by clinic and number together. Stock 9 names a parent its clinic does not have.
        Exec("insert into dbo.repl_AA_D_SCLADTREE (idglobal_clinic, ID_SCLAD, ID_PARENT, N_SCLAD, isClose) values "
             "(" + own + ", 1, null, N'Склад', 0), (" + own + ", 2, 1, N'Процедурная', 0),"
             "(" + own + ", 3, 1, N'Аптека', null), (" + own + ", 4, 1, N'Старый склад', 1),"
             "(" + own + ", 5, 2, N'Шкаф', 0), (" + own + ", 6, 4, N'Закрытая полка', 0),"
             "(" + own + ", 7, 5, N'Полка', 0), (" + own + ", 8, 2, N'Сейф', 1),"
             "(" + forest + ", 1, null, N'Склад Лесной', 0), (" + forest + ", 2, 1, N'Процедурная Лесная', 0),"
             "('" + kNoStock + "', 9, 5, N'Без корня', 0)");
        tree = new TmkDBTree(&host);
        tree->SetRemoteServer(&connection);
        tree->OwnClinic = kClinic;
        tree->CanLoad = true;
        // The logs are emptied last, so a test that checks for absent calls or searches the
        // command texts sees its own traffic and not the set-up's.
        connection.proxy->calls.clear();
        connection.proxy->commandTexts.clear();
    }
    void TearDown() override {
        delete tree;
        ExecutorTest::TearDown();
    }
    // One line per node: indent, text, [image/selected].
    std::string Dump() const {
        std::string out;
        // GetNext goes depth first, from a node to its children and then to the next sibling, so
        // the lines come in the order of the fully expanded tree. Шкаф, at level 2, gets four
        // spaces.
        for (auto* n = tree->Items().GetFirstNode(); n; n = n->GetNext())
            out += std::string(static_cast<std::size_t>(n->Level()) * 2, ' ') + n->Text() + " [" +
                   std::to_string(n->ImageIndex()) + "/" + std::to_string(n->SelectedIndex()) + "]\n";
        return out;
    }
    // The whole text must match, marks included: with the write-off mark on, "Аптека" alone finds
    // nothing. The result is null when no node fits.
    vcl::TTreeNode* Find(const std::string& text) const {
        for (auto* n = tree->Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == text) return n;
        return nullptr;
    }
};

TEST_F(StockTreeTest, LoadsClinicsByNameAndTheirStocksWithTheMarksInOrder) {
    struct Case {
        bool showClosed;
        int work, autoWriteOff;
        std::string tree;
    };
    // The root stock gets no node of its own; its children hang directly under the clinic. Stocks
    // do not go by name, or Аптека would precede Процедурная. In the first case work stock 2 gets
    // 46/46 in the own clinic, while stock 2 of the other clinic keeps 41/43.
    const std::vector<Case> cases = {
        // closed stocks and their subtrees are left out; the first-level write-off stock is marked
        {false, 2, 3,
         "Клиника Без склада [44/45]\n"
         "Клиника на Лесной [44/45]\n"
         "  Процедурная Лесная [41/43]\n"
         "Клиника на Садовой [39/40]\n"
         "  Процедурная [46/46]\n"
         "    Шкаф [41/43]\n"
         "      Полка [41/43]\n"
         "  Аптека (автосписание) [41/43]\n"},
        // a closed work stock shows the closed pictures; write-off below the first level is not marked
        {true, 4, 5,
         "Клиника Без склада [44/45]\n"
         "Клиника на Лесной [44/45]\n"
         "  Процедурная Лесная [41/43]\n"
         "Клиника на Садовой [39/40]\n"
         "  Процедурная [41/43]\n"
         "    Шкаф [41/43]\n"
         "      Полка [41/43]\n"
         "    Сейф [49/48]\n"
         "  Аптека [41/43]\n"
         "  Старый склад [49/48]\n"
         "    Закрытая полка [41/43]\n"},
    };
    for (const auto& c : cases) {
        tree->ShowClosed = c.showClosed;
        tree->WorkStockId = c.work;
        tree->AutoWriteOffStockId = c.autoWriteOff;
        // The same tree is loaded again for the second case, so the exact dump also proves that a
        // load replaces the former nodes instead of adding to them.
        tree->LoadTree();
        EXPECT_EQ(Dump(), c.tree) << "show closed " << c.showClosed;
        EXPECT_EQ(tree->Nodes().Count(), tree->Items().Count());
    }
    // the clinic without a root stock looked for its stocks under 0
    bool underZero = false;
    // Both parts must stand in one command text, otherwise the clinic from one query and the
    // parent from another would pass together.
    for (const auto& t : connection.proxy->commandTexts)
        if (t.find(kNoStock) != std::string::npos && t.find("and ID_PARENT=0") != std::string::npos) underZero = true;
    EXPECT_TRUE(underZero);
    // the other clinic's stock 2 is no work stock; the node items carry the keys
    auto* forestStock = tree->Nodes().FindByTreeNode(Find("Процедурная Лесная"));
    ASSERT_NE(forestStock, nullptr);
    EXPECT_EQ(forestStock->StockId, 2);
    EXPECT_FALSE(forestStock->IsWorkStock);
    // OwnClinicId repeats the tree's OwnClinic, here on a stock that belongs to another clinic; it
    // does not tell whose stock it is.
    EXPECT_EQ(forestStock->OwnClinicId, kClinic);
    auto* shelf = tree->Nodes().FindByTreeNode(Find("Полка"));
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(shelf->OwnClinicId, ""); // set on clinics and the first stock level only
}

TEST_F(StockTreeTest, SwitchesLimitWhatIsLoaded) {
    tree->CanLoad = false;
    tree->LoadTree();
    EXPECT_EQ(tree->Items().Count(), 0);
    // With CanLoad off the load ends before it reaches the server, so not even the clinic list is
    // asked for.
    EXPECT_TRUE(connection.proxy->calls.empty());

    tree->CanLoad = true;
    tree->ClinicsOnly = true;
    tree->LoadTree();
    EXPECT_EQ(Dump(), "Клиника Без склада [44/45]\nКлиника на Лесной [44/45]\nКлиника на Садовой [39/40]\n");
    for (const auto& t : connection.proxy->commandTexts) EXPECT_EQ(t.find("SCLADTREE"), std::string::npos) << t;
}

TEST_F(StockTreeTest, SelectionAccessors) {
    tree->LoadTree();
    // The two getters write to their argument only when the selection fits, so a caller has to
    // preset it. The marker text shows whether it was touched.
    std::string name = "as passed", text = "as passed";
    EXPECT_EQ(tree->GetSelectedKind(), 4);
    EXPECT_FALSE(tree->IsStockSelected());
    EXPECT_EQ(tree->GetSelectedStockID(), 0);
    EXPECT_EQ(tree->GetSelectedClinicID(), "");
    tree->GetSelectedClinicName(name);
    tree->GetSelectedStockText(text);
    EXPECT_EQ(name, "as passed");
    EXPECT_EQ(text, "as passed");

    tree->SetSelected(Find("Шкаф"));
    EXPECT_EQ(tree->GetSelectedKind(), 1);
    EXPECT_TRUE(tree->IsStockSelected());
    EXPECT_EQ(tree->GetSelectedStockID(), 5);
    tree->GetSelectedStockText(text);
    // The clinic's name is added although Шкаф lies two levels below it: the search climbs over
    // Процедурная to the clinic node.
    EXPECT_EQ(text, "Шкаф - Клиника на Садовой");
    tree->GetSelectedClinicName(name);
    EXPECT_EQ(name, "as passed");
    EXPECT_EQ(rtl::UpperCase(tree->GetSelectedClinicID()), kClinic);

    tree->SetSelected(Find("Клиника на Лесной"));
    EXPECT_EQ(tree->GetSelectedKind(), 0);
    // A clinic gives stock 0, the same as no selection at all; GetSelectedKind tells them apart
    // with 0 and 4.
    EXPECT_EQ(tree->GetSelectedStockID(), 0);
    tree->GetSelectedClinicName(name);
    EXPECT_EQ(name, "Клиника на Лесной");
    EXPECT_EQ(rtl::UpperCase(tree->GetSelectedID()), kForest);

    int clicks = 0;
    tree->OnClick = [&](vcl::TObject*) { ++clicks; };
    tree->SelectOwnClinic();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(tree->Selected(), Find("Клиника на Садовой"));
}

TEST_F(StockTreeTest, RunSQLShowsItsErrorAndGoesOn) {
    tree->RunSQL("select count(*) from repl_AA_D_SCLADTREE", true);
    // With true the result set is left open in RunDataSet. The count is 8 stocks of the own
    // clinic, 2 of the second and 1 of the third, 11 together.
    EXPECT_EQ(tree->RunDataSet().Fields()[0].AsInteger(), 11);
    vcl::TDialogScript dialogs;
    dialogs.Answer(vcl::mrOk);
    // The failed statement is reported in a dialog and raises nothing, so the script must hold an
    // answer before the call.
    tree->RunSQL("update repl_no_such_table set x=1", false);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_NE(dialogs.Shown()[0].Request.Text.find("repl_no_such_table"), std::string::npos);
}

} // namespace
