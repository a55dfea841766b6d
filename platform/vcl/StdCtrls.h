#pragma once
// Standard controls: labels, buttons, edits, memos, check boxes, radio buttons, group boxes,
// combo boxes and list boxes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/ScrollBars.h"

#include "rtl/TStringList.h"

namespace vcl {

enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TLeftRight { taLeftJustifyLR, taRightJustifyLR };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(TComponent* AOwner);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a) {
        alignment_ = a;
        Invalidate();
    }
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout l) {
        layout_ = l;
        Invalidate();
    }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool v) {
        showAccelChar_ = v;
        AdjustSize();
    }
    // Text rotation in degrees counter-clockwise (0 or 90); rotated text runs upwards.
    int Angle() const { return font_.Orientation() / 10; }
    void SetAngle(int degrees);
    TWinControl* FocusControl() const { return focusControl_.get(); }
    void SetFocusControl(TWinControl* c) { focusControl_ = c; }
    void Paint(TCanvas& canvas) override;

protected:
    void AdjustSize() override;
    unsigned DrawFlags() const;

private:
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool wordWrap_ = false;
    bool showAccelChar_ = true;
    TRef<TWinControl> focusControl_;
};

class TLabel : public TCustomLabel {
public:
    explicit TLabel(TComponent* AOwner);
};

// Buttons and check boxes.
class TButtonControl : public TWinControl {
public:
    explicit TButtonControl(TComponent* AOwner);
    virtual bool Default() const { return false; }
    virtual bool Cancel() const { return false; }
    void KeyPress(std::string& key) override;
};

class TButton : public TButtonControl {
public:
    explicit TButton(TComponent* AOwner);
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int r) { modalResult_ = r; }
    bool Default() const override { return default_; }
    void SetDefault(bool v) {
        default_ = v;
        Invalidate();
    }
    bool Cancel() const override { return cancel_; }
    void SetCancel(bool v) { cancel_ = v; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v) {
        wordWrap_ = v;
        Invalidate();
    }
    // Sets the form's modal result (when it has one), then OnClick.
    void Click() override;
    void Paint(TCanvas& canvas) override;
    bool WantsKey(int key, TShiftState shift) const override;
    // Enter on a focused button presses it.
    void KeyDown(int& key, TShiftState shift) override;

protected:
    bool pressed_ = false;

private:
    int modalResult_ = 0;
    bool default_ = false;
    bool cancel_ = false;
    bool wordWrap_ = false;
};

class TCustomCheckBox : public TButtonControl {
public:
    explicit TCustomCheckBox(TComponent* AOwner);
    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState s);
    bool Checked() const { return state_ == cbChecked; }
    void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool v) { allowGrayed_ = v; }
    TLeftRight Alignment() const { return alignment_; }
    void SetAlignment(TLeftRight a) {
        alignment_ = a;
        Invalidate();
    }
    // The user's click: unchecked -> checked (or grayed when allowed) -> unchecked.
    void Click() override;
    void Paint(TCanvas& canvas) override;

private:
    TCheckBoxState state_ = cbUnchecked;
    bool allowGrayed_ = false;
    bool clicking_ = false;
    TLeftRight alignment_ = taRightJustifyLR;
};

class TCheckBox : public TCustomCheckBox {
public:
    explicit TCheckBox(TComponent* AOwner);
};

class TRadioButton : public TButtonControl {
public:
    explicit TRadioButton(TComponent* AOwner);
    bool Checked() const { return checked_; }
    // Checking one unchecks the other radio buttons of the same parent; OnClick fires when it
    // becomes checked.
    void SetChecked(bool v);
    void Click() override;
    void Paint(TCanvas& canvas) override;

private:
    bool checked_ = false;
};

class TCustomGroupBox : public TWinControl {
public:
    explicit TCustomGroupBox(TComponent* AOwner);
    TRect AdjustClientRect() const override;
    void Paint(TCanvas& canvas) override;
};

class TGroupBox : public TCustomGroupBox {
public:
    explicit TGroupBox(TComponent* AOwner);
};

