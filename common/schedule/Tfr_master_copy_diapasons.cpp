/*
 * Runs a four-step wizard that copies a month's working schedule between doctors through stored
 * procedures. In mode 1 the doctor being edited receives another user's schedule; in mode 2 that
 * doctor's schedule goes to the ticked users. All step frames are created at once, and ShowStep
 * displays the one CurrentFrame picks from Step and Mode. Choices, an in-memory set with one row,
 * carries the selection: the look-ups of win01 and the date edit of win03 are bound to it, and
 * Prepare fills in the target. Prepare has to run before the form is shown, and nothing is copied
 * until Apply in win03.
 */
#include "common/schedule/Tfr_master_copy_diapasons.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/schedule/PlacedControls.h"
#include "common/schedule/Tfr_grafwork.h"
#include "common/schedule/WorkMonthGrid.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

std::string Quoted(const std::string& text) {
    return rtl::QuotedStr(text);
}

// Returns the date already quoted, ready to be put into a batch.
std::string Day(rtl::TDateTime dt) {
    return Quoted(rtl::FormatDateTime("yyyymmdd", dt));
}

// Posts only when an edit or insert is pending, so callers need not know the state; a VCL dataset
// raises an error when posted while browsing.
void Post(data::TDataSet& ds) {
    if (ds.State() == data::TDataSetState::dsEdit || ds.State() == data::TDataSetState::dsInsert) ds.Post();
}

// Errors are checked after each query, so a message belongs to the query just run, and the months
// are still requested when the users failed.
void LoadUsersAndCalendar(TmySQL_Work& work, data::TClientDataSet& users, data::TClientDataSet& months) {
    work.OpenQuery("exec dbo.prsys_rasp_listUsers;", "clspUserList", users);
    if (work.ErrorCount() > 0) work.ShowErrors();
    work.OpenQuery("exec dbo.prsys_rasp_Calendar;", "clSpCalendar", months);
    if (work.ErrorCount() > 0) work.ShowErrors();
}

// Runs one batch with its own error report.
void RunBatch(TmySQL_Work& work, const std::string& batch) {
    // Cleared first so that the report covers this batch alone. Apply runs several in a row, and
    // errors of one target would otherwise show again for the next.
    work.Errors().Clear();
    work.ExecSQL(batch);
    if (work.ErrorCount() > 0) work.ShowErrors();
}

} // namespace

// ---- the preview grid

TUserRasp::TUserRasp(vcl::TComponent* owner) : vcl::TDBGridEh(owner) {
    clwsderfsaq = new data::TClientDataSet();
    // Created without an owner, unlike the helpers of the step frames, so the destructor deletes
    // it.
    SQLWork = new TmySQL_Work(nullptr);
    source_ = std::make_unique<data::TDataSource>(clwsderfsaq);
    SetDataSource(source_.get());
    SetReadOnly(true);
    SetRowLines(2);
    SetColor(static_cast<vcl::TColor>(0x00595959));
    // Both paint handlers read the dataset's current record, which the grid moves to the row being
    // drawn.
    OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh* c, vcl::TFont& f, vcl::TColor& bg, vcl::TGridDrawState) {
        WorkMonthCellParams(*clwsderfsaq, c, f, bg);
    };
    OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& r, int dc, vcl::TColumnEh* c, vcl::TGridDrawState st) {
        // The default drawing comes first because the status is painted on top of it.
        DefaultDrawColumnCell(r, dc, c, st);
        DrawWorkMonthStatus(*this, *clwsderfsaq, r, c);
    };
}

// The grid lets go of the source before the source goes, and the source goes before the dataset it
// refers to.
TUserRasp::~TUserRasp() {
    SetDataSource(nullptr);
    source_.reset();
    delete clwsderfsaq;
    delete SQLWork;
}

void TUserRasp::SetRemoteServer(remote::TCustomRemoteServer* server) {
    SQLWork->SetRemoteServer(server);
}

