/*
 * Drives the register through whole shifts and checks three things after each step: the state it
 * reports, the error code of a refused operation, and the text in its journal. The register keeps
 * its state, settings and faults in files in one folder, so several tests open a second object on
 * that folder or rewrite a file under a live one. Time comes from the fixture's `now`, and device
 * faults are switched on with a counter, so neither needs a real clock or printer. Amounts are
 * whole kopecks: 150000 is 1500.00.
 */
#include "fiscal/Register.h"

#include "FiscalTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

using namespace fiscal;

namespace {

// The clock passed in the options reads `now` at each call, so a test moves time by changing that
// field. Calling Opts() again gives a second register on the same folder and the same clock.
class RegisterTest : public fiscal_test::TempFolderTest {
protected:
    Register::Options Opts() {
        return {Folder() / "kkm", [this] { return now; }, false};
    }
    Register reg{Opts()};
    WallSeconds now = 1797321600; // 2026-12-15 08:00 (register time)

    Position Pos(const std::string& name, Money price, double qty, std::optional<TaxType> tax = TaxType::No) {
        Position p;
        p.name = name;
        p.price = price;
        p.quantity = qty;
        // The cast drops the fraction: 12345 * 1.5 is 18517.5 and the sum becomes 18517. Expected
        // totals in the tests rely on this.
        p.sum = static_cast<Money>(static_cast<double>(price) * qty);
        p.tax = tax;
        return p;
    }
    std::string Journal() { return fiscal_test::ReadFile(reg.JournalPath()); }

