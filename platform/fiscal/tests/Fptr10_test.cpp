/*
 * Runs whole till sessions against a fiscal register driver and checks the outcome from several
 * sides: return codes and error texts, totals, the register's state and the text of its journal.
 * The parameterized scenarios take their port from the factory given at the instantiation and
 * mostly follow one order: connect, open a shift, open a receipt, register positions, pay or
 * close, then query. Faults are injected with a count, and time is moved through the shared
 * variable now. The tests after the instantiation call the driver, the value conversions, the
 * register naming and the constant table directly.
 */
#include "DriverTestSupport.h"

#include <gtest/gtest.h>

#include "os/Clock.h"
#include "os/Paths.h"
#include "rtl/DateTime.h"

#include <atomic>
#include <set>
#include <thread>
#include <vector>

using namespace fiscal_test;
using fiscal::Fault;

namespace {

// Counts matches that do not overlap, since the search resumes behind the whole match: "aa" is
// found once in "aaa". The searched text must not be empty, or the position would never advance
// and the loop would not end.
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + what.size()))
        ++n;
    return n;
}

// Follows one sale through every place where its money shows up: the open receipt, the closed
// state, the drawer, the journal and the totals.
TEST_P(Driver10Scenarios, SaleOfThreePositionsPaidByCashAndCardWithChange) {
    ASSERT_EQ(k.OpenKKM(), 0);
    ASSERT_EQ(k.OpenShift(), 0);
    ASSERT_EQ(k.CashIncome(1000), 0);
    k.sendToBuyer = true;
    k.buyerContact = "+79161234567";
    ASSERT_EQ(k.OpenSellReceipt(), 0);
    // The header is one string with \r between its lines; the journal is searched below for its
    // first two lines separately.
    k.PrintText(1, "ВетКлиника\rул. Лесная, 1\rИНН 7700000000");
    k.PrintText(0, "ДИСКОНТ КЛИЕНТА:12345");
    k.RegisterPosition("Приём терапевта", 1, 1500, 1, 1500, 5);
    EXPECT_EQ(k.errCodeRegistration, 0);
    k.RegisterPosition("Вакцина Нобивак", 1, 850.5, 2, 1701, 0);
    k.RegisterPosition("Корм, кг", 1, 120.1, 1.5, 180.15, 11); // code 11: no tax type sent
    EXPECT_EQ(k.errCodeRegistration, 0) << k.lastErrorText;
    // the kiosk processor pays each row, then closes
    ASSERT_EQ(k.Pay("LIBFPTR_PT_ELECTRONICALLY", 2000), 0);
    // The card has covered 2000 of 3381.15, so 1381.15 is still due and 1500 in cash leaves
    // change.
    ASSERT_EQ(k.Pay("LIBFPTR_PT_CASH", 1500), 0);
    const auto open = k.QueryReceiptState();
    EXPECT_EQ(open.type, k.C("LIBFPTR_RT_SELL"));
    // 1500 + 1701 + 180.15 = 3381.15, the sum of the three positions.
    EXPECT_DOUBLE_EQ(open.sum, 3381.15);
    EXPECT_DOUBLE_EQ(open.remainder, 0);
    // 2000 + 1500 - 3381.15 = 118.85; the tolerance allows for rounding in the binary subtraction.
    EXPECT_NEAR(open.change, 118.85, 1e-9);
    k.CloseReceipt(5); // no payment type: the receipt is paid already
    EXPECT_TRUE(k.messages.empty());

    const auto rs = k.QueryReceiptState();
    EXPECT_EQ(rs.type, k.C("LIBFPTR_RT_CLOSED"));
    EXPECT_NEAR(rs.change, 118.85, 1e-9);
    EXPECT_EQ(rs.documentNumber, 4); // shift opening 1, cash income 2, receipt 3: the next is 4
    // One receipt has been closed, so this too is already the next number.
    EXPECT_EQ(rs.receiptNumber, 2);
    EXPECT_DOUBLE_EQ(rs.dateTime, fiscal::WallToDateTime(now));

    const auto st = State();
    // The state holds money in hundredths: 1000.00 put in at the start is 100000, and 1500.00 less
    // 118.85 change is 138115.
    EXPECT_EQ(st.cashInDrawer, 100000 + 138115);
    EXPECT_EQ(st.last.number, 3);
    EXPECT_TRUE(st.last.closed && st.last.printed);
    const auto journal = Journal();
    for (const char* text :
         {"ЭЛ. АДР. ПОКУПАТЕЛЯ: +79161234567", "КАССИР: Кассир Сидорова   ИНН КАССИРА: 500100732259",
          "ТЕГ 1212: 4", "ТЕГ 1214: 4", "ТЕГ 2108: 0", "НДС 20%", "БЕЗ НДС", "ИТОГ =3381.15", "СДАЧА =118.85",
          "ВетКлиника", "ул. Лесная, 1", "ДИСКОНТ КЛИЕНТА:12345"})
        EXPECT_NE(journal.find(text), std::string::npos) << text;

    // the totals by the callers' type codes
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_REGISTRATIONS_SUM", 1), 3381.15);
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_REGISTRATIONS_SUM", 2), 0);
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_PAYMENT_SUM", 1, 1), 1381.15); // cash less the change
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_PAYMENT_SUM", 1, 2), 2000);
    EXPECT_DOUBLE_EQ(k.GetPaymentSumAll(1), 3381.15);
    // The same drawer as in the state above, now in whole units: 1000 + 1381.15.
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_CASH_SUM"), 2381.15);
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_REVENUE"), 3381.15);
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_REGISTRATIONS_SUM", 0), 3381.15); // code 0 sends no type: all types
    EXPECT_EQ(k.CloseKKM(), 0);
}

