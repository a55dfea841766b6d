// Spreadsheets written here opened by LibreOffice (shown as CSV, and saved again as .xlsx for openpyxl to
// read the formats, fonts and heights it understood), and spreadsheets LibreOffice made (.ods, .xls)
// read here with every cell, formula result, merge and name.
#include "Fixtures.h"

#include "office/Workbook.h"
#include "readers/Readers.h"
#include "rtl/DateTime.h"
#include "zip/Zip.h"

#include <gtest/gtest.h>

#include <future>

namespace fs = std::filesystem;
using namespace office;

namespace {

// LibreOffice shows group separators and blanks of formats with no-break spaces in some places.
std::string Blanks(std::string s) {
    // These are the UTF-8 bytes of U+00A0 and U+202F. The search starts over from the beginning
    // after each replacement, which ends because the plain space put in contains neither sequence.
    for (const char* nb : {"\xC2\xA0", "\xE2\x80\xAF"})
        for (auto p = s.find(nb); p != std::string::npos; p = s.find(nb))
            s.replace(p, std::string(nb).size(), " ");
    return s;
}

// Looks up a cell by its A1 name in the CSV text of one sheet. References count from 1 and the
// vectors from 0, hence the subtractions. A row past the end gives a marker that no expected text
// equals, while a row that is merely too short gives an empty text, the same as a blank cell.
std::string CsvCell(const std::string& csv, const std::string& a1) {
    auto rows = ::test::ParseCsv(csv);
    auto ref = ParseCell(a1);
    if (ref.row > static_cast<int>(rows.size())) return "<no row>";
    const auto& row = rows[static_cast<std::size_t>(ref.row - 1)];
    if (ref.col > static_cast<int>(row.size())) return "";
    return Blanks(row[static_cast<std::size_t>(ref.col - 1)]);
}

// The lines of a program's output, each split at tabs.
std::vector<std::vector<std::string>> TabLines(const std::string& out) {
    std::vector<std::vector<std::string>> lines;
    std::size_t pos = 0;
    while (pos < out.size()) {
        auto end = out.find('\n', pos);
        // The last line may lack its newline; it then runs to the end of the text.
        if (end == std::string::npos) end = out.size();
        // Starting with one empty field keeps the count right: a line with n tabs gives n+1
        // fields, and a tab at the very end leaves an empty last field instead of dropping it.
        std::vector<std::string> fields(1);
        for (char ch : out.substr(pos, end - pos))
            if (ch == '\t')
                fields.emplace_back();
            else
                fields.back() += ch;
        lines.push_back(std::move(fields));
        pos = end + 1;
    }
    return lines;
}

// One row of the table serves three steps: it is written to the model, compared with the CSV, and
// compared with what openpyxl reads from the .xlsx.
struct OdsCase {
    const char* sheet;
    const char* cell;
    rtl::Variant value; // a text starting with "=" is a formula
    const char* format;
    const char* shown;        // as LibreOffice (en-US) shows it
    const char* xlsxFormat;   // the number format LibreOffice keeps, as openpyxl reads it again ("" = skip)
};

rtl::TDateTime Date(int y, int m, int d, int h = 0, int mi = 0) {
    return rtl::EncodeDateTime(y, m, d, h, mi, 0, 0);
}

} // namespace

