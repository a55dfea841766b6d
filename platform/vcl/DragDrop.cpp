// Drag and drop inside the model: a control starts a drag (BeginDrag, or DragMode dmAutomatic on a
// press), the controls under the mouse are asked whether they accept it (OnDragOver), the release
// drops it on the one that accepted (OnDragDrop) and tells the source (OnEndDrag); Esc cancels.

#include <cstdlib>

#include "vcl/Forms.h"

namespace vcl {

namespace {

struct DragState {
    TRef<TControl> source;
    TRef<TControl> target;
    bool pending = false; // waiting for the mouse to move past the threshold
    bool active = false;
    bool accepted = false;
    int threshold = 5;
    TPoint start;    // screen
    TPoint lastMouse; // screen, of the last mouse input of any form
    TPoint targetPoint;
};

DragState& Drag() {
    static DragState s;
    return s;
}

void Finish(bool drop) {
    auto& d = Drag();
    TRef<TControl> source(d.source.get());
    TRef<TControl> target(drop && d.accepted ? d.target.get() : nullptr);
    TPoint p = d.targetPoint;
    if (d.active && d.target && !target) {
        bool accept = false;
        d.target->DragOver(source.get(), p.X, p.Y, dsDragLeave, accept);
    }
    d = DragState{TRef<TControl>(), TRef<TControl>(), false, false, false, 5, {}, d.lastMouse, {}};
    Screen->SetCursor(crDefault);
    if (target && source) target->DragDrop(source.get(), p.X, p.Y);
    if (source && source->OnEndDrag)
        source->OnEndDrag(source.get(), target.get(), target ? p.X : 0, target ? p.Y : 0);
}

} // namespace

void TControl::BeginDrag(bool immediate, int threshold) {
    auto& d = Drag();
    if (d.active || d.pending) Finish(false);
    d.source = this;
    d.start = d.lastMouse;
    d.threshold = threshold < 0 ? 5 : threshold;
    d.pending = !immediate;
    d.active = immediate;
    if (immediate) Screen->SetCursor(crNoDrop);
}

void TControl::EndDrag(bool drop) {
    if (Dragging()) Finish(drop);
}

bool TControl::Dragging() const {
    auto& d = Drag();
    return (d.active || d.pending) && d.source.get() == this;
}

void TControl::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
    accept = false;
    if (OnDragOver) {
        accept = true;
        OnDragOver(this, source, x, y, state, accept);
    }
}

void TControl::DragDrop(TObject* source, int x, int y) {
    if (OnDragDrop) OnDragDrop(this, source, x, y);
}

bool DragActive() {
    return Drag().active;
}

void CancelDrag() {
    auto& d = Drag();
    if (d.active || d.pending) Finish(false);
}

bool DragMouse(TCustomForm* form, int kind, int x, int y) {
    auto& d = Drag();
    TPoint screen = form->ClientToScreen({x, y});
    d.lastMouse = screen;
    if (!d.pending && !d.active) return false;
    if (!d.source) {
        CancelDrag();
        return false;
    }
    if (d.pending) {
        if (kind == 1) {
            // a plain click: no drag began, so there is no end to tell
            d = DragState{TRef<TControl>(), TRef<TControl>(), false, false, false, 5, {}, d.lastMouse, {}};
            return false;
        }
        if (kind != 2 || (std::abs(screen.X - d.start.X) <= d.threshold && std::abs(screen.Y - d.start.Y) <= d.threshold))
            return false;
        d.pending = false;
        d.active = true;
    }
    if (kind == 0) return true;
    TPoint local;
    TControl* over = form->ControlAtFormPoint({x, y}, local);
    if (!over->IsEnabled()) over = nullptr;
    if (over != d.target.get()) {
        if (d.target) {
            bool leave = false;
            d.target->DragOver(d.source.get(), d.targetPoint.X, d.targetPoint.Y, dsDragLeave, leave);
        }
        d.target = over;
        d.accepted = false;
        if (over) over->DragOver(d.source.get(), local.X, local.Y, dsDragEnter, d.accepted);
    } else if (over) {
        over->DragOver(d.source.get(), local.X, local.Y, dsDragMove, d.accepted);
    }
    d.targetPoint = local;
    if (kind == 1) {
        form->ReleaseMouseCapture();
        Finish(true);
        return true;
    }
    Screen->SetCursor(d.accepted ? crDrag : crNoDrop);
    return true;
}

} // namespace vcl
