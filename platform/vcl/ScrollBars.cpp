/*
 * Computes the layout of a self-drawn scroll bar, paints it, and turns a mouse press into new
 * positions. The geometry struct derives its rectangles from the bar and the range on demand, so
 * painting, hit testing and dragging agree. The tracker remembers the pressed part, the last
 * pointer point and the grip, and runs in two ways: the owner passes a geometry to Press and Move
 * and applies the returned position, or calls Attach first and then Down, Drag and Up, which fetch
 * the geometry and scroll through callbacks. Holding a part repeats its step by timer in the
 * attached case.
 */
#include "vcl/ScrollBars.h"

#include <algorithm>

#include "os/EventLoop.h"

namespace vcl {

namespace {
int Along(const TScrollBarGeometry& g, TPoint p) {
    return g.Vertical ? p.Y : p.X;
}
// Halving the length keeps the two arrows from overlapping on a short bar: at length 20 each gets
// 10 and the track has no length.
int ArrowLength(const TScrollBarGeometry& g) {
    int len = g.Vertical ? g.Bar.Height() : g.Bar.Width();
    return std::min(kScrollBarSize, len / 2);
}
} // namespace

// Never falls below Min, so it is a valid upper bound for clamping even when the page exceeds the
// range. A Page below 1 counts as 1.
int TScrollBarGeometry::MaxPosition() const {
    return std::max(Min, Max - std::max(1, Page));
}

TRect TScrollBarGeometry::ArrowRect(bool first) const {
    int a = ArrowLength(*this);
    if (Vertical) return first ? TRect{Bar.Left, Bar.Top, Bar.Right, Bar.Top + a}
                               : TRect{Bar.Left, Bar.Bottom - a, Bar.Right, Bar.Bottom};
    return first ? TRect{Bar.Left, Bar.Top, Bar.Left + a, Bar.Bottom}
                 : TRect{Bar.Right - a, Bar.Top, Bar.Right, Bar.Bottom};
}

TRect TScrollBarGeometry::TrackRect() const {
    int a = ArrowLength(*this);
    if (Vertical) return {Bar.Left, Bar.Top + a, Bar.Right, Bar.Bottom - a};
    return {Bar.Left + a, Bar.Top, Bar.Right - a, Bar.Bottom};
}

TRect TScrollBarGeometry::ThumbRect() const {
    TRect t = TrackRect();
    int track = Vertical ? t.Height() : t.Width();
    int range = Max - Min;
    int page = std::max(1, Page);
    // This exit also guarantees a range above zero for the division and a track of at least 8,
    // without which the clamp below would have crossed bounds.
    if (range <= page || track < 8) return {};
    // With Min 0, Max 100, Page 10 and a track of 200 the thumb is 20 long; position 45 of 90 then
    // puts it 90 pixels into the 180 free ones. The products are widened so large ranges do not
    // overflow.
    int thumb = std::clamp(static_cast<int>(static_cast<long long>(track) * page / range), 8, track);
    int span = MaxPosition() - Min;
    int off = span > 0 ? static_cast<int>(static_cast<long long>(track - thumb) *
                                          (std::clamp(Position, Min, MaxPosition()) - Min) / span)
                       : 0;
    if (Vertical) return {t.Left, t.Top + off, t.Right, t.Top + off + thumb};
    return {t.Left + off, t.Top, t.Left + off + thumb, t.Bottom};
}

TScrollBarPart TScrollBarGeometry::HitTest(TPoint p) const {
    if (!Bar.Contains(p)) return sbpNone;
    if (ArrowRect(true).Contains(p)) return sbpLineUp;
    if (ArrowRect(false).Contains(p)) return sbpLineDown;
    TRect th = ThumbRect();
    // Without a thumb there is no side to page towards, so the track counts as no part while the
    // arrows still respond.
    if (th.IsEmpty()) return sbpNone;
    if (th.Contains(p)) return sbpThumb;
    return Along(*this, p) < (Vertical ? th.Top : th.Left) ? sbpPageUp : sbpPageDown;
}

// Inverse of the offset in ThumbRect. Adding half of the free length rounds to the nearest
// position: with 180 free pixels and a span of 90, offset 91 gives 8280 / 180 = 46.
int TScrollBarGeometry::PositionAt(int thumbStart) const {
    TRect t = TrackRect();
    TRect th = ThumbRect();
    int track = Vertical ? t.Height() : t.Width();
    int thumb = Vertical ? th.Height() : th.Width();
    int free = track - thumb;
    if (free <= 0) return Min;
    int off = std::clamp(thumbStart - (Vertical ? t.Top : t.Left), 0, free);
    int span = MaxPosition() - Min;
    return Min + static_cast<int>((static_cast<long long>(off) * span + free / 2) / free);
}

void TScrollBarGeometry::Paint(TCanvas& c) const {
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clScrollBar);
    c.FillRect(Bar);
    c.Pen().SetColor(clBtnShadow);
    for (bool first : {true, false}) {
        TRect a = ArrowRect(first);
        c.Brush().SetColor(clBtnFace);
        c.FillRect(a);
        c.FrameRect(a);
        int cx = (a.Left + a.Right) / 2, cy = (a.Top + a.Bottom) / 2;
        c.Brush().SetColor(clBtnText);
        c.Pen().SetColor(clBtnText);
        if (Vertical)
            c.Polygon(first ? std::vector<TPoint>{{cx - 3, cy + 1}, {cx + 3, cy + 1}, {cx, cy - 2}}
                            : std::vector<TPoint>{{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}});
        else
            c.Polygon(first ? std::vector<TPoint>{{cx + 1, cy - 3}, {cx + 1, cy + 3}, {cx - 2, cy}}
                            : std::vector<TPoint>{{cx - 1, cy - 3}, {cx - 1, cy + 3}, {cx + 2, cy}});
        // The glyph changed the pen, so the shadow colour is put back for the next arrow and the
        // thumb.
        c.Pen().SetColor(clBtnShadow);
    }
    if (TRect t = ThumbRect(); !t.IsEmpty()) {
        c.Brush().SetColor(clBtnFace);
        c.FillRect(t);
        c.FrameRect(t);
    }
}

