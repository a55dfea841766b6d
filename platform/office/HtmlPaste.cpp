/*
 * Turns HTML or plain text into a list of Block rows, then writes those rows to a worksheet or
 * joins them into text. Reader scans the markup once from front to back, and its Tag method
 * decides from the table depth whether text goes to the current line or to the open cell. Finished
 * lines and table rows join one list in document order, so an entry's index is its row offset from
 * the paste position. TextRows builds the same kind of list from plain text, which lets both paste
 * functions share Write. HtmlToText runs the same Reader, so its lines match the rows a paste
 * would fill.
 */
#include "office/HtmlPaste.h"

#include "office/Workbook.h"
#include "vcl/Clipbrd.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

namespace office {
namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void AppendCodePoint(std::string& out, char32_t cp) {
    // A no-break space becomes an ordinary blank, so that Collapse can fold it and AsNumber can
    // take it between digits: "1&nbsp;234" ends up as the number 1234.
    if (cp == 0xA0) cp = ' ';
    // UTF-8 of one code point.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // For the euro sign, 0x20AC, the three bytes come out as E2 82 AC. A value of 0x110000 or
        // more matches no branch and appends nothing.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Text with its character references resolved.
std::string Decode(const std::string& s) {
    // Names are matched with their case as written. A name that isn't listed here stays in the
    // text as it was typed.
    static const std::map<std::string, char32_t> named = {
        {"amp", '&'},    {"lt", '<'},      {"gt", '>'},      {"quot", '"'},   {"apos", '\''},
        {"nbsp", 0xA0},  {"laquo", 0xAB},  {"raquo", 0xBB},  {"ndash", 0x2013}, {"mdash", 0x2014},
        {"hellip", 0x2026}, {"copy", 0xA9}, {"reg", 0xAE},   {"deg", 0xB0},   {"times", 0xD7},
        {"euro", 0x20AC}, {"numero", 0x2116}, {"bull", 0x2022},
    };
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        std::size_t semi = s.find(';', i + 1);
        // A name may have at most nine characters before the semicolon; otherwise the ampersand is
        // plain text. Only the "&" is copied and the scan goes on with the next character, so in
        // "AT&T &amp; B" the first ampersand stays and the later reference is still resolved.
        if (semi == std::string::npos || semi - i > 10) {
            out += '&';
            continue;
        }
        std::string name = s.substr(i + 1, semi - i - 1);
        char32_t cp = 0;
        bool ok = false;
        if (!name.empty() && name[0] == '#') {
            char* end = nullptr;
            bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
            unsigned long v = std::strtoul(name.c_str() + (hex ? 2 : 1), &end, hex ? 16 : 10);
            // The whole name must be digits of its base, since strtoul has to stop at the
            // terminator. "#65" and "#x41" both give 65; "#" alone gives 0 and is refused.
            ok = end && *end == '\0' && v > 0 && v < 0x110000;
            cp = static_cast<char32_t>(v);
        } else if (auto f = named.find(name); f != named.end()) {
            cp = f->second;
            ok = true;
        }
        if (!ok) {
            out += '&';
            continue;
        }
        AppendCodePoint(out, cp);
        // The loop's own increment then steps past the semicolon.
        i = semi;
    }
    return out;
}

// Runs of white space as one blank, none at the ends.
std::string Collapse(const std::string& s) {
    std::string out;
    bool blank = false;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
            // A blank is only noted here and is written when the next visible character arrives,
            // so trailing blanks vanish. While out is empty it isn't even noted, which drops
            // leading ones: "  a \n b " becomes "a b".
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// Finds the attribute in a lower-cased copy but cuts its value from the original tag, so the value
// keeps its case. This works because Lower keeps the length and so the offsets. The name must be
// passed in lower case; a missing attribute gives an empty string.
std::string Attribute(const std::string& tag, const std::string& name) {
    std::string lower = Lower(tag);
    for (std::size_t at = lower.find(name); at != std::string::npos; at = lower.find(name, at + 1)) {
        // The match must start a word, so "data-colspan" isn't taken for "colspan". The test for
        // "=" below guards the other end of the name.
        if (at > 0 && !std::isspace(static_cast<unsigned char>(lower[at - 1]))) continue;
        std::size_t i = at + name.size();
        while (i < lower.size() && std::isspace(static_cast<unsigned char>(lower[i]))) ++i;
        if (i >= lower.size() || lower[i] != '=') continue;
        ++i;
        while (i < lower.size() && std::isspace(static_cast<unsigned char>(lower[i]))) ++i;
        if (i >= lower.size()) return std::string();
        char quote = lower[i];
        if (quote == '"' || quote == '\'') {
            std::size_t end = tag.find(quote, i + 1);
            // Without a closing quote the value runs to the end of the tag.
            return tag.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        }
        std::size_t end = i;
        while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) && tag[end] != '>') ++end;
        return tag.substr(i, end - i);
    }
    return std::string();
}

