#include "qt/Renderer.h"

#include "os/EventLoop.h"
#include "qt/Paint.h"
#include "vcl/FormCaption.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/Hover.h"
#include "vcl/Popups.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QRegion>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

namespace qt::detail {

namespace {

long g_delivered = 0;
bool g_drawnFrames = false;

// The X connection of the display (nullptr elsewhere).
xcb_connection_t* X11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name, bool onlyIfExists) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, onlyIfExists ? 1 : 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    if (!r) return XCB_ATOM_NONE;
    const xcb_atom_t atom = r->atom;
    std::free(r);
    return atom;
}

vcl::TShiftState ShiftOf(Qt::KeyboardModifiers m, Qt::MouseButtons b = Qt::NoButton) {
    vcl::TShiftState s = 0;
    if (m & Qt::ShiftModifier) s |= vcl::ssShift;
    if (m & Qt::ControlModifier) s |= vcl::ssCtrl;
    if (m & Qt::AltModifier) s |= vcl::ssAlt;
    if (b & Qt::LeftButton) s |= vcl::ssLeft;
    if (b & Qt::RightButton) s |= vcl::ssRight;
    if (b & Qt::MiddleButton) s |= vcl::ssMiddle;
    return s;
}

vcl::TMouseButton ButtonOf(Qt::MouseButton b) {
    switch (b) {
    case Qt::RightButton: return vcl::mbRight;
    case Qt::MiddleButton: return vcl::mbMiddle;
    default: return vcl::mbLeft;
    }
}

