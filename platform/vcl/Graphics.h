#pragma once
// Colours, fonts, pens, brushes, the recording canvas and the pictures drawn on it.
//
// TCanvas records every drawing call in a display list (TDrawOp) that tests inspect; a canvas bound
// to a TBitmap also rasterises each call into the bitmap's pixels. Text is measured with a built-in
// deterministic metric (TextExtentOf), so widths and heights never depend on installed fonts.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vcl/Classes.h"

namespace vcl {

// ---- geometry

struct TPoint {
    int X = 0, Y = 0;
    bool operator==(const TPoint&) const = default;
};
struct TSize {
    int cx = 0, cy = 0;
    bool operator==(const TSize&) const = default;
};
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    bool operator==(const TRect&) const = default;
};
inline TPoint Point(int x, int y) {
    return {x, y};
}
inline TRect Rect(int l, int t, int r, int b) {
    return {l, t, r, b};
}
inline TRect Bounds(int l, int t, int w, int h) {
    return {l, t, l + w, t + h};
}
TRect IntersectRect(const TRect& a, const TRect& b);
TRect OffsetRect(const TRect& r, int dx, int dy);
TRect InflateRect(const TRect& r, int dx, int dy);

// ---- colours: 0x00BBGGRR; system colours are 0xFF000000 + the system colour index

using TColor = std::int32_t;
constexpr TColor TColorOf(std::uint32_t v) {
    return static_cast<TColor>(v);
}

constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                 clLtGray = 0xC0C0C0, clDkGray = 0x808080, clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6,
                 clCream = 0xF0FBFF, clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF, clDefault = 0x20000000;
constexpr TColor clSystemColor = TColorOf(0xFF000000u);
constexpr TColor clScrollBar = TColorOf(0xFF000000u), clBackground = TColorOf(0xFF000001u),
                 clActiveCaption = TColorOf(0xFF000002u), clInactiveCaption = TColorOf(0xFF000003u),
                 clMenu = TColorOf(0xFF000004u), clWindow = TColorOf(0xFF000005u),
                 clWindowFrame = TColorOf(0xFF000006u), clMenuText = TColorOf(0xFF000007u),
                 clWindowText = TColorOf(0xFF000008u), clCaptionText = TColorOf(0xFF000009u),
                 clActiveBorder = TColorOf(0xFF00000Au), clInactiveBorder = TColorOf(0xFF00000Bu),
                 clAppWorkSpace = TColorOf(0xFF00000Cu), clHighlight = TColorOf(0xFF00000Du),
                 clHighlightText = TColorOf(0xFF00000Eu), clBtnFace = TColorOf(0xFF00000Fu),
                 clBtnShadow = TColorOf(0xFF000010u), clGrayText = TColorOf(0xFF000011u),
                 clBtnText = TColorOf(0xFF000012u), clInactiveCaptionText = TColorOf(0xFF000013u),
                 clBtnHighlight = TColorOf(0xFF000014u), cl3DDkShadow = TColorOf(0xFF000015u),
                 cl3DLight = TColorOf(0xFF000016u), clInfoText = TColorOf(0xFF000017u),
                 clInfoBk = TColorOf(0xFF000018u), clHotLight = TColorOf(0xFF00001Au),
                 clGradientActiveCaption = TColorOf(0xFF00001Bu),
                 clGradientInactiveCaption = TColorOf(0xFF00001Cu), clMenuHighlight = TColorOf(0xFF00001Du),
                 clMenuBar = TColorOf(0xFF00001Eu);

constexpr TColor RGB(int r, int g, int b) {
    return static_cast<TColor>((static_cast<std::uint32_t>(b & 0xFF) << 16) |
                               (static_cast<std::uint32_t>(g & 0xFF) << 8) |
                               static_cast<std::uint32_t>(r & 0xFF));
}
inline int GetRValue(TColor c) {
    return c & 0xFF;
}
inline int GetGValue(TColor c) {
    return (c >> 8) & 0xFF;
}
inline int GetBValue(TColor c) {
    return (c >> 16) & 0xFF;
}
// A system colour's current value from the system colour table (index 0..30).
TColor GetSysColor(int index);
void SetSysColor(int index, TColor value);
// Plain RGB of any colour (system colours looked up; clNone and clDefault give black).
TColor ColorToRGB(TColor color);
// "clRed", ... for the 52 named colours; otherwise "$00BBGGRR".
std::string ColorToString(TColor color);
// Names (case-insensitive) or integers ("$00FF0000", "16711680", "-16777201"); EConvertError else.
TColor StringToColor(std::string_view text);
bool IdentToColor(std::string_view ident, TColor& color);
bool ColorToIdent(TColor color, std::string& ident);
// The 52 colour names in the class library's order.
const std::vector<std::pair<std::string, TColor>>& ColorNames();

