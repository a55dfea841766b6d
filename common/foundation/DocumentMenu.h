#pragma once
// The document menu: a two-level tree of groups and their items drawn like the left menu, with one data
// item per node carrying its code. Data items are added in tree order (each group followed at once by
// its children), so a node's index among all nodes of the tree equals its data item's index in
// DataItems; the selection accessors rely on it.

#include "common/foundation/LeftMenu.h"

#include <functional>
#include <string>

namespace common {

class TDocumentMenu;

class TmkDataItem : public vcl::TCollectionItem {
public:
    explicit TmkDataItem(vcl::TCollection* collection);
    const std::string& _Caption() const { return caption_; }
    void Set_Caption(const std::string& v);
    const std::string& _CodeNode() const { return code_; }
    void Set_CodeNode(const std::string& v);
    const std::string& _TypeNode() const { return type_; }
    void Set_TypeNode(const std::string& v);
    const std::string& _CodeParentNode() const { return parentCode_; }
    void Set_CodeParentNode(const std::string& v);
    // 1 group, 2 item.
    int _idTypeNode() const { return idType_; }
    void Set_idTypeNode(int v);
    // The tree node drawn for the item.
    vcl::TTreeNode* Node = nullptr;

private:
    void Changed();
    std::string caption_, code_, type_, parentCode_;
    int idType_ = 0;
};

class TmkDataItems : public vcl::TCollection {
public:
    explicit TmkDataItems(TDocumentMenu* menu);
    TDocumentMenu* Menu() const { return menu_; }
    // A group item with a new top-level node after the existing ones.
    TmkDataItem* AddGroup(const std::string& code, const std::string& caption);
    // An item under the group of the parent code, with a new last child node of the group's node;
    // nothing (null) when no item has that code.
    TmkDataItem* AddChild(const std::string& parentCode, const std::string& code, const std::string& caption);
    // The last item whose code (or node) is the one given, or null.
    TmkDataItem* FindByCode(const std::string& code) const;
    TmkDataItem* FindByNode(const vcl::TTreeNode* node) const;
    TmkDataItem* GetItem(int index) const;
    // The inherited update, then OnItemChange.
    void Update(vcl::TCollectionItem* item);
    std::function<void(vcl::TCollection* Sender, vcl::TCollectionItem* Item)> OnItemChange;

private:
    TDocumentMenu* menu_;
};

class TDocumentMenu : public TmkLeftMenu {
public:
    explicit TDocumentMenu(vcl::TComponent* owner);
    ~TDocumentMenu() override;

    TmkDataItems& DataItems() { return *dataItems_; }
    const std::string& DefaultItemCode() const { return defaultItemCode_; }
    TmkDataItem* LastGroup = nullptr;

    // The tree's click: a selected node with a data item calls GroupClick (kind 1) or ItemClick (kind 2).
    void MenuClick(vcl::TObject* Sender);
    virtual void GroupClick() {}
    virtual void ItemClick() {}

    // The selected node's index among all nodes in tree order; -1 when none is selected.
    int GetSelectedIndex() const;
    int GetSelectedIndexSafe() const;
    // Of the data item at the selected index: its caption ("" without one), code ("null"), kind (-1).
    std::string GetSelectedCaption() const;
    std::string GetSelectedCode() const;
    int GetSelectedKind() const;

    void AddParentData(const std::string& code, const std::string& caption);
    void AddChildrenData(const std::string& parentCode, const std::string& code, const std::string& caption);
    void SetDefaultItem(const std::string& code);

private:
    TmkDataItem* SelectedItem() const;
    TmkDataItems* dataItems_ = nullptr;
    std::string defaultItemCode_;
};

} // namespace common
