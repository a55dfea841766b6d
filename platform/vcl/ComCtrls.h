#pragma once
// Common controls: page controls and tab sheets, tab controls, status bars, tool bars, progress and
// track bars, date-time pickers, month calendars and rich edits.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rtl/DateTime.h"
#include "vcl/Controls.h"
#include "vcl/Popups.h"
#include "vcl/StdCtrls.h"
#include "vcl/TypInfo.h"

namespace vcl {

class TCustomImageList;
class TPopupMenu;
class TPageControl;

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;
using TTabCloseEvent = std::function<void(TObject* Sender, bool& AllowClose)>;

class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;
    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* pc);
    // Index among all pages, and among the visible tabs (-1 when the tab is hidden).
    int PageIndex() const;
    void SetPageIndex(int index);
    int TabIndex() const;
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool v);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i) {
        imageIndex_ = i;
        Invalidate();
    }
    void SetParent(TWinControl* parent) override;
    void Paint(TCanvas& canvas) override;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    bool tabVisible_ = true;
    int imageIndex_ = -1;
};

enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };

// Tabs across the top (or a side) of a client area.
class TCustomTabControl : public TCustomControl {
public:
    explicit TCustomTabControl(TComponent* AOwner);
    TTabPosition TabPosition() const { return tabPosition_; }
    void SetTabPosition(TTabPosition p);
    TTabStyle Style() const { return style_; }
    void SetStyle(TTabStyle s) {
        style_ = s;
        Invalidate();
    }
    int TabHeight() const { return tabHeight_ > 0 ? tabHeight_ : 20; }
    void SetTabHeight(int h);
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool v) { multiLine_ = v; }
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool v) { ownerDraw_ = v; }
    TRect AdjustClientRect() const override;
    // Rectangle of the tab of a visible-tab index; the tab under a point (-1 when none).
    TRect TabRect(int index) const;
    int IndexOfTabAt(int x, int y) const;
    // The close button of a tab (empty when the control shows none): a square at the tab's right end.
    TRect CloseButtonRect(int index) const;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint(TCanvas& canvas) override;
    TTabChangingEvent OnChanging;
    std::function<void(TCustomTabControl* Control, int TabIndex, const TRect& Rect, bool Active)> OnDrawTab;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    virtual int TabCount() const = 0;
    virtual std::string TabCaption(int index) const = 0;
    virtual int TabImage(int index) const {
        (void)index;
        return -1;
    }
    virtual int ActiveTab() const = 0;
    // The user picked a tab: OnChanging may refuse, then the change and OnChange.
    virtual void SelectTab(int index) = 0;
    // Whether the tabs carry a close button, and the click on the one of a tab.
    virtual bool TabsHaveCloseButton() const { return false; }
    virtual void CloseTab(int index) { (void)index; }

private:
    TTabPosition tabPosition_ = tpTop;
    TTabStyle style_ = tsTabs;
    int tabHeight_ = 0;
    TCustomImageList* images_ = nullptr;
    bool multiLine_ = false;
    bool ownerDraw_ = false;
};

class TTabControl : public TCustomTabControl {
public:
    explicit TTabControl(TComponent* AOwner);
    ~TTabControl() override;
    rtl::TStringList& Tabs() { return *tabs_; }
    void SetTabs(const std::vector<std::string>& tabs);
    int TabIndex() const { return tabIndex_; }
    void SetTabIndex(int i);

protected:
    int TabCount() const override { return tabs_->Count(); }
    std::string TabCaption(int index) const override { return tabs_->Get(index); }
    int ActiveTab() const override { return tabIndex_; }
    void SelectTab(int index) override;

private:
    std::unique_ptr<rtl::TStringList> tabs_;
    int tabIndex_ = -1;
};

class TPageControl : public TCustomTabControl {
public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int index) const;
    TTabSheet* ActivePage() const { return activePage_; }
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    // The next (or previous) page with a visible tab after cur.
    TTabSheet* FindNextPage(TTabSheet* cur, bool goForward, bool checkTabVisible) const;
    void SelectNextPage(bool goForward, bool checkTabVisible = true);
    // The page of a visible-tab index.
    TTabSheet* PageOfTab(int tabIndex) const;
    void Loaded() override;
    // A close button on every tab. Clicking it makes its page the active one (OnChanging may refuse,
    // and then nothing closes), then asks OnClose; the page is freed when AllowClose stays true (a
    // handler may also free the page itself and answer false).
    bool ShowCloseButton() const { return showCloseButton_; }
    void SetShowCloseButton(bool v);
    TTabCloseEvent OnClose;

