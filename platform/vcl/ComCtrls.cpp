/*
 * Implements common controls on a canvas they draw themselves: tabbed pages, status bar, tool bar,
 * progress and track bars, date pickers and a memo with coloured text. Input handlers and setters
 * change a few fields, clamp them to their limits and call Invalidate; Paint then works the
 * picture out again from those fields. The tab controls share hit-testing and drawing in a base
 * class, which asks its subclass for captions, images and the active tab by index. Image lists and
 * menus belong to others, so a control registers for their removal and drops its pointer in
 * Notification. Callbacks that capture a control are unhooked, or their owner freed, in its
 * destructor.
 */
#include "vcl/ComCtrls.h"

#include <algorithm>
#include <cmath>

#include "rtl/Strings.h"
#include "vcl/Forms.h"
#include "vcl/Hover.h"
#include "vcl/StockPictures.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

namespace vcl {

// ---- tab sheet

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
    SetAlign(alClient);
    // A sheet starts hidden and is shown when ChangeActivePage picks it, so that pages filling the
    // same area don't cover one another.
    TControl::SetVisible(false);
}

// Leaves the page control while the sheet is still whole, because RemovePage may search the page
// list for a successor. If the page control died first, its destructor has already set
// pageControl_ to null and nothing is left to do here.
TTabSheet::~TTabSheet() {
    Destroying();
    if (pageControl_) pageControl_->RemovePage(this);
}

// Membership follows the parent: SetParent does the leaving and joining, and a null pc takes the
// sheet out of its control.
void TTabSheet::SetPageControl(TPageControl* pc) {
    if (pc == pageControl_) return;
    SetParent(pc);
}

// The order matters: the sheet leaves the old control's list first, is then reparented, and joins
// the new list last, when it is already a child and can be activated. A parent that is no page
// control gives a null pc, so the sheet leaves its list and joins none. Setting the same parent
// again touches neither list.
void TTabSheet::SetParent(TWinControl* parent) {
    auto* pc = dynamic_cast<TPageControl*>(parent);
    if (pageControl_ && pageControl_ != pc) pageControl_->RemovePage(this);
    TWinControl::SetParent(parent);
    if (pc && pageControl_ != pc) pc->InsertPage(this);
}

// The position among all pages, those with hidden tabs included; -1 without a page control.
// TabIndex counts differently.
int TTabSheet::PageIndex() const {
    if (!pageControl_) return -1;
    auto& p = pageControl_->pages_;
    return static_cast<int>(std::find(p.begin(), p.end(), this) - p.begin());
}

// The index is the position after the move. The sheet is taken out first and the index clamped to
// the shortened list: of 3 pages, index 5 becomes 2, the end. The active page is held by pointer,
// so reordering does not change it.
void TTabSheet::SetPageIndex(int index) {
    if (!pageControl_) return;
    auto& p = pageControl_->pages_;
    p.erase(std::find(p.begin(), p.end(), this));
    index = std::clamp(index, 0, static_cast<int>(p.size()));
    p.insert(p.begin() + index, this);
    pageControl_->Invalidate();
}

// Counts the visible tabs in front of this one. With pages A, B (tab hidden) and C, C has TabIndex
// 1 but PageIndex 2. A hidden tab or a sheet without a control gives -1. PageOfTab is the inverse.
int TTabSheet::TabIndex() const {
    if (!pageControl_ || !tabVisible_) return -1;
    int n = 0;
    for (TTabSheet* s : pageControl_->pages_) {
        if (s == this) return n;
        if (s->tabVisible_) ++n;
    }
    return -1;
}

// Hiding the active page's tab moves on to the next page with a visible tab, or to no page if none
// is left. tabVisible_ has to change before that search, or FindNextPage could return this same
// sheet. OnChanging is not asked here, so the move can't be refused.
void TTabSheet::SetTabVisible(bool v) {
    if (v == tabVisible_) return;
    tabVisible_ = v;
    if (pageControl_) {
        if (!v && pageControl_->activePage_ == this)
            pageControl_->ChangeActivePage(pageControl_->FindNextPage(this, true, true));
        pageControl_->Invalidate();
    }
}

void TTabSheet::Paint(TCanvas& canvas) {
    canvas.Brush().SetColor(color_);
    canvas.FillRect(ClientRect());
}

// ---- tab control base

namespace {
constexpr int kCloseButtonSize = 12;  // the close button's square
constexpr int kCloseButtonSpace = 16; // what it adds to a tab
} // namespace

TCustomTabControl::TCustomTabControl(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
}

void TCustomTabControl::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == images_) images_ = nullptr;
}

// The list is not owned. FreeNotification makes its removal arrive in Notification, which clears
// images_; the old list is signed off first so that it no longer reports here.
void TCustomTabControl::SetImages(TCustomImageList* images) {
    if (images_) RemoveFreeNotification(images_);
    images_ = images;
    if (images) FreeNotification(images);
    Invalidate();
}

// The strip's side decides which area AdjustClientRect leaves for the pages, so the children are
// realigned as well as repainted.
void TCustomTabControl::SetTabPosition(TTabPosition p) {
    tabPosition_ = p;
    Realign();
    Invalidate();
}

void TCustomTabControl::SetTabHeight(int h) {
    tabHeight_ = std::max(0, h);
    Realign();
}

// Takes the tab strip off its side, then 4 pixels off each edge. A client area of 289 by 193 with
// tabs on top and a tab height of 20 leaves 4,24 to 285,189. Paint adds the 4 pixels back to find
// the frame, so the two numbers must stay equal.
TRect TCustomTabControl::AdjustClientRect() const {
    TRect r = ClientRect();
    int th = TabHeight();
    switch (tabPosition_) {
    case tpTop:
        r.Top += th;
        break;
    case tpBottom:
        r.Bottom -= th;
        break;
    case tpLeft:
        r.Left += th;
        break;
    case tpRight:
        r.Right -= th;
        break;
    }
    return InflateRect(r, -4, -4);
}

// Adds up the tab sizes from the first one, starting 2 pixels in, until it reaches index; nothing
// is cached. With tabs on top, a caption 40 wide without image or close button takes 52, so the
// first tab spans 2 to 54 and the second starts at 54. An index out of range gives an empty
// rectangle.
TRect TCustomTabControl::TabRect(int index) const {
    if (index < 0 || index >= TabCount()) return {};
    TCanvas c;
    c.SetFont(font_);
    c.Font().SetStyle(font_.Style() | fsBold); // the room of the caption in bold, as the active tab draws it
    int pos = 2;
    int th = TabHeight();
    for (int i = 0; i <= index; ++i) {
        // These allowances mirror Paint: the caption starts 6 pixels in, an image adds its width
        // and 4, and a close button its own space. Change both together, or captions will be cut.
        int w = c.TextWidth(TabCaption(i)) + 12 + (images_ && TabImage(i) >= 0 ? images_->Width() + 4 : 0) +
                (TabsHaveCloseButton() ? kCloseButtonSpace : 0);
        // On the left and right the tabs are stacked, so w runs downwards: it comes from the line
        // height, not from the caption's width, and TabHeight() becomes the width of the strip.
        if (tabPosition_ == tpLeft || tabPosition_ == tpRight)
            w = c.TextHeight("M") + 12 + (images_ && TabImage(i) >= 0 ? images_->Height() + 4 : 0) +
                (TabsHaveCloseButton() ? kCloseButtonSpace : 0);
        if (i == index) {
            switch (tabPosition_) {
            case tpTop:
                return Bounds(pos, 0, w, th);
            case tpBottom:
                return Bounds(pos, height_ - th, w, th);
            case tpLeft:
                return Bounds(0, pos, th, w);
            case tpRight:
                return Bounds(width_ - th, pos, th, w);
            }
        }
        pos += w;
    }
    return {};
}

