/*
 * Keeps the stack of open popup surfaces, routes mouse, wheel and key input to them, and builds
 * the drop-down list and the month calendar on that base. Opening puts a surface on the one shared
 * layer and closing takes it off; observers hear of both, and of changed bounds or looks while it
 * is open. Input enters through the layer's Dispatch methods, which choose one surface and call
 * its virtual handlers, with mouse positions made relative to it. The layer holds plain pointers
 * and owns no surface, so a surface leaves the layer in its destructor at the latest. A pick
 * closes the surface first and reports through OnPick afterwards.
 */
#include "vcl/Popups.h"

#include <algorithm>
#include <cmath>

#include "vcl/Forms.h"
#include "vcl/ScrollBars.h"

namespace vcl {

// ---- surfaces

TPopupSurface::TPopupSurface(TPopupKind kind, TControl* owner) : kind_(kind), owner_(owner) {}

TPopupSurface::~TPopupSurface() {
    // Dropped first so that destruction does not call back into the owner. Close still tells the
    // observers, but by now the derived part is gone: Closing runs in its base version, and an
    // observer may use only the address and the base data.
    OnClose = nullptr;
    Close();
}

void TPopupSurface::SetBounds(const TRect& r) {
    if (r == bounds_) return;
    bounds_ = r;
    // A closed surface changes its bounds silently, so placing it before Open gives the observers
    // a single pcOpened with the final rectangle.
    if (open_) PopupLayer().Notify(this, pcChanged);
}

void TPopupSurface::PlaceAt(const TRect& anchor, TSize size, bool beside) {
    TRect screen = Screen->DesktopRect();
    TRect work = Screen->WorkAreaRect();
    int x, y;
    if (beside) {
        x = anchor.Right;
        // No room on the right: the whole surface moves to the left side of the anchor, so it does
        // not cover it.
        if (x + size.cx > screen.Right) x = anchor.Left - size.cx;
        y = anchor.Top;
        if (y + size.cy > work.Bottom) y = work.Bottom - size.cy;
    } else {
        x = anchor.Left;
        if (x + size.cx > screen.Right) x = screen.Right - size.cx;
        y = anchor.Bottom;
        // Flips above only when it fits there. With a work area from 0 to 1040, an anchor from
        // 1000 to 1020 and a height of 106, the bottom would be 1126, so y becomes 1000 - 106 =
        // 894. If neither side has room it stays below.
        if (y + size.cy > work.Bottom && anchor.Top - size.cy >= work.Top) y = anchor.Top - size.cy;
    }
    // Clamped last, so a surface larger than the screen keeps its top-left corner visible.
    x = std::max(x, screen.Left);
    y = std::max(y, screen.Top);
    SetBounds(Bounds(x, y, size.cx, size.cy));
}

void TPopupSurface::Open() {
    if (open_) return;
    open_ = true;
    // The end of the vector is the top of the stack. Opening a surface that is already open
    // returns above and does not raise it.
    PopupLayer().surfaces_.push_back(this);
    PopupLayer().Notify(this, pcOpened);
}

void TPopupSurface::Close() {
    if (!open_) return;
    // Runs while the surface is still open and listed, so an override can close dependent surfaces
    // first. It must not call Close on this same surface: open_ is still true and the call would
    // recurse.
    Closing();
    // Cleared before anyone is notified, so a Close from an observer or from OnClose returns at
    // once.
    open_ = false;
    PopupLayer().Remove(this);
    PopupLayer().Notify(this, pcClosed);
    if (OnClose) OnClose();
}

std::vector<TDrawOp> TPopupSurface::PaintToOps() {
    TCanvas canvas;
    Paint(canvas);
    return canvas.TakeOps();
}

void TPopupSurface::Invalidate() {
    if (open_) PopupLayer().Notify(this, pcChanged);
}

int TPopupSurface::ItemAt(TPoint p) const {
    for (int i = 0; i < ItemCount(); ++i)
        if (ItemRect(i).Contains(p)) return i;
    return -1;
}

bool TPopupSurface::DropDownClosingKey(int key, bool& taken) {
    taken = key == VK_F4 || key == VK_ESCAPE;
    if (!taken && key != VK_TAB) return false;
    Close();
    return true;
}

bool TPopupSurface::KeyDown(int key, TShiftState) {
    if (key != VK_ESCAPE) return false;
    // Goes through Dismiss, not Close, so that a derived class can decide what Esc does.
    Dismiss();
    return true;
}

// ---- the layer

TPopupObserver::~TPopupObserver() = default;

TPopupLayer& PopupLayer() {
    static TPopupLayer layer;
    return layer;
}

TPopupSurface* TPopupLayer::Surfaces(int index) const {
    if (index < 0 || index >= Count())
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return surfaces_[static_cast<std::size_t>(index)];
}

TPopupSurface* TPopupLayer::Find(TPopupKind kind) const {
    // Searches from the bottom, so of several surfaces of one kind the one opened first is found.
    for (auto* s : surfaces_)
        if (s->Kind() == kind) return s;
    return nullptr;
}

TPopupSurface* TPopupLayer::SurfaceAt(TPoint screen) const {
    for (auto it = surfaces_.rbegin(); it != surfaces_.rend(); ++it)
        if ((*it)->TakesInput() && (*it)->BoundsRect().Contains(screen)) return *it;
    return nullptr;
}

void TPopupLayer::Remove(TPopupSurface* s) {
    surfaces_.erase(std::remove(surfaces_.begin(), surfaces_.end(), s), surfaces_.end());
    // Without this a later move or release would be sent to a surface that has closed.
    if (capture_ == s) capture_ = nullptr;
}

void TPopupLayer::Notify(TPopupSurface* s, TPopupChange change) {
    // Observers may add or remove themselves while being called, so the loop runs over a copy. The
    // lookup skips those removed during the round; those added hear only of later changes.
    auto copy = observers_;
    for (auto* o : copy)
        if (std::find(observers_.begin(), observers_.end(), o) != observers_.end()) o->PopupChanged(s, change);
}

void TPopupLayer::AddObserver(TPopupObserver* o) {
    if (std::find(observers_.begin(), observers_.end(), o) == observers_.end()) observers_.push_back(o);
}

void TPopupLayer::RemoveObserver(TPopupObserver* o) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

void TPopupLayer::CloseAll() {
    // Each Close removes its surface, which ends the loop. A close handler that opens another
    // surface prolongs it.
    while (!surfaces_.empty())
        surfaces_.back()->Close();
}

void TPopupLayer::CloseOwnedBy(const TControl* owner) {
    // One Close can remove several surfaces, so the index is checked again. With three open, if
    // closing index 2 also removes index 1, the size is 1 and i = 1 is skipped.
    for (std::size_t i = surfaces_.size(); i-- > 0;)
        if (i < surfaces_.size() && surfaces_[i]->Owner() == owner) surfaces_[i]->Close();
}

namespace {
// Hints close on any press or key.
void CloseHints(std::vector<TPopupSurface*>& surfaces) {
    for (std::size_t i = surfaces.size(); i-- > 0;)
        if (i < surfaces.size() && !surfaces[i]->TakesInput()) surfaces[i]->Close();
}
bool AnyTakingInput(const std::vector<TPopupSurface*>& surfaces) {
    return std::any_of(surfaces.begin(), surfaces.end(), [](auto* s) { return s->TakesInput(); });
}
} // namespace

bool TPopupLayer::DispatchMouse(int kind, TMouseButton button, TShiftState shift, TPoint screen) {
    if (kind == 0) CloseHints(surfaces_);
    // Moves and releases follow the pressed surface even outside its bounds, which keeps a scroll
    // bar drag alive. A press is hit-tested afresh.
    TPopupSurface* s = kind != 0 && capture_ ? capture_ : SurfaceAt(screen);
    if (!s) {
        if (kind != 0 || !AnyTakingInput(surfaces_)) return false;
        // a press outside: the open surfaces close, top first (menus close their whole chain)
        bool through = std::any_of(surfaces_.begin(), surfaces_.end(),
                                   [&](auto* x) { return x->TakesInput() && x->LetsPressThrough(screen); });
        while (AnyTakingInput(surfaces_)) {
            TPopupSurface* top =
                *std::find_if(surfaces_.rbegin(), surfaces_.rend(), [](auto* x) { return x->TakesInput(); });
            top->Dismiss(); // may free it: only its address is compared afterwards
            // An overridden Dismiss may leave the surface open. Closing it here guarantees that
            // each pass removes something, so the loop ends.
            if (std::find(surfaces_.begin(), surfaces_.end(), top) != surfaces_.end()) top->Close();
        }
        return !through;
    }
    // For a captured surface these can be negative or beyond its size.
    TPoint local{screen.X - s->BoundsRect().Left, screen.Y - s->BoundsRect().Top};
    switch (kind) {
    case 0:
        // Set before the handler runs: if the handler closes the surface, Remove clears the
        // capture again. Set afterwards, it would point to a closed surface.
        capture_ = s;
        s->MouseDown(button, shift, local.X, local.Y);
        break;
    case 1:
        capture_ = nullptr;
        s->MouseUp(button, shift, local.X, local.Y);
        break;
    default:
        s->MouseMove(shift, local.X, local.Y);
        break;
    }
    return true;
}

bool TPopupLayer::DispatchWheel(TShiftState shift, int delta, TPoint screen) {
    TPopupSurface* s = SurfaceAt(screen);
    if (!s) {
        // the wheel elsewhere scrolls a drop-down list that is open (as the window system does)
        for (auto it = surfaces_.rbegin(); it != surfaces_.rend(); ++it)
            if ((*it)->Kind() == pkList) return (*it)->MouseWheel(shift, delta), true;
        return false;
    }
    // The answer is ignored: the wheel over a surface counts as taken even if the surface does
    // nothing with it, so the form below does not scroll.
    s->MouseWheel(shift, delta);
    return true;
}

bool TPopupLayer::DispatchKeyDown(int key, TShiftState shift) {
    // A modifier pressed alone neither closes hints nor reaches a surface.
    if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) return false;
    CloseHints(surfaces_);
    for (auto it = surfaces_.rbegin(); it != surfaces_.rend(); ++it)
        if ((*it)->TakesInput()) return (*it)->KeyDown(key, shift);
    return false;
}

