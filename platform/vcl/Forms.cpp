/*
 * Runs the application's windows: scrolling containers, forms, frames, the screen's list of forms
 * and the simulated input that drives them. A mouse or key action enters through TInput, goes to
 * the form's Dispatch methods, and passes popups, drags and the menu bar before it reaches a
 * control. Application and Screen are shared state that forms update as they are created,
 * activated, closed and destroyed. ShowModal runs its own message loop until a result is accepted
 * or the application quits. Focus and mouse capture are updated before the handlers run, since a
 * handler may change them again.
 */
#include "vcl/Forms.h"
#include "vcl/FormCaption.h"
#include "vcl/Hover.h"

#include <algorithm>
#include <iostream>

#include "os/EventLoop.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/Popups.h"
#include "vcl/StdCtrls.h"

namespace vcl {

// Forms use Application and Screen without a null check, so no form may be constructed before
// these two initialisers have run.
TApplication* Application = new TApplication();
TScreen* Screen = new TScreen();

// ---- scrolling

TControlScrollBar::TControlScrollBar(TScrollingWinControl* control, bool vertical)
    : control_(control), vertical_(vertical) {}

// The furthest scroll position: the part of the content that does not fit. Content 250 high in a
// client area 100 high gives 150; content that fits gives 0, which also hides the bar.
int TControlScrollBar::Range() const {
    TSize content = control_->ContentSize();
    TRect cr = control_->ClientRect();
    int r = vertical_ ? content.cy - cr.Height() : content.cx - cr.Width();
    return std::max(0, r);
}

bool TControlScrollBar::IsScrollBarVisible() const {
    return visible_ && Range() > 0;
}

// Scrolling moves the children against the position. Going from 10 to 30 gives a delta of -20, so
// the children move up by 20. A value outside 0 to Range is clamped first, and an unchanged one
// moves nothing.
void TControlScrollBar::SetPosition(int v) {
    v = std::clamp(v, 0, Range());
    if (v == position_) return;
    int delta = position_ - v;
    position_ = v;
    if (vertical_)
        control_->ScrollBy(0, delta);
    else
        control_->ScrollBy(delta, 0);
}

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner)
    : TWinControl(AOwner), horz_(this, false), vert_(this, true) {}
TScrollingWinControl::~TScrollingWinControl() = default;

// Children hold their scrolled coordinates, so the scroll position is added back to get the
// unscrolled extent. A child at Top -20 with Height 50 and position 20 still ends at 50. Hidden
// children do not count.
TSize TScrollingWinControl::ContentSize() const {
    int w = 0, h = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->Visible()) continue;
        w = std::max(w, c->Left() + c->Width() + horz_.Position());
        h = std::max(h, c->Top() + c->Height() + vert_.Position());
    }
    return {w, h};
}

void TScrollingWinControl::ScrollBy(int dx, int dy) {
    // Alignment is held back while the children move, so that it runs once at the end and not
    // after each SetBounds.
    DisableAlign();
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        // Aligned children get their place from the alignment, so scrolling leaves them alone.
        if (c->Align() != alNone) continue;
        c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
    }
    EnableAlign();
    Invalidate();
}

// Scrolls just far enough to show a direct child; any other control is ignored. Child coordinates
// are relative to the current scroll position, so the missing distance is added to it. With a
// client height of 100 and position 0, a child at Top 130 and Height 20 needs position 50.
void TScrollingWinControl::ScrollInView(TControl* c) {
    if (!c || c->Parent() != this) return;
    TRect cr = ClientRect();
    if (c->Top() < 0)
        vert_.SetPosition(vert_.Position() + c->Top());
    else if (c->Top() + c->Height() > cr.Height())
        vert_.SetPosition(vert_.Position() + c->Top() + c->Height() - cr.Height());
    if (c->Left() < 0)
        horz_.SetPosition(horz_.Position() + c->Left());
    else if (c->Left() + c->Width() > cr.Width())
        horz_.SetPosition(horz_.Position() + c->Left() + c->Width() - cr.Width());
}

// A handler that takes the wheel comes first, then this control's vertical bar, then the parent. A
// container with nothing to scroll therefore passes the wheel outwards.
bool TScrollingWinControl::MouseWheel(TShiftState shift, int delta, TPoint pos) {
    if (TControl::MouseWheel(shift, delta, pos)) return true;
    if (vert_.Range() > 0) {
        // One wheel notch is 120. A delta of -240 moves the position down by two increments, and
        // SetPosition clamps it at the ends.
        vert_.SetPosition(vert_.Position() - delta / 120 * vert_.Increment());
        return true;
    }
    return Parent() ? Parent()->MouseWheel(shift, delta, pos) : false;
}

TScrollBox::TScrollBox(TComponent* AOwner) : TScrollingWinControl(AOwner) {
    SetBounds(0, 0, 185, 41);
    SetTabStop(true);
    // The trackers ask for the geometry through these callbacks when they need it, so they follow
    // resizing and content changes. They capture this, so they must not outlive the box.
    vertTrack_.Attach([this] { return ScrollBarGeometry(true); },
                      [this](int pos) { VertScrollBar().SetPosition(pos); });
    horzTrack_.Attach([this] { return ScrollBarGeometry(false); },
                      [this](int pos) { HorzScrollBar().SetPosition(pos); });
}

// Decides which bars are shown. It measures against TWinControl::ClientRect because the box's own
// ClientRect calls this method and would recurse without end.
void TScrollBox::BarsShown(bool& vertical, bool& horizontal) const {
    // the content against the whole box first; one bar may leave too little room for the other
    TRect full = TWinControl::ClientRect();
    // The const_cast is there because the bar accessors are not const; the bars are only read
    // here.
    auto& self = const_cast<TScrollBox&>(*this);
    int vpos = self.VertScrollBar().Position(), hpos = self.HorzScrollBar().Position();
    int w = 0, h = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->Visible()) continue;
        w = std::max(w, c->Left() + c->Width() + hpos);
        h = std::max(h, c->Top() + c->Height() + vpos);
    }
    bool canV = self.VertScrollBar().Visible(), canH = self.HorzScrollBar().Visible();
    horizontal = canH && w > full.Width();
    // A horizontal bar takes kScrollBarSize from the height, which can make the vertical bar
    // necessary.
    vertical = canV && h > full.Height() - (horizontal ? kScrollBarSize : 0);
    // The reverse case: content exactly as wide as the box fits until the vertical bar takes
    // kScrollBarSize from the width, and then the horizontal bar is needed too.
    if (vertical && !horizontal) horizontal = canH && w > full.Width() - kScrollBarSize;
}

