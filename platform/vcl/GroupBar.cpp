/*
 * Keeps groups of items and works out caption and item rectangles on demand from what is visible
 * and open, so no stored layout can go stale. A change to what an entry shows passes from item to
 * group to bar and ends in a repaint. Opening or closing goes through GroupOpened, which updates
 * the other groups before the event fires. Painting and hit testing share the same rectangles.
 */
#include "vcl/GroupBar.h"

#include "vcl/StockPictures.h"

#include "rtl/Exception.h"

#include <algorithm>

namespace vcl {

namespace {
rtl::EListError GroupIndexError(int i) {
    return rtl::EListError("List index out of bounds (" + std::to_string(i) + ")");
}
} // namespace

void TGroupBarEntry::SetCaption(const std::string& v) {
    caption_ = v;
    Changed();
}
void TGroupBarEntry::SetImageIndex(int v) {
    imageIndex_ = v;
    Changed();
}
void TGroupBarEntry::SetVisible(bool v) {
    visible_ = v;
    Changed();
}
void TGroupBarEntry::SetEnabled(bool v) {
    enabled_ = v;
    Changed();
}

void TGroupBarItem::Changed() const {
    if (group_) group_->Changed();
}

void TGroupBarGroup::Changed() const {
    if (bar_) bar_->Changed();
}

// An unchanged value returns early, so setting it again neither repaints nor fires OnGroupChange.
void TGroupBarGroup::SetOpened(bool v) {
    if (opened_ == v) return;
    opened_ = v;
    if (bar_) bar_->GroupOpened(*this);
}

// Fills the fields directly, so one repaint request goes out, once the item is in the list. The
// returned reference survives later additions, since a growing vector moves the pointers and not
// the items.
TGroupBarItem& TGroupBarGroup::AddItem(const std::string& caption, int imageIndex, std::intptr_t tag) {
    auto item = std::make_unique<TGroupBarItem>();
    item->caption_ = caption;
    item->imageIndex_ = imageIndex;
    item->tag_ = tag;
    item->group_ = this;
    items_.push_back(std::move(item));
    Changed();
    return *items_.back();
}

TGroupBarItem& TGroupBarGroup::Items(int index) const {
    if (index < 0 || index >= ItemCount()) throw GroupIndexError(index);
    return *items_[static_cast<std::size_t>(index)];
}

void TGroupBarGroup::DeleteItem(int index) {
    Items(index);
    items_.erase(items_.begin() + index);
    if (bar_) bar_->Changed();
}

void TGroupBarGroup::ClearItems() {
    items_.clear();
    if (bar_) bar_->Changed();
}

int TGroupBarGroup::Index() const {
    for (int i = 0; bar_ && i < bar_->GroupCount(); ++i)
        if (&bar_->Groups(i) == this) return i;
    return -1;
}

TGroupBar::TGroupBar(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(0, 0, 160, 300);
    color_ = clBtnFace;
}

TGroupBar::~TGroupBar() {
    Destroying();
}

TGroupBarGroup& TGroupBar::AddGroup(const std::string& caption) {
    auto g = std::make_unique<TGroupBarGroup>(this);
    g->caption_ = caption;
    groups_.push_back(std::move(g));
    auto& added = *groups_.back();
    if (style_ == gbsOutlook && groups_.size() > 1) {
        // a new group stays closed while another one is open
        groups_.back().get()->SetOpened(false);
    }
    Changed();
    return added;
}

TGroupBarGroup& TGroupBar::Groups(int index) const {
    if (index < 0 || index >= GroupCount()) throw GroupIndexError(index);
    return *groups_[static_cast<std::size_t>(index)];
}

void TGroupBar::DeleteGroup(int index) {
    Groups(index);
    groups_.erase(groups_.begin() + index);
    // Deleting the open group leaves ActiveGroup() at -1; the first remaining group then opens in
    // its place, which fires OnGroupChange.
    if (style_ == gbsOutlook && ActiveGroup() < 0 && !groups_.empty()) groups_.front()->SetOpened(true);
    Changed();
}

void TGroupBar::ClearGroups() {
    groups_.clear();
    Changed();
}

void TGroupBar::SetImages(TCustomImageList* images) {
    images_ = images;
    Changed();
}

void TGroupBar::SetStyle(TGroupBarStyle s) {
    style_ = s;
    if (s == gbsOutlook) {
        int active = ActiveGroup();
        if (active < 0 && !groups_.empty()) active = 0;
        SetActiveGroup(active);
    }
    Changed();
}

// A hidden group does not count even when open. In the task-list style, where several may be open,
// the first visible one is returned.
int TGroupBar::ActiveGroup() const {
    for (int i = 0; i < GroupCount(); ++i)
        if (groups_[static_cast<std::size_t>(i)]->Opened() && groups_[static_cast<std::size_t>(i)]->Visible())
            return i;
    return -1;
}

void TGroupBar::SetActiveGroup(int index) {
    if (index >= GroupCount()) throw GroupIndexError(index);
    if (index < 0) return;
    Groups(index).SetOpened(true);
}

// The others are closed by writing opened_ directly: SetOpened would come back here and fire
// OnGroupChange for each of them. The handler runs last, when the new state is complete.
void TGroupBar::GroupOpened(TGroupBarGroup& g) {
    if (style_ == gbsOutlook && g.Opened())
        for (auto& other : groups_)
            if (other.get() != &g && other->Opened()) {
                other->opened_ = false;
            }
    Changed();
    if (OnGroupChange && !IsLoading()) OnGroupChange(this, g);
}

// Walks down from the top, adding up the visible groups before the wanted one. With a first group
// open on two visible items, the second caption starts at 22 + 2 * 20 + 4 = 66 and ends at 88;
// with the first closed, it starts at 22 + 4 = 26. A hidden group takes no space, not even the
// gap.
TRect TGroupBar::CaptionRect(int group) const {
    auto& target = Groups(group);
    if (!target.Visible()) return {};
    int y = 0;
    int w = ClientWidth();
    for (int gi = 0; gi < GroupCount(); ++gi) {
        auto& g = *groups_[static_cast<std::size_t>(gi)];
        if (!g.Visible()) continue;
        if (gi == group) return {0, y, w, y + CaptionHeight()};
        y += CaptionHeight();
        if (g.Opened())
            for (auto& it : g.items_)
                if (it->Visible()) y += ItemHeight();
        y += 4; // space between groups
    }
    return {};
}

// Hidden items before this one take no row: under a caption ending at 88, item 2 with only item 1
// hidden spans 108 to 128.
TRect TGroupBar::ItemRect(int group, int item) const {
    auto& g = Groups(group);
    auto& it = g.Items(item);
    if (!g.Visible() || !g.Opened() || !it.Visible()) return {};
    TRect cap = CaptionRect(group);
    int y = cap.Bottom;
    for (int i = 0; i < item; ++i)
        if (g.Items(i).Visible()) y += ItemHeight();
    return {0, y, ClientWidth(), y + ItemHeight()};
}

// Hidden or closed parts give an empty rectangle and so are not hit, and the 4 pixels between
// groups belong to none. A caption hit leaves item at -1, which is how MouseDown tells it from an
// item.
bool TGroupBar::ItemAt(int x, int y, int& group, int& item) const {
    group = item = -1;
    TPoint p{x, y};
    for (int gi = 0; gi < GroupCount(); ++gi) {
        if (CaptionRect(gi).Contains(p)) {
            group = gi;
            return true;
        }
        for (int ii = 0; ii < Groups(gi).ItemCount(); ++ii)
            if (ItemRect(gi, ii).Contains(p)) {
                group = gi;
                item = ii;
                return true;
            }
    }
    return false;
}

void TGroupBar::ClickItem(int group, int item) {
    auto& g = Groups(group);
    auto& it = g.Items(item);
    if (!Enabled() || !g.Enabled() || !it.Enabled() || !it.Visible()) return;
    if (it.OnClick) it.OnClick(this);
    if (OnItemClick) OnItemClick(this, it);
}

void TGroupBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    int g, i;
    if (button != mbLeft || !ItemAt(x, y, g, i)) return;
    if (i >= 0) {
        ClickItem(g, i);
        return;
    }
    auto& grp = Groups(g);
    if (!grp.Enabled()) return;
    // SetOpened(true) does nothing on a group already open, so in the Outlook style a click cannot
    // close it; in the task-list style the click toggles.
    if (style_ == gbsOutlook)
        grp.SetOpened(true);
    else
        grp.SetOpened(!grp.Opened());
}

