/*
 * Keeps a workbook in memory and translates the notations in which its cells and formulas are
 * written. A sheet stores its cells sparsely in a map keyed by row and column, and each cell
 * refers by number to a style table shared by the whole book. Formulas are kept as text and not
 * calculated: setting one empties the cell's value. The converters between A1, R1C1 and local
 * spelling pass through OutsideStrings, so string literals stay as typed, and copying cells reuses
 * the R1C1 pair to shift references. Rows and columns count from 1, sheet positions from 0, and
 * bad input raises EOfficeError.
 */
#include "office/Workbook.h"

#include "rtl/DateTime.h"
#include "rtl/Strings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <regex>

namespace office {

namespace {

// Position matters: colour index n is entry n - 1. Some colours occur twice, for example 0xFF00FF
// at indexes 7 and 26.
constexpr std::uint32_t kPalette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

std::string Upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 may be.
    for (auto& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool IsWordByte(unsigned char c) {
    // Every byte from 0x80 up counts as part of a word, so a Cyrillic name in UTF-8 is not cut
    // between its bytes.
    return std::isalnum(c) || c == '_' || c == '.' || c >= 0x80;
}

// Applies fn to every piece of the formula outside string literals ("..." with "" inside).
template <class F> std::string OutsideStrings(const std::string& f, F fn) {
    // In A1&"x""y"&B1 fn sees A1& and then &B1, while the literal is copied as it is. fn is also
    // called with an empty piece, as when the formula starts or ends with a literal, and must cope
    // with that.
    std::string out, piece;
    std::size_t i = 0;
    while (i < f.size()) {
        if (f[i] == '"') {
            out += fn(piece);
            piece.clear();
            std::size_t j = i + 1;
            while (j < f.size()) {
                if (f[j] == '"') {
                    // A doubled quote is a quote inside the literal, so both are skipped and the
                    // literal goes on.
                    if (j + 1 < f.size() && f[j + 1] == '"') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // For an unclosed literal j has reached the end; the minimum then copies up to the
            // last character, and the next i ends the loop.
            out += f.substr(i, std::min(j, f.size() - 1) - i + 1);
            i = j + 1;
        } else {
            piece += f[i++];
        }
    }
    out += fn(piece);
    return out;
}

// Function names: local (Russian) and standard.
const std::pair<const char*, const char*> kFunctions[] = {{"СУММ", "SUM"},
                                                          {"СРЗНАЧ", "AVERAGE"},
                                                          {"ЕСЛИ", "IF"},
                                                          {"МАКС", "MAX"},
                                                          {"МИН", "MIN"},
                                                          {"СЧЁТ", "COUNT"},
                                                          {"СЧЕТ", "COUNT"},
                                                          {"СЧЁТЗ", "COUNTA"},
                                                          {"СЧЕТЗ", "COUNTA"},
                                                          {"ОКРУГЛ", "ROUND"},
                                                          {"СУММЕСЛИ", "SUMIF"},
                                                          {"СЧЁТЕСЛИ", "COUNTIF"},
                                                          {"СЧЕТЕСЛИ", "COUNTIF"},
                                                          {"СЦЕПИТЬ", "CONCATENATE"},
                                                          {"ВПР", "VLOOKUP"},
                                                          {"И", "AND"},
                                                          {"ИЛИ", "OR"},
                                                          {"НЕ", "NOT"},
                                                          {"СЕГОДНЯ", "TODAY"},
                                                          {"ТДАТА", "NOW"},
                                                          {"ПРОИЗВЕД", "PRODUCT"},
                                                          {"ЦЕЛОЕ", "INT"},
                                                          {"ОСТАТ", "MOD"},
                                                          {"ABS", "ABS"},
                                                          {"ОКРУГЛВВЕРХ", "ROUNDUP"},
                                                          {"ОКРУГЛВНИЗ", "ROUNDDOWN"},
                                                          {"ЕПУСТО", "ISBLANK"},
                                                          {"ЕОШИБКА", "ISERROR"},
                                                          {"ЕСЛИОШИБКА", "IFERROR"},
                                                          {"ДЕНЬ", "DAY"},
                                                          {"МЕСЯЦ", "MONTH"},
                                                          {"ГОД", "YEAR"},
                                                          {"ДАТА", "DATE"},
                                                          {"ТЕКСТ", "TEXT"},
                                                          {"ЛЕВСИМВ", "LEFT"},
                                                          {"ПРАВСИМВ", "RIGHT"},
                                                          {"ДЛСТР", "LEN"},
                                                          {"ИСТИНА", "TRUE"},
                                                          {"ЛОЖЬ", "FALSE"},
                                                          {"СУММПРОИЗВ", "SUMPRODUCT"}};

// Upper-case of Cyrillic UTF-8 letters а..я, ё (two-byte forms) and ASCII.
std::string UpperUtf8(const std::string& s) {
    // Letters are matched as byte pairs, since toupper works on single bytes and cannot change
    // them.
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c == 0xD0 && i + 1 < s.size()) {
            auto d = static_cast<unsigned char>(s[i + 1]);
            // Upper case lies 0x20 lower under the same lead byte: D0 B0 becomes D0 90.
            if (d >= 0xB0 && d <= 0xBF) { // а..п
                out += static_cast<char>(0xD0);
                out += static_cast<char>(d - 0x20);
                ++i;
                continue;
            }
        } else if (c == 0xD1 && i + 1 < s.size()) {
            auto d = static_cast<unsigned char>(s[i + 1]);
            // These letters change their lead byte as well: D1 80 becomes D0 A0. Hence the second
            // byte goes up by 0x20 here, not down.
            if (d >= 0x80 && d <= 0x8F) { // р..я
                out += static_cast<char>(0xD0);
                out += static_cast<char>(d + 0x20);
                ++i;
                continue;
            }
            // This letter lies outside the regular ranges and needs its own pair.
            if (d == 0x91) { // ё
                out += "\xD0\x81";
                ++i;
                continue;
            }
        }
        out += static_cast<char>(std::toupper(c));
    }
    return out;
}

// Rewrites function names (a word directly followed by "(") through map.
template <class F> std::string MapFunctions(const std::string& piece, F map) {
    // The name is upper-cased before map sees it, so even a map that returns its argument has an
    // effect: "sum(a1)" becomes "SUM(a1)". Words without a bracket right after them, such as a1
    // here, are copied unchanged.
    std::string out;
    std::size_t i = 0;
    while (i < piece.size()) {
        if (IsWordByte(static_cast<unsigned char>(piece[i]))) {
            std::size_t j = i;
            while (j < piece.size() && IsWordByte(static_cast<unsigned char>(piece[j])))
                ++j;
            std::string word = piece.substr(i, j - i);
            if (j < piece.size() && piece[j] == '(') word = map(UpperUtf8(word));
            out += word;
            i = j;
        } else {
            out += piece[i++];
        }
    }
    return out;
}

std::string WithEquals(const std::string& f) {
    return f;
}

} // namespace

std::uint32_t PaletteColor(int colorIndex) {
    if (colorIndex < 1 || colorIndex > 56)
        throw EOfficeError("Invalid colour index " + std::to_string(colorIndex));
    return kPalette[colorIndex - 1];
}

int PaletteIndex(std::uint32_t rgb) {
    // The lowest index is returned for a repeated colour, so index 26 read back through its colour
    // gives 7. The mask ignores the top byte, and 0 means the colour is not in the palette;
    // PaletteColor rejects that value.
    for (int i = 0; i < 56; ++i)
        if (kPalette[i] == (rgb & 0xFFFFFF)) return i + 1;
    return 0;
}

std::string ColumnLetter(int column) {
    if (column < 1 || column > MaxColumns) throw EOfficeError("Invalid column " + std::to_string(column));
    std::string s;
    while (column > 0) {
        // Letters form a base 26 without a zero, which is why 1 is subtracted at each step. For
        // 28, r is 1 and gives "B", then column becomes 1 and gives "A" in front: "AB". For 26, r
        // is 25 and column drops to 0: "Z".
        int r = (column - 1) % 26;
        s.insert(s.begin(), static_cast<char>('A' + r));
        column = (column - 1) / 26;
    }
    return s;
}

std::string CellName(int row, int col) {
    return ColumnLetter(col) + std::to_string(row);
}

std::string RangeName(const RangeRef& r) {
    if (r.row1 == r.row2 && r.col1 == r.col2) return CellName(r.row1, r.col1);
    return CellName(r.row1, r.col1) + ":" + CellName(r.row2, r.col2);
}

namespace {
// Reads one side of a reference, with the dollar signs ignored. A missing row or column comes back
// as 0, which the callers use to tell "A1" from "A" or "3": "B$12" gives column 2, row 12, and
// "AB" gives column 1 * 26 + 2 = 28 and row 0.
bool ParsePart(const std::string& s, int& row, int& col) {
    std::size_t i = 0;
    if (i < s.size() && s[i] == '$') ++i;
    long c = 0;
    std::size_t letters = 0;
    while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) {
        c = c * 26 + (std::toupper(static_cast<unsigned char>(s[i])) - 'A' + 1);
        ++i;
        // The limits of three letters and seven digits also keep c and r from overflowing on long
        // input.
        if (++letters > 3) return false;
    }
    if (i < s.size() && s[i] == '$') ++i;
    long r = 0;
    std::size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        r = r * 10 + (s[i] - '0');
        ++i;
        if (++digits > 7) return false;
    }
    // Anything left over, an empty string or a lone dollar sign is not a reference.
    if (i != s.size() || (letters == 0 && digits == 0)) return false;
    col = letters ? static_cast<int>(c) : 0;
    row = digits ? static_cast<int>(r) : 0;
    return (letters == 0 || (col >= 1 && col <= MaxColumns)) && (digits == 0 || (row >= 1 && row <= MaxRows));
}
} // namespace

