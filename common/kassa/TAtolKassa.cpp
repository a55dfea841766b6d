/*
 * Drives a fiscal cash register through an automation object, driver 10 or else driver 8, and
 * reads cashier, tax and menu settings from the database. Driver 10 work follows one pattern:
 * SetParam fills parameters, Command runs a method, and the typed getters read its results. A sale
 * goes through OpenReceiptOfType, then one registration per position, then CloseReceipt, which
 * judges the outcome partly by the document number saved at opening. Cashier, buyer contact,
 * electronic flag and tag values are shared members and must be set before the step that sends
 * them. Failures collect in an error list that fn_GetErrorMessages hands over.
 */
#include "common/kassa/TAtolKassa.h"

#include "common/foundation/TmySQL_Work.h"

#include "com/ClassRegistry.h"
#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "fiscal/Drivers.h"
#include "os/TRegistry.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace common {

namespace {

constexpr const char* kFptr10 = "AddIn.Fptr10";
constexpr const char* kFprnM8 = "AddIn.FprnM8";
constexpr const char* kMainKey = "SOFTWARE\\CORVALT\\MAIN";

// Fiscal tags sent as plain numbers.
constexpr int kTagBuyerContact = 1008;
constexpr int kTagCashier = 1021;
constexpr int kTagCashierInn = 1203;
constexpr int kTagSubject = 1212;
constexpr int kTagMethod = 1214;
constexpr int kTagMeasureUnit = 2108;

// The register drivers this system has installed, the emulated drivers 10 and 8, are registered when
// the client library loads: every program that drives a register through it (the shell, its modules)
// finds them, though nothing else in it names the drivers' library.
struct InstalledDrivers {
    InstalledDrivers() { fiscal::RegisterDrivers(); }
} const kInstalledDrivers;

// These limits bound the dialogs, so a register that keeps failing cannot hold the cashier in a
// loop without end.
constexpr int kMaxCloseQuestions = 3;
constexpr int kMaxPrintMessages = 3;

// Pads for date parts: 7 gives "07", while a longer number is kept whole.
std::string Pad2(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

} // namespace

std::string MoneyToSQL(rtl::Currency value) {
    return value.ToString();
}

// ---------------------------------------------------------------- creation

TAtolKassa::TAtolKassa(vcl::TComponent* owner) : vcl::TComponent(owner) {
    // 1. starting values; the lists are members. 2. nothing to initialise for automation here.
    _DriverNumber = 0;
    _ErrCodeRegistration = 0;
    _isElectronic = false;
    // 3./4. driver 10 first, driver 8 only when 10 cannot be created
    try {
        // _isReady says that a driver object exists. It does not say that the device answered,
        // since a failure to attach below goes only to the error list.
        driver_ = com::CreateOleObject(kFptr10);
        _DriverNumber = 10;
        _isReady = true;
        AddLog("Работаем с 10 драйвером. Создали объект.");
    } catch (const rtl::Exception& e) {
        SaveError(std::string("Скорее всего не установлен драйвер ккм Версии 10 : ") + e.Message());
        _isReady = false;
    }
    // When driver 8 succeeds here, the message about driver 10 is still in the error list, so
    // entries there do not by themselves mean that no driver was found.
    if (!driver_) {
        try {
            driver_ = com::CreateOleObject(kFprnM8);
            _DriverNumber = 8;
            _isReady = true;
            AddLog("Работаем с 8 драйвером. Создали объект.");
        } catch (const rtl::Exception& e) {
            SaveError(std::string("Скорее всего не установлен драйвер ккм Версии 8 : ") + e.Message());
            _isReady = false;
        }
    }
    // 5. attach the device
    if (driver_) {
        try {
            // The two drivers attach by different methods, and calling the wrong one would raise.
            if (_DriverNumber == 8) {
                driver_->Call("AddDevice");
            } else {
                driver_->Call("open");
                AddLog("Open ККМ.");
            }
        } catch (const rtl::Exception& e) {
            SaveError(std::string("Не могу добавить устройство ККМ : ") + e.Message());
        }
        try {
            // An exception from this property is swallowed, and creation goes on without the
            // window handle.
            driver_->Put("ApplicationHandle",
                         rtl::Variant(static_cast<long long>(vcl::Application ? vcl::Application->Handle() : 0)));
        } catch (const rtl::Exception&) {
        }
    }
    // 6. format version
    try {
        LoadFFDVersion();
    } catch (const rtl::Exception&) {
        _Version_FFD = "1";
    }
    // 7.
    sql_ = std::make_unique<TmySQL_Work>(nullptr);
    _DelayMs = 0;
    _useTag2108 = true;
    _Tag2108Value = 0;
}

// Defined here, where TmySQL_Work is a complete type, because the unique_ptr member needs that to
// delete it.
TAtolKassa::~TAtolKassa() = default;

// A missing key, a missing value, an empty string and a failed read all end at the fallback; only
// a non-empty stored value replaces it.
std::string Driver8AccessPassword() {
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    if (reg.OpenKeyReadOnly(kMainKey) && reg.ValueExists("KassaPassword8")) {
        try {
            if (std::string value = reg.ReadString("KassaPassword8"); !value.empty()) return value;
        } catch (const rtl::Exception&) {
        }
    }
    return "30";
}

// ---------------------------------------------------------------- driver access

int TAtolKassa::C(const std::string& name) {
    // Reads the constant from the driver by its short name: C("PARAM_SUM") asks for
    // LIBFPTR_PARAM_SUM. Numeric values therefore come from the installed driver and are not
    // copied here. This helper and the ones after it do not test driver_, so the caller must have
    // one.
    return driver_->Get("LIBFPTR_" + name).AsInteger();
}

void TAtolKassa::SetParam(int id, const rtl::Variant& value) {
    driver_->Call("setParam", {id, value});
}

// Zero is success. Some callers treat each nonzero result as a failure, others only a negative
// one, so check the caller before changing what is returned.
int TAtolKassa::Command(const char* name) {
    return driver_->Call(name).AsInteger();
}

void TAtolKassa::SetDataType(const char* kind) {
    SetParam(C("PARAM_DATA_TYPE"), C(kind));
}

// This and the next getters read what the last command left in the driver, so they belong directly
// after their queryData, before another command runs.
int TAtolKassa::GetInt(const char* param) {
    return driver_->Call("getParamInt", {C(param)}).AsInteger();
}
double TAtolKassa::GetDouble(const char* param) {
    return driver_->Call("getParamDouble", {C(param)}).AsDouble();
}
bool TAtolKassa::GetBool(const char* param) {
    return driver_->Call("getParamBool", {C(param)}).AsBoolean();
}
std::string TAtolKassa::GetString(const char* param) {
    return driver_->Call("getParamString", {C(param)}).AsString();
}
rtl::TDateTime TAtolKassa::GetDateTime(const char* param) {
    return driver_->Call("getParamDateTime", {C(param)}).AsDateTime();
}

// Gives code and description in quotes: code 3 with the text "abc" becomes "3 [abc]", quotes
// included. Call it right after the failed command, because a later command can replace the
// driver's error.
std::string TAtolKassa::DriverError() {
    return "\"" + std::to_string(driver_->Call("errorCode").AsInteger()) + " [" +
           driver_->Call("errorDescription").AsString() + "]\"";
}

void TAtolKassa::ShowDriverError() {
    vcl::MessageDlg(DriverError(), vcl::mtError, vcl::mbOK);
}

// ---------------------------------------------------------------- connection and state

void TAtolKassa::OpenKKM() {
    if (Command("open") < 0) ShowDriverError();
}

void TAtolKassa::CloseKKM() {
    if (Command("close") < 0) ShowDriverError();
}

// A single DT_STATUS query supplies every member below, so they describe the same moment. Do not
// place another query among the reads.
void TAtolKassa::QueryStatus() {
    SetDataType("DT_STATUS");
    Command("queryData");
    _statusOperatorId = GetInt("PARAM_OPERATOR_ID");
    _statusLogicalNumber = GetInt("PARAM_LOGICAL_NUMBER");
    _statusShiftState = GetInt("PARAM_SHIFT_STATE");
    _statusModel = GetInt("PARAM_MODEL");
    _statusMode = GetInt("PARAM_MODE");
    _statusSubmode = GetInt("PARAM_SUBMODE");
    _statusReceiptNumber = GetInt("PARAM_RECEIPT_NUMBER");
    _statusDocumentNumber = GetInt("PARAM_DOCUMENT_NUMBER");
    _statusShiftNumber = GetInt("PARAM_SHIFT_NUMBER");
    _statusReceiptType = GetInt("PARAM_RECEIPT_TYPE");
    _statusLineLength = GetInt("PARAM_RECEIPT_LINE_LENGTH");
    _statusLineLengthPix = GetInt("PARAM_RECEIPT_LINE_LENGTH_PIX");
    _statusReceiptSum = GetDouble("PARAM_RECEIPT_SUM");
    _statusFiscal = GetBool("PARAM_FISCAL");
    _statusFnFiscal = GetBool("PARAM_FN_FISCAL");
    _statusFnPresent = GetBool("PARAM_FN_PRESENT");
    _statusInvalidFn = GetBool("PARAM_INVALID_FN");
    _statusCashDrawerOpened = GetBool("PARAM_CASHDRAWER_OPENED");
    _statusPaperPresent = GetBool("PARAM_RECEIPT_PAPER_PRESENT");
    _statusPaperNearEnd = GetBool("PARAM_PAPER_NEAR_END");
    _statusCoverOpened = GetBool("PARAM_COVER_OPENED");
    _statusConnectionLost = GetBool("PARAM_PRINTER_CONNECTION_LOST");
    _statusPrinterError = GetBool("PARAM_PRINTER_ERROR");
    _statusCutError = GetBool("PARAM_CUT_ERROR");
    _statusOverheat = GetBool("PARAM_PRINTER_OVERHEAT");
    _statusBlocked = GetBool("PARAM_BLOCKED");
    _statusDateTime = GetDateTime("PARAM_DATE_TIME");
    _statusSerialNumber = GetString("PARAM_SERIAL_NUMBER");
    _statusModelName = GetString("PARAM_MODEL_NAME");
    _statusUnitVersion = GetString("PARAM_UNIT_VERSION");
}

// Sets _ShiftState to 0 for closed, 1 for open and 2 for expired. It starts at -1 and stays there
// when the query raises or the driver reports another state. The text changes only with a
// recognised state, so test the number before using it.
void TAtolKassa::QueryShiftState() {
    _ShiftState = -1;
    SetDataType("DT_SHIFT_STATE");
    Command("queryData");
    const int state = GetInt("PARAM_SHIFT_STATE");
    (void)GetInt("PARAM_SHIFT_NUMBER");
    _ShiftDateTime = GetDateTime("PARAM_DATE_TIME");
    // The constants come from the driver at run time, which is why this is a chain of comparisons
    // and not a switch.
    if (state == C("SS_CLOSED")) {
        _ShiftState = 0;
        _ShiftStateText = "Смена закрыта";
        AddLog("! - Смена закрыта " + _idKKM);
    } else if (state == C("SS_OPENED")) {
        _ShiftState = 1;
        _ShiftStateText = "Смена открыта";
    } else if (state == C("SS_EXPIRED")) {
        _ShiftState = 2;
        _ShiftStateText = "Смена истекла";
    }
}

void TAtolKassa::QueryReceiptState(TKKMReceiptState& state) {
    SetDataType("DT_RECEIPT_STATE");
    Command("queryData");
    state.ReceiptType = GetInt("PARAM_RECEIPT_TYPE");
    state.ReceiptNumber = GetInt("PARAM_RECEIPT_NUMBER");
    state.DocumentNumber = GetInt("PARAM_DOCUMENT_NUMBER");
    state.ReceiptSum = GetDouble("PARAM_RECEIPT_SUM");
    state.DateTime = GetDateTime("PARAM_DATE_TIME");
    state.Remainder = GetDouble("PARAM_REMAINDER");
    state.Change = GetDouble("PARAM_CHANGE");
}

rtl::TDateTime TAtolKassa::GetDeviceDateTime() {
    SetDataType("DT_DATE_TIME");
    Command("queryData");
    return GetDateTime("PARAM_DATE_TIME");
}

std::string TAtolKassa::QuerySerialNumber() {
    SetDataType("DT_SERIAL_NUMBER");
    Command("queryData");
    return GetString("PARAM_SERIAL_NUMBER");
}

rtl::Currency TAtolKassa::GetCashSum() {
    SetDataType("DT_CASH_SUM");
    Command("queryData");
    return rtl::Currency(GetDouble("PARAM_SUM"));
}

// The result has three forms: the serial number, "-" when the driver refused or raised (the reason
// is in the error list), and an empty string when there is no driver. Callers that store or
// compare the number have to exclude the last two.
std::string TAtolKassa::Get_SN() {
    if (!driver_) return {};
    try {
        if (_DriverNumber == 8) {
            // Driver 8 gives the number through a register: choose the register, call GetRegister,
            // and read SerialNumber only after a zero result.
            driver_->Put("RegisterNumber", 22);
            if (driver_->Call("GetRegister").AsInteger() != 0)
                throw rtl::Exception(driver_->Get("ResultDescription").AsString());
            return driver_->Get("SerialNumber").AsString();
        }
        if (_DriverNumber == 10) {
            SetDataType("DT_SERIAL_NUMBER");
            if (Command("queryData") != 0)
                throw rtl::Exception(driver_->Call("errorDescription").AsString());
            return GetString("PARAM_SERIAL_NUMBER");
        }
    } catch (const rtl::Exception& e) {
        SaveError(e.Message());
        return "-";
    }
    return {};
}

std::string TAtolKassa::Get_DriverVersion() {
    try {
        // Raised locally so that a missing driver takes the same path as a failed call: one saved
        // error and one substitute text.
        if (!driver_) throw rtl::Exception("нет драйвера");
        return driver_->Call("version").AsString();
    } catch (const rtl::Exception& e) {
        SaveError(e.Message());
        return "нет данных по версии драйвера";
    }
}

// Builds the time from separate driver properties: 2024, 3, 5, 9, 7 and 2 give "20240305
// 09:07:02". Without the padding, the text would lose its fixed width.
std::string TAtolKassa::fn_getDataKKMByString() {
    const auto part = [this](const char* name) { return driver_->Get(name).AsInteger(); };
    return std::to_string(part("Year")) + Pad2(part("Month")) + Pad2(part("Day")) + " " + Pad2(part("Hour")) +
           ":" + Pad2(part("Minute")) + ":" + Pad2(part("Second"));
}

// New entries go in at the front, so index 0 is the newest and the last index the oldest.
// CloseReceipt and fn_GetErrorMessages read the list in this order.
void TAtolKassa::AddTimed(rtl::TStringList& list, const std::string& text) {
    list.Insert(0, rtl::FormatDateTime("yyyymmdd hh:nn:ss.zzz", rtl::Now()) + ">" + text);
}

void TAtolKassa::SaveError(const std::string& text) {
    AddTimed(errors_, text);
}

void TAtolKassa::AddLog(const std::string& text) {
    AddTimed(log_, text);
}

// Hands the messages over, newest first, and empties the list, so a second call returns an empty
// string. CloseReceipt also clears this list, so earlier errors have to be collected before it.
std::string TAtolKassa::fn_GetErrorMessages() {
    std::string text;
    for (int i = 0; i < errors_.Count(); ++i) {
        if (i) text += "\r\n";
        text += errors_[i];
    }
    errors_.Clear();
    return text;
}

// A missing key or value leaves the version empty, whereas a read that raises gives "1". The
// member is cleared first so that a repeated call cannot keep an old version.
void TAtolKassa::LoadFFDVersion() {
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    _Version_FFD.clear();
    if (!reg.OpenKeyReadOnly(kMainKey)) return;
    if (!reg.ValueExists("KassaFFDVersion")) return;
    try {
        _Version_FFD = reg.ReadString("KassaFFDVersion");
    } catch (const rtl::Exception&) {
        _Version_FFD = "1";
    }
}

void TAtolKassa::ApplyDeviceSettings(const std::string& settings) {
    // Remembered before the driver is tested, so the settings are kept even when they cannot be
    // applied now; ShowProperties passes them to driver 8 later.
    _kkmPropertes = settings;
    if (!driver_) return;
    try {
        if (_DriverNumber == 8)
            driver_->Put("DeviceSettings", settings);
        else
            driver_->Call("setSettings", {settings});
    } catch (const rtl::Exception& e) {
        SaveError(e.Message());
    }
}

// Driver exceptions reach the caller here, unlike in ApplyDeviceSettings, which saves them.
std::string TAtolKassa::GetDeviceSettings() {
    if (!driver_) return {};
    if (_DriverNumber == 8) return driver_->Get("DeviceSettings").AsString();
    return driver_->Call("getSettings").AsString();
}

void TAtolKassa::ShowProperties() {
    if (!driver_) return;
    if (_DriverNumber == 8) {
        // Driver 8 edits the string it is given, so the settings go in before the dialog and are
        // read back after it. In the driver 10 branch _kkmPropertes keeps its value, and
        // GetDeviceSettings asks the driver for the current one.
        driver_->Put("DeviceSettings", _kkmPropertes);
        driver_->Call("ShowProperties");
        _kkmPropertes = driver_->Get("DeviceSettings").AsString();
    } else {
        driver_->Call("showProperties", {C("GUI_PARENT_NATIVE"), 0});
    }
}

// ---------------------------------------------------------------- receipts

void TAtolKassa::OperatorLogin() {
    // Fiscal tags are parameter ids themselves, so they go to SetParam without C. Both members
    // must be filled first, for instance by LoadKassirNameAndINN, because this sends whatever they
    // hold.
    SetParam(kTagCashier, _kkm_user_login);
    SetParam(kTagCashierInn, _kkm_user_inn);
    Command("operatorLogin");
}

void TAtolKassa::SetReceiptElectronically() {
    SetParam(C("PARAM_RECEIPT_ELECTRONICALLY"), _isElectronic);
}

void TAtolKassa::SetBuyerContactTag() {
    // With sending switched off the tag is left out altogether, not sent empty.
    if (_isSendToBuyer) SetParam(kTagBuyerContact, _BuyerContact);
}

void TAtolKassa::OpenReceiptOfType(const char* type) {
    // the number the next document takes, so that a close the register does not confirm can be judged
    _DocNumberBeforeOpen = -1;
    // This query comes before the login and the receipt's own parameters, so they are set directly
    // before openReceipt. If it fails, the number stays -1, which stands for unknown.
    SetDataType("DT_RECEIPT_STATE");
    if (Command("queryData") == 0) _DocNumberBeforeOpen = GetInt("PARAM_DOCUMENT_NUMBER");
    OperatorLogin();
    SetParam(C("PARAM_RECEIPT_TYPE"), C(type));
    SetReceiptElectronically();
    SetBuyerContactTag();
    Command("openReceipt");
}

void TAtolKassa::OpenSellReceipt() {
    OpenReceiptOfType("RT_SELL");
}

void TAtolKassa::OpenSellReturnReceipt() {
    OpenReceiptOfType("RT_SELL_RETURN");
}

// Alignment 0 is left, 1 is centre and 2 is right. With another value the parameter is not set and
// the text is still printed.
void TAtolKassa::PrintText(int alignment, const std::string& text) {
    SetParam(C("PARAM_TEXT"), text);
    SetParam(C("PARAM_TEXT_WRAP"), C("TW_WORDS"));
    static const std::array<const char*, 3> kAlign = {"ALIGNMENT_LEFT", "ALIGNMENT_CENTER", "ALIGNMENT_RIGHT"};
    if (alignment >= 0 && alignment < 3) SetParam(C("PARAM_ALIGNMENT"), C(kAlign[static_cast<size_t>(alignment)]));
    Command("printText");
}

// The driver 8 counterpart of PrintText: values go in as properties, and the alignment number is
// passed on unchanged, without a range check.
void TAtolKassa::Print8(const std::string& text, int alignment) {
    driver_->Put("TextWrap", 1);
    driver_->Put("Caption", text);
    driver_->Put("Alignment", alignment);
    driver_->Call("PrintString");
}

void TAtolKassa::PrintReceiptHeader() {
    const std::string clinic = sql_->GetClinicID();
    data::TClientDataSet ds;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                        "set @idglobal_Clinic=" + TmySQL_Work::Quoted(clinic) + ";",
                                        "select * from dbo.repl_fn_tab_listClinic() where "
                                        "idglobal_Clinic=@idglobal_Clinic"}),
                    "clwsdef", ds);
    // Query errors are shown but do not stop the header. Without a row the three clinic texts stay
    // empty, and the discount and document code are still printed.
    sql_->ShowErrors();
    std::string name, context, rek;
    if (ds.Active() && !ds.Eof()) {
        name = ds.FieldByName("namefilial").AsString();
        context = ds.FieldByName("contextfilial").AsString();
        rek = ds.FieldByName("rekprint").AsString();
    }
    const std::string clinicText = name + "\r" + context + "\r" + rek;
    if (_DriverNumber == 10) {
        PrintText(1, clinicText);
        PrintText(0, "ДИСКОНТ КЛИЕНТА:" + _Discount);
        PrintText(0, "Код документа:" + _DocumentCode);
        PrintText(1, "***");
    } else if (_DriverNumber == 8) {
        Print8(clinicText, 1);
        Print8("***", 1);
        Print8("ДИСКОНТ КЛИЕНТА:" + _Discount, 0);
        Print8("Код документа:" + _DocumentCode, 0);
        Print8("***", 1);
    }
}

