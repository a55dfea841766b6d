// Menus on the popup layer: pop-up menus, the menu bar's drop-downs and sub-menus, and the tracking
// of the menu bar by the mouse and the keys.

#include <algorithm>

#include "rtl/Strings.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

namespace vcl {

// Returns the lower-cased character after the first single '&', or an empty string. A doubled '&'
// is skipped as a pair, so "Save && &Exit" gives "e", and a trailing '&' marks nothing. Utf8Sub
// takes a whole character, so accelerators outside ASCII work as well.
std::string AccelCharOf(const std::string& caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return rtl::AnsiLowerCase(Utf8Sub(caption.substr(i + 1), 0, 1));
    }
    return {};
}

namespace {
constexpr int kMenuBorder = 2;
constexpr int kBarHeight = 20;

// Disabled items count as selectable: they can be highlighted, and Activate refuses them
// separately.
bool Selectable(const TMenuItem* it) {
    return it && !it->IsLine() && it->Visible();
}
} // namespace

// ---- lists of items

TMenuPopup::TMenuPopup(TMenu* menu, TMenuItem* parent, TControl* owner, TMenuPopup* parentPopup)
    : TPopupSurface(pkMenu, owner), menu_(menu), parent_(parent), parentPopup_(parentPopup) {}

TMenuPopup::~TMenuPopup() {
    // The sub-menu points back to this list, so it goes first, while the members here still exist.
    sub_.reset();
}

void TMenuPopup::Closing() {
    if (sub_) sub_->Close();
}

TMenuItem* TMenuPopup::Item(int row) const {
    if (row < 0 || row >= ItemCount())
        throw rtl::EListError("List index out of bounds (" + std::to_string(row) + ")");
    return rows_[static_cast<std::size_t>(row)];
}

// Returns -1 for an item without a row, as hidden items have none.
int TMenuPopup::RowOf(const TMenuItem* item) const {
    auto it = std::find(rows_.begin(), rows_.end(), item);
    return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

// Gives an empty rectangle for a bad row, whereas Item throws.
TRect TMenuPopup::ItemRect(int row) const {
    if (row < 0 || row >= ItemCount()) return {};
    return rects_[static_cast<std::size_t>(row)];
}

// Fills rows_ and rects_ in parallel with the visible items only, so a row number can differ from
// the item's index in its parent. It must run before the list is placed, because it sets the size.
void TMenuPopup::Layout() {
    rows_.clear();
    rects_.clear();
    TCanvas measure;
    int width = 0, y = kMenuBorder;
    std::vector<int> heights;
    for (int i = 0; i < parent_->Count(); ++i) {
        TMenuItem* it = parent_->Items(i);
        if (!it->Visible()) continue;
        int w = 0, h = 0;
        it->Measure(measure, w, h);
        rows_.push_back(it);
        heights.push_back(h);
        width = std::max(width, w);
    }
    // A second pass, as the common width is known only after measuring the items. Two items 100
    // wide and 18 high get tops 2 and 20, and the list becomes 104 by 40.
    for (int h : heights) {
        rects_.push_back(Bounds(kMenuBorder, y, width, h));
        y += h;
    }
    SetBounds(Bounds(BoundsRect().Left, BoundsRect().Top, width + 2 * kMenuBorder, y + kMenuBorder));
}

TMenuPopup* TMenuPopup::Root() {
    TMenuPopup* p = this;
    while (p->parentPopup_)
        p = p->parentPopup_;
    return p;
}

void TMenuPopup::SetHotItem(int row) {
    // A row out of range means no highlight.
    if (row < -1 || row >= ItemCount()) row = -1;
    if (row == hot_) return;
    hot_ = row;
    Invalidate();
}

void TMenuPopup::Paint(TCanvas& c) {
    TRect r{0, 0, BoundsRect().Width(), BoundsRect().Height()};
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clMenu);
    c.FillRect(r);
    TRect frame = r;
    Frame3D(c, frame, clBtnHighlight, clBtnShadow, 1);
    for (int i = 0; i < ItemCount(); ++i) {
        TMenuItem* it = rows_[static_cast<std::size_t>(i)];
        TOwnerDrawState st = 0;
        if (i == hot_ && !it->IsLine()) st |= odSelected;
        if (!it->Enabled()) st |= odDisabled | odGrayed;
        if (it->Checked()) st |= odChecked;
        if (it->Default()) st |= odDefault;
        // Reset for each item, so a font set while drawing one does not carry over to the next.
        c.SetFont(TFont());
        it->DrawItem(c, rects_[static_cast<std::size_t>(i)], st);
    }
}