// Payments without cash may not exceed what is due, unlike cash, which may and then gives change.
// The positions come to 5000 + 800 = 5800, so the advance of 3000 leaves 2800 for the card.
TEST_P(Driver10Scenarios, LinkReceiptPaidByAdvanceAndCard) {
    k.OpenKKM();
    k.OpenShift();
    k.OpenSellReceipt();
    k.RegisterPosition("Стационар, сутки", 1, 2500, 2, 5000, 8);
    k.RegisterPosition("Осмотр", 1, 800, 1, 800, 10);
    ASSERT_EQ(k.Pay("LIBFPTR_PT_PREPAID", 3000), 0);
    EXPECT_EQ(k.Pay("LIBFPTR_PT_ELECTRONICALLY", 3000), -1); // more than the rest: refused
    EXPECT_EQ(port->ErrorCode(), k.C("LIBFPTR_ERROR_NON_CASH_OVERPAID"));
    // The refused payment left the receipt open and its remainder unchanged, so the exact 2800
    // still goes through.
    ASSERT_EQ(k.Pay("LIBFPTR_PT_ELECTRONICALLY", 2800), 0);
    EXPECT_DOUBLE_EQ(k.QueryReceiptState().remainder, 0);
    port->Call("closeReceipt");
    // Closing and confirming are two commands: the return value only says that the check ran, and
    // the answer itself is read from the parameter on the next line.
    ASSERT_EQ(port->Call("checkDocumentClosed"), 0);
    EXPECT_TRUE(port->GetBool(k.C("LIBFPTR_PARAM_DOCUMENT_CLOSED")));
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_PAYMENT_SUM", 1, 3), 3000);
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_PAYMENT_SUM", 1, 2), 2800);
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_PAYMENT_SUM", 1, 1), 0);
    // No cash was put in or paid, so the drawer stays at zero although 5800 was sold.
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_CASH_SUM"), 0);
    const auto journal = Journal();
    for (const char* text :
         {"ПРЕДВАРИТЕЛЬНАЯ ОПЛАТА (АВАНС) =3000.00", "НДС 5/105", "НДС 7/107", "ИТОГ =5800.00"})
        EXPECT_NE(journal.find(text), std::string::npos) << text;
}

// Refunds count under receipt type 2, and only the cash one touches the drawer. The cash put in
// first is needed, because a cash refund is refused when the drawer holds too little.
TEST_P(Driver10Scenarios, RefundInCashAndToTheCard) {
    k.OpenKKM();
    k.OpenShift();
    k.CashIncome(500);
    ASSERT_EQ(k.OpenSellReturnReceipt(), 0);
    k.RegisterPosition("возврат неисп. суммы", 1, 300, 1, 300);
    k.CloseReceipt(0);
    k.OpenSellReturnReceipt();
    k.RegisterPosition("возврат неиспользованной суммы", 2, 1000, 1, 1000);
    k.CloseReceipt(1);
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_REGISTRATIONS_SUM", 2), 1300);
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_PAYMENT_SUM", 2, 1), 300);
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_PAYMENT_SUM", 2, 2), 1000);
    // 500 put in less the 300 refunded in cash; the 1000 refunded to the card leaves the drawer
    // alone.
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_CASH_SUM"), 200);
    // Revenue falls by both refunds whatever the way of payment: -(300 + 1000).
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_REVENUE"), -1300);
    // the refund's number is the document number read afterwards less one
    EXPECT_EQ(k.QueryReceiptState().documentNumber - 1, State().last.number);
    EXPECT_EQ(Count(Journal(), "ВОЗВРАТ ПРИХОДА"), 2u);

    // a cash refund above the drawer is refused when closing: the caller cancels it
    k.OpenSellReturnReceipt();
    k.RegisterPosition("возврат", 1, 5000, 1, 5000);
    k.CloseReceipt(0);
    EXPECT_EQ(State().receipt.type, fiscal::ReceiptType::None);
    // The refused refund is counted as cancelled with its full 5000, while the drawer keeps its
    // 200.
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_CANCELLATION_SUM_ALL", 2), 5000);
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_CASH_SUM"), 200);
}

