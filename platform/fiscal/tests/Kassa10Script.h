/*
 * Replays the callers' sequences on a driver that works through parameters: a method sets
 * parameters by number, sends a named command through Driver10Port::Call, then reads the outcome
 * back with the getters. The order matters, because parameters must be in place before the command
 * that takes them, and results belong to the command just sent. Kassa10Script holds the settings a
 * test may change between steps, such as the cashier, the tags and the prepared answers. What an
 * operator would have seen is collected in `messages`. A command that returns 0 counts as
 * successful.
 */
#pragma once
// The call sequences that the register object of the money frames and the cash register module sends to
// driver 10, written once over a port, so that the same scenarios drive the plain driver and the
// automation object. Constants are read from the driver by name at each call, as the callers do.

#include "fiscal/Value.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace fiscal_test {

using fiscal::Value;

// Call is the non-virtual entry and DoCall the part each driver supplies. Scenarios go through
// Call, so a hook set in onCall sees their commands whichever driver is behind the port.
class Driver10Port {
public:
    virtual ~Driver10Port() = default;
    virtual int Const(const std::string& name) = 0;
    virtual void SetParam(int id, const Value& value) = 0;
    // A command; onCall runs before each one (to inject faults mid-way through a sequence).
    int Call(const std::string& method) {
        // An empty hook is skipped. A hook that throws stops the command before it reaches DoCall.
        if (onCall) onCall(method);
        return DoCall(method);
    }
    std::function<void(const std::string&)> onCall;
    virtual int DoCall(const std::string& method) = 0;
    virtual std::int64_t GetInt(int id) = 0;
    virtual double GetDouble(int id) = 0;
    virtual bool GetBool(int id) = 0;
    virtual std::string GetString(int id) = 0;
    virtual double GetDateTime(int id) = 0;
    virtual int ErrorCode() = 0;
    virtual std::string ErrorDescription() = 0;
};

struct ReceiptState {
    std::int64_t type = 0, receiptNumber = 0, documentNumber = 0;
    double sum = 0, remainder = 0, change = 0, dateTime = 0;
};

// Keeps a reference to the port, not a copy, so the port must outlive the script. The public
// fields are read when a method runs, so a change takes effect from the next call.
class Kassa10Script {
public:
    explicit Kassa10Script(Driver10Port& port) : d(port) {}

    std::string cashier = "Кассир Сидорова";
    std::string cashierInn = "500100732259";
    bool electronic = false;
    bool sendToBuyer = false;
    std::string buyerContact;
    bool useTag2108 = true;
    int tag2108 = 0;
    int predmet = 4;     // tag 1212
    int paymentMode = 4; // tag 1214
    // Answers to "Не могу закрыть чек: ... Продолжить?" (true: Yes); missing answers are No.
    std::vector<bool> closeAnswers;
    // Grows over the life of the script and is not cleared between receipts, whereas closeAnswers
    // is read from index 0 again in each CloseReceipt.
    std::vector<std::string> messages; // every question and message shown

    int C(const char* name) { return d.Const(name); }
    void P(const char* name, const Value& v) { d.SetParam(C(name), v); }

    int OpenKKM() { return d.Call("open"); }
    int CloseKKM() { return d.Call("close"); }

    int OperatorLogin() {
        d.SetParam(1021, Value::Of(cashier));
        d.SetParam(1203, Value::Of(cashierInn));
        return d.Call("operatorLogin");
    }
    void SetReceiptElectronically() { P("LIBFPTR_PARAM_RECEIPT_ELECTRONICALLY", Value::Of(electronic)); }
    void SetBuyerContactTag() {
        if (sendToBuyer) d.SetParam(1008, Value::Of(buyerContact));
    }
    // The login comes first because it is a command of its own; the receipt type, the electronic
    // flag and the buyer's contact are then set for openReceipt. The result of the login is not
    // looked at, so the caller gets the code of openReceipt alone.
    int OpenReceipt(const char* type) {
        OperatorLogin();
        P("LIBFPTR_PARAM_RECEIPT_TYPE", Value::Of(C(type)));
        SetReceiptElectronically();
        SetBuyerContactTag();
        return d.Call("openReceipt");
    }
    int OpenSellReceipt() { return OpenReceipt("LIBFPTR_RT_SELL"); }
    int OpenSellReturnReceipt() { return OpenReceipt("LIBFPTR_RT_SELL_RETURN"); }