Qt::CursorShape ShapeOf(vcl::TCursor c) {
    switch (c) {
    case vcl::crNone: return Qt::BlankCursor;
    case vcl::crCross: return Qt::CrossCursor;
    case vcl::crIBeam: return Qt::IBeamCursor;
    case vcl::crSizeNESW: return Qt::SizeBDiagCursor;
    case vcl::crSizeNS: return Qt::SizeVerCursor;
    case vcl::crSizeNWSE: return Qt::SizeFDiagCursor;
    case vcl::crSizeWE: return Qt::SizeHorCursor;
    case vcl::crUpArrow: return Qt::UpArrowCursor;
    case vcl::crHourGlass:
    case vcl::crSQLWait: return Qt::WaitCursor;
    case vcl::crDrag: return Qt::DragMoveCursor;
    case vcl::crNoDrop:
    case vcl::crNo: return Qt::ForbiddenCursor;
    case vcl::crHSplit: return Qt::SplitHCursor;
    case vcl::crVSplit: return Qt::SplitVCursor;
    case vcl::crAppStart: return Qt::BusyCursor;
    case vcl::crHelp: return Qt::WhatsThisCursor;
    case vcl::crHandPoint: return Qt::PointingHandCursor;
    case vcl::crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

// One top-level window per shown form: paints the form's display list and hands the input over.
class FormWindow final : public QWidget {
public:
    explicit FormWindow(vcl::TCustomForm* form) : form_(form) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_InputMethodEnabled);
    }

    vcl::TCustomForm* Form() const { return form_; }
    void Detach() { form_ = nullptr; }
    bool Busy() const { return busy_ > 0; }

    // The window takes the form's kind, caption and bounds.
    void Configure() {
        framed_ = g_drawnFrames && form_->BorderStyle() != vcl::bsNone;
        Qt::WindowFlags flags = Qt::Window;
        switch (form_->BorderStyle()) {
        case vcl::bsNone: flags |= Qt::FramelessWindowHint; break;
        case vcl::bsToolWindow:
        case vcl::bsSizeToolWin: flags = Qt::Tool; break;
        case vcl::bsDialog: flags = Qt::Dialog; break;
        default: break;
        }
        if (form_->FormStyle() == vcl::fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
        if (form_->Modal()) flags = (flags & ~Qt::WindowType_Mask) | Qt::Dialog;
        // the model's frame and caption stand in the window: a window manager starting later adds none
        if (framed_) flags |= Qt::FramelessWindowHint;
        setWindowFlags(flags);
        setWindowModality(form_->Modal() ? Qt::ApplicationModal : Qt::NonModal);
        setWindowOpacity(form_->AlphaBlend() ? form_->AlphaBlendValue() / 255.0 : 1.0);
        SyncFromModel();
        const auto bs = form_->BorderStyle();
        if (bs == vcl::bsDialog || bs == vcl::bsSingle || bs == vcl::bsToolWindow)
            setFixedSize(size());
        else {
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    }

    // A window that shows the model's frame tells where its client area starts in the X property
    // _CORVALT_CLIENT_ORIGIN (two cardinals), for tools that click by offsets from the client's corner.
    void PublishOrigin() {
        if (!framed_ || !form_) return;
        xcb_connection_t* c = X11Connection();
        const xcb_window_t window = NativeWindow();
        if (!c || !window) return;
        const xcb_atom_t atom = Atom(c, "_CORVALT_CLIENT_ORIGIN", false);
        if (atom == XCB_ATOM_NONE) return;
        const QPoint o = Origin();
        const std::uint32_t value[2] = {static_cast<std::uint32_t>(o.x()), static_cast<std::uint32_t>(o.y())};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom, XCB_ATOM_CARDINAL, 32, 2, value);
        xcb_flush(c);
    }

    // A form without a caption has an empty title: Qt's X11 windows name an untitled window after the
    // program (_NET_WM_NAME, which window managers and tools read before WM_NAME), so both are emptied
    // after Qt wrote them.
    void KeepEmptyTitle() {
        if (!form_ || !form_->Caption().empty()) return;
        xcb_connection_t* c = X11Connection();
        const xcb_window_t window = NativeWindow();
        if (!c || !window) return;
        const xcb_atom_t name = Atom(c, "_NET_WM_NAME", false), utf8 = Atom(c, "UTF8_STRING", false);
        if (name != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, name, utf8, 8, 0, nullptr);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(c);
    }

    // Qt makes a window's native window when it is first shown and anew when it recreates it (a web
    // view's surface, changed flags): what the renderer keeps on it is written again each time.
    void NativeWindowMade() {
        PublishOrigin();
        KeepEmptyTitle();
    }

    void SetTransientParent(QWidget* owner) {
        if (!owner) return;
        winId();
        owner->winId();
        if (windowHandle() && owner->windowHandle()) windowHandle()->setTransientParent(owner->windowHandle());
    }

    int MenuHeight() const { return form_ ? form_->MenuBarHeight() : 0; }
    // Where the client area starts in the window: below the menu bar, and inside the model's frame and
    // caption when the window shows them.
    QPoint Origin() const {
        if (framed_ && form_) {
            const vcl::TPoint o = form_->ClientOffset();
            return {o.X, o.Y};
        }
        return {0, MenuHeight()};
    }
    // The translation of the form's display list (drawn in the form's own coordinates) into the window.
    vcl::TPoint Offset() const {
        const vcl::TPoint o = form_->ClientOffset();
        const QPoint at = Origin();
        return {o.X - at.x(), o.Y - at.y()};
    }

    // The window follows the model's bounds and caption.
    void SyncFromModel() {
        if (!form_) return;
        syncing_ = true;
        const QString title = QString::fromStdString(form_->Caption());
        if (windowTitle() != title) {
            setWindowTitle(title);
            KeepEmptyTitle();
        }
        const QSize want = framed_ ? QSize(form_->Width(), form_->Height())
                                   : QSize(form_->ClientWidth(), form_->ClientHeight() + MenuHeight());
        if (size() != want) {
            if (minimumSize() == maximumSize()) setFixedSize(want);
            resize(want);
        }
        if (pos() != QPoint(form_->Left(), form_->Top())) move(form_->Left(), form_->Top());
        syncing_ = false;
    }

    void UpdateControl(vcl::TControl* c) {
        if (!form_ || !isVisible()) return;
        if (c == form_) {
            SyncFromModel();
            update();
            return;
        }
        vcl::TPoint client = c->ClientToParentForm({0, 0});
        vcl::TPoint off = c->ClientOffset();
        const QPoint at = Origin();
        QRect r(client.X - off.X + at.x(), client.Y - off.Y + at.y(), c->Width(), c->Height());
        update(r.adjusted(-1, -1, 1, 1));
    }

protected:
    bool event(QEvent* e) override {
        const bool done = QWidget::event(e);
        // a native window of the widget's own (its first, or a new one after Qt destroyed the old)
        if (e->type() == QEvent::WinIdChange && internalWinId()) {
            WatchSurface();
            NativeWindowMade();
        }
        return done;
    }

    // The native window made anew under the same QWindow (Qt recreates it to change its surface, as
    // for a web view's): the widget's own id may not change, so the QWindow's surface events tell.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == watched_ && e->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(e)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated)
            NativeWindowMade();
        return QWidget::eventFilter(o, e);
    }

    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        if (!form_) {
            p.fillRect(e->rect(), Qt::white);
            return;
        }
        Guard g(*this);
        p.setClipRect(e->rect());
        const vcl::TPoint o = Offset();
        std::vector<vcl::TDrawOp> ops;
        try {
            ops = form_->PaintToOps();
            paintFailed_ = false;
        } catch (...) {
            // the window shows the form's colour; the failure is reported once, not at every repaint
            // of the window (the box itself would cover it and ask for the next one)
            p.fillRect(e->rect(), Qt::white);
            if (!paintFailed_) DeferException(std::current_exception());
            paintFailed_ = true;
            return;
        }
        // what the form's own drawing leaves of the window (none while the window follows the form's
        // size) shows the form's colour: the window has no background of its own
        const QRegion rest = QRegion(e->rect()) - QRect(-o.X, -o.Y, form_->Width(), form_->Height());
        if (!rest.isEmpty()) {
            const vcl::TColor c = vcl::ColorToRGB(form_->Color());
            const QColor colour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
            for (const QRect& r : rest)
                p.fillRect(r, colour);
        }
        p.translate(-o.X, -o.Y);
        PaintOps(p, ops);
    }

    void mousePressEvent(QMouseEvent* e) override {
        Pointer(e);
        if (CaptionPress(e)) return;
        Guarded([&] { Mouse(0, e, 0); });
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        Pointer(e);
        if (CaptionPress(e)) return;
        Guarded([&] { Mouse(0, e, vcl::ssDouble); });
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        Pointer(e);
        if (track_.on && e->button() == Qt::LeftButton) {
            track_ = {};
            return;
        }
        Guarded([&] { Mouse(1, e, 0); });
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        Pointer(e);
        if (track_.on) {
            // the button was let go outside the window: the track ends where it was
            if (!(e->buttons() & Qt::LeftButton))
                track_ = {};
            else
                Guarded([&] { Follow(e->globalPosition().toPoint()); });
            return;
        }
        Guarded([&] {
            Mouse(2, e, 0);
            UpdateCursor(e->position().toPoint());
        });
    }

    // the pointer left the window: no control of it is under the pointer (a flat button loses its frame)
    void leaveEvent(QEvent*) override { vcl::SetHoverControl(nullptr); }
    void wheelEvent(QWheelEvent* e) override {
        Guarded([&] { Wheel(e); });
    }
    void keyPressEvent(QKeyEvent* e) override {
        Guarded([&] { KeyPress(e); });
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        Guarded([&] { KeyRelease(e); });
    }
    void inputMethodEvent(QInputMethodEvent* e) override {
        Guarded([&] { InputMethod(e); });
    }

    void Wheel(QWheelEvent* e) {
        if (!form_ || !form_->IsEnabled()) return;
        Guard g(*this);
        const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
        if (delta == 0) return;
        vcl::TPoint at = ClientPoint(e->position().toPoint());
        const vcl::TShiftState shift = ShiftOf(e->modifiers(), e->buttons());
        if (vcl::PopupLayer().DispatchWheel(shift, delta, form_->ClientToScreen(at))) {
            ++g_delivered;
            return;
        }
        vcl::TPoint local;
        vcl::TControl* c = form_->ControlAtFormPoint(at, local);
        vcl::TRef<vcl::TControl> keep(c);
        c->MouseWheel(shift, delta, c->ClientToScreen(local));
        ++g_delivered;
        e->accept();
    }

    void KeyPress(QKeyEvent* e) {
        if (!form_ || !form_->IsEnabled()) return;
        Guard g(*this);
        vcl::TRef<vcl::TCustomForm> form(form_);
        const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
        int vk = VirtualKeyOf(e->key(), e->nativeScanCode(), x11);
        vcl::TShiftState shift = ShiftOf(e->modifiers());
        if (e->key() == Qt::Key_Backtab) shift |= vcl::ssShift;
        if (vk) form->DispatchKeyDown(vk, shift);
        ++g_delivered;
        if (!form || (shift & (vcl::ssCtrl | vcl::ssAlt))) return;
        const QString text = e->text();
        for (char32_t ch : text.toStdU32String()) {
            if (!form) return;
            if (ch < 0x20 && ch != '\r' && ch != '\b' && ch != 0x1b) continue;
            if (ch == 0x7f) continue;
            form->DispatchChar(QString::fromUcs4(&ch, 1).toStdString());
        }
    }

    void KeyRelease(QKeyEvent* e) {
        if (!form_ || !form_->IsEnabled() || e->isAutoRepeat()) return;
        Guard g(*this);
        const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
        if (int vk = VirtualKeyOf(e->key(), e->nativeScanCode(), x11)) {
            vcl::TShiftState shift = ShiftOf(e->modifiers());
            if (e->key() == Qt::Key_Backtab) shift |= vcl::ssShift;
            form_->DispatchKeyUp(vk, shift);
        }
    }

    void InputMethod(QInputMethodEvent* e) {
        if (!form_ || !form_->IsEnabled() || e->commitString().isEmpty()) return;
        Guard g(*this);
        vcl::TRef<vcl::TCustomForm> form(form_);
        for (char32_t ch : e->commitString().toStdU32String()) {
            if (!form) return;
            form->DispatchChar(QString::fromUcs4(&ch, 1).toStdString());
        }
        ++g_delivered;
    }

    // Tab belongs to the form (its tab order), not to Qt's focus chain.
    bool focusNextPrevChild(bool) override { return false; }

    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (!form_) return;
        Guard g(*this);
        // the model decides: a modal form gets mrCancel, others their close query and action
        os::EventLoop::Main().Post([form = vcl::TRef<vcl::TCustomForm>(form_)] {
            if (form) form->Close();
        });
    }

    void resizeEvent(QResizeEvent*) override {
        if (syncing_ || !form_) return;
        Guard g(*this);
        const vcl::TPoint o = form_->ClientOffset();
        const int w = framed_ ? width() : width() + 2 * o.X;
        const int h = framed_ ? height() : height() - MenuHeight() + o.Y + o.X;
        if (w != form_->Width() || h != form_->Height())
            Guarded([&] { form_->SetBounds(form_->Left(), form_->Top(), w, h); });
    }

    void moveEvent(QMoveEvent*) override {
        if (syncing_ || !form_) return;
        if (pos().x() != form_->Left() || pos().y() != form_->Top())
            Guarded([&] { form_->SetBounds(pos().x(), pos().y(), form_->Width(), form_->Height()); });
    }

    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::ActivationChange && form_ && isActiveWindow() && !form_->Active()) {
            Guard g(*this);
            Guarded([&] { form_->Activate(); });
        }
        QWidget::changeEvent(e);
    }

