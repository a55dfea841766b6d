/*
 * Checks the grid by what it paints and by what it does to a client data set of five pets. Tests
 * set columns and options, send keys, clicks or calls, and then compare recorded drawing
 * operations with cell rectangles, or read the data set's cursor, state and fields. The grid and
 * the data set share one cursor: moving in the grid moves the record, and moving the record
 * scrolls the grid. Columns come from the fields by themselves until a test adds its own. Many
 * expected positions rest on rows 17 pixels high and on the grid height set by the fixture.
 */
#include "vcl/DBGridEh.h"
#include "vcl/Popups.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vcl;
using data::TDataSetState;
using data::TFieldType;

namespace {

// The members depend on each other in this order: the source points to the data set and the grid
// is given the source, so the grid must be destroyed first.
struct Grid : ::testing::Test {
    data::TClientDataSet ds;
    data::TDataSource src{&ds};
    TDBGridEh grid{nullptr};
    void SetUp() override {
        ds.FieldDefs().Add("ID", TFieldType::ftInteger, 0, true);
        ds.FieldDefs().Add("NAME", TFieldType::ftString, 20);
        ds.FieldDefs().Add("KIND", TFieldType::ftString, 10);
        ds.FieldDefs().Add("PRICE", TFieldType::ftFloat);
        ds.FieldDefs().Add("PAID", TFieldType::ftBoolean);
        ds.CreateDataSet();
        const char* names[] = {"Rex", "Tom", "Bim", "Max", "Ada"};
        const char* kinds[] = {"dog", "cat", "dog", "cat", "dog"};
        // Tom and Max share the price 2.5, which gives the sorting tests a tie. The prices add up
        // to 23, the sum the footer test expects.
        double prices[] = {10, 2.5, 7, 2.5, 1};
        for (int i = 0; i < 5; ++i)
            ds.AppendRecord({rtl::Variant(i + 1), rtl::Variant(names[i]), rtl::Variant(kinds[i]),
                             rtl::Variant(prices[i]), rtl::Variant(i % 2 == 0)});
        ds.First();
        // Eight rows of 17 pixels: one for the titles and seven for records, so the five records
        // fit without scrolling.
        grid.SetBounds(0, 0, 400, 17 * 8);
        grid.SetDataSource(&src);
    }
    // The texts drawn inside a rectangle.
    std::vector<std::string> TextsIn(const std::vector<TDrawOp>& ops, const TRect& r) {
        std::vector<std::string> out;
        // A text counts when its whole rectangle lies inside r, and empty texts are left out. The
        // result keeps the order of painting.
        for (auto& op : ops)
            if (op.Kind == TDrawKind::DrawText && !op.Text.empty() && op.Rect.Left >= r.Left &&
                op.Rect.Right <= r.Right && op.Rect.Top >= r.Top && op.Rect.Bottom <= r.Bottom)
                out.push_back(op.Text);
        return out;
    }
    void Press(int key, TShiftState shift = 0) { grid.KeyDown(key, shift); }
    // The row is counted from the top visible one, not from the first record. Each call paints the
    // whole grid, and a cell without text gives an empty string.
    std::string Cell(int col, int row) {
        auto t = TextsIn(grid.PaintToOps(), grid.CellRect(col, row));
        return t.empty() ? std::string() : t.front();
    }
    // Reads the field in the data set's current order, which is how sorting is checked. It leaves
    // the cursor on the first record, so a test that needs its old position must go back itself.
    std::vector<std::string> Column(const std::string& field) {
        std::vector<std::string> out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out.push_back(ds.FieldByName(field).AsString());
        ds.First();
        return out;
    }
};

TEST_F(Grid, ShowsOneColumnPerFieldAndTheRightCells) {
    ASSERT_EQ(grid.ColumnCount(), 5);
    EXPECT_EQ(grid.Columns(1).Title().Caption, "NAME");
    EXPECT_EQ(grid.Columns(3).Alignment(), taRightJustify);
    EXPECT_EQ(Cell(1, 0), "Rex");
    EXPECT_EQ(Cell(1, 4), "Ada");
    // The float is shown with a decimal comma, and trailing zeros are not added without a format.
    EXPECT_EQ(Cell(3, 1), "2,5");
    EXPECT_EQ(ds.RecNo(), 1); // painting leaves the cursor alone
}

TEST_F(Grid, SetUpColumnsWithFormatsAndHiddenColumns) {
    // display formats use the system's decimal separator
    grid.AddColumn("NAME").SetWidth(80);
    auto& price = grid.AddColumn("PRICE");
    price.SetDisplayFormat("0.00");
    grid.AddColumn("KIND").SetVisible(false);
    // A hidden column still counts and keeps its index; it merely has an empty cell rectangle.
    ASSERT_EQ(grid.ColumnCount(), 3);
    EXPECT_EQ(Cell(1, 0), "10,00");
    EXPECT_TRUE(grid.CellRect(2, 0).IsEmpty());
    EXPECT_EQ(grid.CellRect(0, 0).Width(), 80);
}

// A column whose width is not given is as wide as its field's display width in digits of the grid's
// font, or as its title (the part in its own cell) where that is wider, 4 pixels of margin each; 64
// while it has no field. A width given is kept exactly, narrower than that or not.
TEST_F(Grid, AColumnWithoutAGivenWidthTakesItsFieldsDisplayWidthOrItsTitles) {
    const int digit = TextExtentOf(grid.Font(), "0").cx;
    auto title = [&](const std::string& t) { return TextExtentOf(grid.Font(), t).cx + 4; };
    auto& name = grid.AddColumn("NAME");
    name.SetTitleCaption("Кличка");
    auto& kind = grid.AddColumn("KIND");
    kind.SetTitleCaption("Вид животного по справочнику пород");
    auto& id = grid.AddColumn("ID");
    id.SetTitleCaption("Карта|Номер");
    auto& paid = grid.AddColumn("PAID");
    paid.SetWidth(12);
    auto& gone = grid.AddColumn("NO_SUCH_FIELD");
    // Guards the check below: KIND is 10 digits wide, and unless this title is wider than that,
    // the test would not show that the title decides.
    ASSERT_GT(title(kind.TitleCaption()), 10 * digit + 4);
    EXPECT_EQ(name.Width(), 20 * digit + 4) << "the field's display width";
    EXPECT_EQ(kind.Width(), title(kind.TitleCaption())) << "the wider title";
    EXPECT_EQ(id.Width(), std::max(ds.FieldByName("ID").DisplayWidth() * digit + 4, title("Номер")))
        << "the part of the title in the column's own cell";
    EXPECT_EQ(paid.Width(), 12) << "a width given stays as given";
    EXPECT_EQ(gone.Width(), 64) << "no field";
    EXPECT_EQ(grid.CellRect(0, 0).Width(), name.Width());
    EXPECT_EQ(grid.CellRect(1, 0).Width(), kind.Width());
    // the field's own display width, and without titles the field alone
    ds.FieldByName("NAME").SetDisplayWidth(3);
    // Three digits may be narrower than the title, so the wider of the two is expected until the
    // titles are switched off.
    EXPECT_EQ(name.Width(), std::max(3 * digit + 4, title("Кличка")));
    grid.SetOptions(grid.Options() & ~dgTitles);
    EXPECT_EQ(name.Width(), 3 * digit + 4);
    EXPECT_EQ(kind.Width(), 10 * digit + 4);
    // a closed data set leaves the columns without fields
    ds.Close();
    EXPECT_EQ(name.Width(), 64);
    EXPECT_EQ(paid.Width(), 12);
}

TEST_F(Grid, MultiLevelTitlesMergeCommonParts) {
    grid.AddColumn("NAME").SetTitleCaption("Patient|Name");
    grid.AddColumn("KIND").SetTitleCaption("Patient|Kind");
    grid.AddColumn("PRICE").SetTitleCaption("Price");
    EXPECT_EQ(grid.TitleLevels(), 2);
    EXPECT_EQ(grid.TitleHeight(), 34);
    auto cells = grid.TitleCells();
    // Four cells for three columns: the shared "Patient", then "Name" and "Kind" below it, and
    // "Price".
    ASSERT_EQ(cells.size(), 4u);
    // "Patient" spans both columns on the first level; "Price" fills both levels
    auto find = [&](const std::string& t) {
        // The result of the search is dereferenced at once, so ask only for a text that is among
        // the cells.
        return *std::find_if(cells.begin(), cells.end(), [&](auto& c) { return c.Text == t; });
    };
    auto patient = find("Patient");
    EXPECT_EQ(patient.FirstCol, 0);
    EXPECT_EQ(patient.LastCol, 1);
    EXPECT_EQ(patient.Rect.Width(), grid.Columns(0).Width() + grid.Columns(1).Width());
    // The second level starts one row of 17 pixels down.
    EXPECT_EQ(find("Kind").Rect.Top, 17);
    EXPECT_EQ(find("Price").Rect.Height(), 34);
    // data rows start under the titles
    EXPECT_EQ(grid.CellRect(0, 0).Top, 34);
    EXPECT_EQ(Cell(0, 0), "Rex");
}

// A one-level caption beside a column of two levels under the same heading ("Sum" beside "Sum| ") merges
// into the heading and shows an empty cell below it; two one-level columns of one caption stay two.
TEST_F(Grid, AOneLevelCaptionMergesIntoItsNeighboursHeading) {
    grid.AddColumn("PAID").SetTitleCaption("Sum| ");
    grid.AddColumn("PRICE").SetTitleCaption("Sum");
    grid.AddColumn("NAME").SetTitleCaption("Name");
    grid.AddColumn("KIND").SetTitleCaption("Name");
    const auto cells = grid.TitleCells();
    // The five are the shared "Sum", one cell under it for each of its two columns, and two
    // separate "Name" cells.
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(cells[0].Text, "Sum");
    EXPECT_EQ(cells[0].FirstCol, 0);
    EXPECT_EQ(cells[0].LastCol, 1);
    EXPECT_EQ(cells[0].Rect.Height(), 17);
    std::vector<std::pair<int, std::string>> rest;
    // The order of the cells after the first is not part of the rule, so they are sorted by column
    // before comparing.
    for (std::size_t i = 1; i < cells.size(); ++i) rest.push_back({cells[i].FirstCol, cells[i].Text});
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<std::pair<int, std::string>>{{0, " "}, {1, ""}, {2, "Name"}, {3, "Name"}}));
    for (const auto& cell : cells) {
        // The empty cell under the merged heading has to reach the foot of the titles, or a gap
        // would stay above the data rows.
        if (cell.FirstCol == 1 && cell.Level == 1) {
            EXPECT_EQ(cell.Rect.Bottom, grid.TitleHeight());
        }
    }
}

