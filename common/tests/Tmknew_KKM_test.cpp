/*
 * Runs link sales, link returns and paybacks through the receipt processor against a test register
 * and a database, and compares what the two hold afterwards. The main rule is that the number of
 * receipts closed by the register equals the number of rows in AA_MKASSA, whatever fault strikes
 * and at whichever driver call. A clean run first counts the driver calls, then the operation is
 * repeated with a fault placed before each of them in turn. The fixture shares one register, one
 * connection and one recorder of driver calls among the processors of a test, so faults and
 * handlers have to be removed after every run. Other tests cover refusals, the printed text,
 * failed records and the log.
 */
#include "common/kassa/Tmknew_KKM.h"
#include "common/kassa/ReceiptJournal.h"
#include "common/tests/KassaTestSupport.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

namespace {

using common::TAtolKassa;
using common::Tmknew_KKM;
using common::testing::KassaTest;
using fiscal::Fault;
using ::testing::HasSubstr;

// Payment kinds as the database stores them. The cash kind gives PayKind 0, and the link made by
// NewLink is paid with both.
constexpr const char* kCashKind = "{D8B8CD25-AF79-42AA-A6E1-3C004F35E910}";
constexpr const char* kCardKind = "{41740619-8817-4BB1-BE9B-A73D693B3D8E}";

using common::testing::RuleDialogs;

// Adds to the cash desk fixture an open shift, money in the drawer, a connection that can fail on
// a chosen batch, and helpers that make paid links and place faults.
class KioskTest : public KassaTest {
protected:
    std::string serial;
    int linkNo = 0;
    std::string failRecord; // a batch containing this text fails once on the server
    // Goes down by one with each failure raised. At zero the connection passes batches through
    // again, even if failRecord is still set.
    int failRecordTimes = 0;

    void SetUp() override {
        KassaTest::SetUp();
        // The pauses of the code under test move the test clock forward, so they can be measured
        // without being waited for.
        clock.SetAutoAdvance(true);
        // This driver object is needed only for the setup. The shift and the money remain in the
        // register after it is destroyed, and the processors made later find them there.
        auto k = std::make_unique<TAtolKassa>(nullptr);
        k->ApplyDeviceSettings(kKkm1Settings);
        k->OpenShift();
        // Gives the drawer 5000.00 in cash, so cash returns of 300 or 350 can be paid out while
        // the 80000 asked for in PaybackRefusals cannot.
        ASSERT_EQ(k->CashIncome(rtl::Currency(5000)), 0);
        serial = k->QuerySerialNumber();
        // The shift must be open in the database too, under the serial number of the same
        // register. Tests that set dtClose on this row get the refusal about a missing open shift.
        Exec("insert into dbo.AA_KKM_SESSIONS (idSession, idglobal_clinic, SNKKM, dtOpen) values "
             "('5E550000-0000-4000-8000-000000000001', dbo.getClinicID(), '" + serial + "', '20240305 09:00:00')");
        auto* proxy = connection.proxy.get(); // not shared: the proxy holds this handler
        proxy->local["as_execute"] = [this, proxy](std::span<rtl::Variant> args) {
            // The second argument is searched for the text. The failure is raised before the call
            // is forwarded, so the database has not run the batch and a retry starts from
            // unchanged data.
            if (!failRecord.empty() && failRecordTimes > 0 && args.size() > 1 &&
                args[1].AsString().find(failRecord) != std::string::npos) {
                --failRecordTimes;
                com::RaiseOleError(com::E_FAIL, "Сервер недоступен", "pelmora");
            }
            return proxy->inner->InvokeByName("AS_Execute", com::InvokeKind::Method, args);
        };
    }

