// The register commands of a client's payments (Tfr_pays): deposits and paybacks of the balance through the
// receipt printing frame, the payback of the balance, the return of an advance and the summary-bill
// receipts through the receipt processor.
#include "modules/clientcards/money/Tfr_pays.h"

#include "modules/clientcards/money/ReceiptRecord.h"
#include "modules/clientcards/money/TFr_KassApparat.h"
#include "modules/clientcards/money/Tfr_ListKKMKvos.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/kassa/TAtolKassa.h"
#include "common/kassa/Tmknew_KKM.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/CurrencyEdit.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

namespace clientcards {

namespace {

using common::TmySQL_Work;
using data::TClientDataSet;

std::string KkmLit(const std::string& text) {
    const std::string quoted = SqlText(text);
    return quoted.substr(1, quoted.size() - 2);
}

void KkmWarn(const std::string& text) { vcl::MessageDlg(text, vcl::mtWarning, vcl::mbOK); }

bool KkmAsk(const std::string& text) { return vcl::MessageDlg(text, vcl::mtConfirmation, vcl::mbYesNo) == vcl::mrYes; }

// The chooser on its modal form.
struct Chooser {
    vcl::TForm form{nullptr};
    Tfr_ListKKMKvos* frame;
    explicit Chooser(remote::TCustomRemoteServer* server) {
        form.SetName("frmChooseKKM");
        form.SetCaption("Укажите кассовый аппарат");
        form.SetPosition(vcl::poMainFormCenter);
        frame = new Tfr_ListKKMKvos(&form);
        frame->SqlWork().SetRemoteServer(server);
        frame->LoadKKMList();
    }
    // OK with a register chosen.
    bool Show() { return form.ShowModal() == vcl::mrOk && !frame->GetSelectedKKM().empty(); }
};

// The first two fields of a check batch's row: its answer code and value.
bool CheckAnswer(TmySQL_Work& sql, const std::string& batch, rtl::Currency* value = nullptr) {
    TClientDataSet ds;
    sql.OpenQuery(batch, "clCheckKKMCommand", ds);
    if (sql.ErrorCount() > 0 || !ds.Active() || ds.Eof()) return false;
    try {
        if (ds.Fields()[0].AsInteger() != 200) return false;
        if (value) *value = ds.Fields()[1].AsCurrency();
    } catch (const rtl::Exception&) {
        return false;
    }
    return true;
}

// A value of the client in the current clinic: the select after the declarations of both.
std::string ClientValue(TmySQL_Work& sql, const std::string& client, const std::string& select, const char* name) {
    TClientDataSet ds;
    sql.OpenQuery(TmySQL_Work::Lines({"declare @id_Client nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
                                      "set @id_Client='" + KkmLit(client) + "'", "set @idglobal_Clinic=dbo.getClinicID()",
                                      select}),
                  name, ds);
    if (sql.ErrorCount() > 0 || !ds.Active() || ds.Eof() || ds.Fields()[0].IsNull()) return {};
    return ds.Fields()[0].AsString();
}

} // namespace

void Tfr_pays::SetUpProcessor(common::Tmknew_KKM& m, const char* module) {
    m.SqlWork().SetRemoteServer(sql_->RemoteServer());
    m.SetUserLog(Login);
    m.SetIdGlobalClinic(IdGlobalClinic);
    m.SetSkipHeader(false);
    m.SetIdModulSystem(module);
    m.SetBuyerEmail(GetClientEmail());
}

void Tfr_pays::ReloadQuietly() {
    try {
        LoadPaysOfClient();
    } catch (const rtl::Exception&) {
    }
}

std::string Tfr_pays::GetClientPhone() {
    return ClientValue(*sql_, IdClient, "select rtrim(dbo.repl_fn_getClientSMS_Nomer(@id_Client, @idglobal_Clinic));",
                       "clClientPhone");
}

std::string Tfr_pays::GetClientEmail() {
    return ClientValue(*sql_, IdClient, "select [dbo].[repl_fn_getEmailClienta](@id_Client, @idglobal_Clinic);",
                       "clClientEmail");
}

rtl::Currency Tfr_pays::GetClientRest() {
    TClientDataSet ds;
    // the client's rest is kept in bnrest
    sql_->OpenQuery(" select cast(round(bnrest,2) as money) as CLREST  from Clients  where ID_CLIENT='" + KkmLit(IdClient) +
                        "'",
                    "dsclVisRclt", ds);
    if (sql_->ErrorCount() > 0) throw rtl::Exception(sql_->GetErrorText());
    if (!ds.Active() || ds.Eof() || ds.FieldByName("CLRest").IsNull()) return {};
    return ds.FieldByName("CLRest").AsCurrency();
}

void Tfr_pays::RecalcRest() {
    sql_->ExecSQL(" EXECUTE CVT_GLOBAL_RECALC_REST '" + KkmLit(IdClient) + "'");
}

void Tfr_pays::DepositThroughKKM(int kind) {
    Chooser chooser(sql_->RemoteServer());
    auto& c = *chooser.frame;
    c.SetShowPayOptions(true);
    c.rzGroupKindPays->SetItemIndex(kind == 0 ? 2 : kind == 1 ? 0 : 1); // "Наличными", "Картой", "На р/с"
    c.UpdateKindPay();
    c.LoadTerminals();
    c.rzGroupKindPays->SetEnabled(false);
    if (!chooser.Show()) return;
    const rtl::Currency sum(c.edSumma->Value());
    if (sum <= rtl::Currency()) {
        KkmWarn("Не верно указали сумму платежа!");
        return;
    }
    {
        vcl::TForm host(nullptr);
        host.SetName("frmKassApparat");
        auto* f = new TFr_KassApparat(&host);
        f->SqlWork().SetRemoteServer(sql_->RemoteServer());
        f->Kassa().SqlWork().SetRemoteServer(sql_->RemoteServer());
        f->Login = Login;
        f->SetClientId(IdClient);
        f->PayKind = kind;
        f->IdKKM = c.GetSelectedKKM();
        f->IdGlobalClinic = IdGlobalClinic;
        auto& kassa = f->Kassa();
        kassa._idModulSystem = common::kModuleDeposits;
        f->NFilial = sql_->GetFilialId(sql_->GetClinicID());
        const bool electronic = kassa.GetParam4316D6F9();
        f->SetSendToBuyer(electronic);
        f->SetElectronicCheck(electronic);
        f->SetBuyerContact(kassa.GetParamE43664AE() ? GetClientPhone() : GetClientEmail());
        f->LoadKKMSettings();
        if (kassa._DriverNumber == 10) {
            f->AddLog("Версия 10 открываем кассу...");
            kassa.OpenKKM();
        }
        f->LoadKKMLists();
        f->PrepareCheckRecord();
        kassa.SetUseMeasureUnitTag(kassa.GetUseTag2108Param());
        kassa.SetMeasureUnitValue(0);
        f->InsertSettingsRow(kind == 1 ? c.GetSelectedTerminal() : std::string());
        if (f->clInfCheck->Active()) {
            f->clInfCheck->FieldByName("sumsale").SetAsCurrency(sum);
            f->clInfCheck->FieldByName("sumpay").SetAsCurrency(sum);
            f->clInfCheck->FieldByName("sumback").SetAsCurrency(rtl::Currency());
        }
        f->SetKindIndex(3); // "внесение депозита"
        f->rgKind->SetEnabled(false);
        f->RzButton1Click(nullptr);
    }
    ReloadQuietly();
}

void Tfr_pays::ReturnPersonalAccountRest() {
    rtl::Currency balance;
    const bool may = CheckAnswer(*sql_, TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;",
                                                            "declare @idclienta nvarchar(50);",
                                                            "set @idglobal_clinic='" + KkmLit(IdGlobalClinic) + "';",
                                                            "set @idclienta='" + KkmLit(IdClient) + "';",
                                                            "exec [dbo].[prsys_kiosk_sbp_check_ReturnLS]\t@idclienta, "
                                                            "@idglobal_clinic;"}),
                                 &balance);
    if (may && balance > rtl::Currency()) {
        Chooser chooser(sql_->RemoteServer());
        auto& c = *chooser.frame;
        c.LoadTerminals();
        c.SetShowPayOptions(true);
        c.edSumma->SetMinValue(0);
        c.edSumma->SetMaxValue(balance.ToDouble());
        c.edSumma->SetValue(balance.ToDouble());
        if (chooser.Show()) {
            common::Tmknew_KKM m(nullptr);
            SetUpProcessor(m, common::kModulePaybacks);
            m.LoadDepartments();
            m.SetIdVidPay(c.IdVidPay);
            if (c.IdVidPay.empty()) {
                vcl::ShowMessage("Не указан вид платежа!!!");
            } else {
                m.SetIdKKM(c.GetSelectedKKM());
                m.SetIdClienta(IdClient);
                m.SetIdBankTerminal(c.GetSelectedTerminal());
                m.LoadKKMSettings();
                m.Kassa().OpenKKM();
                m.OpenKKMAndCheckSession();
                m.QueryShift();
                switch (m.ShiftState) {
                case 0:
                    KkmWarn("Смена закрыта!");
                    break;
                case 1:
                    m.Kassa().SetUseMeasureUnitTag(m.Kassa().GetUseTag2108Param());
                    m.Kassa().SetMeasureUnitValue(0);
                    if (m.NoSession == 0) m.ReturnPersonalAccountRest(rtl::Currency(c.edSumma->Value()));
                    break;
                case 2:
                    KkmWarn("Смена истекла!");
                    break;
                default:
                    break;
                }
                m.Kassa().CloseKKM();
            }
        }
    }
    ReloadQuietly();
}

