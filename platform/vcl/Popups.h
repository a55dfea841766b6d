#pragma once
// The popup layer: surfaces above every form, in screen coordinates, each with its own painting and
// hit-testing - drop-down lists, the date picker's calendar, menus and hints. The layer gets the
// mouse and the keys before the forms do: a press outside every surface closes the open ones, keys
// go to the topmost surface that takes them. A renderer shows each open surface as a window of its
// own and listens for surfaces opening, closing and changing; tests inspect them headless.

#include <functional>
#include <string>
#include <vector>

#include "rtl/DateTime.h"
#include "vcl/Controls.h"

namespace vcl {

enum TPopupKind { pkList, pkCalendar, pkMenu, pkHint };

class TPopupSurface {
public:
    TPopupSurface(TPopupKind kind, TControl* owner);
    virtual ~TPopupSurface(); // closes it
    TPopupSurface(const TPopupSurface&) = delete;
    TPopupSurface& operator=(const TPopupSurface&) = delete;

    TPopupKind Kind() const { return kind_; }
    // The control that opened the surface (the combo box, the grid, the form of a menu).
    TControl* Owner() const { return owner_; }
    // Screen coordinates.
    const TRect& BoundsRect() const { return bounds_; }
    void SetBounds(const TRect& r);
    // Places a surface of the given size under the rectangle (screen coordinates) or, where the work
    // area has no room below, above it; sideways inside the screen. With beside, to its right (or left).
    void PlaceAt(const TRect& anchor, TSize size, bool beside = false);
    bool IsOpen() const { return open_; }
    void Open();
    void Close();

    // Painting in the surface's coordinates (0, 0 is its top-left corner).
    virtual void Paint(TCanvas& canvas) = 0;
    std::vector<TDrawOp> PaintToOps();
    // Tells the renderer that the look changed.
    void Invalidate();

    // Hit-testing in the surface's coordinates: the items (list rows, menu items, calendar days).
    virtual int ItemCount() const { return 0; }
    virtual TRect ItemRect(int) const { return {}; }
    int ItemAt(TPoint p) const;
    virtual int HotItem() const { return -1; }

    // Input in the surface's coordinates; the layer routes it here.
    virtual void MouseDown(TMouseButton, TShiftState, int, int) {}
    virtual void MouseUp(TMouseButton, TShiftState, int, int) {}
    virtual void MouseMove(TShiftState, int, int) {}
    virtual bool MouseWheel(TShiftState, int) { return false; }
    // Keys: true when the surface took the key. Esc closes by default.
    virtual bool KeyDown(int key, TShiftState shift);
    virtual bool KeyPress(const std::string&) { return false; }
    // Whether it takes the mouse and keys at all (a hint does not: it closes on any input).
    virtual bool TakesInput() const { return true; }
    // A press outside every surface closes them; it goes on to the form below when a surface lets
    // it through (a menu bar's drop-down lets a press on another bar item through).
    virtual bool LetsPressThrough(TPoint) const { return false; }

    // Called when the surface closes (by Close, a press outside, Esc).
    std::function<void()> OnClose;

protected:
    // The keys that close a drop-down (a list, a calendar): Esc and F4 close it and are taken, Tab
    // closes it and goes on to the form; false (taken false) for any other key.
    bool DropDownClosingKey(int key, bool& taken);
    // Closing the surface from the layer (a press outside, Esc): Close unless overridden.
    virtual void Dismiss() { Close(); }
    // Called first when the surface closes (a menu closes its sub-menu).
    virtual void Closing() {}

private:
    friend class TPopupLayer;
    TPopupKind kind_;
    TControl* owner_;
    TRect bounds_;
    bool open_ = false;
};

enum TPopupChange { pcOpened, pcClosed, pcChanged };

// Who wants to know about the surfaces (a renderer).
class TPopupObserver {
public:
    virtual ~TPopupObserver();
    virtual void PopupChanged(TPopupSurface* surface, TPopupChange change) = 0;
};

class TPopupLayer {
public:
    // The open surfaces, bottom first.
    int Count() const { return static_cast<int>(surfaces_.size()); }
    TPopupSurface* Surfaces(int index) const;
    TPopupSurface* Top() const { return surfaces_.empty() ? nullptr : surfaces_.back(); }
    // The first open surface of a kind, or nullptr.
    TPopupSurface* Find(TPopupKind kind) const;
    // The topmost surface at a screen point (hints are not hit), or nullptr.
    TPopupSurface* SurfaceAt(TPoint screen) const;
    void CloseAll();
    void CloseOwnedBy(const TControl* owner);

    // Input in screen coordinates (kind 0 press, 1 release, 2 move, as the forms' DispatchMouse):
    // true when the layer took it. A press outside every surface closes them and is taken; a press
    // on the owner of a list closes the list and is taken too. Hints close on any press or key and
    // take nothing.
    bool DispatchMouse(int kind, TMouseButton button, TShiftState shift, TPoint screen);
    bool DispatchWheel(TShiftState shift, int delta, TPoint screen);
    bool DispatchKeyDown(int key, TShiftState shift);
    bool DispatchChar(const std::string& ch);

