// The .xlsx writer and reader.
#include "office/Workbook.h"
#include "office/Xml.h"
#include "xml/XmlDocument.h"
#include "zip/Zip.h"

#include "rtl/DateTime.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace office {
namespace detail {

// Gives the shortest decimal text that reads back as the same double, with a point whatever the
// locale: 0.1 becomes "0.1". The longest such text has 24 characters, so the buffer suffices.
std::string NumberText(double v) {
    // The file format has no notation for infinity or NaN, so both are written as 0.
    if (!std::isfinite(v)) return "0";
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

bool IsDateFormat(const std::string& f) {
    bool quoted = false, bracket = false;
    for (std::size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '\\')
            ++i;
        else if (c == '[')
            bracket = true;
        else if (c == ']')
            bracket = false;
        else if (!bracket && std::strchr("dDmMyYhHsS", c))
            return f != "General";
    }
    return false;
}

// Dates and numbers look the same in a cell's XML; only the number format, passed in as isDate,
// tells them apart.
rtl::Variant NumberValue(double v, bool isDate) {
    if (isDate) return rtl::Variant(rtl::TDateTime(v));
    return rtl::Variant(v);
}

} // namespace detail

using detail::NumberText;
using xml::EscapeValue;

namespace {

// Writes eight digits with FF as the alpha byte: 0x00FF80 becomes "FF00FF80". The mask drops
// anything above 24 bits, which would otherwise add digits.
std::string Hex(std::uint32_t rgb) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "FF%06X", rgb & 0xFFFFFF);
    return buf;
}

// Folds line style and weight into the single name the file format uses; null means no border.
// Only the dash styles and the continuous line look at the weight, so a medium dotted line is
// written as plain "dotted" and loses its weight.
const char* BorderStyleName(const Border& b) {
    switch (b.lineStyle) {
    case xlLineStyleNone:
        return nullptr;
    case xlDash:
        return b.weight == xlMedium ? "mediumDashed" : "dashed";
    case xlDot:
        return "dotted";
    case xlDouble:
        return "double";
    case xlDashDot:
        return b.weight == xlMedium ? "mediumDashDot" : "dashDot";
    case xlDashDotDot:
        return b.weight == xlMedium ? "mediumDashDotDot" : "dashDotDot";
    case xlSlantDashDot:
        return "slantDashDot";
    // Continuous lines, and any style not listed above, are told apart by weight alone, with thin
    // as the fallback.
    default:
        switch (b.weight) {
        case xlHairline:
            return "hair";
        case xlMedium:
            return "medium";
        case xlThick:
            return "thick";
        default:
            return "thin";
        }
    }
}

// The reverse of BorderStyleName. It starts from a continuous line and changes only what the name
// implies: "mediumDashed" sets both xlDash and xlMedium. "thin" and unknown names keep Border's
// default weight, so an unknown style still shows a line.
Border BorderFromName(const std::string& n) {
    Border b;
    if (n.empty() || n == "none") return b;
    b.lineStyle = xlContinuous;
    if (n == "hair")
        b.weight = xlHairline;
    else if (n == "medium")
        b.weight = xlMedium;
    else if (n == "thick")
        b.weight = xlThick;
    else if (n == "dashed")
        b.lineStyle = xlDash;
    else if (n == "mediumDashed")
        b.lineStyle = xlDash, b.weight = xlMedium;
    else if (n == "dotted")
        b.lineStyle = xlDot;
    else if (n == "double")
        b.lineStyle = xlDouble;
    else if (n == "dashDot")
        b.lineStyle = xlDashDot;
    else if (n == "mediumDashDot")
        b.lineStyle = xlDashDot, b.weight = xlMedium;
    else if (n == "dashDotDot")
        b.lineStyle = xlDashDotDot;
    else if (n == "mediumDashDotDot")
        b.lineStyle = xlDashDotDot, b.weight = xlMedium;
    else if (n == "slantDashDot")
        b.lineStyle = xlSlantDashDot;
    return b;
}

const char* HorizontalName(int h) {
    switch (h) {
    case xlLeft:
        return "left";
    case xlCenter:
        return "center";
    case xlRight:
        return "right";
    case xlJustify:
        return "justify";
    case xlFill:
        return "fill";
    case xlCenterAcrossSelection:
        return "centerContinuous";
    case xlDistributed:
        return "distributed";
    default:
        return nullptr;
    }
}
// The reverse of HorizontalName. A missing attribute arrives as an empty string and ends, like any
// unknown word, at xlGeneral.
int HorizontalFromName(const std::string& n) {
    if (n == "left") return xlLeft;
    if (n == "center") return xlCenter;
    if (n == "right") return xlRight;
    if (n == "justify") return xlJustify;
    if (n == "fill") return xlFill;
    if (n == "centerContinuous") return xlCenterAcrossSelection;
    if (n == "distributed") return xlDistributed;
    // HorizontalName returns null for this value, so the writer leaves the attribute out and the
    // setting survives a round trip.
    return xlGeneral;
}
const char* VerticalName(int v) {
    switch (v) {
    case xlTop:
        return "top";
    case xlCenter:
        return "center";
    case xlJustify:
        return "justify";
    case xlDistributed:
        return "distributed";
    default:
        return nullptr; // bottom is the default
    }
}
// The reverse of VerticalName; a missing or unknown word means bottom.
int VerticalFromName(const std::string& n) {
    if (n == "top") return xlTop;
    if (n == "center") return xlCenter;
    if (n == "justify") return xlJustify;
    if (n == "distributed") return xlDistributed;
    return xlBottom;
}

