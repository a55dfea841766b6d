/*
 * Runs the staff schedule: a frame that holds the week grid, its navigation, the week print and
 * three pop-up panels for the filter, the assistants' hours and the clinic. The server, the clinic
 * id and the operator are set on the frame first; ShowScheduleGrid then passes them to the grid
 * and loads it. Panels are made at first use, kept for later openings and report back through
 * click handlers: the filter hands chosen doctors to the grid, a chosen clinic reloads the
 * schedule. At load time the frame is registered with the reception's frame makers, which create
 * it through a replaceable factory.
 */
#include "common/schedule/StaffSchedule.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/PeriodTexts.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/reception/TItCheckList.h"
#include "common/reception/TOperator.h"
#include "common/rights/TmkDBTree.h"
#include "common/schedule/TFr_SetFilters.h"
#include "common/schedule/TQRW1.h"
#include "common/schedule/Tfr_list_assov.h"
#include "common/schedule/TmkCorvaltGrid.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

// Gives a failed load of the clinic tree one common heading, with the exception's text on the line
// below.
void ClinicTreeError(const std::string& message) {
    vcl::MessageDlg("Ошибка в функции RefreshDataTree\n" + message, vcl::mtError, vcl::mbOK);
}

} // namespace

// ---- the pop-up panels

TPanelSetFilter::TPanelSetFilter(vcl::TWinControl* owner) : TmkS_CustomFormPanel(owner) {
    // The content is created on the panel's inner form, not on the panel itself, and fills it; the
    // assistants' panel is built the same way.
    Filters = new TFr_SetFilters(Form());
    Filters->SetParent(Form());
    Filters->SetAlign(vcl::alClient);
}

TPanelSetAssovClocks::TPanelSetAssovClocks(vcl::TWinControl* owner) : TmkS_CustomFormPanel(owner) {
    Assistants = new Tfr_list_assov(Form());
    Assistants->SetParent(Form());
    Assistants->SetAlign(vcl::alClient);
}

TPanelSetClinic::TPanelSetClinic(vcl::TWinControl* owner)
    : TmkS_CustomFormPanel(owner), clinics_(std::make_unique<data::TClientDataSet>()) {
    // The dataset is a member held by unique_ptr, while the tree gets only a raw pointer to it in
    // LoadClinics.
    clinics_->SetName("clClinicTreeNew");
    SQLWork = new TmySQL_Work(this);
    Tree = new TmkDBTree(Form());
    Tree->SetReadOnly(true);
}

TPanelSetClinic::~TPanelSetClinic() {
    // Marks the panel as being destroyed while its members still exist; clinics_ is released right
    // after this body, before the base class is torn down.
    Destroying();
}

void TPanelSetClinic::LoadClinics() {
    try {
        const std::string current = SQLWork->GetClinicID();
        // Closed before its provider and server change, so every opening of the panel reads the
        // clinics afresh.
        clinics_->Close();
        SQLWork->MakeProvider("clClinicTreeNew");
        // The provider made for "clClinicTreeNew" is addressed with the prefix "ds", hence the two
        // spellings; they have to change together.
        clinics_->SetProviderName("dsclClinicTreeNew");
        clinics_->SetRemoteServer(SQLWork->RemoteServer());
        Tree->DataSetRef = clinics_.get();
        Tree->SetRemoteServer(SQLWork->RemoteServer());
        Tree->ClinicsOnly = true;
        Tree->OwnClinic = current;
        // The dataset, server, clinic filter and own clinic are all in place before loading is
        // allowed and started.
        Tree->CanLoad = true;
        Tree->LoadTree();
    } catch (const rtl::Exception& e) {
        // The error ends here, so ShowClinicPanel goes on and still brings the panel to the front.
        ClinicTreeError(e.Message());
    }
}

// ---- the frame

