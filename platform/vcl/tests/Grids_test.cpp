/*
 * Checks the grid controls by calling their geometry, mouse, keyboard and paint methods directly
 * on a grid without a parent. The tests on the draw grid start from one fixture, whose sizes give
 * every pixel number below; cell rectangles feed the simulated drag, and painting reports through
 * a callback or a list of draw operations. Within a test the scroll position, selection and
 * handlers carry over, so the order of steps matters.
 */
#include "vcl/Grids.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace vcl;

namespace {

struct DayGrid : ::testing::Test {
    TDrawGrid grid{nullptr};
    void SetUp() override {
        grid.SetBounds(0, 0, 300, 200);
        grid.SetColCount(8);  // a time column and seven days
        grid.SetRowCount(49); // a title row and half-hours
        grid.SetDefaultRowHeight(20);
        grid.SetColWidths(0, 40);
    }
};

TEST_F(DayGrid, CellGeometryCountsLinesAndFixedCells) {
    EXPECT_EQ(grid.CellRect(0, 0), (TRect{0, 0, 40, 20}));
    EXPECT_EQ(grid.CellRect(1, 1), (TRect{41, 21, 105, 41}));
    // Each cell is followed by a one-pixel line: column 2 starts at 41 + 65 = 106, row 3 at 3 * 21
    // = 63.
    EXPECT_EQ(grid.CellRect(2, 3), (TRect{106, 63, 170, 83}));
    grid.SetRowHeights(2, 40);
    EXPECT_EQ(grid.CellRect(1, 3).Top, 21 + 41 + 20 + 1);
    EXPECT_EQ(grid.VisibleColCount(), 3); // (300 - 41) / 65
    // Only whole rows count: below the title 179 px remain, rows 1 and 2 take 21 + 41, and the
    // other 117 hold five of 21.
    EXPECT_EQ(grid.VisibleRowCount(), 7);
}

TEST_F(DayGrid, MouseToCellFollowsScrolling) {
    struct Case {
        int x, y, col, row;
    } cases[] = {
        {0, 0, 0, 0},   {39, 19, 0, 0},  {40, 20, 0, 0}, // the line belongs to the cell before it
        {41, 21, 1, 1}, {110, 70, 2, 3}, {299, 199, 4, 9},
    };
    for (auto& c : cases) {
        int col, row;
        EXPECT_TRUE(grid.MouseToCell(c.x, c.y, col, row)) << c.x << "," << c.y;
        EXPECT_EQ(std::tie(col, row), std::tie(c.col, c.row)) << c.x << "," << c.y;
    }
    int col, row;
    EXPECT_FALSE(grid.MouseToCell(-1, 5, col, row));
    EXPECT_FALSE(grid.MouseToCell(5, 500, col, row));
    // A miss resets the column too, although x = 5 lies over column 0.
    EXPECT_EQ(col, -1);
    grid.SetTopRow(10);
    grid.SetLeftCol(3);
    ASSERT_TRUE(grid.MouseToCell(50, 30, col, row));
    EXPECT_EQ(std::tie(col, row), std::make_tuple(3, 10));
    ASSERT_TRUE(grid.MouseToCell(10, 30, col, row)); // the fixed column stays
    EXPECT_EQ(col, 0);
    EXPECT_TRUE(grid.CellRect(1, 1).IsEmpty()); // scrolled away
}

TEST_F(DayGrid, OwnerDrawOnlyVisibleCellsWithState) {
    int fixed = 0, selected = 0, cells = 0;
    grid.OnDrawCell = [&](TObject*, int, int, TRect, unsigned state) {
        ++cells;
        if (state & gcsFixed) ++fixed;
        if (state & gcsSelected) ++selected;
    };
    grid.PaintToOps();
    // 5 columns reach into 300 px, 10 rows into 200 px
    EXPECT_EQ(cells, 50);
    // The title row gives five fixed cells and the time column nine more, as the corner is counted
    // once.
    EXPECT_EQ(fixed, 5 + 9);
    EXPECT_EQ(selected, 1);
}

TEST_F(DayGrid, KeysAndDragSelectRangesAndSelectCellCanRefuse) {
    // Keys are passed as variables because KeyDown takes them by reference.
    int down = VK_DOWN, right = VK_RIGHT;
    grid.KeyDown(down, ssShift);
    grid.KeyDown(right, ssShift);
    EXPECT_EQ(grid.Selection(), (TGridRect{1, 1, 2, 2}));
    TRect a = grid.CellRect(2, 4), b = grid.CellRect(3, 6);
    grid.MouseDown(mbLeft, 0, a.Left + 1, a.Top + 1);
    grid.MouseMove(ssLeft, b.Left + 1, b.Top + 1);
    grid.MouseUp(mbLeft, 0, b.Left + 1, b.Top + 1);
    // Left, top, right, bottom in cells, both ends inclusive; the cell under the release becomes
    // current.
    EXPECT_EQ(grid.Selection(), (TGridRect{2, 4, 3, 6}));
    EXPECT_EQ(grid.Col(), 3);
    grid.OnSelectCell = [](TObject*, int col, int, bool& can) { can = col != 5; };
    EXPECT_FALSE(grid.FocusCell(5, 2, true));
    EXPECT_EQ(grid.Col(), 3);
    int end = VK_END;
    grid.KeyDown(end, ssCtrl);
    EXPECT_EQ(grid.Row(), 48);
    EXPECT_GE(grid.TopRow() + grid.VisibleRowCount(), 49); // scrolled to show it
    // At least one column must stay unfixed, and column indexes end at 7.
    EXPECT_THROW(grid.SetFixedCols(8), rtl::Exception);
    EXPECT_THROW(grid.ColWidths(8), rtl::Exception);
}

TEST(StringGrid, CellsKeepTextAcrossResizeAndPaint) {
    TStringGrid g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SetCells(1, 1, "Rex");
    g.SetCells(2, 0, "Kind");
    g.SetRowCount(10);
    EXPECT_EQ(g.Cells(1, 1), "Rex");
    // Rows gained by growing read as empty text.
    EXPECT_EQ(g.Cells(1, 9), "");
    bool drawn = false;
    for (auto& op : g.PaintToOps())
        if (op.Kind == TDrawKind::Text && op.Text == "Rex") drawn = true;
    EXPECT_TRUE(drawn);
    EXPECT_THROW(g.SetCells(3, 0, "x"), rtl::Exception);
}

} // namespace
