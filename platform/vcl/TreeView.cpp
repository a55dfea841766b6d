/*
 * Keeps a tree of text nodes and shows it in a scrolling control with selection, in-place editing
 * and sorting. A node is owned by its parent's child vector or by the root vector, while the view
 * holds raw pointers to it, so removal must go through TTreeNodes::Delete, which makes the view
 * drop those pointers first. Painting, hit testing, keys and scrolling work on VisibleNodes, the
 * flat list of rows, with topIndex_ as the first row shown. SetSelected asks OnChanging, opens the
 * parents, scrolls and then fires OnChange. Changes to nodes end in Changed, which repaints unless
 * an update is open.
 */
#include "vcl/TreeView.h"

#include "rtl/Exception.h"
#include "rtl/Strings.h"

#include <algorithm>

namespace vcl {

// ---- TTreeNode

void TTreeNode::SetText(const std::string& t) {
    text_ = t;
    owner_->Changed();
}

TTreeNode* TTreeNode::Item(int index) const {
    if (index < 0 || index >= Count())
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return children_[static_cast<std::size_t>(index)].get();
}

// Searches the siblings one by one, so GetNextSibling and GetPrevSibling, which build on it, take
// time in proportion to the length of the level.
int TTreeNode::Index() const {
    auto& sib = owner_->SiblingsOf(parent_);
    for (std::size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return static_cast<int>(i);
    return -1;
}

int TTreeNode::Level() const {
    int l = 0;
    for (auto* p = parent_; p; p = p->parent_)
        ++l;
    return l;
}

TTreeNode* TTreeNode::GetNextSibling() const {
    auto& sib = owner_->SiblingsOf(parent_);
    int i = Index();
    return i + 1 < static_cast<int>(sib.size()) ? sib[static_cast<std::size_t>(i + 1)].get() : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
    auto& sib = owner_->SiblingsOf(parent_);
    int i = Index();
    return i > 0 ? sib[static_cast<std::size_t>(i - 1)].get() : nullptr;
}

// Steps in depth-first order, collapsed nodes included: the first child, else the next sibling of
// this node or of its nearest parent that has one. With A holding A1 and A2, and B after A, the
// order is A, A1, A2, B.
TTreeNode* TTreeNode::GetNext() const {
    if (!children_.empty()) return children_.front().get();
    for (const TTreeNode* n = this; n; n = n->parent_)
        if (auto* s = n->GetNextSibling()) return s;
    return nullptr;
}

// A node does not count as its own child, so collapsing the selected node itself leaves the
// selection alone in SetExpanded.
bool TTreeNode::IsChildOf(const TTreeNode* ancestor) const {
    for (auto* p = parent_; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

void TTreeNode::SetExpanded(bool v) {
    if (v == expanded_) return;
    if (!owner_->view_->Expanding(this, v)) return;
    // Set before the selection moves, because SetSelected finds the row through VisibleNodes,
    // which must already leave out the hidden children.
    expanded_ = v;
    auto* view = owner_->view_;
    // a collapse that hides the selection selects the collapsed node
    if (!v && view->selected_ && view->selected_->IsChildOf(this)) view->SetSelected(this);
    owner_->Changed();
    if (v && view->OnExpanded) view->OnExpanded(view, this);
    if (!v && view->OnCollapsed) view->OnCollapsed(view, this);
}

void TTreeNode::Expand(bool recurse) {
    // Opening comes before the recursion, so children that an OnExpanding handler adds are visited
    // by the loop as well.
    if (HasChildren()) SetExpanded(true);
    if (recurse)
        for (auto& c : children_)
            c->Expand(true);
}

void TTreeNode::Collapse(bool recurse) {
    // Children close before their parent, so a selection deep down climbs one level at a time.
    // Selecting a child may reopen its parents through MakeVisible, and the parent's own collapse
    // then follows.
    if (recurse)
        for (auto& c : children_)
            c->Collapse(true);
    SetExpanded(false);
}

// Looks at the parents' expansion alone; a node that is scrolled out of the window still counts as
// visible.
bool TTreeNode::IsVisible() const {
    for (auto* p = parent_; p; p = p->parent_)
        if (!p->expanded_) return false;
    return true;
}

// Opens the parents from the nearest outwards. OnExpanding can refuse any of these steps, so the
// node may still be hidden afterwards.
void TTreeNode::MakeVisible() {
    for (auto* p = parent_; p; p = p->parent_)
        p->SetExpanded(true);
}

bool TTreeNode::Selected() const {
    auto* v = owner_->view_;
    return v->selected_ == this ||
           std::find(v->selections_.begin(), v->selections_.end(), this) != v->selections_.end();
}

void TTreeNode::SetSelected(bool v) {
    auto* view = owner_->view_;
    if (v)
        view->SetSelected(this);
    else if (view->selected_ == this)
        view->SetSelected(nullptr);
}

bool TTreeNode::Focused() const {
    return owner_->view_->selected_ == this;
}

void TTreeNode::Delete() {
    owner_->Delete(this);
}

void TTreeNode::DeleteChildren() {
    while (!children_.empty())
        owner_->Delete(children_.back().get());
    // The flag is stored apart from the vector, so emptying children_ does not reset it.
    hasChildren_ = false;
}

void TTreeNode::EditText() {
    owner_->view_->StartEdit(this);
}

TTreeView* TTreeNode::TreeView() const {
    return owner_->view_;
}

// ---- TTreeNodes

int TTreeNodes::Count() const {
    int n = 0;
    for (auto* p = GetFirstNode(); p; p = p->GetNext())
        ++n;
    return n;
}

// The index counts nodes in GetNext order across all levels, and each call walks from the first
// root. A loop over all indices is therefore quadratic; stepping with GetNext is not. A negative
// index matches nothing and ends in the exception.
TTreeNode* TTreeNodes::Item(int index) const {
    int i = 0;
    for (auto* p = GetFirstNode(); p; p = p->GetNext())
        if (i++ == index) return p;
    throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
}

TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, std::size_t pos, const std::string& text, void* data) {
    auto& sib = SiblingsOf(parent);
    auto node = std::make_unique<TTreeNode>(this, parent, text);
    node->data_ = data;
    // Taken before the move below, which leaves node empty.
    auto* raw = node.get();
    // A position past the end appends: with 3 siblings, pos 9 becomes 3.
    sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(std::min(pos, sib.size())), std::move(node));
    Changed();
    return raw;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::string& text) {
    return AddObject(sibling, text, nullptr);
}

// The sibling only tells the level: the new node goes to the end of that level, not next to the
// sibling. Without one it becomes the last root.
TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const std::string& text, void* data) {
    TTreeNode* parent = sibling ? sibling->parent_ : nullptr;
    return InsertAt(parent, SiblingsOf(parent).size(), text, data);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text) {
    return AddChildObject(parent, text, nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const std::string& text, void* data) {
    return InsertAt(parent, SiblingsOf(parent).size(), text, data);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const std::string& text) {
    return InsertAt(parent, 0, text, nullptr);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const std::string& text) {
    if (!sibling) return Add(nullptr, text);
    // The new node takes the sibling's index and so lands directly before it.
    return InsertAt(sibling->parent_, static_cast<std::size_t>(sibling->Index()), text, nullptr);
}

void TTreeNodes::Delete(TTreeNode* node) {
    if (!node || node->owner_ != this) return;
    // Goes depth first, so each node reaches NodeDeleting with its own children already gone.
    // Taking the last child each time means no other element has to shift.
    while (!node->children_.empty())
        Delete(node->children_.back().get());
    // Must run while the node is still linked, since the view looks among its siblings for a new
    // selection and OnDeletion receives a live node.
    view_->NodeDeleting(node);
    auto& sib = SiblingsOf(node->parent_);
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == node; });
    if (it != sib.end()) sib.erase(it);
    Changed();
}

