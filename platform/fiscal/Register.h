#pragma once
// The emulated fiscal register behind the two driver objects.
//
// A register is a folder: "state" holds its fiscal memory (shift, open receipt, counters, totals, cash in
// the drawer), "journal.txt" every document it "printed", "faults.ini" the faults it is told to play,
// "register.ini" its identity (serial number, model). Every operation locks the folder, reads the state,
// checks its rules, writes the state back atomically and appends what it printed to the journal, so that
// several driver objects and several programs share one register and a shift stays open across runs.
//
// Money is held in kopecks; quantities are doubles. An operation that the register refuses throws
// EFiscalError with one of the error codes below; nothing of the state changes then.

#include "rtl/Exception.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fiscal {

using Money = std::int64_t; // kopecks

// Wall time of the register: seconds since 1970-01-01 00:00 of the register's own (local) clock.
using WallSeconds = std::int64_t;
using ClockFunction = std::function<WallSeconds()>;

enum class ErrorCode : int {
    Ok = 0,
    NoConnection = 1,
    NoPaper = 2,
    ShiftExpired = 3,
    ShiftClosed = 4,
    ShiftOpened = 5,
    ReceiptClosed = 6,
    ReceiptOpened = 7,
    NotPaid = 8,
    NonCashOverpaid = 9,
    NotEnoughCash = 10,
    EmptyReceipt = 11,
    InvalidParam = 12,
    MissingParam = 13,
    DocumentNotClosed = 14,
    InvalidMode = 15,
    WrongPassword = 16,
    NotSupported = 17,
    ConnectionClosed = 18,
    Internal = 19,
};

// The register's description of an error code ("Ошибок нет" for Ok).
std::string ErrorText(ErrorCode code);

class EFiscalError : public rtl::Exception {
public:
    EFiscalError(ErrorCode code, std::string detail = {});
    ErrorCode Code() const noexcept { return code_; }

private:
    ErrorCode code_;
};

enum class ReceiptType : int {
    None = 0,
    Sell = 1,
    SellReturn = 2,
    SellCorrection = 3,
    Buy = 4,
    BuyReturn = 5,
    BuyCorrection = 6,
};
constexpr int kReceiptTypes = 7; // index 0 unused

// Payment kinds: cash, electronically, prepaid (advance), credit, other, and the five extra kinds 6..10.
enum class PaymentType : int {
    Cash = 0,
    Electronically = 1,
    Prepaid = 2,
    Credit = 3,
    Other = 4,
    Type6 = 5,
    Type7 = 6,
    Type8 = 7,
    Type9 = 8,
    Type10 = 9,
};
constexpr int kPaymentTypes = 10;

enum class TaxType : int {
    Department = 0, // the department's own tax
    No = 1,
    Vat0 = 2,
    Vat5 = 3,
    Vat7 = 4,
    Vat10 = 5,
    Vat20 = 6,
    Vat105 = 7,
    Vat107 = 8,
    Vat110 = 9,
    Vat120 = 10,
};
constexpr int kTaxTypes = 11;

enum class Alignment : int { Left = 0, Center = 1, Right = 2 };

enum class ShiftState : int { Closed = 0, Opened = 1, Expired = 2 };

enum class Fault : int {
    PaperOut = 0,        // printing fails: receipts close but stay unprinted, reports and texts fail
    NotClosedAfterClose, // closing a receipt leaves it open (the register reports "not closed")
    CommunicationLost,   // every call fails with "no connection"
    ShiftOver24Hours,    // the open shift is treated as older than 24 hours
    CallRaises,          // a call of a driver object's method fails as a broken late-bound call (raises)
};
constexpr int kFaults = 5;
const char* FaultName(
    Fault fault); // the key in faults.ini: paper_out, not_closed, no_connection, shift_expired, call_raises

struct Position {
    std::string name;
    Money price = 0;
    double quantity = 1;
    Money sum = 0; // the position's sum; computed from price and quantity when not given
    int department = 0;
    std::optional<TaxType> tax;
    std::map<int, std::string> tags; // further fiscal tags as sent (1212, 1214, 2108, ...)
};

struct Payment {
    PaymentType type = PaymentType::Cash;
    Money sum = 0;
};

struct Receipt {
    ReceiptType type = ReceiptType::None;
    bool electronic = false;
    std::string buyerContact; // tag 1008
    std::string cashier;      // tag 1021
    std::string cashierInn;   // tag 1203
    std::vector<Position> positions;
    std::vector<Payment> payments;
    std::vector<std::string> lines; // texts printed inside the receipt
    Money Total() const;
    Money Paid() const;
    Money NonCashPaid() const;
};

