// The private rights of a user and the month calendar of their closing date.

#include "modules/steward/access/PrivateRights.h"

#include "common/frames/MarkSquares.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "com/Dispatch.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"

#include <array>

namespace steward {

namespace {

// Asks the application server, through its dispatch interface, to make a provider of this name;
// the second argument is an output and is not used here. Clients then address the provider with
// "ds" in front, so "clSgroupsuser" is opened as "dsclSgroupsuser".
void MakeProvider(remote::TCustomRemoteServer* server, const std::string& name) {
    rtl::Variant result;
    server->AppServer()->Call("MakeProvider", {name, com::ByRef(result)});
}

} // namespace

// The form file names its event handler as text, and the method table turns that name into the
// member function. An owner that is a form is also sized, titled and given an icon; any windowed
// owner becomes the parent. UserCode and Server are set by the host afterwards, before Load.
Tfr_nastrprav::Tfr_nastrprav(vcl::TComponent* owner)
    : vcl::TFrame(owner), rights_(std::make_unique<data::TClientDataSet>("clSgroupsuser")) {
    static const vcl::TMethodTable<Tfr_nastrprav> methods{{"DBGridEh1DblClick", &Tfr_nastrprav::DBGridEh1DblClick}};
    vcl::ReadFormFile(*this, "Tfr_nastrprav.vfm", methods);
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    ImageList1 = vcl::FindAs<vcl::TImageList>(*this, "ImageList1");
    vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsSgroupsuser")->Source().SetDataSet(rights_.get());
    std::array<vcl::TColor, 16> marks{};
    marks.fill(vcl::clGray);
    // Mark 15 is the only coloured one; the code below turns it into the form's icon.
    marks[15] = static_cast<vcl::TColor>(0x2A7FFF); // the window's picture
    common::AddMarkSquares(*ImageList1, marks);
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        form->SetClientWidth(Width() + 10);
        form->SetClientHeight(Height() + 20);
        form->SetPosition(vcl::poMainFormCenter);
        form->SetCaption("Частные права доступа к элементам");
        vcl::TBitmap icon;
        ImageList1->GetBitmap(15, icon);
        form->Icon().Assign(icon);
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
}

Tfr_nastrprav::~Tfr_nastrprav() {
    // The source lets go of the data set here, while rights_ still exists; members are released
    // only after this body.
    vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsSgroupsuser")->Source().SetDataSet(nullptr);
    Destroying();
}

// UserCode 42 gives "set @IDDOCTOR=42;". Day and month in the date are both 1, so it means the
// same in either reading order. The left join keeps a right whose group is gone from AA_US_GROUPS,
// with an empty ngr.
std::string Tfr_nastrprav::LoadBatch() const {
    return "declare @IDDOCTOR int;\r\n"
           "declare @ISNEW bit;\r\n"
           "declare @ISEDIT bit;\r\n"
           "declare @ISDELL bit;\r\n"
           "declare @DT datetime;\r\n"
           "set @IDDOCTOR=" + std::to_string(UserCode) + ";\r\n"
           "set @ISNEW=1;\r\n"
           "set @ISEDIT=1;\r\n"
           "set @ISDELL=1;\r\n"
           "set @DT='2008-01-01';\r\n"
           "insert into AA_US_RIGHTS (iddoctor, idgr, isnew, isedit, isdell, dt)\r\n"
           "select @IDDOCTOR, G.idgr, @ISNEW, @ISEDIT, @ISDELL, @DT from AA_US_GROUPS G\r\n"
           "where not exists (select 1 from AA_US_RIGHTS R where R.iddoctor=@IDDOCTOR and R.idgr=G.idgr);\r\n"
           "select B.ngr, A.* from AA_US_RIGHTS A left join AA_US_GROUPS B on A.idgr=B.idgr\r\n"
           "where A.iddoctor=@IDDOCTOR;";
}

// The data set is closed before its provider and text change, so Load can be repeated for another
// user. The batch is built outside the try block because the handler shows it.
void Tfr_nastrprav::Load() {
    const std::string batch = LoadBatch();
    try {
        rights_->Close();
        MakeProvider(Server, "clSgroupsuser");
        rights_->SetProviderName("dsclSgroupsuser");
        rights_->SetRemoteServer(Server);
        rights_->SetCommandText(batch);
        rights_->Open();
    } catch (const rtl::Exception&) {
        vcl::ShowMessage(batch);
    }
}

// The value goes in as it stands, so a caller quotes it where SQL needs quotes: "0" and "1" are
// passed bare, the date with its quotes. UpdateBatch("isnew", "0", "5") sets isnew=0 where
// idr='5'.
std::string Tfr_nastrprav::UpdateBatch(const std::string& column, const std::string& value, const std::string& idr) {
    return " UPDATE AA_US_RIGHTS \r\n SET " + column + "=" + value + "\r\nWHERE idr='" + idr + "'";
}

// Works through a provider and a data set of its own, so the open rights and their current row
// stay untouched. A failure passes to the caller, and the Refresh after it is then not reached.
void Tfr_nastrprav::Execute(const std::string& batch) {
    MakeProvider(Server, "clSeemdsd");
    data::TClientDataSet run("clSeemdsd");
    run.SetProviderName("dsclSeemdsd");
    run.SetRemoteServer(Server);
    run.SetCommandText(batch);
    run.Execute();
}

// Reopening loses the position, so the record number is kept and limited to the new count: from
// row 7 with five rows left it goes to row 5. An empty result sets no position.
void Tfr_nastrprav::Refresh() {
    const int recNo = rights_->RecNo();
    rights_->Close();
    rights_->Open();
    if (recNo > 0 && rights_->RecordCount() > 0) rights_->SetRecNo(std::min(recNo, rights_->RecordCount()));
}

void Tfr_nastrprav::DBGridEh1DblClick(vcl::TObject*) {
    if (!rights_->Active() || rights_->IsEmpty()) return;
    vcl::TColumnEh* column = DBGridEh1->SelectedField();
    if (!column) return;
    const std::string field = column->FieldName();
    const std::string idr = rights_->FieldByName("idr").AsString();
    if (field == "isnew" || field == "isedit" || field == "isdell") {
        // A null right counts as off, so the first double click writes 1.
        const bool on = !rights_->FieldByName(field).IsNull() && rights_->FieldByName(field).AsBoolean();
        Execute(UpdateBatch(field, on ? "0" : "1", idr));
        Refresh();
    } else if (field == "dt") {
        vcl::TForm form(nullptr);
        // The calendar belongs to the form on the stack and goes with it, so its date is read
        // before this block ends. A null dt leaves the calendar on its own starting date.
        auto* calendar = new Tfr_calend(&form);
        if (!rights_->FieldByName("dt").IsNull()) calendar->MonthCalendar1->SetDate(rights_->FieldByName("dt").AsDateTime());
        // Closing the window without a double click on the calendar gives another result, and
        // nothing is written.
        if (form.ShowModal() != vcl::mrOk) return;
        // "yyyymmdd hh:nn:ss.zzz": a server of a day-month language reads "yyyy-mm-dd" as year, day, month
        const std::string date =
            "'" + rtl::FormatDateTime("yyyymmdd hh:nn:ss.zzz", calendar->MonthCalendar1->Date()) + "'";
        Execute(UpdateBatch("dt", date, idr));
        Refresh();
    }
}

Tfr_calend::Tfr_calend(vcl::TComponent* owner) : vcl::TFrame(owner) {
    static const vcl::TMethodTable<Tfr_calend> methods{{"MonthCalendar1DblClick", &Tfr_calend::MonthCalendar1DblClick}};
    vcl::ReadFormFile(*this, "Tfr_calend.vfm", methods);
    MonthCalendar1 = vcl::FindAs<vcl::TMonthCalendar>(*this, "MonthCalendar1");
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        form->SetClientWidth(Width() + 10);
        form->SetClientHeight(Height() + 20);
        form->SetBorderStyle(vcl::bsToolWindow);
        form->SetPosition(vcl::poMainFormCenter);
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
}

Tfr_calend::~Tfr_calend() {
    Destroying();
}

// Setting the modal result ends the ShowModal that waits in the rights frame, which then reads the
// date. Under an owner that is not a form the double click does nothing.
void Tfr_calend::MonthCalendar1DblClick(vcl::TObject*) {
    if (auto* form = dynamic_cast<vcl::TForm*>(Owner())) form->SetModalResult(vcl::mrOk);
}

} // namespace steward
