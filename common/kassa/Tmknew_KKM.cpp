/*
 * Prints fiscal receipts through a register driver and writes each closed one to the clinic
 * database. Link sales and returns run through LinkReceipt, refunds through RefundReceipt; both
 * wrap a body that sets a flag while a receipt is open, so that Abandon knows whether to cancel. A
 * body first retries records left in the journal, then asks the database for permission, checks
 * the shift, registers positions, closes the receipt, and hands a T-SQL batch to Record. Results
 * travel in shared fields such as NCheck, DtCheck, SNKKM, IdSession and PayKind, which must be
 * final before Record copies them.
 */
#include "common/kassa/Tmknew_KKM.h"

#include "common/kassa/ReceiptJournal.h"

#include "common/foundation/TmySQL_Work.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "os/Clock.h"
#include "os/Paths.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <filesystem>
#include <fstream>

namespace common {

namespace {

// Payment kind ids as the database sends them, kept without braces because they are compared after
// StripBraces. In SetIdVidPay they map to PayKind 0, 1 and 2 in this order.
constexpr const char* kCash = "D8B8CD25-AF79-42AA-A6E1-3C004F35E910";
constexpr const char* kCard = "41740619-8817-4BB1-BE9B-A73D693B3D8E";
constexpr const char* kAccount = "D7B5244B-5F19-419D-A7CE-02AC213B3DBD";

// The batches carry their values as literals inside the SQL text, so a text value has to pass
// through here before it is joined to a "set @..." line.
std::string Q(const std::string& text) {
    return TmySQL_Work::Quoted(text);
}

// A GUID text as a literal, NULL when empty.
std::string QOrNull(const std::string& text) {
    // T-SQL cannot convert a quoted empty text to uniqueidentifier, so an optional id such as the
    // bank terminal has to be written as a bare null.
    return text.empty() ? std::string("null") : Q(text);
}

} // namespace

// ---------------------------------------------------------------- TmkLog

TmkLog::TmkLog(vcl::TComponent* owner) : vcl::TComponent(owner) {
    // The name is fixed at construction, so repeated saves of one log go to one file, while an
    // object created in a later second gets its own. In this format "nn" is minutes and "mm" is
    // months.
    fileName_ = "c:\\corvalt\\log\\kkmlog_" + rtl::FormatDateTime("yyyymmdd_hhnnss", rtl::Now()) + ".txt";
}

// Inserting at index 0 keeps the newest line on top; code that reads Lines() sees the events in
// reverse order.
void TmkLog::Add(const std::string& text) {
    lines_.Insert(0, rtl::FormatDateTime("yyyymmdd hh:nn:ss", rtl::Now()) + " > " + text);
}

// Rewrites the whole log from memory, so it may be called after any step, and the last call leaves
// the fullest file. Errors are swallowed because a log that cannot be written must not interrupt a
// receipt in progress.
void TmkLog::SaveToFile() {
    try {
        // Binary mode keeps the explicit "\r\n" as it is; in text mode Windows would expand it to
        // "\r\r\n".
        std::ofstream out(os::MapPath(fileName_), std::ios::binary | std::ios::trunc);
        if (!out) return;
        for (int i = 0; i < lines_.Count(); ++i) out << lines_[i] << "\r\n";
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------- Tmknew_KKM

Tmknew_KKM::Tmknew_KKM(vcl::TComponent* owner) : vcl::TComponent(owner) {
    // The three helpers get no component owner because the unique_ptr members own them; an owner
    // as well would mean two parties deleting the same object.
    sql_ = std::make_unique<TmySQL_Work>(nullptr);
    log_ = std::make_unique<TmkLog>(nullptr);
    kassa_ = std::make_unique<TAtolKassa>(nullptr);
    // Remembered before any settings are applied: DriverUsable judges the driver the object was
    // created with, not one that ApplyDeviceSettings might select later.
    createdDriver_ = kassa_->_DriverNumber;
    Reset();
    SaveLog = false;
}

// Defined here rather than in the header, where TmySQL_Work is only forward declared: unique_ptr
// needs the complete type to delete it.
Tmknew_KKM::~Tmknew_KKM() = default;

// Restores only the header switch. Ids, payment kind, session and receipt numbers keep their
// values, so this does not prepare the object for another operation.
void Tmknew_KKM::Reset() {
    SkipHeader = false;
}

// The id is held twice, here and in kassa_, so change it through this setter; assigning the public
// field directly leaves kassa_ with the old value.
void Tmknew_KKM::SetIdModulSystem(const std::string& v) {
    IdModulSystem = v;
    kassa_->_idModulSystem = v;
}

// The comparison ignores case. An id that matches none of the three kinds leaves PayKind at its
// previous value, which is -1 on a new object.
void Tmknew_KKM::SetIdVidPay(const std::string& v) {
    IdVidPay = StripBraces(v);
    if (rtl::SameText(IdVidPay, kCash))
        PayKind = 0;
    else if (rtl::SameText(IdVidPay, kCard))
        PayKind = 1;
    else if (rtl::SameText(IdVidPay, kAccount))
        PayKind = 2;
}

// Drops braces wherever they stand, not just at the ends, so "{AB-1}" and "AB-1" both give "AB-1".
std::string Tmknew_KKM::StripBraces(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '{' && c != '}') out += c;
    return out;
}

// A tolerant scan rather than a parser, so it copes with both key=value and JSON-like settings.
// For "Register":"Desk 2" the word is found at 1, the scan resumes at 9, skips the quotes and the
// colon, and collects Desk 2 up to the closing quote. A missing word or an empty value gives "-".
std::string Tmknew_KKM::RegisterNameOf(const std::string& settings) {
    const auto at = settings.find("Register");
    if (at == std::string::npos) return "-";
    // 8 is the length of "Register"; the loop below then steps over whatever separators stand
    // between the key and its value.
    std::size_t i = at + 8;
    while (i < settings.size() && (settings[i] == '"' || settings[i] == ' ' || settings[i] == ':' || settings[i] == '='))
        ++i;
    std::string name;
    while (i < settings.size() && settings[i] != '"' && settings[i] != ';' && settings[i] != ',' &&
           settings[i] != '\r' && settings[i] != '\n' && settings[i] != '}')
        name += settings[i++];
    return name.empty() ? "-" : name;
}

// Window events are handled during the wait, so user handlers can run while a receipt is open.
// They must not destroy this object or start another operation on it. The deadline uses the
// monotonic clock, so a change of the system time does not stretch or cut the pause.
void Tmknew_KKM::WaitSeconds(int n) {
    const auto deadline = os::MonotonicNow() + std::chrono::seconds(n);
    while (os::MonotonicNow() < deadline) {
        if (vcl::Application) vcl::Application->ProcessMessages();
        os::Sleep(10);
    }
}

// Only driver 10 drives these receipts; another driver (or none) refuses them.
bool Tmknew_KKM::DriverUsable() {
    if (createdDriver_ == 10) return true;
    log_->Add("Нет драйвера ККМ версии 10 - чек не печатается");
    vcl::MessageDlg("Печать чека возможна только через драйвер ККМ версии 10!", vcl::mtError, vcl::mbOK);
    return false;
}

// The compact yyyymmdd form is read by SQL Server the same way under any language setting, which
// matters because this text is later assigned to a datetime variable. A driver exception passes
// through to the caller.
std::string Tmknew_KKM::DeviceTime() {
    return rtl::FormatDateTime("yyyymmdd hh:nn:ss", kassa_->GetDeviceDateTime());
}

// Needs IdKKM, UserLog and the connection of SqlWork() to be set beforehand, since the settings
// are looked up by register id and the cashier by both. Run it before an operation, as it
// configures kassa_.
void Tmknew_KKM::LoadKKMSettings() {
    const std::string settings = sql_->LoadKkmSettings(IdKKM);
    kassa_->ApplyDeviceSettings(settings);
    // Logs just the register name taken out of the settings, not the whole connection string.
    log_->Add("Строка подключения :" + RegisterNameOf(settings));
    log_->Add("Версия ФФД :" + kassa_->_Version_FFD);
    // kassa_ has its own SQL worker, which needs the server connection before the next call can
    // read the fiscal parameters from the database.
    kassa_->SqlWork().SetRemoteServer(sql_->RemoteServer());
    try {
        kassa_->LoadFFDparametrsByIdModulFromDB();
        log_->Add("Установлены параметры LoadFFDparametrsByIdModulFromDB");
        log_->Add("_PaymentMode = " + std::to_string(kassa_->_PaymentMode));
        log_->Add("_PredmetRascheta = " + std::to_string(kassa_->_PredmetRascheta));
        log_->Add("-----------");
    } catch (const rtl::Exception& e) {
        log_->Add("LoadFFDparametrsByIdModulFromDB -> " + e.Message());
    }
    LoadKassirNameAndINN();
    if (SaveLog) log_->SaveToFile();
}

// Asks the server which cashier name and tax number belong to this user on this register. With no
// row, both kassa_ fields keep their previous values.
void Tmknew_KKM::LoadKassirNameAndINN() {
    data::TClientDataSet ds;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idkkm uniqueidentifier;", "declare @idglobal_Clinic uniqueidentifier;",
                                        "declare @uLogin nvarchar(50);", "set @idkkm=" + Q(IdKKM) + ";",
                                        "set @idglobal_Clinic=dbo.getClinicID();", "set @uLogin=" + Q(UserLog) + ";",
                                        "exec dbo.prsys_kkm_getKassirNameAndINN @idglobal_Clinic,@idkkm, @uLogin"}),
                    "clSeeDwsaqxs", ds);
    sql_->ShowErrors();
    if (!ds.Active() || ds.Eof()) return;
    kassa_->_kkm_user_login = ds.FieldByName("kkm_user_name").AsString();
    kassa_->_kkm_user_inn = ds.FieldByName("kkm_user_inn").AsString();
}