// Lays out the columns for the month of _CurrentDate, so that field must be set beforehand.
// LoadData uses the same date, which keeps columns and rows on one month.
void TUserRasp::prsys_PrepData() {
    BuildWorkMonthColumns(*this, _CurrentDate);
}

void TUserRasp::LoadData() {
    // The user is known here by global login id, while the schedule function wants the doctor's
    // number in the local clinic, so the batch looks that up first. If no user matches, @idDoctor
    // stays null.
    const std::string batch = TmySQL_Work::Lines({
        "declare @idglobal_Clinic uniqueidentifier;",
        "declare @id_mklog_global uniqueidentifier;",
        "declare @idDoctor int;",
        "set @idglobal_Clinic=dbo.getClinicID();",
        "set @id_mklog_global=" + Quoted(_CurrentUserID) + ";",
        "select @idDoctor=idDoctor from repl_mkuser ",
        "where idglobal_Clinic=@idglobal_Clinic and id_mklog_global=@id_mklog_global;",
        "SELECT * FROM dbo.repl_fn_mkrtu_tab_seeGRW(@idglobal_Clinic,@idDoctor,'" +
            rtl::FormatDateTime("yyyymmdd hh:nn:ss", _CurrentDate) + "');",
    });
    SQLWork->OpenQuery(batch, "clwsderfsaq", *clwsderfsaq);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
}

// ---- the step frames

Tfr_master_win00::Tfr_master_win00(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_master_win00.vfm");
    rbSource = vcl::FindAs<vcl::TRadioButton>(*this, "rbSource");
    rbTargets = vcl::FindAs<vcl::TRadioButton>(*this, "rbTargets");
    // Owned by the frame and so freed with it; the other step frames do the same. The connection
    // arrives later from the wizard's SetRemoteServer.
    SQLWork = new TmySQL_Work(this);
}

Tfr_master_win01::Tfr_master_win01(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_master_win01.vfm");
    lbUser = vcl::FindAs<vcl::TRzLabel>(*this, "lbUser");
    lcUser = vcl::FindAs<vcl::TcxDBLookupComboBox>(*this, "lcUser");
    lbMonth = vcl::FindAs<vcl::TRzLabel>(*this, "lbMonth");
    lcMonth = vcl::FindAs<vcl::TcxDBLookupComboBox>(*this, "lcMonth");
    // These two sets only supply the choices of the look-ups. The picked values go to the wizard's
    // Choices, connected in Bind.
    clspUserList = new data::TClientDataSet();
    clSpCalendar = new data::TClientDataSet();
    users_ = std::make_unique<data::TDataSource>(clspUserList);
    months_ = std::make_unique<data::TDataSource>(clSpCalendar);
    lcUser->SetListSource(users_.get());
    lcMonth->SetListSource(months_.get());
    SQLWork = new TmySQL_Work(this);
}

// The look-ups are detached from lists and data before the sources and sets are freed, since the
// controls themselves are destroyed only later, by the base class.
Tfr_master_win01::~Tfr_master_win01() {
    lcUser->SetListSource(nullptr);
    lcMonth->SetListSource(nullptr);
    lcUser->SetDataSource(nullptr);
    lcMonth->SetDataSource(nullptr);
    users_.reset();
    months_.reset();
    delete clspUserList;
    delete clSpCalendar;
}

// Connects both look-ups to the one row of the wizard's Choices. The preview and Apply read these
// two fields from there, not from the controls.
void Tfr_master_win01::Bind(data::TDataSource& choices) {
    lcUser->SetDataSource(&choices);
    lcUser->SetDataField("source_id_global_user");
    lcMonth->SetDataSource(&choices);
    lcMonth->SetDataField("source_dt_month");
}

void Tfr_master_win01::LoadLists() {
    LoadUsersAndCalendar(*SQLWork, *clspUserList, *clSpCalendar);
}