protected:
    int TabCount() const override;
    std::string TabCaption(int index) const override;
    int TabImage(int index) const override;
    int ActiveTab() const override;
    void SelectTab(int index) override;
    bool TabsHaveCloseButton() const override { return showCloseButton_; }
    void CloseTab(int index) override;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void ChangeActivePage(TTabSheet* page);
    void UpdateVisibility();
    std::vector<TTabSheet*> pages_;
    TTabSheet* activePage_ = nullptr;
    bool showCloseButton_ = false;
};

// ---- status bar

enum TStatusPanelStyle { psText, psOwnerDraw };
enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };

class TStatusBar;

class TStatusPanel : public TCollectionItem {
public:
    explicit TStatusPanel(TCollection* collection);
    const std::string& Text() const { return text_; }
    void SetText(const std::string& t);
    int Width() const { return width_; }
    void SetWidth(int w);
    TStatusPanelStyle Style() const { return style_; }
    void SetStyle(TStatusPanelStyle s);
    TStatusPanelBevel Bevel() const { return bevel_; }
    void SetBevel(TStatusPanelBevel b);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    // The pane's own background; clNone (the default) leaves the bar's colour.
    TColor Color() const { return color_; }
    void SetColor(TColor c);
    // The glyph: an image of the bar's Images drawn at the pane's left, the text after it; -1 none.
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i);

private:
    std::string text_;
    TColor color_ = clNone;
    int imageIndex_ = -1;
    int width_ = 50;
    TStatusPanelStyle style_ = psText;
    TStatusPanelBevel bevel_ = pbLowered;
    TAlignment alignment_ = taLeftJustify;
};

class TStatusBar : public TCustomControl {
public:
    explicit TStatusBar(TComponent* AOwner);
    ~TStatusBar() override;
    TCollection& Panels() { return *panels_; }
    TStatusPanel* Panel(int index) const { return static_cast<TStatusPanel*>(panels_->Items(index)); }
    TStatusPanel* AddPanel(const std::string& text, int width);
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool v) {
        simplePanel_ = v;
        Invalidate();
    }
    const std::string& SimpleText() const { return simpleText_; }
    void SetSimpleText(const std::string& t) {
        simpleText_ = t;
        Invalidate();
    }
    bool SizeGrip() const { return sizeGrip_; }
    void SetSizeGrip(bool v) {
        sizeGrip_ = v;
        Invalidate();
    }
    TRect PanelRect(int index) const;
    // The images of the panes' glyphs (not owned; cleared when freed).
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);
    void Notification(TComponent* component, TOperation operation) override;
    // The panel under a client point (-1 when none); the last double-click's panel.
    int PanelAt(int x) const;
    int ClickedPanel() const { return clickedPanel_; }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint(TCanvas& canvas) override;
    std::function<void(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect)> OnDrawPanel;

private:
    std::unique_ptr<TCollection> panels_;
    TCustomImageList* images_ = nullptr;
    bool simplePanel_ = false;
    std::string simpleText_;
    bool sizeGrip_ = true;
    int clickedPanel_ = -1;
};

// ---- tool bar

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };
class TToolBar;

class TToolButton : public TGraphicControl {
public:
    explicit TToolButton(TComponent* AOwner);
    TToolButtonStyle Style() const { return style_; }
    void SetStyle(TToolButtonStyle s);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i) {
        imageIndex_ = i;
        Invalidate();
    }
    bool Down() const { return down_; }
    void SetDown(bool v);
    bool Grouped() const { return grouped_; }
    void SetGrouped(bool v) { grouped_ = v; }
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v) { allowAllUp_ = v; }
    TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
    void SetDropdownMenu(TPopupMenu* m);
    TToolBar* ToolBar() const;
    int Index() const;
    // The drop-down arrow of a tbsDropDown button (or a button with a menu and no OnClick) opens
    // the menu below the button.
    void ShowDropdown();
    void Click() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void SetParent(TWinControl* parent) override;
    void Paint(TCanvas& canvas) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    // A new caption lays its tool bar out again, so that a bar that widens its buttons to their captions
    // widens this one (a caption given after the button joined its bar was cut to the width before).
    void TextChanged() override;
    // Whether the caption is drawn, and whether it stands right of the image rather than under it: a
    // plain tool button shows it as its tool bar says (ShowCaptions, List).
    virtual bool CaptionShown() const;
    virtual bool CaptionBesideImage() const;

private:
    TToolButtonStyle style_ = tbsButton;
    int imageIndex_ = -1;
    bool down_ = false;
    bool grouped_ = false;
    bool allowAllUp_ = false;
    TPopupMenu* dropdownMenu_ = nullptr;
};

