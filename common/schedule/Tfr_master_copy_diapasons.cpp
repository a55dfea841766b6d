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
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

std::string Quoted(const std::string& text) {
    return rtl::QuotedStr(text);
}

std::string Day(rtl::TDateTime dt) {
    return Quoted(rtl::FormatDateTime("yyyymmdd", dt));
}

vcl::TRzLabel* Label(vcl::TWinControl& parent, const std::string& name, const std::string& caption, int left,
                     int top) {
    auto* l = PlaceControl<vcl::TRzLabel>(parent, name, left, top, 560, 17);
    l->SetCaption(caption);
    return l;
}

void Post(data::TDataSet& ds) {
    if (ds.State() == data::TDataSetState::dsEdit || ds.State() == data::TDataSetState::dsInsert) ds.Post();
}

void LoadUsersAndCalendar(TmySQL_Work& work, data::TClientDataSet& users, data::TClientDataSet& months) {
    work.OpenQuery("exec dbo.prsys_rasp_listUsers;", "clspUserList", users);
    if (work.ErrorCount() > 0) work.ShowErrors();
    work.OpenQuery("exec dbo.prsys_rasp_Calendar;", "clSpCalendar", months);
    if (work.ErrorCount() > 0) work.ShowErrors();
}

// Runs one batch with its own error report.
void RunBatch(TmySQL_Work& work, const std::string& batch) {
    work.Errors().Clear();
    work.ExecSQL(batch);
    if (work.ErrorCount() > 0) work.ShowErrors();
}

} // namespace

// ---- the preview grid

TUserRasp::TUserRasp(vcl::TComponent* owner) : vcl::TDBGridEh(owner) {
    clwsderfsaq = new data::TClientDataSet();
    SQLWork = new TmySQL_Work(nullptr);
    source_ = std::make_unique<data::TDataSource>(clwsderfsaq);
    SetDataSource(source_.get());
    SetReadOnly(true);
    SetRowLines(2);
    SetColor(static_cast<vcl::TColor>(0x00595959));
    OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh* c, vcl::TFont& f, vcl::TColor& bg, vcl::TGridDrawState) {
        WorkMonthCellParams(*clwsderfsaq, c, f, bg);
    };
    OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& r, int dc, vcl::TColumnEh* c, vcl::TGridDrawState st) {
        DefaultDrawColumnCell(r, dc, c, st);
        DrawWorkMonthStatus(*this, *clwsderfsaq, r, c);
    };
}

TUserRasp::~TUserRasp() {
    SetDataSource(nullptr);
    source_.reset();
    delete clwsderfsaq;
    delete SQLWork;
}

void TUserRasp::SetRemoteServer(remote::TCustomRemoteServer* server) {
    SQLWork->SetRemoteServer(server);
}

void TUserRasp::prsys_PrepData() {
    BuildWorkMonthColumns(*this, _CurrentDate);
}

void TUserRasp::LoadData() {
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
    SetName("fr_master_win00");
    SetBounds(0, 0, 600, 360);
    rbSource = PlaceControl<vcl::TRadioButton>(*this, "rbSource", 40, 40, 300, 20);
    rbSource->SetCaption("Выбор источника");
    rbTargets = PlaceControl<vcl::TRadioButton>(*this, "rbTargets", 40, 70, 300, 20);
    rbTargets->SetCaption("Выбор цели (целей)");
    rbSource->SetChecked(true);
    SQLWork = new TmySQL_Work(this);
}

Tfr_master_win01::Tfr_master_win01(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetName("fr_master_win01");
    SetBounds(0, 0, 600, 360);
    lbUser = Label(*this, "lbUser", "Укажите сотрудника с которого копировать временную сетку:", 20, 20);
    lcUser = PlaceControl<vcl::TcxDBLookupComboBox>(*this, "lcUser", 20, 42, 400, 21);
    lbMonth = Label(*this, "lbMonth", "Укажите месяц:", 20, 80);
    lcMonth = PlaceControl<vcl::TcxDBLookupComboBox>(*this, "lcMonth", 20, 102, 200, 21);
    clspUserList = new data::TClientDataSet();
    clSpCalendar = new data::TClientDataSet();
    users_ = std::make_unique<data::TDataSource>(clspUserList);
    months_ = std::make_unique<data::TDataSource>(clSpCalendar);
    lcUser->SetListSource(users_.get());
    lcUser->SetKeyField("id_mklog_global");
    lcUser->SetListField("NameDoc");
    lcMonth->SetListSource(months_.get());
    lcMonth->SetKeyField("dtBeg");
    lcMonth->SetListField("mName");
    SQLWork = new TmySQL_Work(this);
}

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
    SetName("fr_master_win01v2");
    SetBounds(0, 0, 600, 360);
    lbUsers = Label(*this, "lbUsers", "Укажите сотрудников кому копировать временную сетку:", 20, 20);
    clbUsers = PlaceControl<vcl::TCheckListBox>(*this, "clbUsers", 20, 42, 400, 280);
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
    clbUsers->Items().Clear();
    Logins.clear();
    if (!clspUserList->Active()) return;
    for (clspUserList->First(); !clspUserList->Eof(); clspUserList->Next()) {
        clbUsers->Items().Add(clspUserList->FieldByName("NameDoc").AsString());
        Logins.push_back(clspUserList->FieldByName("id_mklog_global").AsString());
    }
}