Tfr_master_win01v2::Tfr_master_win01v2(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_master_win01v2.vfm");
    lbUsers = vcl::FindAs<vcl::TRzLabel>(*this, "lbUsers");
    clbUsers = vcl::FindAs<vcl::TCheckListBox>(*this, "clbUsers");
    clspUserList = new data::TClientDataSet();
    clSpCalendar = new data::TClientDataSet();
    SQLWork = new TmySQL_Work(this);
}

Tfr_master_win01v2::~Tfr_master_win01v2() {
    delete clspUserList;
    delete clSpCalendar;
}

void Tfr_master_win01v2::LoadLists() {
    LoadUsersAndCalendar(*SQLWork, *clspUserList, *clSpCalendar);
    // Items and Logins are filled side by side: position i in the list box is the user whose login
    // is Logins[i]. Both are emptied before the check, so a failed load leaves them equally empty.
    clbUsers->Items().Clear();
    Logins.clear();
    if (!clspUserList->Active()) return;
    for (clspUserList->First(); !clspUserList->Eof(); clspUserList->Next()) {
        clbUsers->Items().Add(clspUserList->FieldByName("NameDoc").AsString());
        Logins.push_back(clspUserList->FieldByName("id_mklog_global").AsString());
    }
}

// Gives one login per line. With logins A, B and C and the first and third ticked, the result is A
// and C, each followed by a line break. This holds only while the list box keeps the order in
// which LoadLists added the names.
std::string Tfr_master_win01v2::TickedLogins() const {
    std::string out;
    for (std::size_t i = 0; i < Logins.size(); ++i)
        if (clbUsers->Checked(static_cast<int>(i))) out += Logins[i] + "\r\n";
    return out;
}

// The grid is created in code and owned by this frame, so it needs no deletion here.
Tfr_master_win02::Tfr_master_win02(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_master_win02.vfm");
    // the preview grid, a grid class of its own
    Grid = new TUserRasp(this);
    Grid->SetName("UserRasp1");
    Grid->SetParent(this);
    Grid->SetAlign(vcl::alClient);
    SQLWork = new TmySQL_Work(this);
}

void Tfr_master_win02::ShowPreview() {
    // The grid has a query helper of its own that the wizard's SetRemoteServer does not reach, so
    // it takes over this frame's server before each preview. Date and login must be set before the
    // two calls below, which read them.
    Grid->SetRemoteServer(SQLWork->RemoteServer());
    Grid->_CurrentDate = SourceMonth;
    Grid->_CurrentUserID = SourceLogin;
    Grid->prsys_PrepData();
    Grid->LoadData();
}

// Takes the place of the preview in mode 2 and shows only a label; it loads nothing.
Tfr_master_win02v2::Tfr_master_win02v2(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_master_win02v2.vfm");
    lbReady = vcl::FindAs<vcl::TRzLabel>(*this, "lbReady");
    SQLWork = new TmySQL_Work(this);
}

Tfr_master_win03::Tfr_master_win03(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_master_win03.vfm");
    lbDate = vcl::FindAs<vcl::TRzLabel>(*this, "lbDate");
    deTag = vcl::FindAs<vcl::TcxDBDateEdit>(*this, "deTag");
    lbHint = vcl::FindAs<vcl::TRzLabel>(*this, "lbHint");
    btnApply = vcl::FindAs<vcl::TRzButton>(*this, "btnApply");
    btnApply->OnClick = [this](vcl::TObject*) { Apply(); };
    SQLWork = new TmySQL_Work(this);
}

// Called by ShowStep on entering the last step. Until then choices_ is unset, and Apply returns
// without doing anything.
void Tfr_master_win03::Bind(data::TDataSource& choices) {
    choices_ = &choices;
    deTag->SetDataSource(&choices);
}

