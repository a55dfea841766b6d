/*
 * Runs the reception schedule screen: a grid of doctors for one day, with its filters, calendar,
 * clock, printed pages, staff schedule and the import of Mango files. The constructor binds the
 * form's components by name, wires their handlers and builds the pop-up panels; the data is read
 * later, by InitDayGrid, Prepear_Load_Datas and RunSearch. RunSearch turns the checked filters
 * into a batch, which the day grid keeps and loads from. Queries go through the shared SQLWork,
 * which most methods first point at remoteServer_. The panels live on the host window rather than
 * in the frame, so hostPanels_ tracks them and either side may be destroyed first.
 */
#include "common/schedule/Tfr_VarRaspis.h"

#include "common/foundation/JetApi.h"
#include "common/foundation/PrintWebForm.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/foundation/Tmks_CheckDBComboBox.h"
#include "common/reception/TOperator.h"
#include "common/reception/WebUniversal.h"
#include "common/schedule/MangoFiles.h"
#include "common/schedule/RecordLists.h"
#include "common/schedule/StaffSchedule.h"
#include "common/schedule/TmkDayGrid.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "vcl/CheckComboBox.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace common {

namespace {

// Owner and parent are separate arguments because the owner governs lifetime while the parent is
// the window the control is shown in.
template <class T, class P> T* Make(P* parent, vcl::TComponent* owner) {
    auto* c = new T(owner);
    c->SetParent(parent);
    return c;
}

std::string DayText(rtl::TDateTime d) {
    return rtl::FormatDateTime("dd.mm.yyyy", d);
}

} // namespace

// ---- the doctor week panel

Tmk_DoctorWeekPanel::Tmk_DoctorWeekPanel(vcl::TWinControl* owner) : TmkS_CustomFormPanel(owner) {
    SetCaption("Недельная форма");
    SetPanelSize(600, 400);
    nameLabel_ = Make<vcl::TLabel>(Form(), Form());
    nameLabel_->SetVisible(false);
    grid_ = new TmkDayGrid(Form());
    grid_->DoctorNameLabel = nameLabel_;
    SetVisible(false);
}

// The old grid is deleted, so a pointer or reference taken from Grid() before this call is dead
// afterwards. The new grid has none of the old one's settings, and the caller must assign the
// server, operator, doctor and dates again, as ShowDoctorWeek does.
void Tmk_DoctorWeekPanel::RenewGrid() {
    delete grid_;
    grid_ = new TmkDayGrid(Form());
}

// ---- the doctor chooser of the by-doctor page

Tfr_uprav_doctorsCheck::Tfr_uprav_doctorsCheck(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_uprav_doctorsCheck.vfm");
    Label1 = vcl::FindAs<vcl::TLabel>(*this, "Label1");
    ComboBox1 = vcl::FindAs<vcl::TComboBox>(*this, "ComboBox1");
    SQLWork = new TmySQL_Work(this);
}

Tfr_uprav_doctorsCheck::~Tfr_uprav_doctorsCheck() {
    Destroying();
}

// The combo's items and DoctorIds are parallel lists: the item at index i belongs to the doctor
// DoctorIds[i], which DoctorCheckChanged relies on. Both are emptied before the query, so a
// dataset that did not open leaves an empty chooser instead of old names. Sorting or filtering one
// list alone would pair names with the wrong ids.
void Tfr_uprav_doctorsCheck::LoadDoctors() {
    ComboBox1->Items().Clear();
    DoctorIds.clear();
    Quietly([&] {
        data::TClientDataSet ds;
        SQLWork->OpenQuery(TmySQL_Work::Lines({"select NameDoc, IDDoctor from mkuser ",
                                               "where ((isDell=0) or (isDell is null))", "order by NAmeDoc "}),
                           "dcsdfgv12", ds);
        if (!ds.Active()) return;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            ComboBox1->Items().Add(ds.FieldByName("NameDoc").AsString());
            DoctorIds.push_back(ds.FieldByName("IDDoctor").AsInteger());
        }
    });
}

// ---- the schedule frame

template <class T> T* Tfr_VarRaspis::HostPanel(T*& slot, T* panel) {
    // The two closures hide the panel's type, so slots of different types fit in one list. They
    // refer to the slot itself, not to a copy of the pointer, so a slot must be a field of the
    // frame and never a local variable. If a freed panel is created again its slot gets a second
    // entry, which does no harm: whichever entry is handled first clears the slot for both.
    slot = panel;
    panel->FreeNotification(this);
    hostPanels_.push_back({[&slot]() -> vcl::TComponent* { return slot; }, [&slot] { slot = nullptr; }});
    return panel;
}


