/*
 * Draws push buttons and speed buttons that combine a caption with a picture, and keeps the down
 * state of grouped speed buttons. Both Paint methods fill and frame the face, let FaceGlyph choose
 * a fallback picture, and hand the result to DrawButtonFace, which does the layout for both
 * classes. Each button owns its glyph but only refers to its image list, so it relies on free
 * notifications to drop the pointer. Speed buttons of one group find each other through their
 * common parent, with no separate group object.
 */
#include "vcl/Buttons.h"

#include "vcl/Forms.h"
#include "vcl/Hover.h"
#include "vcl/StockPictures.h"
#include "vcl/ImgList.h"

namespace vcl {

namespace {
// The glyph a button draws: its own, or for a button with neither glyph, list picture nor caption the
// picture the product's table names for it.
const TBitmap* FaceGlyph(const TControl& button, const TBitmap* glyph, const TCustomImageList* images, int index,
                         const std::string& text) {
    if ((glyph && !glyph->Empty()) || !text.empty()) return glyph;
    if (images && index >= 0) {
        // DrawButtonFace draws a list picture itself when the index is in range and then ignores
        // the glyph, so no substitute is needed. An index past the end of the list tries a stock
        // picture for that slot first.
        if (index < images->Count()) return glyph;
        if (const TBitmap* stock = StockPictureOf(*images, index)) return stock;
    }
    const TBitmap* stock = StockPictureOf(button, index, 16);
    return stock ? stock : glyph;
}
} // namespace

// Lays out picture and caption as one block centred in r. It leaves the canvas brush, and for a
// disabled button the font colour, changed, so callers set the font before each call.
void DrawButtonFace(TCanvas& canvas, const TRect& r, const TBitmap* glyph, int numGlyphs,
                    TCustomImageList* images, int imageIndex, const std::string& caption,
                    TButtonLayout layout, bool enabled) {
    int gw = 0, gh = 0;
    // A valid list picture takes precedence over the glyph; an index outside the list falls back
    // to the glyph.
    bool useList = images && imageIndex >= 0 && imageIndex < images->Count();
    if (useList) {
        gw = images->Width();
        gh = images->Height();
    } else if (glyph && !glyph->Empty()) {
        // The glyph is a horizontal strip of numGlyphs equal pieces, so numGlyphs must not be 0. A
        // 32 pixel wide strip of 2 gives pieces 16 wide.
        gw = glyph->Width() / numGlyphs;
        gh = glyph->Height();
    }
    TSize ext = caption.empty() ? TSize{0, 0} : canvas.TextExtent(caption);
    int spacing = gw && ext.cx ? 4 : 0;
    bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    int totalW = horizontal ? gw + spacing + ext.cx : std::max(gw, ext.cx);
    int totalH = horizontal ? std::max(gh, ext.cy) : gh + spacing + ext.cy;
    // With blGlyphLeft, a face 75 wide, a picture of 16 and a text of 30 give totalW = 16 + 4 + 30
    // = 50, so the picture starts at 12 and the text at 32.
    int x = r.Left + (r.Width() - totalW) / 2, y = r.Top + (r.Height() - totalH) / 2;
    TPoint gp, tp;
    switch (layout) {
    case blGlyphLeft:
        gp = {x, r.Top + (r.Height() - gh) / 2};
        tp = {x + gw + spacing, r.Top + (r.Height() - ext.cy) / 2};
        break;
    case blGlyphRight:
        tp = {x, r.Top + (r.Height() - ext.cy) / 2};
        gp = {x + ext.cx + spacing, r.Top + (r.Height() - gh) / 2};
        break;
    case blGlyphTop:
        gp = {r.Left + (r.Width() - gw) / 2, y};
        tp = {r.Left + (r.Width() - ext.cx) / 2, y + gh + spacing};
        break;
    case blGlyphBottom:
        tp = {r.Left + (r.Width() - ext.cx) / 2, y};
        gp = {r.Left + (r.Width() - gw) / 2, y + ext.cy + spacing};
        break;
    }
    if (useList)
        images->Draw(canvas, gp.X, gp.Y, imageIndex, enabled);
    else if (gw > 0) {
        // The second piece of the strip is the disabled picture; with a single piece the normal
        // one is drawn for both states.
        int piece = (!enabled && numGlyphs > 1) ? 1 : 0;
        TBitmap part(gw, gh);
        for (int yy = 0; yy < gh; ++yy)
            for (int xx = 0; xx < gw; ++xx)
                part.SetPixel(xx, yy, glyph->Pixel(piece * gw + xx, yy));
        part.SetTransparent(true);
        // The transparent colour is the bottom left pixel of the whole strip, so the disabled
        // piece must use the same background colour as the first. It is set on the copy, leaving
        // the button's glyph untouched.
        part.SetTransparentColor(glyph->Pixel(0, gh - 1));
        canvas.Draw(gp.X, gp.Y, &part);
    }
    if (!caption.empty()) {
        canvas.Brush().SetStyle(bsClear);
        if (!enabled) canvas.Font().SetColor(clGrayText);
        canvas.TextOut(tp.X, tp.Y, caption);
    }
}

// ---- bit button

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), glyph_(std::make_unique<TBitmap>()) {
    glyph_->OnChange = [this](TObject*) { Invalidate(); };
}
TBitBtn::~TBitBtn() {
    glyph_->OnChange = nullptr;
}

