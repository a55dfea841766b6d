#pragma once
// Tfr_listBillsOfClienta: the choice of an earlier bill whose services are copied into the document
// (Tfr_listBillsOfClienta.vfm): "Дата счета" and "Сумма счета", "Выбрать" (or a double click) and
// "Отмена". A bill without a global key is shown red and cannot be chosen.

#include "vcl/Forms.h"

#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TRzButton;
template <class Form> class TMethodTable;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace clientcards {

class Tfr_listBillsOfClienta : public vcl::TFrame {
public:
    explicit Tfr_listBillsOfClienta(vcl::TComponent* owner);

    vcl::TDBGridEh* DBGridEh1;
    vcl::TRzButton* btnChoose; // "Выбрать"
    vcl::TRzButton* btnCancel; // "Отмена"
    data::TClientDataSet* clBills;

    std::string IdGlobalClinic;
    std::string DocumCode;
    int IdDoctor = 0;
    void SetRemoteServer(remote::TCustomRemoteServer* server);

    void LoadBills();
    // Only a bill with its global key: its services copied into the document, the owner form ends OK.
    void CopyServices();
    // RGB (255, 128, 128) for the current bill when it has no global key.
    bool RowColour(vcl::TColor& colour) const;

    void btnChooseClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);

private:
    static const vcl::TMethodTable<Tfr_listBillsOfClienta>& Methods();
    common::TmySQL_Work* worker_;
};

} // namespace clientcards