private:
    struct Guard {
        FormWindow& w;
        explicit Guard(FormWindow& win) : w(win) { ++w.busy_; }
        ~Guard() { --w.busy_; }
    };

    // The X window that shows the form now (0 before it is made).
    xcb_window_t NativeWindow() const {
        const QWindow* w = windowHandle();
        return w && w->handle() ? static_cast<xcb_window_t>(w->winId()) : 0;
    }

    void WatchSurface() {
        QWindow* w = windowHandle();
        if (!w || w == watched_) return;
        if (watched_) watched_->removeEventFilter(this);
        watched_ = w;
        w->installEventFilter(this);
    }

    vcl::TPoint ClientPoint(QPoint p) const {
        const QPoint at = Origin();
        return {p.x() - at.x(), p.y() - at.y()};
    }

    // With the model's caption shown: a press on its close box closes the form as the window
    // manager's would, a press elsewhere on it moves the window until the button is released.
    bool CaptionPress(QMouseEvent* e) {
        if (!framed_ || !form_ || e->button() != Qt::LeftButton) return false;
        const QPoint p = e->position().toPoint();
        const vcl::TRect box = vcl::CloseBoxRect(*form_), cap = vcl::CaptionRect(*form_);
        auto inside = [&](const vcl::TRect& r) {
            return p.x() >= r.Left && p.x() < r.Right && p.y() >= r.Top && p.y() < r.Bottom;
        };
        if (inside(box)) {
            os::EventLoop::Main().Post([form = vcl::TRef<vcl::TCustomForm>(form_)] {
                if (form) form->Close();
            });
            return true;
        }
        if (!inside(cap)) return false;
        BeginTrack(form_, 0);
        return true;
    }

