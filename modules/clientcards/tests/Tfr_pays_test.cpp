// The payments frame of a client and its editor over the real server in-process: the rules of editing,
// deleting and detaching a payment as one table, the bonus deletion as one batch, additions through the
// editor, the rights and the client kind, the marks of the list.
#include "modules/clientcards/money/GridMarks.h"
#include "modules/clientcards/money/Tfr_pays.h"

#include "MoneyTestSupport.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/TRegistry.h"
#include "vcl/Clipbrd.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include "textfit/TextFit.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using clientcards::testing::AnswerDialogs;

using clientcards::Tfr_pays;
using clientcards::Tfr_userpays;

constexpr const char* kPay = "{5A000000-0000-4000-8000-000000000001}";
constexpr const char* kBonus = "{B0000000-0000-4000-8000-000000000001}";
constexpr const char* kCheck = "{C0000000-0000-4000-8000-000000000001}";
constexpr const char* kLink = "{D0000000-0000-4000-8000-000000000001}";
constexpr const char* kReport = "{E0000000-0000-4000-8000-000000000001}";


// Looks the editor up by component name. A cast of a null pointer gives null, so the one check
// covers both a missing component and one of another type. It throws instead of returning null
// because it is called inside modal handlers, where a null editor would be dereferenced at once.
Tfr_userpays& EditorOf(vcl::TCustomForm& form) {
    auto* editor = dynamic_cast<Tfr_userpays*>(form.FindComponent("fr_userpays"));
    if (!editor) throw std::runtime_error("no editor on the form");
    return *editor;
}

// Gives a test two clients, a frame set up for PC1 and a host dataset holding that client's
// bnrest. The order in a test is AddPayment, then Load, then the command: the frame sees rows
// written by direct SQL once it has loaded them.
class PaysTest : public common::testing::ExecutorTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    // Not an owning pointer: the frame is created with the form as its owner and is destroyed with
    // it, so it must not be used after the form is reset.
    Tfr_pays* frame = nullptr;
    // Stands for the dataset of the window that hosts the frame. Tests read bnrest from it to see
    // whether a command refreshed the host as well as the database.
    data::TClientDataSet host;
    std::unique_ptr<data::TDataSource> hostSource;

    // The base SetUp has to come first, since the statements below already use its connection and
    // worker. The host dataset is opened before the frame is made, so that HostSource points at
    // live data from the start.
    void SetUp() override {
        ExecutorTest::SetUp();
        // Urist is 0 for PC1 and 1 for PC2. The rights test relies on this to see the frame treat
        // the first as a natural person and the second not.
        Exec("insert into dbo.Clients (ID_Client, FAMIL, Urist) values ('PC1', N'Платежов П.П.', 0), "
             "('PC2', N'ООО Ромашка', 1)");
        // The table is created only where the database lacks it, so running this for a second test
        // on the same database does not fail.
        Exec("IF OBJECT_ID(N'dbo.AA_BONUS') IS NULL CREATE TABLE dbo.AA_BONUS (idbonus uniqueidentifier NULL)");
        work->OpenQuery("select ID_Client, bnrest from dbo.Clients where ID_Client='PC1'", "clHost", host);
        hostSource = std::make_unique<data::TDataSource>(&host);
        form = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_pays(form.get());
        frame->SqlWork().SetRemoteServer(&connection);
        frame->IdClient = "PC1";
        frame->Login = "kassir";
        frame->IdGlobalClinic = kClinic;
        // The group whose rights the frame looks up. The rights test grants to 7 and uses 8 as the
        // foreign group, so the numbers have to stay in step.
        frame->UserGroup = 7;
        frame->HostSource = hostSource.get();
    }
    // Goes from user to used: the form takes the frame with it, which holds the host source; the
    // source was built on the host dataset; the dataset is closed while the base's connection
    // still exists.
    void TearDown() override {
        form.reset();
        hostSource.reset();
        host.Close();
        ExecutorTest::TearDown();
    }
    std::string Scalar(const std::string& select) { return clientcards::testing::ScalarOf(*work, select); }
    // A null pointer becomes the bare word NULL and anything else a quoted literal. Nothing is
    // escaped, so it suits the constants above and not text that may hold a quote.
    static std::string Q(const char* id) { return id ? std::string("'") + id + "'" : "NULL"; }
    // Writes a payment of PC1 directly by SQL, past the editor and its rules. Null arguments
    // become SQL NULL, which is how a test says that the payment has no receipt, link, report or
    // bonus. A bonus key is written twice, in the payment and as a row of AA_BONUS, so that a
    // deletion can be checked on both sides.
    void AddPayment(const char* vidr, double vl, const char* check, const char* link, const char* report,
                    const char* bonus, const char* id = kPay) {
        Exec("insert into dbo.AA_B_PAYS (idpays, ID_CLIENTA, DTP, TYPEPAY, VL, idvidr, idcheck, idLink, idSvodReport, "
             "idbonus) values (" + Q(id) + ", 'PC1', '20240305 10:00:00', 1, " + std::to_string(vl) + ", " + Q(vidr) +
             ", " + Q(check) + ", " + Q(link) + ", " + Q(report) + ", " + Q(bonus) + ")");
        if (bonus) Exec("insert into dbo.AA_BONUS (idbonus) values (" + Q(bonus) + ")");
    }
    // An ASSERT in a helper leaves the helper and not the test: the failure is recorded, but the
    // caller's next line still runs.
    void Load() {
        frame->LoadPaysOfClient();
        ASSERT_EQ(frame->SqlWork().GetErrorText(), "");
    }
};

