/*
 * Implements the standard text, button and list controls: their state, their reaction to keys and
 * mouse, and their painting. Strings are UTF-8, but caret, selection and length limits count
 * characters, so the helpers at the top translate between the two. In the edits, typing, deleting
 * and pasting end in SetSelText and caret moves end in MoveCaret; the memo adds a line list kept
 * equal to the text and a cache of wrapped rows. The list controls hang on their item list's
 * change callback, which repairs index, selection flags and scroll position whenever items come or
 * go.
 */
#include "vcl/StdCtrls.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "rtl/Encoding.h"
#include "rtl/Strings.h"
#include "vcl/Clipbrd.h"
#include "vcl/Forms.h"
#include "vcl/Popups.h"
#include "vcl/ScrollBars.h"

namespace vcl {

int Utf8CharCount(const std::string& s) {
    return static_cast<int>(rtl::Utf8Length(s));
}

// Walks from the start, one character at a time. In "aéb" index 2 gives byte 3, because é takes
// two bytes. An index past the end gives the string's size, and a negative one gives 0.
std::size_t Utf8ByteOffset(const std::string& s, int charIndex) {
    std::size_t pos = 0;
    for (int i = 0; i < charIndex && pos < s.size(); ++i)
        rtl::Utf8Next(s, pos);
    return pos;
}

// A range that runs past the end is cut short and may come out empty. A negative start counts as 0
// without shortening the count.
std::string Utf8Sub(const std::string& s, int start, int count) {
    std::size_t a = Utf8ByteOffset(s, std::max(0, start));
    std::size_t b = a;
    for (int i = 0; i < count && b < s.size(); ++i)
        rtl::Utf8Next(s, b);
    return s.substr(a, b - a);
}

// ---- labels

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 65, 17);
    SetAutoSize(true);
    SetParentColor(true);
}

TLabel::TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}

void TCustomLabel::SetWordWrap(bool v) {
    if (v == wordWrap_) return;
    wordWrap_ = v;
    AdjustSize();
    Invalidate();
}

void TCustomLabel::SetAngle(int degrees) {
    // Fonts hold their orientation in tenths of a degree, so 90 is stored as 900, the value
    // AdjustSize and Paint compare with.
    font_.SetOrientation(degrees * 10);
    AdjustSize();
}

unsigned TCustomLabel::DrawFlags() const {
    unsigned f = 0;
    if (!showAccelChar_) f |= DT_NOPREFIX;
    if (wordWrap_) f |= DT_WORDBREAK;
    if (alignment_ == taCenter) f |= DT_CENTER;
    if (alignment_ == taRightJustify) f |= DT_RIGHT;
    return f;
}

void TCustomLabel::AdjustSize() {
    // While the label is loading its bounds stay as they were set, since text and font may not be
    // complete yet.
    if (!AutoSize() || IsLoading()) return;
    TCanvas c;
    c.SetFont(font_);
    // A wrapping label keeps its width and only its height is computed. Otherwise 100000 serves as
    // a width no ordinary caption reaches, so the text is measured unbroken.
    TRect r{0, 0, wordWrap_ ? width_ : 100000, 0};
    // An empty caption is measured as one space, so the label keeps the height of a line; its
    // width is set to 0 below unless it wraps.
    c.DrawText(text_.empty() ? std::string(" ") : text_, r, DrawFlags() | DT_CALCRECT);
    int w = wordWrap_ ? width_ : r.Width(), h = r.Height();
    if (text_.empty() && !wordWrap_) w = 0;
    // Text turned a quarter takes its length vertically: a caption measured 60 by 13 makes a label
    // 13 wide and 60 high.
    if (font_.Orientation() == 900 || font_.Orientation() == 2700) std::swap(w, h);
    SetBounds(left_, top_, w, h);
}

void TCustomLabel::Paint(TCanvas& canvas) {
    TRect r = ClientRect();
    if (!Transparent()) {
        canvas.Brush().SetColor(color_);
        canvas.Brush().SetStyle(bsSolid);
        canvas.FillRect(r);
    }
    canvas.Brush().SetStyle(bsClear);
    canvas.SetFont(font_);
    if (!IsEnabled()) canvas.Font().SetColor(clGrayText);
    if (font_.Orientation() == 900) {
        // rotated text starts at the bottom-left and runs upwards
        canvas.TextOut(0, height_, text_);
        // Turned text leaves here, so alignment, wrapping, layout and accelerator handling do not
        // apply to it.
        return;
    }
    unsigned flags = DrawFlags();
    if (layout_ != tlTop) {
        // DT_CALCRECT writes the measured size into the rectangle it gets, so a copy is used and r
        // keeps the full client area. With a height of 17 and text 13 high, centring moves the top
        // by 2 and bottom layout by 4.
        TRect calc = r;
        canvas.DrawText(text_, calc, flags | DT_CALCRECT);
        int dy = layout_ == tlCenter ? (r.Height() - calc.Height()) / 2 : r.Height() - calc.Height();
        r.Top += dy;
    }
    canvas.DrawText(text_, r, flags);
}

// ---- buttons

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
    SetTabStop(true);
}

void TButtonControl::KeyPress(std::string& key) {
    // The base goes first and gets the key by reference; if it changes or empties the key, no
    // click follows.
    TWinControl::KeyPress(key);
    if (key == " ") {
        key.clear();
        Click();
    }
}

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
    SetBounds(0, 0, 75, 25);
}

void TButton::Click() {
    if (!IsEnabled()) return;
    // The form gets the result before the base click runs, so code run by the click finds it set
    // and may still change it.
    if (modalResult_ != 0)
        if (auto* f = ParentForm()) f->SetModalResult(modalResult_);
    TButtonControl::Click();
}

bool TButton::WantsKey(int key, TShiftState) const {
    // Return is claimed only while this button has the focus, which leaves it free for others at
    // all other times.
    return key == VK_RETURN && Focused();
}

void TButton::KeyDown(int& key, TShiftState shift) {
    TButtonControl::KeyDown(key, shift);
    if (key == VK_RETURN) {
        // Zero marks the key as used before Click runs, so that the caller does not act on the
        // same Return again.
        key = 0;
        Click();
    }
}

void TButton::Paint(TCanvas& canvas) {
    TRect r = ClientRect();
    canvas.Brush().SetColor(clBtnFace);
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(r);
    if (default_ || Focused()) {
        canvas.Brush().SetColor(clWindowFrame);
        canvas.FrameRect(r);
        // The dark outer frame takes one pixel on each side, so the bevel is drawn inside it and
        // not over it.
        r = InflateRect(r, -1, -1);
    }
    // Swapping the light and dark edges is what makes the pressed button look sunken.
    Frame3D(canvas, r, pressed_ ? clBtnShadow : clBtnHighlight, pressed_ ? clBtnHighlight : clBtnShadow, 1);
    canvas.Brush().SetStyle(bsClear);
    canvas.SetFont(font_);
    if (!IsEnabled()) canvas.Font().SetColor(clGrayText);
    canvas.DrawText(text_, r,
                    wordWrap_ ? (DT_CENTER | DT_WORDBREAK) : (DT_CENTER | DT_VCENTER | DT_SINGLELINE));
}

// ---- check boxes and radio buttons

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
    SetBounds(0, 0, 97, 17);
}
TCheckBox::TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}

void TCustomCheckBox::SetState(TCheckBoxState s) {
    if (s == state_) return;
    state_ = s;
    Invalidate();
    // Setting the state from code counts as a click too, but not while loading, and not from
    // within Click, which sends its own.
    if (!clicking_ && !IsLoading()) TButtonControl::Click();
}

void TCustomCheckBox::Click() {
    if (!IsEnabled()) return;
    // The cycle is unchecked, grayed (only when allowed), checked, and back to unchecked. Without
    // allowGrayed_ a gray box still goes to checked.
    TCheckBoxState next = state_ == cbUnchecked ? (allowGrayed_ ? cbGrayed : cbChecked)
                          : state_ == cbChecked ? cbUnchecked
                                                : cbChecked;
    // The flag silences the click inside SetState; without it each user click would be reported
    // twice.
    clicking_ = true;
    SetState(next);
    clicking_ = false;
    TButtonControl::Click();
}

void TCustomCheckBox::Paint(TCanvas& canvas) {
    TRect r = ClientRect();
    if (!Transparent()) {
        canvas.Brush().SetColor(color_);
        canvas.FillRect(r);
    }
    // The box is 13 pixels square and centred vertically: in a control 17 high it starts at 2. The
    // 17 pixels kept free of text below are the box and a gap of 4.
    int by = (height_ - 13) / 2;
    int bx = alignment_ == taRightJustifyLR ? 0 : width_ - 13;
    TRect box = Bounds(bx, by, 13, 13);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(state_ == cbGrayed ? clBtnFace : (IsEnabled() ? clWindow : clBtnFace));
    canvas.Pen().SetColor(clBtnShadow);
    canvas.Rectangle(box);
    if (state_ != cbUnchecked) {
        canvas.Pen().SetColor(state_ == cbGrayed ? clGrayText : clWindowText);
        canvas.Polyline({{bx + 3, by + 6}, {bx + 5, by + 9}, {bx + 10, by + 3}});
    }
    canvas.Brush().SetStyle(bsClear);
    canvas.SetFont(font_);
    if (!IsEnabled()) canvas.Font().SetColor(clGrayText);
    TRect tr =
        alignment_ == taRightJustifyLR ? Rect(17, 0, width_, height_) : Rect(0, 0, width_ - 17, height_);
    canvas.DrawText(text_, tr, DT_SINGLELINE | DT_VCENTER);
}

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
    SetBounds(0, 0, 113, 17);
}