// Places the button at the far end of the tab, centred across it: at the right end for tabs on top
// or below, at the lower end for tabs at the sides. A tab ending at 100 gets a button from 85 to
// 97. Without close buttons, or for an index that has no tab, the rectangle is empty.
TRect TCustomTabControl::CloseButtonRect(int index) const {
    if (!TabsHaveCloseButton()) return {};
    TRect tr = TabRect(index);
    if (tr.IsEmpty()) return {};
    if (tabPosition_ == tpLeft || tabPosition_ == tpRight)
        return Bounds(tr.Left + (tr.Width() - kCloseButtonSize) / 2, tr.Bottom - kCloseButtonSpace + 1,
                      kCloseButtonSize, kCloseButtonSize);
    return Bounds(tr.Right - kCloseButtonSpace + 1, tr.Top + (tr.Height() - kCloseButtonSize) / 2, kCloseButtonSize,
                  kCloseButtonSize);
}

int TCustomTabControl::IndexOfTabAt(int x, int y) const {
    for (int i = 0; i < TabCount(); ++i)
        if (TabRect(i).Contains({x, y})) return i;
    return -1;
}

void TCustomTabControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (IsEnabled() && button == mbLeft) {
        int i = IndexOfTabAt(x, y);
        // The close button is tested before the selection because it lies inside the tab, and a
        // press on it must not also run the SelectTab below.
        if (i >= 0 && CloseButtonRect(i).Contains({x, y})) {
            CloseTab(i); // may free pages: nothing of them is touched afterwards
            TCustomControl::MouseDown(button, shift, x, y);
            return;
        }
        // A press on the tab that is already active is left out, so it raises no change events.
        if (i >= 0 && i != ActiveTab()) SelectTab(i);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

// OnDrawTab is handed no canvas, so painting_ holds the current one for the length of this call
// and is reset at the end, when the canvas may no longer be used.
void TCustomTabControl::Paint(TCanvas& canvas) {
    painting_ = &canvas;
    TRect r = ClientRect();
    canvas.Brush().SetColor(color_);
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(r);
    // Undoes the 4 pixel inset of AdjustClientRect, so the frame runs around the page area, right
    // beside the tab strip.
    TRect body = InflateRect(AdjustClientRect(), 4, 4);
    Frame3D(canvas, body, clBtnHighlight, clBtnShadow, 1);
    for (int i = 0; i < TabCount(); ++i) {
        TRect tr = TabRect(i);
        bool active = i == ActiveTab();
        if (ownerDraw_ && OnDrawTab) {
            OnDrawTab(this, i, tr, active);
            continue;
        }
        canvas.Brush().SetColor(active ? color_ : clBtnFace);
        canvas.Pen().SetColor(clBtnShadow);
        canvas.Rectangle(tr);
        int x = tr.Left + 6;
        if (images_ && TabImage(i) >= 0) {
            images_->Draw(canvas, x, tr.Top + (tr.Height() - images_->Height()) / 2, TabImage(i));
            x += images_->Width() + 4;
        }
        canvas.SetFont(font_);
        // SetFont above resets the style for each tab, so the bold of the active one does not
        // carry over to the next. TabRect measures every caption in bold, which keeps the tabs
        // from shifting when the selection moves.
        if (active) canvas.Font().SetStyle(font_.Style() | fsBold);
        canvas.Brush().SetStyle(bsClear);
        // The caption's rectangle ends before the close button's space, so a long caption is kept
        // clear of the cross.
        int textRight = TabsHaveCloseButton() ? tr.Right - kCloseButtonSpace : tr.Right - 4;
        TRect textRect{x, tr.Top, textRight, tr.Bottom};
        canvas.DrawText(TabCaption(i), textRect, DT_SINGLELINE | DT_VCENTER);
        if (TabsHaveCloseButton()) {
            // the close button: a framed square with a cross
            TRect cb = CloseButtonRect(i);
            canvas.Pen().SetColor(clBtnShadow);
            canvas.Pen().SetStyle(psSolid);
            canvas.Rectangle(cb);
            canvas.Pen().SetColor(clBtnText);
            canvas.MoveTo(cb.Left + 3, cb.Top + 3);
            canvas.LineTo(cb.Right - 3, cb.Bottom - 3);
            // The end points differ by one from the first stroke because a line leaves out its
            // last point, as in GDI. In the 12 pixel square both strokes then cover offsets 3 to
            // 8, and the cross is symmetrical.
            canvas.MoveTo(cb.Right - 4, cb.Top + 3);
            canvas.LineTo(cb.Left + 2, cb.Bottom - 3);
        }
    }
    painting_ = nullptr;
}

// ---- tab control

TTabControl::TTabControl(TComponent* AOwner)
    : TCustomTabControl(AOwner), tabs_(std::make_unique<rtl::TStringList>()) {
    // Keeps tabIndex_ valid however the strings are edited. With 3 tabs and index 2, deleting one
    // moves it to 1; deleting the rest brings it to -1; the first string added after that selects
    // tab 0. No change event is raised for these corrections.
    tabs_->OnChange = [this](rtl::TStrings&) {
        if (tabIndex_ >= tabs_->Count()) tabIndex_ = tabs_->Count() - 1;
        if (tabIndex_ < 0 && tabs_->Count() > 0) tabIndex_ = 0;
        Invalidate();
    };
}
// The handler captures this, so it is unhooked before the members are torn down.
TTabControl::~TTabControl() {
    tabs_->OnChange = nullptr;
}

// The update bracket makes the clear and the refill count as one change. Otherwise the handler
// would see the empty list, drop tabIndex_ to -1 and then go to 0, losing a selection that is
// still in range.
void TTabControl::SetTabs(const std::vector<std::string>& tabs) {
    tabs_->BeginUpdate();
    tabs_->Clear();
    tabs_->AddStrings(tabs);
    tabs_->EndUpdate();
}

// Sets the index without events; anything out of range means no selection (-1). SelectTab is the
// way that asks and notifies.
void TTabControl::SetTabIndex(int i) {
    if (i < -1 || i >= tabs_->Count()) i = -1;
    tabIndex_ = i;
    Invalidate();
}

// The path of a user's choice: OnChanging can refuse by clearing allow, and then neither the index
// nor the display changes. DoChange runs after the index is set, so a handler reads the new tab.
void TTabControl::SelectTab(int index) {
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    if (!allow) return;
    SetTabIndex(index);
    DoChange();
}

// ---- page control

TPageControl::TPageControl(TComponent* AOwner) : TCustomTabControl(AOwner) {}

// Cuts the sheets' back pointers first. A sheet destroyed after this point would otherwise call
// RemovePage on a control that is already gone.
TPageControl::~TPageControl() {
    Destroying();
    for (TTabSheet* p : pages_)
        p->pageControl_ = nullptr;
    pages_.clear();
    activePage_ = nullptr;
}

TTabSheet* TPageControl::Pages(int index) const {
    if (index < 0 || index >= PageCount())
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return pages_[static_cast<std::size_t>(index)];
}

// The first page with a visible tab becomes active at once. During loading the choice is put off
// to Loaded, so that a page named by the loaded properties is not preceded by another one being
// shown. The back pointer is set before activation because an OnShow handler may ask the page for
// its index.
void TPageControl::InsertPage(TTabSheet* page) {
    pages_.push_back(page);
    page->pageControl_ = this;
    if (!activePage_ && page->TabVisible() && !IsLoading()) ChangeActivePage(page);
    Invalidate();
}

void TPageControl::RemovePage(TTabSheet* page) {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    // The successor is sought while the page is still in the list, since the search starts from
    // its position. With A, B, C and C active, removing C wraps round to A.
    TTabSheet* next = activePage_ == page ? FindNextPage(page, true, true) : activePage_;
    // The search comes back to the page itself when no other tab is visible; then no page stays
    // active.
    if (next == page) next = nullptr;
    pages_.erase(it);
    page->pageControl_ = nullptr;
    if (activePage_ == page) {
        // Cleared before the switch so that ChangeActivePage sees no old page: the leaving sheet,
        // perhaps in its destructor, is not hidden and gets no OnHide. A control being destroyed
        // activates no further page.
        activePage_ = nullptr;
        if (!IsDestroying()) ChangeActivePage(next);
    }
    Invalidate();
}

// Swaps the visible sheet: the old one is hidden before the new one is shown. activePage_ is
// already the new page when OnHide runs. A null page leaves no sheet showing. OnChanging and
// DoChange are not called here; SelectTab adds them around this call.
void TPageControl::ChangeActivePage(TTabSheet* page) {
    if (page == activePage_) return;
    TTabSheet* old = activePage_;
    activePage_ = page;
    if (old) {
        old->TControl::SetVisible(false);
        if (old->OnHide) old->OnHide(old);
    }
    if (page) {
        page->BringToFront();
        page->TControl::SetVisible(true);
        if (page->OnShow) page->OnShow(page);
    }
    Invalidate();
}

// Null is accepted and deactivates the current page. A sheet of another control is refused with an
// exception before anything changes. OnChanging is not asked on this path.
void TPageControl::SetActivePage(TTabSheet* page) {
    if (page && page->pageControl_ != this)
        throw EInvalidOperation("The page does not belong to this page control");
    ChangeActivePage(page);
}

int TPageControl::ActivePageIndex() const {
    return activePage_ ? activePage_->PageIndex() : -1;
}

// Counts all pages, like PageIndex, not only visible tabs. An index out of range deactivates the
// current page instead of throwing as Pages does.
void TPageControl::SetActivePageIndex(int index) {
    SetActivePage(index >= 0 && index < PageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr);
}

// Walks the list as a ring, starting beside cur and trying cur itself last, so cur can be the
// result. Returns null for an empty list or when no page passes the tab test.
TTabSheet* TPageControl::FindNextPage(TTabSheet* cur, bool goForward, bool checkTabVisible) const {
    int n = PageCount();
    if (n == 0) return nullptr;
    auto it = std::find(pages_.begin(), pages_.end(), cur);
    // For an unknown or null cur the start is chosen so that the first step lands on an end:
    // forward from n - 1 reaches page 0, backward from 0 reaches page n - 1.
    int start = it == pages_.end() ? (goForward ? n - 1 : 0) : static_cast<int>(it - pages_.begin());
    for (int k = 1; k <= n; ++k) {
        // Adding n keeps the backward index from going negative: with 3 pages, start 0 and k 1
        // give (0 - 1 + 3) % 3 = 2.
        int i = goForward ? (start + k) % n : (start - k + n) % n;
        TTabSheet* p = pages_[static_cast<std::size_t>(i)];
        if (!checkTabVisible || p->TabVisible()) return p;
    }
    return nullptr;
}

// Goes through SelectTab, not ChangeActivePage, so that OnChanging can refuse the step and the
// change is reported.
void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible) {
    TTabSheet* p = FindNextPage(activePage_, goForward, checkTabVisible);
    if (p && p != activePage_) SelectTab(p->TabIndex());
}