// ---- font, pen, brush

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;
enum TFontPitch { fpDefault, fpVariable, fpFixed };

class TGraphicsObject : public TPersistent {
public:
    TNotifyEvent OnChange;

protected:
    void Changed();
};

class TFont : public TGraphicsObject {
public:
    TFont();
    const std::string& Name() const { return name_; }
    void SetName(const std::string& v);
    int Size() const { return size_; }
    void SetSize(int v);
    // Character height in pixels, negative as stored in streams (-11 for 8 points at 96 dpi).
    int Height() const;
    void SetHeight(int v);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles v);
    TColor Color() const { return color_; }
    void SetColor(TColor v);
    int Charset() const { return charset_; }
    void SetCharset(int v);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch v);
    // Rotation in tenths of a degree (900 = text running upwards).
    int Orientation() const { return orientation_; }
    void SetOrientation(int v);
    void Assign(const TPersistent& source) override;
    bool operator==(const TFont& other) const;

private:
    std::string name_ = "MS Sans Serif";
    int size_ = 8;
    TFontStyles style_ = 0;
    TColor color_ = clWindowText;
    int charset_ = 1;
    TFontPitch pitch_ = fpDefault;
    int orientation_ = 0;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode { pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmXor };
class TPen : public TGraphicsObject {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor v);
    int Width() const { return width_; }
    void SetWidth(int v);
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle v);
    TPenMode Mode() const { return mode_; }
    void SetMode(TPenMode v);
    void Assign(const TPersistent& source) override;

private:
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
};

enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};
class TBrush : public TGraphicsObject {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor v);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle v);
    void Assign(const TPersistent& source) override;

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};

// Text measurement: the installed text metrics (a renderer's real fonts) or the built-in deterministic
// metric, which stays the default so that tests never depend on installed fonts.
TSize TextExtentOf(const TFont& font, std::string_view text);
// Where DrawText's word break (DT_WORDBREAK) cuts one line for a width: the rows as byte ranges
// [first, second) of the line; the blanks at a cut belong to no row. An empty line is one empty row.
std::vector<std::pair<std::size_t, std::size_t>> WrapSpans(const TFont& font, const std::string& line, int width);
// Pixel height of a text line (ascent + descent), the part above the baseline, the width of one character.
int FontLineHeight(const TFont& font);
int FontAscent(const TFont& font);
int CharWidthOf(const TFont& font, char32_t ch);

class TBitmap;
struct TDrawOp;

// How text is measured and drawn into bitmaps. A renderer installs the metrics of real fonts before
// the first control exists (layouts measured under one metric are not laid out again).
class TTextMetrics {
public:
    virtual ~TTextMetrics();
    virtual int LineHeight(const TFont& font) = 0;
    virtual int Ascent(const TFont& font) = 0;
    // Width of a run as shaped (kerning and ligatures included), not the sum of its characters.
    virtual int TextWidth(const TFont& font, std::string_view text) = 0;
    virtual int CharWidth(const TFont& font, char32_t ch) = 0;
    // Draws one text run of a display-list entry (font, colour and orientation of op) with its top-left
    // at origin, confined to clip, into the bitmap's pixels; false leaves it to the built-in blocks.
    virtual bool DrawRun(TBitmap&, const TRect& /*clip*/, const TDrawOp& /*op*/, TPoint /*origin*/,
                         const std::string& /*text*/) {
        return false;
    }
};
// Installs text metrics (nullptr: the built-in metric); returns the previous ones.
TTextMetrics* InstallTextMetrics(TTextMetrics* metrics);
TTextMetrics* CurrentTextMetrics();

// ---- DrawText flags
constexpr unsigned DT_LEFT = 0, DT_TOP = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4, DT_BOTTOM = 8,
                   DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100,
                   DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800, DT_PATH_ELLIPSIS = 0x4000,
                   DT_END_ELLIPSIS = 0x8000, DT_WORD_ELLIPSIS = 0x40000;
// TextRect / TextOut alignment
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TVerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };

class TGraphic;
class TBitmap;

