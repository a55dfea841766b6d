// The schedule view hosts.

#include "modules/frontdesk/lists/ScheduleHosts.h"

#include "common/entry/ClientCards.h"
#include "common/entry/TModuleLibrary.h"
#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/TOperator.h"
#include "common/schedule/TmkDayGrid.h"

#include "com/Dispatch.h"
#include "os/Clock.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/StatusControls.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace frontdesk {

namespace {
// Hosts the appointment schedule in two frames and brings it up through one shared start. A host
// hands its schedule to Start, which reads an index over the module connection, opens the
// schedule's own DCOM connection, copies the host's operator into the schedule and then loads
// doctors, calendar and day grid. The order matters, because the loading steps run on the
// connection and operator set before them. Most steps catch their own failure, log or show it and
// let the next one run, while a connection that stays closed ends the start. The catalogue's host
// also opens the client card of a selected record.
constexpr unsigned kRetryDelayMs = 2000;

std::string What(const std::exception& e) {
    return e.what();
}
} // namespace

// ---- the shared part

TScheduleHost::TScheduleHost(vcl::TComponent* owner)
    : vcl::TFrame(owner), printForm_(std::make_unique<vcl::TForm>(nullptr)) {
    Operator = new common::TOperator(this);
    // The print form owns this view and frees it, so the pointer must not be deleted here.
    // printForm_ already exists, as it is made in the initializer list.
    printWeb_ = new common::Tfr_printWebForm(printForm_.get());
}

// Destroying marks the frame and the components it owns as going away. The derived destructors
// call it too, so the mark is already set while their own members still exist.
TScheduleHost::~TScheduleHost() {
    Destroying();
}

// "nn" stands for minutes in this format, as "mm" would mean the month; a line reads like
// "09:05:07 > LoadListDoctors...". The log is not cleared between starts, so a second start adds
// its lines below those of the first.
void TScheduleHost::Log(const std::string& text) {
    log_.push_back(rtl::FormatDateTime("hh:nn:ss", rtl::Now()) + " > " + text);
}

void TScheduleHost::Start(common::Tfr_VarRaspis& schedule, bool messenger) {
    try {
        int index = 0;
        try {
            // A missing connection is thrown into the handler below, so it gives the same message
            // as a failed call and the start goes on with index 0.
            if (!server_) throw rtl::Exception("no connection");
            rtl::Variant value;
            // The server returns the index through the by-reference argument, so `value` is read
            // only after the call.
            server_->AppServer()->Call("getIDParam", {com::ByRef(value)});
            index = value.AsInteger();
        } catch (const std::exception& e) {
            vcl::MessageDlg("LoadGridInFraime() -> " + What(e), vcl::mtError, vcl::mbOK);
            index = 0;
        }
        remote::TDCOMConnection& dc = *schedule.DCRasp;
        const std::string name = dc.ServerName();
        Log("Открываем DCOM объект " + name);
        try {
            dc.Open();
            Log("DCOM объект " + name + " открыт");
        } catch (const std::exception&) {
            // The pause blocks the calling thread for the whole 2000 ms before the second and last
            // attempt.
            os::Sleep(kRetryDelayMs);
            Log("Открываем DCOM объект 2 попытка " + name);
            try {
                dc.Open();
            } catch (const std::exception&) {
                // Nothing is thrown on; the Connected checks below decide whether the start
                // continues.
                Log("Не удалось открыть DCOM объект со 2-ой попытки " + name);
            }
        }
        // The index goes to the server before the schedule starts using this connection, and it is
        // 0 if getIDParam failed. A failure of this call does not stop the start.
        if (dc.Connected()) {
            try {
                rtl::Variant error;
                dc.AppServer()->Call("SetConnectString", {index, com::ByRef(error)});
            } catch (const std::exception&) {
            }
        }
        Log("Присваиваем объект DCOM -> " + name);
        if (!dc.Connected()) return; // the schedule stays on the module connection, unloaded
        schedule.SetRemoteServer(&dc);
        schedule.Operator->Assign(*Operator);
        // Set after Assign, so whatever connection the copied operator brings along, it and its
        // worker end on the schedule server.
        schedule.Operator->SetRemoteServer(&dc);
        schedule.Operator->Worker().SetRemoteServer(&dc);
        Log("Глобальный логин оператора: " + schedule.Operator->AuthorUserId);
        try {
            // Looks the doctor up by the login that Assign has just copied. A failure is only
            // logged, and the schedule loads without that step.
            schedule.Operator->LoadDoctorByLogin();
        } catch (const std::exception& e) {
            Log(What(e));
        }
        // The form and its view are lent: the host keeps owning them, and the schedule must not
        // free them.
        schedule.PrintForm = printForm_.get();
        schedule.PrintWebForm = printWeb_;
        Log("SetDoctorsCat...");
        try {
            schedule.InitDayGrid();
        } catch (const std::exception& e) {
            vcl::MessageDlg("SetDoctorsCat -> " + What(e), vcl::mtWarning, vcl::mbOK);
        }
        Log("LoadListDoctors...");
        try {
            schedule.Prepear_Load_DatasSafe();
        } catch (const std::exception& e) {
            vcl::MessageDlg("LoadListDoctors -> " + What(e), vcl::mtError, vcl::mbOK);
        }
        Log("RzCalendar1.Today...");
        try {
            schedule.RzCalendar1->SetDate(rtl::Date());
        } catch (const std::exception& e) {
            vcl::MessageDlg("Tfr_VarRaspis(_pF).RzCalendar1.Today -> " + What(e), vcl::mtError, vcl::mbOK);
        }
        Log("ok RzCalendar1.Today...");
        if (messenger) {
            try {
                schedule.LoadMessengerConnectData();
            } catch (const std::exception& e) {
                vcl::MessageDlg("Tfr_VarRaspis(_pF).prsys_LoadMessagesConnection -> " + What(e), vcl::mtWarning,
                                vcl::mbOK);
            }
        }
        Log("RzCalendar1Click(nil)...");
        try {
            common::TmkDayGrid& grid = *schedule.DayGrid;
            grid.SetCurrentDate(rtl::Date());
            Log("ok RzCalendar1Click(nil)...");
            grid.SetCurrentDate(rtl::Date());
            // Only a start with the messenger hands the label to the grid; the caption is written
            // once below in both cases.
            if (messenger) grid.DateLabel = schedule.Label2;
            schedule.Label2->SetCaption(rtl::FormatDateTime("dd.mm.yyyy", grid.CurrentDate()));
            grid.SetDayView(3);
        } catch (const std::exception& e) {
            Log(What(e));
        }
    } catch (const std::exception&) {
        // any other failure ends the start
    }
}

