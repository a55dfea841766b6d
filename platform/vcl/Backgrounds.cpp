// The gradient background and the size panel.

#include "vcl/Backgrounds.h"

#include "vcl/Graphics.h"

#include <algorithm>

namespace vcl {

// ---- gradient background

TGradientBackground::TGradientBackground(TComponent* AOwner)
    : TGraphicControl(AOwner), glyph_(std::make_unique<TBitmap>()) {
    SetBounds(0, 0, 100, 100);
    // Edits made directly on the bitmap returned by Glyph() repaint the control through this
    // handler. It captures a raw this, so it must not outlive the control.
    glyph_->OnChange = [this](TObject*) { Invalidate(); };
}

TGradientBackground::~TGradientBackground() {
    // glyph_ is destroyed after this body has run; detaching first keeps a late change notice from
    // reaching a control already being torn down.
    glyph_->OnChange = nullptr;
}

void TGradientBackground::SetGradientColorStart(TColor c) {
    start_ = c;
    Invalidate();
}

void TGradientBackground::SetGradientColorStop(TColor c) {
    stop_ = c;
    Invalidate();
}

void TGradientBackground::SetShowGlyph(bool v) {
    showGlyph_ = v;
    Invalidate();
}

TRect TGradientBackground::GlyphRect() const {
    int w = glyph_->Width(), h = glyph_->Height();
    // A 120 pixel wide glyph in a 100 pixel wide control gets x = (100 - 120) / 2 = -10, so it
    // overhangs both sides equally.
    int x = (Width() - w) / 2, y = (Height() - h) / 2;
    return Bounds(x, y, w, h);
}

void TGradientBackground::Paint(TCanvas& canvas) {
    canvas.GradientFillVertical(ClientRect(), start_, stop_);
    if (showGlyph_ && !glyph_->Empty()) {
        TRect g = GlyphRect();
        canvas.Draw(g.Left, g.Top, glyph_.get());
    }
}

// ---- size panel

TSizePanel::TSizePanel(TComponent* AOwner) : TPanel(AOwner) {
    SetBevelOuter(bvNone);
}

void TSizePanel::SetSizeBarWidth(int w) {
    // A negative width becomes 0, which leaves an empty bar. Children are realigned because
    // AdjustClientRect takes the bar's width off their area.
    sizeBarWidth_ = std::max(0, w);
    Realign();
    Invalidate();
}

bool TSizePanel::Vertical() const {
    return Align() == alTop || Align() == alBottom;
}

TRect TSizePanel::SizeBarRect() const {
    int w = Width(), h = Height(), b = sizeBarWidth_;
    switch (Align()) {
    case alTop: return {0, h - b, w, h};
    case alBottom: return {0, 0, w, b};
    case alRight: return {0, 0, b, h};
    case alClient: return {0, 0, 0, 0};
    default: return {w - b, 0, w, h};
    }
}

// The cases here must match SizeBarRect edge for edge, or aligned children would cover the bar or
// leave a gap beside it.
TRect TSizePanel::AdjustClientRect() const {
    TRect r = TPanel::AdjustClientRect();
    switch (Align()) {
    case alTop: r.Bottom -= sizeBarWidth_; break;
    case alBottom: r.Top += sizeBarWidth_; break;
    case alRight: r.Left += sizeBarWidth_; break;
    case alClient: break;
    default: r.Right -= sizeBarWidth_; break;
    }
    return r;
}

void TSizePanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TPanel::MouseDown(button, shift, x, y);
    if (button != mbLeft || !SizeBarRect().Contains({x, y})) return;
    sizing_ = true;
    // Positions are kept in form coordinates because resizing a right- or bottom-aligned panel
    // moves its own origin, which would distort a delta taken in client coordinates.
    TPoint p = ClientToParentForm({x, y});
    downPos_ = Vertical() ? p.Y : p.X;
    startSize_ = Vertical() ? Height() : Width();
}

void TSizePanel::MouseMove(TShiftState shift, int x, int y) {
    TPanel::MouseMove(shift, x, y);
    if (!sizing_) return;
    TPoint p = ClientToParentForm({x, y});
    int delta = (Vertical() ? p.Y : p.X) - downPos_;
    // These panels carry the bar on their left or top edge, so moving towards smaller coordinates
    // enlarges them: start width 100, pressed at 300, now at 280 gives delta -20, turned to 20,
    // width 120.
    if (Align() == alBottom || Align() == alRight) delta = -delta;
    // The size is worked out from the start of the drag, not from the last move, so errors don't
    // add up. The lower limit keeps the whole bar within the panel.
    int size = std::max(sizeBarWidth_, startSize_ + delta);
    if (Vertical())
        SetHeight(size);
    else
        SetWidth(size);
    if (OnResize) OnResize(this);
}

void TSizePanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    sizing_ = false;
    TPanel::MouseUp(button, shift, x, y);
}

void TSizePanel::PaintContent() {
    TPanel::PaintContent();
    TRect bar = SizeBarRect();
    if (bar.Width() <= 0 || bar.Height() <= 0) return;
    TCanvas& c = Canvas();
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clBtnFace);
    c.FillRect(bar);
    c.Pen().SetColor(clBtnShadow);
    if (Vertical()) {
        // The line runs along the bar's inner edge, next to the content. Right and Bottom lie just
        // outside the rectangle, hence the - 1.
        int y = Align() == alTop ? bar.Top : bar.Bottom - 1;
        c.MoveTo(bar.Left, y);
        c.LineTo(bar.Right, y);
    } else {
        int x = Align() == alRight ? bar.Right - 1 : bar.Left;
        c.MoveTo(x, bar.Top);
        c.LineTo(x, bar.Bottom);
    }
}

} // namespace vcl
