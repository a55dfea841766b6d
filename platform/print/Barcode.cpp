#include "print/Barcode.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace print {

namespace {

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
    }
    return BARCODE_CODE128;
}

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

bool AllDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

TBarcodeSymbol EncodeBarcode(TBarcodeKind kind, const std::string& text) {
    if (text.empty()) throw EBarcodeError("Barcode text is empty");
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
    if (kind == TBarcodeKind::GS1_128)
        sym->input_mode = GS1_MODE | (text.front() == '(' ? GS1PARENS_MODE : 0);
    int rc = ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(text.data()),
                             static_cast<int>(text.size()));
    if (rc >= ZINT_ERROR) throw EBarcodeError("Cannot encode barcode \"" + text + "\": " + sym->errtxt);
    TBarcodeSymbol out;
    out.Columns = sym->width;
    for (int y = 0; y < sym->rows; ++y) {
        std::vector<bool> row(static_cast<size_t>(sym->width));
        for (int x = 0; x < sym->width; ++x)
            row[static_cast<size_t>(x)] = ((sym->encoded_data[y][x >> 3] >> (x & 7)) & 1) != 0;
        out.Rows.push_back(std::move(row));
    }
    out.Text = reinterpret_cast<const char*>(sym->text);
    if (out.Text.empty() &&
        (kind == TBarcodeKind::Code128 || kind == TBarcodeKind::Code128B || kind == TBarcodeKind::Code39))
        out.Text = text;
    if (kind == TBarcodeKind::DataMatrix || kind == TBarcodeKind::QR) out.Text.clear();
    // zint draws linear codes with one row per height unit for some symbologies; keep one
    if (sym->rows > 1 && kind != TBarcodeKind::DataMatrix && kind != TBarcodeKind::QR) out.Rows.resize(1);
    return out;
}

vcl::TRect DrawBarcode(vcl::TCanvas& canvas, const vcl::TRect& r, const TBarcodeSymbol& symbol,
                       const TBarcodeStyle& style) {
    using vcl::TRect;
    if (symbol.Columns <= 0 || symbol.Rows.empty()) return {};
    if (style.Background != vcl::clNone) {
        canvas.Brush().SetStyle(vcl::bsSolid);
        canvas.Brush().SetColor(style.Background);
        canvas.FillRect(r);
    }
    const int cols = symbol.Columns + (symbol.Linear() ? style.QuietModules : 0);
    int module = style.ModuleWidth;
    if (module <= 0) {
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
        const int barH = std::max(1, r.Height() - textH);
        const auto& row = symbol.Rows[0];
        for (int x = 0; x < symbol.Columns;) {
            if (!row[static_cast<size_t>(x)]) {
                ++x;
                continue;
            }
            int run = x;
            while (run < symbol.Columns && row[static_cast<size_t>(run)])
                ++run;
            canvas.FillRect(vcl::Rect(x0 + x * module, r.Top, x0 + run * module, r.Top + barH));
            x = run;
        }
        TRect covered = vcl::Rect(x0, r.Top, x0 + symbol.Columns * module, r.Top + barH);
        if (textH > 0) {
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

vcl::TRect DrawBarcode(vcl::TCanvas& canvas, const vcl::TRect& r, TBarcodeKind kind, const std::string& text,
                       const TBarcodeStyle& style) {
    return DrawBarcode(canvas, r, EncodeBarcode(kind, text), style);
}

} // namespace print