void TRadioButton::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    Invalidate();
    // Unchecking stops here: it sends no click and leaves the siblings alone. That also ends the
    // recursion, as the loop below calls SetChecked(false) on the others.
    if (!v) return;
    // The group is made of the radio buttons directly on the same parent, so two independent
    // groups need two parents. checked_ is already true here, and this button is skipped.
    if (Parent())
        for (int i = 0; i < Parent()->ControlCount(); ++i)
            if (auto* r = dynamic_cast<TRadioButton*>(Parent()->Controls(i)); r && r != this)
                r->SetChecked(false);
    if (!IsLoading()) TButtonControl::Click();
}

void TRadioButton::Click() {
    if (!IsEnabled()) return;
    // A click on the button that is already checked does nothing and raises no event; the event
    // otherwise comes from SetChecked.
    if (!checked_) SetChecked(true);
}

void TRadioButton::Paint(TCanvas& canvas) {
    TRect r = ClientRect();
    if (!Transparent()) {
        canvas.Brush().SetColor(color_);
        canvas.FillRect(r);
    }
    // The circle is 12 pixels across. The dot is 4 across and starts 4 in, which leaves the same
    // ring on all sides.
    int by = (height_ - 12) / 2;
    canvas.Brush().SetColor(IsEnabled() ? clWindow : clBtnFace);
    canvas.Pen().SetColor(clBtnShadow);
    canvas.Ellipse(0, by, 12, by + 12);
    if (checked_) {
        canvas.Brush().SetColor(clWindowText);
        canvas.Pen().SetColor(clWindowText);
        canvas.Ellipse(4, by + 4, 8, by + 8);
    }
    canvas.Brush().SetStyle(bsClear);
    canvas.SetFont(font_);
    if (!IsEnabled()) canvas.Font().SetColor(clGrayText);
    TRect tr{16, 0, width_, height_};
    canvas.DrawText(text_, tr, DT_SINGLELINE | DT_VCENTER);
}

// ---- group box

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 185, 105);
}
TGroupBox::TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}

TRect TCustomGroupBox::AdjustClientRect() const {
    TRect r = TWinControl::AdjustClientRect();
    int th = FontLineHeight(font_);
    // Children start below the caption line, then one pixel further in on each side to clear the
    // frame.
    r.Top += th;
    return InflateRect(r, -1, -1);
}

void TCustomGroupBox::Paint(TCanvas& canvas) {
    TRect r = ClientRect();
    canvas.Brush().SetColor(color_);
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(r);
    int th = FontLineHeight(font_);
    // the etched frame: a highlight line, and a shadow line over it one pixel up and left
    TRect light{1, th / 2 + 1, width_, height_}, dark{0, th / 2, width_ - 1, height_ - 1};
    Frame3D(canvas, light, clBtnHighlight, clBtnHighlight, 1);
    Frame3D(canvas, dark, clBtnShadow, clBtnShadow, 1);
    if (!text_.empty()) {
        canvas.SetFont(font_);
        TSize ext = canvas.TextExtent(text_);
        // The frame's top edge runs at half the caption's height, right through the text, so this
        // strip is first filled with the background colour to make a gap in the line.
        TRect tr = Bounds(8, 0, ext.cx + 2, th);
        canvas.Brush().SetColor(color_);
        canvas.FillRect(tr);
        canvas.Brush().SetStyle(bsClear);
        canvas.DrawText(text_, tr, DT_SINGLELINE);
    }
}

// ---- edits

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 121, 21);
    SetTabStop(true);
    color_ = clWindow;
}
TEdit::TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

std::string TCustomEdit::ApplyCase(const std::string& s) const {
    if (charCase_ == ecUpperCase) return rtl::AnsiUpperCase(s);
    if (charCase_ == ecLowerCase) return rtl::AnsiLowerCase(s);
    return s;
}

void TCustomEdit::SetCharCase(TEditCharCase c) {
    charCase_ = c;
    // Converts the text already there. Going back to no conversion does not restore the earlier
    // letters, as only the converted text is kept.
    SetText(ApplyCase(text_));
}

void TCustomEdit::SetText(const std::string& v) {
    // Case is applied before the comparison, so setting "abc" on an upper case edit that holds
    // "ABC" is no change and returns here.
    std::string t = ApplyCase(v);
    if (t == text_) return;
    TControl::SetText(t);
}

void TCustomEdit::TextChanged() {
    int n = TextLength();
    // The start is clamped first because the limit for the length depends on it. Shorter text
    // would otherwise leave the selection pointing past the end.
    selStart_ = std::min(selStart_, n);
    selLength_ = std::min(selLength_, n - selStart_);
    // Text set from outside sends caret and scrolling back to the start. During SetSelText the
    // flag is set, and the position is kept for it to finish.
    if (!internalSet_) {
        selStart_ = 0;
        selLength_ = 0;
        caretAtStart_ = false;
        scrollX_ = 0;
    }
    DoChange();
}

int TCustomEdit::TextLength() const {
    return Utf8CharCount(text_);
}

void TCustomEdit::SetSelStart(int v) {
    selStart_ = std::clamp(v, 0, TextLength());
    // Setting the start drops the selection, so callers must set SelStart first and SelLength
    // after it.
    selLength_ = 0;
    caretAtStart_ = false;
    ScrollCaretIntoView();
    Invalidate();
}

void TCustomEdit::SetSelLength(int v) {
    int n = TextLength();
    if (v < 0) {
        // a negative length selects backwards from SelStart
        int start = std::max(0, selStart_ + v);
        // From start 5, a length of -3 selects 2 to 5 with the caret at 2. From start 2, a length
        // of -5 stops at the beginning and selects only two characters.
        selLength_ = selStart_ - start;
        selStart_ = start;
        caretAtStart_ = true;
        return;
    }
    selLength_ = std::min(v, n - selStart_);
    caretAtStart_ = false;
    Invalidate();
}

std::string TCustomEdit::SelText() const {
    return Utf8Sub(text_, selStart_, selLength_);
}

void TCustomEdit::SetSelText(const std::string& v) {
    std::string s = text_;
    // Both ends of the selection become byte positions, so the replacement cannot split a
    // character. Read-only state and maximum length are not looked at here; InsertText and the
    // delete methods check what they need before they call.
    std::size_t a = Utf8ByteOffset(s, selStart_), b = Utf8ByteOffset(s, selStart_ + selLength_);
    s.replace(a, b - a, v);
    int caret = selStart_ + Utf8CharCount(v);
    // Tells TextChanged that this is an edit in place, so it does not send the caret to the start.
    internalSet_ = true;
    SetText(s);
    internalSet_ = false;
    // The caret goes behind the inserted text, limited to the text as it now stands, which may
    // differ from s after case conversion or change handlers.
    selStart_ = std::min(caret, TextLength());
    selLength_ = 0;
    caretAtStart_ = false;
    ScrollCaretIntoView();
    Invalidate();
}

void TCustomEdit::SelectAll() {
    selStart_ = 0;
    selLength_ = TextLength();
    caretAtStart_ = false;
    ScrollCaretIntoView();
    Invalidate();
}

std::string TCustomEdit::DisplayText() const {
    if (passwordChar_.empty()) return text_;
    std::string out;
    // One mask per character keeps indexes in the shown text equal to indexes in the real text,
    // which caret and mouse positions rely on. This holds as long as passwordChar_ is a single
    // character.
    for (int i = 0; i < TextLength(); ++i)
        out += passwordChar_;
    return out;
}

bool TCustomEdit::InsertText(const std::string& text) {
    if (readOnly_) return false;
    std::string add = ApplyCase(text);
    if (maxLength_ > 0) {
        // The selected characters are about to go, so they count as free room: with a limit of 10,
        // a length of 8 and 3 selected, 5 characters fit. Longer input is cut to that, and a limit
        // of 0 means none.
        int room = maxLength_ - (TextLength() - selLength_);
        if (room <= 0) return false;
        add = Utf8Sub(add, 0, room);
    }
    SetSelText(add);
    modified_ = true;
    return true;
}

void TCustomEdit::DeleteBackward() {
    if (readOnly_) return;
    // Without a selection the character before the caret is selected first, so both cases go
    // through the same replacement. At the start of the text there is nothing to delete.
    if (selLength_ == 0) {
        if (selStart_ == 0) return;
        --selStart_;
        selLength_ = 1;
    }
    SetSelText("");
    modified_ = true;
}

