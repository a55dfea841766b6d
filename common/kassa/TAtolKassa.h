#pragma once
// TAtolKassa: the one object through which the system drives a fiscal register.
//
// It creates the register's late-bound driver ("AddIn.Fptr10", driver 10, tried first; "AddIn.FprnM8",
// driver 8, otherwise), keeps the cashier and fiscal-format values that receipts need, takes snapshots of
// the register's state, prints receipts, reports and cash operations, reads the shift's totals, and
// collects error texts in a list ("yyyymmdd hh:nn:ss.zzz>text", newest first) instead of raising.
//
// Every LIBFPTR_ value is read from the driver object by name at the moment of the call; the object
// stores none. Fiscal tags go as plain numbers (1008, 1021, 1203, 1212, 1214, 2108). Money is
// rtl::Currency; doubles appear only at the driver.
//
// Closing a receipt says what became of it (TReceiptOutcome): closed, cancelled, or unconfirmed (the
// register fell silent after the close and still did not answer when asked again). Callers record a
// receipt in the database only when it was closed.
//
// Used on the main thread of its module; one object per operation or window. The driver-10 queries and
// the receipt commands catch nothing unless said so: a failing late-bound call raises to the caller.

#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/TStringList.h"
#include "rtl/Variant.h"
#include "vcl/Classes.h"

#include <memory>
#include <string>

namespace com {
class IDispatchObject;
}

namespace common {

class TmySQL_Work;

struct TKKMReceiptState {
    int ReceiptType = 0;
    int ReceiptNumber = 0;
    int DocumentNumber = 0;
    double ReceiptSum = 0;
    double Remainder = 0;
    double Change = 0;
    rtl::TDateTime DateTime;
};

// What CloseReceipt made of the open receipt.
enum class TReceiptOutcome {
    Closed,      // the register confirmed the document closed (printing finished or attempted)
    Cancelled,   // the register reported it not closed and it was cancelled (or it is gone unclosed)
    Unconfirmed, // the register did not answer: nothing was cancelled, nothing may be recorded
};

// Module identifiers that select the tag 1212 and 1214 values.
inline constexpr const char* kModuleSales = "BD4D99CB-3CBE-4E69-ADFA-A37A461AA42A";
inline constexpr const char* kModuleDeposits = "619603C3-9D26-4250-963D-8BDE03D80759";
inline constexpr const char* kModulePaybacks = "08562AFF-29C9-4A5C-BD1D-41EC946125DF";
inline constexpr const char* kModuleRefunds = "53B351CB-87A6-4D82-B170-8CD5BB9B398F";

// The access password driver 8 expects for SetMode: the value "KassaPassword8" of HKLM
// "SOFTWARE\CORVALT\MAIN", "30" (the drivers' factory setting) without it.
std::string Driver8AccessPassword();

// A currency value as a T-SQL number: "." as the decimal separator, no thousands separator, in any
// locale ("1234.5", "-0.01", "0").
std::string MoneyToSQL(rtl::Currency value);

class TAtolKassa : public vcl::TComponent {
public:
    explicit TAtolKassa(vcl::TComponent* owner);
    ~TAtolKassa() override;

    // ---- published
    bool _isReady = false;
    std::string _kkmPropertes;
    std::string _DriverVersion() { return Get_DriverVersion(); }
    std::string _SN() { return Get_SN(); }
    int _ErrorCounts() const { return Get_ErrorCounts(); }
    std::string _kkm_user_login;
    std::string _kkm_user_inn;
    int _PredmetRascheta = 0;
    std::string _Version_FFD;
    int _PaymentMode = 0;
    std::string _idModulSystem;
    int _ErrCodeRegistration = 0;
    void Set_ErrCodeRegistration(int v) { _ErrCodeRegistration = v; }

    // ---- public fields
    int _DriverNumber = 0;
    std::string _idKKM;
    bool _isElectronic = false;
    bool _isSendToBuyer = false;
    std::string _BuyerContact;
    int _DelayMs = 0;
    bool _useTag2108 = true;
    int _Tag2108Value = 0;
    std::string _Discount;
    std::string _DocumentCode;
    int _LastErrorCode = 0;
    std::string _LastErrorText;
    int _ShiftState = 0;
    std::string _ShiftStateText;
    rtl::TDateTime _ShiftDateTime;
    // What the unconfirmed-close log line names: the caller's check id and the receipt's sum.
    std::string _CheckId;
    rtl::Currency _CheckSum;
    // What the register said when it refused the last receipt close (empty: the close was not refused).
    std::string _CloseRefusal;
    // The register's document number read when the receipt was opened (-1: not known).
    int _DocNumberBeforeOpen = -1;

    // status snapshot (QueryStatus)
    int _statusOperatorId = 0, _statusLogicalNumber = 0, _statusShiftState = 0, _statusModel = 0,
        _statusMode = 0, _statusSubmode = 0, _statusReceiptNumber = 0, _statusDocumentNumber = 0,
        _statusShiftNumber = 0, _statusReceiptType = 0, _statusLineLength = 0, _statusLineLengthPix = 0;
    double _statusReceiptSum = 0;
    bool _statusFiscal = false, _statusFnFiscal = false, _statusFnPresent = false, _statusInvalidFn = false,
         _statusCashDrawerOpened = false, _statusPaperPresent = false, _statusPaperNearEnd = false,
         _statusCoverOpened = false, _statusConnectionLost = false, _statusPrinterError = false,
         _statusCutError = false, _statusOverheat = false, _statusBlocked = false;
    rtl::TDateTime _statusDateTime;
    std::string _statusSerialNumber, _statusModelName, _statusUnitVersion;

