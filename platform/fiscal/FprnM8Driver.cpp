/*
 * Implements the property protocol of driver 8 on top of an emulated Register: a client puts input
 * properties, calls a method without arguments and reads the answers back from properties. Values
 * live in props_ under lower-case names, and several, such as Summ and Mode, serve as both input
 * and output. Call finds the method by name and executes it inside Run, which turns fiscal errors
 * into ResultCode and ResultDescription. The register is opened on first need from DeviceSettings.
 * SetMode must select the right mode before receipt, cash and report commands, which check it
 * through RequireMode.
 */
#include "fiscal/FprnM8Driver.h"

#include "fiscal/Environment.h"

#include <algorithm>
#include <ctime>
#include <fstream>

namespace fiscal {

namespace {

// The lambda takes unsigned char because tolower is undefined for negative char values.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Get and Put refuse a name that is not listed here, and the constructor gives every listed name a
// starting value. The spelling is what PropertyNames reports; lookups ignore case.
const std::vector<std::string> kProperties = {"Password",
                                              "Mode",
                                              "ResultCode",
                                              "ResultDescription",
                                              "DeviceEnabled",
                                              "CheckState",
                                              "CheckType",
                                              "CheckMode",
                                              "TypeClose",
                                              "Name",
                                              "Price",
                                              "Quantity",
                                              "Department",
                                              "TaxTypeNumber",
                                              "ItemType",
                                              "PaymentMode",
                                              "PointPosition",
                                              "OperationType",
                                              "OperatorName",
                                              "Summ",
                                              "RegisterNumber",
                                              "SerialNumber",
                                              "Model",
                                              "ROMVersion",
                                              "Session",
                                              "SessionOpened",
                                              "Fiscal",
                                              "FiscalSign",
                                              "DocNumber",
                                              "CheckNumber",
                                              "LastCheckType",
                                              "Count",
                                              "DeviceCount",
                                              "Day",
                                              "Month",
                                              "Year",
                                              "Hour",
                                              "Minute",
                                              "Second",
                                              "AttrNumber",
                                              "AttrValue",
                                              "OFDLastError",
                                              "ReportType",
                                              "Caption",
                                              "Alignment",
                                              "TextWrap",
                                              "DeviceSettings",
                                              "ApplicationHandle",
                                              "CurrentDeviceNumber"};

// Call checks names against this list before its chain of branches. The chain has no final else,
// so a name added here without a branch would report success after merely opening the register.
const std::vector<std::string> kMethods = {
    "AddDevice",  "SetMode",     "ResetMode",   "GetStatus",    "GetCurrentMode", "OpenCheck",
    "CloseCheck", "CancelCheck", "NewDocument", "Registration", "Return",         "BeginItem",
    "EndItem",    "GetSumm",     "GetRegister", "OpenSession",  "WriteAttribute", "ReadAttribute",
    "Report",     "CashIncome",  "CashOutcome", "PrintString",  "ShowProperties"};

// CheckType codes of driver 8
ReceiptType ReceiptOfCheckType(std::int64_t v) {
    // The numbering has gaps, so the codes are mapped one by one and cannot be cast to
    // ReceiptType.
    switch (v) {
    case 1:
        return ReceiptType::Sell;
    case 2:
        return ReceiptType::SellReturn;
    case 4:
        return ReceiptType::Buy;
    case 5:
        return ReceiptType::BuyReturn;
    case 7:
        return ReceiptType::SellCorrection;
    case 9:
        return ReceiptType::BuyCorrection;
    // Known codes that cannot open a receipt here, hence NotSupported and not InvalidParam.
    // GetRegisterInto gives 3 and 6 their own meaning before it gets to this function.
    case 3:
    case 6:
        throw EFiscalError(ErrorCode::NotSupported, "чек аннулирования");
    default:
        throw EFiscalError(ErrorCode::InvalidParam, "CheckType");
    }
}

// The reverse of ReceiptOfCheckType, with 0 added for no receipt: SellCorrection gives 7, and 7
// maps back to SellCorrection. Change the two switches together.
int CheckTypeOf(ReceiptType t) {
    switch (t) {
    case ReceiptType::None:
        return 0;
    case ReceiptType::Sell:
        return 1;
    case ReceiptType::SellReturn:
        return 2;
    case ReceiptType::Buy:
        return 4;
    case ReceiptType::BuyReturn:
        return 5;
    case ReceiptType::SellCorrection:
        return 7;
    case ReceiptType::BuyCorrection:
        return 9;
    }
    return 0;
}

// TaxTypeNumber of driver 8
TaxType TaxOfNumber(std::int64_t v) {
    // The constructor starts TaxTypeNumber at 0, so an item whose tax was not put is registered
    // with TaxType::Department.
    switch (v) {
    case 0:
        return TaxType::Department;
    case 1:
        return TaxType::Vat20;
    case 2:
        return TaxType::Vat10;
    case 3:
        return TaxType::Vat0;
    case 4:
        return TaxType::No;
    case 5:
        return TaxType::Vat120;
    case 6:
        return TaxType::Vat110;
    default:
        throw EFiscalError(ErrorCode::InvalidParam, "TaxTypeNumber");
    }
}

PaymentType PaymentOfTypeClose(std::int64_t v) {
    // The check must precede the cast, because GetRegisterInto also uses the result as an index
    // into the payment totals.
    if (v < 0 || v >= kPaymentTypes) throw EFiscalError(ErrorCode::InvalidParam, "TypeClose");
    return static_cast<PaymentType>(v);
}

// Looks the key up in register.ini in the register's own folder, reading the file afresh on every
// call. The first line that starts with "key=" wins and its value is returned untrimmed; a missing
// file or key gives def. With the "=" in the prefix, user_inn does not match a line such as
// "user_inn2=...".
std::string RegisterIni(const Register& reg, const char* key, const char* def) {
    std::ifstream in(reg.Folder() / "register.ini");
    std::string line;
    const std::string prefix = std::string(key) + "=";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    return def;
}

} // namespace

FprnM8Driver::FprnM8Driver() {
    // Every property first becomes integer 0, then the text, fractional and non-zero ones are
    // replaced. The order matters: this loop would wipe the later values if it ran last.
    for (const auto& p : kProperties)
        props_[Lower(p)] = Value::Of(std::int64_t{0});
    for (const char* text : {"password", "name", "serialnumber", "romversion", "attrvalue", "caption",
                             "devicesettings", "operatorname", "resultdescription"})
        props_[text] = Value::Of(std::string());
    // A quantity of 1 lets Registration work without Quantity having been put; ItemFromProperties
    // refuses 0.
    props_["quantity"] = Value::Of(1.0);
    props_["price"] = Value::Of(0.0);
    props_["summ"] = Value::Of(0.0);
    // Check type 1 makes OpenCheck open a sale unless the client asks for something else.
    props_["checktype"] = Value::Of(1);
    props_["devicecount"] = Value::Of(1);
    props_["resultdescription"] = Value::Of(ErrorText(ErrorCode::Ok));
}

FprnM8Driver::~FprnM8Driver() = default;

bool FprnM8Driver::IsProperty(const std::string& name) {
    const auto l = Lower(name);
    return std::any_of(kProperties.begin(), kProperties.end(),
                       [&](const std::string& p) { return Lower(p) == l; });
}

bool FprnM8Driver::IsMethod(const std::string& name) {
    const auto l = Lower(name);
    return std::any_of(kMethods.begin(), kMethods.end(), [&](const std::string& m) { return Lower(m) == l; });
}

const std::vector<std::string>& FprnM8Driver::PropertyNames() {
    return kProperties;
}
const std::vector<std::string>& FprnM8Driver::MethodNames() {
    return kMethods;
}

// Opens the register on first use and keeps it until Put selects another name. Opening can throw:
// inside Run that becomes a result code, but from Get it reaches the caller as an exception.
Register& FprnM8Driver::CurrentRegister() {
    if (!register_) register_ = OpenRegister(RegisterNameFromSettings(props_["devicesettings"].AsText()));
    return *register_;
}

// Takes a name already in lower case. operator[] adds an entry for an unknown key, so a misspelt
// or capitalised name would quietly yield a fresh Value.
Value& FprnM8Driver::Prop(const std::string& lowerName) {
    return props_[lowerName];
}
std::int64_t FprnM8Driver::Int(const char* lowerName) {
    return Prop(lowerName).AsInt();
}
double FprnM8Driver::Double(const char* lowerName) {
    return Prop(lowerName).AsDouble();
}
std::string FprnM8Driver::Text(const char* lowerName) {
    return Prop(lowerName).AsText();
}

// Apart from CheckState, this returns what was last stored. Shift, number and date properties
// therefore show the moment of the last GetStatus or GetRegister that filled them, not the present
// one.
Value FprnM8Driver::Get(const std::string& name) {
    const auto l = Lower(name);
    if (!IsProperty(l)) throw EFiscalError(ErrorCode::NotSupported, name);
    // the state of the receipt, read from the register at the moment of asking
    if (l == "checkstate") return Value::Of(CheckTypeOf(CurrentRegister().State().receipt.type));
    return props_[l];
}

// A refused name or value throws straight to the caller and leaves ResultCode as it was, because
// those checks stand outside Run.
void FprnM8Driver::Put(const std::string& name, const Value& value) {
    const auto l = Lower(name);
    if (!IsProperty(l)) throw EFiscalError(ErrorCode::NotSupported, name);
    // Run owns the two result properties and the register owns the receipt state, so a client's
    // value would be overwritten or ignored.
    if (l == "resultcode" || l == "resultdescription" || l == "checkstate")
        throw EFiscalError(ErrorCode::InvalidParam, name + " только для чтения");
    if (l == "devicesettings") {
        // The new name is worked out before anything changes, so invalid settings throw and leave
        // the old text and register in place. Names are compared, not texts: going from
        // Register=kkm2 to {"Register": "kkm2"} keeps the open register.
        const auto next = RegisterNameFromSettings(value.AsText());
        if (register_ && next != RegisterNameFromSettings(props_[l].AsText())) register_.reset();
        props_[l] = Value::Of(value.AsText());
        return;
    }
    props_[l] = value;
    if (l == "deviceenabled") {
        // taking the port: the register must answer
        Run([&] {
            if (value.AsBool()) CurrentRegister().CheckConnection();
        });
    }
}

// Executes a command and records its outcome: ResultCode is 0 or the negated ErrorCode, and the
// same number is returned. Exceptions of other types than the two caught here pass through, and
// the result properties then keep their previous values.
template <typename F> int FprnM8Driver::Run(F&& command) {
    int result = 0;
    try {
        command();
        props_["resultdescription"] = Value::Of(ErrorText(ErrorCode::Ok));
    } catch (const EFiscalError& e) {
        result = -static_cast<int>(e.Code());
        props_["resultdescription"] = Value::Of(std::string(e.what()));
    } catch (const rtl::Exception& e) {
        result = -static_cast<int>(ErrorCode::Internal);
        props_["resultdescription"] = Value::Of(ErrorText(ErrorCode::Internal) + " (" + e.Message() + ")");
    }
    props_["resultcode"] = Value::Of(result);
    return result;
}

// Compares with mode_, which SetMode sets, and not with the Mode property. Putting Mode = 1
// without calling SetMode therefore does not satisfy it.
void FprnM8Driver::RequireMode(int mode) const {
    if (mode_ != mode) throw EFiscalError(ErrorCode::InvalidMode, "нужен режим " + std::to_string(mode));
}

void FprnM8Driver::FillDateTime(WallSeconds time) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    // WallSeconds already includes the local offset, so gmtime_r yields local fields. tm counts
    // months from 0 and years from 1900: March 2024 is held as 2 and 124.
    gmtime_r(&t, &tm);
    props_["day"] = Value::Of(tm.tm_mday);
    props_["month"] = Value::Of(tm.tm_mon + 1);
    props_["year"] = Value::Of(tm.tm_year + 1900);
    props_["hour"] = Value::Of(tm.tm_hour);
    props_["minute"] = Value::Of(tm.tm_min);
    props_["second"] = Value::Of(tm.tm_sec);
}