class TToolBar : public TCustomControl {
public:
    explicit TToolBar(TComponent* AOwner);
    int ButtonCount() const;
    TToolButton* Buttons(int index) const;
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int w);
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int h);
    bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool v);
    bool Flat() const { return flat_; }
    void SetFlat(bool v) {
        flat_ = v;
        Invalidate();
    }
    bool List() const { return list_; }
    void SetList(bool v) {
        list_ = v;
        ArrangeButtons();
    }
    bool Wrapable() const { return wrapable_; }
    void SetWrapable(bool v) {
        wrapable_ = v;
        ArrangeButtons();
    }
    // Lays the buttons out from the left, row by row: in the order they had in the last layout, a control
    // new to the bar (or moved by its owner since) by its Left among them.
    void ArrangeButtons();
    void AlignControls(TRect& rect) override;
    void Loaded() override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void PaintContent() override;
    // Whether the buttons keep their own sizes (widened to their captions) instead of the bar's button
    // size and its ShowCaptions.
    virtual bool KeepsButtonSizes() const { return false; }

private:
    TCustomImageList* images_ = nullptr;
    int buttonWidth_ = 23;
    int buttonHeight_ = 22;
    bool showCaptions_ = false;
    bool flat_ = false;
    bool list_ = false;
    bool wrapable_ = true;
    bool arranging_ = false;
    // The controls in the order of the last layout, with the place each was given (or kept, when hidden).
    struct TPlaced {
        TControl* control;
        int left, top;
    };
    std::vector<TPlaced> placed_;
    std::vector<TControl*> LayoutOrder() const;
};

// ---- bars

enum TProgressBarOrientation { pbHorizontal, pbVertical };

class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* AOwner);
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    void SetMin(int v);
    void SetMax(int v);
    void SetPosition(int v);
    void SetRange(int min, int max);
    int Step() const { return step_; }
    void SetStep(int v) { step_ = v; }
    void StepIt() {
        SetPosition(position_ + step_ > max_ ? min_ + (position_ + step_ - max_) : position_ + step_);
    }
    void StepBy(int delta) { SetPosition(position_ + delta); }
    TColor BarColor() const { return barColor_; }
    void SetBarColor(TColor c) {
        barColor_ = c;
        Invalidate();
    }
    TColor BackgroundColor() const { return backColor_; }
    void SetBackgroundColor(TColor c) {
        backColor_ = c;
        Invalidate();
    }
    TProgressBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TProgressBarOrientation o) {
        orientation_ = o;
        Invalidate();
    }
    bool Smooth() const { return smooth_; }
    void SetSmooth(bool v) {
        smooth_ = v;
        Invalidate();
    }
    void Paint(TCanvas& canvas) override;

private:
    int min_ = 0, max_ = 100, position_ = 0, step_ = 10;
    TColor barColor_ = clHighlight;
    TColor backColor_ = clBtnFace;
    TProgressBarOrientation orientation_ = pbHorizontal;
    bool smooth_ = false;
};

enum TTrackBarOrientation { trHorizontal, trVertical };

class TTrackBar : public TWinControl {
public:
    explicit TTrackBar(TComponent* AOwner);
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    void SetMin(int v);
    void SetMax(int v);
    void SetPosition(int v);
    int Frequency() const { return frequency_; }
    void SetFrequency(int v) {
        frequency_ = v;
        Invalidate();
    }
    int LineSize() const { return lineSize_; }
    void SetLineSize(int v) { lineSize_ = v; }
    int PageSize() const { return pageSize_; }
    void SetPageSize(int v) { pageSize_ = v; }
    TTrackBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TTrackBarOrientation o) {
        orientation_ = o;
        Invalidate();
    }
    void KeyDown(int& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    bool WantsKey(int key, TShiftState) const override { return key >= VK_PRIOR && key <= VK_DOWN; }
    void Paint(TCanvas& canvas) override;

private:
    int min_ = 0, max_ = 10, position_ = 0, frequency_ = 1, lineSize_ = 1, pageSize_ = 2;
    TTrackBarOrientation orientation_ = trHorizontal;
};

// ---- date and time

enum TDateTimeKind { dtkDate, dtkTime, dtkDateTime };
enum TDTDateFormat { dfShort, dfLong };

