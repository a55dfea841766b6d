/*
 * Keeps a tree of controls, with its geometry, inherited colours and fonts, input and painting.
 * Size and position changes go through SetBounds, which applies the limits, stores the result, and
 * asks the parent to Realign and the control to Resize; a resized parent in turn moves its
 * children by anchors and alignment. The flags inSetBounds_ and aligning_ keep these two
 * directions from feeding each other endlessly. A parent's controls_ list is both paint order and,
 * read backwards, hit-test order, while tabList_ holds its windowed children in tab order. Parent
 * links are set by InsertControl and cleared by RemoveControl, normally reached through SetParent.
 */
#include "vcl/Controls.h"

#include <algorithm>

#include "vcl/Forms.h"
#include "vcl/Menus.h"

namespace vcl {

namespace {
// Held without ownership. Null means that no renderer is installed, so the code below tests
// CurrentRenderer() before each use.
TRenderer* gRenderer = nullptr;
}

TRenderer::~TRenderer() = default;
TRenderer* CurrentRenderer() {
    return gRenderer;
}
// Returns the previous renderer so that a caller can put it back later; neither one is deleted
// here.
TRenderer* InstallRenderer(TRenderer* r) {
    auto* old = gRenderer;
    gRenderer = r;
    return old;
}

// ---- constraints

void TSizeConstraints::SetMinWidth(int v) {
    // Negative limits become 0. A maximum of 0 means "no limit" in Apply, and a minimum of 0 has
    // no effect on sizes that are not negative.
    minW_ = std::max(0, v);
    if (OnChange) OnChange(this);
}
void TSizeConstraints::SetMinHeight(int v) {
    minH_ = std::max(0, v);
    if (OnChange) OnChange(this);
}
void TSizeConstraints::SetMaxWidth(int v) {
    maxW_ = std::max(0, v);
    if (OnChange) OnChange(this);
}
void TSizeConstraints::SetMaxHeight(int v) {
    maxH_ = std::max(0, v);
    if (OnChange) OnChange(this);
}
// The minimum is applied last and so wins a conflict: with a maximum of 50 and a minimum of 100, a
// width of 80 becomes 50 and then 100.
void TSizeConstraints::Apply(int& w, int& h) const {
    if (maxW_ > 0) w = std::min(w, maxW_);
    if (maxH_ > 0) h = std::min(h, maxH_);
    w = std::max(w, minW_);
    h = std::max(h, minH_);
}
// Copies the fields directly instead of using the setters, so OnChange fires once, with all four
// limits in place.
void TSizeConstraints::Assign(const TPersistent& source) {
    auto* c = dynamic_cast<const TSizeConstraints*>(&source);
    if (!c) return TPersistent::Assign(source);
    minW_ = c->minW_;
    minH_ = c->minH_;
    maxW_ = c->maxW_;
    maxH_ = c->maxH_;
    if (OnChange) OnChange(this);
}

// Draws one ring per step and leaves rect as the area inside the frame. A 10 by 10 rect at 0,0
// with width 1 is drawn along 0 and 9 and comes back as 1,1,9,9.
void Frame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor, int width) {
    for (int i = 0; i < width; ++i) {
        rect.Right -= 1;
        rect.Bottom -= 1;
        canvas.Pen().SetColor(topColor);
        canvas.Polyline({{rect.Left, rect.Bottom}, {rect.Left, rect.Top}, {rect.Right, rect.Top}});
        canvas.Pen().SetColor(bottomColor);
        canvas.Polyline({{rect.Right, rect.Top}, {rect.Right, rect.Bottom}, {rect.Left - 1, rect.Bottom}});
        rect = InflateRect(rect, -1, -1);
        // Right and Bottom were lowered by one to name the last pixel; this makes them exclusive
        // again for the next ring and for the caller.
        rect.Right += 1;
        rect.Bottom += 1;
    }
}

// ---- TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
    font_.OnChange = [this](TObject*) { FontChanged(); };
    // Runs the current bounds through SetBounds again, so a changed limit takes effect at once.
    constraints_.OnChange = [this](TObject*) { SetBounds(left_, top_, width_, height_); };
}

