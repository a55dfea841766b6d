// Reading workbooks from other programs, templates, and damaged input.
#include "Fixtures.h"
#include "office/Automation.h"

#include "com/ClassRegistry.h"
#include "rtl/DateTime.h"
#include "zip/Zip.h"

#include <gtest/gtest.h>

#include <random>

using namespace office;
using office::test::Obj;
using rtl::Variant;

namespace {

// Rows and columns are zero-based here, while Cells and Sheet.Value count from one: {1, 2, 3.0} is
// cell C2. Prices are text with a currency word, so they must come back as strings, whereas the
// quantities are real numbers. The damage test at the end writes the same cells.
const std::vector<office::test::XlsCell> kPriceCells = {{0, 0, "Наименование"},
                                                        {0, 1, "Цена"},
                                                        {0, 2, "Кол-во"},
                                                        {1, 0, "Вакцина «Нобивак»"},
                                                        {1, 1, "120 руб"},
                                                        {1, 2, 3.0},
                                                        {2, 0, "Осмотр"},
                                                        {2, 1, "350,50 руб"},
                                                        {2, 2, 1.5}};

// Reads a sheet as the import screens do: UsedRange.Rows.Count, then Cells(row, column).Value.
std::vector<std::vector<Variant>> ReadAsImports(const std::string& file, int columns) {
    auto xls = com::CreateOleObject("Excel.Application");
    // The result of Open is dropped on purpose of the lookup that follows: the workbook is found
    // again in Workbooks by its bare file name, without the folder, so that lookup is exercised by
    // each caller too.
    Obj(xls->Get("Workbooks"))->Call("Open", {file});
    auto name = std::filesystem::path(file).filename().string();
    auto sheet = Obj(Obj(xls->Get("Workbooks", {name}))->Get("WorkSheets", {1}));
    // The count serves as the last row number, which holds only while the used range starts at row
    // 1. A sheet used only in rows 3 to 4 would give 2, and the loop would read rows 1 and 2.
    int rows = Obj(Obj(sheet->Get("UsedRange"))->Get("Rows"))->Get("Count").AsInteger();
    std::vector<std::vector<Variant>> out;
    for (int r = 1; r <= rows; ++r) {
        std::vector<Variant> line;
        for (int c = 1; c <= columns; ++c)
            line.push_back(Obj(sheet->Get("Cells", {r, c}))->Get("Value"));
        // Cells are asked for from one but stored from zero, so Cells(2, 3) ends up in out[1][2].
        out.push_back(line);
    }
    xls->Call("Quit");
    return out;
}

} // namespace

TEST(Reading, XlsPriceListIntoArrays) {
    office::test::Desk desk;
    auto file = desk.dir.path / "prices.xls";
    office::test::WriteXls(file, "Прайс", kPriceCells);
    auto rows = ReadAsImports(file.string(), 3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0].AsString(), "Наименование");
    EXPECT_EQ(rows[1][0].AsString(), "Вакцина «Нобивак»");
    EXPECT_EQ(rows[1][1].AsString(), "120 руб");
    EXPECT_DOUBLE_EQ(rows[1][2].AsDouble(), 3.0);
    EXPECT_EQ(rows[2][1].AsString(), "350,50 руб");
    // A second, direct load checks the sheet name, which ReadAsImports does not return.
    auto book = Workbook::Load(file);
    EXPECT_EQ(book->Sheet(0).Name(), "Прайс");
}