void Tfr_master_win03::Apply() {
    if (!choices_ || !choices_->DataSet()) return;
    auto& ds = *choices_->DataSet();
    // A date just typed into deTag may still be pending in the row; posting stores it before the
    // fields are read.
    Post(ds);
    const std::string tagDay = Day(ds.FieldByName("tag_dt").AsDateTime());
    const std::string clinic = Quoted(ds.FieldByName("tag_idglobal_clinic").AsString());
    // Goes into the batch without quotes, because both procedures take the edited doctor as an
    // int. The other user is given by global login as a quoted uniqueidentifier.
    const std::string doctor = ds.FieldByName("tag_id_user").AsString();
    // In mode 1 the edited doctor is the target, so @id_TagDoctor is the int and the source is the
    // login. In the other branch the two types change places.
    if (Mode == 1) {
        // The month stays null when none was picked in win01; an empty literal is then sent
        // instead of a formatted date.
        const auto& month = ds.FieldByName("source_dt_month");
        RunBatch(*SQLWork, TmySQL_Work::Lines({
                               "declare @dt_tag datetime;",
                               "declare @id_TagDoctor int;",
                               "declare @idglobal_clinic uniqueidentifier;",
                               "declare @source_id_global_login uniqueidentifier;",
                               "declare @source_dt datetime;",
                               "set @dt_tag=" + tagDay + ";",
                               "set @id_TagDoctor=" + doctor + ";",
                               "set @idglobal_clinic=" + clinic + ";",
                               "set @source_id_global_login=" +
                                   Quoted(ds.FieldByName("source_id_global_user").AsString()) + ";",
                               "set @source_dt=" + (month.IsNull() ? std::string("''") : Day(month.AsDateTime())) +
                                   ";",
                               "exec dbo.prsys_raspis_CopyDoctorGraficToCurrent @dt_tag,@id_TagDoctor,"
                               "@idglobal_clinic, @source_id_global_login,@source_dt;",
                           }));
    } else {
        // Each target gets a batch of its own, so errors reported for one user do not stop the
        // copies for those after it. Blank lines in the list are skipped.
        for (int i = 0; i < TargetLogins.Count(); ++i) {
            const std::string target = rtl::Trim(TargetLogins[i]);
            if (target.empty()) continue;
            RunBatch(*SQLWork, TmySQL_Work::Lines({
                                   "declare @dt_tag datetime;",
                                   "declare @id_TagDoctor uniqueidentifier;",
                                   "declare @idglobal_clinic uniqueidentifier;",
                                   "declare @source_id_login int;",
                                   "declare @source_dt datetime;",
                                   "set @dt_tag=" + tagDay + ";",
                                   "set @id_TagDoctor=" + Quoted(target) + ";",
                                   "set @idglobal_clinic=" + clinic + ";",
                                   "set @source_id_login=" + doctor + ";",
                                   "set @source_dt=" + Day(SourceMonth) + ";",
                                   "exec [dbo].[prsys_raspis_CopyDoctorGraficFromCurrent] @dt_tag,@id_TagDoctor,"
                                   "@idglobal_clinic,@source_id_login,@source_dt;",
                               }));
        }
    }
    // Switched off after the batches were sent, even if errors were shown, so a second click
    // cannot start the same copy again.
    btnApply->SetEnabled(false);
}

// ---- the wizard