    // An accepted operation is recorded as a failure without stopping the test, so the checks
    // after it still run. An exception of another type is not caught here and fails the test by
    // itself.
    void ExpectRefused(ErrorCode code, const std::function<void()>& operation) {
        try {
            operation();
            ADD_FAILURE() << "the register accepted an operation it must refuse";
        } catch (const EFiscalError& e) {
            EXPECT_EQ(e.Code(), code) << e.what();
        }
    }
};

TEST_F(RegisterTest, SaleWithThreePositionsPaidByCardAndCashGivesChange) {
    reg.OperatorLogin("Кассир Иванова", "123456789012");
    reg.OpenShift(false);
    reg.CashIncome(100000, false);
    reg.OpenReceipt(ReceiptType::Sell, false, "+79001234567");
    auto p1 = Pos("Приём врача", 150000, 1, TaxType::Vat20);
    p1.tags[1212] = "4";
    p1.tags[1214] = "4";
    p1.tags[2108] = "0";
    reg.AddPosition(p1);
    reg.AddPosition(Pos("Вакцинация", 75050, 2));
    reg.AddPosition(Pos("Корм", 12345, 1.5, std::nullopt));
    const Money total = 150000 + 150100 + 18517;
    EXPECT_EQ(reg.State().receipt.Total(), total);
    reg.Pay(PaymentType::Electronically, 200000);
    reg.Pay(PaymentType::Cash, 150000);
    // No payment type is given because the receipt is already paid in full; an unpaid one would be
    // refused with NotPaid.
    reg.CloseReceipt(std::nullopt);

    const auto st = reg.State();
    EXPECT_EQ(st.receipt.type, ReceiptType::None);
    EXPECT_EQ(st.last.change, 200000 + 150000 - total);
    EXPECT_TRUE(st.last.closed);
    EXPECT_TRUE(st.last.printed);
    EXPECT_EQ(st.cashInDrawer, 100000 + (total - 200000));
    // The first index is the kind of receipt, 1 for a sale and 2 for a sale return. In `payments`
    // the second index is the payment type, 0 for cash and 1 for electronic.
    EXPECT_EQ(st.totals.registrationsSum[1], total);
    EXPECT_EQ(st.totals.registrationsCount[1], 3);
    EXPECT_EQ(st.totals.payments[1][0], total - 200000);
    EXPECT_EQ(st.totals.payments[1][1], 200000);
    EXPECT_EQ(st.totals.Revenue(), total);
    EXPECT_EQ(st.lastReceiptNumber, 1);
    EXPECT_EQ(st.lastDocumentNumber, 3); // shift opening, cash income, the receipt
    EXPECT_EQ(st.last.number, 3);

    const auto journal = Journal();
    // The tax is the part contained in the price: 1500.00 * 20 / 120 = 250.00.
    for (const char* text :
         {"ОТЧЁТ ОБ ОТКРЫТИИ СМЕНЫ", "ВНЕСЕНИЕ", "КАССОВЫЙ ЧЕК   ПРИХОД", "1. Приём врача", "3. Корм",
          "ИТОГ =3186.17", "БЕЗНАЛИЧНЫМИ =2000.00", "НАЛИЧНЫМИ =1500.00", "СДАЧА =313.83", "ТЕГ 1212: 4",
          "ТЕГ 2108: 0", "НДС 20%", "СУММА НДС 20% =250.00",
          "КАССИР: Кассир Иванова   ИНН КАССИРА: 123456789012", "ЭЛ. АДР. ПОКУПАТЕЛЯ: +79001234567"})
        EXPECT_NE(journal.find(text), std::string::npos) << text;
}

// A cash return of 80000 against a drawer of 50000 is refused, and the same receipt can then be
// closed electronically, which leaves the drawer alone. The later cash return of 30000 fits and
// brings the drawer to 20000.
TEST_F(RegisterTest, ReturnTakesCashFromTheDrawerAndNeverMoreThanItHolds) {
    reg.OpenShift(false);
    reg.CashIncome(50000, false);
    reg.OpenReceipt(ReceiptType::SellReturn, false, {});
    reg.AddPosition(Pos("возврат неисп. суммы", 80000, 1));
    ExpectRefused(ErrorCode::NotEnoughCash, [&] { reg.CloseReceipt(PaymentType::Cash); });
    EXPECT_EQ(reg.State().receipt.type, ReceiptType::SellReturn); // still open, nothing counted
    reg.CloseReceipt(PaymentType::Electronically);
    auto st = reg.State();
    EXPECT_EQ(st.cashInDrawer, 50000);
    EXPECT_EQ(st.totals.payments[2][1], 80000);
    EXPECT_EQ(st.totals.Revenue(), -80000);

    reg.OpenReceipt(ReceiptType::SellReturn, false, {});
    reg.AddPosition(Pos("возврат", 30000, 1));
    reg.CloseReceipt(PaymentType::Cash);
    EXPECT_EQ(reg.State().cashInDrawer, 20000);
    EXPECT_NE(Journal().find("ВОЗВРАТ ПРИХОДА"), std::string::npos);
}

// The 30000 of the cancelled receipt goes to the cancellation totals and not to the registrations,
// and the document number stays where opening the shift left it.
TEST_F(RegisterTest, CancelledReceiptIsCountedButTakesNoNumber) {
    reg.OpenShift(false);
    const auto before = reg.State().lastDocumentNumber;
    reg.OpenReceipt(ReceiptType::Sell, false, {});
    reg.AddPosition(Pos("Услуга", 10000, 3));
    reg.CancelReceipt();
    const auto st = reg.State();
    EXPECT_EQ(st.receipt.type, ReceiptType::None);
    EXPECT_EQ(st.lastDocumentNumber, before);
    EXPECT_EQ(st.lastReceiptNumber, 0);
    EXPECT_EQ(st.totals.cancellationsSum[1], 30000);
    EXPECT_EQ(st.totals.cancellationsCount[1], 1);
    EXPECT_EQ(st.totals.registrationsSum[1], 0);
    EXPECT_FALSE(st.last.closed);
    EXPECT_NE(Journal().find("ЧЕК АННУЛИРОВАН"), std::string::npos);
    ExpectRefused(ErrorCode::ReceiptClosed, [&] { reg.CancelReceipt(); });
}

// Walks one register from no shift, through an empty and a part-paid receipt, to a closed one.
// Each refusal must leave the state untouched, because the next step builds on it.
TEST_F(RegisterTest, OperationsOutsideTheirStateAreRefused) {
    ExpectRefused(ErrorCode::ReceiptClosed, [&] { reg.AddPosition(Pos("x", 100, 1)); });
    ExpectRefused(ErrorCode::ReceiptClosed, [&] { reg.Pay(PaymentType::Cash, 100); });
    ExpectRefused(ErrorCode::ReceiptClosed, [&] { reg.CloseReceipt(PaymentType::Cash); });
    ExpectRefused(ErrorCode::ShiftClosed, [&] { reg.ZReport(false); });
    ExpectRefused(ErrorCode::ShiftClosed, [&] { reg.CashOutcome(100, false); });
    reg.OpenShift(false);
    ExpectRefused(ErrorCode::ShiftOpened, [&] { reg.OpenShift(false); });
    ExpectRefused(ErrorCode::NotEnoughCash, [&] { reg.CashOutcome(100, false); });
    reg.OpenReceipt(ReceiptType::Sell, false, {});
    ExpectRefused(ErrorCode::ReceiptOpened, [&] { reg.OpenReceipt(ReceiptType::Sell, false, {}); });
    ExpectRefused(ErrorCode::EmptyReceipt, [&] { reg.CloseReceipt(PaymentType::Cash); });
    ExpectRefused(ErrorCode::EmptyReceipt, [&] { reg.Pay(PaymentType::Cash, 100); });
    ExpectRefused(ErrorCode::MissingParam, [&] { reg.AddPosition(Pos("", 100, 1)); });
    ExpectRefused(ErrorCode::InvalidParam, [&] { reg.AddPosition(Pos("x", 100, 0)); });
    ExpectRefused(ErrorCode::InvalidParam, [&] { reg.AddPosition(Pos("x", -100, 1)); });
    reg.AddPosition(Pos("Услуга", 10000, 1));
    ExpectRefused(ErrorCode::NotPaid, [&] { reg.CloseReceipt(std::nullopt); });
    // One kopeck over the 10000 due is enough: change is given from cash, so a non-cash payment
    // may not exceed the remainder.
    ExpectRefused(ErrorCode::NonCashOverpaid, [&] { reg.Pay(PaymentType::Electronically, 10001); });
    ExpectRefused(ErrorCode::InvalidParam, [&] { reg.Pay(PaymentType::Cash, 0); });
    ExpectRefused(ErrorCode::ReceiptOpened, [&] { reg.XReport(false); });
    ExpectRefused(ErrorCode::ReceiptOpened, [&] { reg.ZReport(false); });
    ExpectRefused(ErrorCode::ReceiptOpened, [&] { reg.CashIncome(100, false); });
    // Half is paid. From here positions are refused with InvalidMode, and closing without a
    // payment type is still refused; closing with Cash covers the other 5000, which makes the cash
    // total 10000.
    reg.Pay(PaymentType::Cash, 5000);
    ExpectRefused(ErrorCode::InvalidMode, [&] { reg.AddPosition(Pos("после оплаты", 100, 1)); });
    ExpectRefused(ErrorCode::NotPaid, [&] { reg.CloseReceipt(std::nullopt); });
    reg.CloseReceipt(PaymentType::Cash);
    EXPECT_EQ(reg.State().totals.payments[1][0], 10000);
}

// The limit is inclusive: at 86399 seconds the shift is still open and at 86400 it has expired. An
// expired shift refuses receipts and cash income but still accepts both reports, and the Z report
// is the way out.
TEST_F(RegisterTest, ShiftOver24HoursRefusesReceiptsUntilTheZReport) {
    reg.OpenShift(false);
    now += 24 * 3600 - 1;
    EXPECT_EQ(reg.CurrentShiftState(), ShiftState::Opened);
    now += 1;
    EXPECT_EQ(reg.CurrentShiftState(), ShiftState::Expired);
    ExpectRefused(ErrorCode::ShiftExpired, [&] { reg.OpenReceipt(ReceiptType::Sell, false, {}); });
    ExpectRefused(ErrorCode::ShiftExpired, [&] { reg.CashIncome(100, false); });
    reg.XReport(false);
    reg.ZReport(false);
    EXPECT_EQ(reg.CurrentShiftState(), ShiftState::Closed);
    reg.OpenShift(false);
    EXPECT_EQ(reg.State().shiftNumber, 2);
    reg.OpenReceipt(ReceiptType::Sell, false, {});
}

TEST_F(RegisterTest, ReceiptOnAClosedShiftOpensTheShiftUnlessSwitchedOff) {
    reg.OpenReceipt(ReceiptType::Sell, false, {});
    EXPECT_EQ(reg.CurrentShiftState(), ShiftState::Opened);
    // The receipt has to go first, since a Z report is refused while one is open.
    reg.CancelReceipt();
    reg.ZReport(false);
    { std::ofstream(reg.Folder() / "register.ini") << "auto_open_shift=0\n"; }
    // The setting was written while the register object was alive, so it must be picked up by the
    // next command without building a new object.
    ExpectRefused(ErrorCode::ShiftClosed, [&] { reg.OpenReceipt(ReceiptType::Sell, false, {}); });
}

// Separates what belongs to a shift from what outlives it. Registrations, the cash income count
// and the receipt number start again at 0, while the drawer (10000 + 5000) and the grand total of
// 5000 carry over.
TEST_F(RegisterTest, ZReportClosesTheShiftAndNewShiftStartsFreshCounters) {
    reg.OpenShift(false);
    reg.CashIncome(10000, false);
    reg.OpenReceipt(ReceiptType::Sell, false, {});
    reg.AddPosition(Pos("Услуга", 5000, 1));
    reg.CloseReceipt(PaymentType::Cash);
    reg.ZReport(false);
    auto st = reg.State();
    EXPECT_FALSE(st.shiftOpen);
    EXPECT_EQ(st.cashInDrawer, 15000); // the drawer keeps its cash over shifts
    EXPECT_NE(Journal().find("ОТЧЁТ О ЗАКРЫТИИ СМЕНЫ"), std::string::npos);
    EXPECT_NE(Journal().find("ВЫРУЧКА 50.00"), std::string::npos);
    reg.OpenShift(false);
    st = reg.State();
    EXPECT_EQ(st.totals.registrationsSum[1], 0);
    EXPECT_EQ(st.totals.cashInCount, 0);
    EXPECT_EQ(st.lastReceiptNumber, 0);
    EXPECT_EQ(st.grandTotal, 5000);
}

// Leaves a receipt open and partly paid, then reads it through a second object. The name holds a
// tab, a line break and a backslash because the state file is made of text lines, where such
// characters would break a record if written as they are.
TEST_F(RegisterTest, StateSurvivesANewRegisterObjectOnTheSameFolder) {
    reg.OperatorLogin("Петров", "");
    reg.OpenShift(false);
    reg.OpenReceipt(ReceiptType::Buy, true, "a@b.ru");
    auto p = Pos("Имя\tс табом\nи строкой \\", 1000, 2.5);
    p.tags[1212] = "1";
    reg.AddPosition(p);
    reg.Pay(PaymentType::Prepaid, 500);

    Register again(Opts());
    const auto st = again.State();
    EXPECT_TRUE(st.shiftOpen);
    ASSERT_EQ(st.receipt.type, ReceiptType::Buy);
    EXPECT_TRUE(st.receipt.electronic);
    EXPECT_EQ(st.receipt.buyerContact, "a@b.ru");
    EXPECT_EQ(st.receipt.cashier, "Петров");
    // The size is asserted, not just expected, so the test stops before indexing an empty list.
    ASSERT_EQ(st.receipt.positions.size(), 1u);
    EXPECT_EQ(st.receipt.positions[0].name, p.name);
    EXPECT_DOUBLE_EQ(st.receipt.positions[0].quantity, 2.5);
    EXPECT_EQ(st.receipt.positions[0].tags.at(1212), "1");
    ASSERT_EQ(st.receipt.payments.size(), 1u);
    EXPECT_EQ(st.receipt.payments[0].type, PaymentType::Prepaid);
    EXPECT_EQ(st.serialNumber, reg.State().serialNumber);
    EXPECT_EQ(st.serialNumber.size(), 14u);
}

TEST_F(RegisterTest, DamagedStateFileIsReportedNotGuessed) {
    reg.OpenShift(false);
    { std::ofstream(reg.Folder() / "state") << "corvalt-fiscal-state 1\nshift.number=abc\n"; }
    // Here the header line is valid but a number is not. Reading must throw; falling back to zeros
    // would lose the shift and the cash counters.
    EXPECT_THROW(reg.State(), rtl::EReadError);
    { std::ofstream(reg.Folder() / "state") << "something else\n"; }
    // Here the header itself is wrong. A command that changes state must refuse as well, and not
    // start afresh over the file.
    EXPECT_THROW(reg.OpenShift(false), rtl::EReadError);
}

// The fault counts down by one per attempt to print: closing uses the first, the first
// ContinuePrint uses the second, and the next one prints. Running out of paper does not make
// CloseReceipt throw, because the sale is already counted.
TEST_F(RegisterTest, PaperOutLeavesTheReceiptClosedButUnprintedUntilContinuePrint) {
    reg.OpenShift(false);
    reg.OpenReceipt(ReceiptType::Sell, false, {});
    reg.AddPosition(Pos("Услуга", 10000, 1));
    reg.SetFault(Fault::PaperOut, 2);
    reg.CloseReceipt(PaymentType::Cash);
    auto st = reg.State();
    EXPECT_TRUE(st.last.closed);
    EXPECT_FALSE(st.last.printed);
    EXPECT_EQ(st.receipt.type, ReceiptType::None);
    EXPECT_EQ(st.totals.registrationsSum[1], 10000); // fiscally done
    EXPECT_EQ(Journal().find("КАССОВЫЙ ЧЕК"), std::string::npos);
    ExpectRefused(ErrorCode::NoPaper, [&] { reg.ContinuePrint(); });
    reg.ContinuePrint();
    EXPECT_TRUE(reg.State().last.printed);
    EXPECT_NE(Journal().find("[ДОПЕЧАТКА ДОКУМЕНТА]"), std::string::npos);
    EXPECT_NE(Journal().find("КАССОВЫЙ ЧЕК"), std::string::npos);
    reg.ContinuePrint(); // nothing left to print
    EXPECT_EQ(reg.FaultCount(Fault::PaperOut), 0);
}

// Both closings fail to print and use up the fault. The next printed document has to bring out the
// waiting receipts before its own text, so that the journal keeps the order of the documents.
TEST_F(RegisterTest, DocumentsWaitingForPaperAreAllPrintedInOrder) {
    reg.OpenShift(false);
    reg.CashIncome(100000, false);
    reg.SetFault(Fault::PaperOut, 2);
    for (const char* name : {"Первая услуга", "Вторая услуга"}) {
        reg.OpenReceipt(ReceiptType::Sell, false, {});
        reg.AddPosition(Pos(name, 10000, 1));
        reg.CloseReceipt(PaymentType::Cash);
    }
    EXPECT_EQ(Journal().find("Первая услуга"), std::string::npos);
    reg.CashOutcome(5000, false); // paper is back: the waiting receipts come out first
    const auto journal = Journal();
    const auto first = journal.find("Первая услуга");
    const auto second = journal.find("Вторая услуга");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, journal.find("ВЫПЛАТА"));
    EXPECT_TRUE(reg.State().pendingPrint.empty());
    EXPECT_TRUE(reg.State().last.printed);
}