// Turns a tab index, which skips hidden tabs, into a page. The base class works in tab indexes
// throughout, so each call from it passes through here. -1 or an index past the last tab gives
// null.
TTabSheet* TPageControl::PageOfTab(int tabIndex) const {
    int n = 0;
    for (TTabSheet* s : pages_)
        if (s->TabVisible()) {
            if (n == tabIndex) return s;
            ++n;
        }
    return nullptr;
}

int TPageControl::TabCount() const {
    return static_cast<int>(
        std::count_if(pages_.begin(), pages_.end(), [](TTabSheet* s) { return s->TabVisible(); }));
}
std::string TPageControl::TabCaption(int index) const {
    TTabSheet* p = PageOfTab(index);
    return p ? p->Caption() : std::string();
}
int TPageControl::TabImage(int index) const {
    TTabSheet* p = PageOfTab(index);
    return p ? p->ImageIndex() : -1;
}
// Also -1 when the active page's own tab is hidden, as SetActivePage allows; no tab is then drawn
// as active.
int TPageControl::ActiveTab() const {
    return activePage_ ? activePage_->TabIndex() : -1;
}

// Asks OnChanging first and reports through DoChange after the switch. Choosing the active page
// again does neither.
void TPageControl::SelectTab(int index) {
    TTabSheet* p = PageOfTab(index);
    if (!p || p == activePage_) return;
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    if (!allow) return;
    ChangeActivePage(p);
    DoChange();
}

void TPageControl::SetShowCloseButton(bool v) {
    if (v == showCloseButton_) return;
    showCloseButton_ = v;
    Invalidate();
}

// The tab is activated first because OnClose receives only the control, and its handler can then
// find the page concerned as the active one. Without a handler the page is closed. Deleting it
// runs the sheet's destructor, which takes it out of pages_ and activates a neighbour.
void TPageControl::CloseTab(int index) {
    TTabSheet* page = PageOfTab(index);
    if (!page) return;
    if (page != activePage_) SelectTab(index);
    if (page != activePage_) return; // the change was refused
    bool allow = true;
    if (OnClose) OnClose(this, allow);
    // the handler may have freed the page itself
    if (allow && std::find(pages_.begin(), pages_.end(), page) != pages_.end()) delete page;
}

// Makes up for the activation that InsertPage skips while loading: if the loaded properties named
// no active page, the first one with a visible tab is shown.
void TPageControl::Loaded() {
    TCustomTabControl::Loaded();
    if (!activePage_)
        for (TTabSheet* p : pages_)
            if (p->TabVisible()) {
                ChangeActivePage(p);
                break;
            }
}

// ---- status bar

TStatusPanel::TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}
// The panel doesn't know the bar. Changed() on the collection leads to the OnUpdate that
// TStatusBar installs, which repaints; the other setters of the panel use the same route.
void TStatusPanel::SetText(const std::string& t) {
    text_ = t;
    Collection()->Changed();
}
void TStatusPanel::SetWidth(int w) {
    width_ = w;
    Collection()->Changed();
}
void TStatusPanel::SetStyle(TStatusPanelStyle s) {
    style_ = s;
    Collection()->Changed();
}
void TStatusPanel::SetBevel(TStatusPanelBevel b) {
    bevel_ = b;
    Collection()->Changed();
}
void TStatusPanel::SetAlignment(TAlignment a) {
    alignment_ = a;
    Collection()->Changed();
}
void TStatusPanel::SetColor(TColor c) {
    if (color_ == c) return;
    color_ = c;
    Collection()->Changed();
}
void TStatusPanel::SetImageIndex(int i) {
    if (imageIndex_ == i) return;
    imageIndex_ = i;
    Collection()->Changed();
}

TStatusBar::TStatusBar(TComponent* AOwner)
    : TCustomControl(AOwner), panels_(std::make_unique<TCollection>(
                                  this, "TStatusPanel", [](TCollection* c) { return new TStatusPanel(c); })) {
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
    // Links edits of any panel to a repaint of the bar. The callback captures this, so the
    // destructor clears it before panels_ goes.
    panels_->OnUpdate = [this]() { Invalidate(); };
}
TStatusBar::~TStatusBar() {
    panels_->OnUpdate = nullptr;
}

void TStatusBar::SetImages(TCustomImageList* images) {
    if (images_) RemoveFreeNotification(images_);
    images_ = images;
    if (images) FreeNotification(images);
    Invalidate();
}

void TStatusBar::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == images_) images_ = nullptr;
}

TStatusPanel* TStatusBar::AddPanel(const std::string& text, int width) {
    // The cast holds because the factory given to the collection in the constructor creates
    // TStatusPanel items.
    auto* p = static_cast<TStatusPanel*>(panels_->Add());
    p->SetText(text);
    p->SetWidth(width);
    return p;
}

// Panels stand side by side from the left, and the last one is stretched to the bar's right edge.
// In a bar 200 wide with panels of 50, 60 and 40, the last starts at 110 and gets 90. If its own
// width is larger than what is left, that width stays. An unknown index gives an empty rectangle.
TRect TStatusBar::PanelRect(int index) const {
    int x = 0;
    int n = panels_->Count();
    for (int i = 0; i < n; ++i) {
        int w = Panel(i)->Width();
        if (i == n - 1) w = std::max(w, width_ - x);
        if (i == index) return Rect(x, 0, x + w, height_);
        x += w;
    }
    return {};
}

