// The receipt printing frame and the refund frame over the emulated registers and the real server
// in-process: every money flow with a fault before each driver call, the receipts' contents read from the
// register's journal, and the record batches as the server receives them.
#include "modules/clientcards/card/TnewMorda.h"
#include "modules/clientcards/money/TFr_KassApparat.h"
#include "modules/clientcards/money/Tfr_MoneyBack.h"

#include "common/kassa/ReceiptJournal.h"
#include "common/kassa/TAtolKassa.h"
#include "common/tests/KassaTestSupport.h"
#include "server/PelmoServer.h"
#include "server/testing/ServerData.h"

#include "data/TClientDataSet.h"
#include "vcl/CurrencyEdit.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gmock/gmock.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// Sums read back as doubles: equal to the kopeck.
#define EXPECT_MONEY(a, b) EXPECT_NEAR(a, b, 0.001)

namespace {

using clientcards::TFr_KassApparat;
using clientcards::Tfr_MoneyBack;
using common::testing::FaultBeforeCall;
using common::testing::KassaTest;
using common::testing::RuleDialogs;
using fiscal::Fault;
using ::testing::HasSubstr;

// Prepare passes this id by default. The byte-for-byte test expects it verbatim inside the sale
// batch and the deposit batch, and the missing-terminal test passes an empty string in its place.
constexpr const char* kTerminal = "{7E8F9A0B-0001-4C00-9000-0000000BA001}";
// The names are in lower case because the recorded commands are lowered before they are looked up
// here. The same set counts the calls of a clean run and is handed to FaultBeforeCall, so the
// number i means the same driver call in both places. A driver call missing from the set is
// neither counted nor given a fault.
const std::set<std::string> kCommands10 = {
    "open", "close", "querydata", "operatorlogin", "openreceipt", "registration", "payment", "closereceipt",
    "checkdocumentclosed", "continueprint", "cancelreceipt", "printtext"};

// The operation decides the register module, the kind index, where the amount is entered and which
// check id the frame is asked for, so a new value needs a branch in Prepare, CheckIdOf and
// Amounts.
enum class Op { Sale, Deposit, Return };

// One parameter of the flow tests. The name becomes the suffix of the test's name, so it must be
// unique and made of characters googletest accepts there; payKind is 0 for cash and 1 for card in
// the flows below.
struct Flow {
    const char* name;
    Op op;
    int payKind;
};

// Ties together three observers of one button press: the register's own totals, the rows the
// server wrote, and the driver calls recorded by rec10. The tests compare them with each other, so
// a receipt without a record, or a record without a receipt, shows up as a difference.
class KassFrameTest : public KassaTest {
protected:
    std::string serial;
    // Shared by NewDocument and NewClient, so codes do not repeat within a test: a first client is
    // KA1 and the document made after it is DOC-2.
    int docNo = 0;
    std::string failRecord; // a batch containing this text fails on the server while failRecordTimes > 0
    int failRecordTimes = 0;
    // Owner of the frame that Prepare returns as a raw pointer. Assigning a new form destroys the
    // old one together with its frame, so a pointer from an earlier Prepare must not be used after
    // the next call.
    std::unique_ptr<vcl::TForm> form;

