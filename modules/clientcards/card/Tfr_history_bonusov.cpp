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
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <cmath>

namespace clientcards {

namespace {

using common::TmySQL_Work;
using kit::Make;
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
    SetName("fr_inputEditBonus");
    SetBounds(0, 0, 360, 220);
    const char* captions[] = {"Сумма бонуса", "Номер пластиковой бонусной карты", "Дата и время", "примечание",
                              "Вид бонуса"};
    for (int i = 0; i < 5; ++i)
        Make<vcl::TRzLabel>(this, this, ("lbField" + std::to_string(i)).c_str(), 8, 8 + i * 30, 200, 17)
            ->SetCaption(captions[i]);
    auto edit = [this](const char* name, const char* field, int top, int width) {
        auto* e = Make<vcl::TDBEdit>(this, this, name, 210, top, width, 21);
        e->SetDataSource(source_.get());
        e->SetDataField(field);
        return e;
    };
    edSum = edit("edSum", "summa_bonusa", 6, 140);
    edCard = edit("edCard", "nomerbk", 36, 140);
    edDate = Make<vcl::TDBDateTimeEdit>(this, this, "edDate", 210, 66, 80, 21);
    edTime = Make<vcl::TDBDateTimeEdit>(this, this, "edTime", 292, 66, 58, 21);
    edTime->SetKind(vcl::dtkTime);
    for (auto* e : {edDate, edTime}) {
        e->SetDataSource(source_.get());
        e->SetDataField("dt");
    }
    edNote = edit("edNote", "prim", 96, 140);
    cbKind = Make<vcl::TComboBox>(this, this, "cbKind", 210, 126, 140, 21);
    cbKind->SetEnabled(false);
    RzButton1 = Make<vcl::TRzButton>(this, this, "RzButton1", 170, 180, 90, 28);
    RzButton1->SetCaption("Сохранить");
    RzButton1->OnClick = [this](vcl::TObject* s) { RzButton1Click(s); };
    RzButton2 = Make<vcl::TRzButton>(this, this, "RzButton2", 266, 180, 90, 28);
    RzButton2->SetCaption("Отмена");
    RzButton2->OnClick = [this](vcl::TObject* s) { RzButton2Click(s); };
    HostOn(*this, owner);
}

Tfr_inputEditBonus::~Tfr_inputEditBonus() = default;

void Tfr_inputEditBonus::Prepare(int kind) {
    auto& row = *row_;
    data::TClientDataSet key;
    Bind(key, RemoteServer, "clrddr", "select newid()");
    key.Open();
    const std::string id = key.Fields()[0].AsString();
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
        BonusKey = id;
        row.FieldByName("summa_bonusa").SetAsFloat(Available);
    }
}

void Tfr_inputEditBonus::PrepareAccrual() { Prepare(1); }
void Tfr_inputEditBonus::PrepareWriteOff() { Prepare(2); }

void Tfr_inputEditBonus::RzButton1Click(vcl::TObject*) {
    auto& row = *row_;
    int result = vcl::mrOk;
    const auto state = row.State();
    if (row.Active() && (state == data::TDataSetState::dsEdit || state == data::TDataSetState::dsInsert)) {
        if (Mode == 2) {
            auto& sum = row.FieldByName("summa_bonusa");
            double value = sum.IsNull() ? 0 : sum.AsFloat();
            if (value > Available) value = Available;
            sum.SetAsFloat(-std::fabs(value));
        }
        row.Post();
        if (row.ApplyUpdates(0) > 0) {
            row.CancelUpdates();
            result = vcl::mrCancel; // nothing was saved: the caller sees no new row
        } else if (Mode == 2) {
            Execute(RemoteServer, "clexbpay", " EXEC dbo.pr_insertPayFromBonus " + Q(BonusKey));
        }
    }
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(result);
}