void TCustomEdit::DeleteForward() {
    if (readOnly_) return;
    // The same trick in the other direction: the character after the caret becomes the selection.
    if (selLength_ == 0) {
        if (selStart_ >= TextLength()) return;
        selLength_ = 1;
    }
    SetSelText("");
    modified_ = true;
}

void TCustomEdit::MoveCaret(int to, bool extend) {
    to = std::clamp(to, 0, TextLength());
    // The anchor is the end that stays put while the caret moves. With the anchor at 5, moving to
    // 2 gives start 2, length 3 and the caret at the start; moving on to 7 finds the anchor again
    // as 2 + 3 and gives start 5, length 2.
    int anchor = caretAtStart_ ? selStart_ + selLength_ : selStart_;
    if (extend) {
        selStart_ = std::min(anchor, to);
        selLength_ = std::abs(to - anchor);
        caretAtStart_ = to < anchor;
    } else {
        selStart_ = to;
        selLength_ = 0;
        caretAtStart_ = false;
    }
    ScrollCaretIntoView();
    Invalidate();
}

int TCustomEdit::TextWidthOf(const std::string& s) const {
    return TextExtentOf(font_, s).cx;
}

int TCustomEdit::TextLeft() const {
    return (borderStyle_ == bsSingle ? 1 : 0) + 2;
}

int TCustomEdit::CaretX(int index) const {
    // Measures the shown text and not the real one, so that the caret stands right behind mask
    // characters as well.
    return TextLeft() + TextWidthOf(Utf8Sub(DisplayText(), 0, index)) - scrollX_;
}

int TCustomEdit::CharAtPos(TPoint p) const {
    std::string shown = DisplayText();
    int n = Utf8CharCount(shown);
    int x = p.X - TextLeft() + scrollX_;
    int prev = 0;
    for (int i = 1; i <= n; ++i) {
        int w = TextWidthOf(Utf8Sub(shown, 0, i));
        // Picks the nearer edge of the character hit. For one that spans 10 to 18, x = 13 gives
        // the position before it and x = 14 the one after. Left of the text gives 0, right of it
        // gives n.
        if (x < w) return x - prev < w - x ? i - 1 : i;
        prev = w;
    }
    return n;
}

void TCustomEdit::ScrollCaretIntoView() {
    // At least 1, so a very narrow edit still has a usable width to scroll by.
    int room = std::max(1, ClientWidth() - 2 * TextLeft());
    int cx = TextWidthOf(Utf8Sub(DisplayText(), 0, CaretIndex()));
    int total = TextWidthOf(DisplayText());
    // Scrolls only as far as needed: with room for 100 pixels and the caret at 130, the offset
    // becomes 30.
    if (cx - scrollX_ > room) scrollX_ = cx - room;
    if (cx < scrollX_) scrollX_ = cx;
    // no empty room on the right while the text is scrolled
    scrollX_ = std::clamp(scrollX_, 0, std::max(0, total - room));
    if (cx < scrollX_) scrollX_ = cx;
}

void TCustomEdit::KeyDown(int& key, TShiftState shift) {
    // The base goes first and may change the key or the text, so length and caret are read only
    // afterwards. A key set to 0 matches no case below.
    TWinControl::KeyDown(key, shift);
    int n = TextLength();
    int caret = CaretIndex();
    bool extend = (shift & ssShift) != 0;
    auto word = [&](int from, int dir) {
        // the start of the next (or this/previous) word
        std::string t = DisplayText();
        auto isSpace = [&](int i) { return Utf8Sub(t, i, 1) == " "; };
        int i = from;
        // Forwards skips the rest of the word and then the blanks; backwards does it in reverse
        // order. In "ab cd", going right from 0 and going left from 5 both land on 3.
        if (dir > 0) {
            while (i < n && !isSpace(i))
                ++i;
            while (i < n && isSpace(i))
                ++i;
        } else {
            while (i > 0 && isSpace(i - 1))
                --i;
            while (i > 0 && !isSpace(i - 1))
                --i;
        }
        return i;
    };
    switch (key) {
    case VK_LEFT:
        // With a selection and no Shift, an arrow only drops the selection and puts the caret at
        // that side of it.
        if (selLength_ && !extend)
            MoveCaret(selStart_, false);
        else
            MoveCaret((shift & ssCtrl) ? word(caret, -1) : caret - 1, extend);
        break;
    case VK_RIGHT:
        if (selLength_ && !extend)
            MoveCaret(selStart_ + selLength_, false);
        else
            MoveCaret((shift & ssCtrl) ? word(caret, 1) : caret + 1, extend);
        break;
    case VK_HOME:
        MoveCaret(0, extend);
        break;
    case VK_END:
        MoveCaret(n, extend);
        break;
    case VK_DELETE:
        if (shift & ssShift)
            CutToClipboard();
        else
            DeleteForward();
        break;
    case VK_INSERT:
        if (shift & ssCtrl) CopyToClipboard();
        if (shift & ssShift) PasteFromClipboard();
        break;
    case 'A':
        if (shift & ssCtrl) SelectAll();
        break;
    case 'C':
        if (shift & ssCtrl) CopyToClipboard();
        break;
    case 'X':
        if (shift & ssCtrl) CutToClipboard();
        break;
    case 'V':
        if (shift & ssCtrl) PasteFromClipboard();
        break;
    default:
        break;
    }
}

void TCustomEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TWinControl::MouseDown(button, shift, x, y);
    // Handlers run by the base call may have disabled the edit or begun to destroy it, so both are
    // tested after it.
    if (button != mbLeft || !IsEnabled() || IsDestroying()) return;
    int at = CharAtPos({x, y});
    if (shift & ssDouble) {
        // the word under the mouse
        std::string t = DisplayText();
        int n = TextLength(), a = std::min(at, n), b = a;
        auto isSpace = [&](int i) { return Utf8Sub(t, i, 1) == " " || Utf8Sub(t, i, 1) == "\n"; };
        while (a > 0 && !isSpace(a - 1))
            --a;
        while (b < n && !isSpace(b))
            ++b;
        // Putting the caret at the word's start sets the anchor, and extending to its end selects
        // the word. The return comes before selecting_ is set, so the double click starts no drag.
        MoveCaret(a, false);
        MoveCaret(b, true);
        return;
    }
    MoveCaret(at, (shift & ssShift) != 0);
    selecting_ = true;
}

void TCustomEdit::MouseMove(TShiftState shift, int x, int y) {
    TWinControl::MouseMove(shift, x, y);
    // Each move extends from the anchor set by MouseDown, so dragging back across it turns the
    // selection round.
    if (selecting_) MoveCaret(CharAtPos({x, y}), true);
}

void TCustomEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) selecting_ = false;
    TWinControl::MouseUp(button, shift, x, y);
}

void TCustomEdit::KeyPress(std::string& key) {
    TWinControl::KeyPress(key);
    if (key.empty()) return;
    // Backspace is itself a control character and must be handled before the test below throws
    // those away.
    if (key == "\b") {
        DeleteBackward();
        return;
    }
    // The cast matters: where char is signed, the first byte of a letter such as é would be
    // negative and the letter would be dropped as a control character.
    if (static_cast<unsigned char>(key[0]) < 32) return;
    InsertText(key);
}

void TCustomEdit::DoEnter() {
    // Selecting comes before the base call, so whatever runs on entering already sees the whole
    // text selected.
    if (autoSelect_) SelectAll();
    TWinControl::DoEnter();
}

void TCustomEdit::CutToClipboard() {
    // Masked text is not put on the clipboard, neither by cut nor by copy.
    if (selLength_ == 0 || !passwordChar_.empty()) return;
    Clipboard().SetAsText(SelText());
    // In a read-only edit, cutting only copies.
    if (!readOnly_) SetSelText("");
}

void TCustomEdit::CopyToClipboard() {
    if (selLength_ == 0 || !passwordChar_.empty()) return;
    Clipboard().SetAsText(SelText());
}

void TCustomEdit::PasteFromClipboard() {
    std::string t = Clipboard().AsText();
    // A single-line edit takes the clipboard only up to the first line break; the memo overrides
    // this to take it all.
    auto nl = t.find_first_of("\r\n");
    if (nl != std::string::npos) t = t.substr(0, nl);
    InsertText(t);
}