void TTreeNodes::Clear() {
    // Keeps NodeDeleting from moving the selection to a neighbour that is about to go as well; the
    // selection drops straight to null instead of wandering through the tree.
    view_->clearing_ = true;
    while (!roots_.empty())
        Delete(roots_.back().get());
    view_->clearing_ = false;
}

void TTreeNodes::EndUpdate() {
    // With two updates open, the first call leaves the counter at 1 and stays quiet, and the
    // second reaches 0 and repaints. A call with none open does nothing.
    if (updating_ > 0 && --updating_ == 0) Changed();
}

void TTreeNodes::Changed() {
    if (!updating_) view_->Invalidate();
}

// ---- TTreeView

TTreeView::TTreeView(TComponent* AOwner) : TCustomControl(AOwner), items_(this) {
    SetBounds(0, 0, 121, 97);
    SetTabStop(true);
    color_ = clWindow;
    // The geometry is asked for through a callback because it changes with the client size and the
    // number of visible rows.
    barTrack_.Attach([this] { return VertScrollBar(); }, [this](int row) { ScrollToRow(row); });
}

TScrollBarGeometry TTreeView::VertScrollBar() const {
    TScrollBarGeometry g;
    // Counts whole rows: a height of 100 with rows of 16 gives 6. The minimum of 1 keeps the page
    // from being zero in a very low window.
    int rows = std::max(1, ClientHeight() / itemHeight_);
    int n = static_cast<int>(VisibleNodes().size());
    // When everything fits, the result keeps its default bar, which the callers take as no scroll
    // bar.
    if (n <= rows) return g;
    g.Bar = {ClientWidth() - kScrollBarSize, 0, ClientWidth(), ClientHeight()};
    g.Max = n;
    g.Page = rows;
    g.Position = topIndex_;
    return g;
}

