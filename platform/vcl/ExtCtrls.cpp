/*
 * Draws and runs a set of small controls: bevelled panels, bevels, shapes, splitters, images,
 * paint boxes, radio groups and a timer. Property setters store the value and then refresh what
 * depends on it: a repaint, a realignment of children, a rebuild of radio buttons or a new state
 * for the event-loop timer. Controls holding a pen, brush, picture or string list hook its
 * OnChange, so an edit made directly on that object has the same effect as a setter. The radio
 * group and the timer also wait for Loaded to bring their inner objects in line with the streamed
 * properties.
 */
#include "vcl/ExtCtrls.h"

#include <algorithm>

#include "os/EventLoop.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

namespace vcl {

// ---- panel

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(0, 0, 185, 41);
}
TPanel::TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}

// The bevel takes room from the client area (see BorderExtent), so the aligned children have to be
// placed again as well as the panel repainted.
void TCustomPanel::SetBevelInner(TBevelCut b) {
    bevelInner_ = b;
    Realign();
    Invalidate();
}
void TCustomPanel::SetBevelOuter(TBevelCut b) {
    bevelOuter_ = b;
    Realign();
    Invalidate();
}
void TCustomPanel::SetBevelWidth(int w) {
    // A width below 1 becomes 1; a bevel is switched off with bvNone, not with a zero width.
    bevelWidth_ = std::max(1, w);
    Realign();
    Invalidate();
}
void TCustomPanel::SetBorderStyle(TBorderStyle b) {
    borderStyle_ = b;
    Realign();
    Invalidate();
}

// A panel whose BorderStyle is bsSizeable has the sizing frame of a sizeable window around its client.
constexpr int kPanelSizingFrame = 4;

// Total thickness of the edge on one side. It has to agree with what PaintContent draws, or
// children would overlap the frame. With both bevels on, a bevel width of 2 and bsSingle it is 2 +
// 2 + 1 = 5.
int TCustomPanel::BorderExtent() const {
    int n = 0;
    if (bevelOuter_ != bvNone) n += bevelWidth_;
    if (bevelInner_ != bvNone) n += bevelWidth_;
    if (borderStyle_ == bsSingle) n += 1;
    if (borderStyle_ == bsSizeable) n += kPanelSizingFrame;
    return n;
}

TRect TCustomPanel::AdjustClientRect() const {
    TRect r = TWinControl::AdjustClientRect();
    int n = BorderExtent();
    return InflateRect(r, -n, -n);
}

// Works from the outside in: border, outer bevel, inner bevel, then the caption in what is left of
// r. Each step depends on r having been shrunk by the one before.
void TCustomPanel::PaintContent() {
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    if (borderStyle_ == bsSingle) {
        c.Brush().SetColor(clWindowFrame);
        c.FrameRect(r);
        r = InflateRect(r, -1, -1);
    }
    if (borderStyle_ == bsSizeable) { // a sizing frame: the raised edge of a sizeable window
        Frame3D(c, r, clBtnHighlight, clBtnShadow, 1);
        c.Brush().SetColor(clBtnFace);
        // Starts at 1 because the raised line above is the first pixel of the frame; three
        // face-coloured lines fill the rest of kPanelSizingFrame.
        for (int i = 1; i < kPanelSizingFrame; ++i) {
            c.FrameRect(r);
            r = InflateRect(r, -1, -1);
        }
    }
    if (bevelOuter_ != bvNone)
        Frame3D(c, r, bevelOuter_ == bvLowered ? clBtnShadow : clBtnHighlight,
                bevelOuter_ == bvLowered ? clBtnHighlight : clBtnShadow, bevelWidth_);
    if (bevelInner_ != bvNone)
        Frame3D(c, r, bevelInner_ == bvLowered ? clBtnShadow : clBtnHighlight,
                bevelInner_ == bvLowered ? clBtnHighlight : clBtnShadow, bevelWidth_);
    if (showCaption_ && !text_.empty()) {
        c.SetFont(font_);
        if (!IsEnabled()) c.Font().SetColor(clGrayText);
        // A clear brush keeps the text from painting a background box over the panel.
        c.Brush().SetStyle(bsClear);
        unsigned f = DT_SINGLELINE | DT_END_ELLIPSIS;
        f |= alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT;
        f |= verticalAlignment_ == taVerticalCenter ? DT_VCENTER
             : verticalAlignment_ == taAlignBottom  ? DT_BOTTOM
                                                    : 0;
        TRect tr = InflateRect(r, -1, -1);
        c.DrawText(text_, tr, f);
    }
    // Raize's flat border: one line of its frame colour where the sunken edge stands
    if (const auto* rz = dynamic_cast<const TRzPanel*>(this)) {
        auto flat = [](TRzFrameStyle s) { return s == rfsFlat || s == rfsFlatBold || s == rfsFlatRounded; };
        TRect fr = ClientRect();
        c.Brush().SetColor(rz->FrameColor());
        if (flat(rz->BorderOuter())) c.FrameRect(fr);
        // The inner line sits inside the outer bevel: with a bevel width of 2 it starts 2 pixels
        // in, and with no outer bevel it falls on the control's edge.
        if (bevelOuter_ != bvNone) fr = InflateRect(fr, -bevelWidth_, -bevelWidth_);
        if (flat(rz->BorderInner())) c.FrameRect(fr);
    }
    // Runs last, so the handler draws on top of the frame and caption.
    if (OnPaint) OnPaint(this);
}