void TCustomEdit::Paint(TCanvas& canvas) {
    TRect r = ClientRect();
    canvas.Brush().SetColor(IsEnabled() ? color_ : clBtnFace);
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(r);
    if (borderStyle_ == bsSingle) Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
    TRect tr{TextLeft(), r.Top, r.Right - (TextLeft() - r.Left), r.Bottom}; // CaretX measures from there too
    canvas.SetFont(font_);
    if (!IsEnabled()) canvas.Font().SetColor(clGrayText);
    // the text is scrolled left by ScrollX and clipped to the text area
    // (ClipRect and SetClipRect both speak the canvas's own coordinates: no origin to add)
    TRect savedClip = canvas.ClipRect();
    // Intersecting keeps the clip of whoever is painting around this edit in force. It is put back
    // at the end, so later drawing is not cut to this text area.
    canvas.SetClipRect(IntersectRect(savedClip, tr));
    std::string shown = DisplayText();
    bool focused = Focused();
    int lh = FontLineHeight(font_);
    int top = r.Top + (r.Height() - lh) / 2;
    if (focused && selLength_ > 0) {
        TRect sel{CaretX(selStart_), top, CaretX(selStart_ + selLength_), top + lh};
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(clHighlight);
        canvas.FillRect(sel);
    }
    canvas.Brush().SetStyle(bsClear);
    // The rectangle starts left of the text area by the scroll offset and is at least as wide as
    // the whole text, so the clip does the cutting: with a left edge of 3 and an offset of 40 it
    // starts at -37.
    TRect shifted{tr.Left - scrollX_, tr.Top, std::max(tr.Right, tr.Left - scrollX_ + TextWidthOf(shown) + 1),
                  tr.Bottom};
    canvas.DrawText(shown, shifted, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The selected part is drawn a second time, over the first pass, because one DrawText call
    // uses one colour.
    if (focused && selLength_ > 0) {
        // the selected characters in the highlight text colour over the highlight
        canvas.Font().SetColor(clHighlightText);
        TRect st{CaretX(selStart_), tr.Top, CaretX(selStart_ + selLength_) + 1, tr.Bottom};
        canvas.DrawText(Utf8Sub(shown, selStart_, selLength_), st, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (focused) {
        int cx = CaretX(CaretIndex());
        canvas.Pen().SetColor(clWindowText);
        canvas.Pen().SetWidth(1);
        canvas.MoveTo(cx, top);
        canvas.LineTo(cx, top + lh);
    }
    canvas.SetClipRect(savedClip);
}

// ---- memo

TCustomMemo::TCustomMemo(TComponent* AOwner)
    : TCustomEdit(AOwner), lines_(std::make_unique<rtl::TStringList>()) {
    SetBounds(0, 0, 185, 89);
    // The scroll bar tracker gets functions, not values, so it asks for the current geometry and
    // reports a new position when it needs to.
    barTrack_.Attach([this] { return VertScrollBar(); }, [this](int pos) { ScrollToLine(pos); });
    SetAutoSelect(false);
    lines_->OnChange = [this](rtl::TStrings&) {
        // Text and line list update each other. syncing_ is set by the side that started and stops
        // the other from writing back, which would loop.
        if (syncing_) return;
        syncing_ = true;
        std::string t = lines_->Text();
        // The list's text ends its last line with a break too. That one is removed, or the memo
        // would gain an empty line.
        if (t.size() >= 2 && t.compare(t.size() - 2, 2, "\r\n") == 0) t.resize(t.size() - 2);
        // Marks the change as internal, so adding a line from code does not move the caret to the
        // start.
        internalSet_ = true;
        TControl::SetText(t);
        internalSet_ = false;
        syncing_ = false;
    };
}
TCustomMemo::~TCustomMemo() {
    // The callback captures this memo, so it is taken off before the members are torn down.
    lines_->OnChange = nullptr;
}
TMemo::TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}

void TCustomMemo::SetLines(const std::vector<std::string>& lines) {
    // The update bracket makes clearing and adding one change, so the text is not rebuilt from a
    // half-filled list.
    lines_->BeginUpdate();
    lines_->Clear();
    lines_->AddStrings(lines);
    lines_->EndUpdate();
}

void TCustomMemo::SetText(const std::string& v) {
    std::string t = ApplyCase(v);
    if (t == text_) return;
    TControl::SetText(t);
}

void TCustomMemo::TextChanged() {
    // The lines are refreshed before the edit's own part runs, since that calls DoChange and the
    // row methods read the list. If the list caused the change, it is already right.
    if (!syncing_) {
        syncing_ = true;
        lines_->SetText(text_);
        syncing_ = false;
    }
    TCustomEdit::TextChanged();
    // Fewer rows may remain than before; scrolling to the present top row clamps it to the new
    // maximum.
    ScrollToLine(topLine_);
}

int TCustomMemo::VisibleLineCount() const {
    return std::max(1, (ClientHeight() - 4) / FontLineHeight(font_));
}

const std::vector<TCustomMemo::TMemoRow>& TCustomMemo::Rows() const {
    // A width of -1 stands for no wrapping. Real widths are at least 1, so switching word wrap
    // always misses the cache.
    int width = wordWrap_ ? std::max(1, TextArea().Right - 1 - TextLeft()) : -1;
    std::string font = font_.Name() + "/" + std::to_string(font_.Size()) + "/" + std::to_string(font_.Style());
    // Rows are rebuilt only when width, font or text differs. Callers get a reference into the
    // cache, so it must not be held across a change to any of these.
    if (width == rowsWidth_ && font == rowsFont_ && text_ == rowsText_ && !rows_.empty()) return rows_;
    // A line already wrapped at this width and font keeps its rows: a line added to a long log wraps alone,
    // not with every line before it.
    std::vector<TMemoRow> earlierRows;
    std::vector<std::string> earlierLines;
    std::unordered_map<std::string_view, std::pair<std::size_t, std::size_t>> earlier;
    if (wordWrap_ && width == rowsWidth_ && font == rowsFont_) {
        // Swapping takes the old rows and lines out without copying. The map's keys are views into
        // earlierLines, so that vector must stay unchanged while the map is in use.
        earlierRows.swap(rows_);
        earlierLines.swap(rowsLines_);
        for (std::size_t r = 0; r < earlierRows.size();) {
            std::size_t e = r;
            while (e < earlierRows.size() && earlierRows[e].Line == earlierRows[r].Line) ++e;
            // If the same text occurs on several lines the first entry wins, which is enough,
            // since equal text wraps the same way at one width and font.
            if (static_cast<std::size_t>(earlierRows[r].Line) < earlierLines.size())
                earlier.emplace(earlierLines[static_cast<std::size_t>(earlierRows[r].Line)], std::make_pair(r, e));
            r = e;
        }
    }
    rows_.clear();
    rowsLines_.clear();
    for (int l = 0; l < lines_->Count(); ++l) {
        const std::string& t = lines_->Get(l);
        if (!wordWrap_) {
            rows_.push_back({l, 0, Utf8CharCount(t)});
            continue;
        }
        rowsLines_.push_back(t);
        if (auto known = earlier.find(t); known != earlier.end()) {
            // Start and End count within the line, so they stay right when the line has moved;
            // only the line number is replaced.
            for (std::size_t r = known->second.first; r < known->second.second; ++r)
                rows_.push_back({l, earlierRows[r].Start, earlierRows[r].End});
            continue;
        }
        int chars = 0;
        std::size_t counted = 0;
        // Turns byte positions into character positions by skipping UTF-8 continuation bytes. The
        // count only goes forward, so positions must be asked for in rising order; this keeps long
        // lines from being counted anew for each span.
        auto charsTo = [&](std::size_t byte) { // counts on from the last position
            for (; counted < byte; ++counted)
                if ((static_cast<unsigned char>(t[counted]) & 0xC0) != 0x80) ++chars;
            return chars;
        };
        for (auto [first, last] : WrapSpans(font_, t, width)) {
            int a = charsTo(first);
            rows_.push_back({l, a, charsTo(last)});
        }
    }
    // An empty memo still gets one row, so callers can index the result without testing for none.
    if (rows_.empty()) rows_.push_back({0, 0, 0});
    rowsWidth_ = width;
    rowsFont_ = font;
    rowsText_ = text_;
    return rows_;
}

int TCustomMemo::RowOf(int index) const {
    TPoint p = PosOf(index);
    const auto& rows = Rows();
    int found = 0;
    for (int k = 0; k < static_cast<int>(rows.size()); ++k) {
        if (rows[static_cast<std::size_t>(k)].Line > p.Y) break;
        // The last row that starts at or before the column wins. If a line is split into 0 to 10
        // and 10 to 18, column 10 belongs to the second row.
        if (rows[static_cast<std::size_t>(k)].Line == p.Y && rows[static_cast<std::size_t>(k)].Start <= p.X) found = k;
        else if (rows[static_cast<std::size_t>(k)].Line < p.Y) found = k;
    }
    return found;
}

std::string TCustomMemo::RowText(const TMemoRow& row) const {
    // The single row of an empty memo points to a line that does not exist, and so has no text.
    if (row.Line >= lines_->Count()) return std::string();
    return Utf8Sub(lines_->Get(row.Line), row.Start, row.End - row.Start);
}

int TCustomMemo::RowTextLeft(const TMemoRow&, const std::string& text) const {
    int left = TextLeft(), right = TextArea().Right - 1;
    int w = TextExtentOf(font_, text).cx;
    // Centring between 3 and 103, a text 40 wide starts at 3 + 30 = 33. ColumnAt expects x
    // measured from this left edge.
    if (alignment_ == taCenter) return left + (right - left - w) / 2;
    if (alignment_ == taRightJustify) return right - w;
    return left;
}

int TCustomMemo::RowX(const TMemoRow& row, int col) const {
    // The column counts from the start of the line, not of the row, so the row's start is taken
    // off after clamping to the row.
    return TextExtentOf(font_, Utf8Sub(RowText(row), 0, std::clamp(col, row.Start, row.End) - row.Start)).cx;
}

int TCustomMemo::ColumnAt(const TMemoRow& row, int x) const {
    std::string text = RowText(row);
    int n = row.End - row.Start, prev = 0;
    for (int i = 1; i <= n; ++i) {
        int w = TextExtentOf(font_, Utf8Sub(text, 0, i)).cx;
        // The same nearer-edge rule as in the single-line edit, with the row's start added back to
        // give a column of the line.
        if (x < w) return row.Start + (x - prev < w - x ? i - 1 : i);
        prev = w;
    }
    return row.End;
}

void TCustomMemo::ScrollToLine(int line) {
    // Counts wrapped rows, not lines of text: with 20 rows and 6 visible, the last possible top
    // row is 14.
    int maxTop = std::max(0, static_cast<int>(Rows().size()) - VisibleLineCount());
    int v = std::clamp(line, 0, maxTop);
    if (v != topLine_) {
        topLine_ = v;
        Invalidate();
    }
}

TPoint TCustomMemo::CaretPos() const {
    return PosOf(CaretIndex());
}

TPoint TCustomMemo::PosOf(int pos) const {
    int line = 0, col = 0;
    std::size_t i = 0;
    for (int k = 0; k < pos && i < text_.size(); ++k) {
        char32_t ch = rtl::Utf8Next(text_, i);
        if (ch == '\n') {
            ++line;
            col = 0;
        } else if (ch != '\r')
            ++col;
    }
    return {col, line};
}

int TCustomMemo::IndexOf(TPoint p) const {
    int index = 0;
    for (int l = 0; l < std::min(p.Y, lines_->Count()); ++l)
        index += Utf8CharCount(lines_->Get(l)) + 2;
    // A column past the line's end stops at the end. For a line past the last one no column is
    // added, and SetSelStart or MoveCaret limits the result to the text.
    if (p.Y >= 0 && p.Y < lines_->Count()) index += std::clamp(p.X, 0, Utf8CharCount(lines_->Get(p.Y)));
    return index;
}

void TCustomMemo::SetCaretPos(TPoint p) {
    SetSelStart(IndexOf(p));
}

void TCustomMemo::ScrollCaretIntoView() {
    int line = RowOf(CaretIndex());
    if (line < topLine_) ScrollToLine(line);
    // Scrolls by the least amount: with top row 0 and 6 visible, a caret in row 8 makes row 3 the
    // top one.
    if (line >= topLine_ + VisibleLineCount()) ScrollToLine(line - VisibleLineCount() + 1);
}

TRect TCustomMemo::TextArea() const {
    TRect r = InflateRect(ClientRect(), -1, -1);
    // The bar's width is taken off according to the setting alone, not to the number of rows. Rows
    // needs this area for wrapping, and VertScrollBar needs Rows, so asking the bar here would go
    // round in a circle.
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) r.Right -= kScrollBarSize;
    return r;
}

TScrollBarGeometry TCustomMemo::VertScrollBar() const {
    TScrollBarGeometry g;
    // Returning an untouched geometry, with an empty Bar, is how "no scroll bar" is told to Paint.
    if (scrollBars_ != ssVertical && scrollBars_ != ssBoth) return g;
    TRect a = TextArea();
    g.Bar = {a.Right, a.Top, a.Right + kScrollBarSize, a.Bottom};
    g.Max = static_cast<int>(Rows().size());
    g.Page = VisibleLineCount();
    g.Position = topLine_;
    return g;
}

int TCustomMemo::CharAtPos(TPoint p) const {
    if (lines_->Count() == 0) return 0;
    const auto& rows = Rows();
    int lh = FontLineHeight(font_);
    // Clamping lets a drag above or below the text select up to the first or last row.
    int k = std::clamp(topLine_ + (p.Y - 1) / lh, 0, static_cast<int>(rows.size()) - 1);
    const TMemoRow& row = rows[static_cast<std::size_t>(k)];
    return IndexOf({ColumnAt(row, p.X - RowTextLeft(row, RowText(row))), row.Line});
}

void TCustomMemo::PasteFromClipboard() {
    // Unlike the single-line edit, the memo keeps the line breaks of pasted text.
    InsertText(Clipboard().AsText());
}

void TCustomMemo::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && barTrack_.Down({x, y})) {
        // A press on the scroll bar skips the edit's handler, which would move the caret, but
        // still reaches the common base.
        TWinControl::MouseDown(button, shift, x, y);
        return;
    }
    TCustomEdit::MouseDown(button, shift, x, y);
}