public:
    // The edges a track moves: none moves the whole control.
    enum Edge : unsigned { eLeft = 1, eTop = 2, eRight = 4, eBottom = 8 };

    // Moves (edges 0) or sizes by its edges the form or one of its controls with the mouse until the
    // left button is released, as the system's move and size commands do: a control inside its parent,
    // with the pointer kept over the parent's client area, the form on the screen (where no window
    // manager moves it). Nothing starts unless the left button is held in the event being handled.
    void BeginTrack(vcl::TControl* target, unsigned edges) {
        if (!form_ || !target || !(held_ & Qt::LeftButton)) return;
        track_.on = true;
        track_.target = target;
        track_.edges = edges;
        track_.from = TrackPoint(target, pointer_);
        track_.start = target->BoundsRect();
    }
    bool Framed() const { return framed_; }

private:
    // The pointer in the target's parent's coordinates: the screen's for a form, the form's client
    // area's for a control (kept over its parent's client area).
    QPoint TrackPoint(vcl::TControl* target, QPoint global) const {
        if (target == form_ || !target->Parent()) return global;
        const vcl::TPoint p = ClientPoint(mapFromGlobal(global));
        const vcl::TWinControl* parent = target->Parent();
        const vcl::TPoint o = parent->ClientToParentForm({0, 0});
        const int x = std::clamp(p.X, o.X, o.X + std::max(0, parent->ClientWidth() - 1));
        const int y = std::clamp(p.Y, o.Y, o.Y + std::max(0, parent->ClientHeight() - 1));
        return {x, y};
    }

    void Follow(QPoint global) {
        vcl::TControl* t = track_.target;
        if (!t || !form_) {
            track_ = {};
            return;
        }
        const QPoint d = TrackPoint(t, global) - track_.from;
        const vcl::TRect s = track_.start;
        if (track_.edges == 0) {
            t->SetBounds(s.Left + d.x(), s.Top + d.y(), s.Width(), s.Height());
            return;
        }
        // the smallest track size of the system's windows, or the size at the start where that is less
        const int minW = std::min(112, s.Width()), minH = std::min(27, s.Height());
        int w = s.Width(), h = s.Height();
        if (track_.edges & eLeft) w -= d.x();
        if (track_.edges & eRight) w += d.x();
        if (track_.edges & eTop) h -= d.y();
        if (track_.edges & eBottom) h += d.y();
        w = std::max(w, minW);
        h = std::max(h, minH);
        t->Constraints().Apply(w, h);
        // a moved left or top edge keeps the opposite edge in its place
        const int left = track_.edges & eLeft ? s.Right - w : s.Left;
        const int top = track_.edges & eTop ? s.Bottom - h : s.Top;
        t->SetBounds(left, top, w, h);
    }

    void Pointer(QMouseEvent* e) {
        held_ = e->buttons();
        pointer_ = e->globalPosition().toPoint();
    }

    void Mouse(int kind, QMouseEvent* e, vcl::TShiftState extra) {
        if (!form_ || !form_->IsEnabled()) return;
        Guard g(*this);
        const vcl::TPoint at = ClientPoint(e->position().toPoint());
        // the buttons held after a press include the pressed one; a release reports the others
        vcl::TShiftState shift = ShiftOf(e->modifiers(), e->buttons()) | extra;
        vcl::TRef<vcl::TCustomForm> form(form_);
        form->DispatchMouse(kind, ButtonOf(e->button()), shift, at.X, at.Y);
        ++g_delivered;
        e->accept();
    }

    void UpdateCursor(QPoint p) {
        if (!form_) return;
        vcl::TPoint local;
        vcl::TControl* c = form_->ControlAtFormPoint(ClientPoint(p), local);
        vcl::TCursor cur = vcl::crDefault;
        for (vcl::TControl* k = c; k && cur == vcl::crDefault; k = k->Parent())
            cur = k->Cursor();
        const Qt::CursorShape shape = ShapeOf(cur);
        if (cursor().shape() != shape) setCursor(shape);
    }

    vcl::TCustomForm* form_;
    int busy_ = 0;
    bool syncing_ = false;
    bool paintFailed_ = false;
    bool framed_ = false;
    QPointer<QWindow> watched_;
    Qt::MouseButtons held_;
    QPoint pointer_;
    struct Track {
        bool on = false;
        vcl::TRef<vcl::TControl> target;
        unsigned edges = 0;
        QPoint from;
        vcl::TRect start;
    } track_;
};

