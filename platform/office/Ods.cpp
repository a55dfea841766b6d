// The OpenDocument spreadsheet writer and reader.
#include "office/Workbook.h"
#include "office/OdsFormat.h"
#include "office/Xml.h"
#include "xml/XmlDocument.h"
#include "zip/Zip.h"

#include "rtl/DateTime.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <algorithm>

namespace office {

using detail::NumberText;
using detail::OdfFormula;
using xml::EscapeValue;

namespace {

// Keeps the low 24 bits and pads to six digits: 0xFF gives "#0000ff".
std::string OdfColor(std::uint32_t rgb) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06x", rgb & 0xFFFFFF);
    return buf;
}

// Weights other than thick and medium become 0.5pt, line styles not listed become solid, and a
// border without a colour is black. A medium dashed border without a colour gives "1.75pt dashed
// #000000".
std::string OdfBorder(const Border& b) {
    if (b.lineStyle == xlLineStyleNone) return "none";
    const char* width = b.weight == xlThick ? "2.5pt" : b.weight == xlMedium ? "1.75pt" : "0.5pt";
    const char* kind = b.lineStyle == xlDouble ? "double"
                       : b.lineStyle == xlDot  ? "dotted"
                       : b.lineStyle == xlDash ? "dashed"
                                               : "solid";
    return std::string(width) + " " + kind + " " + OdfColor(b.rgb.value_or(0));
}

// Writes one cell style named after its index in styles_, the number a cell stores in its style
// field. An empty dataStyle means that the number format has no data style to refer to.
std::string CellStyleXml(const Style& s, std::size_t index, const std::string& dataStyle) {
    std::string x = "<style:style style:name=\"ce" + std::to_string(index) + "\" style:family=\"table-cell\"";
    if (!dataStyle.empty()) x += " style:data-style-name=\"" + dataStyle + "\"";
    x += ">";
    x += "<style:table-cell-properties";
    // An RGB fill wins over a palette index, and index 0 means no fill. value_or evaluates its
    // argument even when fillRgb is set, so the inner test keeps PaletteColor from being called
    // with 0.
    if (s.fillRgb || s.fillIndex)
        x += " fo:background-color=\"" +
             OdfColor(s.fillRgb.value_or(s.fillIndex ? PaletteColor(s.fillIndex) : 0)) + "\"";
    x += " fo:border-left=\"" + OdfBorder(s.left) + "\" fo:border-right=\"" + OdfBorder(s.right) +
         "\" fo:border-top=\"" + OdfBorder(s.top) + "\" fo:border-bottom=\"" + OdfBorder(s.bottom) + "\"";
    if (s.wrap) x += " fo:wrap-option=\"wrap\"";
    if (s.shrink) x += " style:shrink-to-fit=\"true\"";
    // Other vertical settings write no attribute and so leave the reading program's default; the
    // horizontal ones below work the same way.
    if (s.vertical == xlTop)
        x += " style:vertical-align=\"top\"";
    else if (s.vertical == xlCenter)
        x += " style:vertical-align=\"middle\"";
    x += "/>";
    if (s.horizontal == xlCenter || s.horizontal == xlRight || s.horizontal == xlLeft ||
        s.horizontal == xlJustify)
        x += std::string("<style:paragraph-properties fo:text-align=\"") +
             (s.horizontal == xlCenter  ? "center"
              : s.horizontal == xlRight ? "end"
              : s.horizontal == xlLeft  ? "start"
                                        : "justify") +
             "\"/>";
    x += "<style:text-properties style:font-name=\"" + EscapeValue(s.fontName) + "\" fo:font-size=\"" +
         NumberText(s.fontSize) + "pt\"";
    if (s.underline) x += " style:text-underline-style=\"solid\" style:text-underline-width=\"auto\"";
    if (s.bold) x += " fo:font-weight=\"bold\"";
    if (s.italic) x += " fo:font-style=\"italic\"";
    if (s.fontRgb) x += " fo:color=\"" + OdfColor(*s.fontRgb) + "\"";
    x += "/></style:style>";
    return x;
}

// Gives the form that LoadOds parses again. Milliseconds are decoded but not written, so a
// fraction of a second is lost.
std::string IsoDate(double v) {
    int y, mo, d, h, mi, s, ms;
    rtl::DecodeDateTime(rtl::TDateTime(v), y, mo, d, h, mi, s, ms);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", y, mo, d, h, mi, s);
    return buf;
}

// The text of a paragraph as shown: text, spans and links, <text:s text:c="n"/> blanks, tabs, line breaks.
void ParagraphText(const pugi::xml_node& node, std::string& out) {
    // Appends to out and calls itself for spans and links, so nested text comes out in document
    // order. Notes attached to the cell are skipped, or their words would join the cell's text.
    for (auto child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            out += child.value();
            continue;
        }
        // A blank run without a count is one blank, and the count is held between 1 and 1000, so
        // that a huge number in the document can't blow up the text.
        std::string name = child.name();
        if (name == "text:s")
            out.append(static_cast<std::size_t>(std::clamp(child.attribute("text:c").as_int(1), 1, 1000)), ' ');
        else if (name == "text:tab")
            out += '\t';
        else if (name == "text:line-break")
            out += '\n';
        else if (name != "office:annotation")
            ParagraphText(child, out);
    }
}