    void SetUp() override {
        // The receipts' waits process window messages: a card window an earlier test closed (closed cards
        // are not freed) would run its timers over that test's freed connection.
        for (int i = vcl::Screen->FormCount() - 1; i >= 0; --i)
            delete dynamic_cast<clientcards::TnewMorda*>(vcl::Screen->Forms(i));
        KassaTest::SetUp();
        clock.SetAutoAdvance(true);
        // A separate register object brings the emulated register into its starting state and goes
        // away at the end of SetUp. The shift has to be open before receipts can be printed, and
        // the 50000 in the drawer lets the cash returns of 300 be paid out.
        auto k = std::make_unique<common::TAtolKassa>(nullptr);
        k->ApplyDeviceSettings(kKkm1Settings);
        k->OpenShift();
        ASSERT_EQ(k->CashIncome(rtl::Currency(50000)), 0);
        serial = k->QuerySerialNumber();
        // The session carries the serial number just read from the register and has no closing
        // time, so the frame finds it open. The test without an open shift gets its state by
        // filling dtClose.
        Exec("insert into dbo.AA_KKM_SESSIONS (idSession, idglobal_clinic, SNKKM, dtOpen) values "
             "('5E550000-0000-4000-8000-000000000002', dbo.getClinicID(), '" + serial + "', '20240305 09:00:00')");
        // The old row is deleted first so that the login has exactly one row, whatever the base
        // data holds. The short name inserted next is the one expected in the signature line of a
        // deposit receipt.
        Exec("delete from dbo.mkuser where mklog='admin'");
        Exec("insert into dbo.mkuser (mklog, IDDoctor, NameDoc, ShotNameDoc) values ('admin', 7, N'Иванова Анна "
             "Петровна', N'Иванова А. П.')");
        // The same delete and insert for the branch; the sale test looks for this row's name in
        // the printed header.
        Exec("delete from dbo.listfilials where idfilial=3");
        Exec("insert into dbo.listfilials (idfilial, namefilial, contextfilial, rekprint) values (3, N'Клиника "
             "Север', N'ул. Лесная, 5', N'ИНН 7701000000')");
        Exec("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, NAME_SERVICE, PRICE) values (9101, N'Приём терапевта', "
             "500), (9102, N'Анализ крови', 33.33), (9103, N'Вакцинация', 750)");
        SetMainInt("SY", 3);
        // Zero leaves the signature line off a deposit receipt. The footer test sets 1 for the
        // doctor's line and 2 for the cashier's line.
        SetMainInt("kassa_podpis", 0);
        auto* proxy = connection.proxy.get();
        // Stands between the frame and the real server for this one method. args[1] holds the
        // command text; a batch chosen to fail raises before it is forwarded, so the database
        // stays untouched, and the other batches go on to the inner server.
        proxy->local["as_execute"] = [this, proxy](std::span<rtl::Variant> args) {
            // The match is by substring: "pr_KKM_Insert" also matches a batch with
            // "pr_KKM_InsertNew". The deposit tests can use the shorter text because a deposit
            // sends the shorter name.
            if (!failRecord.empty() && failRecordTimes > 0 && args.size() > 1 &&
                args[1].AsString().find(failRecord) != std::string::npos) {
                // Counted down before the raise, so a value of 1 fails the first attempt and lets
                // the retry through, while 100 keeps the database refusing for the whole scenario.
                --failRecordTimes;
                com::RaiseOleError(com::E_FAIL, "Сервер недоступен", "pelmora");
            }
            return proxy->inner->InvokeByName("AS_Execute", com::InvokeKind::Method, args);
        };
    }
    // The form goes first, and the frame with it, because the frame's work objects still point to
    // the connection that the base class takes down.
    void TearDown() override {
        form.reset();
        KassaTest::TearDown();
    }
    // Gives an empty string for no row and for NULL alike. Callers that pass the result straight
    // to std::stoi therefore need a query that yields a value, such as count(*), since an empty
    // string would make stoi throw.
    std::string Scalar(const std::string& select) {
        data::TClientDataSet ds;
        work->OpenQuery(select, "clProbe", ds);
        EXPECT_EQ(work->GetErrorText(), "");
        if (!ds.Active() || ds.Eof() || ds.Fields()[0].IsNull()) return "";
        return ds.Fields()[0].AsString();
    }
    // Turns the empty result into 0, which matters for sums: sum(VL) over no rows is NULL in SQL,
    // and the tests subtract such sums before and after a press.
    double Number(const std::string& select) {
        const std::string v = Scalar(select);
        return v.empty() ? 0 : std::stod(v);
    }
    // A services document of three positions: 500 x 1, 33.33 less 10% x 3 (sum 89.99), 750 x 1 = 1339.99.
    std::string NewDocument(const std::string& client) {
        const std::string code = "DOC-" + std::to_string(++docNo);
        // The second position is chosen for its rounding. 33.33 less 10% is 29.997, or 30.00 as a
        // unit price, and three of those make 90.00; the discount taken from the whole 99.99 gives
        // 89.99. The total of 1339.99 rests on the second way.
        Exec("insert into dbo.AA_AA_CLIENT_SERVICE (ID_CLIENTA, DOCCODE, ID_SVC_SERVICES, SERVICE_COUNT, "
             "SERVICE_PROCENT, PRICE) values ('" + client + "', '" + code + "', 9101, 1, 0, 500), ('" + client +
             "', '" + code + "', 9102, 3, 10, 33.33), ('" + client + "', '" + code + "', 9103, 1, 0, 750)");
        return code;
    }
    // The balance is a single payment row; with a balance of 0 no row is written. A return needs
    // this row, because the frame refuses a sum that differs from the client's balance.
    std::string NewClient(double balance) {
        const std::string client = "KA" + std::to_string(++docNo);
        if (balance != 0)
            Exec("insert into dbo.AA_B_PAYS (ID_CLIENTA, VL, TYPEPAY) values ('" + client + "', " +
                 std::to_string(balance) + ", 1)");
        return client;
    }
    // The frame prepared as its hosts prepare it; sale: the document's positions with `cash` paid in.
    TFr_KassApparat* Prepare(Op op, int payKind, const std::string& client, const std::string& doc, double amount,
                             const std::string& terminal = kTerminal) {
        form = std::make_unique<vcl::TForm>(nullptr);
        auto* f = new TFr_KassApparat(form.get());
        // The frame and its register object each have a work object of their own, and both need
        // the connection before the loading calls further down.
        f->SqlWork().SetRemoteServer(&connection);
        f->Kassa().SqlWork().SetRemoteServer(&connection);
        f->DocumCode = doc;
        f->IdKKM = kKkm1;
        f->SetClientId(client);
        f->IdDoctor = 7;
        f->Login = "admin";
        f->PayKind = payKind;
        f->IdGlobalClinic = kClinic;
        f->NFilial = 1;
        f->SetSendToBuyer(false);
        f->SetElectronicCheck(false);
        // The module is set before the department and the register settings are loaded, so the
        // loads run with the module of the operation under test.
        f->Kassa()._idModulSystem = op == Op::Sale      ? common::kModuleSales
                                    : op == Op::Deposit ? common::kModuleDeposits
                                                        : common::kModulePaybacks;
        f->LoadDepartment();
        f->LoadKKMSettings();
        // The driver number is looked at after LoadKKMSettings, and the register is opened here
        // for driver 10 alone. With no driver, or with driver 8, the frame goes on to the session
        // check unopened, which the test of a silent register relies on.
        if (f->Kassa()._DriverNumber == 10) f->Kassa().OpenKKM();
        f->LoadKKMLists();
        // A sale takes its sum from the document's positions. The other two operations have no
        // positions, so a check record is prepared and the amount put in by hand: a deposit in
        // sumsale, and AmountToReturn for both.
        if (op == Op::Sale) {
            f->SetLeftCaptionsWithSumma();
        } else {
            f->PrepareCheckRecord();
            if (op == Op::Deposit) f->clInfCheck->FieldByName("sumsale").SetAsCurrency(rtl::Currency(amount));
            f->AmountToReturn = rtl::Currency(amount);
        }
        f->OpenKKMAndCheckSession();
        f->InsertSettingsRow(terminal);
        f->SetKindIndex(op == Op::Sale ? 1 : op == Op::Deposit ? 3 : 4);
        if (op == Op::Sale) {
            // PostCash works out the change and decides whether printing is enabled, so the value
            // must be in the edit before it. With 1400 against 1339.99 the change is 60.01; with
            // 1000 the print button stays disabled.
            f->edCash->SetValue(amount);
            f->PostCash();
        }
        // Both recordings are emptied at the very end, so what a test counts or searches
        // afterwards comes from its own button press and not from the preparation.
        rec10->calls.clear();
        connection.proxy->commandTexts.clear();
        return f;
    }
    // Returns a copy, so a state kept as "before" does not change while the register goes on
    // working.
    static fiscal::RegisterState St() { return Reg()->State(); }
    // A return keeps its id in another field than a sale or a deposit. The id may still be empty
    // when the receipt did not go through, and Records answers 0 for that without asking the
    // database.
    std::string CheckIdOf(const TFr_KassApparat& f, Op op) const { return op == Op::Return ? f.ReturnCheckId : f.IdCheck; }
    int Records(const std::string& checkId) {
        if (checkId.empty()) return 0;
        return std::stoi(Scalar("select count(*) from dbo.AA_MKASSA where idcheck='" + checkId + "'"));
    }
};

// ---- every flow: a fault before each driver call, the register's other faults, a server error on the record

class KassFlowTest : public KassFrameTest, public ::testing::WithParamInterface<Flow> {
protected:
    // The amount is what the receipt must register and the database must record; the cash is what
    // the client hands over. They differ for a cash sale, 1339.99 against 1400, so recording the
    // banknotes in place of the price would be caught.
    struct Money {
        double amount;
        double cash;
    };
    Money Amounts() const {
        switch (GetParam().op) {
        case Op::Sale:
            return {1339.99, GetParam().payKind == 0 ? 1400 : 1339.99};
        case Op::Deposit:
            return {600, 600};
        case Op::Return:
            return {300, 300};
        }
        return {};
    }
    // Each run gets a new client, and a sale also a new document, so that records left by earlier
    // runs cannot affect it. The return's client starts with 300, the exact sum to be returned.
    TFr_KassApparat* PrepareRun(std::string& client) {
        const auto op = GetParam().op;
        client = NewClient(op == Op::Return ? 300 : 0);
        const std::string doc = op == Op::Sale ? NewDocument(client) : "";
        return Prepare(op, GetParam().payKind, client, doc, Amounts().cash);
    }
    // Index into the register's total arrays: returns are counted under 2, sales and deposits
    // under 1.
    int ReceiptType() const { return GetParam().op == Op::Return ? 2 : 1; }
};

// A clean run first counts the driver calls, then the flow is repeated with a fault before each of
// them. For N calls that makes 2N runs for the two communication faults, plus three register
// faults and one server failure. The outcome of a fault is not prescribed; what must hold is that
// register, database and dialog result agree.
TEST_P(KassFlowTest, RecordsExactlyTheReceiptsTheRegisterClosedAndNothingTwice) {
    RuleDialogs dialogs;
    // Enough agreed retries that a passing fault or a single server failure ends in a record; the
    // tests with 0 play a user who gives up at once.
    dialogs.retries = 100;
    const auto op = GetParam().op;
    const double amount = Amounts().amount;
    int calls = 0;
    {
        std::string client;
        auto* f = PrepareRun(client);
        f->RzButton1Click(nullptr);
        for (const auto& c : rec10->Commands())
            if (kCommands10.count(rtl::LowerCase(c))) ++calls;
        ASSERT_EQ(Records(CheckIdOf(*f, op)), 1) << dialogs.texts.size();
        EXPECT_EQ(form->ModalResult(), vcl::mrOk);
        // a second press prints and records nothing
        const auto receipts = St().totals.receiptsCount[ReceiptType()];
        f->RzButton1Click(nullptr);
        EXPECT_EQ(St().totals.receiptsCount[ReceiptType()], receipts);
        EXPECT_EQ(Records(CheckIdOf(*f, op)), 1);
    }
    // Guards the loops below: if the clean run made hardly any driver calls, there would be few
    // faults to play and the test would pass without proving much.
    ASSERT_GT(calls, 8);
    struct Run {
        Fault fault;
        int before; // 0: the fault plays from the start
        bool serverError = false;
    };
    // Built from the count of the clean run, so a call added to the printing sequence is covered
    // without a change here, provided its name is in kCommands10.
    std::vector<Run> runs;
    for (Fault fault : {Fault::CommunicationLost, Fault::CallRaises})
        for (int i = 1; i <= calls; ++i) runs.push_back({fault, i});
    runs.push_back({Fault::NotClosedAfterClose, 0});
    runs.push_back({Fault::PaperOut, 0});
    runs.push_back({Fault::ShiftOver24Hours, 0});
    runs.push_back({Fault::PaperOut, -1, true}); // no register fault: the server fails the record once
    for (const auto& run : runs) {
        SCOPED_TRACE(run.serverError ? std::string("server error")
                                     : std::string(fiscal::FaultName(run.fault)) + " before " + std::to_string(run.before));
        std::string client;
        auto* f = PrepareRun(client);
        // The snapshots are taken after the preparation and compared as differences, because the
        // totals and payments of the earlier runs stay in the register and the database.
        const auto before = St();
        const double payments = Number("select sum(VL) from dbo.AA_B_PAYS");
        const double bills = Number("select count(*) from dbo.AA_B_BILL");
        if (run.serverError) {
            // Each text is a piece of the batch that records this operation, so other commands of
            // the press pass through unharmed.
            failRecord = op == Op::Sale ? "pr_KKM_InsertNew" : op == Op::Deposit ? "pr_KKM_Insert" : "ZQ_RETURN";
            failRecordTimes = 1;
        } else if (run.before == 0) {
            Reg()->SetFault(run.fault, run.fault == Fault::PaperOut ? 1 : -1);
        } else {
            FaultBeforeCall(*rec10, run.fault, run.before, kCommands10);
        }
        f->RzButton1Click(nullptr);
        // The hook, the failure count and the fault are all reset before the results are read, so
        // the second press further down meets a working register and server.
        rec10->before = nullptr;
        failRecordTimes = 0;
        if (!run.serverError) Reg()->SetFault(run.fault, 0);
        const auto after = St();
        const auto closed = after.totals.receiptsCount[ReceiptType()] - before.totals.receiptsCount[ReceiptType()];
        const int records = Records(CheckIdOf(*f, op));
        // The central rule: both numbers are 0 or both are 1. A fault before the close may leave
        // nothing at all, but a receipt the register closed must have its row, whatever failed
        // afterwards.
        EXPECT_EQ(closed, records);
        EXPECT_LE(records, 1);
        EXPECT_EQ(after.receipt.type, fiscal::ReceiptType::None) << "a receipt was left open";
        EXPECT_EQ(form->ModalResult() == vcl::mrOk, records == 1);
        const double sign = op == Op::Return ? -1 : 1;
        // With no record the payments must not move at all. With one they move by the amount, so a
        // cash sale adds 1339.99 and a return takes away 300.
        EXPECT_MONEY(Number("select sum(VL) from dbo.AA_B_PAYS") - payments, records * amount * sign);
        // A bill is expected from a sale alone; deposits and returns leave the number of bills as
        // it was.
        EXPECT_EQ(Number("select count(*) from dbo.AA_B_BILL") - bills, op == Op::Sale ? records : 0);
        if (records) {
            const std::string id = CheckIdOf(*f, op);
            EXPECT_MONEY(Number("select sumsale from dbo.AA_MKASSA where idcheck='" + id + "'"), amount * sign);
            // The register counts in kopecks. The added half guards against a product that falls
            // just short of a whole number: 1339.99 gives about 133999.5, which is cut to 133999.
            EXPECT_EQ(after.totals.registrationsSum[ReceiptType()] - before.totals.registrationsSum[ReceiptType()],
                      static_cast<long long>(amount * 100 + 0.5));
            EXPECT_EQ(Scalar("select ncheck from dbo.AA_MKASSA where idcheck='" + id + "'"),
                      std::to_string(after.last.number));
            // pressed again: nothing printed, nothing recorded
            const auto receipts = after.totals.receiptsCount[ReceiptType()];
            f->RzButton1Click(nullptr);
            EXPECT_EQ(St().totals.receiptsCount[ReceiptType()], receipts);
            EXPECT_EQ(Records(id), 1);
        }
        // The check above does not end the test, so a receipt still open is cancelled here;
        // otherwise it would spoil the runs that follow.
        if (after.receipt.type != fiscal::ReceiptType::None) Reg()->CancelReceipt();
    }
}

INSTANTIATE_TEST_SUITE_P(Flows, KassFlowTest,
                         ::testing::Values(Flow{"SaleCash", Op::Sale, 0}, Flow{"SaleCard", Op::Sale, 1},
                                           Flow{"DepositCash", Op::Deposit, 0}, Flow{"DepositCard", Op::Deposit, 1},
                                           Flow{"ReturnCash", Op::Return, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- receipt contents

TEST_F(KassFrameTest, SaleReceiptCarriesHeaderPositionsCashAndChange) {
    vcl::TDialogScript dialogs;
    const std::string client = NewClient(0);
    auto* f = Prepare(Op::Sale, 0, client, NewDocument(client), 1400);
    // 1400 paid in less the sum of 1339.99.
    EXPECT_EQ(f->clInfCheck->FieldByName("sumback").AsCurrency(), rtl::Currency(60.01));
    EXPECT_TRUE(f->RzButton1->Enabled());
    // the discounted position whose price times count is not its sum is highlighted
    f->clListUslug->First();
    EXPECT_EQ(f->PositionColour(), vcl::clWhite);
    f->clListUslug->Next();
    // VCL colours hold blue, green and red from the high byte down, so this is a light red, not a
    // light blue.
    EXPECT_EQ(f->PositionColour(), 0xC7C7FE);
    const auto start = os::MonotonicNow();
    f->RzButton1Click(nullptr);
    EXPECT_GE(os::MonotonicNow() - start, std::chrono::seconds(3)); // one second after each position
    EXPECT_TRUE(dialogs.Texts().empty()) << dialogs.Problems();
    const std::string j = Journal();
    EXPECT_THAT(j, HasSubstr("Клиника Север"));
    EXPECT_THAT(j, HasSubstr("ДИСКОНТ КЛИЕНТА:" + client));
    EXPECT_THAT(j, HasSubstr("Код документа:" + f->DocumCode));
    EXPECT_THAT(j, HasSubstr("Анализ крови"));
    EXPECT_THAT(j, HasSubstr("= 89.99"));
    EXPECT_THAT(j, HasSubstr("НАЛИЧНЫМИ =1400.00"));
    EXPECT_THAT(j, HasSubstr("СДАЧА =60.01"));
    EXPECT_THAT(j, HasSubstr("ТЕГ 1212: 4"));
    EXPECT_EQ(form->ModalResult(), vcl::mrOk);
}

TEST_F(KassFrameTest, DepositFooterByTheRegistryAndNoneOnAnElectronicReceipt) {
    struct Case {
        int podpis;
        bool electronic;
        const char* line;
    };
    // The last case sets the cashier's line and an electronic receipt together, which shows that
    // the electronic receipt wins over the registry value.
    const std::vector<Case> cases = {{1, false, "Врач ______Иванова А. П."},
                                     {2, false, "Кассир ______Иванова А. П."},
                                     {0, false, nullptr},
                                     {2, true, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.podpis) + (c.electronic ? " electronic" : ""));
        vcl::TDialogScript dialogs;
        SetMainInt("kassa_podpis", c.podpis);
        // The register's journal grows through the whole test, so its length before the run is
        // used to cut out the text of this receipt alone.
        const std::string before = Journal();
        auto* f = Prepare(Op::Deposit, 0, NewClient(0), "", 600);
        f->SetElectronicCheck(c.electronic);
        f->RzButton1Click(nullptr);
        const std::string receipt = Journal().substr(before.size());
        EXPECT_THAT(receipt, HasSubstr("Внесение депозита"));
        // Compares two yes-or-no values: a signature line of either kind must be there exactly
        // when the case names one. This also catches a line printed in the cases that expect none.
        EXPECT_EQ(receipt.find("Кассир ______") != std::string::npos || receipt.find("Врач ______") != std::string::npos,
                  c.line != nullptr);
        if (c.line) {
            EXPECT_THAT(receipt, HasSubstr(c.line));
        }
        EXPECT_EQ(receipt.find("ДИСКОНТ КЛИЕНТА:") != std::string::npos, !c.electronic);
        EXPECT_EQ(form->ModalResult(), vcl::mrOk);
    }
}

// ---- print checks

TEST_F(KassFrameTest, CardPaymentWithoutTerminalStopsBeforeTheRegisterExceptForADeposit) {
    // A sale by card with an empty terminal must end in the message, before the first driver
    // command. A deposit under the same conditions is printed, so its script holds no answer and
    // its receipt count rises by one.
    for (const Op op : {Op::Sale, Op::Deposit}) {
        SCOPED_TRACE(op == Op::Sale ? "sale" : "deposit");
        vcl::TDialogScript dialogs;
        if (op == Op::Sale) dialogs.Answer("Укажите платежный терминал!!!", vcl::mrOk);
        const std::string client = NewClient(0);
        auto* f = Prepare(op, 1, client, op == Op::Sale ? NewDocument(client) : "", op == Op::Sale ? 1339.99 : 600, "");
        const auto receipts = St().totals.receiptsCount[1];
        f->RzButton1Click(nullptr);
        EXPECT_EQ(dialogs.Pending(), 0) << dialogs.Problems();
        EXPECT_EQ(St().totals.receiptsCount[1], receipts + (op == Op::Deposit ? 1 : 0));
        if (op == Op::Sale) {
            EXPECT_EQ(rec10->Commands().size(), 0u);
        }
    }
}

TEST_F(KassFrameTest, SaleCashBelowTheSumKeepsPrintDisabledAndShowsRed) {
    const std::string client = NewClient(0);
    auto* f = Prepare(Op::Sale, 0, client, NewDocument(client), 1000);
    EXPECT_FALSE(f->RzButton1->Enabled());
    EXPECT_EQ(f->lbChange->Font().Color(), vcl::clRed);
    f->SetKindIndex(1);
    // Exactly the sum is enough: the change is then 0, the button is enabled and the change is
    // shown in black again.
    f->edCash->SetValue(1339.99);
    f->PostCash();
    EXPECT_TRUE(f->RzButton1->Enabled());
    EXPECT_EQ(f->lbChange->Font().Color(), vcl::clBlack);
}

TEST_F(KassFrameTest, RegisterCommandsAreDisabledWhileAReceiptRuns) {
    vcl::TDialogScript dialogs;
    const std::string client = NewClient(0);
    auto* f = Prepare(Op::Sale, 0, client, NewDocument(client), 1339.99);
    int seen = 0;
    // The hook runs inside RzButton1Click, just before a driver call, and so sees the frame in the
    // middle of a receipt. It captures locals by reference, which is why it is removed right after
    // the press.
    rec10->before = [&](const std::string& name, std::span<rtl::Variant>) {
        if (name != "registration") return;
        ++seen;
        EXPECT_TRUE(f->Busy());
        EXPECT_FALSE(f->RzButton4->Enabled());
        EXPECT_FALSE(f->RzButton2->Enabled());
        const auto cancels = rec10->Count("cancelReceipt");
        f->RzButton4Click(nullptr); // a press meanwhile does nothing
        EXPECT_EQ(rec10->Count("cancelReceipt"), cancels);
    };
    f->RzButton1Click(nullptr);
    rec10->before = nullptr;
    // One registration for each of the document's three positions. It also proves that the checks
    // inside the hook ran.
    EXPECT_EQ(seen, 3);
    EXPECT_FALSE(f->Busy());
    EXPECT_TRUE(f->RzButton4->Enabled());
    EXPECT_EQ(Records(f->IdCheck), 1);
}

// The single server failure is used up by the first press, and with no retries the user gives up.
// The receipt exists by then, so the second press must send the record under the same check id and
// leave the register's count alone.
TEST_F(KassFrameTest, ARecordGivenUpIsOfferedAgainWithoutASecondReceipt) {
    RuleDialogs dialogs;
    dialogs.retries = 0;
    failRecord = "pr_KKM_Insert";
    failRecordTimes = 1;
    auto* f = Prepare(Op::Deposit, 0, NewClient(0), "", 600);
    const auto receipts = St().totals.receiptsCount[1];
    f->RzButton1Click(nullptr);
    EXPECT_EQ(St().totals.receiptsCount[1], receipts + 1);
    EXPECT_EQ(Records(f->IdCheck), 0);
    EXPECT_NE(form->ModalResult(), vcl::mrOk);
    EXPECT_THAT(f->mmLog->Lines().Text(), HasSubstr("не записан в базу"));
    f->RzButton1Click(nullptr);
    EXPECT_EQ(St().totals.receiptsCount[1], receipts + 1);
    EXPECT_EQ(Records(f->IdCheck), 1);
    EXPECT_EQ(form->ModalResult(), vcl::mrOk);
}

// ---- the journal of unrecorded receipts: a cashier's program ended between the close and the record

// The cashier's program ended (SIGKILL) once its sale receipt had closed: before its record reached the
// database, or right after. The program started again offers the journal's receipt: it is recorded once,
// and while it is not, a print for the same services is refused naming it; nothing is printed twice.
class KassKilledTest : public KassFrameTest, public ::testing::WithParamInterface<bool> {
protected:
    // Runs `body` in a child process with a server of its own over the same data root and database (the
    // program on the cashier's workstation); returns the child's wait status.
    int InChild(const std::function<void()>& body) {
        // The child works on a copy of the parent's memory, so its changes to host and connection
        // do not reach the parent. A failed check in the child does not reach the parent's test
        // result either; the parent judges by the wait status and by what the child left in the
        // register, the receipt journal and the database.
        const pid_t pid = ::fork();
        if (pid == 0) {
            (void)host.release(); // the parent's server stays the parent's
            auto state = std::make_shared<pelmora::ServerState>();
            host = pelmora::testing::StartLocalHost(state, kKey);
            // Redirects the copied proxy to the child's own server. The handlers installed on the
            // proxy stay in place, and their forwarding through inner now goes to the new server.
            connection.proxy->inner = host->ConnectLocal(pelmora::kPelmoProgId, kKey);
            rtl::Variant err;
            connection.proxy->inner->Call("SetConnectString", {0, com::ByRef(err)});
            body();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }
};

TEST_P(KassKilledTest, TheSaleClosedBeforeTheProgramWasKilledIsRecordedOnceAfterTheRestart) {
    const bool afterRecord = GetParam();
    const std::string client = NewClient(0);
    const std::string doc = NewDocument(client);
    const auto receipts = St().totals.receiptsCount[1];
    const int status = InChild([&] {
        RuleDialogs dialogs;
        auto* proxy = connection.proxy.get();
        // Replaces the handler from SetUp in the child's copy, so failRecord plays no part there.
        // The kill comes either before the batch is forwarded or after the server has returned,
        // which are the two sides of the record.
        proxy->local["as_execute"] = [proxy, afterRecord](std::span<rtl::Variant> args) {
            const bool record = args.size() > 1 && args[1].AsString().find("pr_KKM_InsertNew") != std::string::npos;
            if (record && !afterRecord) ::raise(SIGKILL);
            auto result = proxy->inner->InvokeByName("AS_Execute", com::InvokeKind::Method, args);
            if (record) ::raise(SIGKILL);
            return result;
        };
        auto* f = Prepare(Op::Sale, 0, client, doc, 1400);
        f->RzButton1Click(nullptr);
        ::_exit(3); // not killed: the record never went out
    });
    // Exit code 3 would mean that the press ended without the batch being sent, and the rest of
    // the test would then check nothing of interest.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_EQ(St().totals.receiptsCount[1], receipts + 1);
    const auto number = std::to_string(St().last.number);
    const auto pending = common::TReceiptJournal().Pending();
    // One entry is pending in both variants: it is written before the batch goes out and is still
    // there if the program dies right after the server has recorded it. The database alone tells
    // the two cases apart.
    ASSERT_EQ(pending.size(), 1u);
    const auto& e = pending[0];
    EXPECT_EQ(e.Number, number);
    EXPECT_EQ(e.Sum, rtl::Currency(1339.99));
    EXPECT_EQ(e.IdClient, client);
    EXPECT_EQ(e.DocumCode, doc);
    EXPECT_EQ(e.PayKinds, "0");
    EXPECT_EQ(e.SNKKM, serial);
    EXPECT_FALSE(e.IdSession.empty());
    EXPECT_EQ(e.IdKKM, kKkm1);
    EXPECT_THAT(e.Batch, HasSubstr("pr_KKM_InsertNew"));
    // The journal's key is the check id of the record, which lets a restarted program find out
    // whether the receipt has already been recorded.
    EXPECT_EQ(Records(e.Key), afterRecord ? 1 : 0);

    // started again while the database still refuses the record: the user gives it up
    RuleDialogs dialogs;
    dialogs.retries = 0;
    failRecord = "pr_KKM_InsertNew";
    failRecordTimes = 100;
    // The pending receipt is dealt with during the preparation, before the print button is
    // pressed, so the dialogs are examined straight after this call.
    auto* f = Prepare(Op::Sale, 0, client, doc, 1400);
    if (afterRecord) {
        // recorded before the end: the entry goes, nothing is asked and nothing recorded again
        EXPECT_EQ(dialogs.Count("Повторить запись?"), 0);
        EXPECT_TRUE(common::TReceiptJournal().Pending().empty());
    } else {
        EXPECT_EQ(dialogs.Count("Повторить запись?"), 1);
        ASSERT_EQ(common::TReceiptJournal().Pending().size(), 1u);
        // a print for the same services is refused, naming the pending receipt
        f->RzButton1Click(nullptr);
        EXPECT_EQ(St().totals.receiptsCount[1], receipts + 1);
        EXPECT_EQ(dialogs.Count("Чек №" + number + " от " + e.DateTime + " на сумму 1339,99 (продажа) по документу " +
                                doc + " напечатан, но не записан в базу"),
                  1)
            << ::testing::PrintToString(dialogs.texts);
        EXPECT_NE(form->ModalResult(), vcl::mrOk);
        // the database back: the next press records it and prints nothing
        failRecordTimes = 0;
        f->RzButton1Click(nullptr);
        EXPECT_EQ(St().totals.receiptsCount[1], receipts + 1);
        EXPECT_EQ(form->ModalResult(), vcl::mrOk);
        EXPECT_TRUE(common::TReceiptJournal().Pending().empty());
    }
    failRecordTimes = 0;
    EXPECT_EQ(Records(e.Key), 1);
    // a later start finds nothing to offer
    const auto asked = dialogs.texts.size();
    Prepare(Op::Sale, 0, client, doc, 1400);
    EXPECT_EQ(dialogs.texts.size(), asked);
    EXPECT_EQ(Records(e.Key), 1);
    // Counted by document and not by key, so that a second record under a new check id would be
    // noticed too.
    EXPECT_EQ(std::stoi(Scalar("select count(*) from dbo.AA_MKASSA where docum_code='" + doc + "'")), 1);
}

INSTANTIATE_TEST_SUITE_P(KilledAt, KassKilledTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "AfterTheRecord" : "BeforeTheRecord"; });

TEST_F(KassFrameTest, AReturnOfAnotherSumThanTheBalancePrintsNothing) {
    vcl::TDialogScript dialogs;
    // The client has 300 and 250 is asked for. The script expects the refusal, and an answer still
    // pending would mean that the message did not come.
    dialogs.Answer("не совпадает с остатком", vcl::mrOk);
    auto* f = Prepare(Op::Return, 0, NewClient(300), "", 250);
    const auto receipts = St().totals.receiptsCount[2];
    f->RzButton1Click(nullptr);
    EXPECT_EQ(dialogs.Pending(), 0) << dialogs.Problems();
    EXPECT_EQ(St().totals.receiptsCount[2], receipts);
}

TEST_F(KassFrameTest, ARefusedCloseWhoseCancelBreaksLeavesNoReceiptOpen) {
    RuleDialogs dialogs;
    {
        auto k = std::make_unique<common::TAtolKassa>(nullptr);
        k->ApplyDeviceSettings(kKkm1Settings);
        // Empties the drawer that SetUp filled, so the register refuses to close a cash return of
        // 300 and the frame has to cancel the receipt.
        ASSERT_EQ(k->CashOutcome(k->GetCashSum()), 0); // the drawer cannot pay the return
    }
    auto* f = Prepare(Op::Return, 0, NewClient(300), "", 300);
    FaultBeforeCall(*rec10, Fault::CallRaises, 1, {"cancelreceipt"});
    f->RzButton1Click(nullptr);
    rec10->before = nullptr;
    EXPECT_EQ(St().receipt.type, fiscal::ReceiptType::None);
    EXPECT_EQ(Records(f->ReturnCheckId), 0);
    // The first cancel is broken by the fault and the second one succeeds. A frame that gave up
    // after one attempt would leave the receipt open on the register.
    EXPECT_EQ(rec10->Count("cancelReceipt"), 2);
}

TEST_F(KassFrameTest, NoOpenShiftLogsTheStatusAndPrintsNothing) {
    vcl::TDialogScript dialogs;
    dialogs.Answer("Нет открытой смены!", vcl::mrOk);
    dialogs.Answer("Нет открытой смены!", vcl::mrOk);
    // Closes the session in the database while the shift on the register stays open, so the
    // refusal comes from the session check.
    Exec("update dbo.AA_KKM_SESSIONS set dtClose='20240305 10:00:00'");
    auto* f = Prepare(Op::Deposit, 0, NewClient(0), "", 600);
    EXPECT_EQ(f->KKMStatus, -1);
    f->RzButton1Click(nullptr);
    EXPECT_EQ(dialogs.Pending(), 0) << dialogs.Problems();
    EXPECT_EQ(rec10->Count("openReceipt"), 0);
    EXPECT_THAT(f->mmLog->Lines()[0], HasSubstr("Err : -1"));
}

// A register the frame cannot start a receipt on (no driver at all, or driver 8, on which the session
// check does not run): the print command says so, with the register's errors, where a host pressing it
// from code would otherwise end with nothing on screen; nothing is printed or recorded.
TEST_F(KassFrameTest, ARegisterThatNeverAnsweredIsSaidAndPrintsNothing) {
    struct Case {
        const char* name;
        bool driver10, driver8;
        const char* reason; // a part of the message beyond its first line
    } cases[] = {
        {"no driver installed", false, false, "не установлен драйвер ккм Версии 8"},
        {"driver 8 only", false, true, "Ошибка ККМ. Чек не напечатан."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The set of drivers is changed before Prepare, because the frame looks for its driver
        // while it is being set up.
        SetInstalled(c.driver10, c.driver8);
        vcl::TDialogScript dialogs;
        dialogs.Answer("Ошибка ККМ. Чек не напечатан.", vcl::mrOk);
        const std::string journal = Journal();
        const std::string client = NewClient(0);
        auto* f = Prepare(Op::Deposit, 0, client, "", 600);
        EXPECT_EQ(f->KKMStatus, -100);
        f->RzButton1Click(nullptr);
        EXPECT_EQ(dialogs.Pending(), 0) << dialogs.Problems();
        ASSERT_EQ(dialogs.Texts().size(), 1u);
        EXPECT_THAT(dialogs.Texts()[0], HasSubstr(c.reason));
        EXPECT_THAT(f->mmLog->Lines()[0], HasSubstr("Err : -100"));
        EXPECT_EQ(Journal(), journal);
        EXPECT_EQ(Number("select count(*) from dbo.AA_MKASSA where idclient='" + client + "'"), 0);
    }
    SetInstalled(true, true);
}

// ---- record batches as the server receives them

TEST_F(KassFrameTest, RecordBatchesByteForByte) {
    vcl::TDialogScript dialogs;
    const std::string client = NewClient(0);
    auto* f = Prepare(Op::Sale, 1, client, NewDocument(client), 1339.99);
    f->RzButton1Click(nullptr);
    const std::string number = std::to_string(St().last.number);
    // The time of the receipt differs from run to run, so it is read back from the record. Styles
    // 112 and 108 give yyyymmdd and hh:mm:ss, the form in which the batch carries it.
    const std::string dt = Scalar("select convert(nvarchar(8), dtcheck, 112) + ' ' + convert(nvarchar(8), dtcheck, "
                                  "108) from dbo.AA_MKASSA where idcheck='" + f->IdCheck + "'");
    const std::string expected = std::string(" Exec dbo.pr_KKM_InsertNew \r\n") + " '" + f->IdCheck + "',\r\n 1,\r\n '" +
                                 client + "',\r\n '" + f->DocumCode + "',\r\n NULL,\r\n NULL,\r\n NULL,\r\n '" + dt +
                                 "',\r\n '" + number + "',\r\n 7,\r\n NULL,\r\n 1339.99,\r\n 1339.99,\r\n 0,\r\n " +
                                 "1339.99,\r\n 'admin',\r\n NULL,\r\n 3,\r\n '" + serial + "'\r\n,'" + f->IdSession +
                                 "'\r\n,1\r\n,'" + kTerminal + "'\r\n,'" + f->IdGlobalClinic + "'\r\n,0\r\n,'" + kKkm1 +
                                 "'";
    const auto& texts = connection.proxy->commandTexts;
    // The whole text must equal one of the commands sent during the press; a changed line break,
    // quote or order of arguments fails the test.
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << ::testing::PrintToString(texts);
    // the deposit and the return in the same form, from the frame's builders
    EXPECT_EQ(f->DepositBatch("20240305 09:10:00", "12"),
              std::string(" Exec dbo.pr_KKM_Insert \r\n '") + f->IdCheck + "',\r\n 1,\r\n '" + client +
                  "',\r\n NULL,\r\n NULL,\r\n NULL,\r\n NULL,\r\n '20240305 09:10:00',\r\n '12',\r\n 7,\r\n NULL,\r\n "
                  "1339.99,\r\n 1339.99,\r\n 0,\r\n 1339.99,\r\n 'admin',\r\n '" + kTerminal + "',\r\n 3,\r\n '" +
                  serial + "'\r\n,'" + f->IdSession + "'\r\n,1");
    f->PayKind = 2;
    // The builder only makes the text here and nothing is sent. The amount is not part of the
    // batch, while the client, the session, the time and the receipt number are.
    EXPECT_EQ(f->ReturnBatch("{C0000000-0000-4000-8000-000000000001}", "20240305 09:10:00", "13"),
              "declare @idChecka uniqueidentifier;\r\nset @idChecka='{C0000000-0000-4000-8000-000000000001}';\r\n"
              "exec [dbo].[ZQ_RETURN_REST_LT_TO_CLIENT] @idChecka,'" + client + "',3,1,'" + f->IdSession +
                  "','20240305 09:10:00',7,'13',0");
}

// ---- the refund of a bill, by either driver

class MoneyBackTest : public KassFrameTest, public ::testing::WithParamInterface<int> {
protected:
    int billNo = 0;
    // A paid bill of two positions (100 + 2 x 50 = 200), its payment of 200.
    std::pair<int, std::string> NewBill() {
        const std::string client = "MB" + std::to_string(++billNo);
        Exec("insert into dbo.AA_B_BILL (ID_CLIENTA, SUMMA, DATE_BILL, DOCUM_CODE, isDell) values ('" + client +
             "', 200, '20240305', 'DOC-MB" + std::to_string(billNo) + "', 0)");
        // Takes the highest key as that of the bill just inserted, which holds as long as keys
        // grow and nothing else adds bills in between.
        const int bill = std::stoi(Scalar("select max(ID_BILL) from dbo.AA_B_BILL"));
        Exec("insert into dbo.AA_B_BILL_POSITIONS (ID_BILL, nrow, NameServices, SERVICE_PRICE, PriceW_Skidka, "
             "Price_Skidka, SERVICE_COUNT, SERVICE_PROCENT, SUMMA) values (" + std::to_string(bill) +
             ", 1, N'Осмотр', 100, 100, 0, 1, 0, 100), (" + std::to_string(bill) +
             ", 2, N'Перевязка', 50, 50, 0, 2, 0, 100)");
        Exec("insert into dbo.AA_B_PAYS (ID_CLIENTA, VL, TYPEPAY, ID_BILL) values ('" + client + "', 200, 1, " +
             std::to_string(bill) + ")");
        return {bill, client};
    }
    // Makes a new form and so destroys the frame of the previous call. The bill, the client and
    // the register are set before PrepCheck and Reshenie, and by the time it returns a refund left
    // unrecorded earlier has been offered for recording.
    Tfr_MoneyBack* MakeRefund(int bill, const std::string& client) {
        form = std::make_unique<vcl::TForm>(nullptr);
        auto* f = new Tfr_MoneyBack(form.get());
        f->SqlWork().SetRemoteServer(&connection);
        f->Kassa().SqlWork().SetRemoteServer(&connection);
        f->IdBill = bill;
        f->IdDoctor = 7;
        f->DocumCode = "DOC";
        f->IdClient = client;
        f->SetIdKKM(kKkm1);
        f->SetElectronicCheck(false);
        f->SetSendToBuyer(true);
        f->Kassa().ApplyDeviceSettings(GetParam() == 8 ? "Register=kkm1" : kKkm1Settings);
        f->Kassa()._idModulSystem = common::kModuleRefunds;
        f->Kassa().LoadFFDparametrsByIdModulFromDB();
        f->PrepCheck();
        f->Reshenie();
        // Which of the two recorders exists depends on the installed drivers, hence the checks for
        // null. They are emptied last, so the counts begin with the press.
        if (rec10) rec10->calls.clear();
        if (rec8) rec8->calls.clear();
        return f;
    }
    void SetUp() override {
        KassFrameTest::SetUp();
        // The base SetUp prepares the register through driver 10, so the switch to driver 8 alone
        // has to come after it.
        if (GetParam() == 8) SetInstalled(false, true);
    }
    common::testing::RecordingDriver& Rec() { return GetParam() == 8 ? *rec8 : *rec10; }
    int Refunds(int bill) {
        return std::stoi(Scalar("select count(*) from dbo.AA_MKASSA where idkindoper=3 and idbill=" + std::to_string(bill)));
    }
};

TEST_P(MoneyBackTest, TheBillIsCancelledExactlyWhenTheReturnReceiptClosed) {
    RuleDialogs dialogs;
    dialogs.retries = 100;
    int calls = 0;
    // For driver 8 the set is empty, and the count below then takes in all recorded commands; for
    // driver 10 it is limited to the listed ones. The same set goes to FaultBeforeCall.
    const auto methods = GetParam() == 8 ? std::set<std::string>{} : kCommands10;
    {
        const auto [bill, client] = NewBill();
        auto* f = MakeRefund(bill, client);
        ASSERT_EQ(f->KKMStatus, 0) << ::testing::PrintToString(dialogs.texts);
        f->RzButton1Click(nullptr);
        for (const auto& c : Rec().Commands())
            if (methods.empty() || methods.count(rtl::LowerCase(c))) ++calls;
        ASSERT_EQ(Refunds(bill), 1) << ::testing::PrintToString(dialogs.texts);
        EXPECT_EQ(form->ModalResult(), vcl::mrOk);
        EXPECT_EQ(Scalar("select ncheck from dbo.AA_MKASSA where idkindoper=3 and idbill=" + std::to_string(bill)),
                  std::to_string(St().last.number));
        // a second refund of the bill prints and records nothing
        const auto returns = St().totals.receiptsCount[2];
        // Made as a new frame, so the refusal must rest on the state of the bill and not on
        // something the first frame remembers.
        auto* again = MakeRefund(bill, client);
        again->RzButton1Click(nullptr);
        EXPECT_EQ(St().totals.receiptsCount[2], returns);
        EXPECT_EQ(Refunds(bill), 1);
    }
    ASSERT_GT(calls, 5);
    std::vector<std::pair<Fault, int>> runs;
    for (Fault fault : {Fault::CommunicationLost, Fault::CallRaises})
        for (int i = 1; i <= calls; ++i) runs.emplace_back(fault, i);
    runs.emplace_back(Fault::NotClosedAfterClose, 0);
    runs.emplace_back(Fault::PaperOut, 0);
    runs.emplace_back(Fault::ShiftOver24Hours, 0);
    // The fault named here is not played: a position of -1 selects the server failure instead.
    runs.emplace_back(Fault::PaperOut, -1); // the server fails the record once
    for (const auto& [fault, at] : runs) {
        SCOPED_TRACE(at < 0 ? std::string("server error")
                            : std::string(fiscal::FaultName(fault)) + " before " + std::to_string(at));
        const auto [bill, client] = NewBill();
        auto* f = MakeRefund(bill, client);
        const auto before = St();
        const double payments = Number("select sum(VL) from dbo.AA_B_PAYS where ID_CLIENTA='" + client + "'");
        if (at < 0) {
            failRecord = "ZQ_DELETE_BILL";
            failRecordTimes = 1;
        } else if (at == 0) {
            Reg()->SetFault(fault, fault == Fault::PaperOut ? 1 : -1);
        } else {
            FaultBeforeCall(Rec(), fault, at, methods);
        }
        f->RzButton1Click(nullptr);
        Rec().before = nullptr;
        failRecordTimes = 0;
        if (at >= 0) Reg()->SetFault(fault, 0);
        const auto after = St();
        const auto closed = after.totals.receiptsCount[2] - before.totals.receiptsCount[2];
        const int records = Refunds(bill);
        EXPECT_EQ(closed, records);
        EXPECT_EQ(after.receipt.type, fiscal::ReceiptType::None) << "a receipt was left open";
        EXPECT_EQ(Scalar("select cast(isnull(isDell,0) as int) from dbo.AA_B_BILL where ID_BILL=" + std::to_string(bill)),
                  records ? "1" : "0");
        // The payment of 200 is balanced by the refund, so the client's sum is 0 after a record
        // and unchanged without one.
        EXPECT_MONEY(Number("select sum(VL) from dbo.AA_B_PAYS where ID_CLIENTA='" + client + "'"),
                         records ? 0 : payments);
        if (records) {
            EXPECT_EQ(after.totals.registrationsSum[2] - before.totals.registrationsSum[2], 20000);
            EXPECT_MONEY(Number("select sumsale from dbo.AA_MKASSA where idkindoper=3 and idbill=" +
                                    std::to_string(bill)),
                             200);
        }
        if (after.receipt.type != fiscal::ReceiptType::None) Reg()->CancelReceipt();
    }
}

TEST_P(MoneyBackTest, RecordBatchAndFilialNumber) {
    RuleDialogs dialogs;
    const auto [bill, client] = NewBill();
    auto* f = MakeRefund(bill, client);
    EXPECT_EQ(Tfr_MoneyBack::GetFilialFromRegistry(), 1); // the key exists without "IDF"
    SetMainInt("IDF", 4);
    EXPECT_EQ(Tfr_MoneyBack::GetFilialFromRegistry(), 4);
    {
        // The registry object is closed at the end of the block, before the next read. Without the
        // key the two frames differ: the refund frame falls back to 1 and the receipt frame to 0.
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.DeleteKey("SOFTWARE\\CORVALT\\MAIN"));
    }
    EXPECT_EQ(Tfr_MoneyBack::GetFilialFromRegistry(), 1); // no key
    EXPECT_EQ(TFr_KassApparat::GetFilialFromRegistry(), 0);
    f->rbCard->SetChecked(true);
    EXPECT_EQ(f->RecordBatch("20240305 09:10:00", "21", 4),
              " EXECUTE ZQ_DELETE_BILL " + std::to_string(bill) + ",1,'" + f->IdSession +
                  "','20240305 09:10:00',7,'21',4,1");
}

TEST_P(MoneyBackTest, ARefundNotRecordedIsMadeByALaterFrameAndNeverPrintedTwice) {
    RuleDialogs dialogs;
    dialogs.retries = 0;
    const auto [bill, client] = NewBill();
    failRecord = "ZQ_DELETE_BILL";
    failRecordTimes = 100;
    MakeRefund(bill, client)->RzButton1Click(nullptr);
    const auto returns = St().totals.receiptsCount[2];
    ASSERT_EQ(Refunds(bill), 0);
    // The refund receipt was printed but its batch kept failing, so exactly one entry must wait in
    // the journal for the frames opened later.
    ASSERT_EQ(common::TReceiptJournal().Pending().size(), 1u);
    // the refund opened again while the database still refuses: offered at its start, given up; "ОК" for
    // the same bill is refused, naming the receipt
    MakeRefund(bill, client)->RzButton1Click(nullptr);
    EXPECT_EQ(St().totals.receiptsCount[2], returns);
    EXPECT_EQ(dialogs.Count("на сумму 200,00 (возврат продажи) по счету " + std::to_string(bill) +
                            " напечатан, но не записан в базу"),
              1)
        << ::testing::PrintToString(dialogs.texts);
    EXPECT_EQ(Refunds(bill), 0);
    // the database back: the next start records it, once
    failRecordTimes = 0;
    // Opening the frame is enough to record the waiting refund, before its button is pressed. The
    // press that follows meets a cancelled bill and must leave both the returns and the records as
    // they are.
    auto* f = MakeRefund(bill, client);
    EXPECT_EQ(Refunds(bill), 1);
    EXPECT_TRUE(common::TReceiptJournal().Pending().empty());
    f->RzButton1Click(nullptr);
    EXPECT_EQ(St().totals.receiptsCount[2], returns);
    EXPECT_EQ(Refunds(bill), 1);
}

INSTANTIATE_TEST_SUITE_P(Drivers, MoneyBackTest, ::testing::Values(10, 8),
                         [](const auto& info) { return "Driver" + std::to_string(info.param); });

TEST_F(KassFrameTest, ADeletedBillHasNoPositionsAndTheDatabaseRefusesIt) {
    vcl::TDialogScript dialogs;
    Exec("insert into dbo.AA_B_BILL (ID_CLIENTA, SUMMA, isDell) values ('DEL', 10, 1)");
    const std::string bill = Scalar("select max(ID_BILL) from dbo.AA_B_BILL");
    Exec("insert into dbo.AA_B_BILL_POSITIONS (ID_BILL, nrow, NameServices, SUMMA) values (" + bill + ", 1, N'X', 10)");
    // Errors of earlier statements are cleared, so the text read after ExecSQL belongs to this
    // refusal.
    work->Errors().Clear();
    work->ExecSQL(" EXECUTE ZQ_DELETE_BILL " + bill + ",1,'5E550000-0000-4000-8000-000000000002','20240305 09:10:00',7,'5',1,0");
    EXPECT_THAT(work->GetErrorText(), HasSubstr("Счёт уже удалён"));
    data::TClientDataSet ds;
    work->OpenQuery("exec dbo.prsys_listServicesInBill_ForMoneyBack " + bill + ", null", "clProbe", ds);
    // The dataset must be open and empty: a failed query would also give no rows, and this check
    // tells the two apart.
    ASSERT_TRUE(ds.Active());
    EXPECT_TRUE(ds.IsEmpty());
}

} // namespace