void TCustomMemo::MouseMove(TShiftState shift, int x, int y) {
    // While the bar is being dragged the move must not reach the edit, where it could extend the
    // selection.
    if (barTrack_.Drag({x, y})) return;
    TCustomEdit::MouseMove(shift, x, y);
}

void TCustomMemo::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    barTrack_.Up();
    TCustomEdit::MouseUp(button, shift, x, y);
}

bool TCustomMemo::WantsKey(int key, TShiftState) const {
    // Return and Tab are claimed only if the memo is set to take them; Up and Down are claimed
    // always, as they move the caret between rows.
    return (key == VK_RETURN && wantReturns_) || (key == VK_TAB && wantTabs_) || key == VK_UP ||
           key == VK_DOWN;
}

void TCustomMemo::KeyPress(std::string& key) {
    if (key == "\r") {
        // Return has to be handled here, because the edit's KeyPress drops control characters. The
        // two-character break matches what IndexOf counts per line.
        if (wantReturns_) InsertText("\r\n");
        key.clear();
        return;
    }
    if (key == "\t" && !wantTabs_) return;
    TCustomEdit::KeyPress(key);
}

void TCustomMemo::KeyDown(int& key, TShiftState shift) {
    if (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT) {
        TWinControl::KeyDown(key, shift);
        // This reference stays valid through the calls below: they also ask for the rows, but
        // text, width and font are unchanged, so the cache is not rebuilt.
        const auto& rows = Rows();
        int k = RowOf(CaretIndex());
        // Paging keeps one row of the old view for orientation: with 6 visible it moves by 5.
        int page = std::max(1, VisibleLineCount() - 1);
        int to = k + (key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_PRIOR ? -page : page);
        to = std::clamp(to, 0, static_cast<int>(rows.size()) - 1);
        // On the first or last row the caret stays where it is, and so does the selection.
        if (to == k) return;
        // the same x on the row moved to
        int x = RowX(rows[static_cast<std::size_t>(k)], CaretPos().X);
        const TMemoRow& row = rows[static_cast<std::size_t>(to)];
        MoveCaret(IndexOf({ColumnAt(row, x), row.Line}), (shift & ssShift) != 0);
        return;
    }
    // With Ctrl, these keys go on to the edit's KeyDown, which moves to the start or end of the
    // whole text.
    if ((key == VK_HOME || key == VK_END) && !(shift & ssCtrl)) {
        // the start or end of the caret's row
        TWinControl::KeyDown(key, shift);
        const TMemoRow& row = Rows()[static_cast<std::size_t>(RowOf(CaretIndex()))];
        MoveCaret(IndexOf({key == VK_HOME ? row.Start : row.End, row.Line}), (shift & ssShift) != 0);
        return;
    }
    TCustomEdit::KeyDown(key, shift);
}

bool TCustomMemo::MouseWheel(TShiftState shift, int delta, TPoint pos) {
    if (TControl::MouseWheel(shift, delta, pos)) return true;
    // One wheel notch is 120 and moves three rows; a positive delta goes up. Whole-number division
    // means that less than a full notch moves nothing.
    ScrollToLine(topLine_ - delta / 120 * 3);
    return true;
}

