#pragma once
// TmkDBTree: the clinics of the network and, under each clinic, the tree of its stocks
// (repl_AA_D_SCLADTREE), marking the own clinic, the current user's work stock, the stock of automatic
// write-off and closed stocks. The owner sets the switches and the connection, calls LoadTree and asks
// for the selection.
//
// Pictures (indices into the owner's image list), applied in this order so that later marks win:
//   clinic 39/40 (own) or 44/45; stock 41/43; work stock 46/46; the auto-write-off stock (first stock
//   level only) gets " (автосписание)" after its name; a closed stock 49/48.
// Loading: the clinics ordered by name; under each the stocks whose parent is the clinic's root stock
// (the root itself is not shown; a clinic without one looks under 0), then their subtrees. Each level's
// select runs on a dataset that the deeper levels reuse, so after each subtree the level's select runs
// again and goes back to its record number. Database errors of LoadTree reach the owner.

#include "vcl/VendorClasses.h"

#include <cstdint>
#include <memory>
#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}

namespace common {

class TNode : public vcl::TCollectionItem {
public:
    explicit TNode(vcl::TCollection* collection) : vcl::TCollectionItem(collection) {}
    std::string ClinicId;
    std::string OwnClinicId; // clinic nodes and first-level stock nodes
    std::uint8_t Kind = 0;   // 0 clinic, 1 stock
    std::string ClinicName;
    std::string StockName;
    vcl::TTreeNode* TreeNode = nullptr;
    int StockId = 0; // ID_SCLAD
    bool IsWorkStock = false;
    bool IsAutoWriteOff = false;
    bool IsClosed = false;
    // Tells the tree to repaint after the fields were changed.
    void Changed();
};

class TNodes : public vcl::TCollection {
public:
    explicit TNodes(vcl::TPersistent* owner);
    TNode* Add() override;
    TNode* Items(int index) const override;
    // The item of a tree node (linear search); nullptr when none.
    TNode* FindByTreeNode(const vcl::TTreeNode* node) const;
};

class TmkDBTree : public vcl::TRzTreeView {
public:
    // Aligns to the owner's client area and takes the owner as parent (when it is a windowed control).
    explicit TmkDBTree(vcl::TComponent* owner);
    ~TmkDBTree() override;

    TNodes& Nodes() { return *nodes_; }
    bool CanLoad = false; // the tree loads only when set
    std::string OwnClinic;
    int WorkStockId = 0;
    int AutoWriteOffStockId = 0;
    bool ShowClosed = false;
    bool ClinicsOnly = false;
    data::TClientDataSet* DataSetRef = nullptr; // assigned by owners; not used by the tree

    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);

    void LoadTree();
    void LoadChildStocks(TNode* node);

    int GetSelectedKind() const; // 0 clinic, 1 stock, 4 nothing selected
    bool IsStockSelected() const;
    int GetSelectedStockID() const;
    // "stock - clinic" for a selected stock; otherwise text is left as passed.
    void GetSelectedStockText(std::string& text) const;
    // The clinic's name for a selected clinic node; otherwise name is left as passed.
    void GetSelectedClinicName(std::string& name) const;
    // The clinic of the selected node (the holding clinic for a stock); "" when nothing is selected.
    std::string GetSelectedClinicID() const;
    std::string GetSelectedID() const { return GetSelectedClinicID(); }
    // Selects the first node of the own clinic and clicks the tree.
    void SelectOwnClinic();

    // The application server makes the provider "ds" + name (MakeProvider, else MakeProviderR); failures
    // are ignored.
    void MakeProvider(const std::string& name);
    // Opens (open) or executes the text under "dsclEsDwer"; an error is shown with its text.
    void RunSQL(const std::string& text, bool open);
    data::TClientDataSet& RunDataSet() { return *runDataSet_; }

private:
    TNode* SelectedItem() const;
    TNode* AddNode(vcl::TTreeNode* parent, const std::string& text);
    void Draw(TNode& node);
    void Open(data::TClientDataSet& ds, const std::string& provider, const std::string& text);
    std::string StockSelect(const std::string& clinic, std::string_view parentTest,
                            const char* clinicWord) const;
    bool IsOwn(const std::string& clinic) const;

    std::unique_ptr<TNodes> nodes_;
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    std::unique_ptr<data::TClientDataSet> clinics_, levelOne_, levels_, runDataSet_;
};

} // namespace common