Tfr_grWork::Tfr_grWork(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // Has to come first: it creates the controls that the FindAs calls below look up by name, and
    // the size used for the owner form is read after it.
    vcl::ReadFormFile(*this, "Tfr_grWork.vfm");
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        // Leaves a margin around the frame: a frame 900 wide makes the form 930 wide.
        form->SetWidth(Width() + 30);
        form->SetHeight(Height() + 30);
    }
    // A form is a windowed control too, so an owner form is both resized above and made the parent
    // here.
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    using vcl::FindAs;
    // The names are the link to the form file: a control renamed there must be renamed here as
    // well.
    tbMenu = FindAs<vcl::TRzToolbar>(*this, "tbMenu");
    btnMenuControl = FindAs<vcl::TRzToolButton>(*this, "btnMenuControl");
    btnMenuClinic = FindAs<vcl::TRzToolButton>(*this, "btnMenuClinic");
    pmControl = FindAs<vcl::TPopupMenu>(*this, "pmControl");
    miMonthBack = FindAs<vcl::TMenuItem>(*this, "miMonthBack");
    miWeekBack = FindAs<vcl::TMenuItem>(*this, "miWeekBack");
    miWeekForward = FindAs<vcl::TMenuItem>(*this, "miWeekForward");
    miMonthForward = FindAs<vcl::TMenuItem>(*this, "miMonthForward");
    miCurrentWeek = FindAs<vcl::TMenuItem>(*this, "miCurrentWeek");
    miPrint = FindAs<vcl::TMenuItem>(*this, "miPrint");
    miFilter = FindAs<vcl::TMenuItem>(*this, "miFilter");
    RzToolbar1 = FindAs<vcl::TRzToolbar>(*this, "RzToolbar1");
    BtnFirstRecord = FindAs<vcl::TRzToolButton>(*this, "BtnFirstRecord");
    BtnPreviousRecord = FindAs<vcl::TRzToolButton>(*this, "BtnPreviousRecord");
    BtnNextRecord = FindAs<vcl::TRzToolButton>(*this, "BtnNextRecord");
    BtnLastRecord = FindAs<vcl::TRzToolButton>(*this, "BtnLastRecord");
    BtnEditRecord = FindAs<vcl::TRzToolButton>(*this, "BtnEditRecord");
    BtnPrint = FindAs<vcl::TRzToolButton>(*this, "BtnPrint");
    RzToolButton1 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton1");
    RzToolButton5 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton5");
    RzToolButton6 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton6");
    pnCaption = FindAs<vcl::TRzPanel>(*this, "pnCaption");
    rzCaptionClinic = FindAs<vcl::TRzLabel>(*this, "rzCaptionClinic");
    RzLabel1 = FindAs<vcl::TRzLabel>(*this, "RzLabel1");
    ImageList3 = FindAs<vcl::TImageList>(*this, "ImageList3");

    SQLWork = new TmySQL_Work(this);
    Operator = new TOperator(this);
    Grid = new TmkCorvaltGrid(this);
    Grid->SetParent(this);
    Grid->SetAlign(vcl::alClient);
    // Possible only after ImageList3 has been looked up; the frame's image list is shared with the
    // grid, not copied.
    Grid->Images = ImageList3;

    using Step = void (TmkCorvaltGrid::*)();
    // The toolbar and the pop-up menu offer the same five moves; both tables map a control to a
    // grid method, and Navigate runs it.
    const std::pair<vcl::TRzToolButton*, Step> buttons[] = {
        {BtnFirstRecord, &TmkCorvaltGrid::SetBackMonth},     {BtnPreviousRecord, &TmkCorvaltGrid::SetBackWeek},
        {BtnNextRecord, &TmkCorvaltGrid::SetForwardWeek},    {BtnLastRecord, &TmkCorvaltGrid::SetForwardMonth},
        {BtnEditRecord, &TmkCorvaltGrid::SetToCurrentWeek}};
    // The step = step capture is needed because C++17 does not let a lambda capture a structured
    // binding by its plain name. It also copies the pointer, since the table itself ends with the
    // constructor.
    for (const auto& [button, step] : buttons)
        button->OnClick = [this, step = step](vcl::TObject*) { Navigate(step); };
    const std::pair<vcl::TMenuItem*, Step> items[] = {
        {miMonthBack, &TmkCorvaltGrid::SetBackMonth},      {miWeekBack, &TmkCorvaltGrid::SetBackWeek},
        {miWeekForward, &TmkCorvaltGrid::SetForwardWeek},  {miMonthForward, &TmkCorvaltGrid::SetForwardMonth},
        {miCurrentWeek, &TmkCorvaltGrid::SetToCurrentWeek}};
    for (const auto& [item, step] : items)
        item->OnClick = [this, step = step](vcl::TObject*) { Navigate(step); };
    BtnPrint->OnClick = [this](vcl::TObject*) { PrintWeek(); };
    miPrint->OnClick = [this](vcl::TObject*) { PrintWeek(); };
    RzToolButton1->OnClick = [this](vcl::TObject*) { ShowFilterPanel(); };
    miFilter->OnClick = [this](vcl::TObject*) { ShowFilterPanel(); };
    RzToolButton5->OnClick = [this](vcl::TObject*) { ToggleTimeBlock(); };
    RzToolButton6->OnClick = [this](vcl::TObject*) { ShowAssistantsPanel(); };
    btnMenuClinic->OnClick = [this](vcl::TObject*) { ShowClinicPanel(); };
}

