// The grid's mouse beyond the cells: its scroll bars (arrows, track, thumb), column sizing by the
// title borders, and the wheel.

#include <algorithm>

#include "vcl/DBGridEh.h"
#include "vcl/ScrollBars.h"

namespace vcl {

TScrollBarGeometry TDBGridEh::VertScrollBarGeometry() const {
    TScrollBarGeometry g;
    g.Bar = VertScrollBarRect();
    auto* ds = DataSet();
    g.Max = ds && ds->Active() ? ds->RecordCount() : 0;
    g.Page = std::max(1, VisibleRowCount());
    g.Position = topRow_;
    return g;
}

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
    auto g = VertScrollBarGeometry();
    if (!g.Bar.IsEmpty() && g.Bar.Contains({x, y})) {
        auto* ds = DataSet();
        if (!ds || !ds->Active()) return true;
        barTrack_.LineStep = 1;
        int pos = 0;
        TScrollBarPart part = g.HitTest({x, y});
        if (barTrack_.Press(g, {x, y}, pos)) {
            // arrows and the track move the current record with the view, as the keys do
            int distance = part == sbpLineUp || part == sbpLineDown ? pos - topRow_
                                                                      : (pos > topRow_ ? 1 : -1) * g.Page;
            MoveRow(distance, 0);
            SetTopRow(pos);
        }
        return true;
    }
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
            int w = std::max(kMinColumnWidth, sizingWidth_ + x - sizingX_);
            if (w != Columns(sizingCol_).Width()) Columns(sizingCol_).SetWidth(w);
        }
        return true;
    }
    if (barTrack_.Tracking()) {
        int pos = 0;
        if (barTrack_.Move(VertScrollBarGeometry(), {x, y}, pos)) {
            // the thumb drags the view; the current record follows to its top row
            if (auto* ds = DataSet(); ds && ds->Active()) {
                SetTopRow(pos);
                int cur = CurrentRow();
                int vis = std::max(1, VisibleRowCount());
                if (cur < pos || cur >= pos + vis) MoveRow(pos - cur, 0);
                SetTopRow(pos);
            }
        }
        return true;
    }
    SetCursor(ColumnBorderAt(x, y) >= 0 ? crHSplit : crDefault);
    return false;
}

bool TDBGridEh::ScrollBarOrSizingUp() {
    bool was = sizingCol_ >= 0 || barTrack_.Tracking();
    sizingCol_ = -1;
    barTrack_.Release();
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
    int notches = wheelRest_ / 120;
    wheelRest_ -= notches * 120;
    if (notches) MoveRow(-notches, 0);
    return true;
}

} // namespace vcl