// ---- the catalogue's tab

Tfr_seeRaspNW::Tfr_seeRaspNW(vcl::TComponent* owner) : TScheduleHost(owner) {
    // The form file creates the buttons, so it must be read before FindAs can look them up.
    vcl::ReadFormFile(*this, "Tfr_seeRaspNW.vfm");
    btnDayCard = vcl::FindAs<vcl::TButton>(*this, "btnDayCard");
    btnWeekCard = vcl::FindAs<vcl::TButton>(*this, "btnWeekCard");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    // Made once with the host, so a repeated StartSchedule loads this same schedule again, while
    // Tfr_seeRasp builds a new one on every start.
    Schedule = new Tmk_RaspisanieNW(this);
    Schedule->SetParent(this);
    Schedule->SetAlign(vcl::alClient);
    Schedule->SetCellMenuFlag(true);
    Schedule->DayGrid->OpenCardButton = btnDayCard;
    // The week panel or its grid may be absent. The button's click handler checks the panel again
    // when it runs, and OpenCardOf does nothing when it gets no grid.
    if (Schedule->WeekPanel && Schedule->WeekPanel->Grid()) Schedule->WeekPanel->Grid()->OpenCardButton = btnWeekCard;
    btnDayCard->OnClick = [this](vcl::TObject*) { OpenCardOf(Schedule->DayGrid); };
    btnWeekCard->OnClick = [this](vcl::TObject*) {
        vcl::ShowMessage("открываем карту");
        OpenCardOf(Schedule->WeekPanel ? Schedule->WeekPanel->Grid() : nullptr);
    };
}

Tfr_seeRaspNW::~Tfr_seeRaspNW() {
    Destroying();
}

// The operator is not filled here. The caller must give it the login, the clinic and the
// connection beforehand, as the maker of run code 70008 does, because Start copies it as it
// stands.
void Tfr_seeRaspNW::StartSchedule() {
    Start(*Schedule, true);
}

void Tfr_seeRaspNW::OpenCardOf(common::TmkDayGrid* grid) {
    if (!grid) return;
    const common::TmkKarta& card = grid->Karta();
    // A card is identified by its key together with its clinic's key; if either is empty, as when
    // no record with a card is selected, nothing opens and no message appears.
    if (card.IdKart().empty() || card.IdGlobalClinicKart().empty()) return;
    common::TCardOpenMessages m;
    m.missingLibrary = common::MissingLibraryText(common::kClientCardsLibrary);
    m.missingFunction = common::MissingFunctionText("KartaSee_Global", common::kClientCardsLibrary);
    m.failed = [](const std::string& e) { return "Ошибка в выполнении функции KartaSee_Global " + e; };
    // The card opens with the host's login over the module connection, not over the schedule
    // server that feeds the grid.
    common::SeeClientCardGlobalWith(m, Login, Password, card.IdKart(), "R002", card.IdGlobalClinicKart(), "", server_);
}

// ---- the main window's frame

Tfr_seeRasp::Tfr_seeRasp(vcl::TComponent* owner) : TScheduleHost(owner) {
    vcl::ReadFormFile(*this, "Tfr_seeRasp.vfm");
    rzCnt = vcl::FindAs<vcl::TRzPanel>(*this, "rzCnt");
    RzStatusPane1 = vcl::FindAs<vcl::TRzStatusPane>(*this, "RzStatusPane1");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    // The text is put together at the click, so it shows every line logged up to that moment.
    RzStatusPane1->OnClick = [this](vcl::TObject*) {
        std::string text;
        for (const auto& line : log_) text += line + "\r\n";
        vcl::ShowMessage(text);
    };
}

Tfr_seeRasp::~Tfr_seeRasp() {
    Destroying();
}

void Tfr_seeRasp::StartSchedule() {
    while (rzCnt->ComponentCount() > 0) delete rzCnt->Components(0);
    // Deleting a component takes it off its owner's list, so the loop above could go on removing
    // index 0 until the panel was empty, the previous schedule included. A pointer taken from
    // Schedule() before a restart is therefore no longer valid.
    schedule_ = new common::Tfr_VarRaspis(rzCnt);
    schedule_->SetParent(rzCnt);
    schedule_->SetAlign(vcl::alClient);
    // the operator carries the creator's login and password, so that its doctor is found
    Operator->Login = Login;
    Operator->Password = Password;
    Operator->SetRemoteServer(server_);
    Start(*schedule_, false);
}

} // namespace frontdesk