std::string Tfr_master_win01v2::TickedLogins() const {
    std::string out;
    for (std::size_t i = 0; i < Logins.size(); ++i)
        if (clbUsers->Checked(static_cast<int>(i))) out += Logins[i] + "\r\n";
    return out;
}

Tfr_master_win02::Tfr_master_win02(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetName("fr_master_win02");
    SetBounds(0, 0, 600, 360);
    Grid = new TUserRasp(this);
    Grid->SetName("UserRasp1");
    Grid->SetParent(this);
    Grid->SetAlign(vcl::alClient);
    SQLWork = new TmySQL_Work(this);
}

void Tfr_master_win02::ShowPreview() {
    Grid->SetRemoteServer(SQLWork->RemoteServer());
    Grid->_CurrentDate = SourceMonth;
    Grid->_CurrentUserID = SourceLogin;
    Grid->prsys_PrepData();
    Grid->LoadData();
}

Tfr_master_win02v2::Tfr_master_win02v2(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetName("fr_master_win02v2");
    SetBounds(0, 0, 600, 360);
    lbReady = Label(*this, "lbReady", "Цели выбраны, жмите далее", 40, 40);
    SQLWork = new TmySQL_Work(this);
}

Tfr_master_win03::Tfr_master_win03(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetName("fr_master_win03");
    SetBounds(0, 0, 600, 360);
    lbDate = Label(*this, "lbDate", "Укажите дату с которой вставить временные сетки ", 20, 20);
    deTag = PlaceControl<vcl::TcxDBDateEdit>(*this, "deTag", 20, 42, 150, 21);
    lbHint = Label(*this, "lbHint",
                   "диапазон берется с 1 по послднее число месяца и вставляется в указанную дату, все что превышает "
                   "конец месяца будет удалено",
                   20, 80);
    lbHint->SetWordWrap(true);
    lbHint->SetHeight(40);
    btnApply = PlaceControl<vcl::TRzButton>(*this, "btnApply", 20, 140, 120, 25);
    btnApply->SetCaption("Применить");
    btnApply->OnClick = [this](vcl::TObject*) { Apply(); };
    SQLWork = new TmySQL_Work(this);
}

void Tfr_master_win03::Bind(data::TDataSource& choices) {
    choices_ = &choices;
    deTag->SetDataSource(&choices);
    deTag->SetDataField("tag_dt");
}