// ---- the rules of the commands as one table

enum class Cmd { Edit, Delete, FreeRegister, FreeReport, ChangeKind };

// Rows of the table fill this by position, so the order of the fields is part of the table. A bool
// added in the middle would shift the later ones without a compile error wherever the types still
// fit.
struct Rule {
    const char* name;
    const char* vidr;
    double vl;
    // The first four say what the payment is tied to; AddPayment gets a key for true and null for
    // false. The last one, flag, is the permission passed to SetCanEditReportedPays.
    bool reg, link, report, bonus, flag;
    Cmd cmd;
    std::vector<std::string> boxes; // in order
    std::set<std::string> no;      // questions answered No
    // outcome
    bool gone;           // the payment deleted
    bool changed;        // the editor's amount saved
    bool checkKept;      // idcheck still set (when it was)
    bool reportKept;     // idSvodReport still set (when it was)
    // Null means that the kind is not checked for this row. The rows that change or keep a kind
    // name the expected one.
    const char* vidrAfter;
    // Compared only for payments with a bonus; in the other rows the value has no effect.
    bool bonusRowKept;
};

constexpr const char* kCash = clientcards::kVidrCash;
constexpr const char* kCard = clientcards::kVidrCard;
constexpr const char* kTransfer = clientcards::kVidrTransfer;
constexpr const char* kBonusKind = clientcards::kVidrBonus;

// The questions are named because the same text serves twice: in boxes as the message expected and
// in no as the one to refuse. A literal repeated by hand could differ by a character, and the
// question would no longer be refused.
const char* const kEditReported = "Вы редактируете платеж, вошедший в суточный отчет! Продолжить ?";
const char* const kDeleteReported = "Вы хотите удалить платеж, вошедший в суточный отчет! Продолжить ?";
const char* const kDeleteAsk = "Вы действительно хотите удалить платеж?";
const char* const kBonusAsk = "Удаление платежа вернет бонус на бонусный счет!";
const char* const kFreeAsk = "Вы действительно хотите удалить связку между платежом и счетом?";
const char* const kReportAsk = "Вы действительно хотите отвязать платеж от суточного отчета?";