// Ignores separators and disabled items, opens the sub-menu of an item that has one, and otherwise
// closes the menu and clicks the item.
void TMenuPopup::Activate(int row, bool byKey) {
    if (row < 0 || row >= ItemCount()) return;
    TMenuItem* it = rows_[static_cast<std::size_t>(row)];
    if (!Selectable(it) || !it->Enabled()) return;
    SetHotItem(row);
    if (it->Count() > 0) {
        // MouseMove comes here on each move over the item, so a sub-menu already showing is kept
        // and not rebuilt.
        if (SubMenu() && SubMenu()->parent_ == it) {
            if (byKey) SubMenu()->SetHotItem(0);
            return;
        }
        sub_.reset();
        sub_ = std::make_unique<TMenuPopup>(menu_, it, Owner(), this);
        sub_->Layout();
        TRect ir = ItemRect(row);
        // Item rectangles are relative to the list; adding the list's origin gives the anchor in
        // the coordinates used for placing.
        TRect anchor = OffsetRect(ir, BoundsRect().Left, BoundsRect().Top);
        sub_->PlaceAt(anchor, {sub_->BoundsRect().Width(), sub_->BoundsRect().Height()}, true);
        if (byKey)
            for (int i = 0; i < sub_->ItemCount(); ++i)
                if (Selectable(sub_->Item(i))) {
                    // Set directly, since the list is not open yet and needs no repaint.
                    sub_->hot_ = i;
                    break;
                }
        sub_->Open();
        return;
    }
    // a command: the menu closes first, then the item is clicked (which may free the menu)
    TMenu* menu = menu_;
    menu->CloseList();
    if (auto* bar = dynamic_cast<TMainMenu*>(menu)) bar->CloseBar();
    it->Click();
}

void TMenuPopup::MouseDown(TMouseButton, TShiftState shift, int x, int y) {
    MouseMove(shift, x, y); // as if the mouse came there first
}

void TMenuPopup::MouseUp(TMouseButton button, TShiftState, int x, int y) {
    // Buttons other than the middle one choose an item.
    if (button == mbMiddle) return;
    int row = ItemAt({x, y});
    // Items with a sub-menu are left out because moving onto them has already opened it.
    if (row >= 0 && Item(row)->Count() == 0) Activate(row, false);
}

void TMenuPopup::MouseMove(TShiftState, int x, int y) {
    int row = ItemAt({x, y});
    // Off the rows, for example on the border, the highlight and an open sub-menu stay.
    if (row < 0) return;
    SetHotItem(row);
    TMenuItem* it = Item(row);
    if (it->Count() > 0 && it->Enabled())
        Activate(row, false);
    else if (sub_)
        sub_->Close();
}

bool TMenuPopup::KeyDown(int key, TShiftState shift) {
    // Null in a sub-menu, so that Left there closes just that list instead of moving along the
    // bar.
    auto* bar = parentPopup_ ? nullptr : dynamic_cast<TMainMenu*>(menu_);
    auto step = [&](int dir) {
        int n = ItemCount();
        if (n == 0) return;
        int i = hot_;
        for (int k = 0; k < n; ++k) {
            // Wraps at both ends; adding n keeps the remainder from going negative. With 4 rows,
            // down from 3 gives (3+1+4)%4 = 0 and up from 0 gives 3. With no highlight, it starts
            // at the first or last row.
            i = i < 0 ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
            if (Selectable(Item(i))) break;
        }
        SetHotItem(i);
    };
    switch (key) {
    case VK_DOWN:
        step(1);
        return true;
    case VK_UP:
        step(-1);
        return true;
    case VK_HOME:
        // Clearing the highlight makes step start from the end, so a separator or hidden entry
        // there is still passed over.
        hot_ = -1;
        step(1);
        return true;
    case VK_END:
        hot_ = -1;
        step(-1);
        return true;
    case VK_RIGHT:
        if (hot_ >= 0 && Item(hot_)->Count() > 0 && Item(hot_)->Enabled()) {
            Activate(hot_, true);
        } else if (auto* b = dynamic_cast<TMainMenu*>(menu_); b && b->hot_ >= 0) {
            b->OpenBarItem(b->NextBarItem(b->hot_, 1), true); // frees this list
        }
        return true;
    case VK_LEFT:
        if (parentPopup_)
            Close();
        else if (bar && bar->hot_ >= 0)
            bar->OpenBarItem(bar->NextBarItem(bar->hot_, -1), true); // frees this list
        return true;
    case VK_RETURN:
        if (hot_ >= 0) Activate(hot_, true);
        return true;
    case VK_ESCAPE:
        // Closes this list alone, so Esc in a sub-menu goes back one level; Alt and F10 dismiss
        // the whole menu.
        Close();
        return true;
    case VK_MENU:
    case VK_F10:
        Dismiss();
        return true;
    default:
        return !(shift & (ssCtrl | ssAlt)) && key != VK_TAB; // other keys stay in the menu
    }
}