void TCustomMemo::Paint(TCanvas& canvas) {
    TRect r = ClientRect();
    canvas.Brush().SetColor(IsEnabled() ? color_ : clBtnFace);
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(r);
    if (BorderStyle() == bsSingle) Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
    canvas.SetFont(font_);
    if (!IsEnabled()) canvas.Font().SetColor(clGrayText);
    canvas.Brush().SetStyle(bsClear);
    int lh = FontLineHeight(font_);
    int y = r.Top + 1;
    TRect area = TextArea();
    bool focused = Focused();
    int selEnd = selStart_ + selLength_;
    const auto& rows = Rows();
    int caretRow = focused ? RowOf(CaretIndex()) : -1;
    int caretCol = focused ? CaretPos().X : 0;
    int line = -1, lineStart = 0;
    for (int k = topLine_; k < static_cast<int>(rows.size()) && y < r.Bottom; ++k) {
        const TMemoRow& row = rows[static_cast<std::size_t>(k)];
        if (row.Line >= lines_->Count()) break;
        // IndexOf adds up every line before this one, so the line's start is worked out once and
        // reused for all its wrapped rows.
        if (row.Line != line) {
            line = row.Line;
            lineStart = IndexOf({0, line});
        }
        std::string text = RowText(row);
        int x0 = RowTextLeft(row, text);
        if (focused && selLength_ > 0 && selStart_ <= lineStart + row.End && selEnd > lineStart + row.Start) {
            // The selection is cut to this row in columns of the line. With the line starting at
            // 10, a row of 0 to 5 and a selection of 12 to 20, columns 2 to 5 are marked.
            int a = std::max(row.Start, selStart_ - lineStart), b = std::min(row.End, selEnd - lineStart);
            canvas.Brush().SetStyle(bsSolid);
            canvas.Brush().SetColor(clHighlight);
            // Four extra pixels show that the selection goes on past this row, which also makes a
            // selected empty line visible.
            canvas.FillRect({x0 + RowX(row, a), y, x0 + RowX(row, b) + (selEnd > lineStart + row.End ? 4 : 0), y + lh});
            canvas.Brush().SetStyle(bsClear);
        }
        TRect lr{x0, y, std::max(area.Right - 1, x0 + TextExtentOf(font_, text).cx + 1), y + lh};
        canvas.DrawText(text, lr, DT_NOPREFIX | DT_SINGLELINE);
        if (k == caretRow) {
            int cx = x0 + RowX(row, caretCol);
            canvas.Pen().SetColor(clWindowText);
            canvas.MoveTo(cx, y);
            canvas.LineTo(cx, y + lh);
        }
        y += lh;
    }
    // The bar is painted last, so that long unwrapped rows do not run over it.
    if (auto g = VertScrollBar(); !g.Bar.IsEmpty()) g.Paint(canvas);
}

// ---- list controls

TCustomListControl::TCustomListControl(TComponent* AOwner)
    : TCustomControl(AOwner), items_(std::make_unique<rtl::TStringList>()) {
    SetTabStop(true);
    color_ = clWindow;
    // Every change to the items, from whichever caller, arrives at the virtual ItemsChanged, where
    // descendants bring their own data into line.
    items_->OnChange = [this](rtl::TStrings&) { ItemsChanged(); };
}
TCustomListControl::~TCustomListControl() {
    // The callback captures this control, so it is removed before the list itself goes.
    items_->OnChange = nullptr;
}

void TCustomListControl::SetItems(const std::vector<std::string>& items) {
    items_->BeginUpdate();
    items_->Clear();
    items_->AddStrings(items);
    items_->EndUpdate();
}

void TCustomListControl::SetItemIndex(int index) {
    // An index out of range is no error here but means "nothing selected".
    if (index < -1 || index >= items_->Count()) index = -1;
    if (index == itemIndex_) return;
    itemIndex_ = index;
    Invalidate();
}

void TCustomListControl::AddItem(const std::string& item, std::any object) {
    items_->AddObject(item, std::move(object));
}

void TCustomListControl::Clear() {
    items_->Clear();
}

void TCustomListControl::ItemsChanged() {
    // The index is kept by position: inserting above the selected item leaves the same number on a
    // different item. Only an index past the end is dropped.
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    Invalidate();
}

void TCustomListControl::DrawItem(int index, const TRect& rect, TOwnerDrawItemState state, bool ownerDraw) {
    TCanvas& c = Canvas();
    c.SetFont(font_);
    bool selected = (state & odsSelected) != 0;
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(selected ? clHighlight : color_);
    if (selected) c.Font().SetColor(clHighlightText);
    // Font and brush are set before the handler runs, so it can draw with the right colours at
    // once. It has to draw the background too, since nothing is filled for it.
    if (ownerDraw && OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    c.FillRect(rect);
    c.Brush().SetStyle(bsClear);
    if (state & odsDisabled) c.Font().SetColor(clGrayText);
    TRect tr{rect.Left + 2, rect.Top, rect.Right, rect.Bottom};
    c.DrawText(items_->Get(index), tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// ---- combo box

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TCustomListControl(AOwner) {
    SetBounds(0, 0, 145, 21);
}

TCustomComboBox::~TCustomComboBox() {
    // Marks the combo as being destroyed before the popup goes, so that ListClosed raises no
    // OnCloseUp. The popup is freed while this object is still whole, because its callbacks
    // capture it.
    Destroying();
    list_.reset();
}

TListPopup* TCustomComboBox::DropDownList() const {
    return list_ && list_->IsOpen() ? list_.get() : nullptr;
}
TComboBox::TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}

void TCustomComboBox::SetItemIndex(int index) {
    TCustomListControl::SetItemIndex(index);
    if (auto* l = DropDownList()) l->SetHotItem(itemIndex_);
    std::string t = itemIndex_ >= 0 ? Items().Get(itemIndex_) : std::string();
    // Without a selection only the pure drop-down list clears its text; the other styles keep what
    // was typed.
    if (itemIndex_ >= 0 || style_ == csDropDownList) TControl::SetText(t);
}

void TCustomComboBox::SetText(const std::string& v) {
    if (style_ == csDropDownList) {
        // This style can show only its own items: text that is not among them ends as index -1 and
        // an empty caption.
        SetItemIndex(Items().IndexOf(v));
        return;
    }
    TControl::SetText(v);
    // The index is set directly, because SetItemIndex would write the item's text over the text
    // just given.
    itemIndex_ = Items().IndexOf(v);
}

void TCustomComboBox::SelectItem(int index) {
    if (!IsEnabled()) return;
    // A choice must name an existing item, so a bad index throws here, where SetItemIndex would
    // quietly clear the selection.
    if (index < 0 || index >= Items().Count())
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    SetItemIndex(index);
    // The list is closed before the events go out, so handlers find the combo closed with the new
    // item in place.
    if (droppedDown_) SetDroppedDown(false);
    DoChange();
    if (OnSelect) OnSelect(this);
}

void TCustomComboBox::SetDroppedDown(bool v) {
    if (v == droppedDown_) return;
    if (!v) {
        if (list_) list_->Close(); // ListClosed follows
        // Needed if there is no popup. If Close has already led here through OnClose, droppedDown_
        // is false and this second call does nothing.
        ListClosed();
        return;
    }
    // Set before the event, so a handler that asks to drop down again returns at once instead of
    // recursing.
    droppedDown_ = true;
    if (OnDropDown) OnDropDown(this);
    // The handler may have closed the list again or begun to destroy the combo. It may also have
    // filled the items, so they are copied only after this point.
    if (!droppedDown_ || IsDestroying()) return;
    // The popup is created once and reused; contents, font and sizes are handed over afresh at
    // every opening.
    if (!list_) {
        list_ = std::make_unique<TListPopup>(this);
        list_->OnPick = [this](int i) {
            if (IsEnabled()) SelectItem(i);
        };
        list_->OnClose = [this] { ListClosed(); };
    }
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(Items().Count()));
    for (int i = 0; i < Items().Count(); ++i)
        items.push_back(Items().Get(i));
    list_->SetItems(std::move(items));
    list_->Font().Assign(font_);
    list_->SetItemHeight(itemHeight_);
    list_->SetRows(dropDownCount_);
    if (style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable)
        list_->OnDrawItem = [this](TCanvas& c, int i, TRect r, unsigned state) {
            // The item is to be drawn on the popup's canvas, so painting_ points there for this
            // one call and is then put back to what it was.
            TCanvas* saved = painting_;
            painting_ = &c;
            DrawItem(i, r, state, true);
            painting_ = saved;
        };
    else
        list_->OnDrawItem = nullptr;
    list_->DropDown(std::max(width_, dropDownWidth_), itemIndex_);
    Invalidate();
}

void TCustomComboBox::ListClosed() {
    // Closing can be reported by both the popup and SetDroppedDown; this test lets OnCloseUp fire
    // once per opening.
    if (!droppedDown_) return;
    droppedDown_ = false;
    Invalidate();
    if (OnCloseUp && !IsDestroying()) OnCloseUp(this);
}

void TCustomComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomListControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !IsEnabled() || IsDestroying()) return;
    if (style_ == csSimple) return;
    // The 18 pixels match the button that Paint draws. An editable combo opens only there, the
    // fixed lists open on a press anywhere.
    bool onButton = x >= ClientWidth() - 18;
    if (onButton || style_ == csDropDownList || style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable)
        SetDroppedDown(!droppedDown_);
}

void TCustomComboBox::DoExit() {
    // The popup must not stay open once the focus has left, and it is closed before the base
    // reports the exit.
    SetDroppedDown(false);
    TCustomListControl::DoExit();
}

void TCustomComboBox::ItemsChanged() {
    TCustomListControl::ItemsChanged();
    // If the selected item went away, this style must not go on showing its text.
    if (style_ == csDropDownList && itemIndex_ < 0) TControl::SetText("");
}