// The right edge is excluded, so a point on a border belongs to the panel on its right. In simple
// mode the panels are not shown, so none is hit.
int TStatusBar::PanelAt(int x) const {
    if (simplePanel_) return -1;
    for (int i = 0; i < panels_->Count(); ++i) {
        TRect r = PanelRect(i);
        if (x >= r.Left && x < r.Right) return i;
    }
    return -1;
}

void TStatusBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Set before the base class runs, so that a handler called from there can already tell which
    // panel was pressed. Other buttons leave the last value.
    if (button == mbLeft) clickedPanel_ = PanelAt(x);
    TCustomControl::MouseDown(button, shift, x, y);
}

void TStatusBar::Paint(TCanvas& canvas) {
    painting_ = &canvas;
    TRect r = ClientRect();
    canvas.Brush().SetColor(color_);
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(r);
    canvas.SetFont(font_);
    // A bar without panels shows its caption; simple mode shows simpleText_ even when panels
    // exist.
    if (simplePanel_ || panels_->Count() == 0) {
        canvas.Brush().SetStyle(bsClear);
        TRect tr = InflateRect(r, -2, 0);
        canvas.DrawText(simplePanel_ ? simpleText_ : text_, tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    } else {
        for (int i = 0; i < panels_->Count(); ++i) {
            TStatusPanel* p = Panel(i);
            TRect pr = PanelRect(i);
            TRect f = InflateRect(pr, -1, -1);
            if (p->Bevel() != pbNone)
                Frame3D(canvas, f, p->Bevel() == pbLowered ? clBtnShadow : clBtnHighlight,
                        p->Bevel() == pbLowered ? clBtnHighlight : clBtnShadow, 1);
            if (p->Style() == psOwnerDraw && OnDrawPanel) {
                canvas.Brush().SetStyle(bsSolid);
                canvas.Brush().SetColor(color_);
                OnDrawPanel(this, p, f);
                // The handler may have changed the canvas font, and the following panels rely on
                // the bar's font being selected.
                canvas.SetFont(font_);
                continue;
            }
            TRect inner = InflateRect(f, -1, -1);
            if (p->Color() != clNone) {
                canvas.Brush().SetStyle(bsSolid);
                canvas.Brush().SetColor(p->Color());
                canvas.FillRect(inner);
            }
            canvas.Brush().SetStyle(bsClear);
            unsigned flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
            flags |= p->Alignment() == taCenter ? DT_CENTER : p->Alignment() == taRightJustify ? DT_RIGHT : 0;
            TRect tr = InflateRect(f, -2, 0);
            // An index beyond the list is passed over, and the text then takes the image's place
            // at the left.
            if (images_ && p->ImageIndex() >= 0 && p->ImageIndex() < images_->Count()) {
                images_->Draw(canvas, tr.Left, inner.Top + (inner.Height() - images_->Height()) / 2, p->ImageIndex());
                tr.Left += images_->Width() + 2;
            }
            canvas.DrawText(p->Text(), tr, flags);
        }
    }
    painting_ = nullptr;
}

// ---- tool bar

TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 23, 22);
}

void TToolButton::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == dropdownMenu_) dropdownMenu_ = nullptr;
}

void TToolButton::SetDropdownMenu(TPopupMenu* m) {
    if (dropdownMenu_) RemoveFreeNotification(dropdownMenu_);
    dropdownMenu_ = m;
    if (m) FreeNotification(m);
}

// Null when the button stands on something other than a tool bar, so callers must test the result.
TToolBar* TToolButton::ToolBar() const {
    return dynamic_cast<TToolBar*>(Parent());
}

// The position in the bar's visual order, since Buttons follows LayoutOrder; it may differ from
// the order in which the controls were added.
int TToolButton::Index() const {
    TToolBar* tb = ToolBar();
    if (!tb) return -1;
    for (int i = 0; i < tb->ButtonCount(); ++i)
        if (tb->Buttons(i) == this) return i;
    return -1;
}

void TToolButton::SetStyle(TToolButtonStyle s) {
    style_ = s;
    if (s == tbsSeparator || s == tbsDivider) SetWidth(8);
    // The style affects the button's width, so the whole row is laid out again.
    if (auto* tb = ToolBar()) tb->ArrangeButtons();
}

void TToolButton::SetDown(bool v) {
    if (v == down_) return;
    down_ = v;
    if (v && grouped_ && ToolBar()) {
        // the buttons of a group are the adjacent grouped check buttons
        TToolBar* tb = ToolBar();
        int me = Index();
        // Goes outwards from this button in both directions and stops at the first one that is not
        // a grouped check button. In a row of two grouped buttons, a separator and a third,
        // pressing the first releases the second but not the third. down_ is written directly
        // because the neighbours need no group handling of their own.
        for (int dir : {-1, 1})
            for (int i = me + dir; i >= 0 && i < tb->ButtonCount(); i += dir) {
                TToolButton* b = tb->Buttons(i);
                if (!b->grouped_ || b->style_ != tbsCheck) break;
                b->down_ = false;
                b->Invalidate();
            }
    }
    Invalidate();
}

// The base call comes first, because ToolBar() reads the parent and must find the new bar.
void TToolButton::SetParent(TWinControl* parent) {
    TGraphicControl::SetParent(parent);
    if (auto* tb = ToolBar()) tb->ArrangeButtons();
}

void TToolButton::TextChanged() {
    TGraphicControl::TextChanged();
    if (auto* tb = ToolBar()) tb->ArrangeButtons();
}

void TToolButton::ShowDropdown() {
    if (!dropdownMenu_) return;
    TPoint p = ClientToScreen({0, Height()});
    // Set before the menu opens, so that its handlers can tell which button it was opened from.
    dropdownMenu_->SetPopupComponent(this);
    dropdownMenu_->Popup(p.X, p.Y);
}

// A check button changes its state before the click is passed on, so OnClick reads the new one. A
// pressed button in a group stays down unless allowAllUp_ permits releasing it.
void TToolButton::Click() {
    if (!IsEnabled() || style_ == tbsSeparator || style_ == tbsDivider) return;
    if (style_ == tbsCheck) {
        if (!down_)
            SetDown(true);
        else if (!grouped_ || allowAllUp_)
            SetDown(false);
    }
    // A button with a menu but no OnClick opens the menu wherever it is pressed. The drop-down
    // style is left out because its arrow part opens the menu in MouseDown.
    if (!OnClick && dropdownMenu_ && style_ != tbsDropDown) {
        ShowDropdown();
        return;
    }
    TGraphicControl::Click();
}

void TToolButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // the arrow part of a drop-down button (its last 12 pixels) opens the menu
    if (IsEnabled() && button == mbLeft && style_ == tbsDropDown && x >= Width() - 12) {
        ShowDropdown();
        // The base MouseDown is bypassed here, so that a press on the arrow does not go on as a
        // press of the button itself; OnMouseDown is therefore called directly.
        SetMouseCapture(false);
        if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
        return;
    }
    TGraphicControl::MouseDown(button, shift, x, y);
}

bool TToolButton::CaptionShown() const {
    const TToolBar* tb = ToolBar();
    return tb && tb->ShowCaptions();
}

bool TToolButton::CaptionBesideImage() const {
    const TToolBar* tb = ToolBar();
    return tb && tb->List();
}

