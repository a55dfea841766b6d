#pragma once
// Tmknew_KKM: receipts without a cashier's frame - the sale and the return receipt of a bill paid through
// a payment link, and the refund receipts of a client's remaining balance and of an unspent advance -
// over its own TAtolKassa (driver 10 only), with a progress log TmkLog and its SQL worker. Every receipt is
// recorded through a stored procedure, and only when the register confirmed it closed. The records are
// made once per link, check or payment; a record that fails after a closed receipt is offered again with
// the same identifiers and, when given up, its batch and the receipt number go to the log file and the
// receipt stays in the journal of unrecorded receipts, offered again by the next run of the operation.
//
// One object per operation: create, point SqlWork() at the server connection, set the fields, then
// LoadKKMSettings and the operation. Main thread only; the one-second pauses of the link sale process
// window messages on the installed clock.

#include "common/kassa/TAtolKassa.h"

#include "rtl/Currency.h"
#include "rtl/TStringList.h"
#include "vcl/Classes.h"

#include <memory>
#include <string>

namespace common {

class TmySQL_Work;

// The progress log of the receipt processor: lines "yyyymmdd hh:nn:ss > text", newest first, written over
// its file ("c:\corvalt\log\kkmlog_yyyymmdd_hhnnss.txt", mapped into the data root) at each save.
class TmkLog : public vcl::TComponent {
public:
    explicit TmkLog(vcl::TComponent* owner);
    void SetFileName(const std::string& name) { fileName_ = name; }
    const std::string& FileName() const { return fileName_; }
    void Add(const std::string& text);
    // Any failure (a missing folder) is ignored.
    void SaveToFile();
    const rtl::TStringList& Lines() const { return lines_; }

private:
    rtl::TStringList lines_;
    std::string fileName_;
};

class Tmknew_KKM : public vcl::TComponent {
public:
    explicit Tmknew_KKM(vcl::TComponent* owner);
    ~Tmknew_KKM() override;

    TAtolKassa& Kassa() { return *kassa_; }
    TmkLog& Log() { return *log_; }
    TmySQL_Work& SqlWork() { return *sql_; }

    // ---- fields with their writers
    std::string IdKKM, UserLog, IdGlobalClinic, IdModulSystem, IdLink, IdClienta, IdBankTerminal, IdVidPay;
    std::string SNKKM, IdSession = "NULL", DtCheck, NCheck, BuyerEmail;
    int IdPay = 0;
    bool SkipHeader = false, SaveLog = false;
    int PayKind = -1, DepartmentCash = 0, DepartmentCard = 0, NoSession = 0, ShiftState = -1, ReceiptNumber = 0;
    void SetIdKKM(const std::string& v) { IdKKM = v; }
    void SetUserLog(const std::string& v) { UserLog = v; }
    void SetIdGlobalClinic(const std::string& v) { IdGlobalClinic = v; }
    void SetSkipHeader(bool v) { SkipHeader = v; }
    void SetIdModulSystem(const std::string& v);
    void SetIdLink(const std::string& v) { IdLink = v; }
    void SetIdClienta(const std::string& v) { IdClienta = v; }
    void SetIdBankTerminal(const std::string& v) { IdBankTerminal = v; }
    void SetIdPay(int v) { IdPay = v; }
    // Strips the braces, then sets PayKind for the cash, card and settlement-account kinds.
    void SetIdVidPay(const std::string& v);
    void SetPayKind(int v) { PayKind = v; }
    void SetDepartmentCash(int v) { DepartmentCash = v; }
    void SetDepartmentCard(int v) { DepartmentCard = v; }
    void SetSNKKM(const std::string& v) { SNKKM = v; }
    void SetIdSession(const std::string& v) { IdSession = v; }
    void SetNoSession(int v) { NoSession = v; }
    void SetShiftState(int v) { ShiftState = v; }
    void SetDtCheck(const std::string& v) { DtCheck = v; }
    void SetReceiptNumber(int v) { ReceiptNumber = v; }
    void SetBuyerEmail(const std::string& v) { BuyerEmail = v; }
    void SetSaveLog(bool v) { SaveLog = v; }

    void Reset();
    // Processes window messages and sleeps 10 ms at a time until n seconds passed on the installed clock.
    static void WaitSeconds(int n);
    void LoadKKMSettings();
    void LoadKassirNameAndINN();
    void LoadDepartments();
    void OpenKKMAndCheckSession();
    std::string LoadActiveSession();
    std::string LoadDefaultKKM();
    void QueryShift();
    void PrintCardHeader();
    bool CanCreateCheck();
    bool CanReturnCheck();
    // Pays the link's payments for the operation (1 sale, 2 return) and closes the receipt.
    TReceiptOutcome PayLinkPositions(int operation);
    void PrintSellCheckOfLink();
    void PrintReturnCheckOfLink();
    // After a link receipt: the register was asked for it and did not make it - no open shift, a position
    // refused, or the receipt cancelled when its payments or its close were refused. A receipt the register
    // may have closed (no answer after the close) is not refused.
    bool ReceiptRefused() const { return refused_; }
    void ReturnPersonalAccountRest(rtl::Currency sum);
    void ReturnPrepaid(rtl::Currency sum);
    static std::string StripBraces(const std::string& text);

    // The register name a driver settings string selects (what the log shows of it).
    static std::string RegisterNameOf(const std::string& settings);

private:
    bool DriverUsable();
    std::string DeviceTime();
    void RefundReceipt(rtl::Currency sum, bool advance);
    void LinkReceipt(bool sale);
    void LinkReceiptBody(bool sale, bool& open);
    void RefundReceiptBody(rtl::Currency sum, bool advance, bool& open);
    // A driver call raised in the middle of a receipt: the open receipt is cancelled, nothing recorded.
    void Abandon(const std::string& error, bool open);
    // The register's date and time, or the one read before when it cannot be read now.
    std::string DeviceTimeOr(const std::string& fallback);
    // Writes the receipt to the journal of unrecorded receipts (ReceiptJournal.h), then runs its record
    // batch until it succeeds or the user gives it up (then batch and number go to the log). A record given
    // up stays in the journal under its key, and the same operation, also in a later run of the program,
    // offers it again instead of printing.
    bool Record(const std::string& batch, const std::string& name, const std::string& key, rtl::Currency sum);
    bool OfferUnrecorded(const std::string& key, const std::string& name);

    std::unique_ptr<TmySQL_Work> sql_;
    std::unique_ptr<TmkLog> log_;
    std::unique_ptr<TAtolKassa> kassa_;
    int createdDriver_ = 0;
    bool refused_ = false;
};

} // namespace common
