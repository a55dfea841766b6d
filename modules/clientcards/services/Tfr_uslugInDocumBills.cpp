// The bill commands of the services tab: the checks that guard a bill, the bills without payment, dated
// with the document, as a part of a summary bill and paid with a sales receipt, the client's rest and
// the write-off of the document's materials.

#include "modules/clientcards/services/Tfr_StockVariant.h"
#include "modules/clientcards/services/Tfr_uslugInDocum.h"

#include "modules/clientcards/money/ReceiptRecord.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <memory>

namespace clientcards {

using common::TmySQL_Work;

namespace {

// Two kinds of parameters are read with these keys: this one is a menu parameter whose text is
// compared with "1", the next two are system parameters that GetSystemConfigParam returns as
// switches.
constexpr const char* kParamDailyReportOff = "2355F687-D1F0-4680-ADE5-DF14DE3FD39D";
constexpr const char* kParamUds = "F2B448C8-CF55-4959-A70C-FFB3EE4F8C1A";
constexpr const char* kParamBillWithoutUds = "2660CA5E-46A7-4E85-A653-90F953EB2B42";
// N6Click and MakeBillWithPay ask the same question, so both ways of making a bill warn with the
// same words.
constexpr const char* kConfirmBill =
    "Внимание, будет сформирован счет, на основании новых введенных услуг! Продолжить?";

// A workstation value: 0 when the key cannot be opened; a key without the value raises.
int WorkstationValue(const char* name) {
    bool missing = false;
    // The 0 is the default for a key that cannot be opened; missing is set apart from it, so a
    // stored 0 and an absent value stay distinguishable.
    const int value = MainRegistryInt(name, 0, &missing);
    if (missing) throw rtl::Exception(std::string("Не найден параметр ") + name + " в реестре");
    return value;
}

// Makes an integer argument for a batch: "17" stays 17 and an empty field becomes NULL, since "set
// @IDDOCTOR=;" would not parse. The text goes in without quotes, so pass only integer fields here.
std::string IntOrNull(const std::string& text) {
    return text.empty() ? std::string("NULL") : text;
}

} // namespace

// Wraps every bill command of the tab. The commands open modal dialogs, which keep handling
// messages, so a second click could arrive in the middle of the first; the flag turns it away and
// the disabled button shows it.
void Tfr_uslugInDocum::RunBillCommand(const std::function<void()>& command) {
    if (billBusy_) return;
    billBusy_ = true;
    // The earlier state is kept instead of assuming true, so a button that was already disabled
    // stays disabled after the command.
    const bool enabled = btnBill->Enabled();
    btnBill->SetEnabled(false);
    // The destructor does the restoring, so an early return or an exception, such as a missing
    // workstation value, cannot leave the menu locked and the flag set.
    struct Restore {
        Tfr_uslugInDocum& tab;
        bool enabled;
        ~Restore() {
            tab.btnBill->SetEnabled(enabled);
            tab.billBusy_ = false;
        }
    } restore{*this, enabled};
    command();
}

// ---------------------------------------------------------------------------------------------------
// Checks

bool Tfr_uslugInDocum::IsDailyReportCheckOff() {
    // Only the exact text "1" turns the check off. DailyReportCondition asks this first and calls
    // the server's report check only when the answer is false.
    return worker_->GetMenuParamValue(kParamDailyReportOff) == "1";
}

// Asks the server about the report of the current clinic, taken from dbo.getClinicID() and not
// from the document row. The procedure answers through two output values, which the last select
// turns into one row: the code, then the text.
bool Tfr_uslugInDocum::IsDailyReportOpen() {
    data::TClientDataSet ds;
    worker_->OpenQuery(
        TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;", "declare @ErrCode int;",
                            "declare @ErrText nvarchar(max);", "set @idglobal_clinic=dbo.getClinicID();",
                            "exec dbo.pr_svodReportCheckOpenReport @idglobal_clinic,@ErrCode=@ErrCode "
                            "output,@ErrText=@ErrText output;",
                            "select @ErrCode,@ErrText;"}),
        "dscfdvfdzx", ds);
    worker_->ShowErrors();
    // The second field is read below for code 401, so a result with fewer than two columns counts
    // as not open, as does a null code.
    if (!ds.Active() || ds.IsEmpty() || ds.FieldCount() < 2 || ds.Fields()[0].IsNull()) return false;
    const int code = ds.Fields()[0].AsInteger();
    // 200 is the one code that lets the bill go on. 401 also shows the server's text to the user,
    // and any other code gives false without a message from here.
    if (code == 200) return true;
    if (code == 401) ShowRefusal(ds.Fields()[1].AsString());
    return false;
}