TRect TScrollBox::ClientRect() const {
    TRect r = TWinControl::ClientRect();
    bool v = false, h = false;
    BarsShown(v, h);
    // The max keeps the rectangle from turning inside out when the box is narrower than a bar.
    if (v) r.Right = std::max(r.Left, r.Right - kScrollBarSize);
    if (h) r.Bottom = std::max(r.Top, r.Bottom - kScrollBarSize);
    return r;
}

// Returns a geometry with its default Bar when that bar is not shown; Paint tests for an empty Bar
// to skip it. The bars lie just outside ClientRect, along its right and bottom edges.
TScrollBarGeometry TScrollBox::ScrollBarGeometry(bool vertical) const {
    TScrollBarGeometry g;
    bool v = false, h = false;
    BarsShown(v, h);
    if (vertical ? !v : !h) return g;
    TRect cr = ClientRect();
    auto& bar = vertical ? const_cast<TScrollBox*>(this)->VertScrollBar() : const_cast<TScrollBox*>(this)->HorzScrollBar();
    g.Vertical = vertical;
    g.Bar = vertical ? TRect{cr.Right, 0, cr.Right + kScrollBarSize, cr.Bottom}
                     : TRect{0, cr.Bottom, cr.Right, cr.Bottom + kScrollBarSize};
    g.Page = vertical ? cr.Height() : cr.Width();
    // Max is the whole content length, so Max minus Page is the last position. A Range of 150 with
    // a page of 100 gives 250.
    g.Max = bar.Range() + g.Page;
    g.Position = bar.Position();
    return g;
}

void TScrollBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TScrollingWinControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    // The increments are read at each press because they can change between presses. A step of at
    // least 1 keeps the line step from standing still when the increment is 0.
    vertTrack_.LineStep = std::max(1, VertScrollBar().Increment());
    horzTrack_.LineStep = std::max(1, HorzScrollBar().Increment());
    // The horizontal bar is tried only when the vertical bar did not take the press.
    if (!vertTrack_.Down({x, y})) horzTrack_.Down({x, y});
}

void TScrollBox::MouseMove(TShiftState shift, int x, int y) {
    // While a bar is being dragged, the moves belong to it and do not reach the control's own
    // mouse handling.
    if (vertTrack_.Drag({x, y}) || horzTrack_.Drag({x, y})) return;
    TScrollingWinControl::MouseMove(shift, x, y);
}

void TScrollBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // Both trackers are released whichever one was pressed, so no drag outlives the button.
    vertTrack_.Up();
    horzTrack_.Up();
    TScrollingWinControl::MouseUp(button, shift, x, y);
}

void TScrollBox::Paint(TCanvas& canvas) {
    TRect full = TWinControl::ClientRect();
    canvas.Brush().SetColor(color_);
    canvas.FillRect(full);
    for (bool vertical : {true, false})
        if (auto g = ScrollBarGeometry(vertical); !g.Bar.IsEmpty()) g.Paint(canvas);
    // Both edges fall short of the full rectangle only when both bars are shown, and then neither
    // bar covers the corner.
    if (TRect cr = ClientRect(); cr.Right < full.Right && cr.Bottom < full.Bottom) {
        canvas.Brush().SetColor(clBtnFace); // the corner between the bars
        canvas.FillRect({cr.Right, cr.Bottom, full.Right, full.Bottom});
    }
    if (borderStyle_ == bsSingle) Frame3D(canvas, full, clBtnShadow, clBtnHighlight, 1);
}

// ---- forms

TCustomForm::TCustomForm(TComponent* AOwner) : TScrollingWinControl(AOwner) {
    // A form starts hidden. The base setter is called directly because the form's own SetVisible
    // goes through Show and Hide, with their events and renderer calls.
    TControl::SetVisible(false);
    SetBounds(0, 0, 320, 240);
    Screen->forms_.push_back(this);
}

TPicture& TCustomForm::Icon() {
    if (!icon_) icon_ = std::make_unique<TPicture>();
    return *icon_;
}

// OnDestroy runs first, while the components still exist. Then Screen and Application drop their
// pointers to the form, so no one finds it there while its children are destroyed.
TCustomForm::~TCustomForm() {
    DoDestroy();
    if (Screen->activeForm_ == this) {
        Screen->activeForm_ = nullptr;
        Screen->ActiveFormChanged();
    }
    auto& f = Screen->forms_;
    f.erase(std::remove(f.begin(), f.end(), this), f.end());
    if (Application->mainForm_ == this) Application->mainForm_ = nullptr;
    // Marks the form as being destroyed before the children go, so that ControlHidden and
    // MenuBarHeight, which test IsDestroying, return early and do not touch freed components.
    Destroying();
    DestroyChildren();
}

// Fires OnCreate once. A form's constructor may call it after reading its form file; Show and
// ShowModal call it as well, for forms that did not.
void TCustomForm::DoCreate() {
    if (created_) return;
    created_ = true;
    if (OnCreate) OnCreate(this);
}

void TCustomForm::DoDestroy() {
    // A form that never reached DoCreate, for instance because its constructor threw, gets no
    // OnDestroy either. The flag is set in both cases, so a second call does nothing.
    if (destroyed_ || !created_) {
        destroyed_ = true;
        return;
    }
    destroyed_ = true;
    if (OnDestroy) OnDestroy(this);
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
    TScrollingWinControl::Notification(component, operation);
    // The menu is a separate component and may be freed before the form. Without this, menu_ would
    // be left pointing at freed memory.
    if (operation == opRemove && component == menu_) {
        menu_ = nullptr;
        if (!IsDestroying()) MenuChanged();
    }
}