// Captions that wrap in narrow columns make their title level (or, for a column's last caption over
// the levels below it, the bottom level) high enough for all their lines; the data rows start under them.
TEST_F(Grid, TitlesGrowToShowTheirWrappedCaptionsWhole) {
    struct Col {
        const char* field;
        const char* caption;
        int width;
    };
    struct Case {
        const char* what;
        int rowLines;
        std::vector<Col> cols;
    } cases[] = {
        {"a lower caption wraps",
         0,
         {{"NAME", "Document|Date and time", 50}, {"KIND", "Document|Number", 60}, {"PRICE", "Sum", 60}}},
        {"a merged upper caption wraps",
         0,
         {{"NAME", "Payment document issued|Type", 40}, {"KIND", "Payment document issued|Number", 40}}},
        {"a caption over both levels needs more than both",
         0,
         {{"NAME", "Date and time of the bill", 30}, {"KIND", "Bill|Number", 60}}},
        {"rows of two lines",
         2,
         {{"NAME", "Date and time of the bill", 40},
          {"KIND", "Tax|Sum, roubles", 40},
          {"PRICE", "Tax|%", 40}}},
    };
    const int lh = FontLineHeight(grid.Font());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The columns of one case must not widen or heighten the titles of the next.
        grid.ClearColumns();
        grid.SetRowLines(c.rowLines);
        for (const auto& col : c.cols) {
            auto& column = grid.AddColumn(col.field);
            column.SetTitleCaption(col.caption);
            column.SetWidth(col.width);
        }
        const int th = grid.TitleHeight();
        EXPECT_EQ(grid.CellRect(0, 0).Top, th);
        const auto cells = grid.TitleCells();
        int drawn = 0;
        for (const auto& op : grid.PaintToOps()) {
            // Texts that end above the title height belong to titles; those further down are data
            // cells and are passed over.
            if (op.Kind != TDrawKind::DrawText || op.Rect.Bottom > th) continue;
            ++drawn;
            SCOPED_TRACE(op.Text);
            EXPECT_GT(op.Lines.size(), 0u);
            // The wrapped lines together have to fit the rectangle they are drawn in, so no line
            // is cut off.
            EXPECT_LE(static_cast<int>(op.Lines.size()) * lh, op.Rect.Height());
        }
        // One text is drawn for each title cell, so a caption that was left out or drawn twice
        // shows up here.
        EXPECT_EQ(drawn, static_cast<int>(cells.size()));
        // every level keeps at least a row's height, so a caption of one line changes nothing
        for (const auto& cell : cells)
            EXPECT_GE(cell.Rect.Height(), grid.DefaultRowHeight());
    }
    // captions that fit keep a row per level
    grid.ClearColumns();
    grid.SetRowLines(0);
    grid.AddColumn("NAME").SetTitleCaption("Patient|Name");
    grid.AddColumn("PRICE").SetTitleCaption("Price");
    EXPECT_EQ(grid.TitleHeight(), 34);
}