// Number formats whose ids have a fixed meaning, so files use them without defining them. Both
// directions depend on this table: StylesXml looks up an id by its text, and LoadXlsx starts its
// own map from a copy.
const std::map<int, std::string>& BuiltinFormats() {
    static const std::map<int, std::string> f = {{0, "General"},
                                                 {1, "0"},
                                                 {2, "0.00"},
                                                 {3, "#,##0"},
                                                 {4, "#,##0.00"},
                                                 {9, "0%"},
                                                 {10, "0.00%"},
                                                 {11, "0.00E+00"},
                                                 {12, "# ?/?"},
                                                 {13, "# ?\?/?\?"},
                                                 {14, "mm-dd-yy"},
                                                 {15, "d-mmm-yy"},
                                                 {16, "d-mmm"},
                                                 {17, "mmm-yy"},
                                                 {18, "h:mm AM/PM"},
                                                 {19, "h:mm:ss AM/PM"},
                                                 {20, "h:mm"},
                                                 {21, "h:mm:ss"},
                                                 {22, "m/d/yy h:mm"},
                                                 {37, "#,##0 ;(#,##0)"},
                                                 {38, "#,##0 ;[Red](#,##0)"},
                                                 {39, "#,##0.00;(#,##0.00)"},
                                                 {40, "#,##0.00;[Red](#,##0.00)"},
                                                 {45, "mm:ss"},
                                                 {46, "[h]:mm:ss"},
                                                 {47, "mmss.0"},
                                                 {48, "##0.0E+0"},
                                                 {49, "@"}};
    return f;
}

// The result is both the output and the key by which Intern recognises equal fonts, so the same
// settings must always give the same text. The child elements also have a fixed order in the
// format's schema.
std::string FontXml(const Style& s) {
    std::string x = "<font>";
    if (s.bold) x += "<b/>";
    if (s.italic) x += "<i/>";
    if (s.underline) x += "<u/>";
    x += "<sz val=\"" + NumberText(s.fontSize) + "\"/>";
    if (s.fontRgb) x += "<color rgb=\"" + Hex(*s.fontRgb) + "\"/>";
    x += "<name val=\"" + EscapeValue(s.fontName) + "\"/></font>";
    return x;
}

// An explicit RGB colour wins over a palette index. For a solid pattern the visible colour is the
// foreground one.
std::string FillXml(const Style& s) {
    if (s.fillRgb)
        return "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" + Hex(*s.fillRgb) +
               "\"/><bgColor indexed=\"64\"/></patternFill></fill>";
    // Palette entries 1 to 56 are stored in the file as indexes 8 to 63, hence the + 7. ColorOf
    // subtracts it again.
    if (s.fillIndex > 0)
        return "<fill><patternFill patternType=\"solid\"><fgColor indexed=\"" +
               std::to_string(s.fillIndex + 7) + "\"/><bgColor indexed=\"64\"/></patternFill></fill>";
    // Must match the first entry of the fills list in StylesXml character for character, so that a
    // style without a fill gets index 0.
    return "<fill><patternFill patternType=\"none\"/></fill>";
}

std::string BorderXml(const Style& s) {
    auto edge = [](const char* tag, const Border& b) {
        const char* name = BorderStyleName(b);
        // A side without a line still needs its empty element.
        if (!name) return "<" + std::string(tag) + "/>";
        std::string x = "<" + std::string(tag) + " style=\"" + name + "\">";
        // Index 64 is the system foreground colour, used when the border has no colour of its own.
        x += b.rgb ? "<color rgb=\"" + Hex(*b.rgb) + "\"/>" : "<color indexed=\"64\"/>";
        return x + "</" + tag + ">";
    };
    return "<border>" + edge("left", s.left) + edge("right", s.right) + edge("top", s.top) +
           edge("bottom", s.bottom) + "<diagonal/></border>";
}

// Returns the position of xml in the list and appends it if it is new. Positions never change, so
// an index handed out earlier stays valid. The search is linear, which suits the small number of
// distinct fonts, fills and borders.
template <class T> int Intern(std::vector<std::string>& list, const T& xml) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == xml) return static_cast<int>(i);
    list.push_back(xml);
    return static_cast<int>(list.size() - 1);
}

