// The display-list painter: each kind of operation painted with QPainter and checked at probe points.

#include "QtTest.h"
#include "qt/Paint.h"
#include "textfit/TextFit.h"
#include "vcl/DBGridEh.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/StockPictures.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include <functional>
#include <utility>
#include <string>
#include <vector>

using namespace vcl;

namespace {

// One expected colour at one point of a painted image. A PaintCase records its drawing into a
// TCanvas, Paint replays the recorded operations through QPainter onto a white image, and the
// probes are then read back from that image. The later tests follow the same path from canvas to
// image, but count ink or compare two renderings where exact pixels depend on the font.
struct Probe {
    int x, y;
    TColor want; // clNone: any ink (not the white background)
};

// The name goes into the failure messages, so it should say what the probes prove. Probes must lie
// within the 120 by 120 image that Paint makes.
struct PaintCase {
    std::string name;
    std::function<void(TCanvas&)> draw;
    std::vector<Probe> probes;
};

// Replays recorded operations on a white image of fixed size. White therefore means that nothing
// was painted there, which InkIn and the clNone probes rely on; drawing beyond 120 pixels is lost.
QImage Paint(const std::vector<TDrawOp>& ops) {
    QImage img(120, 120, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    qt::detail::PaintOps(p, ops);
    return img;
}

// Goes through the channels because QRgb keeps red in the high byte and TColor in the low one, so
// the raw values cannot be compared.
TColor PixelAt(const QImage& img, int x, int y) {
    QRgb c = img.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// Compares each channel on its own, which leaves room for blending at edges and in gradients. A
// wanted red of 128 accepts 104 to 152.
bool Near(TColor a, TColor b, int tolerance = 24) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Ink: any pixel inside r that is not white.
int InkIn(const QImage& img, QRect r) {
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence the <=. QRect(10,
    // 10, 30, 20) covers x 10 to 39 and y 10 to 29.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.valid(x, y) && (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++n;
    return n;
}

std::shared_ptr<TBitmap> Checker(TColor a, TColor b) {
    auto bmp = std::make_shared<TBitmap>(4, 4);
    // Gives four 2 by 2 squares: a at the top left and bottom right, b in the other two. Pixel (0,
    // 0) compares true == true and takes a; (2, 0) compares false == true and takes b.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            bmp->SetPixel(x, y, (x < 2) == (y < 2) ? a : b);
    return bmp;
}

class PaintOps : public ::testing::TestWithParam<PaintCase> {
protected:
    void SetUp() override { qt::testing::EnsureRenderer(); }
};

TEST_P(PaintOps, ProbePointsShowTheOperation) {
    const PaintCase& c = GetParam();
    TCanvas canvas;
    // Drawing only records operations in the canvas; no pixel exists until Paint replays them.
    c.draw(canvas);
    QImage img = Paint(canvas.Ops());
    for (const Probe& p : c.probes) {
        TColor got = PixelAt(img, p.x, p.y);
        if (p.want == clNone)
            EXPECT_NE(got, clWhite) << c.name << " at " << p.x << "," << p.y;
        else
            EXPECT_TRUE(Near(got, p.want)) << c.name << " at " << p.x << "," << p.y << ": " << ColorToString(got)
                                           << " instead of " << ColorToString(p.want);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Renderer, PaintOps,
    ::testing::Values(
        PaintCase{"line",
                  [](TCanvas& c) {
                      c.Pen().SetColor(clRed);
                      c.MoveTo(10, 10);
                      c.LineTo(60, 10);
                  },
                  {{30, 10, clRed}, {30, 12, clWhite}}},
        PaintCase{"thick pen keeps its width",
                  [](TCanvas& c) {
                      c.Pen().SetColor(clBlue);
                      // The stroke is centred on y = 50, so 49 and 51 are both covered while 55
                      // lies well clear of it.
                      c.Pen().SetWidth(4);
                      c.MoveTo(10, 50);
                      c.LineTo(100, 50);
                  },
                  {{50, 49, clBlue}, {50, 51, clBlue}, {50, 55, clWhite}}},
        PaintCase{"rectangle: pen frame, brush inside, right edge excluded",
                  [](TCanvas& c) {
                      c.Pen().SetColor(clBlue);
                      c.Brush().SetColor(clYellow);
                      // The right and bottom coordinates are exclusive: the frame's last column is
                      // 49 and its last row 39, and the probes at x = 50 and y = 40 must stay
                      // white.
                      c.Rectangle(10, 10, 50, 40);
                  },
                  {{10, 20, clBlue}, {49, 20, clBlue}, {30, 39, clBlue}, {30, 25, clYellow}, {50, 20, clWhite},
                   {30, 40, clWhite}}},
        PaintCase{"fill and frame",
                  [](TCanvas& c) {
                      c.Brush().SetColor(clGreen);
                      c.FillRect(Rect(5, 5, 20, 20));
                      c.Brush().SetColor(clRed);
                      // The frame is drawn with the brush, not the pen, and leaves its inside
                      // alone, so (45, 45) stays white.
                      c.FrameRect(Rect(30, 30, 60, 60));
                  },
                  {{10, 10, clGreen}, {20, 20, clWhite}, {30, 45, clRed}, {59, 45, clRed}, {45, 45, clWhite}}},
        PaintCase{"system colours are resolved",
                  [](TCanvas& c) {
                      // A system colour is a code and not a mix of red, green and blue, so the
                      // painter has to look it up before it can paint it.
                      c.Brush().SetColor(clBtnFace);
                      c.FillRect(Rect(0, 0, 30, 30));
                  },
                  {{15, 15, ColorToRGB(clBtnFace)}}},
        PaintCase{"ellipse and polygon are filled",
                  [](TCanvas& c) {
                      c.Pen().SetColor(clBlack);
                      c.Brush().SetColor(clRed);
                      // (11, 11) is inside the bounding box but outside the ellipse: it is 19 away
                      // from the centre (30, 30) both ways, and 19 * 19 * 2 = 722 exceeds the
                      // squared radius of 400.
                      c.Ellipse(10, 10, 50, 50);
                      c.Brush().SetColor(clBlue);
                      // At y = 105 the triangle's left edge has come in to x = 82.5, so the probe
                      // at (62, 105) must still be white.
                      c.Polygon({{60, 60}, {110, 60}, {85, 110}});
                  },
                  {{30, 30, clRed}, {11, 11, clWhite}, {85, 75, clBlue}, {62, 105, clWhite}}},
        PaintCase{"vertical gradient",
                  [](TCanvas& c) { c.GradientFillVertical(Rect(0, 0, 20, 101), clRed, clBlue); },
                  {{10, 0, clRed}, {10, 100, clBlue}, {10, 50, RGB(128, 0, 127)}}},
        PaintCase{"picture stretched",
                  [](TCanvas& c) {
                      // The bitmap is released when this lambda returns, before the operations are
                      // painted, so the recorded operation must hold the pixels itself. Stretched
                      // from 4 to 40 pixels, each square of the checker becomes 20 wide: x 10 to
                      // 29 and 30 to 49.
                      auto bmp = Checker(clGreen, clRed);
                      c.StretchDraw(Rect(10, 10, 50, 50), bmp.get());
                  },
                  {{15, 15, clGreen}, {45, 15, clRed}, {45, 45, clGreen}, {55, 55, clWhite}}},
        PaintCase{"transparent picture lets the background through",
                  [](TCanvas& c) {
                      c.Brush().SetColor(clNavy);
                      c.FillRect(Rect(0, 0, 60, 60));
                      auto bmp = Checker(clLime, clFuchsia);
                      // The picture is drawn unscaled at (10, 10), so the probe (12, 10) falls on
                      // its pixel (2, 0), which is fuchsia and has to show the navy below.
                      bmp->SetTransparentColor(clFuchsia);
                      bmp->SetTransparent(true);
                      c.Draw(10, 10, bmp.get());
                  },
                  {{10, 10, clLime}, {12, 10, clNavy}, {12, 12, clLime}}},
        PaintCase{"pixel",
                  [](TCanvas& c) { c.SetPixel(7, 8, clPurple); },
                  {{7, 8, clPurple}, {8, 8, clWhite}}},
        PaintCase{"text with an opaque background",
                  [](TCanvas& c) {
                      c.Brush().SetColor(clYellow);
                      c.Font().SetColor(clBlack);
                      c.TextOut(10, 10, "Ш");
                  },
                  {{10, 10, clYellow}}}));

TEST(PaintText, TextRectIsClippedAndRotatedTextRunsUpwards) {
    qt::testing::EnsureRenderer();
    TCanvas c;
    // Without a background fill, whatever is not white in the image comes from the letters.
    c.Brush().SetStyle(bsClear);
    c.Font().SetSize(10);
    c.Font().SetColor(clBlack);
    // Twelve wide letters need far more than the 30 pixels of the rectangle, so an unclipped run
    // would reach the strip checked from x = 40.
    c.TextRect(Rect(10, 10, 40, 30), 10, 10, "ЖЖЖЖЖЖЖЖЖЖЖЖ");
    QImage img = Paint(c.Ops());
    EXPECT_GT(InkIn(img, QRect(10, 10, 30, 20)), 20);
    EXPECT_EQ(InkIn(img, QRect(40, 0, 80, 40)), 0) << "text drawn outside its clip";

    TCanvas up;
    up.Brush().SetStyle(bsClear);
    up.Font().SetSize(10);
    // Orientation is in tenths of a degree counter-clockwise: 900 is a quarter turn, and the run
    // climbs from (40, 110) towards smaller y.
    up.Font().SetOrientation(900);
    up.TextOut(40, 110, "Вертикаль");
    QImage v = Paint(up.Ops());
    EXPECT_GT(InkIn(v, QRect(40, 40, 20, 70)), 20) << "rotated text runs up from its origin";
    EXPECT_EQ(InkIn(v, QRect(70, 0, 50, 120)), 0);
    EXPECT_EQ(InkIn(v, QRect(0, 111, 120, 9)), 0);
}

// A grid's vertical titles (narrow flag columns under a common heading) under the real fonts, on the
// screen's painter and on the off-screen raster: each caption inks its own cell along most of its
// length and nothing of it strays into its neighbours' cells.
TEST(PaintText, AGridsVerticalTitlesInkTheirOwnCellsOnScreenAndOffScreen) {
    qt::testing::EnsureRenderer();
    textfit::RealFonts fonts;
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 160);
    auto* grid = new TDBGridEh(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 200, 160);
    grid->SetOptions(grid->Options() & ~dgIndicator);
    // The bar in a caption separates title levels. The equal first parts form the common heading
    // at level 0, and the parts after the bar become the cells of level 1.
    const char* captions[] = {"Наличие|на складах", "Наличие|накладной", "Наличие|счета"};
    // Must stay in the order of captions: captions, bottoms and cells are matched by index below.
    const char* bottoms[] = {"на складах", "накладной", "счета"};
    for (const char* caption : captions) {
        auto& column = grid->AddColumn("");
        column.SetTitleCaption(caption);
        column.SetTitleOrientation(tohVertical);
        column.SetWidth(24);
    }
    // A caption without a bar adds no cell at level 1, which is why three cells are expected from
    // four columns.
    grid->AddColumn("").SetTitleCaption("Карта");
    std::vector<TRect> cells;
    for (const auto& cell : grid->TitleCells())
        if (cell.Level == 1) cells.push_back(cell.Rect);
    ASSERT_EQ(cells.size(), 3u);

    TCanvas screen;
    screen.SetClipRect({0, 0, grid->Width(), grid->Height()});
    grid->PaintTo(screen, 0, 0);
    QImage painted(grid->Width(), grid->Height(), QImage::Format_RGB32);
    painted.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&painted);
        qt::detail::PaintOps(p, screen.Ops());
    }
    TBitmap raster(grid->Width(), grid->Height());
    grid->PaintTo(raster.Canvas(), 0, 0);
    QImage offScreen = qt::detail::ToImage(raster);

    for (const auto& [name, image] : {std::pair{"screen", &painted}, std::pair{"off screen", &offScreen}}) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            SCOPED_TRACE(std::string(name) + ": " + captions[i]);
            const TRect cell = cells[i];
            // The width of the caption laid flat is the height it should take up once turned.
            const int length = TextExtentOf(grid->Font(), bottoms[i]).cx;
            // the rows and columns of the cell (its frame left out) that hold dark ink
            int top = cell.Bottom, bottom = cell.Top, left = cell.Right, right = cell.Left;
            // The bounds start inverted, so a cell without ink gives a negative extent and fails
            // the checks below instead of passing by chance.
            for (int y = cell.Top + 1; y < cell.Bottom - 1; ++y)
                for (int x = cell.Left + 1; x < cell.Right - 1; ++x)
                    if (qGray(image->pixel(x, y)) < 100) {
                        top = std::min(top, y), bottom = std::max(bottom, y);
                        left = std::min(left, x), right = std::max(right, x);
                    }
            // Letters need not fill their whole advance, so the ink may be somewhat shorter than
            // the measure. For a length of 40 the extent has to be from 30 to 42 rows.
            EXPECT_GE(bottom - top + 1, length * 3 / 4) << "the caption runs along its cell";
            EXPECT_LE(bottom - top + 1, length + 2);
            EXPECT_GT(right - left, 3) << "its letters stand across the cell";
        }
    }
}