// The rows also fix which check wins when several apply. A payment with both a receipt and a
// report, without the flag, is stopped by the receipt on edit but by the report on delete. With
// the flag, delete first asks about the report and then still stops at the receipt. Refusing the
// bonus question does not cancel: the ordinary question follows, and the payment goes while its
// AA_BONUS row stays.
const std::vector<Rule> kRules = {
    // edit
    {"EditPlain", kCash, 500, false, false, false, false, false, Cmd::Edit, {}, {}, false, true, true, true, nullptr, true},
    {"EditBonus", kBonusKind, 100, false, false, false, true, false, Cmd::Edit, {"Бонусный платеж не редактируется!"}, {},
     false, false, true, true, nullptr, true},
    {"EditRegister", kCash, 500, true, false, false, false, false, Cmd::Edit,
     {"Платеж проведен через ККМ редактирование невозможно!"}, {}, false, false, true, true, nullptr, true},
    {"EditRegisterReportedComesFirst", kCash, 500, true, false, true, false, false, Cmd::Edit,
     {"Платеж проведен через ККМ редактирование невозможно!"}, {}, false, false, true, true, nullptr, true},
    {"EditLink", kCash, 500, false, true, false, false, true, Cmd::Edit,
     {"Платеж проведен через объединенный счет, редактирование невозможно!"}, {}, false, false, true, true, nullptr, true},
    {"EditReportedWithoutFlag", kCash, 500, false, false, true, false, false, Cmd::Edit,
     {"Редактирование платежа, вошедшего в суточный отчет запрещено!"}, {}, false, false, true, true, nullptr, true},
    {"EditReportedWithFlagLeavesTheReport", kCash, 500, false, false, true, false, true, Cmd::Edit, {kEditReported}, {},
     false, true, true, false, nullptr, true},
    {"EditReportedWithFlagAnsweredNo", kCash, 500, false, false, true, false, true, Cmd::Edit, {kEditReported},
     {kEditReported}, false, false, true, true, nullptr, true},
    // delete
    {"DeletePlain", kCash, 500, false, false, false, false, false, Cmd::Delete, {kDeleteAsk}, {}, true, false, true, true,
     nullptr, true},
    {"DeleteAnsweredNo", kCash, 500, false, false, false, false, false, Cmd::Delete, {kDeleteAsk}, {kDeleteAsk}, false,
     false, true, true, nullptr, true},
    {"DeleteRegisterReportedReportComesFirst", kCash, 500, true, false, true, false, false, Cmd::Delete,
     {"Удаление платежа, вошедшего в суточный отчет запрещено!"}, {}, false, false, true, true, nullptr, true},
    {"DeleteRegisterReportedWithFlag", kCash, 500, true, false, true, false, true, Cmd::Delete,
     {kDeleteReported, "Платеж проведен через ККМ удаление невозможно!"}, {}, false, false, true, true, nullptr, true},
    {"DeleteLink", kCash, 500, false, true, false, false, false, Cmd::Delete,
     {"Платеж проведен через объединенный счет, удаление невозможно!"}, {}, false, false, true, true, nullptr, true},
    {"DeleteReportedWithFlag", kCash, 500, false, false, true, false, true, Cmd::Delete, {kDeleteReported, kDeleteAsk},
     {}, true, false, true, true, nullptr, true},
    {"DeleteBonusGivesTheBonusBack", kBonusKind, 100, false, false, false, true, false, Cmd::Delete, {kBonusAsk}, {}, true,
     false, true, true, nullptr, false},
    {"DeleteBonusAnsweredNoGoesOnAsAnyPayment", kBonusKind, 100, false, false, false, true, false, Cmd::Delete,
     {kBonusAsk, kDeleteAsk}, {kBonusAsk}, true, false, true, true, nullptr, true},
    // detach from the register
    {"FreeRegister", kCash, 500, true, false, false, false, false, Cmd::FreeRegister, {kFreeAsk}, {}, false, false, false,
     true, nullptr, true},
    {"FreeRegisterReportedWithoutFlag", kCash, 500, true, false, true, false, false, Cmd::FreeRegister,
     {"Платеж вошел в сводный суточный отчет!"}, {}, false, false, true, true, nullptr, true},
    {"FreeRegisterReportedWithFlag", kCash, 500, true, false, true, false, true, Cmd::FreeRegister, {kFreeAsk}, {}, false,
     false, false, true, nullptr, true},
    {"FreeRegisterAnsweredNo", kCash, 500, true, false, false, false, false, Cmd::FreeRegister, {kFreeAsk}, {kFreeAsk},
     false, false, true, true, nullptr, true},
    // detach from the daily report
    {"FreeReport", kCash, 500, false, false, true, false, false, Cmd::FreeReport, {kReportAsk}, {}, false, false, true,
     false, nullptr, true},
    {"FreeReportOfARegisterPaymentDoesNothing", kCash, 500, true, false, true, false, false, Cmd::FreeReport, {}, {},
     false, false, true, true, nullptr, true},
    {"FreeReportOfAPaybackDoesNothing", kCash, -200, false, false, true, false, false, Cmd::FreeReport, {}, {}, false,
     false, true, true, nullptr, true},
    // card <-> bank transfer
    {"CardToTransfer", kCard, 500, false, false, false, false, false, Cmd::ChangeKind,
     {"Сменить вид оплаты картой на оплату через р/с?"}, {}, false, false, true, true, kTransfer, true},
    {"TransferToCard", kTransfer, 500, false, false, false, false, false, Cmd::ChangeKind,
     {"Сменить вид оплаты через р/с на оплату картой?"}, {}, false, false, true, true, kCard, true},
    {"CashKeepsItsKind", kCash, 500, false, false, false, false, false, Cmd::ChangeKind, {}, {}, false, false, true, true,
     kCash, true},
};