TEST_F(RegisterTest, ElectronicDocumentsNeedNoPaper) {
    // A count of -1 does not run out, so the fault holds for the whole test.
    reg.SetFault(Fault::PaperOut, -1);
    reg.OpenShift(true);
    reg.OpenReceipt(ReceiptType::Sell, true, "+79001112233");
    reg.AddPosition(Pos("Услуга", 10000, 1));
    reg.CloseReceipt(PaymentType::Electronically);
    EXPECT_TRUE(reg.State().last.printed);
    // A paper report with no paper is refused outright, unlike a receipt, which closes and waits
    // for printing.
    ExpectRefused(ErrorCode::NoPaper, [&] { reg.XReport(false); });
    ExpectRefused(ErrorCode::NoPaper, [&] { reg.PrintText("текст", Alignment::Left); });
    reg.XReport(true);
    EXPECT_NE(Journal().find("(ЭЛЕКТРОННЫЙ ДОКУМЕНТ, НЕ ПЕЧАТАЕТСЯ)"), std::string::npos);
}

TEST_F(RegisterTest, FaultsReachTheirOperations) {
    reg.OpenShift(false);
    reg.OpenReceipt(ReceiptType::Sell, false, {});
    reg.AddPosition(Pos("Услуга", 10000, 1));

    reg.SetFault(Fault::NotClosedAfterClose, 1);
    // After this fault the receipt stays open, so the same closing can be tried again below.
    ExpectRefused(ErrorCode::DocumentNotClosed, [&] { reg.CloseReceipt(PaymentType::Cash); });
    EXPECT_EQ(reg.State().receipt.type, ReceiptType::Sell);

    // Two failures are set: the closing takes the first and the connection check the second, so
    // the third command gets through.
    reg.SetFault(Fault::CommunicationLost, 2);
    ExpectRefused(ErrorCode::NoConnection, [&] { reg.CloseReceipt(PaymentType::Cash); });
    ExpectRefused(ErrorCode::NoConnection, [&] { reg.CheckConnection(); });
    reg.CheckConnection();
    reg.CloseReceipt(PaymentType::Cash);

    // The count is 1, yet the expiry stays after it is used up. Just the Z report and a new shift
    // clear it.
    reg.SetFault(Fault::ShiftOver24Hours, 1);
    ExpectRefused(ErrorCode::ShiftExpired, [&] { reg.OpenReceipt(ReceiptType::Sell, false, {}); });
    EXPECT_EQ(reg.CurrentShiftState(), ShiftState::Expired); // the refused command kept the expiry
    reg.ZReport(false);
    reg.OpenShift(false);
    EXPECT_EQ(reg.CurrentShiftState(), ShiftState::Opened);
}