Position FprnM8Driver::ItemFromProperties(bool useSumm) {
    Position p;
    p.name = Text("name");
    p.price = MoneyFromDouble(Double("price"));
    p.quantity = Double("quantity");
    // Written as !(x > 0) so that NaN is refused too; x <= 0 would be false for it.
    if (!(p.quantity > 0) || p.quantity > 1e9) throw EFiscalError(ErrorCode::InvalidParam, "Quantity");
    p.sum = useSumm && Double("summ") > 0 ? MoneyFromDouble(Double("summ"))
                                          : MoneyFromDouble(MoneyToDouble(p.price) * p.quantity);
    p.department = static_cast<int>(Int("department"));
    p.tax = TaxOfNumber(Int("taxtypenumber"));
    return p;
}

// Opens a receipt only when none is open; an open one is left alone whatever its type, so a caller
// that cares must check it afterwards. The buyer contact is cleared after OpenReceipt succeeds, so
// a failed attempt keeps it for the next one.
void FprnM8Driver::EnsureReceipt(ReceiptType type) {
    auto& reg = CurrentRegister();
    if (reg.State().receipt.type == ReceiptType::None) {
        reg.OpenReceipt(type, false, buyerContact_);
        buyerContact_.clear();
    }
}

// An unknown method name throws to the caller, while failures of a known method come back as a
// negative result. The branches read their arguments from properties, and those values stay for
// the next call.
int FprnM8Driver::Call(const std::string& method) {
    const auto m = Lower(method);
    if (!IsMethod(m)) throw EFiscalError(ErrorCode::NotSupported, method);
    return Run([&] {
        // Opening comes before the choice of branch, so a register that cannot be opened fails
        // every method, even ShowProperties.
        auto& reg = CurrentRegister();
        if (m == "adddevice") {
            props_["devicecount"] = Value::Of(1);
            props_["currentdevicenumber"] = Value::Of(1);
        } else if (m == "setmode") {
            const auto wanted = Int("mode");
            if (wanted < 0 || wanted > 6) throw EFiscalError(ErrorCode::InvalidParam, "Mode");
            reg.CheckConnection();
            // The expected password is read from settings.ini at each call, so an edited file
            // takes effect without a new driver object. Mode 0 needs no password.
            if (wanted != 0 && Text("password") != LoadDriverSettings().password)
                throw EFiscalError(ErrorCode::WrongPassword);
            const auto st = reg.State();
            // While a receipt is open only mode 1 can be selected, so the client cannot move on to
            // the report modes with a receipt unfinished.
            if (st.receipt.type != ReceiptType::None && wanted != 1)
                throw EFiscalError(ErrorCode::ReceiptOpened);
            // Only mode 1 is refused for an expired shift. Mode 3 must remain reachable, since
            // Report needs it for the Z report.
            if (wanted == 1 && Register::ShiftStateOf(st, reg.Now()) == ShiftState::Expired)
                throw EFiscalError(ErrorCode::ShiftExpired);
            // Assigned last, so a failed check leaves the earlier mode in force.
            mode_ = static_cast<int>(wanted);
        } else if (m == "resetmode") {
            reg.CheckConnection();
            if (reg.State().receipt.type != ReceiptType::None) throw EFiscalError(ErrorCode::ReceiptOpened);
            mode_ = 0;
        } else if (m == "getcurrentmode") {
            reg.CheckConnection();
            // Overwrites the property that SetMode takes as its input, so put Mode again before
            // the next SetMode.
            props_["mode"] = Value::Of(mode_);
        } else if (m == "getstatus") {
            reg.CheckConnection();
            const auto st = reg.State();
            FillDateTime(reg.Now());
            const auto shift = Register::ShiftStateOf(st, reg.Now());
            // An expired shift still counts as opened; only Closed gives false.
            props_["sessionopened"] = Value::Of(shift != ShiftState::Closed);
            props_["session"] = Value::Of(st.shiftNumber);
            // The register keeps the last numbers used, and the properties report the next ones:
            // after receipt 41 CheckNumber is 42.
            props_["checknumber"] = Value::Of(st.lastReceiptNumber + 1);
            props_["docnumber"] = Value::Of(st.lastDocumentNumber + 1);
            props_["serialnumber"] = Value::Of(st.serialNumber);
            props_["model"] = Value::Of(st.model);
            props_["romversion"] = Value::Of(st.unitVersion);
            props_["fiscal"] = Value::Of(true);
            // Gives the running total of an open receipt, otherwise the sum of the last document.
            // This replaces any Summ put earlier, so put it again before CashIncome, CashOutcome
            // or EndItem.
            props_["summ"] = Value::Of(
                MoneyToDouble(st.receipt.type == ReceiptType::None ? st.last.sum : st.receipt.Total()));
            props_["lastchecktype"] = Value::Of(CheckTypeOf(st.last.receiptType));
        } else if (m == "newdocument") {
            reg.CheckConnection();
            // Opens nothing: it succeeds when no receipt is open and otherwise reports
            // ReceiptOpened.
            if (reg.State().receipt.type != ReceiptType::None) throw EFiscalError(ErrorCode::ReceiptOpened);
        } else if (m == "opensession") {
            RequireMode(1);
            reg.OpenShift(false);
        } else if (m == "opencheck") {
            RequireMode(1);
            // The buyer contact saved by WriteAttribute is used up by this receipt, and is kept if
            // opening fails.
            reg.OpenReceipt(ReceiptOfCheckType(Int("checktype")), false, buyerContact_, Text("operatorname"));
            buyerContact_.clear();
        } else if (m == "registration") {
            RequireMode(1);
            // The item is built first, so a bad quantity or tax number does not leave a new empty
            // receipt open. With a receipt already open, the item is added to it whatever its
            // type.
            const auto item = ItemFromProperties(false);
            EnsureReceipt(ReceiptType::Sell);
            reg.AddPosition(item);
        } else if (m == "return") {
            RequireMode(1);
            const auto item = ItemFromProperties(false);
            EnsureReceipt(ReceiptType::SellReturn);
            // Read after EnsureReceipt, so a receipt opened just now passes as SellReturn. An open
            // BuyReturn is accepted as well, while an open sale is refused with InvalidMode.
            const auto type = reg.State().receipt.type;
            if (type != ReceiptType::SellReturn && type != ReceiptType::BuyReturn)
                throw EFiscalError(ErrorCode::InvalidMode, "открыт не чек возврата");
            reg.AddPosition(item);
        } else if (m == "beginitem") {
            RequireMode(1);
            // Only marks the item as begun. Its properties are read at EndItem, so they may be put
            // before or after this call.
            itemOpen_ = true;
        } else if (m == "enditem") {
            RequireMode(1);
            if (!itemOpen_) throw EFiscalError(ErrorCode::InvalidMode, "позиция не начата");
            auto item = ItemFromProperties(true);
            // ItemType and PaymentMode travel as tags of the position; those not put are sent as
            // "0".
            item.tags[1212] = std::to_string(Int("itemtype"));
            item.tags[1214] = std::to_string(Int("paymentmode"));
            // Unlike Registration, EndItem does not open a receipt. The check comes before the
            // flag is cleared, so the client can call OpenCheck and repeat EndItem.
            if (reg.State().receipt.type == ReceiptType::None) throw EFiscalError(ErrorCode::ReceiptClosed);
            // Cleared before AddPosition: if the register refuses the position, the client has to
            // start again with BeginItem.
            itemOpen_ = false;
            reg.AddPosition(item);
        } else if (m == "closecheck") {
            RequireMode(1);
            reg.CloseReceipt(PaymentOfTypeClose(Int("typeclose")));
        } else if (m == "cancelcheck") {
            // Needs no mode, so a receipt can still be cancelled when SetMode(1) is refused
            // because the shift has expired. The item flag is cleared only once the cancellation
            // succeeds.
            reg.CancelReceipt();
            itemOpen_ = false;
        } else if (m == "getsumm") {
            reg.CheckConnection();
            props_["summ"] = Value::Of(MoneyToDouble(reg.State().cashInDrawer));
        } else if (m == "getregister") {
            reg.CheckConnection();
            GetRegisterInto(static_cast<int>(Int("registernumber")));
        } else if (m == "writeattribute") {
            const auto number = Int("attrnumber");
            const auto value = Text("attrvalue");
            // OperatorLogin takes the name and the INN together, so setting one attribute passes
            // the other's current value along. Without it, writing 1203 after 1021 would lose the
            // cashier's name.
            auto st = reg.State();
            if (number == 1021)
                reg.OperatorLogin(value, st.cashierInn);
            else if (number == 1203)
                reg.OperatorLogin(st.cashier, value);
            else if (number == 1008)
                buyerContact_ = value;
            else
                reg.CheckConnection();
        } else if (m == "readattribute") {
            reg.CheckConnection();
            const auto number = Int("attrnumber");
            std::string value;
            // The first four attributes come from register.ini, with a default when the key is
            // absent; 1021 and 1203 come from the live state. Other numbers are refused here,
            // although WriteAttribute accepts them.
            if (number == 1048)
                value = RegisterIni(reg, "user_name", "ООО \"Ветеринарная клиника\"");
            else if (number == 1018)
                value = RegisterIni(reg, "user_inn", "7700000000");
            else if (number == 1062)
                value = RegisterIni(reg, "taxation", "ОСН");
            else if (number == 1037)
                value = RegisterIni(reg, "registration_number", "0000000001000001");
            else if (number == 1021)
                value = reg.State().cashier;
            else if (number == 1203)
                value = reg.State().cashierInn;
            else
                throw EFiscalError(ErrorCode::NotSupported, "реквизит " + std::to_string(number));
            props_["attrvalue"] = Value::Of(value);
        } else if (m == "report") {
            const auto type = Int("reporttype");
            // Report type and mode are numbered differently: type 2 is the X report in mode 2,
            // type 1 the Z report in mode 3.
            if (type == 2) {
                RequireMode(2);
                reg.XReport(false);
            } else if (type == 1) {
                RequireMode(3);
                reg.ZReport(false);
            } else
                throw EFiscalError(ErrorCode::NotSupported, "ReportType");
        } else if (m == "cashincome") {
            RequireMode(1);
            reg.CashIncome(MoneyFromDouble(Double("summ")), false);
        } else if (m == "cashoutcome") {
            RequireMode(1);
            reg.CashOutcome(MoneyFromDouble(Double("summ")), false);
        } else if (m == "printstring") {
            // Values other than 1 and 2 print left-aligned, and no mode is required.
            const auto a = Int("alignment");
            reg.PrintText(Text("caption"), a == 1   ? Alignment::Center
                                           : a == 2 ? Alignment::Right
                                                    : Alignment::Left);
        } else if (m == "showproperties") {
            // no settings window in the emulator: the settings stay as they are
        }
    });
}