void TTreeView::ScrollToRow(int row) {
    int rows = std::max(1, ClientHeight() / itemHeight_);
    int n = static_cast<int>(VisibleNodes().size());
    // The last page stays full: 20 rows with 6 showing allow a top row of at most 14. The inner
    // max keeps the upper bound from falling below 0, which std::clamp does not permit.
    row = std::clamp(row, 0, std::max(0, n - rows));
    if (row == topIndex_) return;
    topIndex_ = row;
    Invalidate();
}

TTreeView::~TTreeView() {
    Destroying();
    // The handlers go before Clear, which calls NodeDeleting for each node and would otherwise
    // report to them from a view being torn down.
    OnDeletion = nullptr;
    OnChange = nullptr;
    items_.Clear();
}

void TTreeView::NodeDeleting(TTreeNode* node) {
    // An open edit is dropped without EndEdit, so the typed text is lost and OnEdited does not
    // fire.
    if (editing_ == node) editing_ = nullptr;
    std::erase(selections_, node);
    if (anchor_ == node) anchor_ = nullptr;
    if (OnDeletion && !IsDestroying()) OnDeletion(this, node);
    if (selected_ == node) {
        // the selection moves to a neighbour (the next sibling, the previous one, the parent)
        TTreeNode* next = nullptr;
        if (!clearing_) {
            next = node->GetNextSibling();
            if (!next) next = node->GetPrevSibling();
            if (!next) next = node->parent_;
        }
        // Assigned directly, not through SetSelected, because OnChanging could refuse there and
        // leave selected_ pointing at the node about to be freed.
        selected_ = next;
        if (OnChange && !IsDestroying()) OnChange(this, next);
    }
}

// While loading or being destroyed, the view agrees without asking. Otherwise a handler has to set
// allow to false to refuse.
bool TTreeView::Expanding(TTreeNode* node, bool expand) {
    bool allow = true;
    if (IsLoading() || IsDestroying()) return true;
    if (expand && OnExpanding) OnExpanding(this, node, allow);
    if (!expand && OnCollapsing) OnCollapsing(this, node, allow);
    return allow;
}

void TTreeView::SetSelected(TTreeNode* node) {
    if (node == selected_) return;
    bool allow = true;
    if (OnChanging && !IsLoading()) OnChanging(this, node, allow);
    if (!allow) return;
    // Commits the pending edit, including its OnEdited call, while the old node is still selected.
    if (editing_) EndEdit(false);
    selected_ = node;
    if (!multiSelect_) selections_.clear();
    if (node) {
        // Comes before VisibleNodes, so that the node has a row to be found at.
        node->MakeVisible();
        auto vis = VisibleNodes();
        int i = static_cast<int>(std::find(vis.begin(), vis.end(), node) - vis.begin());
        int rows = std::max(1, ClientHeight() / itemHeight_);
        // Scrolls no further than needed. With 6 rows showing from row 0, selecting row 9 makes
        // the top 9 - 6 + 1 = 4; a row already in the window leaves it unchanged.
        if (i < topIndex_) topIndex_ = i;
        if (i >= topIndex_ + rows) topIndex_ = i - rows + 1;
    }
    Invalidate();
    if (OnChange && !IsLoading()) OnChange(this, node);
}

