// The list exports built through "Excel.Application" and checked cell by cell in the saved file.
#include "Fixtures.h"
#include "office/Automation.h"

#include "com/ClassRegistry.h"
#include "rtl/DateTime.h"
#include "rtl/Strings.h"

#include <gtest/gtest.h>

using namespace office;
using office::test::Obj;
using rtl::Variant;

namespace {

// Checks all four sides of each cell in the range, both corners included, so a missing inner line
// fails as well as a missing outer one.
void ExpectAllBorders(const Worksheet& s, const RangeRef& r) {
    for (int row = r.row1; row <= r.row2; ++row)
        for (int col = r.col1; col <= r.col2; ++col) {
            SCOPED_TRACE(CellName(row, col));
            const Style& st = s.StyleAt(row, col);
            for (const Border* b : {&st.left, &st.top, &st.right, &st.bottom}) {
                EXPECT_EQ(b->lineStyle, xlContinuous);
                EXPECT_EQ(b->weight, xlThin);
            }
        }
}

void SetSixBorders(const com::DispatchPtr& range) {
    // Indexes 7 to 12 are Excel's four outer edges and two inside lines. Only the line style is
    // set; the thin weight that ExpectAllBorders looks for comes from the default.
    for (int edge = 7; edge <= 12; ++edge)
        Obj(range->Get("Borders", {edge}))->Put("LineStyle", 1);
}

// One exported column. A bar in the caption separates header levels, top level first; footerText
// is used only when footer is 1.
struct Column {
    std::string caption, field;
    int footer; // 0 none, 1 static text, 2 sum
    std::string footerText;
};

// One level more than there are bars, so a plain or empty caption counts as one.
int CountLevels(const std::string& c) {
    return static_cast<int>(std::count(c.begin(), c.end(), '|')) + 1;
}
// Returns the k-th part, counted from 1; k must not exceed CountLevels. Past the last bar find
// gives npos, and adding 1 wraps start to 0, so "Сумма" with k = 2 would come back whole.
std::string CaptionPart(const std::string& c, int k) {
    std::size_t start = 0;
    for (int i = 1; i < k; ++i)
        start = c.find('|', start) + 1;
    auto end = c.find('|', start);
    return c.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

} // namespace

// The generic list export: multi-level captions merged, header and footer bands, one array for the data.
TEST(ExcelLayout, ListExportWithMultiLevelCaptions) {
    // Declared outside the block below, so its handler is still installed when the application is
    // released at the block's end.
    office::test::Desk desk;
    const std::vector<Column> cols = {{"Клиент", "FIO", 1, "Итого:"},
                                      {"Срок действия|Дата начала", "D1", 0, ""},
                                      {"Срок действия|Дата окончания", "D2", 0, ""},
                                      {"Сумма", "VL", 2, ""},
                                      {"Примечание", "missing", 0, ""}};
    const int n = 5, c = static_cast<int>(cols.size());
    {
        // The automation objects live only in this block; leaving it drops the last references and
        // triggers the opening checked afterwards.
        auto xls = com::CreateOleObject("Excel.Application");
        xls->Put("EnableEvents", false);
        Obj(xls->Get("Workbooks"))->Call("Add");
        auto sheet = Obj(Obj(xls->Get("Workbooks", {1}))->Get("Worksheets", {1}));
        auto title = Obj(sheet->Get("Cells", {1, 1}));
        title->Put("Value", "Список договоров");
        Obj(title->Get("Font"))->Put("Size", 24);
        int h = 0;
        for (int j = 1; j <= c; ++j) {
            // Each caption is written downwards from row 10, one level per row, and h ends as the
            // deepest count. "Срок действия|Дата начала" fills rows 10 and 11, "Сумма" only row
            // 10.
            int levels = CountLevels(cols[j - 1].caption);
            h = std::max(h, levels);
            for (int k = 1; k <= levels; ++k)
                sheet->Put("Cells", {10 + k - 1, j}, CaptionPart(cols[j - 1].caption, k));
            Obj(Obj(sheet->Get("Cells", {10, j}))->Get("Columns"))->Call("AutoFit");
        }
        // The fixed row numbers in the checks below, data from 12 and footer at 18, hold only for
        // a header of two rows.
        ASSERT_EQ(h, 2);
        // Horizontal merge of equal neighbours; a caption with nothing below is merged down.
        for (int r = 10; r <= 10 + h - 1; ++r) {
            // First column of the current run of equal captions. In row 10 it stays at 2 while
            // column 3 repeats "Срок действия", giving B10:C10, then moves on to 4.
            int runStart = 1;
            for (int j = 1; j <= c; ++j) {
                auto text = Obj(sheet->Get("Cells", {r, j}))->Get("Value");
                auto start = Obj(sheet->Get("Cells", {r, runStart}))->Get("Value");
                if (j > runStart && !text.IsEmpty() && text.AsString() == start.AsString()) {
                    // The repeat is emptied before merging so that only the run's first cell keeps
                    // the text; the comparison reads that cell again for the next column.
                    Obj(sheet->Get("Cells", {r, j}))->Put("Value", Variant());
                    Obj(sheet->Get("Range",
                                   {sheet->Get("Cells", {r, runStart}), sheet->Get("Cells", {r, j})}))
                        ->Call("Merge");
                    // Leaves runStart alone, so a third equal neighbour would merge from the same
                    // first cell.
                    continue;
                }
                runStart = j;
                // False on the last header row, where there is nothing below to merge with.
                bool belowEmpty = r < 10 + h - 1;
                for (int rr = r + 1; rr <= 10 + h - 1; ++rr)
                    if (!Obj(sheet->Get("Cells", {rr, j}))->Get("Value").IsEmpty()) belowEmpty = false;
                // Columns 1, 4 and 5 have no second level, so A, D and E merge over rows 10 and
                // 11. Empty cells in row 11 are skipped by the first condition.
                if (!text.IsEmpty() && belowEmpty)
                    Obj(sheet->Get("Range",
                                   {sheet->Get("Cells", {r, j}), sheet->Get("Cells", {10 + h - 1, j})}))
                        ->Call("Merge");
            }
        }
        auto header =
            Obj(sheet->Get("Range", {sheet->Get("Cells", {10, 1}), sheet->Get("Cells", {10 + h - 1, c})}));
        Obj(header->Get("Columns"))->Call("AutoFit");
        Obj(header->Get("Interior"))->Put("ColorIndex", 37);
        header->Put("WrapText", true);
        // The checks read -4108 back as xlCenter, for both directions.
        header->Put("HorizontalAlignment", -4108);
        header->Put("VerticalAlignment", -4108);
        SetSixBorders(header);
        auto font = Obj(header->Get("Font"));
        font->Put("Name", "Calibru");
        font->Put("Size", 8);
        font->Put("Bold", true);
        // Data in one assignment; a field that cannot be read is "err".
        std::vector<Variant> rows;
        // Each row is an array of c values, and the rows together form an outer array with the
        // range's shape, here 5 by 5.
        for (int i = 0; i < n; ++i) {
            rows.push_back(
                rtl::VarArrayOf({"Клиент " + std::to_string(i + 1), Variant(rtl::EncodeDate(2024, 1, i + 1)),
                                 Variant(rtl::EncodeDate(2025, 1, i + 1)), 100.5 * (i + 1), "err"}));
        }
        // With h = 2 and n = 5 this covers rows 12 to 16.
        auto data = Obj(sheet->Get(
            "Range", {sheet->Get("Cells", {10 + h, 1}), sheet->Get("Cells", {10 + h + n - 1, c})}));
        data->Put("Value", rtl::VarArrayOf(rows));
        Obj(data->Get("Columns"))->Call("AutoFit");
        SetSixBorders(data);
        for (int j = 1; j <= c; ++j) {
            // The footer goes to row 10 + 2 + 5 + 1 = 18, leaving row 17 blank between it and the
            // data.
            auto cell = Obj(sheet->Get("Cells", {10 + h + n + 1, j}));
            if (cols[j - 1].footer == 1) cell->Put("Value", cols[j - 1].footerText);
            if (cols[j - 1].footer == 2) {
                // Offsets count from the footer cell: in row 18, R[-6] is row 12 and R[-2] is row
                // 16. The saved form is therefore =SUM(D12:D16).
                cell->Put("FormulaR1C1", "=sum(R[-" + std::to_string(n + 1) + "]C:R[-2]C)");
                Obj(cell->Get("Columns"))->Call("AutoFit");
            }
        }
        auto footer = Obj(sheet->Get(
            "Range", {sheet->Get("Cells", {10 + h + n + 1, 1}), sheet->Get("Cells", {10 + h + n + 1, c})}));
        Obj(footer->Get("Interior"))->Put("ColorIndex", 36);
        SetSixBorders(footer);
        xls->Put("Visible", true);
        EXPECT_TRUE(desk.opened.empty()); // shown when the program lets go of the application
    }
    // A second opening would be an error too; the assert also keeps LastOpenedFile from giving an
    // empty path to load.
    ASSERT_EQ(desk.opened.size(), 1u);
    auto file = desk.LastOpenedFile();
    // The book was never saved by the program, so the file carries its default name.
    EXPECT_EQ(file.filename(), "Книга1.xlsx");
    auto book = Workbook::Load(file);
    const auto& s = book->Sheet(0);

    EXPECT_EQ(s.Value(1, 1).AsString(), "Список договоров");
    EXPECT_EQ(s.StyleAt(1, 1).fontSize, 24);
    // Header: merges, texts, style.
    std::vector<RangeRef> merges = s.Merges();
    auto has = [&](const char* a1) {
        return std::find(merges.begin(), merges.end(), ParseRange(a1)) != merges.end();
    };
    // The exact count rules out merges beyond the four looked up by name.
    EXPECT_EQ(merges.size(), 4u);
    EXPECT_TRUE(has("A10:A11"));
    EXPECT_TRUE(has("B10:C10"));
    EXPECT_TRUE(has("D10:D11"));
    EXPECT_TRUE(has("E10:E11"));
    EXPECT_EQ(s.Value(10, 2).AsString(), "Срок действия");
    // The repeated caption was cleared before its cell was merged into B10:C10.
    EXPECT_TRUE(s.Value(10, 3).IsEmpty());
    EXPECT_EQ(s.Value(11, 2).AsString(), "Дата начала");
    EXPECT_EQ(s.Value(11, 3).AsString(), "Дата окончания");
    for (int r = 10; r <= 11; ++r)
        for (int j = 1; j <= c; ++j) {
            const auto& st = s.StyleAt(r, j);
            EXPECT_EQ(st.fillIndex, 37);
            EXPECT_TRUE(st.wrap);
            EXPECT_EQ(st.horizontal, xlCenter);
            EXPECT_EQ(st.vertical, xlCenter);
            EXPECT_EQ(st.fontName, "Calibru");
            EXPECT_EQ(st.fontSize, 8);
            EXPECT_TRUE(st.bold);
        }
    // The range includes the cells hidden by merges, which must carry borders of their own.
    ExpectAllBorders(s, ParseRange("A10:E11"));
    // Data.
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(s.Value(12 + i, 1).AsString(), "Клиент " + std::to_string(i + 1));
        // A date has to come back from the file as a date, not as a bare serial number.
        EXPECT_EQ(s.Value(12 + i, 2).VarType(), rtl::varDate);
        EXPECT_EQ(s.Value(12 + i, 2).AsDateTime(), rtl::EncodeDate(2024, 1, i + 1));
        EXPECT_DOUBLE_EQ(s.Value(12 + i, 4).AsDouble(), 100.5 * (i + 1));
        EXPECT_EQ(s.Value(12 + i, 5).AsString(), "err");
    }
    ExpectAllBorders(s, ParseRange("A12:E16"));
    EXPECT_TRUE(s.Value(17, 1).IsEmpty());
    // Footer band one row below the data: static text, the sum of the data block, colour 36.
    EXPECT_EQ(s.Value(18, 1).AsString(), "Итого:");
    // Find returns a pointer that the next line dereferences, so a missing cell must stop the test
    // here.
    ASSERT_NE(s.Find(18, 4), nullptr);
    EXPECT_EQ(s.Find(18, 4)->formula, "=SUM(D12:D16)");
    for (int j = 1; j <= c; ++j)
        EXPECT_EQ(s.StyleAt(18, j).fillIndex, 36);
    ExpectAllBorders(s, ParseRange("A18:E18"));
    // Column A was fitted with its caption, with the header and with the data, so the file must
    // hold a width for it.
    EXPECT_GT(s.Columns().at(1).width, 8);
}