CellRef ParseCell(const std::string& a1) {
    int r = 0, c = 0;
    // Whole rows and columns pass ParsePart with a 0 in one half, so they are refused here.
    if (!ParsePart(rtl::Trim(a1), r, c) || r == 0 || c == 0)
        throw EOfficeError("Invalid cell reference: " + a1);
    return {r, c};
}

RangeRef ParseRange(const std::string& text) {
    auto a1 = rtl::Trim(text);
    auto colon = a1.find(':');
    // Without a colon the second corner equals the first, so "B2" is a range of one cell.
    std::string p1 = a1.substr(0, colon), p2 = colon == std::string::npos ? p1 : a1.substr(colon + 1);
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (!ParsePart(p1, r1, c1) || !ParsePart(p2, r2, c2))
        throw EOfficeError("Invalid range reference: " + text);
    // Both sides must have the same shape: "A1:B" and "A:3" are errors.
    if ((r1 == 0) != (r2 == 0) || (c1 == 0) != (c2 == 0))
        throw EOfficeError("Invalid range reference: " + text);
    RangeRef r;
    // Whole rows and columns need the colon, and their open side is filled with the sheet's
    // limits, so callers get four usable bounds.
    if (c1 == 0) { // rows "3:5"
        if (colon == std::string::npos) throw EOfficeError("Invalid range reference: " + text);
        r = {r1, 1, r2, MaxColumns};
    } else if (r1 == 0) { // columns "A:C"
        if (colon == std::string::npos) throw EOfficeError("Invalid range reference: " + text);
        r = {1, c1, MaxRows, c2};
    } else {
        r = {r1, c1, r2, c2};
    }
    // Corners may be given in any order; "C5:A1" ends as rows 1 to 5 and columns 1 to 3. The loops
    // over ranges rely on the first bound not exceeding the last.
    if (r.row1 > r.row2) std::swap(r.row1, r.row2);
    if (r.col1 > r.col2) std::swap(r.col1, r.col2);
    return r;
}