// One recorded drawing call, in device coordinates (after the canvas origin was applied).
enum class TDrawKind {
    Line,
    Polyline,
    Polygon,
    Rectangle,
    FillRect,
    FrameRect,
    RoundRect,
    Ellipse,
    Text,     // TextOut and TextRect: Points[0] is the text origin, Rect the clip (TextRect)
    DrawText, // one entry per call; Lines and LinePoints hold the laid-out lines
    Gradient, // vertical gradient from Color to Color2 over Rect
    Picture,  // Draw/StretchDraw: Rect is the destination
    Pixel,
};

struct TDrawOp {
    TDrawKind Kind = TDrawKind::Line;
    TRect Rect;
    std::vector<TPoint> Points;
    TColor PenColor = clBlack;
    int PenWidth = 1;
    TPenStyle PenStyle = psSolid;
    TColor BrushColor = clWhite;
    TBrushStyle BrushStyle = bsSolid;
    std::string FontName;
    int FontSize = 8;
    TFontStyles FontStyle = 0;
    TColor FontColor = clBlack;
    int FontOrientation = 0;
    std::string Text;
    std::vector<std::string> Lines;
    std::vector<TPoint> LinePoints;
    unsigned Flags = 0;
    TColor Color = clBlack;
    TColor Color2 = clBlack;
    int RX = 0, RY = 0;
    std::shared_ptr<const TBitmap> Image; // a snapshot of what was drawn (Picture)
    TRect Clip;                           // the canvas clip rectangle at the time of the call
};

class TCanvas : public TPersistent {
public:
    TCanvas();
    // A canvas that draws into a bitmap's pixels (and records).
    explicit TCanvas(TBitmap* target);
    ~TCanvas() override;

    TPen& Pen() { return pen_; }
    TBrush& Brush() { return brush_; }
    TFont& Font() { return font_; }
    void SetFont(const TFont& f) { font_.Assign(f); }
    TPoint PenPos() const { return penPos_; }
    void SetPenPos(TPoint p) { penPos_ = p; }

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void RoundRect(int x1, int y1, int x2, int y2, int rx, int ry);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    void Polygon(const std::vector<TPoint>& points);
    void Polyline(const std::vector<TPoint>& points);
    void TextOut(int x, int y, const std::string& text);
    void TextRect(const TRect& r, int x, int y, const std::string& text);
    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;
    TSize TextExtent(const std::string& text) const;
    // Windows DrawText: returns the height of the text; with DT_CALCRECT only measures and widens or
    // heightens r.
    int DrawText(const std::string& text, TRect& r, unsigned flags);
    // Vertical gradient from the top colour to the bottom colour.
    void GradientFillVertical(const TRect& r, TColor top, TColor bottom);
    void Draw(int x, int y, const TGraphic* graphic);
    void StretchDraw(const TRect& r, const TGraphic* graphic);
    TColor Pixels(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    // The region drawing is confined to (device coordinates); the whole plane by default.
    TRect ClipRect() const;
    void SetClipRect(const TRect& r);
    // Offset added to every coordinate (used when a parent paints its children).
    TPoint Origin() const { return origin_; }
    void SetOrigin(TPoint p) { origin_ = p; }

    const std::vector<TDrawOp>& Ops() const { return ops_; }
    void ClearOps() { ops_.clear(); }
    // Hands the display list over (the canvas keeps an empty one).
    std::vector<TDrawOp> TakeOps() { return std::exchange(ops_, {}); }
    void ReserveOps(std::size_t n) { ops_.reserve(n); }
    // Replays the display list into a bitmap of the given size (background white).
    void Rasterise(TBitmap& target) const;
    TBitmap* Target() const { return target_; }

    TNotifyEvent OnChange;

private:
    TDrawOp Make(TDrawKind kind) const;
    void Emit(TDrawOp op);
    TPoint Dev(int x, int y) const { return {x + origin_.X, y + origin_.Y}; }
    TRect Dev(const TRect& r) const { return OffsetRect(r, origin_.X, origin_.Y); }

    TPen pen_;
    TBrush brush_;
    TFont font_;
    TPoint penPos_;
    TPoint origin_;
    TRect clip_;
    bool clipped_ = false;
    TBitmap* target_ = nullptr;
    std::vector<TDrawOp> ops_;
};

// Renders one display-list entry into a bitmap (the rasteriser behind TCanvas).
void RasteriseOp(TBitmap& target, const TDrawOp& op);

// ---- pictures

class TGraphic : public TPersistent {
public:
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const { return Width() == 0 || Height() == 0; }
    // Renders into a destination rectangle of a canvas (scaling when sizes differ).
    virtual void Draw(TCanvas& canvas, const TRect& r) const;
    // The pixels as a bitmap (for drawing and conversion).
    virtual const TBitmap& AsBitmap() const = 0;
    virtual void LoadFromBytes(std::string_view bytes) = 0;
    virtual std::string SaveToBytes() const = 0;
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v) { transparent_ = v; }
    TNotifyEvent OnChange;

protected:
    void Changed();
    bool transparent_ = false;
};

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };
enum TTransparentMode { tmAuto, tmFixed };