TEST(OdsInLibreOffice, CellsFormulasFormatsFontsAndHeightsComeOutAsWritten) {
    CORVALT_REQUIRE_PROGRAM("soffice");
    CORVALT_REQUIRE_PYTHON_MODULE("openpyxl");
    // The formula results depend on other rows of this table. F8 is 1250.5, so doubling it shows
    // 2501, adding A4 gives 1235817.5, and A6 of "Итоги" is 2501 plus LOG10(100), that is 2503.
    // Changing one of those inputs means changing the texts expected here too.
    const std::vector<OdsCase> cases = {
        // number formats: the data styles of the cell styles
        {"Прайс-лист", "F8", 1250.5, "#,##0.00 \"₽\"", "1,250.50 ₽", "#,##0.00\" ₽\""},
        {"Прайс-лист", "A1", rtl::Variant(Date(2024, 3, 1)), "dd.mm.yyyy", "01.03.2024", "DD.MM.YYYY"},
        {"Прайс-лист", "A2", rtl::Variant(Date(2024, 3, 1, 14, 5)), "dd.mm.yyyy hh:mm", "01.03.2024 14:05",
         "DD.MM.YYYY HH:MM"},
        {"Прайс-лист", "A3", 0.155, "0.0%", "15.5%", "0.0%"},
        {"Прайс-лист", "A4", 1234567.0, "#,##0", "1,234,567", "#,##0"},
        {"Прайс-лист", "A5", 3.14159, "0.00", "3.14", "0.00"},
        {"Прайс-лист", "A6", "x", "@", "x", "@"},
        {"Д'Артаньян", "A1", 7.0, "General", "7", ""},
        // formulas: references to other sheets, commas and semicolons inside texts
        {"Итоги", "A1", "='Прайс-лист'!F8*2", "General", "2501", ""},
        {"Итоги", "A2", "=IF('Прайс-лист'!F8>1000,\"много, очень\",\"мало\")", "General", "много, очень", ""},
        {"Итоги", "A3", "=SUM('Прайс-лист'!F8,'Прайс-лист'!A4)", "General", "1235817.5", ""},
        {"Итоги", "A4", "=CONCATENATE(\"a,b\",\";\",'Прайс-лист'!A6)", "General", "a,b;x", ""},
        {"Итоги", "A5", "='Д''Артаньян'!A1+1", "General", "8", ""},
        {"Итоги", "A6", "=SUM(A1:A1)+LOG10(100)", "General", "2503", ""},
    };
    office::test::TempDir dir;
    Workbook book;
    // The sheets are made before the loop below, which dereferences the result of FindSheet
    // without a check. The apostrophe in the last name is there for the formulas, where it has to
    // be doubled inside the quotes.
    for (const char* name : {"Прайс-лист", "Итоги", "Д'Артаньян"})
        book.AddSheet(name);
    for (const auto& c : cases) {
        auto& sheet = *book.FindSheet(c.sheet);
        auto ref = ParseCell(c.cell);
        sheet.SetValue(ref.row, ref.col, c.value);
        // The style is read, changed in one field and set back whole, so the other fields, the
        // default font among them, stay as they were.
        Style s = sheet.StyleAt(ref.row, ref.col);
        s.numberFormat = c.format;
        sheet.SetStyle(ref.row, ref.col, s);
    }
    // A font of its own and a row height.
    auto& price = *book.FindSheet("Прайс-лист");
    // F8 already carries its number format from the loop above. Starting from StyleAt keeps that
    // format beside the new font; a fresh Style would lose it and fail the format check for F8.
    Style big = price.StyleAt(8, 6);
    big.fontName = "Times New Roman";
    big.fontSize = 14;
    big.bold = true;
    price.SetStyle(8, 6, big);
    price.Rows()[8].height = 30;
    price.Rows()[12].height = 24.75; // a row with no cells
    auto file = dir.path / "written.ods";
    book.Save(file);

    // Both LibreOffice runs at once, each with a profile of its own.
    auto csvRun = std::async(std::launch::async, [&] { return ::test::SofficeSheetsAsCsv(file, dir.path); });
    auto xlsxDir = dir.path / "xlsx";
    fs::create_directories(xlsxDir);
    // The lambdas hold file, dir and xlsxDir by reference. Those are declared before the futures,
    // and the destructor of a future from std::async waits for its task, so leaving the test early
    // does not pull the paths from under a running conversion.
    auto xlsxRun = std::async(std::launch::async, [&] { return ::test::Soffice(file, "xlsx", xlsxDir); });
    auto sheets = csvRun.get();
    auto xr = xlsxRun.get();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sheet) + "!" + c.cell);
        ASSERT_TRUE(sheets.count(c.sheet)) << "no sheet";
        // The CSV holds displayed text, so this one comparison covers both the formula's result
        // and the number format applied to it.
        EXPECT_EQ(CsvCell(sheets.at(c.sheet), c.cell), c.shown);
    }

    auto xlsx = xlsxDir / "written.xlsx";
    ASSERT_TRUE(fs::exists(xlsx)) << xr.out << xr.err;
    // A cell gives a line of seven fields: sheet, address, format, font name, size, bold and
    // formula. A row with a height gives four: sheet, "row", number and height. Formats lose their
    // backslashes and go to upper case, which is why the table above spells the date formats in
    // capitals.
    auto r = ::test::Python(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    for row in ws.iter_rows():
        for c in row:
            if c.value is None: continue
            v = c.value if isinstance(c.value, str) else ''
            print('\t'.join([ws.title, c.coordinate, c.number_format.replace('\\', '').upper(), c.font.name or '',
                             str(c.font.sz), str(c.font.b), v if v.startswith('=') else '']))
    for n, d in sorted(ws.row_dimensions.items()):
        if d.height is not None: print('\t'.join([ws.title, 'row', str(n), str(d.height)]))
)",
                          {xlsx.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = TabLines(r.out);
    // Returns a pointer into lines, which stays valid because lines is not changed afterwards, or
    // null when the cell was not printed. Height lines have "row" as their second field and so
    // never match a cell address.
    auto find = [&](const std::string& sheet, const std::string& cell) -> const std::vector<std::string>* {
        for (const auto& l : lines)
            if (l.size() >= 2 && l[0] == sheet && l[1] == cell) return &l;
        return nullptr;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sheet) + "!" + c.cell);
        const auto* l = find(c.sheet, c.cell);
        // Seven fields are expected even for a cell without a formula: the script still writes the
        // tab before the empty last field, and TabLines keeps it.
        ASSERT_TRUE(l && l->size() == 7) << r.out;
        if (*c.xlsxFormat) {
            EXPECT_EQ(Blanks((*l)[2]), c.xlsxFormat);
        }
        // With position 0, rfind tests for a leading "=" without searching the rest of the text.
        // It is asked only of strings, since numbers and dates in the table have no formula to
        // compare.
        if (c.value.VarType() == rtl::varString && c.value.AsString().rfind('=', 0) == 0) {
            EXPECT_EQ((*l)[6], c.value.AsString());
        }
    }
    const auto* f8 = find("Прайс-лист", "F8");
    ASSERT_TRUE(f8 && f8->size() == 7);
    EXPECT_EQ((*f8)[3], "Times New Roman");
    EXPECT_EQ((*f8)[4], "14.0");
    EXPECT_EQ((*f8)[5], "True");
    // Cells of the default style carry its font too.
    for (const char* cell : {"A1", "A6"})
        EXPECT_EQ(find("Прайс-лист", cell)->at(3), "Calibri") << cell;
    EXPECT_EQ(find("Итоги", "A1")->at(3), "Calibri");
    EXPECT_EQ(find("Итоги", "A1")->at(4), "11.0");
    // Only the two rows set above are collected, as other rows may come with heights too. The
    // script sorts by row number and not by text, so 8 comes before 12 and the order in the
    // expected list is fixed.
    std::vector<std::string> heights;
    for (const auto& l : lines)
        if (l.size() == 4 && l[0] == "Прайс-лист" && l[1] == "row" && (l[2] == "8" || l[2] == "12"))
            heights.push_back(l[2] + "=" + l[3]);
    EXPECT_EQ(heights, (std::vector<std::string>{"8=30.0", "12=24.75"})) << r.out;
}