    // Builds a processor ready to print. The connection, clinic and register key are set before
    // the two Load calls, which take no arguments and depend on them.
    std::unique_ptr<Tmknew_KKM> Make(const char* module) {
        auto m = std::make_unique<Tmknew_KKM>(nullptr);
        m->SqlWork().SetRemoteServer(&connection);
        m->SetUserLog("admin");
        m->SetIdGlobalClinic(kClinic);
        m->SetSkipHeader(false);
        m->SetIdModulSystem(module);
        m->SetIdKKM(kKkm1);
        m->LoadDepartments();
        m->LoadKKMSettings();
        // Drops the driver calls made while loading, so the counts in the tests cover just the
        // operation itself.
        rec10->calls.clear();
        return m;
    }
    // Gives the first field as text. No row and NULL both come back as an empty string, so a
    // caller that turns the result into a number needs a query that returns a value, such as
    // count(*).
    std::string Scalar(const std::string& select) {
        data::TClientDataSet ds;
        work->OpenQuery(select, "clProbe", ds);
        EXPECT_EQ(work->GetErrorText(), "");
        if (!ds.Active() || ds.Eof() || ds.Fields()[0].IsNull()) return "";
        return ds.Fields()[0].AsString();
    }
    // A paid link of a bill of 350.00 (three positions), paid 150.00 in cash and 200.00 by card.
    std::string NewLink() {
        char id[64];
        // The counter makes the key and the client unique: the first link gets a key ending in
        // 000000000001 and the client CL1. That lets several links live side by side in one test.
        std::snprintf(id, sizeof id, "{A1A1A1A1-0000-4000-8000-%012d}", ++linkNo);
        const std::string client = "CL" + std::to_string(linkNo);
        Exec("insert into dbo.AA_B_BILL (ID_CLIENTA, SUMMA, DATE_BILL) values ('" + client + "', 350, '20240305')");
        // The bill just inserted has the highest number, as nothing else adds bills between the
        // two statements.
        const std::string bill = Scalar("select max(ID_BILL) from dbo.AA_B_BILL");
        Exec("insert into dbo.AA_B_PAYS (ID_CLIENTA, VL, TYPEPAY, ID_BILL) values ('" + client + "', 350, 1, " + bill +
             ")");
        Exec("insert into dbo.AA_PAY_LINKS (idlink, idglobal_clinic, ID_CLIENTA, ID_BILL, isPaid, DiscountCard, "
             "AmbCard) values ('" + std::string(id) + "', dbo.getClinicID(), '" + client + "', " + bill +
             ", 1, 'DC-" + client + "', 'AMB-" + client + "')");
        // The positions add up to the bill: 100 x 1 + 100 x 2 + 50 x 1 = 350. The two payments
        // below, 150 and 200, give the same sum.
        Exec("insert into dbo.AA_PAY_LINK_POSITIONS values ('" + std::string(id) +
             "', 1, N'Приём терапевта', 100, 1, 100, 0), ('" + id + "', 2, N'Анализ крови', 100, 2, 200, 5), ('" + id +
             "', 3, N'Шприц', 50, 1, 50, 0)");
        Exec("insert into dbo.AA_PAY_LINK_PAYS values ('" + std::string(id) + "', 1, '" + kCashKind + "', 150, 0), ('" +
             id + "', 2, '" + kCardKind + "', 200, 0)");
        return id;
    }
    int Records(const std::string& where) {
        return std::stoi(Scalar("select count(*) from dbo.AA_MKASSA where " + where));
    }
    static fiscal::RegisterState St() { return Reg()->State(); }

