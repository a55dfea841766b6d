// Tfr_fact_otrab: the actually worked time of one planned interval, and the month editor's window of it.

#include "common/schedule/Tfr_fact_otrab.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/schedule/Tfr_grafwork.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <cstdlib>

namespace common {

namespace {

// Save hands this name to TmySQL_Work as the table its universal update writes to.
constexpr const char* kTable = "repl_AAV_LISTGWORK";

rtl::TDateTime ParseDayTime(const std::string& text) {
    return rtl::StrToDateTime(text);
}

} // namespace

// The form file is read first because every FindAs below looks up a component it creates. The
// owner form is sized from the frame's designed width and height, so that happens before alClient
// lets the parent dictate them.
Tfr_fact_otrab::Tfr_fact_otrab(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_fact_otrab.vfm");
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetWidth(Width() + 20);
        form->SetHeight(Height() + 30);
        form->SetCaption("Фактически отработанное время");
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    sqlWork_ = new TmySQL_Work(this);
    using vcl::FindAs;
    clEditMyDataDT = &FindAs<vcl::TClientDataSetComponent>(*this, "clEditMyDataDT")->DataSet();
    source_ = &FindAs<vcl::TDataSourceComponent>(*this, "dsEditMyDataDT")->Source();
    deBeginDate = FindAs<vcl::TDBDateTimeEdit>(*this, "deBeginDate");
    teBeginTime = FindAs<vcl::TDBDateTimeEdit>(*this, "teBeginTime");
    deEndDate = FindAs<vcl::TDBDateTimeEdit>(*this, "deEndDate");
    teEndTime = FindAs<vcl::TDBDateTimeEdit>(*this, "teEndTime");
    lbPlanned = FindAs<vcl::TLabel>(*this, "lbPlanned");
    btnSave = FindAs<vcl::TButton>(*this, "btnSave");
    btnCancel = FindAs<vcl::TButton>(*this, "btnCancel");
    btnClear = FindAs<vcl::TButton>(*this, "btnClear");
    btnSave->OnClick = [this](vcl::TObject*) { Save(); };
    btnCancel->OnClick = [this](vcl::TObject*) { Cancel(); };
    btnClear->OnClick = [this](vcl::TObject*) { ClearDay(); };
}

// Runs before the base class frees the owned components, so the data source no longer points at
// its dataset while they go.
Tfr_fact_otrab::~Tfr_fact_otrab() {
    source_->SetDataSet(nullptr);
}

void Tfr_fact_otrab::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server;
    sqlWork_->SetRemoteServer(server);
}

// Needs DayDate, Interval, HasSchedule, the doctor, the clinic and the remote server to be set.
// Interval "20:00 - 08:00" yields begin "20:00" from the first five characters and end "08:00"
// from the eighth on, trimmed of its leading space.
void Tfr_fact_otrab::LoadData() {
    const std::string day = rtl::FormatDateTime("dd.mm.yyyy", DayDate);
    const std::string beginText = day + " " + Interval.substr(0, 5);
    PlannedBegin = ParseDayTime(beginText);
    // The size test keeps substr from throwing when the text is shorter than its start position.
    PlannedEnd = ParseDayTime(day + " " + rtl::Trim(Interval.size() > 7 ? Interval.substr(7) : std::string()));
    // For 20:00 - 08:00 on 11.03 the end first parses as 08:00 on 11.03, before the begin, and
    // becomes 08:00 on 12.03. Equal times give a full 24 hours.
    if (PlannedEnd.Value() <= PlannedBegin.Value()) PlannedEnd = rtl::IncDay(PlannedEnd, 1);
    // Returning here leaves the dataset unopened, so ClearDay, whose button stays enabled, stops
    // at its Active check.
    if (!HasSchedule) {
        lbPlanned->SetCaption("Время работы в графике не установлено!");
        btnSave->SetEnabled(false);
        return;
    }
    btnSave->SetEnabled(true);
    lbPlanned->SetCaption("c " + beginText + " по " + rtl::FormatDateTime("dd.mm.yyyy hh:nn:ss", PlannedEnd));
    // The row is found by exact equality of both planned times, so the next-day shift above must
    // already be applied. The yyyymmdd form is read by SQL Server the same way under any language
    // setting.
    const std::string sql =
        std::string("  select top 1 * from repl_AAV_LISTGWORK ") + "  where  idglobal_Clinic=" +
        TmySQL_Work::Quoted(IdGlobalClinic) + "  and IDDoctor=" + std::to_string(IdDoctor) + " AND " +
        "  DTBeg='" + rtl::FormatDateTime("yyyymmdd hh:nn:ss", PlannedBegin) + "'" + " AND " + "  DTEnd='" +
        rtl::FormatDateTime("yyyymmdd hh:nn:ss", PlannedEnd) + "'";
    sqlWork_->OpenQuery(sql, "clEditMyDataDT", *clEditMyDataDT);
    if (sqlWork_->ErrorCount() > 0) {
        sqlWork_->ShowErrors();
        return;
    }
    auto& ds = *clEditMyDataDT;
    if (ds.IsEmpty()) return;
    // The proposed times go only into the client dataset; the database sees them when Save runs. A
    // time already entered is kept, since begin and end are tested separately.
    ds.Edit();
    if (ds.FieldByName("fact_DTBeg").IsNull()) ds.FieldByName("fact_DTBeg").SetAsDateTime(ds.FieldByName("DTBeg").AsDateTime());
    if (ds.FieldByName("fact_DTEnd").IsNull()) ds.FieldByName("fact_DTEnd").SetAsDateTime(ds.FieldByName("DTEnd").AsDateTime());
    ds.Post();
}