void TAtolKassa::RegisterPositionCore(const std::string& name, int department, rtl::Currency price, double quantity,
                                      rtl::Currency sum, const std::string& taxType) {
    // The outcome is left in members, not returned: _ErrCodeRegistration is 0 for a registered
    // position, the driver's result for a refused one, and -100 when the call raised. The next
    // position overwrites it, so check it after each one. Exceptions from setting the parameters,
    // apart from the measure unit, reach the caller.
    SetParam(C("PARAM_COMMODITY_NAME"), name);
    SetParam(C("PARAM_PRICE"), price);
    SetParam(C("PARAM_QUANTITY"), quantity);
    SetParam(C("PARAM_DEPARTMENT"), department);
    SetParam(C("PARAM_POSITION_SUM"), sum);
    if (_useTag2108) {
        // A driver that raises on this tag does not stop the sale; the position is registered
        // without it.
        try {
            SetParam(kTagMeasureUnit, _Tag2108Value);
        } catch (const rtl::Exception&) {
        }
    }
    // TaxTypeName gives an empty name for a code outside 0 to 10, and then no tax type is set for
    // the position.
    if (!taxType.empty()) SetParam(C("PARAM_TAX_TYPE"), C(taxType));
    // LoadFFDparametrsByIdModulFromDB fills this value and the next from the module's settings, so
    // it has to run before the first position that depends on them.
    SetParam(kTagSubject, _PredmetRascheta);
    SetParam(kTagMethod, _PaymentMode);
    _ErrCodeRegistration = 0;
    try {
        _ErrCodeRegistration = Command("registration");
        _LastErrorCode = 0;
        _LastErrorText.clear();
        if (_ErrCodeRegistration != 0) {
            _LastErrorCode = driver_->Call("errorCode").AsInteger();
            _LastErrorText = driver_->Call("errorDescription").AsString();
        }
    } catch (const rtl::Exception& e) {
        // A raised call has no driver result, so callers recognise this case by -100 and take the
        // reason from _LastErrorText.
        _ErrCodeRegistration = -100;
        _LastErrorText = e.Message();
    }
}

