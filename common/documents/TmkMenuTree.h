#pragma once
// The layout menu tree of the self-filled document frame: the layout groups of a kind as top nodes and
// their pages as children, the reading of one page's stored layout into a panel, the reference books
// the frame binds to the page controls, and the SQL literals of field values for the frame's own insert
// and update statements. TDocumentPG is that frame's page control.

#include "vcl/TypInfo.h"
#include "vcl/VendorClasses.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
class TField;
} // namespace data

namespace remote {
class TCustomRemoteServer;
class TDCOMConnection;
} // namespace remote

namespace common {

class TmkMenuTree;

// Items of the three collections tell their collection of every change; the collections repaint the tree.
class TmkMenuCollection : public vcl::TCollection {
public:
    TmkMenuCollection(TmkMenuTree* tree, std::string itemClass, ItemFactory factory);
    TmkMenuTree* Tree() const { return tree_; }
    void Update(vcl::TCollectionItem* item) override;

private:
    TmkMenuTree* tree_;
};

class TmkPage : public vcl::TCollectionItem {
public:
    using vcl::TCollectionItem::TCollectionItem;
};

class TmkPages : public TmkMenuCollection {
public:
    explicit TmkPages(TmkMenuTree* tree);
};

class TmkItem : public vcl::TCollectionItem {
public:
    explicit TmkItem(vcl::TCollection* collection);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& v);
    // The layout row's idf.
    const std::string& Code() const { return code_; }
    void SetCode(const std::string& v);
    vcl::TTreeNode* Node() const { return node_; }
    void SetNode(vcl::TTreeNode* v);
    TmkMenuTree* Tree() const { return tree_; }
    void SetTree(TmkMenuTree* v);
    // True for the pages (items added as children).
    bool IsPage() const { return isPage_; }
    void SetIsPage(bool v);

private:
    void Changed();
    std::string caption_, code_;
    vcl::TTreeNode* node_ = nullptr;
    TmkMenuTree* tree_ = nullptr;
    bool isPage_ = false;
};

class TmkItems : public TmkMenuCollection {
public:
    explicit TmkItems(TmkMenuTree* tree);
    TmkItem* AddRoot();
    TmkItem* AddChild();
    // The first item whose node is the node, or null.
    TmkItem* FindByNode(const vcl::TTreeNode* node) const;
    TmkItem* GetItem(int index) const;
};

class TmkSpravochnik : public vcl::TCollectionItem {
public:
    explicit TmkSpravochnik(vcl::TCollection* collection);
    ~TmkSpravochnik() override;
    // The item's number as text.
    const std::string& Name() const { return name_; }
    void SetName(const std::string& v);
    const std::string& Key() const { return key_; }
    void SetKey(const std::string& v);
    // 0 table reference book, 1 user-value reference book.
    int SprType() const { return sprType_; }
    void SetSprType(int v);
    const std::string& TableName() const { return tableName_; }
    void SetTableName(const std::string& v);
    const std::string& SqlText() const { return sqlText_; }
    // Stores the text and makes it the command text of Data when it differs.
    void SetSqlText(const std::string& v);
    data::TClientDataSet& Data() { return *data_; }
    data::TDataSource& Source() { return *source_; }

private:
    void Changed();
    std::string name_, key_, tableName_, sqlText_;
    int sprType_ = 0;
    std::unique_ptr<data::TClientDataSet> data_;
    std::unique_ptr<data::TDataSource> source_;
};

class TmkSpravochniks : public TmkMenuCollection {
public:
    explicit TmkSpravochniks(TmkMenuTree* tree);
    using TmkMenuCollection::Add;
    // A new item of that name with its dataset and data source.
    TmkSpravochnik* Add(const std::string& name);
    // The first item of that type and key, or null.
    TmkSpravochnik* Find(int sprType, const std::string& key) const;
    TmkSpravochnik* GetItem(int index) const;
};

class TmkMenuTree : public vcl::TRzTreeView {
public:
    // Puts itself on the owner (when it is a control), client-aligned and read-only, with its look.
    explicit TmkMenuTree(vcl::TComponent* owner);
    ~TmkMenuTree() override;

    TmkPages& Pages() { return *pages_; }
    TmkItems& MenuItems() { return *items_; }
    TmkSpravochniks& Spravochniks() { return *spravochniks_; }
    // A placeholder connection until the owner frame gives its own.
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);

    // A root item with its node.
    TmkItem* AddItem(const std::string& code, const std::string& caption);
    // A page item under the parent's node; without a parent the message "nil" and a root node.
    TmkItem* AddChild(const std::string& code, const std::string& caption, TmkItem* parent);
    // The selected node's item code; empty without a selection.
    std::string GetSelectedCode() const;
    TmkItem* GetSelectedItem() const;

    // Reads the stored layout of the layout id (cfg_mkn_newmodel.dfmsee) into the root, which takes the
    // stored properties and owns the stored controls; the root and every component it owns are then
    // renamed to <name>_<suffix>. A layout without a row, or an empty one, changes nothing. The stream
    // may create only the template frames' layout classes. Failures (provider, query, stream, a class no
    // template layout may hold) reach the caller.
    void LoadDataFrom_DBBlob(const std::string& layoutId, const std::string& suffix, vcl::TComponent* root);

    // The SQL literal of the field's value followed by CR LF: NULL; texts of every kind (strings, wide
    // and fixed strings, memos, variants) as N'...' with their quotes doubled, memo lines each ending in
    // a line break; GUIDs '...'; integers of every width as their digits; booleans 1/0; floats in their
    // shortest exact form, currency and BCD exactly, always with "."; dates, times and date-times
    // 'yyyymmdd hh:nn:ss' (".zzz" added when the milliseconds are not 0); blobs 0x...; a value of any
    // other kind as its text, quoted.
    static std::string fn_sql_get_value_to_string(const data::TField& field);

private:
    std::unique_ptr<TmkItems> items_;
    std::unique_ptr<TmkPages> pages_;
    std::unique_ptr<TmkSpravochniks> spravochniks_;
    std::unique_ptr<remote::TDCOMConnection> ownServer_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
};

// The page control of the self-filled document frame; nothing of its own.
class TDocumentPG : public vcl::TRzPageControl {
public:
    using vcl::TRzPageControl::TRzPageControl;
};

} // namespace common
