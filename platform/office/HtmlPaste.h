#pragma once
// HTML pasted into a worksheet, as a spreadsheet program takes a browser's copy from the clipboard:
// each table row becomes a sheet row with one cell per table cell (spans merged), texts that are numbers
// become numbers, and every other block of text (headings, paragraphs, line breaks) becomes a row of its
// own in the first column. Scripts, styles and the head are skipped.

#include <string>

namespace office {

class Worksheet;

struct PasteResult {
    int rows = 0;    // sheet rows written, from the top-left cell
    int columns = 0; // the widest row
};

PasteResult PasteHtml(Worksheet& sheet, int row, int column, const std::string& html);

// Pastes the clipboard (platform/vcl) at a cell: its HTML format when it has one, otherwise its text
// (lines to rows, tabs between cells, numbers as numbers). An empty clipboard raises EOfficeError, as
// the spreadsheet program's failing paste does.
PasteResult PasteClipboard(Worksheet& sheet, int row, int column);

// The text of an HTML fragment as its blocks read (one line a block, table cells joined by tabs).
std::string HtmlToText(const std::string& html);

} // namespace office