void Tmknew_KKM::LoadDepartments() {
    // Asks twice, with 1 for the cash department and 0 for the card one. A failed query or an
    // unreadable value leaves that department as it was and does not prevent the other from
    // loading.
    for (int cash : {1, 0}) {
        data::TClientDataSet ds;
        sql_->OpenQuery("SELECT dbo.fn_GetDepartmentByNB('VK'," + std::to_string(cash) + ")", "cldefrg", ds);
        sql_->ShowErrors();
        try {
            if (ds.Active() && !ds.Eof()) {
                const int v = ds.Fields()[0].AsInteger();
                if (cash)
                    DepartmentCash = v;
                else
                    DepartmentCard = v;
            }
        } catch (const rtl::Exception&) {
        }
    }
}

// Looks up the open shift by the serial number of the connected register, not by IdKKM, and
// refreshes SNKKM on the way. The id is both stored in IdSession and returned.
std::string Tmknew_KKM::LoadActiveSession() {
    SNKKM = kassa_->_SN();
    data::TClientDataSet ds;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idclin uniqueidentifier;", "set @idclin=dbo.getclinicID();",
                                        "select dbo.fn_getActiveKKMSession(" + Q(SNKKM) + ", @idclin)"}),
                    "dsfdcvbh", ds);
    sql_->ShowErrors();
    // The text "NULL" is the marker for no session. An SQL error, an empty result and a null value
    // all end here, so callers cannot tell a failed query from a closed shift.
    std::string result = "NULL";
    if (sql_->ErrorCount() == 0 && ds.Active() && !ds.Eof() && !ds.Fields()[0].IsNull())
        result = ds.Fields()[0].AsString();
    IdSession = result;
    return result;
}