void TTreeView::SetMultiSelect(bool v) {
    multiSelect_ = v;
    if (!v) selections_.clear();
}

TTreeNode* TTreeView::Selections(int index) const {
    // Single selection is not read from selections_, so index 0 stands for selected_ and other
    // indices throw.
    if (!multiSelect_) {
        if (index == 0 && selected_) return selected_;
    } else if (index >= 0 && index < SelectionCount()) {
        return selections_[static_cast<std::size_t>(index)];
    }
    throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
}

void TTreeView::ClearSelection() {
    selections_.clear();
    Invalidate();
}

void TTreeView::Select(TTreeNode* node, TShiftState shift) {
    if (!node) return;
    if (!multiSelect_ || !(shift & (ssCtrl | ssShift))) {
        // The list is filled before SetSelected, so an OnChange handler already finds the new
        // selection in it.
        selections_.clear();
        if (multiSelect_) selections_.push_back(node);
        anchor_ = node;
        SetSelected(node);
        return;
    }
    if (shift & ssCtrl) {
        auto it = std::find(selections_.begin(), selections_.end(), node);
        if (it != selections_.end())
            selections_.erase(it);
        else
            selections_.push_back(node);
        anchor_ = node;
    } else {
        // A Shift range runs from the anchor, which stays put so that later Shift clicks turn
        // around the same node. With the anchor on row 2, row 5 selects 2 to 5 and row 1 then
        // selects 1 to 2.
        auto vis = VisibleNodes();
        auto a = std::find(vis.begin(), vis.end(), anchor_ ? anchor_ : selected_);
        auto b = std::find(vis.begin(), vis.end(), node);
        selections_.clear();
        if (a != vis.end() && b != vis.end()) {
            // The range may run upwards; assign needs its iterators in rising order, and b + 1
            // takes in the last row.
            if (a > b) std::swap(a, b);
            selections_.assign(a, b + 1);
        } else {
            selections_.push_back(node);
        }
    }
    auto keep = selections_;
    SetSelected(node);
    selections_ = keep;
    Invalidate();
}

void TTreeView::FullExpand() {
    // The open update silences the Changed call of each single node and leaves one for EndUpdate.
    items_.BeginUpdate();
    for (auto& r : items_.roots_)
        r->Expand(true);
    items_.EndUpdate();
}

void TTreeView::FullCollapse() {
    items_.BeginUpdate();
    for (auto& r : items_.roots_)
        r->Collapse(true);
    items_.EndUpdate();
    // The old top row could lie past the few rows left after the collapse.
    topIndex_ = 0;
}

// Lists the nodes in row order, parents before their children. It is rebuilt on each call, so
// nothing needs refreshing after an insert or a sort, but the cost grows with the tree. The
// pointers are raw: use a result only while its nodes exist.
std::vector<TTreeNode*> TTreeView::VisibleNodes() const {
    std::vector<TTreeNode*> out;
    // Declared as std::function because the lambda calls itself, which a variable declared with
    // auto could not do in its own initialiser.
    std::function<void(const std::vector<std::unique_ptr<TTreeNode>>&)> walk = [&](auto& list) {
        for (auto& n : list) {
            out.push_back(n.get());
            if (n->expanded_) walk(n->children_);
        }
    };
    walk(items_.roots_);
    return out;
}

TTreeNode* TTreeView::TopItem() const {
    auto vis = VisibleNodes();
    return topIndex_ < static_cast<int>(vis.size()) ? vis[static_cast<std::size_t>(topIndex_)] : nullptr;
}