TEST_F(Grid, VerticalCaptionsMakeTheBottomLevelTallAndDoNotWrap) {
    grid.AddColumn("NAME").SetTitleCaption("Patient|Name");
    auto& paid = grid.AddColumn("PAID");
    paid.SetTitleCaption("Patient|Paid in full");
    paid.SetTitleOrientation(tohVertical);
    paid.SetWidth(20);
    grid.AddColumn("PRICE").SetTitleCaption("Price");
    // Turned upright, the caption's length becomes height, with 8 pixels added. The column is 20
    // wide, so wrapping would otherwise be needed.
    int tall = TextExtentOf(grid.Font(), "Paid in full").cx + 8;
    EXPECT_EQ(grid.TitleHeight(), 17 + tall);
    EXPECT_EQ(grid.CellRect(0, 0).Top, 17 + tall);
    auto cells = grid.TitleCells();
    auto find = [&](const std::string& t) {
        return *std::find_if(cells.begin(), cells.end(), [&](auto& c) { return c.Text == t; });
    };
    EXPECT_EQ(find("Paid in full").Rect.Height(), tall);
    EXPECT_EQ(find("Price").Rect.Height(), 17 + tall); // a one-level caption fills the titles
    // the caption runs up from the foot of its own cell, its letters inside the cell's width
    const TRect cell = find("Paid in full").Rect;
    const int lh = FontLineHeight(grid.Font());
    int drawn = 0;
    for (auto& op : grid.PaintToOps())
        if (op.Kind == TDrawKind::DrawText && op.Text == "Paid in full") {
            ++drawn;
            // The angle is in tenths of a degree: 900 is a quarter turn, text running upwards.
            EXPECT_EQ(op.FontOrientation, 900);
            ASSERT_EQ(op.Lines.size(), 1u);
            // The point is where the text begins, at its lower left. The letters stretch one line
            // height to the right of it, and the text's length goes up from it, which the four
            // checks compare with the cell.
            const TPoint at = op.LinePoints[0];
            EXPECT_GE(at.X, cell.Left);
            EXPECT_LE(at.X + lh, cell.Right);
            EXPECT_LE(at.Y, cell.Bottom);
            EXPECT_GE(at.Y - TextExtentOf(grid.Font(), "Paid in full").cx, cell.Top);
        }
    EXPECT_EQ(drawn, 1);
}

TEST_F(Grid, ScrollBarsTakeTheirPlaceWhenNeededOrAlways) {
    grid.SetAutoFitColWidths(true);
    int full = grid.ClientWidth() - grid.IndicatorWidth();
    // The row count without bars is kept to compare with the cases that show no horizontal bar.
    int rows = grid.VisibleRowCount();
    struct Case {
        TScrollBarVisibleModeEh Vert, Horz;
        bool VertShown, HorzShown;
    };
    // five records fit: the automatic bars stay hidden
    Case cases[] = {{sbAutoShowEh, sbAutoShowEh, false, false},
                    {sbAlwaysShowEh, sbAutoShowEh, true, false},
                    {sbAlwaysShowEh, sbAlwaysShowEh, true, true},
                    {sbNeverShowEh, sbNeverShowEh, false, false}};
    for (auto& c : cases) {
        grid.SetVertScrollBarMode(c.Vert);
        grid.SetHorzScrollBarMode(c.Horz);
        EXPECT_EQ(grid.VertScrollBarShown(), c.VertShown);
        EXPECT_EQ(grid.HorzScrollBarShown(), c.HorzShown);
        int w = 0;
        for (int i = 0; i < grid.ColumnCount(); ++i)
            w += grid.ColWidth(i);
        EXPECT_EQ(w, full - (c.VertShown ? TDBGridEh::kScrollBarSize : 0)); // fitted beside the bar
        // A horizontal bar costs room for rows: from the client height one 17 goes to the titles
        // and one to the bar, which leaves six rows instead of seven.
        EXPECT_EQ(grid.VisibleRowCount(), c.HorzShown ? (grid.ClientHeight() - 17 - 17) / 17 : rows);
        EXPECT_EQ(grid.VertScrollBarRect().IsEmpty(), !c.VertShown);
    }
    // more records than rows: the automatic vertical bar shows
    grid.SetVertScrollBarMode(sbAutoShowEh);
    for (int i = 0; i < 10; ++i)
        ds.AppendRecord({rtl::Variant(100 + i), rtl::Variant("x"), rtl::Variant("dog"), rtl::Variant(1.0),
                         rtl::Variant(false)});
    // Fifteen records no longer fit into seven rows.
    EXPECT_TRUE(grid.VertScrollBarShown());
}

TEST_F(Grid, FrozenColumnsStayWhileTheOthersScroll) {
    for (const char* f : {"ID", "NAME", "KIND", "PRICE"})
        grid.AddColumn(f).SetWidth(50);
    grid.SetFrozenCols(1);
    // The left column is counted among the scrolling ones, after the frozen part. With one frozen
    // column, 2 hides columns 1 and 2 and puts column 3 right beside column 0.
    grid.SetLeftCol(2); // two scrolled columns out of view
    EXPECT_EQ(grid.CellRect(0, 0).Left, grid.IndicatorWidth());
    EXPECT_TRUE(grid.CellRect(1, 0).IsEmpty());
    EXPECT_TRUE(grid.CellRect(2, 0).IsEmpty());
    EXPECT_EQ(grid.CellRect(3, 0).Left, grid.IndicatorWidth() + 50);
    // The line that parts the frozen columns lies on the last pixel of column 0 and begins at the
    // top of the grid.
    int x = grid.CellRect(0, 0).Right - 1;
    bool line = false;
    for (auto& op : grid.PaintToOps())
        line |= op.Kind == TDrawKind::Line && op.Points.size() == 2 && op.Points[0].X == x &&
                op.Points[0].Y == 0 && op.PenColor == ColorToRGB(clBtnShadow);
    EXPECT_TRUE(line);
}

