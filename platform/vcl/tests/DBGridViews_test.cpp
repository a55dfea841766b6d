/*
 * Drives the visual grid, group bar and check list classes without a window: datasets are filled
 * in memory, the controls get direct calls in place of keys and clicks, and the outcome is read
 * back as rows, rectangles, field values or lists of drawing operations. Three fixtures build
 * their data and control in SetUp, so a test starts from fresh records. Row numbers count shown
 * rows, headers and footers included, so an expand or collapse shifts the numbers that later steps
 * use. Many expectations depend on the steps before them in the same test, so inserting or moving
 * a step changes what follows. Expected numbers are written with a decimal comma.
 */
#include "vcl/DBGridEhPrint.h"
#include "vcl/DBGridViews.h"
#include "vcl/GroupBar.h"
#include "vcl/StdCtrls.h"
#include "vcl/TypInfo.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"

#include <gtest/gtest.h>

using namespace vcl;
using data::TDataSetState;
using data::TFieldType;

namespace {

// Owners, their pets and the pets' visits: three levels.
struct Levels : ::testing::Test {
    // Declared before the sources and the grid because the sources take their addresses. Members
    // are destroyed in reverse order, so the grid goes first and the datasets last.
    data::TClientDataSet owners, pets, visits;
    data::TDataSource ownersSrc{&owners}, petsSrc{&pets}, visitsSrc{&visits};
    TDBMasterDetailGrid grid{nullptr};
    void SetUp() override {
        owners.FieldDefs().Add("OID", TFieldType::ftInteger);
        owners.FieldDefs().Add("NAME", TFieldType::ftString, 20);
        owners.CreateDataSet();
        owners.AppendRecord({rtl::Variant(1), rtl::Variant("Ivanov")});
        owners.AppendRecord({rtl::Variant(2), rtl::Variant("Petrov")});
        owners.AppendRecord({rtl::Variant(3), rtl::Variant("Sidorov")});
        pets.FieldDefs().Add("PID", TFieldType::ftInteger);
        pets.FieldDefs().Add("OWNER", TFieldType::ftInteger);
        pets.FieldDefs().Add("PET", TFieldType::ftString, 20);
        pets.CreateDataSet();
        pets.AppendRecord({rtl::Variant(10), rtl::Variant(1), rtl::Variant("Rex")});
        pets.AppendRecord({rtl::Variant(11), rtl::Variant(2), rtl::Variant("Tom")});
        pets.AppendRecord({rtl::Variant(12), rtl::Variant(1), rtl::Variant("Bim")});
        visits.FieldDefs().Add("PET", TFieldType::ftInteger);
        visits.FieldDefs().Add("SUM", TFieldType::ftFloat);
        visits.CreateDataSet();
        visits.AppendRecord({rtl::Variant(10), rtl::Variant(100.0)});
        visits.AppendRecord({rtl::Variant(10), rtl::Variant(50.5)});
        visits.AppendRecord({rtl::Variant(11), rtl::Variant(7.0)});
        // Appending leaves a dataset on its last record, so each one is put back on its first. The
        // later check that owners is at record 1 relies on this start.
        owners.First();
        pets.First();
        visits.First();
        grid.SetBounds(0, 0, 400, 17 * 20);
        // The second argument names the level's own key, the third the field that must match the
        // parent's key. A pet with OWNER 1 therefore hangs under the owner with OID 1, and a visit
        // with PET 10 under the pet with PID 10.
        auto& l0 = grid.AddLevel(&ownersSrc, "OID");
        l0.AddColumn("NAME", "Владелец", 100);
        auto& l1 = grid.AddLevel(&petsSrc, "PID", "OWNER");
        l1.AddColumn("PET", "Питомец");
        l1.Color = clYellow;
        l1.ShowFooter = true;
        l1.Columns[0].Footer = fvtCount;
        auto& l2 = grid.AddLevel(&visitsSrc, "", "PET");
        l2.AddColumn("SUM").Footer = fvtSum;
        l2.ShowFooter = true;
        l2.Color = clAqua;
        grid.Refresh();
    }
    // One line per shown row: kind letter, level, texts.
    std::vector<std::string> Shape() {
        std::vector<std::string> out;
        for (int r = 0; r < grid.RowCount(); ++r) {
            auto& row = grid.Rows(r);
            // The row kind is used as an index into the literal, so the enumeration must keep data
            // at 0, header at 1 and footer at 2. A pet row gives "D1 Rex".
            std::string s = std::string(1, "DHF"[row.Kind]) + std::to_string(row.Level);
            for (auto& t : row.Texts)
                s += " " + t;
            out.push_back(s);
        }
        return out;
    }
};

TEST_F(Levels, ExpandsThreeLevelsWithHeadersFootersAndColours) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Shape(), (V{"H0 Владелец", "D0 Ivanov", "D0 Petrov", "D0 Sidorov"}));
    EXPECT_TRUE(grid.HasChildren(1));
    EXPECT_FALSE(grid.HasChildren(3));
    // Opening row 1 inserts the pets' header at row 2 and Rex at row 3, the place Sidorov held a
    // moment ago. The two calls can't be swapped, since Sidorov has no children to open.
    grid.Expand(1);
    grid.Expand(3); // Rex
    // Twelve rows result. The level 2 footer sums Rex's visits, 100 + 50.5 = 150,5, and the level
    // 1 footer counts Ivanov's two pets. Each footer closes the block of its own parent.
    EXPECT_EQ(Shape(), (V{"H0 Владелец", "D0 Ivanov", "H1 Питомец", "D1 Rex", "H2 SUM", "D2 100", "D2 50,5",
                          "F2 150,5", "D1 Bim", "F1 2", "D0 Petrov", "D0 Sidorov"}));
    EXPECT_EQ(grid.RowKey(3).AsInteger(), 10);
    // per-level colours in the paint
    auto ops = grid.PaintToOps();
    // Finds the first fill that starts at the row's top and at its level's indent plus 14, and
    // returns its brush colour. With no such fill it returns clNone, so a shifted layout fails the
    // colour checks below.
    auto filledWith = [&](int row) {
        TRect r = grid.RowRect(row);
        for (auto& op : ops)
            if (op.Kind == TDrawKind::FillRect && op.Rect.Top == r.Top &&
                op.Rect.Left == grid.LevelIndent() * grid.Rows(row).Level + 14)
                return op.BrushColor;
        return clNone;
    };
    EXPECT_EQ(filledWith(3), clYellow);
    EXPECT_EQ(filledWith(5), clAqua);
    // data changes are read again, expansion kept; a dataset being edited keeps the rows read last
    visits.Append();
    visits.FieldByName("PET").SetAsInteger(12);
    visits.FieldByName("SUM").SetAsFloat(1);
    // The new visit isn't posted yet, so the twelve rows read earlier must still stand.
    EXPECT_EQ(grid.RowCount(), 12);
    EXPECT_EQ(grid.Rows(5).Texts, (V{"100"}));
    visits.Post();
    EXPECT_TRUE(grid.HasChildren(8)); // Bim now has a visit
    // The posted visit belongs to pet 12, so the sum for pet 10 must not move, and Rex must still
    // be open for row 7 to be his footer.
    EXPECT_EQ(grid.Rows(7).Texts, (V{"150,5"}));
    EXPECT_EQ(owners.RecNo(), 1); // the datasets come back to their records
    grid.FullCollapse();
    EXPECT_EQ(grid.RowCount(), 4);
    grid.FullExpand();
    // One top header and three owners make 4. Ivanov's block adds 12: header, Rex with his four
    // visit rows, Bim with his three, footer. Petrov's adds 6: header, Tom with three visit rows,
    // footer. 4 + 12 - 1 + 6 would miscount only if Rex's own row were taken twice, so count rows
    // in the order shown when changing the data.
    EXPECT_EQ(grid.RowCount(), 21);
    EXPECT_THROW(grid.Rows(99), rtl::EListError);
    data::TClientDataSet more;
    data::TDataSource moreSrc{&more};
    EXPECT_THROW(grid.AddLevel(&moreSrc, "X", "Y"), EInvalidOperation);
}