bool Tfr_uslugInDocum::IsUDSUsed() {
    return worker_->GetSystemConfigParam(kParamUds);
}

// Asks by the document's own code and clinic, both from the document row. CheckUDSBeforeBill uses
// the answer to decide whether the loyalty question matters for this document at all.
bool Tfr_uslugInDocum::HasServicesForUDS() {
    data::TClientDataSet ds;
    worker_->OpenQuery(
        TmySQL_Work::Lines({"declare @docum_Code nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
                            "set @docum_Code=" + DocLiteral("DOCUM_CODE") + ";",
                            "set @idglobal_Clinic=" + DocLiteral("idglobal_clinic") + ";",
                            "select dbo.fnsys_uds_get_isHaveFreeServicesFromUDSandBill(@docum_Code,"
                            "@idglobal_Clinic);"}),
        "dsgfgfgfd", ds);
    if (worker_->ErrorCount() > 0 || !ds.Active()) {
        ShowRefusal("fnsys_isHaveFreeServicesForUDS() -> " + worker_->GetErrorText(), true);
        return false;
    }
    // An empty result or a null answer counts as false; the null test comes before the conversion.
    return !ds.IsEmpty() && !ds.Fields()[0].IsNull() && ds.Fields()[0].AsBoolean();
}

// Asks for the login and clinic the host has set, so both must be filled in before a bill command
// runs. An answer that cannot be read is shown as an error and counts as no permission.
bool Tfr_uslugInDocum::CanMakeBillWithoutUDS() {
    data::TClientDataSet ds;
    worker_->OpenQuery(
        TmySQL_Work::Lines({"declare @mklog nvarchar(150);", "declare @idglobal_Clinic uniqueidentifier;",
                            "set @mklog=" + TmySQL_Work::QuotedN(Login) + ";",
                            "set @idglobal_Clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
                            "select dbo.fnsys_user_getCanMakeBillWithoutUDS(@mklog,@idglobal_Clinic);"}),
        "dsdfvfgcs", ds);
    if (worker_->ErrorCount() > 0 || !ds.Active()) {
        ShowRefusal("fn_user_CanMakeBillWithoutUDS() -> " + worker_->GetErrorText(), true);
        return false;
    }
    return !ds.IsEmpty() && !ds.Fields()[0].IsNull() && ds.Fields()[0].AsBoolean();
}

// Gives true when the bill may go on: the loyalty system is off, the document has nothing for it,
// or the user may skip it and confirms that. The cheaper conditions stand first, so most of the
// questions to the server and the user fall away early.
bool Tfr_uslugInDocum::CheckUDSBeforeBill() {
    if (!IsUDSUsed()) return true;
    if (!HasServicesForUDS()) return true;
    // The order of the && matters: the question is put only when both the system parameter and the
    // user's permission allow a bill without UDS, so nobody is asked something they may not
    // choose.
    const bool allowed =
        worker_->GetSystemConfigParam(kParamBillWithoutUds) && CanMakeBillWithoutUDS() &&
        vcl::MessageDlg("Вы хотите выставить счет без UDS?", vcl::mtWarning, vcl::mbYesNo) == vcl::mrYes;
    // A refusal leads straight to the loyalty command when the host or tab has set one. The result
    // is still false, so the bill has to be started again afterwards.
    if (!allowed && OnApplyUDS) OnApplyUDS();
    return allowed;
}

