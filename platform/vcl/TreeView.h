#pragma once
// TTreeView: a tree of nodes with text, data, images, expanding and collapsing, selection (one
// node, or several with MultiSelect), rows laid out one per shown node (ItemHeight), in-place
// renaming (StartEdit ... EndEdit, OnEditing/OnEdited), custom drawing per node and sorting.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/ImgList.h"
#include "vcl/ScrollBars.h"

namespace vcl {

class TTreeNodes;
class TTreeView;

class TTreeNode {
public:
    TTreeNode(TTreeNodes* owner, TTreeNode* parent, std::string text)
        : owner_(owner), parent_(parent), text_(std::move(text)) {}
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    const std::string& Text() const { return text_; }
    void SetText(const std::string& t);
    void* Data() const { return data_; }
    void SetData(void* d) { data_ = d; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i) { imageIndex_ = i; }
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int i) { selectedIndex_ = i; }
    int StateIndex() const { return stateIndex_; }
    void SetStateIndex(int i) { stateIndex_ = i; }

    TTreeNode* Parent() const { return parent_; }
    int Count() const { return static_cast<int>(children_.size()); }
    TTreeNode* Item(int index) const;
    int Index() const; // among its siblings
    int Level() const;
    // Children exist, or HasChildren was set (a button is shown before the children are loaded).
    bool HasChildren() const { return hasChildren_ || !children_.empty(); }
    void SetHasChildren(bool v) { hasChildren_ = v; }
    TTreeNode* GetFirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
    TTreeNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
    TTreeNode* GetNextSibling() const;
    TTreeNode* GetPrevSibling() const;
    // The next node in document order (children first), nullptr at the end.
    TTreeNode* GetNext() const;
    bool IsChildOf(const TTreeNode* ancestor) const;

    bool Expanded() const { return expanded_; }
    void SetExpanded(bool v);
    void Expand(bool recurse);
    void Collapse(bool recurse);
    // Every parent expanded.
    bool IsVisible() const;
    void MakeVisible();
    bool Selected() const;
    void SetSelected(bool v);
    bool Focused() const;
    void Delete();
    void DeleteChildren();
    void EditText();
    TTreeView* TreeView() const;

private:
    friend class TTreeNodes;
    friend class TTreeView;
    TTreeNodes* owner_;
    TTreeNode* parent_;
    std::string text_;
    void* data_ = nullptr;
    int imageIndex_ = -1, selectedIndex_ = -1, stateIndex_ = -1;
    bool expanded_ = false;
    bool hasChildren_ = false;
    std::vector<std::unique_ptr<TTreeNode>> children_;
};

class TTreeNodes {
public:
    explicit TTreeNodes(TTreeView* view) : view_(view) {}
    TTreeView* Owner() const { return view_; }
    int Count() const; // all nodes
    // The node at an absolute index (document order).
    TTreeNode* Item(int index) const;
    TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front().get(); }
    // A node after the last sibling of `sibling` (a top node when sibling is null).
    TTreeNode* Add(TTreeNode* sibling, const std::string& text);
    TTreeNode* AddObject(TTreeNode* sibling, const std::string& text, void* data);
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
    TTreeNode* AddChildObject(TTreeNode* parent, const std::string& text, void* data);
    TTreeNode* AddChildFirst(TTreeNode* parent, const std::string& text);
    // A node before `sibling`, among its siblings.
    TTreeNode* Insert(TTreeNode* sibling, const std::string& text);
    void Delete(TTreeNode* node);
    void Clear();
    void BeginUpdate() { ++updating_; }
    void EndUpdate();
    bool Updating() const { return updating_ > 0; }
    const std::vector<std::unique_ptr<TTreeNode>>& Roots() const { return roots_; }

private:
    friend class TTreeNode;
    friend class TTreeView;
    std::vector<std::unique_ptr<TTreeNode>>& SiblingsOf(TTreeNode* parent) {
        return parent ? parent->children_ : roots_;
    }
    TTreeNode* InsertAt(TTreeNode* parent, std::size_t pos, const std::string& text, void* data);
    void Changed();
    TTreeView* view_;
    std::vector<std::unique_ptr<TTreeNode>> roots_;
    int updating_ = 0;
};

enum TCustomDrawStage { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };
enum TCustomDrawStateFlag : unsigned {
    cdsSelected = 1,
    cdsGrayed = 2,
    cdsDisabled = 4,
    cdsChecked = 8,
    cdsFocused = 16,
    cdsHot = 64
};
using TCustomDrawState = unsigned;

