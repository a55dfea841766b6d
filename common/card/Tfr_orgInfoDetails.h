#pragma once
// The requisites of a legal-entity owner ("Реквизиты"): INN, KPP, BIK, bank, accounts, legal address,
// OGRN, OKPO and the organisation's name, on the frame's data source dsMain; "Закрыть" closes a modal
// owner form with OK. An owning form becomes 20 wider and 30 higher, centred, a tool window.

#include "vcl/Forms.h"

namespace data {
class TDataSource;
}
namespace vcl {
class TRzButton;
}

namespace common {

class Tfr_orgInfoDetails : public vcl::TFrame {
public:
    explicit Tfr_orgInfoDetails(vcl::TComponent* owner);
    ~Tfr_orgInfoDetails() override;
    void RzButton1Click(vcl::TObject* sender);
    data::TDataSource* dsMain;
    vcl::TRzButton* RzButton1;
};

} // namespace common