// Builds the style sheet from the workbook's styles. Each style is split into font, fill, border
// and number format, which are stored once and referred to by index, and an xf entry ties them
// together. All xf entries are collected first because the shared lists have to precede them in
// the output.
std::string StylesXml(const Workbook& book) {
    // Spreadsheet programs reserve the first two fills for "none" and "gray125" whatever the file
    // says, so both are put in before any real fill can take their place.
    std::vector<std::string> fonts,
        fills{"<fill><patternFill patternType=\"none\"/></fill>",
              "<fill><patternFill patternType=\"gray125\"/></fill>"},
        borders, xfs;
    std::map<std::string, int> numFmts;
    // Ids below 164 are reserved for built-in formats.
    int nextFmt = 164;
    Style plain;
    // Puts the default font and border at index 0, to which cellStyleXfs below refers.
    Intern(fonts, FontXml(plain));
    Intern(borders, BorderXml(plain));
    for (const auto& s : book.Styles()) {
        int fmt = -1;
        // A format text known as a built-in reuses that id and needs no numFmt entry: "0.00"
        // becomes 2.
        for (const auto& [id, text] : BuiltinFormats())
            if (text == s.numberFormat) fmt = id;
        if (fmt < 0) {
            auto it = numFmts.find(s.numberFormat);
            // The first style with a custom format claims the next id, and later styles with the
            // same text find it in the map. Two new formats thus get 164 and 165.
            fmt = it != numFmts.end() ? it->second : (numFmts[s.numberFormat] = nextFmt++);
        }
        int font = Intern(fonts, FontXml(s));
        int fill = Intern(fills, FillXml(s));
        int border = Intern(borders, BorderXml(s));
        std::string xf = "<xf numFmtId=\"" + std::to_string(fmt) + "\" fontId=\"" + std::to_string(font) +
                         "\" fillId=\"" + std::to_string(fill) + "\" borderId=\"" + std::to_string(border) +
                         "\" xfId=\"0\"";
        // Index 0 is the default in each list, so the apply flags are set only where the style
        // departs from it.
        if (fmt) xf += " applyNumberFormat=\"1\"";
        if (font) xf += " applyFont=\"1\"";
        if (fill) xf += " applyFill=\"1\"";
        if (border) xf += " applyBorder=\"1\"";
        const char* h = HorizontalName(s.horizontal);
        const char* v = VerticalName(s.vertical);
        // Without any alignment setting the xf element is closed directly, with no child.
        if (h || v || s.wrap || s.shrink) {
            xf += " applyAlignment=\"1\"><alignment";
            if (h) xf += std::string(" horizontal=\"") + h + "\"";
            if (v) xf += std::string(" vertical=\"") + v + "\"";
            if (s.wrap) xf += " wrapText=\"1\"";
            if (s.shrink) xf += " shrinkToFit=\"1\"";
            xf += "/></xf>";
        } else {
            xf += "/>";
        }
        // Not passed through Intern: SheetXml writes cell.style as the xf index, so entry i has to
        // stay style i even if two entries read the same.
        xfs.push_back(xf);
    }
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    if (!numFmts.empty()) {
        x += "<numFmts count=\"" + std::to_string(numFmts.size()) + "\">";
        // The map is sorted by text, so the ids may appear out of order here; each entry carries
        // its own id.
        for (const auto& [text, id] : numFmts)
            x += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + EscapeValue(text) + "\"/>";
        x += "</numFmts>";
    }
    auto list = [&](const char* tag, const std::vector<std::string>& items) {
        x += "<" + std::string(tag) + " count=\"" + std::to_string(items.size()) + "\">";
        for (const auto& i : items)
            x += i;
        x += "</" + std::string(tag) + ">";
    };
    // The order of these sections, from numFmts to cellStyles, is fixed by the schema, and Excel
    // treats a file that breaks it as damaged.
    list("fonts", fonts);
    list("fills", fills);
    list("borders", borders);
    x += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
         "borderId=\"0\"/></cellStyleXfs>";
    list("cellXfs", xfs);
    x += "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>";
    x += "</styleSheet>";
    return x;
}