// The destroying state is set first, because the calls that follow can reach code that tests
// IsDestroying(). Leaving the parent removes this pointer from the parent's lists.
TControl::~TControl() {
    Destroying();
    if (auto* r = CurrentRenderer()) r->ControlDestroyed(this);
    if (parent_) parent_->RemoveControl(this);
}

// Drops the pointer when the menu goes away. This depends on the FreeNotification that
// SetPopupMenu registers.
void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

TPopupMenu* TControl::PopupMenu() const {
    return popupMenu_;
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
    if (menu == popupMenu_) return;
    if (popupMenu_) RemoveFreeNotification(popupMenu_);
    popupMenu_ = menu;
    if (menu) FreeNotification(menu);
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    // Walks up from the new parent before anything is changed, so a refused parent leaves the tree
    // as it was. A cycle would make the loops over parent_ endless.
    for (TWinControl* p = parent; p; p = p->Parent())
        if (p == this) throw EInvalidOperation("A control cannot have itself as its parent");
    // The old parent has to let go first: InsertControl overwrites parent_ without touching the
    // old parent's lists.
    if (parent_) parent_->RemoveControl(this);
    if (parent) parent->InsertControl(this);
}

// Tests only the topmost ancestor, or the control itself when it has no parent. The result is null
// when that one is not a form.
TCustomForm* TControl::ParentForm() const {
    const TControl* c = this;
    while (c->parent_)
        c = c->parent_;
    return const_cast<TCustomForm*>(dynamic_cast<const TCustomForm*>(c));
}

TRect TControl::ClientRect() const {
    return {0, 0, width_, height_};
}

// Keeps the difference between outer and client width: with a width of 200 and a client width of
// 190, asking for 300 sets the width to 310.
void TControl::SetClientWidth(int v) {
    SetWidth(v + (width_ - ClientWidth()));
}
void TControl::SetClientHeight(int v) {
    SetHeight(v + (height_ - ClientHeight()));
}

// Adds position and client offset for each level below the topmost control. The topmost control's
// own position is left out; ClientToScreen adds it.
TPoint TControl::ClientToParentForm(TPoint p) const {
    const TControl* c = this;
    while (c->parent_) {
        TPoint o = c->ClientOffset();
        p.X += c->left_ + o.X;
        p.Y += c->top_ + o.Y;
        c = c->parent_;
    }
    return p;
}

TPoint TControl::ClientToScreen(TPoint p) const {
    const TControl* c = this;
    while (c->parent_)
        c = c->parent_;
    TPoint q = ClientToParentForm(p);
    TPoint o = c->ClientOffset();
    return {q.X + c->left_ + o.X, q.Y + c->top_ + o.Y};
}

// The mapping is a pure shift, so the screen position of the client origin is enough to reverse
// it.
TPoint TControl::ScreenToClient(TPoint p) const {
    TPoint o = ClientToScreen({0, 0});
    return {p.X - o.X, p.Y - o.Y};
}

// Limits come first, then OnCanResize, which may refuse a new size; a refusal keeps the old size
// but still lets the position change.
void TControl::SetBounds(int left, int top, int width, int height) {
    constraints_.Apply(width, height);
    if (OnCanResize && (width != width_ || height != height_)) {
        bool resize = true;
        OnCanResize(this, width, height, resize);
        if (!resize) {
            width = width_;
            height = height_;
        }
    }
    // Unchanged bounds end here without repaint or events. This also lets repeated alignment
    // passes settle.
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    bool sized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // AlignControls and AnchorTo set inSetBounds_ around their own moves. Any other move makes the
    // present place the new starting point for anchoring.
    if (!inSetBounds_) UpdateAnchorRules();
    Invalidate();
    // During the parent's own alignment pass this call only marks an alignment as pending, because
    // aligning_ is set there.
    if (parent_ && (align_ != alNone || parent_->AutoSize())) parent_->Realign();
    if (sized) Resize();
}

// Remembers the parent's client size that belongs to the present bounds. AnchorTo later works from
// the difference to it.
void TControl::UpdateAnchorRules() {
    if (!parent_) return;
    TRect cr = parent_->ClientRect();
    anchorW_ = cr.Width();
    anchorH_ = cr.Height();
}

