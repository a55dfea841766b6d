// What the register did is recorded exactly once: a record the database refuses is offered again under
// the same key, a record given up is logged and offered again when the frame starts, a session change
// the database refuses is an error box; one action at a time; the correction receipts of driver 8; the
// commands each driver offers and the rights of the cash buttons.

#include "TillFixture.h"

#include "common/kassa/ReceiptJournal.h"
#include "common/kassa/TAtolKassa.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "fiscal/Register.h"
#include "rtl/Currency.h"
#include "vcl/VendorClasses.h"

namespace {

using till::testing::TillTest;

class RegisterRecordsTest : public TillTest {
protected:
    void SetUp() override {
        TillTest::SetUp();
        auto* proxy = connection.proxy.get(); // the proxy holds this handler
        proxy->local["as_execute"] = [this, proxy](std::span<rtl::Variant> args) {
            if (failTimes != 0 && !failOn.empty()) {
                std::string text;
                for (const auto& a : args) text += a.AsString() + "\n";
                if (text.find(failOn) != std::string::npos) {
                    if (failTimes > 0) --failTimes;
                    com::RaiseOleError(com::E_FAIL, "Сервер недоступен", "pelmora");
                }
            }
            return proxy->inner->InvokeByName("AS_Execute", com::InvokeKind::Method, args);
        };
    }
    // The database refuses the statements holding `part`: `times` times, -1 always, 0 never.
    void FailRecords(const std::string& part, int times) {
        failOn = part;
        failTimes = times;
    }
    static std::vector<common::TUnrecordedReceipt> Pending() {
        return common::TReceiptJournal().Where([](const common::TUnrecordedReceipt& e) {
            return e.Source == till::kJournalSource;
        });
    }
    static std::string Messages(till::Tfr_KASSA_WRK& frame) {
        std::string s;
        for (int i = 0; i < frame.rzMessagesWin->Lines().Count(); ++i) s += frame.rzMessagesWin->Lines()[i] + "\n";
        return s;
    }
    static std::string LastDocument() { return std::to_string(Reg()->State().lastDocumentNumber); }

