/*
 * Shows a client's bonus journal with its rest, and adds or removes rows. Both modal entries run
 * the same course: the list hands the server, client and doctor to a new entry frame, one of the
 * Prepare methods opens a pending row, and RzButton1Click saves it and ends the modal loop. The
 * journal is then loaded again whatever the window returned. The rest comes from the database
 * through GetBonusRest each time it is needed; no rows are summed up here. A write-off goes one
 * step further and hands its saved row to a procedure that makes a payment of it.
 */
#include "modules/clientcards/card/Tfr_history_bonusov.h"

#include "modules/clientcards/card/CardFrameKit.h"
#include "modules/clientcards/card/CardSql.h"

#include "common/foundation/TmySQL_Work.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <cmath>

namespace clientcards {

namespace {

using common::TmySQL_Work;
using kit::MakeProviderOn;
void Bind(data::TClientDataSet& ds, remote::TCustomRemoteServer* server, const std::string& name, const std::string& text) {
    kit::BindOn(ds, server, name, text);
}

void Execute(remote::TCustomRemoteServer* server, const std::string& name, const std::string& text) {
    data::TClientDataSet ds;
    Bind(ds, server, name, text);
    ds.Execute();
}

// A form hosting a frame: 20 wider, 30 taller, centred on the main form.
void HostOn(vcl::TFrame& frame, vcl::TComponent* owner) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetWidth(frame.Width() + 20);
        form->SetHeight(frame.Height() + 30);
        form->SetPosition(vcl::poMainFormCenter);
        frame.SetParent(form);
        frame.SetAlign(vcl::alClient);
    }
}

} // namespace

// ---- the entry window

Tfr_inputEditBonus::Tfr_inputEditBonus(vcl::TComponent* owner)
    : vcl::TFrame(owner), row_(std::make_unique<data::TClientDataSet>()),
      source_(std::make_unique<data::TDataSource>(row_.get())) {
    vcl::ReadFormFile(*this, "Tfr_inputEditBonus.vfm");
    using vcl::FindAs;
    edSum = FindAs<vcl::TDBEdit>(*this, "edSum");
    edCard = FindAs<vcl::TDBEdit>(*this, "edCard");
    edDate = FindAs<vcl::TDBDateTimeEdit>(*this, "edDate");
    edTime = FindAs<vcl::TDBDateTimeEdit>(*this, "edTime");
    edNote = FindAs<vcl::TDBEdit>(*this, "edNote");
    cbKind = FindAs<vcl::TComboBox>(*this, "cbKind");
    RzButton1 = FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzButton2 = FindAs<vcl::TRzButton>(*this, "RzButton2");
    for (auto* e : {edSum, edCard, edNote})
        e->SetDataSource(source_.get());
    for (auto* e : {edDate, edTime})
        e->SetDataSource(source_.get());
    RzButton1->OnClick = [this](vcl::TObject* s) { RzButton1Click(s); };
    RzButton2->OnClick = [this](vcl::TObject* s) { RzButton2Click(s); };
    HostOn(*this, owner);
}

Tfr_inputEditBonus::~Tfr_inputEditBonus() = default;

// Leaves one pending insert in row_; the row reaches the database only through RzButton1Click.
// RemoteServer, ClientCode, DoctorId and, for kind 2, Available must be set before, because they
// are used here and not read again for the row.
void Tfr_inputEditBonus::Prepare(int kind) {
    auto& row = *row_;
    data::TClientDataSet key;
    Bind(key, RemoteServer, "clrddr", "select newid()");
    key.Open();
    const std::string id = key.Fields()[0].AsString();
    // The key has just been generated, so this select finds no row and only supplies the columns
    // of aa_Bonus for Insert.
    Bind(row, RemoteServer, "clInsBonus",
         TmySQL_Work::Lines({"select * from aa_Bonus", "where idbonus=" + Q(id) + " and id_clienta=" + Q(ClientCode)}));
    row.Open();
    row.Insert();
    row.FieldByName("id_clienta").SetAsString(ClientCode);
    row.FieldByName("dt").SetAsDateTime(rtl::Now());
    row.FieldByName("dtinput").SetAsDateTime(rtl::Now());
    row.FieldByName("iddoctor").SetAsInteger(DoctorId);
    row.FieldByName("idbonus").SetAsString(id);
    row.FieldByName("idkindoperation").SetAsInteger(kind);
    if (kind == 2) {
        // RzButton1Click passes this key to the payment procedure after the save. The amount
        // offered is the whole rest, still positive; the sign changes on saving.
        BonusKey = id;
        row.FieldByName("summa_bonusa").SetAsFloat(Available);
    }
}

