// The stock chooser of the write-off entries (Tfrm_ListStokov.h).

#include "modules/storeroom/entry/Tfrm_ListStokov.h"

#include "modules/storeroom/stocks/StockTree.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/rights/TmkDBTree.h"

#include "remote/Connections.h"
#include "data/TClientDataSet.h"
#include "vcl/DataComponents.h"

namespace storeroom {

// Lets the user pick a stock from a tree and hands its id to the write-off calls. The constructor
// reads the form and adds the tree, Load connects it to the caller's server and fills it, and
// accepting stores the id and ends the modal run. Loading must therefore come before showing.
Tfrm_ListStokov::Tfrm_ListStokov(vcl::TComponent* owner) : vcl::TForm(owner) {
    vcl::ReadFormFile(*this, "Tfrm_ListStokov.vfm");
    clStList = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clStList")->DataSet();
    tree_ = new common::TmkDBTree(this);
    tree_->SetName("TreeStocks");
    StyleStockTree(*tree_);
    tree_->OnDblClick = [this](vcl::TObject*) { Accept(); };
    tree_->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) Accept();
    };
    DoCreate();
}

Tfrm_ListStokov::~Tfrm_ListStokov() = default;

void Tfrm_ListStokov::Load(remote::TCustomRemoteServer* server) {
    server_ = server;
    clStList->Close();
    clStList->SetProviderName("dsclExe");
    clStList->SetRemoteServer(server);
    tree_->DataSetRef = clStList;
    tree_->SetRemoteServer(server);
    common::TmySQL_Work work(nullptr);
    work.SetRemoteServer(server);
    tree_->OwnClinic = work.GetClinicID();
    // Loading is enabled only once the data set, server and own clinic are in place, since
    // LoadTree works from them.
    tree_->CanLoad = true;
    tree_->LoadTree();
}

void Tfrm_ListStokov::Accept() {
    StockId = tree_->IsStockSelected() ? tree_->GetSelectedStockID() : 0;
    SetModalResult(vcl::mrOk);
}

bool ChooseStock(remote::TCustomRemoteServer* server, int& stockId) {
    Tfrm_ListStokov chooser(nullptr);
    chooser.Load(server);
    // On cancel stockId keeps the caller's value, so the result must be tested before it is used.
    if (chooser.ShowModal() != vcl::mrOk) return false;
    stockId = chooser.StockId;
    return true;
}

} // namespace storeroom
