// The planned events of the day.

#include "modules/frontdesk/lists/Tfr_plando.h"

#include "modules/frontdesk/lists/RefreshNotices.h"

#include "common/entry/ClientCards.h"
#include "common/entry/TModuleLibrary.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "os/TRegistry.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DBGridEhPrint.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "vcl/StatusControls.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace frontdesk {

using common::TmySQL_Work;

namespace {

// Shows one of three task lists in a single grid: the tasks of a date, the overdue ones or the
// reminders. Each Show method records its list in kind_, builds an SQL batch, narrowed by the
// ticked users and clinics when filter_ is on, and hands it to Open; Reload repeats the one kind_
// names. Refresh instead reopens the last batch as it stands and recounts overdue tasks and
// reminders for the status panes. Notices don't reload anything: Tick makes the refresh button
// blink until Refresh runs. The connection must be set before any load.
constexpr const char* kProvider = "dscllistplansm";

// Joins the ticked names for an SQL "in" list: with A and C ticked, quoted A, a comma, quoted C.
// Nothing ticked gives an empty string, which FilterClause takes as no restriction.
std::string Ticked(const vcl::TRzCheckList& list) {
    std::string out;
    for (int i = 0; i < list.Items().Count(); ++i)
        if (list.Checked(i)) {
            if (!out.empty()) out += ",";
            out += TmySQL_Work::Quoted(list.Items()[i]);
        }
    return out;
}

} // namespace

