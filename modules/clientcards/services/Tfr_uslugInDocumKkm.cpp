// The register receipt of the services tab: the document's lines without a bill sold through the fiscal
// register in the receipt printing frame, which makes the bill with its payment once the register closed
// the receipt. With a default register of the card every register the lines are bound to gets its own
// frame (each receipt and bill take only that register's lines); without one the cashier chooses the
// register and one frame takes every line.

#include "modules/clientcards/services/Tfr_uslugInDocum.h"

#include "modules/clientcards/money/TFr_KassApparat.h"
#include "modules/clientcards/money/Tfr_ListKKMKvos.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/kassa/TAtolKassa.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"

#include <memory>

namespace clientcards {

using common::TmySQL_Work;

namespace {

// Handed to the register object as _idModulSystem for each receipt printed from this tab.
constexpr const char* kModuleSales = "BD4D99CB-3CBE-4E69-ADFA-A37A461AA42A";

// Reduces a result to the first field of its current record. A closed, empty, fieldless or null
// result becomes an empty string, so callers cannot tell a missing value from a failed query.
std::string FirstText(const data::TClientDataSet& ds) {
    if (!ds.Active() || ds.IsEmpty() || ds.FieldCount() < 1 || ds.Fields()[0].IsNull()) return {};
    return ds.Fields()[0].AsString();
}

} // namespace

// Only whether the result is empty matters to PrintCheckWithPayment: it decides between one frame
// per bound register and the cashier's choice. The id itself is not used there.
std::string Tfr_uslugInDocum::DefaultRegister() {
    data::TClientDataSet ds;
    worker_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                           "declare @idmodul nvarchar(10);",
                                           "set @idglobal_Clinic=dbo.getClinicID();", "set @idmodul='kvo';",
                                           "select [dbo].[fnsys_kkm_getDefault_idkkm](@idmodul,@idglobal_Clinic);"}),
                       "cdfvfwsfd", ds);
    worker_->ShowErrors();
    return FirstText(ds);
}

// Collects the register ids in the order the procedure returns them, skipping null ones. An empty
// list means that PrintCheckWithPayment opens no frame at all.
std::vector<std::string> Tfr_uslugInDocum::RegistersOfDocument() {
    std::vector<std::string> out;
    data::TClientDataSet ds;
    worker_->OpenQuery(
        TmySQL_Work::Lines({"declare @docum_code nvarchar(150);", "declare @idglobal_Clinic uniqueidentifier;",
                            "set @docum_code=" + TmySQL_Work::QuotedN(documCode_) + ";",
                            "set @idglobal_Clinic=dbo.getClinicID();",
                            "exec dbo.prsys_kkm_bill_getListidkkmsOfDocument @docum_code,@idglobal_Clinic;"}),
        "dsfdcvzxaq", ds);
    worker_->ShowErrors();
    if (ds.Active())
        for (ds.First(); !ds.Eof(); ds.Next())
            if (!ds.Fields()[0].IsNull()) out.push_back(ds.Fields()[0].AsString());
    return out;
}

// Returns the id by value because the form lives on the stack and takes its chooser frame with it
// on return. An empty string means no register was chosen, and the caller then prints nothing.
std::string Tfr_uslugInDocum::ChooseRegister() {
    vcl::TForm form(nullptr);
    form.SetName("frmChooseKKM");
    form.SetCaption("Укажите кассовый аппарат");
    form.SetPosition(vcl::poMainFormCenter);
    auto* chooser = new Tfr_ListKKMKvos(&form);
    chooser->SqlWork().SetRemoteServer(server_);
    // The list has to be loaded before KKMIds is read. When it holds exactly one register, that
    // one is returned and the dialog is not shown.
    chooser->LoadKKMList();
    if (chooser->KKMIds.size() == 1) return chooser->KKMIds.front();
    if (form.ShowModal() != vcl::mrOk) return {};
    return chooser->GetSelectedKKM();
}

void Tfr_uslugInDocum::PrintCheckWithPayment(int kind) {
    if (!DefaultRegister().empty()) {
        // ShowCheckFrame blocks in ShowModal, so registers are served one after another: with
        // registers A and B, the frame for B opens once the one for A is closed.
        for (const std::string& kkm : RegistersOfDocument())
            ShowCheckFrame(kkm, kind, true);
        return;
    }
    const std::string kkm = ChooseRegister();
    if (!kkm.empty()) ShowCheckFrame(kkm, kind, false);
}

