#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"

using namespace vcl;

TEST(Colors, NamesHexAndSystemColours) {
    EXPECT_EQ(ColorNames().size(), 52u);
    struct Case {
        const char* text;
        TColor color;
        const char* back;
    } cases[] = {
        {"clRed", clRed, "clRed"},           {"clbtnface", clBtnFace, "clBtnFace"},
        {"$00BBGGRR", 0, nullptr},           {"$00FF8000", RGB(0, 128, 255), "$00FF8000"},
        {"14154239", 14154239, "$00D7F9FF"}, {"-16777201", clBtnFace, "clBtnFace"},
        {"$0000FF00", clLime, "clLime"},
    };
    for (auto& c : cases) {
        if (!c.back) {
            EXPECT_THROW(StringToColor(c.text), rtl::EConvertError) << c.text;
            continue;
        }
        EXPECT_EQ(StringToColor(c.text), c.color) << c.text;
        EXPECT_EQ(ColorToString(c.color), c.back) << c.text;
    }
    EXPECT_EQ(RGB(65, 65, 65), 0x414141);
    EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(15));
    EXPECT_EQ(ColorToRGB(clWindow), RGB(255, 255, 255));
    EXPECT_EQ(static_cast<std::uint32_t>(clHighlight), 0xFF00000Du);
    EXPECT_EQ(Lighten(RGB(100, 0, 255), 50), RGB(178, 128, 255));
}

TEST(Canvas, TextMetricIsDeterministic) {
    TFont f; // MS Sans Serif 8
    EXPECT_EQ(f.Height(), -11);
    EXPECT_EQ(TextExtentOf(f, "").cx, 0);
    EXPECT_EQ(TextExtentOf(f, "M").cy, 13);
    EXPECT_EQ(TextExtentOf(f, "ii").cx, 2 * TextExtentOf(f, "i").cx);
    EXPECT_GT(TextExtentOf(f, "WWW").cx, TextExtentOf(f, "iii").cx);
    // Cyrillic counts characters, not bytes
    EXPECT_EQ(TextExtentOf(f, "Пёс").cx, TextExtentOf(f, "Пес").cx);
    TFont bold;
    bold.SetStyle(fsBold);
    EXPECT_EQ(TextExtentOf(bold, "ab").cx, TextExtentOf(f, "ab").cx + 2);
}

TEST(Canvas, DrawTextWrapsCentresAndEllipsises) {
    TCanvas c;
    TRect r{0, 0, 60, 100};
    int h = c.DrawText("один два три четыре", r, DT_WORDBREAK | DT_CENTER);
    ASSERT_EQ(c.Ops().size(), 1u);
    const TDrawOp& op = c.Ops()[0];
    EXPECT_EQ(op.Kind, TDrawKind::DrawText);
    EXPECT_GT(op.Lines.size(), 1u);
    EXPECT_EQ(h, 13 * static_cast<int>(op.Lines.size()));
    for (std::size_t i = 0; i < op.Lines.size(); ++i) {
        int w = c.TextWidth(op.Lines[i]);
        EXPECT_LE(w, 60) << op.Lines[i];
        EXPECT_EQ(op.LinePoints[i].X, (60 - w) / 2);
    }
    TRect narrow{0, 0, 40, 20};
    c.DrawText("Очень длинный текст", narrow, DT_SINGLELINE | DT_END_ELLIPSIS);
    const std::string& line = c.Ops().back().Lines[0];
    EXPECT_EQ(line.substr(line.size() - 3), "...");
    EXPECT_LE(c.TextWidth(line), 40);
    TRect calc{0, 0, 0, 0};
    c.DrawText("&Файл", calc, DT_CALCRECT);
    EXPECT_EQ(calc.Width(), c.TextWidth("Файл"));
    EXPECT_EQ(c.Ops().size(), 2u); // measuring draws nothing
}