Tfr_plando::Tfr_plando(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<TmySQL_Work>(nullptr)) {
    vcl::ReadFormFile(*this, "Tfr_plando.vfm");
    using vcl::FindAs;
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    RzLabel1 = FindAs<vcl::TRzLabel>(*this, "RzLabel1");
    btnPrint = FindAs<vcl::TRzToolButton>(*this, "btnPrint");
    btnMyEvents = FindAs<vcl::TRzToolButton>(*this, "btnMyEvents");
    btnRefresh = FindAs<vcl::TRzToolButton>(*this, "btnRefresh");
    btnFilter = FindAs<vcl::TRzToolButton>(*this, "btnFilter");
    StaticText1 = FindAs<vcl::TLabel>(*this, "StaticText1");
    cxDateEdit1 = FindAs<vcl::TcxDateEdit>(*this, "cxDateEdit1");
    RzStatusPane1 = FindAs<vcl::TRzStatusPane>(*this, "RzStatusPane1");
    RzStatusPane2 = FindAs<vcl::TRzStatusPane>(*this, "RzStatusPane2");
    rzPanelFiltr = FindAs<vcl::TRzPanel>(*this, "rzPanelFiltr");
    hdFiltr = FindAs<vcl::TRzPanel>(*this, "hdFiltr");
    imCloseFiltr = FindAs<vcl::TImage>(*this, "imCloseFiltr");
    rzCheckClinics = FindAs<vcl::TRzCheckList>(*this, "rzCheckClinics");
    rzCheckUsers = FindAs<vcl::TRzCheckList>(*this, "rzCheckUsers");
    btnSetFilter = FindAs<vcl::TRzButton>(*this, "btnSetFilter");
    btnClearFilter = FindAs<vcl::TRzButton>(*this, "btnClearFilter");
    miCall = FindAs<vcl::TMenuItem>(*this, "miCall");
    Timer1 = FindAs<vcl::TTimer>(*this, "Timer1");
    list_ = FindAs<vcl::TClientDataSetComponent>(*this, "clListplansm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);

    btnRefresh->SetColor(kRefreshIdle);
    btnRefresh->OnClick = [this](vcl::TObject*) { Refresh(); };
    btnMyEvents->OnClick = [this](vcl::TObject*) { ToggleMyEvents(); };
    btnFilter->OnClick = [this](vcl::TObject*) {
        rzPanelFiltr->SetVisible(true);
        rzPanelFiltr->BringToFront();
    };
    btnPrint->OnClick = [this](vcl::TObject*) { Print(); };
    // Applying or clearing the filter reloads the list at once but leaves the panel open; only
    // imCloseFiltr hides it.
    btnSetFilter->OnClick = [this](vcl::TObject*) {
        btnFilter->SetImageIndex(2);
        SetFilter(true);
    };
    btnClearFilter->OnClick = [this](vcl::TObject*) {
        btnFilter->SetImageIndex(1);
        SetFilter(false);
    };
    imCloseFiltr->OnClick = [this](vcl::TObject*) { rzPanelFiltr->SetVisible(false); };
    hdFiltr->OnMouseDown = [this](vcl::TObject*, vcl::TMouseButton b, vcl::TShiftState, int, int) {
        if (b != vcl::mbLeft) return;
        // Windows moves the panel as if it were held by a title bar. The mouse capture taken by
        // the press must be released first, or the system's move loop doesn't get the mouse.
        vcl::ReleaseCapture();
        rzPanelFiltr->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
    };
    cxDateEdit1->OnChange = [this](vcl::TObject*) { ShowDate(); };
    cxDateEdit1->OnKeyUp = [this](vcl::TObject*, int&, vcl::TShiftState) { ShowDate(); };
    // A double click brings the date list back after the overdue tasks or reminders, even though
    // the date itself hasn't changed.
    cxDateEdit1->OnDblClick = [this](vcl::TObject*) { ShowDate(); };
    RzStatusPane1->OnClick = [this](vcl::TObject*) { ShowOverdue(); };
    RzStatusPane2->OnClick = [this](vcl::TObject*) { ShowReminders(); };
    miCall->OnClick = [](vcl::TObject*) {
        vcl::ShowMessage("вЫТАСКИВАЕМ ЗВОНОК НА КАРТУ КЛИЕНТА С УКАЗАНИЕМ ВСЕЙ КОНТАКТНОЙ ИНФОРМАЦИИ ПО КЛИЕНТУ!");
    };
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { OpenCurrentCard(); };
    // Called for each cell while the grid paints, with the dataset on that row, so RecNo and the
    // fields describe the row being coloured.
    DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont& font, vcl::TColor& bg,
                                        vcl::TGridDrawState) {
        auto& ds = clListplansm();
        if (!ds.Active() || ds.IsEmpty()) return;
        // Odd and even rows get two shades, and kind_ picks the pair: row 1 of a date list is
        // white, row 2 tinted.
        const bool odd = ds.RecNo() % 2 == 1;
        if (kind_ == 1) {
            bg = odd ? vcl::clWhite : static_cast<vcl::TColor>(15330283);
        } else if (kind_ == 2) {
            const data::TField* clinic = ds.FindField("idglobal_clinic");
            const data::TField* self = ds.FindField("selfID");
            // Overdue tasks of the own clinic stand out from those of other clinics. The ids are
            // compared without regard to case, and a missing field counts as another clinic.
            const bool own = clinic && self && rtl::SameText(clinic->AsString(), self->AsString());
            bg = own ? static_cast<vcl::TColor>(odd ? 8421631 : 255)
                     : static_cast<vcl::TColor>(odd ? 11646157 : 6843807);
        } else {
            bg = static_cast<vcl::TColor>(odd ? 16762052 : 16768477);
        }
        const data::TField* closed = ds.FindField("isclose");
        // Adds the strike-out to the present style, so bold or italic set elsewhere survives. A
        // missing or null isclose counts as open.
        if (closed && !closed->IsNull() && closed->AsBoolean()) font.SetStyle(font.Style() | vcl::fsStrikeOut);
    };
    Timer1->OnTimer = [this](vcl::TObject*) { Tick(); };
    notices_ = std::make_unique<TRefreshNotices>(kPlansNotice);
    StaticText1->SetCaption(notices_->StateText());
}

Tfr_plando::~Tfr_plando() {
    // The same order as in the cabinets frame: Tick reads notices_ unchecked and must not run once
    // it is released.
    Destroying();
    notices_.reset();
}

void Tfr_plando::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

data::TClientDataSet& Tfr_plando::clListplansm() const {
    return list_->DataSet();
}