// Builds the receipt frame on a temporary form, feeds it its inputs and settings and then runs it
// modally. The steps depend on each other, so keep their numbered order. byRegister limits the
// frame to the lines of idkkm; without it the captions and sums cover the whole document.
void Tfr_uslugInDocum::ShowCheckFrame(const std::string& idkkm, int kind, bool byRegister) {
    // The unique_ptr destroys the form on every way out, also when a step throws, and the form in
    // turn frees the frame it owns.
    std::unique_ptr<vcl::TForm> form(new vcl::TForm(this));
    form->SetName("frmKassApparat");
    auto* f = new TFr_KassApparat(form.get());
    f->SetParent(form.get());
    form->SetClientWidth(f->Width() + 20);
    form->SetClientHeight(f->Height() + 30);
    auto& kassa = f->Kassa();
    // 1. the inputs
    f->DocumCode = documCode_;
    f->SqlWork().SetRemoteServer(server_);
    f->IdKKM = idkkm;
    f->SetClientId(clientId_);
    // A null doctor is passed as 0 and never reaches std::stoi, which throws on text that does not
    // start with a number.
    f->IdDoctor = DocFieldNull("IDDoctor") ? 0 : std::stoi(DocText("IDDoctor"));
    f->Login = Login;
    f->PayKind = kind;
    // The clinic and the per-register mode are set before the captions, sums and positions are
    // prepared further down, so that those steps already work on this register's lines.
    if (byRegister) {
        f->IdGlobalClinic = IdGlobalClinic;
        f->SetByKKM(true);
    }
    f->NFilial = worker_->GetFilialId(worker_->GetClinicID());
    kassa.SqlWork().SetRemoteServer(server_);
    // 2.-3. the receipt to the buyer and the buyer's contact (tag 1008)
    f->SetSendToBuyer(kassa.GetParam4316D6F9());
    // Kept apart from the buyer contact: whichever contact the parameter picks on the next line,
    // this number also goes into the settings row.
    const std::string sms = ClientContact(true);
    f->SetBuyerContact(kassa.GetParamE43664AE() ? sms : ClientContact(false));
    // 4. the wait between positions
    kassa._DelayMs = kassa.GetParamC8D5E70D();
    f->AddLog("Число миллисекунд задержки: " + std::to_string(kassa._DelayMs));
    // 5.-7.
    f->SetElectronicCheck(false);
    f->SetElectronicCheck(kassa.GetParam4316D6F9());
    f->LoadDepartment();
    kassa._idModulSystem = kModuleSales;
    // 8.-11. the register's settings, its lists, the positions and the shift
    f->LoadKKMSettings();
    // Only driver number 10 is opened explicitly at this point, ahead of the lists and the shift
    // check. Other drivers go straight on.
    if (kassa._DriverNumber == 10) {
        f->AddLog("Версия 10 открываем кассу...");
        kassa.OpenKKM();
    }
    f->LoadKKMLists();
    if (byRegister)
        f->SetLeftCaptionsWithSummaByKKM();
    else
        f->SetLeftCaptionsWithSumma();
    f->OpenKKMAndCheckSession();
    // 12. the settings row
    f->InsertSettingsRow();
    // A dataset takes field values only in an edit state, hence Edit before and Post after. The
    // row being edited is the one InsertSettingsRow has just prepared.
    f->clSettings->Edit();
    f->clSettings->FieldByName("haveSMS").SetAsBoolean(true);
    f->clSettings->FieldByName("SMSNomber").SetAsString(sms);
    f->clSettings->Post();
    // 13. the sale with payment
    form->SetPosition(vcl::poMainFormCenter);
    f->SetKindIndex(1);
    // 14. tag 2108
    try {
        if (!byRegister) kassa.SetMeasureUnitValue(0);
        const bool use = kassa.GetUseTag2108Param();
        kassa.SetUseMeasureUnitTag(use);
        f->AddLog(use ? "Включена передача тега 2108" : "Отключена передача тега 2108");
    } catch (const rtl::Exception& e) {
        if (!byRegister) vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
    }
    // 15.
    form->ShowModal();
}

// Runs one of two server functions for the client: true asks for the SMS number, with trailing
// blanks trimmed, and false for the e-mail. A client without that contact gives an empty string.
std::string Tfr_uslugInDocum::ClientContact(bool sms) {
    data::TClientDataSet ds;
    worker_->OpenQuery(
        TmySQL_Work::Lines({"declare @id_Client nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
                            "set @id_Client=" + TmySQL_Work::QuotedN(clientId_) + ";",
                            "set @idglobal_Clinic=dbo.getClinicID()",
                            sms ? "select rtrim(dbo.repl_fn_getClientSMS_Nomer(@id_Client, @idglobal_Clinic));"
                                : "select [dbo].[repl_fn_getEmailClienta](@id_Client, @idglobal_Clinic);"}),
        sms ? "cdfvfws" : "cdfvfwsfd", ds);
    worker_->ShowErrors();
    return FirstText(ds);
}

} // namespace clientcards