Tfr_VarRaspis::Tfr_VarRaspis(vcl::TComponent* owner)
    : vcl::TFrame(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()) {
    // The form file has to be read first, since the look-ups by name below find the components it
    // creates.
    vcl::ReadFormFile(*this, "Tfr_VarRaspis.vfm");
    auto* parent = dynamic_cast<vcl::TWinControl*>(owner);
    if (parent) SetParent(parent);
    SetAlign(vcl::alClient);
    // Until a host assigns a connection, the frame points at its own one, so remoteServer_ is not
    // null.
    remoteServer_ = ownServer_.get();
    using vcl::FindAs;
    RzToolbar1 = FindAs<vcl::TRzToolbar>(*this, "RzToolbar1");
    btnSettings = FindAs<vcl::TRzToolButton>(*this, "btnSettings");
    btnPrint = FindAs<vcl::TRzToolButton>(*this, "btnPrint");
    lbClock = FindAs<vcl::TRzLabel>(*this, "lbClock");
    btnService = FindAs<vcl::TRzToolButton>(*this, "btnService");
    RzToolButton7 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton7");
    btnOpenCard = FindAs<vcl::TButton>(*this, "btnOpenCard");
    pmSettings = FindAs<vcl::TPopupMenu>(*this, "pmSettings");
    miShowWorkTime = FindAs<vcl::TMenuItem>(*this, "miShowWorkTime");
    miBaseClients = FindAs<vcl::TMenuItem>(*this, "miBaseClients");
    miShowRecords = FindAs<vcl::TMenuItem>(*this, "miShowRecords");
    pmPrint = FindAs<vcl::TPopupMenu>(*this, "pmPrint");
    miByDoctor = FindAs<vcl::TMenuItem>(*this, "miByDoctor");
    miOldFormat = FindAs<vcl::TMenuItem>(*this, "miOldFormat");
    pmService = FindAs<vcl::TPopupMenu>(*this, "pmService");
    miRecordsOfPeriod = FindAs<vcl::TMenuItem>(*this, "miRecordsOfPeriod");
    miRecordsHistory = FindAs<vcl::TMenuItem>(*this, "miRecordsHistory");
    miMangoNumbers = FindAs<vcl::TMenuItem>(*this, "miMangoNumbers");
    miMangoStatistics = FindAs<vcl::TMenuItem>(*this, "miMangoStatistics");
    miMangoFiles = FindAs<vcl::TMenuItem>(*this, "miMangoFiles");
    PageControl1 = FindAs<vcl::TPageControl>(*this, "PageControl1");
    tsExpress = FindAs<vcl::TTabSheet>(*this, "tsExpress");
    pnHeader = FindAs<vcl::TRzPanel>(*this, "pnHeader");
    imgDate = FindAs<vcl::TImage>(*this, "imgDate");
    Label2 = FindAs<vcl::TRzLabel>(*this, "Label2");
    lbCaption = FindAs<vcl::TRzLabel>(*this, "lbCaption");
    rbDay = FindAs<vcl::TRadioButton>(*this, "rbDay");
    rbWeek = FindAs<vcl::TRadioButton>(*this, "rbWeek");
    cbWorking = FindAs<vcl::TCheckBox>(*this, "cbWorking");
    btnSearch = FindAs<vcl::TButton>(*this, "btnSearch");
    pnGrid = FindAs<vcl::TRzPanel>(*this, "pnGrid");
    pnCalendar = FindAs<vcl::TRzPanel>(*this, "pnCalendar");
    imgCalendarCaption = FindAs<vcl::TImage>(*this, "imgCalendarCaption");
    RzCalendar1 = FindAs<vcl::TMonthCalendar>(*this, "RzCalendar1");
    btnCalendarClear = FindAs<vcl::TButton>(*this, "btnCalendarClear");
    btnCalendarToday = FindAs<vcl::TButton>(*this, "btnCalendarToday");
    ImageList1 = FindAs<vcl::TImageList>(*this, "ImageList1");
    OpenDialog1 = FindAs<vcl::TOpenDialog>(*this, "OpenDialog1");
    Timer1 = FindAs<vcl::TTimer>(*this, "Timer1");

    // Created without an owner, so the destructor deletes it explicitly. Only the server's name,
    // its GUID and the login prompt are set here; Timer1Timer is what calls through it.
    DCRasp = new remote::TDCOMConnection();
    DCRasp->SetServerName(kSchedServerName);
    DCRasp->SetServerGUID(kSchedServerGuid);
    DCRasp->SetLoginPrompt(false);

    // the toolbar's menus
    miShowWorkTime->OnClick = [this](vcl::TObject*) { ToggleSetting(miShowWorkTime); };
    miBaseClients->OnClick = [this](vcl::TObject*) { ToggleSetting(miBaseClients); };
    miShowRecords->OnClick = [this](vcl::TObject*) { ToggleSetting(miShowRecords); };
    // Menu items whose command takes no argument are listed with their method, so a new command
    // needs only a new row.
    const std::pair<vcl::TMenuItem*, void (Tfr_VarRaspis::*)()> commands[] = {
        {miByDoctor, &Tfr_VarRaspis::ShowByDoctorPage},
        {miOldFormat, &Tfr_VarRaspis::PrintOldFormat},
        {miRecordsOfPeriod, &Tfr_VarRaspis::ShowRecordsOfPeriod},
        {miRecordsHistory, &Tfr_VarRaspis::ShowOperatorsHistory},
        {miMangoNumbers, &Tfr_VarRaspis::ImportMangoNumbers},
        {miMangoStatistics, &Tfr_VarRaspis::ImportMangoStatistics},
        {miMangoFiles, &Tfr_VarRaspis::ShowMangoFiles}};
    // The method pointer is copied into each handler because the table is local to the constructor
    // and is gone by the time a menu item is clicked.
    for (const auto& [item, command] : commands)
        item->OnClick = [this, command = command](vcl::TObject*) { (this->*command)(); };
    RzToolButton7->OnClick = [this](vcl::TObject* s) { RzToolButton7Click(s); };
    btnOpenCard->OnClick = [this](vcl::TObject* s) { OpenCardClick(s); };

    // the header of "Экспресс поиск"
    rbDay->OnClick = [this](vcl::TObject*) { SetViewMode(3); };
    cbWorking->OnClick = [this](vcl::TObject*) { WorkingClick(); };
    btnSearch->OnClick = [this](vcl::TObject*) { RunSearch(); };

    // creation in the order of the screen
    DayGrid = new TmkDayGrid(pnGrid);
    DayGrid->SetCurrentDate(rtl::Date());
    DayGrid->Images = ImageList1;
    DayGrid->SetNoteImageIndex(2);
    DayGrid->DoctorMarkImageIndex = 7;
    DayGrid->DoctorNameLabel = lbCaption;
    DayGrid->SetShowWorkTime(true);
    DayGrid->SetShowBaseClients(true);
    DayGrid->SetShowRecords(true);
    DayGrid->SetDayView(3);
    DayGrid->OpenCardButton = btnOpenCard;
    Operator = new TOperator(this);
    Label2->SetCaption(DayText(rtl::Date()));
    SQLWork = new TmySQL_Work(this);
    writeKartData_ = false;

    // The panels are placed on the owner when it is a window, so they are not confined to the
    // frame's area; without such an owner the frame hosts them itself. OwnerForm makes the same
    // choice for panels created later.
    auto* host = parent ? parent : this;
    HostPanel(pnPrintForm, new TmkS_CustomFormPanel(host));
    pnPrintForm->SetParent(host);
    pnPrintForm->SetCaption("Печатная форма");
    pnPrintForm->SetPanelSize(600, 400);
    pnPrintForm->CenterInOwner();
    pnPrintForm->SetVisible(false);
    CreateFilterCombos();

    // the calendar, hidden
    RzCalendar1->SetFirstDayOfWeek(0);
    RzCalendar1->OnClick = [this](vcl::TObject*) { CalendarDayClick(RzCalendar1->Date()); };
    RzCalendar1->OnKeyUp = [this](vcl::TObject*, int&, vcl::TShiftState) { CalendarKeyUp(); };
    // The Today button moves the calendar and then loads the day itself, instead of depending on
    // the calendar to raise a click for a date set from code.
    btnCalendarToday->OnClick = [this](vcl::TObject*) {
        RzCalendar1->SetDate(rtl::Date());
        CalendarDayClick(rtl::Date());
    };
    // The casts give the three different control types one common type, without which the braced
    // list could not be looped over.
    for (vcl::TControl* c : {static_cast<vcl::TControl*>(imgDate), static_cast<vcl::TControl*>(Label2),
                             static_cast<vcl::TControl*>(imgCalendarCaption)})
        c->OnClick = [this](vcl::TObject*) { ToggleCalendar(); };
    SetCalendarVisible(false);
    // Needs the day grid and the header panel, as it writes to both, so it cannot move above their
    // creation.
    SetCardMode(false);
    ConnectData = new Tmknew_ConnectData(this);

    HostPanel(WeekPanel, new Tmk_DoctorWeekPanel(host));
    WeekPanel->SetParent(host);
    WeekPanel->CenterInOwner();

    HostPanel(pnView, new TmkS_CustomFormPanel(host));
    pnView->SetParent(host);
    pnView->SetCaption("Просмотр");
    pnView->SetPanelSize(600, 400);
    pnView->CenterInOwner();
    pnView->SetVisible(false);
    // One page, owned by the panel's form, is created here and reused by each Mango import.
    UserWebRaspis2 = new TUserWebRaspis(pnView->Form());
    UserWebRaspis2->SetName("_UserWebRaspis2");
    UserWebRaspis2->SetParent(pnView->Form());
    UserWebRaspis2->SetAlign(vcl::alClient);

    HostPanel(MangoFilesPanel, new Tmk_panelMangoFiles(host));
    MangoFilesPanel->SetParent(host);
    MangoFilesPanel->CenterInOwner();
    HostPanel(WebSeePanel, new Tmk_panelWebSee(host));
    WebSeePanel->SetParent(host);
    WebSeePanel->SetPanelSize(600, 400);
    WebSeePanel->SetVisible(true);
    WebSeePanel->SetVisible(false);
    // Both panels must exist before they are linked. The service menu borrows the image list of
    // the Mango files list, so the two image constants below are indexes into that list and not
    // into ImageList1.
    MangoFilesPanel->List->WebView = WebSeePanel;
    pmService->SetImages(MangoFilesPanel->List->Images);
    miMangoNumbers->SetImageIndex(kMangoNumbersImage);
    miMangoStatistics->SetImageIndex(kMangoStatisticsImage);

    Timer1->OnTimer = [this](vcl::TObject* s) { Timer1Timer(s); };
    // The timer starts last, when the connection and the label its handler uses are in place.
    Timer1->SetEnabled(true);
}