TEST(Reading, XlsxFromAnotherProgramIntoArrays) {
    office::test::Desk desk;
    auto file = desk.dir.path / "Прайс поставщика.xlsx";
    office::test::WriteForeignXlsx(file);
    auto rows = ReadAsImports(file.string(), 4);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][0].AsString(), "Вакцина «Нобивак»");
    EXPECT_EQ(rows[1][1].AsString(), "120 руб");
    // The variant type is checked as well as the value, so a plain day number in place of a date
    // would fail here.
    EXPECT_EQ(rows[1][2].VarType(), rtl::varDate);
    EXPECT_EQ(rows[1][2].AsDateTime(), rtl::EncodeDate(2024, 1, 1));
    EXPECT_EQ(rows[2][0].AsString(), "Осмотр");
    EXPECT_DOUBLE_EQ(rows[2][1].AsDouble(), 350.5);
    EXPECT_TRUE(rows[2][2].AsBoolean());
    // This is cell D3, twice the 350.5 in B3, in line with the formula checked further down.
    EXPECT_DOUBLE_EQ(rows[2][3].AsDouble(), 701);

    auto xls = com::CreateOleObject("Excel.Application");
    auto book = Obj(Obj(xls->Get("Workbooks"))->Call("Open", {file.string()}));
    auto sheet = Obj(book->Get("Worksheets", {1}));
    auto cell = Obj(sheet->Get("Cells", {2, 1}));
    EXPECT_EQ(Obj(cell->Get("Interior"))->Get("Color").AsInteger(), 0x00FFFF); // yellow as BGR
    EXPECT_EQ(Obj(cell->Get("Interior"))->Get("ColorIndex").AsInteger(), 6);
    EXPECT_EQ(Obj(sheet->Get("Cells", {3, 4}))->Get("FormulaLocal").AsString(), "=B3*2");
    EXPECT_EQ(Obj(sheet->Get("Cells", {2, 3}))->Get("Text").AsString(), "01.01.2024");
    // The value of a whole range is an array of rows, each an array of cells: three rows here,
    // each running from column A to F.
    auto all = Obj(sheet->Get("UsedRange"))->Get("Value");
    ASSERT_EQ(all.AsArray().size(), 3u);
    EXPECT_EQ(all.AsArray()[0].AsArray().size(), 6u); // the merge E1:F2 counts
    EXPECT_EQ(Obj(book->Get("Worksheets"))->Get("Count").AsInteger(), 2);
    EXPECT_EQ(Obj(book->Get("Worksheets", {2}))->Get("Name").AsString(), "Пусто");
}

TEST(Templates, WorkbookFromXltIsFilledAndSaved) {
    office::test::Desk desk;
    // The workstation's template folder as a Windows path under the data root.
    std::filesystem::create_directories(os::MapPath("C:\\corvalt\\temp"));
    // WriteXls and Workbook::Load are given the mapped host path, while the automation calls below
    // receive the Windows path as a string.
    auto templ = os::MapPath("C:\\corvalt\\temp\\mkus_svod.xlt");
    office::test::WriteXls(templ, "Свод", {{0, 0, "Сводный отчёт"}, {2, 0, "Статья"}, {2, 1, "Сумма"}});
    ASSERT_TRUE(os::FileExists("C:\\corvalt\\temp\\mkus_svod.xlt"));
    auto xls = com::CreateOleObject("Excel.Application");
    xls->Put("EnableEvents", false);
    auto book = Obj(Obj(xls->Get("Workbooks"))->Call("Add", {"C:\\corvalt\\temp\\mkus_svod.xlt"}));
    // A workbook made from a template is named after the template's stem plus a number.
    EXPECT_EQ(book->Get("Name").AsString(), "mkus_svod1");
    auto sheet = Obj(book->Get("ActiveSheet"));
    EXPECT_EQ(sheet->Get("Name").AsString(), "Свод");
    EXPECT_EQ(Obj(sheet->Get("Cells", {3, 2}))->Get("Value").AsString(), "Сумма");
    sheet->Put("Cells", {4, 1}, "Аренда");
    sheet->Put("Cells", {4, 2}, 15000.0);
    // A string starting with an equals sign is stored as a formula, as the check on the reloaded
    // file confirms.
    sheet->Put("Cells", {5, 2}, "=SUM(B4:B4)");
    book->Call("SaveAs", {"C:\\corvalt\\temp\\svod.xlsx"});
    // The number moves on to 2 even though the first workbook has already been saved under another
    // name.
    auto again = Obj(Obj(xls->Get("Workbooks"))->Call("Add", {"C:\\corvalt\\temp\\mkus_svod.xlt"}));
    EXPECT_EQ(again->Get("Name").AsString(), "mkus_svod2");

    auto back = Workbook::Load(os::MapPath("C:\\corvalt\\temp\\svod.xlsx"));
    const auto& s = back->Sheet(0);
    EXPECT_EQ(s.Value(1, 1).AsString(), "Сводный отчёт");
    EXPECT_EQ(s.Value(4, 1).AsString(), "Аренда");
    EXPECT_DOUBLE_EQ(s.Value(4, 2).AsDouble(), 15000);
    EXPECT_EQ(s.Find(5, 2)->formula, "=SUM(B4:B4)");
    // The template itself is unchanged.
    EXPECT_TRUE(Workbook::Load(templ)->Sheet(0).Value(4, 1).IsEmpty());
}

