// The money actions of the register work frame: cash in, cash out and correction receipts
// (Tfr_KASSA_WRK.h).
//
// Each is recorded only after the register made it: a refused call records nothing; a call that raised is
// followed by a look at the register's document counter (and, for a correction, at its open receipt), and
// only a document the register made is recorded. The record goes to the journal of unrecorded receipts
// first and is idempotent by its key: the cash row's idkkmcash (made when the dialog opened), the
// correction's id (made when the action started).

#include "modules/till/register/Tfr_KASSA_WRK.h"

#include "modules/till/register/Tfr_Sutki.h"
#include "modules/till/register/Tfr_formCorrection.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/kassa/ReceiptJournal.h"
#include "common/kassa/TAtolKassa.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "rtl/Guid.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <optional>

namespace till {

using common::TmySQL_Work;

namespace {

const char* KindText(int kind) {
    return kind == 1 ? "внесение наличных" : "выплата наличных";
}

// A SQL value: NULL for an empty text, the quoted text otherwise.
std::string OrNull(const std::string& text) {
    // The NULL has to stay unquoted: quoted it would reach the server as a four-letter text
    // instead of a missing value.
    return text.empty() ? std::string("NULL") : TmySQL_Work::Quoted(text);
}

} // namespace

// The driver version picks the path at click time: 8 goes to CashIn8, any other version to
// CashIn10. The work runs inside RunAction, as do the shift questions it may lead to.
void Tfr_KASSA_WRK::btnCAshINputClick(vcl::TObject*) {
    RunAction([this] {
        if (DriverVersion() == 8)
            CashIn8();
        else
            CashIn10();
    });
}

void Tfr_KASSA_WRK::btnCAshOutputClick(vcl::TObject*) {
    RunAction([this] {
        if (DriverVersion() == 8)
            CashOut8();
        else
            CashOut10();
    });
}

// Agreeing here only leads on to OpenShiftAction, which asks for its own confirmation. The cash
// action that called this does not resume afterwards: its callers return, so the user presses the
// button again once the shift is open.
void Tfr_KASSA_WRK::AskOpenShift() {
    if (vcl::MessageDlg("Не активной сессии в базе! Открыть смену?", vcl::mtWarning, vcl::mbYesNo) == vcl::mrYes)
        OpenShiftAction();
}

// Shows the cash dialog for kind 1 (cash in) or 2 (cash out). The three output arguments are
// written only when the user confirms; on false they keep what the caller had, so callers must
// leave without using them.
bool Tfr_KASSA_WRK::ShowCashDialog(int kind, rtl::Currency& sum, std::string& key, std::string& reason) {
    vcl::TForm form(this);
    form.SetName("frmCashOperation");
    form.SetCaption(kind == 1 ? "Внесение наличных" : "Выплата наличных");
    form.SetPosition(vcl::poMainFormCenter);
    auto* dialog = new Tfr_Sutki(&form);
    // Kind, user group and server are set before Prepare(), so that it runs with them in place.
    dialog->Kind = kind;
    dialog->UserGroup = UserGroup;
    dialog->SetServer(server_);
    dialog->Prepare();
    if (form.ShowModal() != vcl::mrOk) return false;
    // The values are copied out while the form is still alive, since it goes out of scope on
    // return. The key comes from the dialog, so one confirmed dialog gives one cash row however
    // often its record is offered.
    sum = dialog->Sum();
    key = dialog->RowKey();
    reason = dialog->Reason();
    return true;
}

// Settles whether a call that raised still produced a document, by comparing the next document
// number with the one read before the call. With 41 before and 42 after the operation was made;
// with 41 and 41 it was not. A negative number means it could not be read: a negative before gives
// false, and a negative after also tells the user that the outcome is unknown.
bool Tfr_KASSA_WRK::MadeAfterAll(int before) {
    const int after = NextDocumentNumber();
    if (before >= 0 && after > before) return true;
    if (after < 0) AddMessage("ККМ не ответила: выполнена ли операция, не известно. Проверьте отчёт ККМ.");
    return false;
}

// Returns the time as text for the database record, from the register if it answers and from this
// computer's clock otherwise. A refusal falls through to the last line just as an exception does,
// so a document already made is recorded even when its time cannot be read.
std::string Tfr_KASSA_WRK::DocumentTime() {
    try {
        if (DriverVersion() == 8) {
            // The register number has to be set before GetRegister, and the time is taken from the
            // driver only when that call returns 0.
            Put8("RegisterNumber", 17);
            if (Call8("GetRegister") == 0) return kassa_->fn_getDataKKMByString();
        } else {
            const rtl::TDateTime time = kassa_->GetDeviceDateTime();
            if (Answered10()) return rtl::FormatDateTime("yyyymmdd hh:nn:ss", time);
        }
    } catch (const std::exception& e) {
        AddMessage(std::string("Не могу прочитать время документа: ") + e.what());
    }
    return rtl::FormatDateTime("yyyymmdd hh:nn:ss", rtl::Now());
}

// Must be called only after the register has made the document and before another one is made,
// because the document's number is worked out from the counter as it stands now.
void Tfr_KASSA_WRK::RecordCash(int kind, rtl::Currency sum, const std::string& key, const std::string& reason) {
    int next = NextDocumentNumber();
    // One more try if the counter could not be read. If that fails too, the record goes out with
    // an empty number rather than not at all.
    if (next < 0) next = NextDocumentNumber();
    // The counter gives the number of the next document, so the one just made is one less: a
    // counter of 58 gives "57". Zero or a negative counter gives an empty text.
    const std::string number = next > 0 ? std::to_string(next - 1) : std::string();
    const std::string time = DocumentTime();
    const std::string money = common::MoneyToSQL(sum);
    common::TUnrecordedReceipt entry;
    entry.Key = key;
    entry.What = KindText(kind);
    entry.IdSession = SessionId;
    entry.Number = number;
    entry.DateTime = time;
    entry.Sum = sum;
    // The insert is the single statement governed by the "if not exists", so running the batch
    // again with the same key finds the row and adds nothing. The kind decides which columns are
    // filled: for kind 1 the sum goes to cashinput and the reason to idcahinput, while cashoutput
    // and idcashoutput are NULL; kind 2 is the reverse.
    entry.Batch = TmySQL_Work::Lines(
        {"if not exists (select 1 from dbo.aa_kkmcash where idkkmcash=" + TmySQL_Work::Quoted(key) + ")",
         "insert into dbo.aa_kkmcash (idkkmcash, cashinput, cashoutput, ncash, dtcash, idkindop, idsession, "
         "idcahinput, idcashoutput)",
         "values (" + TmySQL_Work::Quoted(key) + ", " + (kind == 1 ? money : "NULL") + ", " +
             (kind == 2 ? money : "NULL") + ", " + TmySQL_Work::Quoted(number) + ", " + TmySQL_Work::Quoted(time) +
             ", " + std::to_string(kind) + ", " + (SessionId == "NULL" ? "NULL" : TmySQL_Work::Quoted(SessionId)) +
             ", " + (kind == 1 ? OrNull(reason) : "NULL") + ", " + (kind == 2 ? OrNull(reason) : "NULL") + ");"});
    RecordRegisterOperation(entry);
    // The list of cash movements is reloaded after the record has been handed over, not before.
    LoadCashMoove();
}

// ---------------------------------------------------------------- driver 8

void Tfr_KASSA_WRK::CashIn8() {
    {
        TPortHold port(*this);
        if (!port.Taken()) return;
        if (Call8("GetStatus") != 0) {
            vcl::MessageDlg("Устройство ККМ занято", vcl::mtWarning, vcl::mbOK);
            AddMessage("Ошибка. Устройство ККМ занято.");
            return;
        }
    }
    // A missing session is reported as the text "NULL", not as an empty string.
    if (GetCurrentActiveSessionID() == "NULL") {
        AskOpenShift();
        return;
    }
    rtl::Currency sum;
    std::string key, reason;
    if (!ShowCashDialog(1, sum, key, reason)) return;
    // The port is taken again for the operation itself. If it cannot be had now, the confirmed
    // dialog is dropped with nothing sent to the register and nothing recorded.
    TPortHold port(*this);
    if (!port.Taken()) return;
    ResetMode8();
    SetMode8(1);
    WriteCashierAttributes8();
    // Read just before the command, because MadeAfterAll needs the counter from before the
    // operation; read later, it could already include the new document.
    const int before = NextDocumentNumber();
    Put8("Summ", sum.ToDouble());
    bool made = false;
    try {
        made = Call8("CashIncome") == 0;
        if (!made) vcl::MessageDlg("Ошибка внесения наличных", vcl::mtWarning, vcl::mbOK);
    } catch (const std::exception& e) {
        AddMessage(std::string("CashIncome -> ") + e.what());
        // An exception leaves the outcome open, unlike a non-zero code, which is a plain refusal.
        // The document counter decides, so cash the register did take in is still recorded.
        made = MadeAfterAll(before);
    }
    if (made) RecordCash(1, sum, key, reason);
    ShowRegisterSummary8();
}

// The counterpart of CashIn8 with a single port hold, taken at the top and kept through the dialog
// until the method returns.
void Tfr_KASSA_WRK::CashOut8() {
    TPortHold port(*this);
    if (!port.Taken()) return;
    if (Call8("GetStatus") != 0) {
        vcl::MessageDlg("Устройство ККМ занято", vcl::mtWarning, vcl::mbOK);
        AddMessage("Ошибка. Устройство ККМ занято.");
        return;
    }
    if (GetCurrentActiveSessionID() == "NULL") {
        // The hold is given back before the question because opening a shift takes the port for
        // itself in pr_OpenSmena8Driver.
        port.GiveBack();
        AskOpenShift();
        return;
    }
    rtl::Currency sum;
    std::string key, reason;
    if (!ShowCashDialog(2, sum, key, reason)) return;
    ResetMode8();
    SetMode8(1);
    const int before = NextDocumentNumber();
    Put8("Summ", sum.ToDouble());
    bool made = false;
    try {
        made = Call8("CashOutcome") == 0;
        if (!made) vcl::MessageDlg("Ошибка выплаты наличных", vcl::mtWarning, vcl::mbOK);
    } catch (const std::exception& e) {
        AddMessage(std::string("CashOutcome -> ") + e.what());
        made = MadeAfterAll(before);
    }
    if (made) RecordCash(2, sum, key, reason);
    ShowRegisterSummary8();
}

// ---------------------------------------------------------------- driver 10

void Tfr_KASSA_WRK::CashIn10() {
    // The hold sits in an optional so that it can be ended early with reset(); on the other ways
    // out the destructor ends it.
    std::optional<TLinkHold> link(std::in_place, *this);
    kassa_->_kkm_user_login = CashierName;
    kassa_->_kkm_user_inn = CashierInn;
    try {
        kassa_->LoadKKMUserLogin();
    } catch (const std::exception& e) {
        vcl::ShowMessage(std::string("_AtolKassa.LoadKKMUserLogin() -> ") + e.what());
    }
    if (GetCurrentActiveSessionID() == "NULL") {
        // The link is let go first, since AskOpenShift may go on to pr_OpenSmena10Driver, which
        // makes a hold of its own.
        link.reset();
        AskOpenShift();
        return;
    }
    vcl::ShowMessage("Код сессии: " + SessionId);
    rtl::Currency sum;
    std::string key, reason;
    if (ShowCashDialog(1, sum, key, reason)) {
        const int before = NextDocumentNumber();
        bool made = false;
        try {
            made = kassa_->CashIncome(sum) == 0;
            if (!made) {
                vcl::ShowMessage("CashIncome -> " + kassa_->fn_GetErrorMessages());
                // A refusal leaves the method at once, so neither the record nor the state check
                // at the end is reached. A cancelled dialog does reach that check.
                return;
            }
        } catch (const std::exception& e) {
            vcl::ShowMessage(std::string("CashIncome -> ") + e.what());
            if (!MadeAfterAll(before)) return;
        }
        RecordCash(1, sum, key, reason);
    }
    // The link is released before the state check, the same order as in the shift actions.
    link.reset();
    CheckSostKassa_10Ver();
}

// Follows the same steps as CashIn10 with kind 2. A refused call returns, a call that raised goes
// on only if the counter moved, and falling out of the try block normally means the payout was
// made.
void Tfr_KASSA_WRK::CashOut10() {
    std::optional<TLinkHold> link(std::in_place, *this);
    kassa_->_kkm_user_login = CashierName;
    kassa_->_kkm_user_inn = CashierInn;
    try {
        kassa_->LoadKKMUserLogin();
    } catch (const std::exception& e) {
        vcl::ShowMessage(std::string("_AtolKassa.LoadKKMUserLogin() -> ") + e.what());
    }
    if (GetCurrentActiveSessionID() == "NULL") {
        link.reset();
        AskOpenShift();
        return;
    }
    rtl::Currency sum;
    std::string key, reason;
    if (ShowCashDialog(2, sum, key, reason)) {
        const int before = NextDocumentNumber();
        try {
            if (kassa_->CashOutcome(sum) != 0) {
                vcl::ShowMessage(kassa_->fn_GetErrorMessages());
                return;
            }
        } catch (const std::exception& e) {
            vcl::ShowMessage(e.what());
            if (!MadeAfterAll(before)) return;
        }
        RecordCash(2, sum, key, reason);
    }
    link.reset();
    CheckSostKassa_10Ver();
}

// ---------------------------------------------------------------- correction receipts

void Tfr_KASSA_WRK::btnCorrectionIncomeClick(vcl::TObject*) {
    MakeCorrectionReceipt(1);
}

void Tfr_KASSA_WRK::btnCorrectionExpenseClick(vcl::TObject*) {
    MakeCorrectionReceipt(2);
}

void Tfr_KASSA_WRK::MakeCorrectionReceipt(int kind) {
    RunAction([this, kind] { Correction(kind); });
}

// Makes one correction receipt through driver 8: kind 1 corrects income, kind 2 expense. Two flags
// carry the result: open is set once OpenCheck succeeds, closed once the receipt is known to be
// complete, and only closed leads to a database record.
void Tfr_KASSA_WRK::Correction(int kind) {
    if (DriverVersion() != 8) {
        AddMessage("Чек коррекции формируется только через драйвер 8");
        return;
    }
    if (vcl::MessageDlg("Продолжить Формирование чека коррекции?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes)
        return;
    const std::string caption = kind == 1 ? "Коррекция прихода" : "Коррекция расхода";
    rtl::Currency sum;
    {
        vcl::TForm form(this);
        form.SetName("frmCorrection");
        form.SetCaption(caption);
        form.SetPosition(vcl::poMainFormCenter);
        auto* dialog = new Tfr_formCorrection(&form);
        if (form.ShowModal() != vcl::mrOk) return;
        sum = dialog->Sum();
    }
    // the record's key, made once: a record offered again keeps it
    const std::string key = rtl::GUIDToString(rtl::CreateGUID());
    TPortHold port(*this);
    if (!port.Taken()) return;
    ResetMode8();
    SetMode8(1);
    Put8("OperatorName", CashierName);
    if (Call8("NewDocument") != 0) {
        vcl::MessageDlg("Ошибка ККМ - метод NewDocument()", vcl::mtError, vcl::mbOK);
        AddMessage("Ошибка метода NewDocument()");
        return;
    }
    Put8("AttrNumber", 1021);
    Put8("AttrValue", CashierName);
    // The attribute's number and value are set first and then written by this call. A refusal is
    // only logged and the receipt goes on.
    if (const int code = Call8("WriteAttribute"); code != 0)
        AddMessage("Метод WriteAttribute при записи в номер 1021 значения " + CashierName + " выдал ошибку " +
                   std::to_string(code));
    // The last reading before the receipt is opened, kept for the question to the register further
    // down.
    const int before = NextDocumentNumber();
    bool open = false;
    bool closed = false;
    try {
        Put8("CheckType", kind == 1 ? 7 : 9);
        Put8("CheckMode", 1);
        if (Call8("OpenCheck") != 0) {
            AddMessage("Чек коррекции не открыт: " + Get8("ResultDescription").AsString());
            // With the opening refused there is nothing to close or cancel, so the method leaves
            // directly.
            return;
        }
        open = true;
        Put8("Name", caption);
        Put8("Price", sum.ToDouble());
        Put8("Quantity", 1);
        Put8("Department", 0);
        Put8("TaxTypeNumber", 4);
        // A refused line is turned into an exception so that it skips CloseCheck and joins the
        // path that cancels the open receipt.
        if (Call8("Registration") != 0) throw rtl::Exception(Get8("ResultDescription").AsString());
        Put8("TypeClose", 0);
        closed = Call8("CloseCheck") == 0;
        if (!closed) AddMessage("Чек коррекции не закрыт: " + Get8("ResultDescription").AsString());
    } catch (const std::exception& e) {
        AddMessage(std::string("Чек коррекции -> ") + e.what());
    }
    if (open && !closed) {
        // the register is asked whether it made the document after all: no receipt open, the counter moved
        try {
            // Both signs are needed. If the counter stood at 120, CloseCheck raised, no receipt is
            // open and the counter now reads 121, the receipt counts as closed and is recorded as
            // number 120. While a receipt is still open the counter is not even asked.
            closed = Get8("CheckState").AsInteger() == 0 && MadeAfterAll(before);
        } catch (const std::exception&) {
            closed = false;
        }
    }
    // The state is asked here whatever the open flag says, because OpenCheck may raise after the
    // register has opened the receipt, and the flag is then still false.
    if (!closed) {
        // a receipt the register still holds open is cancelled
        try {
            if (Get8("CheckState").AsInteger() != 0) Call8("CancelCheck");
        } catch (const std::exception& e) {
            AddMessage(std::string("CancelCheck -> ") + e.what());
        }
        ShowRegisterSummary8();
        return;
    }
    int next = NextDocumentNumber();
    if (next < 0) next = NextDocumentNumber();
    const std::string number = next > 0 ? std::to_string(next - 1) : std::string();
    std::string time;
    try {
        Put8("RegisterNumber", 17);
        Call8("GetRegister");
        time = kassa_->fn_getDataKKMByString();
    } catch (const std::exception&) {
        time = rtl::FormatDateTime("yyyymmdd hh:nn:ss", rtl::Now());
    }
    common::TUnrecordedReceipt entry;
    entry.Key = key;
    entry.What = kind == 1 ? "чек коррекции прихода" : "чек коррекции расхода";
    entry.IdSession = SessionId;
    entry.Number = number;
    entry.DateTime = time;
    entry.Sum = sum;
    // The key travels as @newid and the kind as @idPrihodRashod. The procedure takes its arguments
    // by position, so their order in the last line matters. A session of "NULL" is passed as an
    // SQL NULL, not as quoted text.
    entry.Batch = TmySQL_Work::Lines(
        {"declare @newid uniqueidentifier;", "declare @idDoctor int;", "declare @idglobal_Clinic uniqueidentifier;",
         "declare @idPrihodRashod int;", "declare @Summa money;", "declare @ncash nvarchar(50);",
         "declare @DtChecka datetime;", "declare @idsession uniqueidentifier;",
         "set @newid=" + TmySQL_Work::Quoted(key) + ";", "set @idDoctor=" + std::to_string(DoctorId) + ";",
         "set @idglobal_Clinic=dbo.getClinicID();", "set @idPrihodRashod=" + std::to_string(kind) + ";",
         "set @Summa=" + common::MoneyToSQL(sum), "set @ncash=" + TmySQL_Work::Quoted(number),
         "set @DtChecka=" + TmySQL_Work::Quoted(time),
         "set @idsession=" + (SessionId == "NULL" ? std::string("NULL") : TmySQL_Work::Quoted(SessionId)),
         "exec dbo.pr_kkm_inputCorrectirovka @newid,@idDoctor,@idglobal_Clinic, @idPrihodRashod,@Summa,@ncash,"
         "@DtChecka,@idsession  "});
    RecordRegisterOperation(entry);
    LoadCashMoove();
    ShowRegisterSummary8();
}

} // namespace till