Tfr_VarRaspis::~Tfr_VarRaspis() {
    // The state is marked while the object is still complete. The panels belong to the host and
    // would outlive the frame with handlers and pointers leading back to it, so they are deleted
    // here. Each slot is cleared and the notification withdrawn before the delete, so that
    // deleting a panel does not call back into a frame that is going away. A slot the host has
    // already emptied is skipped.
    Destroying();
    for (auto& slot : hostPanels_)
        if (auto* panel = slot.get()) {
            slot.clear();
            panel->RemoveFreeNotification(this);
            delete panel;
        }
    delete DCRasp;
}


// Called when the host frees a panel before the frame. Clearing the slot prevents a second delete
// in the destructor, and makes ShowListPanel and ShowStaffSchedule build their panel again at the
// next use.
void Tfr_VarRaspis::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    vcl::TFrame::Notification(component, operation);
    if (operation != vcl::opRemove) return;
    for (auto& slot : hostPanels_)
        if (slot.get() == component) slot.clear();
}

// A null server means a return to the frame's own connection. The worker and the operator get the
// new server at once; the day grid gets it from InitDayGrid, which therefore has to be called
// after this.
void Tfr_VarRaspis::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server ? server : ownServer_.get();
    SQLWork->SetRemoteServer(remoteServer_);
    Operator->SetRemoteServer(remoteServer_);
}