class QtRenderer final : public vcl::TRenderer {
public:
    FormWindow* Find(vcl::TCustomForm* f) const {
        auto it = windows_.find(f);
        return it == windows_.end() ? nullptr : it->second;
    }

    void Invalidated(vcl::TControl* c) override {
        vcl::TCustomForm* f = dynamic_cast<vcl::TCustomForm*>(c);
        if (!f) f = c->ParentForm();
        if (!f) return;
        if (FormWindow* w = Find(f)) w->UpdateControl(c);
    }

    void FormShown(vcl::TCustomForm* f) override {
        FormWindow* w = Find(f);
        if (!w) {
            w = new FormWindow(f);
            windows_[f] = w;
        }
        w->Configure();
        if (f->Modal()) w->SetTransientParent(OwnerWindow(f));
        w->show();
        w->PublishOrigin();
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            w->raise();
            w->activateWindow();
        }
        w->update();
    }

    void FormHidden(vcl::TCustomForm* f) override {
        if (FormWindow* w = Find(f)) w->hide();
    }

    void ControlDestroyed(vcl::TControl* c) override {
        // called from the control's last destructor: only its address is still good
        auto it = windows_.find(c);
        if (it == windows_.end()) return;
        FormWindow* w = it->second;
        windows_.erase(it);
        w->Detach();
        w->hide();
        closed_.push_back(w);
    }

    // A move or size command moves or sizes its own target: a control inside its parent, a form as its
    // window (by the window manager where one runs). The other commands concern forms only.
    void SystemCommand(vcl::TControl* c, unsigned cmd) override {
        auto* f = dynamic_cast<vcl::TCustomForm*>(c);
        vcl::TCustomForm* host = f ? f : c->ParentForm();
        FormWindow* w = host ? Find(host) : nullptr;
        if (!w || !w->windowHandle()) return;
        QWindow* win = w->windowHandle();
        const unsigned kind = cmd & 0xFFF0;
        if (kind == vcl::SC_MOVE || kind == vcl::SC_SIZE) {
            // the low digit of a size command names the edge or corner held (1 left .. 8 bottom right)
            static constexpr unsigned edges[] = {
                0,
                FormWindow::eLeft,
                FormWindow::eRight,
                FormWindow::eTop,
                FormWindow::eTop | FormWindow::eLeft,
                FormWindow::eTop | FormWindow::eRight,
                FormWindow::eBottom,
                FormWindow::eBottom | FormWindow::eLeft,
                FormWindow::eBottom | FormWindow::eRight,
            };
            const unsigned at = cmd & 0xF;
            const unsigned held = kind == vcl::SC_MOVE || at >= std::size(edges) ? 0 : edges[at];
            if (kind == vcl::SC_SIZE && held == 0) return; // sizing by the keyboard: not known here
            vcl::ReleaseCapture();
            if (!f || w->Framed()) {
                w->BeginTrack(c, held);
            } else if (held == 0) {
                win->startSystemMove();
            } else {
                Qt::Edges e;
                if (held & FormWindow::eLeft) e |= Qt::LeftEdge;
                if (held & FormWindow::eRight) e |= Qt::RightEdge;
                if (held & FormWindow::eTop) e |= Qt::TopEdge;
                if (held & FormWindow::eBottom) e |= Qt::BottomEdge;
                win->startSystemResize(e);
            }
            return;
        }
        if (!f) return;
        switch (cmd & 0xFFFF) {
        case vcl::SC_MINIMIZE: w->showMinimized(); break;
        case vcl::SC_MAXIMIZE: w->showMaximized(); break;
        case vcl::SC_RESTORE: w->showNormal(); break;
        default: break;
        }
    }

    bool WaitForInput() override {
        os::EventLoop::Main().WaitIdle();
        return true;
    }

    void CursorChanged(vcl::TCursor c) override {
        if (overridden_) {
            QGuiApplication::restoreOverrideCursor();
            overridden_ = false;
        }
        if (c != vcl::crDefault) {
            QGuiApplication::setOverrideCursor(QCursor(ShapeOf(c)));
            overridden_ = true;
        }
    }

    void DeleteClosed() {
        DeleteIdle(closed_);
    }

