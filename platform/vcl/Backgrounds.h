#pragma once
// A gradient background (a vertical gradient between two colours with an optional glyph centred on it,
// clicked and double-clicked like any control) and a size panel (a panel with a size bar on the edge
// away from its alignment: dragging the bar with the left button changes the panel's height or width).

#include "vcl/ExtCtrls.h"

#include <memory>

namespace vcl {

class TBitmap;

class TGradientBackground : public TGraphicControl {
public:
    explicit TGradientBackground(TComponent* AOwner);
    ~TGradientBackground() override;

    TColor GradientColorStart() const { return start_; }
    void SetGradientColorStart(TColor c);
    TColor GradientColorStop() const { return stop_; }
    void SetGradientColorStop(TColor c);
    // Drawn centred on the gradient when ShowGlyph and not empty.
    TBitmap& Glyph() { return *glyph_; }
    bool ShowGlyph() const { return showGlyph_; }
    void SetShowGlyph(bool v);
    // The glyph's place in client coordinates (centred; may start left or above 0 for a large glyph).
    TRect GlyphRect() const;
    void Paint(TCanvas& canvas) override;

private:
    TColor start_ = clBtnFace;
    TColor stop_ = clBtnFace;
    bool showGlyph_ = true;
    std::unique_ptr<TBitmap> glyph_;
};

class TSizePanel : public TPanel {
public:
    explicit TSizePanel(TComponent* AOwner);

    int SizeBarWidth() const { return sizeBarWidth_; }
    void SetSizeBarWidth(int w);
    // The bar in client coordinates: the bottom strip of a top-aligned panel, the top strip of a
    // bottom-aligned one, the right strip of a left-aligned one (and of an unaligned one), the left
    // strip of a right-aligned one. Empty for a client-aligned panel.
    TRect SizeBarRect() const;
    TRect AdjustClientRect() const override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool Sizing() const { return sizing_; }
    // After a drag changed the size.
    TNotifyEvent OnResize;

protected:
    void PaintContent() override;

private:
    bool Vertical() const; // the bar changes the height
    int sizeBarWidth_ = 4;
    bool sizing_ = false;
    int downPos_ = 0, startSize_ = 0;
};

} // namespace vcl
