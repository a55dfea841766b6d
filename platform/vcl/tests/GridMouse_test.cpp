#include <gtest/gtest.h>

#include "data/TClientDataSet.h"
#include "rtl/Variant.h"
#include "vcl/DBGridEh.h"
#include "vcl/Forms.h"

using namespace vcl;
using data::TFieldType;

namespace {
// A shown form with a grid over 10 000 records and a vertical scroll bar.
struct BigGrid : ::testing::Test {
    data::TClientDataSet ds;
    data::TDataSource src{&ds};
    TForm form{nullptr};
    TDBGridEh* grid = new TDBGridEh(&form);
    void SetUp() override {
        ds.FieldDefs().Add("ID", TFieldType::ftInteger, 0, true);
        ds.FieldDefs().Add("NAME", TFieldType::ftString, 20);
        ds.CreateDataSet();
        ds.DisableControls();
        for (int i = 0; i < 10000; ++i)
            ds.AppendRecord({rtl::Variant(i + 1), rtl::Variant("Кличка " + std::to_string(i + 1))});
        ds.EnableControls();
        ds.First();
        form.SetBounds(0, 0, 600, 500);
        grid->SetParent(&form);
        grid->SetBounds(0, 0, 400, 17 * 12);
        grid->SetVertScrollBarMode(sbAlwaysShowEh);
        grid->SetDataSource(&src);
        form.Show();
    }
    int RecNo() { return ds.RecNo(); }
};
} // namespace

TEST_F(BigGrid, WheelAndScrollBarScrollTenThousandRows) {
    int vis = grid->VisibleRowCount();
    ASSERT_GT(vis, 5);
    TInput::Wheel(grid, -120 * 3); // three notches down
    EXPECT_EQ(RecNo(), 4);
    TInput::Wheel(grid, 60); // half a notch does nothing yet
    EXPECT_EQ(RecNo(), 4);
    TInput::Wheel(grid, 60);
    EXPECT_EQ(RecNo(), 3);
    auto g = grid->VertScrollBarGeometry();
    ASSERT_FALSE(g.Bar.IsEmpty());
    EXPECT_EQ(g.Max, 10000);
    // the down arrow scrolls a row, the track below the thumb a page
    TInput::ClickAt(grid, g.Bar.Left + 5, g.Bar.Bottom - 5);
    EXPECT_EQ(grid->TopRow(), 1);
    TInput::ClickAt(grid, g.Bar.Left + 5, g.Bar.Bottom - kScrollBarSize - 3);
    EXPECT_EQ(grid->TopRow(), 1 + vis);
    int cur = RecNo() - 1;
    EXPECT_GE(cur, grid->TopRow());
    EXPECT_LT(cur, grid->TopRow() + vis);
    // the thumb dragged to the middle and to the end; the current record stays in view
    TRect thumb = grid->VertScrollBarGeometry().ThumbRect();
    TRect track = grid->VertScrollBarGeometry().TrackRect();
    int grip = thumb.Top + 2;
    TInput::MouseDown(grid, mbLeft, ssLeft, thumb.Left + 4, grip);
    TInput::MouseMove(grid, ssLeft, thumb.Left + 4, grip + (track.Height() - thumb.Height()) / 2);
    EXPECT_NEAR(grid->TopRow(), (10000 - vis) / 2, 10000 / track.Height() + 1);
    cur = RecNo() - 1;
    EXPECT_GE(cur, grid->TopRow());
    EXPECT_LT(cur, grid->TopRow() + vis);
    TInput::MouseMove(grid, ssLeft, thumb.Left + 4, 10000);
    TInput::MouseUp(grid, mbLeft, 0, thumb.Left + 4, 10000);
    EXPECT_EQ(grid->TopRow(), 10000 - vis);
    EXPECT_GE(RecNo() - 1, 10000 - vis);
    // the painted rows are the shown ones, not all 10 000
    auto ops = grid->PaintToOps();
    EXPECT_LE(grid->PaintedRows(), vis + 1);
    bool last = false;
    for (auto& op : ops)
        last |= op.Kind == TDrawKind::DrawText && op.Text == "Кличка 10000";
    EXPECT_TRUE(last);
}

TEST_F(BigGrid, ColumnResizedByDraggingTheTitleBorder) {
    TRect c0 = grid->ColumnRect(0);
    int w0 = grid->ColWidth(0);
    int titleY = grid->TitleHeight() / 2;
    EXPECT_EQ(grid->ColumnBorderAt(c0.Right, titleY), 0);
    EXPECT_EQ(grid->ColumnBorderAt(c0.Right, grid->TitleHeight() + 5), -1); // only in the titles
    int sorts = 0;
    grid->OnTitleBtnClick = [&](TObject*, TColumnEh*) { ++sorts; };
    TInput::MouseDown(grid, mbLeft, ssLeft, c0.Right, titleY);
    TInput::MouseMove(grid, ssLeft, c0.Right + 40, titleY);
    EXPECT_EQ(grid->ColWidth(0), w0 + 40); // it follows while dragging
    TInput::MouseMove(grid, ssLeft, c0.Right - 1000, titleY);
    EXPECT_EQ(grid->ColWidth(0), TDBGridEh::kMinColumnWidth);
    TInput::MouseMove(grid, ssLeft, c0.Right + 25, titleY);
    TInput::MouseUp(grid, mbLeft, 0, c0.Right + 25, titleY);
    EXPECT_EQ(grid->Columns(0).Width(), w0 + 25);
    EXPECT_EQ(grid->ColumnRect(1).Left, grid->ColumnRect(0).Right);
    EXPECT_EQ(sorts, 0); // sizing is no title click
    // without dgColumnResize the border is a plain title
    grid->SetOptions(grid->Options() & ~dgColumnResize);
    EXPECT_EQ(grid->ColumnBorderAt(grid->ColumnRect(0).Right, titleY), -1);
}

TEST_F(BigGrid, CurrentRowIndicatorHasItsOwnPen) {
    // a click on a cell, then the paint: the arrow is drawn in the text colour, not the last cell's
    TInput::ClickAt(grid, grid->CellRect(1, 2).Left + 5, grid->CellRect(1, 2).Top + 5);
    ASSERT_EQ(RecNo(), 3);
    auto ops = grid->PaintToOps();
    int found = 0;
    for (auto& op : ops)
        if (op.Kind == TDrawKind::Polygon && op.Points.size() == 3 && op.Points[0].X == 3) {
            ++found;
            EXPECT_EQ(ColorToRGB(op.PenColor), ColorToRGB(clWindowText));
            EXPECT_EQ(ColorToRGB(op.BrushColor), ColorToRGB(clWindowText));
            EXPECT_NE(ColorToRGB(op.BrushColor), ColorToRGB(grid->FixedColor()));
            EXPECT_EQ(op.Points[0].Y, grid->CellRect(1, 2).Top + 4);
        }
    EXPECT_EQ(found, 1);
}