void TToolButton::Paint(TCanvas& canvas) {
    TRect r = ClientRect();
    if (style_ == tbsSeparator || style_ == tbsDivider) {
        if (style_ == tbsDivider) {
            canvas.Pen().SetColor(clBtnShadow);
            canvas.MoveTo(width_ / 2, 2);
            canvas.LineTo(width_ / 2, height_ - 2);
        }
        return;
    }
    TToolBar* tb = ToolBar();
    // a flat button (on a flat tool bar; Raize's wherever it stands) shows its face and frame only when
    // down or under the pointer
    const bool flat = (tb && tb->Flat()) || dynamic_cast<const TRzToolButton*>(this);
    const bool pressed = down_;
    if (down_ || !flat) {
        canvas.Brush().SetColor(down_ ? clBtnHighlight : clBtnFace);
        canvas.Brush().SetStyle(bsSolid);
        canvas.FillRect(r);
    }
    if (pressed || !flat || (HoverControl() == this && IsEnabled())) {
        TRect f = r;
        // The two edge colours are swapped for a pressed button, which makes it look sunk instead
        // of raised.
        Frame3D(canvas, f, pressed ? clBtnShadow : clBtnHighlight, pressed ? clBtnHighlight : clBtnShadow, 1);
    }
    TCustomImageList* images = tb ? tb->Images() : nullptr;
    const bool caption = CaptionShown() && !text_.empty();
    const bool beside = CaptionBesideImage();
    int x = 3, y = 3;
    if (images && imageIndex_ >= 0) {
        // Beside a caption, or in a list bar, the image keeps a fixed left margin so that images
        // line up. Otherwise it is centred in the part left of the arrow: a drop-down button 35
        // wide with a 16 pixel image gives (35 - 16 - 12) / 2 = 3.
        x = beside && (caption || (tb && tb->List()))
                ? 3
                : (width_ - images->Width() - (style_ == tbsDropDown ? 12 : 0)) / 2;
        images->Draw(canvas, x, y, imageIndex_, IsEnabled());
    } else if (!caption) {
        // a picture-only button without a list: the picture the product's table names for it
        const int size = std::min(width_, height_) >= 36 ? 32 : 16;
        if (const TBitmap* stock = StockPictureOf(*this, imageIndex_, size))
            DrawStockPicture(canvas, (width_ - stock->Width()) / 2, (height_ - stock->Height()) / 2, *stock,
                             IsEnabled());
    }
    if (caption) {
        // a list tool bar keeps the images' column even for a button without an image
        const bool imageRoom = images && (imageIndex_ >= 0 || (tb && tb->List()));
        canvas.SetFont(font_);
        if (!IsEnabled()) canvas.Font().SetColor(clGrayText);
        canvas.Brush().SetStyle(bsClear);
        TRect tr = beside ? Rect(imageRoom ? x + images->Width() + 3 : 0, 0, width_, height_)
                          : Rect(0, images ? images->Height() + 4 : 0, width_, height_);
        const int lh = FontLineHeight(font_);
        if (beside && canvas.TextWidth(text_) > tr.Width() && tr.Height() >= 2 * lh) {
            // a caption wider than a tall button goes on as many lines as it needs, centred
            TRect calc = tr;
            // Only measures: DT_CALCRECT sets calc to the size of the wrapped text. DT_VCENTER
            // works for single lines only, so the top is worked out by hand: text 26 high in a
            // button 36 high starts 5 pixels down. Text taller than the button starts at its top.
            canvas.DrawText(text_, calc, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
            const int top = tr.Top + std::max(0, (tr.Height() - calc.Height()) / 2);
            TRect wrapped{tr.Left, top, tr.Right, tr.Bottom};
            canvas.DrawText(text_, wrapped, DT_WORDBREAK | DT_CENTER);
        } else
            canvas.DrawText(text_, tr, DT_SINGLELINE | DT_CENTER | (beside ? DT_VCENTER : 0));
    }
    if (style_ == tbsDropDown) {
        // The arrow lies within the last 12 pixels, the same part that MouseDown treats as the
        // menu's; the two must agree.
        int ax = width_ - 9, ay = height_ / 2;
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(clBtnText);
        canvas.Pen().SetColor(clBtnText);
        canvas.Polygon({{ax, ay - 1}, {ax + 5, ay - 1}, {ax + 2, ay + 2}});
    }
}

TToolBar::TToolBar(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(0, 0, 150, 29);
    SetAlign(alTop);
}

void TToolBar::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == images_) images_ = nullptr;
}

// Counts tool buttons only; a label or an editor on the bar is a child too but has no button
// index.
int TToolBar::ButtonCount() const {
    int n = 0;
    for (int i = 0; i < ControlCount(); ++i)
        if (dynamic_cast<TToolButton*>(Controls(i))) ++n;
    return n;
}

std::vector<TControl*> TToolBar::LayoutOrder() const {
    // the controls of the last layout that still stand where it put them keep their order; the others (new
    // to the bar, or moved since) go by their Left, each before the first kept one further right
    std::vector<TControl*> kept, others;
    // Remembered pointers are only compared with the present children until one matches, so an
    // entry whose control has left the bar is not followed.
    for (const TPlaced& p : placed_)
        for (int i = 0; i < ControlCount(); ++i)
            if (Controls(i) == p.control) {
                if (p.control->Left() == p.left && p.control->Top() == p.top) kept.push_back(p.control);
                break;
            }
    for (int i = 0; i < ControlCount(); ++i)
        if (std::find(kept.begin(), kept.end(), Controls(i)) == kept.end()) others.push_back(Controls(i));
    // A stable sort keeps controls with the same Left in the order in which they are children.
    std::stable_sort(others.begin(), others.end(), [](TControl* a, TControl* b) { return a->Left() < b->Left(); });
    std::vector<TControl*> order;
    std::size_t k = 0;
    for (TControl* o : others) {
        // Merges the two rows by Left. With kept controls at 0, 23 and 46, a newcomer at 30 goes
        // between 23 and 46; at an equal Left the kept one stays in front.
        while (k < kept.size() && kept[k]->Left() <= o->Left())
            order.push_back(kept[k++]);
        order.push_back(o);
    }
    order.insert(order.end(), kept.begin() + static_cast<std::ptrdiff_t>(k), kept.end());
    return order;
}

// Indexes the buttons as they stand in the row, skipping other controls. The order is worked out
// anew on each call, so a loop over all buttons repeats that work each time.
TToolButton* TToolBar::Buttons(int index) const {
    std::vector<TToolButton*> list;
    for (TControl* c : LayoutOrder())
        if (auto* b = dynamic_cast<TToolButton*>(c)) list.push_back(b);
    if (index < 0 || index >= static_cast<int>(list.size()))
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return list[static_cast<std::size_t>(index)];
}

void TToolBar::SetImages(TCustomImageList* images) {
    if (images_) RemoveFreeNotification(images_);
    images_ = images;
    if (images) FreeNotification(images);
    ArrangeButtons();
}

void TToolBar::SetButtonWidth(int w) {
    buttonWidth_ = w;
    ArrangeButtons();
}
void TToolBar::SetButtonHeight(int h) {
    buttonHeight_ = h;
    ArrangeButtons();
}
void TToolBar::SetShowCaptions(bool v) {
    showCaptions_ = v;
    ArrangeButtons();
}

// Arranging sets the children's bounds, which can bring control back here; arranging_ turns that
// nested call into a no-op.
void TToolBar::AlignControls(TRect& rect) {
    TCustomControl::AlignControls(rect);
    ArrangeButtons();
}

void TToolBar::Loaded() {
    TCustomControl::Loaded();
    ArrangeButtons();
}

// Lays the visible controls out in rows and then records where they stand, which is what
// LayoutOrder later compares with. It does nothing while loading, when sizes and captions may
// still be incomplete, so Loaded calls it once more.
void TToolBar::ArrangeButtons() {
    if (arranging_ || IsLoading() || IsDestroying()) return;
    arranging_ = true;
    // every control of the bar takes its place in the row, in the bar's order (LayoutOrder): a button its
    // button size, any other control (a label, a panel, an editor) its own size
    const std::vector<TControl*> list = LayoutOrder();
    const bool ownSizes = KeepsButtonSizes();
    int x = 0, y = 0, rowHeight = 0;
    TCanvas c;
    c.SetFont(font_);
    for (TControl* control : list) {
        if (!control->Visible()) continue;
        auto* b = dynamic_cast<TToolButton*>(control);
        int w = buttonWidth_, h = buttonHeight_;
        if (!b) {
            w = control->Width();
            h = control->Height();
        } else if (b->Style() == tbsSeparator || b->Style() == tbsDivider)
            w = b->Width() > 0 ? b->Width() : 8;
        else if (ownSizes) {
            // its own size, widened to its caption beside its image
            w = b->Width();
            h = b->Height();
            if (!b->Caption().empty())
                w = std::max(w, (images_ && b->ImageIndex() >= 0 ? images_->Width() + 6 : 3) +
                                    c.TextWidth(b->Caption()) + 6 + (b->Style() == tbsDropDown ? 12 : 0));
        } else {
            // Room for an image, the caption and their gaps, but not less than the common button
            // width: with 16 pixel images and a caption of 40, it is 16 + 6 + 40 + 6 = 68.
            if (showCaptions_ && list_)
                w = std::max(w, (images_ ? images_->Width() + 6 : 3) + c.TextWidth(b->Caption()) + 6);
            else if (showCaptions_)
                w = std::max(w, c.TextWidth(b->Caption()) + 8);
            if (b->Style() == tbsDropDown) w += 12;
        }
        // The test x > 0 keeps a control wider than the bar in the row it starts, where wrapping
        // would only leave an empty row above it.
        if (wrapable_ && x > 0 && x + w > Width()) {
            x = 0;
            // Buttons with their own sizes need the height of the tallest control in the row;
            // otherwise rows are one common button height apart.
            y += ownSizes ? rowHeight : buttonHeight_;
            rowHeight = 0;
        }
        control->SetBounds(x, y, w, h);
        x += w;
        rowHeight = std::max(rowHeight, h);
    }
    // The positions are read back from the controls, not taken from x and y, so that a control
    // which settled elsewhere does not count as moved next time. Hidden controls are recorded too
    // and keep their place in the order.
    placed_.clear();
    for (TControl* control : list)
        placed_.push_back({control, control->Left(), control->Top()});
    arranging_ = false;
    Invalidate();
}

