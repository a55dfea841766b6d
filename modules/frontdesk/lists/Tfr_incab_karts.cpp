// The cards in cabinets.

#include "modules/frontdesk/lists/Tfr_incab_karts.h"

#include "modules/frontdesk/lists/RefreshNotices.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StatusControls.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <cmath>
#include <cstdint>

namespace frontdesk {

namespace {

// Puts one button per cabinet of the user on a bar and fills three card lists for the cabinet
// chosen there. LoadCabinets builds the bar and clicks its first button; ChooseCabinet stores that
// button's id in cabinet_, which list loads, the return to the shelf and button colours then read.
// One timer only repaints the running times, the other polls notices_ and reloads the lists. The
// connection, Login and Password must be set before LoadCabinets, because its query and the loads
// it triggers use them.
std::int64_t UnixSeconds(rtl::TDateTime t) {
    // TDateTime counts days and Unix time starts at day 25569, so 25569.5 gives 43200. Rounding
    // instead of truncating keeps a fraction stored slightly low from losing a whole second.
    return std::llround((t.Value() - 25569.0) * 86400.0);
}

} // namespace

Tfr_incab_karts::Tfr_incab_karts(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<common::TmySQL_Work>(nullptr)) {
    vcl::ReadFormFile(*this, "Tfr_incab_karts.vfm");
    using vcl::FindAs;
    RzToolbar2 = FindAs<vcl::TRzToolbar>(*this, "RzToolbar2");
    RzLabel1 = FindAs<vcl::TRzLabel>(*this, "RzLabel1");
    RzLabel2 = FindAs<vcl::TRzLabel>(*this, "RzLabel2");
    RzLabel3 = FindAs<vcl::TRzLabel>(*this, "RzLabel3");
    Label1 = FindAs<vcl::TLabel>(*this, "Label1");
    Label2 = FindAs<vcl::TLabel>(*this, "Label2");
    Label3 = FindAs<vcl::TLabel>(*this, "Label3");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    DBGridEh4 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh4");
    DBGridEh2 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh2");
    btnReturnAll = FindAs<vcl::TRzToolButton>(*this, "btnReturnAll");
    RzStatusPane1 = FindAs<vcl::TRzStatusPane>(*this, "RzStatusPane1");
    Timer1 = FindAs<vcl::TTimer>(*this, "Timer1");
    Timer2 = FindAs<vcl::TTimer>(*this, "Timer2");
    ds1_ = FindAs<vcl::TClientDataSetComponent>(*this, "DS_CL1");
    ds2_ = FindAs<vcl::TClientDataSetComponent>(*this, "DS_CL2");
    ds3_ = FindAs<vcl::TClientDataSetComponent>(*this, "DS_CL3");
    // Reads the designed size while the frame still has it; once alClient is set below, the size
    // follows the parent.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetWidth(Width() + 20);
        form->SetHeight(Height() + 30);
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);

    // Each handler captures its own grid by value. DBGridEh2 is left out, so no elapsed time is
    // drawn there.
    for (vcl::TDBGridEh* grid : {DBGridEh1, DBGridEh4})
        grid->OnDrawColumnCell = [this, grid](vcl::TObject*, const vcl::TRect& r, int dataCol, vcl::TColumnEh* column,
                                              vcl::TGridDrawState state) {
            DrawElapsed(grid, r, dataCol, column, static_cast<unsigned>(state));
        };
    btnReturnAll->OnClick = [this](vcl::TObject*) { ReturnAllToShelf(); };
    // The texts are computed while painting, so a repaint moves them on without a query.
    Timer1->OnTimer = [this](vcl::TObject*) {
        DBGridEh1->Invalidate();
        DBGridEh4->Invalidate();
    };
    Timer2->OnTimer = [this](vcl::TObject*) { Tick(); };
    notices_ = std::make_unique<TRefreshNotices>(kCabinetsNotice);
    RzStatusPane1->SetCaption(notices_->StateText());
}

Tfr_incab_karts::~Tfr_incab_karts() {
    // Announces the destruction while the members are still whole. Tick uses notices_ without a
    // null check, so it must not run after the reset.
    Destroying();
    notices_.reset();
}

// work_ needs the server for making providers, and server_ is handed to the datasets at each load,
// so a new connection takes effect with the next load.
void Tfr_incab_karts::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

