#pragma once
// Tfrm_ListStokov: the stock chooser of the write-off entries ("Выбор склада для работы"): the clinics and
// their stocks of the caller's server; a double click or Enter accepts: the selected stock's id, 0 for a
// clinic or nothing selected, and the form closes with OK.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace common {
class TmkDBTree;
}

namespace storeroom {

class Tfrm_ListStokov : public vcl::TForm {
public:
    explicit Tfrm_ListStokov(vcl::TComponent* owner);
    ~Tfrm_ListStokov() override;

    int StockId = 0;
    // Loads the tree over the caller's server; the own clinic is that server's.
    void Load(remote::TCustomRemoteServer* server);
    void Accept();
    common::TmkDBTree& Tree() { return *tree_; }
    data::TClientDataSet* clStList = nullptr;

private:
    common::TmkDBTree* tree_ = nullptr;
    remote::TCustomRemoteServer* server_ = nullptr;
};

// Shows the chooser; true with the stock after OK.
bool ChooseStock(remote::TCustomRemoteServer* server, int& stockId);

} // namespace storeroom
