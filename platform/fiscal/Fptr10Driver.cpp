/*
 * Adapts a parameter-based driver protocol to the emulated Register. A caller stores inputs with
 * setParam, which fills in_, and then calls a command. Run clears out_, executes the command's
 * lambda, turns exceptions into -1 with error_ and errorText_, and clears in_ at the end. The
 * lambdas read inputs through In, Required, InBool and InText, convert numeric constants to the
 * Register's enums and call the object that CurrentRegister opens on first use. Commands that pass
 * needsConnection require an earlier successful open(). checkDocumentClosed and queryData leave
 * their answers in out_ for the getParam methods.
 */
#include "fiscal/Fptr10Driver.h"

#include "fiscal/Environment.h"
#include "fiscal/Fptr10Constants.h"

namespace fiscal {

using namespace libfptr;

namespace {

// These ids arrive through setParam like other parameters, but they describe the receipt or its
// cashier, so registration() keeps them out of a position's tags.
constexpr int kTagBuyerContact = 1008;
constexpr int kTagCashier = 1021;
constexpr int kTagCashierInn = 1203;

// Converts by offset, so the RT_ receipt constants and ReceiptType must keep the same order. The
// two return corrections are known numbers that the register cannot make and give NotSupported;
// other numbers outside the range give InvalidParam.
ReceiptType ReceiptTypeOf(std::int64_t v) {
    if (v >= RT_SELL && v <= RT_BUY_CORRECTION) return static_cast<ReceiptType>(v - RT_CLOSED);
    if (v == RT_SELL_RETURN_CORRECTION || v == RT_BUY_RETURN_CORRECTION)
        throw EFiscalError(ErrorCode::NotSupported, "тип чека");
    throw EFiscalError(ErrorCode::InvalidParam, "тип чека");
}

// Inverse of ReceiptTypeOf, by the same offset. Reordering one of the two enumerations alone would
// make queries report a different type from the one that was opened.
int ReceiptKindOf(ReceiptType t) {
    return RT_CLOSED + static_cast<int>(t);
}

// The range check must come before the cast, because the result later indexes the payment totals
// of the shift.
PaymentType PaymentTypeOf(std::int64_t v) {
    if (v < PT_CASH || v > PT_10) throw EFiscalError(ErrorCode::InvalidParam, "тип оплаты");
    return static_cast<PaymentType>(v - PT_CASH);
}

// Maps TAX_DEPARTMENT to the first TaxType and counts up from there, so a new rate needs the same
// place in both enumerations.
TaxType TaxTypeOf(std::int64_t v) {
    if (v < TAX_DEPARTMENT || v > TAX_VAT120) throw EFiscalError(ErrorCode::InvalidParam, "ставка НДС");
    return static_cast<TaxType>(v - TAX_DEPARTMENT);
}

// Also an offset conversion: ALIGNMENT_LEFT becomes 0, and the constants between left and right
// must follow the order of Alignment.
Alignment AlignmentOf(std::int64_t v) {
    if (v < ALIGNMENT_LEFT || v > ALIGNMENT_RIGHT)
        throw EFiscalError(ErrorCode::InvalidParam, "выравнивание");
    return static_cast<Alignment>(v - ALIGNMENT_LEFT);
}

// Goes from the register's enum to the driver's numbers, so no range check is needed; ShiftState
// must list its values in the order of the SS_ constants.
int ShiftKindOf(ShiftState s) {
    return SS_CLOSED + static_cast<int>(s);
}

} // namespace

Fptr10Driver::Fptr10Driver() = default;
Fptr10Driver::~Fptr10Driver() = default;

// Opens the register at first use, under the name found in settings_ at that moment. The object is
// kept until setSettings selects a different name, so references to it must not be held across
// that call.
Register& Fptr10Driver::CurrentRegister() {
    if (!register_) register_ = OpenRegister(RegisterNameFromSettings(settings_));
    return *register_;
}

// The connection check runs inside the try block, so calling a command before open() is reported
// like other refusals: -1 with ConnectionClosed. Nothing from the previous command's output
// survives, even when this one fails.
template <typename F> int Fptr10Driver::Run(bool needsConnection, F&& command) {
    out_.clear();
    int result = 0;
    try {
        if (needsConnection && !opened_) throw EFiscalError(ErrorCode::ConnectionClosed);
        command();
        error_ = ErrorCode::Ok;
        errorText_ = ErrorText(ErrorCode::Ok);
    } catch (const EFiscalError& e) {
        // EFiscalError derives from rtl::Exception, so it has to be caught first; otherwise its
        // own code would be replaced by Internal.
        error_ = e.Code();
        errorText_ = e.what();
        result = -1;
    } catch (const rtl::Exception& e) {
        error_ = ErrorCode::Internal;
        errorText_ = ErrorText(ErrorCode::Internal) + " (" + e.Message() + ")";
        result = -1;
    }
    // Inputs are dropped after a failure too, so a caller that repeats a refused command has to
    // set its parameters again.
    in_.clear();
    return result;
}

// A parameter set to an empty value counts as not set. The pointer refers into in_ and is valid
// until that entry is changed or Run clears the map.
const Value* Fptr10Driver::In(int id) const {
    const auto it = in_.find(id);
    return it == in_.end() || it->second.IsEmpty() ? nullptr : &it->second;
}

const Value& Fptr10Driver::Required(int id) const {
    if (const Value* v = In(id)) return *v;
    std::string name = std::to_string(id);
    // Looks up a readable name for the error text. The prefix test is needed because constants of
    // other groups can have the same number; an id without a parameter constant is shown as its
    // number.
    for (const auto& [n, v] : AllConstants())
        if (v == id && n.rfind("LIBFPTR_PARAM_", 0) == 0) name = std::string(n);
    throw EFiscalError(ErrorCode::MissingParam, name);
}

bool Fptr10Driver::InBool(int id, bool def) const {
    const Value* v = In(id);
    return v ? v->AsBool() : def;
}

std::string Fptr10Driver::InText(int id) const {
    const Value* v = In(id);
    return v ? v->AsText() : std::string();
}

int Fptr10Driver::open() {
    return Run(false, [&] {
        // CheckConnection throws when a connection fault is due, so opened_ is set only after the
        // check has passed.
        CurrentRegister().CheckConnection();
        opened_ = true;
    });
}

int Fptr10Driver::close() {
    // Only the flag changes. The Register object and its files stay as they are, and a receipt
    // left open is still there after the next open().
    return Run(false, [&] { opened_ = false; });
}

// Setting the same id twice before a command keeps the later value. Nothing is checked here; a
// wrong type or range shows up when the command reads it.
void Fptr10Driver::setParam(int id, const Value& value) {
    in_[id] = value;
}

// Reads out_ and not in_, so a value just passed to setParam is not visible here. An id that the
// last command did not fill gives 0, which looks the same as a real zero.
std::int64_t Fptr10Driver::getParamInt(int id) const {
    const auto it = out_.find(id);
    return it == out_.end() ? 0 : it->second.AsInt();
}

double Fptr10Driver::getParamDouble(int id) const {
    const auto it = out_.find(id);
    return it == out_.end() ? 0 : it->second.AsDouble();
}

bool Fptr10Driver::getParamBool(int id) const {
    const auto it = out_.find(id);
    return it != out_.end() && it->second.AsBool();
}

std::string Fptr10Driver::getParamString(int id) const {
    const auto it = out_.find(id);
    return it == out_.end() ? std::string() : it->second.AsText();
}

double Fptr10Driver::getParamDateTime(int id) const {
    const auto it = out_.find(id);
    return it == out_.end() ? 0 : it->second.AsDouble();
}

std::string Fptr10Driver::version() const {
    return "10.10.0.0";
}

int Fptr10Driver::setSettings(const std::string& settings) {
    return Run(false, [&] {
        const std::string name = RegisterNameFromSettings(settings);
        // The old name is compared before settings_ is overwritten. With an unchanged name the
        // open Register is kept; with a new one the next use opens the other register, while
        // opened_ keeps its value.
        if (register_ && name != RegisterNameFromSettings(settings_)) register_.reset();
        settings_ = settings;
    });
}

int Fptr10Driver::showProperties(int parentType, std::int64_t parentHandle) {
    (void)parentHandle;
    // The emulator has no settings window: the settings stay as they are.
    return Run(false, [&] {
        if (parentType != GUI_PARENT_NATIVE && parentType != GUI_PARENT_QT)
            throw EFiscalError(ErrorCode::InvalidParam, "тип родительского окна");
    });
}

int Fptr10Driver::operatorLogin() {
    return Run(true, [&] { CurrentRegister().OperatorLogin(InText(kTagCashier), InText(kTagCashierInn)); });
}

int Fptr10Driver::openShift() {
    return Run(true, [&] {
        auto& reg = CurrentRegister();
        // Logs in only when a cashier tag was sent, so that a call without them keeps the current
        // cashier. If just one of the two is sent, the other is stored as empty. The login comes
        // first because the opening report prints the cashier.
        if (In(kTagCashier) || In(kTagCashierInn))
            reg.OperatorLogin(InText(kTagCashier), InText(kTagCashierInn));
        reg.OpenShift(InBool(PARAM_RECEIPT_ELECTRONICALLY));
    });
}

int Fptr10Driver::openReceipt() {
    return Run(true, [&] {
        const auto type = ReceiptTypeOf(Required(PARAM_RECEIPT_TYPE).AsInt());
        // The cashier given here belongs to this receipt alone; the register falls back to the
        // logged-in cashier for a missing name or INN.
        CurrentRegister().OpenReceipt(type, InBool(PARAM_RECEIPT_ELECTRONICALLY), InText(kTagBuyerContact),
                                      InText(kTagCashier), InText(kTagCashierInn));
    });
}

int Fptr10Driver::registration() {
    return Run(true, [&] {
        Position p;
        p.name = Required(PARAM_COMMODITY_NAME).AsText();
        p.price = MoneyFromDouble(Required(PARAM_PRICE).AsDouble());
        p.quantity = In(PARAM_QUANTITY) ? In(PARAM_QUANTITY)->AsDouble() : 1.0;
        // Written as a negated comparison so that NaN is refused as well. Checking before the sum
        // is computed makes the error name the quantity instead of the money amount.
        if (!(p.quantity > 0) || p.quantity > 1e9) throw EFiscalError(ErrorCode::InvalidParam, "количество");
        // A sum that was sent wins over price times quantity. Without it, price 99.90 and quantity
        // 2 give 199.80, stored as 19980 kopecks. The price is rounded to kopecks before the
        // multiplication.
        p.sum = In(PARAM_POSITION_SUM) ? MoneyFromDouble(In(PARAM_POSITION_SUM)->AsDouble())
                                       : MoneyFromDouble(MoneyToDouble(p.price) * p.quantity);
        p.department = In(PARAM_DEPARTMENT) ? static_cast<int>(In(PARAM_DEPARTMENT)->AsInt()) : 0;
        if (const Value* tax = In(PARAM_TAX_TYPE)) p.tax = TaxTypeOf(tax->AsInt());
        // Ids below PARAM_FIRST are taken as fiscal tags and copied to the position as text.
        // Driver parameters such as the price lie at or above that limit and are skipped.
        for (const auto& [id, value] : in_)
            if (id < PARAM_FIRST && id != kTagBuyerContact && id != kTagCashier && id != kTagCashierInn &&
                !value.IsEmpty())
                p.tags[id] = value.AsText();
        CurrentRegister().AddPosition(p);
    });
}

int Fptr10Driver::payment() {
    return Run(true, [&] {
        const auto type = PaymentTypeOf(Required(PARAM_PAYMENT_TYPE).AsInt());
        CurrentRegister().Pay(type, MoneyFromDouble(Required(PARAM_PAYMENT_SUM).AsDouble()));
    });
}

int Fptr10Driver::closeReceipt() {
    return Run(true, [&] {
        // Without a payment type the remainder stays empty, and a receipt that is not fully paid
        // is refused. With one, the register adds the missing amount as a payment of that type.
        std::optional<PaymentType> rest;
        if (const Value* v = In(PARAM_PAYMENT_TYPE)) rest = PaymentTypeOf(v->AsInt());
        CurrentRegister().CloseReceipt(rest);
    });
}

int Fptr10Driver::checkDocumentClosed() {
    return Run(true, [&] {
        auto& reg = CurrentRegister();
        reg.CheckConnection();
        const auto st = reg.State();
        // Two conditions are needed: an open receipt means its document is not finished, and after
        // a cancelled receipt the register keeps last.closed false although no receipt is open.
        out_[PARAM_DOCUMENT_CLOSED] = Value::Of(st.receipt.type == ReceiptType::None && st.last.closed);
        out_[PARAM_DOCUMENT_PRINTED] = Value::Of(st.last.printed);
    });
}

int Fptr10Driver::continuePrint() {
    return Run(true, [&] { CurrentRegister().ContinuePrint(); });
}

int Fptr10Driver::cancelReceipt() {
    return Run(true, [&] { CurrentRegister().CancelReceipt(); });
}

int Fptr10Driver::printText() {
    return Run(true, [&] {
        const Value* a = In(PARAM_ALIGNMENT);
        CurrentRegister().PrintText(InText(PARAM_TEXT), a ? AlignmentOf(a->AsInt()) : Alignment::Left);
    });
}

int Fptr10Driver::report() {
    return Run(true, [&] {
        auto& reg = CurrentRegister();
        const auto type = Required(PARAM_REPORT_TYPE).AsInt();
        const bool electronic = InBool(PARAM_RECEIPT_ELECTRONICALLY);
        // The login is a register command of its own and is saved before the report runs, so the
        // new cashier stays even if the report is then refused.
        if (In(kTagCashier) || In(kTagCashierInn))
            reg.OperatorLogin(InText(kTagCashier), InText(kTagCashierInn));
        if (type == RT_X)
            reg.XReport(electronic);
        else if (type == RT_CLOSE_SHIFT)
            reg.ZReport(electronic);
        else if (type > RT_CLOSE_SHIFT && type <= RT_CLOSE_SHIFT_REPORTS)
            throw EFiscalError(ErrorCode::NotSupported, "тип отчёта");
        else
            throw EFiscalError(ErrorCode::InvalidParam, "тип отчёта");
    });
}

int Fptr10Driver::cashIncome() {
    return Run(true, [&] {
        CurrentRegister().CashIncome(MoneyFromDouble(Required(PARAM_SUM).AsDouble()),
                                     InBool(PARAM_RECEIPT_ELECTRONICALLY));
    });
}

int Fptr10Driver::cashOutcome() {
    return Run(true, [&] {
        CurrentRegister().CashOutcome(MoneyFromDouble(Required(PARAM_SUM).AsDouble()),
                                      InBool(PARAM_RECEIPT_ELECTRONICALLY));
    });
}

int Fptr10Driver::queryData() {
    return Run(true, [&] { FillQuery(); });
}

void Fptr10Driver::FillQuery() {
    auto& reg = CurrentRegister();
    // State() takes no faults, so this call is what lets a simulated connection loss reach a
    // query. It uses up one occurrence of that fault.
    reg.CheckConnection();
    const auto kind = Required(PARAM_DATA_TYPE).AsInt();
    const auto st = reg.State();
    const auto now = reg.Now();
    const auto shift = Register::ShiftStateOf(st, now);
    const auto& t = st.totals;
    auto money = [](Money m) { return Value::Of(MoneyToDouble(m)); };
    auto count = [](std::int64_t n) { return Value::Of(n); };
    // the receipt type of a total: one type when sent, every type otherwise
    std::vector<std::size_t> types;
    if (const Value* v = In(PARAM_RECEIPT_TYPE))
        types.push_back(static_cast<std::size_t>(ReceiptTypeOf(v->AsInt())));
    else
        for (std::size_t i = 1; i < kReceiptTypes; ++i)
            types.push_back(i);
    // Adds up one per-type counter array over the selected types. With one type sent the result is
    // that single element, so the cases below need no second branch.
    auto byType = [&types](const auto& array) {
        std::int64_t sum = 0;
        for (auto i : types)
            sum += array[i];
        return sum;
    };
    const Money receiptTotal = st.receipt.Total();
    const Money receiptPaid = st.receipt.Paid();

    switch (kind) {
    case DT_STATUS:
        out_[PARAM_OPERATOR_ID] = count(1);
        out_[PARAM_LOGICAL_NUMBER] = count(1);
        out_[PARAM_SHIFT_STATE] = count(ShiftKindOf(shift));
        out_[PARAM_MODEL] = count(st.model);
        out_[PARAM_MODE] = count(st.receipt.type == ReceiptType::None ? 0 : 1);
        out_[PARAM_SUBMODE] = count(0);
        // The state holds the last number used, so the number reported is the one the next receipt
        // will get: 7 closed receipts in the shift give 8.
        out_[PARAM_RECEIPT_NUMBER] = count(st.lastReceiptNumber + 1);
        out_[PARAM_DOCUMENT_NUMBER] = count(st.lastDocumentNumber + 1);
        out_[PARAM_SHIFT_NUMBER] = count(st.shiftNumber);
        out_[PARAM_RECEIPT_TYPE] = count(ReceiptKindOf(st.receipt.type));
        out_[PARAM_RECEIPT_LINE_LENGTH] = count(48);
        out_[PARAM_RECEIPT_LINE_LENGTH_PIX] = count(576);
        out_[PARAM_RECEIPT_SUM] = money(receiptTotal);
        out_[PARAM_FISCAL] = Value::Of(true);
        out_[PARAM_FN_FISCAL] = Value::Of(true);
        out_[PARAM_FN_PRESENT] = Value::Of(true);
        out_[PARAM_INVALID_FN] = Value::Of(false);
        out_[PARAM_CASHDRAWER_OPENED] = Value::Of(false);
        // FaultCount looks at the counter without consuming it, so asking for the status does not
        // use up a simulated paper shortage.
        out_[PARAM_RECEIPT_PAPER_PRESENT] = Value::Of(reg.FaultCount(Fault::PaperOut) == 0);
        out_[PARAM_PAPER_NEAR_END] = Value::Of(false);
        out_[PARAM_COVER_OPENED] = Value::Of(false);
        out_[PARAM_PRINTER_CONNECTION_LOST] = Value::Of(false);
        out_[PARAM_PRINTER_ERROR] = Value::Of(false);
        out_[PARAM_CUT_ERROR] = Value::Of(false);
        out_[PARAM_PRINTER_OVERHEAT] = Value::Of(false);
        out_[PARAM_BLOCKED] = Value::Of(false);
        out_[PARAM_DATE_TIME] = Value::DateTimeOf(WallToDateTime(now));
        out_[PARAM_SERIAL_NUMBER] = Value::Of(st.serialNumber);
        out_[PARAM_MODEL_NAME] = Value::Of(st.modelName);
        out_[PARAM_UNIT_VERSION] = Value::Of(st.unitVersion);
        break;
    case DT_SHORT_STATUS:
        out_[PARAM_CASHDRAWER_OPENED] = Value::Of(false);
        out_[PARAM_RECEIPT_PAPER_PRESENT] = Value::Of(reg.FaultCount(Fault::PaperOut) == 0);
        out_[PARAM_PAPER_NEAR_END] = Value::Of(false);
        out_[PARAM_COVER_OPENED] = Value::Of(false);
        break;
    case DT_SHIFT_STATE:
        out_[PARAM_SHIFT_STATE] = count(ShiftKindOf(shift));
        out_[PARAM_SHIFT_NUMBER] = count(st.shiftNumber);
        // the end of an open (or expired) shift; zero for a closed one
        out_[PARAM_DATE_TIME] =
            Value::DateTimeOf(st.shiftOpen ? WallToDateTime(st.shiftOpened + 24 * 60 * 60) : 0.0);
        break;
    case DT_RECEIPT_STATE:
        out_[PARAM_RECEIPT_TYPE] = count(ReceiptKindOf(st.receipt.type));
        out_[PARAM_RECEIPT_NUMBER] = count(st.lastReceiptNumber + 1);
        out_[PARAM_DOCUMENT_NUMBER] = count(st.lastDocumentNumber + 1);
        // With no receipt open, sum and change come from the last document, so they can still be
        // read after closeReceipt().
        out_[PARAM_RECEIPT_SUM] = money(st.receipt.type == ReceiptType::None ? st.last.sum : receiptTotal);
        // Remainder and change are never both positive. A total of 500.00 with 300.00 paid gives
        // remainder 200.00 and change 0; with 600.00 paid it is 0 and 100.00.
        out_[PARAM_REMAINDER] = money(receiptPaid < receiptTotal ? receiptTotal - receiptPaid : 0);
        out_[PARAM_CHANGE] = money(st.receipt.type == ReceiptType::None
                                       ? st.last.change
                                       : (receiptPaid > receiptTotal ? receiptPaid - receiptTotal : 0));
        out_[PARAM_DATE_TIME] = Value::DateTimeOf(WallToDateTime(now));
        break;
    case DT_DATE_TIME:
        out_[PARAM_DATE_TIME] = Value::DateTimeOf(WallToDateTime(now));
        break;
    case DT_SERIAL_NUMBER:
        out_[PARAM_SERIAL_NUMBER] = Value::Of(st.serialNumber);
        break;
    case DT_UNIT_VERSION:
        out_[PARAM_UNIT_VERSION] = Value::Of(st.unitVersion);
        break;
    case DT_MODEL_INFO:
        out_[PARAM_MODEL] = count(st.model);
        out_[PARAM_MODEL_NAME] = Value::Of(st.modelName);
        out_[PARAM_UNIT_VERSION] = Value::Of(st.unitVersion);
        break;
    case DT_RECEIPT_LINE_LENGTH:
        out_[PARAM_RECEIPT_LINE_LENGTH] = count(48);
        out_[PARAM_RECEIPT_LINE_LENGTH_PIX] = count(576);
        break;
    case DT_CASH_SUM:
        out_[PARAM_SUM] = money(st.cashInDrawer);
        break;
    case DT_CASHIN_SUM:
        out_[PARAM_SUM] = money(t.cashInSum);
        break;
    case DT_CASHOUT_SUM:
        out_[PARAM_SUM] = money(t.cashOutSum);
        break;
    case DT_CASHIN_COUNT:
        out_[PARAM_DOCUMENTS_COUNT] = count(t.cashInCount);
        break;
    case DT_CASHOUT_COUNT:
        out_[PARAM_DOCUMENTS_COUNT] = count(t.cashOutCount);
        break;
    case DT_REVENUE:
        out_[PARAM_SUM] = money(t.Revenue());
        break;
    case DT_NON_NULLABLE_SUM:
        out_[PARAM_SUM] = money(st.grandTotal);
        break;
    case DT_REGISTRATIONS_SUM:
        out_[PARAM_SUM] = money(byType(t.registrationsSum));
        break;
    case DT_REGISTRATIONS_COUNT:
        out_[PARAM_COUNT] = count(byType(t.registrationsCount));
        break;
    case DT_RECEIPT_COUNT:
        out_[PARAM_DOCUMENTS_COUNT] = count(byType(t.receiptsCount));
        break;
    case DT_CANCELLATION_SUM:
    case DT_CANCELLATION_SUM_ALL:
        out_[PARAM_SUM] = money(byType(t.cancellationsSum));
        break;
    case DT_CANCELLATION_COUNT:
    case DT_CANCELLATION_COUNT_ALL:
        out_[PARAM_DOCUMENTS_COUNT] = count(byType(t.cancellationsCount));
        break;
    // Sums a rectangle of the type-by-payment table; leaving out either parameter widens it to the
    // whole row or column. Cash entries are already reduced by the change given.
    case DT_PAYMENT_SUM: {
        std::vector<std::size_t> payments;
        if (const Value* v = In(PARAM_PAYMENT_TYPE))
            payments.push_back(static_cast<std::size_t>(PaymentTypeOf(v->AsInt())));
        else
            for (std::size_t i = 0; i < kPaymentTypes; ++i)
                payments.push_back(i);
        Money sum = 0;
        for (auto r : types)
            for (auto p : payments)
                sum += t.payments[r][p];
        out_[PARAM_SUM] = money(sum);
        break;
    }
    default:
        // Tells a known data kind that is not emulated from a number that is no kind at all,
        // assuming DT_STATUS and DT_SHORT_STATUS bound the group.
        if (kind >= DT_STATUS && kind <= DT_SHORT_STATUS)
            throw EFiscalError(ErrorCode::NotSupported, "вид данных");
        throw EFiscalError(ErrorCode::InvalidParam, "вид данных");
    }
}

} // namespace fiscal
