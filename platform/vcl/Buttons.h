#pragma once
// Buttons with glyphs: TBitBtn (a push button with a picture) and TSpeedButton (a flat button that
// can stay down, alone or in a group).

#include <memory>

#include "vcl/StdCtrls.h"

namespace vcl {

class TCustomImageList;

enum TBitBtnKind {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* AOwner);
    ~TBitBtn() override;
    TBitmap& Glyph() { return *glyph_; }
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int n) { numGlyphs_ = n < 1 ? 1 : n > 4 ? 4 : n; }
    TBitBtnKind Kind() const { return kind_; }
    // A kind sets the caption and the modal result of the standard buttons.
    void SetKind(TBitBtnKind k);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout l) {
        layout_ = l;
        Invalidate();
    }
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i) {
        imageIndex_ = i;
        Invalidate();
    }
    void Paint(TCanvas& canvas) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    std::unique_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1;
    TBitBtnKind kind_ = bkCustom;
    TButtonLayout layout_ = blGlyphLeft;
    TCustomImageList* images_ = nullptr;
    int imageIndex_ = -1;
};

class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* AOwner);
    ~TSpeedButton() override;
    TBitmap& Glyph() { return *glyph_; }
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int n) { numGlyphs_ = n < 1 ? 1 : n > 4 ? 4 : n; }
    // Buttons of the same parent with the same group index (not 0) stay down one at a time.
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int g) { groupIndex_ = g; }
    bool Down() const { return down_; }
    void SetDown(bool v);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v) { allowAllUp_ = v; }
    bool Flat() const { return flat_; }
    void SetFlat(bool v) {
        flat_ = v;
        Invalidate();
    }
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout l) {
        layout_ = l;
        Invalidate();
    }
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i) {
        imageIndex_ = i;
        Invalidate();
    }
    void Click() override;
    void Paint(TCanvas& canvas) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    std::unique_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1;
    int groupIndex_ = 0;
    bool down_ = false;
    bool allowAllUp_ = false;
    bool flat_ = false;
    TButtonLayout layout_ = blGlyphLeft;
    TCustomImageList* images_ = nullptr;
    int imageIndex_ = -1;
};

// Draws a glyph (first of NumGlyphs, or the disabled one) and a caption inside a rectangle.
void DrawButtonFace(TCanvas& canvas, const TRect& r, const TBitmap* glyph, int numGlyphs,
                    TCustomImageList* images, int imageIndex, const std::string& caption,
                    TButtonLayout layout, bool enabled);

} // namespace vcl