Tfr_master_copy_diapasons::Tfr_master_copy_diapasons(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_master_copy_diapasons.vfm");
    FillOwner(*this, owner, 20, 30);
    pnContent = vcl::FindAs<vcl::TRzPanel>(*this, "pnContent");
    btnBack = vcl::FindAs<vcl::TRzButton>(*this, "btnBack");
    btnNext = vcl::FindAs<vcl::TRzButton>(*this, "btnNext");
    btnCancel = vcl::FindAs<vcl::TRzButton>(*this, "btnCancel");
    btnBack->OnClick = [this](vcl::TObject*) { Back(); };
    btnNext->OnClick = [this](vcl::TObject*) { Next(); };

    // The content panel owns the step frames as well as holding them, so they are freed with the
    // component tree and not deleted one by one.
    win00 = new Tfr_master_win00(pnContent);
    win01 = new Tfr_master_win01(pnContent);
    win01v2 = new Tfr_master_win01v2(pnContent);
    win02 = new Tfr_master_win02(pnContent);
    win02v2 = new Tfr_master_win02v2(pnContent);
    win03 = new Tfr_master_win03(pnContent);
    // The casts give the list one element type, as the six frames are of different classes.
    for (vcl::TFrame* f : {static_cast<vcl::TFrame*>(win00), static_cast<vcl::TFrame*>(win01),
                           static_cast<vcl::TFrame*>(win01v2), static_cast<vcl::TFrame*>(win02),
                           static_cast<vcl::TFrame*>(win02v2), static_cast<vcl::TFrame*>(win03)}) {
        f->SetParent(pnContent);
        f->SetAlign(vcl::alClient);
        f->SetVisible(f == win00);
    }

    Choices = new data::TClientDataSet();
    Choices->FieldDefs().Add("source_id_global_user", data::TFieldType::ftString, 150);
    Choices->FieldDefs().Add("source_dt_month", data::TFieldType::ftDateTime);
    Choices->FieldDefs().Add("tag_dt", data::TFieldType::ftDateTime);
    Choices->FieldDefs().Add("tag_id_user", data::TFieldType::ftString, 150);
    Choices->FieldDefs().Add("tag_idglobal_clinic", data::TFieldType::ftString, 150);
    Choices->CreateDataSet();
    // Adds the only row and leaves it in insert state, so values can be written at once; Prepare
    // posts it.
    Choices->Append();
    source_ = std::make_unique<data::TDataSource>(Choices);
    SQLWork = new TmySQL_Work(this);
}

Tfr_master_copy_diapasons::~Tfr_master_copy_diapasons() {
    // the step frames' editors let go of the choices before they go
    win01->lcUser->SetDataSource(nullptr);
    win01->lcMonth->SetDataSource(nullptr);
    win03->deTag->SetDataSource(nullptr);
    // The components are destroyed here, while source_ and Choices still exist. Left to the base
    // destructor, this would come after both were gone, with the step frames possibly still
    // referring to them.
    Destroying();
    DestroyComponents();
    source_.reset();
    delete Choices;
}

// Has to come before the lists are loaded, because each step frame queries through its own helper.
// The preview grid is not among them and gets the server in ShowPreview.
void Tfr_master_copy_diapasons::SetRemoteServer(remote::TCustomRemoteServer* server) {
    SQLWork->SetRemoteServer(server);
    for (TmySQL_Work* w : {win00->SQLWork, win01->SQLWork, win01v2->SQLWork, win02->SQLWork, win02v2->SQLWork,
                           win03->SQLWork})
        w->SetRemoteServer(server);
}

void Tfr_master_copy_diapasons::PostChoices() {
    Post(*Choices);
}

// Step stops at StepCount, so a further click on the last step only shows that step again.
void Tfr_master_copy_diapasons::Next() {
    if (Step < StepCount) ++Step;
    ShowStep();
}

void Tfr_master_copy_diapasons::Back() {
    if (Step > 1) --Step;
    ShowStep();
}

// Steps 2 and 3 have one variant per mode, while the first and last are shared. For a mode 2 run
// the sequence is win00, win01v2, win02v2, win03.
vcl::TFrame* Tfr_master_copy_diapasons::CurrentFrame() const {
    switch (Step) {
    case 1:
        return win00;
    case 2:
        return Mode == 1 ? static_cast<vcl::TFrame*>(win01) : win01v2;
    case 3:
        return Mode == 1 ? static_cast<vcl::TFrame*>(win02) : win02v2;
    default:
        return win03;
    }
}

