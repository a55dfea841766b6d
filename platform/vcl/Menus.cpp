/*
 * Keeps a menu as a tree of items, turns shortcuts into text and back, and paints the items of a
 * bar or list. Each menu owns a root item, and that root alone carries the pointer to its menu, so
 * other items reach the menu by climbing their parents. Adding, removing or hiding items just
 * below the root of a main menu tells its form that the bar changed. A key press goes from
 * IsShortCut through a search of the tree to Click, which updates checks before calling OnClick.
 * Owner-draw handlers can replace the plain look.
 */
#include "vcl/Menus.h"

#include <algorithm>

#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/StockPictures.h"

namespace vcl {

// The low byte holds the key and the top three bits the modifiers, so Ctrl with 'C' (0x43) gives
// 0x4043.
TShortCut ShortCut(int key, unsigned shift) {
    TShortCut sc = static_cast<TShortCut>(key & 0xFF);
    if (shift & ssShift) sc |= scShift;
    if (shift & ssCtrl) sc |= scCtrl;
    if (shift & ssAlt) sc |= scAlt;
    return sc;
}

namespace {
// The one table of key names, used for both directions so that they agree. An empty result means
// the key has no name.
std::string KeyName(int key) {
    if (key >= 'A' && key <= 'Z') return std::string(1, static_cast<char>(key));
    if (key >= '0' && key <= '9') return std::string(1, static_cast<char>(key));
    if (key >= VK_F1 && key <= VK_F12) return "F" + std::to_string(key - VK_F1 + 1);
    switch (key) {
    case VK_BACK:
        return "BkSp";
    case VK_TAB:
        return "Tab";
    case VK_RETURN:
        return "Enter";
    case VK_ESCAPE:
        return "Esc";
    case VK_SPACE:
        return "Space";
    case VK_PRIOR:
        return "PgUp";
    case VK_NEXT:
        return "PgDn";
    case VK_END:
        return "End";
    case VK_HOME:
        return "Home";
    case VK_LEFT:
        return "Left";
    case VK_UP:
        return "Up";
    case VK_RIGHT:
        return "Right";
    case VK_DOWN:
        return "Down";
    case VK_INSERT:
        return "Ins";
    case VK_DELETE:
        return "Del";
    default:
        return {};
    }
}
} // namespace

std::string ShortCutToText(TShortCut sc) {
    std::string name = KeyName(sc & 0xFF);
    // Without a key name the modifiers are dropped too, so no text such as "Ctrl+" comes out.
    if (name.empty()) return {};
    // The order is fixed: 0x6043 gives "Shift+Ctrl+C".
    std::string out;
    if (sc & scShift) out += "Shift+";
    if (sc & scCtrl) out += "Ctrl+";
    if (sc & scAlt) out += "Alt+";
    return out + name;
}

TShortCut TextToShortCut(const std::string& text) {
    TShortCut mods = 0;
    std::string rest = text;
    // Strips modifier prefixes one at a time, so they may come in any order. The prefixes are
    // case-sensitive, while the key name after them is compared without regard to case.
    for (;;) {
        if (rest.rfind("Shift+", 0) == 0) {
            mods |= scShift;
            rest = rest.substr(6);
        } else if (rest.rfind("Ctrl+", 0) == 0) {
            mods |= scCtrl;
            rest = rest.substr(5);
        } else if (rest.rfind("Alt+", 0) == 0) {
            mods |= scAlt;
            rest = rest.substr(4);
        } else
            break;
    }
    for (int k = 1; k < 256; ++k)
        if (SameText(KeyName(k), rest)) return static_cast<TShortCut>(mods | k);
    return 0;
}

// ---- items

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

// Made on first use. Asking for it does not change the drawing, since HasBitmap stays false while
// the picture is empty.
TBitmap& TMenuItem::Bitmap() {
    if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
    return *bitmap_;
}

TMenuItem::~TMenuItem() {
    Destroying();
    while (!items_.empty()) {
        TMenuItem* c = items_.back();
        items_.pop_back();
        // Cleared before the delete, so that the child's destructor does not call back into Remove
        // on this half-destroyed item.
        c->parent_ = nullptr;
        delete c;
    }
    if (parent_) parent_->Remove(this);
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count()) throw rtl::EListError("Menu index out of range");
    return items_[static_cast<std::size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}

// A null item is ignored, and an item that still has a parent must be removed from it first. The
// index is clamped: in a list of three, -5 inserts at 0 and 99 appends at 3.
void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item) return;
    if (item->parent_) throw EInvalidOperation("Menu inserted twice");
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    // Only a parentless item can be a menu's root, so changes deeper in the tree leave the bar
    // alone.
    if (!parent_) BarChanged();
}

