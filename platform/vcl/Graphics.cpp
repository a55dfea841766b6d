/*
 * Turns drawing calls into pixels and keeps pictures in memory. A canvas call copies the current
 * pen, brush, font and clip into a draw operation in device coordinates; the operation is appended
 * to the canvas's list and, when the canvas belongs to a bitmap, rasterised into it at once. A
 * canvas without a bitmap is replayed later from that list in recorded order. Text is measured
 * either by an installed metrics object or by a built-in block font, and wrapping, ellipsis and
 * glyph drawing use the same source so that they agree. Bitmaps read and write the BMP format, and
 * a picture holds its own copy of a bitmap or JPEG.
 */
#include "vcl/Graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "rtl/Encoding.h"

namespace vcl {

// ---- geometry

TRect IntersectRect(const TRect& a, const TRect& b) {
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    // Rectangles that do not meet give an empty result instead of a negative one: spans 0..10 and
    // 20..30 yield Left 20 and Right 10, and Right is then raised to 20. Text drawing uses this as
    // its clip, so nothing is painted.
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}
TRect OffsetRect(const TRect& r, int dx, int dy) {
    return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}
// Negative amounts shrink the rectangle, which is how a wide pen's frames step inwards. There is
// no clamp: a box 1 wide shrunk by 1 ends with Right below Left, and the fill loops then simply do
// not run.
TRect InflateRect(const TRect& r, int dx, int dy) {
    return {r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy};
}

// ---- colours

namespace {

// The classic Windows scheme ("Windows Standard"), by the system's colour index: scroll bar, desktop,
// active and inactive caption, menu, window, window frame, menu text, window text, caption text, active
// and inactive border, application work space, highlight, highlight text, button face, button shadow,
// grey text, button text, inactive caption text, button highlight, 3-D dark shadow, 3-D light, info
// text, info background, (unused), hot light, gradient active and inactive caption, menu highlight,
// menu bar.
std::array<TColor, 31> gSysColors = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240), RGB(192, 192, 192), RGB(10, 36, 106),
    RGB(212, 208, 200)};

} // namespace

// An index outside the table answers black instead of failing, so a colour value with an odd low
// byte still resolves.
TColor GetSysColor(int index) {
    if (index < 0 || index >= static_cast<int>(gSysColors.size())) return clBlack;
    return gSysColors[static_cast<std::size_t>(index)];
}

// The value is resolved before it is stored, because ColorToRGB hands a table entry back without
// looking it up a second time. The table must therefore hold plain RGB values. An index out of
// range is ignored.
void SetSysColor(int index, TColor value) {
    if (index >= 0 && index < static_cast<int>(gSysColors.size()))
        gSysColors[static_cast<std::size_t>(index)] = ColorToRGB(value);
}

TColor ColorToRGB(TColor color) {
    auto u = static_cast<std::uint32_t>(color);
    // A high byte of FF marks a system colour whose low byte is the table index: FF00000F reads
    // entry 15, which starts as RGB(212, 208, 200). This test comes before the mask below, which
    // would otherwise strip the mark and leave the index as a colour.
    if ((u & 0xFF000000u) == 0xFF000000u) return GetSysColor(static_cast<int>(u & 0xFF));
    // These two values name no colour of their own, so drawing with them gives black. Code that
    // must tell them apart has to compare before it resolves.
    if (color == clNone || color == clDefault) return clBlack;
    return static_cast<TColor>(u & 0x00FFFFFFu);
}

// Both directions of the name conversion scan this list from the top, so if two names had equal
// values the earlier one would be the one written out. The list is built on the first call and
// shared afterwards.
const std::vector<std::pair<std::string, TColor>>& ColorNames() {
    static const std::vector<std::pair<std::string, TColor>> names = {
        {"clBlack", clBlack},
        {"clMaroon", clMaroon},
        {"clGreen", clGreen},
        {"clOlive", clOlive},
        {"clNavy", clNavy},
        {"clPurple", clPurple},
        {"clTeal", clTeal},
        {"clGray", clGray},
        {"clSilver", clSilver},
        {"clRed", clRed},
        {"clLime", clLime},
        {"clYellow", clYellow},
        {"clBlue", clBlue},
        {"clFuchsia", clFuchsia},
        {"clAqua", clAqua},
        {"clWhite", clWhite},
        {"clMoneyGreen", clMoneyGreen},
        {"clSkyBlue", clSkyBlue},
        {"clCream", clCream},
        {"clMedGray", clMedGray},
        {"clActiveBorder", clActiveBorder},
        {"clActiveCaption", clActiveCaption},
        {"clAppWorkSpace", clAppWorkSpace},
        {"clBackground", clBackground},
        {"clBtnFace", clBtnFace},
        {"clBtnHighlight", clBtnHighlight},
        {"clBtnShadow", clBtnShadow},
        {"clBtnText", clBtnText},
        {"clCaptionText", clCaptionText},
        {"clDefault", clDefault},
        {"clGradientActiveCaption", clGradientActiveCaption},
        {"clGradientInactiveCaption", clGradientInactiveCaption},
        {"clGrayText", clGrayText},
        {"clHighlight", clHighlight},
        {"clHighlightText", clHighlightText},
        {"clHotLight", clHotLight},
        {"clInactiveBorder", clInactiveBorder},
        {"clInactiveCaption", clInactiveCaption},
        {"clInactiveCaptionText", clInactiveCaptionText},
        {"clInfoBk", clInfoBk},
        {"clInfoText", clInfoText},
        {"clMenu", clMenu},
        {"clMenuBar", clMenuBar},
        {"clMenuHighlight", clMenuHighlight},
        {"clMenuText", clMenuText},
        {"clNone", clNone},
        {"clScrollBar", clScrollBar},
        {"cl3DDkShadow", cl3DDkShadow},
        {"cl3DLight", cl3DLight},
        {"clWindow", clWindow},
        {"clWindowFrame", clWindowFrame},
        {"clWindowText", clWindowText},
    };
    return names;
}

// Compares the raw value, so a system colour matches its own name and not a fixed colour that
// happens to look the same. On failure ident is left as it was.
bool ColorToIdent(TColor color, std::string& ident) {
    for (auto& [name, value] : ColorNames())
        if (value == color) {
            ident = name;
            return true;
        }
    return false;
}

bool IdentToColor(std::string_view ident, TColor& color) {
    for (auto& [name, value] : ColorNames())
        if (SameText(name, ident)) {
            color = value;
            return true;
        }
    return false;
}

std::string ColorToString(TColor color) {
    std::string ident;
    if (ColorToIdent(color, ident)) return ident;
    char buf[16];
    // Unnamed colours are written as a dollar sign and eight hex digits, for example $00030201, a
    // form StringToColor reads back to the same 32 bits. With the terminator that takes 10 of the
    // 16 bytes.
    std::snprintf(buf, sizeof buf, "$%.8X", static_cast<unsigned>(static_cast<std::uint32_t>(color)));
    return buf;
}

// Tries the colour names first, then an optionally signed number in decimal or in hex with a $ or
// 0x prefix. Text that is neither raises EConvertError; there is no fallback colour.
TColor StringToColor(std::string_view text) {
    TColor c = 0;
    if (IdentToColor(text, c)) return c;
    std::string s(text);
    auto bad = [&]() { return rtl::EConvertError("'" + s + "' is not a valid integer value"); };
    std::size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Catches empty text as well as a sign or a prefix with no digit after it, such as "-" or "$",
    // which would otherwise pass as 0.
    if (i >= s.size()) throw bad();
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        char ch = s[i];
        int d;
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (base == 16 && ch >= 'a' && ch <= 'f')
            d = ch - 'a' + 10;
        else if (base == 16 && ch >= 'A' && ch <= 'F')
            d = ch - 'A' + 10;
        else
            throw bad();
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        // Checking after each digit keeps v within 32 bits before the next multiplication, so the
        // 64-bit accumulator cannot overflow however long the text is.
        if (v > 0xFFFFFFFFull) throw bad();
    }
    // Unsigned decimals must fit a signed 32-bit value, while hex may use the full 32 bits.
    // $FF00000F is accepted and becomes a system colour; the same number in decimal, 4278190095,
    // is refused and has to be written as -16777201.
    if (base == 10 && !neg && v > 0x7FFFFFFFull) throw bad();
    if (neg) {
        if (v > 0x80000000ull) throw bad();
        return static_cast<TColor>(-static_cast<std::int64_t>(v));
    }
    return static_cast<TColor>(static_cast<std::uint32_t>(v));
}