// The payments list's simplified export: four captions, justified, a sum formula under the amounts.
TEST(ExcelLayout, PaymentsSimplifiedExport) {
    office::test::Desk desk;
    const int n = 3;
    auto target = desk.dir.path / "payments.xlsx";
    {
        auto xls = com::CreateOleObject("Excel.Application");
        xls->Put("EnableEvents", false);
        // Uses the workbook that Add returns instead of looking it up by number.
        auto book = Obj(Obj(xls->Get("Workbooks"))->Call("Add"));
        auto sheet = Obj(book->Get("Worksheets", {1}));
        auto a1 = Obj(sheet->Get("Cells", {1, 1}));
        a1->Put("Value", "Список платежей");
        Obj(a1->Get("Font"))->Put("Size", 24);
        const char* captions[] = {"Дата", "Сумма", "Тип оплаты", "Плательщик"};
        for (int j = 1; j <= 4; ++j)
            sheet->Put("Cells", {10, j}, captions[j - 1]);
        // Shared look of the header row. The checks read -4130 back as xlJustify and -4108 as
        // xlCenter.
        auto style = [&](const com::DispatchPtr& r) {
            Obj(r->Get("Columns"))->Call("AutoFit");
            Obj(r->Get("Interior"))->Put("ColorIndex", 37);
            r->Put("WrapText", true);
            r->Put("HorizontalAlignment", -4130);
            r->Put("VerticalAlignment", -4108);
            SetSixBorders(r);
        };
        style(Obj(sheet->Get("Range", {sheet->Get("Cells", {10, 1}), sheet->Get("Cells", {10, 4})})));
        std::vector<Variant> rows;
        const double amounts[] = {1200, 350.75, 99.25};
        for (int i = 0; i < n; ++i)
            rows.push_back(rtl::VarArrayOf(
                {Variant(rtl::EncodeDate(2026, 12, 1 + i)), amounts[i], "Наличные", "Иванов И.И."}));
        auto data =
            Obj(sheet->Get("Range", {sheet->Get("Cells", {11, 1}), sheet->Get("Cells", {10 + n, 4})}));
        data->Put("Value", rtl::VarArrayOf(rows));
        Obj(data->Get("Columns"))->Call("AutoFit");
        SetSixBorders(data);
        // Row 11 + 3 + 1 = 15, with row 14 left blank; R[-4] and R[-2] then reach rows 11 and 13.
        auto sum = Obj(sheet->Get("Cells", {11 + n + 1, 2}));
        sum->Put("FormulaR1C1", "=sum(R[-" + std::to_string(n + 1) + "]C:R[-2]C)");
        // The same formula is read in three notations: A1 references, relative offsets, and the
        // local form with the Russian function name.
        EXPECT_EQ(sum->Get("Formula").AsString(), "=SUM(B11:B13)");
        EXPECT_EQ(sum->Get("FormulaR1C1").AsString(), "=SUM(R[-4]C:R[-2]C)");
        EXPECT_EQ(sum->Get("FormulaLocal").AsString(), "=СУММ(B11:B13)");
        // Both corners work out to row 15, so the footer is a single row.
        auto footer = Obj(
            sheet->Get("Range", {sheet->Get("Cells", {12 + n, 1}), sheet->Get("Cells", {11 + n + 1, 4})}));
        Obj(footer->Get("Interior"))->Put("ColorIndex", 36);
        SetSixBorders(footer);
        EXPECT_EQ(Obj(footer->Get("Interior"))->Get("ColorIndex").AsInteger(), 36);
        EXPECT_EQ(Obj(footer->Get("Borders", {9}))->Get("LineStyle").AsInteger(), 1);
        // Saving also renames the open book after the file, as the next line checks.
        book->Call("SaveAs", {target.string()});
        EXPECT_EQ(book->Get("Name").AsString(), "payments.xlsx");
        xls->Call("Quit");
    }
    // The book was saved under a chosen name, the application never shown and then quit, so
    // nothing may reach the desktop.
    EXPECT_TRUE(desk.opened.empty());
    auto book = Workbook::Load(target);
    const auto& s = book->Sheet(0);
    EXPECT_EQ(s.Name(), "Лист1");
    EXPECT_EQ(s.Value(1, 1).AsString(), "Список платежей");
    EXPECT_EQ(s.Value(10, 4).AsString(), "Плательщик");
    for (int j = 1; j <= 4; ++j) {
        EXPECT_EQ(s.StyleAt(10, j).horizontal, xlJustify);
        EXPECT_EQ(s.StyleAt(10, j).vertical, xlCenter);
        EXPECT_EQ(s.StyleAt(10, j).fillIndex, 37);
        EXPECT_EQ(s.StyleAt(15, j).fillIndex, 36);
    }
    // Header and data touch, so one range covers both; the blank row 14 stays outside.
    ExpectAllBorders(s, ParseRange("A10:D13"));
    ExpectAllBorders(s, ParseRange("A15:D15"));
    EXPECT_EQ(s.Value(11, 1).AsDateTime(), rtl::EncodeDate(2026, 12, 1));
    // The program set no number format; the date value alone brought this one.
    EXPECT_EQ(s.StyleAt(11, 1).numberFormat, "dd.mm.yyyy");
    EXPECT_DOUBLE_EQ(s.Value(12, 2).AsDouble(), 350.75);
    EXPECT_EQ(s.Value(13, 4).AsString(), "Иванов И.И.");
    EXPECT_EQ(s.Find(15, 2)->formula, "=SUM(B11:B13)");
    // Single-level captions with no merge calls must leave the sheet without merges.
    EXPECT_TRUE(s.Merges().empty());
}

