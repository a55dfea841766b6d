// The status of a record to reception.

#include "modules/frontdesk/lists/Tfr_ChangeStatusRecord.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/schedule/Tmkrt_ResultOfSearch.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Exception.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace frontdesk {

using common::TmySQL_Work;

// Lets the user mark a record as arrived or not arrived, or link a client card to it, each by a
// stored procedure run on the frame's own SQL executor. The record, phone and connection are read
// when a button is pressed, so the host has to set them before that. Both status buttons meet in
// SetStatus, which ends the parent form's modal run, while LinkCard leaves the form open and
// finishes by reading the list's current row back into the frame.
Tfr_ChangeStatusRecord::Tfr_ChangeStatusRecord(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<TmySQL_Work>(nullptr)) {
    vcl::ReadFormFile(*this, "Tfr_ChangeStatusRecord.vfm");
    using vcl::FindAs;
    RzLabel1 = FindAs<vcl::TRzLabel>(*this, "RzLabel1");
    rzStatusRec = FindAs<vcl::TRzLabel>(*this, "rzStatusRec");
    RzButton1 = FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzButton2 = FindAs<vcl::TRzButton>(*this, "RzButton2");
    rzBtnLinkKart = FindAs<vcl::TRzButton>(*this, "rzBtnLinkKart");
    ImageList1 = FindAs<vcl::TImageList>(*this, "ImageList1");
    // Only an owner that is a form gets resized: a frame 400 wide makes the form 430.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetWidth(Width() + 30);
        form->SetHeight(Height() + 30);
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    RzButton1->OnClick = [this](vcl::TObject*) { ClientCame(); };
    RzButton2->OnClick = [this](vcl::TObject*) { ClientDidNotCome(); };
    rzBtnLinkKart->OnClick = [this](vcl::TObject*) { LinkCard(); };
    // Has to follow the lookups above, since it writes to the label and the link button. Until the
    // host says otherwise the link button is visible.
    SetRealKart(false);
}

Tfr_ChangeStatusRecord::~Tfr_ChangeStatusRecord() {
    Destroying();
}

void Tfr_ChangeStatusRecord::SetRemoteServer(remote::TCustomRemoteServer* server) {
    // Kept besides the executor's copy because LinkCard hands the same connection to the search
    // list.
    server_ = server;
    work_->SetRemoteServer(server);
}

void Tfr_ChangeStatusRecord::SetShortName(const std::string& name) {
    shortName_ = name;
    RzLabel1->SetCaption(name);
}

void Tfr_ChangeStatusRecord::SetRealKart(bool real) {
    realKart_ = real;
    rzStatusRec->SetCaption(real ? "Есть реальная карта" : "Нет реальной карты");
    rzBtnLinkKart->SetVisible(!real);
}

void Tfr_ChangeStatusRecord::ReadCurrentRow() {
    // With no list attached, the values set by the host stay as they are.
    if (!dsMainData || !dsMainData->DataSet()) return;
    data::TDataSet& ds = *dsMainData->DataSet();
    SetIdRecord(ds.FieldByName("idrrr_CallRecord").AsString());
    // NULL counts as no card, and the null test comes first so that AsBoolean is not reached for
    // it.
    SetRealKart(!ds.FieldByName("isRealKart").IsNull() && ds.FieldByName("isRealKart").AsBoolean());
    SetShortName(ds.FieldByName("ShortName").AsString());
}

void Tfr_ChangeStatusRecord::SetStatus(const char* procedure) {
    work_->ExecSQL(TmySQL_Work::Lines({"declare @idRecord uniqueidentifier;",
                                       "set @idRecord=" + TmySQL_Work::Quoted(idRecord_) + ";",
                                       std::string("exec dbo.") + procedure + " @idRecord;"}));
    if (work_->ErrorCount() > 0) work_->ShowErrors();
    if (auto* form = ParentForm()) form->SetModalResult(vcl::mrOk);
}

void Tfr_ChangeStatusRecord::ClientCame() {
    SetStatus("prsys_waitSheet_ClientCome");
}

void Tfr_ChangeStatusRecord::ClientDidNotCome() {
    SetStatus("prsys_waitSheet_ClientNonCome");
}

void Tfr_ChangeStatusRecord::LinkCard() {
    vcl::TForm form(nullptr);
    form.SetName("frmResultOfSearch");
    form.SetCaption("Результат поиска по номеру телефона");
    form.SetPosition(vcl::poMainFormCenter);
    // The form owns the list and frees it, so the getters below must be read before `form` goes
    // out of scope.
    auto* list = new common::Tmkrt_ResultOfSearch(&form);
    list->SetListCaption("Результат поиска по номеру телефона");
    list->RemoteServer = server_;
    list->SQLWork->SetRemoteServer(server_);
    list->SetPhoneAndSearch(phone_);
    list->LoadData();
    if (RunModalForm)
        RunModalForm(form);
    else
        form.ShowModal();
    if (form.ModalResult() != vcl::mrOk) return;
    // Emptied so that the count tested after the batch cannot include messages from earlier work.
    work_->Errors().Clear();
    work_->ExecSQL(TmySQL_Work::Lines(
        {"declare @idRecord uniqueidentifier;", "declare @client_fio nvarchar(150);", "declare @pet_info nvarchar(150);",
         "declare @idkart nvarchar(50);", "declare @idglobal_Clinic_kart uniqueidentifier;",
         "set @idRecord=" + TmySQL_Work::Quoted(idRecord_) + ";",
         "set @client_fio=" + TmySQL_Work::Quoted(list->GetClientFio()) + ";",
         "set @pet_info=" + TmySQL_Work::Quoted(list->GetPetInfo()) + ";",
         "set @idkart=" + TmySQL_Work::Quoted(list->GetIdKart()) + ";",
         "set @idglobal_Clinic_kart=" + TmySQL_Work::Quoted(list->GetIdGlobalClinic()) + ";",
         "exec dbo.prsys_recordtopriem_LinkToKarta @idRecord,@client_fio,@pet_info,@idkart, @idglobal_Clinic_kart;"}));
    if (work_->ErrorCount() > 0) work_->ShowErrors();
    // The link has already been run here, so an rtl::Exception while refreshing is dropped. The
    // refresh goes first because the loaded row may still hold the old isRealKart.
    try {
        if (RefreshButton) RefreshButton->Click();
        ReadCurrentRow();
    } catch (const rtl::Exception&) {
    }
}

} // namespace frontdesk