// PaysTest is already a gtest fixture, so the parameter is mixed in through WithParamInterface;
// TestWithParam would bring in a second Test base. SetUp and TearDown run anew for each row of the
// table.
class PaysRuleTest : public PaysTest, public ::testing::WithParamInterface<Rule> {};

// One body serves the whole table: it builds the payment from the flags, runs one command, then
// compares the boxes, the database row and the list.
TEST_P(PaysRuleTest, GivesTheMessageOrTheActionOfItsRule) {
    const Rule& r = GetParam();
    AddPayment(r.vidr, r.vl, r.reg ? kCheck : nullptr, r.link ? kLink : nullptr, r.report ? kReport : nullptr,
               r.bonus ? kBonus : nullptr);
    frame->SetCanEditReportedPays(r.flag);
    Load();
    AnswerDialogs dialogs;
    dialogs.no = r.no;
    // Plays the user in the editor: types 777 and presses OK. No row of the table starts with 777,
    // so finding it in VL proves that the editor was opened and its row saved, while the old
    // amount proves the opposite.
    dialogs.modal = [](vcl::TCustomForm& f) {
        EditorOf(f).edSumma->DataSource()->DataSet()->FieldByName("VL").SetAsFloat(777);
        f.SetModalResult(vcl::mrOk);
    };
    switch (r.cmd) {
    // EditPay takes the action as a number: 2 edits and 3 deletes here, and 1 adds in the tests
    // further down.
    case Cmd::Edit:
        frame->EditPay(2);
        break;
    case Cmd::Delete:
        frame->EditPay(3);
        break;
    case Cmd::FreeRegister:
        frame->RzToolButton1Click(nullptr);
        break;
    case Cmd::FreeReport:
        frame->N22Click(nullptr);
        break;
    case Cmd::ChangeKind:
        frame->N15Click(nullptr);
        break;
    }
    // The whole list is compared, so a box too many, one missing or two in the wrong order fails
    // the row just as a wrong text does.
    EXPECT_EQ(dialogs.texts, r.boxes);
    const std::string where = " from dbo.AA_B_PAYS where idpays='" + std::string(kPay) + "'";
    EXPECT_EQ(Scalar("select count(*)" + where), r.gone ? "0" : "1");
    // The columns are read only while the payment exists; after a deletion there is no row to take
    // an amount from.
    if (!r.gone) {
        EXPECT_EQ(std::stod(Scalar("select VL" + where)), r.changed ? 777 : r.vl);
        if (r.reg) {
            // A NULL key reads back as an empty string, hence the negation. For FreeRegister
            // checkKept is false, so empty() must be true; for FreeRegisterAnsweredNo it is true,
            // so empty() must be false.
            EXPECT_EQ(Scalar("select idcheck" + where).empty(), !r.checkKept);
        }
        if (r.report) {
            EXPECT_EQ(Scalar("select idSvodReport" + where).empty(), !r.reportKept);
        }
        if (r.vidrAfter) {
            EXPECT_TRUE(clientcards::SameVidr(Scalar("select idvidr" + where), r.vidrAfter));
        }
    }
    // The bonus row is looked up by its own key, apart from the payment: after
    // DeleteBonusGivesTheBonusBack the count is 0, after DeleteBonusAnsweredNoGoesOnAsAnyPayment
    // it is 1 although the payment is gone in both.
    if (r.bonus) {
        EXPECT_EQ(Scalar("select count(*) from dbo.AA_BONUS where idbonus='" + std::string(kBonus) + "'"),
                  r.bonusRowKept ? "1" : "0");
    }
    // the list shows what the database holds
    EXPECT_EQ(frame->clSListPays->RecordCount(), r.gone ? 0 : 1);
}

