#pragma once
// The menu item tree: a small owner-drawn, read-only list in which every entry pairs a code with a
// caption (the departments of the control-marks page, a list panel of the bills). Every node carries
// its TmkCompItem as node data; owners read the selected entry's code from that item.

#include "vcl/TypInfo.h"
#include "vcl/VendorClasses.h"

#include <functional>
#include <memory>
#include <string>

namespace remote {
class TCustomRemoteServer;
}

namespace common {

class TmkCompMenuTree;

class TmkCompItem : public vcl::TCollectionItem {
public:
    explicit TmkCompItem(vcl::TCollection* collection);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& v);
    const std::string& Code() const { return code_; }
    void SetCode(const std::string& v);

private:
    void Changed();
    std::string caption_, code_;
};

class TmkCompItems : public vcl::TCollection {
public:
    explicit TmkCompItems(TmkCompMenuTree* tree);
    TmkCompMenuTree* Tree() const { return tree_; }
    TmkCompItem* GetItem(int index) const;
    // Repaints the whole tree, then fires OnChange when one is assigned.
    void Update(vcl::TCollectionItem* item) override;
    std::function<void(vcl::TObject* Sender, TmkCompItem* Item)> OnChange;

private:
    TmkCompMenuTree* tree_;
};

// The flat drawing of a node shared by the menu trees: at the pre-paint stage only, the default
// drawing off; a body (all of the row but its last pixel line) and a one-pixel bottom line, the caption
// at a left indent of its text height, and for a top node with children picture 0/1 (collapsed/expanded)
// of the tree's images when it is not selected, 2/3 when it is.
void DrawFlatMenuNode(vcl::TTreeView& tree, vcl::TTreeNode* node, vcl::TCustomDrawState state,
                      vcl::TCustomDrawStage stage, bool& defaultDraw, vcl::TColor itemColor,
                      vcl::TColor selectedItemColor);

class TmkCompMenuTree : public vcl::TRzTreeView {
public:
    // Docks into the owner (when it is a control), client-aligned and read-only, with the look set.
    explicit TmkCompMenuTree(vcl::TComponent* owner);
    ~TmkCompMenuTree() override;

    TmkCompItems& CompItems() { return *items_; }
    // A collection item with these values and a root node with the caption carrying it.
    TmkCompItem* AddItem(const std::string& code, const std::string& caption);
    // Empties the collection and the nodes.
    void Clear();
    // Does nothing in this build: owners read the code from the selected node's item.
    std::string GetSelectedCode() const { return {}; }

    vcl::TColor ItemColor() const { return itemColor_; }
    void SetItemColor(vcl::TColor v);
    vcl::TColor SelectedItemColor() const { return selectedItemColor_; }
    void SetSelectedItemColor(vcl::TColor v);
    // The remote-server holder nothing uses.
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server) { remoteServer_ = server; }

private:
    std::unique_ptr<TmkCompItems> items_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    vcl::TColor itemColor_, selectedItemColor_;
};

} // namespace common
