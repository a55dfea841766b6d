#pragma once
// What the spreadsheet imports' tests share: a sheet of rows written as a real file, and the rows of a
// query read back as text lines.

#include "common/foundation/TmySQL_Work.h"
#include "platform/office/tests/Fixtures.h"

#include "data/TClientDataSet.h"
#include "office/Workbook.h"
#include "rtl/Strings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace common::testing {

using SheetRows = std::vector<std::vector<rtl::Variant>>;

// The rows (an empty cell or text left out) as the first sheet of a workbook: ".xls" (any case) as the
// office tests' BIFF file with that one sheet, other names through the office layer with a second sheet
// of foreign rows after it that an import must not read.
inline void WriteSheetRows(const std::filesystem::path& file, const std::string& sheetName, const SheetRows& rows) {
    auto blank = [](const rtl::Variant& v) { return v.IsEmpty() || (v.IsString() && v.AsString().empty()); };
    if (rtl::SameText(file.extension().string(), ".xls")) {
        std::vector<office::test::XlsCell> cells;
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                if (!blank(rows[r][c])) cells.push_back({static_cast<int>(r), static_cast<int>(c), rows[r][c]});
        office::test::WriteXls(file, sheetName, cells);
        return;
    }
    office::Workbook book;
    auto& sheet = book.SheetCount() > 0 ? book.Sheet(0) : book.AddSheet(sheetName);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (!blank(rows[r][c])) sheet.SetValue(static_cast<int>(r) + 1, static_cast<int>(c) + 1, rows[r][c]);
    auto& other = book.AddSheet("Другой");
    for (int r = 1; r <= 20; ++r)
        other.SetValue(r, 1, std::string("чужая строка"));
    book.Save(file);
}

// The rows of a query that must succeed, one line each: the fields joined by "|", null as "-", money and
// floating numbers as %g.
inline std::vector<std::string> QueryLines(TmySQL_Work& work, const std::string& sql) {
    data::TClientDataSet ds;
    work.OpenQuery(sql, "clImportRows", ds);
    EXPECT_EQ(work.GetErrorText(), "");
    std::vector<std::string> lines;
    if (!ds.Active()) return lines;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        std::string line;
        for (int i = 0; i < ds.FieldCount(); ++i) {
            const auto& f = ds.Fields()[i];
            std::string value = f.IsNull() ? "-" : f.AsString();
            if (!f.IsNull() && (f.DataType() == data::TFieldType::ftCurrency || f.DataType() == data::TFieldType::ftFloat ||
                                f.DataType() == data::TFieldType::ftBCD)) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%g", f.AsFloat());
                value = buf;
            }
            line += (i ? "|" : "") + value;
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace common::testing