std::string FormulaFromR1C1(const std::string& formula, int row, int col) {
    // The character before the reference is captured because this regex dialect has no lookbehind;
    // it is put back through m[1]. The lookahead keeps names such as RCA and calls such as RC(
    // from matching.
    static const std::regex ref(R"((^|[^A-Za-z0-9_.$])R(\[-?\d+\]|\d+)?C(\[-?\d+\]|\d+)?(?![A-Za-z0-9_(]))",
                                std::regex::icase);
    // Turns one half into a row or column number and tells whether it was absolute. Nothing means
    // the formula's own row or column, brackets an offset from it, a bare number a fixed position.
    // In row 5, column 3, R[-1]C2 gives row 4, relative, and column 2, absolute, hence "$B4".
    auto part = [&](const std::string& p, int base, bool isRow) {
        int v = base;
        bool absolute = false;
        if (!p.empty()) {
            if (p[0] == '[')
                v = base + std::stoi(p.substr(1, p.size() - 2));
            else {
                v = std::stoi(p);
                absolute = true;
            }
        }
        // A relative reference can point off the sheet, as R[-1]C does in row 1, and has no A1
        // form then.
        if (v < 1 || v > (isRow ? MaxRows : MaxColumns))
            throw EOfficeError("Invalid formula reference: " + formula);
        return std::make_pair(v, absolute);
    };
    auto piece = [&](const std::string& s) {
        std::string out;
        auto begin = std::sregex_iterator(s.begin(), s.end(), ref);
        std::size_t last = 0;
        for (auto it = begin; it != std::sregex_iterator(); ++it) {
            const auto& m = *it;
            out += s.substr(last, static_cast<std::size_t>(m.position(0)) - last);
            out += m[1].str();
            auto [r, ra] = part(m[2].str(), row, true);
            auto [c, ca] = part(m[3].str(), col, false);
            out += (ca ? "$" : "") + ColumnLetter(c) + (ra ? "$" : "") + std::to_string(r);
            last = static_cast<std::size_t>(m.position(0) + m.length(0));
        }
        out += s.substr(last);
        // The map changes nothing itself; the pass is there for the upper-casing of function
        // names.
        return MapFunctions(out, [](const std::string& w) { return w; });
    };
    return WithEquals(OutsideStrings(formula, piece));
}

