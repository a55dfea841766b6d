// The inventory's settings (Tfr_inventSetup.h).

#include "modules/storeroom/stocks/Tfr_inventSetup.h"

#include "common/foundation/TmySQL_Work.h"

#include "remote/Connections.h"
#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "vcl/DBCtrls.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"

namespace storeroom {

// Edits two parameter rows through client datasets, with two more datasets supplying the lists to
// choose from. SetServer must come before Load, which opens all four sets and puts the parameter
// rows into edit state. That state is the link to the buttons: Save and the cancel handler touch
// only the sets that are still in it. Changes stay local until Save applies them.
const vcl::TMethodTable<Tfr_inventSetup>& Tfr_inventSetup::Methods() {
    static const vcl::TMethodTable<Tfr_inventSetup> table{{"btnOkClick", &Tfr_inventSetup::btnOkClick},
                                                          {"btnCancelClick", &Tfr_inventSetup::btnCancelClick}};
    return table;
}

Tfr_inventSetup::Tfr_inventSetup(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_inventSetup.vfm", Methods());
    using vcl::FindAs;
    // FindAs yields the component from the form file; the pointer kept is to the dataset inside
    // it, so it is valid only as long as that component lives.
    clParPostav = &FindAs<vcl::TClientDataSetComponent>(*this, "clParPostav")->DataSet();
    clParTrash = &FindAs<vcl::TClientDataSetComponent>(*this, "clParTrash")->DataSet();
    clPostav = &FindAs<vcl::TClientDataSetComponent>(*this, "clPostav")->DataSet();
    clPrich = &FindAs<vcl::TClientDataSetComponent>(*this, "clPrich")->DataSet();
    cbPostav = FindAs<vcl::TDBLookupComboBox>(*this, "cbPostav");
    cbPrich = FindAs<vcl::TDBLookupComboBox>(*this, "cbPrich");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        form->SetClientWidth(Width() + 10);
        form->SetClientHeight(Height() + 20);
        form->SetBorderStyle(vcl::bsToolWindow);
        form->SetCaption("Настройка инвентаризации");
    }
    SetAlign(vcl::alClient);
}

Tfr_inventSetup::~Tfr_inventSetup() = default;

void Tfr_inventSetup::Load() {
    common::TmySQL_Work work(nullptr);
    work.SetRemoteServer(server_);
    struct Set {
        data::TClientDataSet* ds;
        std::string name;
        const char* sql;
    };
    // Each name also makes the provider name: clPostav is served by dsclPostav.
    const Set sets[] = {{clPostav, "clPostav", "select * from dbo.AA_D_POSTAVLIST order by N_POSTAV"},
                        {clPrich, "clPrich", "select * from dbo.AA_D_PRICHLIST order by N_PRICH"},
                        {clParPostav, "clParPostav", "SELECT * FROM dbo.AA_PARAMS WHERE idpar='STK_AUT_POSTAV'"},
                        {clParTrash, "clParTrash", "SELECT * FROM dbo.AA_PARAMS WHERE idpar='STK_AUT_TRASH'"}};
    for (const auto& [ds, name, sql] : sets) {
        // Closing first lets Load run again on sets that are already open and fetch them afresh.
        ds->Close();
        work.MakeProvider(name);
        ds->SetProviderName("ds" + name);
        ds->SetRemoteServer(server_);
        ds->SetCommandText(sql);
        // Each set has its own try, so one that fails to open is reported and the rest still load.
        try {
            ds->Open();
        } catch (const rtl::Exception& e) {
            vcl::ShowMessage(e.Message());
        }
    }
    // A parameter row that does not exist is not created: its set stays out of edit state and Save
    // passes over it.
    for (data::TClientDataSet* ds : {clParPostav, clParTrash})
        if (ds->Active() && !ds->IsEmpty()) ds->Edit();
}

void Tfr_inventSetup::Save() {
    for (data::TClientDataSet* ds : {clParPostav, clParTrash}) {
        // This skips sets that failed to open or came back empty, where Post would raise an
        // exception.
        if (ds->State() != data::TDataSetState::dsEdit) continue;
        ds->Post();
        // ApplyUpdates returns the number of errors, and 0 as its argument tolerates none. On a
        // refusal CancelUpdates drops the local change, so the set does not keep a value the
        // server lacks.
        if (ds->ApplyUpdates(0) > 0) ds->CancelUpdates();
    }
}

void Tfr_inventSetup::btnOkClick(vcl::TObject*) {
    Save();
    if (auto* form = dynamic_cast<vcl::TForm*>(Owner())) form->SetModalResult(vcl::mrOk);
}

void Tfr_inventSetup::btnCancelClick(vcl::TObject*) {
    // The edits are not posted yet, so Cancel restores the loaded values without a call to the
    // server.
    for (data::TClientDataSet* ds : {clParPostav, clParTrash})
        if (ds->State() == data::TDataSetState::dsEdit) ds->Cancel();
    if (auto* form = dynamic_cast<vcl::TForm*>(Owner())) form->SetModalResult(vcl::mrCancel);
}

} // namespace storeroom
