// The services tab's loyalty points: the card and write-off panes, the sums of the preliminary bill with
// and without the loyalty service, "Применить" (the loyalty panel over the document's bill) and "Вернуть"
// (the refund of a line's operation).

#include "modules/clientcards/services/Tfr_uslugInDocum.h"

#include "modules/clientcards/services/TmkUDSPanel.h"
#include "modules/clientcards/services/TmknewUDSWork.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

using common::TmySQL_Work;

// The flag and the status bar text change together here, so set udsCard_ through this method.
void Tfr_uslugInDocum::SetUDSCardEntered(bool entered) {
    udsCard_ = entered;
    StatusBar1->Panel(2)->SetText(entered ? "Карта введена" : "нет карты");
}

// Keeps four things in step: the flag, the pane's text, its colour and the visibility of the
// panel's "Списать" button. Setting udsWriteOff_ directly would leave the cashier looking at an
// outdated state.
void Tfr_uslugInDocum::SetUDSWriteOffState(bool allowed) {
    udsWriteOff_ = allowed;
    StatusBar1->Panel(3)->SetText(allowed ? "Можно списывать UDS баллы" : "Запрет списания UDS баллов");
    StatusBar1->Panel(3)->SetColor(allowed ? vcl::RGB(184, 254, 180) : vcl::RGB(254, 199, 199));
    UDSPanel->SetWriteOffAllowed(allowed);
}

void Tfr_uslugInDocum::RefreshUDSWriteOffState() { SetUDSWriteOffState(CanWriteOffUDSPoints()); }

// Permission has to be stated by the server: an error, an empty result or a null all count as a
// ban on writing off.
bool Tfr_uslugInDocum::CanWriteOffUDSPoints() {
    data::TClientDataSet ds;
    worker_->OpenQuery(
        TmySQL_Work::Lines({"declare @docum_code nvarchar(50);", "declare @idglobal_clinic uniqueidentifier;",
                            "set @docum_code=" + DocLiteral("DOCUM_CODE") + ";",
                            "set @idglobal_clinic=" + DocLiteral("idglobal_clinic") + ";",
                            "select dbo.fnsys_isCanSpisanieUDSBallov(@docum_code,@idglobal_clinic);"}),
        "dsgfgfgfd", ds);
    try {
        // Query errors are collected by the worker, not thrown. Raising them here sends them to
        // the same handler as a failure to read the field.
        if (worker_->ErrorCount() > 0) throw rtl::Exception(worker_->GetErrorText());
        return ds.Active() && !ds.IsEmpty() && !ds.Fields()[0].IsNull() && ds.Fields()[0].AsBoolean();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(e.Message());
        return false;
    }
}

