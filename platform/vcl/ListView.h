/*
 * Declares a list control and its items. The list owns the items and hands them out as raw
 * pointers, while an item points back to its list and the two classes are friends, so a change
 * made on either side can reach the other's private state. Selection is kept as a flag on the
 * item, and focus and scroll position are kept in the list. Geometry such as the header height is
 * worked out from the current view style on request, so a style change has no stored layout to
 * refresh.
 */
#pragma once
// TListView: items with a caption, an image, sub-items and data, shown as icons, small icons, a
// list or a report with columns; selection (one or several), check boxes, owner-drawn rows.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/ImgList.h"

namespace vcl {

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

class TListView;

// An entry of a TListView. It holds no position of its own, so Index() has to be found through the
// owner and can change when other items are inserted, deleted or sorted.
class TListItem {
public:
    explicit TListItem(TListView* owner) : owner_(owner) {}
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& v);
    std::vector<std::string>& SubItems() { return subItems_; }
    const std::vector<std::string>& SubItems() const { return subItems_; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i) { imageIndex_ = i; }
    void* Data() const { return data_; }
    void SetData(void* d) { data_ = d; }
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    bool Selected() const { return selected_; }
    void SetSelected(bool v);
    int Index() const;
    void Delete();
    TListView* Owner() const { return owner_; }

private:
    friend class TListView;
    // Not owned: the list holds the item in items_ and destroys it along with itself.
    TListView* owner_;
    std::string caption_;
    std::vector<std::string> subItems_;
    int imageIndex_ = -1;
    // A raw pointer for the caller's use. The item has no destructor that releases it, so its
    // owner must free what it points to.
    void* data_ = nullptr;
    bool checked_ = false;
    bool selected_ = false;
};

struct TListColumn {
    std::string Caption;
    int Width = 50;
    TAlignment Alignment = taLeftJustify;
};

class TListView : public TCustomControl {
public:
    using TLVChangeEvent = std::function<void(TObject* Sender, TListItem* Item)>;
    using TLVSelectItemEvent = std::function<void(TObject* Sender, TListItem* Item, bool Selected)>;
    using TLVDrawItemEvent =
        std::function<void(TObject* Sender, TListItem* Item, TRect Rect, unsigned State)>;
    using TLVCompareEvent =
        std::function<void(TObject* Sender, TListItem* Item1, TListItem* Item2, int Data, int& Compare)>;

    explicit TListView(TComponent* AOwner);
    ~TListView() override;

    TViewStyle ViewStyle() const { return viewStyle_; }
    // Keeps top_ as it is; the header height follows at once because HeaderHeight() reads
    // viewStyle_ at the call.
    void SetViewStyle(TViewStyle s) {
        viewStyle_ = s;
        Invalidate();
    }
    // Cast to int so that it compares correctly with signed indexes such as -1.
    int ItemCount() const { return static_cast<int>(items_.size()); }
    TListItem* Items(int index) const;
    TListItem* AddItem(const std::string& caption = {});
    TListItem* InsertItem(int index, const std::string& caption = {});
    void DeleteItem(int index);
    void Clear();
    // A counter and not a flag, so nested calls add up: after two calls it stands at 2.
    void BeginUpdate() { ++updating_; }
    void EndUpdate();
    // Gives out the vector itself, so edits reach the columns without the control being told. A
    // reference to one column stops being valid when the vector has to grow.
    std::vector<TListColumn>& Columns() { return columns_; }
    TListColumn& AddColumn(const std::string& caption, int width = 50);

    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v);
    bool Checkboxes() const { return checkboxes_; }
    void SetCheckboxes(bool v) { checkboxes_ = v; }
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool v) { rowSelect_ = v; }
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool v) { ownerDraw_ = v; }
    TListItem* Selected() const; // the first selected item
    void SetSelected(TListItem* item);
    int SelCount() const;
    TListItem* ItemFocused() const { return focused_; }
    TCustomImageList* LargeImages() const { return largeImages_.get(); }
    void SetLargeImages(TCustomImageList* l) { largeImages_ = l; }
    TCustomImageList* SmallImages() const { return smallImages_.get(); }
    void SetSmallImages(TCustomImageList* l) { smallImages_ = l; }
    int ItemIndex() const;
    // An index out of range clears the selection instead of failing: with 3 items, 2 selects the
    // last one, while 3 and -1 both pass null.
    void SetItemIndex(int i) { SetSelected(i >= 0 && i < ItemCount() ? Items(i) : nullptr); }

    // Layout of the current view style: one item's rectangle, and the item at a point.
    TRect ItemRect(int index) const;
    TListItem* GetItemAt(int x, int y) const;
    int RowHeight() const { return 17; }
    // Zero outside the report view, so layout code can add it without testing the style.
    int HeaderHeight() const { return viewStyle_ == vsReport ? 19 : 0; }
    int TopIndex() const { return top_; }
    void Scroll(int rows);

    TListItem* FindCaption(int start, const std::string& caption, bool partial) const;
    void AlphaSort();
    void CustomSort(const std::function<int(TListItem*, TListItem*)>& compare);

    void KeyDown(int& key, TShiftState shift) override;
    bool WantsKey(int key, TShiftState shift) const override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

    TLVChangeEvent OnChange;
    TLVSelectItemEvent OnSelectItem;
    TLVChangeEvent OnItemChecked;
    TLVDrawItemEvent OnDrawItem;
    // The handler answers through the Compare reference, since the event type returns void.
    TLVCompareEvent OnCompare;
    TLVChangeEvent OnDeletion;

protected:
    void PaintContent() override;

private:
    friend class TListItem;
    void ItemSelected(TListItem* item, bool v);
    // Held by pointer so that an item keeps its address when the vector grows or is reordered;
    // pointers held by callers last until that item is deleted.
    std::vector<std::unique_ptr<TListItem>> items_;
    std::vector<TListColumn> columns_;
    TViewStyle viewStyle_ = vsIcon;
    bool multiSelect_ = false, checkboxes_ = false, rowSelect_ = false, ownerDraw_ = false;
    // Points into items_ or is null, so whatever removes an item must not leave it here.
    TListItem* focused_ = nullptr;
    TRef<TCustomImageList> largeImages_, smallImages_;
    int updating_ = 0;
    int top_ = 0;
};

} // namespace vcl