// Each kind of receipt is registered for 100 times its code, so an amount booked under the wrong
// code would show up as a wrong total.
TEST_P(Driver10Scenarios, CorrectionAndBuyReceiptsCountUnderTheirOwnCodes) {
    k.OpenKKM();
    k.OpenShift();
    // Without this cash the purchases could not be paid out. With it the drawer runs 1300, 900,
    // 1400, 800 and never falls below zero.
    k.CashIncome(1000);
    const std::pair<const char*, int> kinds[] = {{"LIBFPTR_RT_SELL_CORRECTION", 3},
                                                 {"LIBFPTR_RT_BUY", 4},
                                                 {"LIBFPTR_RT_BUY_RETURN", 5},
                                                 {"LIBFPTR_RT_BUY_CORRECTION", 6}};
    for (const auto& [type, code] : kinds) {
        ASSERT_EQ(k.OpenReceipt(type), 0) << type;
        k.RegisterPosition("Операция", 0, 100 * code, 1, 100 * code);
        k.CloseReceipt(0);
        EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_REGISTRATIONS_SUM", code), 100 * code) << type;
        EXPECT_DOUBLE_EQ(k.GetPaymentSumAll(code), 100 * code) << type;
    }
    // the drawer: +300 correction, -400 buy, +500 buy return, -600 buy correction
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_CASH_SUM"), 1000 + 300 - 400 + 500 - 600);
    // Of the four kinds only the sell correction, 300, enters the revenue; the purchase receipts
    // move cash but not revenue.
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_REVENUE"), 300);
    EXPECT_EQ(k.OpenReceipt("LIBFPTR_RT_SELL_RETURN_CORRECTION"), -1);
    EXPECT_EQ(port->ErrorCode(), k.C("LIBFPTR_ERROR_NOT_SUPPORTED"));
}

// A position without a name is rejected, but the receipt stays open with its first position until
// the caller cancels it.
TEST_P(Driver10Scenarios, FailedPositionIsCancelledByTheCaller) {
    k.OpenKKM();
    k.OpenShift();
    k.OpenSellReceipt();
    k.RegisterPosition("Услуга", 1, 100, 1, 100);
    k.RegisterPosition("", 1, 100, 1, 100);
    EXPECT_EQ(k.errCodeRegistration, -1);
    EXPECT_EQ(k.lastErrorCode, k.C("LIBFPTR_ERROR_NO_REQUIRED_PARAM"));
    EXPECT_NE(k.lastErrorText.find("Не задан обязательный параметр"), std::string::npos);
    EXPECT_EQ(k.CancelReceipt(), 0);
    // Only the accepted position is in the cancelled sum: 100, not 200.
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_CANCELLATION_SUM_ALL", 1), 100);
    // The count is read from another result parameter than the sums, hence the extra name; -1
    // fills the place where other calls pass a payment code.
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_CANCELLATION_COUNT_ALL", 1, -1, "LIBFPTR_PARAM_DOCUMENTS_COUNT"), 1);
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_REGISTRATIONS_SUM", 1), 0);
    EXPECT_EQ(k.QueryReceiptState().type, k.C("LIBFPTR_RT_CLOSED"));
    EXPECT_NE(Journal().find("ЧЕК АННУЛИРОВАН"), std::string::npos);
    // Nothing is open any more, so a second cancel is an error and not a silent success.
    EXPECT_EQ(k.CancelReceipt(), -1);
    EXPECT_EQ(port->ErrorCode(), k.C("LIBFPTR_ERROR_DENIED_IN_CLOSED_RECEIPT"));
}

// Fiscal closing and printing are separate: a receipt can be closed and counted in the totals
// while its paper copy is incomplete. The caller must then continue the print and must not cancel
// the receipt.
TEST_P(Driver10Scenarios, CloseWithPaperOutNeedsContinuePrint) {
    k.OpenKKM();
    k.OpenShift();
    k.OpenSellReceipt();
    k.RegisterPosition("Услуга", 1, 700, 1, 700);
    Fault(Fault::PaperOut, 2); // the close and the first continuePrint find no paper
    k.CloseReceipt(0);
    // Two failed attempts give a single message: it appears after the first continuePrint fails,
    // and the next one succeeds.
    ASSERT_EQ(k.messages.size(), 1u);
    EXPECT_EQ(k.messages[0],
              "Не удалось напечатать документ (Ошибка \"Нет бумаги\"). Устраните неполадку и повторите.");
    const auto st = State();
    EXPECT_TRUE(st.last.closed);
    EXPECT_TRUE(st.last.printed);
    const auto journal = Journal();
    EXPECT_NE(journal.find("[ДОКУМЕНТ ОФОРМЛЕН, ПЕЧАТЬ ПРЕРВАНА: НЕТ БУМАГИ]"), std::string::npos);
    // find returns the first match, so the total line must not have been printed before the
    // reprint mark.
    EXPECT_LT(journal.find("[ДОПЕЧАТКА ДОКУМЕНТА]"), journal.find("ИТОГ =700.00"));
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_REGISTRATIONS_SUM", 1), 700);

    // paper never comes back: three messages, then the caller gives up; the receipt stays fiscally closed
    k.messages.clear();
    k.OpenSellReceipt();
    k.RegisterPosition("Услуга", 1, 50, 1, 50);
    // A count of -1 keeps the fault active for every further attempt.
    Fault(Fault::PaperOut, -1);
    k.CloseReceipt(1);
    EXPECT_EQ(k.messages.size(), 3u);
    EXPECT_FALSE(State().last.printed);
    // 700 + 50: the unprinted receipt counts in full.
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_REGISTRATIONS_SUM", 1), 750);
}