Tfr_grWork::~Tfr_grWork() {
    // Announces the destruction while this class is still complete; after this body a Notification
    // call would reach only the base class, and the panel pointers would be gone.
    Destroying();
}

// The panels normally belong to the frame's owner and can be destroyed before the frame.
// FreeNotification, asked for when each one is made, brings their removal here; the cleared
// pointer makes the next opening build a new panel instead of using a dead one.
void Tfr_grWork::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    vcl::TFrame::Notification(component, operation);
    if (operation != vcl::opRemove) return;
    if (component == filterPanel_) filterPanel_ = nullptr;
    if (component == assistantsPanel_) assistantsPanel_ = nullptr;
    if (component == clinicPanel_) clinicPanel_ = nullptr;
}

// Reaches the frame's executor at once, but the grid only at the next ShowScheduleGrid.
void Tfr_grWork::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server;
    SQLWork->SetRemoteServer(server);
}

void Tfr_grWork::Navigate(void (TmkCorvaltGrid::*step)()) {
    (Grid->*step)();
    Grid->Invalidate();
}

// Needs the server, IdGlobalClinic and the operator set beforehand. It also puts the grid back on
// today, so after a clinic change the week the user had moved to is not kept. A failed load is
// reported, and the caption still gets the clinic's name.
void Tfr_grWork::ShowScheduleGrid() {
    Grid->SetRemoteServer(remoteServer_);
    Grid->CurrentDate = rtl::Date();
    Grid->IdGlobalClinic = IdGlobalClinic;
    Grid->SetOperator(*Operator);
    try {
        Grid->LoadAllData();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
    }
    SetClinicName(GetClinicName(IdGlobalClinic));
}

void Tfr_grWork::SetClinicName(const std::string& name) {
    clinicName_ = name;
    rzCaptionClinic->SetCaption(name);
}

// Returns an empty string when the query reports errors, which are shown first, and when the
// clinic is not found. The result has a single column, so the name is field 0.
std::string Tfr_grWork::GetClinicName(const std::string& clinicId) {
    data::TClientDataSet ds;
    SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;",
                                           "set @idglobal_clinic=" + TmySQL_Work::Quoted(clinicId) + ";",
                                           "select top 1 namefilial from dbo.repl_fn_tab_listclinic() ",
                                           "where idglobal_Clinic=@idglobal_Clinic;"}),
                       "vdfghdc", ds);
    if (SQLWork->ErrorCount() > 0) {
        SQLWork->ShowErrors();
        return {};
    }
    if (!ds.Active() || ds.IsEmpty() || ds.FieldCount() == 0) return {};
    return ds.Fields()[0].AsString();
}

void Tfr_grWork::ToggleTimeBlock() {
    // Only the drawing changes: the grid repaints the data it already holds, without a query.
    Grid->ShowTimeTexts = !Grid->ShowTimeTexts;
    Grid->Invalidate();
}

// A panel blocks the frame while it is open, so it is placed outside it where possible: on the
// frame's owner, else on its parent. The frame itself is the last resort, when it has neither.
vcl::TWinControl* Tfr_grWork::PanelOwner() {
    if (auto* owner = dynamic_cast<vcl::TWinControl*>(Owner())) return owner;
    return Parent() ? Parent() : this;
}

// ---- the week print

std::string Tfr_grWork::WeekPrintStatement() const {
    // Collects the ids of the doctors now in the grid: doctors 12 and 7 give "12,7", used below as
    // in (12,7). The comma is added only before a second or later id.
    std::string ids;
    for (int i = 0; i < Grid->mkDoctors().Count(); ++i) {
        if (!ids.empty()) ids += ",";
        ids += std::to_string(Grid->mkDoctors().GetItem(i)->ID());
    }
    // An empty result tells PrintWeek that there is no one to print.
    if (ids.empty()) return {};
    // The week starts on Monday, whatever day the grid stands on: for Wednesday the 15th the range
    // runs from Monday the 13th at midnight to the end of Sunday the 19th, which is monday + 6.
    const rtl::TDateTime monday = rtl::StartOfTheWeek(Grid->CurrentDate);
    const std::string from = "'" + rtl::FormatDateTime("yyyymmdd", monday) + " 00:00:00.000'";
    const std::string to = "'" + PeriodEndText(monday + 6) + "'";
    return "select nameDoc, idDoctor, IPG, dbo.fn_CountHoursOfDoctor(idDoctor, " + from + ", " + to +
           ") as WCH, idkinduser from mkuser where IDDoctor in (" + ids + ")";
}