TEST_F(Grid, FootersFollowEdits) {
    grid.AddColumn("NAME").SetFooterValueType(fvtCount);
    auto& price = grid.AddColumn("PRICE");
    price.SetFooterValueType(fvtSum);
    price.SetFooterDisplayFormat("0.00");
    TColumnFooterEh total;
    total.ValueType = fvtStaticText;
    total.Value = "Total";
    // Footer 0 holds the sum; index 1 is the second footer row of the same column and has its own
    // type.
    price.SetFooter(1, total);
    grid.SetFooterRowCount(2);
    EXPECT_EQ(grid.Columns(0).FooterText(), "5");
    EXPECT_EQ(price.FooterText(), "23,00");
    EXPECT_EQ(price.FooterText(1), "Total");
    ds.Edit();
    ds.FieldByName("PRICE").SetAsFloat(20);
    ds.Post();
    // Rex's price went from 10 to 20, so the sum grows from 23 to 33 without a call to
    // recalculate.
    EXPECT_EQ(price.FooterText(), "33,00");
    ds.Delete();
    // The deleted record is Rex with 20, so 33 falls to 13 and the count from 5 to 4.
    EXPECT_EQ(price.FooterText(), "13,00");
    EXPECT_EQ(grid.Columns(0).FooterText(), "4");
    // footers are painted below the visible rows
    int y = grid.TitleHeight() + grid.VisibleRowCount() * 17;
    auto texts = TextsIn(grid.PaintToOps(), {0, y, 400, y + 34});
    EXPECT_NE(std::find(texts.begin(), texts.end(), "13,00"), texts.end());
}

TEST_F(Grid, TitleClicksSortByTwoColumns) {
    grid.SetSortLocal(true);
    grid.SetOptionsEh(grid.OptionsEh() | dghMultiSortMarking);
    // With local sorting a title sorts only when it is a button, so the three columns used below
    // are made buttons.
    for (const char* f : {"KIND", "PRICE", "NAME"}) grid.FindColumn(f)->SetTitleButton(true);
    int kind = grid.FindColumn("KIND")->Index(), price = grid.FindColumn("PRICE")->Index();
    grid.TitleClick(kind, 0);
    grid.TitleClick(price, ssCtrl);
    // Cats come before dogs. Tom and Max tie on 2.5 and keep their record order; the dogs follow
    // by price: Ada 1, Bim 7, Rex 10.
    EXPECT_EQ(Column("NAME"), (std::vector<std::string>{"Tom", "Max", "Ada", "Bim", "Rex"}));
    EXPECT_EQ(grid.Columns(price).Title().SortIndex, 2);
    grid.TitleClick(price, ssCtrl); // second click: descending
    // Mind the names: smUpEh marks descending order and smDownEh ascending.
    EXPECT_EQ(grid.Columns(price).Title().SortMarker, smUpEh);
    // Only the second key turned round: the dogs now run 10, 7, 1, while cats stay ahead and the
    // tied ones keep their order.
    EXPECT_EQ(Column("NAME"), (std::vector<std::string>{"Tom", "Max", "Rex", "Bim", "Ada"}));
    grid.TitleClick(grid.FindColumn("NAME")->Index(), 0); // without Ctrl: one column only
    EXPECT_EQ(grid.SortMarkedColumns().size(), 1u);
    EXPECT_EQ(Column("NAME"), (std::vector<std::string>{"Ada", "Bim", "Max", "Rex", "Tom"}));
    // a click on the title row goes through the mouse as well
    int x = grid.ColumnRect(kind).Left + 3;
    // A few pixels inside the column and below the top edge, so the click lands in the title cell.
    grid.MouseDown(mbLeft, 0, x, 3);
    EXPECT_EQ(grid.Columns(kind).Title().SortMarker, smDownEh);
}

TEST_F(Grid, WithLocalSortingOnlyTitleButtonsSort) {
    int clicks = 0;
    grid.OnTitleBtnClick = [&](TObject*, TColumnEh*) { ++clicks; };
    grid.SetSortLocal(true);
    grid.SetOptionsEh(grid.OptionsEh() | dghAutoSortMarking);
    const int name = grid.FindColumn("NAME")->Index(), price = grid.FindColumn("PRICE")->Index();
    grid.FindColumn("PRICE")->SetTitleButton(true);
    grid.TitleClick(price, 0);
    EXPECT_EQ(Column("NAME").front(), "Ada"); // cheapest first
    grid.TitleClick(name, 0);                  // a plain title: neither marks nor sorts
    EXPECT_EQ(grid.Columns(name).TitleSortMarker(), smNoneEh);
    EXPECT_EQ(grid.Columns(price).TitleSortMarker(), smDownEh);
    EXPECT_EQ(Column("NAME").front(), "Ada");
    grid.MouseDown(mbLeft, 0, grid.ColumnRect(name).Left + 3, 3); // nor through the mouse
    EXPECT_EQ(grid.Columns(name).TitleSortMarker(), smNoneEh);
    // One event for the button title, one for the plain title and one for the mouse click on it;
    // the plain title raised it without sorting.
    EXPECT_EQ(clicks, 3); // the title click event comes for every title
    // sorting in code is not a click: any column
    grid.SortBy({{"NAME", true}});
    EXPECT_EQ(Column("NAME").front(), "Tom");
    // without local sorting the markers follow every title, as before
    grid.SetSortLocal(false);
    grid.TitleClick(name, 0);
    EXPECT_EQ(grid.Columns(name).TitleSortMarker(), smDownEh);
}

TEST_F(Grid, IncrementalSearchInAReadOnlyGrid) {
    grid.SetReadOnly(true);
    grid.SetOptionsEh(grid.OptionsEh() | dghIncSearch);
    // The search looks in the selected column, here NAME.
    grid.SetSelectedIndex(1);
    auto type = [&](const std::string& t) {
        for (char ch : t) {
            std::string k(1, ch);
            grid.KeyPress(k);
        }
    };
    type("m");
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Max");
    type("z"); // no "Mz": stays, and the typed text stays "m"
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Max");
    EXPECT_EQ(grid.IncSearchText(), "m");
    int up = VK_UP;
    // The key moves from Max to Bim, but what counts is that it clears the typed text. Had the "m"
    // stayed, the next "A" would make "mA", which still finds Max.
    grid.KeyDown(up, 0); // moving ends the search
    EXPECT_EQ(grid.IncSearchText(), "");
    type("AD");
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Ada");
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
}

