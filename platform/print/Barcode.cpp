/*
 * Turns text into a matrix of dark and light modules and paints such a matrix on a canvas.
 * EncodeBarcode checks the text against the kind, then either builds Code 128 set A from a width
 * table or has zint encode it and copies the bitmap; both ways end in a TBarcodeSymbol.
 * DrawBarcode fits that symbol to a rectangle and fills one box per horizontal run of dark
 * modules, with a separate path for codes of one row, which may carry a text line.
 */
#include "print/Barcode.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace print {

namespace {

// Both EAN kinds share one zint symbology, so the digit counts checked in EncodeBarcode are what
// keeps them apart.
int ZintSymbology(TBarcodeKind kind) {
    switch (kind) {
    case TBarcodeKind::EAN13:
    case TBarcodeKind::EAN8:
        return BARCODE_EANX;
    case TBarcodeKind::Code128:
        return BARCODE_CODE128;
    case TBarcodeKind::Code128B:
        return BARCODE_CODE128B;
    case TBarcodeKind::GS1_128:
        return BARCODE_GS1_128;
    case TBarcodeKind::Code39:
        return BARCODE_CODE39;
    case TBarcodeKind::DataMatrix:
        return BARCODE_DATAMATRIX;
    case TBarcodeKind::QR:
        return BARCODE_QRCODE;
    case TBarcodeKind::Code128A:
        break; // encoded here: zint chooses its sets itself
    }
    return BARCODE_CODE128;
}

// Lets unique_ptr free the symbol through zint's own call, so it is released too when
// EncodeBarcode throws.
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

// Compares with the characters 0 to 9 directly, so neither the locale nor a negative char matters.
// Empty text gives false.
bool AllDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The bar and space widths of the Code 128 symbol values 0..106 (106: the stop, with its final bar).
const char* const kCode128Widths[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// Code 128 in code set A: start A (103), one value per character (control characters 0-31 as 64-95,
// the characters 32-95 as 0-63), the check value (weighted sum modulo 103), the stop.
TBarcodeSymbol EncodeCode128A(const std::string& text) {
    std::vector<int> values{103};
    for (unsigned char c : text) {
        // The test is on bytes, so UTF-8 bytes of other alphabets, which are 128 or more, are
        // refused too. What passes gives values from 0 to 95, inside the width table.
        if (c >= 96)
            throw EBarcodeError("Cannot encode barcode \"" + text +
                                "\": Code 128 set A carries upper case ASCII and control characters only");
        values.push_back(c < 32 ? c + 64 : c - 32);
    }
    // The start value enters without a weight, and the characters are weighted 1, 2, 3 and so on.
    // For the text A the value is 65 - 32 = 33, the sum 103 + 1 * 33 = 136 and the check value 136
    // % 103 = 33.
    int sum = values[0];
    for (std::size_t i = 1; i < values.size(); ++i) sum += static_cast<int>(i) * values[i];
    values.push_back(sum % 103);
    values.push_back(106);
    TBarcodeSymbol out;
    std::vector<bool> row;
    for (int v : values) {
        // Widths alternate between bar and space. Each pattern before the stop has six of them and
        // ends in a space, so the next one can start with a bar again. One character makes three
        // patterns of 11 modules and a stop of 13, 46 columns in all.
        bool bar = true;
        for (const char* w = kCode128Widths[v]; *w; ++w, bar = !bar) row.insert(row.end(), *w - '0', bar);
    }
    out.Columns = static_cast<int>(row.size());
    out.Rows.push_back(std::move(row));
    out.Text = text;
    return out;
}

} // namespace

// Code128A leaves before the zint part. For the EAN kinds the shorter length is the number without
// its check digit and the longer one includes it.
TBarcodeSymbol EncodeBarcode(TBarcodeKind kind, const std::string& text) {
    if (text.empty()) throw EBarcodeError("Barcode text is empty");
    if (kind == TBarcodeKind::Code128A) return EncodeCode128A(text);
    if (kind == TBarcodeKind::EAN13 && (!AllDigits(text) || (text.size() != 12 && text.size() != 13)))
        throw EBarcodeError("EAN-13 needs 12 or 13 digits: \"" + text + "\"");
    if (kind == TBarcodeKind::EAN8 && (!AllDigits(text) || (text.size() != 7 && text.size() != 8)))
        throw EBarcodeError("EAN-8 needs 7 or 8 digits: \"" + text + "\"");
    // Code 128's sets A, B and C carry ASCII only; zint would take the UTF-8 bytes of other characters as
    // Latin-1 through FNC4 and print something else than the text.
    if (kind == TBarcodeKind::Code128 || kind == TBarcodeKind::Code128B || kind == TBarcodeKind::Code39)
        for (char c : text)
            if (static_cast<unsigned char>(c) >= 0x80)
                throw EBarcodeError("Cannot encode barcode \"" + text + "\": " +
                                    (kind == TBarcodeKind::Code39 ? "Code 39" : "Code 128") +
                                    " carries ASCII characters only");
    std::unique_ptr<zint_symbol, SymbolDeleter> sym(ZBarcode_Create());
    if (!sym) throw EBarcodeError("Out of memory creating a barcode");
    sym->symbology = ZintSymbology(kind);
    sym->input_mode =
        (kind == TBarcodeKind::QR || kind == TBarcodeKind::DataMatrix) ? UNICODE_MODE : DATA_MODE;
    // In GS1 mode zint expects square brackets around application identifiers; the parentheses
    // mode is added when the text opens with a round one. The first character alone decides.
    if (kind == TBarcodeKind::GS1_128)
        sym->input_mode = GS1_MODE | (text.front() == '(' ? GS1PARENS_MODE : 0);
    int rc = ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(text.data()),
                             static_cast<int>(text.size()));
    // Codes below ZINT_ERROR are warnings, and a symbol made with one is still used.
    if (rc >= ZINT_ERROR) throw EBarcodeError("Cannot encode barcode \"" + text + "\": " + sym->errtxt);
    TBarcodeSymbol out;
    out.Columns = sym->width;
    for (int y = 0; y < sym->rows; ++y) {
        std::vector<bool> row(static_cast<size_t>(sym->width));
        // zint packs eight modules into a byte, lowest bit first: column 10 is in byte 10 >> 3 = 1
        // at bit 10 & 7 = 2.
        for (int x = 0; x < sym->width; ++x)
            row[static_cast<size_t>(x)] = ((sym->encoded_data[y][x >> 3] >> (x & 7)) & 1) != 0;
        out.Rows.push_back(std::move(row));
    }
    out.Text = reinterpret_cast<const char*>(sym->text);
    if (out.Text.empty() &&
        (kind == TBarcodeKind::Code128 || kind == TBarcodeKind::Code128B || kind == TBarcodeKind::Code39))
        out.Text = text;
    // Matrix codes get no text line, and clearing the text here keeps one from being shown.
    if (kind == TBarcodeKind::DataMatrix || kind == TBarcodeKind::QR) out.Text.clear();
    // zint draws linear codes with one row per height unit for some symbologies; keep one
    if (sym->rows > 1 && kind != TBarcodeKind::DataMatrix && kind != TBarcodeKind::QR) out.Rows.resize(1);
    return out;
}

