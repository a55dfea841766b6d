// The item type and payment mode of a module (Tfr_EditTypeRashKKM.h).

#include "modules/till/settings/Tfr_EditTypeRashKKM.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/DataComponents.h"
#include "vcl/VendorClasses.h"

namespace till {

using common::TmySQL_Work;

// Edits one row of cfg_kkm_listModulsSystem in a client data set and writes it back as a generated
// update. The owner first sets ModuleId and gives Work() a server, then calls LoadData for the row
// and LoadLookups for the two choice lists. Both buttons end in Close, which hands the result to
// the owning form.
const vcl::TMethodTable<Tfr_EditTypeRashKKM>& Tfr_EditTypeRashKKM::Methods() {
    static const vcl::TMethodTable<Tfr_EditTypeRashKKM> table{
        {"RzButton1Click", &Tfr_EditTypeRashKKM::RzButton1Click},
        {"RzButton2Click", &Tfr_EditTypeRashKKM::RzButton2Click}};
    return table;
}

Tfr_EditTypeRashKKM::Tfr_EditTypeRashKKM(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<TmySQL_Work>(nullptr)) {
    vcl::ReadFormFile(*this, "Tfr_EditTypeRashKKM.vfm", Methods());
    using vcl::FindAs;
    cbItemType = FindAs<vcl::TcxDBLookupComboBox>(*this, "cbItemType");
    cbPaymentMode = FindAs<vcl::TcxDBLookupComboBox>(*this, "cbPaymentMode");
    clKKMEditData = &FindAs<vcl::TClientDataSetComponent>(*this, "clKKMEditData")->DataSet();
    clspKKMItemType = &FindAs<vcl::TClientDataSetComponent>(*this, "clspKKMItemType")->DataSet();
    clspKKMPaymentMode = &FindAs<vcl::TClientDataSetComponent>(*this, "clspKKMPaymentMode")->DataSet();
}

Tfr_EditTypeRashKKM::~Tfr_EditTypeRashKKM() {
    // The boxes let go of their sources before the components are destroyed, so neither refers to
    // a source that goes first.
    for (auto* box : {cbItemType, cbPaymentMode}) {
        box->SetListSource(nullptr);
        box->SetDataSource(nullptr);
    }
}

void Tfr_EditTypeRashKKM::LoadData() {
    work_->Errors().Clear();
    work_->OpenQuery(TmySQL_Work::Lines({"declare @idModulSystem uniqueidentifier;",
                                         "set @idModulSystem=" + TmySQL_Work::Quoted(ModuleId),
                                         "select * from [dbo].[cfg_kkm_listModulsSystem] ",
                                         "where idModulSystem=@idModulSystem "}),
                     "clKKMEditData", *clKKMEditData);
    if (work_->ErrorCount() > 0) work_->ShowErrors();
}

void Tfr_EditTypeRashKKM::LoadLookups() {
    work_->Errors().Clear();
    work_->OpenQuery("select * from [dbo].[cfg_kkm_sp_ItemType]", "clspKKMItemType", *clspKKMItemType);
    if (work_->ErrorCount() > 0) work_->ShowErrors();
    // Cleared between the two reads so that the second count covers the second query only; a
    // failure of the first list does not keep the other from loading.
    work_->Errors().Clear();
    work_->OpenQuery("select * from [dbo].[cfg_kkm_sp_PaymentMode]", "clspKKMPaymentMode", *clspKKMPaymentMode);
    if (work_->ErrorCount() > 0) work_->ShowErrors();
}

void Tfr_EditTypeRashKKM::Close(int result) {
    // Setting the modal result is what ends the owner's ShowModal. With no owner, or one that is
    // not a form, the cast gives null and nothing happens.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(result);
}

void Tfr_EditTypeRashKKM::RzButton1Click(vcl::TObject*) {
    // An untouched row is not in the edit state, so it skips the update and goes straight to the
    // close with mrOk.
    if (clKKMEditData->State() == data::TDataSetState::dsEdit) {
        // Post moves the pending edits into the row first, because the update batch is then built
        // from this data set and TableName.
        clKKMEditData->Post();
        work_->TableName = "cfg_kkm_listModulsSystem";
        work_->SetDefaultDataSet(clKKMEditData);
        work_->Errors().Clear();
        work_->ExecSQL(work_->GetUpdateSQLUniversal());
        if (work_->ErrorCount() > 0) work_->ShowErrors();
    }
    Close(vcl::mrOk);
}

void Tfr_EditTypeRashKKM::RzButton2Click(vcl::TObject*) {
    Close(vcl::mrCancel);
}

} // namespace till