void TAtolKassa::RegisterPosition(const std::string& name, int department, rtl::Currency price, double quantity,
                                  rtl::Currency sum) {
    RegisterPositionCore(name, department, price, quantity, sum, "TAX_NO");
}

void TAtolKassa::RegisterPositionWithTax(const std::string& name, int department, rtl::Currency price,
                                         double quantity, rtl::Currency sum, int taxCode) {
    RegisterPositionCore(name, department, price, quantity, sum, TaxTypeName(taxCode));
}

// The code is the index in the table: 0 gives TAX_NO and 5 gives TAX_VAT20. Add new names at the
// end and move the limit below with them, because an insertion in the middle would change the
// meaning of the codes after it.
std::string TAtolKassa::TaxTypeName(int taxCode) {
    static const std::array<const char*, 11> kTax = {"TAX_NO",    "TAX_VAT0",   "TAX_DEPARTMENT", "TAX_VAT10",
                                                     "TAX_VAT110", "TAX_VAT20", "TAX_VAT120",     "TAX_VAT5",
                                                     "TAX_VAT105", "TAX_VAT7",  "TAX_VAT107"};
    if (taxCode < 0 || taxCode > 10) return {};
    return kTax[static_cast<size_t>(taxCode)];
}

// Codes start at 1, so 1 gives RT_SELL and 6 gives RT_BUY_CORRECTION. Code 0 is out of range and
// gives an empty name, which QuerySum takes as no filter.
std::string TAtolKassa::ReceiptTypeName(int receiptCode) {
    static const std::array<const char*, 6> kTypes = {"RT_SELL", "RT_SELL_RETURN", "RT_SELL_CORRECTION",
                                                      "RT_BUY",  "RT_BUY_RETURN",  "RT_BUY_CORRECTION"};
    if (receiptCode < 1 || receiptCode > 6) return {};
    return kTypes[static_cast<size_t>(receiptCode - 1)];
}

