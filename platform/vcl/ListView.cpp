/*
 * Holds a list of owned items and shows it as icons, small icons, a list or a report with columns.
 * ItemRect is the single source of geometry: painting and hit testing both use it, so the two
 * agree in each view. Mouse, keyboard and program selection meet in ItemSelected, which enforces
 * single selection, moves the focus item and fires the events. Items are addressed by position,
 * which changes on insert, delete and sort, while item pointers stay valid until deletion.
 */
#include "vcl/ListView.h"

#include "rtl/Exception.h"
#include "rtl/Strings.h"

#include <algorithm>

namespace vcl {

void TListItem::SetCaption(const std::string& v) {
    caption_ = v;
    owner_->Invalidate();
}

void TListItem::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    owner_->Invalidate();
    if (owner_->OnItemChecked && !owner_->IsLoading()) owner_->OnItemChecked(owner_, this);
}

// Goes through the owner, since selecting one item may have to deselect another.
void TListItem::SetSelected(bool v) {
    owner_->ItemSelected(this, v);
}

// A linear search, as items don't store their position; it costs more the longer the list is.
int TListItem::Index() const {
    for (int i = 0; i < owner_->ItemCount(); ++i)
        if (owner_->items_[static_cast<std::size_t>(i)].get() == this) return i;
    return -1;
}

// Destroys this very item, so the caller must not touch it afterwards.
void TListItem::Delete() {
    owner_->DeleteItem(Index());
}

TListView::TListView(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(0, 0, 250, 150);
    SetTabStop(true);
    color_ = clWindow;
}

TListView::~TListView() {
    Destroying();
    OnDeletion = nullptr;
    items_.clear();
}

TListItem* TListView::Items(int index) const {
    if (index < 0 || index >= ItemCount())
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<std::size_t>(index)].get();
}

TListItem* TListView::AddItem(const std::string& caption) {
    return InsertItem(ItemCount(), caption);
}

TListItem* TListView::InsertItem(int index, const std::string& caption) {
    // Out-of-range positions are accepted: with three items, -5 inserts at the front and 99
    // appends.
    index = std::clamp(index, 0, ItemCount());
    auto item = std::make_unique<TListItem>(this);
    item->caption_ = caption;
    auto* raw = item.get();
    items_.insert(items_.begin() + index, std::move(item));
    if (!updating_) Invalidate();
    return raw;
}

void TListView::DeleteItem(int index) {
    auto* item = Items(index);
    // Runs while the item is still in the list, so the handler can read its data and index.
    if (OnDeletion) OnDeletion(this, item);
    bool wasSelected = item->selected_;
    if (focused_ == item) focused_ = nullptr;
    items_.erase(items_.begin() + index);
    // The item is gone by now, so the handler gets nullptr in its place.
    if (wasSelected && OnChange) OnChange(this, nullptr);
    Invalidate();
}

void TListView::Clear() {
    // Deletes from the end so that nothing has to shift, and through DeleteItem so that each item
    // gets its OnDeletion call.
    while (!items_.empty())
        DeleteItem(ItemCount() - 1);
    top_ = 0;
}

void TListView::EndUpdate() {
    // Nested updates are counted and only the outermost end repaints; a surplus call does nothing.
    if (updating_ > 0 && --updating_ == 0) Invalidate();
}

TListColumn& TListView::AddColumn(const std::string& caption, int width) {
    columns_.push_back({caption, width, taLeftJustify});
    Invalidate();
    return columns_.back();
}

void TListView::SetMultiSelect(bool v) {
    multiSelect_ = v;
    if (!v) {
        // The selected item with the lowest index survives. The others are reset directly, without
        // selection events.
        auto* keep = Selected();
        for (auto& i : items_)
            if (i.get() != keep) i->selected_ = false;
    }
}

TListItem* TListView::Selected() const {
    for (auto& i : items_)
        if (i->selected_) return i.get();
    return nullptr;
}

void TListView::SetSelected(TListItem* item) {
    // The old selection is dropped before the new one is made, with events for each change;
    // nullptr just clears it.
    for (auto& i : items_)
        if (i.get() != item && i->selected_) ItemSelected(i.get(), false);
    if (item) ItemSelected(item, true);
}

int TListView::SelCount() const {
    return static_cast<int>(
        std::count_if(items_.begin(), items_.end(), [](auto& i) { return i->selected_; }));
}

int TListView::ItemIndex() const {
    auto* s = Selected();
    return s ? s->Index() : -1;
}