void TCustomComboBox::KeyDown(int& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    int n = Items().Count();
    if (n == 0) return;
    if ((key == VK_DOWN && (shift & ssAlt)) || key == VK_F4) {
        if (style_ != csSimple) SetDroppedDown(!droppedDown_);
        // Returns so that Alt+Down only opens or closes the list and does not also move to the
        // next item.
        return;
    }
    if (key == VK_DOWN && itemIndex_ < n - 1) SelectItem(itemIndex_ + 1);
    if (key == VK_UP && itemIndex_ > 0) SelectItem(itemIndex_ - 1);
    // Home and End go through SelectItem even when that item is already selected, so the change
    // events fire then too. Up and Down stop at the ends.
    if (key == VK_HOME) SelectItem(0);
    if (key == VK_END) SelectItem(n - 1);
}

void TCustomComboBox::KeyPress(std::string& key) {
    TWinControl::KeyPress(key);
    if (key.empty() || key == "\r" || key == "\x1b") return;
    if (style_ == csDropDownList || style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable) {
        // the first item that starts with the typed character
        for (int i = 0; i < Items().Count(); ++i)
            if (rtl::StartsText(key, Items().Get(i))) {
                // The search ends at the first match, selected already or not, so typing the same
                // letter again does not go on to a second match.
                if (i != itemIndex_) SelectItem(i);
                break;
            }
        return;
    }
    std::string t = text_;
    if (key == "\b") {
        if (t.empty()) return;
        // Cuts a whole character, not a byte: "aé" has 2 characters in 3 bytes and becomes "a".
        // Typing and deleting work at the end of the text only.
        std::size_t cut = Utf8ByteOffset(t, Utf8CharCount(t) - 1);
        t.resize(cut);
    } else {
        if (static_cast<unsigned char>(key[0]) < 32) return;
        if (maxLength_ > 0 && Utf8CharCount(t) >= maxLength_) return;
        t += key;
    }
    TControl::SetText(t);
    // The index follows the typed text: it is the matching item, or -1 as long as none matches.
    itemIndex_ = Items().IndexOf(t);
    DoChange();
}

void TCustomComboBox::Paint(TCanvas& canvas) {
    painting_ = &canvas;
    TRect r = ClientRect();
    canvas.Brush().SetColor(IsEnabled() ? color_ : clBtnFace);
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(r);
    TRect frame = r;
    Frame3D(canvas, frame, clBtnShadow, clBtnHighlight, 1);
    TRect btn{r.Right - 18, r.Top + 1, r.Right - 1, r.Bottom - 1};
    canvas.Brush().SetColor(clBtnFace);
    canvas.FillRect(btn);
    int cx = (btn.Left + btn.Right) / 2, cy = (btn.Top + btn.Bottom) / 2;
    canvas.Brush().SetColor(clBtnText);
    canvas.Pen().SetColor(clBtnText);
    canvas.Polygon({{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}});
    TRect tr{r.Left + 2, r.Top + 2, btn.Left - 1, r.Bottom - 2};
    bool owner = style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable;
    // With no item selected there is no index to hand to the draw handler, so the owner-drawn
    // styles then show their text the plain way.
    if (owner && itemIndex_ >= 0) {
        // odsSelected is not passed, so the closed box is painted in normal colours even with the
        // focus.
        DrawItem(itemIndex_, tr, Focused() ? static_cast<unsigned>(odsFocused) : 0u, true);
    } else {
        canvas.SetFont(font_);
        if (!IsEnabled()) canvas.Font().SetColor(clGrayText);
        canvas.Brush().SetStyle(bsClear);
        canvas.DrawText(text_, tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    painting_ = nullptr;
}

// ---- list box

TCustomListBox::TCustomListBox(TComponent* AOwner) : TCustomListControl(AOwner) {
    SetBounds(0, 0, 121, 97);
    barTrack_.Attach([this] { return VertScrollBar(); }, [this](int pos) { SetTopIndex(pos); });
}

TScrollBarGeometry TCustomListBox::VertScrollBar() const {
    TScrollBarGeometry g;
    // itemHeight_ must not be 0, as it divides here. At least one item counts as visible, however
    // low the box is.
    int visible = std::max(1, ClientHeight() / itemHeight_);
    // The bar appears only if the items do not all fit; until then the empty Bar tells ItemRect
    // and Paint that there is none.
    if (Items().Count() <= visible) return g;
    g.Bar = {ClientWidth() - 1 - kScrollBarSize, 1, ClientWidth() - 1, ClientHeight() - 1};
    g.Max = Items().Count();
    g.Page = visible;
    g.Position = topIndex_;
    return g;
}
TListBox::TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

void TCustomListBox::ItemsChanged() {
    // The flags stay with positions, and new places start unselected. They are resized before the
    // base runs, so that their number fits the items again.
    selected_.resize(static_cast<std::size_t>(Items().Count()), false);
    TCustomListControl::ItemsChanged();
    // Setting the same top again clamps it, in case the list has become shorter.
    SetTopIndex(topIndex_);
}

void TCustomListBox::SetMultiSelect(bool v) {
    multiSelect_ = v;
    // The two modes keep their selection in different places, so a switch starts from an empty
    // one.
    ClearSelection();
}

bool TCustomListBox::Selected(int index) const {
    if (index < 0 || index >= Items().Count())
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    if (!multiSelect_) return index == itemIndex_;
    // The size test covers flags that have not yet caught up with the items; those count as
    // unselected.
    return index < static_cast<int>(selected_.size()) && selected_[static_cast<std::size_t>(index)];
}

void TCustomListBox::SetSelected(int index, bool v) {
    if (index < 0 || index >= Items().Count())
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    if (!multiSelect_) {
        if (v)
            SetItemIndex(index);
        else if (index == itemIndex_)
            SetItemIndex(-1);
        return;
    }
    selected_.resize(static_cast<std::size_t>(Items().Count()), false);
    selected_[static_cast<std::size_t>(index)] = v;
    Invalidate();
}

int TCustomListBox::SelCount() const {
    // In single mode there is no count, and -1 says so.
    if (!multiSelect_) return -1;
    return static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
}

void TCustomListBox::SelectAll() {
    if (!multiSelect_) return;
    selected_.assign(static_cast<std::size_t>(Items().Count()), true);
    Invalidate();
}

void TCustomListBox::ClearSelection() {
    selected_.assign(static_cast<std::size_t>(Items().Count()), false);
    // In multiple mode the item index stays, so the focused position is not lost with the
    // selection.
    if (!multiSelect_) SetItemIndex(-1);
    Invalidate();
}

void TCustomListBox::SetItemIndex(int index) {
    TCustomListControl::SetItemIndex(index);
    if (multiSelect_ && itemIndex_ >= 0) {
        selected_.resize(static_cast<std::size_t>(Items().Count()), false);
        // This adds the item to the selection and leaves the others; callers that want it alone
        // clear the flags first, as the mouse and key handlers do.
        selected_[static_cast<std::size_t>(itemIndex_)] = true;
    }
    int visible = std::max(1, ClientHeight() / itemHeight_);
    if (itemIndex_ >= 0 && itemIndex_ < topIndex_) SetTopIndex(itemIndex_);
    // Scrolls just far enough: with 5 visible, item 9 makes 5 the top one.
    if (itemIndex_ >= topIndex_ + visible) SetTopIndex(itemIndex_ - visible + 1);
}

void TCustomListBox::SetTopIndex(int i) {
    int visible = std::max(1, ClientHeight() / itemHeight_);
    // The last page stays full: 20 items with 5 visible allow a top of 15, and a list that fits
    // stays at 0.
    topIndex_ = std::clamp(i, 0, std::max(0, Items().Count() - visible));
    Invalidate();
}

int TCustomListBox::HeightOf(int index) const {
    if (style_ != lbOwnerDrawVariable || !OnMeasureItem) return itemHeight_;
    int h = itemHeight_;
    // The handler finds the default height in h and may change it. The result is kept at 1 or
    // more, so each item takes up some room.
    OnMeasureItem(const_cast<TCustomListBox*>(this), index, h);
    return std::max(1, h);
}

TRect TCustomListBox::ItemRect(int index) const {
    int w = ClientWidth() - (VertScrollBar().Bar.IsEmpty() ? 0 : kScrollBarSize + 1);
    if (style_ != lbOwnerDrawVariable || !OnMeasureItem)
        return Bounds(0, (index - topIndex_) * itemHeight_, w, itemHeight_);
    // Heights differ, so the items from the top one down to this one are added up.
    int y = 0;
    for (int i = topIndex_; i < index; ++i)
        y += HeightOf(i);
    return Bounds(0, y, w, HeightOf(index));
}

int TCustomListBox::ItemAtPos(TPoint p, bool existing) const {
    if (p.Y < 0) return -1;
    int y = 0;
    for (int i = topIndex_; i < Items().Count(); ++i) {
        int h = HeightOf(i);
        if (p.Y < y + h) return i;
        y += h;
    }
    // Below the last item the answer is -1, or the item count if the caller does not insist on an
    // existing item, which then marks the place after the last.
    return existing ? -1 : Items().Count();
}

void TCustomListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (IsEnabled() && button == mbLeft && barTrack_.Down({x, y})) {
        TWinControl::MouseDown(button, shift, x, y);
        return;
    }
    if (IsEnabled() && button == mbLeft) {
        int i = ItemAtPos({x, y});
        if (i >= 0) {
            if (multiSelect_ && (shift & ssCtrl)) {
                SetSelected(i, !Selected(i));
                // The index is set directly, since SetItemIndex would switch the item on again
                // right after a toggle switched it off.
                itemIndex_ = i;
            } else if (multiSelect_ && extendedSelect_ && (shift & ssShift) && anchor_ >= 0) {
                // The range replaces the old selection. With the anchor at 2, a click on 5 selects
                // 2 to 5; the anchor stays, so a further Shift+click on 1 selects 1 to 2.
                selected_.assign(selected_.size(), false);
                for (int k = std::min(anchor_, i); k <= std::max(anchor_, i); ++k)
                    selected_[static_cast<std::size_t>(k)] = true;
                itemIndex_ = i;
            } else {
                if (multiSelect_) selected_.assign(selected_.size(), false);
                SetItemIndex(i);
                anchor_ = i;
            }
            Invalidate();
        }
    }
    // The base call comes last, so whatever it sets off sees the selection as the click left it.
    TCustomListControl::MouseDown(button, shift, x, y);
}

void TCustomListBox::KeyDown(int& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    int n = Items().Count();
    if (n == 0) return;
    int next = itemIndex_;
    // With nothing selected the index is -1, and both Down and Up lead to item 0.
    if (key == VK_DOWN) next = std::min(n - 1, itemIndex_ + 1);
    if (key == VK_UP) next = std::max(0, itemIndex_ - 1);
    if (key == VK_HOME) next = 0;
    if (key == VK_END) next = n - 1;
    if (next != itemIndex_) {
        if (multiSelect_) selected_.assign(selected_.size(), false);
        SetItemIndex(next);
        // Only a real change of the index counts as a click, so Down on the last item reports
        // nothing.
        Click();
    }
}

void TCustomListBox::MouseMove(TShiftState shift, int x, int y) {
    if (barTrack_.Drag({x, y})) return;
    TCustomListControl::MouseMove(shift, x, y);
}

void TCustomListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    barTrack_.Up();
    TCustomListControl::MouseUp(button, shift, x, y);
}