    int PrintText(int alignment, const std::string& text) {
        P("LIBFPTR_PARAM_TEXT", Value::Of(text));
        P("LIBFPTR_PARAM_TEXT_WRAP", Value::Of(C("LIBFPTR_TW_WORDS")));
        static const char* names[] = {"LIBFPTR_ALIGNMENT_LEFT", "LIBFPTR_ALIGNMENT_CENTER",
                                      "LIBFPTR_ALIGNMENT_RIGHT"};
        // 0, 1 and 2 mean left, centre and right. Any other number sends no alignment parameter at
        // all.
        if (alignment >= 0 && alignment <= 2) P("LIBFPTR_PARAM_ALIGNMENT", Value::Of(C(names[alignment])));
        return d.Call("printText");
    }

    // RegisterPositionWithTax; tax code -1 stands for RegisterPosition (LIBFPTR_TAX_NO).
    int errCodeRegistration = 0;
    // Describe the latest registration: filled from the driver when it fails, 0 and empty when it
    // succeeds.
    int lastErrorCode = 0;
    std::string lastErrorText;
    void RegisterPosition(const std::string& name, int department, double price, double quantity, double sum,
                          int taxCode = -1) {
        P("LIBFPTR_PARAM_COMMODITY_NAME", Value::Of(name));
        P("LIBFPTR_PARAM_PRICE", Value::Of(price));
        P("LIBFPTR_PARAM_QUANTITY", Value::Of(quantity));
        P("LIBFPTR_PARAM_DEPARTMENT", Value::Of(department));
        P("LIBFPTR_PARAM_POSITION_SUM", Value::Of(sum));
        if (useTag2108) d.SetParam(2108, Value::Of(tag2108));
        // Indexed by tax code, so the order of the entries is part of the contract: 3 gives VAT10,
        // 5 gives VAT20 and 10 gives VAT107. Code 0 sends the same tax type as a negative code,
        // and a code above 10 sends none.
        static const char* taxes[] = {"LIBFPTR_TAX_NO",     "LIBFPTR_TAX_VAT0",   "LIBFPTR_TAX_DEPARTMENT",
                                      "LIBFPTR_TAX_VAT10",  "LIBFPTR_TAX_VAT110", "LIBFPTR_TAX_VAT20",
                                      "LIBFPTR_TAX_VAT120", "LIBFPTR_TAX_VAT5",   "LIBFPTR_TAX_VAT105",
                                      "LIBFPTR_TAX_VAT7",   "LIBFPTR_TAX_VAT107"};
        if (taxCode < 0)
            P("LIBFPTR_PARAM_TAX_TYPE", Value::Of(C("LIBFPTR_TAX_NO")));
        else if (taxCode <= 10)
            P("LIBFPTR_PARAM_TAX_TYPE", Value::Of(C(taxes[taxCode])));
        d.SetParam(1212, Value::Of(predmet));
        d.SetParam(1214, Value::Of(paymentMode));
        errCodeRegistration = d.Call("registration");
        lastErrorCode = 0;
        lastErrorText.clear();
        if (errCodeRegistration != 0) {
            // The details are read before any other command is sent, so that they still describe
            // this registration.
            lastErrorCode = d.ErrorCode();
            lastErrorText = d.ErrorDescription();
        }
    }

