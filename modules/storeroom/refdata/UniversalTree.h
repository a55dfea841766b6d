#pragma once
// TmkUniversalDBTree: any self-referencing table of a clinic (a key, a parent key and a name per row) as
// a tree, edited through the one-field editor Tfr_EditUniversalCaption.
//
// Loading, depth first: the top level is the rows whose parent is RootValue (IS NULL when it is empty or
// "NULL"), each row's children before its next sibling; Filter goes in as " and ( filter ) " and Order as
// " order by  order", only when set. The edit kinds: 1 a child of the selected node, 11 a node beside it
// (its parent is the selected node's parent), 2 rename, 3 delete (only a selected node without children,
// after "Удалить запись?"; the statement builder deletes only a row no other row has as its parent). The
// tree reloads after every edit. Inserts copy the builder's extra keys (DopKeys) into the editor's; where
// the rows are written differs from where they are read (a clinic view over its table), WriteTable names
// the table, and NewKey, when set, is the literal (a sub-select) that gives a new row its key.

#include "vcl/Classes.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TButton;
class TRzDBEdit;
class TRzLabel;
} // namespace vcl
namespace common {
class TSQLLocal;
}

namespace storeroom {

class TmkUniversalNode : public vcl::TCollectionItem {
public:
    explicit TmkUniversalNode(vcl::TCollection* collection) : vcl::TCollectionItem(collection) {}
    std::string RowClinic;
    std::string TreeClinic; // top-level nodes only
    vcl::TTreeNode* TreeNode = nullptr;
    std::string Key;
    std::string ParentKey;
    const std::string& Name() const { return name_; }
    // Also the tree node's text.
    void SetName(const std::string& name);

private:
    std::string name_;
};

class TmkUniversalNodes : public vcl::TCollection {
public:
    explicit TmkUniversalNodes(vcl::TPersistent* owner);
    TmkUniversalNode* Add() override;
    TmkUniversalNode* Items(int index) const override;
    TmkUniversalNode* FindByTreeNode(const vcl::TTreeNode* node) const;
    void Update(vcl::TCollectionItem* item) override;
};

class TmkUniversalDBTree : public vcl::TRzTreeView {
public:
    // Aligned to the owner's client area, docked in it (when it is a windowed control).
    explicit TmkUniversalDBTree(vcl::TComponent* owner);
    ~TmkUniversalDBTree() override;

    remote::TCustomRemoteServer* RemoteServer() const { return server_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    std::string ClinicId;
    std::string TableName;
    std::string NameField;
    std::string KeyField;
    std::string ParentField;
    std::string RootValue;
    std::string Filter;
    std::string Order;
    std::string WriteTable; // empty: TableName
    std::string NewKey;     // empty: the table gives the key
    int NodeImageIndex = -1;
    int NodeSelectedIndex = -1;
    std::string EditorCaption = "Название параметра:";
    common::TSQLLocal& Builder() { return *builder_; }
    TmkUniversalNodes& Nodes() { return *nodes_; }

    // The statement of one level: the rows whose parent is `parent` ("" or "NULL": IS NULL).
    std::string LevelStatement(const std::string& parent) const;
    void LoadTree();
    void EditNode(int kind);
    void AddChildNode() { EditNode(1); }
    void AddSiblingNode() { EditNode(11); }
    void EditSelectedNode() { EditNode(2); }
    void DeleteSelectedNode() { EditNode(3); }
    std::string GetSelectedKey() const;
    std::string GetSelectedParentKey() const;

private:
    void LoadLevel(vcl::TTreeNode* parent, const std::string& parentKey, const char* provider);
    TmkUniversalNode* SelectedItem() const;

    std::unique_ptr<TmkUniversalNodes> nodes_;
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* server_ = nullptr;
    common::TSQLLocal* builder_ = nullptr;
};

class Tfr_EditUniversalCaption : public vcl::TFrame {
public:
    // A form owner is sized to the frame (+20, +30).
    explicit Tfr_EditUniversalCaption(vcl::TComponent* owner);
    ~Tfr_EditUniversalCaption() override;

    common::TSQLLocal& Builder() { return *builder_; }
    data::TClientDataSet& DataSet();
    data::TDataSource& Source();
    void SetServer(remote::TCustomRemoteServer* server);
    void SetCaption(const std::string& text);

    vcl::TRzLabel* rzCaption = nullptr;
    vcl::TRzDBEdit* RzDBEdit1 = nullptr;
    vcl::TButton* btnSave = nullptr;
    vcl::TButton* btnCancel = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_EditUniversalCaption>& Methods();
    void btnSaveClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);

private:
    common::TSQLLocal* builder_ = nullptr;
};

} // namespace storeroom