TEST(Writing, OdsKeepsValuesMergesAndFormulas) {
    office::test::TempDir dir;
    Workbook book;
    auto& s = book.AddSheet("Отчёт");
    s.SetValue(1, 1, "Заголовок");
    s.Merge({1, 1, 1, 3});
    s.SetValue(2, 1, 12.5);
    s.SetValue(2, 2, Variant(rtl::EncodeDateTime(2026, 12, 15, 19, 6, 0, 0)));
    s.SetValue(2, 3, true);
    s.SetValue(3, 1, "=SUM(A2:A2)");
    // Rows 4 to 999 stay empty, so the file has to preserve the gap for this text to return at row
    // 1000 and not directly below row 3.
    s.SetValue(1000, 2, "далеко");
    auto file = dir.path / "r.ods";
    book.SaveOds(file);
    zip::ZipArchive z(file);
    // OpenDocument packages put this entry first so that the type can be recognised from the start
    // of the file.
    EXPECT_EQ(z.Entries()[0].name, "mimetype");
    EXPECT_EQ(z.ReadText("mimetype"), "application/vnd.oasis.opendocument.spreadsheet");
    auto back = Workbook::Load(file);
    const auto& r = back->Sheet(0);
    EXPECT_EQ(r.Name(), "Отчёт");
    EXPECT_EQ(r.Value(1, 1).AsString(), "Заголовок");
    ASSERT_EQ(r.Merges().size(), 1u);
    EXPECT_EQ(r.Merges()[0], (RangeRef{1, 1, 1, 3}));
    EXPECT_DOUBLE_EQ(r.Value(2, 1).AsDouble(), 12.5);
    EXPECT_EQ(r.Value(2, 2).AsDateTime(), rtl::EncodeDateTime(2026, 12, 15, 19, 6, 0, 0));
    EXPECT_TRUE(r.Value(2, 3).AsBoolean());
    EXPECT_EQ(r.Find(3, 1)->formula, "=SUM(A2:A2)");
    EXPECT_EQ(r.Value(1000, 2).AsString(), "далеко");
}

TEST(Hostile, DamagedWorkbooksRaiseClearErrors) {
    office::test::TempDir dir;
    auto xlsx = dir.path / "a.xlsx";
    office::test::WriteForeignXlsx(xlsx);
    auto xls = dir.path / "a.xls";
    office::test::WriteXls(xls, "Прайс", kPriceCells);
    Workbook w;
    w.AddSheet().SetValue(1, 1, "x");
    // The merge gives the .ods sample more than a lone cell, so damage can hit merge data as well.
    w.Sheet(0).Merge({1, 1, 2, 2});
    auto ods = dir.path / "a.ods";
    w.SaveOds(ods);

    auto junk = dir.path / "junk.xlsx";
    // These bytes begin with a ZIP signature but stop right after it, so the archive cannot be
    // read. The next case has no signature at all.
    office::test::WriteBytes(junk, {'P', 'K', 3, 4, 0, 0});
    EXPECT_THROW(Workbook::Load(junk), EOfficeError);
    office::test::WriteBytes(junk, {'h', 'e', 'l', 'l', 'o'});
    EXPECT_THROW(Workbook::Load(junk), EOfficeError);
    EXPECT_THROW(Workbook::Load(dir.path / "missing.xlsx"), EOfficeError);

    // Random damage: every outcome is a workbook or an EOfficeError, never a crash.
    std::mt19937 rng(12345);
    // One generator with a fixed seed runs through all three files, so failures repeat from run to
    // run. Changing the rounds or draws for one file also changes the damage done to the files
    // after it.
    for (const auto& src : {xlsx, xls, ods}) {
        auto bytes = office::test::ReadBytes(src);
        // .xls files are parsed in a child process each: fewer rounds keep the test short.
        const int rounds = src.extension() == ".xls" ? 40 : 150;
        for (int round = 0; round < rounds; ++round) {
            // Each round starts from the intact bytes, so damage does not pile up.
            auto damaged = bytes;
            // Between 1 and 16 bytes are overwritten. Positions may repeat and a new byte may
            // equal the old one, so fewer may really change.
            int flips = 1 + static_cast<int>(rng() % 16);
            for (int i = 0; i < flips; ++i)
                damaged[rng() % damaged.size()] = static_cast<std::uint8_t>(rng());
            // Rounds 0, 3, 6 and so on are also cut short. The new length lies between 1 and the
            // current size, so the file is never empty and never grows: with 100 bytes, a
            // remainder of 0 leaves 1 and 99 leaves all 100.
            if (round % 3 == 0) damaged.resize(1 + rng() % damaged.size());
            // The source's extension is kept, and each round overwrites the previous file of that
            // kind.
            auto file = dir.path / ("fuzz" + src.extension().string());
            office::test::WriteBytes(file, damaged);
            try {
                // Loading alone is not enough: the used range of every sheet is computed too, as
                // damage may only show there. Any exception other than EOfficeError escapes the
                // catch and fails the test.
                auto b = Workbook::Load(file);
                for (std::size_t i = 0; i < b->SheetCount(); ++i)
                    (void)b->Sheet(i).UsedRange();
            } catch (const EOfficeError&) {
            }
        }
    }
}