// Moves num/den of the way from a to b in each channel, after resolving both colours. Division
// truncates towards zero: 100 to 200 at 1/4 gives 125, and 10 to 5 at 1/2 gives 8. num is not
// clamped, so the caller keeps it between 0 and den; a den of zero or less returns a.
TColor BlendColor(TColor a, TColor b, int num, int den) {
    a = ColorToRGB(a);
    b = ColorToRGB(b);
    if (den <= 0) return a;
    auto mix = [&](int x, int y) { return x + (y - x) * num / den; };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
               mix(GetBValue(a), GetBValue(b)));
}

namespace {
// Works in double so that the product cannot overflow an int, and rounds halves away from zero. c
// must not be zero; the callers here pass 100.
int MulDivRound(int a, int b, int c) {
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}
} // namespace

// Adds p percent of the distance to white. For a channel of 212 and p = 50 the distance is 43,
// half of it rounds to 22, and the result is 234. p = 0 changes nothing and p = 100 gives white.
TColor Lighten(TColor c, int p) {
    c = ColorToRGB(c);
    auto f = [&](int x) { return x + MulDivRound(255 - x, p, 100); };
    return RGB(f(GetRValue(c)), f(GetGValue(c)), f(GetBValue(c)));
}

// The counterpart towards black: it takes p percent off each channel's own value, so 212 at 50
// becomes 106.
TColor Darken(TColor c, int p) {
    c = ColorToRGB(c);
    auto f = [&](int x) { return x - MulDivRound(x, p, 100); };
    return RGB(f(GetRValue(c)), f(GetGValue(c)), f(GetBValue(c)));
}

// ---- graphics objects

void TGraphicsObject::Changed() {
    if (OnChange) OnChange(this);
}

TFont::TFont() = default;
void TFont::SetName(const std::string& v) {
    if (v != name_) {
        name_ = v;
        Changed();
    }
}
void TFont::SetSize(int v) {
    // The sign is dropped because size_ is kept as a positive point size; Height puts the sign
    // back when it reports pixels.
    if (v < 0) v = -v;
    if (v != size_) {
        size_ = v;
        Changed();
    }
}
// Converts points to pixels at 96 per inch, rounded to the nearest: 9 points give (864 + 36) / 72
// = 12. The result is negative, the Windows convention for a height that means the characters and
// not the whole line cell.
int TFont::Height() const {
    return -((size_ * 96 + 36) / 72);
}
// The sign of v is ignored, and the pixels are rounded to whole points. The round trip is
// therefore not exact for each height: 12 pixels give 9 points and read back as -12, but 14 pixels
// give 11 points and read back as -15.
void TFont::SetHeight(int v) {
    int px = v < 0 ? -v : v;
    SetSize((px * 72 + 48) / 96);
}
void TFont::SetStyle(TFontStyles v) {
    if (v != style_) {
        style_ = v;
        Changed();
    }
}
void TFont::SetColor(TColor v) {
    if (v != color_) {
        color_ = v;
        Changed();
    }
}
void TFont::SetCharset(int v) {
    if (v != charset_) {
        charset_ = v;
        Changed();
    }
}
void TFont::SetPitch(TFontPitch v) {
    if (v != pitch_) {
        pitch_ = v;
        Changed();
    }
}
void TFont::SetOrientation(int v) {
    if (v != orientation_) {
        orientation_ = v;
        Changed();
    }
}
void TFont::Assign(const TPersistent& source) {
    auto* f = dynamic_cast<const TFont*>(&source);
    if (!f) return TPersistent::Assign(source);
    // Assigning an equal font raises no change. Otherwise the fields are copied directly instead
    // of through the setters, so that listeners get one notification, after the font is complete.
    if (*f == *this) return;
    name_ = f->name_;
    size_ = f->size_;
    style_ = f->style_;
    color_ = f->color_;
    charset_ = f->charset_;
    pitch_ = f->pitch_;
    orientation_ = f->orientation_;
    Changed();
}
bool TFont::operator==(const TFont& o) const {
    return name_ == o.name_ && size_ == o.size_ && style_ == o.style_ && color_ == o.color_ &&
           charset_ == o.charset_ && pitch_ == o.pitch_ && orientation_ == o.orientation_;
}

void TPen::SetColor(TColor v) {
    if (v != color_) {
        color_ = v;
        Changed();
    }
}
void TPen::SetWidth(int v) {
    // Width 0 is valid and still draws one pixel: Raster::Dot treats widths up to 1 alike, and a
    // rectangle draws at least one frame.
    if (v < 0) v = 0;
    if (v != width_) {
        width_ = v;
        Changed();
    }
}
void TPen::SetStyle(TPenStyle v) {
    if (v != style_) {
        style_ = v;
        Changed();
    }
}
void TPen::SetMode(TPenMode v) {
    if (v != mode_) {
        mode_ = v;
        Changed();
    }
}
void TPen::Assign(const TPersistent& source) {
    auto* p = dynamic_cast<const TPen*>(&source);
    if (!p) return TPersistent::Assign(source);
    // One notification follows the whole copy. Unlike TFont::Assign it is raised even when the two
    // pens are equal.
    color_ = p->color_;
    width_ = p->width_;
    style_ = p->style_;
    mode_ = p->mode_;
    Changed();
}
void TBrush::SetColor(TColor v) {
    if (v != color_) {
        color_ = v;
        // A new colour turns a clear brush solid, so a brush that shall stay clear must get its
        // colour first and bsClear afterwards. Setting the colour it already has leaves the style
        // alone.
        if (style_ == bsClear) style_ = bsSolid;
        Changed();
    }
}
void TBrush::SetStyle(TBrushStyle v) {
    if (v != style_) {
        style_ = v;
        Changed();
    }
}
void TBrush::Assign(const TPersistent& source) {
    auto* b = dynamic_cast<const TBrush*>(&source);
    if (!b) return TPersistent::Assign(source);
    color_ = b->color_;
    style_ = b->style_;
    Changed();
}

// ---- the built-in font metric

namespace {
// The same rounding as TFont::Height without the sign, held to at least 1 so that a font of size 0
// still has a measurable cell.
int FontPixels(const TFont& f) {
    return std::max(1, (f.Size() * 96 + 36) / 72);
}

bool IsOneOf(char32_t ch, std::u32string_view set) {
    return set.find(ch) != std::u32string_view::npos;
}
} // namespace

namespace {
TTextMetrics* g_metrics = nullptr;

// Adds a fifth of the font's pixels as line spacing, at least 2. A 9-point font has 12 pixels and
// so a line of 14.
int BuiltInLineHeight(const TFont& font) {
    int px = FontPixels(font);
    return px + std::max(2, px / 5);
}

int BuiltInCharWidth(const TFont& font, char32_t ch);
} // namespace

TTextMetrics::~TTextMetrics() = default;

// Returns the former object so that a caller can put it back; nullptr restores the built-in
// measures. The pointer is not owned here, so the object must live for as long as it is installed.
// Text wrapped or placed before the switch keeps the positions it was recorded with.
TTextMetrics* InstallTextMetrics(TTextMetrics* metrics) {
    return std::exchange(g_metrics, metrics);
}

TTextMetrics* CurrentTextMetrics() {
    return g_metrics;
}

int FontLineHeight(const TFont& font) {
    return g_metrics ? g_metrics->LineHeight(font) : BuiltInLineHeight(font);
}

