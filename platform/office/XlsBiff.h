#pragma once
// What FreeXL does not read from a BIFF8 workbook (internal to the .xls reader): the cached results of
// formula cells and the merged ranges, per worksheet.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace office::detail {

struct BiffFormulaResult {
    int row = 0, col = 0; // from 0
    enum Kind { Number, Text, Boolean, Error, EmptyText } kind = Number;
    double number = 0;
    bool date = false; // a number the cell's format shows as a date
    std::string text; // UTF-8 (Text), the error's name (Error)
};

struct BiffMerge {
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0; // from 0
};

struct BiffSheet {
    std::string name; // UTF-8
    std::vector<BiffFormulaResult> formulas;
    std::vector<BiffMerge> merges;
};

// The worksheets of the file's "Workbook" stream in order. Returns none when the file is not a BIFF8
// compound file; never reads outside the file (damaged structures end the scan).
std::vector<BiffSheet> ScanBiff(const std::filesystem::path& file);

} // namespace office::detail