// A group of no value (a NULL key, as a statistics query groups the records without one) keeps its detail
// records whose master is NULL too; a NULL master without such a parent is not shown.
TEST_F(Levels, ANullKeyHoldsTheDetailsOfANullMaster) {
    // The NULL key goes in as the last owner, so its only pet must be the last data row once the
    // grid is fully expanded. The two checks from the end of the list depend on that order.
    owners.AppendRecord({rtl::Variant(), rtl::Variant("(none)")});
    pets.AppendRecord({rtl::Variant(13), rtl::Variant(), rtl::Variant("Stray")});
    grid.Refresh();
    grid.FullExpand();
    std::vector<std::string> shown;
    for (int r = 0; r < grid.RowCount(); ++r)
        if (grid.Rows(r).Kind == grkData) shown.push_back(std::to_string(grid.Rows(r).Level) + grid.Rows(r).Texts[0]);
    EXPECT_EQ(shown.back(), "1Stray");
    EXPECT_EQ(shown[shown.size() - 2], "0(none)");
    // Delete removes the current record, so the cursor must first stand on the owner without a
    // key. Stray stays in pets but now has no parent row to appear under.
    owners.Last();
    owners.Delete();
    grid.Refresh();
    grid.FullExpand();
    // Headers and footers are searched too, and a row may have no texts, hence the test for empty
    // before the first one is read.
    for (int r = 0; r < grid.RowCount(); ++r) EXPECT_NE(grid.Rows(r).Texts.empty() ? "" : grid.Rows(r).Texts[0], "Stray");
}