// Returns the id without storing it in IdKKM; the caller decides whether to use it. Empty text
// means that the query failed or no default register is set for the 'kvo' module.
std::string Tmknew_KKM::LoadDefaultKKM() {
    data::TClientDataSet ds;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @idmodul nvarchar(10);",
                                        "set @idglobal_Clinic=dbo.getClinicID();", "set @idmodul='kvo';",
                                        "select [dbo].[fnsys_kkm_getDefault_idkkm](@idmodul,@idglobal_Clinic)"}),
                    "cdfvfwsfd", ds);
    sql_->ShowErrors();
    if (!ds.Active() || ds.Eof() || ds.Fields()[0].IsNull()) return {};
    return ds.Fields()[0].AsString();
}

// The verdict is left in NoSession, 0 for an open shift and -1 for none, after the user has been
// told. Callers have to test it before opening a receipt, because the records need a real session
// id.
void Tmknew_KKM::OpenKKMAndCheckSession() {
    log_->Add("Открываем ККМ...");
    SNKKM = kassa_->_SN();
    LoadActiveSession();
    NoSession = 0;
    if (IdSession == "NULL") {
        vcl::MessageDlg("Отсутствует открытие смены для ккм №" + SNKKM +
                            "! Для открытия смены зайдите в модуль Касса!",
                        vcl::mtError, vcl::mbOK);
        NoSession = -1;
    }
}

// The register id must be handed over before the query; the answer is then copied to ShiftState
// for callers that do not look into kassa_.
void Tmknew_KKM::QueryShift() {
    kassa_->_idKKM = IdKKM;
    kassa_->QueryShiftState();
    ShiftState = kassa_->_ShiftState;
}

// Called right after the receipt is opened, so that the lines come out above the positions. The
// header is optional: when the query fails or finds no card, the receipt simply goes on without
// it.
void Tmknew_KKM::PrintCardHeader() {
    if (SkipHeader) return;
    data::TClientDataSet ds;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idLink uniqueidentifier;", "set @idLink=" + Q(IdLink) + ";",
                                        "exec dbo.prsys_kiosk_getCardData_byIdLinkBill @idLink"}),
                    "dsfcsauhsclaw", ds);
    if (sql_->ErrorCount() != 0 || !ds.Active() || ds.Eof()) return;
    // Columns are taken by position, discount first and card number second, so the order of the
    // procedure's result matters.
    kassa_->PrintText(0, "ДИСКОНТ КЛИЕНТА:" + ds.Fields()[0].AsString());
    kassa_->PrintText(0, "Код амб.карты:" + ds.Fields()[1].AsString());
    kassa_->PrintText(1, "-----------------");
}

// Asks a yes-or-no question of a scalar database function and answers no on an error, an empty
// result, a null or an unreadable value, so a doubtful reply never leads to printing. The function
// name goes into the SQL unquoted and therefore has to be a constant from the code.
static bool CheckFunction(TmySQL_Work& sql, const std::string& function, const std::string& link,
                          const std::string& clinic) {
    data::TClientDataSet ds;
    sql.OpenQuery(TmySQL_Work::Lines({"declare @idlink uniqueidentifier;", "declare @idglobal_Clinic uniqueidentifier;",
                                      "set @idlink=" + Q(link) + ";", "set @idglobal_Clinic=" + Q(clinic) + ";",
                                      "select dbo." + function + "(@idlink,@idglobal_Clinic)"}),
                  "sfcfgbh", ds);
    sql.ShowErrors();
    if (sql.ErrorCount() != 0 || !ds.Active() || ds.Eof() || ds.Fields()[0].IsNull()) return false;
    try {
        return ds.Fields()[0].AsBoolean();
    } catch (const rtl::Exception&) {
        return false;
    }
}