// Unlinks the old menu before linking the new one, so that one menu at most reports to this form.
// Null removes the menu.
void TCustomForm::SetMenu(TMainMenu* m) {
    if (menu_) {
        RemoveFreeNotification(menu_);
        menu_->SetForm(nullptr);
    }
    menu_ = m;
    if (m) {
        FreeNotification(m);
        m->SetForm(this);
    }
    // The new height is stored before realigning so that MenuChanged can later tell whether the
    // bar has appeared or gone.
    menuBar_ = MenuBarHeight();
    Realign();
    Invalidate();
}

// The bar takes 20 pixels when at least one top-level item is visible, and none otherwise.
int TCustomForm::MenuBarHeight() const {
    // a form being destroyed frees its components without their telling it: its menu may be gone
    if (!menu_ || IsDestroying()) return 0;
    const TMenuItem* bar = menu_->Items();
    for (int i = 0; i < bar->Count(); ++i)
        if (bar->Items(i)->Visible()) return 20;
    return 0;
}

// Showing the first item or hiding the last one changes the client area, so the children are
// realigned. Other menu changes need only a repaint.
void TCustomForm::MenuChanged() {
    const int now = MenuBarHeight();
    if (now != menuBar_) {
        menuBar_ = now;
        Realign();
    }
    Invalidate();
}

void TCustomForm::SetBorderStyle(TBorderStyle b) {
    if (b == borderStyle_) return;
    borderStyle_ = b;
    Realign();
    Invalidate();
}

// Where the client area starts inside the form. X is the border width, which ClientRect also uses
// for the right and bottom edges; Y is border plus caption plus menu bar. A bsDialog form with a
// menu gives {3, 3 + 22 + 20} = {3, 45}.
TPoint TCustomForm::ClientOffset() const {
    const int bar = MenuBarHeight();
    switch (borderStyle_) {
    case bsNone:
        return {0, bar};
    case bsToolWindow:
    case bsSizeToolWin:
        return {3, 3 + 16 + bar};
    case bsSizeable:
        return {4, 4 + 22 + bar};
    default:
        return {3, 3 + 22 + bar};
    }
}

// The border width serves as the top too, and the menu bar is taken off the bottom because it lies
// below the caption. A bsDialog form 320 wide gives {3, 3, 317, 25}.
TRect CaptionRect(const TCustomForm& form) {
    if (form.BorderStyle() == bsNone) return {};
    const TPoint o = form.ClientOffset();
    return {o.X, o.X, form.Width() - o.X, o.Y - form.MenuBarHeight()};
}

// The box keeps 2 pixels from the caption's top, right and bottom and is 2 wider than high. For
// the caption {3, 3, 317, 25} it is 20 by 18, at {295, 5, 315, 23}. A caption too small for it
// gives an empty rectangle.
TRect CloseBoxRect(const TCustomForm& form) {
    const TRect cap = CaptionRect(form);
    if (cap.Width() <= 0 || cap.Height() <= 4) return {};
    const int h = cap.Height() - 4, w = h + 2;
    return {cap.Right - 2 - w, cap.Top + 2, cap.Right - 2, cap.Top + 2 + h};
}

// The top offset already holds the upper border, so only one more border width is taken off the
// height. A bsDialog form of 320 by 240 without a menu has a client area of 314 by 212.
TRect TCustomForm::ClientRect() const {
    TPoint o = ClientOffset();
    return {0, 0, std::max(0, width_ - 2 * o.X), std::max(0, height_ - o.Y - o.X)};
}

void TCustomForm::SetWindowState(TWindowState s) {
    if (s == windowState_) return;
    if (s == wsMaximized) {
        // The bounds must be saved before SetBounds replaces them with the maximised ones.
        restoreBounds_ = BoundsRect();
        auto info = GetMinMaxInfo();
        windowState_ = s;
        SetBounds(info.ptMaxPosition.X, info.ptMaxPosition.Y, info.ptMaxSize.X, info.ptMaxSize.Y);
    } else {
        bool wasMax = windowState_ == wsMaximized;
        windowState_ = s;
        if (wasMax && s == wsNormal) SetBoundsRect(restoreBounds_);
    }
}

void TCustomForm::WMGetMinMaxInfo(TMinMaxInfo&) {}

// Fills in defaults from the screen first and then lets WMGetMinMaxInfo change them, so an
// override need set only the fields it cares about.
TMinMaxInfo TCustomForm::GetMinMaxInfo() {
    TMinMaxInfo info;
    TRect wa = Screen->WorkAreaRect();
    info.ptMaxPosition = {wa.Left, wa.Top};
    info.ptMaxSize = {wa.Width(), wa.Height()};
    info.ptMinTrackSize = {112, 27};
    info.ptMaxTrackSize = {Screen->Width(), Screen->Height()};
    WMGetMinMaxInfo(info);
    return info;
}

std::intptr_t TCustomForm::Perform(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
    // lParam carries the address of the caller's TMinMaxInfo, which is changed in place. The
    // caller must have filled it in and keep it alive during the call.
    if (msg == WM_GETMINMAXINFO && lParam) {
        TControl::Perform(msg, wParam, lParam);
        WMGetMinMaxInfo(*reinterpret_cast<TMinMaxInfo*>(lParam));
        return 0;
    }
    return TScrollingWinControl::Perform(msg, wParam, lParam);
}

// Null clears the focus. A control that cannot take the focus is refused only while the form is
// visible, so it can be chosen before the form is shown.
void TCustomForm::SetActiveControl(TWinControl* c) {
    if (c && (c == this || !ContainsControl(c)))
        throw EInvalidOperation("Invalid control for the form's active control");
    if (c && Visible() && !c->CanFocus())
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    SetFocusedControl(c);
}

void TCustomForm::SetFocusedControl(TWinControl* c) {
    TWinControl* old = activeControl_.get();
    if (old == c) return;
    // The new focus is stored before OnExit runs, so a handler that asks for the active control
    // sees the new one and can set another.
    activeControl_ = c;
    if (old) old->DoExit();
    // an OnExit handler may have moved the focus elsewhere
    if (activeControl_.get() != c) return;
    if (c) c->DoEnter();
}

// Drops the focus when the focused control or a container around it is hidden. The field is
// cleared directly, so no exit handler runs.
void TCustomForm::ControlHidden(TControl* c) {
    TWinControl* a = activeControl_.get();
    if (!a || IsDestroying()) return;
    if (a == c || (dynamic_cast<TWinControl*>(c) && static_cast<TWinControl*>(c)->ContainsControl(a)))
        activeControl_ = nullptr;
}

