#pragma once
// The workbook model behind the spreadsheet automation objects and the file readers and writers.
//
// A workbook holds named worksheets; a worksheet holds cells by (row, column), counted from 1. A cell has a
// value (text, number, date, boolean, currency or empty), an optional formula (kept in A1 notation with
// the standard function names, "=SUM(A1:A3)"), and a style: number format, font, fill, the four borders,
// alignments, wrap and shrink. Sheets also keep merges, column widths, row heights and outline levels.

#include "rtl/Exception.h"
#include "rtl/Variant.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace office {

class EOfficeError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;

// Alignment constants of the spreadsheet's automation interface.
constexpr int xlGeneral = 1;
constexpr int xlLeft = -4131;
constexpr int xlCenter = -4108;
constexpr int xlRight = -4152;
constexpr int xlJustify = -4130;
constexpr int xlTop = -4160;
constexpr int xlBottom = -4107;
constexpr int xlDistributed = -4117;
constexpr int xlFill = 5;
constexpr int xlCenterAcrossSelection = 7;
// Border edges and line styles.
constexpr int xlEdgeLeft = 7, xlEdgeTop = 8, xlEdgeBottom = 9, xlEdgeRight = 10, xlInsideVertical = 11,
              xlInsideHorizontal = 12;
constexpr int xlContinuous = 1, xlDash = -4115, xlDot = -4118, xlDouble = -4119, xlLineStyleNone = -4142,
              xlDashDot = 4, xlDashDotDot = 5, xlSlantDashDot = 13;
constexpr int xlHairline = 1, xlThin = 2, xlMedium = -4138, xlThick = 4;
constexpr int xlColorIndexNone = -4142, xlColorIndexAutomatic = -4105;

// The 56 colours of the default palette as 0xRRGGBB; index 1..56.
std::uint32_t PaletteColor(int colorIndex);
// The palette index of an exact colour, or 0.
int PaletteIndex(std::uint32_t rgb);

struct Border {
    int lineStyle = xlLineStyleNone;
    int weight = xlThin;
    std::optional<std::uint32_t> rgb; // empty: automatic (black)
    bool operator==(const Border&) const = default;
};

struct Style {
    std::string numberFormat = "General";
    std::string fontName = "Calibri";
    double fontSize = 11;
    bool bold = false, italic = false, underline = false;
    std::optional<std::uint32_t> fontRgb;
    int fillIndex = 0;                    // palette index; 0: none
    std::optional<std::uint32_t> fillRgb; // explicit RGB fill (wins over fillIndex when both set)
    Border left, top, right, bottom;
    int horizontal = xlGeneral;
    int vertical = xlBottom;
    bool wrap = false, shrink = false;
    bool operator==(const Style&) const = default;
};

struct Cell {
    rtl::Variant value;
    std::string formula; // "=..." in A1 notation with standard names; empty for a plain value
    int style = 0;       // index into the workbook's style table
};

struct CellRef {
    int row = 1, col = 1;
    bool operator==(const CellRef&) const = default;
};

struct RangeRef {
    int row1 = 1, col1 = 1, row2 = 1, col2 = 1;
    int Rows() const { return row2 - row1 + 1; }
    int Columns() const { return col2 - col1 + 1; }
    bool Contains(int r, int c) const { return r >= row1 && r <= row2 && c >= col1 && c <= col2; }
    bool operator==(const RangeRef&) const = default;
};

// "A" for 1, "Z" for 26, "AA" for 27. Raises EOfficeError outside 1..16384.
std::string ColumnLetter(int column);
// "B3" -> {3, 2}; "$B$3" accepted. Raises EOfficeError for anything else.
CellRef ParseCell(const std::string& a1);
// "A1:C5", "A1", "A:C" (whole columns), "3:5" (whole rows). Raises EOfficeError.
RangeRef ParseRange(const std::string& a1);
std::string CellName(int row, int col);
std::string RangeName(const RangeRef& r);

// Formula texts. R1C1 ("=SUM(R[-6]C:R[-2]C)") relative to the cell it is written to, local texts with the
// Russian function names and ";" separators ("=СУММ(A1;A2)"), each turned into the stored A1 form.
std::string FormulaFromR1C1(const std::string& formula, int row, int col);
std::string FormulaToR1C1(const std::string& formula, int row, int col);
std::string FormulaFromLocal(const std::string& formula);
std::string FormulaToLocal(const std::string& formula);

class Workbook;

struct ColumnInfo {
    double width = -1; // characters; -1: default
    int outline = 0;
    bool hidden = false;
};
struct RowInfo {
    double height = -1; // points; -1: default
    int outline = 0;
    bool hidden = false;
};