private:
    QWidget* OwnerWindow(vcl::TCustomForm* f) const {
        if (auto* owner = dynamic_cast<vcl::TCustomForm*>(f->Owner()))
            if (auto* w = Find(owner)) return w;
        for (vcl::TCustomForm* cand : {vcl::Screen->ActiveForm(), vcl::Application->MainForm()})
            if (cand && cand != f)
                if (auto* w = Find(cand)) return w;
        return nullptr;
    }

    std::map<const vcl::TControl*, FormWindow*> windows_;
    std::vector<FormWindow*> closed_;
    bool overridden_ = false;
};

QtRenderer* g_renderer = nullptr;

// Whether a window manager runs on the X display (it names its window in the root window's
// _NET_SUPPORTING_WM_CHECK); elsewhere (Wayland, off screen) the frames are never the model's.
bool NoWindowManagerOnX11() {
    xcb_connection_t* c = X11Connection();
    if (!c) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return false;
    const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK", true);
    bool found = false;
    if (check != XCB_ATOM_NONE) {
        xcb_get_property_reply_t* prop = xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
        if (prop) {
            found = xcb_get_property_value_length(prop) >= 4;
            std::free(prop);
        }
    }
    return !found;
}

} // namespace

void DeferException(std::exception_ptr e) {
    os::EventLoop::Main().Post([e] { std::rethrow_exception(e); });
}