// Here the register answers, but says that the document is not closed. Unlike lost paper or a lost
// connection this leaves no doubt, so the receipt is cancelled without asking, and its 100 moves
// to the cancelled sum.
TEST_P(Driver10Scenarios, ReceiptNotClosedAfterCloseIsCancelled) {
    k.OpenKKM();
    k.OpenShift();
    k.OpenSellReceipt();
    k.RegisterPosition("Услуга", 1, 100, 1, 100);
    Fault(Fault::NotClosedAfterClose, 1);
    k.CloseReceipt(0);
    EXPECT_TRUE(k.messages.empty()); // the register answered: no question
    EXPECT_EQ(State().receipt.type, fiscal::ReceiptType::None);
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_CANCELLATION_SUM_ALL", 1), 100);
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_REGISTRATIONS_SUM", 1), 0);
}

// When the connection drops during the check, the caller cannot know whether the receipt was
// closed. It has to ask and check again, because the sale may already be booked.
TEST_P(Driver10Scenarios, CommunicationLostAfterCloseAsksUntilTheRegisterAnswers) {
    k.OpenKKM();
    k.OpenShift();
    k.OpenSellReceipt();
    k.RegisterPosition("Услуга", 1, 100, 1, 100);
    // The fault is armed only when the check begins, so the close command before it gets through.
    // The hook removes itself so that the repeated checks do not arm the fault afresh.
    port->onCall = [this](const std::string& method) {
        if (method == "checkDocumentClosed") {
            Fault(Fault::CommunicationLost, 2);
            port->onCall = nullptr;
        }
    };
    k.closeAnswers = {false, false};
    k.CloseReceipt(0);
    ASSERT_EQ(k.messages.size(), 2u);
    EXPECT_EQ(k.messages[0], "Не могу закрыть чек: Нет связи Продолжить?");
    // The close had worked all along; only the answer was missing, so the sale is counted once.
    EXPECT_TRUE(State().last.closed);
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_REGISTRATIONS_SUM", 1), 100);

    // the register stays silent: three questions, then the cancel, which fails as well
    k.messages.clear();
    k.OpenSellReceipt();
    k.RegisterPosition("Услуга", 1, 100, 1, 100);
    port->onCall = [this](const std::string& method) {
        if (method == "checkDocumentClosed") {
            Fault(Fault::CommunicationLost, -1);
            port->onCall = nullptr;
        }
    };
    k.CloseReceipt(0);
    EXPECT_EQ(k.messages.size(), 3u);
    // Ends the endless fault set by the hook.
    Fault(Fault::CommunicationLost, 0);
}

// Walks one shift from closed to open and back. The shift state reads 0 for closed and 1 for open;
// the expired state, 2, is covered by the tests on the 24-hour limit.
TEST_P(Driver10Scenarios, ShiftCashAndReportsOfTheCashRegisterModule) {
    k.OpenKKM();
    k.QueryShiftState();
    EXPECT_EQ(k.shiftState, 0);
    ASSERT_EQ(k.OpenShift(), 0);
    k.QueryShiftState();
    EXPECT_EQ(k.shiftState, 1);
    // 86400 seconds is 24 hours. The comparison can be exact because the clock, now, does not move
    // during this test.
    EXPECT_DOUBLE_EQ(k.shiftDateTime, fiscal::WallToDateTime(now + 86400)); // open until
    EXPECT_EQ(k.OpenShift(), 0);                                            // the check still answers
    EXPECT_EQ(k.messages.size(), 0u);

    ASSERT_EQ(k.CashIncome(5000), 0);
    ASSERT_EQ(k.CashIncome(250.5), 0);
    ASSERT_EQ(k.CashOutcome(1000), 0);
    // A withdrawal above the 4250.5 in the drawer is refused and leaves no trace: the sum and the
    // count of withdrawals below still show only the 1000.
    EXPECT_EQ(k.CashOutcome(100000), -1);
    EXPECT_EQ(port->ErrorCode(), k.C("LIBFPTR_ERROR_NOT_ENOUGH_CASH"));
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_CASHIN_SUM"), 5250.5);
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_CASHOUT_SUM"), 1000);
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_CASHIN_COUNT", -1, -1, "LIBFPTR_PARAM_DOCUMENTS_COUNT"), 2);
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_CASHOUT_COUNT", -1, -1, "LIBFPTR_PARAM_DOCUMENTS_COUNT"), 1);
    // 5000 + 250.5 - 1000.
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_CASH_SUM"), 4250.5);

    // This report leaves the shift open, so the closing below can still succeed.
    ASSERT_EQ(k.PrintXReport(), 0);
    EXPECT_NE(Journal().find("ОТЧЁТ БЕЗ ГАШЕНИЯ (X-ОТЧЁТ)"), std::string::npos);
    EXPECT_NE(Journal().find("ВНЕСЕНИЙ 2 НА СУММУ 5250.50"), std::string::npos);
    ASSERT_EQ(k.CloseSmena(), 0);
    k.QueryShiftState();
    EXPECT_EQ(k.shiftState, 0);
    const auto journal = Journal();
    const auto z = journal.find("ОТЧЁТ О ЗАКРЫТИИ СМЕНЫ (Z-ОТЧЁТ)");
    ASSERT_NE(z, std::string::npos);
    // The search starts at the Z report's heading, so a mark on an earlier document cannot satisfy
    // it.
    EXPECT_NE(journal.find("(ЭЛЕКТРОННЫЙ ДОКУМЕНТ, НЕ ПЕЧАТАЕТСЯ)", z), std::string::npos); // flag sent as 1
    EXPECT_EQ(k.CloseSmena(), -1);
    EXPECT_EQ(port->ErrorCode(), k.C("LIBFPTR_ERROR_DENIED_IN_CLOSED_SHIFT"));
    // Closing the shift does not empty the drawer: the cash carries over.
    EXPECT_DOUBLE_EQ(k.Total("LIBFPTR_DT_CASH_SUM"), 4250.5);
    EXPECT_EQ(State().shiftNumber, 1);
}