// Single-line editing: text, selection, caret moves, max length, password character, read-only.
// Positions count characters (code points), not bytes.
class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* AOwner);
    void SetText(const std::string& v) override;
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v) { maxLength_ = v < 0 ? 0 : v; }
    // The character shown instead of each typed one (empty: none).
    const std::string& PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(const std::string& c) {
        passwordChar_ = c;
        Invalidate();
    }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase c);
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool v) { autoSelect_ = v; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle b) {
        borderStyle_ = b;
        Invalidate();
    }
    bool Modified() const { return modified_; }
    void SetModified(bool v) { modified_ = v; }
    int SelStart() const { return selStart_; }
    void SetSelStart(int v);
    int SelLength() const { return selLength_; }
    void SetSelLength(int v);
    std::string SelText() const;
    void SetSelText(const std::string& v);
    void SelectAll();
    void ClearSelection() { SetSelText(""); }
    void Clear() { SetText(""); }
    int TextLength() const;
    // The text as drawn (password characters in place of the text).
    std::string DisplayText() const;
    void CutToClipboard();
    void CopyToClipboard();
    // Replaces the selection by the clipboard's text (its first line in a single-line edit).
    virtual void PasteFromClipboard();
    // The caret: at one end of the selection (the end that Shift+keys and the mouse move).
    int CaretIndex() const { return caretAtStart_ ? selStart_ : selStart_ + selLength_; }
    // Moves the caret to a character index; with extend the selection runs from the other end.
    void MoveCaret(int index, bool extend);
    // The character boundary nearest to a client x (measured with the control's font through the
    // text metrics), and the client x of a boundary; ScrollX is how far the text is scrolled left.
    virtual int CharAtPos(TPoint p) const;
    int CaretX(int index) const;
    int ScrollX() const { return scrollX_; }
    // Where the unscrolled text starts: 2 pixels inside the border (3 with the single border).
    int TextLeft() const;

    void KeyDown(int& key, TShiftState shift) override;
    void KeyPress(std::string& key) override;
    // A press places the caret (Shift extends), a drag selects, a double click selects a word.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoEnter() override;
    void Paint(TCanvas& canvas) override;

protected:
    // Keeps the caret inside the shown width (horizontal scrolling).
    virtual void ScrollCaretIntoView();
    int TextWidthOf(const std::string& s) const;
    bool caretAtStart_ = false;
    int scrollX_ = 0;
    bool selecting_ = false;
    // Replaces the selection by typed or pasted text (respecting MaxLength); true when changed.
    virtual bool InsertText(const std::string& text);
    virtual void DeleteBackward();
    virtual void DeleteForward();
    void TextChanged() override;
    std::string ApplyCase(const std::string& s) const;
    bool internalSet_ = false;

    int selStart_ = 0;
    int selLength_ = 0;

private:
    int maxLength_ = 0;
    std::string passwordChar_;
    bool readOnly_ = false;
    TEditCharCase charCase_ = ecNormal;
    bool autoSelect_ = true;
    TBorderStyle borderStyle_ = bsSingle;
    bool modified_ = false;
};

class TEdit : public TCustomEdit {
public:
    explicit TEdit(TComponent* AOwner);
};

enum TOwnerDrawItemFlag : unsigned {
    odsSelected = 1,
    odsGrayed = 2,
    odsDisabled = 4,
    odsChecked = 8,
    odsFocused = 16
};
using TOwnerDrawItemState = unsigned;
class TCustomListControl;
using TDrawItemEvent =
    std::function<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawItemState State)>;
using TMeasureItemEvent = std::function<void(TWinControl* Control, int Index, int& Height)>;

// Multi-line editing: Lines is the text, one string per line; the newest text can be added at any
// line. Text is the lines joined by CR LF (no line break after the last line).
class TCustomMemo : public TCustomEdit {
public:
    explicit TCustomMemo(TComponent* AOwner);
    ~TCustomMemo() override;
    rtl::TStrings& Lines() { return *lines_; }
    const rtl::TStrings& Lines() const { return *lines_; }
    void SetLines(const std::vector<std::string>& lines);
    void SetText(const std::string& v) override;
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v) {
        wordWrap_ = v;
        Invalidate();
    }
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle s) {
        scrollBars_ = s;
        Invalidate();
    }
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool v) { wantReturns_ = v; }
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool v) { wantTabs_ = v; }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a) {
        alignment_ = a;
        Invalidate();
    }
    // The shown rows: one per line, or with WordWrap the parts of a line that fit the width (cut at
    // blanks as the paint's word break cuts); columns are characters of the line.
    struct TMemoRow {
        int Line, Start, End;
    };
    const std::vector<TMemoRow>& Rows() const;
    // The row showing a character index (at a cut, the row that starts there).
    int RowOf(int index) const;
    // The first row shown; scrolling to a row makes it the first one shown (within the range).
    int TopLine() const { return topLine_; }
    void ScrollToLine(int line);
    int VisibleLineCount() const;
    // Caret as (column, line).
    TPoint CaretPos() const;
    void SetCaretPos(TPoint p);
    bool WantsKey(int key, TShiftState shift) const override;
    void KeyPress(std::string& key) override;
    // Up, Down, PgUp, PgDn move by shown rows keeping the caret's x, Home and End go to the ends of
    // the caret's row (Shift extends the selection).
    void KeyDown(int& key, TShiftState shift) override;
    bool MouseWheel(TShiftState shift, int delta, TPoint pos) override;
    // The mouse maps to (line, column) of the shown rows; the vertical scroll bar (ScrollBars
    // ssVertical or ssBoth) takes presses on its arrows, track and thumb.
    int CharAtPos(TPoint p) const override;
    void PasteFromClipboard() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // The character index of (column, line).
    int IndexOf(TPoint p) const;
    TScrollBarGeometry VertScrollBar() const;
    void Paint(TCanvas& canvas) override;

