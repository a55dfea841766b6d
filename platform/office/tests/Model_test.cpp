/*
 * Checks the workbook model in memory, from the text of references and formulas to the contents of
 * a sheet. Two tests run tables of inputs through the conversion functions, partly in both
 * directions, so a new notation is covered by adding a row. The last test builds one sheet step by
 * step, and its later expectations rest on what the earlier calls left there.
 */
#include "office/Workbook.h"

#include <gtest/gtest.h>

using namespace office;

TEST(Model, ColumnLettersAndReferences) {
    const std::pair<int, const char*> letters[] = {{1, "A"},   {26, "Z"},  {27, "AA"},
                                                   {52, "AZ"}, {53, "BA"}, {16384, "XFD"}};
    // The pairs sit where the letter count or the leading letter changes: 27 is 1*26+1, hence
    // "AA", and 16384 is 24*676+6*26+4, hence "XFD".
    for (auto [n, s] : letters) {
        EXPECT_EQ(ColumnLetter(n), s);
        EXPECT_EQ(ParseCell(std::string(s) + "7").col, n);
    }
    EXPECT_THROW(ColumnLetter(0), EOfficeError);
    EXPECT_THROW(ColumnLetter(16385), EOfficeError);
    // Corners may come in either order and with dollars; the result holds the upper left corner
    // first, as row, column, row, column.
    EXPECT_EQ(ParseRange("$B$3:A1"), (RangeRef{1, 1, 3, 2}));
    EXPECT_EQ(ParseRange("C:D"), (RangeRef{1, 3, MaxRows, 4}));
    EXPECT_EQ(ParseRange("26:26"), (RangeRef{26, 1, 26, MaxColumns}));
    // XFE1 and A1048577 lie one column and one row past the sheet.
    for (const char* bad : {"", "A0", "1A", "A1:", "XFE1", "A1048577", "A1:B", "AAAA1", "A:1"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ParseRange(bad), EOfficeError);
    }
}

TEST(Model, FormulaNotations) {
    struct Case {
        const char* r1c1;
        int row, col;
        const char* a1;
    };
    // Offsets count from the cell that holds the formula: from row 18, column 4, R[-6]C is row 12
    // of the same column, D12.
    const Case cases[] = {{"=sum(R[-6]C:R[-2]C)", 18, 4, "=SUM(D12:D16)"},
                          {"=RC[-1]*2", 5, 3, "=B5*2"},
                          {"=R1C1+R[1]C[1]", 2, 2, "=$A$1+C3"},
                          {"=\"RC\"&R[-1]C", 2, 1, "=\"RC\"&A1"},
                          {"=COUNT(R2C3:R4C3)", 1, 1, "=COUNT($C$2:$C$4)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r1c1);
        EXPECT_EQ(FormulaFromR1C1(c.r1c1, c.row, c.col), c.a1);
    }
    EXPECT_EQ(FormulaToR1C1("=SUM(D12:D16)", 18, 4), "=SUM(R[-6]C:R[-2]C)");
    EXPECT_THROW(FormulaFromR1C1("=R[-5]C", 2, 1), EOfficeError);

    const std::pair<const char*, const char*> local[] = {
        {"=СУММ(C5:E5)", "=SUM(C5:E5)"},
        {"=ЕСЛИ(A1>0,5;\"да; нет\";ОКРУГЛ(B1;2))", "=IF(A1>0.5,\"да; нет\",ROUND(B1,2))"},
        {"=срзнач(A1:A3)", "=AVERAGE(A1:A3)"},
        {"=F7+J7+N7+R7", "=F7+J7+N7+R7"}};
    for (auto [l, s] : local) {
        SCOPED_TRACE(l);
        EXPECT_EQ(FormulaFromLocal(l), s);
    }
    EXPECT_EQ(FormulaToLocal("=IF(A1>0.5,\"a,b\",SUM(B1:B2))"), "=ЕСЛИ(A1>0,5;\"a,b\";СУММ(B1:B2))");
}

TEST(Model, ArraysMergesAndUsedRange) {
    Workbook book;
    auto& s = book.AddSheet();
    EXPECT_EQ(s.UsedRange(), (RangeRef{1, 1, 1, 1}));
    // The inner arrays are rows, so "два" lands in row 3, column 3.
    s.WriteArray({3, 2, 4, 3}, rtl::VarArrayOf({rtl::VarArrayOf({1, "два"}), rtl::VarArrayOf({3.5, true})}));
    EXPECT_EQ(s.UsedRange(), (RangeRef{3, 2, 4, 3}));
    auto arr = s.ReadArray({3, 2, 4, 3});
    EXPECT_EQ(arr.AsArray()[0].AsArray()[1].AsString(), "два");
    EXPECT_TRUE(arr.AsArray()[1].AsArray()[1].AsBoolean());
    s.Merge({1, 1, 2, 2});
    s.Merge({2, 2, 3, 3}); // overlaps: replaces
    ASSERT_EQ(s.Merges().size(), 1u);
    EXPECT_EQ(s.Merges()[0], (RangeRef{2, 2, 3, 3}));
    EXPECT_THROW(s.At(0, 1), EOfficeError);
    EXPECT_THROW(s.SetValue(1, 1, rtl::VarArrayOf({1})), EOfficeError);
    EXPECT_THROW(book.AddSheet("лист1"), EOfficeError); // names are unique without regard to case
}