TEST_F(Levels, KeysAndClicksMoveExpandAndCollapse) {
    EXPECT_EQ(grid.FocusedRow(), 1); // the first data row, not the header
    int key = VK_RIGHT;
    grid.KeyDown(key, 0);
    EXPECT_TRUE(grid.Expanded(1));
    key = VK_DOWN;
    grid.KeyDown(key, 0); // over the level header onto Rex
    EXPECT_EQ(grid.FocusedRow(), 3);
    key = VK_LEFT;
    grid.KeyDown(key, 0); // Rex has nothing open: to its parent
    EXPECT_EQ(grid.FocusedRow(), 1);
    // With only Ivanov open the rows are header 0, Ivanov 1, pets' header 2, Rex 3, Bim 4, footer
    // 5. Collapsing row 1 removes the focused row 4, so the focus has to move to a row that
    // remains.
    grid.SetFocusedRow(4); // Bim
    grid.Collapse(1);      // the focus inside goes to the collapsed row
    EXPECT_EQ(grid.FocusedRow(), 1);
    TRect e = grid.ExpanderRect(1);
    // A fatal check, because the click below is aimed from this rectangle's corner.
    ASSERT_FALSE(e.IsEmpty());
    grid.MouseDown(mbLeft, 0, e.Left + 2, e.Top + 2);
    EXPECT_TRUE(grid.Expanded(1));
    bool allow = false;
    // The handler refuses through its reference argument. Rex does have visits, so row 3 staying
    // closed is due to the refusal alone, and the row numbers used below stay as they were.
    grid.OnExpanding = [&](TObject*, int, bool& a) { a = allow; };
    grid.Expand(3);
    EXPECT_FALSE(grid.Expanded(3));
    grid.MouseDown(mbLeft, 0, 50, grid.RowRect(5).Top + 2); // a footer takes no focus
    EXPECT_EQ(grid.FocusedRow(), 1);
    grid.MouseDown(mbLeft, 0, 50, grid.RowRect(4).Top + 2);
    EXPECT_EQ(grid.FocusedRow(), 4);
    EXPECT_EQ(pets.FieldByName("PET").AsString(), "Bim"); // the level's dataset follows the focus
    int enter = VK_RETURN;
    std::string seen;
    // The handler reads the dataset directly, without asking the grid for a key. It gets Bim's
    // PID, 12, only because focusing a row has already moved that level's dataset to the same
    // record.
    grid.OnKeyDown = [&](TObject*, int& k, TShiftState) {
        if (k == VK_RETURN && grid.Rows(grid.FocusedRow()).Level == 1)
            seen = pets.FieldByName("PID").AsString();
    };
    grid.KeyDown(enter, 0);
    EXPECT_EQ(seen, "12");
}