// A non-zero modal result ends the form's ShowModal, which returns it to the hook at the end of
// this unit. Without an owner form nothing happens.
void Tfr_fact_otrab::Close(int result) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(result);
}

// Posts the pending edit first, so that the check and the update both see what was typed. With a
// planned end of 14:00, an actual begin of 13:59 passes and 14:00 is refused.
void Tfr_fact_otrab::Save() {
    auto& ds = *clEditMyDataDT;
    if (!ds.Active() || ds.IsEmpty()) return;
    if (ds.State() == data::TDataSetState::dsEdit || ds.State() == data::TDataSetState::dsInsert) ds.Post();
    if (ds.FieldByName("fact_DTBeg").AsDateTime().Value() >= ds.FieldByName("DTEnd").AsDateTime().Value()) {
        vcl::ShowMessage("Дата фактического начала работы не может быть больше или равной дате окончания на графике");
        return;
    }
    sqlWork_->TableName = kTable;
    sqlWork_->SetDefaultDataSet(&ds);
    // Emptied so that the count tested after the update speaks of this attempt alone.
    sqlWork_->Errors().Clear();
    try {
        sqlWork_->UpdateRecordUniversal();
    } catch (const rtl::Exception& e) {
        // The exception text is added only if the helper recorded no error itself, so one failure
        // is not listed twice and both kinds end in the same ShowErrors.
        if (sqlWork_->ErrorCount() == 0) sqlWork_->Errors().Add(e.Message());
    }
    if (sqlWork_->ErrorCount() > 0) {
        // the window stays open with the entered times
        sqlWork_->ShowErrors();
        return;
    }
    Close(vcl::mrOk);
}

void Tfr_fact_otrab::Cancel() {
    Close(vcl::mrCancel);
}

// Addresses the row by its idr together with the clinic, hence the early return when idr is null.
void Tfr_fact_otrab::ClearDay() {
    auto& ds = *clEditMyDataDT;
    if (!ds.Active() || ds.IsEmpty() || ds.FieldByName("idr").IsNull()) return;
    if (vcl::MessageDlg("Вы действительно хотите очистить фактическое время работы?", vcl::mtWarning,
                        vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    // The provider has to exist on the server before the statement names it; the statement refers
    // to it with "ds" in front of the name given here.
    sqlWork_->MakeProvider("clputrfactdt");
    data::TClientDataSet statement;
    statement.SetRemoteServer(remoteServer_);
    statement.SetProviderName("dsclputrfactdt");
    statement.SetCommandText(std::string("update  repl_AAV_LISTGWORK ") + "SET fact_DTBeg=NULL, fact_DTEnd=NULL  " +
                             "where idglobal_Clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) +
                             " and idr=" + TmySQL_Work::Quoted(ds.FieldByName("idr").AsString()));
    statement.Execute();
    // Reached only when Execute returns normally; mrOk makes the editor reload its month.
    Close(vcl::mrOk);
}

namespace {

// The constant exists for its initializer, which fills the editor's hook during static
// initialization, without anyone calling into this unit.
[[maybe_unused]] const bool actualTimeSet = [] {
    Tfr_grafwork::Windows().ActualTime = [](Tfr_grafwork& editor, rtl::TDateTime day, const std::string& range,
                                            bool isSet) {
        // The form lives on the stack and owns the frame, so both are gone when the hook returns.
        vcl::TForm form(nullptr);
        form.SetName("frmFactOtrab");
        form.SetBorderStyle(vcl::bsToolWindow);
        form.SetPosition(vcl::poMainFormCenter);
        auto* frame = new Tfr_fact_otrab(&form);
        frame->SetRemoteServer(editor.RemoteServer());
        frame->IdDoctor = std::atoi(editor.IdDoctor.c_str());
        frame->IdGlobalClinic = editor.IdGlobalClinic;
        frame->DayDate = day;
        frame->Interval = range;
        frame->HasSchedule = isSet;
        frame->LoadData();
        return form.ShowModal() == vcl::mrOk;
    };
    return true;
}();

} // namespace

} // namespace common