void Tfr_pays::ReturnPrepaid() {
    if (!HasCurrent() || !Current("idLink").empty() || !Current("isReturnPrepaid").empty()) return;
    if (clSListPays->FieldByName("isPrepaid").IsNull() || !clSListPays->FieldByName("isPrepaid").AsBoolean()) return;
    const std::string idpays = Current("idpays");
    const std::string idvidr = Current("idvidr");
    const int idpay = clSListPays->FieldByName("ID_PAY").AsInteger();
    const rtl::Currency sum = clSListPays->FieldByName("VL").AsCurrency();
    Chooser chooser(sql_->RemoteServer());
    if (chooser.Show() &&
        CheckAnswer(*sql_, TmySQL_Work::Lines({"declare @idpays uniqueidentifier;", "set @idpays='" + KkmLit(idpays) + "';",
                                               "exec dbo.prsys_kiosk_sbp_check_PrepaidForReturn @idpays;"}))) {
        common::Tmknew_KKM m(nullptr);
        SetUpProcessor(m, common::kModulePaybacks);
        m.SetIdPay(idpay);
        m.SetIdVidPay(idvidr);
        m.SetIdKKM(chooser.frame->GetSelectedKKM());
        m.LoadDepartments();
        m.LoadKKMSettings();
        m.Kassa().OpenKKM();
        m.OpenKKMAndCheckSession();
        if (m.NoSession == 0) m.ReturnPrepaid(sum);
        m.Kassa().CloseKKM();
    }
    ReloadQuietly();
}