protected:
    void TextChanged() override;
    void ScrollCaretIntoView() override;
    TRect TextArea() const;

private:
    TPoint PosOf(int index) const;
    int RowTextLeft(const TMemoRow& row, const std::string& text) const;
    int ColumnAt(const TMemoRow& row, int x) const; // x from the row's text start
    int RowX(const TMemoRow& row, int col) const;   // the same, back
    std::string RowText(const TMemoRow& row) const;
    TScrollBarTracker barTrack_;
    mutable std::vector<TMemoRow> rows_;
    mutable std::string rowsText_, rowsFont_;
    mutable std::vector<std::string> rowsLines_; // the lines wrapped into rows_ (word wrap only)
    mutable int rowsWidth_ = -2;
    std::unique_ptr<rtl::TStringList> lines_;
    bool syncing_ = false;
    bool wordWrap_ = true;
    bool wantReturns_ = true;
    bool wantTabs_ = false;
    TScrollStyle scrollBars_ = ssNone;
    TAlignment alignment_ = taLeftJustify;
    int topLine_ = 0;
};

class TMemo : public TCustomMemo {
public:
    explicit TMemo(TComponent* AOwner);
};

// List controls with Items (strings with objects) and an item index.
class TCustomListControl : public TCustomControl {
public:
    explicit TCustomListControl(TComponent* AOwner);
    ~TCustomListControl() override;
    rtl::TStringList& Items() { return *items_; }
    const rtl::TStringList& Items() const { return *items_; }
    void SetItems(const std::vector<std::string>& items);
    int ItemIndex() const { return itemIndex_; }
    virtual void SetItemIndex(int index);
    bool Sorted() const { return items_->Sorted(); }
    void SetSorted(bool v) { items_->SetSorted(v); }
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int h) {
        itemHeight_ = h > 0 ? h : itemHeight_;
        Invalidate();
    }
    void AddItem(const std::string& item, std::any object);
    void Clear();
    // The canvas of owner drawing (valid inside OnDrawItem; otherwise the measuring canvas).
    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

protected:
    virtual void ItemsChanged();
    // Draws one item in the plain look, or through OnDrawItem for owner-drawn styles.
    void DrawItem(int index, const TRect& rect, TOwnerDrawItemState state, bool ownerDraw);
    int itemIndex_ = -1;
    int itemHeight_ = 13;

private:
    std::unique_ptr<rtl::TStringList> items_;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TListPopup;

class TCustomComboBox : public TCustomListControl {
public:
    explicit TCustomComboBox(TComponent* AOwner);
    ~TCustomComboBox() override;
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle s) {
        style_ = s;
        Invalidate();
    }
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int n) { dropDownCount_ = n; }
    // The width of the drop-down list: 0 for the combo's own; a list is never narrower than the combo.
    int DropDownWidth() const { return dropDownWidth_; }
    void SetDropDownWidth(int w) { dropDownWidth_ = w < 0 ? 0 : w; }
    bool DroppedDown() const { return droppedDown_; }
    // Opens (OnDropDown, then the list on the popup layer under the combo) or closes (OnCloseUp).
    void SetDroppedDown(bool v);
    // The drop-down list while it is open (nullptr when closed).
    TListPopup* DropDownList() const;
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v) { maxLength_ = v; }
    void SetItemIndex(int index) override;
    void SetText(const std::string& v) override;
    // The user picks an item (from the drop-down list or by the keys): OnChange, then OnSelect.
    virtual void SelectItem(int index);
    void KeyDown(int& key, TShiftState shift) override;
    void KeyPress(std::string& key) override;
    // A press on the button (anywhere for csDropDownList) opens the list.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoExit() override;
    void Paint(TCanvas& canvas) override;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