// Moves or stretches the control by the parent's growth since the base was taken. If the parent
// goes from 200 to 260 wide, a control anchored left and right gets 60 wider, one anchored right
// moves 60, and one with neither moves 30. Aligned controls, and those with a negative base, only
// record the new size.
void TControl::AnchorTo(int pw, int ph) {
    if (align_ != alNone || anchorW_ < 0) {
        anchorW_ = pw;
        anchorH_ = ph;
        return;
    }
    int dx = pw - anchorW_, dy = ph - anchorH_;
    if (dx == 0 && dy == 0) return;
    int l = left_, t = top_, w = width_, h = height_;
    if ((anchors_ & akLeft) && (anchors_ & akRight))
        w += dx;
    else if (anchors_ & akRight)
        l += dx;
    else if (!(anchors_ & akLeft))
        l += dx / 2;
    if ((anchors_ & akTop) && (anchors_ & akBottom))
        h += dy;
    else if (anchors_ & akBottom)
        t += dy;
    else if (!(anchors_ & akTop))
        t += dy / 2;
    // Half-pixel moves of centred controls are kept by moving the base only by what was applied.
    anchorW_ = (anchors_ & (akLeft | akRight)) ? pw : anchorW_ + (dx / 2) * 2;
    // If the parent grows by 5 and neither edge is anchored, the control moves 2 and the base 4.
    // The pixel left over counts in the next difference, so small steps do not drift.
    anchorH_ = (anchors_ & (akTop | akBottom)) ? ph : anchorH_ + (dy / 2) * 2;
    inSetBounds_ = true;
    // A parent that shrinks far enough would give a stretched control a negative size, hence the
    // floor of 0.
    SetBounds(l, t, std::max(0, w), std::max(0, h));
    inSetBounds_ = false;
}

void TControl::SetAlign(TAlign a) {
    if (a == align_) return;
    align_ = a;
    if (parent_) {
        UpdateAnchorRules();
        parent_->Realign();
    }
}

// Takes a fresh base, so growth from before the change is not replayed under the new anchors.
void TControl::SetAnchors(TAnchors a) {
    anchors_ = a;
    UpdateAnchorRules();
}

void TControl::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    if (v) AdjustSize();
}

// The parent realigns either way, because AlignControls leaves hidden controls out and their space
// has to be given up or taken back.
void TControl::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    VisibleChanged();
    if (parent_) {
        parent_->Invalidate();
        parent_->Realign();
        if (!v) {
            if (auto* f = ParentForm()) f->ControlHidden(this);
        }
    }
    Invalidate();
}

// Here a control without a parent counts as not showing, even when its own flag is set.
bool TControl::Showing() const {
    if (!visible_) return false;
    return parent_ ? parent_->Showing() : false;
}

void TControl::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    EnabledChanged();
    if (!v)
        if (auto* f = ParentForm()) f->ControlHidden(this);
    Invalidate();
}

// Asks the whole parent chain, so a control with its own flag set is still disabled inside a
// disabled parent.
bool TControl::IsEnabled() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->enabled_) return false;
    return true;
}

void TControl::SetText(const std::string& v) {
    if (v == text_) return;
    text_ = v;
    TextChanged();
    if (autoSize_) AdjustSize();
    Invalidate();
}

void TControl::SetColor(TColor c) {
    // Cleared before the equality test: setting a colour ends following the parent even when the
    // colour is the one already shown.
    parentColor_ = false;
    if (c == color_) return;
    color_ = c;
    Invalidate();
    if (IsWinControl()) static_cast<TWinControl*>(this)->NotifyChildrenColor();
}

void TControl::SetParentColor(bool v) {
    parentColor_ = v;
    if (v && parent_) {
        color_ = parent_->Color();
        Invalidate();
    }
}

void TControl::SetParentFont(bool v) {
    parentFont_ = v;
    if (v && parent_) ParentFontChanged();
}

// Stops when the colour already matches, so the walk down the tree goes no further than controls
// that really change.
void TControl::ParentColorChanged() {
    if (parentColor_ && parent_ && color_ != parent_->Color()) {
        color_ = parent_->Color();
        Invalidate();
        if (IsWinControl()) static_cast<TWinControl*>(this)->NotifyChildrenColor();
    }
}