// These codes start at 1 and are not the payment kinds of CloseReceipt: here 1 is cash and 2 is
// electronic, while there 0 is cash and both 1 and 2 are electronic. Passing one for the other
// picks the wrong payment type.
std::string TAtolKassa::PaymentTypeName(int paymentCode) {
    static const std::array<const char*, 10> kTypes = {"PT_CASH", "PT_ELECTRONICALLY", "PT_PREPAID", "PT_CREDIT",
                                                       "PT_OTHER", "PT_6", "PT_7", "PT_8", "PT_9", "PT_10"};
    if (paymentCode < 1 || paymentCode > 10) return {};
    return kTypes[static_cast<size_t>(paymentCode - 1)];
}

// A command of the closing steps: a call that raises is a register that did not answer.
int TAtolKassa::SafeCommand(const char* name) {
    // Turning the exception into -1 lets the closing steps treat a refusal and a silent register
    // with one test for nonzero. The text is saved because the driver may have none to offer
    // afterwards.
    try {
        return Command(name);
    } catch (const rtl::Exception& e) {
        SaveError(std::string(name) + ": " + e.Message());
        return -1;
    }
}

// Gives a dialog its text even when asking for the description raises too.
std::string TAtolKassa::SafeErrorDescription() {
    try {
        return driver_->Call("errorDescription").AsString();
    } catch (const rtl::Exception& e) {
        return e.Message();
    }
}