bool Tfr_uslugInDocum::IsRegisterWorkstation() {
    return WorkstationValue("Kassa") != 0;
}

// ---------------------------------------------------------------------------------------------------
// Bills

void Tfr_uslugInDocum::RecalcClientRest() {
    // The client is clientId_ as the frame keeps it. The bill commands call this after the bill
    // batch, so that the rest is worked out with the new bill in place.
    worker_->ExecSQL("exec dbo.CVT_GLOBAL_RECALC_REST " + TmySQL_Work::Quoted(clientId_));
    worker_->ShowErrors();
}

void Tfr_uslugInDocum::PressBalanceHook() {
    // The click runs a handler bound by the host. Its exception is shown here and goes no further,
    // because the bill commands call this last, when their own work is already sent.
    try {
        rzCalcBalance->Click();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(e.Message());
    }
}

void Tfr_uslugInDocum::PressBillsRefresh() {
    try {
        // The button belongs to another frame and is null until the host sets it. The refresh is
        // only a convenience after the bill, so its exception is dropped.
        if (BillsRefreshButton) BillsRefreshButton->Click();
    } catch (const rtl::Exception&) {
    }
}

// Makes a bill without payment. The guards run from the local data set to the server checks and
// the loyalty question, and each one ends the command before a bill number is generated.
void Tfr_uslugInDocum::N6Click(vcl::TObject*) {
    RunBillCommand([this] {
        if (!clClientServices->Active() || clClientServices->IsEmpty()) {
            ShowRefusal("Нет ни одной введенной услуги! Формирование счета не возможно!", true);
            return;
        }
        if (!CountServicesToPay()) return;
        if (!DailyReportCondition()) return;
        if (!CheckUDSBeforeBill()) return;
        if (vcl::MessageDlg(kConfirmBill, vcl::mtWarning, vcl::mbYesNo) == vcl::mrYes) {
            const std::string doctor = IntOrNull(DocText("IDDoctor"));
            const std::string code = DocText("DOCUM_CODE");
            // The number is drawn only after the confirmation, so a declined bill uses none. A
            // generated code 125 would give "Сч-125".
            const std::string number = "Сч-" + worker_->GenerateCode("AA_B_BILL");
            const int userDoctor = GetDoctorIdByLogin(Login);
            filial_ = worker_->GetFilialId(worker_->GetClinicID());
            // The arguments are positional: client, document, bill number, the document's doctor,
            // the user's own doctor id and the clinic's number. Keep the order when adding one.
            worker_->ExecSQL("EXECUTE [dbo].[ZKW_MAKE_NEW_BILL] " + TmySQL_Work::Quoted(clientId_) + "," +
                             TmySQL_Work::Quoted(code) + "," + TmySQL_Work::QuotedN(number) + "," + doctor +
                             "," + std::to_string(userDoctor) + "," + std::to_string(filial_) + " ");
            worker_->ShowErrors();
            // The tab is reloaded before the client's rest is recalculated, so the grids show the
            // billed services even if the recalculation reports errors.
            RefreshData();
            RecalcClientRest();
        }
        WriteOffMaterials();
        PressBalanceHook();
    });
}

void Tfr_uslugInDocum::N21Click(vcl::TObject*) {
    RunBillCommand([this] {
        if (vcl::MessageDlg("Вы действительно хотите выставить счет без оплаты (с датой документа)?",
                            vcl::mtWarning, vcl::mbYesNo) == vcl::mrYes)
            MakeBillWithDocumentDate();
    });
}