// Uses the rule's name as the test's name. gtest accepts only letters, digits and underscores
// there and wants the names unique, so a new row needs a name of that form.
INSTANTIATE_TEST_SUITE_P(Rules, PaysRuleTest, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the bonus deletion: one batch, all or nothing

TEST_F(PaysTest, BonusDeletionWithAFailingSecondStatementLeavesAllThreeRowsAndShowsTheErrorOnce) {
    AddPayment(kBonusKind, 100, nullptr, nullptr, nullptr, kBonus);
    Load();
    auto* proxy = connection.proxy.get();
    // Puts a handler in front of the server's execute call. It changes the command text in place
    // and passes it to proxy->inner; going through the proxy itself would land in this handler
    // again.
    proxy->local["as_execute"] = [proxy](std::span<rtl::Variant> args) {
        std::string text = args[1].AsString();
        // The condition put after WHERE divides by zero, which fails when the statement runs and
        // not when the batch is parsed. The statement before it has therefore already done its
        // work, and only a rollback can restore the row. If the wording of the batch changes, the
        // search finds nothing and the deletion simply succeeds.
        const std::string second = "DELETE FROM AA_B_PAYS WHERE ";
        if (const auto at = text.find(second); at != std::string::npos)
            text.replace(at, second.size(), second + "1/0=1 AND ");
        args[1] = rtl::Variant(text);
        return proxy->inner->InvokeByName("AS_Execute", com::InvokeKind::Method, args);
    };
    AnswerDialogs dialogs;
    frame->EditPay(3);
    // Removed as soon as the command is over, so that the reads below go to the server without the
    // handler.
    proxy->local.erase("as_execute");
    // Two boxes are the question and one error message; a second report of the same failure would
    // make three. The ASSERT also guards the indexes that follow.
    ASSERT_EQ(dialogs.texts.size(), 2u);
    EXPECT_EQ(dialogs.texts[0], kBonusAsk);
    EXPECT_NE(dialogs.texts[1].find("Divide by zero"), std::string::npos) << dialogs.texts[1];
    const std::string where = " from dbo.AA_B_PAYS where idpays='" + std::string(kPay) + "'";
    EXPECT_EQ(Scalar("select count(*)" + where), "1");
    EXPECT_TRUE(clientcards::SameVidr(Scalar("select idbonus" + where), kBonus)); // the first statement undone
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_BONUS"), "1");
}

TEST_F(PaysTest, BonusDeletionIsSentAsOneBatch) {
    AddPayment(kBonusKind, 100, nullptr, nullptr, nullptr, kBonus);
    Load();
    AnswerDialogs dialogs;
    // Cleared after Load, so that the texts counted below come from the deletion alone.
    connection.proxy->commandTexts.clear();
    frame->EditPay(3);
    const auto& texts = connection.proxy->commandTexts;
    int batches = 0;
    // Any command that mentions AA_BONUS must be the whole batch word for word. Sending the
    // statements one by one would fail on the text, and sending the batch twice would fail on the
    // count.
    for (const auto& t : texts)
        if (t.find("AA_BONUS") != std::string::npos) {
            ++batches;
            EXPECT_EQ(t, frame->BonusDeletionBatch(kPay, kBonus));
        }
    EXPECT_EQ(batches, 1);
    // The client's only payment, 100, is gone, so the rest must come out as 0.
    EXPECT_EQ(Scalar("select bnrest from dbo.Clients where ID_Client='PC1'"), "0");
}

// ---- additions through the editor

TEST_F(PaysTest, AdditionsSaveTheEditorsRowWithTheClientLoginFilialAndKindOfTheirCommand) {
    // The value 4 written here is what the saved payments are expected to carry in IDClinik, so it
    // has to be in place before the menu items are clicked. The true in OpenKey creates the key if
    // it is absent.
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true));
    reg.WriteInteger("IDF", 4);
    Load();
    // The tag labels the case in a failure message and also makes its document number, by which
    // the saved row is found again.
    struct Case {
        int tag;
        vcl::TMenuItem* item;
        const char* vidr;
        double amount;
    };
    for (const Case& c : {Case{1, frame->N1, kCash, 1500}, Case{11, frame->N11, kTransfer, 2500.5}}) {
        SCOPED_TRACE(c.tag);
        // Made anew for each case, so the captions and texts checked below hold nothing from the
        // case before.
        AnswerDialogs dialogs;
        dialogs.modal = [&](vcl::TCustomForm& f) {
            auto& row = *EditorOf(f).edSumma->DataSource()->DataSet();
            // The editor must receive a row already in insert state: the handler only fills in
            // fields, and the client, login and kind checked below have to come from the frame.
            EXPECT_EQ(row.State(), data::TDataSetState::dsInsert);
            row.FieldByName("VL").SetAsFloat(c.amount);
            row.FieldByName("DOCNOMBER").SetAsString("П-" + std::to_string(c.tag));
            f.SetModalResult(vcl::mrOk);
        };
        c.item->Click();
        EXPECT_EQ(dialogs.modalCaptions, std::vector<std::string>{"Ввод нового платежа"});
        EXPECT_EQ(dialogs.texts, std::vector<std::string>{});
        // The match is exact, so the search for П-1 does not also find П-11 of the second case.
        const std::string where = " from dbo.AA_B_PAYS where DOCNOMBER=N'П-" + std::to_string(c.tag) + "'";
        EXPECT_EQ(Scalar("select ID_CLIENTA" + where), "PC1");
        EXPECT_EQ(Scalar("select Userlog" + where), "kassir");
        EXPECT_EQ(Scalar("select IDClinik" + where), "4");
        EXPECT_TRUE(clientcards::SameVidr(Scalar("select idvidr" + where), c.vidr));
        EXPECT_TRUE(clientcards::SameVidr(Scalar("select idglobal_Clinic" + where), kClinic));
    }
    // the rest recomputed and the host's data shown afresh
    EXPECT_EQ(std::stod(Scalar("select bnrest from dbo.Clients where ID_Client='PC1'")), 4000.5);
    // The test never reopens the host dataset, so 1500 + 2500.5 = 4000.5 can appear here only if
    // the frame refreshed it through HostSource.
    EXPECT_EQ(host.FieldByName("bnrest").AsFloat(), 4000.5);
    EXPECT_EQ(frame->clSListPays->RecordCount(), 2);
}

