/*
 * Tests barcode encoding in three ways: as grids of dark and light modules compared with known
 * patterns, as drawing operations on a canvas, and as PNG pictures read back by zbarimg. The
 * picture tests share one path: EncodeBarcode gives a symbol, DrawBarcode puts it on a canvas,
 * RenderPng writes the canvas's operations to a temporary file, and the decoder's output is
 * checked against the text. The other tests look at the symbol or the operations directly and need
 * no decoder.
 */
#include "print/Barcode.h"

#include <gtest/gtest.h>

#include "TestUtil.h"
#include "print/Render.h"
#include "readers/Readers.h"

namespace print {
namespace {

// text goes into the encoder and expected is what comes back; they can differ, as the EAN kinds
// gain a check digit.
struct DecodeCase {
    TBarcodeKind kind;
    std::string text;
    std::string expected; // zbarimg's line
};

class BarcodeDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(BarcodeDecode, RendersToPngThatDecodesToTheText) {
    CORVALT_REQUIRE_PROGRAM("zbarimg");
    const auto& c = GetParam();
    test::TempDir dir;
    TBarcodeSymbol sym = EncodeBarcode(c.kind, c.text);
    vcl::TCanvas canvas;
    TBarcodeStyle style;
    style.ModuleWidth = 3;
    style.QuietModules = 12;
    // Twelve quiet modules on either side make the 24, at 3 units a module: an EAN-13 of 95
    // columns gives (95 + 24) * 3 = 357. A matrix symbol's height follows its rows instead of a
    // fixed bar height.
    int w = (sym.Columns + 24) * 3, h = sym.Linear() ? 120 : (static_cast<int>(sym.Rows.size()) + 8) * 3;
    vcl::TRect r = sym.Linear() ? vcl::Rect(0, 10, w, 110) : vcl::Rect(12, 12, w, h);
    DrawBarcode(canvas, r, sym, style);
    std::string png = dir / "code.png";
    RenderPng(canvas.Ops(), w, h + 10, 96, 96, png);
    EXPECT_EQ(test::Zbar(png), c.expected + "\n");
}

// EAN-13 is given once without and once with its check digit and must decode alike. For the EAN-8
// 4601234 the weighted sum is 40, so the digit is 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BarcodeDecode,
    ::testing::Values(DecodeCase{TBarcodeKind::EAN13, "460123456789", "EAN-13:4601234567893"},
                      DecodeCase{TBarcodeKind::EAN13, "4601234567893", "EAN-13:4601234567893"},
                      DecodeCase{TBarcodeKind::EAN8, "4601234", "EAN-8:46012340"},
                      DecodeCase{TBarcodeKind::Code128, "CARD-000123", "CODE-128:CARD-000123"},
                      DecodeCase{TBarcodeKind::Code128B, "abc123", "CODE-128:abc123"},
                      DecodeCase{TBarcodeKind::Code128A, "K-20-123 #7", "CODE-128:K-20-123 #7"},
                      DecodeCase{TBarcodeKind::Code39, "VET42", "CODE-39:VET42"},
                      DecodeCase{TBarcodeKind::QR, "Корвальт 42", "QR-Code:Корвальт 42"}));

// Code set A: the start A symbol, then one symbol per character (digits too, never set C), the check
// symbol and the stop.
TEST(Barcode, Code128ASticksToCodeSetA) {
    const auto sym = EncodeBarcode(TBarcodeKind::Code128A, "1234");
    ASSERT_TRUE(sym.Linear());
    // Six symbols of 11 modules and a stop of 13 make 79. Packing the digits in pairs through set
    // C would give 57.
    EXPECT_EQ(sym.Columns, 11 * (1 + 4 + 1) + 13);
    auto bits = [&](int from, int n) {
        std::string b;
        for (int i = from; i < from + n; ++i) b += sym.Dark(0, i) ? '1' : '0';
        return b;
    };
    EXPECT_EQ(bits(0, 11), "11010000100");  // start A
    EXPECT_EQ(bits(11, 11), "10011100110"); // "1", value 17
    EXPECT_EQ(bits(sym.Columns - 13, 13), "1100011101011");
    EXPECT_EQ(sym.Text, "1234");
}

// Code 128's code sets carry ASCII only: other characters are refused rather than printed as something
// else; what the sets carry is read back by zbarimg as it was given.
TEST(Barcode, Code128RefusesWhatItsCodeSetsCannotCarry) {
    const std::pair<TBarcodeKind, const char*> refused[] = {
        {TBarcodeKind::Code128, "Счёт 42"},     {TBarcodeKind::Code128, "CARD-Ж"},
        {TBarcodeKind::Code128B, "абв"},        {TBarcodeKind::Code128, "caf\xC3\xA9"},
        {TBarcodeKind::Code39, "VET-Ё"},      {TBarcodeKind::Code128A, "card-1"},
        {TBarcodeKind::Code128A, "КАРТА"},
    };
    for (const auto& [kind, text] : refused) {
        SCOPED_TRACE(text);
        // A try block instead of EXPECT_THROW, since the message is checked too. "card-1" is plain
        // ASCII, but lower case is outside set A, and its message must mention ASCII as well.
        try {
            EncodeBarcode(kind, text);
            ADD_FAILURE() << "encoded";
        } catch (const EBarcodeError& e) {
            EXPECT_NE(e.Message().find("ASCII"), std::string::npos) << e.Message();
        }
    }
    // Asked for only here, so the refusals above are checked before the decoder is needed.
    CORVALT_REQUIRE_PROGRAM("zbarimg");
    // Thirteen digits are an odd count, so set C pairs alone cannot hold them.
    const std::pair<TBarcodeKind, const char*> carried[] = {
        {TBarcodeKind::Code128, "0123456789012"}, {TBarcodeKind::Code128, "Vet clinic #7 {a~b}"},
        {TBarcodeKind::Code128B, "card-000123"},
    };
    test::TempDir dir;
    for (const auto& [kind, text] : carried) {
        SCOPED_TRACE(text);
        auto sym = EncodeBarcode(kind, text);
        vcl::TCanvas canvas;
        TBarcodeStyle style;
        style.ModuleWidth = 3;
        style.QuietModules = 12;
        style.ShowText = false;
        int w = (sym.Columns + 24) * 3;
        DrawBarcode(canvas, vcl::Rect(0, 0, w, 100), sym, style);
        std::string png = dir / "code128.png";
        RenderPng(canvas.Ops(), w, 100, 300, 300, png);
        EXPECT_EQ(test::Zbar(png), std::string("CODE-128:") + text + "\n");
    }
}

TEST(Barcode, EanTextCarriesTheCheckDigitAndModulesMatchTheStandard) {
    auto s = EncodeBarcode(TBarcodeKind::EAN13, "460123456789");
    EXPECT_EQ(s.Text, "4601234567893");
    // Guards of 3, 5 and 3 modules and twelve digits of 7 make 95; EAN-8 has eight such digits,
    // hence the 67 below.
    EXPECT_EQ(s.Columns, 95);
    ASSERT_TRUE(s.Linear());
    // start guard 101
    EXPECT_TRUE(s.Dark(0, 0));
    EXPECT_FALSE(s.Dark(0, 1));
    EXPECT_TRUE(s.Dark(0, 2));
    EXPECT_EQ(EncodeBarcode(TBarcodeKind::EAN8, "4601234").Columns, 67);
}

TEST(Barcode, Gs1And128AndMatrixCodesEncode) {
    auto gs1 = EncodeBarcode(TBarcodeKind::GS1_128, "(01)04601234567893(21)000123");
    EXPECT_TRUE(gs1.Linear());
    EXPECT_EQ(gs1.Text, "(01)04601234567893(21)000123");
    auto dm = EncodeBarcode(TBarcodeKind::DataMatrix, "0104601234567893215Abc");
    EXPECT_FALSE(dm.Linear());
    const int rows = static_cast<int>(dm.Rows.size());
    // Ends the test before rows - 1 could index an empty symbol; 10 is the smallest square size.
    ASSERT_GE(rows, 10);
    for (int y = 0; y < rows; ++y)
        EXPECT_TRUE(dm.Dark(y, 0)) << y; // the solid "L" finder
    for (int x = 0; x < dm.Columns; ++x)
        EXPECT_TRUE(dm.Dark(rows - 1, x)) << x;
}

TEST(Barcode, Gs1128DecodesWithItsApplicationIdentifiers) {
    CORVALT_REQUIRE_PROGRAM("zbarimg");
    test::TempDir dir;
    vcl::TCanvas canvas;
    TBarcodeStyle style;
    style.ModuleWidth = 2;
    style.QuietModules = 12;
    style.ShowText = false;
    auto sym = EncodeBarcode(TBarcodeKind::GS1_128, "(01)04601234567893");
    int w = (sym.Columns + 24) * 2;
    DrawBarcode(canvas, vcl::Rect(0, 0, w, 80), sym, style);
    RenderPng(canvas.Ops(), w, 80, 96, 96, dir / "gs1.png");
    std::string out = test::Zbar(dir / "gs1.png");
    // The brackets belong to the printed text; the decoded data carries the identifier 01 directly
    // before its value.
    EXPECT_NE(out.find("0104601234567893"), std::string::npos) << out;
}

TEST(Barcode, DrawsBarsAtTheModuleWidthAndTheTextBelow) {
    vcl::TCanvas canvas;
    TBarcodeStyle style;
    style.ModuleWidth = 2;
    // Without a background the first operation is a bar, which the check of ops.front() relies on.
    style.Background = vcl::clNone;
    auto covered = DrawBarcode(canvas, vcl::Rect(10, 0, 400, 60), TBarcodeKind::EAN13, "460123456789", style);
    EXPECT_EQ(covered.Left, 10);
    // The symbol keeps its module width and does not stretch to the 390 units offered.
    EXPECT_EQ(covered.Width(), 95 * 2);
    const auto& ops = canvas.Ops();
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.front().Kind, vcl::TDrawKind::FillRect);
    EXPECT_EQ(ops.front().Rect, vcl::Rect(10, 0, 12, covered.Bottom)); // first guard bar
    EXPECT_EQ(ops.back().Kind, vcl::TDrawKind::Text);
    EXPECT_EQ(ops.back().Text, "4601234567893");
    EXPECT_EQ(ops.back().Points[0].Y, covered.Bottom);
}

TEST(Barcode, BadInputRaisesClearErrors) {
    EXPECT_THROW(EncodeBarcode(TBarcodeKind::EAN13, "46012345678A"), EBarcodeError);
    EXPECT_THROW(EncodeBarcode(TBarcodeKind::EAN13, "4601234567890"), EBarcodeError); // wrong check digit
    EXPECT_THROW(EncodeBarcode(TBarcodeKind::EAN8, "123"), EBarcodeError);
    EXPECT_THROW(EncodeBarcode(TBarcodeKind::Code39, ""), EBarcodeError);
    EXPECT_THROW(EncodeBarcode(TBarcodeKind::GS1_128, "no brackets"), EBarcodeError);
}

} // namespace
} // namespace print