void TAtolKassa::ContinuePrintLoop() {
    int shown = 0;
    // The command runs before the count is tested, so a printer that keeps failing gets four
    // attempts and three messages. Nothing is returned, because the receipt is closed by now and
    // only its paper copy is outstanding.
    while (SafeCommand("continuePrint") != 0 && shown < kMaxPrintMessages) {
        ++shown;
        vcl::MessageDlg("Не удалось напечатать документ (Ошибка \"" +
                            SafeErrorDescription() + "\"). Устраните неполадку и повторите.",
                        vcl::mtError, vcl::mbOK);
    }
}

TReceiptOutcome TAtolKassa::CloseReceipt(int paymentKind) {
    // Needed for the refusal text below: after this, an entry in the list can only come from
    // closeReceipt having raised.
    errors_.Clear();
    // Kind 0 is cash, and 1 and 2 both go as electronic payment. For another value no payment type
    // is set here.
    if (paymentKind == 0)
        SetParam(C("PARAM_PAYMENT_TYPE"), C("PT_CASH"));
    else if (paymentKind == 1 || paymentKind == 2)
        SetParam(C("PARAM_PAYMENT_TYPE"), C("PT_ELECTRONICALLY"));
    _CloseRefusal.clear();
    // The result is kept but does not decide alone, since a close that reports failure may still
    // have gone through. checkDocumentClosed is asked in either case.
    const int closed = SafeCommand("closeReceipt");
    // a call that raised left its text in the errors; a refusal is the register's own description
    if (closed != 0) _CloseRefusal = errors_.Count() != 0 ? errors_[errors_.Count() - 1] : SafeErrorDescription();
    int checked = SafeCommand("checkDocumentClosed");
    int asked = 0;
    // Each answer is followed by a new check. Yes leaves the loop after that check, and No leads
    // to another question while the check fails. Yes at the first question makes two checks in
    // total; three times No makes four.
    while (checked != 0 && asked < kMaxCloseQuestions) {
        ++asked;
        const bool yes = vcl::MessageDlg("Не могу закрыть чек: " + SafeErrorDescription() +
                                             " Продолжить?",
                                         vcl::mtError, vcl::mbYesNo) == vcl::mrYes;
        checked = SafeCommand("checkDocumentClosed");
        if (yes) break;
    }
    if (checked != 0) return ResolveUnconfirmed();
    // The register answered and says the document is not closed, so the open receipt is cancelled
    // to leave room for the next one. If cancelling fails, the reason goes to the error list.
    if (!GetBool("PARAM_DOCUMENT_CLOSED")) {
        if (SafeCommand("cancelReceipt") != 0) SaveError("Не удалось отменить чек: " + DriverError());
        return TReceiptOutcome::Cancelled;
    }
    // a refused close that finds no receipt open: the last document closed is not this receipt
    if (closed != 0) return ResolveUnconfirmed();
    // The receipt is closed but not on paper. Only printing is repeated, and the outcome is Closed
    // however that ends, so the caller does not sell the same services again.
    if (!GetBool("PARAM_DOCUMENT_PRINTED")) ContinuePrintLoop();
    return TReceiptOutcome::Closed;
}