int FontAscent(const TFont& font) {
    if (g_metrics) return g_metrics->Ascent(font);
    // the built-in glyphs stand on a baseline a sixth of the font's pixels above the line's bottom
    return BuiltInLineHeight(font) - std::max(1, FontPixels(font) / 6);
}

int CharWidthOf(const TFont& font, char32_t ch) {
    return g_metrics ? g_metrics->CharWidth(font, ch) : BuiltInCharWidth(font, ch);
}

namespace {
// The classes are tested in order, and the order matters: 'I' is narrow and 'M' is wide although
// both are capitals. At 9 points (12 pixels) a blank or narrow character takes 3, a wide one 10, a
// capital 7 and the rest 6; bold adds 1 to each.
int BuiltInCharWidth(const TFont& font, char32_t ch) {
    int px = FontPixels(font);
    int w;
    if (ch == ' ' || ch == '\t')
        w = std::max(2, px * 3 / 10);
    else if (IsOneOf(ch, U"iljtfI.,:;!|'`()[]"))
        w = std::max(2, px * 3 / 10);
    else if (IsOneOf(ch, U"MWmwШЩЖЮЫМшщжюым@%"))
        w = std::max(3, px * 9 / 10);
    else if ((ch >= 'A' && ch <= 'Z') || (ch >= U'А' && ch <= U'Я') || ch == U'Ё')
        w = std::max(3, px * 7 / 11);
    else
        w = std::max(3, px * 6 / 11);
    if (font.Style() & fsBold) ++w;
    return w;
}
} // namespace

// The built-in width is the plain sum of the character widths, so "Ok" at 9 points is 7 + 6 = 13
// wide and 14 high. Empty text has width 0 but still the height of a line.
TSize TextExtentOf(const TFont& font, std::string_view text) {
    if (g_metrics) return {g_metrics->TextWidth(font, text), g_metrics->LineHeight(font)};
    int w = 0;
    std::size_t pos = 0;
    while (pos < text.size())
        w += BuiltInCharWidth(font, rtl::Utf8Next(text, pos));
    return {w, BuiltInLineHeight(font)};
}

// ---- canvas

TCanvas::TCanvas() = default;
TCanvas::TCanvas(TBitmap* target) : target_(target) {}
TCanvas::~TCanvas() = default;

// The clip is stored in device coordinates and reported in the caller's, so the origin is taken
// off again. Without a clip the answer is the target's area, or a very large rectangle for a
// canvas that only records.
TRect TCanvas::ClipRect() const {
    if (clipped_) return OffsetRect(clip_, -origin_.X, -origin_.Y);
    if (target_) return {-origin_.X, -origin_.Y, target_->Width() - origin_.X, target_->Height() - origin_.Y};
    return {-1000000, -1000000, 1000000, 1000000};
}

// Replaces the former clip; the two are not intersected. The rectangle is converted with the
// origin of this moment, so moving the origin later does not move the clip.
void TCanvas::SetClipRect(const TRect& r) {
    clip_ = Dev(r);
    clipped_ = true;
}

// Copies the drawing state into the operation, so later changes to pen, brush, font or clip do not
// affect what is already recorded. System colours are resolved here too: a scheme changed
// afterwards does not recolour old operations.
TDrawOp TCanvas::Make(TDrawKind kind) const {
    TDrawOp op;
    op.Kind = kind;
    op.PenColor = ColorToRGB(pen_.Color());
    op.PenWidth = pen_.Width();
    op.PenStyle = pen_.Style();
    op.BrushColor = ColorToRGB(brush_.Color());
    op.BrushStyle = brush_.Style();
    op.FontName = font_.Name();
    op.FontSize = font_.Size();
    op.FontStyle = font_.Style();
    op.FontColor = ColorToRGB(font_.Color());
    op.FontOrientation = font_.Orientation();
    op.Clip = clipped_ ? clip_ : TRect{-1000000, -1000000, 1000000, 1000000};
    return op;
}

void TCanvas::Emit(TDrawOp op) {
    // Rasterising has to come before the move into the list, which empties op. The notification is
    // last, so a handler finds both the pixels and the list up to date.
    if (target_) RasteriseOp(*target_, op);
    ops_.push_back(std::move(op));
    if (OnChange) OnChange(this);
}

void TCanvas::MoveTo(int x, int y) {
    penPos_ = {x, y};
}

// Draws from the pen position and leaves the pen at the new point. The end point itself is not
// painted, so in a chain of LineTo calls each joint is painted once, by the segment that starts
// there.
void TCanvas::LineTo(int x, int y) {
    auto op = Make(TDrawKind::Line);
    op.Points = {Dev(penPos_.X, penPos_.Y), Dev(x, y)};
    penPos_ = {x, y};
    Emit(std::move(op));
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    auto op = Make(TDrawKind::Rectangle);
    op.Rect = Dev(TRect{x1, y1, x2, y2});
    Emit(std::move(op));
}

void TCanvas::FillRect(const TRect& r) {
    auto op = Make(TDrawKind::FillRect);
    op.Rect = Dev(r);
    Emit(std::move(op));
}

void TCanvas::FrameRect(const TRect& r) {
    auto op = Make(TDrawKind::FrameRect);
    op.Rect = Dev(r);
    Emit(std::move(op));
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int rx, int ry) {
    auto op = Make(TDrawKind::RoundRect);
    op.Rect = Dev(TRect{x1, y1, x2, y2});
    op.RX = rx;
    op.RY = ry;
    Emit(std::move(op));
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    auto op = Make(TDrawKind::Ellipse);
    op.Rect = Dev(TRect{x1, y1, x2, y2});
    Emit(std::move(op));
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    auto op = Make(TDrawKind::Polygon);
    for (auto p : points)
        op.Points.push_back(Dev(p.X, p.Y));
    Emit(std::move(op));
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
    auto op = Make(TDrawKind::Polyline);
    for (auto p : points)
        op.Points.push_back(Dev(p.X, p.Y));
    if (!points.empty()) penPos_ = points.back();
    Emit(std::move(op));
}

// Rect is the measured extent of the text and serves as its background; DT_NOCLIP keeps the
// rasteriser from cutting glyphs at that edge. The pen moves to the right end, so text can be
// continued from there.
void TCanvas::TextOut(int x, int y, const std::string& text) {
    auto op = Make(TDrawKind::Text);
    op.Points = {Dev(x, y)};
    op.Text = text;
    auto ext = TextExtent(text);
    op.Rect = Dev(TRect{x, y, x + ext.cx, y + ext.cy});
    op.Flags = DT_NOCLIP;
    penPos_ = {x + ext.cx, y};
    Emit(std::move(op));
}

// Does not set DT_NOCLIP, unlike TextOut, so the rasteriser cuts the glyphs at r while (x, y) may
// lie outside it. The background covers the whole of r, and the pen position stays.
void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
    auto op = Make(TDrawKind::Text);
    op.Points = {Dev(x, y)};
    op.Text = text;
    op.Rect = Dev(r);
    Emit(std::move(op));
}

int TCanvas::TextWidth(const std::string& text) const {
    return TextExtentOf(font_, text).cx;
}
int TCanvas::TextHeight(const std::string& text) const {
    return TextExtentOf(font_, text).cy;
}
TSize TCanvas::TextExtent(const std::string& text) const {
    return TextExtentOf(font_, text);
}