void TListView::ItemSelected(TListItem* item, bool v) {
    // Stops repeated events for an unchanged state. The recursive calls below only deselect, so
    // they go no deeper than one level.
    if (item->selected_ == v) return;
    if (v && !multiSelect_)
        for (auto& i : items_)
            if (i.get() != item && i->selected_) ItemSelected(i.get(), false);
    item->selected_ = v;
    if (v) focused_ = item;
    Invalidate();
    if (IsLoading()) return;
    if (OnSelectItem) OnSelectItem(this, item, v);
    if (OnChange) OnChange(this, item);
}

// Computes the client rectangle of an item, which may lie outside the visible area. top_ is the
// scroll position in whole lines: rows in the icon and report views, columns in vsList.
TRect TListView::ItemRect(int index) const {
    if (index < 0 || index >= ItemCount()) return {};
    int w = std::max(1, ClientWidth());
    switch (viewStyle_) {
    case vsIcon: {
        // At a client width of 250, three cells fit per row, so unscrolled item 7 is in row 2,
        // column 1: left 75, top 140.
        int cell = 75, perRow = std::max(1, w / cell);
        int row = index / perRow - top_, col = index % perRow;
        return {col * cell, row * 70, col * cell + cell, row * 70 + 70};
    }
    case vsSmallIcon: {
        int cell = 120, perRow = std::max(1, w / cell);
        int row = index / perRow - top_, col = index % perRow;
        return {col * cell, row * RowHeight(), col * cell + cell, (row + 1) * RowHeight()};
    }
    case vsList: {
        // Fills downwards first: with five rows per column, item 7 lands in column 1, row 2.
        int perCol = std::max(1, ClientHeight() / RowHeight()), colW = 120;
        int col = index / perCol - top_, row = index % perCol;
        return {col * colW, row * RowHeight(), (col + 1) * colW, (row + 1) * RowHeight()};
    }
    case vsReport:
    default: {
        int total = 0;
        for (auto& c : columns_)
            total += c.Width;
        int y = HeaderHeight() + (index - top_) * RowHeight();
        return {0, y, std::max(total, w), y + RowHeight()};
    }
    }
}

TListItem* TListView::GetItemAt(int x, int y) const {
    // Rows scrolled off the top have rectangles that can lie beneath the header, so a click there
    // must be ruled out first.
    if (y < HeaderHeight()) return nullptr;
    for (int i = 0; i < ItemCount(); ++i) {
        TRect r = ItemRect(i);
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom)
            return items_[static_cast<std::size_t>(i)].get();
    }
    return nullptr;
}

void TListView::Scroll(int rows) {
    top_ = std::max(0, top_ + rows);
    Invalidate();
}

TListItem* TListView::FindCaption(int start, const std::string& caption, bool partial) const {
    for (int i = std::max(0, start); i < ItemCount(); ++i) {
        auto& c = items_[static_cast<std::size_t>(i)]->caption_;
        if (partial ? rtl::StartsText(caption, c) : rtl::SameText(caption, c))
            return items_[static_cast<std::size_t>(i)].get();
    }
    return nullptr;
}

void TListView::CustomSort(const std::function<int(TListItem*, TListItem*)>& compare) {
    // Items with equal keys keep their order. Only the owning pointers move, so focused_ and the
    // selection stay with their items.
    std::stable_sort(items_.begin(), items_.end(),
                     [&](auto& a, auto& b) { return compare(a.get(), b.get()) < 0; });
    Invalidate();
}

void TListView::AlphaSort() {
    CustomSort([this](TListItem* a, TListItem* b) {
        // Zero means equal, which is the outcome if the handler leaves the result alone.
        int r = 0;
        if (OnCompare)
            OnCompare(this, a, b, 0, r);
        else
            r = rtl::AnsiCompareText(a->caption_, b->caption_);
        return r;
    });
}

bool TListView::WantsKey(int key, TShiftState shift) const {
    return key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT ||
           TCustomControl::WantsKey(key, shift);
}

void TListView::KeyDown(int& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    if (items_.empty()) return;
    // Without a focused item this is -1, and Down as well as Up then goes to item 0.
    int i = focused_ ? focused_->Index() : -1;
    int n = ItemCount();
    int to = i;
    if (key == VK_DOWN || key == VK_RIGHT) to = std::min(i + 1, n - 1);
    if (key == VK_UP || key == VK_LEFT) to = std::max(i - 1, 0);
    if (key == VK_HOME) to = 0;
    if (key == VK_END) to = n - 1;
    if (key == VK_SPACE && checkboxes_ && focused_) {
        focused_->SetChecked(!focused_->checked_);
        return;
    }
    if (to != i && to >= 0) {
        if (multiSelect_ && (shift & ssShift))
            ItemSelected(Items(to), true);
        else
            SetSelected(Items(to));
        // Set explicitly because ItemSelected returns early, without moving the focus, when the
        // item was already selected.
        focused_ = Items(to);
    }
}