// Activates the first enabled item with this accelerator. It returns true without a match too, so
// typed characters stay in the menu.
bool TMenuPopup::KeyPress(const std::string& ch) {
    std::string c = rtl::AnsiLowerCase(ch);
    for (int i = 0; i < ItemCount(); ++i) {
        TMenuItem* it = Item(i);
        if (Selectable(it) && it->Enabled() && AccelCharOf(it->Caption()) == c) {
            Activate(i, true);
            return true;
        }
    }
    return true;
}

// Lets a press reach the menu bar when it falls on a bar item other than the open one, so that one
// click can switch drop-downs.
bool TMenuPopup::LetsPressThrough(TPoint screen) const {
    auto* bar = dynamic_cast<TMainMenu*>(menu_);
    TCustomForm* form = bar ? bar->Form() : nullptr;
    if (!form) return false;
    int i = bar->BarItemAt(form->ScreenToClient(screen));
    return i >= 0 && i != bar->hot_;
}

void TMenuPopup::Dismiss() {
    // Copied first, so nothing after CloseList reads this list's members.
    TMenu* menu = menu_;
    menu->CloseList();
    if (auto* bar = dynamic_cast<TMainMenu*>(menu)) bar->CloseBar();
}

// ---- menus

TMenuPopup* TMenu::OpenList() const {
    return list_ && list_->IsOpen() ? list_.get() : nullptr;
}

void TMenu::CloseList() {
    // The list is closed but stays in list_, so a list whose own method led here still exists when
    // the call returns. The next OpenListAt replaces it.
    if (list_) list_->Close();
}

// Replacing list_ frees the previous list. A method of that list which leads here must not use its
// members afterwards, which is why KeyDown returns straight away.
TMenuPopup* TMenu::OpenListAt(TMenuItem* parent, TControl* owner, TPoint screen, const TRect* anchor) {
    CloseList();
    list_ = std::make_unique<TMenuPopup>(this, parent, owner, nullptr);
    list_->Layout();
    TSize size{list_->BoundsRect().Width(), list_->BoundsRect().Height()};
    if (anchor)
        list_->PlaceAt(*anchor, size);
    else
        list_->PlaceAt(Bounds(screen.X, screen.Y, 0, 0), size);
    list_->Open();
    return list_.get();
}

// ---- the bar

TCustomForm* TMainMenu::Form() const {
    return static_cast<TCustomForm*>(form_.Get());
}

void TMainMenu::SetForm(TCustomForm* form) {
    // Done before form_ changes, as the open list was made for the old form.
    CloseList();
    hot_ = -1;
    form_ = form;
}

// The bar lies above the client area, from y = -20 to 0. Widths add up from the left over visible
// items: with captions 30 and 40 wide, the second item spans x = 44 to 98.
TRect TMainMenu::BarItemRect(int index) const {
    TCustomForm* form = Form();
    if (!form || index < 0 || index >= Items()->Count() || !Items()->Items(index)->Visible()) return {};
    TCanvas measure;
    measure.SetFont(form->Font());
    int x = 0;
    for (int i = 0; i < Items()->Count(); ++i) {
        TMenuItem* it = Items()->Items(i);
        if (!it->Visible()) continue;
        std::string text = it->Caption();
        text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
        int w = measure.TextWidth(text) + 14;
        if (i == index) return {x, -kBarHeight, x + w, 0};
        x += w;
    }
    return {};
}

int TMainMenu::BarItemAt(TPoint p) const {
    for (int i = 0; i < Items()->Count(); ++i)
        if (BarItemRect(i).Contains(p)) return i;
    return -1;
}

void TMainMenu::SetHot(int index) {
    if (index == hot_) return;
    hot_ = index;
    if (auto* f = Form()) f->Invalidate();
}

// Finds the next visible item with wrapping; from -1 it starts at the first or last, depending on
// step. The starting item is tried last, so a sole visible item yields itself. Disabled items are
// not skipped.
int TMainMenu::NextBarItem(int from, int step) const {
    int n = Items()->Count();
    if (n == 0) return -1;
    int i = from;
    for (int k = 0; k < n; ++k) {
        i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
        if (Items()->Items(i)->Visible()) return i;
    }
    return -1;
}