TScrollBarTracker::TScrollBarTracker() = default;
// Defined here because the header only forward-declares os::Timer, and destroying the unique_ptr
// needs the complete type.
TScrollBarTracker::~TScrollBarTracker() = default;

bool TScrollBarTracker::Step(const TScrollBarGeometry& g, int& pos) const {
    int page = std::max(1, g.Page);
    int target = g.Position;
    switch (part_) {
    case sbpLineUp:
        target -= LineStep;
        break;
    case sbpLineDown:
        target += LineStep;
        break;
    case sbpPageUp:
    case sbpPageDown: {
        // the track steps only while the pointer is beyond the thumb on the pressed side
        TRect th = g.ThumbRect();
        int along = g.Vertical ? at_.Y : at_.X;
        if (part_ == sbpPageUp ? along >= (g.Vertical ? th.Top : th.Left) : along < (g.Vertical ? th.Bottom : th.Right))
            return false;
        target += part_ == sbpPageUp ? -page : page;
        break;
    }
    default:
        return false;
    }
    // At an end the clamped target equals the current position, so the result is false and nobody
    // scrolls.
    pos = std::clamp(target, g.Min, g.MaxPosition());
    return pos != g.Position;
}

bool TScrollBarTracker::Press(const TScrollBarGeometry& g, TPoint p, int& pos) {
    part_ = g.HitTest(p);
    at_ = p;
    if (part_ == sbpThumb) {
        TRect th = g.ThumbRect();
        // Keeping the offset inside the thumb stops it from jumping: gripped at 105 with its start
        // at 100, a move to 125 asks for a start of 120.
        grip_ = (g.Vertical ? p.Y : p.X) - (g.Vertical ? th.Top : th.Left);
        return false;
    }
    if (part_ == sbpNone) return false;
    if (geometry_ && scroll_) {
        if (!repeat_) {
            repeat_ = std::make_unique<os::Timer>();
            repeat_->OnTimer = [this] { Repeat(); };
        }
        // Repeat leaves the short interval on the reused timer, so each new press has to restore
        // the longer delay.
        repeat_->SetInterval(kScrollRepeatDelay);
        repeat_->SetEnabled(true);
    }
    return Step(g, pos);
}

bool TScrollBarTracker::Move(const TScrollBarGeometry& g, TPoint p, int& pos) {
    // Stored for every part, since Step and Repeat compare the held pointer with the bar later.
    at_ = p;
    if (part_ != sbpThumb) return false;
    pos = g.PositionAt(Along(g, p) - grip_);
    return pos != g.Position;
}

void TScrollBarTracker::Release() {
    part_ = sbpNone;
    if (repeat_) repeat_->SetEnabled(false);
}

void TScrollBarTracker::Repeat() {
    if (!Tracking() || part_ == sbpThumb || !geometry_ || !scroll_) return Release();
    if (repeat_->Interval() != static_cast<std::uint32_t>(kScrollRepeatInterval))
        repeat_->SetInterval(kScrollRepeatInterval);
    // Read afresh on each tick, because the previous step may have moved the thumb. Leaving an
    // arrow skips the step but keeps the timer running, so repeating resumes when the pointer
    // returns.
    auto g = geometry_();
    // an arrow repeats while the pointer stays on it
    if ((part_ == sbpLineUp || part_ == sbpLineDown) && g.HitTest(at_) != part_) return;
    if (int pos = 0; Step(g, pos)) scroll_(pos);
}

void TScrollBarTracker::Attach(std::function<TScrollBarGeometry()> geometry, std::function<void(int)> scroll) {
    geometry_ = std::move(geometry);
    scroll_ = std::move(scroll);
}

// True means the press landed on the bar, even if nothing scrolled or no part was hit; in the
// latter case Drag and Up return false.
bool TScrollBarTracker::Down(TPoint p) {
    if (!geometry_) return false;
    auto g = geometry_();
    if (g.Bar.IsEmpty() || !g.Bar.Contains(p)) return false;
    if (int pos = 0; Press(g, p, pos) && scroll_) scroll_(pos);
    return true;
}

bool TScrollBarTracker::Drag(TPoint p) {
    if (!Tracking() || !geometry_) return false;
    if (int pos = 0; Move(geometry_(), p, pos) && scroll_) scroll_(pos);
    return true;
}

bool TScrollBarTracker::Up() {
    // Read before Release, which clears the part that Tracking tests.
    bool was = Tracking();
    Release();
    return was;
}

} // namespace vcl