// Goes through the wrong moments in turn: before connecting, without a receipt, in an expired
// shift, with a receipt already open, and after disconnecting.
TEST_P(Driver10Scenarios, OperationsOutsideTheirStateFail) {
    EXPECT_EQ(k.OpenSellReceipt(), -1); // not connected yet
    EXPECT_EQ(port->ErrorCode(), k.C("LIBFPTR_ERROR_CONNECTION_DISABLED"));
    k.OpenKKM();
    k.RegisterPosition("Услуга", 1, 100, 1, 100);
    EXPECT_EQ(k.errCodeRegistration, -1);
    EXPECT_EQ(k.lastErrorCode, k.C("LIBFPTR_ERROR_DENIED_IN_CLOSED_RECEIPT"));
    EXPECT_EQ(k.lastErrorText, "Чек закрыт - операция невозможна");

    k.OpenShift();
    // 25 hours is past the 24-hour limit, so the open shift expires without any command being
    // sent.
    now += 25 * 3600;
    k.QueryShiftState();
    EXPECT_EQ(k.shiftState, 2);
    EXPECT_EQ(k.OpenSellReceipt(), -1);
    EXPECT_EQ(port->ErrorCode(), k.C("LIBFPTR_ERROR_SHIFT_EXPIRED"));
    EXPECT_EQ(port->ErrorDescription(), "Смена превысила 24 часа");
    EXPECT_EQ(k.CashIncome(100), -1);
    // Closing is what an expired shift still allows; receipts and cash operations are refused
    // until then.
    EXPECT_EQ(k.CloseSmena(), 0);
    EXPECT_EQ(k.OpenSellReceipt(), 0); // a new shift opens with the first receipt
    k.QueryShiftState();
    EXPECT_EQ(k.shiftState, 1);
    EXPECT_EQ(k.OpenSellReceipt(), -1);
    EXPECT_EQ(port->ErrorCode(), k.C("LIBFPTR_ERROR_DENIED_IN_OPENED_RECEIPT"));
    // A report cannot be printed while a receipt is open.
    EXPECT_EQ(k.PrintXReport(), -1);
    k.CloseReceipt(0); // empty receipt: refused, the caller cancels
    EXPECT_EQ(State().receipt.type, fiscal::ReceiptType::None);
    EXPECT_EQ(k.CloseKKM(), 0);
    EXPECT_EQ(k.CashIncome(100), -1);
}

// Reaches the expired state through the fault alone: now is not moved, yet the receipt is refused
// with the same error as after 25 hours.
TEST_P(Driver10Scenarios, ShiftOver24HoursFaultReachesTheReceipt) {
    k.OpenKKM();
    k.OpenShift();
    Fault(Fault::ShiftOver24Hours, 1);
    EXPECT_EQ(k.OpenSellReceipt(), -1);
    EXPECT_EQ(port->ErrorCode(), k.C("LIBFPTR_ERROR_SHIFT_EXPIRED"));
    k.QueryShiftState();
    EXPECT_EQ(k.shiftState, 2);
}

// The fault hits one attempt, so the second open succeeds. Success also resets the error code and
// its text, so a caller never reads the old failure after a good call.
TEST_P(Driver10Scenarios, ConnectionLostFailsTheOpen) {
    Fault(Fault::CommunicationLost, 1);
    EXPECT_EQ(k.OpenKKM(), -1);
    EXPECT_EQ(port->ErrorCode(), k.C("LIBFPTR_ERROR_NO_CONNECTION"));
    EXPECT_EQ(port->ErrorDescription(), "Нет связи");
    EXPECT_EQ(k.OpenKKM(), 0);
    EXPECT_EQ(port->ErrorCode(), 0);
    EXPECT_EQ(port->ErrorDescription(), "Ошибок нет");
}

// Parameters are used up by the next command, whichever it is, so they must be set directly before
// the command that needs them.
TEST_P(Driver10Scenarios, ParametersServeOneCommandOnly) {
    k.OpenKKM();
    k.OpenShift();
    k.P("LIBFPTR_PARAM_RECEIPT_TYPE", Value::Of(k.C("LIBFPTR_RT_SELL")));
    // The login consumes the receipt type set above, and openReceipt then reports it as missing.
    port->Call("operatorLogin");
    EXPECT_EQ(port->Call("openReceipt"), -1);
    EXPECT_EQ(port->ErrorCode(), k.C("LIBFPTR_ERROR_NO_REQUIRED_PARAM"));
    EXPECT_NE(port->ErrorDescription().find("LIBFPTR_PARAM_RECEIPT_TYPE"), std::string::npos);
    // a constant of another group is not taken for a receipt type
    k.P("LIBFPTR_PARAM_RECEIPT_TYPE", Value::Of(1));
    EXPECT_EQ(port->Call("openReceipt"), -1);
    EXPECT_EQ(port->ErrorCode(), k.C("LIBFPTR_ERROR_INVALID_PARAM"));
    // The reverse case: a receipt type, 201, is not accepted as a data type. Separate number
    // ranges for the groups make such mix-ups detectable.
    k.P("LIBFPTR_PARAM_DATA_TYPE", Value::Of(k.C("LIBFPTR_RT_SELL")));
    EXPECT_EQ(port->Call("queryData"), -1);
}