    // TAtolKassa.CloseReceipt: payment kind 0 cash, 1 and 2 electronically, others no payment type.
    void CloseReceipt(int kind) {
        if (kind == 0)
            P("LIBFPTR_PARAM_PAYMENT_TYPE", Value::Of(C("LIBFPTR_PT_CASH")));
        else if (kind == 1 || kind == 2)
            P("LIBFPTR_PARAM_PAYMENT_TYPE", Value::Of(C("LIBFPTR_PT_ELECTRONICALLY")));
        // The result is ignored on purpose of the sequence: checkDocumentClosed decides below
        // whether the receipt went through.
        d.Call("closeReceipt");
        int asked = 0;
        int r = d.Call("checkDocumentClosed");
        // Asks at most three times. With no answers prepared and a check that keeps failing,
        // checkDocumentClosed runs four times and three questions are recorded.
        while (r != 0 && asked < 3) {
            messages.push_back("Не могу закрыть чек: " + d.ErrorDescription() + " Продолжить?");
            const bool yes = asked < static_cast<int>(closeAnswers.size()) && closeAnswers[asked];
            ++asked;
            // The check is repeated before the answer is acted on, so a Yes also gets one more
            // check and then leaves the loop whatever that returned.
            r = d.Call("checkDocumentClosed");
            if (yes) break;
        }
        // Read after the last check, since that command supplies the flag. A document that is
        // still not closed is cancelled, and printing is not attempted.
        if (!d.GetBool(C("LIBFPTR_PARAM_DOCUMENT_CLOSED"))) {
            d.Call("cancelReceipt");
            return;
        }
        if (!d.GetBool(C("LIBFPTR_PARAM_DOCUMENT_PRINTED"))) {
            int shown = 0;
            // The command runs before the counter is tested: with a lasting fault it is sent four
            // times and three messages are recorded, the fourth failure ending the loop silently.
            while (d.Call("continuePrint") != 0 && shown < 3) {
                messages.push_back("Не удалось напечатать документ (Ошибка \"" + d.ErrorDescription() +
                                   "\"). Устраните неполадку и повторите.");
                ++shown;
            }
        }
    }
    int Pay(const char* type, double sum) {
        P("LIBFPTR_PARAM_PAYMENT_TYPE", Value::Of(C(type)));
        P("LIBFPTR_PARAM_PAYMENT_SUM", Value::Of(sum));
        return d.Call("payment");
    }
    int CancelReceipt() { return d.Call("cancelReceipt"); }

    ReceiptState QueryReceiptState() {
        // Some names serve both as input and as result: LIBFPTR_PARAM_RECEIPT_TYPE is set in
        // OpenReceipt and read here. The values therefore have to be read straight after
        // queryData.
        P("LIBFPTR_PARAM_DATA_TYPE", Value::Of(C("LIBFPTR_DT_RECEIPT_STATE")));
        d.Call("queryData");
        ReceiptState s;
        s.type = d.GetInt(C("LIBFPTR_PARAM_RECEIPT_TYPE"));
        s.receiptNumber = d.GetInt(C("LIBFPTR_PARAM_RECEIPT_NUMBER"));
        s.documentNumber = d.GetInt(C("LIBFPTR_PARAM_DOCUMENT_NUMBER"));
        s.sum = d.GetDouble(C("LIBFPTR_PARAM_RECEIPT_SUM"));
        s.dateTime = d.GetDateTime(C("LIBFPTR_PARAM_DATE_TIME"));
        s.remainder = d.GetDouble(C("LIBFPTR_PARAM_REMAINDER"));
        s.change = d.GetDouble(C("LIBFPTR_PARAM_CHANGE"));
        return s;
    }

    // QueryShiftState: 0 closed, 1 open, 2 expired, -1 other.
    int shiftState = -1;
    double shiftDateTime = 0;
    void QueryShiftState() {
        // Reset first, so a state that matches none of the three constants leaves -1 and not the
        // answer of an earlier query.
        shiftState = -1;
        P("LIBFPTR_PARAM_DATA_TYPE", Value::Of(C("LIBFPTR_DT_SHIFT_STATE")));
        d.Call("queryData");
        const auto s = d.GetInt(C("LIBFPTR_PARAM_SHIFT_STATE"));
        d.GetInt(C("LIBFPTR_PARAM_SHIFT_NUMBER"));
        shiftDateTime = d.GetDateTime(C("LIBFPTR_PARAM_DATE_TIME"));
        if (s == C("LIBFPTR_SS_CLOSED"))
            shiftState = 0;
        else if (s == C("LIBFPTR_SS_OPENED"))
            shiftState = 1;
        else if (s == C("LIBFPTR_SS_EXPIRED"))
            shiftState = 2;
    }

    std::string QuerySerialNumber() {
        P("LIBFPTR_PARAM_DATA_TYPE", Value::Of(C("LIBFPTR_DT_SERIAL_NUMBER")));
        d.Call("queryData");
        return d.GetString(C("LIBFPTR_PARAM_SERIAL_NUMBER"));
    }