class Worksheet {
public:
    Worksheet(Workbook& book, std::string name) : book_(&book), name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name); // checked: 1..31 characters, none of []:*?/\, unique

    const Cell* Find(int row, int col) const;
    Cell& At(int row, int col); // created when missing; raises outside the sheet's bounds
    rtl::Variant Value(int row, int col) const;
    void SetValue(int row, int col, rtl::Variant value); // a text starting with "=" becomes a formula
    void SetFormula(int row, int col, const std::string& formula);
    const Style& StyleAt(int row, int col) const;
    void SetStyle(int row, int col, const Style& style);
    void Clear(int row, int col);

    // Every cell that holds something (value, formula or a style), by (row, column).
    const std::map<std::pair<int, int>, Cell>& Cells() const { return cells_; }
    // The bounding box of the cells that hold something; {1,1,1,1} for an empty sheet.
    RangeRef UsedRange() const;

    // A 2-D array as an array of row arrays.
    rtl::Variant ReadArray(const RangeRef& r) const;
    // Writes an array of row arrays (or a 1-D array as one row, or a scalar to every cell) to the range.
    void WriteArray(const RangeRef& r, const rtl::Variant& values);

    // Inserts empty cells in place of the range, shifting what is there down (or right). Whole rows move
    // their heights and outlines too. Raises when cells would be pushed off the sheet.
    void InsertCells(const RangeRef& r, bool shiftDown);
    // Copies values, formulas (moved relative to the new place), styles and merges of a range so that its
    // top-left cell lands on (row, col).
    void CopyRange(const RangeRef& source, int row, int col);

    void Merge(const RangeRef& r); // overlapping merges are replaced
    void Unmerge(const RangeRef& r);
    const std::vector<RangeRef>& Merges() const { return merges_; }
    std::optional<RangeRef> MergeAt(int row, int col) const;

    std::map<int, ColumnInfo>& Columns() { return columns_; }
    const std::map<int, ColumnInfo>& Columns() const { return columns_; }
    std::map<int, RowInfo>& Rows() { return rows_; }
    const std::map<int, RowInfo>& Rows() const { return rows_; }
    void AutoFitColumn(int col);

    // The text a cell shows (values in a plain general format).
    std::string Text(int row, int col) const;

    Workbook& Book() const { return *book_; }

private:
    Workbook* book_;
    std::string name_;
    std::map<std::pair<int, int>, Cell> cells_;
    std::vector<RangeRef> merges_;
    std::map<int, ColumnInfo> columns_;
    std::map<int, RowInfo> rows_;
};

enum class FileFormat { Xlsx, Xls, Ods, Csv };
// By extension: .xlsx .xlsm .xltx .xltm -> Xlsx; .xls .xlt -> Xls; .ods .ots -> Ods; .csv -> Csv.
FileFormat FormatOfFile(const std::filesystem::path& file);

class Workbook {
public:
    Workbook();
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    std::size_t SheetCount() const { return sheets_.size(); }
    Worksheet& Sheet(std::size_t index); // from 0
    const Worksheet& Sheet(std::size_t index) const;
    Worksheet* FindSheet(const std::string& name); // without regard to case
    Worksheet& AddSheet(const std::string& name = {}, std::optional<std::size_t> position = {});
    void RemoveSheet(std::size_t index);
    int IndexOf(const Worksheet& sheet) const;

    // The style table: index 0 is the default style.
    int StyleIndex(const Style& style);
    const Style& StyleOf(int index) const { return styles_.at(static_cast<std::size_t>(index)); }
    const std::vector<Style>& Styles() const { return styles_; }

    // Reading: .xlsx/.xltx (values, formulas, styles, merges, widths, outlines) and .xls/.xlt (values and
    // sheet names; styles are not read). Raises EOfficeError for a damaged or unknown file.
    static std::unique_ptr<Workbook> Load(const std::filesystem::path& file);
    static std::unique_ptr<Workbook> LoadXlsx(const std::filesystem::path& file);
    static std::unique_ptr<Workbook> LoadXls(const std::filesystem::path& file);
    static std::unique_ptr<Workbook> LoadOds(const std::filesystem::path& file);
    // Writing by the file's extension (.xls and .xlt names get the .xlsx content, which the suites open).
    void Save(const std::filesystem::path& file) const;
    void SaveXlsx(const std::filesystem::path& file) const;
    void SaveOds(const std::filesystem::path& file) const;
    void SaveCsv(const std::filesystem::path& file) const;

private:
    std::vector<std::unique_ptr<Worksheet>> sheets_;
    std::vector<Style> styles_;
};

} // namespace office