// One status query fills many result parameters, which are then read one by one with the getter
// for their type.
TEST_P(Driver10Scenarios, StatusSnapshotAndSerialNumber) {
    Reg()->SetIdentity("00106700012345", "АТОЛ 30Ф");
    k.OpenKKM();
    k.OpenShift();
    k.P("LIBFPTR_PARAM_DATA_TYPE", Value::Of(k.C("LIBFPTR_DT_STATUS")));
    ASSERT_EQ(port->Call("queryData"), 0);
    EXPECT_EQ(port->GetString(k.C("LIBFPTR_PARAM_SERIAL_NUMBER")), "00106700012345");
    EXPECT_EQ(port->GetString(k.C("LIBFPTR_PARAM_MODEL_NAME")), "АТОЛ 30Ф");
    EXPECT_FALSE(port->GetString(k.C("LIBFPTR_PARAM_UNIT_VERSION")).empty());
    EXPECT_EQ(port->GetInt(k.C("LIBFPTR_PARAM_SHIFT_STATE")), k.C("LIBFPTR_SS_OPENED"));
    EXPECT_EQ(port->GetInt(k.C("LIBFPTR_PARAM_SHIFT_NUMBER")), 1);
    // With no receipt open the type reads as closed, not as an absent value.
    EXPECT_EQ(port->GetInt(k.C("LIBFPTR_PARAM_RECEIPT_TYPE")), k.C("LIBFPTR_RT_CLOSED"));
    EXPECT_TRUE(port->GetBool(k.C("LIBFPTR_PARAM_FISCAL")));
    EXPECT_TRUE(port->GetBool(k.C("LIBFPTR_PARAM_RECEIPT_PAPER_PRESENT")));
    EXPECT_FALSE(port->GetBool(k.C("LIBFPTR_PARAM_COVER_OPENED")));
    EXPECT_DOUBLE_EQ(port->GetDateTime(k.C("LIBFPTR_PARAM_DATE_TIME")), fiscal::WallToDateTime(now));
    // The separate serial number query must agree with the one in the status.
    EXPECT_EQ(k.QuerySerialNumber(), "00106700012345");
    k.P("LIBFPTR_PARAM_DATA_TYPE", Value::Of(k.C("LIBFPTR_DT_DATE_TIME")));
    port->Call("queryData");
    EXPECT_DOUBLE_EQ(port->GetDateTime(k.C("LIBFPTR_PARAM_DATE_TIME")), fiscal::WallToDateTime(now));
}

// The first scenario leaves this switch alone and finds "ТЕГ 2108: 0" in the journal; with it off
// the tag must be missing altogether. Tax code 2 prints as the department's rate.
TEST_P(Driver10Scenarios, MeasureUnitTagIsSentOnlyWhenSwitchedOn) {
    k.OpenKKM();
    k.OpenShift();
    k.useTag2108 = false;
    k.OpenSellReceipt();
    k.RegisterPosition("Услуга", 1, 100, 1, 100, 2);
    k.CloseReceipt(0);
    const auto journal = Journal();
    EXPECT_EQ(journal.find("ТЕГ 2108"), std::string::npos);
    EXPECT_NE(journal.find("НДС ОТДЕЛА"), std::string::npos);
}

// Without an instantiation the scenarios above would not run. The generator supplies the last part
// of each test name, which GoogleTest limits to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Plain, Driver10Scenarios, ::testing::Values(PortFactory(&MakeCorePort)),
                         [](const auto&) { return std::string("Fptr10Driver"); });

// ---------------------------------------------------------------- beside the callers' sequences

class Fptr10DriverTest : public RegistersTest {};