bool Tmknew_KKM::CanCreateCheck() {
    return CheckFunction(*sql_, "fnsys_checkCanCreateCheck", IdLink, IdGlobalClinic);
}

bool Tmknew_KKM::CanReturnCheck() {
    return CheckFunction(*sql_, "fnsys_checkCanReturnCheck", IdLink, IdGlobalClinic);
}

// Expects an open receipt with its positions registered. Each advance, cash or card row becomes
// one driver payment, so a bill can be split between kinds. Driver exceptions are not caught here:
// they reach LinkReceipt, whose open flag is still set, and the receipt is cancelled there.
TReceiptOutcome Tmknew_KKM::PayLinkPositions(int operation) {
    const std::string batch = TmySQL_Work::Lines(
        {"declare @idlink uniqueidentifier;", "declare @idglobal_clinic uniqueidentifier;", "declare @idOperation int;",
         "set @idlink=" + Q(IdLink) + ";", "set @idglobal_clinic=" + Q(IdGlobalClinic) + ";",
         "set @idOperation=" + std::to_string(operation) + ";",
         "exec dbo.prsys_kiosk_getPaysOfCheckForLinkBill @idlink,@idglobal_clinic, @idOperation"});
    data::TClientDataSet ds;
    sql_->OpenQuery(batch, "dsxcfvgqsde", ds);
    log_->Add("Список платежей: ->");
    log_->Add("===>>> " + batch);
    sql_->ShowErrors();
    if (sql_->ErrorCount() != 0 || !ds.Active()) {
        // the receipt cannot be paid: it must not stay open
        kassa_->CancelReceipt();
        return TReceiptOutcome::Cancelled;
    }
    auto& k = *kassa_;
    auto* driver = k.KKMObj().get();
    // Driver constants are looked up by name, so "PT_CASH" becomes LIBFPTR_PT_CASH. The type and
    // the sum are parameters of the coming call and must both be set before "payment".
    const auto pay = [&](const char* type, rtl::Currency sum) {
        const int pt = driver->Get(std::string("LIBFPTR_") + type).AsInteger();
        driver->Call("setParam", {driver->Get("LIBFPTR_PARAM_PAYMENT_TYPE").AsInteger(), pt});
        driver->Call("setParam", {driver->Get("LIBFPTR_PARAM_PAYMENT_SUM").AsInteger(), sum});
        driver->Call("payment");
    };
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const rtl::Currency vl = ds.FieldByName("VL").AsCurrency();
        // The advance flag is tested before the payment kind: a prepaid row is registered as an
        // advance whatever its idvidr says, and PayKind stays untouched.
        if (!ds.FieldByName("isPrepaid").IsNull() && ds.FieldByName("isPrepaid").AsBoolean()) {
            log_->Add("PAY > Аванс");
            pay("PT_PREPAID", vl);
            log_->Add("PAY > Аванс ОК");
            continue;
        }
        const std::string kind = StripBraces(ds.FieldByName("idvidr").AsString());
        if (rtl::SameText(kind, kCash)) {
            log_->Add("PAY > Наличка");
            PayKind = 0;
            pay("PT_CASH", vl);
            log_->Add("PAY > Наличка ОК");
        } else if (rtl::SameText(kind, kCard)) {
            log_->Add("PAY > Безнал");
            PayKind = 1;
            pay("PT_ELECTRONICALLY", vl);
            log_->Add("PAY > Безнал ОК");
        }
    }
    log_->Add("=== KKMObj.closeReceipt start ===");
    const TReceiptOutcome outcome = k.CloseReceipt(-1); // paid above: no payment type with the close
    log_->Add("=== KKMObj.closeReceipt stop ===");
    // Holds the number after the closed one: when receipt 57 closes this becomes 58, and
    // LinkReceiptBody subtracts one to get 57 back. For any other outcome the old value remains.
    if (outcome == TReceiptOutcome::Closed) ReceiptNumber = k.ClosedReceiptNumber() + 1;
    return outcome;
}

// Looks for receipts that were printed but not recorded under this key and tries to record them
// again. True tells the caller to stop, even if recording fails once more, because the paper
// receipt already exists and a second one would repeat the operation.
bool Tmknew_KKM::OfferUnrecorded(const std::string& key, const std::string&) {
    const auto pending = TReceiptJournal().Where(
        [&key](const TUnrecordedReceipt& e) { return e.Source == "Tmknew_KKM" && e.Key == key; });
    if (pending.empty()) return false;
    TReceiptJournal journal;
    for (const auto& e : pending) {
        // Shows callers the number of the stored receipt; with several entries the last one stays
        // in NCheck.
        NCheck = e.Number;
        RecordPendingReceipt(*sql_, journal, e, [this](const std::string& t) { log_->Add(t); }, true);
    }
    log_->SaveToFile();
    return true;
}