// Detaches without freeing; an item that is not in the list is left as it is.
void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
    if (!parent_) BarChanged();
}

void TMenuItem::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    // Only an item directly below a root can take up room on the bar.
    if (parent_ && !parent_->parent_) parent_->BarChanged();
}

void TMenuItem::BarChanged() const {
    // The cast gives null for a pop-up menu and for an item with no menu, so both end here
    // quietly.
    auto* menu = dynamic_cast<TMainMenu*>(menu_);
    if (!menu || menu->IsDestroying()) return;
    if (TCustomForm* form = menu->Form(); form && !form->IsDestroying()) form->MenuChanged();
}

// Despite the name, the item is only detached and stays alive. A bad index throws from Items.
void TMenuItem::Delete(int index) {
    TMenuItem* item = Items(index);
    Remove(item);
}

// The loop ends because each destructor removes its item from this list through parent_.
void TMenuItem::Clear() {
    while (!items_.empty())
        delete items_.back();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// The index counts positions after the removal: in A, B, C, moving A to 2 gives B, C, A. Below a
// root this reports two bar changes.
void TMenuItem::SetMenuIndex(int index) {
    if (!parent_) return;
    TMenuItem* p = parent_;
    p->Remove(this);
    p->Insert(index, this);
}

// Looks at direct sub-items only and ignores "&" and case, so "open" finds "&Open". The first
// match wins.
TMenuItem* TMenuItem::Find(const std::string& caption) const {
    auto strip = [](const std::string& s) {
        std::string o;
        for (char c : s)
            if (c != '&') o += c;
        return o;
    };
    for (TMenuItem* i : items_)
        if (SameText(strip(i->caption_), strip(caption))) return i;
    return nullptr;
}

// Gives nullptr for an item whose topmost ancestor is not the root of a menu.
TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* i = this;
    while (i->parent_)
        i = i->parent_;
    return i->menu_;
}

void TMenuItem::GetChildren(const std::function<void(TComponent*)>& proc, const TComponent* root) const {
    for (TMenuItem* i : items_)
        if (i->Owner() == root) proc(i);
}

void TMenuItem::SetParentComponent(TComponent* parent) {
    // Detaching comes first, because Insert throws for an item that still has a parent. A new
    // parent of another type, or none, leaves the item detached.
    if (parent_) parent_->Remove(this);
    if (auto* m = dynamic_cast<TMenu*>(parent))
        m->Items()->Add(this);
    else if (auto* i = dynamic_cast<TMenuItem*>(parent))
        i->Add(this);
}

TComponent* TMenuItem::GetParentComponent() const {
    if (!parent_) return nullptr;
    // A top-level item names the menu instead of its root item, matching what SetParentComponent
    // accepts.
    if (parent_->menu_) return parent_->menu_;
    return parent_;
}

void TMenuItem::SetChecked(bool v) {
    checked_ = v;
    // Siblings are cleared by writing the field directly, which avoids recursion. The item must
    // already have its parent, radio flag and group here, as setting those later does not clear
    // anyone.
    if (v && radioItem_ && parent_)
        for (TMenuItem* s : parent_->items_)
            if (s != this && s->radioItem_ && s->groupIndex_ == groupIndex_) s->checked_ = false;
}