void TControl::ParentFontChanged() {
    if (parentFont_ && parent_) {
        // The handler is detached during the copy because FontChanged clears parentFont_; a change
        // reported from Assign would end the inheritance being carried out here.
        font_.OnChange = nullptr;
        font_.Assign(parent_->Font());
        font_.OnChange = [this](TObject*) { FontChanged(); };
        if (autoSize_) AdjustSize();
        Invalidate();
    }
}

// Reached when the control's own font is changed, which ends following the parent's font.
void TControl::FontChanged() {
    parentFont_ = false;
    if (autoSize_) AdjustSize();
    Invalidate();
}

// Logs each message, handled or not, and then turns the known ones into direct method calls. The
// result is 0 in all cases.
std::intptr_t TControl::Perform(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
    messages_.push_back({msg, wParam, lParam});
    switch (msg) {
    case WM_SYSCOMMAND:
        // Forgets the press, so a button release that arrives after the system command does not
        // count as a click.
        captured_ = false;
        ReleaseCapture();
        if (auto* r = CurrentRenderer()) r->SystemCommand(this, static_cast<unsigned>(wParam));
        return 0;
    case WM_CLOSE:
        if (auto* f = dynamic_cast<TCustomForm*>(this)) f->Close();
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (auto* w = dynamic_cast<TWinControl*>(this)) {
            // The key is a local copy, so what a handler does to it does not reach the sender.
            int key = static_cast<int>(wParam);
            if (msg == WM_KEYDOWN)
                w->KeyDown(key, 0);
            else
                w->KeyUp(key, 0);
        }
        return 0;
    case WM_LBUTTONDOWN:
        // The low 16 bits of lParam are x and the next 16 are y: 0x00140032 gives x 50 and y 20.
        MouseDown(mbLeft, ssLeft, static_cast<int>(lParam & 0xFFFF),
                  static_cast<int>((lParam >> 16) & 0xFFFF));
        return 0;
    case WM_LBUTTONUP:
        MouseUp(mbLeft, 0, static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF));
        return 0;
    default:
        return 0;
    }
}

void TControl::Invalidate() {
    ++invalidates_;
    if (auto* r = CurrentRenderer()) r->Invalidated(this);
}

void TControl::Repaint() {
    Invalidate();
}

// The end of the list is painted last and hit first. Tab order is a separate list and stays as it
// is.
void TControl::BringToFront() {
    if (!parent_) return;
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.push_back(this);
    parent_->Invalidate();
}

void TControl::SendToBack() {
    if (!parent_) return;
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.insert(list.begin(), this);
    parent_->Invalidate();
}

void TControl::PaintTo(TCanvas& canvas, int x, int y) {
    if (!visible_) return;
    TPoint saved = canvas.Origin();
    TRect savedClip = canvas.ClipRect();
    // Clip rectangles are relative to the origin, so the old one is converted to device
    // coordinates, cut to this control and converted back. With a device clip of 0 to 30 and a
    // control at 15 that is 20 wide, 15 to 30 remains, which is 0 to 15 in the control's own
    // coordinates.
    TRect devClip = OffsetRect(savedClip, saved.X, saved.Y);
    canvas.SetOrigin({saved.X + x, saved.Y + y});
    TRect mine = Bounds(saved.X + x, saved.Y + y, width_, height_);
    TRect clip = IntersectRect(devClip, mine);
    canvas.SetClipRect(OffsetRect(clip, -(saved.X + x), -(saved.Y + y)));
    canvas.SetFont(font_);
    // every control paints on a canvas of its own: a pen or brush left by the one painted before (an
    // empty picture's outline, a clear brush) never reaches it
    canvas.Pen().SetColor(clBlack);
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    canvas.Brush().SetColor(clWhite);
    canvas.Brush().SetStyle(bsSolid);
    Paint(canvas);
    // TWinControl::PaintTo reads the origin and clip again after this method and needs them
    // restored.
    canvas.SetOrigin(saved);
    canvas.SetClipRect(savedClip);
}

void TControl::Paint(TCanvas&) {}