TEST_F(Grid, StoredLayoutRoundTrip) {
    grid.SetSortLocal(true);
    grid.FindColumn("PRICE")->SetWidth(99);
    grid.FindColumn("KIND")->SetVisible(false);
    grid.TitleClick(grid.FindColumn("PRICE")->Index(), 0);
    grid.TitleClick(grid.FindColumn("PRICE")->Index(), 0); // descending
    std::string layout = grid.SaveColumnsLayout();
    std::string file = ::testing::TempDir() + "/grid_layout.txt";
    grid.SaveColumnsLayoutToFile(file);

    TDBGridEh other(nullptr);
    other.SetSortLocal(true);
    other.SetDataSource(&src);
    ds.SetIndexName("");
    // One line for each column, in display order: field, width, shown or not, sort marker, place
    // in the sort. Marker 2 is descending. The line for GONE names a field the data set lacks and
    // is no error.
    other.RestoreColumnsLayout("PRICE;99;1;2;1\nNAME;70;1;0;0\nGONE;5;1;0;0\n");
    EXPECT_EQ(other.Columns(0).FieldName(), "PRICE");
    EXPECT_EQ(other.Columns(1).Width(), 70);
    EXPECT_EQ(Column("NAME").front(), "Rex"); // sorted by price, descending
    other.RestoreColumnsLayoutFromFile(file);
    EXPECT_EQ(other.SaveColumnsLayout(), layout);
    EXPECT_FALSE(other.FindColumn("KIND")->Visible());
    // In turn: a width that is not a number, a sort marker out of range, and a line with too few
    // parts.
    for (const char* bad : {"NAME;x;1;0;0", "NAME;10;1;7;0", "NAME;10"})
        EXPECT_THROW(other.RestoreColumnsLayout(bad), rtl::EConvertError) << bad;
    // A bad layout has to be refused before any of it is applied, or the grid would be left half
    // changed.
    EXPECT_EQ(other.SaveColumnsLayout(), layout); // unchanged by the bad ones
    EXPECT_THROW(other.RestoreColumnsLayoutFromFile(file + ".none"), rtl::Exception);
}

TEST_F(Grid, CellParamsFromRowValues) {
    // While a cell is painted the data set's fields hold the values of that cell's row, so the
    // handler can read them directly. Font and background are references, and changes to them
    // apply to the cell.
    grid.OnGetCellParams = [&](TObject*, TColumnEh* col, TFont& font, TColor& bg, TGridDrawState) {
        if (ds.FieldByName("KIND").AsString() == "cat") bg = clYellow;
        if (col->FieldName() == "NAME" && ds.FieldByName("PRICE").AsFloat() > 5) font.SetStyle(fsBold);
    };
    // The column's own handler can replace the text that is drawn. Bim has ID 3 and is painted in
    // brackets.
    grid.FindColumn("NAME")->OnGetCellParams = [&](TObject*, bool, TColCellParamsEh& p) {
        if (ds.FieldByName("ID").AsInteger() == 3) p.Text = "(" + p.Text + ")";
    };
    // Painted once and searched many times: the helpers below look through this recording, so
    // changes made later would not show in them.
    auto ops = grid.PaintToOps();
    auto fillOf = [&](int col, int row) {
        // A background counts when it fills exactly the cell's rectangle; without one the helper
        // returns -1, which is no colour used here.
        TRect r = grid.CellRect(col, row);
        for (auto& op : ops)
            if (op.Kind == TDrawKind::FillRect && op.Rect == r) return op.BrushColor;
        return TColor(-1);
    };
    auto textOp = [&](int col, int row) {
        TRect r = grid.CellRect(col, row);
        for (auto& op : ops)
            if (op.Kind == TDrawKind::DrawText && op.Rect.Left >= r.Left && op.Rect.Top >= r.Top &&
                op.Rect.Bottom <= r.Bottom && op.Rect.Right <= r.Right)
                return op;
        return TDrawOp{};
    };
    EXPECT_EQ(fillOf(2, 1), clYellow); // Tom is a cat
    EXPECT_NE(fillOf(2, 2), clYellow); // Bim is a dog
    // Bim costs 7, above the limit of 5, and is bold; Tom costs 2.5 and is not.
    EXPECT_TRUE(textOp(1, 2).FontStyle & fsBold);
    EXPECT_FALSE(textOp(1, 1).FontStyle & fsBold);
    EXPECT_EQ(textOp(1, 2).Text, "(Bim)");
}

TEST_F(Grid, CustomDrawingIsRecordedOnTheCanvas) {
    std::vector<int> rows;
    // With this handler set, a cell holds what the handler draws, so cells it does not paint
    // itself go to DefaultDrawColumnCell.
    grid.OnDrawColumnCell = [&](TObject*, const TRect& r, int dataCol, TColumnEh* col, TGridDrawState state) {
        if (col->FieldName() == "PAID" && ds.FieldByName("PAID").AsBoolean()) {
            grid.Canvas().Brush().SetColor(clLime);
            grid.Canvas().FillRect({r.Left + 2, r.Top + 2, r.Left + 10, r.Top + 10});
        } else {
            grid.DefaultDrawColumnCell(r, dataCol, col, state);
        }
        // Taking the ID in the first column alone gives one entry per row and proves that the rows
        // are visited in record order.
        if (dataCol == 0) rows.push_back(ds.FieldByName("ID").AsInteger());
    };
    auto ops = grid.PaintToOps();
    int lime = 0;
    for (auto& op : ops)
        if (op.Kind == TDrawKind::FillRect && op.BrushColor == clLime) ++lime;
    EXPECT_EQ(lime, 3); // records 1, 3 and 5 are paid
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(grid.CellRect(0, 0).Left, 11); // after the indicator
}

