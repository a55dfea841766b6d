#pragma once
// Panels, bevels, shapes, splitters, images, paint boxes, radio groups and timers.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/StdCtrls.h"

namespace os {
class Timer;
}

namespace vcl {

class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* AOwner);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut b);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut b);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int w);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle b);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a) {
        alignment_ = a;
        Invalidate();
    }
    TVerticalAlignment VerticalAlignment() const { return verticalAlignment_; }
    void SetVerticalAlignment(TVerticalAlignment a) {
        verticalAlignment_ = a;
        Invalidate();
    }
    bool FullRepaint() const { return fullRepaint_; }
    void SetFullRepaint(bool v) { fullRepaint_ = v; }
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool v) {
        showCaption_ = v;
        Invalidate();
    }
    TRect AdjustClientRect() const override;
    TNotifyEvent OnPaint;

protected:
    void PaintContent() override;
    int BorderExtent() const;

private:
    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    TBorderStyle borderStyle_ = bsNone;
    TAlignment alignment_ = taCenter;
    TVerticalAlignment verticalAlignment_ = taVerticalCenter;
    bool fullRepaint_ = true;
    bool showCaption_ = true;
};

class TPanel : public TCustomPanel {
public:
    explicit TPanel(TComponent* AOwner);
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* AOwner);
    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape s) {
        shape_ = s;
        Invalidate();
    }
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle s) {
        style_ = s;
        Invalidate();
    }
    void Paint(TCanvas& canvas) override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* AOwner);
    TShapeType Shape() const { return shape_; }
    void SetShape(TShapeType s) {
        shape_ = s;
        Invalidate();
    }
    TPen& Pen() { return pen_; }
    TBrush& Brush() { return brush_; }
    void Paint(TCanvas& canvas) override;

private:
    TShapeType shape_ = stRectangle;
    TPen pen_;
    TBrush brush_;
};

// Resizes the control aligned on its side by dragging; Position is that control's size.
class TSplitter : public TGraphicControl {
public:
    explicit TSplitter(TComponent* AOwner);
    int MinSize() const { return minSize_; }
    void SetMinSize(int v) { minSize_ = v; }
    // The width (left/right) or height (top/bottom) of the control the splitter sizes.
    int Position() const;
    // Moves the splitter so that the sized control gets the given size (kept within MinSize and
    // the room the parent leaves); fires OnCanResize, OnMoved.
    void SetPosition(int v);
    TControl* SizedControl() const;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint(TCanvas& canvas) override;
    std::function<void(TObject* Sender, int& NewSize, bool& Accept)> OnCanResizeSplit;
    TNotifyEvent OnMoved;

private:
    int minSize_ = 30;
    bool dragging_ = false;
    int downPos_ = 0;
    int startSize_ = 0;
};

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;
    TPicture& Picture() { return *picture_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v) {
        stretch_ = v;
        Invalidate();
    }
    bool Proportional() const { return proportional_; }
    void SetProportional(bool v) {
        proportional_ = v;
        Invalidate();
    }
    bool Center() const { return center_; }
    void SetCenter(bool v) {
        center_ = v;
        Invalidate();
    }
    // The canvas of the picture (makes the picture a bitmap of the control's size when empty).
    TCanvas& Canvas();
    // Where the picture goes inside the control with the current stretch, proportional and centre.
    TRect DestRect() const;
    void Paint(TCanvas& canvas) override;

protected:
    void AdjustSize() override;

private:
    std::unique_ptr<TPicture> picture_;
    bool stretch_ = false;
    bool proportional_ = false;
    bool center_ = false;
};

// A control that its owner draws through OnPaint on Canvas().
class TPaintBox : public TGraphicControl {
public:
    explicit TPaintBox(TComponent* AOwner);
    ~TPaintBox() override;
    TCanvas& Canvas();
    void Paint(TCanvas& canvas) override;
    TNotifyEvent OnPaint;

private:
    TCanvas* painting_ = nullptr;
    std::unique_ptr<TCanvas> measure_;
};

class TCustomRadioGroup : public TCustomGroupBox {
public:
    explicit TCustomRadioGroup(TComponent* AOwner);
    ~TCustomRadioGroup() override;
    rtl::TStringList& Items() { return *items_; }
    const rtl::TStringList& Items() const { return *items_; }
    void SetItems(const std::vector<std::string>& items);
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    int Columns() const { return columns_; }
    void SetColumns(int c);
    // The radio button of item i.
    TRadioButton* Buttons(int index) const;
    void Loaded() override;

protected:
    // The items are placed again in the group's new client area.
    void Resize() override;

private:
    void Rebuild();
    void ArrangeButtons();
    std::unique_ptr<rtl::TStringList> items_;
    std::vector<TRadioButton*> buttons_;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool updating_ = false;
};

class TRadioGroup : public TCustomRadioGroup {
public:
    explicit TRadioGroup(TComponent* AOwner);
};

// A timer on the main thread's event loop (and so on the installed clock).
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;
    bool Enabled() const;
    void SetEnabled(bool v);
    std::uint32_t Interval() const;
    void SetInterval(std::uint32_t ms);
    void Loaded() override;
    TNotifyEvent OnTimer;

private:
    void Update();
    std::unique_ptr<os::Timer> timer_;
    bool enabled_ = true;
    std::uint32_t interval_ = 1000;
};

} // namespace vcl