// The register did not confirm the close: ask it once more what became of the receipt. An open receipt is
// cancelled; no open receipt and a document number past the one before opening means it closed; a
// register still silent leaves everything as it is and says so.
TReceiptOutcome TAtolKassa::ResolveUnconfirmed() {
    SetDataType("DT_RECEIPT_STATE");
    if (SafeCommand("queryData") == 0) {
        const int type = GetInt("PARAM_RECEIPT_TYPE");
        const int number = GetInt("PARAM_DOCUMENT_NUMBER");
        // A type other than RT_CLOSED means a receipt is still open, so the sale did not complete.
        if (type != C("RT_CLOSED")) {
            if (SafeCommand("cancelReceipt") != 0) SaveError("Не удалось отменить чек: " + DriverError());
            return TReceiptOutcome::Cancelled;
        }
        // If 57 was the next number before opening, 58 now shows that a document was completed, so
        // the receipt counts as closed. If it is still 57, nothing was closed, and with no receipt
        // open there is nothing to cancel either.
        if (_DocNumberBeforeOpen >= 0 && number > _DocNumberBeforeOpen) {
            ContinuePrintLoop();
            return TReceiptOutcome::Closed;
        }
        return TReceiptOutcome::Cancelled;
    }
    const std::string error = "Нет ответа ККМ после закрытия чека: " + DriverError();
    SaveError(error);
    vcl::MessageDlg(error, vcl::mtError, vcl::mbOK);
    // Leaves the check id, the sum and the number before opening in the log, so that the receipt
    // can be looked up on the register by hand. _CheckId and _CheckSum have to be set by then.
    AddLog("Чек не подтверждён ККМ: чек " + _CheckId + ", сумма " + MoneyToSQL(_CheckSum) +
           ", номер документа до открытия " + std::to_string(_DocNumberBeforeOpen));
    return TReceiptOutcome::Unconfirmed;
}

void TAtolKassa::CancelReceipt() {
    Command("cancelReceipt");
}

int TAtolKassa::ClosedReceiptNumber() {
    try {
        SetDataType("DT_RECEIPT_STATE");
        // The register reports the number of the next document, so the last one is one less: after
        // receipt 57 it reports 58. Call this before another document is made, or the result
        // belongs to that one.
        if (Command("queryData") == 0) return GetInt("PARAM_DOCUMENT_NUMBER") - 1;
    } catch (const rtl::Exception& e) {
        SaveError(e.Message());
    }
    // The number saved before opening was the next one then, and so the one this receipt took: 57
    // in the same example. It is -1 if that query failed as well.
    return _DocNumberBeforeOpen;
}

// Codes 16, 17 and 19 stand for the results of 0, 1 and 3 on a register in autonomous mode, which
// is 16 added to the code. A code not listed gives an empty string, so the caller must be ready
// for no text.
std::string TAtolKassa::fnsys_ResultTextOfCheckKM(int code) {
    switch (code) {
    case 0:
        return "Проверка КП КМ не выполнена, статус товара ОИСМ не проверен";
    case 1:
        return "Проверка КП КМ выполнена в ФН с отрицательным результатом, статус товара ОИСМ не проверен";
    case 3:
        return "Проверка КП КМ выполнена с положительным результатом, статус товара ОИСМ не проверен";
    case 5:
        return "Проверка КП КМ выполнена с отрицательным результатом, статус товара у ОИСМ некорректен";
    case 7:
        return "Проверка КП КМ выполнена с положительным результатом, статус товара у ОИСМ некорректен";
    case 15:
        return "Проверка КП КМ выполнена с положительным результатом, статус товара у ОИСМ корректен";
    case 16:
        return "Проверка КП КМ не выполнена, статус товара ОИСМ не проверен (ККТ функционирует в автономном "
               "режиме)";
    case 17:
        return "Проверка КП КМ выполнена в ФН с отрицательным результатом, статус товара ОИСМ не проверен (ККТ "
               "функционирует в автономном режиме)";
    case 19:
        return "Проверка КП КМ выполнена в ФН с положительным результатом, статус товара ОИСМ не проверен (ККТ "
               "функционирует в автономном режиме)";
    default:
        return {};
    }
}

void TAtolKassa::WriteAttr_Kassira() {
    // Each attribute has its own try block, so a failure with the cashier's name does not keep the
    // INN from being written. The number and the value must both be set before WriteAttribute.
    const auto write = [this](int tag, const std::string& value, const char* failure) {
        try {
            driver_->Put("AttrNumber", tag);
            driver_->Put("AttrValue", value);
            driver_->Call("WriteAttribute");
        } catch (const rtl::Exception& e) {
            SaveError(std::string(failure) + e.Message());
        }
    };
    write(kTagCashier, _kkm_user_login, "Не удалось KKMObj.WriteAttribute AttrNumber:=1021 (должноть и фио кассира) -> ");
    write(kTagCashierInn, _kkm_user_inn, "Не удалось KKMObj.WriteAttribute AttrNumber:=1203 (ИНН кассира) -> ");
}

