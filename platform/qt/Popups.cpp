/*
 * Shows the surfaces of the popup layer in windows of their own and sends these windows' mouse and
 * wheel input back to the layer. The observer installed here hears of each change to a surface,
 * keeps a map from surface to window, and places, repaints or retires the window. A closed
 * surface's window is only hidden and set aside; DeleteClosedPopups() deals with it later. Until
 * InstallPopupRenderer() has run, no popup has a window.
 */
#include "qt/Renderer.h"

#include "qt/Paint.h"
#include "vcl/Forms.h"
#include "vcl/Popups.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>

#include <map>
#include <vector>

namespace qt::detail {

namespace {

vcl::TShiftState PopupShift(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
    vcl::TShiftState s = 0;
    if (m & Qt::ShiftModifier) s |= vcl::ssShift;
    if (m & Qt::ControlModifier) s |= vcl::ssCtrl;
    if (m & Qt::AltModifier) s |= vcl::ssAlt;
    if (b & Qt::LeftButton) s |= vcl::ssLeft;
    if (b & Qt::RightButton) s |= vcl::ssRight;
    return s;
}

// The model's screen point of the client origin of a surface's form, and the same point on the
// display: the window system places the form's window, so popups follow the window, not the model.
QPoint DisplayOffset(vcl::TPopupSurface* s) {
    vcl::TControl* owner = s->Owner();
    vcl::TCustomForm* form = owner ? dynamic_cast<vcl::TCustomForm*>(owner) : nullptr;
    if (!form && owner) form = owner->ParentForm();
    QWidget* w = form ? WindowOf(form) : nullptr;
    // Without a window there is nothing to correct, and the model's coordinates serve as the
    // display's.
    if (!w) return {0, 0};
    vcl::TPoint model = form->ClientToScreen({0, 0});
    QPoint shown = w->mapToGlobal(ClientOrigin(form));
    // With the model's client origin at (100, 100) and the window's at (140, 130) the offset is
    // (40, 30), so a popup at model x 110 appears at 150.
    return shown - QPoint(model.X, model.Y);
}

// A surface of the popup layer in a frameless window of its own that never takes the focus: the
// keys stay with the form's window, which hands them to the layer first.
class PopupWindow final : public QWidget {
public:
    explicit PopupWindow(vcl::TPopupSurface* s)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), surface_(s) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        // Qt does not clear the window before a paint event, so paintEvent() has to fill the whole
        // exposed area itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        if (!s->TakesInput()) setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    vcl::TPopupSurface* Surface() const { return surface_; }
    void Detach() { surface_ = nullptr; }
    bool Busy() const { return busy_ > 0; }

    void Place() {
        if (!surface_) return;
        const vcl::TRect& r = surface_->BoundsRect();
        const QPoint at = QPoint(r.Left, r.Top) + DisplayOffset(surface_);
        if (pos() != at) move(at);
        if (size() != QSize(r.Width(), r.Height())) resize(std::max(1, r.Width()), std::max(1, r.Height()));
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.fillRect(e->rect(), Qt::white);
        if (!surface_) return;
        ++busy_;
        p.setClipRect(e->rect());
        Guarded([&] { PaintOps(p, surface_->PaintToOps()); });
        --busy_;
    }
    void mousePressEvent(QMouseEvent* e) override { Mouse(0, e); }
    void mouseReleaseEvent(QMouseEvent* e) override { Mouse(1, e); }
    void mouseMoveEvent(QMouseEvent* e) override { Mouse(2, e); }
    void wheelEvent(QWheelEvent* e) override {
        if (!surface_) return;
        ++busy_;
        const vcl::TRect& r = surface_->BoundsRect();
        const QPoint p = e->position().toPoint();
        Guarded([&] {
            vcl::PopupLayer().DispatchWheel(PopupShift(e->modifiers(), e->buttons()), e->angleDelta().y(),
                                            {r.Left + p.x(), r.Top + p.y()});
        });
        --busy_;
        e->accept();
    }

private:
    // The surface may close during the dispatch, and Detach() then clears surface_, so nothing
    // after the call reads it.
    void Mouse(int kind, QMouseEvent* e) {
        if (!surface_) return;
        ++busy_;
        // The layer is given points on the model's screen, so the surface's own corner is added,
        // not the window's position: with the surface at (110, 200) a press at (5, 7) goes out as
        // (115, 207).
        const vcl::TRect& r = surface_->BoundsRect();
        const QPoint p = e->position().toPoint();
        vcl::TMouseButton b = e->button() == Qt::RightButton ? vcl::mbRight : vcl::mbLeft;
        Guarded([&] {
            vcl::PopupLayer().DispatchMouse(kind, b, PopupShift(e->modifiers(), e->buttons()),
                                            {r.Left + p.x(), r.Top + p.y()});
        });
        --busy_;
        e->accept();
    }

    // Not owned; null once the surface has closed, so the handlers check it first.
    vcl::TPopupSurface* surface_;
    // Counts the handlers of this window now running, nested ones included, so that Busy() stays
    // true until the outermost has returned.
    int busy_ = 0;
};

class PopupRenderer final : public vcl::TPopupObserver {
public:
    void PopupChanged(vcl::TPopupSurface* s, vcl::TPopupChange change) override {
        auto it = windows_.find(s);
        switch (change) {
        case vcl::pcOpened: {
            PopupWindow* w = it != windows_.end() ? it->second : (windows_[s] = new PopupWindow(s));
            w->Place();
            w->show();
            w->update();
            break;
        }
        case vcl::pcChanged:
            if (it != windows_.end()) {
                it->second->Place();
                it->second->update();
            }
            break;
        case vcl::pcClosed:
            if (it != windows_.end()) {
                // A click can close the popup from inside this window's own handler, so the window
                // is not deleted here: it loses its surface, then waits in closed_. With the map
                // entry gone, a surface opened again gets a new window.
                it->second->Detach();
                it->second->hide();
                closed_.push_back(it->second);
                windows_.erase(it);
            }
            break;
        }
    }

    PopupWindow* Find(vcl::TPopupSurface* s) const {
        auto it = windows_.find(s);
        return it == windows_.end() ? nullptr : it->second;
    }

    void DeleteClosed() {
        DeleteIdle(closed_);
    }

private:
    std::map<vcl::TPopupSurface*, PopupWindow*> windows_;
    std::vector<PopupWindow*> closed_;
};

PopupRenderer* g_popups = nullptr;

} // namespace

void InstallPopupRenderer() {
    // A second observer would open a second window for each surface.
    if (g_popups) return;
    g_popups = new PopupRenderer(); // for the process, as the layer it listens to
    vcl::PopupLayer().AddObserver(g_popups);
}

QWidget* WindowOfPopup(vcl::TPopupSurface* surface) {
    return g_popups ? g_popups->Find(surface) : nullptr;
}

void DeleteClosedPopups() {
    if (g_popups) g_popups->DeleteClosed();
}

} // namespace qt::detail