// A node under a collapsed parent has no row, and the top row then stays as it was.
void TTreeView::SetTopItem(TTreeNode* node) {
    auto vis = VisibleNodes();
    auto it = std::find(vis.begin(), vis.end(), node);
    if (it != vis.end()) topIndex_ = static_cast<int>(it - vis.begin());
    Invalidate();
}

TRect TTreeView::NodeRect(const TTreeNode* node, bool textOnly) const {
    auto vis = VisibleNodes();
    auto it = std::find(vis.begin(), vis.end(), node);
    if (it == vis.end()) return {};
    int row = static_cast<int>(it - vis.begin()) - topIndex_;
    // A row cut off by the lower edge still counts: with height 100 and rows of 16, row 6 starts
    // at 96 and has a rectangle, row 7 at 112 has none.
    if (row < 0 || row * itemHeight_ >= ClientHeight()) return {};
    int y = row * itemHeight_;
    if (!textOnly) return {0, y, ClientWidth(), y + itemHeight_};
    // The extra indent is the column of the expand button: level 2 with an indent of 20 starts at
    // 60.
    int x = (node->Level() + 1) * indent_;
    if (images_ && node->imageIndex_ >= 0) x += images_->Width() + 2;
    auto& c = const_cast<TTreeView*>(this)->Canvas();
    return {x, y, x + c.TextWidth(node->text_) + 4, y + itemHeight_};
}

TTreeNode* TTreeView::GetNodeAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= ClientWidth() || y >= ClientHeight()) return nullptr;
    if (auto g = VertScrollBar(); g.Bar.Contains({x, y})) return nullptr;
    auto vis = VisibleNodes();
    // Only the height picks the node, so a click anywhere along the row hits it. With top row 3
    // and rows of 16, y = 40 gives 3 + 2 = 5.
    int i = topIndex_ + y / itemHeight_;
    return i < static_cast<int>(vis.size()) ? vis[static_cast<std::size_t>(i)] : nullptr;
}

bool TTreeView::StartEdit(TTreeNode* node) {
    if (!node || readOnly_) return false;
    bool allow = true;
    if (OnEditing) OnEditing(this, node, allow);
    if (!allow) return false;
    editing_ = node;
    // Typing changes this copy; the node keeps its text until EndEdit(false), so cancelling has
    // nothing to undo.
    editText_ = node->text_;
    Invalidate();
    return true;
}

void TTreeView::EndEdit(bool cancel) {
    auto* node = editing_;
    if (!node) return;
    // Cleared before OnEdited runs, so a handler that changes the selection does not enter EndEdit
    // for the same edit again.
    editing_ = nullptr;
    if (!cancel) {
        std::string s = editText_;
        // The handler may change s, and what it leaves there becomes the node's text.
        if (OnEdited) OnEdited(this, node, s);
        node->SetText(s);
    }
    Invalidate();
}

void TTreeView::SortLevel(std::vector<std::unique_ptr<TTreeNode>>& list,
                          const std::function<int(TTreeNode*, TTreeNode*)>& compare, bool recurse) {
    // Nodes that compare equal keep their order. The sort moves the owning pointers, not the
    // nodes, so selected_ and other raw pointers stay valid. The comparison must be consistent,
    // with a negative result putting a first.
    std::stable_sort(list.begin(), list.end(),
                     [&](auto& a, auto& b) { return compare(a.get(), b.get()) < 0; });
    if (recurse)
        for (auto& n : list)
            SortLevel(n->children_, compare, true);
}

void TTreeView::CustomSort(const std::function<int(TTreeNode*, TTreeNode*)>& compare, bool recurse) {
    SortLevel(items_.roots_, compare, recurse);
    Invalidate();
}

void TTreeView::AlphaSort(bool recurse) {
    CustomSort(
        [this](TTreeNode* a, TTreeNode* b) {
            // A handler that leaves r alone declares the two nodes equal.
            int r = 0;
            if (OnCompare)
                OnCompare(this, a, b, 0, r);
            else
                r = rtl::AnsiCompareText(a->text_, b->text_);
            return r;
        },
        recurse);
}

bool TTreeView::WantsKey(int key, TShiftState shift) const {
    // Return and Escape are claimed here during an edit because KeyDown closes the edit with them.
    if (editing_ && (key == VK_RETURN || key == VK_ESCAPE)) return true;
    return key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT ||
           TCustomControl::WantsKey(key, shift);
}