void TMainMenu::OpenBarItem(int index, bool byKey) {
    TCustomForm* form = Form();
    if (!form || index < 0 || index >= Items()->Count()) return;
    TMenuItem* it = Items()->Items(index);
    // A disabled item still takes the highlight, so the arrow keys can travel across it.
    if (!it->Visible() || !it->Enabled()) {
        CloseList();
        SetHot(index);
        return;
    }
    // An item without sub-items acts as a command; the bar is left before the click handler runs.
    if (it->Count() == 0) {
        CloseList();
        CloseBar();
        it->Click();
        return;
    }
    TRect r = BarItemRect(index);
    TPoint tl = form->ClientToScreen({r.Left, r.Top});
    TRect anchor = Bounds(tl.X, tl.Y, r.Width(), r.Height());
    SetHot(index);
    // a drop-down closed by Esc leaves the bar item selected; closed otherwise, the bar is left too
    TMenuPopup* list = OpenListAt(it, form, {anchor.Left, anchor.Bottom}, &anchor);
    // Opened by key, the list starts with its first selectable row highlighted; opened by mouse,
    // it waits for the pointer.
    if (byKey)
        for (int i = 0; i < list->ItemCount(); ++i)
            if (Selectable(list->Item(i))) {
                list->hot_ = i;
                break;
            }
}

void TMainMenu::CloseBar() {
    CloseList();
    SetHot(-1);
}

void TMainMenu::ToggleBar() {
    if (hot_ >= 0)
        CloseBar();
    else
        SetHot(NextBarItem(-1, 1));
}

// Kind 0 is handled as a press and kind 2 as a move; the result says whether the bar claims the
// event. A press off the items leaves the bar, and a press on the item whose list is open closes
// it.
bool TMainMenu::BarMouse(int kind, TPoint p) {
    int i = BarItemAt(p);
    if (kind == 0) {
        if (i < 0) {
            CloseBar();
            return p.Y < 0;
        }
        if (OpenList() && hot_ == i)
            CloseBar();
        else
            OpenBarItem(i, false);
        return true;
    }
    if (kind == 2 && OpenList() && i >= 0 && i != hot_) {
        OpenBarItem(i, false); // the open drop-down follows the mouse along the bar
        return true;
    }
    return p.Y < 0 && p.Y >= -kBarHeight;
}

bool TMainMenu::BarKeyDown(int key, TShiftState shift) {
    // Plain F10 only; with Shift, Ctrl or Alt it falls through.
    if (key == VK_F10 && !(shift & (ssShift | ssCtrl | ssAlt))) {
        ToggleBar();
        return true;
    }
    if ((shift & ssAlt) && !(shift & ssCtrl) &&
        ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) {
        // Key codes for letters are upper case while AccelCharOf returns lower case, so 'F'
        // becomes 'f' before comparing.
        std::string c(1, static_cast<char>(key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key));
        for (int i = 0; i < Items()->Count(); ++i) {
            TMenuItem* it = Items()->Items(i);
            if (it->Visible() && it->Enabled() && AccelCharOf(it->Caption()) == c) {
                OpenBarItem(i, true);
                return true;
            }
        }
        return false;
    }
    // While a list is open, the keys belong to its own KeyDown.
    if (hot_ < 0 || OpenList()) return false;
    switch (key) {
    case VK_LEFT:
        SetHot(NextBarItem(hot_, -1));
        return true;
    case VK_RIGHT:
        SetHot(NextBarItem(hot_, 1));
        return true;
    case VK_DOWN:
    case VK_UP:
    case VK_RETURN:
        OpenBarItem(hot_, true);
        return true;
    case VK_ESCAPE:
        CloseBar();
        return true;
    default:
        return true; // the bar holds the keys while it is active
    }
}

// Matches the typed character and not a key code, so accelerators outside A-Z and 0-9 work while
// the bar is active. An unmatched character is still claimed.
bool TMainMenu::BarChar(const std::string& ch) {
    if (hot_ < 0 || OpenList()) return false;
    std::string c = rtl::AnsiLowerCase(ch);
    for (int i = 0; i < Items()->Count(); ++i) {
        TMenuItem* it = Items()->Items(i);
        if (it->Visible() && it->Enabled() && AccelCharOf(it->Caption()) == c) {
            OpenBarItem(i, true);
            return true;
        }
    }
    return true;
}

} // namespace vcl