// Goes through Show and Hide so that setting the property has the same events, activation and
// renderer calls as calling them.
void TCustomForm::SetVisible(bool v) {
    if (v == Visible()) return;
    if (v)
        Show();
    else
        Hide();
}

// Runs each time a hidden form is shown. A centre form that is missing, or is the form itself, is
// replaced by the desktop; positions not listed leave the bounds as they are.
void TCustomForm::ApplyPosition() {
    if (windowState_ == wsMaximized)
        return; // a maximised window keeps the work area, wherever it would stand
    switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
        Center(Screen->DesktopRect());
        break;
    case poMainFormCenter:
        if (Application->MainForm() && Application->MainForm() != this)
            Center(Application->MainForm()->BoundsRect());
        else
            Center(Screen->DesktopRect());
        break;
    case poOwnerFormCenter:
        if (auto* f = dynamic_cast<TCustomForm*>(Owner()))
            Center(f->BoundsRect());
        else
            Center(Screen->DesktopRect());
        break;
    default:
        break;
    }
}

void TCustomForm::Center(const TRect& area) {
    // centred on a smaller window (a bar across the top of the screen), a window still starts on the
    // desktop, its caption within reach
    const TRect desktop = Screen->DesktopRect();
    // With a desktop starting at 0, a window 240 high centred on a bar 40 high at the top would
    // start at (40 - 240) / 2 = -100; the max puts it at 0.
    SetBounds(std::max(desktop.Left, area.Left + (area.Width() - Width()) / 2),
              std::max(desktop.Top, area.Top + (area.Height() - Height()) / 2), Width(), Height());
}

// The position is set before the form becomes visible, so it does not appear in one place and
// jump. OnShow runs before the renderer is told, so the renderer meets the form as the handler
// left it.
void TCustomForm::Show() {
    DoCreate();
    if (Visible()) {
        Activate();
        return;
    }
    ApplyPosition();
    TControl::SetVisible(true);
    DoShow();
    if (auto* r = CurrentRenderer()) r->FormShown(this);
    Activate();
    // A focus chosen earlier, by code or by an OnShow handler, is kept; otherwise the first
    // suitable control gets it.
    if (!activeControl_) {
        if (auto* first = FindNextControl(nullptr, true, true, false)) SetFocusedControl(first);
    }
}

void TCustomForm::Hide() {
    if (!Visible()) return;
    TControl::SetVisible(false);
    DoHide();
    if (auto* r = CurrentRenderer()) r->FormHidden(this);
    if (active_) Deactivate();
}

void TCustomForm::DoShow() {
    if (OnShow) OnShow(this);
}
void TCustomForm::DoHide() {
    if (OnHide) OnHide(this);
}
void TCustomForm::DoClose(TCloseAction& action) {
    if (OnClose) OnClose(this, action);
}

void TCustomForm::Activate() {
    if (active_) return;
    TCustomForm* before = Screen->activeForm_;
    if (before && before != this) {
        // While switching_ is set, Deactivate does not report the change. Moving from one form to
        // another then gives one OnActiveFormChange, at the end, and none for the moment without
        // an active form.
        Screen->switching_ = true;
        before->Deactivate();
        Screen->switching_ = false;
    }
    Screen->activeForm_ = this;
    active_ = true;
    if (OnActivate) OnActivate(this);
    if (before != this) Screen->ActiveFormChanged();
}

// Screen->activeForm_ is cleared before OnDeactivate, so the handler already finds the form
// inactive.
void TCustomForm::Deactivate() {
    if (!active_) return;
    active_ = false;
    bool wasActive = Screen->activeForm_ == this;
    if (wasActive) Screen->activeForm_ = nullptr;
    if (OnDeactivate) OnDeactivate(this);
    if (wasActive && !Screen->switching_) Screen->ActiveFormChanged();
}

void TScreen::ActiveFormChanged() {
    if (OnActiveFormChange) OnActiveFormChange(this);
}

bool TCustomForm::CloseQuery() {
    bool can = true;
    if (OnCloseQuery) OnCloseQuery(this, can);
    return can;
}

void TCustomForm::Close() {
    // A modal form does not close here. The result is set, and the loop in ShowModal then asks
    // CloseQuery and runs OnClose.
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    // Hiding is the default; an OnClose handler may change the action, and caNone keeps the form
    // open.
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) return;
    if (action == caMinimize)
        SetWindowState(wsMinimized);
    else
        Hide();
    // Release only posts the deletion, so this is still valid for the test on the next line.
    if (action == caFree) Release();
    if (Application->MainForm() == this) Application->Terminate();
}

// Deletes the form from the event loop, after the handlers now running on it have returned.
// released_ keeps a second call from posting again, and the TRef is empty by then if the form was
// deleted some other way.
void TCustomForm::Release() {
    if (released_) return;
    released_ = true;
    TRef<TCustomForm> self(this);
    os::EventLoop::Main().Post([self]() mutable {
        if (TCustomForm* f = self.get()) delete f;
    });
}