    void AddObserver(TPopupObserver* observer);
    void RemoveObserver(TPopupObserver* observer);

private:
    friend class TPopupSurface;
    void Notify(TPopupSurface* s, TPopupChange change);
    void Remove(TPopupSurface* s);
    std::vector<TPopupSurface*> surfaces_;
    std::vector<TPopupObserver*> observers_;
    TPopupSurface* capture_ = nullptr; // pressed, until the release
};

TPopupLayer& PopupLayer();

// A drop-down list of text items: the combo boxes', look-up combos' and grid pick lists'. Shows at
// most Rows items with a scroll bar when there are more; the hot item follows the mouse and the keys
// (Up, Down, PgUp, PgDn, Home, End); a click or Enter picks it, Esc, F4 and Alt+Up/Down close.
class TListPopup : public TPopupSurface {
public:
    explicit TListPopup(TControl* owner);
    void SetItems(std::vector<std::string> items);
    const std::vector<std::string>& Items() const { return items_; }
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int h) { itemHeight_ = h > 0 ? h : itemHeight_; }
    int Rows() const { return rows_; }
    void SetRows(int n) { rows_ = n > 0 ? n : 1; }
    TFont& Font() { return font_; }
    // Opens under the owner's client rectangle (at least the owner's width).
    void DropDown(int width, int hot);
    // Opens under a rectangle in screen coordinates (a grid's cell), at least as wide as it.
    void DropDownAt(const TRect& anchor, int width, int hot);
    int TopIndex() const { return top_; }
    void SetTopIndex(int i);
    void SetHotItem(int i);
    int HotItem() const override { return hot_; }
    bool HasScrollBar() const { return static_cast<int>(items_.size()) > rows_; }

    int ItemCount() const override { return static_cast<int>(items_.size()); }
    TRect ItemRect(int index) const override; // empty when scrolled away
    void Paint(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    bool MouseWheel(TShiftState shift, int delta) override;
    bool KeyDown(int key, TShiftState shift) override;

    // The user picked an item (the list closes first).
    std::function<void(int index)> OnPick;
    // Owner drawing of an item (state: odsSelected for the hot item).
    std::function<void(TCanvas& canvas, int index, TRect rect, unsigned state)> OnDrawItem;

private:
    void Pick(int index);
    int ScrollBarLeft() const;
    std::vector<std::string> items_;
    TFont font_;
    int itemHeight_ = 13;
    int rows_ = 8;
    int top_ = 0;
    int hot_ = -1;
    int dragThumb_ = -1; // offset of the press inside the thumb while dragging it
    bool pressedInList_ = false;
};

// A month of days as calendars show it: the month and year with the arrows to the neighbouring
// months on top, the day names, then 6 weeks of 7 days starting on FirstDay (0 = Monday).
struct TMonthLayout {
    rtl::TDateTime Date; // the selected day
    int FirstDay = 0;
    int Width = 191, Height = 154;
    static constexpr int kHeaderHeight = 18;

    rtl::TDateTime CellDate(int row, int col) const;
    TRect CellRect(int row, int col) const;
    TRect ArrowRect(bool previous) const;
    // The cell of the selected day (row * 7 + column), -1 when it is not shown.
    int SelectedCell() const;
    // The day under a point, false when there is none.
    bool DateAt(TPoint p, rtl::TDateTime& date) const;
    // Draws on a background already filled; days of other months in grey, the selected day highlighted.
    void Paint(TCanvas& canvas, const TFont& font) const;
};

// The date picker's drop-down calendar: a month under its owner; the arrows and PgUp/PgDn change
// the month, the arrow keys the day; a click on a day or Enter picks it, Esc, F4 and Alt+Up close.
class TCalendarPopup : public TPopupSurface {
public:
    explicit TCalendarPopup(TControl* owner);
    rtl::TDateTime Date() const { return month_.Date; }
    void SetDate(rtl::TDateTime d);
    void SetFirstDayOfWeek(int d);
    TFont& Font() { return font_; }
    // The days offered (the picker's MinDate and MaxDate): moves and picks stay inside.
    void SetRange(rtl::TDateTime minDate, rtl::TDateTime maxDate);
    // Opens under the owner's client rectangle.
    void DropDown();
    const TMonthLayout& Month() const { return month_; }

    int ItemCount() const override { return 42; }
    TRect ItemRect(int index) const override;
    int HotItem() const override { return month_.SelectedCell(); }
    void Paint(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    bool MouseWheel(TShiftState shift, int delta) override;
    bool KeyDown(int key, TShiftState shift) override;

    // The user picked a day (the calendar closes first).
    std::function<void(rtl::TDateTime date)> OnPick;

private:
    void Pick(rtl::TDateTime d);
    TMonthLayout month_; // in the surface's coordinates, inside its one-pixel frame
    TFont font_;
    rtl::TDateTime min_, max_;
};

// A hint: the text on the info colours, under the mouse (above it near the work area's bottom).
class THintPopup : public TPopupSurface {
public:
    explicit THintPopup(TControl* owner);
    const std::string& Text() const { return text_; }
    TFont& Font() { return font_; }
    void ShowAt(TPoint screen, const std::string& text);
    void Paint(TCanvas& canvas) override;
    bool TakesInput() const override { return false; }

private:
    std::string text_;
    TFont font_;
};

// The hints of the controls: the forms' dispatch calls TrackHint with the control under the mouse
// at each move. The first control up the parents with ShowHint and a HintAt text there gets its
// hint after Application->HintPause() ms (the next one at once while a hint is up), hidden after
// HintHidePause(); a press or a key closes it, a move to a place without a hint cancels it.
void TrackHint(TControl* control, TPoint local);
void CancelHint();
THintPopup* ShownHint();
std::string GetShortHint(const std::string& hint);

} // namespace vcl