namespace {

// The path is built from the source directory, so the test does not depend on the directory it is
// started in.
fs::path Fixture(const char* name) {
    return fs::path(CORVALT_SOURCE_DIR) / "platform/office/tests/files" / name;
}

struct MadeCase {
    const char* sheet;
    const char* cell;
    rtl::Variant value;
    const char* formula; // as the model keeps it ("" for none; .xls formulas are not read)
};

} // namespace

// made-by-calc.ods and .xls were saved by LibreOffice 7.4 from made-by-calc.fods (see files/README).
TEST(OdsAndXlsFromLibreOffice, EveryCellFormulaResultMergeAndNameIsRead) {
    // Values are what the files hold as results: 1250.5*2 is 2501, which is over 100 and picks
    // "много, очень", and 1250.5+3 is 1253.5. D3 adds 30 days to 1 March and has to come back as a
    // date, 31 March, not as a plain number.
    const std::vector<MadeCase> cells = {
        {"Прайс-лист", "A1", "два  пробела", ""},
        {"Прайс-лист", "B1", 1250.5, ""},
        {"Прайс-лист", "C1", rtl::Variant(rtl::EncodeTime(14, 30, 0, 0)), ""},
        {"Прайс-лист", "A2", "Жирный хвост", ""},
        {"Прайс-лист", "B2", 3.0, ""},
        {"Прайс-лист", "A3", "строка 1\nстрока 2", ""},
        {"Прайс-лист", "B3", "три   пробела и\tтабуляция", ""},
        {"Итоги", "A1", 2501.0, "='Прайс-лист'!B1*2"},
        {"Итоги", "B1", "Слито", ""},
        {"Итоги", "A2", "много, очень", "=IF(A1>100,\"много, очень\",\"мало\")"},
        {"Итоги", "A3", rtl::Variant(Date(2024, 3, 1)), ""},
        {"Итоги", "B3", 1253.5, "=SUM('Прайс-лист'!B1:B2)"},
        {"Итоги", "C3", true, "=A1>1000"},
        {"Итоги", "D3", rtl::Variant(Date(2024, 3, 31)), "=A3+30"},
    };
    // One table serves both formats, so values, types and merges must agree between them; the
    // formula text is compared for .ods alone.
    for (const char* file : {"made-by-calc.ods", "made-by-calc.xls"}) {
        SCOPED_TRACE(file);
        const bool xls = std::string(file).ends_with(".xls");
        auto book = Workbook::Load(Fixture(file));
        ASSERT_EQ(book->SheetCount(), 2u);
        EXPECT_EQ(book->Sheet(0).Name(), "Прайс-лист");
        EXPECT_EQ(book->Sheet(1).Name(), "Итоги");
        for (const auto& c : cells) {
            SCOPED_TRACE(std::string(c.sheet) + "!" + c.cell);
            const auto& sheet = *book->FindSheet(c.sheet);
            auto ref = ParseCell(c.cell);
            const Cell* cell = sheet.Find(ref.row, ref.col);
            ASSERT_NE(cell, nullptr);
            // The type is compared besides the text, because a number and a text with the same
            // digits would look equal as strings.
            EXPECT_EQ(cell->value.VarType(), c.value.VarType()) << cell->value.AsString();
            EXPECT_EQ(cell->value.AsString(), c.value.AsString());
            if (!xls) {
                EXPECT_EQ(cell->formula, c.formula);
            }
        }
        // Asked for B1, MergeAt returns the whole merged area, B1:C2.
        auto merge = book->FindSheet("Итоги")->MergeAt(1, 2);
        ASSERT_TRUE(merge.has_value());
        EXPECT_EQ(*merge, (RangeRef{1, 2, 2, 3}));
    }
}