bool TPopupLayer::DispatchChar(const std::string& ch) {
    for (auto it = surfaces_.rbegin(); it != surfaces_.rend(); ++it)
        if ((*it)->TakesInput()) return (*it)->KeyPress(ch);
    return false;
}

// ---- drop-down lists

TListPopup::TListPopup(TControl* owner) : TPopupSurface(pkList, owner) {}

void TListPopup::SetItems(std::vector<std::string> items) {
    items_ = std::move(items);
    // Keeps the hot item inside the new list: hot 5 with 3 items becomes 2, and an empty list
    // gives -1, no hot item.
    hot_ = std::min(hot_, static_cast<int>(items_.size()) - 1);
    SetTopIndex(top_);
    Invalidate();
}

void TListPopup::DropDown(int width, int hot) {
    TControl* o = Owner();
    TPoint at = o->ClientToScreen({0, 0});
    DropDownAt(Bounds(at.X, at.Y, o->ClientWidth(), o->ClientHeight()), width, hot);
}

void TListPopup::DropDownAt(const TRect& anchor, int width, int hot) {
    // An empty list still shows one row. With 20 items, 8 rows and a height of 13 the surface is 8
    // * 13 + 2 = 106 high, the 2 being the frame.
    int shown = std::clamp(static_cast<int>(items_.size()), 1, rows_);
    PlaceAt(anchor, {std::max(width, anchor.Width()), shown * itemHeight_ + 2});
    // Starting from the top, SetHotItem scrolls just far enough: hot 10 with 8 rows gives top 3.
    top_ = 0;
    hot_ = -1;
    SetHotItem(hot);
    Open();
}