vcl::TWinControl* Tfr_VarRaspis::OwnerForm() {
    if (auto* w = dynamic_cast<vcl::TWinControl*>(Owner())) return w;
    return this;
}

// ---- setters

void Tfr_VarRaspis::SetIdKart(const std::string& v) {
    // The card's id reaches the grid at once, unlike the client's name, phone and pet, which are
    // copied to it by Prepear_Load_Datas.
    idKart_ = v;
    DayGrid->SetIdKart(v);
}

void Tfr_VarRaspis::SetIdGlobalClinicKart(const std::string& v) {
    idGlobalClinicKart_ = v;
    DayGrid->SetIdGlobalClinicKart(v);
}

// There is no test for an unchanged value, so the constructor's first call sets the grid's mode
// and the header's colour whatever the field held before.
void Tfr_VarRaspis::SetCardMode(bool v) {
    cardMode_ = v;
    DayGrid->SetCardMode(v);
    pnHeader->SetColor(v ? kCardHeaderColor : kHeaderColor);
}

void Tfr_VarRaspis::SetCellMenuFlag(bool v) {
    if (v == cellMenuFlag_) return;
    cellMenuFlag_ = v;
    Quietly([&] { DayGrid->SetCellMenuFlag(v); });
}

// A repeated choice is ignored: with mode 3 stored, another click on the day button does not reach
// the grid. The new mode is stored before the grid is told.
void Tfr_VarRaspis::SetViewMode(std::uint8_t mode) {
    if (mode == viewMode_) return;
    viewMode_ = mode;
    Quietly([&] { DayGrid->SetDayView(mode); });
}

// The check mark is flipped here and its new state is what the grid receives. The last branch
// takes every item other than the first two, so a fourth setting needs a branch of its own.
void Tfr_VarRaspis::ToggleSetting(vcl::TMenuItem* item) {
    item->SetChecked(!item->Checked());
    const bool on = item->Checked();
    if (item == miShowWorkTime)
        DayGrid->SetShowWorkTime(on);
    else if (item == miBaseClients)
        DayGrid->SetShowBaseClients(on);
    else
        DayGrid->SetShowRecords(on);
    DayGrid->Invalidate();
}

// ToggleCalendar flips calendarVisible_, so the panel should be shown or hidden only through here,
// or the next toggle would go the wrong way. The panel is raised when shown because it shares the
// screen with the grid.
void Tfr_VarRaspis::SetCalendarVisible(bool v) {
    calendarVisible_ = v;
    pnCalendar->SetVisible(v);
    if (v) pnCalendar->BringToFront();
}

void Tfr_VarRaspis::ToggleCalendar() {
    SetCalendarVisible(!calendarVisible_);
}

// ---- the host's steps

void Tfr_VarRaspis::InitDayGrid() {
    // The server goes in before anything else. If reading the clinic's id throws, the assignment
    // does not happen and the grid keeps the clinic it had.
    DayGrid->SetRemoteServer(remoteServer_);
    // the listed doctors' working time is read in this clinic
    Quietly([&] {
        SQLWork->SetRemoteServer(remoteServer_);
        DayGrid->IdGlobalClinic = SQLWork->GetClinicID();
    });
    DayGrid->SetOperator(Operator);
    DayGrid->SetGridKind(2);
}

void Tfr_VarRaspis::CreateFilterCombos() {
    // Both combos come from the form file read by the constructor; this step only binds them, so
    // it must precede LoadDoctorItems and LoadSpecialityItems.
    cbDoctors = vcl::FindAs<Tmks_CheckDBComboBox>(*this, "cbDoctors");
    cbSpecials = vcl::FindAs<Tmks_CheckDBComboBox>(*this, "cbSpecials");
}