namespace {

// Removes the accelerator marks: "&File" becomes "File", a doubled "A&&B" becomes "A&B", and a
// single & at the end is dropped.
std::string StripPrefix(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

// CR LF, CR and LF each count as one break, so "a", CR LF, LF, "b" gives three lines with an empty
// one in the middle. The result holds at least one line, even for empty text, and a break at the
// end adds an empty last line.
std::vector<std::string> SplitLines(const std::string& s) {
    std::vector<std::string> lines;
    std::string cur;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
            lines.push_back(cur);
            cur.clear();
        } else if (s[i] == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else
            cur += s[i];
    }
    lines.push_back(cur);
    return lines;
}

// Cuts a line to fit a width, ending in "..." (whole characters).
std::string Ellipsise(const TFont& font, const std::string& line, int width) {
    if (TextExtentOf(font, line).cx <= width) return line;
    // The byte offset at which each character starts. Cutting at one of these cannot split a UTF-8
    // sequence.
    std::vector<std::size_t> starts;
    std::size_t pos = 0;
    while (pos < line.size()) {
        starts.push_back(pos);
        rtl::Utf8Next(line, pos);
    }
    // Drops one more character per round, starting with the last: "abc" is tried as "ab...",
    // "a..." and "...". If even the dots are too wide they are returned anyway, so the result may
    // exceed the width.
    for (std::size_t n = starts.size(); n > 0; --n) {
        std::string cand = line.substr(0, starts[n - 1]) + "...";
        if (TextExtentOf(font, cand).cx <= width) return cand;
    }
    return "...";
}

std::vector<std::string> WrapLine(const TFont& font, const std::string& line, int width) {
    std::vector<std::string> out;
    for (auto [first, last] : WrapSpans(font, line, width))
        out.push_back(line.substr(first, last - first));
    return out;
}

} // namespace

// Returns byte ranges of line, not copies, so a caller can map a row back to its text. Rows are
// filled greedily and break at blanks. When "aa bb" fits and "aa bb cc" does not, the first two
// words extend the row to [0, 5), then the third closes it and starts [6, 8). Blanks at the break
// belong to neither row. An empty line gives one empty row.
std::vector<std::pair<std::size_t, std::size_t>> WrapSpans(const TFont& font, const std::string& line, int width) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t start = 0, end = 0, i = 0; // the row so far: [start, end), always ending at i
    while (i < line.size()) {
        // the next word with its leading blanks
        std::size_t j = i;
        while (j < line.size() && line[j] == ' ')
            ++j;
        while (j < line.size() && line[j] != ' ')
            ++j;
        // An empty row takes the next word without measuring it. A word wider than the box thus
        // stays whole on its own row and sticks out, and no empty row is pushed in front of it.
        if (start == end || TextExtentOf(font, std::string_view(line).substr(start, j - start)).cx <= width) {
            end = j;
        } else {
            out.push_back({start, end});
            start = i;
            while (start < j && line[start] == ' ')
                ++start;
            end = j;
        }
        i = j;
    }
    out.push_back({start, end});
    return out;
}