std::vector<TDrawOp> TControl::PaintToOps() {
    TCanvas canvas;
    // Uses the operation count of the previous paint as a guess for the capacity needed now.
    canvas.ReserveOps(lastOpCount_);
    PaintTo(canvas, 0, 0);
    auto ops = canvas.TakeOps();
    lastOpCount_ = ops.size();
    return ops;
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!IsEnabled()) return;
    if (button == mbLeft) {
        // A left press moves the focus to a windowed control that can take it; forms are left out.
        if (auto* w = dynamic_cast<TWinControl*>(this);
            w && w->CanFocus() && !dynamic_cast<TCustomForm*>(this))
            if (!w->Focused()) w->SetFocus();
        captured_ = true;
        downX_ = x;
        downY_ = y;
        if (shift & ssDouble) {
            // The release that ends a double click must not raise a further Click, so the press is
            // forgotten before DblClick runs.
            captured_ = false;
            DblClick();
        } else if (dragMode_ == dmAutomatic) {
            BeginDrag(false);
        }
    }
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (!IsEnabled()) return;
    // Decided before OnMouseUp, whose handler may change the size or the state. Both edges at the
    // far side are exclusive: at width 75, x 74 is a click and x 75 is not.
    bool click = button == mbLeft && captured_ && x >= 0 && y >= 0 && x < width_ && y < height_;
    if (button == mbLeft) captured_ = false;
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
    if (click && !IsDestroying()) Click();
    if (button == mbRight) {
        bool handled = false;
        if (OnContextPopup) OnContextPopup(this, {x, y}, handled);
        if (!handled) {
            // The nearest menu up the parent chain is used, but the popup component is the control
            // that was clicked, not the one that holds the menu.
            for (TControl* c = this; c; c = c->parent_)
                if (c->popupMenu_) {
                    TPoint p = ClientToScreen({x, y});
                    c->popupMenu_->SetPopupComponent(this);
                    c->popupMenu_->Popup(p.X, p.Y);
                    break;
                }
        }
    }
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (!IsEnabled()) return;
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

bool TControl::MouseWheel(TShiftState shift, int delta, TPoint pos) {
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, shift, delta, pos, handled);
    return handled;
}

void TControl::Click() {
    if (!IsEnabled()) return;
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (!IsEnabled()) return;
    if (OnDblClick) OnDblClick(this);
}

void TControl::Resize() {
    if (IsDestroying()) return;
    if (OnResize) OnResize(this);
}

void TControl::Changed() {
    Invalidate();
}

TComponent* TControl::GetParentComponent() const {
    return parent_;
}

// A component that is not a windowed control, or null, leaves the present parent in place.
void TControl::SetParentComponent(TComponent* parent) {
    if (auto* w = dynamic_cast<TWinControl*>(parent)) SetParent(w);
}

void TControl::Loaded() {
    TComponent::Loaded();
    // While a form is being read, the parent may get its size after the child, so the anchor base
    // is taken again at the end.
    UpdateAnchorRules();
    if (autoSize_) AdjustSize();
}

// Changes made while loading or being destroyed are not reported to OnChange.
void TControl::DoChange() {
    if (IsLoading() || IsDestroying()) return;
    if (OnChange) OnChange(this);
}

void TControl::RequestAlign() {
    if (parent_) parent_->Realign();
}

// ---- TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    // Marked first so that RemoveControl does not realign and repaint for each child that goes.
    Destroying();
    DestroyChildren();
}

// Deletes the children placed here, whoever owns them. Each is detached before its deletion, so
// its destructor finds no parent to call back, and the list is looked at afresh in each round.
void TWinControl::DestroyChildren() {
    while (!controls_.empty()) {
        TControl* c = controls_.back();
        RemoveControl(c);
        delete c;
    }
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount())
        throw rtl::EListError("Control index out of bounds (" + std::to_string(index) + ")");
    return controls_[static_cast<std::size_t>(index)];
}

// Expects a control without another parent, as SetParent provides; parent_ has to be set before
// the inherited font and the anchor base can be taken from here.
void TWinControl::InsertControl(TControl* c) {
    if (!c || c->parent_ == this) return;
    controls_.push_back(c);
    c->parent_ = this;
    if (auto* w = dynamic_cast<TWinControl*>(c)) tabList_.push_back(w);
    if (c->parentColor_) c->color_ = color_;
    if (c->parentFont_) c->ParentFontChanged();
    c->UpdateAnchorRules();
    Realign();
    Invalidate();
}