std::string FormulaToR1C1(const std::string& formula, int row, int col) {
    // The groups are the character before, the column's dollar sign, the letters, the row's dollar
    // sign and the digits. Only capital column letters are recognised.
    static const std::regex ref(R"((^|[^A-Za-z0-9_.])(\$?)([A-Z]{1,3})(\$?)(\d+)(?![A-Za-z0-9_(]))");
    auto piece = [&](const std::string& s) {
        std::string out;
        std::size_t last = 0;
        for (auto it = std::sregex_iterator(s.begin(), s.end(), ref); it != std::sregex_iterator(); ++it) {
            const auto& m = *it;
            out += s.substr(last, static_cast<std::size_t>(m.position(0)) - last);
            out += m[1].str();
            auto cell = ParseCell(m[3].str() + m[5].str());
            out += "R";
            // A dollar sign gives a fixed number, otherwise the distance from the formula's cell
            // is written, and nothing when it is 0. In row 3, column 1, =A1+$B$2 becomes
            // =R[-2]C+R2C2.
            if (!m[4].str().empty())
                out += std::to_string(cell.row);
            else if (cell.row != row)
                out += "[" + std::to_string(cell.row - row) + "]";
            out += "C";
            if (!m[2].str().empty())
                out += std::to_string(cell.col);
            else if (cell.col != col)
                out += "[" + std::to_string(cell.col - col) + "]";
            last = static_cast<std::size_t>(m.position(0) + m.length(0));
        }
        return out + s.substr(last);
    };
    return OutsideStrings(formula, piece);
}

std::string FormulaFromLocal(const std::string& formula) {
    auto piece = [](const std::string& s) {
        std::string t;
        // Building a second string in one pass keeps the two replacements apart: a separator
        // turned into a comma is not looked at again as a decimal comma. "=СУММ(A1;1,5)" becomes
        // "=SUM(A1,1.5)".
        for (std::size_t i = 0; i < s.size(); ++i) {
            char c = s[i];
            if (c == ';')
                t += ',';
            else if (c == ',' && i > 0 && i + 1 < s.size() &&
                     std::isdigit(static_cast<unsigned char>(s[i - 1])) &&
                     std::isdigit(static_cast<unsigned char>(s[i + 1])))
                t += '.';
            else
                t += c;
        }
        return MapFunctions(t, [](const std::string& w) {
            // Names not in the table pass through in upper case, so user functions and names
            // already in standard form are accepted.
            for (const auto& [local, name] : kFunctions)
                if (w == local) return std::string(name);
            return w;
        });
    };
    return OutsideStrings(formula, piece);
}

std::string FormulaToLocal(const std::string& formula) {
    auto piece = [](const std::string& s) {
        std::string t;
        // Must stay a single pass too: replacing points first and commas afterwards would turn 1.5
        // into 1;5. "=ROUND(A1,1.5)" becomes "=ОКРУГЛ(A1;1,5)".
        for (std::size_t i = 0; i < s.size(); ++i) {
            char c = s[i];
            if (c == ',')
                t += ';';
            else if (c == '.' && i > 0 && i + 1 < s.size() &&
                     std::isdigit(static_cast<unsigned char>(s[i - 1])) &&
                     std::isdigit(static_cast<unsigned char>(s[i + 1])))
                t += ',';
            else
                t += c;
        }
        return MapFunctions(t, [](const std::string& w) {
            // The first matching row wins, so the table's order decides which spelling is shown
            // where a function has two: COUNT gives "СЧЁТ".
            for (const auto& [local, name] : kFunctions)
                if (w == name) return std::string(local);
            return w;
        });
    };
    return OutsideStrings(formula, piece);
}

// ---- Worksheet ----

void Worksheet::SetName(const std::string& name) {
    if (name.empty() || rtl::Length(name) > 31 || name.find_first_of("[]:*?/\\") != std::string::npos)
        throw EOfficeError("Invalid sheet name: " + name);
    auto* other = book_->FindSheet(name);
    // FindSheet ignores case, so names differing in case alone clash. The comparison with this
    // lets a sheet change the case of its own name.
    if (other && other != this) throw EOfficeError("A sheet named " + name + " already exists");
    name_ = name;
}

const Cell* Worksheet::Find(int row, int col) const {
    // Reading goes through here because a lookup must not create a cell; a new cell would widen
    // UsedRange.
    auto it = cells_.find({row, col});
    return it == cells_.end() ? nullptr : &it->second;
}

Cell& Worksheet::At(int row, int col) {
    if (row < 1 || row > MaxRows || col < 1 || col > MaxColumns)
        throw EOfficeError("Cell (" + std::to_string(row) + ", " + std::to_string(col) +
                           ") is outside the sheet");
    // Creates the cell when it is missing, which is why the bounds are checked first. Even an
    // otherwise empty cell counts as used from then on.
    return cells_[{row, col}];
}

rtl::Variant Worksheet::Value(int row, int col) const {
    const Cell* c = Find(row, col);
    return c ? c->value : rtl::Variant();
}