// Copies the current fields into the journal entry, so the caller must have set the final number,
// date, serial number and session first. The stored batch is complete in itself, which lets a
// later run repeat it with the same identifiers.
bool Tmknew_KKM::Record(const std::string& batch, const std::string& name, const std::string& key, rtl::Currency sum) {
    TUnrecordedReceipt entry;
    entry.Source = "Tmknew_KKM";
    entry.Key = key;
    entry.What = name;
    entry.IdKKM = IdKKM;
    entry.SNKKM = SNKKM;
    entry.IdSession = IdSession;
    entry.Number = NCheck;
    entry.DateTime = DtCheck;
    entry.Sum = sum;
    entry.PayKinds = std::to_string(PayKind);
    entry.IdClient = IdClienta;
    entry.Batch = batch;
    // on disk before the record is tried: a failure the user gives up, or the end of the program, keeps it
    TReceiptJournal journal;
    // A journal that cannot be written is only logged. The receipt is already closed, so the
    // database record is still attempted.
    try {
        entry.Id = journal.Add(entry);
    } catch (const rtl::Exception& e) {
        log_->Add(e.Message());
    }
    const bool recorded =
        RecordPendingReceipt(*sql_, journal, entry, [this](const std::string& t) { log_->Add(t); }, false);
    if (!recorded) log_->SaveToFile();
    return recorded;
}

// Meant for the moment after a receipt has closed: an exception from the clock there would jump to
// Abandon and skip the record of a receipt that exists.
std::string Tmknew_KKM::DeviceTimeOr(const std::string& fallback) {
    try {
        return DeviceTime();
    } catch (const rtl::Exception&) {
        return fallback;
    }
}

// Each driver step has its own handler, because the device that has just failed may well fail
// again; the log must still be saved and the user told.
void Tmknew_KKM::Abandon(const std::string& error, bool open) {
    log_->Add("Ошибка драйвера ККМ: " + error);
    if (open) {
        try {
            kassa_->CancelReceipt();
            log_->Add("Отмена чека " + NCheck);
        } catch (const rtl::Exception& e) {
            log_->Add("Не удалось отменить чек: " + e.Message());
        }
    }
    try {
        kassa_->CloseKKM();
    } catch (const rtl::Exception&) {
    }
    log_->SaveToFile();
    vcl::MessageDlg("Ошибка драйвера ККМ: " + error, vcl::mtError, vcl::mbOK);
}

// The body reports through the open reference how far it got, so the handler cancels only when a
// receipt may be open on the register.
void Tmknew_KKM::LinkReceipt(bool sale) {
    bool open = false;
    refused_ = false;
    // Cleared so that a refusal text from an earlier close is not shown for this receipt.
    kassa_->_CloseRefusal.clear();
    try {
        LinkReceiptBody(sale, open);
    } catch (const rtl::Exception& e) {
        Abandon(e.Message(), open);
    }
}