TEST_F(PaysTest, ACancelledAdditionSavesNothingButTheRestIsStillRecomputed) {
    // Inserted after the host dataset was opened, so the host does not know of these 300 yet.
    // Seeing them after the cancel shows that the recomputation and the refresh ran without a
    // save.
    AddPayment(kCash, 300, nullptr, nullptr, nullptr, nullptr);
    Load();
    AnswerDialogs dialogs; // the editor cancelled
    frame->EditPay(1);
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_B_PAYS"), "1");
    EXPECT_EQ(host.FieldByName("bnrest").AsFloat(), 300);
}

TEST_F(PaysTest, AFailedSaveIsOfferedAndCopiedToTheClipboard) {
    Load();
    // Emptied first, so that the error text found at the end must come from this failure.
    vcl::Clipboard().SetAsText("");
    auto* proxy = connection.proxy.get();
    // Only the command that names the saving procedure fails; the rest go on to the server. That
    // way the error shown belongs to the save and not to loading or recomputing.
    proxy->local["as_execute"] = [proxy](std::span<rtl::Variant> args) {
        if (args[1].AsString().find("pr_cl_tab_ins_repl_AA_B_PAYS") != std::string::npos)
            com::RaiseOleError(com::E_FAIL, "Сервер недоступен", "pelmora");
        return proxy->inner->InvokeByName("AS_Execute", com::InvokeKind::Method, args);
    };
    AnswerDialogs dialogs;
    dialogs.modal = [](vcl::TCustomForm& f) {
        EditorOf(f).edSumma->DataSource()->DataSet()->FieldByName("VL").SetAsFloat(100);
        f.SetModalResult(vcl::mrOk);
    };
    frame->EditPay(1);
    proxy->local.erase("as_execute");
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_B_PAYS"), "0");
    // the worker's offer: the question, the text, the offer to copy it
    ASSERT_EQ(dialogs.texts.size(), 3u);
    // No question is refused here, so the offer runs to its end: show the text, then copy it. The
    // third box is covered by the count alone, and its effect by the clipboard.
    EXPECT_EQ(dialogs.texts[0], "Ошибка выполнения запроса. Показать текст ошибки?");
    EXPECT_NE(dialogs.texts[1].find("Сервер недоступен"), std::string::npos) << dialogs.texts[1];
    EXPECT_NE(vcl::Clipboard().AsText().find("Сервер недоступен"), std::string::npos);
}

// ---- rights and the kind of client