void TListPopup::SetTopIndex(int i) {
    int n = static_cast<int>(items_.size());
    // The last page stays full: 20 items in 8 rows allow a top of at most 12, and a list that fits
    // stays at 0.
    i = std::clamp(i, 0, std::max(0, n - rows_));
    if (i == top_) return;
    top_ = i;
    Invalidate();
}

// Accepts any index and clamps it, with -1 meaning none, then scrolls by the least amount that
// shows the item. The key handling relies on this clamping.
void TListPopup::SetHotItem(int i) {
    int n = static_cast<int>(items_.size());
    if (n == 0) i = -1;
    else if (i >= n) i = n - 1;
    else if (i < -1) i = -1;
    if (i >= 0 && i < top_) SetTopIndex(i);
    if (i >= top_ + rows_) SetTopIndex(i - rows_ + 1);
    if (i == hot_) return;
    hot_ = i;
    Invalidate();
}

int TListPopup::ScrollBarLeft() const {
    return BoundsRect().Width() - 1 - (HasScrollBar() ? kScrollBarSize : 0);
}

namespace {
// Built anew from the list at each call, so painting and dragging use the current position. The
// bar lies inside the one-pixel frame.
TScrollBarGeometry ListBar(const TListPopup& l) {
    TScrollBarGeometry g;
    int w = l.BoundsRect().Width(), h = l.BoundsRect().Height();
    g.Bar = {w - 1 - kScrollBarSize, 1, w - 1, h - 1};
    g.Max = l.ItemCount();
    g.Page = l.Rows();
    g.Position = l.TopIndex();
    return g;
}
TScrollBarTracker& ListTracker() {
    static TScrollBarTracker t; // one press at a time
    return t;
}
} // namespace