    // Plays `fault` before the n-th register command of the operation (counted from 1).
    void FaultBefore(Fault fault, int n) {
        // The counter is shared because the handler is stored as a copyable function and outlives
        // this call. It has to keep counting across driver calls.
        auto counter = std::make_shared<int>(0);
        // Calls outside this set, such as reading settings, are not counted and cannot receive a
        // fault. The names are in lower case, as the recorder hands them to the handler.
        static const std::set<std::string> commands = {
            "open", "close", "querydata", "operatorlogin", "openreceipt", "registration", "payment", "closereceipt",
            "checkdocumentclosed", "continueprint", "cancelreceipt", "printtext"};
        rec10->before = [counter, fault, n](const std::string& name, std::span<rtl::Variant>) {
            if (!commands.count(name)) return;
            // The fault is set for one use and exactly once, when the count reaches n. With n = 3
            // the first two commands run normally and the third meets the fault.
            if (++*counter == n) Reg()->SetFault(fault, 1);
        };
    }
    // Gives the upper bound for n in FaultBefore. "getSettings" and "version" are left out because
    // FaultBefore does not count them either, so the two numberings agree.
    int CommandsOf(const std::function<void()>& operation) {
        rec10->calls.clear();
        operation();
        int n = 0;
        for (const auto& c : rec10->Commands())
            if (c != "getSettings" && c != "version") ++n;
        return n;
    }
};

// ---- the link sale: a fault before each driver call, and the other faults

TEST_F(KioskTest, LinkSaleRecordsExactlyTheReceiptsTheRegisterClosed) {
    RuleDialogs dialogs;
    // Large enough that a failed record would be offered again until it succeeds, so a missing row
    // cannot be blamed on the cashier's refusal.
    dialogs.retries = 100;
    // a clean run counts the driver calls
    int calls = 0;
    {
        auto m = Make(common::kModuleSales);
        m->SetIdLink(NewLink());
        calls = CommandsOf([&] { m->PrintSellCheckOfLink(); });
        ASSERT_EQ(Records("idlink='" + m->IdLink + "'"), 1);
    }
    // Guards the loops below: with a count of zero or a few, the test would pass after trying
    // almost nothing.
    ASSERT_GT(calls, 10);
    struct Run {
        Fault fault;
        int before;
    };
    // Two faults are tried before each call and three more once each, which makes 2 x calls + 3
    // runs. For the last three the call number serves only as a label in the trace.
    std::vector<Run> runs;
    for (Fault f : {Fault::CommunicationLost, Fault::CallRaises})
        for (int i = 1; i <= calls; ++i) runs.push_back({f, i});
    runs.push_back({Fault::NotClosedAfterClose, 1});
    runs.push_back({Fault::PaperOut, 1});
    runs.push_back({Fault::ShiftOver24Hours, 1});
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(fiscal::FaultName(run.fault)) + " before call " + std::to_string(run.before));
        const auto before = St();
        auto m = Make(common::kModuleSales);
        m->SetIdLink(NewLink());
        // Taken after NewLink, which itself adds a payment of 350, so that any later difference
        // comes from printing the receipt.
        const std::string payments = Scalar("select sum(VL) from dbo.AA_B_PAYS");
        // These faults are set on the register before the operation starts, not before a chosen
        // call. Paper runs out once, while the other two stay until they are cleared after the
        // run.
        if (run.fault == Fault::NotClosedAfterClose || run.fault == Fault::PaperOut ||
            run.fault == Fault::ShiftOver24Hours)
            Reg()->SetFault(run.fault, run.fault == Fault::PaperOut ? 1 : -1);
        else
            FaultBefore(run.fault, run.before);
        try {
            m->PrintSellCheckOfLink();
        } catch (const rtl::Exception&) {
            // a broken late-bound call reaches the caller
        }
        // Without this the old counter would go on with the driver calls of the next Make and
        // could fire its fault there. An unused fault is cleared on the next line for the same
        // reason.
        rec10->before = nullptr;
        Reg()->SetFault(run.fault, 0);
        const auto after = St();
        // Index 1 holds the sale receipts and index 2 the returns. The totals keep growing over
        // the runs, so only the difference counts.
        const auto closed = after.totals.receiptsCount[1] - before.totals.receiptsCount[1];
        const int records = Records("idlink='" + m->IdLink + "'");
        EXPECT_EQ(closed, records);
        EXPECT_LE(records, 1);
        EXPECT_EQ(after.receipt.type, fiscal::ReceiptType::None) << "a receipt was left open";
        if (records == 1) {
            EXPECT_EQ(Scalar("select sumsale from dbo.AA_MKASSA where idlink='" + m->IdLink + "'"), "350");
            // The register counts in hundredths: 350.00 is 35000. The sum in the database above is
            // in whole units.
            EXPECT_EQ(after.totals.registrationsSum[1] - before.totals.registrationsSum[1], 35000);
            EXPECT_EQ(Scalar("select ncheck from dbo.AA_MKASSA where idlink='" + m->IdLink + "'"),
                      std::to_string(after.last.number));
        }
        EXPECT_EQ(Scalar("select sum(VL) from dbo.AA_B_PAYS"), payments) << "payments changed";
        // A refusal may be reported only when no receipt was closed. Otherwise the caller could
        // treat a paid and printed sale as not made.
        EXPECT_FALSE(m->ReceiptRefused() && closed != 0) << "a receipt the register closed is reported refused";
        // The check above has already failed in this case. Cancelling keeps the open receipt from
        // spoiling the runs that follow.
        if (after.receipt.type != fiscal::ReceiptType::None) Reg()->CancelReceipt();
    }
}

