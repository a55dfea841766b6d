// A stock document's date and number (Tfr_datacontrol.h).

#include "modules/storeroom/documents/Tfr_datacontrol.h"

#include "common/foundation/TmySQL_Work.h"

#include "remote/Connections.h"
#include "data/TClientDataSet.h"
#include "vcl/DBCtrls.h"
#include "vcl/DataComponents.h"
#include "vcl/StdCtrls.h"

namespace storeroom {

// Edits a single row of AA_D_STOCKDOCUMS through data-bound fields, in a frame that can fill a
// host form. SetServer comes first, then LoadDocument, which leaves the dataset in edit state if
// the row exists. Both buttons test that state before they save or drop the changes, then close
// the host.
const vcl::TMethodTable<Tfr_datacontrol>& Tfr_datacontrol::Methods() {
    static const vcl::TMethodTable<Tfr_datacontrol> table{{"btnOkClick", &Tfr_datacontrol::btnOkClick},
                                                          {"btnCancelClick", &Tfr_datacontrol::btnCancelClick}};
    return table;
}

Tfr_datacontrol::Tfr_datacontrol(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_datacontrol.vfm", Methods());
    using vcl::FindAs;
    clDocument = &FindAs<vcl::TClientDataSetComponent>(*this, "clDocument")->DataSet();
    edDate = FindAs<vcl::TDBDateTimeEdit>(*this, "edDate");
    edTime = FindAs<vcl::TDBDateTimeEdit>(*this, "edTime");
    edNumber = FindAs<vcl::TDBEdit>(*this, "edNumber");
    btnOk = FindAs<vcl::TButton>(*this, "btnOk");
    btnCancel = FindAs<vcl::TButton>(*this, "btnCancel");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        // The form takes the frame's designed size before alClient is set below; after that the
        // frame follows the form, and the designed size would be lost.
        form->SetClientWidth(Width());
        form->SetClientHeight(Height());
    }
    SetAlign(vcl::alClient);
}

Tfr_datacontrol::~Tfr_datacontrol() = default;

void Tfr_datacontrol::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    clDocument->SetRemoteServer(server);
}

void Tfr_datacontrol::LoadDocument(int id) {
    common::TmySQL_Work work(nullptr);
    work.SetRemoteServer(server_);
    // The provider is created before the dataset is pointed at it under the same name with "ds" in
    // front.
    work.MakeProvider("cl_Otchets");
    clDocument->Close();
    clDocument->SetProviderName("dscl_Otchets");
    clDocument->SetCommandText("SELECT * FROM AA_D_STOCKDOCUMS WHERE ID_DOCUM=" + std::to_string(id));
    clDocument->Open();
    // With no matching row the dataset is not put into edit state, so both buttons merely close
    // the host.
    if (!clDocument->IsEmpty()) clDocument->Edit();
}

void Tfr_datacontrol::CloseHost() {
    // Does nothing when the owner is not a form, so a frame placed in a panel stays open.
    if (auto* form = dynamic_cast<vcl::TForm*>(Owner())) form->Close();
}

void Tfr_datacontrol::btnOkClick(vcl::TObject*) {
    if (clDocument->State() == data::TDataSetState::dsEdit) {
        clDocument->Post();
        // Post records the change only in the client dataset; ApplyUpdates sends it to the server,
        // and 0 means no errors are tolerated.
        clDocument->ApplyUpdates(0);
    }
    CloseHost();
}

void Tfr_datacontrol::btnCancelClick(vcl::TObject*) {
    if (clDocument->State() == data::TDataSetState::dsEdit) clDocument->Cancel();
    CloseHost();
}

} // namespace storeroom
