#pragma once
// Rich text of printed reports: a small RTF reader and the layout of its runs into lines.
//
// The RTF read is what report texts use: paragraphs (\par, \pard), bold, italic and underline
// (\b \i \ul, switched off by \b0 \i0 \ul0 \ulnone, all reset by \plain), the font size (\fs in
// half points), alignment (\ql \qc \qr, \qj justified), the colour table and
// \cf, the font table and \f (font names), \line, \tab, \'hh characters of the document's code
// page (Windows-1251 unless \ansicpg says 1252) and \uN characters with \ucN replacements. Groups
// keep their own character state. Other control words and the destinations {\*...}, \stylesheet,
// \info, \pict and the like are skipped. Text that does not start with "{\rtf" is plain: one
// paragraph per line.

#include <string>
#include <string_view>
#include <vector>

#include "rtl/Exception.h"
#include "vcl/Graphics.h"

namespace print {

class ERichTextError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

struct TRichRun {
    std::string Text;     // UTF-8
    std::string FontName; // empty: the element's font
    int Size = 0;         // points; 0: the element's font size
    vcl::TFontStyles Style = 0;
    vcl::TColor Color = vcl::clDefault; // clDefault: the element's font colour
    bool operator==(const TRichRun&) const = default;
};

struct TRichParagraph {
    vcl::TAlignment Alignment = vcl::taLeftJustify;
    bool Justify = false; // \qj: full lines spread to the width, the last line left-aligned
    std::vector<TRichRun> Runs;
};

// Raises ERichTextError for unbalanced groups.
std::vector<TRichParagraph> ParseRichText(std::string_view text);
// The text without formatting, paragraphs joined by "\n".
std::string RichPlainText(const std::vector<TRichParagraph>& paragraphs);

// One piece of a laid-out line: a run's text at a place (units relative to the text's top-left).
// Its font is resolved: name, size and colour are never left to the element.
struct TRichPiece {
    int X = 0, Y = 0, Width = 0;
    int Line = 0; // index into LineBottoms
    TRichRun Run;
};

struct TRichLayout {
    std::vector<TRichPiece> Pieces;
    std::vector<int> LineBottoms; // the bottom of each line, from the text's top
    int Height = 0;               // of all lines
};

// Lays paragraphs out into lines of the given width (units at unitsPerInch; the built-in metric
// scaled), words wrapped, each line as high as its tallest run.
TRichLayout LayoutRichText(const std::vector<TRichParagraph>& paragraphs, const vcl::TFont& base, int width,
                           double unitsPerInch);

} // namespace print