class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(int width, int height);
    ~TBitmap() override;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetWidth(int w) { SetSize(w, height_); }
    void SetHeight(int h) { SetSize(width_, h); }
    // Keeps the pixels that still fit; new pixels are white.
    void SetSize(int w, int h);
    TCanvas& Canvas();
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor c);
    // Raw pixel row access, 0x00BBGGRR.
    const std::vector<TColor>& Data() const { return pixels_; }
    std::vector<TColor>& Data() { return pixels_; }

    TPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TPixelFormat f) { pixelFormat_ = f; }
    // tmAuto takes the bottom-left pixel; image lists take pixel (0, 0) (see TImageList).
    TColor TransparentColor() const;
    void SetTransparentColor(TColor c);
    TTransparentMode TransparentMode() const { return transparentMode_; }
    void SetTransparentMode(TTransparentMode m) { transparentMode_ = m; }
    // Pixels whose colour equals the given one become true in the mask.
    std::vector<bool> Mask(TColor transparent) const;

    const TBitmap& AsBitmap() const override { return *this; }
    // Windows BMP files (1, 4, 8, 24 and 32 bits, uncompressed or RLE8); saved as 24-bit.
    void LoadFromBytes(std::string_view bytes) override;
    std::string SaveToBytes() const override;
    void Assign(const TPersistent& source) override;
    bool SamePixels(const TBitmap& other) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<TColor> pixels_;
    TPixelFormat pixelFormat_ = pf24bit;
    TColor transparentColor_ = clDefault;
    TTransparentMode transparentMode_ = tmAuto;
    std::unique_ptr<TCanvas> canvas_;
};

enum TJPEGScale { jsFullSize, jsHalf, jsQuarter, jsEighth };
enum TJPEGPerformance { jpBestQuality, jpBestSpeed };

// JPEG pictures through libjpeg: decoded on load (with the chosen scale), encoded with the chosen
// quality on save.
class TJPEGImage : public TGraphic {
public:
    TJPEGImage();
    ~TJPEGImage() override;
    int Width() const override;
    int Height() const override;
    const TBitmap& AsBitmap() const override;
    void LoadFromBytes(std::string_view bytes) override;
    std::string SaveToBytes() const override;
    void Assign(const TPersistent& source) override;
    int CompressionQuality() const { return quality_; }
    void SetCompressionQuality(int q);
    TJPEGScale Scale() const { return scale_; }
    void SetScale(TJPEGScale s);
    bool Grayscale() const { return grayscale_; }
    void SetGrayscale(bool g);
    TJPEGPerformance Performance() const { return performance_; }
    void SetPerformance(TJPEGPerformance p) { performance_ = p; }
    // Decodes again with the current scale (after SetScale on a loaded picture).
    void DIBNeeded() const;

private:
    std::string data_; // the compressed form last loaded or saved
    mutable std::unique_ptr<TBitmap> bitmap_;
    mutable bool decoded_ = false;
    int quality_ = 90;
    TJPEGScale scale_ = jsFullSize;
    bool grayscale_ = false;
    TJPEGPerformance performance_ = jpBestQuality;
};

// Holds one graphic of any kind.
class TPicture : public TPersistent {
public:
    TPicture();
    ~TPicture() override;
    TGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphic(const TGraphic* g);
    // Makes the graphic a bitmap (converting what is held) and returns it.
    TBitmap& Bitmap();
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }
    // By extension (.bmp, .jpg, .jpeg) for files; by signature for bytes.
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;
    void LoadFromBytes(std::string_view bytes);
    std::string SaveToBytes() const;
    void Clear();
    void Assign(const TPersistent& source) override;
    TNotifyEvent OnChange;

private:
    void Changed();
    std::unique_ptr<TGraphic> graphic_;
};

// Helpers shared with the rasteriser.
TColor BlendColor(TColor a, TColor b, int num, int den);
// The colour with each channel moved toward white (Lighten) or black (Darken) by percent.
TColor Lighten(TColor c, int percent);
TColor Darken(TColor c, int percent);

} // namespace vcl