// Font names as the font table declares them: a family with blanks in quotes.
std::string FontFamily(const std::string& name) {
    return name.find(' ') == std::string::npos ? name : "'" + name + "'";
}

} // namespace

// Builds content.xml in one string, styles first and then the sheets, and zips it at the end. The
// body refers to styles by numbered names (ce, N, ro, co), so each number must come out the same
// in both parts. A workbook without sheets is refused before any file is touched.
void Workbook::SaveOds(const std::filesystem::path& file) const {
    if (sheets_.empty()) throw EOfficeError("A workbook needs at least one sheet");
    std::string c =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
        "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.2\">";
    // The fonts the cell styles name.
    std::vector<std::string> fonts;
    for (const auto& s : styles_)
        if (std::find(fonts.begin(), fonts.end(), s.fontName) == fonts.end()) fonts.push_back(s.fontName);
    c += "<office:font-face-decls>";
    for (const auto& f : fonts)
        c += "<style:font-face style:name=\"" + EscapeValue(f) + "\" svg:font-family=\"" +
             EscapeValue(FontFamily(f)) + "\"/>";
    c += "</office:font-face-decls><office:automatic-styles>";
    // A data style for each number format, so that dates and money keep their look.
    std::vector<std::pair<std::string, detail::DataStyle>> dataStyles; // format, style
    // Both lists run parallel to styles_: the name of the data style, empty if there is none, and
    // its kind, which the body needs to recognize percentages.
    std::vector<std::string> styleData(styles_.size());
    std::vector<detail::DataStyle::Kind> styleKind(styles_.size(), detail::DataStyle::None);
    for (std::size_t i = 0; i < styles_.size(); ++i) {
        const auto& fmt = styles_[i].numberFormat;
        std::size_t k = 0;
        while (k < dataStyles.size() && dataStyles[k].first != fmt)
            ++k;
        // Cell styles with the same number format share one data style. The formats A, B, A give k
        // = 0, 1, 0, so two styles are made. A format whose XML is empty keeps its number, which
        // may leave a gap in the names.
        if (k == dataStyles.size()) {
            auto ds = detail::OdfDataStyle(fmt, "N" + std::to_string(k));
            dataStyles.emplace_back(fmt, ds);
            if (!ds.xml.empty()) c += ds.xml;
        }
        // Only a data style that was really written may be named, or the cell style would point to
        // nothing.
        if (!dataStyles[k].second.xml.empty()) styleData[i] = "N" + std::to_string(k);
        styleKind[i] = dataStyles[k].second.kind;
    }
    // A loop of its own, because the loop above is still appending data styles to c.
    for (std::size_t i = 0; i < styles_.size(); ++i)
        c += CellStyleXml(styles_[i], i, styleData[i]);
    // Row heights: one style a height.
    std::vector<double> heights;
    // Returns the style name for a height and adds the height if it is new. The first pass below
    // collects the heights; the body then calls it again and finds the same doubles, so no name
    // comes up there whose style wasn't written.
    auto rowStyle = [&](double h) {
        std::size_t k = 0;
        while (k < heights.size() && heights[k] != h)
            ++k;
        if (k == heights.size()) heights.push_back(h);
        return "ro" + std::to_string(k);
    };
    for (const auto& sp : sheets_)
        for (const auto& [row, info] : sp->Rows())
            if (info.height >= 0) rowStyle(info.height);
    for (std::size_t k = 0; k < heights.size(); ++k)
        c += "<style:style style:name=\"ro" + std::to_string(k) +
             "\" style:family=\"table-row\"><style:table-row-properties style:row-height=\"" +
             NumberText(heights[k]) + "pt\" style:use-optimal-row-height=\"false\"/></style:style>";
    std::vector<std::pair<int, double>> widths;
    for (std::size_t si = 0; si < sheets_.size(); ++si)
        for (const auto& [col, info] : sheets_[si]->Columns())
            if (info.width >= 0) widths.emplace_back(static_cast<int>(si), info.width);
    // Columns with a width of their own are numbered through all sheets, one style a column. The
    // body counts again from 0, so both passes must meet these columns in the same order. The
    // width is scaled by 0.19 and rounded to two decimals: 8.43 gives 1.6 cm.
    std::size_t colStyle = 0;
    for (std::size_t si = 0; si < sheets_.size(); ++si)
        for (const auto& [col, info] : sheets_[si]->Columns())
            if (info.width >= 0)
                c += "<style:style style:name=\"co" + std::to_string(colStyle++) +
                     "\" style:family=\"table-column\"><style:table-column-properties style:column-width=\"" +
                     NumberText(std::round(info.width * 0.19 * 100) / 100) + "cm\"/></style:style>";
    c += "</office:automatic-styles><office:body><office:spreadsheet>";
    // Starts the second count of the column styles, which goes on across the sheets as the first
    // did.
    colStyle = 0;
    for (const auto& sp : sheets_) {
        const auto& sheet = *sp;
        c += "<table:table table:name=\"" + EscapeValue(sheet.Name()) + "\">";
        auto used = sheet.UsedRange();
        // A sheet without cells still gets one column and one row.
        int lastCol = sheet.Cells().empty() ? 1 : used.col2;
        // Columns with settings beyond the last used cell must be covered too; skipping one that
        // has a width would shift the style numbers of all later columns.
        for (const auto& [col, info] : sheet.Columns())
            lastCol = std::max(lastCol, col);
        for (int col = 1; col <= lastCol; ++col) {
            auto it = sheet.Columns().find(col);
            // Cells without a style of their own take the workbook's default style (its font and size).
            c += "<table:table-column table:default-cell-style-name=\"ce0\"";
            if (it != sheet.Columns().end() && it->second.width >= 0)
                c += " table:style-name=\"co" + std::to_string(colStyle++) + "\"";
            c += "/>";
        }
        // Moves through the cells in step with the row loop. This relies on Cells() being ordered
        // by row and then by column.
        auto cellIt = sheet.Cells().begin();
        int lastRow = sheet.Cells().empty() ? 1 : used.row2;
        // Gives null for a row without a height of its own; a negative height counts as unset.
        auto heightOf = [&](int r) -> const RowInfo* {
            auto it = sheet.Rows().find(r);
            return it != sheet.Rows().end() && it->second.height >= 0 ? &it->second : nullptr;
        };
        // A row with only a height may lie below the last cell and is still written.
        for (const auto& [row, info] : sheet.Rows())
            if (info.height >= 0) lastRow = std::max(lastRow, row);
        int emptyRun = 0;
        // Writes the pending blank rows as one repeated element. With cells in rows 1 and 1000
        // only, rows 2 to 999 become one element with a count of 998.
        auto flushEmpty = [&] {
            if (!emptyRun) return;
            c += "<table:table-row table:number-rows-repeated=\"" + std::to_string(emptyRun) +
                 "\"><table:table-cell/></table:table-row>";
            emptyRun = 0;
        };
        for (int r = 1; r <= lastRow; ++r) {
            bool hasCells = cellIt != sheet.Cells().end() && cellIt->first.first == r;
            // A row inside a merge must be written even without cells of its own, because its
            // covered cells have to appear in the file.
            bool covered = false;
            for (const auto& m : sheet.Merges())
                if (m.row1 <= r && m.row2 >= r) covered = true;
            const RowInfo* height = heightOf(r);
            if (!hasCells && !covered && !height) {
                ++emptyRun;
                continue;
            }
            // The blank rows above must go out first, or this row would move up.
            flushEmpty();
            c += "<table:table-row";
            if (height) c += " table:style-name=\"" + rowStyle(height->height) + "\"";
            c += ">";
            // The row has a height but no content; it still gets one empty cell.
            if (!hasCells && !covered) {
                c += "<table:table-cell/></table:table-row>";
                continue;
            }
            int col = 1;
            // rowEnd ends up one past the cells of this row. As they are ordered by column, the
            // last one seen gives rowLast.
            auto rowEnd = cellIt;
            while (rowEnd != sheet.Cells().end() && rowEnd->first.first == r)
                ++rowEnd;
            int rowLast = 0;
            for (auto it = cellIt; it != rowEnd; ++it)
                rowLast = it->first.second;
            // The row must reach the right edge of each merge that crosses it, so that the covered
            // places are written as well.
            for (const auto& m : sheet.Merges())
                if (m.row1 <= r && m.row2 >= r) rowLast = std::max(rowLast, m.col2);
            for (; col <= rowLast; ++col) {
                const Cell* cell = sheet.Find(r, col);
                auto merge = sheet.MergeAt(r, col);
                // Only the top-left cell of a merge carries the spans and the value. For a merge
                // of B2:C3, B2 is an ordinary cell, while C2, B3 and C3 are covered.
                bool isCovered = merge && !(merge->row1 == r && merge->col1 == col);
                std::string tag = isCovered ? "table:covered-table-cell" : "table:table-cell";
                c += "<" + tag;
                // Style 0 needs no attribute, since each column already names ce0 as its default.
                if (cell && cell->style) c += " table:style-name=\"ce" + std::to_string(cell->style) + "\"";
                if (merge && !isCovered)
                    c += " table:number-columns-spanned=\"" + std::to_string(merge->Columns()) +
                         "\" table:number-rows-spanned=\"" + std::to_string(merge->Rows()) + "\"";
                // A value stored under a merge isn't written; only its style is kept.
                if (!cell || isCovered) {
                    c += "/>";
                    continue;
                }
                const auto& v = cell->value;
                // Written before the value, as an attribute of the same tag. The stored value
                // follows as the formula's result, so a reader can show it without calculating.
                if (!cell->formula.empty())
                    c += " table:formula=\"" + EscapeValue(OdfFormula(cell->formula)) + "\"";
                // Dates and booleans are tested before IsNumeric, so they get their own value
                // types whatever IsNumeric says about them.
                if (v.VarType() == rtl::varDate) {
                    // The attribute carries the date itself and the paragraph its formatted text.
                    // LoadOds goes by the attribute.
                    c += " office:value-type=\"date\" office:date-value=\"" + IsoDate(v.AsDouble()) +
                         "\"><text:p>" + EscapeValue(sheet.Text(r, col)) + "</text:p></" + tag + ">";
                } else if (v.VarType() == rtl::varBoolean) {
                    c += std::string(" office:value-type=\"boolean\" office:boolean-value=\"") +
                         (v.AsBoolean() ? "true" : "false") + "\"/>";
                } else if (v.IsNumeric()) {
                    // A percentage is stored as its plain number, 0.25 for 25 %; only the value
                    // type differs.
                    bool percent = styleKind[static_cast<std::size_t>(cell->style)] == detail::DataStyle::Percent;
                    c += std::string(" office:value-type=\"") + (percent ? "percentage" : "float") +
                         "\" office:value=\"" + NumberText(v.AsDouble()) +
                         "\"><text:p>" + EscapeValue(v.AsString()) + "</text:p></" + tag + ">";
                } else if (v.IsEmpty() || v.IsNull()) {
                    // A cell without a value may still carry a style or a formula, which the open
                    // tag already holds.
                    c += "/>";
                } else {
                    c += " office:value-type=\"string\"><text:p>" + EscapeValue(v.AsString()) +
                         "</text:p></" + tag + ">";
                }
            }
            c += "</table:table-row>";
            // The next row's search starts here; without this step later rows would seem to have
            // no cells.
            cellIt = rowEnd;
        }
        // Writes the run still pending at the end. For a sheet with no cells and no row heights
        // this is its only row.
        flushEmpty();
        c += "</table:table>";
    }
    c += "</office:spreadsheet></office:body></office:document-content>";

    // The archive is written beside the target and then renamed over it, so an existing file stays
    // intact until the new one is complete.
    auto tmp = file;
    tmp += ".tmp";
    {
        zip::ZipWriter z(tmp);
        // OpenDocument wants the mimetype entry first in the archive and uncompressed, so it must
        // be added before the others.
        z.Add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", true);
        // Lists content.xml as the one part, since the styles are all written inside it.
        z.Add("META-INF/manifest.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
              "manifest:version=\"1.2\">"
              "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
              "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
              "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
              "</manifest:manifest>");
        z.Add("content.xml", c);
        // The archive must be finished and its file closed before the rename below, hence the
        // inner block.
        z.Close();
    }
    std::error_code ec;
    // The error_code forms don't throw, so a failed rename gets as far as removing the temporary
    // file and is then reported as EOfficeError.
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        throw EOfficeError("Cannot save " + file.string());
    }
}