TEST_F(Grid, InPlaceEditingPostsOnRowLeaveAndEnter) {
    grid.SetSelectedIndex(1);
    for (char ch : std::string("Rexy")) {
        std::string k(1, ch);
        // The first key opens the editor and replaces the cell's text; otherwise the cell would
        // end as "RexRexy".
        grid.KeyPress(k);
    }
    EXPECT_TRUE(grid.EditorMode());
    EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
    EXPECT_EQ(Cell(1, 0), "Rexy");
    int down = VK_DOWN;
    // Leaving the row posts the edit by itself, then the cursor moves on.
    grid.KeyDown(down, 0);
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(Column("NAME")[0], "Rexy");

    // Column() has moved the cursor to the first record, so the test goes back to Tom.
    ds.SetRecNo(2);
    int f2 = VK_F2;
    // F2 keeps the text, unlike typing, and the backspace then takes the last letter: "Tom"
    // becomes "To".
    grid.KeyDown(f2, 0);
    EXPECT_EQ(grid.EditText(), "Tom");
    std::string bs = "\b";
    grid.KeyPress(bs);
    int enter = VK_RETURN;
    grid.KeyDown(enter, 0);
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "To");

    // read-only columns and Esc leave the record alone
    grid.Columns(1).SetReadOnly(true);
    std::string k = "x";
    grid.KeyPress(k);
    EXPECT_FALSE(grid.EditorMode());
    grid.SetSelectedIndex(2);
    grid.KeyPress(k);
    int esc = VK_ESCAPE;
    grid.KeyDown(esc, 0);
    grid.KeyDown(esc, 0);
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ds.FieldByName("KIND").AsString(), "cat");
}

TEST_F(Grid, CheckboxColumnsToggleWithSpaceAndClick) {
    auto& paid = *grid.FindColumn("PAID");
    paid.SetCheckboxes(true);
    grid.SetSelectedIndex(paid.Index());
    int space = VK_SPACE;
    // Space turns Rex's value from true to false straight in the field, without opening an editor.
    grid.KeyDown(space, 0);
    EXPECT_FALSE(ds.FieldByName("PAID").AsBoolean());
    ds.Post();
    TRect r = grid.CellRect(paid.Index(), 1);
    // One click does two things: it moves the cursor to record 2 and toggles that record's box, so
    // Tom's false becomes true.
    grid.MouseDown(mbLeft, 0, r.Left + 3, r.Top + 3);
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_TRUE(ds.FieldByName("PAID").AsBoolean());
}

TEST_F(Grid, MultiRowSelectionKeysGiveTheSelectedKeys) {
    grid.SetOptions(grid.Options() | dgMultiSelect);
    int changes = 0;
    grid.OnSelectionChange = [&](TObject*) { ++changes; };
    int down = VK_DOWN;
    grid.KeyDown(down, ssShift); // selects 1 and 2
    EXPECT_EQ(grid.SelectedRows().size(), 2u);
    // Moving the cursor in code leaves the selection alone, so records 1 and 2 stay selected.
    ds.SetRecNo(4);
    int space = VK_SPACE;
    grid.KeyDown(space, ssCtrl); // adds 4
    EXPECT_EQ(grid.SelectedKeys("ID"),
              (std::vector<rtl::Variant>{rtl::Variant(1), rtl::Variant(2), rtl::Variant(4)}));
    grid.KeyDown(space, ssCtrl); // and takes it off again
    EXPECT_EQ(grid.SelectedRows().size(), 2u);
    EXPECT_EQ(ds.RecNo(), 4); // reading the keys keeps the cursor
    TRect r = grid.CellRect(0, 4);
    // The range runs from the cursor's record 4 to the clicked record 5 and adds to records 1 and
    // 2, four in all.
    grid.MouseDown(mbLeft, ssShift, r.Left + 2, r.Top + 2); // range 4..5
    EXPECT_EQ(grid.SelectedRows().size(), 4u);
    grid.MouseDown(mbLeft, 0, r.Left + 2, r.Top + 2); // a plain click clears
    EXPECT_TRUE(grid.SelectedRows().empty());
    grid.SelectAllRows();
    EXPECT_EQ(grid.SelectedRows().size(), 5u);
    // The steps above change the selection six times; the check asks just for more than three
    // events, so it does not fix how many a step raises.
    EXPECT_GT(changes, 3);
}

TEST_F(Grid, PaintsOnlyTheVisibleRowsAndScrollsWithTheCursor) {
    for (int i = 6; i <= 200; ++i)
        ds.AppendRecord({rtl::Variant(i), rtl::Variant("p" + std::to_string(i)), rtl::Variant("dog"),
                         rtl::Variant(1.0), rtl::Variant(false)});
    ds.First();
    int vis = grid.VisibleRowCount();
    EXPECT_EQ(vis, 7);
    grid.PaintToOps();
    // With 200 records, painting must cost no more than the seven rows in view.
    EXPECT_EQ(grid.PaintedRows(), vis);
    ds.SetRecNo(100);
    // The cursor's record becomes the last one visible. The top row counts from zero: 100 - 7 =
    // 93, so records 94 to 100 are shown.
    EXPECT_EQ(grid.TopRow(), 100 - vis);
    EXPECT_EQ(Cell(1, vis - 1), "p100");
    int row, col;
    bool title;
    TRect r = grid.CellRect(1, 2);
    ASSERT_TRUE(grid.MouseToCell(r.Left + 1, r.Top + 1, col, row, title));
    EXPECT_EQ(col, 1);
    // The row is again relative to the top visible one: 2 here, though the grid is scrolled far
    // down.
    EXPECT_EQ(row, 2);
    EXPECT_FALSE(title);
    grid.SetTopRow(1000);
    // Too large a value is cut so that the last page stays full: 200 - 7 = 193.
    EXPECT_EQ(grid.TopRow(), 200 - vis);
}

TEST_F(Grid, AutoFitColumnsShareTheWidthAndFixedOnesKeepTheirs) {
    grid.AddColumn("ID").SetWidth(24);
    // Left out of the sharing, this column keeps its 24 pixels whatever the grid's width.
    grid.Columns(0).SetAutoFitColWidth(false);
    grid.AddColumn("NAME").SetWidth(100);
    grid.AddColumn("KIND").SetWidth(50);
    grid.SetAutoFitColWidths(true);
    int avail = grid.ClientWidth() - grid.IndicatorWidth();
    EXPECT_EQ(grid.ColWidth(0), 24);
    EXPECT_EQ(grid.ColWidth(0) + grid.ColWidth(1) + grid.ColWidth(2), avail);
    // The given widths 100 and 50 act as shares of what the fixed column leaves, rounded down. The
    // last column takes the rest, so the sum is exact: 365 pixels would be split into 243 and 122.
    EXPECT_EQ(grid.ColWidth(1), (avail - 24) * 100 / 150); // in proportion
    EXPECT_EQ(grid.CellRect(2, 0).Right, grid.IndicatorWidth() + avail);
    grid.SetBounds(0, 0, 100, 17 * 8); // narrower than the fixed part: the minimum holds
    // The grid may become too narrow for a fair share; then the minimum wins over the fit.
    grid.SetMinAutoFitWidth(10);
    EXPECT_EQ(grid.ColWidth(0), 24);
    EXPECT_GE(grid.ColWidth(1), 10);
    EXPECT_THROW(grid.ColWidth(7), rtl::EListError);
}