// Date, time or date-time editing. An empty picker (ShowCheckbox unchecked, or cleared) has no value.
class TDateTimePicker : public TWinControl {
public:
    explicit TDateTimePicker(TComponent* AOwner);
    TDateTimeKind Kind() const { return kind_; }
    void SetKind(TDateTimeKind k);
    rtl::TDateTime DateTime() const { return value_; }
    void SetDateTime(rtl::TDateTime v);
    rtl::TDateTime Date() const;
    void SetDate(rtl::TDateTime d);
    rtl::TDateTime Time() const;
    void SetTime(rtl::TDateTime t);
    TDTDateFormat DateFormat() const { return dateFormat_; }
    void SetDateFormat(TDTDateFormat f) {
        dateFormat_ = f;
        UpdateText();
    }
    // A display format such as "dd.MM.yyyy HH:mm" ('M' month, 'm' minutes, 'H' hours); empty: the
    // system's short date and time.
    const std::string& Format() const { return format_; }
    void SetFormat(const std::string& f) {
        format_ = f;
        UpdateText();
    }
    rtl::TDateTime MinDate() const { return minDate_; }
    void SetMinDate(rtl::TDateTime d) { minDate_ = d; }
    rtl::TDateTime MaxDate() const { return maxDate_; }
    void SetMaxDate(rtl::TDateTime d) { maxDate_ = d; }
    bool ShowCheckbox() const { return showCheckbox_; }
    void SetShowCheckbox(bool v) {
        showCheckbox_ = v;
        Invalidate();
    }
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    // The empty state: no value is shown and IsEmpty is true until a value is set.
    bool IsEmpty() const { return empty_ || (showCheckbox_ && !checked_); }
    void Clear();
    // The drop-down calendar (the button, Alt+Down, F4) on the popup layer; a day picked there
    // becomes the date (the time stays).
    bool DroppedDown() const { return droppedDown_; }
    void SetDroppedDown(bool v);
    TCalendarPopup* Calendar() const; // nullptr when closed
    ~TDateTimePicker() override;
    void KeyDown(int& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoExit() override;
    void Paint(TCanvas& canvas) override;
    TNotifyEvent OnCloseUp;
    TNotifyEvent OnDropDown;

private:
    void UpdateText();
    void Changed2();
    void CalendarClosed();
    std::unique_ptr<TCalendarPopup> calendar_;
    TDateTimeKind kind_ = dtkDate;
    rtl::TDateTime value_;
    rtl::TDateTime minDate_, maxDate_;
    TDTDateFormat dateFormat_ = dfShort;
    std::string format_;
    bool showCheckbox_ = false;
    bool checked_ = true;
    bool empty_ = false;
    bool droppedDown_ = false;
};

// A month of days, weeks starting on Monday.
class TMonthCalendar : public TCustomControl {
public:
    explicit TMonthCalendar(TComponent* AOwner);
    rtl::TDateTime Date() const { return date_; }
    void SetDate(rtl::TDateTime d);
    // 0 = Monday (the clinics' default) .. 6 = Sunday.
    int FirstDayOfWeek() const { return firstDay_; }
    void SetFirstDayOfWeek(int d) {
        firstDay_ = d % 7;
        Invalidate();
    }
    // The date shown in a cell of the 6 x 7 grid (row 0..5, column 0..6).
    rtl::TDateTime CellDate(int row, int col) const;
    TRect CellRect(int row, int col) const;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(int& key, TShiftState shift) override;
    void NextMonth();
    void PrevMonth();

protected:
    void PaintContent() override;

private:
    TMonthLayout Layout() const;
    rtl::TDateTime date_;
    int firstDay_ = 0;
};

// ---- rich edit

struct TTextAttributes {
    TColor Color = clWindowText;
    TFontStyles Style = 0;
    int Size = 8;
    std::string Name = "MS Sans Serif";
    bool operator==(const TTextAttributes& o) const {
        return Color == o.Color && Style == o.Style && Size == o.Size && Name == o.Name;
    }
};

// A memo whose text carries runs of colour, style and size; SelAttributes apply to the selection
// (or to what is typed next).
class TRichEdit : public TCustomMemo {
public:
    explicit TRichEdit(TComponent* AOwner);
    struct Run {
        int Start;
        int Length;
        TTextAttributes Attributes;
    };
    // Attributes of the selection's first character; setting them formats the selection.
    TTextAttributes SelAttributes() const;
    void SetSelAttributes(const TTextAttributes& a);
    TTextAttributes& DefAttributes() { return defAttributes_; }
    // The attributes at a character index.
    TTextAttributes AttributesAt(int index) const;
    const std::vector<Run>& Runs() const { return runs_; }
    bool PlainText() const { return plainText_; }
    void SetPlainText(bool v) { plainText_ = v; }
    // Adds a line in the given colour and style (the common use: logs shown in colour).
    void AddLine(const std::string& line, TColor color, TFontStyles style = 0);
    int FindText(const std::string& text, int startPos, int length) const;
    void Paint(TCanvas& canvas) override;

protected:
    bool InsertText(const std::string& text) override;
    void TextChanged() override;

private:
    std::vector<Run> runs_;
    TTextAttributes defAttributes_;
    std::unique_ptr<TTextAttributes> pending_;
    bool plainText_ = false;
    int lastLength_ = 0;
};

} // namespace vcl