// ---- bevel

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 50, 50);
}

// a is the colour of the top and left edge and b that of the bottom and right one; swapping them
// turns a sunken look into a raised one. The line shapes put a and b side by side to make a
// two-pixel groove or ridge.
void TBevel::Paint(TCanvas& canvas) {
    TColor a = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor b = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
    TRect r = ClientRect();
    auto line = [&](TColor c, int x1, int y1, int x2, int y2) {
        canvas.Pen().SetColor(c);
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2, y2);
    };
    switch (shape_) {
    case bsBox:
        Frame3D(canvas, r, a, b, 1);
        break;
    case bsFrame: {
        // Two outlines, each one pixel smaller than the control and shifted by one pixel from each
        // other, form the etched frame. At 50 by 50 the first spans 0 to 49 and the second 1 to
        // 50.
        TRect r2 = r;
        r2.Right -= 1;
        r2.Bottom -= 1;
        Frame3D(canvas, r2, a, a, 1);
        TRect r3 = OffsetRect(Rect(r.Left, r.Top, r.Right - 1, r.Bottom - 1), 1, 1);
        Frame3D(canvas, r3, b, b, 1);
        break;
    }
    case bsTopLine:
        line(a, 0, 0, width_, 0);
        line(b, 0, 1, width_, 1);
        break;
    case bsBottomLine:
        // The pair takes the last two rows: at a height of 50 these are rows 48 and 49.
        line(a, 0, height_ - 2, width_, height_ - 2);
        line(b, 0, height_ - 1, width_, height_ - 1);
        break;
    case bsLeftLine:
        line(a, 0, 0, 0, height_);
        line(b, 1, 0, 1, height_);
        break;
    case bsRightLine:
        line(a, width_ - 2, 0, width_ - 2, height_);
        line(b, width_ - 1, 0, width_ - 1, height_);
        break;
    case bsSpacer:
        break;
    }
}

// ---- shape

TShape::TShape(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 65, 65);
    pen_.OnChange = [this](TObject*) { Invalidate(); };
    brush_.OnChange = [this](TObject*) { Invalidate(); };
}

// The outline is centred on its path, so the figure is pulled in by half the pen to keep a thick
// line inside the control. At a width of 65, a pen of 3 gives x = 1 and w = 63.
void TShape::Paint(TCanvas& canvas) {
    canvas.Pen().Assign(pen_);
    canvas.Brush().Assign(brush_);
    int pw = pen_.Width();
    int x = pw / 2, y = pw / 2, w = width_ - pw + 1, h = height_ - pw + 1;
    if (pw == 0) {
        --w;
        --h;
    }
    // The square kinds use the shorter side and are centred along the longer one. A 100 by 60 area
    // with a pen of 1 gives a figure of 60 by 60 at x = 20.
    if (w < h && (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle)) {
        y += (h - w) / 2;
        h = w;
    } else if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
        x += (w - h) / 2;
        w = h;
    }
    switch (shape_) {
    case stRectangle:
    case stSquare:
        canvas.Rectangle(x, y, x + w, y + h);
        break;
    case stRoundRect:
    case stRoundSquare: {
        int s = std::min(w, h) / 4;
        canvas.RoundRect(x, y, x + w, y + h, s, s);
        break;
    }
    case stEllipse:
    case stCircle:
        canvas.Ellipse(x, y, x + w, y + h);
        break;
    }
}