void TMenuItem::Click() {
    if (!enabled_ || !visible_) return;
    // The pop-up closes before the handler runs, so OnClick does not work under an open list.
    if (auto* p = dynamic_cast<TPopupMenu*>(GetParentMenu())) p->CloseMenu();
    // A radio item clicked again stays checked; a plain one toggles.
    if (autoCheck_) SetChecked(radioItem_ ? true : !checked_);
    if (OnClick) OnClick(this);
}

void TMenuItem::Measure(TCanvas& canvas, int& width, int& height) {
    if (IsLine()) {
        width = 10;
        height = 5;
    } else {
        std::string text = caption_;
        text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
        // DrawItem keeps 24 pixels at the left and 4 at the right of the text, so 40 leaves 12
        // spare. With a caption of 50 and a shortcut of 30, the width is 50 + 40 + 30 + 16 = 136.
        width = canvas.TextWidth(text) + 40;
        if (shortCut_) width += canvas.TextWidth(ShortCutToText(shortCut_)) + 16;
        height = std::max(19, canvas.TextHeight("M") + 6);
    }
    TMenu* menu = GetParentMenu();
    // The handler receives the default size and may change it, for separators as well.
    if (menu && menu->OwnerDraw() && OnMeasureItem) OnMeasureItem(this, canvas, width, height);
}

void TMenuItem::DrawItem(TCanvas& canvas, const TRect& rect, TOwnerDrawState state) {
    TMenu* menu = GetParentMenu();
    // An owner-drawn item skips everything below, including background and text. The advanced
    // handler wins when both are set.
    if (menu && menu->OwnerDraw() && (OnAdvancedDrawItem || OnDrawItem)) {
        if (OnAdvancedDrawItem)
            OnAdvancedDrawItem(this, canvas, rect, state);
        else
            OnDrawItem(this, canvas, rect, (state & odSelected) != 0);
        return;
    }
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor((state & odSelected) ? clHighlight : clMenu);
    canvas.FillRect(rect);
    if (IsLine()) {
        int y = (rect.Top + rect.Bottom) / 2;
        canvas.Pen().SetColor(clBtnShadow);
        canvas.MoveTo(rect.Left + 2, y);
        canvas.LineTo(rect.Right - 2, y);
        return;
    }
    const TBitmap* stock = nullptr;
    if (!(imageIndex_ >= 0 && menu && menu->Images()) && !HasBitmap()) {
        // an item whose menu gives it no picture: the table's, by its owner's class, its name and its
        // index, then its name alone
        const std::string owner = Owner() ? Owner()->ClassName() : std::string();
        stock = StockPicture({owner, Name(), imageIndex_}, 16);
        if (!stock && imageIndex_ >= 0) stock = StockPicture({owner, Name(), -1}, 16);
    }
    // One mark at most is drawn in the left margin: the menu's image, then the item's own picture,
    // then the stock one. The check or radio mark appears only when there is none of these.
    if (imageIndex_ >= 0 && menu && menu->Images())
        menu->Images()->Draw(canvas, rect.Left + 2, rect.Top + (rect.Height() - menu->Images()->Height()) / 2,
                             imageIndex_, enabled_);
    else if (HasBitmap())
        canvas.Draw(rect.Left + 2, rect.Top + (rect.Height() - bitmap_->Height()) / 2, bitmap_.get());
    else if (stock)
        DrawStockPicture(canvas, rect.Left + 2, rect.Top + (rect.Height() - stock->Height()) / 2, *stock, enabled_);
    else if (checked_) {
        canvas.Brush().SetColor(clMenuText);
        if (radioItem_)
            canvas.Ellipse(rect.Left + 6, rect.Top + rect.Height() / 2 - 3, rect.Left + 12,
                           rect.Top + rect.Height() / 2 + 3);
        else
            canvas.FillRect(Rect(rect.Left + 6, rect.Top + rect.Height() / 2 - 3, rect.Left + 12,
                                 rect.Top + rect.Height() / 2 + 3));
    }
    canvas.Brush().SetStyle(bsClear);
    // Disabled wins over selected, so a highlighted disabled item keeps grey text.
    canvas.Font().SetColor(!enabled_ ? clGrayText : (state & odSelected) ? clHighlightText : clMenuText);
    if (default_) canvas.Font().SetStyle(fsBold);
    TRect tr{rect.Left + 24, rect.Top, rect.Right - 4, rect.Bottom};
    canvas.DrawText(caption_, tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    // Shares the caption's rectangle but is aligned right; Measure has reserved the width for
    // both. DT_NOPREFIX keeps "&" from being read as an accelerator mark here.
    if (shortCut_)
        canvas.DrawText(ShortCutToText(shortCut_), tr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    if (!items_.empty() && parent_ && parent_->parent_) {
        int cy = (rect.Top + rect.Bottom) / 2;
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(clMenuText);
        canvas.Polygon({{rect.Right - 10, cy - 4}, {rect.Right - 6, cy}, {rect.Right - 10, cy + 4}});
    }
    // The canvas is shared by the rows, so a default item's bold must not carry over to the next
    // one.
    canvas.Font().SetStyle(0);
}

// ---- menus

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), items_(new TMenuItem(nullptr)) {
    // This mark is what makes the item a root; GetParentMenu, BarChanged and GetParentComponent
    // rely on it.
    items_->menu_ = this;
}

TMenu::~TMenu() {
    Destroying();
    // The open list holds plain pointers to the items, so it has to go before they are deleted.
    list_.reset();
    delete items_;
}

void TMenu::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // The image list is not owned; the pointer is dropped when the list is freed elsewhere.
    if (operation == opRemove && component == images_) images_ = nullptr;
}