void Tfr_inputEditBonus::PrepareAccrual() { Prepare(1); }
void Tfr_inputEditBonus::PrepareWriteOff() { Prepare(2); }

// Goes by Mode, not by the kind stored in the row, so Mode must agree with the Prepare method that
// was called. Without a pending edit it just closes with mrOk.
void Tfr_inputEditBonus::RzButton1Click(vcl::TObject*) {
    auto& row = *row_;
    int result = vcl::mrOk;
    const auto state = row.State();
    if (row.Active() && (state == data::TDataSetState::dsEdit || state == data::TDataSetState::dsInsert)) {
        if (Mode == 2) {
            auto& sum = row.FieldByName("summa_bonusa");
            // With Available 500 an entered 700 becomes 500 and is stored as -500; an entered 200
            // is stored as -200. An empty amount counts as 0.
            double value = sum.IsNull() ? 0 : sum.AsFloat();
            if (value > Available) value = Available;
            sum.SetAsFloat(-std::fabs(value));
        }
        row.Post();
        // ApplyUpdates(0) returns the number of errors; the refused row is then dropped from the
        // pending changes so that it isn't sent again.
        if (row.ApplyUpdates(0) > 0) {
            row.CancelUpdates();
            result = vcl::mrCancel; // nothing was saved: the caller sees no new row
        } else if (Mode == 2) {
            // Only the key is passed, so the row must already be in the database: this call can't
            // move ahead of ApplyUpdates.
            Execute(RemoteServer, "clexbpay", " EXEC dbo.pr_insertPayFromBonus " + Q(BonusKey));
        }
    }
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(result);
}

void Tfr_inputEditBonus::RzButton2Click(vcl::TObject*) {
    if (row_->Active()) {
        // Cancel gives up an edit in progress; CancelUpdates below also drops a row that was
        // posted locally but not applied.
        if (row_->State() == data::TDataSetState::dsEdit || row_->State() == data::TDataSetState::dsInsert) row_->Cancel();
        row_->CancelUpdates();
    }
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(vcl::mrCancel);
}

// ---- the list

Tfr_history_bonusov::Tfr_history_bonusov(vcl::TComponent* owner)
    : vcl::TFrame(owner), list_(std::make_unique<data::TClientDataSet>()),
      source_(std::make_unique<data::TDataSource>(list_.get())) {
    vcl::ReadFormFile(*this, "Tfr_history_bonusov.vfm");
    using vcl::FindAs;
    lbRest = FindAs<vcl::TRzLabel>(*this, "lbRest");
    RzButton1 = FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzButton3 = FindAs<vcl::TRzButton>(*this, "RzButton3");
    RzButton2 = FindAs<vcl::TRzButton>(*this, "RzButton2");
    pmWriteOff = FindAs<vcl::TPopupMenu>(*this, "pmWriteOff");
    N1 = FindAs<vcl::TMenuItem>(*this, "N1");
    N2 = FindAs<vcl::TMenuItem>(*this, "N2");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    RzButton1->OnClick = [this](vcl::TObject* s) { RzButton1Click(s); };
    RzButton2->OnClick = [this](vcl::TObject* s) { RzButton2Click(s); };
    N1->OnClick = [this](vcl::TObject* s) { N1Click(s); };
    DBGridEh1->SetDataSource(source_.get());
}

Tfr_history_bonusov::~Tfr_history_bonusov() = default;