void Tfr_VarRaspis::LoadComboItems(Tmks_CheckDBComboBox& combo, const std::string& batch, const std::string& dataSet,
                                   const std::string& keyField, const std::string& textField) {
    // Reloading discards the user's check marks, since each item is added again unchecked.
    combo.Items().Clear();
    // The derived combo has its own Items, which hides the one of the base class. The cast reaches
    // the base list, so that both are emptied.
    static_cast<vcl::TCheckComboBox&>(combo).Items().Clear();
    SQLWork->SetRemoteServer(remoteServer_);
    data::TClientDataSet ds;
    SQLWork->OpenQuery(batch, dataSet, ds);
    SQLWork->ShowErrors();
    // After an error, already shown by ShowErrors, the combo stays empty. The provider is then
    // dropped under the same name the query was opened with, whether or not rows were read.
    if (SQLWork->ErrorCount() == 0 && ds.Active())
        for (ds.First(); !ds.Eof(); ds.Next())
            combo.Items().AddItem(ds.FieldByName(keyField).AsString(), ds.FieldByName(textField).AsString(), false);
    Quietly([&] { SQLWork->DropProvider(dataSet); });
}

void Tfr_VarRaspis::LoadDoctorItems() {
    LoadComboItems(*cbDoctors,
                   TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                       "set @idglobal_Clinic=dbo.getClinicID();",
                                       "exec dbo.prsys_rasp_listDoctorsOfClinic @idglobal_Clinic;"}),
                   "dscfvdzxsdcfasq", "idDoctor", "NameDoc");
}

void Tfr_VarRaspis::LoadSpecialityItems() {
    LoadComboItems(*cbSpecials, "exec dbo.prsys_ras_listSpecials;", "dscfvdzx1d", "iddoctorspecial", "namespecial");
}

void Tfr_VarRaspis::LoadMessengerConnectData() {
    // This takes the server from SQLWork, not from remoteServer_. Within Prepear_Load_Datas the
    // combo loads have already pointed SQLWork at the current server; a caller using this method
    // alone must have done so itself.
    ConnectData->Worker().SetRemoteServer(SQLWork->RemoteServer());
    ConnectData->LoadConnectData();
}

// The messenger's address and key are copied to the grid only after LoadMessengerConnectData has
// read them; copying earlier would pass on the previous values. The grid receives copies, so a
// later change of the client's data needs another call.
void Tfr_VarRaspis::Prepear_Load_Datas() {
    LoadDoctorItems();
    LoadSpecialityItems();
    DayGrid->_isWriteKartData = writeKartData_;
    DayGrid->_DataFIO = clientFio_;
    DayGrid->_DataPhone = clientPhone_;
    DayGrid->_DataPet = petInfo_;
    LoadMessengerConnectData();
    DayGrid->ConnectData().SetUrlApi(ConnectData->UrlApi());
    DayGrid->ConnectData().SetApiKey(ConnectData->ApiKey());
}

void Tfr_VarRaspis::Prepear_Load_DatasSafe() {
    // What was done before an exception stays done: if the specialities fail to load, the doctors'
    // combo is already filled, but the client's data and the messenger settings have not been
    // copied to the grid. Exceptions of other types pass through.
    try {
        Prepear_Load_Datas();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage("Prepear_Load_Datas() -> " + e.Message());
    }
}

// ---- the search

std::vector<std::string> Tfr_VarRaspis::BuildDoctorListSQL() {
    // The clinic's name is read for each search. A failure is shown and then treated like an empty
    // name, so the search still runs, with "set @NameClinic=NULL;" in its batch.
    std::string clinic;
    try {
        SQLWork->SetRemoteServer(remoteServer_);
        clinic = SQLWork->GetClinicName();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
        clinic.clear();
    }
    const std::string clinicLiteral = clinic.empty() ? "NULL" : TmySQL_Work::Quoted(clinic);
    // Each element is one line of the batch. The combos' lists are inserted as they come, so
    // GetCheckedAsSqlList has to return a complete T-SQL expression, including its result when
    // nothing is checked.
    return {" Declare @NameDoc nvarchar(max);",
            " declare @DocSpec varchar(150);",
            " declare @NameClinic varchar(150);",
            " set @NameClinic=" + clinicLiteral + ";",
            " set @NameDoc=" + cbDoctors->GetCheckedAsSqlList() + ";",
            " set @DocSpec=" + cbSpecials->GetCheckedAsSqlList() + ";",
            " exec dbo.prSysRasp_SeeListDoctors @NameDoc,@DocSpec,@NameClinic;"};
}

// The batch must be assigned before LoadDoctorsDay. The calendar and the working-doctors box
// reload the grid without rebuilding it, so changed filter checks take effect only at the next
// search. The three permissions are read again each time, one query apiece, so a changed setting
// also arrives with the next search.
void Tfr_VarRaspis::RunSearch() {
    DayGrid->DoctorsSQL = BuildDoctorListSQL();
    DayGrid->LoadDoctorsDay();
    DayGrid->OnDoctorHeaderClick = [this](vcl::TObject* s) { ShowDoctorWeek(s); };
    DayGrid->Invalidate();
    DayGrid->_CanSendSMSToDoctor = CanSendSMSToDoctor();
    DayGrid->_CanSendTelegramToDoctor = CanSendTelegramToDoctor();
    DayGrid->_CanSendSMSToClient = CanSendSMSToClient();
}