// One record shown as a column of rows: row 0 is the category, row 1 the name and row 2 the
// weight. The tests address rows by these numbers, so a new row belongs at the end.
struct Card : ::testing::Test {
    data::TClientDataSet ds;
    data::TDataSource src{&ds};
    TDBVerticalGrid vg{nullptr};
    void SetUp() override {
        ds.FieldDefs().Add("NAME", TFieldType::ftString, 20);
        ds.FieldDefs().Add("WEIGHT", TFieldType::ftFloat);
        ds.CreateDataSet();
        ds.AppendRecord({rtl::Variant("Rex"), rtl::Variant(12.5)});
        ds.AppendRecord({rtl::Variant("Tom"), rtl::Variant(4.0)});
        ds.First();
        vg.SetDataSource(&src);
        vg.AddCategory("Питомец");
        vg.AddRow("NAME", "Кличка");
        vg.AddRow("WEIGHT", "Вес").DisplayFormat = "0.00";
    }
};

TEST_F(Card, ShowsTheCurrentRecordAndEditsInPlace) {
    EXPECT_EQ(vg.ValueText(1), "Rex");
    EXPECT_EQ(vg.ValueText(2), "12,50");
    EXPECT_TRUE(vg.ValueRect(0).IsEmpty()); // a category has no value
    // Only the dataset is moved. The grid must follow its current record with no refresh call.
    ds.Next();
    EXPECT_EQ(vg.ValueText(1), "Tom");
    bool shown = false;
    // The text must start at or beyond the header width, so the same word painted in the caption
    // column would not count.
    for (auto& op : vg.PaintToOps())
        shown |= op.Kind == TDrawKind::DrawText && op.Text == "Tom" && op.Rect.Left >= vg.HeaderWidth();
    EXPECT_TRUE(shown);
    vg.MouseDown(mbLeft, 0, 200, vg.ValueRect(1).Top + 2);
    EXPECT_EQ(vg.FocusedRow(), 1);
    // The first key replaces the old value instead of adding to it: T, i, m over "Tom" gives
    // "Tim". The dataset enters edit state while typing, and Enter posts the record.
    for (std::string k : {"T", "i", "m"})
        vg.KeyPress(k);
    EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
    EXPECT_EQ(vg.ValueText(1), "Tim");
    int enter = VK_RETURN;
    vg.KeyDown(enter, 0);
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Tim");
    // moving to another row writes; Esc twice drops the record's changes
    std::string k = "7";
    vg.KeyPress(k);
    int down = VK_DOWN;
    vg.KeyDown(down, 0);
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "7");
    int esc = VK_ESCAPE;
    // Down has already written "7" to the field, so this single Esc acts on the record and brings
    // back "Tim", the value posted earlier.
    vg.KeyDown(esc, 0);
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Tim");
    vg.Rows(1).ReadOnly = true;
    // Down left the focus on the weight row, so it must return to the read-only row before the key
    // is tried there.
    vg.SetFocusedRow(1);
    vg.KeyPress(k);
    EXPECT_FALSE(vg.EditorMode());
    EXPECT_THROW(vg.SetFocusedRow(9), rtl::EListError);
}