void TGroupBar::PaintContent() {
    auto& c = Canvas();
    c.SetFont(font_);
    c.Brush().SetColor(color_);
    c.Brush().SetStyle(bsSolid);
    c.FillRect(ClientRect());
    for (int gi = 0; gi < GroupCount(); ++gi) {
        auto& g = Groups(gi);
        TRect cap = CaptionRect(gi);
        if (cap.IsEmpty()) continue;
        c.Brush().SetColor(clActiveCaption);
        c.Brush().SetStyle(bsSolid);
        c.FillRect(cap);
        // The font is reset from font_ for each caption and item, since the bold style and colour
        // set here would otherwise carry over to the item rows.
        c.Font().Assign(font_);
        c.Font().SetStyle(fsBold);
        c.Font().SetColor(g.Enabled() ? clCaptionText : clGrayText);
        TRect t{cap.Left + 6, cap.Top, cap.Right - 16, cap.Bottom};
        // Text is drawn with a clear brush to keep the fill behind it, so each later fill has to
        // set bsSolid again.
        c.Brush().SetStyle(bsClear);
        c.DrawText(g.Caption(), t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        TRect mark{cap.Right - 14, cap.Top, cap.Right - 2, cap.Bottom};
        c.DrawText(g.Opened() ? "-" : "+", mark, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
        for (int ii = 0; ii < g.ItemCount(); ++ii) {
            TRect r = ItemRect(gi, ii);
            if (r.IsEmpty()) continue;
            auto& it = g.Items(ii);
            c.Brush().SetColor(clWindow);
            c.Brush().SetStyle(bsSolid);
            c.FillRect(r);
            int x = r.Left + 6;
            // a picture of the list, or the product's picture for an index the list has none at
            if (images_ && it.ImageIndex() >= 0 &&
                (it.ImageIndex() < images_->Count() || StockPictureOf(*images_, it.ImageIndex()))) {
                // Centred in the row: a 16-pixel picture in a row from 88 to 108 starts at (88 +
                // 108 - 16) / 2 = 90.
                images_->Draw(c, x, (r.Top + r.Bottom - images_->Height()) / 2, it.ImageIndex(),
                              it.Enabled() && g.Enabled());
                x += images_->Width() + 4;
            }
            c.Font().Assign(font_);
            c.Font().SetColor(it.Enabled() && g.Enabled() ? clWindowText : clGrayText);
            TRect tr{x, r.Top, r.Right - 2, r.Bottom};
            c.Brush().SetStyle(bsClear);
            c.DrawText(it.Caption(), tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
    }
}

} // namespace vcl