// The file has a comment line and spaces around the equals sign, as a person might type it. The
// value -1 refuses repeatedly, until SetFault with 0 overrides what the file says.
TEST_F(RegisterTest, FaultsFileWrittenByAPersonIsObeyed) {
    reg.OpenShift(false);
    { std::ofstream(reg.Folder() / "faults.ini") << "# trial\nno_connection = -1\n"; }
    ExpectRefused(ErrorCode::NoConnection, [&] { reg.XReport(false); });
    ExpectRefused(ErrorCode::NoConnection, [&] { reg.XReport(false); });
    reg.SetFault(Fault::CommunicationLost, 0);
    reg.XReport(false);
}

TEST_F(RegisterTest, TextInsideAReceiptIsPrintedWithItAndAlignedOutside) {
    reg.PrintText("Клиника\rАдрес", Alignment::Center);
    const auto journal = Journal();
    // Centring counts letters, not encoded bytes: on a line of 48 the seven letters leave (48 - 7)
    // / 2 = 20 spaces and the five leave 21. The carriage return splits the text into two lines,
    // each centred on its own.
    EXPECT_NE(journal.find(std::string(20, ' ') + "Клиника\n"), std::string::npos);
    EXPECT_NE(journal.find(std::string(21, ' ') + "Адрес\n"), std::string::npos);
    reg.OpenShift(false);
    reg.OpenReceipt(ReceiptType::Sell, false, {});
    reg.PrintText("Код документа:A-1", Alignment::Left);
    // Text sent inside a receipt is held back until the receipt is printed, and then keeps its
    // place before the position added after it.
    EXPECT_EQ(Journal().find("Код документа:A-1"), std::string::npos);
    reg.AddPosition(Pos("Услуга", 10000, 1));
    reg.CloseReceipt(PaymentType::Cash);
    const auto after = Journal();
    EXPECT_LT(after.find("Код документа:A-1"), after.find("1. Услуга"));
}