// ---- splitter

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 3, 100);
    SetAlign(alLeft);
    SetCursor(crHSplit);
}

// Finds the neighbour by geometry: a visible sibling with the same alignment whose edge touches
// the splitter exactly. A left-aligned splitter at Left 100 matches a control at 0 with width 100.
// If several touch, the last in the parent's order wins; without a parent or a match the result is
// null.
TControl* TSplitter::SizedControl() const {
    TWinControl* p = Parent();
    if (!p) return nullptr;
    TControl* best = nullptr;
    for (int i = 0; i < p->ControlCount(); ++i) {
        TControl* c = p->Controls(i);
        if (c == this || !c->Visible() || c->Align() != Align()) continue;
        switch (Align()) {
        case alLeft:
            if (c->Left() + c->Width() == Left()) best = c;
            break;
        case alRight:
            if (c->Left() == Left() + Width()) best = c;
            break;
        case alTop:
            if (c->Top() + c->Height() == Top()) best = c;
            break;
        case alBottom:
            if (c->Top() == Top() + Height()) best = c;
            break;
        default:
            break;
        }
    }
    return best;
}

int TSplitter::Position() const {
    TControl* c = SizedControl();
    if (!c) return 0;
    return (Align() == alLeft || Align() == alRight) ? c->Width() : c->Height();
}

void TSplitter::SetPosition(int v) {
    TControl* c = SizedControl();
    if (!c || !Parent()) return;
    bool horizontal = Align() == alLeft || Align() == alRight;
    TRect cr = Parent()->AdjustClientRect();
    // the room: what the other aligned controls leave, keeping MinSize for the client part
    int room = horizontal ? cr.Width() : cr.Height();
    // The splitter is itself an aligned sibling, so its own thickness is subtracted here too.
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        TControl* o = Parent()->Controls(i);
        if (o == c || !o->Visible()) continue;
        if (horizontal && (o->Align() == alLeft || o->Align() == alRight)) room -= o->Width();
        if (!horizontal && (o->Align() == alTop || o->Align() == alBottom)) room -= o->Height();
    }
    // In a client width of 400 with only a 3-pixel splitter besides the sized control, room is 397
    // and v is kept within 30 to 367. The inner max keeps the upper bound from dropping below the
    // lower one, which std::clamp requires.
    v = std::clamp(v, minSize_, std::max(minSize_, room - minSize_));
    bool accept = true;
    // The handler gets the size already clamped and may change it through v; what it leaves there
    // is applied as it stands.
    if (OnCanResizeSplit) OnCanResizeSplit(this, v, accept);
    if (!accept) return;
    if (horizontal)
        c->SetWidth(v);
    else
        c->SetHeight(v);
    if (OnMoved) OnMoved(this);
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    dragging_ = true;
    // Measured in form coordinates, because the splitter moves during the drag and its own
    // coordinates move with it.
    TPoint p = ClientToParentForm({x, y});
    downPos_ = (Align() == alLeft || Align() == alRight) ? p.X : p.Y;
    startSize_ = Position();
}

void TSplitter::MouseMove(TShiftState shift, int x, int y) {
    TGraphicControl::MouseMove(shift, x, y);
    if (!dragging_) return;
    TPoint p = ClientToParentForm({x, y});
    int pos = (Align() == alLeft || Align() == alRight) ? p.X : p.Y;
    int delta = pos - downPos_;
    // On the right or bottom the sized control lies beyond the splitter, so moving towards it
    // makes it smaller: from 120, a move of 20 to the right gives 100.
    if (Align() == alRight || Align() == alBottom) delta = -delta;
    // Counted from the size at the press and not from the previous move, so movement past a limit
    // does not add up and the splitter meets the mouse again on the way back.
    SetPosition(startSize_ + delta);
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    dragging_ = false;
    TGraphicControl::MouseUp(button, shift, x, y);
}

void TSplitter::Paint(TCanvas& canvas) {
    canvas.Brush().SetColor(color_);
    canvas.FillRect(ClientRect());
}