// A font turned upright runs along the box's height: the vertical flags place the run (where it starts
// and ends), the horizontal ones its line across the box; laid out flat, a narrow box pushed the run
// out of its own cell (a grid's vertical titles drew garbled over their neighbours).
TEST(Canvas, DrawTextLaysAnUprightRunAlongTheBoxsHeight) {
    struct Case {
        int turn;
        unsigned flags;
        int x, y; // the run's start: up from it for 900, down from it for 2700
    };
    TCanvas probe;
    const int w = probe.TextWidth("на складах"), lh = FontLineHeight(probe.Font());
    const TRect box{100, 10, 124, 110}; // 24 wide: narrower than the run, higher than it
    const Case cases[] = {
        {900, DT_SINGLELINE | DT_BOTTOM | DT_CENTER, 100 + (24 - lh) / 2, 110},
        {900, DT_SINGLELINE | DT_VCENTER | DT_LEFT, 100, 10 + (100 - w) / 2 + w},
        {900, DT_SINGLELINE | DT_RIGHT, 124 - lh, 10 + w},
        {2700, DT_SINGLELINE, 100 + lh, 10},
        {2700, DT_SINGLELINE | DT_BOTTOM | DT_CENTER, 100 + (24 - lh) / 2 + lh, 110 - w},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.turn) + " flags " + std::to_string(c.flags));
        TCanvas canvas;
        canvas.Font().SetOrientation(c.turn);
        TRect r = box;
        canvas.DrawText("на складах", r, c.flags | DT_NOPREFIX);
        const TDrawOp& op = canvas.Ops().back();
        ASSERT_EQ(op.Lines.size(), 1u);
        EXPECT_EQ(op.Lines[0], "на складах");
        EXPECT_EQ(op.LinePoints[0].X, c.x);
        EXPECT_EQ(op.LinePoints[0].Y, c.y);
    }
    // a run longer than the box is shortened to the box's height, not its width
    TCanvas canvas;
    canvas.Font().SetOrientation(900);
    TRect low{0, 0, 200, 30};
    canvas.DrawText("на складах и в аптеке", low, DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(canvas.TextWidth(canvas.Ops().back().Lines[0]), 30);
    // measuring stays as it was: the label turns what it measured itself
    TRect calc{0, 0, 0, 0};
    canvas.DrawText("на складах", calc, DT_CALCRECT);
    EXPECT_EQ(calc.Width(), w);
}

// A small owner-drawn control: a marker and a caption, as a day cell of a schedule draws itself.
TEST(Canvas, OwnerDrawnControlRecordsAndRasterises) {
    TPanel host(nullptr);
    host.SetBounds(0, 0, 60, 40);
    auto* box = new TPaintBox(&host);
    box->SetParent(&host);
    box->SetBounds(10, 5, 40, 30);
    box->OnPaint = [box](TObject*) {
        TCanvas& c = box->Canvas();
        c.Brush().SetColor(clYellow);
        c.FillRect(Rect(0, 0, 40, 30));
        c.Pen().SetColor(clRed);
        c.MoveTo(0, 29);
        c.LineTo(40, 29);
        c.Brush().SetColor(clBlue);
        c.Pen().SetColor(clBlue);
        c.Ellipse(2, 2, 12, 12);
        c.Brush().SetStyle(bsClear);
        c.Font().SetColor(clBlack);
        c.TextOut(14, 2, "9:00");
    };
    TCanvas canvas;
    host.PaintTo(canvas, 0, 0);
    // the box's calls are in device coordinates: offset by its position in the panel
    std::vector<TDrawOp> mine;
    for (auto& op : canvas.Ops())
        if (op.Clip == Rect(10, 5, 50, 35)) mine.push_back(op);
    ASSERT_EQ(mine.size(), 4u);
    EXPECT_EQ(mine[0].Kind, TDrawKind::FillRect);
    EXPECT_EQ(mine[0].Rect, Rect(10, 5, 50, 35));
    EXPECT_EQ(mine[0].BrushColor, clYellow);
    EXPECT_EQ(mine[1].Kind, TDrawKind::Line);
    EXPECT_EQ(mine[1].Points[0], Point(10, 34));
    EXPECT_EQ(mine[3].Kind, TDrawKind::Text);
    EXPECT_EQ(mine[3].Text, "9:00");
    EXPECT_EQ(mine[3].Points[0], Point(24, 7));

    TBitmap bmp(60, 40);
    canvas.Rasterise(bmp);
    EXPECT_EQ(bmp.Pixel(11, 6), clYellow); // background of the box
    EXPECT_EQ(bmp.Pixel(30, 34), clRed);   // the bottom line
    EXPECT_EQ(bmp.Pixel(12, 34), clRed);
    EXPECT_EQ(bmp.Pixel(17, 12), clBlue);   // inside the marker
    EXPECT_EQ(bmp.Pixel(25, 14), clBlack);  // a glyph of the text
    EXPECT_EQ(bmp.Pixel(49, 20), clYellow); // the clip keeps drawing inside the box
    EXPECT_NE(bmp.Pixel(52, 20), clYellow);
}

TEST(Canvas, ShapesGradientsAndPixels) {
    TBitmap bmp(50, 50);
    TCanvas& c = bmp.Canvas();
    c.Brush().SetColor(clWhite);
    c.FillRect(Rect(0, 0, 50, 50));
    c.GradientFillVertical(Rect(0, 0, 10, 11), RGB(0, 0, 0), RGB(100, 200, 250));
    EXPECT_EQ(bmp.Pixel(5, 0), RGB(0, 0, 0));
    EXPECT_EQ(bmp.Pixel(5, 10), RGB(100, 200, 250));
    EXPECT_EQ(bmp.Pixel(5, 5), RGB(50, 100, 125));
    c.Pen().SetColor(clGreen);
    c.Brush().SetColor(clRed);
    c.Rectangle(20, 20, 30, 30);
    EXPECT_EQ(bmp.Pixel(20, 20), clGreen);
    EXPECT_EQ(bmp.Pixel(29, 29), clGreen);
    EXPECT_EQ(bmp.Pixel(25, 25), clRed);
    EXPECT_EQ(bmp.Pixel(30, 30), clWhite); // right and bottom are exclusive
    c.Brush().SetColor(clNavy);
    c.Polygon({{40, 40}, {49, 40}, {40, 49}});
    EXPECT_EQ(bmp.Pixel(42, 42), clNavy);
    c.SetPixel(1, 48, clFuchsia);
    EXPECT_EQ(c.Pixels(1, 48), clFuchsia);
    // a recording canvas answers Pixels from its display list
    TCanvas rec;
    rec.Brush().SetColor(clAqua);
    rec.FillRect(Rect(0, 0, 5, 5));
    EXPECT_EQ(rec.Pixels(2, 2), clAqua);
    EXPECT_EQ(rec.Pixels(7, 7), clWhite);
}