// Breaks the text into lines, then either measures or records them, and returns the height of the
// lines together. With DT_CALCRECT it changes r and draws nothing. Without it r is left alone and
// one operation is emitted with a start point for each line, so a replay need not wrap again.
int TCanvas::DrawText(const std::string& text, TRect& r, unsigned flags) {
    std::string s = (flags & DT_NOPREFIX) ? text : StripPrefix(text);
    // a font turned upright (900 runs up from its start, 2700 down) runs along the box's height: the
    // vertical flags place the run, the horizontal ones its lines across the box
    const int turn = font_.Orientation();
    const bool upright = (turn == 900 || turn == 2700) && !(flags & DT_CALCRECT);
    const int length = upright ? r.Height() : r.Width();
    std::vector<std::string> lines;
    // Line breaks are removed, not replaced by blanks, so "a" and "b" on two lines become "ab".
    // Wrapping is skipped in this mode even when DT_WORDBREAK is given.
    if (flags & DT_SINGLELINE) {
        std::string one;
        for (char c : s)
            if (c != '\r' && c != '\n') one += c;
        lines.push_back(one);
    } else {
        for (auto& l : SplitLines(s)) {
            if (flags & DT_WORDBREAK) {
                for (auto& w : WrapLine(font_, l, length))
                    lines.push_back(w);
            } else
                lines.push_back(l);
        }
    }
    // The three ellipsis flags act alike and cut at the end of the line. This runs before
    // DT_CALCRECT measures, so the width r comes in with matters when the flags are combined.
    if (flags & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
        for (auto& l : lines)
            l = Ellipsise(font_, l, length);
    int lh = FontLineHeight(font_);
    int total = lh * static_cast<int>(lines.size());
    if (flags & DT_CALCRECT) {
        int w = 0;
        for (auto& l : lines)
            w = std::max(w, TextExtentOf(font_, l).cx);
        // Without wrapping, the box takes the width of the widest line. With wrapping it keeps its
        // width unless a single word sticks out: a box 100 wide stays 100 for lines of 60 but
        // grows to 130 for a word of 130.
        if (!(flags & DT_WORDBREAK) || w > r.Width()) r.Right = r.Left + w;
        r.Bottom = r.Top + total;
        return total;
    }
    auto op = Make(TDrawKind::DrawText);
    op.Rect = Dev(r);
    // Text keeps the caller's string with its & marks, while Lines holds the stripped and wrapped
    // text. The rasteriser draws from Lines.
    op.Text = text;
    op.Flags = flags;
    if (upright) {
        // the lines stack across the box, the first one leftmost going up and rightmost going down
        int x = (flags & DT_CENTER) ? r.Left + (r.Width() - total) / 2 : (flags & DT_RIGHT) ? r.Right - total : r.Left;
        // A run going down starts at the right edge of its line, so the first line begins at the
        // right of the stack and the later ones step left by lh.
        if (turn == 2700) x += total;
        for (auto& l : lines) {
            const int w = TextExtentOf(font_, l).cx;
            const int free = r.Height() - w;
            const int fromTop = (flags & DT_VCENTER) ? free / 2 : (flags & DT_BOTTOM) ? free : 0;
            op.Lines.push_back(l);
            // A run going up starts at its lower end. In a box 100 high with a run of 40 centred,
            // 60 is free and fromTop is 30: going up it starts 70 below the top, going down it
            // starts 30 below, and both cover 30 to 70.
            op.LinePoints.push_back(Dev(x, turn == 900 ? r.Top + fromTop + w : r.Top + fromTop));
            x += turn == 900 ? lh : -lh;
        }
        Emit(std::move(op));
        return total;
    }
    int y = r.Top;
    // Vertical placement applies to single-line text; several lines start at the top whatever the
    // flags say. A 14-pixel line centred in a height of 20 starts 3 pixels down.
    if (flags & DT_SINGLELINE) {
        if (flags & DT_VCENTER)
            y = r.Top + (r.Height() - lh) / 2;
        else if (flags & DT_BOTTOM)
            y = r.Bottom - lh;
    }
    for (auto& l : lines) {
        int w = TextExtentOf(font_, l).cx;
        int x = r.Left;
        if (flags & DT_CENTER)
            x = r.Left + (r.Width() - w) / 2;
        else if (flags & DT_RIGHT)
            x = r.Right - w;
        op.Lines.push_back(l);
        op.LinePoints.push_back(Dev(x, y));
        y += lh;
    }
    Emit(std::move(op));
    return total;
}

void TCanvas::GradientFillVertical(const TRect& r, TColor top, TColor bottom) {
    auto op = Make(TDrawKind::Gradient);
    op.Rect = Dev(r);
    op.Color = ColorToRGB(top);
    op.Color2 = ColorToRGB(bottom);
    Emit(std::move(op));
}

void TCanvas::Draw(int x, int y, const TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    StretchDraw(Bounds(x, y, graphic->Width(), graphic->Height()), graphic);
}

void TCanvas::StretchDraw(const TRect& r, const TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    auto op = Make(TDrawKind::Picture);
    op.Rect = Dev(r);
    // The picture is copied, so the recorded operation keeps showing what was drawn even if the
    // graphic is changed or freed before a replay. The transparency flag is taken from the graphic
    // itself, not from its bitmap form.
    auto snap = std::make_shared<TBitmap>();
    snap->Assign(graphic->AsBitmap());
    snap->SetTransparent(graphic->Transparent());
    op.Image = std::move(snap);
    Emit(std::move(op));
}

TColor TCanvas::Pixels(int x, int y) const {
    if (target_) return target_->Pixel(x + origin_.X, y + origin_.Y);
    // Replays the display list up to the point to answer for a recording canvas.
    auto p = Dev(x, y);
    for (auto it = ops_.rbegin(); it != ops_.rend(); ++it)
        if (it->Kind == TDrawKind::Pixel && it->Points.front() == p) return it->Color;
    // Stands for the one pixel asked about. The operations are shifted so that this point falls on
    // (0, 0) and are run in order; what lies outside is discarded by the rasteriser. A point that
    // nothing painted reads as white.
    TBitmap probe(1, 1);
    probe.SetPixel(0, 0, clWhite);
    for (const auto& op0 : ops_) {
        // Shifts a copy, since the list must keep its device coordinates. A new position field in
        // TDrawOp must be shifted here as well, or it would be rasterised at its old place.
        TDrawOp op = op0;
        auto shift = [&](TPoint& q) { q = {q.X - p.X, q.Y - p.Y}; };
        for (auto& q : op.Points)
            shift(q);
        for (auto& q : op.LinePoints)
            shift(q);
        op.Rect = OffsetRect(op.Rect, -p.X, -p.Y);
        op.Clip = OffsetRect(op.Clip, -p.X, -p.Y);
        RasteriseOp(probe, op);
    }
    return probe.Pixel(0, 0);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    auto op = Make(TDrawKind::Pixel);
    op.Points = {Dev(x, y)};
    op.Color = ColorToRGB(color);
    Emit(std::move(op));
}

// Replays the list in its recorded order, which decides what covers what. The operations carry
// their own state and device positions, so neither the canvas's present pen nor its origin plays a
// part, and untouched pixels of target stay as they are.
void TCanvas::Rasterise(TBitmap& target) const {
    for (const auto& op : ops_)
        RasteriseOp(target, op);
}

// ---- rasteriser

namespace {

// Writes into a bitmap within a clip. The bitmap is held by reference, so copying a Raster gives a
// second clip over the same pixels; the text cases use this to narrow the clip for themselves.
struct Raster {
    TBitmap& bmp;
    TRect clip;
    // The single place where the shapes below write a pixel. It tests the clip and then the
    // bitmap's bounds, so callers may pass coordinates that lie outside either.
    void Put(int x, int y, TColor c) {
        if (x < clip.Left || y < clip.Top || x >= clip.Right || y >= clip.Bottom) return;
        if (x < 0 || y < 0 || x >= bmp.Width() || y >= bmp.Height()) return;
        bmp.Data()[static_cast<std::size_t>(y) * static_cast<std::size_t>(bmp.Width()) +
                   static_cast<std::size_t>(x)] = c;
    }
    // Right and Bottom are excluded. The hatch is tested on device coordinates and not on the
    // rectangle's own, so neighbouring hatched areas join without a seam.
    void Fill(const TRect& r, TColor c, TBrushStyle style) {
        if (style == bsClear) return;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (HatchOn(style, x, y)) Put(x, y, c);
    }
    static bool HatchOn(TBrushStyle style, int x, int y) {
        switch (style) {
        case bsSolid:
            return true;
        case bsHorizontal:
            return y % 8 == 0;
        case bsVertical:
            return x % 8 == 0;
        case bsFDiagonal:
            return ((x - y) % 8 + 8) % 8 == 0;
        case bsBDiagonal:
            return (x + y) % 8 == 0;
        case bsCross:
            return x % 8 == 0 || y % 8 == 0;
        case bsDiagCross:
            return ((x - y) % 8 + 8) % 8 == 0 || (x + y) % 8 == 0;
        default:
            return false;
        }
    }
    // step counts the pixels along the line from its start. Dash-dot, for example, repeats after
    // 12: on for 0 to 5, off for 6 and 7, on for 8, off for 9 to 11.
    static bool DashOn(TPenStyle style, int step) {
        switch (style) {
        case psDash:
            return step % 9 < 6;
        case psDot:
            return step % 2 == 0;
        case psDashDot:
            return step % 12 < 6 || step % 12 == 8;
        case psDashDotDot:
            return step % 14 < 6 || step % 14 == 8 || step % 14 == 11;
        case psClear:
            return false;
        default:
            return true;
        }
    }
    // Stamps a square of w by w pixels around the point. For w = 3 the offsets run from -1 to 1;
    // for an even w = 2 they are -1 and 0, so the line leans to the upper left.
    void Dot(int x, int y, int w, TColor c) {
        if (w <= 1) return Put(x, y, c);
        int h = w / 2;
        for (int dy = -h; dy < w - h; ++dy)
            for (int dx = -h; dx < w - h; ++dx)
                Put(x + dx, y + dy, c);
    }
    // Line without its last point, as the window system draws it.
    void Line(TPoint a, TPoint b, const TDrawOp& op) {
        if (op.PenStyle == psClear) return;
        int dx = std::abs(b.X - a.X), dy = -std::abs(b.Y - a.Y);
        int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
        // Bresenham's method with dy held negative. From (0, 0) to (3, 1) err starts at 2 and the
        // loop paints (0, 0), (1, 0) and (2, 1), then stops on (3, 1) without painting it. Equal
        // end points paint nothing.
        int err = dx + dy, x = a.X, y = a.Y, step = 0;
        while (!(x == b.X && y == b.Y)) {
            // Dash patterns apply to pens up to one pixel wide; wider pens are drawn solid. step
            // advances in the gaps too, which keeps the pattern in phase.
            if (DashOn(op.PenWidth > 1 ? psSolid : op.PenStyle, step++)) Dot(x, y, op.PenWidth, op.PenColor);
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }
    void Frame(const TRect& r, TColor c) {
        for (int x = r.Left; x < r.Right; ++x) {
            Put(x, r.Top, c);
            Put(x, r.Bottom - 1, c);
        }
        for (int y = r.Top; y < r.Bottom; ++y) {
            Put(r.Left, y, c);
            Put(r.Right - 1, y, c);
        }
    }
    // Asks inside() about each pixel of r and its four neighbours: a pixel with a neighbour
    // outside belongs to the outline, the rest to the filling. The outline is one pixel wide
    // whatever the pen's width. inside() is also called one pixel beyond r and must answer false
    // there, or the border would be lost.
    template <class Inside> void Shape(const TRect& r, const TDrawOp& op, Inside inside) {
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) {
                if (!inside(x, y)) continue;
                bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
                if (edge && op.PenStyle != psClear)
                    Put(x, y, op.PenColor);
                else if (op.BrushStyle != bsClear && HatchOn(op.BrushStyle, x, y))
                    Put(x, y, op.BrushColor);
            }
    }
    void Glyphs(const TDrawOp& op, TPoint origin, const std::string& text) {
        // An installed metrics object may draw the run itself; if it returns false, the built-in
        // blocks below are drawn.
        if (g_metrics && g_metrics->DrawRun(bmp, clip, op, origin, text)) return;
        // Size and style are enough for this font, because the built-in measures read nothing else
        // from it.
        TFont f;
        f.SetSize(op.FontSize);
        f.SetStyle(op.FontStyle);
        int lh = BuiltInLineHeight(f);
        int px = std::max(1, (op.FontSize * 96 + 36) / 72);
        bool up = op.FontOrientation == 900;
        int pos = 0;
        std::size_t i = 0;
        while (i < text.size()) {
            char32_t ch = rtl::Utf8Next(text, i);
            int w = BuiltInCharWidth(f, ch);
            if (ch != ' ' && ch != '\t') {
                // a glyph is a block from the x-height to the baseline, one pixel short of its cell
                int top = lh - px + px / 3, bottom = lh - std::max(1, px / 6);
                // At 9 points the line is 14 high and the font 12 pixels, so top is 14 - 12 + 4 =
                // 6 and bottom 14 - 2 = 12: the block fills rows 6 to 11. For upward text the two
                // axes change places and the advance runs towards smaller y.
                for (int a = 0; a < w - 1; ++a)
                    for (int b = top; b < bottom; ++b) {
                        if (up)
                            Put(origin.X + b, origin.Y - pos - a - 1, op.FontColor);
                        else
                            Put(origin.X + pos + a, origin.Y + b, op.FontColor);
                    }
            }
            if (op.FontStyle & fsUnderline)
                for (int a = 0; a < w; ++a)
                    Put(origin.X + pos + a, origin.Y + lh - 1, op.FontColor);
            pos += w;
        }
    }
};

} // namespace

// Paints one operation using nothing but its own fields, so the result does not depend on the
// canvas or on the present system colours. Where a shape has both, the filling goes first and the
// outline over it.
void RasteriseOp(TBitmap& target, const TDrawOp& op) {
    Raster r{target, op.Clip};
    switch (op.Kind) {
    case TDrawKind::Line:
        r.Line(op.Points[0], op.Points[1], op);
        break;
    case TDrawKind::Polyline:
        // Each segment leaves out its last point, which the next one paints as its first. The end
        // of the whole polyline stays unpainted, and a single point draws nothing.
        for (std::size_t i = 1; i < op.Points.size(); ++i)
            r.Line(op.Points[i - 1], op.Points[i], op);
        break;
    case TDrawKind::Polygon: {
        if (op.Points.size() < 2) break;
        if (op.BrushStyle != bsClear) {
            int minY = op.Points[0].Y, maxY = minY;
            for (auto p : op.Points) {
                minY = std::min(minY, p.Y);
                maxY = std::max(maxY, p.Y);
            }
            for (int y = minY; y <= maxY; ++y) {
                std::vector<double> xs;
                double cy = y + 0.5;
                for (std::size_t i = 0; i < op.Points.size(); ++i) {
                    TPoint a = op.Points[i], b = op.Points[(i + 1) % op.Points.size()];
                    // Tests at the pixel row's centre. Vertices have whole coordinates, so y + 0.5
                    // never meets one and a shared corner is not counted twice. Horizontal edges
                    // fail both tests, which also keeps the division below from having a zero
                    // divisor.
                    if ((a.Y <= cy && b.Y > cy) || (b.Y <= cy && a.Y > cy))
                        xs.push_back(a.X + (cy - a.Y) * (b.X - a.X) / (b.Y - a.Y));
                }
                std::sort(xs.begin(), xs.end());
                // Sorted crossings are filled in pairs, so where an outline overlaps itself the
                // areas alternate between filled and empty. A square from 0 to 4 gives the
                // crossings 0 and 4, and pixels 0 to 3 are filled.
                for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
                    for (int x = static_cast<int>(std::ceil(xs[i] - 0.5));
                         x < static_cast<int>(std::ceil(xs[i + 1] - 0.5)); ++x)
                        if (Raster::HatchOn(op.BrushStyle, x, y)) r.Put(x, y, op.BrushColor);
            }
        }
        // The modulo joins the last point to the first, so callers need not repeat the first
        // point.
        for (std::size_t i = 0; i < op.Points.size(); ++i) {
            r.Line(op.Points[i], op.Points[(i + 1) % op.Points.size()], op);
        }
        break;
    }
    case TDrawKind::Rectangle: {
        TRect in = op.Rect;
        if (op.PenStyle != psClear) {
            // The filling stays one pixel inside the frame, and a wider pen then grows inwards
            // over it: width 3 draws frames inset by 0, 1 and 2, all within Rect. Without a pen
            // the filled area ends one pixel earlier at the right and bottom, as in the Windows
            // GDI.
            r.Fill(InflateRect(in, -1, -1), op.BrushColor, op.BrushStyle);
            for (int k = 0; k < std::max(1, op.PenWidth); ++k)
                r.Frame(InflateRect(in, -k, -k), op.PenColor);
        } else
            r.Fill(TRect{in.Left, in.Top, in.Right - 1, in.Bottom - 1}, op.BrushColor, op.BrushStyle);
        break;
    }
    case TDrawKind::FillRect:
        // A clear brush fills solid here, unlike in Rectangle, so FillRect paints its area even
        // after bsClear was set.
        r.Fill(op.Rect, op.BrushColor, op.BrushStyle == bsClear ? bsSolid : op.BrushStyle);
        break;
    case TDrawKind::FrameRect:
        // The frame takes the brush colour; the pen has no part in it.
        r.Frame(op.Rect, op.BrushColor);
        break;
    case TDrawKind::RoundRect: {
        TRect b = op.Rect;
        // RX and RY are the full width and height of the corner ellipse, hence the halving. A zero
        // or negative value gives square corners.
        double rx = std::max(0, op.RX) / 2.0, ry = std::max(0, op.RY) / 2.0;
        r.Shape(b, op, [&](int x, int y) {
            if (x < b.Left || y < b.Top || x >= b.Right || y >= b.Bottom) return false;
            if (rx <= 0 || ry <= 0) return true;
            double cx = x + 0.5, cy = y + 0.5;
            // Moves the pixel's centre to the nearest point of the box inset by the radii and
            // measures from there, so that only corners can fail. In a 20 by 20 box with radii 5,
            // pixel (0, 0) is 4.5 away in both directions, 0.81 + 0.81 exceeds 1, and it is left
            // out; pixel (0, 10) gives 0.81 and is in.
            double ex = cx < b.Left + rx ? b.Left + rx : (cx > b.Right - rx ? b.Right - rx : cx);
            double ey = cy < b.Top + ry ? b.Top + ry : (cy > b.Bottom - ry ? b.Bottom - ry : cy);
            double nx = (cx - ex) / rx, ny = (cy - ey) / ry;
            return nx * nx + ny * ny <= 1.0;
        });
        break;
    }
    case TDrawKind::Ellipse: {
        TRect b = op.Rect;
        double cx0 = (b.Left + b.Right) / 2.0, cy0 = (b.Top + b.Bottom) / 2.0;
        double rx = b.Width() / 2.0, ry = b.Height() / 2.0;
        r.Shape(b, op, [&](int x, int y) {
            if (rx <= 0 || ry <= 0) return false;
            // Measured at the pixel's centre. In a 4 by 4 box the corner pixel gives 0.5625 +
            // 0.5625 = 1.125 and is left out, while its neighbour (1, 0) gives 0.0625 + 0.5625 and
            // is painted.
            double nx = (x + 0.5 - cx0) / rx, ny = (y + 0.5 - cy0) / ry;
            return nx * nx + ny * ny <= 1.0;
        });
        break;
    }
    case TDrawKind::Text: {
        Raster clipped = r;
        if (!(op.Flags & DT_NOCLIP)) clipped.clip = IntersectRect(r.clip, op.Rect);
        // Text from TextOut and TextRect covers its rectangle with the brush colour first, solid
        // even for a hatched brush. Set bsClear to keep what is behind; the DrawText case below
        // paints no background.
        if (op.BrushStyle != bsClear) {
            if (op.Flags & DT_NOCLIP)
                clipped.Fill(op.Rect, op.BrushColor, bsSolid);
            else
                clipped.Fill(op.Rect, op.BrushColor, bsSolid);
        }
        clipped.Glyphs(op, op.Points[0], op.Text);
        break;
    }
    case TDrawKind::DrawText: {
        Raster clipped = r;
        if (!(op.Flags & DT_NOCLIP)) clipped.clip = IntersectRect(r.clip, op.Rect);
        // Lines and LinePoints run in parallel: DrawText pushes one of each per line, and code
        // that builds such an operation must keep their lengths equal.
        for (std::size_t i = 0; i < op.Lines.size(); ++i)
            clipped.Glyphs(op, op.LinePoints[i], op.Lines[i]);
        break;
    }
    case TDrawKind::Gradient: {
        int h = op.Rect.Height();
        for (int y = op.Rect.Top; y < op.Rect.Bottom; ++y) {
            // Dividing by h - 1 makes the first row exactly the top colour and the last exactly
            // the bottom one; with 11 rows, row 5 is the even mix. A single row takes the top
            // colour.
            TColor c = h <= 1 ? op.Color : BlendColor(op.Color, op.Color2, y - op.Rect.Top, h - 1);
            for (int x = op.Rect.Left; x < op.Rect.Right; ++x)
                r.Put(x, y, c);
        }
        break;
    }
    case TDrawKind::Picture: {
        const TBitmap& src = *op.Image;
        int w = op.Rect.Width(), h = op.Rect.Height();
        if (w <= 0 || h <= 0 || src.Empty()) break;
        TColor tc = src.Transparent() ? src.TransparentColor() : clNone;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Picks the source pixel by integer scaling, with no smoothing: a source 2 wide
                // drawn 5 wide repeats its columns as 0, 0, 0, 1, 1.
                TColor c = src.Pixel(x * src.Width() / w, y * src.Height() / h);
                if (c == tc) continue;
                r.Put(op.Rect.Left + x, op.Rect.Top + y, c);
            }
        break;
    }
    case TDrawKind::Pixel:
        r.Put(op.Points[0].X, op.Points[0].Y, op.Color);
        break;
    }
}