TEST(ExcelObjects, RangesFillsFontsAndOutlines) {
    office::test::Desk desk;
    auto xls = com::CreateOleObject("Excel.Application");
    auto book = Obj(Obj(xls->Get("Workbooks"))->Call("Add"));
    auto sheets = Obj(book->Get("Worksheets"));
    // Add puts the new sheet in front of the existing one, hence Index 1 below and Sheet(0) after
    // loading.
    auto second = Obj(sheets->Call("Add"));
    second->Put("Name", "Суточный_отчет");
    EXPECT_EQ(sheets->Get("Count").AsInteger(), 2);
    // Asked for in lower case on purpose: sheet names match without regard to case.
    auto sheet = Obj(book->Get("Worksheets", {"суточный_отчет"}));
    EXPECT_EQ(sheet->Get("Index").AsInteger(), 1);
    // A colon is not allowed in a sheet name. Index 1 is the sheet renamed above, and its name
    // must survive the refusal, as the reloaded file shows.
    EXPECT_THROW(Obj(book->Get("Worksheets", {1}))->Put("Name", "Лист1:"), rtl::EOleException);

    auto r = Obj(sheet->Get("Range", {"B2:C3"}));
    // One value assigned to a range fills each of its four cells.
    r->Put("Value", 7);
    EXPECT_EQ(r->Get("Count").AsInteger(), 4);
    Obj(r->Get("Interior"))->Put("Color", 0x0000FF); // red, as the spreadsheet's BGR
    Obj(r->Get("Font"))->Put("Color", 0xFF0000);     // blue
    r->Put("NumberFormat", "0.00");
    r->Put("ShrinkToFit", true);
    Obj(sheet->Get("Columns", {"B:C"}))->Call("Group");
    Obj(sheet->Get("Rows", {"2:3"}))->Call("Group");
    Obj(sheet->Get("Columns", {4}))->Put("ColumnWidth", 30);
    Obj(sheet->Get("Rows", {5}))->Put("RowHeight", 25);
    // The local notation has Russian function names and semicolons; the file holds the standard
    // form, =SUM(B2,C3).
    Obj(sheet->Get("Cells", {5, 1}))->Put("FormulaLocal", "=СУММ(B2;C3)");
    Obj(sheet->Get("Cells", {7, 1}))
        ->Put("Value", "=СУММ(B2;C3)"); // Value takes the standard notation: kept as given
    Obj(sheet->Get("Cells", {6, 1}))->Put("FormulaLocal", "=ОКРУГЛ(СУММ(B2:C3)/3;2)");
    Obj(sheet->Get("Range", {"E1:F1"}))->Put("MergeCells", true);
    EXPECT_TRUE(Obj(sheet->Get("Range", {"E1:F1"}))->Get("MergeCells").AsBoolean());
    // The last column, F, comes from the empty merge E1:F1 and the last row from A7, so merged
    // cells count as used even without values.
    auto used = Obj(sheet->Get("UsedRange"));
    EXPECT_EQ(Obj(used->Get("Rows"))->Get("Count").AsInteger(), 7);
    EXPECT_EQ(used->Get("Address").AsString(), "$A$1:$F$7");
    // Two arguments are opposite corners. The result is an array of rows counted from 0, so [1][1]
    // is C3.
    auto values = Obj(sheet->Get("Range", {"B2", "C3"}))->Get("Value");
    ASSERT_EQ(values.AsArray().size(), 2u);
    EXPECT_EQ(values.AsArray()[1].AsArray()[1].AsInteger(), 7);
    // The index lies outside the palette of 56 colours. The red fill set earlier must stay, which
    // the check after loading confirms.
    EXPECT_THROW(Obj(r->Get("Interior"))->Put("ColorIndex", 99), rtl::EOleException);
    // The last column of a worksheet is XFD, so this address has no cell.
    EXPECT_THROW(sheet->Get("Range", {"ZZZZ1"}), rtl::EOleException);

    // An .xls name gets the .xlsx content, which the spreadsheet programs open by its content.
    book->Call("SaveAs", {(desk.dir.path / "objects.xls").string()});
    EXPECT_EQ(Workbook::Load(desk.dir.path / "objects.xls")->Sheet(0).Name(), "Суточный_отчет");
    // The folder does not exist. The failed save must leave the book usable, since it is saved
    // again just below.
    EXPECT_THROW(book->Call("SaveAs", {"C:\\no such folder\\x.xlsx"}), rtl::EOleException);
    auto path = desk.dir.path / "objects.xlsx";
    book->Call("SaveAs", {path.string()});
    auto back = Workbook::Load(path);
    ASSERT_EQ(back->SheetCount(), 2u);
    const auto& s = back->Sheet(0);
    EXPECT_EQ(s.Name(), "Суточный_отчет");
    // The automation side takes BGR, the model holds RGB: 0x0000FF went in and 0xFF0000 comes out.
    // A missing colour turns into 0 and fails the comparison.
    EXPECT_EQ(s.StyleAt(2, 2).fillRgb.value_or(0), 0xFF0000u);
    EXPECT_EQ(s.StyleAt(3, 3).fontRgb.value_or(0), 0x0000FFu);
    EXPECT_EQ(s.StyleAt(3, 3).numberFormat, "0.00");
    EXPECT_TRUE(s.StyleAt(3, 3).shrink);
    // Grouping B:C once puts both columns at outline level 1.
    EXPECT_EQ(s.Columns().at(2).outline, 1);
    EXPECT_EQ(s.Columns().at(3).outline, 1);
    EXPECT_EQ(s.Columns().at(4).width, 30);
    EXPECT_EQ(s.Rows().at(2).outline, 1);
    EXPECT_EQ(s.Rows().at(5).height, 25);
    EXPECT_EQ(s.Find(5, 1)->formula, "=SUM(B2,C3)");
    EXPECT_EQ(s.Find(6, 1)->formula, "=ROUND(SUM(B2:C3)/3,2)");
    ASSERT_EQ(s.Merges().size(), 1u);
    EXPECT_EQ(s.Merges()[0], ParseRange("E1:F1"));
}