// Runs the form until modalResult_ is set and accepted, and returns that result. The form must be
// hidden, enabled and not already modal.
TModalResult TCustomForm::ShowModal() {
    if (Visible() || !Enabled() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
    DoCreate();
    modal_ = true;
    modalResult_ = mrNone;
    ++Application->modalLevel_;
    // Every other visible form is disabled while the modal form runs.
    std::vector<TRef<TCustomForm>> disabled;
    for (TCustomForm* f : Screen->forms_)
        if (f != this && f->Visible() && f->Enabled()) {
            disabled.emplace_back(f);
            f->TControl::SetEnabled(false);
        }
    // Read before Show, which makes this form the active one. These are TRefs because handlers may
    // free forms while the loop runs.
    TRef<TCustomForm> previousActive(Screen->activeForm_);
    TRef<TCustomForm> self(this);
    // Undoes the modal state on both normal and failing exits. The other forms are enabled before
    // the former active form is activated again, so it does not come back disabled.
    auto finish = [&]() {
        if (!self) return;
        modal_ = false;
        Hide();
        --Application->modalLevel_;
        for (auto& f : disabled)
            if (f) f->TControl::SetEnabled(true);
        if (previousActive) previousActive->Activate();
    };
    try {
        Show();
        DialogService().ModalFormShown(*this);
        auto& loop = os::EventLoop::Main();
        // Each pass looks first for a freed form, a result or a request to quit, and only then
        // handles messages. If there were none, it tries the clock, the renderer and the dialog
        // service in turn.
        for (;;) {
            if (!self) throw EInvalidOperation("A modal form was freed while it was shown");
            if (modalResult_ != mrNone) {
                if (CloseQuery()) {
                    TCloseAction action = caHide;
                    DoClose(action);
                    if (action != caNone) {
                        // The result is read after OnClose, so a handler may still change it, and
                        // kept in a local before finish runs more handlers.
                        TModalResult result = modalResult_;
                        finish();
                        if (action == caFree) Release();
                        return result;
                    }
                }
                // CloseQuery refused or OnClose chose caNone, so the form stays open and waits for
                // a new result.
                modalResult_ = mrNone;
            }
            if (loop.QuitRequested() || Application->Terminated()) {
                // the application ends: the form closes with mrCancel without asking (a close
                // query that refused would otherwise keep the loop running for ever)
                modalResult_ = mrCancel;
                TCloseAction action = caHide;
                // OnClose still runs, but the action it chooses is not used: the form closes
                // anyway.
                DoClose(action);
                finish();
                return mrCancel;
            }
            if (loop.ProcessMessages()) continue;
            // With no messages left, the clock may move on to the next timer; if it does, the loop
            // goes round again to run it.
            os::TimePoint due = loop.NextTimerDue();
            if (due != os::kForever && os::CurrentClock().IdleAdvance(due)) continue;
            if (auto* r = CurrentRenderer(); r && r->WaitForInput()) continue;
            // The last chance for an answer. If the service sets no result and leaves no message
            // to process, nothing can end the form, so it raises an error where it would otherwise
            // spin for ever.
            DialogService().ModalFormIdle(*this);
            if (modalResult_ == mrNone && !loop.ProcessMessages())
                throw EUnexpectedDialog("The modal form \"" + Name() +
                                        "\" waits for an answer that nobody gives");
        }
    } catch (...) {
        finish();
        throw;
    }
}

// Returns the first match in tab order among the buttons that are showing and enabled, or null.
// With two default buttons the earlier one wins.
TButtonControl* TCustomForm::FindDialogButton(bool isDefault) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    for (TWinControl* w : list) {
        auto* b = dynamic_cast<TButton*>(w);
        if (!b || !b->Showing() || !b->IsEnabled()) continue;
        if (isDefault ? b->Default() : b->Cancel()) return b;
    }
    return nullptr;
}