// Counters of one shift (cleared when a shift opens).
struct ShiftTotals {
    std::array<Money, kReceiptTypes> registrationsSum{};
    std::array<std::int64_t, kReceiptTypes> registrationsCount{};
    std::array<Money, kReceiptTypes> cancellationsSum{};
    std::array<std::int64_t, kReceiptTypes> cancellationsCount{};
    std::array<std::int64_t, kReceiptTypes> receiptsCount{};
    std::array<std::array<Money, kPaymentTypes>, kReceiptTypes> payments{}; // [receipt type][payment type]
    Money cashInSum = 0;
    std::int64_t cashInCount = 0;
    Money cashOutSum = 0;
    std::int64_t cashOutCount = 0;
    Money Revenue() const; // sales (and sale corrections) less sale returns
};

// The last document the register made and whether it was closed and printed.
struct LastDocument {
    std::int64_t number = 0;
    bool closed = true;
    bool printed = true;
    ReceiptType receiptType = ReceiptType::None;
    Money sum = 0;
    Money change = 0;
    WallSeconds time = 0;
    std::uint32_t fiscalSign = 0;
};

struct RegisterState {
    // identity
    std::string serialNumber;
    std::string modelName;
    int model = 0;
    std::string unitVersion;
    // shift
    bool shiftOpen = false;
    std::int64_t shiftNumber = 0; // number of the current (or last) shift
    WallSeconds shiftOpened = 0;
    WallSeconds shiftClosed = 0;
    bool shiftForcedExpired = false;
    // numbering
    std::int64_t lastDocumentNumber = 0;
    std::int64_t lastReceiptNumber = 0; // within the shift
    // the cashier logged in
    std::string cashier;
    std::string cashierInn;
    // money
    Money cashInDrawer = 0;
    Money grandTotal = 0; // non-resettable total of sales
    ShiftTotals totals;
    // the open receipt (type None when no receipt is open)
    Receipt receipt;
    LastDocument last;
    // the document waiting to be printed (after a close interrupted by paper out)
    std::string pendingPrint;
};

class Register {
public:
    struct Options {
        std::filesystem::path folder; // the register's folder; created when missing
        ClockFunction clock;          // the register's clock; the process clock when empty
        bool durable = true;          // sync the state file to disk after each write
    };

    explicit Register(Options options);
    ~Register();
    Register(const Register&) = delete;
    Register& operator=(const Register&) = delete;

    const std::filesystem::path& Folder() const noexcept { return options_.folder; }
    std::filesystem::path JournalPath() const;
    WallSeconds Now() const;

    // Snapshot of the state as the register now sees it (reads the state file).
    RegisterState State() const;
    ShiftState CurrentShiftState() const;
    static ShiftState ShiftStateOf(const RegisterState& state, WallSeconds now);

    // --- operations (each is one command of the register) ---
    void CheckConnection() const; // fails with NoConnection under that fault
    void OperatorLogin(const std::string& cashier, const std::string& inn);
    void OpenShift(bool electronic);
    void OpenReceipt(ReceiptType type, bool electronic, const std::string& buyerContact,
                     const std::string& cashier = {}, const std::string& inn = {});
    void AddPosition(const Position& position);
    void Pay(PaymentType type, Money sum);
    // Closes the open receipt; with remainderType the unpaid rest is paid by that kind.
    void CloseReceipt(std::optional<PaymentType> remainderType);
    void CancelReceipt();
    // Prints the document left unprinted; nothing to do when none is pending.
    void ContinuePrint();
    void PrintText(const std::string& text, Alignment alignment);
    void XReport(bool electronic);
    void ZReport(bool electronic);
    void CashIncome(Money sum, bool electronic);
    void CashOutcome(Money sum, bool electronic);

    // --- faults (test hook; the same as writing faults.ini) ---
    // count > 0: the next count occurrences fail; -1: always; 0: off.
    void SetFault(Fault fault, int count);
    int FaultCount(Fault fault) const;
    // Consumes one occurrence of a fault; true when it is to be played now.
    bool TakeFault(Fault fault);

    // Settings of the register kept in register.ini (serial_number, model_name, auto_open_shift).
    void SetIdentity(const std::string& serialNumber, const std::string& modelName);

private:
    struct Lock;
    template <typename F> void Mutate(F&& change);
    RegisterState Load() const;
    void Save(const RegisterState& state) const;
    std::map<std::string, int> LoadFaults() const;
    void SaveFaults(const std::map<std::string, int>& faults) const;
    bool TakeFault(std::map<std::string, int>& faults, Fault fault) const;
    void AppendJournal(const std::string& text) const;
    bool AutoOpenShift() const;

    Options options_;
};

// Money conversions used by the drivers.
Money MoneyFromDouble(double rubles);
double MoneyToDouble(Money kopecks);
std::string FormatMoney(Money kopecks); // "1234.50"

// The clock and the folder of registers used by the driver objects.
WallSeconds SystemWallClock();
// Days since 1899-12-30 (the date-time of the automation layer) of a wall time, and back.
double WallToDateTime(WallSeconds seconds);
WallSeconds DateTimeToWall(double dateTime);

} // namespace fiscal
