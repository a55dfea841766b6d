#pragma once
// Tfr_datacontrol: the date (a date and a time editor) and the number of one stock document, edited in
// place. LoadDocument reads the header row of AA_D_STOCKDOCUMS by ID_DOCUM (provider "dscl_Otchets") and
// puts it into edit mode when there is one; "ОК" posts and applies the change when the row is being
// edited, "Отмена" cancels the edit; both close the form that holds the frame.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TButton;
class TDBDateTimeEdit;
class TDBEdit;
} // namespace vcl

namespace storeroom {

class Tfr_datacontrol : public vcl::TFrame {
public:
    // Takes `owner` as parent (when it is a windowed control) and sizes a form owner to the frame.
    explicit Tfr_datacontrol(vcl::TComponent* owner);
    ~Tfr_datacontrol() override;

    void SetServer(remote::TCustomRemoteServer* server);
    void LoadDocument(int id);

    data::TClientDataSet* clDocument = nullptr;
    vcl::TDBDateTimeEdit* edDate = nullptr;
    vcl::TDBDateTimeEdit* edTime = nullptr;
    vcl::TDBEdit* edNumber = nullptr;
    vcl::TButton* btnOk = nullptr;
    vcl::TButton* btnCancel = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_datacontrol>& Methods();
    void btnOkClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);

private:
    void CloseHost();
    remote::TCustomRemoteServer* server_ = nullptr;
};

} // namespace storeroom
