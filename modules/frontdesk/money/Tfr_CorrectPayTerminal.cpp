#include "modules/frontdesk/money/Tfr_CorrectPayTerminal.h"
#include "modules/frontdesk/money/Tfr_ListPaysNewSystem.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/DataComponents.h"
#include "vcl/DBCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace frontdesk {

using common::TmySQL_Work;

const vcl::TMethodTable<Tfr_CorrectPayTerminal>& Tfr_CorrectPayTerminal::Methods() {
    static const vcl::TMethodTable<Tfr_CorrectPayTerminal> table{
        {"RzButton1Click", &Tfr_CorrectPayTerminal::RzButton1Click},
        {"RzButton2Click", &Tfr_CorrectPayTerminal::RzButton2Click}};
    return table;
}

Tfr_CorrectPayTerminal::Tfr_CorrectPayTerminal(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_CorrectPayTerminal.vfm", Methods());
    using vcl::FindAs;
    cxDBLookupComboBox1 = FindAs<vcl::TcxDBLookupComboBox>(*this, "cxDBLookupComboBox1");
    RzButton1 = FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzButton2 = FindAs<vcl::TRzButton>(*this, "RzButton2");
    clEdt = &FindAs<vcl::TClientDataSetComponent>(*this, "clEdt")->DataSet();
    clsprTermsee = &FindAs<vcl::TClientDataSetComponent>(*this, "clsprTermsee")->DataSet();
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    if (dynamic_cast<vcl::TCustomForm*>(owner)) SizeOwnerForm(30, 30);
    SetAlign(vcl::alClient);
    work_ = new TmySQL_Work(this);
    DefineEditFields();
}

Tfr_CorrectPayTerminal::~Tfr_CorrectPayTerminal() {
    Destroying();
}

void Tfr_CorrectPayTerminal::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

void Tfr_CorrectPayTerminal::DefineEditFields() {
    clEdt->Close();
    clEdt->FieldDefs().Clear();
    for (const char* field : {"idpays", "idvidr", "idkassa"}) clEdt->FieldDefs().Add(field, data::TFieldType::ftString, 150);
    clEdt->CreateDataSet();
}

void Tfr_CorrectPayTerminal::LoadTerminals() {
    clsprTermsee->Close();
    work_->OpenQuery("SELECT idkassa, nkassa FROM dbo.AA_LISTKASS", "clsprTermsee", *clsprTermsee);
}

std::string Tfr_CorrectPayTerminal::SaveBatch() const {
    const std::string terminal = clEdt->Active() && !clEdt->IsEmpty() ? clEdt->FieldByName("idkassa").AsString() : "";
    return TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @idpays uniqueidentifier;",
                               "declare @idkassa uniqueidentifier;", "declare @idvidr uniqueidentifier;",
                               "set @idglobal_Clinic=dbo.getClinicID();",
                               "set @idpays=" + TmySQL_Work::Quoted(PayKey) + ";",
                               std::string("set @idvidr=") + TmySQL_Work::Quoted(kCardPayment) + ";",
                               "set @idkassa=" + TmySQL_Work::Quoted(terminal) + ";", "update repl_AA_B_PAYS ",
                               "set idkassa=@idkassa ",
                               "where (idglobal_clinic=@idglobal_Clinic) and (idpays=@idpays) and (idvidr=@idvidr) "});
}

void Tfr_CorrectPayTerminal::RzButton1Click(vcl::TObject*) {
    if (clEdt->State() == data::TDataSetState::dsEdit || clEdt->State() == data::TDataSetState::dsInsert) clEdt->Post();
    work_->Errors().Clear(); // a refusal offered before is not this update's
    work_->ExecSQL(SaveBatch());
    // an update the database refused is offered and the dialog stays for another choice
    if (work_->ErrorCount() > 0) {
        work_->ShowErrors();
        return;
    }
    CloseWith(vcl::mrOk);
}

void Tfr_CorrectPayTerminal::RzButton2Click(vcl::TObject*) {
    CloseWith(vcl::mrCancel);
}

void Tfr_CorrectPayTerminal::CloseWith(int result) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(result);
}

} // namespace frontdesk