// Writes one worksheet in the element order the schema demands: dimension, format defaults,
// columns, rows with cells, merges, margins. Rows come from two sorted sources, the cells and the
// row settings, which are merged on the way so that each row appears once and in ascending order.
std::string SheetXml(const Worksheet& sheet) {
    std::string x;
    // A rough guess of 40 bytes per cell, which saves most of the regrowth on large sheets; a
    // wrong guess costs only time.
    x.reserve(64 + sheet.Cells().size() * 40);
    x += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    auto used = sheet.UsedRange();
    x += "<dimension ref=\"" + RangeName(used) + "\"/>";
    // The deepest outline level of rows and columns goes into sheetFormatPr, where Excel reads how
    // much room to leave for the group buttons. It must be known before the first row is written.
    int maxRowOutline = 0, maxColOutline = 0;
    for (const auto& [r, info] : sheet.Rows())
        maxRowOutline = std::max(maxRowOutline, info.outline);
    for (const auto& [c, info] : sheet.Columns())
        maxColOutline = std::max(maxColOutline, info.outline);
    x += "<sheetFormatPr defaultRowHeight=\"15\"";
    if (maxRowOutline) x += " outlineLevelRow=\"" + std::to_string(maxRowOutline) + "\"";
    if (maxColOutline) x += " outlineLevelCol=\"" + std::to_string(maxColOutline) + "\"";
    x += "/>";
    bool anyCol = false;
    for (const auto& [c, info] : sheet.Columns()) {
        // A negative width means not set. Columns without width, outline or hidden flag say
        // nothing and are left out.
        if (info.width < 0 && !info.outline && !info.hidden) continue;
        // An empty cols element is not allowed, so it is opened by the first column that has
        // something to say.
        if (!anyCol) x += "<cols>";
        anyCol = true;
        // An outlined or hidden column without a width of its own gets the standard 8.43. Because
        // customWidth is then missing, LoadXlsx ignores the number and the width stays unset after
        // a round trip.
        x += "<col min=\"" + std::to_string(c) + "\" max=\"" + std::to_string(c) + "\" width=\"" +
             NumberText(info.width < 0 ? 8.43 : info.width) + "\"";
        if (info.width >= 0) x += " customWidth=\"1\"";
        if (info.outline) x += " outlineLevel=\"" + std::to_string(info.outline) + "\"";
        if (info.hidden) x += " hidden=\"1\"";
        x += "/>";
    }
    if (anyCol) x += "</cols>";
    x += "<sheetData>";
    const auto& rows = sheet.Rows();
    auto rowIt = rows.begin();
    // Opens a row element and adds its settings, if there are any. Used both for rows with cells
    // and for rows that have only settings; the caller writes the closing tag.
    auto openRow = [&](int r) {
        x += "<row r=\"" + std::to_string(r) + "\"";
        auto it = rows.find(r);
        if (it != rows.end()) {
            // A negative height means not set, as with column widths.
            if (it->second.height >= 0)
                x += " ht=\"" + NumberText(it->second.height) + "\" customHeight=\"1\"";
            if (it->second.outline) x += " outlineLevel=\"" + std::to_string(it->second.outline) + "\"";
            if (it->second.hidden) x += " hidden=\"1\"";
        }
        x += ">";
    };
    // The row whose element is open, or 0 for none, since rows count from 1.
    int current = 0;
    // Moves rowIt up to, but not including, row r. With settings on rows 2 and 5 and cells only in
    // row 5, the call for 5 writes an empty row 2, and row 5 is left to the cell loop.
    auto flushRowsBefore = [&](int r) { // rows with settings but no cells
        while (rowIt != rows.end() && rowIt->first < r) {
            if (rowIt->first != current) {
                openRow(rowIt->first);
                x += "</row>";
            }
            ++rowIt;
        }
    };
    for (const auto& [key, cell] : sheet.Cells()) {
        // Relies on the cells being sorted by row and then column. A change of row closes the open
        // one, writes the rows between that have only settings, and opens the next; any other
        // order would nest or misplace rows.
        if (key.first != current) {
            if (current) x += "</row>";
            flushRowsBefore(key.first);
            current = key.first;
            openRow(current);
            // The settings of this row were written by openRow, so the iterator steps past it and
            // the next flush does not write the row again.
            if (rowIt != rows.end() && rowIt->first == current) ++rowIt;
        }
        x += "<c r=\"" + CellName(key.first, key.second) + "\"";
        // Style 0 is what a missing attribute means, so it is not written.
        if (cell.style) x += " s=\"" + std::to_string(cell.style) + "\"";
        const auto& v = cell.value;
        // A formula cell holds the formula and its last result, so that readers which do not
        // calculate can show a value. A text result needs t="str"; the format stores the formula
        // without the leading "=", hence substr(1).
        if (!cell.formula.empty()) {
            if (v.IsString()) x += " t=\"str\"";
            x += "><f>" + EscapeValue(cell.formula.substr(1)) + "</f>";
            if (v.IsString())
                x += "<v>" + EscapeValue(v.AsString()) + "</v>";
            else if (v.IsNumeric() || v.VarType() == rtl::varDate)
                x += "<v>" + NumberText(v.AsDouble()) + "</v>";
            x += "</c>";
        } else if (v.IsEmpty() || v.IsNull()) {
            // A cell without a value is still written, because it may carry a style.
            x += "/>";
        } else if (v.VarType() == rtl::varBoolean) {
            x += std::string(" t=\"b\"><v>") + (v.AsBoolean() ? "1" : "0") + "</v></c>";
        } else if (v.IsNumeric() || v.VarType() == rtl::varDate) {
            // Dates go out as their serial number. Only the cell's number format marks them as
            // dates, and LoadXlsx depends on it to recognise them.
            x += "><v>" + NumberText(v.AsDouble()) + "</v></c>";
        } else {
            // Texts are stored in the cell itself, so no shared string table has to be built.
            // xml:space keeps leading and trailing blanks.
            x += " t=\"inlineStr\"><is><t xml:space=\"preserve\">" + EscapeValue(v.AsString()) +
                 "</t></is></c>";
        }
    }
    // Closes the last row, if there was any cell at all.
    if (current) x += "</row>";
    // One more than the largest row number, so all remaining rows with settings are written.
    flushRowsBefore(MaxRows + 1);
    x += "</sheetData>";
    // An empty mergeCells element is not valid, hence the test.
    if (!sheet.Merges().empty()) {
        x += "<mergeCells count=\"" + std::to_string(sheet.Merges().size()) + "\">";
        for (const auto& m : sheet.Merges())
            x += "<mergeCell ref=\"" + RangeName(m) + "\"/>";
        x += "</mergeCells>";
    }
    x += "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
         "footer=\"0.3\"/>";
    x += "</worksheet>";
    return x;
}

} // namespace