// The left joins keep a journal row whose doctor or operation kind has no match; its name is then
// null. The rest is refreshed last, which also updates the label.
void Tfr_history_bonusov::LoadBonuses() {
    Bind(*list_, RemoteServer, "clListBonusov",
         TmySQL_Work::Lines({"select A1.*, A2.NameDoc, A3.name_bonusoperation from AA_BONUS A1",
                             "left join mkuser A2 on A2.iddoctor=A1.iddoctor ",
                             "left join aa_sp_bonusoperation A3 ON A3.idkindoperation=A1.idkindoperation  ",
                             "where A1.id_clienta=" + Q(ClientCode), "order by A1.dt desc"}));
    list_->Open();
    GetBonusRest();
}

// Not a plain getter: the procedure brings the stored rest up to date first, then the value is
// read from clients and lbRest is changed. No client row or a null rest gives 0.
double Tfr_history_bonusov::GetBonusRest() {
    Execute(RemoteServer, "clistresrbon", "EXEC dbo.pr_calc_bomusRest " + Q(ClientCode));
    data::TClientDataSet ds;
    Bind(ds, RemoteServer, "clistresrbon", "select bnrest from clients where id_client=" + Q(ClientCode));
    ds.Open();
    const double rest = ds.IsEmpty() || ds.Fields()[0].IsNull() ? 0 : ds.Fields()[0].AsFloat();
    lbRest->SetCaption(rtl::CurrToStr(rtl::Currency(rest)));
    return rest;
}

void Tfr_history_bonusov::RzButton1Click(vcl::TObject*) {
    {
        auto form = std::make_unique<vcl::TForm>(nullptr);
        form->SetCaption("Зачисление бонуса");
        // The form owns the entry frame and deletes it when the block ends, so there is no delete
        // here and the frame must not be used afterwards.
        auto* entry = new Tfr_inputEditBonus(form.get());
        entry->RemoteServer = RemoteServer;
        entry->ClientCode = ClientCode;
        entry->DoctorId = DoctorId;
        entry->Mode = 1;
        entry->PrepareAccrual();
        form->ShowModal();
    }
    LoadBonuses();
}

// A rest of 0 or less has nothing to write off: a negative amount would become a payment of the client.
void Tfr_history_bonusov::N1Click(vcl::TObject*) {
    if (GetBonusRest() <= 0) return;
    {
        auto form = std::make_unique<vcl::TForm>(nullptr);
        form->SetCaption("Списание бонуса (Зачисление платежа на лицевой счет)");
        auto* entry = new Tfr_inputEditBonus(form.get());
        entry->RemoteServer = RemoteServer;
        entry->ClientCode = ClientCode;
        entry->DoctorId = DoctorId;
        // Asked again rather than kept from the check above, so the limit is the rest at the
        // moment the window is prepared.
        entry->Available = GetBonusRest();
        entry->Mode = 2;
        entry->PrepareWriteOff();
        form->ShowModal();
    }
    LoadBonuses();
    if (BalanceButton) BalanceButton->Click();
}

void Tfr_history_bonusov::RzButton2Click(vcl::TObject*) {
    auto& list = *list_;
    if (!list.Active() || list.IsEmpty()) return;
    const auto& kind = list.FieldByName("idkindoperation");
    const auto& key = list.FieldByName("idbonus");
    // Only accruals (kind 1) can be deleted; a write-off, or a row without a kind or key, is
    // passed over silently.
    if (kind.IsNull() || kind.AsInteger() != 1 || key.IsNull()) return;
    const std::string id = key.AsString();
    const double sum = list.FieldByName("summa_bonusa").IsNull() ? 0 : list.FieldByName("summa_bonusa").AsFloat();
    // With a rest of 300 an accrual of 500 is refused, as deleting it would leave -200; a rest of
    // 500 lets it go and leaves 0.
    if (GetBonusRest() < sum) {
        vcl::MessageDlg("Удаление бонуса невозможно, так как это может привести к отрицательному бонусному счету!",
                        vcl::mtWarning, vcl::mbOK);
        return;
    }
    if (vcl::MessageDlg("Вы действительно хотите удалить запись?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    Execute(RemoteServer, "clDelDatapr", "delete from aa_bonus where idbonus=" + Q(id));
    LoadBonuses();
}

} // namespace clientcards