void Tfr_master_copy_diapasons::ShowStep() {
    // Read again at each step change, so going back to the first page and choosing the other
    // direction takes effect on the next click.
    Mode = win00->rbTargets->Checked() ? 2 : 1;
    StepCount = 4;
    win03->Mode = Mode;
    // All frames are hidden, not just the previous one, because a change of mode also changes
    // which frame belongs to a step.
    for (vcl::TFrame* f : {static_cast<vcl::TFrame*>(win00), static_cast<vcl::TFrame*>(win01),
                           static_cast<vcl::TFrame*>(win01v2), static_cast<vcl::TFrame*>(win02),
                           static_cast<vcl::TFrame*>(win02v2), static_cast<vcl::TFrame*>(win03)})
        f->SetVisible(false);
    // Posting first brings the look-up choices into the fields read here. The preview is loaded
    // anew each time the step is entered, so it follows a changed user or month.
    if (Step == 3 && Mode == 1) {
        PostChoices();
        win02->SourceMonth = Choices->FieldByName("source_dt_month").AsDateTime();
        win02->SourceLogin = Choices->FieldByName("source_id_global_user").AsString();
        win02->ShowPreview();
    } else if (Step == 4) {
        PostChoices();
        // The targets are collected again on each entry to the last step, so ticks changed after
        // going back are included. Mode 1 does not use this list.
        if (Mode == 2) win03->TargetLogins.SetText(win01v2->TickedLogins());
        win03->Bind(*source_);
    }
    CurrentFrame()->SetVisible(true);
}

// The order matters: the server first, since the lists are queried through it, and the binding
// before the target fields are filled in the shared row.
void Tfr_master_copy_diapasons::Prepare(remote::TCustomRemoteServer* server, rtl::TDateTime month,
                                        const std::string& doctor, const std::string& clinic) {
    SetRemoteServer(server);
    win01->Bind(*source_);
    win01->LoadLists();
    win01v2->LoadLists();
    // 17 May 2024 becomes 1 May 2024. That day is the source month in mode 2 and, in both modes,
    // the initial target date, which the user can change in the last step.
    const rtl::TDateTime first = rtl::StartOfTheMonth(month);
    win03->SourceMonth = first;
    // After the constructor the row is still in insert state and can be written directly. Once it
    // has been posted, Edit is needed before the fields accept values.
    if (Choices->State() != data::TDataSetState::dsInsert && Choices->State() != data::TDataSetState::dsEdit)
        Choices->Edit();
    Choices->FieldByName("tag_dt").SetAsDateTime(first);
    Choices->FieldByName("tag_id_user").SetAsString(doctor);
    Choices->FieldByName("tag_idglobal_clinic").SetAsString(clinic);
    Choices->Post();
}

void Tfr_master_copy_diapasons::OpenFor(Tfr_grafwork& editor) {
    // The form lives on the stack and owns the wizard, so leaving this function frees both.
    // ShowModal does not return until the form is closed, so editor only has to outlive this call.
    vcl::TForm form(nullptr);
    form.SetName("frmMasterCopyDiapasons");
    form.SetCaption("Мастер копирования диапазонов");
    form.SetPosition(vcl::poMainFormCenter);
    auto* wizard = new Tfr_master_copy_diapasons(&form);
    wizard->Prepare(editor.RemoteServer(), editor.MonthDate, editor.IdDoctor, editor.IdGlobalClinic);
    form.ShowModal();
}

namespace {

// The variable exists only for its initializer, which runs during static initialization and puts
// the wizard's launcher into the editor's table of windows. The month editor can thus open the
// wizard through that entry without naming this class.
[[maybe_unused]] const bool copyWizardSet = [] {
    Tfr_grafwork::Windows().CopyWizard = [](Tfr_grafwork& editor) { Tfr_master_copy_diapasons::OpenFor(editor); };
    return true;
}();

} // namespace

} // namespace common