// Gives a span from 1 to 1000. A missing or unreadable attribute reads as 0 through atoi and
// becomes 1, and 5000 becomes 1000, which bounds the positions EndRow has to mark for one cell.
int SpanOf(const std::string& tag, const char* name) {
    int v = std::atoi(Attribute(tag, name).c_str());
    return v < 1 ? 1 : (v > 1000 ? 1000 : v);
}

// A number as a spreadsheet takes it from pasted text: optional sign, digits grouped by blanks, one
// decimal comma or point. Anything else stays text (leading zeros too: codes keep them).
bool AsNumber(const std::string& text, double& value) {
    // Holds the number in the form strtod reads: the sign, the digits without blanks, and a point
    // for either separator. "1 234,5" becomes "1234.5".
    std::string digits;
    bool separator = false, any = false;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) digits += text[i++];
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits += c;
            any = true;
        } else if ((c == ',' || c == '.') && !separator && any) {
            // The first comma or point is the decimal separator, so "1,234" reads as 1.234, while
            // "1,234,567" has a second one and stays text.
            digits += '.';
            separator = true;
        } else if (c == ' ' && any && !separator) {
            // Blanks are skipped only between the first digit and the separator. The size of the
            // groups isn't checked.
            continue;
        } else {
            return false;
        }
    }
    // Testing any first also keeps back() from being called on an empty string. "5." stays text.
    if (!any || digits.back() == '.') return false;
    std::size_t first = (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
    // "007" stays text, while "0", "0.5" and "-0.5" pass.
    if (digits.size() > first + 1 && digits[first] == '0' && digits[first + 1] != '.') return false;
    // A double holds 15 decimal digits faithfully; longer digit strings stay text so that no digit
    // changes. The sign and the separator aren't counted: "-1234.5" has 5 digits.
    if (digits.size() - first - (separator ? 1 : 0) > 15) return false;
    value = std::strtod(digits.c_str(), nullptr);
    return true;
}

// The unit that Reader and TextRows produce and that Write and HtmlToText consume. Cells stand in
// ascending column order, and their columns may have gaps where a span from above holds the place.
struct Block {
    // One sheet row: its cells (texts) with their spans; a text block has one cell.
    struct CellText {
        int column = 0; // from 0 within the row
        std::string text;
        int colspan = 1, rowspan = 1;
    };
    std::vector<CellText> cells;
};

// Reads the document into sheet rows.
class Reader {
public:
    explicit Reader(const std::string& html) : html_(html) {}

    // Runs the scan and moves the collected rows out, so a Reader serves for one call.
    std::vector<Block> Rows() {
        std::size_t i = 0;
        while (i < html_.size()) {
            if (html_[i] != '<') {
                std::size_t end = html_.find('<', i);
                Text(html_.substr(i, end == std::string::npos ? std::string::npos : end - i));
                // When no further "<" exists, end is npos, which also ends the loop.
                i = end;
                continue;
            }
            if (html_.compare(i, 4, "<!--") == 0) {
                std::size_t end = html_.find("-->", i + 4);
                i = end == std::string::npos ? html_.size() : end + 3;
                continue;
            }
            std::size_t end = html_.find('>', i);
            // A "<" that no ">" follows ends the reading, and the rest of the input is dropped.
            if (end == std::string::npos) break;
            std::string tag = html_.substr(i + 1, end - i - 1);
            i = end + 1;
            bool closing = !tag.empty() && tag[0] == '/';
            std::string name;
            // The name ends at the first character that is no letter or digit: "td colspan=2"
            // gives "td" and "br/" gives "br". "!DOCTYPE html" gives an empty name and is skipped
            // below.
            for (std::size_t k = closing ? 1 : 0; k < tag.size(); ++k) {
                char c = tag[k];
                if (std::isalnum(static_cast<unsigned char>(c))) name += static_cast<char>(std::tolower(c));
                else break;
            }
            if (name.empty()) continue;
            // Raw-text elements: their content is no text of the page.
            if (!closing && (name == "script" || name == "style" || name == "title" || name == "head")) {
                std::size_t close = Lower(html_).find("</" + name, i);
                // If the end tag has no ">", find returns npos and adding 1 wraps to 0, which the
                // next line turns into the end of the input.
                i = close == std::string::npos ? html_.size() : html_.find('>', close) + 1;
                if (i == 0) i = html_.size();
                continue;
            }
            Tag(name, closing, tag);
        }
        // Text after the last tag has no tag to close its line, so it is added here.
        EndText();
        return std::move(rows_);
    }

private:
    void Text(const std::string& raw) {
        std::string text = Decode(raw);
        // Text inside a table but outside a cell, such as the line breaks between row tags, is
        // dropped.
        if (inCell_) cell_ += text;
        else if (tableDepth_ == 0) line_ += text;
    }