void Tfr_pays::PrintLinkCheck() {
    const std::string link = Current("idLink");
    if (link.empty()) return;
    vcl::ShowMessage("Печать чека по сводному счету " + link);
    common::Tmknew_KKM m(nullptr);
    SetUpProcessor(m, common::kModuleSales);
    m.SetIdLink(link);
    const std::string kkm = m.LoadDefaultKKM();
    if (kkm.empty()) {
        // without the card's default register nothing is printed (the settings would be empty)
        vcl::ShowMessage("Нужно выбрать ккм");
        return;
    }
    m.SetIdKKM(kkm);
    m.LoadKKMSettings();
    m.PrintSellCheckOfLink();
    ReloadQuietly();
}

void Tfr_pays::PrintLinkReturnCheck() {
    const std::string link = Current("idLink");
    if (link.empty()) return;
    if (!KkmAsk("Вы действительно хотите выполнить возврат сводного счета?")) return;
    Chooser chooser(sql_->RemoteServer());
    if (!chooser.Show()) return;
    const std::string kkm = chooser.frame->GetSelectedKKM();
    vcl::ShowMessage("Печать чека ВОЗВРАТА по сводному счету " + link);
    {
        common::Tmknew_KKM m(nullptr);
        SetUpProcessor(m, common::kModuleSales);
        m.SetIdLink(link);
        m.SetIdKKM(kkm);
        vcl::ShowMessage("ккм ... возврат " + kkm);
        m.LoadKKMSettings();
        m.PrintReturnCheckOfLink();
    }
    ReloadQuietly();
}

void Tfr_pays::ReturnRest(int kind) {
    rtl::Currency balance;
    try {
        RecalcRest();
        balance = GetClientRest();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
        return;
    }
    const std::string text = rtl::CurrToStr(balance);
    if (kind == 0) {
        if (!KkmAsk("Вы хотите вернуть клиенту налом " + text + "?")) return;
        if (balance > rtl::Currency())
            ReturnRestCash(balance);
        else
            KkmWarn("Сумма остатка на л/с отрицательная!");
        return;
    }
    if (balance <= rtl::Currency() || !KkmAsk("Вы хотите вернуть клиенту б/н " + text + "?")) return;
    if (kind == 1)
        ReturnRestCard(balance);
    else
        ReturnRestTransfer(balance);
}

void Tfr_pays::ReturnRestByFrame(int kind, rtl::Currency balance) {
    Chooser chooser(sql_->RemoteServer());
    if (!chooser.Show()) return;
    {
        vcl::TForm host(nullptr);
        host.SetName("frmKassApparat");
        auto* f = new TFr_KassApparat(&host);
        f->SqlWork().SetRemoteServer(sql_->RemoteServer());
        f->Kassa().SqlWork().SetRemoteServer(sql_->RemoteServer());
        f->AmountToReturn = balance;
        f->Login = Login;
        f->SetClientId(IdClient);
        f->PayKind = kind;
        f->IdGlobalClinic = IdGlobalClinic;
        f->PrepareCheckRecord();
        auto& kassa = f->Kassa();
        kassa._idModulSystem = common::kModulePaybacks;
        f->NFilial = sql_->GetFilialId(sql_->GetClinicID());
        f->SetSendToBuyer(false);
        f->SetBuyerContact(kassa.GetParamE43664AE() ? GetClientPhone() : GetClientEmail());
        f->SetElectronicCheck(kassa.GetParam4316D6F9());
        f->IdKKM = chooser.frame->GetSelectedKKM();
        f->LoadKKMSettings();
        kassa.SetUseMeasureUnitTag(false);
        if (kassa._DriverNumber == 10) {
            f->AddLog("Версия 10 открываем кассу...");
            kassa.OpenKKM();
        }
        f->LoadKKMLists();
        f->InsertSettingsRow();
        f->SetKindIndex(4);
        f->rgKind->SetEnabled(false);
        f->RzButton1Click(nullptr);
    }
    ReloadQuietly();
}

} // namespace clientcards