protected:
    void ItemsChanged() override;

private:
    void ListClosed();
    TComboBoxStyle style_ = csDropDown;
    int dropDownCount_ = 8;
    int dropDownWidth_ = 0;
    bool droppedDown_ = false;
    int maxLength_ = 0;
    std::unique_ptr<TListPopup> list_;
};

class TComboBox : public TCustomComboBox {
public:
    explicit TComboBox(TComponent* AOwner);
};

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual };

class TCustomListBox : public TCustomListControl {
public:
    explicit TCustomListBox(TComponent* AOwner);
    TListBoxStyle Style() const { return style_; }
    void SetStyle(TListBoxStyle s) {
        style_ = s;
        Invalidate();
    }
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v);
    bool ExtendedSelect() const { return extendedSelect_; }
    void SetExtendedSelect(bool v) { extendedSelect_ = v; }
    bool Selected(int index) const;
    void SetSelected(int index, bool v);
    int SelCount() const;
    void SelectAll();
    void ClearSelection();
    void SetItemIndex(int index) override;
    int TopIndex() const { return topIndex_; }
    void SetTopIndex(int i);
    // The item under a client point, or -1.
    int ItemAtPos(TPoint p, bool existing = true) const;
    TRect ItemRect(int index) const;
    // The vertical scroll bar, inside the frame when there are more items than rows (empty
    // otherwise): its arrows, track and thumb scroll TopIndex, a held arrow repeats.
    TScrollBarGeometry VertScrollBar() const;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(int& key, TShiftState shift) override;
    bool MouseWheel(TShiftState shift, int delta, TPoint pos) override;
    void Paint(TCanvas& canvas) override;

protected:
    void ItemsChanged() override;
    virtual int ItemTextOffset() const { return 2; }
    // An item's height: ItemHeight, or what OnMeasureItem says for lbOwnerDrawVariable.
    int HeightOf(int index) const;
    std::vector<bool> selected_;

private:
    TListBoxStyle style_ = lbStandard;
    bool multiSelect_ = false;
    bool extendedSelect_ = true;
    int topIndex_ = 0;
    int anchor_ = -1;
    TScrollBarTracker barTrack_;
};

class TListBox : public TCustomListBox {
public:
    explicit TListBox(TComponent* AOwner);
};

// A list box with a check box per item.
class TCheckListBox : public TCustomListBox {
public:
    explicit TCheckListBox(TComponent* AOwner);
    bool Checked(int index) const { return State(index) == cbChecked; }
    void SetChecked(int index, bool v) { SetState(index, v ? cbChecked : cbUnchecked); }
    TCheckBoxState State(int index) const;
    void SetState(int index, TCheckBoxState s);
    bool ItemEnabled(int index) const;
    void SetItemEnabled(int index, bool v);
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool v) { allowGrayed_ = v; }
    void CheckAll(TCheckBoxState state, bool allowGrayed = true, bool allowDisabled = true);
    // The check list's commands: tick all, clear all, invert (enabled items; grayed ones become
    // ticked when inverted). Each fires OnClickCheck once when something changed.
    void TickAll() { Command(0); }
    void ClearAll() { Command(1); }
    void InvertChecks() { Command(2); }
    int CheckedCount() const;
    // The user's click on an item's check box (or Space): toggles it and fires OnClickCheck.
    void ToggleItem(int index);
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyPress(std::string& key) override;
    void Paint(TCanvas& canvas) override;
    TNotifyEvent OnClickCheck;

protected:
    void ItemsChanged() override;
    int ItemTextOffset() const override { return 18; }

private:
    void Command(int what);
    std::vector<TCheckBoxState> states_;
    std::vector<bool> disabled_;
    bool allowGrayed_ = false;
};

// Character index (code points) helpers on UTF-8 text.
int Utf8CharCount(const std::string& s);
std::size_t Utf8ByteOffset(const std::string& s, int charIndex);
std::string Utf8Sub(const std::string& s, int start, int count);

} // namespace vcl
