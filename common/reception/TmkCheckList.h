#pragma once
// The keyed check list: a check list box whose lines carry a key and that gives the keys of its
// checked lines as a quoted list for an SQL "in" clause. It docks into its owner and fills it. Line i
// of the list is item i of Items; a change of an item repaints the list and then fires the
// collection's OnItemChange. (TMKCheckItems of the schedule's filter lists is another class.)

#include "vcl/VendorClasses.h"

#include <string>

namespace common {

class TmkCheckList;

// One line: the shown text, its key, its check. Each setter stores (and notifies) only a new value.
class TmkCheckItem : public vcl::TCollectionItem {
public:
    explicit TmkCheckItem(vcl::TCollection* collection);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& v);
    const std::string& Key() const { return key_; }
    void SetKey(const std::string& v);
    bool Checked() const { return checked_; }
    void SetChecked(bool v);

private:
    friend class TmkCheckItems;
    void Changed();
    std::string caption_;
    std::string key_;
    bool checked_ = false;
};

class TmkCheckItems : public vcl::TCollection {
public:
    explicit TmkCheckItems(TmkCheckList* owner);
    using vcl::TCollection::Add;
    // A new item, and a new line of the owner list with the caption and the item's check (a new item is
    // no change: OnItemChange is not fired).
    TmkCheckItem* Add(const std::string& key, const std::string& caption, bool checked);
    TmkCheckItem* GetItem(int index) const;
    // The inherited update, the repaint of the owner list (the item's line takes its caption and check),
    // then OnItemChange.
    void Update(vcl::TCollectionItem* item) override;

private:
    TmkCheckList* list_;
};

class TmkCheckList : public vcl::TRzCheckList {
public:
    // With a control as owner the list is placed on it, aligned to its client area.
    explicit TmkCheckList(vcl::TComponent* owner);
    ~TmkCheckList() override;

    // The items (the lines are the base list's Items).
    TmkCheckItems& Items() { return items_; }
    const TmkCheckItems& Items() const { return items_; }
    void AddItem(const std::string& key, const std::string& caption, bool checked);
    // One line per checked line, in line order: the item's key between apostrophes (an apostrophe in
    // a key doubled), followed by a comma except after the last; lines joined by CR LF. Empty when
    // nothing is checked.
    std::string GetCheckedKeys() const;

    // The user's check of a line goes into its item.
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void KeyPress(std::string& key) override;

private:
    friend class TmkCheckItems;
    rtl::TStringList& Lines() { return vcl::TRzCheckList::Items(); }
    const rtl::TStringList& Lines() const { return vcl::TRzCheckList::Items(); }
    void ShowItem(int index);
    void TakeLineChecks();
    TmkCheckItems items_;
};

} // namespace common
