#include "modules/frontdesk/report/Tfr_editSetNewReport.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "vcl/DataComponents.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <cmath>

namespace frontdesk {

using common::TmySQL_Work;

namespace {

constexpr const char* kTable = "mkfm_svodReportClinicSettings";

rtl::TDateTime TimeOf(const data::TField& f, double fallback) {
    if (f.IsNull()) return rtl::TDateTime(fallback);
    const double v = f.AsDateTime().Value();
    return rtl::TDateTime(v - std::floor(v));
}

} // namespace

const vcl::TMethodTable<Tfr_editSetNewReport>& Tfr_editSetNewReport::Methods() {
    static const vcl::TMethodTable<Tfr_editSetNewReport> table{{"btnOkClick", &Tfr_editSetNewReport::btnOkClick},
                                                               {"btnCancelClick", &Tfr_editSetNewReport::btnCancelClick}};
    return table;
}

Tfr_editSetNewReport::Tfr_editSetNewReport(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_editSetNewReport.vfm", Methods());
    using vcl::FindAs;
    teTimeBegin = FindAs<vcl::TcxTimeEdit>(*this, "teTimeBegin");
    teTimeEnd = FindAs<vcl::TcxTimeEdit>(*this, "teTimeEnd");
    cbNextDay = FindAs<vcl::TCheckBox>(*this, "cbNextDay");
    btnOk = FindAs<vcl::TRzButton>(*this, "btnOk");
    btnCancel = FindAs<vcl::TRzButton>(*this, "btnCancel");
    cldfrgth = &FindAs<vcl::TClientDataSetComponent>(*this, "cldfrgth")->DataSet();
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    if (dynamic_cast<vcl::TCustomForm*>(owner)) SizeOwnerForm(20, 30);
    SetAlign(vcl::alClient);
    work_ = new TmySQL_Work(this);
}

Tfr_editSetNewReport::~Tfr_editSetNewReport() {
    Destroying();
}

void Tfr_editSetNewReport::SetRemoteServer(remote::TCustomRemoteServer* server) {
    work_->SetRemoteServer(server);
}

void Tfr_editSetNewReport::LoadSettings() {
    cldfrgth->Close();
    work_->OpenQuery("select * from mkfm_svodReportClinicSettings where idglobal_clinic=dbo.getClinicID()", "cldfrgth",
                     *cldfrgth);
    work_->ShowErrors();
    if (!cldfrgth->Active()) return;
    const bool have = !cldfrgth->IsEmpty();
    teTimeBegin->SetTime(have ? TimeOf(cldfrgth->FieldByName("time_begin"), 0) : rtl::TDateTime(0.0));
    teTimeEnd->SetTime(have ? TimeOf(cldfrgth->FieldByName("time_end"), 86399.0 / 86400) : rtl::TDateTime(86399.0 / 86400));
    cbNextDay->SetChecked(have && !cldfrgth->FieldByName("isNextday").IsNull() &&
                          cldfrgth->FieldByName("isNextday").AsBoolean());
}

bool Tfr_editSetNewReport::SaveSettings() {
    if (!cldfrgth->Active()) return false;
    // a clinic without its row gets one: the update procedure inserts what it does not find
    if (cldfrgth->IsEmpty()) {
        cldfrgth->Append();
        cldfrgth->FieldByName("idglobal_clinic").SetAsString(work_->GetClinicID());
    } else {
        cldfrgth->Edit();
    }
    cldfrgth->FieldByName("time_begin").SetAsDateTime(teTimeBegin->Time());
    cldfrgth->FieldByName("time_end").SetAsDateTime(teTimeEnd->Time());
    cldfrgth->FieldByName("isNextday").SetAsBoolean(cbNextDay->Checked());
    cldfrgth->Post();
    work_->TableName = kTable;
    work_->SetDefaultDataSet(cldfrgth);
    work_->Errors().Clear();
    work_->UpdateRecord();
    if (work_->ErrorCount() > 0) {
        work_->ShowErrors();
        return false;
    }
    return true;
}

void Tfr_editSetNewReport::btnOkClick(vcl::TObject*) {
    if (SaveSettings()) CloseWith(vcl::mrOk);
}

void Tfr_editSetNewReport::btnCancelClick(vcl::TObject*) {
    CloseWith(vcl::mrCancel);
}

void Tfr_editSetNewReport::CloseWith(int result) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(result);
}

} // namespace frontdesk