void TMenu::SetImages(TCustomImageList* images) {
    // Moves the free notification from the old list to the new one, which Notification needs to
    // clear images_ in time.
    if (images_) RemoveFreeNotification(images_);
    images_ = images;
    if (images) FreeNotification(images);
}

namespace {
// Searches depth first, testing an item before its sub-items. A hidden or disabled item is skipped
// with its whole branch.
TMenuItem* FindShortCut(const TMenuItem* parent, TShortCut sc) {
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* it = parent->Items(i);
        if (!it->Visible() || !it->Enabled()) continue;
        if (it->ShortCut() == sc) return it;
        if (auto* found = FindShortCut(it, sc)) return found;
    }
    return nullptr;
}
} // namespace

TMenuItem* TMenu::FindItemByShortCut(TShortCut sc) const {
    // Items without a shortcut hold 0, so searching for 0 would match the first of them.
    return sc ? FindShortCut(items_, sc) : nullptr;
}

bool TMenu::IsShortCut(int key, unsigned shift) {
    TMenuItem* it = FindItemByShortCut(ShortCut(key, shift));
    if (!it) return false;
    it->Click();
    return true;
}

// Needs two passes, since the rows share the width of the widest one. The selected index counts
// visible rows only: with A, hidden B and C, 1 highlights C.
void TMenu::PaintItems(TCanvas& canvas, const TMenuItem* parent, int x, int y, int selected) {
    int maxW = 0;
    std::vector<std::pair<TMenuItem*, TSize>> rows;
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* it = parent->Items(i);
        if (!it->Visible()) continue;
        int w = 0, h = 0;
        it->Measure(canvas, w, h);
        rows.push_back({it, {w, h}});
        maxW = std::max(maxW, w);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto [it, sz] = rows[i];
        TOwnerDrawState st = 0;
        if (static_cast<int>(i) == selected) st |= odSelected;
        if (!it->Enabled()) st |= odDisabled | odGrayed;
        if (it->Checked()) st |= odChecked;
        if (it->Default()) st |= odDefault;
        it->DrawItem(canvas, Bounds(x, y, maxW, sz.cy), st);
        y += sz.cy;
    }
}