// Prints 150 records at 1.5 each, enough for several pages and a footer sum of 225. The part of
// the two captions before the bar is the same, so it prints as one merged title over both columns.
struct Printing : ::testing::Test {
    data::TClientDataSet ds;
    data::TDataSource src{&ds};
    TDBGridEh grid{nullptr};
    TPrintDBGridEh print{nullptr};
    void SetUp() override {
        ds.FieldDefs().Add("NAME", TFieldType::ftString, 20);
        ds.FieldDefs().Add("PRICE", TFieldType::ftFloat);
        ds.CreateDataSet();
        for (int i = 0; i < 150; ++i)
            ds.AppendRecord({rtl::Variant("row " + std::to_string(i)), rtl::Variant(1.5)});
        ds.First();
        grid.SetDataSource(&src);
        grid.AddColumn("NAME").SetTitleCaption("Услуга|Название");
        grid.AddColumn("PRICE").SetTitleCaption("Услуга|Цена");
        grid.Columns(1).SetFooterValueType(fvtSum);
        grid.SetFooterRowCount(1);
        print.SetDBGridEh(&grid);
        print.Title() = {"Прейскурант"};
        print.SetPageFooter("&[Page] / &[Pages]");
    }
    // Matches the whole text, so "row 1" doesn't also find "row 10". The pointers lead into the
    // given page and are valid only while that page exists unchanged.
    static std::vector<const TDrawOp*> Texts(const std::vector<TDrawOp>& page, const std::string& text) {
        std::vector<const TDrawOp*> out;
        for (auto& op : page)
            if (op.Kind == TDrawKind::DrawText && op.Text == text) out.push_back(&op);
        return out;
    }
};

TEST_F(Printing, PagesCarryTitleHeadersRowsFootersInsideTheMargins) {
    auto pages = print.Prepare();
    // Fatal, because the loop below indexes three pages.
    ASSERT_EQ(pages.PageCount(), 3);
    EXPECT_EQ(pages.PageWidth, 210);
    EXPECT_EQ(pages.UnitsPerInch, 96);
    // Pixels are millimetres / 25.4 * 96, rounded: 10 mm gives 38, the 210 mm width 794 and the
    // 297 mm height 1123.
    int left = 38, top = 38, right = 794 - 38, bottom = 1123 - 38; // 10 mm margins at 96 dpi
    for (int p = 0; p < 3; ++p) {
        // Adds the page index to any failure message from inside the loop.
        SCOPED_TRACE(p);
        auto& page = pages.Pages[static_cast<std::size_t>(p)];
        EXPECT_EQ(Texts(page, "Прейскурант").size(), p == 0 ? 1u : 0u); // the title on the first page only
        EXPECT_EQ(Texts(page, "Услуга").size(), 1u);                    // merged upper title, every page
        EXPECT_EQ(Texts(page, std::to_string(p + 1) + " / 3").size(), 1u);
        for (auto& op : page)
            if (op.Kind == TDrawKind::FrameRect) {
                EXPECT_GE(op.Rect.Left, left);
                EXPECT_GE(op.Rect.Top, top);
                EXPECT_LE(op.Rect.Right, right);
                EXPECT_LE(op.Rect.Bottom, bottom);
            }
    }
    // Counts over the whole print run, since where a page breaks isn't fixed here. A row lost or
    // repeated at a break would change the total.
    int rows = 0;
    for (auto& page : pages.Pages)
        for (int i = 0; i < 150; ++i)
            rows += static_cast<int>(Texts(page, "row " + std::to_string(i)).size());
    EXPECT_EQ(rows, 150);
    EXPECT_EQ(Texts(pages.Pages[2], "225").size(), 1u); // the sum footer after the last row
    // Printing walks the records, so the cursor must be back on the first one afterwards.
    EXPECT_EQ(ds.RecNo(), 1);

    // landscape, wider margins: fewer rows per page, more pages
    print.SetOrientation(gpoLandscape);
    // Landscape leaves 210 - 2 * 30 = 150 mm of height, against 277 mm before, so the same records
    // need more than three pages.
    print.SetTopMargin(30);
    print.SetBottomMargin(30);
    auto wide = print.Prepare();
    EXPECT_EQ(wide.PageWidth, 297);
    EXPECT_GT(wide.PageCount(), 3);
    // a grid wider than the page is shrunk to the printable width
    grid.Columns(0).SetWidth(3000);
    auto fitted = print.Prepare();
    for (auto& op : fitted.Pages[0])
        if (op.Kind == TDrawKind::FrameRect) {
            // Turned sideways, the page is 1123 pixels wide. The side margins are still 10 mm,
            // which puts the right limit at 1085.
            EXPECT_LE(op.Rect.Right, 1123 - 38);
        }
    // A left margin of 300 mm exceeds the 297 mm page width and leaves nothing to print on, so
    // Prepare must throw.
    print.SetLeftMargin(300);
    EXPECT_THROW(print.Prepare(), rtl::EConvertError);
}