// The settings string selects the register by name, and drivers that name the same one share its
// state. Names that could lead out of the registers' folder are refused.
TEST_F(Fptr10DriverTest, SettingsChooseTheRegisterAndRejectPaths) {
    fiscal::Fptr10Driver a, b;
    EXPECT_EQ(a.setSettings(R"({"Model": "67", "Register": "kassa2", "Port": "USB"})"), 0);
    EXPECT_EQ(a.getSettings(), R"({"Model": "67", "Register": "kassa2", "Port": "USB"})");
    a.open();
    b.open();
    // Set directly before openShift, since a parameter serves a single command.
    a.setParam(fiscal::libfptr::PARAM_RECEIPT_ELECTRONICALLY, fiscal::Value::Of(false));
    EXPECT_EQ(a.openShift(), 0);
    EXPECT_TRUE(Reg("kassa2")->State().shiftOpen);
    EXPECT_FALSE(Reg("default")->State().shiftOpen);
    EXPECT_NE(Reg("kassa2")->State().serialNumber, Reg("default")->State().serialNumber);
    // The driver is already open on the default register; the new settings move it to kassa2.
    EXPECT_EQ(b.setSettings("Register=kassa2;Port=COM3"), 0);
    EXPECT_EQ(b.openShift(), -1); // the same register: its shift is open already
    for (const char* bad : {R"({"Register": "../etc"})", "Register=a/b", R"({"Register": ".."})"}) {
        EXPECT_EQ(b.setSettings(bad), -1) << bad;
        EXPECT_EQ(b.errorCode(), static_cast<int>(fiscal::ErrorCode::InvalidParam));
    }
    // A refused string does not replace the last accepted one.
    EXPECT_EQ(b.getSettings(), "Register=kassa2;Port=COM3");
    EXPECT_EQ(b.showProperties(fiscal::libfptr::GUI_PARENT_NATIVE, 0), 0);
    EXPECT_FALSE(a.version().empty());
}

// Text is accepted with a decimal comma and must be a number from end to end, so "12abc" throws
// and is not read as 12. An empty value converts to 0.
TEST(ValueTest, ConversionsOfWhatCallersSend) {
    using fiscal::Value;
    EXPECT_DOUBLE_EQ(Value::Of("12,5").AsDouble(), 12.5);
    EXPECT_EQ(Value::Of("1500").AsInt(), 1500);
    // Rounds a half upwards here; truncation or rounding to even would both give 2.
    EXPECT_EQ(Value::Of(2.5).AsInt(), 3);
    EXPECT_TRUE(Value::Of("true").AsBool());
    EXPECT_TRUE(Value::Of(1).AsBool());
    EXPECT_FALSE(Value::Of("").AsBool());
    EXPECT_EQ(Value::Of(4).AsText(), "4");
    EXPECT_EQ(Value::Of(true).AsText(), "1");
    EXPECT_EQ(Value().AsInt(), 0);
    EXPECT_THROW(Value::Of("сто").AsDouble(), fiscal::EFiscalError);
    EXPECT_THROW(Value::Of("12abc").AsInt(), fiscal::EFiscalError);
    // A number beyond the integer range throws instead of overflowing.
    EXPECT_THROW(Value::Of(1e300).AsInt(), fiscal::EFiscalError);
}

// An explicit register name wins over connection details. Otherwise the name is built from the
// address and port, the COM file or the USB path, and settings that hold only a model or port fall
// back to "default".
TEST_F(Fptr10DriverTest, RegisterNamesFromSettingsStrings) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "default"},
        {R"({"Model": "67", "Port": "1"})", "default"},
        {R"({"Register": "kassa2", "ComFile": "COM5"})", "kassa2"},
        {"register = kassa3 ; Port=USB", "kassa3"},
        {R"({"IPAddress": "192.168.0.5", "IPPort": 5555, "Port": "2"})", "ip_192.168.0.5_5555"},
        {R"({"ComFile": "COM5"})", "ComFile_COM5"},
        {"ComFile=/dev/ttyS0;Model=67", "ComFile__dev_ttyS0"},
        {R"({"UsbDevicePath": "auto"})", "UsbDevicePath_auto"},
    };
    // Characters unfit for a folder name become underscores in a derived name: "/dev/ttyS0" turns
    // into "_dev_ttyS0", which after "ComFile_" gives two underscores in a row.
    for (const auto& [settings, name] : cases)
        EXPECT_EQ(fiscal::RegisterNameFromSettings(settings), name) << settings;
    // A name given explicitly is not repaired like that but refused.
    EXPECT_THROW(fiscal::RegisterNameFromSettings(R"({"Register": "a b"})"), fiscal::EFiscalError);
    // registers opened on several threads at once read the same names
    std::atomic<int> wrong{0};
    // 4 threads, 20 rounds and 8 cases make 640 calls. Mismatches are gathered in an atomic
    // counter and checked once after the threads end.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round)
                for (const auto& [settings, name] : cases)
                    if (fiscal::RegisterNameFromSettings(settings) != name) ++wrong;
        });
    // The threads use the local variables by reference, so they must end before this scope does.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Clears the explicitly set folder, so that the location is derived from the data root; a driver
// without settings then uses the register named "default" there.
TEST_F(Fptr10DriverTest, RegistersLiveUnderTheDataRoot) {
    fiscal::SetRegistersFolder({});
    os::ScopedDataRoot root(Folder() / "root");
    EXPECT_EQ(fiscal::RegistersFolder(), Folder() / "root" / "fiscal");
    fiscal::Fptr10Driver d;
    ASSERT_EQ(d.open(), 0);
    d.setParam(fiscal::libfptr::PARAM_RECEIPT_ELECTRONICALLY, fiscal::Value::Of(false));
    ASSERT_EQ(d.openShift(), 0);
    EXPECT_TRUE(std::filesystem::exists(Folder() / "root" / "fiscal" / "default" / "state"));
    EXPECT_TRUE(std::filesystem::exists(Folder() / "root" / "fiscal" / "default" / "journal.txt"));
}