    int OpenShift() {
        OperatorLogin();
        SetReceiptElectronically();
        d.Call("openShift");
        const int r = d.Call("checkDocumentClosed");
        // Success is judged by checkDocumentClosed, not by openShift. A message is recorded just
        // for a negative result; the code is returned in any case.
        if (r < 0)
            messages.push_back("\"" + std::to_string(d.ErrorCode()) + " [" + d.ErrorDescription() + "]\"");
        return r;
    }
    int PrintXReport() {
        OperatorLogin();
        P("LIBFPTR_PARAM_REPORT_TYPE", Value::Of(C("LIBFPTR_RT_X")));
        SetReceiptElectronically();
        return d.Call("report");
    }
    // Same report command as PrintXReport with another report type, but the electronic parameter
    // is sent as the integer 1 whatever the `electronic` field holds.
    int CloseSmena() {
        OperatorLogin();
        P("LIBFPTR_PARAM_REPORT_TYPE", Value::Of(C("LIBFPTR_RT_CLOSE_SHIFT")));
        P("LIBFPTR_PARAM_RECEIPT_ELECTRONICALLY", Value::Of(1));
        return d.Call("report");
    }
    int CashIncome(double sum) {
        P("LIBFPTR_PARAM_SUM", Value::Of(sum));
        SetReceiptElectronically();
        return d.Call("cashIncome");
    }
    int CashOutcome(double sum) {
        P("LIBFPTR_PARAM_SUM", Value::Of(sum));
        SetReceiptElectronically();
        return d.Call("cashOutcome");
    }

    // The totals by receipt type code (1..6) and payment type code (1..10); other codes send no type.
    double Total(const char* dataType, int receiptCode = -1, int paymentCode = -1,
                 const char* param = "LIBFPTR_PARAM_SUM") {
        // Filters are optional and are set before queryData. Codes start at 1 and the tables at 0,
        // hence the minus one: payment code 2 picks LIBFPTR_PT_ELECTRONICALLY and receipt code 4
        // picks LIBFPTR_RT_BUY.
        P("LIBFPTR_PARAM_DATA_TYPE", Value::Of(C(dataType)));
        static const char* payments[] = {"LIBFPTR_PT_CASH",    "LIBFPTR_PT_ELECTRONICALLY",
                                         "LIBFPTR_PT_PREPAID", "LIBFPTR_PT_CREDIT",
                                         "LIBFPTR_PT_OTHER",   "LIBFPTR_PT_6",
                                         "LIBFPTR_PT_7",       "LIBFPTR_PT_8",
                                         "LIBFPTR_PT_9",       "LIBFPTR_PT_10"};
        static const char* receipts[] = {
            "LIBFPTR_RT_SELL", "LIBFPTR_RT_SELL_RETURN", "LIBFPTR_RT_SELL_CORRECTION",
            "LIBFPTR_RT_BUY",  "LIBFPTR_RT_BUY_RETURN",  "LIBFPTR_RT_BUY_CORRECTION"};
        if (paymentCode >= 1 && paymentCode <= 10)
            P("LIBFPTR_PARAM_PAYMENT_TYPE", Value::Of(C(payments[paymentCode - 1])));
        if (receiptCode >= 1 && receiptCode <= 6)
            P("LIBFPTR_PARAM_RECEIPT_TYPE", Value::Of(C(receipts[receiptCode - 1])));
        d.Call("queryData");
        // Compared as a string, because comparing two const char* would compare addresses. A count
        // is read as an integer and skips the rounding.
        if (std::string(param) == "LIBFPTR_PARAM_DOCUMENTS_COUNT")
            return static_cast<double>(d.GetInt(C(param)));
        // Four decimals remove the noise of binary fractions: 0.30000000000000004 becomes 0.3.
        return std::round(d.GetDouble(C(param)) * 10000) / 10000;
    }
    // Sends ten separate queries, one per payment type code, and adds up the rounded results.
    double GetPaymentSumAll(int receiptCode) {
        double sum = 0;
        for (int p = 1; p <= 10; ++p)
            sum += Total("LIBFPTR_DT_PAYMENT_SUM", receiptCode, p);
        return sum;
    }

private:
    Driver10Port& d;
};

} // namespace fiscal_test