bool TCustomListBox::MouseWheel(TShiftState shift, int delta, TPoint pos) {
    if (TControl::MouseWheel(shift, delta, pos)) return true;
    SetTopIndex(topIndex_ - delta / 120 * 3);
    return true;
}

void TCustomListBox::Paint(TCanvas& canvas) {
    TCustomControl::Paint(canvas);
    // Paint set the canvas up for PaintContent; draw the items on the same canvas.
    TRect r = ClientRect();
    for (int i = topIndex_; i < Items().Count(); ++i) {
        TRect ir = ItemRect(i);
        // Items follow one another downwards, so the first one below the visible area ends the
        // loop.
        if (ir.Top >= r.Bottom) break;
        TOwnerDrawItemState st = 0;
        if (Selected(i)) st |= odsSelected;
        if (i == itemIndex_ && Focused()) st |= odsFocused;
        canvas.SetFont(font_);
        bool selected = (st & odsSelected) != 0;
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(selected ? clHighlight : color_);
        if (selected) canvas.Font().SetColor(clHighlightText);
        if (style_ != lbStandard && OnDrawItem) {
            // Points the control at the canvas in use while the handler draws, and is cleared
            // directly afterwards.
            painting_ = &canvas;
            OnDrawItem(this, i, ir, st);
            painting_ = nullptr;
            continue;
        }
        canvas.FillRect(ir);
        canvas.Brush().SetStyle(bsClear);
        // ItemTextOffset leaves room on the left, which the check list uses for its boxes.
        TRect tr{ir.Left + ItemTextOffset(), ir.Top, ir.Right, ir.Bottom};
        canvas.DrawText(Items().Get(i), tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (auto g = VertScrollBar(); !g.Bar.IsEmpty()) g.Paint(canvas);
    // Bar and frame are drawn after the items, whose backgrounds would otherwise cover the frame.
    TRect frame = r;
    Frame3D(canvas, frame, clBtnShadow, clBtnHighlight, 1);
}

// ---- check list box

TCheckListBox::TCheckListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

void TCheckListBox::ItemsChanged() {
    // Marks and disabled flags belong to positions, not to texts; new places start unchecked and
    // enabled. They are resized before the base brings selection and scrolling into line.
    states_.resize(static_cast<std::size_t>(Items().Count()), cbUnchecked);
    disabled_.resize(static_cast<std::size_t>(Items().Count()), false);
    TCustomListBox::ItemsChanged();
}

TCheckBoxState TCheckListBox::State(int index) const {
    if (index < 0 || index >= Items().Count())
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return index < static_cast<int>(states_.size()) ? states_[static_cast<std::size_t>(index)] : cbUnchecked;
}

void TCheckListBox::SetState(int index, TCheckBoxState s) {
    // Called only for its range check, which throws before the vectors below are indexed.
    State(index);
    states_.resize(static_cast<std::size_t>(Items().Count()), cbUnchecked);
    states_[static_cast<std::size_t>(index)] = s;
    Invalidate();
}

bool TCheckListBox::ItemEnabled(int index) const {
    State(index);
    return index >= static_cast<int>(disabled_.size()) || !disabled_[static_cast<std::size_t>(index)];
}

void TCheckListBox::SetItemEnabled(int index, bool v) {
    State(index);
    disabled_.resize(static_cast<std::size_t>(Items().Count()), false);
    disabled_[static_cast<std::size_t>(index)] = !v;
    Invalidate();
}

void TCheckListBox::CheckAll(TCheckBoxState state, bool allowGrayed, bool allowDisabled) {
    for (int i = 0; i < Items().Count(); ++i) {
        if (!allowDisabled && !ItemEnabled(i)) continue;
        // "Grayed" refers to the item's present state: without allowGrayed such items are left as
        // they are. No OnClickCheck is raised here, unlike in Command.
        if (!allowGrayed && State(i) == cbGrayed) continue;
        SetState(i, state);
    }
}

void TCheckListBox::Command(int what) {
    bool changed = false;
    for (int i = 0; i < Items().Count(); ++i) {
        if (!ItemEnabled(i)) continue;
        TCheckBoxState s = State(i);
        // 0 checks, 1 unchecks, and any other number inverts, with gray becoming checked.
        TCheckBoxState n = what == 0        ? cbChecked
                           : what == 1      ? cbUnchecked
                           : s == cbChecked ? cbUnchecked
                                            : cbChecked;
        if (n == s) continue;
        SetState(i, n);
        changed = true;
    }
    // One event stands for the whole command, and none is sent if every enabled item was already
    // in the wanted state.
    if (changed && OnClickCheck && !IsLoading()) OnClickCheck(this);
}

int TCheckListBox::CheckedCount() const {
    int n = 0;
    for (int i = 0; i < Items().Count(); ++i)
        n += State(i) == cbChecked;
    return n;
}

void TCheckListBox::ToggleItem(int index) {
    // The control is tested first; ItemEnabled then throws if the index is out of range.
    if (!IsEnabled() || !ItemEnabled(index)) return;
    TCheckBoxState s = State(index);
    SetState(index, s == cbUnchecked ? (allowGrayed_ ? cbGrayed : cbChecked)
                    : s == cbChecked ? cbUnchecked
                                     : cbChecked);
    if (OnClickCheck) OnClickCheck(this);
}

void TCheckListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomListBox::MouseDown(button, shift, x, y);
    if (button != mbLeft || !IsEnabled()) return;
    int i = ItemAtPos({x, y});
    // Only the strip left of the text toggles the box; a click on the text just selects the item.
    if (i >= 0 && x < ItemTextOffset()) ToggleItem(i);
}

void TCheckListBox::KeyPress(std::string& key) {
    TCustomListBox::KeyPress(key);
    if (key == " " && itemIndex_ >= 0) {
        key.clear();
        // The key is emptied first, so the same space is not acted on again after the toggle.
        ToggleItem(itemIndex_);
    }
}

void TCheckListBox::Paint(TCanvas& canvas) {
    // The base paints the complete list first, and the boxes then go over it in the strip that the
    // text offset left free.
    TCustomListBox::Paint(canvas);
    for (int i = TopIndex(); i < Items().Count(); ++i) {
        TRect ir = ItemRect(i);
        if (ir.Top >= ClientHeight()) break;
        // The box is centred in its row: a row 16 high puts it (16 - 13) / 2 = 1 pixel down.
        TRect box = Bounds(ir.Left + 2, ir.Top + (ir.Height() - 13) / 2, 13, 13);
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(ItemEnabled(i) ? clWindow : clBtnFace);
        canvas.Pen().SetColor(clBtnShadow);
        canvas.Rectangle(box);
        if (State(i) != cbUnchecked) {
            canvas.Pen().SetColor(State(i) == cbGrayed ? clGrayText : clWindowText);
            canvas.Polyline(
                {{box.Left + 3, box.Top + 6}, {box.Left + 5, box.Top + 9}, {box.Left + 10, box.Top + 3}});
        }
    }
}

} // namespace vcl