void Tfr_master_win03::Apply() {
    if (!choices_ || !choices_->DataSet()) return;
    auto& ds = *choices_->DataSet();
    Post(ds);
    const std::string tagDay = Day(ds.FieldByName("tag_dt").AsDateTime());
    const std::string clinic = Quoted(ds.FieldByName("tag_idglobal_clinic").AsString());
    const std::string doctor = ds.FieldByName("tag_id_user").AsString();
    if (Mode == 1) {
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
    btnApply->SetEnabled(false);
}

// ---- the wizard

Tfr_master_copy_diapasons::Tfr_master_copy_diapasons(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetName("fr_master_copy_diapasons");
    SetBounds(0, 0, 620, 420);
    FillOwner(*this, owner, 20, 30);

    pnContent = PlaceControl<vcl::TRzPanel>(*this, "pnContent", 0, 0, 620, 370);
    pnContent->SetAlign(vcl::alTop);
    btnBack = PlaceControl<vcl::TRzButton>(*this, "btnBack", 280, 385, 100, 25);
    btnBack->SetCaption("<< Назад");
    btnNext = PlaceControl<vcl::TRzButton>(*this, "btnNext", 390, 385, 100, 25);
    btnNext->SetCaption("Далее >>");
    btnCancel = PlaceControl<vcl::TRzButton>(*this, "btnCancel", 500, 385, 100, 25);
    btnCancel->SetCaption("Отмена");
    btnBack->OnClick = [this](vcl::TObject*) { Back(); };
    btnNext->OnClick = [this](vcl::TObject*) { Next(); };

    win00 = new Tfr_master_win00(pnContent);
    win01 = new Tfr_master_win01(pnContent);
    win01v2 = new Tfr_master_win01v2(pnContent);
    win02 = new Tfr_master_win02(pnContent);
    win02v2 = new Tfr_master_win02v2(pnContent);
    win03 = new Tfr_master_win03(pnContent);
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
    Choices->Append();
    source_ = std::make_unique<data::TDataSource>(Choices);
    SQLWork = new TmySQL_Work(this);
}

Tfr_master_copy_diapasons::~Tfr_master_copy_diapasons() {
    // the step frames' editors let go of the choices before they go
    win01->lcUser->SetDataSource(nullptr);
    win01->lcMonth->SetDataSource(nullptr);
    win03->deTag->SetDataSource(nullptr);
    Destroying();
    DestroyComponents();
    source_.reset();
    delete Choices;
}

void Tfr_master_copy_diapasons::SetRemoteServer(remote::TCustomRemoteServer* server) {
    SQLWork->SetRemoteServer(server);
    for (TmySQL_Work* w : {win00->SQLWork, win01->SQLWork, win01v2->SQLWork, win02->SQLWork, win02v2->SQLWork,
                           win03->SQLWork})
        w->SetRemoteServer(server);
}

void Tfr_master_copy_diapasons::PostChoices() {
    Post(*Choices);
}

void Tfr_master_copy_diapasons::Next() {
    if (Step < StepCount) ++Step;
    ShowStep();
}

void Tfr_master_copy_diapasons::Back() {
    if (Step > 1) --Step;
    ShowStep();
}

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
    Mode = win00->rbTargets->Checked() ? 2 : 1;
    StepCount = 4;
    win03->Mode = Mode;
    for (vcl::TFrame* f : {static_cast<vcl::TFrame*>(win00), static_cast<vcl::TFrame*>(win01),
                           static_cast<vcl::TFrame*>(win01v2), static_cast<vcl::TFrame*>(win02),
                           static_cast<vcl::TFrame*>(win02v2), static_cast<vcl::TFrame*>(win03)})
        f->SetVisible(false);
    if (Step == 3 && Mode == 1) {
        PostChoices();
        win02->SourceMonth = Choices->FieldByName("source_dt_month").AsDateTime();
        win02->SourceLogin = Choices->FieldByName("source_id_global_user").AsString();
        win02->ShowPreview();
    } else if (Step == 4) {
        PostChoices();
        if (Mode == 2) win03->TargetLogins.SetText(win01v2->TickedLogins());
        win03->Bind(*source_);
    }
    CurrentFrame()->SetVisible(true);
}

void Tfr_master_copy_diapasons::Prepare(remote::TCustomRemoteServer* server, rtl::TDateTime month,
                                        const std::string& doctor, const std::string& clinic) {
    SetRemoteServer(server);
    win01->Bind(*source_);
    win01->LoadLists();
    win01v2->LoadLists();
    const rtl::TDateTime first = rtl::StartOfTheMonth(month);
    win03->SourceMonth = first;
    if (Choices->State() != data::TDataSetState::dsInsert && Choices->State() != data::TDataSetState::dsEdit)
        Choices->Edit();
    Choices->FieldByName("tag_dt").SetAsDateTime(first);
    Choices->FieldByName("tag_id_user").SetAsString(doctor);
    Choices->FieldByName("tag_idglobal_clinic").SetAsString(clinic);
    Choices->Post();
}

void Tfr_master_copy_diapasons::OpenFor(Tfr_grafwork& editor) {
    vcl::TForm form(nullptr);
    form.SetName("frmMasterCopyDiapasons");
    form.SetCaption("Мастер копирования диапазонов");
    form.SetPosition(vcl::poMainFormCenter);
    auto* wizard = new Tfr_master_copy_diapasons(&form);
    wizard->Prepare(editor.RemoteServer(), editor.MonthDate, editor.IdDoctor, editor.IdGlobalClinic);
    form.ShowModal();
}

namespace {

[[maybe_unused]] const bool copyWizardSet = [] {
    Tfr_grafwork::Windows().CopyWizard = [](Tfr_grafwork& editor) { Tfr_master_copy_diapasons::OpenFor(editor); };
    return true;
}();

} // namespace

} // namespace common
