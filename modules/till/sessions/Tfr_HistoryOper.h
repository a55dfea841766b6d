#pragma once
// Tfr_HistoryOper: the receipt history page of the cash module: the clinic's fiscal receipts of today
// (VV_AA_MKASSA), from 00:00 to the end of the day (23:59:59.996). The toolbar's "Дата" has no action.

#include "rtl/DateTime.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
}

namespace till {

class Tfr_HistoryOper : public vcl::TFrame {
public:
    explicit Tfr_HistoryOper(vcl::TComponent* owner);
    ~Tfr_HistoryOper() override;

    void SetServer(remote::TCustomRemoteServer* server) { server_ = server; }
    rtl::TDateTime PeriodBegin, PeriodEnd;
    void LoadData();

    vcl::TDBGridEh* DBGridEh1 = nullptr;
    data::TClientDataSet* clKSoper = nullptr;

private:
    remote::TCustomRemoteServer* server_ = nullptr;
};

} // namespace till