// ---- permissions and the right

bool Tfr_VarRaspis::ReadPermission(const std::string& variable, const std::string& parameter,
                                   const std::string& dataSet) {
    // The parameter is a GUID without braces, which are added here. When no row matches, the
    // select assigns nothing, the variable stays NULL and isnull turns it into 0, so an absent
    // setting means no permission. A dataset that did not open and a thrown rtl::Exception also
    // give false.
    try {
        SQLWork->SetRemoteServer(remoteServer_);
        data::TClientDataSet ds;
        SQLWork->OpenQuery(
            TmySQL_Work::Lines({"declare " + variable + " bit;",
                                "select " + variable +
                                    "=cast(ValueParametr as bit) from [dbo].[cfg_menuparametrs_configsettings] ",
                                "where idmenu_param='{" + parameter + "}';", "select isnull(" + variable + ", 0);"}),
            dataSet, ds);
        SQLWork->ShowErrors();
        if (!ds.Active() || ds.IsEmpty()) return false;
        return ds.Fields()[0].AsBoolean();
    } catch (const rtl::Exception&) {
        return false;
    }
}

bool Tfr_VarRaspis::CanSendSMSToDoctor() {
    return ReadPermission("@isCanSendSMS", "65E8AF5F-7643-44AB-BAAC-3F53E276C08B", "dsfgedq2ws");
}

bool Tfr_VarRaspis::CanSendTelegramToDoctor() {
    return ReadPermission("@isCanSendTelegram", "449CDE27-2A8F-4F65-AAE1-21520CDC8817", "dsfgedq2ws");
}

bool Tfr_VarRaspis::CanSendSMSToClient() {
    // The GUID alone picks the setting. The variable's name is local to the batch and has no
    // influence on the answer.
    return ReadPermission("@isCanSendTelegram", "FA4C680E-9699-4CE2-B3AC-0049A5B41205", "dsfgedq7ws");
}

