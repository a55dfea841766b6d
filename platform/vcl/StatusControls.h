#pragma once
// Raize's status bar and its panes as the reception window uses them. TRzStatusBar is a panel (aligned at
// the bottom in the designs) that holds the panes, each aligned left with its own width. TRzStatusPane
// is a caption on the bar with a fill colour (clNone: the bar's colour shows) and a blink: while Blinking
// the pane alternates between its fill colour and BlinkColor every BlinkInterval milliseconds (on the
// main thread's timer; Blink() toggles by hand). TRzGlyphStatus adds a glyph: image ImageIndex of Images
// drawn before the caption. Both are clicked like labels (OnClick).

#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace vcl {

class TCustomImageList;

// Raize's status bar: a Raize panel that holds the panes
class TRzStatusBar : public TRzPanel {
public:
    explicit TRzStatusBar(TComponent* AOwner);
};

class TRzStatusPane : public TLabel {
public:
    explicit TRzStatusPane(TComponent* AOwner);
    ~TRzStatusPane() override;

    TColor FillColor() const { return fillColor_; }
    void SetFillColor(TColor c);
    TColor BlinkColor() const { return blinkColor_; }
    void SetBlinkColor(TColor c);
    bool Blinking() const { return blinking_; }
    void SetBlinking(bool v);
    int BlinkInterval() const { return blinkInterval_; }
    void SetBlinkInterval(int ms);
    // The colour the pane shows now: BlinkColor in a blink's "on" phase, else the fill colour.
    TColor ShownColor() const;
    bool BlinkOn() const { return blinkOn_; }
    void Blink();

    void Paint(TCanvas& canvas) override;

protected:
    // Where the caption starts (after a glyph).
    virtual int TextLeft() const { return 4; }
    virtual void PaintGlyph(TCanvas&) {}

private:
    TColor fillColor_ = clNone;
    TColor blinkColor_ = clRed;
    bool blinking_ = false;
    bool blinkOn_ = false;
    int blinkInterval_ = 500;
    TTimer* timer_ = nullptr;
};

class TRzGlyphStatus : public TRzStatusPane {
public:
    explicit TRzGlyphStatus(TComponent* AOwner);
    ~TRzGlyphStatus() override;

    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i);
    TCustomImageList* Images() const { return images_.get(); }
    void SetImages(TCustomImageList* images);

protected:
    int TextLeft() const override;
    void PaintGlyph(TCanvas& canvas) override;

private:
    int imageIndex_ = -1;
    TRef<TCustomImageList> images_;
};

// Registers the panes for streams (called by the vendor classes' registration, which registers the bar).
void RegisterStatusControls();

} // namespace vcl