// Four threads make 25 deposits of 100 each. An update lost between two objects would leave the
// drawer below 10000 or the count below 100; the last document number is 101 because opening the
// shift took the first.
TEST_F(RegisterTest, CommandsOfSeveralObjectsAndThreadsAreSerialised) {
    reg.OpenShift(false);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this] {
            Register own(Opts()); // an object of its own on the same folder, as another program has
            for (int i = 0; i < 25; ++i)
                own.CashIncome(100, false);
        });
    for (auto& t : threads)
        t.join();
    const auto st = reg.State();
    EXPECT_EQ(st.cashInDrawer, 4 * 25 * 100);
    EXPECT_EQ(st.totals.cashInCount, 100);
    EXPECT_EQ(st.lastDocumentNumber, 101);
}

// Another program may rewrite any of the register's files in place at any moment, to a text of the
// same length, within the same tick of the file clock: the next operation reads what the file holds now.
TEST_F(RegisterTest, FilesRewrittenInPlaceByAnotherWriterAreReadAgain) {
    auto rewrite = [this](const char* name, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the new text is in the
        // file before the lambda returns.
        std::ofstream(reg.Folder() / name, std::ios::binary | std::ios::trunc) << text;
    };
    reg.CashIncome(12345, false);
    std::string state = fiscal_test::ReadFile(reg.Folder() / "state");
    ASSERT_EQ(reg.State().cashInDrawer, 12345);
    const auto at = state.find("cash.drawer=12345\n");
    ASSERT_NE(at, std::string::npos);
    // 18 is the length of the line with its line break, and the new text is just as long, so the
    // file size does not give the change away.
    state.replace(at, 18, "cash.drawer=54321\n");
    rewrite("state", state);
    EXPECT_EQ(reg.State().cashInDrawer, 54321);
    // 54321 + 1 shows that a command, too, starts from what the file holds now and not from a
    // remembered 12345.
    reg.CashIncome(1, false);
    EXPECT_EQ(reg.State().cashInDrawer, 54322);

    rewrite("register.ini", "serial_number=00000000000001\n");
    EXPECT_EQ(reg.State().serialNumber, "00000000000001");
    rewrite("register.ini", "serial_number=00000000000002\n");
    EXPECT_EQ(reg.State().serialNumber, "00000000000002");
    EXPECT_EQ(Register(Opts()).State().serialNumber, "00000000000002");

    rewrite("faults.ini", "no_connection=1\n");
    EXPECT_EQ(reg.FaultCount(Fault::CommunicationLost), 1);
    rewrite("faults.ini", "no_connection=2\n");
    EXPECT_EQ(reg.FaultCount(Fault::CommunicationLost), 2);
    rewrite("faults.ini", "no_connection=0\n");
    reg.CashIncome(1, false);
    // A missing faults file means no faults, and a missing state file means a register with an
    // empty drawer. This differs from a damaged state file, which throws.
    std::filesystem::remove(reg.Folder() / "faults.ini");
    EXPECT_EQ(reg.FaultCount(Fault::CommunicationLost), 0);
    std::filesystem::remove(reg.Folder() / "state");
    EXPECT_EQ(reg.State().cashInDrawer, 0);
}