// Reads values, formulas and merges from content.xml into a new workbook; styles, widths and
// heights are not read. Damage to the archive or the XML raises EOfficeError.
std::unique_ptr<Workbook> Workbook::LoadOds(const std::filesystem::path& file) {
    try {
        // Limits what an archive may unpack to: 256 MiB for one entry, 1 GiB in all and 10000
        // entries.
        zip::ZipArchive z(file,
                          {.maxEntrySize = 256LL << 20, .maxTotalSize = 1LL << 30, .maxEntries = 10000});
        auto text = z.ReadText("content.xml");
        pugi::xml_document doc;
        if (!doc.load_buffer(text.data(), text.size()))
            throw EOfficeError("Damaged document " + file.filename().string() + ": content.xml");
        auto book = std::make_unique<Workbook>();
        // pugixml returns an empty node for a missing child, so a document without this path
        // simply yields no tables and ends in the "no sheets" error below.
        auto spreadsheet =
            doc.child("office:document-content").child("office:body").child("office:spreadsheet");
        for (auto table : spreadsheet.children("table:table")) {
            auto& sheet = book->AddSheet(table.attribute("table:name").value());
            // r and col count from 1 and are the position of the current element. Repeat counts
            // move them on, as the file stores no cell addresses.
            int r = 1;
            for (auto row : table.children("table:table-row")) {
                int rowRepeat = std::max(1, row.attribute("table:number-rows-repeated").as_int(1));
                int col = 1;
                for (auto cell : row.children()) {
                    std::string name = cell.name();
                    // Covered cells are let through too, since they take up a column and the cells
                    // after them would otherwise shift left.
                    if (name != "table:table-cell" && name != "table:covered-table-cell") continue;
                    int repeat = std::max(1, cell.attribute("table:number-columns-repeated").as_int(1));
                    std::string type = cell.attribute("office:value-type").value();
                    // Stays empty for a missing or unknown type and for a date or time that can't
                    // be read.
                    rtl::Variant v;
                    if (type == "float" || type == "currency" || type == "percentage")
                        v = cell.attribute("office:value").as_double();
                    else if (type == "boolean")
                        v = std::string(cell.attribute("office:boolean-value").value()) == "true";
                    else if (type == "date") {
                        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
                        rtl::TDateTime dt;
                        // A date without a time fills the first three fields, and the time stays
                        // at midnight.
                        std::sscanf(cell.attribute("office:date-value").value(), "%d-%d-%dT%d:%d:%d", &y, &mo,
                                    &d, &h, &mi, &s);
                        if (rtl::TryEncodeDateTime(y, mo, d, h, mi, s, 0, dt)) v = rtl::Variant(dt);
                    } else if (type == "time") {
                        // "PT14H30M00S" (hours may pass 24, seconds may have a fraction)
                        double h = 0, mi = 0, sec = 0;
                        if (std::sscanf(cell.attribute("office:time-value").value(), "PT%lfH%lfM%lfS", &h, &mi,
                                        &sec) == 3)
                            v = rtl::Variant(rtl::TDateTime((h * 3600 + mi * 60 + sec) / 86400.0));
                    } else if (type == "string") {
                        std::string s;
                        bool first = true;
                        for (auto p : cell.children("text:p")) {
                            // Paragraphs are joined by line breaks. The flag, rather than a test
                            // for an empty s, keeps the break after an empty first paragraph.
                            if (!first) s += "\n";
                            first = false;
                            ParagraphText(p, s);
                        }
                        v = s;
                    }
                    std::string formula = cell.attribute("table:formula").value();
                    // Blank cells create nothing in the sheet, so a blank cell repeated over
                    // thousands of columns and rows only moves the position.
                    bool content = !v.IsEmpty() || !formula.empty();
                    if (content) {
                        // A short file can ask for a huge block through its repeat counts. A value
                        // repeated 1000 times in a row repeated 101 times makes 101000 cells and
                        // is refused. The product is taken in 64 bits because it can exceed an
                        // int.
                        if (static_cast<std::int64_t>(repeat) * rowRepeat > 100000)
                            throw EOfficeError("Damaged document " + file.filename().string() +
                                               ": too many cells");
                        for (int rr = 0; rr < rowRepeat; ++rr)
                            for (int k = 0; k < repeat; ++k) {
                                Cell& target = sheet.At(r + rr, col + k);
                                target.value = v;
                                // The value read above stays beside the formula as its last
                                // result.
                                if (!formula.empty()) target.formula = detail::A1Formula(formula);
                            }
                    }
                    auto cs = cell.attribute("table:number-columns-spanned").as_int(1);
                    auto rs = cell.attribute("table:number-rows-spanned").as_int(1);
                    // A merge that would pass the sheet's edge is left out without an error. The
                    // spans are compared with the limits first, so the sums after them can't
                    // overflow.
                    if ((cs > 1 || rs > 1) && cs <= MaxColumns && rs <= MaxRows && r + rs - 1 <= MaxRows &&
                        col + cs - 1 <= MaxColumns)
                        sheet.Merge({r, col, r + rs - 1, col + cs - 1});
                    // Stops the row once the next cell would lie beyond the last column.
                    // Subtracting instead of adding avoids an overflow when the count is near the
                    // largest int.
                    if (repeat > MaxColumns - col) break;
                    col += repeat;
                }
                // The same bound for rows; the rest of this table is then ignored and the next
                // sheet follows.
                if (rowRepeat > MaxRows - r) break;
                r += rowRepeat;
            }
        }
        if (book->SheetCount() == 0)
            throw EOfficeError("Damaged document " + file.filename().string() + ": no sheets");
        return book;
    } catch (const zip::EZipError& e) {
        // Callers thus have one exception type to handle for a damaged file, with the archive's
        // own message kept.
        throw EOfficeError("Damaged document " + file.filename().string() + ": " + e.Message());
    }
}

} // namespace office