// Writes the package into a temporary file beside the target and renames it at the end, so a
// failure while writing leaves an existing file as it was. Being in the same directory keeps the
// rename within one file system. Sheet i is sheet<i>.xml in all three places that name it: content
// types, relationships and the part itself.
void Workbook::SaveXlsx(const std::filesystem::path& file) const {
    if (sheets_.empty()) throw EOfficeError("A workbook needs at least one sheet");
    auto tmp = file;
    tmp += ".tmp";
    {
        // The writer lives in its own block, so it is closed and destroyed before the file is
        // renamed.
        zip::ZipWriter z(tmp);
        std::string types = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                            "<Default Extension=\"rels\" ContentType=\"application/"
                            "vnd.openxmlformats-package.relationships+xml\"/>"
                            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                            "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                            "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                            "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                            "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
        // Each sheet part needs its own content type, since the default for xml files says only
        // that they are XML.
        for (std::size_t i = 1; i <= sheets_.size(); ++i)
            types +=
                "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i) +
                ".xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        types += "</Types>";
        z.Add("[Content_Types].xml", types);
        z.Add("_rels/.rels",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
              "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
        std::string wb =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
        std::string rels =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        // The r:id in the workbook and the Id in the relationships must agree; both are built from
        // the same n. The order of the sheet elements is the order of the tabs.
        for (std::size_t i = 1; i <= sheets_.size(); ++i) {
            auto n = std::to_string(i);
            wb += "<sheet name=\"" + EscapeValue(sheets_[i - 1]->Name()) + "\" sheetId=\"" + n +
                  "\" r:id=\"rId" + n + "\"/>";
            rels +=
                "<Relationship Id=\"rId" + n +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet" +
                n + ".xml\"/>";
        }
        wb += "</sheets></workbook>";
        // Sheets use rId1 to rIdN, so the style sheet takes the next number: with three sheets it
        // is rId4.
        rels += "<Relationship Id=\"rId" + std::to_string(sheets_.size() + 1) +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                "Target=\"styles.xml\"/></Relationships>";
        z.Add("xl/workbook.xml", wb);
        z.Add("xl/_rels/workbook.xml.rels", rels);
        z.Add("xl/styles.xml", StylesXml(*this));
        for (std::size_t i = 1; i <= sheets_.size(); ++i)
            z.Add("xl/worksheets/sheet" + std::to_string(i) + ".xml", SheetXml(*sheets_[i - 1]));
        z.Close();
    }
    std::error_code ec;
    // On POSIX the rename replaces an existing target in one step. The error code form is used so
    // that the temporary file can be removed before the exception is thrown.
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        throw EOfficeError("Cannot save " + file.string());
    }
}

// ---- reading ----

namespace {

// Reads and parses one part of the package. With required set to false a missing part gives an
// empty document, whose child lookups simply find nothing; a part that is present but malformed
// throws in either case.
pugi::xml_document ParseXml(const zip::ZipArchive& z, const std::string& name, bool required = true) {
    pugi::xml_document doc;
    if (!z.Contains(name)) {
        if (required) throw EOfficeError("Damaged workbook: " + name + " is missing");
        return doc;
    }
    auto text = z.ReadText(name);
    // load_buffer copies the text, so the document outlives the local string.
    auto res = doc.load_buffer(text.data(), text.size());
    if (!res) throw EOfficeError("Damaged workbook: " + name + ": " + res.description());
    return doc;
}

// Turns a relationship target into a name inside the package, which has no leading slash. With the
// base "xl/workbook.xml", "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", "/xl/a.xml"
// becomes "xl/a.xml" and "../a.xml" becomes "a.xml".
std::string ResolveTarget(const std::string& base, std::string target) {
    if (!target.empty() && target[0] == '/') return target.substr(1);
    std::string dir = base.substr(0, base.rfind('/') + 1);
    while (target.rfind("../", 0) == 0) {
        target = target.substr(3);
        // Drops the last directory: the search starts before the closing slash, so "a/b/" becomes
        // "a/" and "xl/" becomes empty. More "../" than directories stop at the root.
        if (!dir.empty()) dir = dir.substr(0, dir.rfind('/', dir.size() - 2) + 1);
    }
    return dir + target;
}

// Reads an RGB or palette colour and, for a palette colour, also reports its index from 1 to 56
// through indexed. Colours given in any other way, such as by theme, yield nothing and leave
// indexed untouched.
std::optional<std::uint32_t> ColorOf(const pugi::xml_node& n, int* indexed = nullptr) {
    if (!n) return std::nullopt;
    if (auto rgb = n.attribute("rgb")) {
        // Eight digits include the alpha byte in front; the mask removes it, so "FF00FF80" gives
        // 0x00FF80.
        unsigned long v = std::strtoul(rgb.value(), nullptr, 16);
        return static_cast<std::uint32_t>(v & 0xFFFFFF);
    }
    if (auto idx = n.attribute("indexed")) {
        int i = idx.as_int();
        // File indexes 8 to 63 are the 56 palette entries. Lower and higher ones, such as 64 for
        // the system colour, have no entry and give no colour.
        if (i >= 8 && i < 64) {
            if (indexed) *indexed = i - 7;
            return PaletteColor(i - 7);
        }
    }
    return std::nullopt;
}

} // namespace