void Tfr_grWork::PrintWeek() {
    // Owned by the frame, yet deleted at the end so that reports do not pile up with every print;
    // if a step throws, the frame frees it later.
    auto* report = new TQRW1(this);
    report->SetRemoteServer(remoteServer_);
    report->Grid = Grid;
    report->ReportDate = Grid->CurrentDate;
    report->SetPeriodCaptions();
    // with no doctor shown the week prints empty (an empty id list would make the statement fail)
    const std::string sql = WeekPrintStatement();
    // The substitute returns the same five columns as the real statement but no rows, so the
    // report finds its fields. A column added to WeekPrintStatement must be added here too.
    report->OpenData(sql.empty() ? std::string("select cast(NULL as nvarchar(150)) as nameDoc, 0 as idDoctor, "
                                               "cast(NULL as varbinary(max)) as IPG, 0 as WCH, 0 as idkinduser "
                                               "where 1=0")
                                 : sql);
    // Works on the rows that OpenData has just read, and must be finished before the preview shows
    // them.
    report->RenderRowImages();
    report->Preview();
    delete report;
}

// ---- the filter

void Tfr_grWork::ShowFilterPanel() {
    if (!filterPanel_) {
        auto* owner = PanelOwner();
        filterPanel_ = new TPanelSetFilter(owner);
        filterPanel_->FreeNotification(this);
        filterPanel_->SetName("_panelSetFilter1");
        filterPanel_->SetParent(owner);
        filterPanel_->SetPanelSize(800, 400);
        filterPanel_->SetCaption("Установка фильтра");
        filterPanel_->BlockedControl = this;
        // The handlers capture the frame, so the panel's two buttons act on this frame's grid and
        // label.
        filterPanel_->Filters->cxButton1->OnClick = [this](vcl::TObject*) { ApplyFilter(); };
        filterPanel_->Filters->cxButton2->OnClick = [this](vcl::TObject*) { CancelFilter(); };
        filterPanel_->ShowModalOver();
    } else {
        filterPanel_->SetVisible(true);
        filterPanel_->BringToFront();
        filterPanel_->ShowModalOver();
    }
    filterPanel_->SetVisible(true);
    filterPanel_->BringToFront();
    auto& filters = *filterPanel_->Filters;
    // A filled list is left alone, which keeps the user's ticks between openings. ClinicChosen
    // empties it to force a new load, and a failed load that leaves it empty is tried again next
    // time.
    if (filters.CheckList->Items().Count() > 0) return;
    filters.SetRemoteServer(remoteServer_);
    filters.IdGlobalClinic = IdGlobalClinic;
    try {
        filters.LoadCheckList();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
        return;
    }
    // A freshly loaded list takes over the doctors the grid is already filtered by, so that the
    // panel matches the schedule behind it.
    if (Grid->CheckList()._itDoctors().Count() > 0) filters.CheckList->Set_itDoctors(Grid->CheckList()._itDoctors());
    // Both selectors end on tab 0; going through 1 makes the step to 0 a real change even when 0
    // was already current.
    filters.RzTabControl1->SetTabIndex(1);
    filters.RzTabControl1->SetTabIndex(0);
    filters.CheckList->SetIdTab(1);
    filters.CheckList->SetIdTab(0);
}

void Tfr_grWork::ApplyFilter() {
    filterOn_ = true;
    if (!filterPanel_) return;
    auto& list = *filterPanel_->Filters->CheckList;
    switch (list.IdTab()) {
    case 0:
        RzLabel1->SetCaption("Фильтр: Сотрудники");
        // An empty selection is not passed on: the grid keeps the doctors it had and is not
        // reloaded.
        if (list._itDoctors().Count() > 0) {
            Grid->CheckList().Set_itDoctors(list._itDoctors());
            try {
                Grid->LoadAllData();
            } catch (const rtl::Exception& e) {
                vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
            }
            Grid->Invalidate();
        }
        break;
    case 1:
        RzLabel1->SetCaption("Фильтр: Категории");
        break;
    case 2:
        RzLabel1->SetCaption("Фильтр: Кабинеты");
        break;
    default:
        break;
    }
}

void Tfr_grWork::CancelFilter() {
    filterOn_ = false;
    RzLabel1->SetCaption("Фильтр выкл.");
}

// ---- the assistants and the clinic