// A turned run shows the flat run's letters turned with it, in the layouts' bitmap face (MS Sans Serif
// 8) as in a scalable one (Tahoma), on the screen's painter and on the off-screen raster: the painter
// cannot turn a bitmap face's letters, which stood upright one above the other.
TEST(PaintText, ATurnedRunTurnsItsLettersOnScreenAndOffScreen) {
    qt::testing::EnsureRenderer();
    textfit::RealFonts fonts;
    for (const char* face : {"MS Sans Serif", "Tahoma"}) {
        SCOPED_TRACE(face);
        TFont font;
        font.SetName(face);
        font.SetSize(8);
        font.SetColor(clBlack);
        const std::string text = "Наличие";
        const int w = TextExtentOf(font, text).cx, lh = FontLineHeight(font);
        // The turned run starts at y = 4 + w and has to fit into the 120 rows of the image.
        ASSERT_LT(w, 100);
        // flat from (4, 4); turned up from (60, 4 + w), so that it stands over the same rows
        auto draw = [&](TCanvas& c) {
            c.Brush().SetStyle(bsClear);
            c.SetFont(font);
            c.TextOut(4, 4, text);
            c.Font().SetOrientation(900);
            c.TextOut(60, 4 + w, text);
        };
        TCanvas screen;
        draw(screen);
        QImage painted = Paint(screen.Ops());
        TBitmap raster(120, 120);
        raster.Canvas().Brush().SetColor(clWhite);
        raster.Canvas().FillRect(Rect(0, 0, 120, 120));
        draw(raster.Canvas());
        QImage offScreen = qt::detail::ToImage(raster);
        for (const auto& [name, image] : {std::pair{"screen", &painted}, std::pair{"off screen", &offScreen}}) {
            SCOPED_TRACE(name);
            // Lambdas could not capture structured bindings before C++20, so the pointer is
            // captured under a name of its own.
            auto dark = [&, image = image](int x, int y) { return qGray(image->pixel(x, y)) < 128; };
            // a flat pixel (u along the run, v down) turned counter-clockwise about the run's start
            int ink = 0, same = 0;
            for (int u = 0; u < w; ++u)
                for (int v = 0; v < lh; ++v) {
                    // With w = 40 the flat pixel (4, 4), where u and v are 0, is matched with (60,
                    // 43), and the last column, u = 39, with (60, 4). Moving down in the flat run
                    // means moving right in the turned one.
                    const bool flat = dark(4 + u, 4 + v), turned = dark(60 + v, 4 + w - u - 1);
                    // Counts pixels that are dark in either run, and the next line those dark in
                    // both. Pixels blank in both are left out, as they would push the agreement
                    // up.
                    if (flat || turned) ++ink;
                    if (flat && turned) ++same;
                }
            // Two empty images would agree perfectly, 0 >= 0, so there must be ink before the
            // ratio means anything.
            ASSERT_GT(ink, 20);
            // Nine tenths in whole numbers: 200 pixels of ink need at least 180 in common.
            EXPECT_GE(same * 10, ink * 9) << same << " of " << ink << " pixels of ink agree";
        }
    }
}