// Loads in the order of dependence: shared strings and styles first, because cells refer to both
// by index, then the sheets in the order of the workbook part. Zip errors are turned into
// EOfficeError with the file name; EOfficeErrors raised on the way pass through unchanged.
std::unique_ptr<Workbook> Workbook::LoadXlsx(const std::filesystem::path& file) {
    try {
        // Limits of 256 MiB per entry, 1 GiB in total and 10000 entries keep a small archive from
        // unpacking into more than memory can hold.
        zip::ZipArchive z(file,
                          {.maxEntrySize = 256LL << 20, .maxTotalSize = 1LL << 30, .maxEntries = 10000});
        auto book = std::make_unique<Workbook>();
        std::vector<std::string> shared;
        if (z.Contains("xl/sharedStrings.xml")) {
            auto doc = ParseXml(z, "xl/sharedStrings.xml");
            for (auto si : doc.child("sst").children("si")) {
                std::string s;
                // A string is either one t element or a series of formatted runs, each with its
                // own t; the runs are joined and their formatting is lost. Phonetic hints stand in
                // other elements and are left out.
                if (auto t = si.child("t")) s = t.text().get();
                for (auto r : si.children("r"))
                    s += r.child("t").text().get();
                shared.push_back(std::move(s));
            }
        }
        // Styles.
        std::vector<int> xfStyle;
        // Parallel to xfStyle: both are indexed by the xf number in the file. xfStyle translates
        // it to the workbook's own style index, which can differ.
        std::vector<bool> xfDate;
        if (z.Contains("xl/styles.xml")) {
            auto doc = ParseXml(z, "xl/styles.xml");
            auto ss = doc.child("styleSheet");
            std::map<int, std::string> formats = BuiltinFormats();
            // Overwrites a built-in entry if the file defines the same id itself.
            for (auto f : ss.child("numFmts").children("numFmt"))
                formats[f.attribute("numFmtId").as_int()] = f.attribute("formatCode").value();
            // Node handles, not copies: they point into doc and are valid only within this block.
            std::vector<pugi::xml_node> fonts, fills, borders;
            for (auto f : ss.child("fonts").children("font"))
                fonts.push_back(f);
            for (auto f : ss.child("fills").children("fill"))
                fills.push_back(f);
            for (auto b : ss.child("borders").children("border"))
                borders.push_back(b);
            for (auto xf : ss.child("cellXfs").children("xf")) {
                Style s;
                int fmt = xf.attribute("numFmtId").as_int();
                auto fi = formats.find(fmt);
                // An id that neither the table nor the file explains is treated as General, so its
                // cells are read as plain numbers.
                s.numberFormat = fi != formats.end() ? fi->second : "General";
                // Id 14 is the short date, which Excel shows by the system's regional settings;
                // here it always becomes day.month.year. That text is not in the built-in table,
                // so StylesXml saves it as a custom format from 164 up.
                if (fmt >= 14 && fmt <= 22) s.numberFormat = fmt == 14 ? "dd.mm.yyyy" : s.numberFormat;
                auto fontId = xf.attribute("fontId").as_uint();
                // An index outside the list leaves the style's defaults in place; fills and
                // borders are treated the same way.
                if (fontId < fonts.size()) {
                    auto f = fonts[fontId];
                    if (auto n = f.child("name")) s.fontName = n.attribute("val").value();
                    if (auto sz = f.child("sz")) s.fontSize = sz.attribute("val").as_double(11);
                    // The element alone switches bold on, while val="0" switches it off again,
                    // hence the default of true.
                    s.bold = f.child("b") && f.child("b").attribute("val").as_bool(true);
                    s.italic = f.child("i") && f.child("i").attribute("val").as_bool(true);
                    s.underline = static_cast<bool>(f.child("u"));
                    s.fontRgb = ColorOf(f.child("color"));
                }
                auto fillId = xf.attribute("fillId").as_uint();
                if (fillId < fills.size()) {
                    auto p = fills[fillId].child("patternFill");
                    if (std::string(p.attribute("patternType").value()) == "solid") {
                        int idx = 0;
                        auto rgb = ColorOf(p.child("fgColor"), &idx);
                        // A palette colour is kept as an index so that it is saved as one: indexed
                        // 10 is read as 3 and written as 3 + 7. A solid fill with an unsupported
                        // colour ends up with neither, as if it had no fill.
                        if (idx)
                            s.fillIndex = idx;
                        else
                            s.fillRgb = rgb;
                    }
                }
                auto borderId = xf.attribute("borderId").as_uint();
                if (borderId < borders.size()) {
                    auto b = borders[borderId];
                    auto edge = [&](const char* tag) {
                        auto e = b.child(tag);
                        Border r = BorderFromName(e.attribute("style").value());
                        // Only explicit RGB colours are taken. An edge with index 64, as BorderXml
                        // writes it, stays without a colour and is saved the same way again.
                        if (auto c = e.child("color"); c && c.attribute("rgb")) r.rgb = ColorOf(c);
                        return r;
                    };
                    s.left = edge("left");
                    s.right = edge("right");
                    s.top = edge("top");
                    s.bottom = edge("bottom");
                }
                if (auto a = xf.child("alignment")) {
                    s.horizontal = HorizontalFromName(a.attribute("horizontal").value());
                    s.vertical = VerticalFromName(a.attribute("vertical").value());
                    s.wrap = a.attribute("wrapText").as_bool();
                    s.shrink = a.attribute("shrinkToFit").as_bool();
                }
                // Pushed for each xf, even if StyleIndex returns the same number twice, because
                // the position in the list has to match the file.
                xfStyle.push_back(book->StyleIndex(s));
                xfDate.push_back(detail::IsDateFormat(s.numberFormat));
            }
        }
        // Sheets in workbook order.
        auto wb = ParseXml(z, "xl/workbook.xml");
        auto rels = ParseXml(z, "xl/_rels/workbook.xml.rels");
        // Maps relationship ids to part names, since a sheet element names its part only by id.
        std::map<std::string, std::string> targets;
        for (auto r : rels.child("Relationships").children("Relationship"))
            targets[r.attribute("Id").value()] =
                ResolveTarget("xl/workbook.xml", r.attribute("Target").value());
        for (auto s : wb.child("workbook").child("sheets").children("sheet")) {
            auto it = targets.find(s.attribute("r:id").value());
            if (it == targets.end()) throw EOfficeError("Damaged workbook: a sheet without its part");
            auto& sheet = book->AddSheet(s.attribute("name").value());
            auto doc = ParseXml(z, it->second);
            auto ws = doc.child("worksheet");
            for (auto c : ws.child("cols").children("col")) {
                // One col element can cover many columns; the range is clipped to the valid ones
                // before it is spread over single entries.
                int lo = std::max(1, c.attribute("min").as_int()),
                    hi = std::min(MaxColumns, c.attribute("max").as_int());
                if (hi - lo > 16384) continue;
                for (int i = lo; i <= hi; ++i) {
                    auto& info = sheet.Columns()[i];
                    // The width counts only if marked as custom; otherwise it is the default
                    // written out, and the column's width stays unset.
                    if (c.attribute("customWidth").as_bool()) info.width = c.attribute("width").as_double();
                    info.outline = c.attribute("outlineLevel").as_int();
                    info.hidden = c.attribute("hidden").as_bool();
                }
            }
            int rowNo = 0;
            for (auto row : ws.child("sheetData").children("row")) {
                // The row number is optional: a row without one follows the row before it, and the
                // first is 1.
                rowNo = row.attribute("r") ? row.attribute("r").as_int() : rowNo + 1;
                if (rowNo < 1 || rowNo > MaxRows) throw EOfficeError("Damaged workbook: bad row number");
                // Most rows have no settings; for them no entry is made, so Rows() stays small.
                if (row.attribute("customHeight").as_bool() || row.attribute("outlineLevel") ||
                    row.attribute("hidden")) {
                    auto& info = sheet.Rows()[rowNo];
                    if (row.attribute("customHeight").as_bool())
                        info.height = row.attribute("ht").as_double();
                    info.outline = row.attribute("outlineLevel").as_int();
                    info.hidden = row.attribute("hidden").as_bool();
                }
                int colNo = 0;
                for (auto c : row.children("c")) {
                    // A cell without a reference stands right of the one before. After a cell at
                    // C5, colNo is 3 and the next is D5.
                    CellRef ref{rowNo, colNo + 1};
                    if (auto r = c.attribute("r")) ref = ParseCell(r.value());
                    colNo = ref.col;
                    auto styleNo = c.attribute("s").as_uint();
                    // A missing attribute reads as 0 and so means the first xf. A number outside
                    // the list falls back to style 0.
                    int style = styleNo < xfStyle.size() ? xfStyle[styleNo] : 0;
                    bool isDate = styleNo < xfDate.size() && xfDate[styleNo];
                    std::string t = c.attribute("t").value();
                    auto v = c.child("v");
                    Cell& cell = sheet.At(ref.row, ref.col);
                    cell.style = style;
                    // An f element can be empty, as in the later cells of a shared formula, whose
                    // text stands only in the first. Such a cell keeps just its cached value.
                    if (auto f = c.child("f"); f && f.text().get()[0])
                        cell.formula = "=" + std::string(f.text().get());
                    if (t == "s") {
                        auto idx = v.text().as_uint();
                        // Here the value is an index and not text. A wrong one could only be
                        // replaced by a guess, so the load fails.
                        if (!v || idx >= shared.size())
                            throw EOfficeError("Damaged workbook: bad shared string index");
                        cell.value = shared[idx];
                    } else if (t == "inlineStr") {
                        std::string s;
                        auto is = c.child("is");
                        if (auto tt = is.child("t")) s = tt.text().get();
                        for (auto r : is.children("r"))
                            s += r.child("t").text().get();
                        cell.value = s;
                    } else if (t == "str" || t == "e") {
                        // Text results of formulas, and errors such as "#N/A", which are kept as
                        // plain text.
                        cell.value = std::string(v.text().get());
                    } else if (t == "b") {
                        if (v) cell.value = v.text().as_int() != 0;
                    } else if (v) {
                        // No type or "n": a number, which becomes a date if the cell's format
                        // shows one. Without a v element the cell stays empty and has only its
                        // style.
                        cell.value = detail::NumberValue(v.text().as_double(), isDate);
                    }
                }
            }
            for (auto m : ws.child("mergeCells").children("mergeCell"))
                sheet.Merge(ParseRange(m.attribute("ref").value()));
        }
        // SaveXlsx refuses a workbook without sheets, so none is handed out here either.
        if (book->SheetCount() == 0) throw EOfficeError("Damaged workbook: no sheets");
        return book;
    } catch (const zip::EZipError& e) {
        throw EOfficeError("Damaged workbook " + file.filename().string() + ": " + e.Message());
    }
}