    // The driver object (frames call its members directly); null without a driver.
    const std::shared_ptr<com::IDispatchObject>& KKMObj() const { return driver_; }
    TmySQL_Work& SqlWork() { return *sql_; }
    const rtl::TStringList& OperationLog() const { return log_; }
    const rtl::TStringList& ErrorList() const { return errors_; }

    // ---- object, state, errors
    void OpenKKM();
    void CloseKKM();
    void QueryStatus();
    void QueryShiftState();
    void QueryReceiptState(TKKMReceiptState& state);
    rtl::TDateTime GetDeviceDateTime();
    std::string QuerySerialNumber();
    rtl::Currency GetCashSum();
    std::string Get_SN();
    std::string Get_DriverVersion();
    int Get_ErrorCounts() const { return errors_.Count(); }
    std::string fn_getDataKKMByString();
    void SaveError(const std::string& text);
    void AddLog(const std::string& text);
    std::string fn_GetErrorMessages();
    void LoadFFDVersion();
    void ApplyDeviceSettings(const std::string& settings);
    std::string GetDeviceSettings();
    void ShowProperties();

    // ---- receipts
    void OperatorLogin();
    void SetReceiptElectronically();
    void SetBuyerContactTag();
    void OpenSellReceipt();
    void OpenSellReturnReceipt();
    void PrintReceiptHeader();
    void PrintText(int alignment, const std::string& text);
    void RegisterPosition(const std::string& name, int department, rtl::Currency price, double quantity,
                          rtl::Currency sum);
    void RegisterPositionWithTax(const std::string& name, int department, rtl::Currency price, double quantity,
                                 rtl::Currency sum, int taxCode);
    // Never raises: a driver call that raises while closing counts as a register that did not answer.
    TReceiptOutcome CloseReceipt(int paymentKind);
    void CancelReceipt();
    // The number of the receipt just closed: the register's next document number less one; when the register
    // cannot be read, the number noted before opening (no other document takes a number while a receipt is
    // open). Never raises.
    int ClosedReceiptNumber();
    static std::string fnsys_ResultTextOfCheckKM(int code);
    void SetUseMeasureUnitTag(bool v) { _useTag2108 = v; }
    void SetMeasureUnitValue(int v) { _Tag2108Value = v; }
    void WriteAttr_Kassira();
    void WriteAttr_Pokupatel(const std::string& contact);
    void LoadFFDparametrsByIdModulFromDB();
    int GetTaxValueOfModule(const std::string& moduleCode);
    bool GetMenuParamBool(const std::string& paramId);
    std::string GetMenuParamText(const std::string& paramId);
    bool GetParam4316D6F9();
    bool GetUseTag2108Param();
    bool GetParamE43664AE();
    int GetParamC8D5E70D();
    void LoadKassirNameAndINN(const std::string& login, const std::string& clinicId);

    // ---- shift, reports, cash, totals (driver 10); X, Z and cash return the driver's result
    void LoadKKMUserLogin();
    // The driver's result of openShift (below 0: refused, its error kept in the error list; the check of the
    // document that follows shows the driver's error as before).
    int OpenShift();
    int PrintXReport();
    int CloseSmena();
    int CashIncome(rtl::Currency sum);
    int CashOutcome(rtl::Currency sum);
    rtl::Currency GetCashSumTotal();
    rtl::Currency GetCashInSum();
    rtl::Currency GetCashOutSum();
    int GetCashInCount();
    int GetCashOutCount();
    rtl::Currency GetRevenue();
    rtl::Currency GetRegistrationsSum(int receiptCode);
    rtl::Currency GetCancellationSum(int receiptCode);
    rtl::Currency GetPaymentSum(int receiptCode, int paymentCode);
    rtl::Currency GetPaymentSumAll(int receiptCode);

    // The driver's name of a tax code, receipt type code and payment type code ("" for none sent).
    static std::string TaxTypeName(int taxCode);
    static std::string ReceiptTypeName(int receiptCode);
    static std::string PaymentTypeName(int paymentCode);

private:
    int C(const std::string& name);
    void SetParam(int id, const rtl::Variant& value);
    int Command(const char* name);
    void SetDataType(const char* kind);
    int GetInt(const char* param);
    double GetDouble(const char* param);
    bool GetBool(const char* param);
    std::string GetString(const char* param);
    rtl::TDateTime GetDateTime(const char* param);
    std::string DriverError();
    void ShowDriverError();
    void OpenReceiptOfType(const char* type);
    void RegisterPositionCore(const std::string& name, int department, rtl::Currency price, double quantity,
                              rtl::Currency sum, const std::string& taxType);
    void ContinuePrintLoop();
    int SafeCommand(const char* name);
    std::string SafeErrorDescription();
    TReceiptOutcome ResolveUnconfirmed();
    rtl::Currency QuerySum(const char* kind, int receiptCode, int paymentCode);
    void Print8(const std::string& text, int alignment);
    static void AddTimed(rtl::TStringList& list, const std::string& text);

    std::shared_ptr<com::IDispatchObject> driver_;
    std::unique_ptr<TmySQL_Work> sql_;
    rtl::TStringList log_;
    rtl::TStringList errors_;
};

} // namespace common