TEST_F(Grid, RowLinesAndRowsFittedToTheirText) {
    grid.AddColumn("ID").SetWidth(30);
    grid.AddColumn("NAME").SetWidth(40);
    int lh = FontLineHeight(grid.Font());
    grid.SetRowLines(2);
    // Two text lines and 4 pixels of margin.
    EXPECT_EQ(grid.DataRowHeight(), 2 * lh + 4);
    EXPECT_EQ(grid.CellRect(0, 1).Top, grid.TitleHeight() + 2 * lh + 4);

    grid.SetRowLines(0);
    ds.Edit();
    ds.FieldByName("NAME").SetAsString("a very long name of a pet");
    ds.Post();
    grid.SetOptionsEh(grid.OptionsEh() | dghAutoFitRowHeight);
    grid.SetMaxRowLines(3);
    auto ops = grid.PaintToOps();
    EXPECT_EQ(grid.RowHeightAt(0), 3 * lh + 4); // wraps to more lines, cut at three
    EXPECT_EQ(grid.RowHeightAt(1), grid.DataRowHeight());
    int col, row;
    bool title;
    // The first row ends 3 * lh + 4 below the titles, so this point lies two pixels into the
    // second. Finding it needs the fitted height of the first row, not the common one.
    ASSERT_TRUE(grid.MouseToCell(50, grid.TitleHeight() + 3 * lh + 6, col, row, title));
    EXPECT_EQ(row, 1);
    // the current row is kept inside the fitted rows
    ds.Last();
    grid.PaintToOps();
    // Record 5 has index 4; less the top row it gives the record's place on screen, which must be
    // inside the visible rows although the rows differ in height.
    EXPECT_LT(4 - grid.TopRow(), grid.VisibleRowCount());
}

TEST_F(Grid, ImageColumnsDrawTheImageOfTheKey) {
    TImageList images(nullptr);
    // Images 0, 1 and 2 are red, lime and blue, so the colour of a pixel tells which one was
    // drawn. The mask colour occurs in none of them.
    for (TColor c : {clRed, clLime, clBlue}) {
        TBitmap b(16, 16);
        b.Canvas().Brush().SetColor(c);
        b.Canvas().FillRect({0, 0, 16, 16});
        images.AddMasked(b, clFuchsia);
    }
    auto& kind = grid.AddColumn("KIND");
    kind.SetImageList(&images);
    // A value's position in the list is its image index: "cat" is 0 and red, "dog" is 1 and lime.
    kind.KeyList() = {"cat", "dog"};
    auto& id = grid.AddColumn("ID");
    id.SetImageList(&images); // no key list: the value is the index
    id.SetNotInKeyListIndex(2);
    auto pictureIn = [&](int col, int row) {
        // Looks at the middle pixel of the picture drawn inside the cell; clNone means that no
        // picture was drawn.
        TRect r = grid.CellRect(col, row);
        for (auto& op : grid.PaintToOps())
            if (op.Kind == TDrawKind::Picture && op.Image && op.Rect.Left >= r.Left &&
                op.Rect.Right <= r.Right && op.Rect.Top >= r.Top && op.Rect.Bottom <= r.Bottom)
                return op.Image->Pixel(8, 8);
        return clNone;
    };
    EXPECT_EQ(pictureIn(0, 0), clLime); // dog
    EXPECT_EQ(pictureIn(0, 1), clRed);  // cat
    EXPECT_EQ(pictureIn(1, 0), clLime); // ID 1
    EXPECT_EQ(pictureIn(1, 3), clBlue); // ID 4: not an image, NotInKeyListIndex
    // Asked outside painting, the column answers for the cursor's record: Rex is a dog, so 1.
    EXPECT_EQ(kind.ImageIndex(), 1);
}