void TTreeView::KeyDown(int& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    if (editing_) {
        if (key == VK_RETURN) EndEdit(false);
        if (key == VK_ESCAPE) EndEdit(true);
        return;
    }
    auto vis = VisibleNodes();
    if (vis.empty()) return;
    auto it = std::find(vis.begin(), vis.end(), selected_);
    // With nothing selected i is -1, so Down goes to row 0.
    int i = it == vis.end() ? -1 : static_cast<int>(it - vis.begin());
    int n = static_cast<int>(vis.size());
    auto go = [&](int to) {
        // Passes on Shift alone: Ctrl with an arrow moves the selection plainly instead of
        // toggling a node.
        Select(vis[static_cast<std::size_t>(std::clamp(to, 0, n - 1))], shift & ssShift);
    };
    switch (key) {
    case VK_DOWN:
        go(i + 1);
        break;
    case VK_UP:
        go(i < 0 ? 0 : i - 1);
        break;
    case VK_HOME:
        go(0);
        break;
    case VK_END:
        go(n - 1);
        break;
    case VK_RIGHT:
        // The first press opens the node, the next one moves to its first child. Left does the
        // reverse: close first, then go to the parent.
        if (selected_ && selected_->HasChildren()) {
            if (!selected_->expanded_)
                selected_->SetExpanded(true);
            else if (selected_->GetFirstChild())
                SetSelected(selected_->GetFirstChild());
        }
        break;
    case VK_LEFT:
        if (selected_) {
            if (selected_->expanded_)
                selected_->SetExpanded(false);
            else if (selected_->parent_)
                SetSelected(selected_->parent_);
        }
        break;
    case VK_F2:
        StartEdit(selected_);
        break;
    default:
        break;
    }
}

void TTreeView::KeyPress(std::string& key) {
    TCustomControl::KeyPress(key);
    if (!editing_ || key.empty()) return;
    if (key == "\b") {
        if (!editText_.empty()) {
            std::size_t k = editText_.size() - 1;
            // Steps back over UTF-8 continuation bytes, so that one press removes a whole
            // character: for C3 A9 it goes from A9 to C3 and erases both.
            while (k > 0 && (static_cast<unsigned char>(editText_[k]) & 0xC0) == 0x80)
                --k;
            editText_.erase(k);
        }
    } else if (static_cast<unsigned char>(key[0]) >= 32) {
        editText_ += key;
    }
    Invalidate();
}

void TTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (CanFocus() && !Focused()) SetFocus();
    // The scroll bar gets the click first, so pressing on it does not reach the nodes.
    if (button == mbLeft && barTrack_.Down({x, y})) return;
    auto* node = GetNodeAt(x, y);
    if (!node) return;
    // The button fills one indent column at the node's level: with an indent of 20, level 1 covers
    // x from 20 to 39.
    int buttonX = node->Level() * indent_;
    if (node->HasChildren() && x >= buttonX && x < buttonX + indent_) {
        node->SetExpanded(!node->expanded_);
        return;
    }
    // In multi-select a click with another button leaves the selected set as it is; in single
    // selection any button selects.
    if (button == mbLeft || !multiSelect_) Select(node, shift);
}

void TTreeView::MouseMove(TShiftState shift, int x, int y) {
    if (barTrack_.Drag({x, y})) return;
    TCustomControl::MouseMove(shift, x, y);
}

void TTreeView::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    barTrack_.Up();
    TCustomControl::MouseUp(button, shift, x, y);
}

bool TTreeView::MouseWheel(TShiftState shift, int delta, TPoint pos) {
    if (TControl::MouseWheel(shift, delta, pos)) return true;
    // A delta of 120 moves three rows up, from 10 to 7, and -120 three rows down. The division
    // comes first, so a smaller delta moves nothing. ScrollToRow keeps the result in range.
    ScrollToRow(topIndex_ - delta / 120 * 3);
    return true;
}

void TTreeView::DblClick() {
    TCustomControl::DblClick();
}