void TToolBar::PaintContent() {}

// ---- progress bar

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 150, 17);
}

// Raises max_ along with it where needed, so the range stays valid and SetRange does not throw:
// with a maximum of 100, a new minimum of 120 gives 120 to 120. SetMax lowers min_ in the same
// way.
void TProgressBar::SetMin(int v) {
    SetRange(v, std::max(v, max_));
}
void TProgressBar::SetMax(int v) {
    SetRange(std::min(min_, v), v);
}
void TProgressBar::SetRange(int mn, int mx) {
    // Checked before anything is stored, so a refused range leaves the old one in force.
    if (mx < mn) throw EInvalidOperation("Property value out of range");
    min_ = mn;
    max_ = mx;
    // Brings the old position into the new range. The separate Invalidate is needed because
    // SetPosition doesn't repaint when the position stays, although the filled share has changed.
    SetPosition(position_);
    Invalidate();
}
void TProgressBar::SetPosition(int v) {
    v = std::clamp(v, min_, max_);
    if (v == position_) return;
    position_ = v;
    Invalidate();
}

void TProgressBar::Paint(TCanvas& canvas) {
    TRect r = ClientRect();
    canvas.Brush().SetColor(backColor_ == clDefault ? clBtnFace : backColor_);
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(r);
    TRect f = r;
    Frame3D(canvas, f, clBtnShadow, clBtnHighlight, 1);
    int range = max_ - min_;
    // An empty range shows no bar; going on would divide by zero.
    if (range <= 0) return;
    canvas.Brush().SetColor(barColor_ == clDefault ? clHighlight : barColor_);
    if (orientation_ == pbHorizontal) {
        // Multiplied in 64 bits, since width times position can exceed an int in a large range.
        // Position 50 of 0 to 100 in a width of 148 fills 74 pixels.
        int w = static_cast<int>(static_cast<long long>(f.Width()) * (position_ - min_) / range);
        canvas.FillRect(Rect(f.Left, f.Top, f.Left + w, f.Bottom));
    } else {
        // A vertical bar grows upwards, so its height is measured from the bottom edge.
        int h = static_cast<int>(static_cast<long long>(f.Height()) * (position_ - min_) / range);
        canvas.FillRect(Rect(f.Left, f.Bottom - h, f.Right, f.Bottom));
    }
}

// ---- track bar

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 150, 45);
    SetTabStop(true);
}
// Moves max_ along if it would fall below the minimum; SetMax does the reverse. SetPosition's
// clamp depends on min_ not exceeding max_. If the position has to move into the new range, that
// is reported as a change.
void TTrackBar::SetMin(int v) {
    min_ = v;
    if (max_ < min_) max_ = min_;
    SetPosition(position_);
}
void TTrackBar::SetMax(int v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    SetPosition(position_);
}
void TTrackBar::SetPosition(int v) {
    v = std::clamp(v, min_, max_);
    // Compared after clamping, so pushing against either end raises no further change events.
    // Changes made from code are reported just like those from keys and mouse.
    if (v == position_) return;
    position_ = v;
    Invalidate();
    DoChange();
}
void TTrackBar::KeyDown(int& key, TShiftState shift) {
    // The key is passed by reference and the base class runs first, so the switch acts on whatever
    // it leaves there.
    TWinControl::KeyDown(key, shift);
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        SetPosition(position_ - lineSize_);
        break;
    case VK_RIGHT:
    case VK_DOWN:
        SetPosition(position_ + lineSize_);
        break;
    case VK_PRIOR:
        SetPosition(position_ - pageSize_);
        break;
    case VK_NEXT:
        SetPosition(position_ + pageSize_);
        break;
    case VK_HOME:
        SetPosition(min_);
        break;
    case VK_END:
        SetPosition(max_);
        break;
    default:
        break;
    }
}
void TTrackBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TWinControl::MouseDown(button, shift, x, y);
    if (!IsEnabled() || button != mbLeft || max_ == min_) return;
    // Inverse of the thumb position in Paint: both leave 8 pixels at each end. At a width of 150
    // the track is 134 long, so in a range of 0 to 10 a press at x 75 gives 67 * 10 / 134 = 5.
    // Presses in the margins are clamped by SetPosition.
    int len = orientation_ == trHorizontal ? width_ - 16 : height_ - 16;
    int at = (orientation_ == trHorizontal ? x : y) - 8;
    if (len > 0)
        SetPosition(min_ + static_cast<int>(std::lround(static_cast<double>(at) * (max_ - min_) / len)));
}
void TTrackBar::Paint(TCanvas& canvas) {
    TRect r = ClientRect();
    canvas.Brush().SetColor(color_);
    canvas.FillRect(r);
    bool h = orientation_ == trHorizontal;
    int len = (h ? width_ : height_) - 16;
    TRect channel = h ? Rect(8, 8, width_ - 8, 12) : Rect(8, 8, 12, height_ - 8);
    Frame3D(canvas, channel, clBtnShadow, clBtnHighlight, 1);
    // Must match MouseDown: position 5 of 0 to 10 at a width of 150 puts the thumb at 8 + 134 * 5
    // / 10 = 75. With an empty range it stays at the start, avoiding a division by zero.
    int pos = max_ > min_ ? 8 + len * (position_ - min_) / (max_ - min_) : 8;
    canvas.Brush().SetColor(clBtnFace);
    canvas.Pen().SetColor(clBtnShadow);
    if (h)
        canvas.Rectangle(pos - 5, 2, pos + 6, 20);
    else
        canvas.Rectangle(2, pos - 5, 20, pos + 6);
    // A frequency of zero would keep the loop from ending, so it means no tick marks.
    if (frequency_ > 0 && max_ > min_)
        for (int v = min_; v <= max_; v += frequency_) {
            int p = 8 + len * (v - min_) / (max_ - min_);
            canvas.MoveTo(h ? p : 24, h ? 24 : p);
            canvas.LineTo(h ? p : 28, h ? 28 : p);
        }
}

// ---- date-time picker

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 186, 21);
    SetTabStop(true);
    color_ = clWindow;
    value_ = rtl::Now();
    minDate_ = rtl::TDateTime(-693593.0); // 01.01.0001
    maxDate_ = rtl::TDateTime(2958465.0); // 31.12.9999
    UpdateText();
}

void TDateTimePicker::SetKind(TDateTimeKind k) {
    kind_ = k;
    UpdateText();
}