void TCustomForm::Paint(TCanvas& canvas) {
    TPoint o = ClientOffset();
    TRect r{0, 0, width_, height_};
    canvas.Brush().SetColor(color_);
    canvas.FillRect(r);
    if (borderStyle_ != bsNone) {
        canvas.Brush().SetColor(clActiveBorder);
        canvas.FrameRect(r);
        const TRect cap = CaptionRect(*this);
        canvas.GradientFillVertical(cap, active_ ? clActiveCaption : clInactiveCaption,
                                    active_ ? clGradientActiveCaption : clGradientInactiveCaption);
        const TRect box = CloseBoxRect(*this);
        canvas.Brush().SetStyle(bsClear);
        canvas.Font().SetColor(clCaptionText);
        // The title starts 4 pixels inside the caption and ends 2 before the close box, so long
        // text gets an ellipsis and does not run under the box.
        TRect tr = InflateRect(cap, -4, 0);
        if (box.Width() > 0) tr.Right = box.Left - 2;
        canvas.DrawText(text_, tr, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        // Puts the form's own font back, since the caption text needed its own colour.
        canvas.SetFont(font_);
        if (box.Width() > 0) {
            // the close box: a raised button face with its cross
            canvas.Brush().SetStyle(bsSolid);
            canvas.Brush().SetColor(clBtnFace);
            canvas.FillRect(box);
            canvas.Pen().SetColor(clBtnHighlight);
            canvas.MoveTo(box.Left, box.Bottom - 1);
            canvas.LineTo(box.Left, box.Top);
            canvas.LineTo(box.Right - 1, box.Top);
            canvas.Pen().SetColor(clBtnShadow);
            canvas.MoveTo(box.Right - 1, box.Top);
            canvas.LineTo(box.Right - 1, box.Bottom - 1);
            canvas.LineTo(box.Left - 1, box.Bottom - 1);
            canvas.Pen().SetColor(clBtnText);
            const int cx = (box.Left + box.Right) / 2, cy = (box.Top + box.Bottom) / 2, d = 3;
            // Draws both diagonals twice, one pixel apart, to thicken the cross. For the box {295,
            // 5, 315, 23} the centre is (305, 14), and the first stroke goes from (301, 11) to
            // (308, 18).
            for (int k = 0; k < 2; ++k) {
                canvas.MoveTo(cx - d - 1 + k, cy - d);
                canvas.LineTo(cx + d + k, cy + d + 1);
                canvas.MoveTo(cx - d - 1 + k, cy + d);
                canvas.LineTo(cx + d + k, cy - d - 1);
            }
        }
    }
    if (const int h = MenuBarHeight()) {
        TRect bar{o.X, o.Y - h, width_ - o.X, o.Y};
        canvas.SetOrigin({canvas.Origin().X, canvas.Origin().Y});
        menu_->PaintBar(canvas, bar);
    }
    if (OnPaint) {
        // OnPaint draws in client coordinates, so the origin is moved past border, caption and
        // menu bar for the call and then put back.
        TPoint saved = canvas.Origin();
        canvas.SetOrigin({saved.X + o.X, saved.Y + o.Y});
        OnPaint(this);
        canvas.SetOrigin(saved);
    }
}

// Goes down from the form to the innermost control at p and leaves the point in that control's
// coordinates in local. With p {30, 40}, a panel at (10, 20) gives {20, 20}; a client offset of
// {2, 2} in it makes that {18, 18} for its children. The form itself is returned when no child is
// hit.
TControl* TCustomForm::ControlAtFormPoint(TPoint p, TPoint& local) const {
    const TWinControl* w = this;
    TControl* hit = const_cast<TCustomForm*>(this);
    local = p;
    for (;;) {
        TControl* c = w->ControlAtPos(local, true);
        if (!c) break;
        hit = c;
        local = {local.X - c->Left(), local.Y - c->Top()};
        auto* cw = dynamic_cast<TWinControl*>(c);
        if (!cw) break;
        TPoint off = cw->ClientOffset();
        TRect cr = cw->ClientRect();
        local = {local.X - off.X, local.Y - off.Y};
        // children are shown (and hit) only inside the client area: its scroll bars stay the window's
        if (local.X < 0 || local.Y < 0 || local.X >= cr.Width() || local.Y >= cr.Height()) break;
        w = cw;
    }
    return hit;
}

// The kind is 0 for a press, 1 for a release and 2 for a move, and x and y are client coordinates,
// so the menu bar has a negative y. Popups come first because they lie above the form, then a
// running drag, then the menu bar, then the controls.
void TCustomForm::DispatchMouse(int kind, TMouseButton button, TShiftState shift, int x, int y) {
    if (PopupLayer().DispatchMouse(kind, button, shift, ClientToScreen({x, y}))) return;
    if (DragMouse(this, kind, x, y)) return;
    // While another control holds the capture, the menu bar gets nothing, so a drag that crosses
    // it is not broken off.
    if (menu_ && (!capture_ || capture_.get() == this) && (y < 0 || menu_->BarActive()) &&
        menu_->BarMouse(kind, {x, y}))
        return;
    TPoint local;
    TControl* c = ControlAtFormPoint({x, y}, local);
    // The hover follows the control under the pointer even when another one holds the capture.
    SetHoverControl(c);
    // The control pressed keeps the mouse (moves and the release) until the button is released or
    // the capture is given up (ReleaseCapture, a system move or size command).
    if (kind != 0 && capture_) {
        c = capture_.get();
        // The point is taken relative to the captured control and may lie outside it: with an
        // origin of {50, 30}, a move to {40, 35} arrives as {-10, 5}.
        TPoint origin = c == this ? TPoint{0, 0} : c->ClientToParentForm({0, 0});
        local = {x - origin.X, y - origin.Y};
    }
    if (kind == 0) capture_ = c;
    // Hints are tracked only while no control holds the mouse, and a press cancels the pending
    // one.
    if (kind == 2 && !capture_)
        TrackHint(c, local);
    else if (kind == 0)
        CancelHint();
    switch (kind) {
    case 0:
        c->MouseDown(button, shift, local.X, local.Y);
        break;
    case 1:
        // Given up before the handler runs, so a handler that opens a modal form does not leave
        // the capture behind meanwhile.
        capture_ = nullptr;
        c->MouseUp(button, shift, local.X, local.Y);
        break;
    default:
        c->MouseMove(shift, local.X, local.Y);
        break;
    }
}

namespace {
// The TRef becomes empty when the control is destroyed, so the hover does not point at a freed
// control.
TRef<TControl>& Hover() {
    static TRef<TControl> hover;
    return hover;
}
} // namespace

TControl* HoverControl() {
    return Hover().get();
}

// Both the control left and the one entered are repainted, since either may look different under
// the pointer. Moves within one control cost nothing.
void SetHoverControl(TControl* control) {
    TRef<TControl>& hover = Hover();
    if (hover.get() == control) return;
    if (hover) hover->Invalidate();
    hover = control;
    if (control) control->Invalidate();
}

// The previous handle is read in the initialiser, before the body replaces it. Nested scopes
// therefore restore in reverse order, also when an exception leaves the block.
TApplicationHandleScope::TApplicationHandleScope(std::intptr_t handle) : previous_(Application->Handle()) {
    Application->SetHandle(handle);
}
TApplicationHandleScope::~TApplicationHandleScope() {
    Application->SetHandle(previous_);
}

TScreenCursorScope::TScreenCursorScope(TCursor cursor) : previous_(Screen->Cursor()) {
    Screen->SetCursor(cursor);
}
TScreenCursorScope::~TScreenCursorScope() {
    Screen->SetCursor(previous_);
}

// The capture is kept per form and the caller does not say which form has it, so it is given up on
// all of them.
void ReleaseCapture() {
    for (int i = 0; i < Screen->FormCount(); ++i)
        Screen->Forms(i)->ReleaseMouseCapture();
}

// Offers the key to popups, a running drag, an active menu bar, the form's preview, the focused
// control, menu shortcuts and finally the dialog keys. The first one to take it ends the chain; a
// handler takes it by setting key to 0.
void TCustomForm::DispatchKeyDown(int key, TShiftState shift) {
    // Any other key pressed while Alt is down clears the flag, so releasing Alt afterwards does
    // not open the menu bar.
    altAlone_ = key == VK_MENU;
    if (PopupLayer().DispatchKeyDown(key, shift)) return;
    if (key == VK_ESCAPE && DragActive()) {
        CancelDrag();
        return;
    }
    if (menu_ && menu_->BarActive() && menu_->BarKeyDown(key, shift)) return;
    // Holds the control focused when the key arrived. OnKeyDown may move the focus, which does not
    // redirect this key, or free the control, which empties the TRef.
    TRef<TWinControl> target(activeControl_.get());
    if (keyPreview_ && OnKeyDown) OnKeyDown(this, key, shift);
    if (key == 0) return;
    if (target) target->KeyDown(key, shift);
    if (key == 0) return;
    TWinControl* focus = target.get();
    if (menu_ && menu_->IsShortCut(key, shift)) return;
    if (menu_ && (key == VK_F10 || (shift & ssAlt)) && menu_->BarKeyDown(key, shift)) return;
    // Tab moves the focus, backwards with Shift, unless the focused control wants the key itself.
    // With Ctrl or Alt it is left alone.
    if (key == VK_TAB && !(shift & (ssCtrl | ssAlt)) && !(focus && focus->WantsKey(key, shift))) {
        SelectNext(focus, !(shift & ssShift), true);
        return;
    }
    // Enter clicks the default button and Escape the cancel button, unless the focused control
    // wants the key, as one that takes line breaks would.
    if ((key == VK_RETURN || key == VK_ESCAPE) && !(focus && focus->WantsKey(key, shift))) {
        if (auto* b = FindDialogButton(key == VK_RETURN)) b->Click();
    }
}

void TCustomForm::DispatchKeyUp(int key, TShiftState shift) {
    // Alt pressed and released with nothing between selects the menu bar (or leaves it)
    if (key == VK_MENU && altAlone_ && menu_) {
        altAlone_ = false;
        if (menu_->OpenList())
            menu_->CloseBar();
        else
            menu_->ToggleBar();
        return;
    }
    altAlone_ = false;
    if (keyPreview_ && OnKeyUp) OnKeyUp(this, key, shift);
    if (key == 0) return;
    if (auto* t = activeControl_.get()) t->KeyUp(key, shift);
}

void TCustomForm::DispatchChar(const std::string& ch) {
    if (PopupLayer().DispatchChar(ch)) return;
    if (menu_ && menu_->BarChar(ch)) return;
    // A copy, so that OnKeyPress can replace the character for the focused control or empty it to
    // stop it.
    std::string key = ch;
    TRef<TWinControl> target(activeControl_.get());
    if (keyPreview_ && OnKeyPress) OnKeyPress(this, key);
    if (key.empty()) return;
    if (target) target->KeyPress(key);
}

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) {}