void TListView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (CanFocus() && !Focused()) SetFocus();
    auto* item = GetItemAt(x, y);
    if (!item) {
        // A click on empty space clears the selection, except with Ctrl in a multi-select list,
        // where it is kept.
        if (!multiSelect_ || !(shift & ssCtrl)) SetSelected(nullptr);
        return;
    }
    TRect r = ItemRect(item->Index());
    // The 16 pixels match the space PaintContent reserves for the check box; a click there leaves
    // the selection alone.
    if (checkboxes_ && viewStyle_ == vsReport && x < r.Left + 16) {
        item->SetChecked(!item->checked_);
        return;
    }
    if (multiSelect_ && (shift & ssCtrl))
        ItemSelected(item, !item->selected_);
    else if (multiSelect_ && (shift & ssShift) && focused_) {
        // Both ends are fixed before the loop because ItemSelected moves focused_ as it goes. With
        // the focus on 5, a click on 2 selects 2 to 5 and keeps what was selected elsewhere.
        int a = std::min(focused_->Index(), item->Index()), b = std::max(focused_->Index(), item->Index());
        for (int i = a; i <= b; ++i)
            ItemSelected(Items(i), true);
    } else
        SetSelected(item);
    // The focus ends on the clicked item, even if Ctrl just deselected it or the range loop left
    // it at the other end.
    focused_ = item;
}

void TListView::PaintContent() {
    auto& c = Canvas();
    int w = ClientWidth(), h = ClientHeight();
    if (viewStyle_ == vsReport) {
        int x = 0;
        c.Brush().SetColor(clBtnFace);
        for (auto& col : columns_) {
            TRect r{x, 0, x + col.Width, HeaderHeight()};
            c.FillRect(r);
            c.Pen().SetColor(clBtnShadow);
            c.FrameRect(r);
            c.TextOut(x + 4, 3, col.Caption);
            x += col.Width;
        }
    }
    for (int i = 0; i < ItemCount(); ++i) {
        TRect r = ItemRect(i);
        // Skips items wholly outside the view or hidden by the header.
        if (r.Bottom <= HeaderHeight() || r.Top >= h || r.Left >= w || r.Right <= 0) continue;
        auto* item = items_[static_cast<std::size_t>(i)].get();
        // Bits handed to OnDrawItem: 1 for selected, 16 for focused.
        unsigned state = 0;
        if (item->selected_) state |= 1;
        if (item == focused_) state |= 16;
        // Reset for each item, or the highlight text colour of a selected one would carry over to
        // the next.
        c.Font().Assign(font_);
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(item->selected_ ? clHighlight : color_);
        if (item->selected_) c.Font().SetColor(clHighlightText);
        if (ownerDraw_ && viewStyle_ == vsReport && OnDrawItem) {
            OnDrawItem(this, item, r, state);
            continue;
        }
        // In a report without row select only the first column gets the item's background; with no
        // columns the full width does.
        c.FillRect(rowSelect_ || viewStyle_ != vsReport
                       ? r
                       : TRect{r.Left, r.Top, r.Left + (columns_.empty() ? r.Width() : columns_[0].Width),
                               r.Bottom});
        int x = r.Left + 2;
        if (checkboxes_) {
            c.Pen().SetColor(clBlack);
            c.FrameRect({x, r.Top + 2, x + 13, r.Top + 15});
            if (item->checked_) {
                c.MoveTo(x + 3, r.Top + 8);
                c.LineTo(x + 6, r.Top + 11);
                c.LineTo(x + 10, r.Top + 4);
            }
            x += 16;
        }
        auto* images = viewStyle_ == vsIcon ? largeImages_.get() : smallImages_.get();
        if (images && item->imageIndex_ >= 0) {
            images->Draw(c, x, r.Top, item->imageIndex_);
            x += images->Width() + 2;
        }
        auto bs = c.Brush().Style();
        // Text is drawn without a background so that it doesn't cover the fill underneath.
        c.Brush().SetStyle(bsClear);
        c.TextOut(x, r.Top + 2, item->caption_);
        if (viewStyle_ == vsReport) {
            // Column 0 is the caption, so column k shows sub-item k - 1. With widths 100, 60 and
            // 80, sub-item 1 starts at 160 + 4. A missing sub-item leaves its cell empty while the
            // position still advances.
            int cx = columns_.empty() ? 0 : columns_[0].Width;
            for (std::size_t k = 1; k < columns_.size(); ++k) {
                if (k - 1 < item->subItems_.size()) {
                    TRect cr{cx, r.Top, cx + columns_[k].Width, r.Bottom};
                    c.TextRect(cr, cx + 4, r.Top + 2, item->subItems_[k - 1]);
                }
                cx += columns_[k].Width;
            }
        }
        c.Brush().SetStyle(bs);
    }
}

} // namespace vcl