// ---- image

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), picture_(std::make_unique<TPicture>()) {
    SetBounds(0, 0, 105, 105);
    picture_->OnChange = [this](TObject*) {
        if (AutoSize()) AdjustSize();
        Invalidate();
    };
}
TImage::~TImage() {
    // The picture is destroyed after this body has run; unhooking first keeps a late change from
    // calling into a half-destroyed image.
    picture_->OnChange = nullptr;
}

TCanvas& TImage::Canvas() {
    // The new bitmap takes the control's size at this moment; a later resize of the control does
    // not resize it here.
    if (!picture_->Graphic()) {
        TBitmap b(width_, height_);
        picture_->SetGraphic(&b);
    }
    return picture_->Bitmap().Canvas();
}

void TImage::AdjustSize() {
    if (!AutoSize() || !picture_->Graphic()) return;
    SetBounds(left_, top_, picture_->Width(), picture_->Height());
}

// Proportional alone only shrinks a picture that is too large, while together with stretch it also
// enlarges a small one. A 200 by 100 picture in a 100 by 100 control has s = 0.5 and becomes 100
// by 50, at y = 25 when centred.
TRect TImage::DestRect() const {
    int pw = picture_->Width(), ph = picture_->Height();
    int w = pw, h = ph;
    // An empty picture gives an empty rectangle and also keeps the divisions below from a zero
    // divisor.
    if (pw <= 0 || ph <= 0) return {};
    if (stretch_ || (proportional_ && (pw > width_ || ph > height_))) {
        if (proportional_) {
            double s = std::min(static_cast<double>(width_) / pw, static_cast<double>(height_) / ph);
            w = static_cast<int>(pw * s);
            h = static_cast<int>(ph * s);
        } else {
            w = width_;
            h = height_;
        }
    }
    int x = 0, y = 0;
    if (center_) {
        // Negative when the picture is larger than the control, which crops it equally on both
        // sides: 200 in 100 gives -50.
        x = (width_ - w) / 2;
        y = (height_ - h) / 2;
    }
    return Bounds(x, y, w, h);
}

void TImage::Paint(TCanvas& canvas) {
    if (!picture_->Graphic()) {
        // the outline of an empty picture is the designer's, never drawn at run time
        if (!Transparent() && (ComponentState() & csDesigning)) {
            canvas.Pen().SetStyle(psDash);
            canvas.Brush().SetStyle(bsClear);
            canvas.Rectangle(ClientRect());
        }
        return;
    }
    canvas.StretchDraw(DestRect(), picture_->Graphic());
}

// ---- paint box

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 105, 105);
}
TPaintBox::~TPaintBox() = default;

// During Paint this is the canvas being painted; at other times it is a private one made on first
// use, good for measuring text in the control's font but not for drawing on the control.
TCanvas& TPaintBox::Canvas() {
    if (painting_) return *painting_;
    if (!measure_) measure_ = std::make_unique<TCanvas>();
    measure_->SetFont(font_);
    return *measure_;
}

void TPaintBox::Paint(TCanvas& canvas) {
    painting_ = &canvas;
    canvas.SetFont(font_);
    canvas.Brush().SetColor(color_);
    if (OnPaint)
        OnPaint(this);
    else if (ComponentState() & csDesigning) {
        canvas.Pen().SetStyle(psDash);
        canvas.Brush().SetStyle(bsClear);
        canvas.Rectangle(ClientRect());
    }
    // The canvas is only borrowed from the caller, so Canvas() has to return to the measuring one.
    painting_ = nullptr;
}

// ---- radio group

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner)
    : TCustomGroupBox(AOwner), items_(std::make_unique<rtl::TStringList>()) {
    SetTabStop(true);
    items_->OnChange = [this](rtl::TStrings&) { Rebuild(); };
}
TCustomRadioGroup::~TCustomRadioGroup() {
    items_->OnChange = nullptr;
}
TRadioGroup::TRadioGroup(TComponent* AOwner) : TCustomRadioGroup(AOwner) {}

void TCustomRadioGroup::SetItems(const std::vector<std::string>& items) {
    // The batch makes the list report one change at the end. Without it, Clear would trigger a
    // rebuild with no items and reset itemIndex_ to -1, losing a selection that still fits the new
    // list.
    items_->BeginUpdate();
    items_->Clear();
    items_->AddStrings(items);
    items_->EndUpdate();
}