// ---- frames

TFrame::TFrame(TComponent* AOwner) : TScrollingWinControl(AOwner) {
    SetBounds(0, 0, 320, 240);
    SetParentColor(true);
    SetTabStop(true);
}

// Sizes the form around the frame: the form that owns it or, failing that, the one it stands on.
// The extra sizes are added to the frame's and set as the form's outer bounds, so they must cover
// border and caption.
void TFrame::SizeOwnerForm(int extraWidth, int extraHeight, bool centreOnMainForm) {
    TCustomForm* form = dynamic_cast<TCustomForm*>(Owner());
    if (!form) form = ParentForm();
    if (!form) return;
    form->SetBounds(form->Left(), form->Top(), Width() + extraWidth, Height() + extraHeight);
    if (centreOnMainForm) {
        TCustomForm* main = Application->MainForm();
        form->Center(main && main != form ? main->BoundsRect() : Screen->DesktopRect());
    }
}

// Lends the frame to a temporary dialog and gives it back afterwards to its former parent, which
// may be null.
int ShowFrameModal(TFrame& frame, int extraWidth, int extraHeight, const std::string& caption) {
    TWinControl* formerParent = frame.Parent();
    TRect formerBounds = frame.BoundsRect();
    TAlign formerAlign = frame.Align();
    auto form = std::make_unique<TForm>(Application);
    form->SetCaption(caption);
    // The border style comes before the client size, because the outer size needed for a given
    // client area depends on the border.
    form->SetBorderStyle(bsDialog);
    form->SetClientWidth(frame.Width() + extraWidth);
    form->SetClientHeight(frame.Height() + extraHeight);
    frame.SetParent(form.get());
    // The extra space is split evenly: an extraWidth of 16 puts the frame 8 pixels from the left.
    frame.SetBounds(extraWidth / 2, extraHeight / 2, frame.Width(), frame.Height());
    TCustomForm* main = Application->MainForm();
    form->Center(main && main->Visible() ? main->BoundsRect() : Screen->DesktopRect());
    int result = mrNone;
    try {
        result = form->ShowModal();
    } catch (...) {
        // The frame has to leave the form before the exception destroys it, or it would keep a
        // parent that no longer exists.
        frame.SetParent(formerParent);
        throw;
    }
    frame.SetParent(formerParent);
    frame.SetAlign(formerAlign);
    frame.SetBounds(formerBounds.Left, formerBounds.Top, formerBounds.Width(), formerBounds.Height());
    return result;
}

void TFrame::Paint(TCanvas& canvas) {
    canvas.Brush().SetColor(color_);
    canvas.FillRect(ClientRect());
}

// ---- screen and application

TScreen::TScreen() : TComponent(nullptr) {
    menuFont_.SetName("Segoe UI");
    menuFont_.SetSize(9);
}

TCustomForm* TScreen::Forms(int index) const {
    if (index < 0 || index >= FormCount())
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return forms_[static_cast<std::size_t>(index)];
}

TWinControl* TScreen::ActiveControl() const {
    return activeForm_ ? activeForm_->ActiveControl() : nullptr;
}

void TScreen::SetCursor(TCursor c) {
    cursor_ = c;
    if (auto* r = CurrentRenderer()) r->CursorChanged(c);
}

void TScreen::SetSize(int width, int height, const TRect& workArea) {
    width_ = width;
    height_ = height;
    workArea_ = workArea;
}

TApplication::TApplication() : TComponent(nullptr) {}
TApplication::~TApplication() = default;

void TApplication::ProcessMessages() {
    os::EventLoop::Main().ProcessMessages();
}

void TApplication::Run() {
    os::EventLoop::Main().Run();
}

void TApplication::Terminate() {
    os::EventLoop::Main().Quit(0);
}

bool TApplication::Terminated() const {
    return os::EventLoop::Main().QuitRequested();
}

// The first form registered becomes the main form; later ones change nothing until that one is
// destroyed.
void TApplication::RegisterForm(TCustomForm* form) {
    if (!mainForm_) mainForm_ = form;
}

void TApplication::ShowException(const std::exception& e) {
    std::string msg = e.what();
    // "Disk full" is shown as "Disk full."; a message that already ends in a full stop, or is
    // empty, stays as it is.
    if (!msg.empty() && msg.back() != '.') msg += '.';
    ShowMessageBox(msg, title_, MB_OK | MB_ICONSTOP);
}

// Must be called from inside a catch block, since it rethrows the current exception to sort it by
// type; without one it returns. EAbort ends silently. An exception not derived from std::exception
// matches no handler here and goes on to the caller.
void TApplication::HandleException(TObject* sender) {
    auto ex = std::current_exception();
    if (!ex) return;
    try {
        std::rethrow_exception(ex);
    } catch (const rtl::EAbort&) {
    } catch (const EUnexpectedDialog&) {
        throw; // a test's unexpected box is never swallowed
    } catch (const std::exception& e) {
        // the program's log (its standard error) keeps every exception the user was shown
        std::cerr << (title_.empty() ? std::string("application") : title_) << ": exception: " << e.what() << '\n';
        if (OnException)
            OnException(sender, e);
        else
            ShowException(e);
    }
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    return ShowMessageBox(text, caption, flags);
}