void Worksheet::SetValue(int row, int col, rtl::Variant value) {
    if (value.IsString()) {
        auto s = value.AsString();
        // Text starting with "=" is handed on as a formula, but a lone "=" remains text.
        if (s.size() > 1 && s[0] == '=') {
            SetFormula(row, col, s);
            return;
        }
    }
    // Refused before At is called, so a bad value leaves no empty cell behind.
    if (value.Kind() == rtl::VariantKind::Array || value.Kind() == rtl::VariantKind::Dispatch)
        throw EOfficeError("A cell cannot hold an array or an object");
    Cell& c = At(row, col);
    c.formula.clear();
    // A date in a cell with the default style gets a date format, or it would show as a number; a
    // cell that already has another style keeps it.
    if (value.VarType() == rtl::varDate && c.style == 0) {
        // Works on a copy because table entries are shared: changing one in place would restyle
        // every cell that uses it.
        Style s = book_->StyleOf(c.style);
        double d = value.AsDouble();
        // The whole part of the number is the day and the fraction the time, so 45000 is shown as
        // a date and 45000.5 with its time.
        s.numberFormat = d == std::floor(d) ? "dd.mm.yyyy" : "dd.mm.yyyy hh:mm:ss";
        c.style = book_->StyleIndex(s);
    }
    c.value = std::move(value);
}

void Worksheet::SetFormula(int row, int col, const std::string& formula) {
    Cell& c = At(row, col);
    // Text without a leading "=" is stored as a plain value and removes an earlier formula, as
    // typing into a cell does.
    if (formula.empty() || formula[0] != '=') {
        c.formula.clear();
        c.value = formula;
        return;
    }
    c.formula = OutsideStrings(formula, [](const std::string& s) {
        return MapFunctions(s, [](const std::string& w) { return w; });
    });
    // The old value belonged to the previous content. Until a result is set, Value returns an
    // empty variant and Text an empty string.
    c.value = rtl::Variant();
}

const Style& Worksheet::StyleAt(int row, int col) const {
    const Cell* c = Find(row, col);
    // A cell that does not exist has style 0, the default one added by the Workbook constructor.
    return book_->StyleOf(c ? c->style : 0);
}

void Worksheet::SetStyle(int row, int col, const Style& style) {
    At(row, col).style = book_->StyleIndex(style);
}

void Worksheet::Clear(int row, int col) {
    // Value, formula and style go together, and the cell stops counting for UsedRange. Merges are
    // kept separately and stay.
    cells_.erase({row, col});
}

RangeRef Worksheet::UsedRange() const {
    // An empty sheet reports the single cell A1, so callers always have a range to work with.
    if (cells_.empty() && merges_.empty()) return {1, 1, 1, 1};
    // Starts with the bounds reversed so that the first merge or cell sets all four. Cells at row
    // 2, column 3 and row 5, column 1 give rows 2 to 5, columns 1 to 3.
    RangeRef r{MaxRows, MaxColumns, 1, 1};
    for (const auto& m : merges_) {
        r.row1 = std::min(r.row1, m.row1);
        r.row2 = std::max(r.row2, m.row2);
        r.col1 = std::min(r.col1, m.col1);
        r.col2 = std::max(r.col2, m.col2);
    }
    for (const auto& [key, cell] : cells_) {
        r.row1 = std::min(r.row1, key.first);
        r.row2 = std::max(r.row2, key.first);
        r.col1 = std::min(r.col1, key.second);
        r.col2 = std::max(r.col2, key.second);
    }
    return r;
}

rtl::Variant Worksheet::ReadArray(const RangeRef& r) const {
    // The product is taken in 64 bits, as a range over the whole sheet may not fit an int. The
    // check comes before memory is reserved.
    if (static_cast<std::int64_t>(r.Rows()) * r.Columns() > 50'000'000)
        throw EOfficeError("Range " + RangeName(r) + " is too large to read");
    // The result is an array of row arrays, counted from 0, also for a single cell. Missing cells
    // appear as empty variants, so all rows have the same length.
    std::vector<rtl::Variant> rows;
    rows.reserve(static_cast<std::size_t>(r.Rows()));
    for (int i = r.row1; i <= r.row2; ++i) {
        std::vector<rtl::Variant> row;
        row.reserve(static_cast<std::size_t>(r.Columns()));
        for (int j = r.col1; j <= r.col2; ++j)
            row.push_back(Value(i, j));
        rows.push_back(rtl::VarArrayOf(std::move(row)));
    }
    return rtl::VarArrayOf(std::move(rows));
}