void InstallExceptionHandler() {
    os::EventLoop::Main().OnException = [](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (...) {
            vcl::Application->HandleException(nullptr);
        }
    };
}

void InstallFormRenderer() {
    if (g_renderer) return;
    g_drawnFrames = NoWindowManagerOnX11();
    g_renderer = new QtRenderer(); // for the process: forms report to it until the very end
    vcl::InstallRenderer(g_renderer);
    InstallPopupRenderer();
}

long InputDelivered() {
    return g_delivered;
}

void DeleteClosedWindows() {
    if (g_renderer) g_renderer->DeleteClosed();
    DeleteClosedPopups();
}

QWidget* WindowOf(vcl::TCustomForm* form) {
    return g_renderer ? g_renderer->Find(form) : nullptr;
}

int MenuBarHeight(vcl::TCustomForm* form) {
    return form ? form->MenuBarHeight() : 0;
}

QPoint ClientOrigin(vcl::TCustomForm* form) {
    FormWindow* w = g_renderer && form ? g_renderer->Find(form) : nullptr;
    if (w) return w->Origin();
    return {0, MenuBarHeight(form)};
}

bool DrawnFrames() {
    return g_drawnFrames;
}

void SetDrawnFrames(bool on) {
    g_drawnFrames = on;
}

} // namespace qt::detail
