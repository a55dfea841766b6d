// Every register action of the work frame under both drivers with a fault of the register played before
// each of the action's driver calls in turn: afterwards the register and the database agree (a session
// exactly while the shift is open, one row per cash document and per correction receipt with its sum and
// number), no receipt stays open, driver 8's port is given back and the frame takes the next action.

#include "TillFixture.h"

#include "common/kassa/ReceiptJournal.h"

#include "com/Dispatch.h"
#include "fiscal/Register.h"
#include "rtl/DateTime.h"
#include "vcl/VendorClasses.h"

namespace {

using till::testing::TillTest;

struct Action {
    const char* name;
    bool shiftOpen; // the register's shift before it
    bool driver8Only;
    std::function<void(TillTest&, till::Tfr_KASSA_WRK&)> run;
};

const std::vector<Action>& Actions() {
    static const std::vector<Action> actions = {
        {"open_shift", false, false, [](TillTest&, till::Tfr_KASSA_WRK& f) { f.tbOpenSmena->Click(); }},
        {"cash_in", true, false,
         [](TillTest& t, till::Tfr_KASSA_WRK& f) {
             t.AnswerCash(rtl::Currency(150), "Размен");
             f.btnCAshINput->Click();
         }},
        {"cash_out", true, false,
         [](TillTest& t, till::Tfr_KASSA_WRK& f) {
             t.AnswerCash(rtl::Currency(40), "Инкассация");
             f.btnCAshOutput->Click();
         }},
        {"x_report", true, false, [](TillTest&, till::Tfr_KASSA_WRK& f) { f.tbXReport->Click(); }},
        {"z_report", true, false, [](TillTest&, till::Tfr_KASSA_WRK& f) { f.tbZReport->Click(); }},
        {"correction_income", true, true,
         [](TillTest& t, till::Tfr_KASSA_WRK& f) {
             t.AnswerCorrection(rtl::Currency(70));
             f.btnCorrectionIncome->Click();
         }},
        {"correction_expense", true, true,
         [](TillTest& t, till::Tfr_KASSA_WRK& f) {
             t.AnswerCorrection(rtl::Currency(30));
             f.btnCorrectionExpense->Click();
         }},
    };
    return actions;
}

struct Case {
    int driver;
    std::size_t action;
};

class RegisterFaultsTest : public TillTest, public ::testing::WithParamInterface<Case> {
protected:
    // The register and the database brought to the state an action starts from, with the same records
    // a cashier's earlier work would have left.
    void Prepare(bool shiftOpen) {
        ClearFaults();
        auto reg = Reg();
        if (reg->State().receipt.type != fiscal::ReceiptType::None) reg->CancelReceipt();
        const auto state = reg->CurrentShiftState();
        if (state == fiscal::ShiftState::Expired || (state == fiscal::ShiftState::Opened && !shiftOpen)) {
            reg->ZReport(true);
            Exec("update dbo.AA_KKM_SESSIONS set dtClose=getdate() where dtClose is null");
        }
        if (shiftOpen && !reg->State().shiftOpen) {
            reg->OpenShift(true);
            Exec("update dbo.AA_KKM_SESSIONS set dtClose=getdate() where dtClose is null");
            Exec("insert into dbo.AA_KKM_SESSIONS (idSession, idglobal_clinic, SNKKM, dtOpen, dtClose, isClose, "
                 "dtPlanClose, ncash) values (newid(), '" + std::string(kClinic) + "', N'" + Serial() +
                 "', getdate(), NULL, 0, getdate()+1, N'" + std::to_string(reg->State().lastDocumentNumber) + "')");
        }
        if (shiftOpen && reg->State().cashInDrawer < 10000) {
            reg->CashIncome(20000, true);
            Exec("insert into dbo.aa_kkmcash (idkkmcash, cashinput, ncash, dtcash, idkindop, idsession) select newid(), "
                 "200, N'" + std::to_string(reg->State().lastDocumentNumber) +
                 "', getdate(), 1, idSession from dbo.AA_KKM_SESSIONS where dtClose is null");
        }
    }
    common::testing::RecordingDriver& Recorder(int driver) { return driver == 10 ? *rec10 : *rec8; }
    // The driver calls a fault may be played before: driver 10's commands, every method of driver 8.
    static std::set<std::string> Calls(int driver) {
        if (driver == 8) return {};
        return {"open",         "close",         "querydata",     "operatorlogin", "openreceipt", "registration",
                "payment",      "closereceipt",  "checkdocumentclosed", "continueprint", "cancelreceipt",
                "printtext",    "report",        "openshift",     "cashincome",    "cashoutcome"};
    }
    bool PortHeld() {
        std::vector<rtl::Variant> none;
        return rec8->InvokeByName("DeviceEnabled", com::InvokeKind::PropertyGet, none).AsBoolean();
    }
};

TEST_P(RegisterFaultsTest, AFaultBeforeAnyDriverCallLeavesTheRegisterAndTheDatabaseAgreeing) {
    const auto [driver, index] = GetParam();
    const Action& action = Actions()[index];
    SetInstalled(driver == 10, true);
    auto& frame = MakeFrame();
    ASSERT_EQ(frame.DriverVersion(), driver);
    // driver 8's state check without its summary (the actions end with the summary all the same)
    frame.checkSvodInfoKKM->SetChecked(false);
    auto& rec = Recorder(driver);
    const auto calls = Calls(driver);

    // the calls of the action without a fault
    Prepare(action.shiftOpen);
    frame.RzToolButton1->Click();
    std::vector<std::string> sequence;
    rec.before = [&](const std::string& name, std::span<rtl::Variant>) {
        if (calls.empty() || calls.count(name)) sequence.push_back(name);
    };
    action.run(*this, frame);
    rec.before = nullptr;
    ExpectAgreement();
    ASSERT_FALSE(sequence.empty());

    // Before every call, a run of the same call (the reads of a state check, of the summary) at its first
    // and its last: a fault inside a run plays as at its start.
    std::vector<int> positions;
    for (std::size_t i = 0; i < sequence.size(); ++i)
        if (i == 0 || i + 1 == sequence.size() || sequence[i] != sequence[i - 1] || sequence[i] != sequence[i + 1])
            positions.push_back(static_cast<int>(i) + 1);

    const fiscal::Fault faults[] = {fiscal::Fault::CommunicationLost, fiscal::Fault::CallRaises,
                                    fiscal::Fault::PaperOut, fiscal::Fault::ShiftOver24Hours};
    for (const int n : positions)
        for (const auto fault : faults) {
            SCOPED_TRACE(std::string(action.name) + " fault " + fiscal::FaultName(fault) + " before call " +
                         std::to_string(n) + " (" + sequence[static_cast<std::size_t>(n) - 1] + ") of " +
                         std::to_string(sequence.size()));
            Prepare(action.shiftOpen);
            frame.RzToolButton1->Click();
            common::testing::FaultBeforeCall(rec, fault, n, calls);
            action.run(*this, frame);
            rec.before = nullptr;
            ClearFaults();
            ExpectAgreement();
            EXPECT_EQ(Reg()->State().receipt.type, fiscal::ReceiptType::None);
            EXPECT_FALSE(frame.Busy());
            EXPECT_TRUE(common::TReceiptJournal().Where([](const common::TUnrecordedReceipt&) { return true; }).empty());
            if (driver == 8) {
                EXPECT_FALSE(PortHeld());
            }
            if (HasFailure()) return;
        }
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (int driver : {10, 8})
        for (std::size_t i = 0; i < Actions().size(); ++i)
            if (driver == 8 || !Actions()[i].driver8Only) cases.push_back({driver, i});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Actions, RegisterFaultsTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(Actions()[info.param.action].name) + "_driver" +
                                    std::to_string(info.param.driver);
                         });

} // namespace