// Half a kopeck rounds up, so 1234.565 gives 123457, and -0.4 of a kopeck gives 0. Infinity and
// 1e20 are refused, the latter being 1e22 kopecks, beyond a 64-bit integer.
TEST(MoneyTest, ConversionsRoundToKopecksAndRejectNonsense) {
    EXPECT_EQ(MoneyFromDouble(1234.565), 123457);
    EXPECT_EQ(MoneyFromDouble(-0.004), 0);
    // Integer division of -5 by 100 gives 0 and loses the sign, so the minus has to be handled
    // separately.
    EXPECT_EQ(FormatMoney(-5), "-0.05");
    EXPECT_EQ(FormatMoney(123456), "1234.56");
    EXPECT_THROW(MoneyFromDouble(std::numeric_limits<double>::infinity()), EFiscalError);
    EXPECT_THROW(MoneyFromDouble(1e20), EFiscalError);
    // 25569 is the number of days from 30 December 1899, day zero of this date format, to 1
    // January 1970.
    EXPECT_DOUBLE_EQ(WallToDateTime(0), 25569.0);
    // The time is 08:00, a third of a day, which a double cannot hold exactly; the way back must
    // still give the same second.
    EXPECT_EQ(DateTimeToWall(WallToDateTime(1797580800)), 1797580800);
}

} // namespace