// Decides between the central and the local database: Count picks its view by it and
// OpenCurrentCard its way of opening a card. Only GLOBAL = 1 means central; a missing key or
// value, or a failed read, means local. The registry is read at each call, so a change takes
// effect without a restart.
bool Tfr_plando::IsCentral() {
    try {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        // Reading is enough here, and a read-only open also works for accounts without write
        // access to HKEY_LOCAL_MACHINE.
        if (!reg.OpenKeyReadOnly("SOFTWARE\\CORVALT\\MAIN")) return false;
        return reg.ValueExists("GLOBAL") && reg.ReadInteger("GLOBAL") == 1;
    } catch (const rtl::Exception&) {
        return false;
    }
}

// Refilling the lists drops the ticks, so a filter that is on restricts nothing until names are
// ticked again.
void Tfr_plando::LoadFilterLists() {
    rzCheckUsers->Items().Clear();
    rzCheckClinics->Items().Clear();
    // Each list is filled under its own catch, so a failure with the users still lets the clinics
    // load.
    auto fill = [this](const char* sql, const char* name, vcl::TRzCheckList* list) {
        try {
            work_->MakeProvider(name);
            data::TClientDataSet ds;
            ds.SetRemoteServer(server_);
            ds.SetProviderName(std::string("ds") + name);
            ds.SetCommandText(sql);
            ds.Open();
            // Only the first column is read. The names are later compared as text in FilterClause,
            // so they must match Otvet and namefilial exactly as the server returns them.
            for (ds.First(); !ds.Eof(); ds.Next()) list->Items().Add(ds.Fields()[0].AsString());
        } catch (const rtl::Exception&) {
        }
    };
    fill("select distinct NameDoc from dbo.repl_mkuser order by NameDoc", "cldsQaszke", rzCheckUsers);
    fill("select namefilial from dbo.repl_fn_tab_listClinic()", "cldsQaszkews", rzCheckClinics);
}

// Names within one list are alternatives, while the two lists must both match: users A and B with
// clinic C give "where Otvet in (A,B) and namefilial in (C)", each name quoted. With one list
// empty its condition and the " and " drop out; with both empty the result is empty and not a bare
// "where".
std::string Tfr_plando::FilterClause() const {
    std::string users = Ticked(*rzCheckUsers), clinics = Ticked(*rzCheckClinics), out;
    if (!users.empty()) out = "Otvet in (" + users + ")";
    if (!clinics.empty()) out += (out.empty() ? "" : " and ") + std::string("namefilial in (") + clinics + ")";
    return out.empty() ? out : "where " + out;
}

std::string Tfr_plando::DateText(rtl::TDateTime d) const {
    // SQL Server reads a date written year first without separators the same way under every
    // language setting. Minutes are nn, since mm is the month.
    return rtl::FormatDateTime("yyyymmdd hh:nn:ss", d);
}

// Always passes a failure on; showError only decides whether the user sees the message first. Each
// Show method catches it, so a failed load doesn't stop the caption from changing.
void Tfr_plando::Open(const std::string& batch, bool showError) {
    auto& ds = clListplansm();
    try {
        // Closed before the provider and command change, so rows of the former list can't remain
        // under the new caption.
        ds.Close();
        // Pairs with kProvider, which is this name with "ds" in front; change both together.
        work_->MakeProvider("cllistplansm");
        ds.SetRemoteServer(server_);
        ds.SetProviderName(kProvider);
        ds.SetCommandText(batch);
        ds.Open();
    } catch (const rtl::Exception& e) {
        if (showError) vcl::ShowMessage(e.Message());
        throw;
    }
}

void Tfr_plando::ShowToday() {
    cxDateEdit1->SetDate(rtl::Date());
    // Called outright because setting a date the edit already holds need not raise OnChange.
    ShowDate();
}

namespace {
// Builds the filtered form of a list. A table function is selected from because a "where" can be
// put after it, which the result of an "exec" doesn't allow. The date goes through @dt, and an
// empty where or a null order adds no line.
std::string Filtered(const std::string& function, const std::string& date, const std::string& where,
                     const char* order) {
    std::string batch = TmySQL_Work::Lines({"declare @dt datetime;", "set @dt='" + date + "'",
                                            "select * from dbo." + function + "(@dt)"});
    if (!where.empty()) batch += "\r\n" + where;
    if (order) batch += std::string("\r\n") + order;
    return batch;
}
} // namespace