// A symbol without modules returns an empty rectangle and leaves the canvas as it was, background
// included.
vcl::TRect DrawBarcode(vcl::TCanvas& canvas, const vcl::TRect& r, const TBarcodeSymbol& symbol,
                       const TBarcodeStyle& style) {
    using vcl::TRect;
    if (symbol.Columns <= 0 || symbol.Rows.empty()) return {};
    if (style.Background != vcl::clNone) {
        canvas.Brush().SetStyle(vcl::bsSolid);
        canvas.Brush().SetColor(style.Background);
        canvas.FillRect(r);
    }
    // Quiet modules count for linear codes only, because matrix codes are drawn right from r.Left.
    const int cols = symbol.Columns + (symbol.Linear() ? style.QuietModules : 0);
    int module = style.ModuleWidth;
    if (module <= 0) {
        // Whole units per module keep the bars in exact proportion, at the price of unused space:
        // 300 units for 95 modules give 3 units each and cover 285. A rectangle narrower than the
        // symbol still gets 1 unit per module, and the bars then run past it.
        module = r.Width() / cols;
        if (!symbol.Linear()) module = std::min(module, r.Height() / static_cast<int>(symbol.Rows.size()));
        module = std::max(module, 1);
    }
    canvas.Brush().SetColor(style.Color);
    canvas.Brush().SetStyle(vcl::bsSolid);
    if (symbol.Linear()) {
        int textH = 0;
        if (style.ShowText && !symbol.Text.empty()) {
            canvas.SetFont(style.Font);
            textH = static_cast<int>(std::lround(canvas.TextHeight(symbol.Text) * style.TextScale));
        }
        const int x0 = r.Left + style.QuietModules * module;
        // The text line takes its height from the bottom of r; the bars keep at least one unit
        // however little is left.
        const int barH = std::max(1, r.Height() - textH);
        const auto& row = symbol.Rows[0];
        for (int x = 0; x < symbol.Columns;) {
            if (!row[static_cast<size_t>(x)]) {
                ++x;
                continue;
            }
            // Neighbouring dark modules are merged, so a bar three modules wide is one box and not
            // three that could show seams when rendered.
            int run = x;
            while (run < symbol.Columns && row[static_cast<size_t>(run)])
                ++run;
            canvas.FillRect(vcl::Rect(x0 + x * module, r.Top, x0 + run * module, r.Top + barH));
            x = run;
        }
        TRect covered = vcl::Rect(x0, r.Top, x0 + symbol.Columns * module, r.Top + barH);
        if (textH > 0) {
            // The clear brush stops the text from painting a background of its own. The text is
            // centred under the bars, leaving the quiet modules out of account.
            canvas.Brush().SetStyle(vcl::bsClear);
            canvas.Font().SetColor(style.Color);
            int tw = static_cast<int>(std::lround(canvas.TextWidth(symbol.Text) * style.TextScale));
            canvas.TextOut(covered.Left + (covered.Width() - tw) / 2, r.Top + barH, symbol.Text);
            canvas.Brush().SetStyle(vcl::bsSolid);
        }
        return covered;
    }
    const int rows = static_cast<int>(symbol.Rows.size());
    for (int y = 0; y < rows; ++y) {
        const auto& row = symbol.Rows[static_cast<size_t>(y)];
        for (int x = 0; x < symbol.Columns;) {
            if (!row[static_cast<size_t>(x)]) {
                ++x;
                continue;
            }
            int run = x;
            while (run < symbol.Columns && row[static_cast<size_t>(run)])
                ++run;
            canvas.FillRect(vcl::Rect(r.Left + x * module, r.Top + y * module, r.Left + run * module,
                                      r.Top + (y + 1) * module));
            x = run;
        }
    }
    return vcl::Rect(r.Left, r.Top, r.Left + symbol.Columns * module, r.Top + rows * module);
}

// The text is encoded before the other overload starts to paint, so text that does not fit the
// kind throws with the canvas untouched.
vcl::TRect DrawBarcode(vcl::TCanvas& canvas, const vcl::TRect& r, TBarcodeKind kind, const std::string& text,
                       const TBarcodeStyle& style) {
    return DrawBarcode(canvas, r, EncodeBarcode(kind, text), style);
}

} // namespace print
