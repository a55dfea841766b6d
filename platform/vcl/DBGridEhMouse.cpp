// The grid's mouse beyond the cells: its scroll bars (arrows, track, thumb), column sizing by the
// title borders, and the wheel.

#include <algorithm>

#include "vcl/DBGridEh.h"
#include "vcl/ScrollBars.h"

namespace vcl {

// The bar counts in records: Max is the record count, or 0 without an active dataset, and Page
// stays at least 1 even when no row fits.
TScrollBarGeometry TDBGridEh::VertScrollBarGeometry() const {
    TScrollBarGeometry g;
    g.Bar = VertScrollBarRect();
    auto* ds = DataSet();
    g.Max = ds && ds->Active() ? ds->RecordCount() : 0;
    g.Page = std::max(1, VisibleRowCount());
    g.Position = topRow_;
    return g;
}

// The bar counts in columns, not pixels, and leaves out the frozen ones. When the bar is hidden,
// its rectangle is empty and the rest of the geometry keeps its defaults.
TScrollBarGeometry TDBGridEh::HorzScrollBarGeometry() const {
    TScrollBarGeometry g;
    g.Bar = HorzScrollBarRect();
    g.Vertical = false;
    if (g.Bar.IsEmpty()) return g;
    auto vis = VisibleColumns();
    auto widths = FittedWidths();
    int n = static_cast<int>(vis.size());
    int frozen = std::min(frozenCols_, n);
    int room = ClientWidth() - IndicatorWidth() - (VertScrollBarShown() ? kScrollBarSize : 0);
    for (int k = 0; k < frozen; ++k)
        room -= widths[static_cast<std::size_t>(vis[static_cast<std::size_t>(k)])];
    // the page: how many of the last columns fit whole
    int page = 0;
    // Counts back from the last column. With 250 pixels of room and columns of 100 each, two fit
    // and the third leaves -50, so the page is 2.
    for (int k = n - 1; k >= frozen; --k) {
        room -= widths[static_cast<std::size_t>(vis[static_cast<std::size_t>(k)])];
        if (room < 0) break;
        ++page;
    }
    g.Max = n - frozen;
    g.Page = std::max(1, page);
    g.Position = leftCol_;
    return g;
}

void TDBGridEh::VertBarScrolled(int pos) {
    auto* ds = DataSet();
    if (!ds || !ds->Active()) return;
    if (barTrack_.Part() == sbpThumb) {
        // the thumb drags the view; the current record follows to its top row
        SetTopRow(pos);
        int cur = CurrentRow();
        int vis = std::max(1, VisibleRowCount());
        // With 5 rows visible, dragging to 10 while record 3 is current moves it by 7, to the new
        // top row. A record still in view stays current.
        if (cur < pos || cur >= pos + vis) MoveRow(pos - cur, 0);
        SetTopRow(pos);
        return;
    }
    // arrows and the track move the current record with the view, as the keys do
    bool line = barTrack_.Part() == sbpLineUp || barTrack_.Part() == sbpLineDown;
    // An arrow moves by the distance the bar reports, the track by a full page either way.
    int distance = line ? pos - topRow_ : (pos > topRow_ ? 1 : -1) * std::max(1, VisibleRowCount());
    MoveRow(distance, 0);
    SetTopRow(pos);
}

// A border is caught within 2 pixels on either side of a column's right edge. Where two are that
// close, the first in visible order wins.
int TDBGridEh::ColumnBorderAt(int x, int y) const {
    if (!(options_ & dgColumnResize) || !(options_ & dgTitles) || y < 0 || y >= TitleHeight()) return -1;
    for (int c : VisibleColumns()) {
        TRect r = ColumnRect(c);
        if (!r.IsEmpty() && std::abs(x - r.Right) <= 2) return c;
    }
    return -1;
}

bool TDBGridEh::ScrollBarOrSizingDown(TMouseButton button, int x, int y) {
    if (button != mbLeft) return false;
    if (barTrack_.Down({x, y}) || horzTrack_.Down({x, y})) return true;
    int c = ColumnBorderAt(x, y);
    if (c >= 0) {
        sizingCol_ = c;
        sizingX_ = x;
        sizingWidth_ = ColWidth(c);
        return true;
    }
    return false;
}

bool TDBGridEh::ScrollBarOrSizingMove(int x, int y) {
    if (sizingCol_ >= 0) {
        if (sizingCol_ < ColumnCount()) {
            // The width is worked out from the values saved at the press, so rounding or clamping
            // never builds up: 80 wide, pressed at 200 and now at 230, gives 110.
            int w = std::max(kMinColumnWidth, sizingWidth_ + x - sizingX_);
            if (w != Columns(sizingCol_).Width()) Columns(sizingCol_).SetWidth(w);
        }
        return true;
    }
    if (barTrack_.Drag({x, y}) || horzTrack_.Drag({x, y})) return true;
    SetCursor(ColumnBorderAt(x, y) >= 0 ? crHSplit : crDefault);
    return false;
}

bool TDBGridEh::ScrollBarOrSizingUp() {
    bool was = sizingCol_ >= 0;
    sizingCol_ = -1;
    // Using |= instead of || makes both bars end their tracking whatever the first one returns.
    was |= barTrack_.Up();
    was |= horzTrack_.Up();
    return was;
}

void TDBGridEh::MouseMove(TShiftState shift, int x, int y) {
    if (ScrollBarOrSizingMove(x, y)) return;
    TCustomControl::MouseMove(shift, x, y);
}

void TDBGridEh::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (ScrollBarOrSizingUp() && button == mbLeft) {
        SetMouseCapture(false);
        return;
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

bool TDBGridEh::MouseWheel(TShiftState shift, int delta, TPoint pos) {
    if (TCustomControl::MouseWheel(shift, delta, pos)) return true;
    // one record a notch (a fine wheel's smaller steps add up to notches)
    wheelRest_ += delta;
    // Steps of 50, 50 and 50 give one notch and leave 30. Division truncates towards zero, so
    // scrolling the other way works alike.
    int notches = wheelRest_ / 120;
    wheelRest_ -= notches * 120;
    if (notches) MoveRow(-notches, 0);
    return true;
}

} // namespace vcl