// Writes the contact it is given and does not look at _isSendToBuyer or _BuyerContact, so the
// caller decides whether to send it.
void TAtolKassa::WriteAttr_Pokupatel(const std::string& contact) {
    try {
        driver_->Put("AttrNumber", kTagBuyerContact);
        driver_->Put("AttrValue", contact);
        driver_->Call("WriteAttribute");
    } catch (const rtl::Exception& e) {
        SaveError(std::string("Не удалось KKMObj.WriteAttribute AttrNumber:=1008 (SMS покупателя) -> ") +
                  e.Message());
    }
}

// ---------------------------------------------------------------- database look-ups

void TAtolKassa::LoadFFDparametrsByIdModulFromDB() {
    data::TClientDataSet ds;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idModulSystem uniqueidentifier;",
                                        "set @idModulSystem=" + TmySQL_Work::Quoted(_idModulSystem) + ";",
                                        "select idTypeItem, idPaymentMode from [dbo].[cfg_kkm_listModulsSystem] "
                                        "where [idModulSystem]=@idModulSystem"}),
                    "clWsdaswd", ds);
    // A query that did not open raises here with the server's text, and both settings keep their
    // earlier values.
    if (!ds.Active()) throw rtl::Exception(sql_->GetErrorText());
    // The fields are read by position, so the order of columns in the select must stay item type,
    // then payment mode.
    _PredmetRascheta = ds.Fields()[0].AsInteger();
    _PaymentMode = ds.Fields()[1].AsInteger();
}

// The clinic is found on the server by dbo.getClinicID(), so the answer depends on the connection
// as well as on the module code. A query that did not open raises.
int TAtolKassa::GetTaxValueOfModule(const std::string& moduleCode) {
    data::TClientDataSet ds;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;", "declare @idModul nvarchar(50);",
                                        "set @idglobal_Clinic=dbo.getClinicID();",
                                        "set @idModul=" + TmySQL_Work::Quoted(moduleCode) + ";",
                                        "select TaxValueInt from [dbo].[cfg_kkm_models] where "
                                        "idglobal_Clinic=@idglobal_Clinic and idModul=@idModul"}),
                    "clWsdaswd", ds);
    if (!ds.Active()) throw rtl::Exception(sql_->GetErrorText());
    return ds.Fields()[0].AsInteger();
}

// A read that fails answers false (not true, which would turn electronic receipts on) and offers the error.
bool TAtolKassa::GetMenuParamBool(const std::string& paramId) {
    data::TClientDataSet ds;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idmenu_param uniqueidentifier;",
                                        "set @idmenu_param=" + TmySQL_Work::Quoted(paramId) + ";",
                                        "select dbo.fn_recept_seeButtonsOfGroup(@idmenu_param)"}),
                    "dsclsdef", ds);
    try {
        // Raised locally so that a closed dataset, an empty one and a failing field read share the
        // handler below.
        if (!ds.Active() || ds.Eof()) throw rtl::Exception(sql_->GetErrorText());
        auto& f = ds.Fields()[0];
        // NULL counts as switched off and is no error, so nothing is shown.
        if (f.IsNull()) return false;
        const std::string v = rtl::Trim(f.AsString());
        // Accepts both text forms of a true value, "1" and "true" in either case; other text is
        // false.
        return v == "1" || rtl::SameText(v, "true");
    } catch (const rtl::Exception& e) {
        // An exception may come without an entry in the SQL error list, and ShowErrors would then
        // have nothing to show.
        if (sql_->ErrorCount() == 0) sql_->Errors().Insert(0, e.Message());
        sql_->ShowErrors();
        return false;
    }
}

// Unlike GetMenuParamBool it shows nothing: no row or an unreadable value simply gives an empty
// string, so a caller cannot tell a failure from an empty setting.
std::string TAtolKassa::GetMenuParamText(const std::string& paramId) {
    data::TClientDataSet ds;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idmenu_param uniqueidentifier;",
                                        "set @idmenu_param=" + TmySQL_Work::Quoted(paramId) + ";",
                                        "select dbo.fn_recept_seeButtonsOfGroup(@idmenu_param)"}),
                    "dsclsdef", ds);
    try {
        if (!ds.Active() || ds.Eof()) return {};
        return ds.Fields()[0].AsString();
    } catch (const rtl::Exception&) {
        return {};
    }
}

bool TAtolKassa::GetParam4316D6F9() {
    return GetMenuParamBool("{4316D6F9-E229-4AAA-BEED-1C28B62B5A29}");
}
bool TAtolKassa::GetUseTag2108Param() {
    return GetMenuParamBool("{9BDA48E6-5ACF-4A4F-BC98-18BFFD5B302D}");
}
bool TAtolKassa::GetParamE43664AE() {
    return GetMenuParamBool("{E43664AE-C9C9-4791-9C98-FC5D16D0B135}");
}
int TAtolKassa::GetParamC8D5E70D() {
    const std::string text = rtl::Trim(GetMenuParamText("{C8D5E70D-B569-44E1-8915-9AC89E7047F1}"));
    if (text.empty()) return 0;
    try {
        std::size_t used = 0;
        const int v = std::stoi(text, &used);
        // The whole text has to be a number: "15" gives 15, while "15x" stops after two of three
        // characters and gives 0. Text without digits or a number too large for int raises and
        // also ends at 0.
        return used == text.size() ? v : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// _idKKM must be set first, since the procedure looks the cashier up for that register.
void TAtolKassa::LoadKassirNameAndINN(const std::string& login, const std::string& clinicId) {
    data::TClientDataSet ds;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @idkkm uniqueidentifier;",
                                        "declare @idLogin nvarchar(150);",
                                        "set @idglobal_Clinic=" + TmySQL_Work::Quoted(clinicId) + ";",
                                        "set @idkkm=" + TmySQL_Work::Quoted(_idKKM) + ";",
                                        "set @idLogin=" + TmySQL_Work::Quoted(login) + ";",
                                        "exec prsys_kkm_getKassirNameAndINN @idglobal_Clinic,@idkkm,@idLogin"}),
                    "clsdeas", ds);
    sql_->ShowErrors();
    // On an error or without a row the previous name and INN stay in place, and the next
    // OperatorLogin sends those.
    if (sql_->ErrorCount() != 0 || !ds.Active() || ds.Eof()) return;
    _kkm_user_login = ds.Fields()[0].AsString();
    _kkm_user_inn = ds.Fields()[1].AsString();
}