// The text of paragraphs with child elements, and formulas in OpenDocument form turned back into A1, as
// other programs write them; formulas of the model survive a round trip through .ods.
TEST(OdsReading, ParagraphChildrenAndOdfFormulasComeBackAsTheModelKeepsThem) {
    struct TextCase {
        const char* xml;
        const char* text;
    };
    // A <text:s/> stands for one space, or for as many as text:c says, and adds to a literal space
    // beside it: "a " and one <text:s/> give two. Spans and links add just their text, at whatever
    // depth, and two paragraphs in a cell are joined by a line break.
    const TextCase texts[] = {
        {"<text:p>a <text:s/>b</text:p>", "a  b"},
        {"<text:p>x<text:s text:c=\"3\"/>y</text:p>", "x   y"},
        {"<text:p><text:span text:style-name=\"T1\">Жир</text:span>ный <text:a xlink:href=\"http://x\">ссылка</text:a>"
         " конец</text:p>",
         "Жирный ссылка конец"},
        {"<text:p>строка 1<text:line-break/>строка 2</text:p>", "строка 1\nстрока 2"},
        {"<text:p>a<text:tab/>b</text:p><text:p>второй</text:p>", "a\tb\nвторой"},
        {"<text:p><text:span>a<text:span> b</text:span></text:span>c</text:p>", "a bc"},
    };
    struct FormulaCase {
        const char* odf;
        const char* a1;
    };
    // OpenDocument puts references in brackets with a dot before the cell and separates arguments
    // by semicolons. The dollar before a sheet name goes away while those of column and row stay,
    // and a semicolon inside quotes is text: "a;b" is left alone.
    const FormulaCase formulas[] = {
        {"of:=[$'Прайс-лист'.F8]*2", "='Прайс-лист'!F8*2"},
        {"of:=SUM([.A1:.B2];[$Лист2.C3])", "=SUM(A1:B2,Лист2!C3)"},
        {"of:=IF([.A1]>0;\"a;b\";\"c,d\")", "=IF(A1>0,\"a;b\",\"c,d\")"},
        {"of:=[$'Д''Артаньян'.A1]", "='Д''Артаньян'!A1"},
        {"of:=SUM([$'Прайс-лист'.A1:.A3])", "=SUM('Прайс-лист'!A1:A3)"},
        {"of:=[Лист2.$A$1]+[.$B2]", "=Лист2!$A$1+$B2"},
    };
    std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
        "<office:body><office:spreadsheet><table:table table:name=\"Лист1\">";
    for (const auto& t : texts)
        content += std::string("<table:table-row><table:table-cell office:value-type=\"string\">") + t.xml +
                   "</table:table-cell></table:table-row>";
    for (const auto& f : formulas) {
        std::string x = f.odf;
        // The formula goes into a double-quoted attribute, so its quotes have to be escaped. The
        // search resumes 6 characters on, past the "&quot;" just put in, and the next loop does
        // the same with the 4 of "&gt;". The formulas above contain no "&" or "<"; a case with an
        // ampersand would need it escaped before these loops.
        for (std::size_t p = x.find('"'); p != std::string::npos; p = x.find('"', p + 6))
            x.replace(p, 1, "&quot;");
        for (std::size_t p = x.find('>'); p != std::string::npos; p = x.find('>', p + 4))
            x.replace(p, 1, "&gt;");
        content += "<table:table-row><table:table-cell table:formula=\"" + x +
                   "\" office:value-type=\"float\" office:value=\"1\"/></table:table-row>";
    }
    content += "</table:table></office:spreadsheet></office:body></office:document-content>";
    office::test::TempDir dir;
    auto file = dir.path / "other.ods";
    {
        zip::ZipWriter z(file);
        // An OpenDocument package begins with its mimetype entry, so it is added before
        // content.xml.
        z.Add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", true);
        z.Add("content.xml", content);
        // The archive is finished before Load opens the same path.
        z.Close();
    }
    auto book = Workbook::Load(file);
    const auto& sheet = book->Sheet(0);
    // The row counter runs on from one loop to the next, in the order the content was built: the
    // six texts are rows 1 to 6 and the six formulas rows 7 to 12.
    int row = 1;
    for (const auto& t : texts)
        EXPECT_EQ(sheet.Text(row++, 1), t.text) << t.xml;
    for (const auto& f : formulas) {
        const Cell* c = sheet.Find(row++, 1);
        ASSERT_NE(c, nullptr) << f.odf;
        EXPECT_EQ(c->formula, f.a1) << f.odf;
    }

    // The model's formulas written and read again.
    Workbook model;
    model.AddSheet("Прайс-лист");
    model.AddSheet("Д'Артаньян");
    auto& s = model.AddSheet("Итоги");
    row = 1;
    // Formulas naming "Лист2" are left out, because this workbook has no such sheet. Four remain,
    // in rows 1 to 4, and row ends at 5, the first free row.
    for (const auto& f : formulas)
        if (std::string(f.a1).find("Лист2") == std::string::npos) s.SetValue(row++, 1, f.a1);
    auto written = dir.path / "model.ods";
    model.Save(written);
    auto again = Workbook::Load(written);
    const auto* back = again->FindSheet("Итоги");
    ASSERT_NE(back, nullptr);
    for (int r = 1; r < row; ++r)
        EXPECT_EQ(back->Find(r, 1) ? back->Find(r, 1)->formula : "<none>", s.Find(r, 1)->formula);
    // References typed in lower case are references all the same.
    s.SetValue(row, 1, "=sum(a1:b2)+'Прайс-лист'!f8");
    model.Save(written);
    again = Workbook::Load(written);
    const Cell* typed = again->FindSheet("Итоги")->Find(row, 1);
    ASSERT_NE(typed, nullptr);
    // Function name and cell addresses come back in capitals; the quoted sheet name keeps its own
    // case.
    EXPECT_EQ(typed->formula, "=SUM(A1:B2)+'Прайс-лист'!F8");
}