void Tfr_plando::ShowDate() {
    // Set before the load, so that rows painted as soon as the data arrives already get this
    // list's colours. It stays set after a failure, and Reload then tries the same list again.
    kind_ = 1;
    const std::string date = DateText(cxDateEdit1->Date());
    const std::string batch =
        filter_ ? Filtered("fn_reception_repl_V_VV_PLLIST_SetTaskOnDate_filter", date, FilterClause(), "order by plandt")
                : "exec [dbo].[pr_reception_repl_V_VV_PLLIST_SetTaskOnDate] '" + date + "', NULL";
    try {
        Open(batch, true);
    } catch (const rtl::Exception&) {
    }
    // Print uses this caption as its title, so it has to name the list on display.
    RzLabel1->SetCaption("Список заданий на " + rtl::DateToStr(cxDateEdit1->Date()));
}

void Tfr_plando::ShowOverdue() {
    kind_ = 2;
    // Today's midnight, not the present moment, is the limit passed for overdue tasks.
    const std::string date = DateText(rtl::Date());
    const std::string batch =
        filter_ ? Filtered("fn_reception_repl_V_VV_PLLIST_out_the_date_Task_filter", date, FilterClause(), nullptr)
                : "exec [dbo].[pr_reception_repl_V_VV_PLLIST_out_the_date_Task] '" + date + "', NULL";
    try {
        // Fails without a message, unlike the date list.
        Open(batch, false);
    } catch (const rtl::Exception&) {
    }
    RzLabel1->SetCaption("Список просроченных заданий");
}

void Tfr_plando::ShowReminders() {
    kind_ = 3;
    // Takes the time of day as well, since a reminder can fall due within the day.
    const std::string date = DateText(rtl::Now());
    const std::string batch =
        filter_ ? Filtered("fn_reception_repl_V_VV_PLLIST_SetTasksToDoim_filter", date, FilterClause(), nullptr)
                : "exec [dbo].[pr_reception_repl_V_VV_PLLIST_SetTasksToDoim] '" + date + "',NULL";
    try {
        Open(batch, false);
    } catch (const rtl::Exception&) {
    }
    RzLabel1->SetCaption("Список заданий к напоминанию");
}

// Any kind_ other than 2 or 3 leads to the date list.
void Tfr_plando::Reload() {
    if (kind_ == 2)
        ShowOverdue();
    else if (kind_ == 3)
        ShowReminders();
    else
        ShowDate();
}

// Returns the number in the first column of the first row, not the number of rows. An empty
// result, a null or a failure gives 0, which Refresh shows as no tasks.
int Tfr_plando::Count(const std::string& provider, const std::string& central, const std::string& local) {
    try {
        work_->MakeProvider(provider);
        data::TClientDataSet ds;
        ds.SetRemoteServer(server_);
        ds.SetProviderName("ds" + provider);
        ds.SetCommandText(IsCentral() ? central : local);
        ds.Open();
        if (ds.IsEmpty() || ds.FieldCount() == 0 || ds.Fields()[0].IsNull()) return 0;
        return ds.Fields()[0].AsInteger();
    } catch (const rtl::Exception&) {
        return 0;
    }
}