TEST(PaintText, DrawTextLinesAndUnclippedTextPaintWhereTheModelLaidThemOut) {
    qt::testing::EnsureRenderer();
    TCanvas c;
    c.Brush().SetStyle(bsClear);
    TRect r = Rect(0, 0, 60, 100);
    c.DrawText("один два три четыре", r, DT_WORDBREAK);
    QImage img = Paint(c.Ops());
    // The text was the last thing recorded, so back() is its operation. The 60 pixel width has to
    // break it, or the loop below would not test separate lines.
    ASSERT_GE(c.Ops().back().Lines.size(), 2u);
    for (std::size_t i = 0; i < c.Ops().back().Lines.size(); ++i) {
        // Lines and LinePoints run in parallel; each point is the top left corner from which one
        // line's ink is looked for.
        TPoint p = c.Ops().back().LinePoints[i];
        EXPECT_GT(InkIn(img, QRect(p.X, p.Y, 60, FontLineHeight(c.Font()))), 0) << "line " << i;
    }
}

TEST(PaintPictures, AConvertedPictureIsReusedWhileItsPixelsStayTheSame) {
    qt::testing::EnsureRenderer();
    auto photo = Checker(clRed, clBlue);
    TCanvas c;
    c.StretchDraw(Rect(0, 0, 40, 40), photo.get());
    Paint(c.Ops());
    // Taken after the first paint, which may itself convert the picture; from here on a repeat
    // must cost nothing.
    const long before = qt::detail::PictureConversions();
    for (int i = 0; i < 5; ++i) {
        TCanvas again; // a fresh snapshot every paint, as a form's display list makes
        again.StretchDraw(Rect(0, 0, 40, 40), photo.get());
        Paint(again.Ops());
    }
    EXPECT_EQ(qt::detail::PictureConversions(), before);
    // One changed pixel must be enough to make the kept conversion stale, and it may cost only a
    // single new one.
    photo->SetPixel(0, 0, clLime);
    TCanvas changed;
    changed.StretchDraw(Rect(0, 0, 40, 40), photo.get());
    QImage img = Paint(changed.Ops());
    EXPECT_EQ(qt::detail::PictureConversions(), before + 1);
    // Pixel (0, 0) of the 4 by 4 picture covers x and y from 0 to 9 when stretched to 40, so (1,
    // 1) is well inside it and can be compared exactly.
    EXPECT_EQ(PixelAt(img, 1, 1), clLime);
}

