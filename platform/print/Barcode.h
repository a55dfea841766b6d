#pragma once
// Barcodes encoded with zint and drawn onto a recording canvas as filled module rectangles.

#include <string>
#include <vector>

#include "rtl/Exception.h"
#include "vcl/Graphics.h"

namespace print {

class EBarcodeError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

enum class TBarcodeKind {
    EAN13,
    EAN8,
    Code128,  // automatic choice of sets A, B and C
    Code128B, // set B only
    GS1_128,  // EAN-128: application identifiers in brackets, "(01)04601234567893"
    Code39,
    DataMatrix,
    QR,
    Code128A, // set A only: upper case, digits, punctuation and control characters
};

// The encoded symbol: a matrix of modules (one row for linear codes) and the human-readable text.
struct TBarcodeSymbol {
    int Columns = 0;
    std::vector<std::vector<bool>> Rows;
    std::string Text;
    bool Linear() const { return Rows.size() == 1; }
    bool Dark(int row, int col) const { return Rows[row][col]; }
};

// Raises EBarcodeError with zint's message when the text does not fit the symbology.
TBarcodeSymbol EncodeBarcode(TBarcodeKind kind, const std::string& text);

struct TBarcodeStyle {
    int ModuleWidth = 0; // device units per module; 0 fits the symbol to the rectangle
    bool ShowText = true;
    int QuietModules = 0; // blank modules left of a linear code
    vcl::TColor Color = vcl::clBlack;
    vcl::TColor Background = vcl::clWhite;
    vcl::TFont Font;
    // Device units per pixel of the built-in text metric (page canvases finer than the screen).
    double TextScale = 1.0;
};

// Draws the symbol inside r; returns the rectangle the modules cover. Linear codes take the height of
// r (less a text line when ShowText); matrix codes are square modules.
vcl::TRect DrawBarcode(vcl::TCanvas& canvas, const vcl::TRect& r, const TBarcodeSymbol& symbol,
                       const TBarcodeStyle& style);
vcl::TRect DrawBarcode(vcl::TCanvas& canvas, const vcl::TRect& r, TBarcodeKind kind, const std::string& text,
                       const TBarcodeStyle& style);

} // namespace print