void Tfr_plando::Refresh() {
    // Blinking stops and the waiting notice is consumed before the query, so that one arriving
    // during the reload starts the blinking again.
    blinking_ = false;
    notices_->TakePending();
    try {
        auto& ds = clListplansm();
        ds.Close();
        // The batch keeps the date, time and filter of the last Show call; ticks changed since
        // then have no effect until a list is shown anew.
        ds.Open(); // the present command again
    } catch (const rtl::Exception&) {
        // When the list can't be reopened, the counts are skipped and both panes keep their former
        // state.
        btnRefresh->SetColor(kRefreshIdle);
        return;
    }
    // Both counts are taken whichever list is on display, as the panes also serve as the buttons
    // that open those lists.
    const int reminders = Count("clTaskEnds", "SELECT * from dbo.repl_v_vv_taskdoim ", "SELECT * from dbo.v_vv_taskdoim ");
    if (reminders < 1) {
        RzStatusPane2->SetCaption("Напоминаний по задачам нет!");
        RzStatusPane2->SetBlinking(false);
    } else {
        RzStatusPane2->SetCaption("Напомнить заранее по : " + std::to_string(reminders) + " задаче(ам)");
        RzStatusPane2->SetFillColor(static_cast<vcl::TColor>(16711680));
        RzStatusPane2->Font().SetColor(vcl::clWhite);
        RzStatusPane2->SetBlinkColor(static_cast<vcl::TColor>(7798784));
        // Switched on last, when the colours it alternates between are in place; with no reminders
        // only the blinking is switched off.
        RzStatusPane2->SetBlinking(true);
    }
    const int overdue = Count("clEsclTaskEnds", "SELECT * from dbo.repl_v_vv_taskend ", "SELECT * from dbo.v_vv_taskend ");
    if (overdue <= 0) {
        RzStatusPane1->SetCaption("Просроченных задач нет!");
        RzStatusPane1->SetBlinking(false);
    } else {
        RzStatusPane1->SetCaption("Просрочено: " + std::to_string(overdue) + " задач");
        RzStatusPane1->SetFillColor(static_cast<vcl::TColor>(255));
        RzStatusPane1->Font().SetColor(vcl::clWhite);
        RzStatusPane1->SetBlinkColor(static_cast<vcl::TColor>(2500260));
        RzStatusPane1->SetBlinking(true);
    }
    btnRefresh->SetColor(kRefreshIdle);
}

// Flips the same flag that the filter panel sets, so the ticked users and clinics decide what this
// button shows. The list on display is kept and only queried again.
void Tfr_plando::ToggleMyEvents() {
    filter_ = !filter_;
    btnMyEvents->SetColor(static_cast<vcl::TColor>(filter_ ? 8977293 : 16771009));
    btnMyEvents->SetImageIndex(filter_ ? 4 : 3);
    Reload();
}

void Tfr_plando::SetFilter(bool on) {
    filter_ = on;
    Reload();
}

void Tfr_plando::OpenCurrentCard() {
    auto& ds = clListplansm();
    if (!ds.Active() || ds.IsEmpty()) return;
    const data::TField* card = ds.FindField("idcard");
    // A list without idcard has no card to open, so the double click does nothing.
    if (!card) return;
    common::TCardOpenMessages m;
    m.missingLibrary = common::MissingLibraryText(common::kClientCardsLibrary);
    m.missingFunction = common::MissingFunctionText("KartaSee", common::kClientCardsLibrary);
    // Whatever detail the failed call reports is dropped in favour of one fixed text.
    m.failed = [](const std::string&) { return std::string(common::kKartaSeeFailed); };
    // With the central database the clinic's id is passed along with the card's; if the list lacks
    // that field, an empty string goes in its place.
    if (IsCentral()) {
        const data::TField* clinic = ds.FindField("idglobal_clinic");
        common::SeeClientCardGlobalWith(m, Login, Password, card->AsString(), "R003", clinic ? clinic->AsString() : "",
                                        "", server_);
    } else {
        common::SeeClientCardWith(m, Login, Password, card->AsString(), "R003", server_);
    }
}

void Tfr_plando::Print() {
    vcl::TPrintDBGridEh print(nullptr);
    print.SetDBGridEh(DBGridEh1);
    print.Title() = {RzLabel1->Caption()};
    print.SetLeftMargin(1);
    print.SetTopMargin(1);
    print.SetRightMargin(1);
    print.SetBottomMargin(1);
    vcl::TPrinterSetupDialog setup(nullptr);
    // Cancelling the printer setup also cancels the preview.
    if (setup.Execute()) print.Preview();
}

void Tfr_plando::Tick() {
    StaticText1->SetCaption(notices_->StateText());
    // One notice is enough to keep the button blinking over many ticks, because only Refresh
    // clears blinking_; showing another list doesn't.
    if (notices_->TakePending()) blinking_ = true;
    if (!blinking_) return;
    // Each tick swaps the two colours, so the timer's interval sets the blinking rate.
    blinkPhase_ = !blinkPhase_;
    btnRefresh->SetColor(blinkPhase_ ? kBlinkA : kBlinkB);
}

} // namespace frontdesk
