#pragma once
// Tfrm_listClinikForMoves: "Список клиник для перемещения карты" (Tfrm_listClinikForMoves.vfm), the
// clinic a paper card is sent to: the other clinics of the chain in clListFCLin (its current row is the
// choice), and the return date and note of the location record (ds_seeT). "ОК" and "Отмена" end it
// with 1 and 2.

#include "vcl/Forms.h"

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TRzButton;
class TDataSourceComponent;
template <class Form> class TMethodTable;
} // namespace vcl

namespace clientcards {

class Tfrm_listClinikForMoves : public vcl::TForm {
public:
    explicit Tfrm_listClinikForMoves(vcl::TComponent* owner);

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    int ClinicNumber = 0;

    data::TClientDataSet* clListFCLin;
    vcl::TDataSourceComponent* ds_seeT; // the location record
    vcl::TRzButton* RzButton1;          // "ОК"
    vcl::TRzButton* RzButton2;          // "Отмена"

    void LoadClinics();
    void RzButton1Click(vcl::TObject* Sender);
    void RzButton2Click(vcl::TObject* Sender);

private:
    static const vcl::TMethodTable<Tfrm_listClinikForMoves>& Methods();
};

} // namespace clientcards