TRect TListPopup::ItemRect(int index) const {
    if (index < top_ || index >= top_ + rows_ || index >= ItemCount()) return {};
    // The 1 skips the frame. With top 3 and a height of 13, item 5 spans 27 to 40.
    return {1, 1 + (index - top_) * itemHeight_, ScrollBarLeft(), 1 + (index - top_ + 1) * itemHeight_};
}

void TListPopup::Paint(TCanvas& c) {
    TRect r{0, 0, BoundsRect().Width(), BoundsRect().Height()};
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clWindow);
    c.FillRect(r);
    c.Brush().SetColor(clWindowFrame);
    c.FrameRect(r);
    for (int i = top_; i < std::min(ItemCount(), top_ + rows_); ++i) {
        TRect ir = ItemRect(i);
        unsigned state = i == hot_ ? 1u : 0u; // odsSelected
        // Set again for each row, because the row before changed the font colour and an OnDrawItem
        // handler may have changed more.
        c.SetFont(font_);
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(state ? clHighlight : clWindow);
        // The handler gets the brush and font colours prepared, but the row is not filled for it:
        // drawing the highlight is its task.
        if (OnDrawItem) {
            if (state) c.Font().SetColor(clHighlightText);
            OnDrawItem(c, i, ir, state);
            continue;
        }
        c.FillRect(ir);
        c.Brush().SetStyle(bsClear);
        c.Font().SetColor(state ? clHighlightText : clWindowText);
        TRect tr{ir.Left + 2, ir.Top, ir.Right - 2, ir.Bottom};
        c.DrawText(items_[static_cast<std::size_t>(i)], tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (HasScrollBar()) ListBar(*this).Paint(c);
}

void TListPopup::Pick(int index) {
    // The list closes before the report, so OnPick runs with it already off the layer. Items and
    // OnPick are read after Close, so an OnClose handler must not destroy the list.
    Close();
    if (OnPick && index >= 0 && index < ItemCount()) OnPick(index);
}

void TListPopup::MouseDown(TMouseButton button, TShiftState, int x, int y) {
    if (button != mbLeft) return;
    if (HasScrollBar()) {
        int pos = 0;
        auto g = ListBar(*this);
        if (g.Bar.Contains({x, y})) {
            if (ListTracker().Press(g, {x, y}, pos)) SetTopIndex(pos);
            // A press on the bar ends here even when the position stays the same, so it does not
            // change the hot item.
            return;
        }
    }
    SetHotItem(ItemAt({x, y}));
}

void TListPopup::MouseMove(TShiftState, int x, int y) {
    if (ListTracker().Tracking()) {
        int pos = 0;
        if (ListTracker().Move(ListBar(*this), {x, y}, pos)) SetTopIndex(pos);
        return;
    }
    // Off the rows the last hot item stays, so the keys can go on from it.
    if (int i = ItemAt({x, y}); i >= 0) SetHotItem(i);
}

void TListPopup::MouseUp(TMouseButton button, TShiftState, int x, int y) {
    if (button != mbLeft) return;
    if (ListTracker().Tracking()) {
        ListTracker().Release();
        return;
    }
    // The row under the release is picked, not the one pressed, so the user can drag to another
    // row. Releasing off the rows leaves the list open.
    if (int i = ItemAt({x, y}); i >= 0) Pick(i);
}

bool TListPopup::MouseWheel(TShiftState, int delta) {
    // Three rows for each 120 of delta, positive towards the start: 120 lowers top by 3, -240
    // raises it by 6.
    SetTopIndex(top_ - delta / 120 * 3);
    return true;
}

bool TListPopup::KeyDown(int key, TShiftState shift) {
    int n = ItemCount();
    switch (key) {
    case VK_UP:
        if (shift & ssAlt) return Close(), true;
        SetHotItem(std::max(0, hot_ - 1));
        return true;
    case VK_DOWN:
        if (shift & ssAlt) return Close(), true;
        // With no hot item -1 + 1 selects the first row; in an empty list n - 1 = -1 keeps none.
        SetHotItem(std::min(n - 1, hot_ + 1));
        return true;
    case VK_PRIOR:
        SetHotItem(std::max(0, hot_ - rows_ + 1));
        return true;
    case VK_NEXT:
        // Moves by one row less than a page. With 8 rows, no hot item counts as 0 and leads to 7;
        // SetHotItem then scrolls.
        SetHotItem(std::min(n - 1, std::max(0, hot_) + rows_ - 1));
        return true;
    case VK_HOME:
        SetHotItem(0);
        return true;
    case VK_END:
        SetHotItem(n - 1);
        return true;
    case VK_RETURN:
        if (hot_ >= 0)
            Pick(hot_);
        else
            Close();
        return true;
    default: {
        bool taken = false;
        DropDownClosingKey(key, taken);
        // Returns taken, not the function's result, so Tab closes the list and still reaches the
        // form.
        return taken;
    }
    }
}

// ---- calendars

rtl::TDateTime TMonthLayout::CellDate(int row, int col) const {
    int y, m, d;
    rtl::DecodeDate(Date, y, m, d);
    rtl::TDateTime first = rtl::EncodeDate(y, m, 1);
    int iso = rtl::DayOfTheWeek(first); // Monday 1 .. Sunday 7
    // Days of the previous month shown before the 1st, 0 to 6. If the 1st is a Wednesday (3),
    // FirstDay 0 gives 2, and FirstDay 6 (Sunday) gives (3 - 1 - 6 + 7) % 7 = 3. FirstDay must be
    // within 0 to 6.
    int offset = (iso - 1 - FirstDay + 7) % 7;
    return first + static_cast<double>(row * 7 + col - offset);
}

TRect TMonthLayout::CellRect(int row, int col) const {
    // Two header rows, then six weeks. The default 191 by 154 gives cells of 27 by 19; the 2
    // pixels left on the right and 4 at the bottom belong to no cell.
    int cw = Width / 7, ch = (Height - 2 * kHeaderHeight) / 6;
    return Bounds(col * cw, 2 * kHeaderHeight + row * ch, cw, ch);
}

TRect TMonthLayout::ArrowRect(bool previous) const {
    return previous ? TRect{0, 0, 20, kHeaderHeight} : TRect{Width - 20, 0, Width, kHeaderHeight};
}

int TMonthLayout::SelectedCell() const {
    // Both sides are cut to whole days, so a time of day in Date does not shift the cell.
    int i = static_cast<int>(std::floor(Date.Value()) - std::floor(CellDate(0, 0).Value()));
    return i >= 0 && i < 42 ? i : -1;
}

// Leaves date untouched when the point is in no cell, such as the header or the leftover edge.
bool TMonthLayout::DateAt(TPoint p, rtl::TDateTime& date) const {
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c)
            if (CellRect(r, c).Contains(p)) {
                date = CellDate(r, c);
                return true;
            }
    return false;
}