void Tfr_inputEditBonus::RzButton2Click(vcl::TObject*) {
    if (row_->Active()) {
        if (row_->State() == data::TDataSetState::dsEdit || row_->State() == data::TDataSetState::dsInsert) row_->Cancel();
        row_->CancelUpdates();
    }
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(vcl::mrCancel);
}

// ---- the list

Tfr_history_bonusov::Tfr_history_bonusov(vcl::TComponent* owner)
    : vcl::TFrame(owner), list_(std::make_unique<data::TClientDataSet>()),
      source_(std::make_unique<data::TDataSource>(list_.get())) {
    SetName("fr_history_bonusov");
    SetBounds(0, 0, 280, 396);
    Make<vcl::TRzLabel>(this, this, "lbRestTitle", 8, 8, 150, 17)->SetCaption("Сумма бонусного счета:");
    lbRest = Make<vcl::TRzLabel>(this, this, "lbRest", 160, 8, 110, 17);
    RzButton1 = Make<vcl::TRzButton>(this, this, "RzButton1", 8, 30, 84, 25);
    RzButton1->SetCaption("Зачислить");
    RzButton1->OnClick = [this](vcl::TObject* s) { RzButton1Click(s); };
    RzButton3 = Make<vcl::TRzButton>(this, this, "RzButton3", 96, 30, 84, 25);
    RzButton3->SetCaption("Списать");
    RzButton2 = Make<vcl::TRzButton>(this, this, "RzButton2", 184, 30, 84, 25);
    RzButton2->SetCaption("Удалить");
    RzButton2->OnClick = [this](vcl::TObject* s) { RzButton2Click(s); };
    pmWriteOff = new vcl::TPopupMenu(this);
    N1 = new vcl::TMenuItem(pmWriteOff);
    N1->SetCaption("Весь баланс на платеж клиента");
    N1->OnClick = [this](vcl::TObject* s) { N1Click(s); };
    N2 = new vcl::TMenuItem(pmWriteOff);
    N2->SetCaption("Весь баланс обнуление");
    N2->SetEnabled(false);
    pmWriteOff->Items()->Add(N1);
    pmWriteOff->Items()->Add(N2);
    RzButton3->SetPopupMenu(pmWriteOff);
    DBGridEh1 = Make<vcl::TDBGridEh>(this, this, "DBGridEh1", 0, 60, 280, 336);
    DBGridEh1->SetDataSource(source_.get());
    DBGridEh1->SetReadOnly(true);
    DBGridEh1->SetFrozenCols(2);
    const std::pair<const char*, const char*> columns[] = {{"dt", "Дата"},
                                                           {"summa_bonusa", "Сумма"},
                                                           {"name_bonusoperation", "вид действия"},
                                                           {"", "уточнение"},
                                                           {"dtinput", "дата и время ввода"},
                                                           {"NameDoc", "Оператор"},
                                                           {"nomerbk", "Номер карты"},
                                                           {"prim", "Примечание"}};
    for (const auto& [field, title] : columns)
        DBGridEh1->AddColumn(field).SetTitleCaption(title);
}

Tfr_history_bonusov::~Tfr_history_bonusov() = default;

void Tfr_history_bonusov::LoadBonuses() {
    Bind(*list_, RemoteServer, "clListBonusov",
         TmySQL_Work::Lines({"select A1.*, A2.NameDoc, A3.name_bonusoperation from AA_BONUS A1",
                             "left join mkuser A2 on A2.iddoctor=A1.iddoctor ",
                             "left join aa_sp_bonusoperation A3 ON A3.idkindoperation=A1.idkindoperation  ",
                             "where A1.id_clienta=" + Q(ClientCode), "order by A1.dt desc"}));
    list_->Open();
    GetBonusRest();
}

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
    if (kind.IsNull() || kind.AsInteger() != 1 || key.IsNull()) return;
    const std::string id = key.AsString();
    const double sum = list.FieldByName("summa_bonusa").IsNull() ? 0 : list.FieldByName("summa_bonusa").AsFloat();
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