void Worksheet::WriteArray(const RangeRef& r, const rtl::Variant& values) {
    // A single value fills the whole range; text starting with "=" becomes the same formula in
    // each cell, with its references not shifted.
    if (values.Kind() != rtl::VariantKind::Array) {
        if (static_cast<std::int64_t>(r.Rows()) * r.Columns() > 50'000'000)
            throw EOfficeError("Range " + RangeName(r) + " is too large to fill");
        for (int i = r.row1; i <= r.row2; ++i)
            for (int j = r.col1; j <= r.col2; ++j)
                SetValue(i, j, values);
        return;
    }
    const auto& outer = values.AsArray();
    // The first element decides how the array is read. A flat array is one row and is repeated in
    // every row of the range: [1, 2] written to A1:C2 puts 1 and 2 in both rows and does not touch
    // column C.
    bool twoD = !outer.empty() && outer[0].Kind() == rtl::VariantKind::Array;
    // Cells beyond the array get "#N/A" in the spreadsheet; here they are left empty.
    for (int i = r.row1; i <= r.row2; ++i) {
        std::size_t ri = static_cast<std::size_t>(i - r.row1);
        if (twoD && ri >= outer.size()) break;
        for (int j = r.col1; j <= r.col2; ++j) {
            std::size_t cj = static_cast<std::size_t>(j - r.col1);
            const rtl::Variant* v = nullptr;
            if (twoD) {
                if (outer[ri].Kind() != rtl::VariantKind::Array)
                    throw EOfficeError("Rows of the array must be arrays");
                const auto& row = outer[ri].AsArray();
                if (cj < row.size()) v = &row[cj];
            } else if (cj < outer.size()) {
                v = &outer[cj];
            }
            if (v) SetValue(i, j, *v);
        }
    }
}

namespace {
// Rewrites every A1 reference of a formula (outside strings) through fn(row, col).
template <class F> std::string MoveReferences(const std::string& formula, F fn) {
    static const std::regex ref(R"((^|[^A-Za-z0-9_.])(\$?)([A-Z]{1,3})(\$?)(\d+)(?![A-Za-z0-9_(]))");
    return OutsideStrings(formula, [&](const std::string& s) {
        std::string out;
        std::size_t last = 0;
        for (auto it = std::sregex_iterator(s.begin(), s.end(), ref); it != std::sregex_iterator(); ++it) {
            const auto& m = *it;
            out += s.substr(last, static_cast<std::size_t>(m.position(0)) - last);
            auto cell = ParseCell(m[3].str() + m[5].str());
            // fn gets both numbers by reference and changes them in place; the dollar signs are
            // then put back as they were.
            fn(cell.row, cell.col);
            out += m[1].str() + m[2].str() + ColumnLetter(cell.col) + m[4].str() + std::to_string(cell.row);
            last = static_cast<std::size_t>(m.position(0) + m.length(0));
        }
        return out + s.substr(last);
    });
}
} // namespace

void Worksheet::InsertCells(const RangeRef& r, bool shiftDown) {
    const int by = shiftDown ? r.Rows() : r.Columns();
    // The same test serves cells and references, so a reference moves exactly when the cell it
    // names does. Inserting at B2:B3 with a shift down takes B5 to B7 and leaves C5 alone.
    auto moves = [&](int row, int col) {
        return shiftDown ? (col >= r.col1 && col <= r.col2 && row >= r.row1)
                         : (row >= r.row1 && row <= r.row2 && col >= r.col1);
    };
    // A second map is filled because shifting within the first could overwrite a cell that has not
    // moved yet. Pointers and references to cells obtained earlier are invalid afterwards.
    std::map<std::pair<int, int>, Cell> next;
    for (auto& [key, cell] : cells_) {
        if (!moves(key.first, key.second)) {
            next.emplace(key, std::move(cell));
            continue;
        }
        int row = key.first + (shiftDown ? by : 0), col = key.second + (shiftDown ? 0 : by);
        if (row > MaxRows || col > MaxColumns) throw EOfficeError("Cells would be pushed off the sheet");
        next.emplace(std::make_pair(row, col), std::move(cell));
    }
    cells_ = std::move(next);
    // References to moved cells follow them, wherever the formula is.
    for (auto& [key, cell] : cells_) {
        if (cell.formula.empty()) continue;
        cell.formula = MoveReferences(cell.formula, [&](int& row, int& col) {
            // References with dollar signs are moved as well: insertion moves the cell itself,
            // whereas copying leaves such references fixed.
            if (!moves(row, col)) return;
            if (shiftDown)
                row = std::min(row + by, MaxRows);
            else
                col = std::min(col + by, MaxColumns);
        });
    }
    for (auto& m : merges_) {
        // A merge moves only when it lies wholly inside the shifted columns, or rows for a shift
        // right; one that reaches beyond them stays in place.
        if (shiftDown && m.col1 >= r.col1 && m.col2 <= r.col2 && m.row1 >= r.row1) m.row1 += by, m.row2 += by;
        if (!shiftDown && m.row1 >= r.row1 && m.row2 <= r.row2 && m.col1 >= r.col1)
            m.col1 += by, m.col2 += by;
    }
    std::erase_if(merges_, [](const RangeRef& m) { return m.row2 > MaxRows || m.col2 > MaxColumns; });
    // Row settings belong to entire rows, so they shift only when the inserted range spans all
    // columns; the same holds below for columns. Settings pushed past the limit are dropped.
    if (shiftDown && r.col1 == 1 && r.col2 == MaxColumns) {
        std::map<int, RowInfo> rows;
        for (auto& [row, info] : rows_)
            if (row < r.row1)
                rows.emplace(row, info);
            else if (row + by <= MaxRows)
                rows.emplace(row + by, info);
        rows_ = std::move(rows);
    }
    if (!shiftDown && r.row1 == 1 && r.row2 == MaxRows) {
        std::map<int, ColumnInfo> cols;
        for (auto& [col, info] : columns_)
            if (col < r.col1)
                cols.emplace(col, info);
            else if (col + by <= MaxColumns)
                cols.emplace(col + by, info);
        columns_ = std::move(cols);
    }
}