TEST_F(Grid, EllipsisButtonsAndPickLists) {
    auto& name = grid.AddColumn("NAME");
    name.SetWidth(80);
    name.SetButtonStyle(cbsEllipsis);
    name.SetReadOnly(true); // the button works on read-only columns too
    auto& kind = grid.AddColumn("KIND");
    kind.SetWidth(80);
    kind.PickList() = {"bird", "cat", "dog"};
    std::vector<std::string> clicks;
    name.OnEditButtonClick = [&](TObject*, bool& handled) {
        clicks.push_back("column " + ds.FieldByName("NAME").AsString());
        // True for the first press and false for the second, so both outcomes are tried. A handled
        // press stops at the column; an unhandled one goes on to the grid's event.
        handled = clicks.size() == 1;
    };
    grid.OnEditButtonClick = [&](TObject*, TColumnEh* c, bool&) {
        clicks.push_back("grid " + c->FieldName());
    };
    // the button shows on the current row only, and a click on it presses it
    EXPECT_TRUE(grid.EditButtonRect(0, 1).IsEmpty());
    ds.SetRecNo(2);
    TRect b = grid.EditButtonRect(0, 1);
    ASSERT_FALSE(b.IsEmpty());
    grid.MouseDown(mbLeft, 0, b.Left + 2, b.Top + 2);
    Press(VK_RETURN, ssCtrl);
    // The mouse press gives one entry, being handled; Ctrl+Enter gives the other two, the column's
    // and then the grid's.
    EXPECT_EQ(clicks, (std::vector<std::string>{"column Tom", "column Tom", "grid NAME"}));
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    // the "..." is drawn in the button
    auto texts = TextsIn(grid.PaintToOps(), b);
    EXPECT_EQ(texts, (std::vector<std::string>{"..."}));

    // the pick list: opened by Alt+Down at the field's item, walked by keys, Enter writes the item
    grid.SetSelectedIndex(1);
    Press(VK_DOWN, ssAlt);
    ASSERT_TRUE(grid.PickListOpen());
    // The list opens at the field's own value: Tom is a "cat", item 1.
    EXPECT_EQ(grid.PickListIndex(), 1);
    // on the popup layer under the cell, wider than nothing and outside the grid's own painting
    TListPopup* pick = grid.PickListPopup();
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(PopupLayer().Top(), pick);
    TRect cell = grid.CellRect(1, 1);
    // The popup lives in screen coordinates, so the lower left corner of the cell is converted
    // before comparing.
    TPoint cellOnScreen = grid.ClientToScreen({cell.Left, cell.Bottom});
    EXPECT_EQ(pick->BoundsRect().Left, cellOnScreen.X);
    EXPECT_EQ(pick->BoundsRect().Top, cellOnScreen.Y);
    EXPECT_EQ(pick->BoundsRect().Width(), cell.Width());
    EXPECT_EQ(TextsIn(pick->PaintToOps(), {0, 0, 1000, 1000}), (std::vector<std::string>{"bird", "cat", "dog"}));
    Press(VK_DOWN);
    // This Enter takes "dog" into the field and closes the list, leaving the record in edit state;
    // the next Enter, with no list open, posts it.
    Press(VK_RETURN);
    EXPECT_FALSE(grid.PickListOpen());
    EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
    EXPECT_EQ(ds.FieldByName("KIND").AsString(), "dog");
    Press(VK_RETURN);
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    // a click on the drop-down button, then on an item
    TRect db = grid.EditButtonRect(1, 1);
    grid.MouseDown(mbLeft, 0, db.Left + 2, db.Top + 2);
    ASSERT_TRUE(grid.PickListOpen());
    // the item is picked by a click on the layer, in screen coordinates
    TRect first = grid.PickListPopup()->ItemRect(0);
    // Item rectangles are relative to the popup, so the popup's own position is added to get a
    // point on the screen.
    TPoint on{grid.PickListPopup()->BoundsRect().Left + first.Left + 5,
              grid.PickListPopup()->BoundsRect().Top + first.Top + 3};
    EXPECT_TRUE(PopupLayer().DispatchMouse(0, mbLeft, 0, on));
    EXPECT_TRUE(PopupLayer().DispatchMouse(1, mbLeft, 0, on));
    EXPECT_FALSE(grid.PickListOpen());
    EXPECT_EQ(ds.FieldByName("KIND").AsString(), "bird");
    // Esc closes without writing; a read-only grid opens no list
    Press(VK_DOWN, ssAlt);
    Press(VK_ESCAPE);
    EXPECT_FALSE(grid.PickListOpen());
    EXPECT_EQ(ds.FieldByName("KIND").AsString(), "bird");
    // "bird" was never posted; cancelling leaves the data set browsing before the read-only check.
    ds.Cancel();
    grid.SetReadOnly(true);
    grid.OpenPickList();
    EXPECT_FALSE(grid.PickListOpen());
    // There are three items, and the index is checked although the grid is read-only and no list
    // is open.
    EXPECT_THROW(grid.SelectPickItem(9), rtl::EListError);
}

TEST_F(Grid, FindTextByColumnMatchAndDirection) {
    struct Case {
        // The options are the text, the column to search or -1 for any, the kind of match, the
        // direction, and whether case counts. The rest is the starting cell, the expected outcome
        // and the cell to end on.
        TGridFindOptions Options;
        int StartRec, StartCol;
        bool Found;
        int Rec, Col;
    };
    // records: Rex dog, Tom cat, Bim dog, Max cat, Ada dog (columns ID NAME KIND PRICE PAID)
    Case cases[] = {
        {{"o", -1, gfmAnyPart, gfdDown, false}, 1, 0, true, 1, 2},        // "dog" of the current row
        {{"o", 1, gfmAnyPart, gfdDown, false}, 1, 1, true, 2, 1},         // "Tom", after the current cell
        {{"DOG", 2, gfmWholeField, gfdDown, false}, 1, 2, true, 3, 2},    // case ignored
        {{"DOG", 2, gfmWholeField, gfdDown, true}, 1, 2, false, 1, 2},    // case kept: none
        {{"ma", 1, gfmFromBeginning, gfdUp, false}, 5, 1, true, 4, 1},    // upwards
        {{"re", 1, gfmFromBeginning, gfdDown, false}, 3, 1, false, 3, 1}, // not below
        {{"re", 1, gfmFromBeginning, gfdAll, false}, 3, 1, true, 1, 1},   // all: wraps to the top
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Options.Text + " from record " + std::to_string(c.StartRec));
        ds.SetRecNo(c.StartRec);
        grid.SetSelectedIndex(c.StartCol);
        EXPECT_EQ(grid.FindText(c.Options), c.Found);
        // When nothing is found, the cursor and the selected column must be where they started, as
        // the rows with false expect.
        EXPECT_EQ(ds.RecNo(), c.Rec);
        EXPECT_EQ(grid.SelectedIndex(), c.Col);
    }
    EXPECT_THROW(grid.FindText({"x", 9}), rtl::EListError);
}

TEST_F(Grid, FindDialogAndFindNext) {
    grid.SetOptionsEh(grid.OptionsEh() | dghDialogFind);
    {
        // The script has to be in place before the key is pressed, because the dialog is answered
        // from inside that key press. It ends with this block, ahead of the second one below.
        TDialogScript script;
        script.OnModal("DBGridEhFindForm", [](TCustomForm& f) {
            static_cast<TEdit*>(f.FindComponent("edText"))->SetText("cat");
            // Item 3 stands for column 2: the list has one entry ahead of the columns.
            static_cast<TComboBox*>(f.FindComponent("cbColumn"))->SetItemIndex(3); // KIND
            f.SetModalResult(mrOk);
        });
        Press('F', ssCtrl);
        EXPECT_TRUE(script.Problems().empty());
    }
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(grid.SelectedIndex(), 2);
    // F3 repeats the last search without the dialog and goes on from Tom to Max, the next cat.
    Press(VK_F3);
    EXPECT_EQ(ds.RecNo(), 4);
    TDialogScript script;
    // The answer is set first, since the box appears while F3 is being handled; its text is then
    // read from the script, and the cursor must stay on record 4.
    script.Answer(mrOk);
    Press(VK_F3); // no more: a box says so
    EXPECT_EQ(ds.RecNo(), 4);
    ASSERT_EQ(script.Texts().size(), 1u);
    EXPECT_EQ(script.Texts()[0], "Текст не найден.");
}

} // namespace