// Chooses the reader by the first bytes and not by the file's extension, so a renamed file still
// opens. An OLE2 header leads to LoadXls; a zip archive is examined further.
std::unique_ptr<Workbook> Workbook::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw EOfficeError("Cannot open " + file.string());
    // Zeroed in advance: a file shorter than four bytes leaves zeros, matches no signature and is
    // rejected below.
    unsigned char magic[4] = {};
    in.read(reinterpret_cast<char*>(magic), 4);
    if (magic[0] == 0xD0 && magic[1] == 0xCF && magic[2] == 0x11 && magic[3] == 0xE0) return LoadXls(file);
    if (magic[0] == 'P' && magic[1] == 'K') {
        // Both .ods and .xlsx are zip archives. OpenDocument files name their type in an entry
        // called mimetype; any other archive is tried as .xlsx.
        bool ods = false;
        try {
            zip::ZipArchive z(file);
            ods = z.Contains("mimetype") && z.ReadText("mimetype").find("opendocument") != std::string::npos;
        } catch (const zip::EZipError& e) {
            throw EOfficeError("Damaged workbook " + file.filename().string() + ": " + e.Message());
        }
        return ods ? LoadOds(file) : LoadXlsx(file);
    }
    throw EOfficeError("Not a workbook: " + file.filename().string());
}

