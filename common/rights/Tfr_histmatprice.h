#pragma once
// Tfr_histmatprice: the price changes of one material-unit combination in one clinic, read-only: when
// the price changed, in which price category, the old and the new price, newest first.
//
// The storeroom build calls prsys_maters_SeeHistoryPrices; the steward build selects
// repl_svc_material_hist_price of its clinic itself; the reception's build selects
// svc_material_hist_price, the changes of the database's own clinic. All load through the provider
// "dscltedemeru" (made on the server), show "LoadData()->" + the error text on failure, and leave the
// dataset read-only. The designed components are in Tfr_histmatprice.vfm (the steward's and the
// reception's grids have no category column).

#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
}

namespace common {

enum class THistPriceBuild { Storeroom, Steward, Frontdesk };

class Tfr_histmatprice : public vcl::TFrame {
public:
    // With a plain form as owner: the form is centred on the main form and sized to the frame + 10 by + 20.
    explicit Tfr_histmatprice(vcl::TComponent* owner, THistPriceBuild build = THistPriceBuild::Storeroom);
    ~Tfr_histmatprice() override;

    // The shell's connection (never freed here); an unconnected one of the frame's own until set.
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    std::string Clinic;   // GUID text (not used by the reception's build)
    std::string CombId;   // id_svc_materials_comb, as text

    void LoadHistory();
    void LoadData() { LoadHistory(); }

    vcl::TDBGridEh* DBGridEh1 = nullptr;
    data::TClientDataSet& clRseeDosq() { return *data_; }

private:
    THistPriceBuild build_;
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    data::TClientDataSet* data_ = nullptr; // the form's clRseeDosq
};

} // namespace common