// Takes its number from the same "AA_B_BILL" counter as N6Click but with the prefix "СчА-", which
// tells the two kinds of bill apart. The clinic is the worker's current one, not the one in the
// document row.
void Tfr_uslugInDocum::MakeBillWithDocumentDate() {
    const std::string number = "СчА-" + worker_->GenerateCode("AA_B_BILL");
    const std::string clinic = worker_->GetClinicID();
    data::TClientDataSet ds;
    worker_->OpenQuery(
        TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @ID_CLIENTA nvarchar(50);",
                            "declare @DOCUM_CODE nvarchar (19);", "declare @NOMBER_BILL nvarchar(50);",
                            "declare @IDDOCTOR int;", "declare @IDUser int;",
                            "set @IDDOCTOR=" + IntOrNull(DocText("IDDoctor")) + ";",
                            "set @DOCUM_CODE=" + DocLiteral("DOCUM_CODE") + ";",
                            "set @NOMBER_BILL=" + TmySQL_Work::QuotedN(number) + ";",
                            "set @IDUser=" + std::to_string(GetDoctorIdByLogin(Login)) + ";",
                            "set @idglobal_Clinic=" + TmySQL_Work::Quoted(clinic) + ";",
                            "set @ID_CLIENTA=" + TmySQL_Work::Quoted(clientId_) + ";",
                            "exec [dbo].[prsys_ZKW_MAKE_NEW_BILL_DT_ofDocument] @idglobal_Clinic,@ID_CLIENTA,"
                            "@DOCUM_CODE,@NOMBER_BILL,@IDDOCTOR,@IDUser;"}),
        "dsfcdfBill", ds);
    worker_->ShowErrors();
    RefreshData();
}

void Tfr_uslugInDocum::N23Click(vcl::TObject*) {
    RunBillCommand([this] {
        if (!CheckUDSBeforeBill()) return;
        MakeSummaryBillPart();
        RefreshData();
        PressBalanceHook();
    });
}

void Tfr_uslugInDocum::MakeSummaryBillPart() {
    // Read before the batch is built, so a missing "ARMAUTOSTOCK" raises while nothing has been
    // sent. A 0 is passed on as it is; unlike WriteOffMaterials, no stock chooser opens here.
    const int stock = WorkstationValue("ARMAUTOSTOCK");
    worker_->ExecSQL(TmySQL_Work::Lines(
        {"declare @nomberSBP nvarchar(50);", "declare @gl_docum_code uniqueidentifier;",
         "declare @idDoctor int;", "declare @idglobal_clinic uniqueidentifier;",
         "declare @idStock_input int;", "set @nomberSBP=" + DocLiteral("IDKART_P") + ";",
         "set @gl_docum_code=" + DocLiteral("gl_docum_code") + ";",
         "set @idDoctor=" + IntOrNull(DocText("IDDoctor")) + ";",
         "set @idglobal_clinic=" + DocLiteral("idglobal_clinic") + ";",
         "set @idStock_input=" + std::to_string(stock) + ";",
         "exec [dbo].[prsys_kiosk_sbp_make_bill] @nomberSBP,@gl_docum_code,@idDoctor, @idglobal_clinic, "
         "@idStock_input;"}));
    worker_->ShowErrors();
}

void Tfr_uslugInDocum::N9Click(vcl::TObject*) {
    RunBillCommand([this] {
        // The || stops at the first refusal, so a document with nothing to pay never reaches the
        // loyalty question, and a refused loyalty question leaves the daily report unasked.
        if (!CountServicesToPay() || !CheckUDSBeforeBill() || !DailyReportCondition()) return;
        // This item and N10Click differ only in the kind, 1 here and 2 there, which
        // MakeBillWithPay hands to the server procedure unchanged.
        MakeBillWithPay(1);
        PressBillsRefresh();
    });
}

void Tfr_uslugInDocum::N10Click(vcl::TObject*) {
    RunBillCommand([this] {
        if (!CountServicesToPay() || !CheckUDSBeforeBill() || !DailyReportCondition()) return;
        MakeBillWithPay(2);
        PressBillsRefresh();
    });
}