// Each early exit before the shift check leaves refused_ false, since the register has not yet
// been asked for a receipt.
void Tmknew_KKM::LinkReceiptBody(bool sale, bool& open) {
    if (!DriverUsable()) return;
    // Sale and return of one link have separate keys, so an unrecorded sale does not hold back a
    // return.
    const std::string key = (sale ? "sale:" : "return:") + IdLink;
    // Has to come before the permission check: the database does not yet hold the unrecorded
    // receipt and could permit a second one.
    if (OfferUnrecorded(key, sale ? "продажа по ссылке" : "возврат по ссылке")) return;
    if (sale ? !CanCreateCheck() : !CanReturnCheck()) return;
    if (!sale) vcl::ShowMessage("Можно делать возврат!");
    auto& k = *kassa_;
    // A provisional time, used only if the register cannot give its time after the close.
    DtCheck = DeviceTime();
    TKKMReceiptState st;
    k.QueryReceiptState(st);
    NCheck = std::to_string(sale ? st.DocumentNumber : st.DocumentNumber + 1);
    const std::string batch = TmySQL_Work::Lines({"declare @idLink uniqueidentifier;",
                                                  "declare @idglobal_clinic uniqueidentifier;",
                                                  "set @idLink=" + Q(IdLink) + ";",
                                                  "set @idglobal_clinic=" + Q(IdGlobalClinic) + ";",
                                                  "exec prsys_kiosk_printCheckBills @idLink,@idglobal_clinic"});
    data::TClientDataSet ds;
    // The positions are fetched before the device is touched, so a failed query leaves no receipt
    // to cancel.
    sql_->OpenQuery(batch, "dsdcfgvbd1", ds);
    sql_->ShowErrors();
    if (sql_->ErrorCount() != 0 || !ds.Active()) return;
    k.OpenKKM();
    OpenKKMAndCheckSession();
    if (NoSession == -1) {
        k.CloseKKM();
        refused_ = true;
        return;
    }
    k._Tag2108Value = 0;
    k._useTag2108 = k.GetUseTag2108Param();
    rtl::Currency total;
    // The sum is needed before the receipt opens, so the rows are walked twice. Rows of 500.00 and
    // 250.50 give 750.50, which goes to kassa_ and later to the journal.
    for (ds.First(); !ds.Eof(); ds.Next()) total += ds.FieldByName("summa").AsCurrency();
    k._CheckId = IdLink;
    k._CheckSum = total;
    // Set before the opening call, not after it: if that call fails halfway, the receipt may exist
    // on the register and must be cancelled.
    open = true;
    if (sale)
        k.OpenSellReceipt();
    else
        k.OpenSellReturnReceipt();
    PrintCardHeader();
    if (sale)
        log_->Add("Старт регистрации позиций ");
    else
        k.PrintText(1, "--- Возврат ---");
    // A single failure spoils the receipt, yet the loop runs on so that the log names each bad
    // position. One failure can be counted twice, by exception and by error code; only zero or
    // non-zero matters.
    int errors = 0;
    int row = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ++row;
        const std::string name = ds.FieldByName("NameService").AsString();
        const rtl::Currency price = ds.FieldByName("PriceW_Skidka").AsCurrency();
        const int count = ds.FieldByName("CountService").AsInteger();
        const rtl::Currency sum = ds.FieldByName("summa").AsCurrency();
        if (sale) {
            // In a sale an exception counts as a failed position and the loop continues. In a
            // return it is not caught here and ends the operation through Abandon.
            try {
                k.RegisterPositionWithTax(name, DepartmentCash, price, count, sum,
                                          ds.FieldByName("id_LIBFPTR_PARAM_TAX_TYPE").AsInteger());
            } catch (const rtl::Exception& e) {
                log_->Add("Ошибка регистрации позиции :" + e.Message());
                log_->Add("текс запроса: " + batch);
                log_->SaveToFile();
                ++errors;
            }
            if (k._ErrCodeRegistration != 0) {
                log_->Add("=== ERROR ========================");
                log_->Add("При регистрации позиции Ошибка - код ккм :" + std::to_string(k._LastErrorCode) +
                          " Описание ошибки: " + k._LastErrorText);
                log_->Add("Позиция : " + name);
                log_->Add("==============================");
                log_->SaveToFile();
                log_->Add("ОШИБКА код " + std::to_string(k._ErrCodeRegistration) + " регистрации позиции -> " +
                          std::to_string(row));
                log_->SaveToFile();
                ++errors;
            }
            log_->Add("Установили интервал на таймере");
            // One second after each position, so a sale of three positions spends at least three
            // seconds here.
            WaitSeconds(1);
        } else {
            k.RegisterPosition(name, DepartmentCash, price, count, sum);
            if (k._ErrCodeRegistration != 0) {
                vcl::MessageDlg("Ошибка регистрации позиции: " + name + "\r\nКод ошибки ККМ - " +
                                    std::to_string(k._ErrCodeRegistration),
                                vcl::mtError, vcl::mbOK);
                log_->Add("ОШИБКА код " + std::to_string(k._ErrCodeRegistration) + " регистрации позиции -> " +
                          std::to_string(row));
                log_->SaveToFile();
                ++errors;
            }
        }
    }
    if (errors) {
        if (sale) log_->Add("Отмена чека, так есть ошибки в регистрации ");
        k.CancelReceipt();
        // Reset only after the cancel succeeded: if that throws, Abandon tries again, while an
        // error from the later CloseKKM does not cause a second cancel.
        open = false;
        log_->Add("Отмена чека " + NCheck);
        log_->SaveToFile();
        k.CloseKKM();
        refused_ = true;
        return;
    }
    if (sale) log_->Add("Ошибок в регистрации нет, теперь проводим оплаты");
    const TReceiptOutcome outcome = PayLinkPositions(sale ? 1 : 2);
    // Whatever the outcome, the close has been dealt with. Leaving the flag set would make a later
    // exception cancel a receipt that may already be closed.
    open = false;
    if (outcome != TReceiptOutcome::Closed) {
        log_->Add(outcome == TReceiptOutcome::Cancelled ? "Чек отменён - в базу не записан"
                                                        : "Чек не подтверждён ККМ - в базу не записан");
        if (!k._CloseRefusal.empty()) log_->Add("ККМ не закрыла чек: " + k._CloseRefusal);
        log_->SaveToFile();
        k.CloseKKM();
        refused_ = outcome == TReceiptOutcome::Cancelled;
        // the cashier sees why the register refused the receipt (a refused payments list was shown already)
        if (refused_ && !k._CloseRefusal.empty()) vcl::MessageDlg(k._CloseRefusal, vcl::mtError, vcl::mbOK);
        return;
    }
    // the receipt's own number: the register's next document number less one
    NCheck = std::to_string(ReceiptNumber - 1);
    DtCheck = DeviceTimeOr(DtCheck);
    if (sale) {
        log_->Add("Обработка -> prsys_ListPaysOfSvodBill(1)");
        log_->Add("==============================");
        log_->Add("Номер чека: " + NCheck);
        log_->Add("Дата чека: " + DtCheck);
        log_->Add("==============================");
    }
    // Both procedures take the same arguments, so only the last line differs. IdSession can be
    // quoted as an id because the "NULL" marker was turned away at the shift check.
    const std::string record = TmySQL_Work::Lines(
        {"declare @idlink uniqueidentifier;", "declare @idglobal_clinic uniqueidentifier;",
         "declare @dtcheck datetime;", "declare @ncheck nvarchar(50);", "declare @iddoctor int;",
         "declare @SNKKM nvarchar(50);", "declare @idSessionKKM uniqueidentifier;", "set @idlink=" + Q(IdLink) + ";",
         "set @idglobal_clinic=" + Q(IdGlobalClinic) + ";", "set @dtcheck=" + Q(DtCheck) + ";",
         "set @ncheck=" + Q(NCheck) + ";", "set @iddoctor=null;", "set @SNKKM=" + Q(SNKKM) + ";",
         "set @idSessionKKM=" + Q(IdSession) + ";",
         sale ? "exec dbo.prsys_kiosk_sbp_prepay_makeCheckKKM "
                "@idlink,@idglobal_clinic,@dtcheck,@ncheck,@iddoctor,@SNKKM,@idSessionKKM;"
              : "exec [dbo].[prsys_kiosk_sbp_moneyBackReturnBill_makeCheckKKM] "
                "@idlink,@idglobal_clinic,@dtcheck,@ncheck,@iddoctor,@SNKKM,@idSessionKKM;"});
    // The batch is saved to the log before it runs, so its text survives if the program ends
    // during recording.
    log_->Add(record);
    log_->Add("--- запрос ---");
    log_->SaveToFile();
    Record(record, sale ? "продажа по ссылке" : "возврат по ссылке", key, total);
    // The receipt is closed and its record has been handled, so a failure to disconnect must not
    // be reported as a failed receipt.
    try {
        k.CloseKKM();
    } catch (const rtl::Exception&) {
    }
}