class TTreeView : public TCustomControl {
public:
    using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
    using TTVChangingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
    using TTVExpandingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
    using TTVEditingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowEdit)>;
    using TTVEditedEvent = std::function<void(TObject* Sender, TTreeNode* Node, std::string& S)>;
    using TTVCustomDrawItemEvent =
        std::function<void(TObject* Sender, TTreeNode* Node, TCustomDrawState State, bool& DefaultDraw)>;
    using TTVAdvancedCustomDrawItemEvent =
        std::function<void(TObject* Sender, TTreeNode* Node, TCustomDrawState State, TCustomDrawStage Stage,
                           bool& PaintImages, bool& DefaultDraw)>;
    using TTVCompareEvent =
        std::function<void(TObject* Sender, TTreeNode* Node1, TTreeNode* Node2, int Data, int& Compare)>;

    explicit TTreeView(TComponent* AOwner);
    ~TTreeView() override;

    TTreeNodes& Items() { return items_; }
    TTreeNode* Selected() const { return selected_; }
    void SetSelected(TTreeNode* node);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v);
    int SelectionCount() const { return static_cast<int>(selections_.size()); }
    TTreeNode* Selections(int index) const;
    void Select(TTreeNode* node, TShiftState shift); // Ctrl adds or removes, Shift takes a range
    void ClearSelection();

    TCustomImageList* Images() const { return images_.get(); }
    void SetImages(TCustomImageList* list) { images_ = list; }
    TCustomImageList* StateImages() const { return stateImages_.get(); }
    void SetStateImages(TCustomImageList* list) { stateImages_ = list; }
    int Indent() const { return indent_; }
    void SetIndent(int v) {
        indent_ = v;
        Invalidate();
    }
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int v) {
        if (v > 0) itemHeight_ = v;
        Invalidate();
    }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    // With HideSelection (the default) the selection is not drawn, nor passed to the custom drawing
    // as cdsSelected, while the tree has no focus; without it, it stays in the inactive colours.
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v) {
        hideSelection_ = v;
        Invalidate();
    }

    void FullExpand();
    void FullCollapse();
    // Shown nodes (every parent expanded) in display order.
    std::vector<TTreeNode*> VisibleNodes() const;
    TTreeNode* TopItem() const;
    void SetTopItem(TTreeNode* node);
    TTreeNode* GetNodeAt(int x, int y) const;
    // The row rectangle of a shown node (text part when textOnly); empty when scrolled away or hidden.
    TRect NodeRect(const TTreeNode* node, bool textOnly) const;

    // In-place rename
    bool IsEditing() const { return editing_ != nullptr; }
    TTreeNode* EditingNode() const { return editing_; }
    bool StartEdit(TTreeNode* node);
    std::string& EditorText() { return editText_; }
    // Ends the rename: OnEdited sees the new text and may change it; the text it leaves is taken.
    void EndEdit(bool cancel);

    void AlphaSort(bool recurse = true);
    void CustomSort(const std::function<int(TTreeNode*, TTreeNode*)>& compare, bool recurse = true);

    void KeyDown(int& key, TShiftState shift) override;
    void KeyPress(std::string& key) override;
    bool WantsKey(int key, TShiftState shift) const override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // Three rows a notch.
    bool MouseWheel(TShiftState shift, int delta, TPoint pos) override;
    void DblClick() override;
    // The vertical scroll bar at the right when there are more shown nodes than rows (empty
    // otherwise): arrows, track and thumb scroll the rows, a held arrow repeats.
    TScrollBarGeometry VertScrollBar() const;
    // Scrolls so that the shown node at this row index is the top one (within the range).
    void ScrollToRow(int row);

    TTVChangedEvent OnChange;
    TTVChangingEvent OnChanging;
    TTVExpandingEvent OnExpanding;
    TTVExpandingEvent OnCollapsing;
    TTVChangedEvent OnExpanded;
    TTVChangedEvent OnCollapsed;
    TTVEditingEvent OnEditing;
    TTVEditedEvent OnEdited;
    TTVChangedEvent OnDeletion;
    TTVCustomDrawItemEvent OnCustomDrawItem;
    TTVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;
    TTVCompareEvent OnCompare;

protected:
    void PaintContent() override;

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    void NodeDeleting(TTreeNode* node);
    bool Expanding(TTreeNode* node, bool expand);
    void SortLevel(std::vector<std::unique_ptr<TTreeNode>>& list,
                   const std::function<int(TTreeNode*, TTreeNode*)>& compare, bool recurse);
    TTreeNodes items_;
    TTreeNode* selected_ = nullptr;
    std::vector<TTreeNode*> selections_;
    TTreeNode* anchor_ = nullptr;
    bool multiSelect_ = false;
    TRef<TCustomImageList> images_, stateImages_;
    int indent_ = 19;
    int itemHeight_ = 17;
    int topIndex_ = 0;
    TScrollBarTracker barTrack_;
    bool readOnly_ = false;
    bool hideSelection_ = true;
    TTreeNode* editing_ = nullptr;
    std::string editText_;
    bool clearing_ = false;
};

} // namespace vcl
