// A browser's copy pasted into a worksheet: "в Excel" of the document view.
#include "Fixtures.h"
#include "office/Automation.h"
#include "office/HtmlPaste.h"

#include "com/ClassRegistry.h"
#include "vcl/Clipbrd.h"

#include <gtest/gtest.h>

using namespace office;
using office::test::Obj;
using rtl::Variant;

namespace {

// The clipboard outlives a single test, so it is cleared on leaving the scope, also when an ASSERT
// returns early.
struct ClipboardScope {
    ~ClipboardScope() { vcl::Clipboard().Clear(); }
};

} // namespace

// Pastes at B2 a page that mixes headings, a table with spans, a nested table and loose text. Each
// block or table row takes one sheet row: heading 2, paragraph 3, table 4 to 8, and the two texts
// parted by br in 9 and 10, which makes the 9 rows and 3 columns expected. "1 250,50" becomes a
// number, while "007" stays text and keeps its zeros.
TEST(HtmlPaste, TablesBecomeCellsWithTextsAndNumbersAndOtherTextRows) {
    const std::string html =
        "<html><head><title>Отчет</title><style>td{color:red}</style></head><body>"
        "<h3>Суточный отчет</h3><p>за&nbsp;16.12.2026</p>"
        "<table border=1><tr><th>Кличка</th><th>Сумма</th><th>Код</th></tr>"
        "<tr><td>Барсик &amp; Мурка</td><td>1 250,50</td><td>007</td></tr>"
        "<tr><td colspan=\"2\">Итого</td><td>-3.5</td></tr>"
        "<tr><td rowspan=2>Склад</td><td>12</td><td>=A1</td></tr>"
        "<tr><td>13</td><td><table><tr><td>вложенная</td><td>таблица</td></tr></table></td></tr>"
        "</table><script>document.write('нет')</script>Подпись<br>врача</body></html>";
    Workbook book;
    Worksheet& s = book.AddSheet("Суточный_отчет");
    PasteResult r = PasteHtml(s, 2, 2, html);
    EXPECT_EQ(r.rows, 9);
    EXPECT_EQ(r.columns, 3);

    struct Expected {
        int row, col;
        Variant value;
    };
    const Expected cells[] = {
        {2, 2, Variant("Суточный отчет")},
        {3, 2, Variant("за 16.12.2026")},
        {4, 2, Variant("Кличка")},
        {4, 3, Variant("Сумма")},
        {4, 4, Variant("Код")},
        {5, 2, Variant("Барсик & Мурка")},
        {5, 3, Variant(1250.5)},
        {5, 4, Variant("007")},
        {6, 2, Variant("Итого")},
        {6, 4, Variant(-3.5)},
        {7, 2, Variant("Склад")},
        {7, 3, Variant(12.0)},
        {7, 4, Variant("=A1")},
        {8, 3, Variant(13.0)},
        {8, 4, Variant("вложенная таблица")},
        {9, 2, Variant("Подпись")},
        {10, 2, Variant("врача")},
    };
    for (const Expected& e : cells) {
        SCOPED_TRACE(CellName(e.row, e.col));
        Variant v = s.Value(e.row, e.col);
        // The type is compared as well, since a number 12 and a text "12" could read the same as
        // strings.
        EXPECT_EQ(v.VarType(), e.value.VarType());
        EXPECT_EQ(v.AsString(), e.value.AsString());
    }
    EXPECT_TRUE(s.Find(7, 4)->formula.empty()) << "a pasted text is no formula";
    EXPECT_TRUE(s.Value(8, 2).IsEmpty()) << "held by the row span above";
    // Stops here on a wrong count, because the next lines index the list.
    ASSERT_EQ(s.Merges().size(), 2u);
    // The colspan joins B6:C6 and the rowspan B7:B8; the cell "13" therefore moves on to column 3.
    EXPECT_EQ(s.Merges()[0], (RangeRef{6, 2, 6, 3}));
    EXPECT_EQ(s.Merges()[1], (RangeRef{7, 2, 8, 2}));
    for (const auto& [at, cell] : s.Cells()) EXPECT_NE(cell.value.AsString(), "нет");
}

TEST(HtmlPaste, TheWorkbookOfTheExportGetsTheCopiedTable) {
    ClipboardScope clear;
    office::test::TempDir dir;
    auto xls = com::CreateOleObject("Excel.Application");
    Obj(xls->Get("Workbooks"))->Call("Add");
    xls->Put("Visible", true);
    auto sheet = Obj(xls->Get("Worksheets", {1}));
    sheet->Put("Name", "Суточный_отчет");
    // The first paste names no destination, so it goes to this selection, A1.
    Obj(sheet->Get("Cells", {1, 1}))->Call("Select");

    // An empty clipboard: the paste fails, as the export expects it may.
    vcl::Clipboard().Clear();
    EXPECT_THROW(sheet->Call("Paste"), rtl::Exception);

    // The HTML and the plain text describe the same cells, so the checks below hold for either
    // form.
    vcl::Clipboard().SetAsHtml("<table><tr><td>Прием</td><td>2</td></tr><tr><td>Вакцинация</td><td>1,5</td></tr></table>",
                               "Прием\t2\nВакцинация\t1,5");
    sheet->Call("Paste");
    Workbook* book = WorkbookOf(xls->Get("ActiveWorkbook"));
    ASSERT_NE(book, nullptr);
    // A reference into the open workbook: the second paste is seen through it without fetching the
    // sheet again.
    const Worksheet& s = book->Sheet(0);
    EXPECT_EQ(s.Value(1, 1).AsString(), "Прием");
    EXPECT_EQ(s.Value(1, 2).AsDouble(), 2.0);
    EXPECT_EQ(s.Value(2, 1).AsString(), "Вакцинация");
    EXPECT_EQ(s.Value(2, 2).AsDouble(), 1.5);

    // A text-only clipboard goes in by lines and tabs, at the given destination.
    vcl::Clipboard().SetAsText("Итого\t3,5\r\n");
    // D5 is row 5, column 4; the tab puts the number in column 5.
    sheet->Call("Paste", {sheet->Get("Range", {"D5"})});
    EXPECT_EQ(s.Value(5, 4).AsString(), "Итого");
    EXPECT_EQ(s.Value(5, 5).AsDouble(), 3.5);

    const auto file = dir.path / "export.xlsx";
    Obj(xls->Get("ActiveWorkbook"))->Call("SaveAs", {file.string()});
    auto reread = Workbook::Load(file);
    EXPECT_EQ(reread->Sheet(0).Name(), "Суточный_отчет");
    EXPECT_EQ(reread->Sheet(0).Value(2, 2).AsDouble(), 1.5);
    // Without a Desk there is no recording handler, and a visible application hands its workbook
    // to the desktop when released, so it is hidden first.
    xls->Put("Visible", false);
}

TEST(HtmlPaste, TextOfHtml) {
    // Cells are parted by tabs, and each row, block or br-separated text ends with CR LF, the last
    // one included.
    EXPECT_EQ(HtmlToText("<h1>Счет</h1><table><tr><td>a</td><td>1</td></tr></table>x<br>y"),
              "Счет\r\na\t1\r\nx\r\ny\r\n");
}