void TTreeView::PaintContent() {
    auto& c = Canvas();
    auto vis = VisibleNodes();
    // One row more than fits whole, for the row cut off at the bottom.
    int rows = ClientHeight() / itemHeight_ + 1;
    const bool focused = Focused();
    for (int i = topIndex_; i < static_cast<int>(vis.size()) && i < topIndex_ + rows; ++i) {
        auto* node = vis[static_cast<std::size_t>(i)];
        int y = (i - topIndex_) * itemHeight_;
        int level = node->Level();
        // A hidden selection (HideSelection with the focus elsewhere) is neither drawn nor passed
        // as selected to the custom drawing; a kept one is drawn in the inactive colours.
        TCustomDrawState state = 0;
        const bool showSel = node->Selected() && (focused || !hideSelection_);
        if (showSel) state |= cdsSelected;
        if (node == selected_ && focused) state |= cdsFocused;
        // Font and brush are set afresh for each row, since a drawing handler may have changed
        // them for the row before.
        c.Font().Assign(font_);
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(!showSel ? color_ : focused ? clHighlight : clBtnFace);
        if (showSel) c.Font().SetColor(focused ? clHighlightText : clBtnText);
        bool defaultDraw = true, paintImages = true;
        if (OnCustomDrawItem) OnCustomDrawItem(this, node, state, defaultDraw);
        if (defaultDraw && OnAdvancedCustomDrawItem)
            OnAdvancedCustomDrawItem(this, node, state, cdPrePaint, paintImages, defaultDraw);
        // A handler that turns default drawing off has to paint the whole row itself; the
        // cdPostPaint call is skipped too.
        if (!defaultDraw) continue;
        int x = level * indent_;
        if (node->HasChildren()) {
            // the expand button: a box with a minus or a plus
            int bx = x + indent_ / 2, by = y + itemHeight_ / 2;
            // Saved because the box needs its own fill, while the text background below uses the
            // row's colour, possibly one chosen by a handler.
            auto brush = c.Brush().Color();
            c.Brush().SetColor(clWindow);
            c.Pen().SetColor(clGray);
            c.Rectangle(bx - 4, by - 4, bx + 5, by + 5);
            c.Pen().SetColor(clBlack);
            c.MoveTo(bx - 2, by);
            c.LineTo(bx + 3, by);
            // The horizontal stroke is already there; the vertical one turns the minus into a
            // plus.
            if (!node->expanded_) {
                c.MoveTo(bx, by - 2);
                c.LineTo(bx, by + 3);
            }
            c.Brush().SetColor(brush);
        }
        x += indent_;
        if (paintImages && stateImages_ && node->stateIndex_ >= 0) {
            stateImages_->Draw(c, x, y, node->stateIndex_);
            x += stateImages_->Width();
        }
        if (paintImages && images_) {
            int idx =
                node == selected_ && node->selectedIndex_ >= 0 ? node->selectedIndex_ : node->imageIndex_;
            // Without an image no room is reserved, and the text moves left.
            if (idx >= 0) {
                images_->Draw(c, x, y, idx);
                x += images_->Width() + 2;
            }
        }
        const std::string& text = node == editing_ ? editText_ : node->text_;
        // The 4 extra pixels are a margin of 2 on each side; the text starts at x + 2.
        TRect tr{x, y, x + c.TextWidth(text) + 4, y + itemHeight_};
        c.FillRect(tr);
        if (node == editing_) {
            c.Pen().SetColor(clBlack);
            c.FrameRect(tr);
        }
        auto bs = c.Brush().Style();
        // Keeps TextOut from filling behind the letters; the old style returns before the
        // post-paint handler runs.
        c.Brush().SetStyle(bsClear);
        c.TextOut(x + 2, y + (itemHeight_ - c.TextHeight(text)) / 2, text);
        c.Brush().SetStyle(bs);
        if (OnAdvancedCustomDrawItem)
            OnAdvancedCustomDrawItem(this, node, state, cdPostPaint, paintImages, defaultDraw);
    }
    // Painted last, so that it covers rows reaching under it.
    if (auto g = VertScrollBar(); !g.Bar.IsEmpty()) g.Paint(c);
}

} // namespace vcl