TEST(ExcelObjects, UnknownMembersAndBadArgumentsRaiseOleErrors) {
    auto xls = com::CreateOleObject("Excel.Application");
    EXPECT_THROW(xls->Get("NoSuchThing"), rtl::EOleException);
    EXPECT_TRUE(xls->Get("ActiveSheet").IsEmpty()); // no workbook
    EXPECT_THROW(Obj(xls->Get("Workbooks"))->Call("Open", {"/nonexistent/folder/x.xls"}), rtl::EOleException);
    // A plain try block instead of EXPECT_THROW, because the error's source is inspected; FAIL
    // covers the case where nothing is thrown.
    try {
        Obj(xls->Get("Workbooks"))->Get("Item", {"missing.xls"});
        FAIL();
    } catch (const rtl::EOleException& e) {
        EXPECT_EQ(e.Source(), "Microsoft Excel");
    }
}

// The inventory template: a row selected and rows inserted, then a row copied over the new ones.
TEST(ExcelObjects, SelectionInsertAndRowCopy) {
    office::test::Desk desk;
    auto xls = com::CreateOleObject("Excel.Application");
    // Written with a capital B here and without it in the other tests: member names are matched
    // regardless of case.
    auto book = Obj(Obj(xls->Get("WorkBooks"))->Call("Add"));
    auto sheet = Obj(book->Get("WorkSheets", {1}));
    sheet->Put("Cells", {25, 1}, "шапка");
    sheet->Put("Cells", {26, 1}, "Строка");
    sheet->Put("Cells", {26, 2}, 5.0);
    // A text that begins with an equals sign is stored as a formula, and the insert below has to
    // adjust it.
    sheet->Put("Cells", {26, 3}, "=B26*2");
    sheet->Put("Cells", {27, 1}, "Итого");
    sheet->Put("Cells", {27, 3}, "=SUM(C26:C26)+A1");
    sheet->Put("Cells", {2, 1}, "=$C$27");
    Obj(sheet->Get("Range", {"A27:B27"}))->Call("Merge");
    Obj(sheet->Get("Rows", {"26:26"}))->Call("Select");
    auto selection = Obj(xls->Get("Selection"));
    EXPECT_EQ(selection->Get("Row").AsInteger(), 26);
    // The selected row 26 moves down to 27 and an empty one takes its place.
    selection->Call("Insert", {-4121});
    EXPECT_TRUE(Obj(sheet->Get("Cells", {26, 1}))->Get("Value").IsEmpty());
    EXPECT_EQ(Obj(sheet->Get("Cells", {27, 1}))->Get("Value").AsString(), "Строка");
    EXPECT_EQ(Obj(sheet->Get("Cells", {27, 3}))->Get("Formula").AsString(), "=B27*2");
    EXPECT_EQ(Obj(sheet->Get("Cells", {28, 1}))->Get("Value").AsString(), "Итого");
    // The range moves with its cells, from C26 to C27, while A1 lies above the insertion and
    // stays.
    EXPECT_EQ(Obj(sheet->Get("Cells", {28, 3}))->Get("Formula").AsString(), "=SUM(C27:C27)+A1");
    // Dollar signs do not pin a reference against inserted rows: the total moved to row 28, so the
    // reference follows.
    EXPECT_EQ(Obj(sheet->Get("Cells", {2, 1}))->Get("Formula").AsString(), "=$C$28");
    // The merge moves down with its row, from A27:B27.
    EXPECT_TRUE(Obj(sheet->Get("Range", {"A28:B28"}))->Get("MergeCells").AsBoolean());
    // Copies the moved row back over the empty one. Unlike the insert, a copy shifts relative
    // references by the distance, so =B27*2 becomes =B26*2 one row up.
    Obj(sheet->Get("Rows", {27}))->Call("Copy", {sheet->Get("Rows", {26})});
    EXPECT_EQ(Obj(sheet->Get("Cells", {26, 1}))->Get("Value").AsString(), "Строка");
    EXPECT_EQ(Obj(sheet->Get("Cells", {26, 3}))->Get("Formula").AsString(), "=B26*2");
    // The row above the insertion is untouched by both steps.
    EXPECT_EQ(Obj(sheet->Get("Cells", {25, 1}))->Get("Value").AsString(), "шапка");
    xls->Call("Quit");
}