// ---- graphics

void TGraphic::Changed() {
    if (OnChange) OnChange(this);
}

void TGraphic::Draw(TCanvas& canvas, const TRect& r) const {
    canvas.StretchDraw(r, this);
}

namespace {
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EInvalidGraphic("Cannot open file \"" + path + "\"");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw EInvalidGraphic("Cannot create file \"" + path + "\"");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
} // namespace

void TGraphic::LoadFromFile(const std::string& path) {
    LoadFromBytes(ReadAll(path));
}
void TGraphic::SaveToFile(const std::string& path) const {
    WriteAll(path, SaveToBytes());
}

TBitmap::TBitmap() = default;
TBitmap::TBitmap(int width, int height) {
    SetSize(width, height);
}
TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int w, int h) {
    w = std::max(0, w);
    h = std::max(0, h);
    if (w == width_ && h == height_) return;
    // A new buffer is needed because the row length changes. The overlap at the top left is kept
    // and added area is white; a negative size counts as 0, and an unchanged size returns above
    // without a notification.
    std::vector<TColor> next(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), clWhite);
    for (int y = 0; y < std::min(h, height_); ++y)
        for (int x = 0; x < std::min(w, width_); ++x)
            next[static_cast<std::size_t>(y * w + x)] = pixels_[static_cast<std::size_t>(y * width_ + x)];
    pixels_ = std::move(next);
    width_ = w;
    height_ = h;
    Changed();
}