void Worksheet::CopyRange(const RangeRef& source, int row, int col) {
    const int dr = row - source.row1, dc = col - source.col1;
    if (source.row2 + dr > MaxRows || source.col2 + dc > MaxColumns || row < 1 || col < 1)
        throw EOfficeError("The copy would leave the sheet");
    // The cells are copied out first, because source and target may overlap and writing directly
    // would change cells still to be read.
    std::vector<std::pair<std::pair<int, int>, Cell>> copied;
    for (const auto& [key, cell] : cells_)
        if (source.Contains(key.first, key.second)) copied.emplace_back(key, cell);
    for (int r = source.row1; r <= source.row2 && source.Rows() < 100000; ++r)
        for (int c = source.col1; c <= source.col2 && source.Columns() < 100000; ++c)
            if (!Find(r, c)) Clear(r + dr, c + dc);
    for (auto& [key, cell] : copied) {
        // Going through R1C1 shifts relative references and keeps fixed ones: =A1+$B$2 in A3
        // copied to B3 becomes =R[-2]C+R2C2 and then =B1+$B$2.
        if (!cell.formula.empty())
            cell.formula = FormulaFromR1C1(FormulaToR1C1(cell.formula, key.first, key.second), key.first + dr,
                                           key.second + dc);
        cells_[{key.first + dr, key.second + dc}] = std::move(cell);
    }
    // Collected first because Merge changes merges_, which must not happen while it is being
    // iterated. Merges partly outside the source are not copied.
    std::vector<RangeRef> merges;
    for (const auto& m : merges_)
        if (source.Contains(m.row1, m.col1) && source.Contains(m.row2, m.col2))
            merges.push_back({m.row1 + dr, m.col1 + dc, m.row2 + dr, m.col2 + dc});
    for (const auto& m : merges)
        Merge(m);
    if (source.col1 == 1 && source.col2 == MaxColumns)
        for (int r = source.row1; r <= source.row2 && source.Rows() < 100000; ++r)
            if (auto it = rows_.find(r); it != rows_.end()) rows_[r + dr] = it->second;
}

void Worksheet::Merge(const RangeRef& r) {
    // Two ranges overlap unless one lies entirely above, below, left or right of the other.
    // Overlapping merges are removed whole, so A1:B2 goes when B2:C3 is merged. A one-cell range
    // removes them and adds nothing.
    std::erase_if(merges_, [&](const RangeRef& m) {
        return !(m.row2 < r.row1 || m.row1 > r.row2 || m.col2 < r.col1 || m.col1 > r.col2);
    });
    if (r.Rows() > 1 || r.Columns() > 1) merges_.push_back(r);
}

void Worksheet::Unmerge(const RangeRef& r) {
    // Touching one cell of a merge is enough to dissolve all of it.
    std::erase_if(merges_, [&](const RangeRef& m) {
        return !(m.row2 < r.row1 || m.row1 > r.row2 || m.col2 < r.col1 || m.col1 > r.col2);
    });
}

std::optional<RangeRef> Worksheet::MergeAt(int row, int col) const {
    for (const auto& m : merges_)
        if (m.Contains(row, col)) return m;
    return std::nullopt;
}

std::string Worksheet::Text(int row, int col) const {
    const Cell* c = Find(row, col);
    // Absent, empty and null cells all give an empty string, so AutoFitColumn can measure any
    // cell.
    if (!c || c->value.IsEmpty() || c->value.IsNull()) return {};
    if (c->value.VarType() == rtl::varDate) {
        // Chosen by the value, as in SetValue, and not by the cell's number format. Minutes are
        // written nn here but mm in a number format.
        double d = c->value.AsDouble();
        return d == std::floor(d) ? rtl::FormatDateTime("dd.mm.yyyy", c->value.AsDateTime())
                                  : rtl::FormatDateTime("dd.mm.yyyy hh:nn:ss", c->value.AsDateTime());
    }
    if (c->value.VarType() == rtl::varBoolean) return c->value.AsBoolean() ? "ИСТИНА" : "ЛОЖЬ";
    return c->value.AsString();
}