void TWinControl::RemoveControl(TControl* c) {
    auto it = std::find(controls_.begin(), controls_.end(), c);
    if (it == controls_.end()) return;
    // The form is told while the parent links still stand; below this point the control can no
    // longer be traced to its form.
    if (auto* f = ParentForm()) f->ControlHidden(c);
    controls_.erase(it);
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), c), tabList_.end());
    c->parent_ = nullptr;
    if (!IsDestroying()) {
        Realign();
        Invalidate();
    }
}

bool TWinControl::ContainsControl(const TControl* c) const {
    for (; c; c = c->parent_)
        if (c->parent_ == this) return true;
    return false;
}

// Searches backwards so that the frontmost control wins. It looks at direct children only and does
// not descend; allWindowed has no effect.
TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled, bool allWindowed) const {
    (void)allWindowed;
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (!c->visible_ || (!allowDisabled && !c->enabled_)) continue;
        if (c->BoundsRect().Contains(p)) return c;
    }
    return nullptr;
}

int TWinControl::TabOrder() const {
    if (!Parent()) return -1;
    auto& list = Parent()->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order) {
    if (!Parent()) return;
    auto& list = Parent()->tabList_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Clamped after the control itself was taken out: among three siblings two remain, so an order
    // of 9 becomes 2, the last place.
    order = std::clamp(order, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + order, this);
}

// Lists each control directly before its own descendants, which gives the tab sequence across
// nested containers.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
    for (TWinControl* w : tabList_) {
        list.push_back(w);
        w->GetTabOrderList(list);
    }
}

// Each level below the nearest form must be visible and enabled. The form itself is asked only
// whether it is enabled, and without a form the answer is false.
bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->Parent()) {
        if (dynamic_cast<const TCustomForm*>(c)) return c->enabled_;
        if (!c->Visible() || !c->Enabled()) return false;
    }
    return false;
}

void TWinControl::SetFocus() {
    auto* form = ParentForm();
    if (!CanFocus() || !form) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    if (form == this) return;
    form->SetFocusedControl(this);
}

bool TWinControl::Focused() const {
    auto* form = ParentForm();
    return form && form->ActiveControl() == this;
}