    void EndText() {
        std::string text = Collapse(line_);
        line_.clear();
        // A line of nothing but white space adds no row. Tag can therefore call EndText at both
        // the opening and the closing tag of a block without leaving empty rows.
        if (text.empty()) return;
        Block b;
        b.cells.push_back({0, text, 1, 1});
        rows_.push_back(std::move(b));
        // A text row ends any row spans from a table above it.
        occupied_.clear();
    }

    void EndCell() {
        // Does nothing without an open cell, so callers may use it wherever a cell might have
        // ended; this is how a cell without its closing tag is finished.
        if (!inCell_) return;
        inCell_ = false;
        Block::CellText c;
        c.text = Collapse(cell_);
        c.colspan = colspan_;
        c.rowspan = rowspan_;
        cell_.clear();
        row_.cells.push_back(std::move(c));
    }

    void EndRow() {
        // The open cell must be added before the columns are worked out below.
        EndCell();
        if (!inRow_) return;
        inRow_ = false;
        // Columns: skip those held by row spans from above.
        int rowIndex = tableRow_++;
        // If row 0 starts with a cell of rowspan 2, (0,0) and (1,0) are marked, so the first cell
        // of row 1 moves on to column 1. A cell also marks its own place, which the next cell of
        // the row then skips.
        int column = 0;
        for (auto& c : row_.cells) {
            while (occupied_.count({rowIndex, column})) ++column;
            c.column = column;
            for (int r = 0; r < c.rowspan; ++r)
                for (int k = 0; k < c.colspan; ++k) occupied_.insert({rowIndex + r, column + k});
            column += c.colspan;
        }
        rows_.push_back(std::move(row_));
        row_ = Block{};
    }

    // Works in three modes by table depth: at 0 tags split text into lines, at 1 they build rows
    // and cells, and deeper they only add blanks to the outer cell.
    void Tag(const std::string& name, bool closing, const std::string& tag) {
        static const std::set<std::string> blocks = {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6",
                                                     "li", "ul", "ol", "pre", "blockquote", "section",
                                                     "article", "header", "footer", "caption", "dt",
                                                     "dd", "hr", "address", "center", "body"};
        if (name == "table") {
            if (!closing) {
                if (tableDepth_ == 0) {
                    EndText();
                    // Row numbers for spans start anew with each outer table; they are not sheet
                    // rows.
                    tableRow_ = 0;
                    occupied_.clear();
                } else if (inCell_) {
                    cell_ += ' ';
                }
                ++tableDepth_;
            } else if (tableDepth_ > 0) {
                // A closing tag without an open table is ignored. Closing the outer table also
                // finishes a last row whose end tag was left out.
                if (--tableDepth_ == 0) {
                    EndRow();
                    occupied_.clear();
                }
            }
            return;
        }
        if (tableDepth_ > 1) {
            // A table inside a cell: its texts join the outer cell.
            if (name == "td" || name == "th" || name == "br" || name == "tr") cell_ += ' ';
            return;
        }
        if (tableDepth_ == 1) {
            if (name == "tr") {
                EndRow();
                if (!closing) inRow_ = true;
            } else if (name == "td" || name == "th") {
                EndCell();
                if (!closing) {
                    // A cell without a row tag before it opens the row itself.
                    if (!inRow_) inRow_ = true;
                    inCell_ = true;
                    colspan_ = SpanOf(tag, "colspan");
                    rowspan_ = SpanOf(tag, "rowspan");
                }
            } else if (name == "br" || blocks.count(name)) {
                // A cell holds one line of text, so breaks and blocks inside it become blanks, and
                // Collapse later folds any surplus.
                if (inCell_) cell_ += ' ';
            }
            return;
        }
        // Row and cell tags with no table around them still read sensibly: a line for each row,
        // with blanks between its cells.
        if (name == "br" || blocks.count(name) || name == "tr") EndText();
        else if (name == "td" || name == "th") line_ += ' ';
    }