data::TClientDataSet& Tfr_incab_karts::Waiting() const {
    return ds1_->DataSet();
}
data::TClientDataSet& Tfr_incab_karts::OnHands() const {
    return ds2_->DataSet();
}
data::TClientDataSet& Tfr_incab_karts::Released() const {
    return ds3_->DataSet();
}

std::string Tfr_incab_karts::ElapsedText(rtl::TDateTime from, rtl::TDateTime now) {
    std::int64_t s = UnixSeconds(now) - UnixSeconds(from);
    // A start later than now, as when two clocks disagree, counts as the same distance forward
    // instead of giving negative parts.
    if (s < 0) s = -s;
    // Each remainder drops the larger units first: 93784 s gives 1 day, 7384 / 3600 = 2 hours, 184
    // / 60 = 3 minutes and 4 seconds.
    const std::int64_t days = s / 86400, hours = s % 86400 / 3600, minutes = s % 3600 / 60, seconds = s % 60;
    return std::to_string(days) + "д. " + std::to_string(hours) + "ч. " + std::to_string(minutes) + "м. " +
           std::to_string(seconds) + "с.";
}

// Meant to run once per frame, as it adds to bar_ and the toolbar without clearing them. If the
// query fails midway, the buttons made so far stay.
void Tfr_incab_karts::LoadCabinets() {
    data::TClientDataSet ds;
    try {
        work_->MakeProvider("cllstCabsDocsW");
        ds.SetRemoteServer(server_);
        ds.SetProviderName("dscllstCabsDocsW");
        ds.SetCommandText("exec dbo.pr_mkrt_getlist_self_Cabinets :mklog, :mkpas");
        ds.Params().Clear();
        ds.Params().CreateParam(data::TFieldType::ftWideString, "mklog").SetAsString(Login);
        ds.Params().CreateParam(data::TFieldType::ftWideString, "mkpas").SetAsString(Password);
        ds.Open();
        for (ds.First(); !ds.Eof(); ds.Next()) {
            auto* b = new vcl::TRzToolButton(RzToolbar2);
            // Steps of 1000 put each button well to the right of the one before: the first gets
            // 1000, the third 3000.
            b->SetLeft(static_cast<int>(bar_.size() + 1) * 1000); // the bar lays its buttons out by Left
            b->SetParent(RzToolbar2);
            const std::string name = ds.FieldByName("NameCab").AsString();
            b->SetCaption(name);
            // The Tag carries the cabinet id to ChooseCabinet and PaintButtons.
            b->SetTag(ds.FieldByName("IDCAB").AsInteger());
            b->SetCursor(vcl::crHandPoint);
            b->SetHint("Перейти в кабинет " + name);
            b->SetShowHint(true);
            b->OnClick = [this, b](vcl::TObject*) { ChooseCabinet(b); };
            bar_.push_back(b);
        }
    } catch (const rtl::Exception&) {
        // no cabinets: the bar keeps only the refresh button
    }
    PaintButtons();
    // The click runs ChooseCabinet and so loads the lists at once, while refresh_ is still null.
    // Without cabinets, cabinet_ stays 0 and nothing is loaded here.
    if (!bar_.empty()) bar_.front()->Click();
    auto* spacer = new vcl::TRzToolButton(RzToolbar2);
    spacer->SetLeft(static_cast<int>(bar_.size() + 1) * 1000);
    spacer->SetParent(RzToolbar2);
    spacer->SetStyle(vcl::tbsSeparator);
    spacer->SetWidth(8);
    // The spacer is counted in bar_ too, so the refresh button lands after it: with two cabinets
    // they get 3000 and 4000.
    bar_.push_back(spacer);
    refresh_ = new vcl::TRzToolButton(RzToolbar2);
    refresh_->SetLeft(static_cast<int>(bar_.size() + 1) * 1000);
    refresh_->SetParent(RzToolbar2);
    refresh_->SetCaption("Обновить");
    refresh_->SetTag(kRefreshTag);
    refresh_->SetColor(kRefreshIdle);
    refresh_->SetCursor(vcl::crHandPoint);
    refresh_->OnClick = [this](vcl::TObject*) { RefreshLists(); };
    bar_.push_back(refresh_);
}