void Tmknew_KKM::PrintSellCheckOfLink() {
    LinkReceipt(true);
}

void Tmknew_KKM::PrintReturnCheckOfLink() {
    LinkReceipt(false);
}

// Serves both refunds: advance true returns the payment IdPay, false returns part or all of the
// balance of IdClienta. PayKind must be chosen beforehand.
void Tmknew_KKM::RefundReceipt(rtl::Currency sum, bool advance) {
    bool open = false;
    try {
        RefundReceiptBody(sum, advance, open);
    } catch (const rtl::Exception& e) {
        Abandon(e.Message(), open);
    }
}

void Tmknew_KKM::RefundReceiptBody(rtl::Currency sum, bool advance, bool& open) {
    if (!DriverUsable()) return;
    // An advance is identified by its payment, for instance "advance:15". A balance refund has no
    // such id, so client and amount together form the key, and a refund of another amount is
    // treated as a new operation.
    const std::string key = advance ? "advance:" + std::to_string(IdPay) : "rest:" + IdClienta + ":" + MoneyToSQL(sum);
    if (OfferUnrecorded(key, advance ? "возврат аванса" : "возврат остатка")) return;
    auto& k = *kassa_;
    int department = 0;
    if (PayKind == 0) {
        department = DepartmentCash;
        // Only cash is limited by the drawer: a refund of 1500 with 1200 in the register stops
        // here, before anything is printed.
        if (sum > k.GetCashSum()) {
            vcl::MessageDlg("Недостаточно наличных денег в ККМ", vcl::mtWarning, vcl::mbOK);
            return;
        }
    } else if (PayKind == 1 || PayKind == 2) {
        department = DepartmentCard;
    } else {
        vcl::MessageDlg("Неизвестный вид оплаты - возврат невозможен", vcl::mtError, vcl::mbOK);
        return;
    }
    // a payback that was made already (or more than the balance) prints nothing
    {
        data::TClientDataSet ds;
        const std::string check =
            advance ? "select dbo.fnsys_kkm_canReturnPrepaid(" + std::to_string(IdPay) + ")"
                    : "select dbo.fnsys_kkm_canReturnLS(" + Q(IdClienta) + ", " + MoneyToSQL(sum) + ")";
        sql_->OpenQuery(check, "dsfcanback", ds);
        sql_->ShowErrors();
        // Starts as a refusal and turns true only on a readable positive answer; an SQL error
        // therefore shows the same message as a refund that is not allowed.
        bool can = false;
        try {
            can = sql_->ErrorCount() == 0 && ds.Active() && !ds.Eof() && !ds.Fields()[0].IsNull() &&
                  ds.Fields()[0].AsBoolean();
        } catch (const rtl::Exception&) {
        }
        if (!can) {
            vcl::MessageDlg(advance ? "Аванс уже возвращён - чек не печатается"
                                    : "Сумма возврата больше остатка на лицевом счёте - чек не печатается",
                            vcl::mtWarning, vcl::mbOK);
            return;
        }
    }
    DtCheck = DeviceTime();
    TKKMReceiptState st;
    k.QueryReceiptState(st);
    // Provisional, used in the log if the receipt has to be abandoned; after a confirmed close the
    // real number replaces it.
    NCheck = std::to_string(st.DocumentNumber);
    OpenKKMAndCheckSession();
    if (NoSession == -1) return; // no shift to record the refund under
    // The same id goes to kassa_ and into the batch as @idcheck. Since the journal keeps the batch
    // text, a retry carries this id instead of a new one.
    const std::string checkId = sql_->NewGUID();
    k._CheckId = checkId;
    k._CheckSum = sum;
    // This code decides below whether the receipt is cancelled and whether it is recorded, so a
    // value left from an earlier registration must not remain.
    k._ErrCodeRegistration = 0;
    open = true;
    k.OpenSellReturnReceipt();
    // The refund is a single position with quantity 1 and the price equal to the sum: 300.00 x 1 =
    // 300.00.
    k.RegisterPosition(advance ? "возврат неиспользованной суммы" : "возврат неисп. суммы", department, sum, 1, sum);
    if (k._ErrCodeRegistration != 0) {
        vcl::MessageDlg("Ошибка -> Отмена чека", vcl::mtError, vcl::mbOK);
        k.CancelReceipt();
        open = false;
        // Here -1 is this method's own mark for "do not record"; it also covers a close that was
        // cancelled or not confirmed.
        k._ErrCodeRegistration = -1;
    } else {
        // Unlike the link receipt, no payment was registered beforehand, so the kind is passed
        // with the close.
        const TReceiptOutcome outcome = k.CloseReceipt(PayKind);
        open = false;
        if (outcome != TReceiptOutcome::Closed) {
            k._ErrCodeRegistration = -1;
        } else {
            DtCheck = DeviceTimeOr(DtCheck);
            NCheck = std::to_string(k.ClosedReceiptNumber());
        }
    }
    // Swallowed because the record is still to come: an exception passed on to Abandon would leave
    // a closed receipt outside both the journal and the database.
    try {
        k.CloseKKM();
    } catch (const rtl::Exception&) {
    }
    if (k._ErrCodeRegistration != 0) return;
    std::string batch;
    // The balance refund has to pass client, sum, payment kind and terminal. The advance refund
    // passes just the payment id, and its sum appears only on the receipt and in the journal
    // entry.
    if (!advance) {
        batch = TmySQL_Work::Lines(
            {"declare @idclienta nvarchar(50);", "declare @idglobal_clinic uniqueidentifier;",
             "declare @idBankTerminal uniqueidentifier;", "declare @SummaPay money;", "declare @idvidpay uniqueidentifier;",
             "declare @userLog nvarchar(50);", "declare @idSession uniqueidentifier;", "declare @dtcheck datetime;",
             "declare @ncheck nvarchar(50);", "declare @SNKKM nvarchar(50);", "declare @idcheck uniqueidentifier;",
             "set @idclienta=" + Q(IdClienta) + ";", "set @idglobal_clinic=" + Q(IdGlobalClinic) + ";",
             "set @idBankTerminal=" + QOrNull(IdBankTerminal) + ";", "set @SummaPay=" + MoneyToSQL(sum) + ";",
             "set @idvidpay=" + Q(IdVidPay) + ";", "set @userLog=" + Q(UserLog) + ";",
             "set @idSession=" + Q(IdSession) + ";", "set @dtcheck=" + Q(DtCheck) + ";", "set @ncheck=" + Q(NCheck) + ";",
             "set @SNKKM=" + Q(SNKKM) + ";", "set @idcheck=" + Q(checkId) + ";",
             "exec [dbo].[prsys_kkm_pays_ReturnLS] "
             "@idClienta,@idglobal_clinic,@idBankTerminal,@SummaPay,@idvidpay,@userLog,@idSession,@dtcheck,@ncheck,"
             "@SNKKM,@idcheck;"});
    } else {
        batch = TmySQL_Work::Lines(
            {"declare @idglobal_clinic uniqueidentifier;", "declare @idpay int;", "declare @userLog nvarchar(50);",
             "declare @idSession uniqueidentifier;", "declare @dtcheck datetime;", "declare @ncheck nvarchar(50);",
             "declare @SNKKM nvarchar(50);", "declare @idcheck uniqueidentifier;",
             "set @idglobal_clinic=" + Q(IdGlobalClinic) + ";", "set @idpay=" + std::to_string(IdPay) + ";",
             "set @userLog=" + Q(UserLog) + ";", "set @idSession=" + Q(IdSession) + ";",
             "set @dtcheck=" + Q(DtCheck) + ";", "set @ncheck=" + Q(NCheck) + ";", "set @SNKKM=" + Q(SNKKM) + ";",
             "set @idcheck=" + Q(checkId) + ";",
             "exec [dbo].[prsys_kkm_pays_prepaidReturn] "
             "@idglobal_clinic,@idpay,@userLog,@idSession,@dtcheck,@ncheck,@SNKKM,@idcheck;"});
    }
    // The result is not needed: a record that was given up stays in the journal under this key,
    // and the next call with the same key offers it before printing.
    Record(batch, advance ? "возврат аванса" : "возврат остатка", key, sum);
}

void Tmknew_KKM::ReturnPersonalAccountRest(rtl::Currency sum) {
    RefundReceipt(sum, false);
}

void Tmknew_KKM::ReturnPrepaid(rtl::Currency sum) {
    RefundReceipt(sum, true);
}

} // namespace common