// ---- input

namespace {

// Gives the form that takes the input and the point in its coordinates. A form's own point is used
// unchanged; null means the control stands on no form.
TCustomForm* FormOf(TControl* c, TPoint& formPoint, int x, int y) {
    TCustomForm* f = c->ParentForm();
    if (!f || f == c) {
        formPoint = {x, y};
        return f;
    }
    formPoint = c->ClientToParentForm({x, y});
    return f;
}

void Mouse(TControl* c, int kind, TMouseButton b, TShiftState s, int x, int y) {
    if (!c) throw EInvalidOperation("No control to send the mouse to");
    TPoint p;
    TCustomForm* f = FormOf(c, p, x, y);
    if (f) {
        // A disabled form ignores the mouse, as the forms behind a modal one do while it runs.
        if (!f->IsEnabled()) return;
        f->DispatchMouse(kind, b, s, p.X, p.Y);
        return;
    }
    // Without a form there is no capture, hover or menu to handle, so the control gets the event
    // directly.
    if (kind == 0)
        c->MouseDown(b, s, x, y);
    else if (kind == 1)
        c->MouseUp(b, s, x, y);
    else
        c->MouseMove(s, x, y);
}

} // namespace

void TInput::MouseDown(TControl* c, TMouseButton b, TShiftState s, int x, int y) {
    Mouse(c, 0, b, s, x, y);
}
void TInput::MouseUp(TControl* c, TMouseButton b, TShiftState s, int x, int y) {
    Mouse(c, 1, b, s, x, y);
}
void TInput::MouseMove(TControl* c, TShiftState s, int x, int y) {
    Mouse(c, 2, mbLeft, s, x, y);
}

void TInput::ClickAt(TControl* c, int x, int y, TShiftState shift) {
    // The press may run a handler that frees the control; the release is then left out.
    TRef<TControl> keep(c);
    // The shift state names the button while it is down, so the press carries ssLeft and the
    // release does not.
    MouseDown(c, mbLeft, shift | ssLeft, x, y);
    if (keep) MouseUp(c, mbLeft, shift, x, y);
}

void TInput::Click(TControl* c) {
    ClickAt(c, c->Width() / 2, c->Height() / 2);
}

void TInput::RightClickAt(TControl* c, int x, int y, TShiftState shift) {
    TRef<TControl> keep(c);
    MouseDown(c, mbRight, shift | ssRight, x, y);
    if (keep) MouseUp(c, mbRight, shift, x, y);
}

// A full click comes first, and then a second press marked ssDouble with its release, so the
// control sees both clicks.
void TInput::DblClickAt(TControl* c, int x, int y, TShiftState shift) {
    TRef<TControl> keep(c);
    ClickAt(c, x, y, shift);
    if (!keep) return;
    MouseDown(c, mbLeft, shift | ssLeft | ssDouble, x, y);
    if (keep) MouseUp(c, mbLeft, shift, x, y);
}

// Aims at the control's centre in screen coordinates. A popup there takes the wheel first;
// otherwise the control gets it and may pass it to its parent.
void TInput::Wheel(TControl* c, int delta, TShiftState shift) {
    TPoint p = c->ClientToScreen({c->Width() / 2, c->Height() / 2});
    if (PopupLayer().DispatchWheel(shift, delta, p)) return;
    c->MouseWheel(shift, delta, p);
}

void TInput::MouseAt(TPopupSurface* s, int kind, int x, int y, TShiftState shift) {
    if (!s) throw EInvalidOperation("No popup to send the mouse to");
    // x and y count from the popup's corner, while the popup layer works in screen coordinates.
    TPoint p{s->BoundsRect().Left + x, s->BoundsRect().Top + y};
    PopupLayer().DispatchMouse(kind, mbLeft, kind == 1 ? shift : shift | ssLeft, p);
}

void TInput::ClickAt(TPopupSurface* s, int x, int y, TShiftState shift) {
    MouseAt(s, 0, x, y, shift);
    MouseAt(s, 1, x, y, shift);
}

void TInput::ClickItem(TPopupSurface* s, int index) {
    if (!s) throw EInvalidOperation("No popup to send the mouse to");
    TRect r = s->ItemRect(index);
    if (r.IsEmpty()) throw EInvalidOperation("The popup's item " + std::to_string(index) + " is not shown");
    ClickAt(s, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

// Plays a whole keystroke: key down, the character if the key has one, key up. A disabled form
// gets none of it.
void TInput::Key(TCustomForm* form, int key, TShiftState shift) {
    if (!form) throw EInvalidOperation("No form to send the key to");
    if (!form->IsEnabled()) return;
    TRef<TCustomForm> keep(form);
    form->DispatchKeyDown(key, shift);
    // The key may have closed and freed the form, as Enter on a default button can.
    if (!keep) return;
    std::string ch;
    // Only these four keys produce a character here; letters and digits go through Type. Ctrl or
    // Alt suppresses it.
    if (!(shift & (ssCtrl | ssAlt))) {
        if (key == VK_RETURN)
            ch = "\r";
        else if (key == VK_BACK)
            ch = "\b";
        else if (key == VK_ESCAPE)
            ch = "\x1b";
        else if (key == VK_SPACE)
            ch = " ";
    }
    if (!ch.empty()) form->DispatchChar(ch);
    if (keep) form->DispatchKeyUp(key, shift);
}

// Sends characters only, without key down or key up.
void TInput::Type(TCustomForm* form, const std::string& text) {
    if (!form) throw EInvalidOperation("No form to send the text to");
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t start = i;
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The first byte of a UTF-8 character tells its length: 0x41 gives 1, 0xC3 gives 2, 0xE2
        // gives 3 and 0xF0 gives 4. Each character is thus sent whole, and the min on the next
        // line stops a cut-off one at the end of the text.
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        i = std::min(text.size(), i + len);
        form->DispatchChar(text.substr(start, i - start));
    }
}

} // namespace vcl