// The procedure makes the bill and its payment in one call and is given no bill number, so none is
// generated here, unlike in N6Click.
void Tfr_uslugInDocum::MakeBillWithPay(int kind) {
    if (vcl::MessageDlg(kConfirmBill, vcl::mtWarning, vcl::mbYesNo) == vcl::mrYes) {
        worker_->ExecSQL("exec [dbo].[ZKW_MAKE_NEW_BILL_WITH_PAY] " + TmySQL_Work::Quoted(clientId_) + "," +
                         TmySQL_Work::Quoted(DocText("DOCUM_CODE")) + "," + IntOrNull(DocText("IDDoctor")) +
                         "," + std::to_string(GetDoctorIdByLogin(Login)) + "," + std::to_string(kind));
        worker_->ShowErrors();
        RefreshData();
        RecalcClientRest();
    }
    WriteOffMaterials();
}

// The cash receipt (kind 0). It needs the same guards as the card one in N4Click plus a register
// on the workstation, and here the user is told when there are no services or no register.
void Tfr_uslugInDocum::N5Click(vcl::TObject*) {
    RunBillCommand([this] {
        if (!CountServicesToPay()) {
            vcl::ShowMessage("Нет услуг для выставления счета");
            return;
        }
        if (!CheckUDSBeforeBill() || !DailyReportCondition()) return;
        if (!IsRegisterWorkstation()) {
            vcl::ShowMessage("Нет признака работы с ккм");
            return;
        }
        PrintCheckWithPayment(0);
        // The receipt frame is modal, so the lines may have changed by the time it closes; the tab
        // is reloaded before the services are counted again and the materials written off.
        RefreshData();
        CountServicesToPay();
        WriteOffMaterials();
        PressBillsRefresh();
    });
}

// The card receipt (kind 1). The register is checked last, so the workstation value is read only
// when the document itself is ready for a bill.
void Tfr_uslugInDocum::N4Click(vcl::TObject*) {
    RunBillCommand([this] {
        if (!CountServicesToPay() || !CheckUDSBeforeBill() || !DailyReportCondition() ||
            !IsRegisterWorkstation())
            return;
        PrintCheckWithPayment(1);
        RefreshData();
        CountServicesToPay();
        WriteOffMaterials();
        PressBillsRefresh();
    });
}

// ---------------------------------------------------------------------------------------------------
// Write-off

void Tfr_uslugInDocum::WriteOffMaterials() {
    // Both workstation values are read before a form opens or a call is made, so a missing one
    // raises with nothing done. With "ARMAUTOSTOCK" 3 and "IDF" 7 the chooser is skipped and the
    // command ends in ", 3, 7".
    int stock = WorkstationValue("ARMAUTOSTOCK");
    const int filial = WorkstationValue("IDF");
    if (stock == 0) {
        vcl::TForm form(nullptr);
        form.SetCaption("Выберите склад для списания");
        // The form owns the chooser and frees it when the block ends, so the chosen stock has to
        // be copied out inside the block.
        auto* chooser = new Tfr_StockVariant(&form);
        chooser->SetParent(&form);
        form.SetClientWidth(chooser->Width() + 20);
        form.SetClientHeight(chooser->Height() + 30);
        // The server must be set before LoadStocks, which needs it to fetch the list.
        chooser->SetRemoteServer(server_);
        chooser->LoadStocks();
        chooser->cbStocks->SetText("");
        form.SetPosition(vcl::poMainFormCenter);
        // Closing the form without OK, or pressing OK with no stock chosen, ends the command with
        // nothing written off.
        if (form.ShowModal() != vcl::mrOk || chooser->ChosenStock() == 0) return;
        stock = chooser->ChosenStock();
    }
    // The data set below finds this provider by name, "ds" in front of the name given here, so the
    // two strings must be changed together.
    worker_->MakeProvider("clMDExecDost");
    data::TClientDataSet ds;
    ds.SetProviderName("dsclMDExecDost");
    ds.SetRemoteServer(server_);
    ds.SetCommandText("EXEC dbo.pr_MAKE_AUTO_NAKLAD_TO_CLIENT_Ver2 " +
                      TmySQL_Work::Quoted(DocText("DOCUM_CODE")) + ", " + std::to_string(stock) + ", " +
                      std::to_string(filial));
    ds.Execute();
    // Reached only when Execute did not raise; it brings the written-off state into the materials
    // grid.
    LoadAllMaterials();
}

} // namespace clientcards