TEST(TextMetrics, RealFontsMeasureAndBitmapsGetRealGlyphs) {
    qt::testing::EnsureRenderer();
    ASSERT_NE(CurrentTextMetrics(), nullptr);
    TFont f; // MS Sans Serif 8, drawn with Wine's MS Sans Serif
    const int lh = FontLineHeight(f);
    EXPECT_GE(lh, 12);
    EXPECT_LE(lh, 18);
    EXPECT_GT(FontAscent(f), lh / 2);
    EXPECT_LT(FontAscent(f), lh);
    // shaped runs: the width of a word is its own measure, and wide letters are wider
    EXPECT_GT(TextExtentOf(f, "ШШШШ").cx, TextExtentOf(f, "iiii").cx);
    EXPECT_EQ(TextExtentOf(f, "").cx, 0);
    f.SetStyle(fsBold);
    EXPECT_GT(TextExtentOf(f, "Приём пациентов").cx, 0);

    TBitmap bmp(80, 20);
    bmp.Canvas().Font().SetSize(10);
    // Keeps the background out of the count, so the pixels found below belong to the letters.
    bmp.Canvas().Brush().SetStyle(bsClear);
    bmp.Canvas().TextOut(2, 2, "Жук");
    int ink = 0, grey = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x) {
            TColor c = bmp.Pixel(x, y);
            if (c != clWhite) ++ink;
            if (c != clWhite && c != clBlack) ++grey; // anti-aliased edges: real glyphs, not blocks
        }
    EXPECT_GT(ink, 20);
    EXPECT_GT(grey, 0);
    // The far corner lies beyond the short word and shows that the bitmap is white where nothing
    // was drawn.
    EXPECT_EQ(bmp.Pixel(79, 19), clWhite);
}