// Answers GetRegister by copying one figure into the property that fits it: Summ for money, Count
// for quantities, or the date and number properties. CheckType and TypeClose select the column
// where a register has several. Properties that a register does not fill keep their old values, so
// read only the ones belonging to the number asked for.
void FprnM8Driver::GetRegisterInto(int number) {
    auto& reg = CurrentRegister();
    const auto st = reg.State();
    const auto& t = st.totals;
    const auto checkType = Int("checktype");
    // Picks the column of the totals arrays. CheckType 3 and 6 mean annulment: with annulled set
    // they select Sell or Buy, otherwise there is no column and the caller reports 0. With
    // annulled set the result is never empty, which is why cases 1 and 6 dereference it unchecked.
    // For example, CheckType 6 gives cancellationsSum[Buy] in register 1 and 0 in register 2.
    auto receiptIndex = [&](bool annulled) -> std::optional<std::size_t> {
        if (checkType == 3 || checkType == 6) {
            if (!annulled) return std::nullopt;
            return static_cast<std::size_t>(checkType == 3 ? ReceiptType::Sell : ReceiptType::Buy);
        }
        return static_cast<std::size_t>(ReceiptOfCheckType(checkType));
    };
    auto money = [this](Money m) { props_["summ"] = Value::Of(MoneyToDouble(m)); };
    auto count = [this](std::int64_t n) { props_["count"] = Value::Of(n); };
    switch (number) {
    case 1: { // registrations (annulment columns: the sums of cancelled receipts)
        const auto i = receiptIndex(true);
        money(checkType == 3 || checkType == 6 ? t.cancellationsSum[*i] : t.registrationsSum[*i]);
        break;
    }
    case 2: { // storno: the emulator cancels whole receipts only
        const auto i = receiptIndex(false);
        money(i ? t.cancellationsSum[*i] : 0);
        break;
    }
    case 3: {
        const auto i = receiptIndex(false);
        // For CheckType 3 and 6 the result is 0 and TypeClose is not looked at, so an out-of-range
        // value raises an error only for real receipt types.
        money(i ? t.payments[*i][static_cast<std::size_t>(PaymentOfTypeClose(Int("typeclose")))] : 0);
        break;
    }
    case 4:
        money(t.cashInSum);
        break;
    case 5:
        money(t.cashOutSum);
        break;
    case 6: {
        const auto i = receiptIndex(true);
        count(checkType == 3 || checkType == 6 ? t.cancellationsCount[*i] : t.registrationsCount[*i]);
        break;
    }
    case 7: {
        const auto i = receiptIndex(false);
        count(i ? t.cancellationsCount[*i] : 0);
        break;
    }
    case 8:
        count(t.cashInCount);
        break;
    case 9:
        count(t.cashOutCount);
        break;
    case 10:
        money(st.cashInDrawer);
        break;
    case 11:
        money(t.Revenue());
        break;
    case 12:
        money(st.grandTotal);
        break;
    case 13:
    case 14:
        money(0);
        break;
    case 15:
        count(4);
        break;
    case 16:
        // Falls as the shift number grows: shift 5 gives 1995.
        count(2000 - st.shiftNumber);
        break;
    case 17:
        FillDateTime(reg.Now());
        break;
    case 18: {
        const bool open = Register::ShiftStateOf(st, reg.Now()) != ShiftState::Closed;
        props_["sessionopened"] = Value::Of(open);
        // Gives the moment an open shift reaches 24 hours: opened on 9 March at 08:30, it yields
        // 10 March 08:30. With no open shift the current time is returned.
        FillDateTime(open ? st.shiftOpened + 24 * 60 * 60 : reg.Now());
        break;
    }
    case 19:
        props_["docnumber"] = Value::Of(st.lastDocumentNumber + 1);
        props_["checknumber"] = Value::Of(st.lastReceiptNumber + 1);
        break;
    case 21:
        props_["session"] = Value::Of(st.shiftNumber);
        break;
    case 22:
        props_["serialnumber"] = Value::Of(st.serialNumber);
        break;
    case 23:
        props_["model"] = Value::Of(st.model);
        props_["romversion"] = Value::Of(st.unitVersion);
        break;
    case 43:
        props_["ofdlasterror"] = Value::Of(0);
        break;
    case 44:
        count(0);
        break;
    case 45:
        FillDateTime(reg.Now());
        break;
    case 47: { // the fiscal storage's number
        const auto& sn = st.serialNumber;
        // Appends the last 11 characters of the serial number, or the whole number if it is
        // shorter, to the fixed prefix; 11 or more characters give a result of 16.
        props_["serialnumber"] = Value::Of("99990" + (sn.size() > 11 ? sn.substr(sn.size() - 11) : sn));
        break;
    }
    case 48:
        props_["docnumber"] = Value::Of(1);
        // A zero shiftOpened means there is no opening time to show, so the current time stands in
        // for it.
        FillDateTime(st.shiftOpened ? st.shiftOpened : reg.Now());
        break;
    case 51:
    case 52:
        // Both numbers describe the last document in the same way. LastCheckType is 0 when that
        // document has no receipt type.
        props_["docnumber"] = Value::Of(st.last.number);
        props_["lastchecktype"] = Value::Of(CheckTypeOf(st.last.receiptType));
        money(st.last.sum);
        FillDateTime(st.last.time);
        props_["fiscalsign"] = Value::Of(static_cast<std::int64_t>(st.last.fiscalSign));
        break;
    default:
        // Call executes this inside Run, so the client sees a NotSupported result code and not an
        // exception.
        throw EFiscalError(ErrorCode::NotSupported, "регистр " + std::to_string(number));
    }
}

} // namespace fiscal