TEST_F(Printing, PreviewGoesToTheInstalledHandler) {
    // Holds only while no handler is installed, so a test that installs one has to put the former
    // one back.
    EXPECT_THROW(print.Preview(), EInvalidOperation);
    int pages = 0;
    std::string title;
    auto old = SetGridPreviewHandler([&](const TGridPrintPages& p, const std::string& t) {
        pages = p.PageCount();
        title = t;
    });
    print.Preview();
    // The handler is kept outside this test and refers to its local variables, so it must be taken
    // out before they go out of scope.
    SetGridPreviewHandler(old);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(title, "Прейскурант");
}

TEST(GroupBar, GroupsAndItemsChangeThroughSettersThatRepaintAndAsRegisteredProperties) {
    TGroupBar bar(nullptr);
    auto& g1 = bar.AddGroup("Склад");
    auto& g2 = bar.AddGroup("Касса");
    // The references to the group and this item are used after more groups and items are added, so
    // adding must not move existing ones in memory.
    auto& item = g1.AddItem("Приход", 1, 5);
    g1.AddItem("Расход");
    // Repaint requests are compared with a count taken just before the change, as building the bar
    // may already have raised it.
    int before = bar.InvalidateCount();
    item.SetCaption("Списание");
    EXPECT_GT(bar.InvalidateCount(), before);
    bool painted = false;
    for (auto& op : bar.PaintToOps())
        painted |= op.Kind == TDrawKind::DrawText && op.Text == "Списание";
    EXPECT_TRUE(painted);

    // A hidden item and a hidden group give their place to the next ones.
    const int secondItemTop = bar.ItemRect(0, 1).Top;
    // The top of the second item was saved while the first was still visible. Hiding the first
    // gives it an empty rectangle and moves the second up by exactly one item height.
    before = bar.InvalidateCount();
    item.SetVisible(false);
    EXPECT_GT(bar.InvalidateCount(), before);
    EXPECT_TRUE(bar.ItemRect(0, 0).IsEmpty());
    EXPECT_EQ(bar.ItemRect(0, 1).Top, secondItemTop - bar.ItemHeight());
    g1.SetVisible(false);
    EXPECT_EQ(bar.CaptionRect(1).Top, 0);

    // The same through the registry, as a stored layout or an inspector sets them.
    SetPropValue(g2, "Caption", TValue::String("Отчеты"));
    SetPropValue(g2, "Opened", TValue::Boolean(false));
    SetPropValue(item, "Enabled", TValue::Boolean(false));
    SetPropValue(item, "ImageIndex", TValue::Integer(4));
    EXPECT_EQ(g2.Caption(), "Отчеты");
    EXPECT_FALSE(g2.Opened());
    EXPECT_FALSE(item.Enabled());
    EXPECT_EQ(item.ImageIndex(), 4);
    // The tag is the third argument given to AddItem, read back here by property name.
    EXPECT_EQ(GetPropValue(item, "Tag").AsInteger(), 5);
    EXPECT_EQ(GetPropValue(g1, "Visible").AsBoolean(), false);
}