// The layouts' fonts draw with Wine's Tahoma and MS Sans Serif (Windows' metrics, Cyrillic included);
// Arial, Times New Roman and Courier New stay on Liberation.
TEST(TextMetrics, LayoutFontsAreWinesWithWindowsMetrics) {
    qt::testing::EnsureRenderer();
    const std::pair<const char*, const char*> families[] = {
        {"Tahoma", "Tahoma"},           {"MS Sans Serif", "MS Sans Serif"}, {"Microsoft Sans Serif", "MS Sans Serif"},
        {"Arial", "Liberation Sans"},   {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"},
        {"Verdana", "DejaVu Sans"},
    };
    // Pairs the name a form asks for with the family that is really used; several names may share
    // one family.
    for (auto [name, family] : families) EXPECT_EQ(qt::detail::MappedFamily(name), family) << name;
    // every size the layouts use, regular and bold, is the real face (not a substitute) with Cyrillic
    for (const char* name : {"Tahoma", "MS Sans Serif"})
        for (int size = 7; size <= 14; ++size)
            for (TFontStyles style : {TFontStyles(0), TFontStyles(fsBold)}) {
                const QFont& q = qt::detail::FontOf(name, size, style);
                const QFontInfo info(q);
                // Either family is accepted for both names; a third one means that Qt has put a
                // substitute in place.
                EXPECT_TRUE(info.family() == "Tahoma" || info.family() == "MS Sans Serif")
                    << name << " " << size << " " << info.family().toStdString();
                EXPECT_EQ(info.bold(), style == fsBold) << name << " " << size;
                // A face can load and still lack Cyrillic, so one letter is asked for directly.
                EXPECT_TRUE(QFontMetrics(q).inFont(QChar(0x0416))) << name << " " << size; // Ж
            }
    // Windows' line heights and ascents at 96 dpi
    struct Case {
        const char* name;
        int size;
        TFontStyles style;
        int height, ascent;
    } cases[] = {
        {"MS Sans Serif", 8, 0, 13, 11}, {"Tahoma", 8, 0, 13, 11}, {"Tahoma", 8, fsBold, 13, 11},
        {"Tahoma", 10, 0, 16, 13},       {"Tahoma", 12, 0, 19, 16},
    };
    for (const auto& c : cases) {
        TFont f;
        f.SetName(c.name);
        f.SetSize(c.size);
        f.SetStyle(c.style);
        EXPECT_EQ(FontLineHeight(f), c.height) << c.name << " " << c.size;
        EXPECT_EQ(FontAscent(f), c.ascent) << c.name << " " << c.size;
    }
    // Tahoma is narrower than Arial's metric, which cut the layouts' captions
    TFont tahoma, arial;
    tahoma.SetName("Tahoma");
    arial.SetName("Arial");
    EXPECT_LT(TextExtentOf(tahoma, "Соколова Анна Викторовна").cx, TextExtentOf(arial, "Соколова Анна Викторовна").cx);
    EXPECT_GT(TextExtentOf(tahoma, "Соколова Анна Викторовна").cx, 100);
}

} // namespace

