/*
 * Fills a report-style list with three rows before each test, then checks its row geometry,
 * painting, selection events, check boxes, sorting and caption search.
 */
#include "vcl/ListView.h"

#include <gtest/gtest.h>

using namespace vcl;

namespace {

struct Report : ::testing::Test {
    TListView lv{nullptr};
    void SetUp() override {
        lv.SetViewStyle(vsReport);
        lv.AddColumn("Name", 80);
        lv.AddColumn("Kind", 60);
        for (auto [name, kind] : {std::pair{"Rex", "dog"}, {"Tom", "cat"}, {"Ada", "dog"}}) {
            auto* it = lv.AddItem(name);
            it->SubItems().push_back(kind);
        }
    }
};

TEST_F(Report, RowsUnderTheHeaderAndSubItemsPainted) {
    // The header takes the top 19 pixels and a row is 17 high, so y = 40 falls in row 1 (36 to
    // 53), while y = 5 is on the header and gives no item.
    EXPECT_EQ(lv.ItemRect(0), (TRect{0, 19, 250, 36}));
    EXPECT_EQ(lv.GetItemAt(10, 40), lv.Items(1));
    EXPECT_EQ(lv.GetItemAt(10, 5), nullptr);
    bool kind = false;
    for (auto& op : lv.PaintToOps())
        if (op.Kind == TDrawKind::Text && op.Text == "cat" && op.Points[0].X == 84) kind = true;
    EXPECT_TRUE(kind);
}

TEST_F(Report, SelectionChecksAndSorting) {
    std::vector<std::string> events;
    lv.OnSelectItem = [&](TObject*, TListItem* it, bool sel) {
        events.push_back(it->Caption() + (sel ? "+" : "-"));
    };
    lv.SetItemIndex(0);
    lv.SetItemIndex(2);
    EXPECT_EQ(events, (std::vector<std::string>{"Rex+", "Rex-", "Ada+"}));
    lv.SetMultiSelect(true);
    lv.MouseDown(mbLeft, ssCtrl, 20, lv.ItemRect(1).Top + 2);
    EXPECT_EQ(lv.SelCount(), 2);
    lv.SetCheckboxes(true);
    lv.MouseDown(mbLeft, 0, 4, lv.ItemRect(0).Top + 2);
    EXPECT_TRUE(lv.Items(0)->Checked());
    // Sorting reorders the items themselves, so indexes change: Rex, Tom, Ada become Ada, Rex,
    // Tom, and the partial, case-blind "to" is found at 2.
    lv.AlphaSort();
    EXPECT_EQ(lv.Items(0)->Caption(), "Ada");
    EXPECT_EQ(lv.FindCaption(0, "to", true), lv.Items(2));
    lv.Items(0)->Delete();
    EXPECT_EQ(lv.ItemCount(), 2);
    EXPECT_THROW(lv.Items(5), rtl::Exception);
}

} // namespace