void TMonthLayout::Paint(TCanvas& c, const TFont& font) const {
    c.SetFont(font);
    c.Brush().SetStyle(bsClear);
    TRect head{0, 0, Width, kHeaderHeight};
    c.DrawText(rtl::FormatDateTime("mmmm yyyy", Date), head, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    for (bool previous : {true, false}) {
        TRect a = ArrowRect(previous);
        int cx = (a.Left + a.Right) / 2, cy = (a.Top + a.Bottom) / 2;
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(font.Color());
        c.Pen().SetColor(font.Color());
        c.Polygon(previous ? std::vector<TPoint>{{cx + 2, cy - 4}, {cx + 2, cy + 4}, {cx - 2, cy}}
                           : std::vector<TPoint>{{cx - 2, cy - 4}, {cx - 2, cy + 4}, {cx + 2, cy}});
    }
    static const char* names[] = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};
    int cw = Width / 7;
    c.Brush().SetStyle(bsClear);
    for (int i = 0; i < 7; ++i) {
        TRect r = Bounds(i * cw, kHeaderHeight, cw, kHeaderHeight);
        // The names start on Monday to match FirstDay 0. With FirstDay 6 the first column takes
        // index 6 and the next wraps round to 0.
        c.DrawText(names[(i + FirstDay) % 7], r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
    int y, m, d;
    rtl::DecodeDate(Date, y, m, d);
    for (int r = 0; r < 6; ++r)
        for (int col = 0; col < 7; ++col) {
            rtl::TDateTime cd = CellDate(r, col);
            int cy, cm, cdd;
            rtl::DecodeDate(cd, cy, cm, cdd);
            TRect cr = CellRect(r, col);
            if (cd == rtl::TDateTime(std::floor(Date.Value()))) {
                c.Brush().SetStyle(bsSolid);
                c.Brush().SetColor(clHighlight);
                c.FillRect(cr);
                c.Font().SetColor(clHighlightText);
            } else
                c.Font().SetColor(cm == m ? font.Color() : clGrayText);
            // The selected cell leaves the brush solid, so it is cleared again before the text of
            // each day.
            c.Brush().SetStyle(bsClear);
            c.DrawText(std::to_string(cdd), cr, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        }
}

TCalendarPopup::TCalendarPopup(TControl* owner)
    : TPopupSurface(pkCalendar, owner), min_(-693593.0), max_(2958465.0) {
    month_.Date = rtl::Date();
}

void TCalendarPopup::SetDate(rtl::TDateTime d) {
    // Cuts to a whole day and keeps it in the range. std::clamp requires that the minimum is not
    // above the maximum, so SetRange must be given them in order.
    double v = std::clamp(std::floor(d.Value()), std::floor(min_.Value()), std::floor(max_.Value()));
    if (v == month_.Date.Value()) return;
    month_.Date = rtl::TDateTime(v);
    Invalidate();
}

void TCalendarPopup::SetFirstDayOfWeek(int d) {
    // The double modulo brings negative values into 0 to 6 as well: -1 becomes 6 and 7 becomes 0.
    month_.FirstDay = ((d % 7) + 7) % 7;
    Invalidate();
}

void TCalendarPopup::SetRange(rtl::TDateTime minDate, rtl::TDateTime maxDate) {
    min_ = minDate;
    max_ = maxDate;
    // Moves the current day into the new range if it now lies outside.
    SetDate(month_.Date);
}

void TCalendarPopup::DropDown() {
    TControl* o = Owner();
    TPoint at = o->ClientToScreen({0, 0});
    PlaceAt(Bounds(at.X, at.Y, o->ClientWidth(), o->ClientHeight()), {month_.Width + 2, month_.Height + 2});
    Open();
}

TRect TCalendarPopup::ItemRect(int index) const {
    if (index < 0 || index >= 42) return {};
    TRect r = month_.CellRect(index / 7, index % 7);
    // The layout starts at 0, 0, so one pixel is added for the frame. Index 9 is row 1, column 2.
    return {r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
}

void TCalendarPopup::Paint(TCanvas& c) {
    TRect r{0, 0, BoundsRect().Width(), BoundsRect().Height()};
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clWindow);
    c.FillRect(r);
    c.Brush().SetColor(clWindowFrame);
    c.FrameRect(r);
    TPoint o = c.Origin();
    // Shifts the origin because the layout draws from 0, 0, and restores it afterwards for whoever
    // uses the canvas next.
    c.SetOrigin({o.X + 1, o.Y + 1}); // inside the frame
    month_.Paint(c, font_);
    c.SetOrigin(o);
}

void TCalendarPopup::Pick(rtl::TDateTime d) {
    SetDate(d);
    // Reads the day back after clamping, so a click on a day outside the range reports the nearest
    // allowed one. The local copy also keeps the value if OnClose changes the date.
    d = month_.Date;
    Close();
    if (OnPick) OnPick(d);
}

void TCalendarPopup::MouseDown(TMouseButton button, TShiftState, int x, int y) {
    if (button != mbLeft) return;
    // Undoes the frame offset, the reverse of ItemRect, before asking the layout.
    TPoint p{x - 1, y - 1};
    if (month_.ArrowRect(true).Contains(p)) return SetDate(rtl::IncMonth(month_.Date, -1));
    if (month_.ArrowRect(false).Contains(p)) return SetDate(rtl::IncMonth(month_.Date, 1));
    // Picks on the press, while the list waits for the release. The arrows above only change the
    // month and leave the calendar open.
    if (rtl::TDateTime d; month_.DateAt(p, d)) Pick(d);
}

bool TCalendarPopup::MouseWheel(TShiftState, int delta) {
    // Only the sign counts: a positive delta goes one month back, whatever its size.
    SetDate(rtl::IncMonth(month_.Date, delta > 0 ? -1 : 1));
    return true;
}

bool TCalendarPopup::KeyDown(int key, TShiftState shift) {
    switch (key) {
    case VK_LEFT:
        SetDate(month_.Date - 1.0);
        return true;
    case VK_RIGHT:
        SetDate(month_.Date + 1.0);
        return true;
    case VK_UP:
        if (shift & ssAlt) return Close(), true;
        // One week is one row up. Every key move passes through SetDate and so stops at the ends
        // of the range.
        SetDate(month_.Date - 7.0);
        return true;
    case VK_DOWN:
        if (shift & ssAlt) return Close(), true;
        SetDate(month_.Date + 7.0);
        return true;
    case VK_PRIOR:
        SetDate(rtl::IncMonth(month_.Date, -1));
        return true;
    case VK_NEXT:
        SetDate(rtl::IncMonth(month_.Date, 1));
        return true;
    case VK_RETURN:
        Pick(month_.Date);
        return true;
    default: {
        bool taken = false;
        DropDownClosingKey(key, taken);
        return taken;
    }
    }
}

} // namespace vcl