// The right belongs to the operator's user number in the current clinic, so the clinic is set
// before that number is asked for. This leaves the clinic set in Operator, where ShowDoctorWeek
// later reads it. A missing row, a NULL and a thrown rtl::Exception all mean no right.
bool Tfr_VarRaspis::HasObjectRight(const std::string& objectId) {
    try {
        SQLWork->SetRemoteServer(remoteServer_);
        Operator->SetIdGlobalClinic(SQLWork->GetClinicID());
        const int user = Operator->GetUserIDInClinic();
        data::TClientDataSet ds;
        SQLWork->OpenQuery(TmySQL_Work::Lines({"SELECT isenable FROM MKN_MKOBJCL ",
                                               "WHERE idmkobject='" + objectId + "'" + " AND idcl=" +
                                                   std::to_string(user)}),
                           "clWsedr", ds);
        if (!ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return false;
        return ds.Fields()[0].AsBoolean();
    } catch (const rtl::Exception&) {
        return false;
    }
}

void Tfr_VarRaspis::RzToolButton7Click(vcl::TObject*) {
    if (HasObjectRight(kStaffScheduleRight))
        ShowStaffSchedule();
    else
        vcl::MessageDlg("У вас нет доступа!", vcl::mtWarning, vcl::mbOK);
}

void Tfr_VarRaspis::ShowStaffSchedule() {
    auto* host = OwnerForm();
    // The panel and its frame are built on first use and kept for later calls.
    if (!staffPanel_) {
        HostPanel(staffPanel_, new TmkS_CustomFormPanel(host));
        staffPanel_->SetName("_panelGrafic1");
        staffPanel_->SetParent(host);
        staffPanel_->SetCaption("Настройка графика работы персонала");
        staffPanel_->SetPanelSize(1200, 600);
        // The frame comes from a factory that may be empty. In that case the panel is still shown,
        // with no frame in it, and the method ends at the null test below.
        if (auto& make = StaffScheduleFactory()) staffFrame_ = make(staffPanel_->Form());
    }
    staffPanel_->BlockedControl = this;
    staffPanel_->SetVisible(true);
    staffPanel_->BringToFront();
    if (!staffFrame_) return;
    staffFrame_->SetRemoteServer(remoteServer_);
    staffFrame_->Operator->Assign(*Operator);
    // Server, operator and clinic are passed on at every showing. If the clinic cannot be read,
    // the error is shown and the schedule opens with the clinic the frame already had.
    try {
        staffFrame_->IdGlobalClinic = SQLWork->GetClinicID();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
    }
    staffFrame_->ShowScheduleGrid();
}

// ---- the doctor week

void Tfr_VarRaspis::ShowDoctorWeek(vcl::TObject*) {
    // The grid has to be renewed before the reference is taken, since renewing deletes the old
    // one. The sender is not used: the doctor is the one DayGrid->IdDoctor holds at the moment of
    // the click.
    WeekPanel->RenewGrid();
    auto& g = *WeekPanel->Grid();
    g.SetCurrentDate(rtl::Date());
    g.Images = ImageList1;
    g.SetNoteImageIndex(2);
    g.SetShowWorkTime(true);
    g.SetShowBaseClients(true);
    g.SetShowRecords(true);
    g.SetRemoteServer(remoteServer_);
    g.SetOperator(Operator);
    g.SetGridKind(2);
    g.IdDoctor = DayGrid->IdDoctor;
    g.IdGlobalClinicDoctor = DayGrid->IdGlobalClinicDoctor;
    g.IdGlobalClinic = DayGrid->IdGlobalClinic;
    g.IdOperatorGlobalClinic = Operator->IdGlobalClinic();
    g._CanSendSMSToDoctor = CanSendSMSToDoctor();
    g._CanSendTelegramToDoctor = CanSendTelegramToDoctor();
    g._CanSendSMSToClient = CanSendSMSToClient();
    g.ConnectData().SetUrlApi(ConnectData->UrlApi());
    g.ConnectData().SetApiKey(ConnectData->ApiKey());
    g.SetCardMode(cardMode_);
    g._DataFIO = clientFio_;
    g._DataPhone = clientPhone_;
    g.SetIdKart(idKart_);
    g._DataPet = petInfo_;
    g._isWriteKartData = writeKartData_;
    // Replaces today's date, set at the start, with the day shown in the main grid, before the
    // view is switched.
    g.SetCurrentDate(DayGrid->CurrentDate());
    g.SetDayView(0);
    // The name is taken from the grid's first doctor, so the caption follows all the settings
    // above. With an empty list it ends after the colon.
    WeekPanel->SetCaption("Недельное расписание врача: " +
                          (g.Doctors().Count() > 0 ? g.Doctors().Items(0)->NameDoc() : std::string()));
    WeekPanel->SetVisible(true);
    WeekPanel->BringToFront();
}

// ---- print

void Tfr_VarRaspis::ShowByDoctorPage() {
    // The page and its doctor chooser are built once; later calls only show the panel again, with
    // the dates and doctor last chosen. The chooser is owned by the page and so is created after
    // it.
    if (!UserWebRaspis1) {
        UserWebRaspis1 = new TUserWebRaspis(pnPrintForm->Form());
        UserWebRaspis1->SetName("_UserWebRaspis1");
        UserWebRaspis1->SetParent(pnPrintForm->Form());
        UserWebRaspis1->SetAlign(vcl::alClient);
        UserWebRaspis1->SetRemoteServer(remoteServer_);
        UserWebRaspis1->SetShowToolbar(true);
        UserWebRaspis1->SetShowDateRange(true);
        UserWebRaspis1->SetShowExport(false);
        UserWebRaspis1->SetShowSave(false);
        UserWebRaspis1->SetShowSendMail(true);
        UserWebRaspis1->SetDateFrom(rtl::Date());
        UserWebRaspis1->SetDateTo(rtl::Date());
        Quietly([&] { UserWebRaspis1->ClinicId = SQLWork->GetClinicID(); });
        DoctorsCheck = new Tfr_uprav_doctorsCheck(UserWebRaspis1);
        DoctorsCheck->SetParent(UserWebRaspis1);
        DoctorsCheck->SetAlign(vcl::alTop);
        DoctorsCheck->SQLWork->SetRemoteServer(remoteServer_);
        DoctorsCheck->LoadDoctors();
        // Attached after LoadDoctors, so filling the list cannot start a load of the page.
        DoctorsCheck->ComboBox1->OnChange = [this](vcl::TObject*) { DoctorCheckChanged(); };
    }
    pnPrintForm->SetVisible(true);
    pnPrintForm->BringToFront();
}

void Tfr_VarRaspis::DoctorCheckChanged() {
    // The index is -1 when nothing is selected. With DoctorIds {12, 40}, index 1 loads doctor
    // "40", while -1 and 2 return without touching the page.
    const int i = DoctorsCheck->ComboBox1->ItemIndex();
    if (i < 0 || i >= static_cast<int>(DoctorsCheck->DoctorIds.size())) return;
    Quietly([&] {
        UserWebRaspis1->DoctorId = std::to_string(DoctorsCheck->DoctorIds[static_cast<std::size_t>(i)]);
        UserWebRaspis1->LoadData();
    });
}

void Tfr_VarRaspis::PrintOldFormat() {
    DayGrid->PrintForm = PrintForm;
    DayGrid->PrintWebForm = PrintWebForm;
    DayGrid->PrintDayRecords();
}

// ---- service

template <class List>
void Tfr_VarRaspis::ShowListPanel(TmkS_CustomFormPanel*& slot, const std::string& name, const std::string& caption) {
    // The list inside the panel is not stored; it is found again by its component name "List". The
    // static_cast below checks nothing, so a given slot must always be used with the same List
    // type. The server is assigned and the data loaded on every call, not just the first.
    if (!slot) {
        auto* host = OwnerForm();
        HostPanel(slot, new TmkS_CustomFormPanel(host));
        slot->SetName(name);
        slot->SetParent(host);
        slot->SetCaption(caption);
        slot->SetPanelSize(1200, 600);
        auto* list = new List(slot->Form());
        list->SetName("List");
        list->SetParent(slot->Form());
        list->SetAlign(vcl::alClient);
    }
    slot->BringToFront();
    slot->BlockedControl = this;
    slot->ShowModalOver();
    slot->SetVisible(true);
    auto* list = static_cast<List*>(slot->Form()->FindComponent("List"));
    list->RemoteServer = remoteServer_;
    list->LoadData();
}

void Tfr_VarRaspis::ShowRecordsOfPeriod() {
    ShowListPanel<TMkrt_SeeAllRecordsToPriem>(recordsPanel_, "_panelAllRecs1", "Записи на прием в указанный период");
}

void Tfr_VarRaspis::ShowOperatorsHistory() {
    ShowListPanel<Tmkrt_SeeHistoryOfRecords>(historyPanel_, "_panelHistoryRecs1", "История записей операторов");
}

void Tfr_VarRaspis::ShowMangoFiles() {
    MangoFilesPanel->SetVisible(true);
    MangoFilesPanel->BringToFront();
    MangoFilesPanel->List->RemoteServer = remoteServer_;
    MangoFilesPanel->List->LoadData();
}

void Tfr_VarRaspis::ImportMangoNumbers() {
    ImportMango(false);
}

void Tfr_VarRaspis::ImportMangoStatistics() {
    ImportMango(true);
}

// Both imports share this path and differ only in the kind, which goes unchanged to the storing
// and to the page request.
void Tfr_VarRaspis::ImportMango(bool statistics) {
    OpenDialog1->SetTitle("Выберите файл с данными Mango");
    if (!OpenDialog1->Execute()) return;
    const std::string path = OpenDialog1->FileName();
    const auto file = os::MapPath(path);
    // With an error code, a path that is missing or cannot be examined counts as no file instead
    // of raising an exception.
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(file, ec)) return;
    // Binary mode keeps the bytes as they are on disk. The mapped path is used for reading, while
    // the path as chosen goes to StoreMangoFile.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string kind = statistics ? kMangoStatisticsKind : "";
    std::string key;
    // The key is made before storing because it ties the steps together: the file is stored under
    // it and the page is then requested by it. Without a key nothing is stored.
    try {
        SQLWork->SetRemoteServer(remoteServer_);
        key = SQLWork->NewGUID();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
        return;
    }
    // a file that was not stored has no page: nothing is requested for it
    if (!StoreMangoFile(*SQLWork, key, path, bytes.str(), kind)) return;
    pnView->SetVisible(true);
    pnView->BringToFront();
    // The page is reused, so its toolbar and server are set again before each request, which comes
    // last.
    auto& page = *UserWebRaspis2;
    page.SetShowToolbar(true);
    page.SetShowDateRange(false);
    page.SetRemoteServer(remoteServer_);
    page.SetShowExport(true);
    page.SetShowSave(true);
    page.SetShowSendMail(true);
    RequestMangoPage(page, *SQLWork, kind, key);
}