void TMenu::GetChildren(const std::function<void(TComponent*)>& proc, const TComponent* root) const {
    items_->GetChildren(proc, root);
}

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}

void TMainMenu::PaintBar(TCanvas& canvas, const TRect& bar) {
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(clMenuBar);
    canvas.FillRect(bar);
    if (auto* f = Form()) canvas.SetFont(f->Font()); // as BarItemRect measures
    int x = bar.Left;
    for (int i = 0; i < Items()->Count(); ++i) {
        TMenuItem* it = Items()->Items(i);
        if (!it->Visible()) continue;
        std::string text = it->Caption();
        text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
        // Leaves 7 pixels on each side of the centred caption; a text of 30 takes 44.
        int w = canvas.TextWidth(text) + 14;
        TRect r{x, bar.Top, x + w, bar.Bottom};
        // Unlike the selected row in PaintItems, hot_ is an index into the full list, hidden items
        // included.
        bool hot = i == hot_;
        if (OwnerDraw() && (it->OnAdvancedDrawItem || it->OnDrawItem)) {
            TOwnerDrawState st = it->Enabled() ? 0u : static_cast<unsigned>(odDisabled);
            if (hot) st |= odSelected | odHotLight;
            it->DrawItem(canvas, r, st);
        } else {
            if (hot) {
                canvas.Brush().SetStyle(bsSolid);
                canvas.Brush().SetColor(clHighlight);
                canvas.FillRect(r);
            }
            canvas.Brush().SetStyle(bsClear);
            canvas.Font().SetColor(!it->Enabled() ? clGrayText : hot ? clHighlightText : clMenuText);
            canvas.DrawText(it->Caption(), r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        }
        x += w;
    }
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

void TPopupMenu::Popup(int x, int y) {
    point_ = {x, y};
    ++popups_;
    // Runs before the list is opened, so the handler can still change the items that will be
    // shown.
    if (OnPopup) OnPopup(this);
    // Opened at the point first to learn its size, then moved into place below.
    TMenuPopup* list = OpenListAt(Items(), dynamic_cast<TControl*>(PopupComponent()), {x, y}, nullptr);
    int w = list->BoundsRect().Width(), h = list->BoundsRect().Height();
    int left = alignment_ == paRight ? x - w : alignment_ == paCenter ? x - w / 2 : x;
    TRect screen = Screen->DesktopRect(), work = Screen->WorkAreaRect();
    // A list passing the right edge goes left of the point: at x 1900 with width 100 on a desktop
    // ending at 1920, it starts at 1800. Likewise it goes above the point when it would pass the
    // bottom of the work area. The final clamp keeps its left and top edges on the desktop.
    if (left + w > screen.Right) left = x - w;
    int top = y + h > work.Bottom ? y - h : y;
    list->SetBounds(Bounds(std::max(screen.Left, left), std::max(screen.Top, top), w, h));
    if (auto* r = CurrentRenderer()) r->PopupMenu(this, x, y);
}

// The item comes back without a parent, so the caller still has to add it to a menu. Checking it
// here therefore clears no radio siblings.
TMenuItem* NewItem(TComponent* owner, const std::string& caption, TShortCut sc, bool checked, bool enabled,
                   TNotifyEvent onClick, const std::string& name) {
    auto* it = new TMenuItem(owner);
    if (!name.empty()) it->SetName(name);
    it->SetCaption(caption);
    it->SetShortCut(sc);
    it->SetChecked(checked);
    it->SetEnabled(enabled);
    it->OnClick = std::move(onClick);
    return it;
}

TMenuItem* NewLine(TComponent* owner) {
    auto* it = new TMenuItem(owner);
    // This exact caption is what IsLine tests for.
    it->SetCaption("-");
    return it;
}

} // namespace vcl