TEST_F(PaysTest, RightsOfTheGroupAndTheClientKindSetTheCommands) {
    // The two cases complement each other: a right granted in one is missing in the other, so each
    // of the four commands is seen both allowed and denied.
    struct Case {
        std::set<std::string> granted;
        const char* client;
    };
    const std::vector<Case> cases = {
        {{clientcards::kRightAddPay, clientcards::kRightFreePay}, "PC1"},
        {{clientcards::kRightEditPay, clientcards::kRightDeletePay}, "PC2"},
    };
    for (const auto& c : cases) {
        // Rights granted in the previous pass would otherwise stay and allow more than this case
        // lists.
        Exec("delete from dbo.MKN_MKOBJCL");
        for (const auto& g : c.granted)
            Exec("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) values ('" + g + "', 7, 1)");
        // another group's right changes nothing
        Exec("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) values ('" + std::string(clientcards::kRightEditPay) +
             "', 8, 1)");
        // The same frame is reused, so the second Load must also take back what the first one
        // allowed.
        frame->IdClient = c.client;
        Load();
        EXPECT_EQ(frame->btnAdd->Enabled(), c.granted.count(clientcards::kRightAddPay) == 1);
        EXPECT_EQ(frame->btnEdit->Enabled(), c.granted.count(clientcards::kRightEditPay) == 1);
        EXPECT_EQ(frame->btnDelete->Enabled(), c.granted.count(clientcards::kRightDeletePay) == 1);
        // This right hides the button altogether, while the other three only disable theirs.
        EXPECT_EQ(frame->RzToolButton1->Visible(), c.granted.count(clientcards::kRightFreePay) == 1);
        const bool fisik = std::string(c.client) == "PC1";
        EXPECT_EQ(frame->IsClientFisik(), fisik);
        EXPECT_EQ(frame->miDepositCard->Enabled(), fisik);
        EXPECT_EQ(frame->miDepositTransfer->Enabled(), fisik);
        EXPECT_EQ(frame->miSBP->Enabled(), fisik);
        // A cash deposit stays available to both kinds of client, unlike the three items above.
        EXPECT_TRUE(frame->miDepositCash->Enabled());
    }
}

// ---- the editor

TEST_F(PaysTest, EditorListsOnlyTheDoctorsNamesAndEnterWalksTheFieldsToOk) {
    // Gives the user a filled mkpas, the column that must not reach the editor's list of doctors.
    Exec("insert into dbo.mkuser (mklog, mkpas, IDDoctor, NameDoc) values (N'doc', N'secret', 12, N'Доктор Д.Д.')");
    vcl::TForm f(nullptr);
    data::TClientDataSet row;
    data::TDataSource source(&row);
    auto* editor = new Tfr_userpays(&f, &source);
    editor->SqlWork().SetRemoteServer(&connection);
    editor->LoadLists();
    ASSERT_TRUE(editor->clDoctors->Active());
    EXPECT_EQ(editor->clDoctors->Fields().Count(), 2);
    for (int i = 0; i < editor->clDoctors->Fields().Count(); ++i)
        EXPECT_NE(rtl::LowerCase(editor->clDoctors->Fields()[i].FieldName()), "mkpas");
    // The list of doctors may depend on the row inserted above, but these three must have rows
    // without any help from the test.
    for (const auto* ds : {editor->clKindPay, editor->clKassa, editor->clVidr}) {
        EXPECT_TRUE(ds->Active());
        EXPECT_FALSE(ds->IsEmpty());
    }
    EXPECT_FALSE(editor->cbVidPay->Enabled());
    // A control can take the focus only on a visible form, so the form is shown before the walk
    // along the chain.
    f.Show();
    const auto chain = editor->EnterChain();
    ASSERT_EQ(chain.back(), editor->btnOk);
    chain.front()->SetFocus();
    // Stops one short of the end, because the last control, btnOk, has no next one: a chain of n
    // controls takes n - 1 presses of Enter.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        // KeyDown takes the key by reference and a handler may zero it, so it is set again for
        // each press.
        int key = vcl::VK_RETURN;
        chain[i]->KeyDown(key, {});
        EXPECT_TRUE(chain[i + 1]->Focused()) << i;
    }
}