// ---- day, calendar, clock

void Tfr_VarRaspis::CalendarDayClick(rtl::TDateTime day) {
    DayGrid->SetCurrentDate(day);
    Label2->SetCaption(DayText(day));
    DayGrid->LoadDoctorsDay();
}

// Runs on key release and reads the day from the calendar itself, as the key event carries no
// date.
void Tfr_VarRaspis::CalendarKeyUp() {
    DayGrid->SetCurrentDate(RzCalendar1->Date());
    Quietly([&] { DayGrid->LoadDoctorsDay(); });
    DayGrid->Invalidate();
}

// The flag is set before the reload, so that the reload works with the new choice.
void Tfr_VarRaspis::WorkingClick() {
    Quietly([&] { DayGrid->HideNonWorkingDoctors = cbWorking->Checked(); });
    Quietly([&] { DayGrid->LoadDoctorsDay(); });
    Quietly([&] { DayGrid->Invalidate(); });
}

void Tfr_VarRaspis::Timer1Timer(vcl::TObject*) {
    // the frame never opens DCRasp: without a host's connection the clock keeps its text
    if (!DCRasp->Connected()) return;
    // A failed call leaves the last time on the clock and shows no message, which would otherwise
    // return with every tick; the next tick tries again.
    try {
        rtl::Variant moment;
        DCRasp->AppServer()->Call("GetSystemDT", {com::ByRef(moment)});
        // In this format "nn" stands for minutes, so five past nine reads "09:05"; "mm" is the
        // month in DayText.
        lbClock->SetCaption(rtl::FormatDateTime("hh:nn", moment.AsDateTime()));
    } catch (const rtl::Exception&) {
    }
}

void Tfr_VarRaspis::OpenCardClick(vcl::TObject*) {
    // Reports how many records and doctors the day grid holds at this moment and changes nothing.
    vcl::ShowMessage("Число записей NonBaseClientRecords = " + std::to_string(DayGrid->NonBaseClientRecords().Count()) +
                     "\r" + "Число записей Doctors = " + std::to_string(DayGrid->Doctors().Count()) + "\r");
}

} // namespace common