namespace {

// Buttons' stock pictures come from the Tango theme at the size asked for, with their transparent parts.
TEST(Icons, TheThemesIconsLoadAtTheirSizeWithTransparentCorners) {
    qt::testing::EnsureRenderer();
    // The table turns a button's key into the name of a theme icon. Handing back the key's own
    // name lets the test ask for icons directly.
    vcl::InstallStockTable([](const vcl::TStockKey& k) { return k.Name; });
    for (int size : {16, 32}) {
        const vcl::TBitmap* icon = vcl::StockPicture({"TForm", "view-refresh", -1}, size);
        ASSERT_NE(icon, nullptr) << size;
        EXPECT_EQ(icon->Width(), size);
        EXPECT_EQ(icon->Height(), size);
        EXPECT_TRUE(icon->Transparent());
        // The corner pixel has to hold the transparent colour itself, or the icon would be drawn
        // with a visible box.
        EXPECT_EQ(icon->Pixel(0, 0), icon->TransparentColor());
        int ink = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) ink += icon->Pixel(x, y) != icon->TransparentColor();
        // More than a quarter must be picture: over 64 of 256 pixels at size 16, over 256 of 1024
        // at size 32.
        EXPECT_GT(ink, size * size / 4) << size;
    }
    EXPECT_EQ(vcl::StockPicture({"TForm", "no-such-icon", -1}, 16), nullptr);
    // The table outlives the test, so it is taken out again for whatever runs next.
    vcl::InstallStockTable(nullptr);
}

} // namespace