// ---------------------------------------------------------------- shift, reports, cash, totals

void TAtolKassa::LoadKKMUserLogin() {
    OperatorLogin();
}

// Returns the result of openShift itself; the check of the document afterwards can show an error
// but does not change what the caller gets.
int TAtolKassa::OpenShift() {
    OperatorLogin();
    SetReceiptElectronically();
    const int r = Command("openShift");
    if (r < 0) SaveError("Открытие смены: " + DriverError()); // the check of the document shows it
    if (Command("checkDocumentClosed") < 0) ShowDriverError();
    return r;
}

// Shares the "report" command with CloseSmena, and only the report type separates them: RT_X
// leaves the shift open, RT_CLOSE_SHIFT ends it.
int TAtolKassa::PrintXReport() {
    OperatorLogin();
    SetParam(C("PARAM_REPORT_TYPE"), C("RT_X"));
    SetReceiptElectronically();
    const int r = Command("report");
    if (r != 0) SaveError("X-отчёт: " + DriverError());
    return r;
}

int TAtolKassa::CloseSmena() {
    OperatorLogin();
    SetParam(C("PARAM_REPORT_TYPE"), C("RT_CLOSE_SHIFT"));
    // Fixed at 1 whatever _isElectronic says, unlike the other documents, which go through
    // SetReceiptElectronically.
    SetParam(C("PARAM_RECEIPT_ELECTRONICALLY"), 1);
    const int r = Command("report");
    if (r != 0) SaveError("Закрытие смены: " + DriverError());
    return r;
}

// The caller gets the driver's result unchanged, with 0 for success. A failure is saved with its
// text but not shown, so the caller has to report it; CashOutcome works the same way.
int TAtolKassa::CashIncome(rtl::Currency sum) {
    SetParam(C("PARAM_SUM"), sum);
    SetReceiptElectronically();
    const int r = Command("cashIncome");
    if (r != 0) SaveError("Внесение: " + DriverError());
    return r;
}

int TAtolKassa::CashOutcome(rtl::Currency sum) {
    SetParam(C("PARAM_SUM"), sum);
    SetReceiptElectronically();
    const int r = Command("cashOutcome");
    if (r != 0) SaveError("Выплата: " + DriverError());
    return r;
}

// A negative code means that the filter does not apply to this kind of total, and a code without a
// name is left out in the same way. Receipt code 1 with payment code 2 asks for RT_SELL and
// PT_ELECTRONICALLY. The filters must be set before queryData.
rtl::Currency TAtolKassa::QuerySum(const char* kind, int receiptCode, int paymentCode) {
    SetDataType(kind);
    if (paymentCode >= 0) {
        const std::string pt = PaymentTypeName(paymentCode);
        if (!pt.empty()) SetParam(C("PARAM_PAYMENT_TYPE"), C(pt));
    }
    if (receiptCode >= 0) {
        const std::string rt = ReceiptTypeName(receiptCode);
        if (!rt.empty()) SetParam(C("PARAM_RECEIPT_TYPE"), C(rt));
    }
    Command("queryData");
    return rtl::Currency(GetDouble("PARAM_SUM"));
}

rtl::Currency TAtolKassa::GetCashSumTotal() {
    return QuerySum("DT_CASH_SUM", -1, -1);
}
rtl::Currency TAtolKassa::GetCashInSum() {
    return QuerySum("DT_CASHIN_SUM", -1, -1);
}
rtl::Currency TAtolKassa::GetCashOutSum() {
    return QuerySum("DT_CASHOUT_SUM", -1, -1);
}
int TAtolKassa::GetCashInCount() {
    SetDataType("DT_CASHIN_COUNT");
    Command("queryData");
    return GetInt("PARAM_DOCUMENTS_COUNT");
}
int TAtolKassa::GetCashOutCount() {
    SetDataType("DT_CASHOUT_COUNT");
    Command("queryData");
    return GetInt("PARAM_DOCUMENTS_COUNT");
}
rtl::Currency TAtolKassa::GetRevenue() {
    return QuerySum("DT_REVENUE", -1, -1);
}
rtl::Currency TAtolKassa::GetRegistrationsSum(int receiptCode) {
    return QuerySum("DT_REGISTRATIONS_SUM", receiptCode, -1);
}
rtl::Currency TAtolKassa::GetCancellationSum(int receiptCode) {
    return QuerySum("DT_CANCELLATION_SUM_ALL", receiptCode, -1);
}
rtl::Currency TAtolKassa::GetPaymentSum(int receiptCode, int paymentCode) {
    return QuerySum("DT_PAYMENT_SUM", receiptCode, paymentCode);
}
rtl::Currency TAtolKassa::GetPaymentSumAll(int receiptCode) {
    rtl::Currency total;
    // Makes one register query per payment code, ten in all, and adds the results. The upper limit
    // has to follow the table in PaymentTypeName: a code past its end would be queried without a
    // payment filter.
    for (int code = 1; code <= 10; ++code) total += GetPaymentSum(receiptCode, code);
    return total;
}

} // namespace common