TEST(GroupBar, GroupsOpenCloseAndItemsClick) {
    TGroupBar bar(nullptr);
    auto& g1 = bar.AddGroup("Справочники");
    auto& g2 = bar.AddGroup("Отчеты");
    std::vector<std::intptr_t> clicked;
    g1.AddItem("Клиенты", 0, 11).OnClick = [&](TObject*) { clicked.push_back(11); };
    g1.AddItem("Врачи", 1, 12);
    g2.AddItem("Касса", 2, 21).SetEnabled(false);
    // Tags are multiplied by ten to tell the bar's event from an item's own. The first click gives
    // 11 then 110, so the item's handler runs first. The second item has no handler and gives only
    // 120, and the disabled one adds nothing.
    bar.OnItemClick = [&](TObject*, TGroupBarItem& it) { clicked.push_back(it.Tag() * 10); };
    TRect i2 = bar.ItemRect(0, 1);
    EXPECT_EQ(i2.Top, bar.CaptionHeight() + bar.ItemHeight());
    bar.MouseDown(mbLeft, 0, 10, bar.ItemRect(0, 0).Top + 2);
    bar.MouseDown(mbLeft, 0, 10, i2.Top + 2);
    bar.MouseDown(mbLeft, 0, 10, bar.ItemRect(1, 0).Top + 2); // disabled
    EXPECT_EQ(clicked, (std::vector<std::intptr_t>{11, 110, 120}));
    // a click on a caption closes the group; the next group moves up
    bar.MouseDown(mbLeft, 0, 10, 5);
    EXPECT_FALSE(g1.Opened());
    EXPECT_TRUE(bar.ItemRect(0, 0).IsEmpty());
    // A closed group still takes its caption plus a gap of 4. A hidden group takes no room at all,
    // as the test above shows.
    EXPECT_EQ(bar.CaptionRect(1).Top, bar.CaptionHeight() + 4);
    // Outlook style: one group open at a time
    bar.SetStyle(gbsOutlook);
    // Group 0 was closed by the click above and group 1 was still open, so this call must both
    // open the one and close the other.
    bar.SetActiveGroup(0);
    EXPECT_TRUE(g1.Opened());
    EXPECT_FALSE(g2.Opened());
    bar.MouseDown(mbLeft, 0, 10, bar.CaptionRect(1).Top + 2);
    EXPECT_EQ(bar.ActiveGroup(), 1);
    EXPECT_FALSE(g1.Opened());
    bool painted = false;
    // The text belongs to the disabled item of the group just opened: it ignores clicks but is
    // still painted.
    for (auto& op : bar.PaintToOps())
        painted |= op.Kind == TDrawKind::DrawText && op.Text == "Касса";
    EXPECT_TRUE(painted);
    EXPECT_THROW(bar.Groups(5), rtl::EListError);
}

TEST(CheckList, TickAllClearAndInvert) {
    TCheckListBox list(nullptr);
    list.Items().Add("Иванов");
    list.Items().Add("Петров");
    list.Items().Add("Сидоров");
    list.SetItemEnabled(2, false);
    int clicks = 0;
    list.OnClickCheck = [&](TObject*) { ++clicks; };
    list.TickAll();
    EXPECT_EQ(list.CheckedCount(), 2); // the disabled item stays
    list.SetChecked(0, false);
    list.InvertChecks();
    EXPECT_TRUE(list.Checked(0));
    EXPECT_FALSE(list.Checked(1));
    list.ClearAll();
    list.ClearAll(); // nothing left to change: no event
    EXPECT_EQ(list.CheckedCount(), 0);
    // One event for each bulk call that changed something, however many items it touched: TickAll,
    // InvertChecks and the first ClearAll. Setting a single item from code adds none.
    EXPECT_EQ(clicks, 3);
}

} // namespace