// Pins numeric values by name, so that inserting or reordering constants cannot shift them
// unnoticed. LIBFPTR_PT_10, for instance, is 409, the tenth value counted from LIBFPTR_PT_CASH at
// 400.
TEST_F(Fptr10DriverTest, DocumentedConstantValuesStayAsTheyAre) {
    const std::pair<const char*, int> pinned[] = {
        {"LIBFPTR_DT_STATUS", 100},
        {"LIBFPTR_DT_CANCELLATION_SUM_ALL", 129},
        {"LIBFPTR_RT_CLOSED", 200},
        {"LIBFPTR_RT_SELL", 201},
        {"LIBFPTR_RT_BUY_CORRECTION", 206},
        {"LIBFPTR_RT_CLOSE_SHIFT", 300},
        {"LIBFPTR_RT_X", 301},
        {"LIBFPTR_PT_CASH", 400},
        {"LIBFPTR_PT_10", 409},
        {"LIBFPTR_TAX_DEPARTMENT", 500},
        {"LIBFPTR_TAX_VAT120", 510},
        {"LIBFPTR_ALIGNMENT_CENTER", 601},
        {"LIBFPTR_TW_WORDS", 701},
        {"LIBFPTR_SS_EXPIRED", 802},
        {"LIBFPTR_GUI_PARENT_NATIVE", 900},
        {"LIBFPTR_PARAM_TEXT", 65536},
        {"LIBFPTR_PARAM_DATA_TYPE", 65587},
        {"LIBFPTR_PARAM_DOCUMENT_CLOSED", 65640},
        {"LIBFPTR_ERROR_SHIFT_EXPIRED", 3},
        {"LIBFPTR_OK", 0},
    };
    for (const auto& [name, value] : pinned)
        EXPECT_EQ(fiscal::libfptr::ConstantByName(name), value) << name;
}

// Clears the register's own clock so that it follows the process clock, which is replaced by a
// fake one before the shift opens.
TEST_F(Fptr10DriverTest, TheProcessClockDrivesTheShiftRule) {
    fiscal::SetRegisterClock({});
    os::FakeClock clock(os::FakeClock::LocalTime(2026, 12, 15, 9, 30, 0));
    os::ScopedClock installed(clock);
    fiscal::Fptr10Driver d;
    d.open();
    ASSERT_EQ(d.openShift(), 0);
    d.setParam(fiscal::libfptr::PARAM_DATA_TYPE, fiscal::Value::Of(fiscal::libfptr::DT_DATE_TIME));
    d.queryData();
    EXPECT_NEAR(d.getParamDateTime(fiscal::libfptr::PARAM_DATE_TIME),
                rtl::EncodeDateTime(2026, 12, 15, 9, 30, 0, 0).Value(), 1e-6);
    clock.Advance(std::chrono::hours(23));
    EXPECT_EQ(Reg()->CurrentShiftState(), fiscal::ShiftState::Opened);
    // 23 + 1 hours is exactly 24, which already counts as expired: the limit itself belongs to the
    // expired side.
    clock.Advance(std::chrono::hours(1));
    EXPECT_EQ(Reg()->CurrentShiftState(), fiscal::ShiftState::Expired);
}

// Values may repeat between groups but not within one, since a repeated value would make two
// constants of a group indistinguishable.
TEST_F(Fptr10DriverTest, ConstantsHaveUniqueNamesAndDistinctValuesWithinAGroup) {
    std::set<std::string_view> names;
    std::map<std::string, std::set<int>> groups;
    for (const auto& [name, value] : fiscal::libfptr::AllConstants()) {
        EXPECT_TRUE(names.insert(name).second) << name;
        // The prefix "LIBFPTR_" has 8 characters, so the search finds the underscore after the
        // group: "LIBFPTR_DT_STATUS" gives "LIBFPTR_DT". A name with no further underscore, such
        // as "LIBFPTR_OK", forms its own group.
        std::string group(name.substr(0, name.find('_', 8)));
        if (name.rfind("LIBFPTR_PARAM_", 0) == 0) {
            EXPECT_GE(value, 65536) << name;
            group = "PARAM";
        }
        // insert reports false for a value that the group already holds.
        EXPECT_TRUE(groups[group].insert(value).second) << name;
    }
    for (const char* used : {"LIBFPTR_PARAM_DATA_TYPE", "LIBFPTR_DT_CANCELLATION_SUM_ALL", "LIBFPTR_PT_10",
                             "LIBFPTR_TAX_VAT107", "LIBFPTR_RT_BUY_CORRECTION", "LIBFPTR_RT_CLOSE_SHIFT",
                             "LIBFPTR_GUI_PARENT_NATIVE", "LIBFPTR_TW_WORDS", "LIBFPTR_SS_EXPIRED",
                             "LIBFPTR_PARAM_RECEIPT_LINE_LENGTH_PIX", "LIBFPTR_PARAM_PRINTER_OVERHEAT"})
        EXPECT_TRUE(fiscal::libfptr::ConstantByName(used).has_value()) << used;
    // The lookup ignores case, and an unknown name gives an empty result, not a number.
    EXPECT_EQ(fiscal::libfptr::ConstantByName("libfptr_pt_cash"), fiscal::libfptr::PT_CASH);
    EXPECT_FALSE(fiscal::libfptr::ConstantByName("LIBFPTR_NOTHING").has_value());
}

} // namespace