// The dates run from 1 to 6 March in the order of the cases below, and the list is expected in
// that order: row n of the list is checked against case n.
TEST_F(PaysTest, EachPaymentShowsTheMarksOfItsReportRegisterKindBillAndAdvance) {
    Exec("insert into dbo.AA_B_PAYS (idpays, ID_CLIENTA, DTP, TYPEPAY, VL, idvidr, idcheck, idLink, "
         "idSvodReport, ID_BILL, "
         "isPrepaid, isReturnPrepaid) values "
         "(NEWID(), 'PC1', '20240301', 1, 100, '" +
         std::string(kCash) +
         "', NULL, NULL, NULL, NULL, NULL, NULL), "
         "(NEWID(), 'PC1', '20240302', 1, 200, '" +
         kCard + "', '" + kCheck + "', NULL, '" + kReport +
         "', 5, NULL, NULL), "
         "(NEWID(), 'PC1', '20240303', 1, 300, '" +
         kTransfer + "', NULL, '" + kLink +
         "', NULL, 6, 1, NULL), "
         "(NEWID(), 'PC1', '20240304', 1, 400, '" +
         kBonusKind +
         "', NULL, NULL, NULL, NULL, 1, NULL), "
         "(NEWID(), 'PC1', '20240305', 1, 500, '" +
         kCash +
         "', NULL, NULL, NULL, NULL, 1, 1), "
         "(NEWID(), 'PC1', '20240306', 1, -50, NULL, NULL, NULL, NULL, NULL, 1, NULL)");
    Load();
    using namespace clientcards;
    // The value -1 means no picture. The sum column shows one mark even when several apply: in row
    // 3 the link wins over the advance, in row 5 the returned advance over the advance, and in row
    // 6 the negative amount, -50, over the advance. Row 6 also has no kind, so its kind mark is
    // absent.
    struct Case {
        int report, reg, kind, bill, sum;
        bool linkOverBill;
    } cases[] = {{-1, -1, kMarkCash, -1, -1, false},
                 {kMarkReportSent, kMarkRegister, kMarkCard, kMarkBill, -1, false},
                 {-1, -1, kMarkTransfer, kMarkBill, kMarkLinked, true},
                 {-1, -1, kMarkBonus, -1, kMarkAdvance, false},
                 {-1, -1, kMarkCash, -1, kMarkReturnedAdvance, false},
                 {-1, -1, -1, -1, kMarkPayback, false}};
    ASSERT_EQ(frame->clSListPays->RecordCount(), 6);
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(++row);
        // Record numbers start at 1, and the marks are asked of the current record, so the move
        // has to come before the checks.
        frame->clSListPays->SetRecNo(row);
        EXPECT_EQ(frame->MarkImageOf("idSvodReport"), c.report);
        EXPECT_EQ(frame->MarkImageOf("idcheck"), c.reg);
        EXPECT_EQ(frame->MarkImageOf("idvidr"), c.kind);
        EXPECT_EQ(frame->MarkImageOf("id_bill"), c.bill);
        EXPECT_EQ(frame->LinkMarkShown(), c.linkOverBill);
        EXPECT_EQ(frame->MarkImageOf("isPrepaid"), c.sum);
        EXPECT_EQ(frame->MarkImageOf("VL"), -1) << "the amount is text";
    }
    // painted: a picture per mark shown, no key or flag written as text in a mark column
    frame->SetBounds(0, 0, 1400, 400);
    form->SetBounds(0, 0, 1400, 400);
    int pictures = 0;
    for (const auto& op : frame->DBGridEh1->PaintToOps()) {
        if (op.Kind == vcl::TDrawKind::Picture) ++pictures;
        EXPECT_FALSE(op.Kind == vcl::TDrawKind::Text && (op.Text == kCheck || op.Text == kReport)) << op.Text;
    }
    // The sum follows the cases: five rows have a kind, rows 2 and 3 have a bill, row 3 has the
    // link over its bill, row 2 alone has a receipt and a report, and rows 3 to 6 have a mark in
    // the sum column, 14 pictures together. A new payment above changes these numbers too.
    EXPECT_EQ(pictures, 5 + 2 + 1 + 1 + 1 + 4) << "kinds, bills, link, register, report, sums";
}

// The frame made under the real fonts (the fonts come before the fixture's frame).
class PaysFitTest : public PaysTest {
protected:
    // A member is built with the fixture object, before gtest calls SetUp, where the form and
    // frame are made. Creating the fonts in the test body would be too late for that.
    textfit::RealFonts fonts;
};

// Under the real fonts the payments' grid and bar show their captions whole; the payments' own texts
// (a date, a clinic) clip in their cells by design.
TEST_F(PaysFitTest, TheFrameShowsItsCaptionsWhole) {
    AddPayment(kCash, 1500, kCheck, nullptr, kReport, nullptr);
    Load();
    // The form gets its size first and the frame then fills it, so the captions are measured at a
    // width of 1000, narrower than the 1400 of the marks test.
    form->SetBounds(0, 0, 1000, 500);
    frame->SetAlign(vcl::alClient);
    const auto report = textfit::CutCaptions(*frame);
    EXPECT_TRUE(report.cut.empty()) << textfit::Describe(report.cut);
}

} // namespace