// Created on first use and tied to this bitmap, so drawing on it changes the pixels at once.
// Assign copies the pixels but not the canvas or its list.
TCanvas& TBitmap::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<TCanvas>(this);
    return *canvas_;
}

TColor TBitmap::Pixel(int x, int y) const {
    // Reading outside answers clNone, while SetPixel ignores a point outside. Neither needs a
    // bounds check by the caller.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return clNone;
    return pixels_[static_cast<std::size_t>(y * width_ + x)];
}

void TBitmap::SetPixel(int x, int y, TColor c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Stored resolved, so that comparisons with a resolved colour, as in Mask, work. No change is
    // notified here.
    pixels_[static_cast<std::size_t>(y * width_ + x)] = ColorToRGB(c);
}

TColor TBitmap::TransparentColor() const {
    if (transparentMode_ == tmFixed && transparentColor_ != clDefault) return transparentColor_;
    if (Empty()) return clDefault;
    // In automatic mode the bottom left pixel decides, so repainting that corner changes which
    // colour is transparent.
    return Pixel(0, height_ - 1);
}

// clDefault switches back to the automatic choice; another colour is resolved and fixed.
void TBitmap::SetTransparentColor(TColor c) {
    transparentColor_ = c == clDefault ? c : ColorToRGB(c);
    transparentMode_ = c == clDefault ? tmAuto : tmFixed;
}

std::vector<bool> TBitmap::Mask(TColor transparent) const {
    std::vector<bool> mask(pixels_.size());
    TColor t = ColorToRGB(transparent);
    for (std::size_t i = 0; i < pixels_.size(); ++i)
        mask[i] = pixels_[i] == t;
    return mask;
}

// Tries the most specific kind first: other graphics are turned into a bitmap, and pictures are
// unwrapped, each ending in the first branch. A picture without a graphic empties this bitmap.
// Assigning a bitmap to itself does nothing and notifies no one.
void TBitmap::Assign(const TPersistent& source) {
    if (auto* b = dynamic_cast<const TBitmap*>(&source)) {
        if (b == this) return;
        width_ = b->width_;
        height_ = b->height_;
        pixels_ = b->pixels_;
        pixelFormat_ = b->pixelFormat_;
        transparentColor_ = b->transparentColor_;
        transparentMode_ = b->transparentMode_;
        transparent_ = b->transparent_;
        Changed();
        return;
    }
    if (auto* g = dynamic_cast<const TGraphic*>(&source)) {
        Assign(g->AsBitmap());
        return;
    }
    if (auto* p = dynamic_cast<const TPicture*>(&source)) {
        if (p->Graphic())
            Assign(*p->Graphic());
        else
            SetSize(0, 0);
        return;
    }
    TPersistent::Assign(source);
}

bool TBitmap::SamePixels(const TBitmap& o) const {
    return width_ == o.width_ && height_ == o.height_ && pixels_ == o.pixels_;
}