    // A reference, not a copy: the string must outlive the Reader. The functions here use a
    // temporary Reader within one expression.
    const std::string& html_;
    std::vector<Block> rows_;
    std::string line_;
    int tableDepth_ = 0;
    int tableRow_ = 0;
    bool inRow_ = false, inCell_ = false;
    std::string cell_;
    int colspan_ = 1, rowspan_ = 1;
    Block row_;
    // Places as (table row, column) pairs taken in the current outer table, including rows still
    // to come.
    std::set<std::pair<int, int>> occupied_;
};

} // namespace

namespace {

PasteResult Write(Worksheet& sheet, int row, int column, const std::vector<Block>& rows) {
    PasteResult result;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        int sheetRow = row + static_cast<int>(r);
        for (const auto& c : rows[r].cells) {
            int sheetColumn = column + c.column;
            double number = 0;
            if (c.text.empty()) {
                // An empty cell leaves the sheet's cell as it is.
            } else if (AsNumber(c.text, number)) {
                sheet.SetValue(sheetRow, sheetColumn, rtl::Variant(number));
            } else {
                // Texts stay texts, even those that start with "=".
                sheet.At(sheetRow, sheetColumn).value = rtl::Variant(c.text);
            }
            // Merge takes inclusive corners, hence the -1: three columns from column 2 end at
            // column 4. An empty cell is merged too.
            if (c.colspan > 1 || c.rowspan > 1)
                sheet.Merge({sheetRow, sheetColumn, sheetRow + c.rowspan - 1, sheetColumn + c.colspan - 1});
            // Spans count towards the width, so one cell with colspan 3 makes the result three
            // columns wide.
            result.columns = std::max(result.columns, c.column + c.colspan);
        }
        result.rows = static_cast<int>(r) + 1;
    }
    return result;
}

// Plain text: a row a line, a cell a tab-separated field.
std::vector<Block> TextRows(const std::string& text) {
    std::vector<Block> rows;
    std::size_t start = 0;
    // A line break at the very end adds no row, as start then equals the size: "a\n" gives one
    // row. An empty line in between gives a row with one empty cell.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Block b;
        std::size_t field = 0;
        for (int column = 0;; ++column) {
            std::size_t tab = line.find('\t', field);
            // Fields keep their blanks. An empty field still takes its column, so in "a\t\tb" the
            // "b" lands in column 2.
            b.cells.push_back({column, line.substr(field, tab == std::string::npos ? std::string::npos : tab - field), 1, 1});
            if (tab == std::string::npos) break;
            field = tab + 1;
        }
        rows.push_back(std::move(b));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return rows;
}

} // namespace

PasteResult PasteHtml(Worksheet& sheet, int row, int column, const std::string& html) {
    return Write(sheet, row, column, Reader(html).Rows());
}

PasteResult PasteClipboard(Worksheet& sheet, int row, int column) {
    const vcl::TClipboard& clipboard = vcl::Clipboard();
    // HTML wins whenever the clipboard has it, even if it yields no rows; the text is not tried
    // then.
    if (clipboard.HasHtml()) return PasteHtml(sheet, row, column, clipboard.AsHtml());
    std::string text = clipboard.AsText();
    if (text.empty()) throw EOfficeError("Paste method of Worksheet class failed: the clipboard is empty");
    return Write(sheet, row, column, TextRows(text));
}

std::string HtmlToText(const std::string& html) {
    std::string out;
    for (const Block& b : Reader(html).Rows()) {
        std::string line;
        int column = 0;
        for (const auto& c : b.cells) {
            // Tabs are added up to the cell's own column, so spans show as extra tabs: after a
            // cell with colspan 2 at column 0, the next one follows two tabs.
            for (; column < c.column; ++column) line += '\t';
            line += c.text;
        }
        out += line + "\r\n";
    }
    return out;
}

} // namespace office
