#pragma once
// TvxDataTreeView: a self-referencing table (id, parent id) shown as a tree, optionally with the rows
// of a detail table hung under their parents; nodes renamed in place write the new name back.
// TInfoTable describes a table and builds the statements; every node carries a TMKInfoNode.
//
// Loading: the master table comes through one dynamic statement with a recursive common table
// expression, ordered by depth and then by the sort field, so every parent precedes its children. A
// child whose parent has no node stops the load with "LoadTree() : " and the error in a box.

#include "vcl/TreeView.h"
#include "vcl/TypInfo.h"

#include "rtl/TStringList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TCustomImageList;
}

namespace common {

class TmySQL_Work;

class TMKInfoNode : public vcl::TCollectionItem {
public:
    explicit TMKInfoNode(vcl::TCollection* collection) : vcl::TCollectionItem(collection) {}
    std::string Id;
    std::string Name;
    bool Enabled = false;
    bool Marked = false;
    int Kind = 0; // 0 master row, 1 detail row, negative: no row id
    std::string Code;
    // Tells the collection (and so the tree) that the fields changed.
    void Changed();
};

class TMKInfoNodes : public vcl::TCollection {
public:
    explicit TMKInfoNodes(vcl::TPersistent* owner);
    TMKInfoNode* Add() override;
    TMKInfoNode* Items(int index) const override;
};

class TInfoTable {
public:
    std::string Table;       // a name or a table-valued expression
    std::string UpdateTable; // the table of the rename statement
    std::string Where;       // detail only
    rtl::TStringList Fields;
    bool AllFields = true;
    std::string IdField, NameField, ParentField;
    std::string SortField; // none: siblings as the server returns them
    std::string ImageField, EnableField, CodeField;
    std::string FlagField; // detail only

    std::string BuildTreeSQL() const;
    std::string BuildSelectSQL() const;
    std::string BuildRenameSQL(const std::string& id, const std::string& newName) const; // into UpdateTable
    std::string BuildRenameSQL(const std::string& id, const std::string& newName, const std::string& table) const;
};

class TvxDataTreeView : public vcl::TTreeView {
public:
    explicit TvxDataTreeView(vcl::TComponent* owner);
    ~TvxDataTreeView() override;

    TMKInfoNodes& MKInfoNodes() { return *infoNodes_; }
    void SetMKInfoNodes(const TMKInfoNodes& nodes);

    TInfoTable MasterTable, DetailTable;
    // The client card's build: a rename writes to the node's own table (Table; UpdateTable is not used),
    // a failing detail load is reported as part of the tree load ("LoadTree() : "), and a detail row
    // without its parent field is passed over without a message. Nodes are then drawn by the platform.
    bool CardBuild = false;
    bool LoadDetails = true;
    bool ShowAllDetails = false;
    vcl::TCustomImageList* ImageList = nullptr;
    int DetailImageIndex = 0, DetailSelectedIndex = 0;
    int FlaggedDetailImageIndex = 0, FlaggedDetailSelectedIndex = 0;
    remote::TCustomRemoteServer* RemoteServer = nullptr; // renames
    TmySQL_Work& SQLWork() { return *work_; }             // loads; the owner sets its server

    void LoadTree();
    void LoadDetailTable();
    void ClearTree();

    vcl::TTreeNode* SelectedNode() const { return Selected(); }
    // Without a selection: -1 and "-1".
    int SelectedKind() const { return NodeKind(Selected()); }
    int NodeKind(const vcl::TTreeNode* node) const;
    std::string GetSelectedID() const { return GetNodeID(Selected()); }
    std::string GetNodeID(const vcl::TTreeNode* node) const;

    // The edit-finished handler (bound at creation): renames the row of the node's kind.
    void TreeEdited(vcl::TTreeNode* node, const std::string& newText);
    // For the owner to bind to OnAdvancedCustomDrawItem: in the post-paint stage fills the row to the
    // client width in the colours of the node's state and writes its Name; "-" is a separator line.
    void CustomDrawItem(vcl::TObject* sender, vcl::TTreeNode* node, vcl::TCustomDrawState state,
                        vcl::TCustomDrawStage stage, bool& paintImages, bool& defaultDraw);

private:
    TMKInfoNode* Info(const vcl::TTreeNode* node) const;
    TMKInfoNode* NewInfo(const data::TClientDataSet& ds, const TInfoTable& table, int kind);

    std::unique_ptr<TMKInfoNodes> infoNodes_;
    std::unique_ptr<TmySQL_Work> work_;
    std::unique_ptr<data::TClientDataSet> master_, detail_;
    std::vector<vcl::TTreeNode*> masterNodes_, detailNodes_;
    std::vector<std::string> masterIds_, detailIds_;
};

} // namespace common