// Here the file name decides, unlike in Load. Any format other than .ods and .csv is written as
// .xlsx.
void Workbook::Save(const std::filesystem::path& file) const {
    switch (FormatOfFile(file)) {
    case FileFormat::Ods:
        SaveOds(file);
        break;
    case FileFormat::Csv:
        SaveCsv(file);
        break;
    default:
        SaveXlsx(file);
        break;
    }
}

// Writes the first sheet only, as displayed text with semicolons between the fields. Rows and
// columns start at 1 even if the used range starts later, so each cell keeps its position: a
// single value in B2 gives an empty first line and a leading semicolon in the second.
void Workbook::SaveCsv(const std::filesystem::path& file) const {
    const auto& sheet = Sheet(0);
    auto used = sheet.UsedRange();
    std::string out;
    for (int r = 1; r <= used.row2; ++r) {
        for (int c = 1; c <= used.col2; ++c) {
            if (c > 1) out += ';';
            auto t = sheet.Text(r, c);
            // A field that contains a separator, a quote or a line break is put in quotes, and its
            // own quotes are doubled: 5" pipe becomes "5"" pipe".
            if (t.find_first_of(";\"\n") != std::string::npos) {
                std::string q = "\"";
                for (char ch : t)
                    q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
                t = q + "\"";
            }
            out += t;
        }
        out += "\r\n";
    }
    // Binary mode keeps the line ends exactly as built above.
    std::ofstream o(file, std::ios::binary | std::ios::trunc);
    o << out;
    if (!o) throw EOfficeError("Cannot save " + file.string());
}

} // namespace office