    std::string failOn;
    int failTimes = 0;
};

struct RecordCase {
    const char* what;
    int driver;
    const char* statement; // what the record's batch holds
    const char* logged;    // the kind and sum the log names
    std::function<void(TillTest&, till::Tfr_KASSA_WRK&)> run;
    const char* count;     // the rows of the record
};

TEST_F(RegisterRecordsTest, ARecordTheDatabaseRefusesIsOfferedAgainUnderItsKeyAndGivenUpIsLoggedAndOfferedAtStart) {
    const RecordCase cases[] = {
        {"cash in, driver 10", 10, "aa_kkmcash", "внесение наличных, сумма 150",
         [](TillTest& t, till::Tfr_KASSA_WRK& f) {
             t.AnswerCash(rtl::Currency(150), "Размен");
             f.btnCAshINput->Click();
         },
         "from dbo.aa_kkmcash where idkindop=1"},
        {"cash out, driver 10", 10, "aa_kkmcash", "выплата наличных, сумма 20",
         [](TillTest& t, till::Tfr_KASSA_WRK& f) {
             t.AnswerCash(rtl::Currency(20), "Инкассация");
             f.btnCAshOutput->Click();
         },
         "from dbo.aa_kkmcash where idkindop=2"},
        {"cash in, driver 8", 8, "aa_kkmcash", "внесение наличных, сумма 150",
         [](TillTest& t, till::Tfr_KASSA_WRK& f) {
             t.AnswerCash(rtl::Currency(150), "Размен");
             f.btnCAshINput->Click();
         },
         "from dbo.aa_kkmcash where idkindop=1"},
        {"cash out, driver 8", 8, "aa_kkmcash", "выплата наличных, сумма 20",
         [](TillTest& t, till::Tfr_KASSA_WRK& f) {
             t.AnswerCash(rtl::Currency(20), "Инкассация");
             f.btnCAshOutput->Click();
         },
         "from dbo.aa_kkmcash where idkindop=2"},
        {"correction, driver 8", 8, "pr_kkm_inputCorrectirovka", "чек коррекции прихода, сумма 70",
         [](TillTest& t, till::Tfr_KASSA_WRK& f) {
             t.AnswerCorrection(rtl::Currency(70));
             f.btnCorrectionIncome->Click();
         },
         "from dbo.aa_kkmcorrection"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetInstalled(c.driver == 10, true);
        auto& frame = MakeFrame();
        if (!Reg()->State().shiftOpen) frame.tbOpenSmena->Click();
        ASSERT_EQ(ActiveSessions(), 1);
        const int before = Count(c.count);

        // refused once: offered again, recorded by the second try
        dialogs.texts.clear();
        dialogs.retries = 1;
        FailRecords(c.statement, 1);
        c.run(*this, frame);
        EXPECT_EQ(dialogs.Count("не записан в базу"), 1) << dialogs.All();
        EXPECT_EQ(dialogs.Count("Сервер недоступен"), 1);
        EXPECT_EQ(Count(c.count), before + 1);
        EXPECT_TRUE(Pending().empty());
        ExpectAgreement();

        // refused while the user retries, then given up: logged and kept
        dialogs.texts.clear();
        dialogs.retries = 2;
        FailRecords(c.statement, -1);
        c.run(*this, frame);
        EXPECT_EQ(dialogs.Count("Повторить запись?"), 3);
        EXPECT_EQ(Count(c.count), before + 1);
        const auto pending = Pending();
        ASSERT_EQ(pending.size(), 1u);
        EXPECT_EQ(pending[0].Number, LastDocument());
        EXPECT_EQ(pending[0].IdKKM, kKkm1);
        const std::string line = std::string("не записано в базу: ") + c.logged + ", документ ККМ №" + LastDocument();
        EXPECT_NE(LogFile().find(line), std::string::npos) << LogFile();
        EXPECT_NE(Messages(frame).find(line), std::string::npos);

        // the next start offers it again: recorded under its key, once
        FailRecords("", 0);
        dialogs.texts.clear();
        auto& next = MakeFrame();
        EXPECT_TRUE(Pending().empty());
        EXPECT_EQ(Count(c.count), before + 2);
        EXPECT_NE(Messages(next).find("Незаписанная операция ККМ: "), std::string::npos);
        ExpectAgreement();
        Exec(pending[0].Batch); // a record run twice changes nothing
        EXPECT_EQ(Count(c.count), before + 2);
        if (std::string(c.statement) == "aa_kkmcash")
            EXPECT_EQ(Count("from dbo.aa_kkmcash where idkkmcash='" + pending[0].Key + "'"), 1);
        else
            EXPECT_EQ(Count("from dbo.aa_kkmcorrection where idcorrection='" + pending[0].Key + "'"), 1);
        if (HasFailure()) return;
    }
}

// The session of a shift the register opened or closed, refused by the database: retried, and given up an
// error box and the log (the register and the database then disagree until the next shift).
TEST_F(RegisterRecordsTest, ASessionChangeTheDatabaseRefusesIsRetriedAndGivenUpAnErrorBoxAndLogged) {
    for (int driver : {10, 8}) {
        SCOPED_TRACE(driver);
        SetInstalled(driver == 10, true);
        auto& frame = MakeFrame();
        dialogs.retries = 1;
        dialogs.texts.clear();
        FailRecords("pr_OpenKKMSession", 1);
        frame.tbOpenSmena->Click();
        EXPECT_EQ(dialogs.Count("Смена открыта в ККМ, но сессия не записана в базу: "), 1) << dialogs.All();
        EXPECT_EQ(ActiveSessions(), 1);
        ExpectAgreement();

        dialogs.retries = 1;
        dialogs.texts.clear();
        FailRecords("pr_CloseAutoActiveKKMSessions", 1);
        frame.tbZReport->Click();
        EXPECT_EQ(dialogs.Count("Смена закрыта в ККМ, но сессии не закрыты в базе: "), 1) << dialogs.All();
        EXPECT_EQ(ActiveSessions(), 0);
        ExpectAgreement();

        dialogs.retries = 0;
        dialogs.texts.clear();
        FailRecords("pr_OpenKKMSession", -1);
        frame.tbOpenSmena->Click();
        EXPECT_TRUE(Reg()->State().shiftOpen);
        EXPECT_EQ(ActiveSessions(), 0);
        EXPECT_EQ(dialogs.Count("Смена открыта в ККМ, но сессия не записана в базу: "), 1);
        EXPECT_NE(LogFile().find("Смена открыта в ККМ, но сессия не записана в базу (ККМ " + Serial() + ")"),
                  std::string::npos);

        // the register's shift closed, the sessions left open
        FailRecords("", 0);
        Exec("insert into dbo.AA_KKM_SESSIONS (idSession, idglobal_clinic, SNKKM, dtOpen, dtClose, isClose) values "
             "(newid(), '" + std::string(kClinic) + "', N'" + Serial() + "', getdate(), NULL, 0)");
        frame.RzToolButton1->Click();
        dialogs.texts.clear();
        FailRecords("pr_CloseAutoActiveKKMSessions", -1);
        frame.tbZReport->Click();
        EXPECT_FALSE(Reg()->State().shiftOpen);
        EXPECT_EQ(ActiveSessions(), 1);
        EXPECT_NE(LogFile().find("Смена закрыта в ККМ, но сессии не закрыты в базе (ККМ " + Serial() + ")"),
                  std::string::npos);
        FailRecords("", 0);
        Exec("update dbo.AA_KKM_SESSIONS set dtClose=getdate() where dtClose is null");
    }
}

// While an action runs the frame's register commands are disabled and a second press changes nothing.
TEST_F(RegisterRecordsTest, OneActionAtATime) {
    for (int driver : {10, 8}) {
        SCOPED_TRACE(driver);
        SetInstalled(driver == 10, true);
        auto& frame = MakeFrame();
        frame.tbOpenSmena->Click();
        const std::string journal = Journal();
        std::vector<std::string> enabledDuring;
        AnswerCash(rtl::Currency(150), "Размен", [&] {
            for (auto* b : {frame.tbOpenSmena, frame.tbXReport, frame.tbZReport, frame.btnCAshINput, frame.btnCAshOutput,
                            frame.RzToolButton1, frame.RzToolButton7, frame.btnCorrectionIncome})
                if (b->Enabled()) enabledDuring.push_back(b->Name());
            // a second press, as a handler would get it even from a disabled button
            frame.btnCAshINput->OnClick(frame.btnCAshINput);
            frame.tbZReport->OnClick(frame.tbZReport);
            frame.btnCAshOutput->OnClick(frame.btnCAshOutput);
            frame.RzToolButton7->OnClick(frame.RzToolButton7);
        });
        dialogs.formsShown.clear();
        frame.btnCAshINput->Click();
        EXPECT_TRUE(enabledDuring.empty()) << enabledDuring.front();
        EXPECT_EQ(dialogs.formsShown, std::vector<std::string>{"frmCashOperation"});
        EXPECT_EQ(Occurrences(Journal().substr(journal.size()), "ВНЕСЕНИЕ"), 1);
        EXPECT_TRUE(Reg()->State().shiftOpen);
        ExpectAgreement();
        EXPECT_TRUE(frame.btnCAshINput->Enabled());
        EXPECT_TRUE(frame.tbZReport->Enabled());
        EXPECT_EQ(frame.btnCorrectionIncome->Enabled(), driver == 8);
        frame.tbZReport->Click();
    }
}

// Driver 8's correction receipt: kind 7 or 9, the cashier, the author's doctor id, the document's number
// and time from registers 19 and 17; a receipt the register leaves open is cancelled and not recorded.
TEST_F(RegisterRecordsTest, ACorrectionReceiptIsRecordedOnlyAfterTheRegisterClosedIt) {
    SetInstalled(false, true);
    auto& frame = MakeFrame();
    frame.tbOpenSmena->Click();
    const std::string session = Scalar("select idSession from dbo.AA_KKM_SESSIONS where dtClose is null");
    const struct {
        int kind;
        const char* checkType;
        const char* title;
    } kinds[] = {{1, "CheckType=7", "КОРРЕКЦИЯ ПРИХОДА"}, {2, "CheckType=9", "КОРРЕКЦИЯ РАСХОДА"}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        rec8->calls.clear();
        AnswerCorrection(rtl::Currency(k.kind == 1 ? 70 : 30));
        frame.MakeCorrectionReceipt(k.kind);
        EXPECT_EQ(dialogs.Count("Продолжить Формирование чека коррекции?"), k.kind);
        EXPECT_EQ(std::count(rec8->calls.begin(), rec8->calls.end(), k.checkType), 1);
        EXPECT_EQ(std::count(rec8->calls.begin(), rec8->calls.end(), "RegisterNumber=19") > 0, true);
        EXPECT_EQ(std::count(rec8->calls.begin(), rec8->calls.end(), "RegisterNumber=17") > 0, true);
        EXPECT_EQ(Scalar("select idDoctor from dbo.aa_kkmcorrection where idPrihodRashod=" + std::to_string(k.kind)),
                  "42");
        EXPECT_EQ(Scalar("select idsession from dbo.aa_kkmcorrection where idPrihodRashod=" + std::to_string(k.kind)),
                  session);
        EXPECT_EQ(Scalar("select ncash from dbo.aa_kkmcorrection where idPrihodRashod=" + std::to_string(k.kind)),
                  LastDocument());
        EXPECT_NE(Journal().find(std::string("КАССОВЫЙ ЧЕК   ") + k.title), std::string::npos);
    }
    ExpectAgreement();

    // the register does not close it: cancelled, nothing recorded
    Reg()->SetFault(fiscal::Fault::NotClosedAfterClose, 1);
    AnswerCorrection(rtl::Currency(55));
    frame.MakeCorrectionReceipt(1);
    EXPECT_EQ(Count("from dbo.aa_kkmcorrection"), 2);
    EXPECT_EQ(Reg()->State().receipt.type, fiscal::ReceiptType::None);
    EXPECT_NE(Journal().find("ЧЕК АННУЛИРОВАН   КОРРЕКЦИЯ ПРИХОДА"), std::string::npos);
    ExpectAgreement();

    // no to the question, or the dialog cancelled: nothing at all
    const std::string journal = Journal();
    dialogs.rules = {{"Продолжить Формирование чека коррекции?", vcl::mrNo}};
    frame.MakeCorrectionReceipt(2);
    dialogs.rules.clear();
    dialogs.forms.erase("frmCorrection");
    frame.MakeCorrectionReceipt(2);
    EXPECT_EQ(Journal(), journal);
    EXPECT_EQ(Count("from dbo.aa_kkmcorrection"), 2);
}

// Under driver 10 the corrections and "Дополнительно" (driver 8's interface) are disabled and refuse when
// called; under driver 8 they are offered.
TEST_F(RegisterRecordsTest, TheCommandsOfEachDriver) {
    for (int driver : {10, 8}) {
        SCOPED_TRACE(driver);
        SetInstalled(driver == 10, true);
        auto& frame = MakeFrame();
        frame.tbOpenSmena->Click();
        frame.SetCommand(frame.btnCorrectionIncome, true);
        for (auto* b : {frame.btnCorrectionIncome, frame.btnCorrectionExpense, frame.btnFNLinkState,
                        frame.btnUnsentDocuments, frame.btnRegistrationData})
            EXPECT_EQ(b->Enabled(), driver == 8) << b->Name();
        if (driver == 10) {
            const auto calls = rec10->calls.size();
            AnswerCorrection(rtl::Currency(70));
            frame.MakeCorrectionReceipt(1);
            frame.ShowFNLinkState();
            EXPECT_EQ(Count("from dbo.aa_kkmcorrection"), 0);
            EXPECT_EQ(rec10->calls.size(), calls);
            EXPECT_NE(frame.rzMessagesWin->Lines()[0].find("Действие выполняется только через драйвер 8"),
                      std::string::npos);
            EXPECT_NE(frame.rzMessagesWin->Lines()[1].find("Чек коррекции формируется только через драйвер 8"),
                      std::string::npos);
        }
        frame.tbZReport->Click();
    }
}

TEST_F(RegisterRecordsTest, TheCashButtonsFollowTheirRights) {
    const struct {
        bool in, out;
    } rights[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& r : rights) {
        SCOPED_TRACE(std::to_string(r.in) + std::to_string(r.out));
        GrantCashButtons(1, r.in, r.out);
        auto& frame = MakeFrame();
        EXPECT_EQ(frame.btnCAshINput->Visible(), r.in);
        EXPECT_EQ(frame.btnCAshOutput->Visible(), r.out);
    }
    // a group without rows has neither
    auto& other = MakeFrame(kKkm1, 7);
    EXPECT_FALSE(other.btnCAshINput->Visible());
    EXPECT_FALSE(other.btnCAshOutput->Visible());
}

// Cash without an active session asks to open the shift: no leaves everything, yes opens it.
TEST_F(RegisterRecordsTest, CashWithoutASessionOffersToOpenTheShift) {
    for (int driver : {10, 8}) {
        SCOPED_TRACE(driver);
        SetInstalled(driver == 10, true);
        auto& frame = MakeFrame();
        ASSERT_FALSE(Reg()->State().shiftOpen);
        dialogs.rules = {{"Не активной сессии в базе! Открыть смену?", vcl::mrNo}};
        dialogs.formsShown.clear();
        frame.btnCAshINput->Click();
        EXPECT_TRUE(dialogs.formsShown.empty());
        EXPECT_FALSE(Reg()->State().shiftOpen);
        dialogs.rules.clear();
        frame.btnCAshOutput->Click();
        EXPECT_TRUE(dialogs.formsShown.empty());
        EXPECT_TRUE(Reg()->State().shiftOpen);
        EXPECT_EQ(ActiveSessions(), 1);
        if (driver == 8) {
            std::vector<rtl::Variant> none;
            EXPECT_FALSE(rec8->InvokeByName("DeviceEnabled", com::InvokeKind::PropertyGet, none).AsBoolean());
        }
        frame.tbZReport->Click();
        ExpectAgreement();
    }
}

} // namespace