// Derives the shown text from the value. An explicit format_ wins over kind_, and the long or
// short date form matters only when neither a format nor a time is asked for. An empty picker
// shows no text.
void TDateTimePicker::UpdateText() {
    std::string t;
    if (!IsEmpty()) {
        if (!format_.empty()) {
            // the picker's own format letters: M month, m minute, H or h hour
            std::string f;
            for (char c : format_)
                f += c == 'M' ? 'm' : c == 'm' ? 'n' : c == 'H' ? 'h' : c;
            // The letters were translated because FormatDateTime reads m as month and n as minute:
            // "dd.MM.yyyy HH:mm" becomes "dd.mm.yyyy hh:nn".
            t = rtl::FormatDateTime(f, value_);
        } else if (kind_ == dtkTime)
            t = rtl::FormatDateTime("h:nn:ss", value_);
        else if (kind_ == dtkDateTime)
            t = rtl::FormatDateTime("dd.mm.yyyy h:nn:ss", value_);
        else
            t = dateFormat_ == dfLong ? rtl::FormatDateTime("d mmmm yyyy 'г.'", value_)
                                      : rtl::DateToStr(value_);
    }
    TControl::SetText(t);
}

// The text is renewed before the event, so a change handler reads the text that belongs to the new
// value.
void TDateTimePicker::Changed2() {
    UpdateText();
    DoChange();
}

// Clamps to the allowed range and ends the empty state. Setting the value that is already stored
// does nothing, except on an empty picker, where the date reappears and so counts as a change.
void TDateTimePicker::SetDateTime(rtl::TDateTime v) {
    if (v < minDate_) v = minDate_;
    if (v > maxDate_) v = maxDate_;
    bool wasEmpty = empty_;
    empty_ = false;
    if (v == value_ && !wasEmpty) return;
    value_ = v;
    Changed2();
}

rtl::TDateTime TDateTimePicker::Date() const {
    return rtl::TDateTime(std::floor(value_.Value()));
}
// Replaces the whole days and keeps the time of day: 45000.25 with a new date of 45010 becomes
// 45010.25. SetTime does the opposite, and both pass through the range check of SetDateTime.
void TDateTimePicker::SetDate(rtl::TDateTime d) {
    double frac = value_.Value() - std::floor(value_.Value());
    SetDateTime(rtl::TDateTime(std::floor(d.Value()) + frac));
}
rtl::TDateTime TDateTimePicker::Time() const {
    return rtl::TDateTime(value_.Value() - std::floor(value_.Value()));
}
void TDateTimePicker::SetTime(rtl::TDateTime t) {
    double frac = t.Value() - std::floor(t.Value());
    SetDateTime(rtl::TDateTime(std::floor(value_.Value()) + frac));
}

void TDateTimePicker::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    Changed2();
}

// Only the flag changes; value_ keeps the last date, from which the arrow keys go on.
void TDateTimePicker::Clear() {
    if (empty_) return;
    empty_ = true;
    Changed2();
}

// Destroying() comes first so that CalendarClosed, if the popup's end leads there, raises no
// OnCloseUp. The popup is freed here, while the members its callbacks use still exist.
TDateTimePicker::~TDateTimePicker() {
    Destroying();
    calendar_.reset();
}

// The popup object is kept for reuse after closing, so its existence alone does not mean that it
// is open.
TCalendarPopup* TDateTimePicker::Calendar() const {
    return calendar_ && calendar_->IsOpen() ? calendar_.get() : nullptr;
}

void TDateTimePicker::SetDroppedDown(bool v) {
    if (v == droppedDown_) return;
    if (!v) {
        if (calendar_) calendar_->Close(); // CalendarClosed follows
        // Covers the case without a popup. If Close already led here through OnClose, droppedDown_
        // is false and the second call returns at once.
        CalendarClosed();
        return;
    }
    droppedDown_ = true;
    if (OnDropDown) OnDropDown(this);
    // The OnDropDown handler may have closed the picker again; the popup must then not open.
    if (!droppedDown_ || IsDestroying()) return;
    if (!calendar_) {
        calendar_ = std::make_unique<TCalendarPopup>(this);
        calendar_->OnPick = [this](rtl::TDateTime d) {
            // Choosing a date also ticks the box. As each step reports a change, a handler can run
            // twice for one pick.
            if (showCheckbox_ && !checked_) SetChecked(true);
            SetDate(d);
        };
        calendar_->OnClose = [this] { CalendarClosed(); };
    }
    // Font, limits and date may have changed since the last opening, so they are handed over each
    // time. An empty picker opens on today.
    calendar_->Font().Assign(font_);
    calendar_->SetRange(minDate_, maxDate_);
    calendar_->SetDate(IsEmpty() ? rtl::Date() : Date());
    calendar_->DropDown();
    Invalidate();
}

// May be reached more than once for one closing; the flag lets the first call through, so
// OnCloseUp is raised once.
void TDateTimePicker::CalendarClosed() {
    if (!droppedDown_) return;
    droppedDown_ = false;
    Invalidate();
    if (OnCloseUp && !IsDestroying()) OnCloseUp(this);
}

void TDateTimePicker::KeyDown(int& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    // Alt+Down or F4 opens and closes the calendar, and the key is zeroed as used up. This is
    // tested before the plain arrows, because Down alone steps the value.
    if (kind_ != dtkTime && ((key == VK_DOWN && (shift & ssAlt)) || key == VK_F4)) {
        SetDroppedDown(!droppedDown_);
        key = 0;
    } else if (key == VK_UP || key == VK_DOWN) {
        // Dates are counted in days, so 1.0 is a day and 1 / MinsPerDay a minute.
        double step = kind_ == dtkTime ? 1.0 / rtl::MinsPerDay : 1.0;
        SetDateTime(value_ + (key == VK_UP ? step : -step));
    } else if (key == VK_DELETE && showCheckbox_) {
        SetChecked(false);
    }
}

void TDateTimePicker::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TWinControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !IsEnabled() || IsDestroying()) return;
    if (CanFocus() && !Focused()) SetFocus();
    if (showCheckbox_ && x >= 2 && x < 18) {
        SetChecked(!checked_);
        return;
    }
    // The last 18 pixels are the button. A time picker has no calendar, so there the press has no
    // effect and Paint draws no arrow.
    if (kind_ != dtkTime && x >= ClientWidth() - 18) SetDroppedDown(!droppedDown_);
}

void TDateTimePicker::DoExit() {
    // Closes the calendar before the base class handles the loss of focus, so OnCloseUp comes
    // ahead of what that call raises.
    SetDroppedDown(false);
    TWinControl::DoExit();
}