namespace {
// Reads four bytes, lowest first, and throws when they would reach past the end. Header fields go
// through this or U16, so a file cut short in the header is reported and not read beyond its data.
std::uint32_t U32(std::string_view b, std::size_t at) {
    if (at + 4 > b.size()) throw EInvalidGraphic("Bitmap image is not valid");
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(std::string_view b, std::size_t at) {
    if (at + 2 > b.size()) throw EInvalidGraphic("Bitmap image is not valid");
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}
void Put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
} // namespace

// Decodes into local variables and stores them at the end, so bad data throws and leaves the
// bitmap as it was. The least length of 26 is the 14-byte file header plus the smallest
// information header of 12.
void TBitmap::LoadFromBytes(std::string_view b) {
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') throw EInvalidGraphic("Bitmap image is not valid");
    std::uint32_t offBits = U32(b, 10);
    std::uint32_t hdr = U32(b, 14);
    std::int32_t w, h;
    int bits;
    std::uint32_t compression = 0, clrUsed = 0;
    // The 12-byte header has 16-bit sizes and no compression or colour count; the longer ones have
    // 32-bit sizes at other offsets.
    if (hdr == 12) {
        w = U16(b, 18);
        h = static_cast<std::int16_t>(U16(b, 20));
        bits = U16(b, 24);
    } else {
        w = static_cast<std::int32_t>(U32(b, 18));
        h = static_cast<std::int32_t>(U32(b, 22));
        bits = U16(b, 28);
        compression = U32(b, 30);
        clrUsed = U32(b, 46);
    }
    // A negative height means that the rows are stored from the top down; otherwise the bottom row
    // comes first. Both end up top down in memory.
    bool topDown = h < 0;
    if (h < 0) h = -h;
    // The limit also keeps the index arithmetic in range: 32768 squared is 2 to the 30th, so y * w
    // + x fits an int.
    if (w <= 0 || h <= 0 || w > 32768 || h > 32768) throw EInvalidGraphic("Bitmap image is not valid");
    // The accepted values store plain rows. Run-length data would not match the fixed row length
    // used below.
    if (compression != 0 && compression != 3) throw EInvalidGraphic("Bitmap compression is not supported");
    std::vector<TColor> palette;
    if (bits <= 8) {
        // A count of 0 means the full table, 16 colours for 4 bits. Entries are blue, green, red,
        // with a fourth byte except after the 12-byte header. A table cut off by the end of the
        // data stays short, and pixels pointing beyond it become black.
        std::size_t n = clrUsed ? clrUsed : (1u << bits);
        std::size_t entry = hdr == 12 ? 3 : 4;
        std::size_t at = 14 + hdr;
        for (std::size_t i = 0; i < n && at + 3 <= b.size(); ++i, at += entry)
            palette.push_back(RGB(static_cast<unsigned char>(b[at + 2]),
                                  static_cast<unsigned char>(b[at + 1]), static_cast<unsigned char>(b[at])));
    }
    // Rows are padded to whole groups of four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) /
    // 32 is 3, so a row takes 12 bytes.
    std::size_t stride = ((static_cast<std::size_t>(w) * static_cast<std::size_t>(bits) + 31) / 32) * 4;
    // This check covers the pixel reads in the loop, which do not test the bounds themselves. It
    // has to stay ahead of them and use the same stride.
    if (offBits + stride * static_cast<std::size_t>(h) > b.size())
        throw EInvalidGraphic("Bitmap image is not valid");
    std::vector<TColor> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        std::size_t row = offBits + stride * static_cast<std::size_t>(topDown ? y : h - 1 - y);
        for (int x = 0; x < w; ++x) {
            TColor c = clBlack;
            auto byte = [&](std::size_t i) { return static_cast<unsigned char>(b[row + i]); };
            switch (bits) {
            case 1:
            case 4:
            case 8: {
                std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bits);
                unsigned v = byte(bit / 8);
                // Pixels are packed from the high bits down. At 4 bits, x = 0 shifts by 4 and
                // takes the upper half of the byte, and x = 1 shifts by 0 and takes the lower
                // half.
                v = (v >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                c = v < palette.size() ? palette[v] : clBlack;
                break;
            }
            case 16: {
                unsigned v = byte(static_cast<std::size_t>(x) * 2) | byte(static_cast<std::size_t>(x) * 2 + 1)
                                                                         << 8;
                // Five bits per channel, spread over the full range: 31 becomes 255 and 16 becomes
                // 131. The top bit is ignored.
                c = RGB(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
                break;
            }
            case 24:
                c = RGB(byte(static_cast<std::size_t>(x) * 3 + 2), byte(static_cast<std::size_t>(x) * 3 + 1),
                        byte(static_cast<std::size_t>(x) * 3));
                break;
            case 32:
                // The fourth byte of the pixel is skipped, so an alpha value in the file is lost.
                c = RGB(byte(static_cast<std::size_t>(x) * 4 + 2), byte(static_cast<std::size_t>(x) * 4 + 1),
                        byte(static_cast<std::size_t>(x) * 4));
                break;
            default:
                throw EInvalidGraphic("Bitmap image is not valid");
            }
            px[static_cast<std::size_t>(y * w + x)] = c;
        }
    }
    width_ = w;
    height_ = h;
    pixels_ = std::move(px);
    // Records the depth of the file; the pixels are held as full colours whatever it says.
    pixelFormat_ = bits == 1    ? pf1bit
                   : bits == 4  ? pf4bit
                   : bits == 8  ? pf8bit
                   : bits == 16 ? pf15bit
                   : bits == 32 ? pf32bit
                                : pf24bit;
    Changed();
}

// Writes 24 bits per pixel whatever the pixel format, so a loaded palette image grows when saved.
// The pixel data starts at 54, after headers of 14 and 40 bytes: a 3 by 2 bitmap has rows of 12,
// 24 bytes of pixels and a file of 78.
std::string TBitmap::SaveToBytes() const {
    std::size_t stride = ((static_cast<std::size_t>(width_) * 24 + 31) / 32) * 4;
    std::size_t size = stride * static_cast<std::size_t>(height_);
    std::string s = "BM";
    Put32(s, static_cast<std::uint32_t>(54 + size));
    Put32(s, 0);
    Put32(s, 54);
    Put32(s, 40);
    Put32(s, static_cast<std::uint32_t>(width_));
    // A positive height announces rows from the bottom up, which is the order the loop below
    // writes them in.
    Put32(s, static_cast<std::uint32_t>(height_));
    Put16(s, 1);
    Put16(s, 24);
    Put32(s, 0);
    Put32(s, static_cast<std::uint32_t>(size));
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, 0);
    Put32(s, 0);
    for (int y = height_ - 1; y >= 0; --y) {
        std::size_t start = s.size();
        for (int x = 0; x < width_; ++x) {
            TColor c = Pixel(x, y);
            s += static_cast<char>(GetBValue(c));
            s += static_cast<char>(GetGValue(c));
            s += static_cast<char>(GetRValue(c));
        }
        // Pads the row with zero bytes to the stride; the size fields written above already count
        // them.
        while (s.size() - start < stride)
            s += '\0';
    }
    return s;
}

// ---- TPicture

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
    if (OnChange) OnChange(this);
}

// The picture keeps a copy, so the caller's graphic stays its own. A JPEG stays a JPEG and other
// kinds become a bitmap; nullptr empties the picture. The copy is complete before the old graphic
// is replaced, so passing the picture's own graphic works.
void TPicture::SetGraphic(const TGraphic* g) {
    if (!g) {
        graphic_.reset();
    } else if (auto* j = dynamic_cast<const TJPEGImage*>(g)) {
        auto copy = std::make_unique<TJPEGImage>();
        copy->Assign(*j);
        graphic_ = std::move(copy);
    } else {
        auto copy = std::make_unique<TBitmap>();
        copy->Assign(g->AsBitmap());
        copy->SetTransparent(g->Transparent());
        graphic_ = std::move(copy);
    }
    Changed();
}

// Gives a bitmap to draw on, converting another kind of graphic in place or starting with an empty
// one. After a conversion the picture holds a bitmap and no longer a JPEG. The reference lasts
// until the picture's graphic is replaced or cleared.
TBitmap& TPicture::Bitmap() {
    if (auto* b = dynamic_cast<TBitmap*>(graphic_.get())) return *b;
    auto bmp = std::make_unique<TBitmap>();
    if (graphic_) bmp->Assign(graphic_->AsBitmap());
    graphic_ = std::move(bmp);
    auto* b = static_cast<TBitmap*>(graphic_.get());
    // Passes later changes of the bitmap on to the picture's listeners. It is set after the pixels
    // were assigned, so the conversion itself raises no change.
    b->OnChange = [this](TObject*) { Changed(); };
    return *b;
}

void TPicture::LoadFromBytes(std::string_view bytes) {
    std::unique_ptr<TGraphic> g;
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        g = std::make_unique<TBitmap>();
    else if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
             static_cast<unsigned char>(bytes[1]) == 0xD8)
        g = std::make_unique<TJPEGImage>();
    else
        throw EInvalidGraphic("Unknown picture format");
    // The kind was chosen by the leading bytes, not by a name. Loading into the new object before
    // it replaces the old one keeps the former picture when the data is bad.
    g->LoadFromBytes(bytes);
    graphic_ = std::move(g);
    Changed();
}

// An empty picture saves as an empty string. LoadFromBytes throws on that, so a caller that stores
// pictures has to handle the empty case itself.
std::string TPicture::SaveToBytes() const {
    return graphic_ ? graphic_->SaveToBytes() : std::string();
}

// Here the extension decides the kind, in either case of letters, and the content must then match
// it: a JPEG named .bmp is refused by the bitmap loader. The old picture stays when loading fails.
void TPicture::LoadFromFile(const std::string& path) {
    auto dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot);
    for (auto& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::unique_ptr<TGraphic> g;
    if (ext == ".bmp")
        g = std::make_unique<TBitmap>();
    else if (ext == ".jpg" || ext == ".jpeg" || ext == ".jpe")
        g = std::make_unique<TJPEGImage>();
    else
        throw EInvalidGraphic("Unknown picture file extension (" + ext + ")");
    g->LoadFromFile(path);
    graphic_ = std::move(g);
    Changed();
}

void TPicture::SaveToFile(const std::string& path) const {
    // An empty picture writes no file, and a file already at that path is left alone.
    if (graphic_) graphic_->SaveToFile(path);
}

void TPicture::Clear() {
    graphic_.reset();
    Changed();
}

void TPicture::Assign(const TPersistent& source) {
    if (auto* p = dynamic_cast<const TPicture*>(&source)) {
        // Skipping self-assignment avoids a needless copy and notification.
        if (p != this) SetGraphic(p->Graphic());
        return;
    }
    if (auto* g = dynamic_cast<const TGraphic*>(&source)) {
        SetGraphic(g);
        return;
    }
    TPersistent::Assign(source);
}

} // namespace vcl