void Tfr_grWork::ShowAssistantsPanel() {
    if (!assistantsPanel_) {
        auto* owner = PanelOwner();
        assistantsPanel_ = new TPanelSetAssovClocks(owner);
        assistantsPanel_->FreeNotification(this);
        assistantsPanel_->SetName("_panelSetAssovClocks1");
        assistantsPanel_->SetParent(owner);
        assistantsPanel_->SetPanelSize(800, 400);
        assistantsPanel_->SetCaption("Установка часов работы ассистентов");
        assistantsPanel_->BlockedControl = this;
    }
    assistantsPanel_->ShowModalOver();
    assistantsPanel_->Assistants->RemoteServer = remoteServer_;
    try {
        // Read again at every opening, unlike the filter's list; on failure the message appears
        // and the panel stays open.
        assistantsPanel_->Assistants->LoadAssistants();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
    }
    assistantsPanel_->SetVisible(true);
    assistantsPanel_->BringToFront();
}

void Tfr_grWork::ShowClinicPanel() {
    if (!clinicPanel_) {
        auto* owner = PanelOwner();
        clinicPanel_ = new TPanelSetClinic(owner);
        clinicPanel_->FreeNotification(this);
        clinicPanel_->SetName("_panelSetClinic");
        clinicPanel_->SetParent(owner);
        clinicPanel_->SetPanelSize(400, 250);
        clinicPanel_->SetCaption("Выбор клиники");
        clinicPanel_->BlockedControl = this;
        // LoadClinics takes its server from the panel's own executor, so this must precede the
        // first load.
        clinicPanel_->SQLWork->SetRemoteServer(SQLWork->RemoteServer());
        clinicPanel_->Tree->OnClick = [this](vcl::TObject*) { ClinicChosen(); };
    }
    clinicPanel_->ShowModalOver();
    clinicPanel_->LoadClinics();
    clinicPanel_->SetVisible(true);
    clinicPanel_->BringToFront();
}

void Tfr_grWork::ClinicChosen() {
    if (!clinicPanel_) return;
    const std::string id = clinicPanel_->Tree->GetSelectedID();
    // A click that selects no clinic changes nothing.
    if (id.empty()) return;
    if (id != IdGlobalClinic) {
        // another clinic: its own doctors, not the filter of the one before (the grid keeps its doctor
        // filter while it shows doctors, and another clinic's filter showed no one)
        Grid->mkDoctors().Clear();
        // An emptied list is what makes ShowFilterPanel load again, this time with the new
        // clinic's id.
        if (filterPanel_) {
            filterPanel_->Filters->CheckList->Items().Clear();
            filterPanel_->Filters->CheckList->_itDoctors().Clear();
        }
    }
    // Set before ShowScheduleGrid, which copies it to the grid and looks up the caption by it.
    // Choosing the current clinic again simply reloads the schedule.
    IdGlobalClinic = id;
    ShowScheduleGrid();
}

// ---- the factory

Tfr_grWork* MakeStaffSchedule(vcl::TComponent* owner) {
    return new Tfr_grWork(owner);
}

// The static inside the function is created at the first call, so other start-up code can use it
// safely in any order. It is returned by reference so that a host can put its own maker in place
// of the default.
TStaffScheduleFactory& StaffScheduleFactory() {
    static TStaffScheduleFactory factory = MakeStaffSchedule;
    return factory;
}

namespace {

// The reception's factory makes the frame by its class name: the current clinic, the factory's user.
vcl::TControl* MakeReceptionStaffSchedule(vcl::TWinControl& parent, const TFrameContext& context) {
    auto* frame = StaffScheduleFactory()(&parent);
    // A replaced factory may decline to make a frame; the null is passed on to the caller.
    if (!frame) return nullptr;
    frame->SetRemoteServer(context.Server);
    // GetClinicID is asked of the frame's executor, so the server has to be set first.
    frame->IdGlobalClinic = frame->SQLWork->GetClinicID();
    frame->Operator->SetRemoteServer(context.Server);
    frame->Operator->Login = context.Login;
    frame->Operator->Password = context.Password;
    try {
        // Runs before ShowScheduleGrid, which hands the operator to the grid. A failure is shown,
        // and the schedule still opens.
        frame->Operator->LoadDoctorByLogin();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
    }
    frame->ShowScheduleGrid();
    return frame;
}

// The initializer runs when the library loads, and its value is not used otherwise. A maker
// already registered under this name is kept.
const bool registered = [] {
    if (!FindFrameMaker("frontdesk", "Tfr_grWork")) RegisterFrameMaker("frontdesk", "Tfr_grWork", MakeReceptionStaffSchedule);
    return true;
}();

} // namespace

} // namespace common