void TDateTimePicker::Paint(TCanvas& canvas) {
    TRect r = ClientRect();
    canvas.Brush().SetColor(IsEnabled() ? color_ : clBtnFace);
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(r);
    TRect f = r;
    Frame3D(canvas, f, clBtnShadow, clBtnHighlight, 1);
    int x = f.Left + 2;
    if (showCheckbox_) {
        canvas.Pen().SetColor(clBtnShadow);
        canvas.Brush().SetColor(clWindow);
        canvas.Rectangle(Bounds(x, (height_ - 13) / 2, 13, 13));
        if (checked_) {
            canvas.Pen().SetColor(clWindowText);
            canvas.Polyline({{x + 3, height_ / 2}, {x + 5, height_ / 2 + 3}, {x + 10, height_ / 2 - 3}});
        }
        x += 16;
    }
    canvas.SetFont(font_);
    if (!IsEnabled() || IsEmpty()) canvas.Font().SetColor(clGrayText);
    canvas.Brush().SetStyle(bsClear);
    TRect tr{x, f.Top, f.Right - 18, f.Bottom};
    canvas.DrawText(text_, tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    TRect btn{f.Right - 17, f.Top, f.Right, f.Bottom};
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(clBtnFace);
    canvas.FillRect(btn);
    if (kind_ != dtkTime) {
        int cx = (btn.Left + btn.Right) / 2, cy = (btn.Top + btn.Bottom) / 2;
        canvas.Brush().SetColor(IsEnabled() ? clBtnText : clGrayText);
        canvas.Pen().SetColor(IsEnabled() ? clBtnText : clGrayText);
        canvas.Polygon({{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}});
    }
}

// ---- month calendar

TMonthCalendar::TMonthCalendar(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(0, 0, 191, 154);
    SetTabStop(true);
    color_ = clWindow;
    date_ = rtl::Date();
}

void TMonthCalendar::SetDate(rtl::TDateTime d) {
    // The time of day is cut off so that the comparison below works on whole days; another time on
    // the same day is no change.
    d = rtl::TDateTime(std::floor(d.Value()));
    if (d == date_) return;
    date_ = d;
    Invalidate();
    DoChange();
}

// Built anew from the current fields. Painting, cell lookup and mouse handling use this one
// geometry, so a press hits the cell that is drawn there.
TMonthLayout TMonthCalendar::Layout() const {
    TMonthLayout l;
    l.Date = date_;
    l.FirstDay = firstDay_;
    l.Width = width_;
    l.Height = height_;
    return l;
}

rtl::TDateTime TMonthCalendar::CellDate(int row, int col) const {
    return Layout().CellDate(row, col);
}

TRect TMonthCalendar::CellRect(int row, int col) const {
    return Layout().CellRect(row, col);
}

void TMonthCalendar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (IsEnabled() && button == mbLeft) {
        TMonthLayout l = Layout();
        // The arrows are tested before the day cells. A press that hits neither leaves the date as
        // it is.
        if (l.ArrowRect(true).Contains({x, y})) PrevMonth();
        else if (l.ArrowRect(false).Contains({x, y})) NextMonth();
        else if (rtl::TDateTime d; l.DateAt({x, y}, d)) SetDate(d);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TMonthCalendar::KeyDown(int& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    if (key == VK_LEFT) SetDate(date_ - 1.0);
    if (key == VK_RIGHT) SetDate(date_ + 1.0);
    if (key == VK_UP) SetDate(date_ - 7.0);
    if (key == VK_DOWN) SetDate(date_ + 7.0);
    if (key == VK_PRIOR) PrevMonth();
    if (key == VK_NEXT) NextMonth();
}

// IncMonth shortens the day to fit the month: 31 January goes to 28 or 29 February, and PrevMonth
// from there gives the 28th or 29th of January, not the 31st.
void TMonthCalendar::NextMonth() {
    SetDate(rtl::IncMonth(date_, 1));
}
void TMonthCalendar::PrevMonth() {
    SetDate(rtl::IncMonth(date_, -1));
}

void TMonthCalendar::PaintContent() {
    Layout().Paint(Canvas(), font_);
}

// ---- rich edit

TRichEdit::TRichEdit(TComponent* AOwner) : TCustomMemo(AOwner) {}

// Runs may overlap, and the newest is searched first, so it wins. With a red run over 0 to 9 and a
// later blue one over 3 to 4, index 4 is blue and index 6 is red. Text without a run has the
// default attributes.
TTextAttributes TRichEdit::AttributesAt(int index) const {
    for (auto it = runs_.rbegin(); it != runs_.rend(); ++it)
        if (index >= it->Start && index < it->Start + it->Length) return it->Attributes;
    TTextAttributes a = defAttributes_;
    return a;
}

TTextAttributes TRichEdit::SelAttributes() const {
    if (pending_ && selLength_ == 0) return *pending_;
    // A selection reports its first character; a bare caret reports the character before it, or
    // the first one at the start of the text.
    return AttributesAt(selLength_ > 0 ? selStart_ : std::max(0, selStart_ - 1));
}

void TRichEdit::SetSelAttributes(const TTextAttributes& a) {
    // With nothing selected there is no text to mark, so the attributes wait in pending_ for
    // InsertText.
    if (selLength_ == 0) {
        pending_ = std::make_unique<TTextAttributes>();
        *pending_ = a;
        return;
    }
    TTextAttributes copy;
    copy = a;
    // Appended, not merged: being last in the list is what makes it override older runs over the
    // same text.
    runs_.push_back({selStart_, selLength_, copy});
    Invalidate();
}

// Fits the runs to a text that became shorter. At a new length of 10, a run starting at 12 goes,
// and one at 8 with length 5 is cut to 2. Text that grew leaves the runs alone.
void TRichEdit::TextChanged() {
    int n = TextLength();
    if (n < lastLength_) {
        // text was replaced as a whole: runs beyond the end go
        runs_.erase(std::remove_if(runs_.begin(), runs_.end(), [n](const Run& r) { return r.Start >= n; }),
                    runs_.end());
        for (auto& r : runs_)
            r.Length = std::min(r.Length, n - r.Start);
    }
    lastLength_ = n;
    TCustomMemo::TextChanged();
}

bool TRichEdit::InsertText(const std::string& text) {
    // Start and length of the selection are saved first, because the base call changes the
    // selection. If it refuses the text, the runs stay untouched.
    int start = selStart_;
    int removed = selLength_;
    bool ok = TCustomMemo::InsertText(text);
    if (!ok) return false;
    int added = Utf8CharCount(text);
    // shift the runs after the insertion point
    for (auto& r : runs_) {
        // Positions count characters, not bytes. Inserting 3 at 5 moves a run that starts at 5 to
        // 8, while a run from 2 with length 6 reaches across the point and grows to 9. A run that
        // ends exactly at 5 is left alone.
        if (r.Start >= start + removed)
            r.Start += added - removed;
        else if (r.Start + r.Length > start)
            r.Length = std::max(0, r.Length + added - removed);
    }
    if (pending_) {
        // Added after the adjustment, so it is not shifted itself, and last, so it wins over a run
        // that grew around the new text.
        runs_.push_back({start, added, *pending_});
    }
    return true;
}

void TRichEdit::AddLine(const std::string& line, TColor color, TFontStyles style) {
    // Worked out before the line is added. A line break counts as 2 characters, as in Paint: after
    // a text of 3 characters the new line starts at 5.
    int start = TextLength() + (Lines().Count() > 0 ? 2 : 0);
    Lines().Add(line);
    TTextAttributes a = defAttributes_;
    a.Color = color;
    a.Style = style;
    runs_.push_back({start, Utf8CharCount(line), a});
    lastLength_ = TextLength();
    Invalidate();
}

// Ignores case by comparing upper-case forms, and looks only at length characters from startPos.
// The result counts from the start of the whole text: a match 4 characters into a search from 10
// gives 14. No match gives -1.
int TRichEdit::FindText(const std::string& text, int startPos, int length) const {
    std::string hay = Utf8Sub(text_, startPos, length);
    auto p = rtl::AnsiUpperCase(hay).find(rtl::AnsiUpperCase(text));
    if (p == std::string::npos) return -1;
    return startPos + Utf8CharCount(hay.substr(0, p));
}

void TRichEdit::Paint(TCanvas& canvas) {
    TRect r = ClientRect();
    canvas.Brush().SetColor(IsEnabled() ? color_ : clBtnFace);
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(r);
    TRect f = r;
    if (BorderStyle() == bsSingle) Frame3D(canvas, f, clBtnShadow, clBtnHighlight, 1);
    canvas.Brush().SetStyle(bsClear);
    int lh = FontLineHeight(font_);
    int y = f.Top + 1;
    // Runs are positions in the whole text, so this count also goes on over lines scrolled out
    // above.
    int index = 0;
    for (int i = 0; i < Lines().Count(); ++i) {
        const std::string& line = Lines().Get(i);
        if (i >= TopLine() && y < f.Bottom) {
            int x = f.Left + 2;
            int n = Utf8CharCount(line);
            int k = 0;
            while (k < n) {
                TTextAttributes a = AttributesAt(index + k);
                int e = k + 1;
                // Gathers neighbouring characters with equal attributes into one piece, so the
                // font is set and the text drawn once for each piece, not for each character.
                while (e < n && AttributesAt(index + e) == a)
                    ++e;
                canvas.Font().SetName(a.Name);
                canvas.Font().SetSize(a.Size);
                canvas.Font().SetStyle(a.Style);
                canvas.Font().SetColor(a.Color);
                std::string piece = Utf8Sub(line, k, e - k);
                canvas.TextOut(x, y, piece);
                x += canvas.TextWidth(piece);
                k = e;
            }
            y += lh;
        }
        // The 2 stands for the line break; it must agree with AddLine, or colours would slip
        // further with each line.
        index += Utf8CharCount(line) + 2;
    }
}

} // namespace vcl
