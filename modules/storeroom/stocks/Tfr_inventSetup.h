#pragma once
// Tfr_inventSetup: the inventory's settings, two rows of AA_PARAMS: the supplier of the receipts an
// inventory makes ("STK_AUT_POSTAV", chosen from AA_D_POSTAVLIST) and the write-off reason of its
// expenses ("STK_AUT_TRASH", from AA_D_PRICHLIST). A form owner is sized to the frame (+10, +20) and
// becomes the tool window "Настройка инвентаризации". "ОК" posts and applies each edited row (a row the
// server refuses goes back to what it was); "Отмена" cancels; both close the form.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBLookupComboBox;
}

namespace storeroom {

class Tfr_inventSetup : public vcl::TFrame {
public:
    explicit Tfr_inventSetup(vcl::TComponent* owner);
    ~Tfr_inventSetup() override;

    void SetServer(remote::TCustomRemoteServer* server) { server_ = server; }
    void Load();
    void Save();

    data::TClientDataSet* clParPostav = nullptr;
    data::TClientDataSet* clParTrash = nullptr;
    data::TClientDataSet* clPostav = nullptr;
    data::TClientDataSet* clPrich = nullptr;
    vcl::TDBLookupComboBox* cbPostav = nullptr;
    vcl::TDBLookupComboBox* cbPrich = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_inventSetup>& Methods();
    void btnOkClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);

private:
    remote::TCustomRemoteServer* server_ = nullptr;
};

} // namespace storeroom