// Every cell xlrd reads from the .xls LibreOffice made (values, formula results, merges) is read here the
// same way.
TEST(OdsAndXlsFromLibreOffice, XlsReadsAsXlrdReadsIt) {
    CORVALT_REQUIRE_PYTHON_MODULE("xlrd");
    auto file = Fixture("made-by-calc.xls");
    // xlrd fills merged_cells of an .xls only with formatting_info on. It counts from 0 with
    // exclusive ends, so adding 1 to the starts alone gives inclusive positions from 1: (0, 2, 1,
    // 3) becomes 1, 2, 2, 3, which is B1:C2. Line breaks and tabs in values are escaped to keep a
    // cell on one line and in one field for TabLines.
    auto r = ::test::Python(R"(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for s in b.sheets():
    for (r1, r2, c1, c2) in s.merged_cells:
        print('\t'.join([s.name, 'merge', str(r1 + 1), str(c1 + 1), str(r2), str(c2)]))
    for r in range(s.nrows):
        for c in range(s.ncols):
            cell = s.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK): continue
            kind = {xlrd.XL_CELL_TEXT: 'text', xlrd.XL_CELL_NUMBER: 'number', xlrd.XL_CELL_DATE: 'date',
                    xlrd.XL_CELL_BOOLEAN: 'bool', xlrd.XL_CELL_ERROR: 'error'}[cell.ctype]
            v = cell.value
            if kind == 'number' or kind == 'date': v = repr(float(v))
            if kind == 'bool': v = 'true' if v else 'false'
            print('\t'.join([s.name, kind, str(r + 1), str(c + 1), str(v).replace('\n', '\\n').replace('\t', '\\t')]))
)",
                            {file.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto book = Workbook::Load(file);
    int seen = 0;
    for (const auto& f : TabLines(r.out)) {
        ASSERT_GE(f.size(), 5u);
        SCOPED_TRACE(f[0] + " " + f[1] + " " + f[2] + "," + f[3]);
        const auto* sheet = book->FindSheet(f[0]);
        ASSERT_NE(sheet, nullptr);
        int row = std::stoi(f[2]), col = std::stoi(f[3]);
        ++seen;
        // A merge line has six fields and describes an area, so it is dealt with before the cell
        // lookup.
        if (f[1] == "merge") {
            ASSERT_EQ(f.size(), 6u);
            EXPECT_EQ(sheet->MergeAt(row, col), (RangeRef{row, col, std::stoi(f[4]), std::stoi(f[5])}));
            continue;
        }
        const Cell* cell = sheet->Find(row, col);
        ASSERT_NE(cell, nullptr);
        // The text gets the same escapes as in the script. Each search resumes after the two
        // characters just put in.
        std::string text = cell->value.AsString();
        for (auto p = text.find('\n'); p != std::string::npos; p = text.find('\n', p + 2))
            text.replace(p, 1, "\\n");
        for (auto p = text.find('\t'); p != std::string::npos; p = text.find('\t', p + 2))
            text.replace(p, 1, "\\t");
        if (f[1] == "text") {
            EXPECT_EQ(cell->value.VarType(), rtl::varString);
            EXPECT_EQ(text, f[4]);
        } else if (f[1] == "number" || f[1] == "date") {
            // Dates are compared as day numbers with the time as the fraction, so 1 March 2024 is
            // 45352 on both sides. The script prints with repr, which gives enough digits for stod
            // to restore the same double.
            EXPECT_EQ(cell->value.VarType(), f[1] == "date" ? rtl::varDate : rtl::varDouble);
            EXPECT_DOUBLE_EQ(cell->value.AsDouble(), std::stod(f[4]));
        } else if (f[1] == "bool") {
            EXPECT_EQ(cell->value.VarType(), rtl::varBoolean);
            EXPECT_EQ(cell->value.AsBoolean(), f[4] == "true");
        }
    }
    // Without this the test would pass on empty output, as the loop would have nothing to compare.
    // The table of the earlier test lists 14 cells of this file.
    EXPECT_GE(seen, 14);
}