void Worksheet::AutoFitColumn(int col) {
    double width = 0;
    for (const auto& [key, cell] : cells_) {
        if (key.second != col) continue;
        auto m = MergeAt(key.first, key.second);
        // Text in a merge over several columns has their joint width, so it must not widen this
        // one.
        if (m && m->Columns() > 1) continue;
        const Style& s = book_->StyleOf(cell.style);
        double chars = static_cast<double>(rtl::Length(Text(key.first, key.second)));
        if (s.wrap) chars = std::min(chars, 40.0);
        // The width is in characters of size 11, with a tenth more for bold and 1 as a margin: 20
        // bold characters of size 11 need 20 * 1.1 + 1 = 23. Wrapped text counts as 40 characters
        // at most, since it can continue on further lines.
        width = std::max(width, chars * s.fontSize / 11.0 * (s.bold ? 1.1 : 1.0) + 1.0);
    }
    // A column without text gets the lower limit of 2.
    columns_[col].width = std::clamp(width, 2.0, 255.0);
}

// ---- Workbook ----

Workbook::Workbook() {
    // Style 0 must exist before any cell is read, because StyleAt asks for it wherever there is no
    // cell.
    styles_.push_back(Style{});
}
Workbook::~Workbook() = default;

Worksheet& Workbook::Sheet(std::size_t index) {
    // The index counts from 0, but the message adds 1 to give the number a user would know.
    if (index >= sheets_.size()) throw EOfficeError("Sheet index out of range: " + std::to_string(index + 1));
    return *sheets_[index];
}
const Worksheet& Workbook::Sheet(std::size_t index) const {
    if (index >= sheets_.size()) throw EOfficeError("Sheet index out of range: " + std::to_string(index + 1));
    return *sheets_[index];
}

Worksheet* Workbook::FindSheet(const std::string& name) {
    // Both names are upper-cased with Cyrillic letters included, so "лист1" finds "Лист1".
    for (auto& s : sheets_)
        if (UpperUtf8(s->Name()) == UpperUtf8(name)) return s.get();
    return nullptr;
}

Worksheet& Workbook::AddSheet(const std::string& name, std::optional<std::size_t> position) {
    std::string n = name;
    if (n.empty()) {
        // Starts after the number of sheets and goes up past taken names: with "Лист1" and "Лист3"
        // present, 3 is taken and the new sheet is "Лист4".
        for (int i = static_cast<int>(sheets_.size()) + 1;; ++i) {
            n = "Лист" + std::to_string(i);
            if (!FindSheet(n)) break;
        }
    }
    auto sheet = std::make_unique<Worksheet>(*this, "");
    // SetName checks the name before the sheet joins the book, so a bad or repeated name throws
    // and leaves the list as it was.
    sheet->SetName(n);
    // A missing position, or one past the end, appends the sheet.
    auto pos = std::min(position.value_or(sheets_.size()), sheets_.size());
    auto it = sheets_.insert(sheets_.begin() + static_cast<std::ptrdiff_t>(pos), std::move(sheet));
    return **it;
}

void Workbook::RemoveSheet(std::size_t index) {
    if (index >= sheets_.size()) throw EOfficeError("Sheet index out of range");
    // Destroys the sheet, so references to it become invalid, and the sheets after it move down by
    // one position.
    sheets_.erase(sheets_.begin() + static_cast<std::ptrdiff_t>(index));
}

int Workbook::IndexOf(const Worksheet& sheet) const {
    for (std::size_t i = 0; i < sheets_.size(); ++i)
        if (sheets_[i].get() == &sheet) return static_cast<int>(i);
    return -1;
}

int Workbook::StyleIndex(const Style& style) {
    // Equal styles share one entry, which keeps the table small when many cells look alike. New
    // ones go to the end, so the numbers stored in cells stay valid.
    for (std::size_t i = 0; i < styles_.size(); ++i)
        if (styles_[i] == style) return static_cast<int>(i);
    styles_.push_back(style);
    return static_cast<int>(styles_.size() - 1);
}

FileFormat FormatOfFile(const std::filesystem::path& file) {
    // Only the extension counts, in any case; the content is not examined. A name without an
    // extension is refused like an unknown one.
    auto ext = Upper(file.extension().string());
    if (ext == ".XLSX" || ext == ".XLSM" || ext == ".XLTX" || ext == ".XLTM") return FileFormat::Xlsx;
    if (ext == ".XLS" || ext == ".XLT") return FileFormat::Xls;
    if (ext == ".ODS" || ext == ".OTS") return FileFormat::Ods;
    if (ext == ".CSV") return FileFormat::Csv;
    throw EOfficeError("Unknown spreadsheet file type: " + file.filename().string());
}

} // namespace office