TWinControl* TWinControl::FindNextControl(TWinControl* cur, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    int n = static_cast<int>(list.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (list[static_cast<std::size_t>(i)] == cur) start = i;
    // If cur is not in the list, the search starts just outside it: with four entries, forward
    // begins at (3 + 1) % 4 = 0 and backward at (0 - 1 + 4) % 4 = 3.
    if (start < 0) start = goForward ? n - 1 : 0;
    for (int k = 1; k <= n; ++k) {
        int i = goForward ? (start + k) % n : (start - k + n) % n;
        TWinControl* c = list[static_cast<std::size_t>(i)];
        if (c == cur) break;
        if ((!checkTabStop || c->TabStop()) && (!checkParent || c->Parent() == this) && c->CanFocus())
            return c;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* cur, bool goForward, bool checkTabStop) {
    if (TWinControl* next = FindNextControl(cur, goForward, checkTabStop, false)) next->SetFocus();
}

// Disabling is counted, so alignment runs when the last matching call arrives, and only if a
// request came in meanwhile.
void TWinControl::EnableAlign() {
    if (alignDisabled_ > 0 && --alignDisabled_ == 0 && alignPending_) Realign();
}

TRect TWinControl::AdjustClientRect() const {
    return InflateRect(ClientRect(), -borderWidth_, -borderWidth_);
}

TRect TWinControl::ClientRect() const {
    return TControl::ClientRect();
}

void TWinControl::SetBorderWidth(int v) {
    borderWidth_ = std::max(0, v);
    Realign();
}

// A request made while alignment is disabled, already running or pointless during destruction is
// only noted. Auto-sizing follows the pass, because it measures where the children ended up.
void TWinControl::Realign() {
    if (alignDisabled_ > 0 || aligning_ || IsDestroying()) {
        alignPending_ = true;
        return;
    }
    alignPending_ = false;
    aligning_ = true;
    TRect r = AdjustClientRect();
    AlignControls(r);
    aligning_ = false;
    if (AutoSize()) AdjustSize();
}

// Each placed control cuts its strip off rect, so the order of the kinds matters. In 300 by 200, a
// top control 30 high and a left one 50 wide leave 250 by 170 at 50,30 for alClient. Several
// alClient controls get the same area.
void TWinControl::AlignControls(TRect& rect) {
    auto place = [&](TAlign kind) {
        std::vector<TControl*> list;
        for (TControl* c : controls_)
            if (c->align_ == kind && c->visible_) list.push_back(c);
        // Controls of one kind keep their visible order, starting from the edge they cling to;
        // equal positions fall back to the list order.
        std::stable_sort(list.begin(), list.end(), [&](TControl* a, TControl* b) {
            switch (kind) {
            case alTop:
                return a->top_ < b->top_;
            case alBottom:
                return a->top_ + a->height_ > b->top_ + b->height_;
            case alLeft:
                return a->left_ < b->left_;
            case alRight:
                return a->left_ + a->width_ > b->left_ + b->width_;
            default:
                return false;
            }
        });
        for (TControl* c : list) {
            int l = c->left_, t = c->top_, w = c->width_, h = c->height_;
            switch (kind) {
            case alTop:
                l = rect.Left;
                t = rect.Top;
                w = rect.Width();
                break;
            case alBottom:
                l = rect.Left;
                w = rect.Width();
                t = rect.Bottom - h;
                break;
            case alLeft:
                l = rect.Left;
                t = rect.Top;
                h = rect.Height();
                break;
            case alRight:
                t = rect.Top;
                h = rect.Height();
                l = rect.Right - w;
                break;
            case alClient:
                l = rect.Left;
                t = rect.Top;
                w = rect.Width();
                h = rect.Height();
                break;
            default:
                break;
            }
            // Keeps this move from replacing the anchor base.
            c->inSetBounds_ = true;
            c->SetBounds(l, t, std::max(0, w), std::max(0, h));
            c->inSetBounds_ = false;
            // What the constraints allowed decides the space used.
            switch (kind) {
            case alTop:
                rect.Top += c->height_;
                break;
            case alBottom:
                rect.Bottom -= c->height_;
                // The top was computed from the height before limits. With a bottom of 200 and a
                // height of 20 that is forced to 40, the control first lands at 180 and is then
                // moved to 160.
                if (c->top_ != rect.Bottom) {
                    c->inSetBounds_ = true;
                    c->SetBounds(c->left_, rect.Bottom, c->width_, c->height_);
                    c->inSetBounds_ = false;
                }
                break;
            case alLeft:
                rect.Left += c->width_;
                break;
            case alRight:
                rect.Right -= c->width_;
                if (c->left_ != rect.Right) {
                    c->inSetBounds_ = true;
                    c->SetBounds(rect.Right, c->top_, c->width_, c->height_);
                    c->inSetBounds_ = false;
                }
                break;
            default:
                break;
            }
        }
    };
    place(alTop);
    place(alBottom);
    place(alLeft);
    place(alRight);
    place(alClient);
}

void TWinControl::Resize() {
    TRect cr = ClientRect();
    // Anchoring and alignment depend on the client area alone, so an unchanged client size skips
    // both.
    if (cr.Width() != lastClientW_ || cr.Height() != lastClientH_) {
        lastClientW_ = cr.Width();
        lastClientH_ = cr.Height();
        // Stored child positions already fit the stored size, so anchors stay out of it during
        // loading. The loop runs over a copy because handlers of the children may change the list.
        if (!IsLoading())
            for (TControl* c : std::vector<TControl*>(controls_))
                c->AnchorTo(cr.Width(), cr.Height());
        Realign();
    }
    TControl::Resize();
}

// Fits the control around its visible, unaligned children and adds what lies outside the adjusted
// client area. If they reach 120 and width 100 leaves 90 inside, the new width is 130. Without
// such children the size stays.
void TWinControl::AdjustSize() {
    if (!AutoSize() || controls_.empty() || IsLoading()) return;
    int w = 0, h = 0;
    for (TControl* c : controls_) {
        if (!c->Visible() || c->Align() != alNone) continue;
        w = std::max(w, c->Left() + c->Width());
        h = std::max(h, c->Top() + c->Height());
    }
    TRect cr = AdjustClientRect();
    int extraW = width_ - cr.Width(), extraH = height_ - cr.Height();
    if (w > 0 && h > 0) {
        bool wasAligning = aligning_;
        // Blocks Realign while the size changes, which would otherwise call this method again.
        aligning_ = true;
        SetBounds(left_, top_, w + extraW, h + extraH);
        aligning_ = wasAligning;
    }
}

void TWinControl::FontChanged() {
    TControl::FontChanged();
    NotifyChildrenFont();
}

void TWinControl::NotifyChildrenColor() {
    for (TControl* c : controls_)
        c->ParentColorChanged();
}
void TWinControl::NotifyChildrenFont() {
    for (TControl* c : controls_)
        c->ParentFontChanged();
}
void TWinControl::ParentColorChanged() {
    TControl::ParentColorChanged();
}
void TWinControl::ParentFontChanged() {
    TControl::ParentFontChanged();
    // The inherited font is copied with the change handler detached, so FontChanged does not run
    // and the children have to be told here.
    NotifyChildrenFont();
}

void TWinControl::PaintTo(TCanvas& canvas, int x, int y) {
    if (!Visible()) return;
    TControl::PaintTo(canvas, x, y);
    TPoint saved = canvas.Origin();
    TRect savedClip = canvas.ClipRect();
    TRect cr = ClientRect();
    TPoint off = ClientOffset();
    TRect devClip = IntersectRect(OffsetRect(savedClip, saved.X, saved.Y),
                                  Bounds(saved.X + x + off.X, saved.Y + y + off.Y, cr.Width(), cr.Height()));
    // Children are placed relative to the client area and clipped to it, so they cannot paint over
    // this control's border.
    canvas.SetOrigin({saved.X + x + off.X, saved.Y + y + off.Y});
    canvas.SetClipRect(OffsetRect(devClip, -canvas.Origin().X, -canvas.Origin().Y));
    for (TControl* c : controls_)
        c->PaintTo(canvas, c->Left(), c->Top());
    canvas.SetOrigin(saved);
    canvas.SetClipRect(savedClip);
}

// A wheel turn nobody handled travels up the parents, with pos passed on unchanged.
bool TWinControl::MouseWheel(TShiftState shift, int delta, TPoint pos) {
    if (TControl::MouseWheel(shift, delta, pos)) return true;
    return Parent() ? Parent()->MouseWheel(shift, delta, pos) : false;
}

// Reports the controls placed here that root owns. The root itself also reports owned components
// without a parent component, which no control would otherwise list.
void TWinControl::GetChildren(const std::function<void(TComponent*)>& proc, const TComponent* root) const {
    for (TControl* c : controls_)
        if (c->Owner() == root) proc(c);
    if (root == this)
        for (int i = 0; i < ComponentCount(); ++i) {
            TComponent* c = Components(i);
            if (!c->GetParentComponent()) proc(c);
        }
}

void TWinControl::Loaded() {
    TControl::Loaded();
    // Records the loaded client size as the reference, so that the next Resize reacts only to a
    // real change.
    TRect cr = ClientRect();
    lastClientW_ = cr.Width();
    lastClientH_ = cr.Height();
    Realign();
}

void TWinControl::KeyDown(int& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}
void TWinControl::KeyUp(int& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
}
void TWinControl::KeyPress(std::string& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}
bool TWinControl::WantsKey(int, TShiftState) const {
    return false;
}

void TWinControl::DoEnter() {
    if (OnEnter && !IsDestroying()) OnEnter(this);
}
void TWinControl::DoExit() {
    if (OnExit && !IsDestroying()) OnExit(this);
}

// ---- graphic and custom controls

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}
TCustomControl::~TCustomControl() = default;

// During Paint this is the canvas being painted on. At other times it is a private one, created on
// first use and given the current font on each call, which serves for measuring text.
TCanvas& TCustomControl::Canvas() {
    if (painting_) return *painting_;
    if (!measure_) measure_ = std::make_unique<TCanvas>();
    measure_->SetFont(font_);
    return *measure_;
}

void TCustomControl::Paint(TCanvas& canvas) {
    // Valid only until PaintContent returns, because the canvas belongs to the caller.
    painting_ = &canvas;
    canvas.Brush().SetColor(color_);
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(ClientRect());
    PaintContent();
    painting_ = nullptr;
}

} // namespace vcl