void Tfr_incab_karts::ChooseCabinet(vcl::TRzToolButton* button) {
    // Must come first, since both RefreshLists and PaintButtons read cabinet_.
    cabinet_ = static_cast<int>(button->Tag());
    RzLabel1->SetCaption("Ожидающие приема в кабинете " + button->Caption());
    RzLabel3->SetCaption("У вас на руках ");
    RzLabel2->SetCaption("После приема в кабинете " + button->Caption());
    RefreshLists();
    PaintButtons();
}

void Tfr_incab_karts::PaintButtons() {
    for (vcl::TRzToolButton* b : bar_)
        if (b->Tag() != kRefreshTag) b->SetColor(b->Tag() == cabinet_ ? kCurrentCabinet : kOtherCabinet);
}

// Catches its own failures, so one list that can't be loaded doesn't keep RefreshLists from
// loading the next.
void Tfr_incab_karts::LoadList(const std::string& provider, const std::string& command, data::TClientDataSet& ds,
                               vcl::TLabel* count) {
    try {
        ds.Close();
        work_->MakeProvider(provider);
        ds.SetRemoteServer(server_);
        // The provider made as "X" is addressed as "dsX"; the two names must stay in step.
        ds.SetProviderName("ds" + provider);
        ds.SetCommandText(command);
        ds.Open();
        count->SetCaption(std::to_string(ds.RecordCount()) + " шт.");
    } catch (const rtl::Exception&) {
    }
}

void Tfr_incab_karts::RefreshLists() {
    const std::string cab = std::to_string(cabinet_);
    LoadList("clRtgd7rt1", "exec dbo.pr_xumnew_cabinet_incomingcarts " + cab, Waiting(), Label1);
    // Only this list also depends on the user. Login is text and needs quoting, while the cabinet
    // number goes in as it is.
    LoadList("clRtgd7rt2", "EXEC dbo.pr_xumnew_cabinet_on_your_hands " + cab + "," + common::TmySQL_Work::Quoted(Login),
             OnHands(), Label2);
    LoadList("clRtgd7rt3", "exec dbo.pr_xumnew_cabinet_free_karts  " + cab, Released(), Label3);
    // Null during the first load, which LoadCabinets starts before it creates the button.
    if (refresh_) refresh_->SetColor(kRefreshIdle);
}

void Tfr_incab_karts::ReturnAllToShelf() {
    if (vcl::MessageDlg("Вы хотите вернуть все карты на полку?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    try {
        work_->MakeProvider("clRtgd7rt3r");
        data::TClientDataSet ds;
        ds.SetRemoteServer(server_);
        ds.SetProviderName("dsclRtgd7rt3r");
        ds.SetCommandText("exec dbo.pr_xumnew_cabinet_return_all_carts  " + std::to_string(cabinet_) + "," +
                          common::TmySQL_Work::Quoted(Login));
        ds.Execute();
    } catch (const rtl::Exception&) {
    }
    // Reloaded even when the return failed, so the list shows what the server really holds.
    LoadList("clRtgd7rt3", "exec dbo.pr_xumnew_cabinet_free_karts  " + std::to_string(cabinet_), Released(), Label3);
}

void Tfr_incab_karts::DrawElapsed(vcl::TDBGridEh* grid, const vcl::TRect& r, int dataCol, vcl::TColumnEh* column,
                                  unsigned state) {
    // The default drawing goes first, because the elapsed text is painted over it.
    grid->DefaultDrawColumnCell(r, dataCol, column, state);
    if (!column || column->FieldName() != "s_dtbeg") return;
    data::TDataSet* ds = grid->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    // While painting, the grid keeps its dataset on the row being drawn, so DTT belongs to that
    // row. A null leaves the default text.
    const data::TField* dtt = ds->FindField("DTT");
    if (!dtt || dtt->IsNull()) return;
    grid->Canvas().TextOut(r.Left + 1, r.Top + 1, ElapsedText(dtt->AsDateTime(), rtl::Now()));
}

void Tfr_incab_karts::Tick() {
    RzStatusPane1->SetCaption(notices_->StateText());
    // Taken before the reload, so that a notice arriving meanwhile is kept for the next tick.
    if (!notices_->TakePending()) return;
    if (refresh_) refresh_->SetColor(kRefreshIdle);
    RefreshLists();
}

} // namespace frontdesk