// Brings the buttons in line with the items: surplus ones are deleted from the end, missing ones
// added, and the rest reused with new captions and checks.
void TCustomRadioGroup::Rebuild() {
    if (IsDestroying()) return;
    updating_ = true;
    while (static_cast<int>(buttons_.size()) > items_->Count()) {
        delete buttons_.back();
        buttons_.pop_back();
    }
    while (static_cast<int>(buttons_.size()) < items_->Count()) {
        auto* b = new TRadioButton(this);
        b->SetParent(this);
        b->OnClick = [this, b](TObject*) {
            // updating_ is set while code changes the checks, so only a check that comes from the
            // user's side reaches Click.
            if (updating_) return;
            auto it = std::find(buttons_.begin(), buttons_.end(), b);
            if (it != buttons_.end() && b->Checked()) {
                itemIndex_ = static_cast<int>(it - buttons_.begin());
                Click();
            }
        };
        buttons_.push_back(b);
    }
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->SetCaption(items_->Get(static_cast<int>(i)));
        buttons_[i]->SetChecked(static_cast<int>(i) == itemIndex_);
    }
    // An index past the end matched no button in the loop, so nothing is checked, and the stored
    // value follows: index 4 with 3 items becomes -1.
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    updating_ = false;
    ArrangeButtons();
}

// Fills column by column, with rows rounded up. Five buttons in two columns need 3 rows, so button
// 3 goes to column 1, row 0. Row height is at least 1, and a button is at most 17 high.
void TCustomRadioGroup::ArrangeButtons() {
    if (buttons_.empty()) return;
    TRect r = AdjustClientRect();
    int cols = std::max(1, columns_);
    int rows = (static_cast<int>(buttons_.size()) + cols - 1) / cols;
    int colW = r.Width() / cols;
    int rowH = std::max(1, r.Height() / rows);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        int col = static_cast<int>(i) / rows, row = static_cast<int>(i) % rows;
        buttons_[i]->SetBounds(r.Left + 4 + col * colW, r.Top + row * rowH, colW - 6, std::min(rowH, 17));
    }
}

void TCustomRadioGroup::Resize() {
    TCustomGroupBox::Resize();
    if (!IsDestroying()) ArrangeButtons();
}

// An index out of range clears the selection. Click is not called for a change made here, since
// updating_ holds back the buttons' handlers.
void TCustomRadioGroup::SetItemIndex(int index) {
    if (index < -1 || index >= items_->Count()) index = -1;
    if (index == itemIndex_) return;
    itemIndex_ = index;
    updating_ = true;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->SetChecked(static_cast<int>(i) == index);
    updating_ = false;
    Invalidate();
}

void TCustomRadioGroup::SetColumns(int c) {
    columns_ = std::clamp(c, 1, 16);
    ArrangeButtons();
}

TRadioButton* TCustomRadioGroup::Buttons(int index) const {
    if (index < 0 || index >= static_cast<int>(buttons_.size()))
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return buttons_[static_cast<std::size_t>(index)];
}

void TCustomRadioGroup::Loaded() {
    TCustomGroupBox::Loaded();
    Rebuild();
}

// ---- timer

TTimer::TTimer(TComponent* AOwner)
    : TComponent(AOwner), timer_(std::make_unique<os::Timer>(os::EventLoop::Main())) {
    timer_->OnTimer = [this]() {
        if (OnTimer && !IsDestroying()) OnTimer(this);
    };
    Update();
}

TTimer::~TTimer() {
    // Marks the component as being destroyed before the timer is stopped, so the callback's
    // IsDestroying check already holds back OnTimer.
    Destroying();
    timer_->SetEnabled(false);
}

bool TTimer::Enabled() const {
    return enabled_;
}
void TTimer::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    Update();
}
std::uint32_t TTimer::Interval() const {
    return interval_;
}
void TTimer::SetInterval(std::uint32_t ms) {
    if (ms == interval_) return;
    interval_ = ms;
    Update();
}
void TTimer::Loaded() {
    // The inherited call comes first because Update keeps the timer off while IsLoading is true.
    TComponent::Loaded();
    Update();
}
// The one place that drives the event-loop timer. It runs only when enabled, with an interval
// above 0 and loading finished; the interval is set first so that it starts with the current
// period.
void TTimer::Update() {
    timer_->SetInterval(interval_);
    timer_->SetEnabled(enabled_ && interval_ > 0 && !IsLoading());
}

} // namespace vcl
