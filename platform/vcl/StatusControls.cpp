/*
 * Draws the panes of a status bar and makes them blink, then registers the pane classes with their
 * streamed properties. A pane's setters store a value and ask for a repaint; Paint takes the fill
 * from the blink state and calls two virtual hooks, through which the glyph pane adds an image and
 * moves the caption right.
 */
#include "vcl/StatusControls.h"

#include "vcl/ImgList.h"
#include "vcl/TypInfo.h"

namespace vcl {

TRzStatusBar::TRzStatusBar(TComponent* AOwner) : TRzPanel(AOwner) {}

TRzStatusPane::TRzStatusPane(TComponent* AOwner) : TLabel(AOwner) {
    SetAutoSize(false);
    SetLayout(tlCenter);
}

TRzStatusPane::~TRzStatusPane() {
    // The timer was created without an owner, so the pane must free it; its callback captures this
    // pane and must not outlive it.
    delete timer_;
    timer_ = nullptr;
}

void TRzStatusPane::SetFillColor(TColor c) {
    fillColor_ = c;
    Invalidate();
}

void TRzStatusPane::SetBlinkColor(TColor c) {
    blinkColor_ = c;
    Invalidate();
}

void TRzStatusPane::SetBlinkInterval(int ms) {
    // Zero or a negative interval becomes 500. A timer that already exists takes the new interval
    // at once.
    blinkInterval_ = ms > 0 ? ms : 500;
    if (timer_) timer_->SetInterval(static_cast<std::uint32_t>(blinkInterval_));
}

void TRzStatusPane::SetBlinking(bool v) {
    if (blinking_ == v) return;
    blinking_ = v;
    if (v) {
        // The timer is made at the first blink, so a pane that does not blink costs none. Later
        // switches reuse it.
        if (!timer_) {
            timer_ = new TTimer(nullptr);
            timer_->OnTimer = [this](TObject*) { Blink(); };
        }
        // SetBlinkInterval only stores its number while there is no timer, so the interval is
        // handed over here.
        timer_->SetInterval(static_cast<std::uint32_t>(blinkInterval_));
        timer_->SetEnabled(true);
        // Starting in the "on" phase shows the blink colour at the next repaint, not one interval
        // later.
        blinkOn_ = true;
    } else {
        if (timer_) timer_->SetEnabled(false);
        blinkOn_ = false;
    }
    Invalidate();
}

void TRzStatusPane::Blink() {
    blinkOn_ = !blinkOn_;
    Invalidate();
}

TColor TRzStatusPane::ShownColor() const {
    if (blinking_ && blinkOn_) return blinkColor_;
    return fillColor_;
}

void TRzStatusPane::Paint(TCanvas& canvas) {
    TRect r = ClientRect();
    const TColor fill = ShownColor();
    if (fill != clNone) {
        canvas.Brush().SetColor(fill);
        canvas.Brush().SetStyle(bsSolid);
        canvas.FillRect(r);
    }
    canvas.Brush().SetColor(clBtnShadow);
    canvas.FrameRect(r);
    PaintGlyph(canvas);
    canvas.Brush().SetStyle(bsClear);
    canvas.SetFont(Font());
    // Must follow SetFont, which would otherwise put the pane's own font colour back.
    if (!IsEnabled()) canvas.Font().SetColor(clGrayText);
    TRect text = r;
    text.Left += TextLeft();
    text.Right -= 2;
    unsigned flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (Alignment() == taCenter) flags |= DT_CENTER;
    if (Alignment() == taRightJustify) flags |= DT_RIGHT;
    canvas.DrawText(Caption(), text, flags);
}

TRzGlyphStatus::TRzGlyphStatus(TComponent* AOwner) : TRzStatusPane(AOwner) {}

TRzGlyphStatus::~TRzGlyphStatus() = default;

void TRzGlyphStatus::SetImageIndex(int i) {
    imageIndex_ = i;
    Invalidate();
}

void TRzGlyphStatus::SetImages(TCustomImageList* images) {
    images_ = images;
    Invalidate();
}

int TRzGlyphStatus::TextLeft() const {
    auto* images = images_.get();
    if (!images || imageIndex_ < 0 || imageIndex_ >= images->Count()) return 4;
    // Four pixels on both sides of the image: a 16 pixel wide one puts the caption at 24.
    return 4 + images->Width() + 4;
}

void TRzGlyphStatus::PaintGlyph(TCanvas& canvas) {
    auto* images = images_.get();
    if (!images || imageIndex_ < 0 || imageIndex_ >= images->Count()) return;
    images->Draw(canvas, 4, (Height() - images->Height()) / 2, imageIndex_, IsEnabled());
}

namespace {

template <class T> void RegisterStatus(const char* name, const char* parent, std::vector<TPropInfo> props) {
    TClassInfo info;
    info.Name = name;
    info.Parent = parent;
    info.Create = [](TComponent* owner) -> TComponent* { return new T(owner); };
    // The dynamic_cast accepts descendants too, so a TRzGlyphStatus also counts as a
    // TRzStatusPane.
    info.IsInstance = [](const TPersistent& o) { return dynamic_cast<const T*>(&o) != nullptr; };
    info.Properties = std::move(props);
    TClassRegistry::Instance().Register(std::move(info));
}

} // namespace

void RegisterStatusControls() {
    RegisterStatus<TRzStatusPane>(
        "TRzStatusPane", "TLabel",
        {ColorProp("FillColor", &TRzStatusPane::FillColor, &TRzStatusPane::SetFillColor, clNone),
         ColorProp("BlinkColor", &TRzStatusPane::BlinkColor, &TRzStatusPane::SetBlinkColor, clRed),
         BoolProp("Blinking", &TRzStatusPane::Blinking, &TRzStatusPane::SetBlinking, false),
         IntProp("BlinkIntervalOn", &TRzStatusPane::BlinkInterval, &TRzStatusPane::SetBlinkInterval, 500)});
    RegisterStatus<TRzGlyphStatus>(
        "TRzGlyphStatus", "TRzStatusPane",
        {IntProp("ImageIndex", &TRzGlyphStatus::ImageIndex, &TRzGlyphStatus::SetImageIndex, -1),
         ComponentProp("Images", &TRzGlyphStatus::Images, &TRzGlyphStatus::SetImages)});
}

} // namespace vcl