void TBitBtn::Notification(TComponent* component, TOperation operation) {
    TButton::Notification(component, operation);
    // The list belongs to someone else and may be destroyed first; without this the next Paint
    // would use a dangling pointer.
    if (operation == opRemove && component == images_) images_ = nullptr;
}

void TBitBtn::SetImages(TCustomImageList* images) {
    // The old list is released before the new one is registered, so passing the same list again
    // still ends with a registration in place.
    if (images_) RemoveFreeNotification(images_);
    images_ = images;
    if (images) FreeNotification(images);
    Invalidate();
}

void TBitBtn::SetKind(TBitBtnKind k) {
    kind_ = k;
    // Rows are indexed by the TBitBtnKind value, so their order must follow that enumeration.
    static const struct {
        const char* caption;
        int result;
    } kinds[] = {{"", mrNone},        {"OK", mrOk},          {"Cancel", mrCancel}, {"&Help", mrNone},
                 {"&Yes", mrYes},     {"&No", mrNo},         {"&Close", mrNone},   {"Abort", mrAbort},
                 {"&Retry", mrRetry}, {"&Ignore", mrIgnore}, {"&All", mrAll}};
    // A custom button keeps whatever caption and modal result it already has.
    if (k == bkCustom) return;
    SetCaption(kinds[k].caption);
    SetModalResult(kinds[k].result);
    if (k == bkOK || k == bkYes) SetDefault(true);
    if (k == bkCancel || k == bkNo) SetCancel(true);
}

void TBitBtn::Paint(TCanvas& canvas) {
    TRect r = ClientRect();
    canvas.Brush().SetColor(clBtnFace);
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(r);
    TRect f = r;
    // Swapping the highlight and shadow colours makes the pressed button look sunken.
    Frame3D(canvas, f, pressed_ ? clBtnShadow : clBtnHighlight, pressed_ ? clBtnHighlight : clBtnShadow, 1);
    canvas.SetFont(font_);
    DrawButtonFace(canvas, f, FaceGlyph(*this, glyph_.get(), images_, imageIndex_, text_), numGlyphs_, images_,
                   imageIndex_, text_, layout_, IsEnabled());
}

// ---- speed button

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner), glyph_(std::make_unique<TBitmap>()) {
    SetBounds(0, 0, 23, 22);
    glyph_->OnChange = [this](TObject*) { Invalidate(); };
}
TSpeedButton::~TSpeedButton() {
    glyph_->OnChange = nullptr;
}

void TSpeedButton::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == images_) images_ = nullptr;
}

void TSpeedButton::SetImages(TCustomImageList* images) {
    if (images_) RemoveFreeNotification(images_);
    images_ = images;
    if (images) FreeNotification(images);
    Invalidate();
}

void TSpeedButton::SetDown(bool v) {
    // Group 0 means no group, and such a button can't stay down.
    if (groupIndex_ == 0) v = false;
    if (v == down_) return;
    if (!v && !allowAllUp_) {
        // the last down button of a group stays down unless all may be up
        bool other = false;
        if (Parent())
            for (int i = 0; i < Parent()->ControlCount(); ++i)
                if (auto* b = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
                    b && b != this && b->groupIndex_ == groupIndex_ && b->down_)
                    other = true;
        if (!other) return;
    }
    // Reached only on a real change. When A is down and B is pressed, B is marked down first and
    // the loop then raises A.
    down_ = v;
    if (v && Parent())
        for (int i = 0; i < Parent()->ControlCount(); ++i)
            if (auto* b = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
                b && b != this && b->groupIndex_ == groupIndex_) {
                // The field is written directly because the rule about the last down button
                // doesn't apply here: this button has just taken over.
                b->down_ = false;
                b->Invalidate();
            }
    Invalidate();
}

void TSpeedButton::Click() {
    if (!IsEnabled()) return;
    if (groupIndex_ != 0) {
        if (!down_)
            SetDown(true);
        else if (allowAllUp_)
            SetDown(false);
    }
    // The state is switched first, so code run by the base Click sees the new down_. Clicking a
    // button that must stay down still gets here.
    TGraphicControl::Click();
}

void TSpeedButton::Paint(TCanvas& canvas) {
    TRect r = ClientRect();
    // a flat button shows its face and frame only when down or under the pointer
    const bool pressed = down_;
    const bool framed = !flat_ || pressed || (HoverControl() == this && IsEnabled());
    canvas.Brush().SetColor(down_ ? clBtnHighlight : clBtnFace);
    canvas.Brush().SetStyle(bsSolid);
    // A flat button that is up leaves the background behind it showing, even under the pointer,
    // where only the frame is added.
    if (!flat_ || down_) canvas.FillRect(r);
    TRect f = r;
    if (framed)
        Frame3D(canvas, f, pressed ? clBtnShadow : clBtnHighlight, pressed ? clBtnHighlight : clBtnShadow, 1);
    canvas.SetFont(font_);
    DrawButtonFace(canvas, f, FaceGlyph(*this, glyph_.get(), images_, imageIndex_, text_), numGlyphs_, images_,
                   imageIndex_, text_, layout_, IsEnabled());
}

} // namespace vcl