// Shared reader of the two bill sums. Null, no rows and errors all come back as zero, and only the
// error also shows a message, so a zero alone does not prove that the bill is empty.
rtl::Currency Tfr_uslugInDocum::ReadMoney(const std::string& batch, const std::string& errorPrefix) {
    data::TClientDataSet ds;
    worker_->OpenQuery(batch, "dsgfgfgfd", ds);
    try {
        if (worker_->ErrorCount() > 0) throw rtl::Exception(worker_->GetErrorText());
        if (!ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return {};
        return ds.Fields()[0].AsCurrency();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(errorPrefix + e.Message());
        return {};
    }
}

// The part of the preliminary bill that takes part in the loyalty service. The panel subtracts the
// written-off points from this sum only.
rtl::Currency Tfr_uslugInDocum::GetUDSBillTotal() {
    return ReadMoney(TmySQL_Work::Lines({"declare @docum_code nvarchar(50);",
                                         "declare @idglobal_clinic uniqueidentifier;",
                                         "set @docum_code=" + DocLiteral("DOCUM_CODE") + ";",
                                         "set @idglobal_clinic=" + DocLiteral("idglobal_clinic") + ";",
                                         "select dbo.fnsys_uds_SummaPredBill(@docum_code,@idglobal_clinic);"}),
                     "");
}

// The part of the bill outside the loyalty service. Its error prefix lets the user tell a failure
// here from one in GetUDSBillTotal, which adds no prefix.
rtl::Currency Tfr_uslugInDocum::GetNonUDSBillTotal() {
    return ReadMoney(TmySQL_Work::Lines({"declare @docum_code nvarchar(50);",
                                         "declare @idglobal_clinic uniqueidentifier;",
                                         "set @docum_code=" + DocLiteral("DOCUM_CODE") + ";",
                                         "set @idglobal_clinic=" + DocLiteral("idglobal_clinic") + ";",
                                         "select dbo.fnsys_uds_SummaPredBill_nonUds(@docum_code,@idglobal_clinic);"}),
                     "fnsys_getSummaPredBill_nonUDS() -> ");
}

// A failed query gives "+7" without a message, and a client without a phone gives an empty string.
// The panel's phone entry puts "+7" in place of an empty number, so the cashier starts from the
// prefix in both cases.
std::string Tfr_uslugInDocum::GetClientPhone() {
    data::TClientDataSet ds;
    worker_->OpenQuery(TmySQL_Work::Lines({"declare @id_clienta nvarchar(50);", "declare @idglobal_clinic uniqueidentifier;",
                                           "set @id_clienta=" + TmySQL_Work::Quoted(clientId_) + ";",
                                           "set @idglobal_clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
                                           "select dbo.fnsys_getClientPhoneNomber(@id_clienta,@idglobal_clinic) as Phone"}),
                       "dscvfdgs", ds);
    if (worker_->ErrorCount() > 0) return "+7";
    return ds.Active() && !ds.IsEmpty() && !ds.Fields()[0].IsNull() ? ds.Fields()[0].AsString() : std::string();
}

// Opens the loyalty panel only when the document has services to pay and some of them qualify. The
// work object needs the server before pr_LoadData, and the log is saved last, once the document's
// keys are set.
void Tfr_uslugInDocum::N18Click(vcl::TObject*) {
    if (!CountServicesToPay() || !HasServicesForUDS()) return;
    SetUDSCardEntered(true);
    TmknewUDSWork& work = UDSPanel->Work();
    work._btnRefresh = RzToolButton2;
    UDSPanel->CenterInOwner();
    work.SqlWork().SetRemoteServer(server_);
    UDSPanel->SetClientPhone(GetClientPhone());
    UDSPanel->SetVisible(true);
    UDSPanel->BringToFront();
    work.pr_LoadData();
    // The panel's FindClient acts on a reply only while this flag is set. Without it the search
    // would leave the cashier on the first page with no error text.
    work._CanSendHTTP = true;
    // The two sums stay separate because points reduce only the first. With 1000 here and 300
    // without loyalty, the panel shows 1300 to pay before any points are written off.
    work.SetTotal(GetUDSBillTotal());
    work.SetSkipLoyaltyTotal(GetNonUDSBillTotal());
    std::string cashier;
    worker_->GetCashierUuid(Login, IdGlobalClinic, cashier);
    work._uidKassir = cashier;
    work.SetKassirName(worker_->GetDoctorNameByLogin(Login, IdGlobalClinic));
    // Returns the panel to its first page and hides the entry controls, so a page left open for a
    // previous document does not show up again.
    UDSPanel->StartInput();
    work._docum_code = DocText("docum_code");
    work._idglobal_clinic = DocText("idglobal_Clinic");
    work.SaveLog();
}

// Refunds the operation of the current line, which must carry an operation id and must not be in a
// bill yet. The panel's work object is used directly and the panel itself is not opened.
void Tfr_uslugInDocum::N19Click(vcl::TObject*) {
    if (!clClientServices->Active() || clClientServices->IsEmpty() || LineNull("idUDS_uuid") ||
        !LineNull("idbill"))
        return;
    if (vcl::MessageDlg("Выполнить возврат UDS бонусов?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    TmknewUDSWork& work = UDSPanel->Work();
    work._btnRefresh = RzToolButton2;
    work.SqlWork().SetRemoteServer(server_);
    work.pr_LoadData();
    work._CanSendHTTP = true;
    // RefundOperation takes no arguments, so the operation id and the document's keys have to be
    // in the work object before the call.
    work._idUDS_uuid = LineText("idUDS_uuid");
    work._docum_code = DocText("docum_code");
    work._idglobal_clinic = DocText("idglobal_Clinic");
    work.RefundOperation();
    // The refund call has already returned by now. An exception from refreshing the tab ends here
    // and does not look like a failed refund.
    try {
        RzToolButton2->Click();
    } catch (const rtl::Exception&) {
    }
}

} // namespace clientcards