TEST(Pictures, BmpAndJpegRoundTrips) {
    TBitmap bmp(17, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 17; ++x)
            bmp.SetPixel(x, y, RGB(x * 15, y * 28, 128));
    TBitmap back;
    back.LoadFromBytes(bmp.SaveToBytes());
    EXPECT_TRUE(back.SamePixels(bmp));
    EXPECT_THROW(back.LoadFromBytes("BMxx"), EInvalidGraphic);

    TJPEGImage jpeg;
    jpeg.Assign(bmp);
    jpeg.SetCompressionQuality(95);
    std::string bytes = jpeg.SaveToBytes();
    ASSERT_GT(bytes.size(), 100u);
    TPicture pic;
    pic.LoadFromBytes(bytes);
    ASSERT_NE(dynamic_cast<TJPEGImage*>(pic.Graphic()), nullptr);
    EXPECT_EQ(pic.Width(), 17);
    const TBitmap& decoded = pic.Graphic()->AsBitmap();
    EXPECT_NEAR(GetRValue(decoded.Pixel(8, 4)), 120, 12);
    // a scaled decode
    TJPEGImage half;
    half.SetScale(jsHalf);
    half.LoadFromBytes(bytes);
    EXPECT_EQ(half.Width(), 9);
    EXPECT_THROW(half.LoadFromBytes(std::string("\xFF\xD8garbage", 9)), EInvalidGraphic);

    auto dir = std::filesystem::temp_directory_path();
    std::string path = (dir / "vcl_pic_test.bmp").string();
    pic.Bitmap().SaveToFile(path);
    TPicture fromFile;
    fromFile.LoadFromFile(path);
    EXPECT_EQ(fromFile.Width(), 17);
    std::filesystem::remove(path);
}

TEST(ImageLists, MasksComeFromPixelZeroAndDrawSkipsThem) {
    TImageList list(nullptr);
    TBitmap strip(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            strip.SetPixel(x, y, clFuchsia);
    strip.SetPixel(5, 5, clRed);
    strip.SetPixel(16 + 3, 3, clBlue);
    EXPECT_EQ(list.Add(strip), 0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_TRUE(list.IsTransparentAt(0, 0, 0));
    EXPECT_FALSE(list.IsTransparentAt(0, 5, 5));
    TBitmap target(20, 20);
    list.Draw(target.Canvas(), 2, 2, 1);
    EXPECT_EQ(target.Pixel(5, 5), clBlue);
    EXPECT_EQ(target.Pixel(2, 2), clWhite); // transparent pixel left as it was
    EXPECT_THROW(list.Delete(5), EInvalidOperation);

    // icons stored in the database: a BMP of the list's size, a JPEG photo scaled down
    TBitmap icon(16, 16);
    icon.SetPixel(8, 8, clGreen);
    EXPECT_EQ(list.AddFromBytes(icon.SaveToBytes()), 2);
    EXPECT_FALSE(list.IsTransparentAt(2, 8, 8));
    TJPEGImage photo;
    TBitmap big(64, 64);
    photo.Assign(big);
    EXPECT_EQ(list.AddFromBytes(photo.SaveToBytes()), 3);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_THROW(list.AddFromBytes("not a picture"), EInvalidGraphic);
}

TEST(Pictures, ImageControlStretchesProportionally) {
    TImage img(nullptr);
    img.SetBounds(0, 0, 100, 50);
    TBitmap photo(200, 200);
    img.Picture().SetGraphic(&photo);
    EXPECT_EQ(img.DestRect(), Bounds(0, 0, 200, 200)); // neither stretched nor shrunk
    img.SetProportional(true);
    EXPECT_EQ(img.DestRect(), Bounds(0, 0, 50, 50));
    img.SetCenter(true);
    EXPECT_EQ(img.DestRect(), Bounds(25, 0, 50, 50));
    img.SetProportional(false);
    img.SetStretch(true);
    EXPECT_EQ(img.DestRect(), Bounds(0, 0, 100, 50));
    auto ops = img.PaintToOps();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].Kind, TDrawKind::Picture);
    EXPECT_EQ(ops[0].Image->Width(), 200);
}