// A receipt the register refuses is cancelled, its reason shown to the cashier, nothing recorded, and the
// caller is told the register did not make it.
TEST_F(KioskTest, ALinkReceiptTheRegisterRefusesShowsWhyAndIsReportedRefused) {
    struct Case {
        const char* name;
        // Runs after the link exists and before printing, since one of the cases deletes the
        // positions of that very link.
        std::function<void(const std::string& link)> before;
        std::string shown; // empty: no message
        bool refused;
    } cases[] = {
        {"closed", [](const std::string&) {}, "", false},
        {"the close refused", [](const std::string&) { Reg()->SetFault(Fault::NotClosedAfterClose, -1); },
         "Документ не закрыт", true},
        {"no positions",
         [this](const std::string& link) { Exec("delete from dbo.AA_PAY_LINK_POSITIONS where idlink='" + link + "'"); },
         "Чек не содержит позиций", true},
        {"no open shift",
         [this](const std::string&) { Exec("update dbo.AA_KKM_SESSIONS set dtClose='20240305 10:00:00'"); },
         "Отсутствует открытие смены для ккм №", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case closes the shift in the database, and the cases share that row. Opening it
        // here makes each case independent of their order.
        Exec("update dbo.AA_KKM_SESSIONS set dtClose=NULL");
        RuleDialogs dialogs;
        auto m = Make(common::kModuleSales);
        m->SetIdLink(NewLink());
        c.before(m->IdLink);
        const auto receipts = St().totals.receiptsCount[1];
        m->PrintSellCheckOfLink();
        // The fault was set without a limit, so it must be taken off before the next case. For the
        // other cases the call changes nothing.
        Reg()->SetFault(Fault::NotClosedAfterClose, 0);
        EXPECT_EQ(m->ReceiptRefused(), c.refused);
        if (c.shown.empty()) {
            // The text after << is evaluated only when the check fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(dialogs.texts.empty()) << dialogs.texts.front();
        } else {
            ASSERT_EQ(dialogs.texts.size(), 1u);
            // Only the beginning is compared, because the message may go on with details such as
            // the register's number.
            EXPECT_EQ(dialogs.texts[0].substr(0, c.shown.size()), c.shown);
        }
        EXPECT_EQ(St().totals.receiptsCount[1] - receipts, c.refused ? 0 : 1);
        EXPECT_EQ(Records("idlink='" + m->IdLink + "'"), c.refused ? 0 : 1);
        EXPECT_EQ(St().receipt.type, fiscal::ReceiptType::None) << "a receipt was left open";
    }
}

TEST_F(KioskTest, LinkSaleContentsPausesAndASecondPressPrintsNothing) {
    vcl::TDialogScript dialogs;
    auto m = Make(common::kModuleSales);
    m->SetIdLink(NewLink());
    const auto start = os::MonotonicNow();
    m->PrintSellCheckOfLink();
    // The link has three positions, so at least three seconds must pass on the test clock.
    EXPECT_GE(os::MonotonicNow() - start, std::chrono::seconds(3)); // one second after each position
    const std::string j = Journal();
    EXPECT_THAT(j, HasSubstr("ДИСКОНТ КЛИЕНТА:DC-CL1"));
    EXPECT_THAT(j, HasSubstr("Код амб.карты:AMB-CL1"));
    // The second position shows quantity and sum on a line of their own: price 100, quantity 2,
    // total 200.00.
    EXPECT_THAT(j, HasSubstr("2. Анализ крови\n   100.00 x 2 = 200.00"));
    EXPECT_THAT(j, HasSubstr("НАЛИЧНЫМИ =150.00"));
    EXPECT_THAT(j, HasSubstr("БЕЗНАЛИЧНЫМИ =200.00"));
    EXPECT_THAT(j, HasSubstr("ТЕГ 1212: 4"));
    EXPECT_THAT(j, HasSubstr("Старший кассир Сидорова А. П."));
    const auto receipts = St().totals.receiptsCount[1];
    m->PrintSellCheckOfLink(); // the link is printed already: nothing, silently
    EXPECT_EQ(St().totals.receiptsCount[1], receipts);
    EXPECT_TRUE(dialogs.Texts().empty());
    EXPECT_EQ(Records("idlink='" + m->IdLink + "'"), 1);
    // the log names the register, never its settings string
    for (const auto& line : m->Log().Lines().ToVector()) EXPECT_THAT(line, ::testing::Not(HasSubstr("IPAddress")));
    EXPECT_THAT(m->Log().Lines().Text(), HasSubstr("Строка подключения :kkm1"));
}

TEST_F(KioskTest, ARecordThatFailsIsOfferedAgainOrGoesToTheLog) {
    // The log can be written only if its folder exists. Saving without the folder is silently
    // ignored, and the file read below would then be missing.
    std::filesystem::create_directories(os::MapPath("c:\\corvalt\\log"));
    // With 1 the cashier agrees to repeat the record and it succeeds, as only one failure is
    // planned. With 0 the cashier declines and the receipt stays unrecorded.
    for (int retries : {1, 0}) {
        SCOPED_TRACE(retries);
        RuleDialogs dialogs;
        dialogs.retries = retries;
        // The text occurs in the batch that records the receipt, so earlier queries pass and the
        // failure comes after the register has closed the receipt.
        failRecord = "prsys_kiosk_sbp_prepay_makeCheckKKM";
        failRecordTimes = 1;
        auto m = Make(common::kModuleSales);
        m->SetIdLink(NewLink());
        const auto receipts = St().totals.receiptsCount[1];
        m->PrintSellCheckOfLink();
        EXPECT_EQ(St().totals.receiptsCount[1], receipts + 1);
        EXPECT_EQ(dialogs.Count("Повторить запись?"), 1);
        // The number of rows equals the number of agreed retries: 1 after a repeat, 0 after a
        // refusal.
        EXPECT_EQ(Records("idlink='" + m->IdLink + "'"), retries);
        if (!retries) {
            std::ifstream in(os::MapPath(m->Log().FileName()), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_THAT(text, HasSubstr("не записан в базу"));
        }
        // pressed again, in a later run of the program (a new processor): the record is offered again from
        // the journal of unrecorded receipts (made now), no second receipt
        EXPECT_EQ(common::TReceiptJournal().Pending().size(), retries ? 0u : 1u);
        failRecordTimes = 0;
        {
            // A new processor shares no memory with the first one, so what it knows about the
            // unrecorded receipt must come from the journal on disk or from the database.
            auto later = Make(common::kModuleSales);
            later->SetIdLink(m->IdLink);
            later->PrintSellCheckOfLink();
        }
        // Still one receipt more than at the start: the later press may add the missing row but
        // must not print again.
        EXPECT_EQ(St().totals.receiptsCount[1], receipts + 1);
        EXPECT_EQ(Records("idlink='" + m->IdLink + "'"), 1);
        EXPECT_TRUE(common::TReceiptJournal().Pending().empty());
        // and a repeated record changes nothing
        m->PrintSellCheckOfLink();
        EXPECT_EQ(Records("idlink='" + m->IdLink + "'"), 1);
    }
}

TEST_F(KioskTest, NoOpenShiftInTheDatabaseShowsOnceAndPrintsNothing) {
    vcl::TDialogScript dialogs;
    // The scripted answer is used up when the message appears, so Pending() equal to 0 below
    // proves that it was shown.
    dialogs.Answer("Отсутствует открытие смены для ккм №", vcl::mrOk);
    Exec("update dbo.AA_KKM_SESSIONS set dtClose='20240305 10:00:00'");
    auto m = Make(common::kModuleSales);
    m->SetIdLink(NewLink());
    const auto receipts = St().totals.receiptsCount[1];
    m->PrintSellCheckOfLink();
    EXPECT_EQ(dialogs.Pending(), 0) << dialogs.Problems();
    EXPECT_EQ(St().totals.receiptsCount[1], receipts);
    // The driver was opened and closed again although no receipt was begun, so a refusal does not
    // leave the connection to the register open.
    EXPECT_EQ(rec10->Count("close"), 1);
    EXPECT_EQ(rec10->Count("openReceipt"), 0);
}

// ---- the link return

TEST_F(KioskTest, LinkReturnDeletesTheBillOnceAndOnlyForAClosedReceipt) {
    RuleDialogs dialogs;
    dialogs.retries = 100;
    std::vector<std::pair<Fault, int>> runs;
    int calls = 0;
    // Pass 0 is a clean return that measures the calls and fills runs, so the end of the loop is
    // known only after it. Each pass makes its own sale, because a link that has been returned
    // cannot be returned again.
    for (int attempt = 0;; ++attempt) {
        auto sale = Make(common::kModuleSales);
        sale->SetIdLink(NewLink());
        sale->PrintSellCheckOfLink();
        // Operation 10 is the sale and 11 the return. Both rows carry the same idlink, so later
        // queries need the kind as well.
        ASSERT_EQ(Records("idlink='" + sale->IdLink + "' and idkindoper=10"), 1);
        const std::string bill = Scalar("select ID_BILL from dbo.AA_PAY_LINKS where idlink='" + sale->IdLink + "'");
        const std::string client = Scalar("select ID_CLIENTA from dbo.AA_PAY_LINKS where idlink='" + sale->IdLink + "'");
        const auto before = St();
        auto m = Make(common::kModuleSales);
        m->SetIdLink(sale->IdLink);
        if (attempt == 0) {
            calls = CommandsOf([&] { m->PrintReturnCheckOfLink(); });
            for (Fault f : {Fault::CommunicationLost, Fault::CallRaises})
                for (int i = 1; i <= calls; ++i) runs.emplace_back(f, i);
            runs.emplace_back(Fault::NotClosedAfterClose, 0);
        } else {
            // Pass 0 had no fault, so pass 1 takes runs[0]. A position of 0 marks a fault that
            // holds for the whole operation instead of striking before one call.
            const auto [fault, at] = runs[static_cast<std::size_t>(attempt - 1)];
            SCOPED_TRACE(std::string(fiscal::FaultName(fault)) + " before call " + std::to_string(at));
            if (at == 0)
                Reg()->SetFault(fault, -1);
            else
                FaultBefore(fault, at);
            try {
                m->PrintReturnCheckOfLink();
            } catch (const rtl::Exception&) {
            }
            rec10->before = nullptr;
            Reg()->SetFault(fault, 0);
        }
        const auto after = St();
        const auto closed = after.totals.receiptsCount[2] - before.totals.receiptsCount[2];
        const int records = Records("idlink='" + m->IdLink + "' and idkindoper=11");
        EXPECT_EQ(closed, records);
        EXPECT_EQ(after.receipt.type, fiscal::ReceiptType::None);
        // The bill is marked deleted only together with a recorded return. After a failed one it
        // stays, and the client's payments still add up to 350 instead of 0.
        EXPECT_EQ(Scalar("select cast(isnull(isDell,0) as int) from dbo.AA_B_BILL where ID_BILL=" + bill), records ? "1" : "0");
        EXPECT_EQ(Scalar("select sum(VL) from dbo.AA_B_PAYS where ID_CLIENTA='" + client + "'"), records ? "0" : "350");
        if (records) {
            EXPECT_EQ(Scalar("select ncheck from dbo.AA_MKASSA where idkindoper=11 and idlink='" + m->IdLink + "'"),
                      std::to_string(after.last.number));
            // a second return prints and records nothing
            const auto returns = after.totals.receiptsCount[2];
            // Repeated only after a success, when the link already has its return. After a failed
            // run a second try would be allowed to print.
            m->PrintReturnCheckOfLink();
            EXPECT_EQ(St().totals.receiptsCount[2], returns);
            EXPECT_EQ(Records("idlink='" + m->IdLink + "' and idkindoper=11"), 1);
        }
        if (after.receipt.type != fiscal::ReceiptType::None) Reg()->CancelReceipt();
        // Placed at the end so that the last fault is tried too: the loop makes runs.size() + 1
        // passes, counting the clean one.
        if (attempt == static_cast<int>(runs.size())) break;
    }
    EXPECT_GT(calls, 8);
}

// ---- paybacks of the balance and of an advance

struct PaybackCase {
    // Becomes the suffix of the test name, so it must be unique in the list and made of letters,
    // digits or underscores.
    const char* name;
    bool advance;
    const char* kind;
};

// Runs the same payback checks for the balance and for an advance, each in cash and by card. The
// parameter decides the payment kind and which method Run calls.
class KioskPaybackTest : public KioskTest, public ::testing::WithParamInterface<PaybackCase> {
protected:
    int clientNo = 0;
    // A client with a balance of 300.00 (an advance payment of 300.00 and no bills); the payment's id.
    std::pair<std::string, int> NewClient() {
        // A new client for each run keeps the balances apart: PB1, PB2 and so on. The single
        // payment of 300 without a bill is the whole balance.
        const std::string client = "PB" + std::to_string(++clientNo);
        Exec("insert into dbo.AA_B_PAYS (ID_CLIENTA, VL, TYPEPAY, idvidr) values ('" + client + "', 300, 1, '" +
             std::string(kCashKind) + "')");
        return {client, std::stoi(Scalar("select max(ID_PAY) from dbo.AA_B_PAYS"))};
    }
    std::unique_ptr<Tmknew_KKM> MakeRefund(const std::pair<std::string, int>& client) {
        auto m = Make(common::kModulePaybacks);
        m->SetIdVidPay(GetParam().kind);
        m->SetIdClienta(client.first);
        m->SetIdPay(client.second);
        return m;
    }
    // The amount equals the full balance made by NewClient, so after a successful payback nothing
    // is left to return.
    void Run(Tmknew_KKM& m) {
        if (GetParam().advance)
            m.ReturnPrepaid(rtl::Currency(300));
        else
            m.ReturnPersonalAccountRest(rtl::Currency(300));
    }
};

TEST_P(KioskPaybackTest, RecordsExactlyTheRefundsTheRegisterClosedAndNeverTwice) {
    RuleDialogs dialogs;
    dialogs.retries = 100;
    int calls = 0;
    {
        auto client = NewClient();
        auto m = MakeRefund(client);
        calls = CommandsOf([&] { Run(*m); });
        ASSERT_EQ(Records("idclient='" + client.first + "'"), 1);
        // The balance falls from 300 to 0, which shows that the payback was booked for the client
        // and not just printed.
        EXPECT_EQ(Scalar("select dbo.fnsys_kkm_clientRest('" + client.first + "')"), "0");
    }
    std::vector<std::pair<Fault, int>> runs;
    for (Fault f : {Fault::CommunicationLost, Fault::CallRaises})
        for (int i = 1; i <= calls; ++i) runs.emplace_back(f, i);
    runs.emplace_back(Fault::NotClosedAfterClose, 0);
    runs.emplace_back(Fault::PaperOut, 0);
    runs.emplace_back(Fault::ShiftOver24Hours, 0);
    for (const auto& [fault, at] : runs) {
        SCOPED_TRACE(std::string(fiscal::FaultName(fault)) + " before call " + std::to_string(at));
        auto client = NewClient();
        auto m = MakeRefund(client);
        const auto before = St();
        if (at == 0)
            Reg()->SetFault(fault, fault == Fault::PaperOut ? 1 : -1);
        else
            FaultBefore(fault, at);
        try {
            Run(*m);
        } catch (const rtl::Exception&) {
        }
        rec10->before = nullptr;
        Reg()->SetFault(fault, 0);
        const auto after = St();
        const auto closed = after.totals.receiptsCount[2] - before.totals.receiptsCount[2];
        const int records = Records("idclient='" + client.first + "'");
        EXPECT_EQ(closed, records);
        EXPECT_EQ(after.receipt.type, fiscal::ReceiptType::None);
        // The balance follows the record: 0 when the refund was recorded, and the untouched 300
        // when the register did not close it.
        EXPECT_EQ(Scalar("select dbo.fnsys_kkm_clientRest('" + client.first + "')"), records ? "0" : "300");
        if (records) {
            EXPECT_EQ(Scalar("select ncheck from dbo.AA_MKASSA where idclient='" + client.first + "'"),
                      std::to_string(after.last.number));
            // a second payback prints and records nothing
            const auto returns = after.totals.receiptsCount[2];
            // The same processor is used again on purpose. The balance is now 0, and neither the
            // register's count nor the rows may grow.
            Run(*m);
            EXPECT_EQ(St().totals.receiptsCount[2], returns);
            EXPECT_EQ(Records("idclient='" + client.first + "'"), 1);
        }
        if (after.receipt.type != fiscal::ReceiptType::None) Reg()->CancelReceipt();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, KioskPaybackTest,
                         ::testing::Values(PaybackCase{"BalanceCash", false, kCashKind},
                                           PaybackCase{"BalanceCard", false, kCardKind},
                                           PaybackCase{"AdvanceCash", true, kCashKind},
                                           PaybackCase{"AdvanceCard", true, kCardKind}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KioskTest, PaybackRefusals) {
    vcl::TDialogScript dialogs;
    dialogs.Answer("Недостаточно наличных денег в ККМ", vcl::mrOk);
    dialogs.Answer("Неизвестный вид оплаты", vcl::mrOk);
    // A balance of 90000 covers the 80000 asked for below, so the refusal can come only from the
    // lack of cash in the drawer.
    Exec("insert into dbo.AA_B_PAYS (ID_CLIENTA, VL, TYPEPAY) values ('RICH', 90000, 1)");
    auto m = Make(common::kModulePaybacks);
    m->SetIdClienta("RICH");
    m->SetIdVidPay(kCashKind);
    EXPECT_EQ(m->PayKind, 0);
    const auto receipts = St().totals.receiptsCount[2];
    m->ReturnPersonalAccountRest(rtl::Currency(80000)); // more than the drawer holds
    // An unknown kind has to be refused before anything is printed. The amount of 10 fits both the
    // drawer and the balance, leaving the kind as the sole reason.
    m->SetPayKind(7);
    m->ReturnPersonalAccountRest(rtl::Currency(10));
    EXPECT_EQ(St().totals.receiptsCount[2], receipts);
    EXPECT_EQ(dialogs.Pending(), 0) << dialogs.Problems();
    EXPECT_EQ(Records("idclient='RICH'"), 0);
}

TEST_F(KioskTest, OnlyDriver10PrintsTheseReceipts) {
    SetInstalled(false, true);
    vcl::TDialogScript dialogs;
    dialogs.Answer("только через драйвер ККМ версии 10", vcl::mrOk);
    // Built by hand because Make also loads the departments and register settings, which this
    // refusal does not need.
    auto m = std::make_unique<Tmknew_KKM>(nullptr);
    m->SqlWork().SetRemoteServer(&connection);
    m->SetIdGlobalClinic(kClinic);
    m->SetIdLink(NewLink());
    m->PrintSellCheckOfLink();
    EXPECT_EQ(dialogs.Pending(), 0) << dialogs.Problems();
    EXPECT_EQ(Records("idlink='" + m->IdLink + "'"), 0);
}

TEST_F(KioskTest, SmallParts) {
    // Every brace is removed, not just the outer pair: "{A-B}{}" loses four of them and leaves
    // "A-B".
    EXPECT_EQ(Tmknew_KKM::StripBraces("{A-B}{}"), "A-B");
    EXPECT_EQ(Tmknew_KKM::RegisterNameOf(R"({"Register": "kkm2", "IPAddress": "1.2.3.4"})"), "kkm2");
    EXPECT_EQ(Tmknew_KKM::RegisterNameOf("Register=kkm3;Port=1"), "kkm3");
    // Without a register name the result is "-", so the address in the settings does not reach the
    // log in its place.
    EXPECT_EQ(Tmknew_KKM::RegisterNameOf("IPAddress=1.2.3.4"), "-");
    auto m = Make(common::kModuleSales);
    EXPECT_EQ(m->DepartmentCash, 1);
    EXPECT_EQ(m->DepartmentCard, 2);
    m->SetIdVidPay("{D7B5244B-5F19-419D-A7CE-02AC213B3DBD}");
    EXPECT_EQ(m->PayKind, 2);
    m->SetIdVidPay("8521D07B-66DF-4D8C-AE6C-720EFD4A644C"); // bonus: unchanged
    EXPECT_EQ(m->PayKind, 2);
    EXPECT_EQ(m->LoadDefaultKKM(), kKkm1);
    // SetUp left the shift open in the register, so the state read from the driver is 1.
    m->QueryShift();
    EXPECT_EQ(m->ShiftState, 1);
    common::TmkLog log(nullptr);
    // The clock moves with each pause, so only the date and the hour are fixed. The four digits
    // after them are minutes and seconds.
    EXPECT_THAT(log.FileName(), ::testing::MatchesRegex(R"(c:\\corvalt\\log\\kkmlog_20240305_09[0-9]{4}\.txt)"));
    log.Add("строка");
    EXPECT_THAT(log.Lines()[0], ::testing::MatchesRegex("20240305 09:[0-9:]{5} > строка"));
    log.SaveToFile(); // no folder: ignored
    std::filesystem::create_directories(os::MapPath("c:\\corvalt\\log"));
    log.SaveToFile();
    EXPECT_TRUE(std::filesystem::exists(os::MapPath(log.FileName())));
}

} // namespace
