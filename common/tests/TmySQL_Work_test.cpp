/*
 * Tests the executor's batch operations, error list, provider making, look-ups and button right
 * against the fixture's server. A batch goes through a provider made under a name, and its result
 * arrives in a client dataset. The four batch operations share one error list but treat it
 * differently: they clear, replace, keep or stack entries, so the order of calls matters within a
 * test. Look-ups mostly raise their failure, while some show a box and return a fallback value.
 * The connection's proxy records calls and commands and can refuse methods or answer them locally,
 * and scripted dialogs supply the user's answers.
 */
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/TypInfo.h"

#include <regex>

namespace {

using common::TmySQL_Work;
using common::testing::ExecutorTest;

// The table does not exist, so the batch fails on the server in the same way wherever it is used.
const char* const kBadTable = "select * from dbo.no_such_table";

// The engine's message for a batch, as the executor receives it.
std::string MessageOf(TmySQL_Work& work, const std::string& batch) {
    // The batch is really executed here, and the error list is emptied before returning. Callers
    // must therefore fetch their expected messages before they put entries into the list.
    data::TClientDataSet ds;
    work.OpenQuery(batch, "clProbe", ds);
    std::string text = work.Errors().Count() ? work.Errors()[0] : std::string();
    work.Errors().Clear();
    // OpenQuery stores message, CR and batch as one entry, so the part before the first CR is the
    // message. A batch that succeeds gives an empty text.
    auto cut = text.find('\r');
    return cut == std::string::npos ? text : text.substr(0, cut);
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class SqlWorkTest : public ExecutorTest {};

// ---- the four batch operations and the error list

TEST_F(SqlWorkTest, OpenQueryOpensUnderDsAndItsNameAndCollectsAFailureAboveTheBatch) {
    // The same dataset is used for a success, a failure and another success, to show that no state
    // of one call leaks into the next.
    data::TClientDataSet ds;
    work->OpenQuery("select namefilial from dbo.repl_fn_tab_listClinic()", "clMyList", ds);
    EXPECT_EQ(work->ErrorCount(), 0);
    ASSERT_TRUE(ds.Active());
    // The provider name is the given name with "ds" in front.
    EXPECT_EQ(ds.ProviderName(), "dsclMyList");
    EXPECT_EQ(ds.FieldByName("namefilial").AsString(), "Клиника на Садовой");

    const std::string message = MessageOf(*work, kBadTable);
    ASSERT_FALSE(message.empty());
    // The dataset was open from the first query. A failed query must leave it closed, so that old
    // rows cannot pass for the new result.
    work->OpenQuery(kBadTable, "clMyList", ds);
    EXPECT_FALSE(ds.Active());
    // An entry joins message and batch with a lone CR, while the full text ends the entry with CR
    // LF.
    EXPECT_EQ(ErrorList(), std::vector<std::string>{message + "\r" + kBadTable});
    EXPECT_EQ(work->GetErrorText(), message + "\r" + kBadTable + "\r\n");

    // The next OpenQuery clears the list first.
    work->OpenQuery("select 1 as one", "clMyList", ds);
    EXPECT_EQ(work->ErrorCount(), 0);
    EXPECT_EQ(ds.FieldByName("one").AsInteger(), 1);
}

TEST_F(SqlWorkTest, OpenQueryExeprReplacesTheListByTheMessageAloneAndKeepsItOnSuccess) {
    // Fetched first, because MessageOf clears the list and would remove the "earlier" entry.
    const std::string message = MessageOf(*work, kBadTable);
    work->Errors().Add("earlier");
    data::TClientDataSet ds;
    work->OpenQueryExepr("select 2 as two", ds);
    // The caller gives no name here: the provider is always the one called clExepr.
    EXPECT_EQ(ds.ProviderName(), "dsclExepr");
    EXPECT_EQ(ds.FieldByName("two").AsInteger(), 2);
    EXPECT_EQ(ErrorList(), std::vector<std::string>{"earlier"}) << "not cleared first";
    work->OpenQueryExepr(kBadTable, ds);
    EXPECT_FALSE(ds.Active());
    // The failure removes "earlier" and leaves only the message, without the batch that OpenQuery
    // would add.
    EXPECT_EQ(ErrorList(), std::vector<std::string>{message});
}

TEST_F(SqlWorkTest, ExecSQLReplacesTheListByMessageBlankBatchAndKeepsItAfterASuccess) {
    const std::string bad = "insert into dbo.no_such_table values (1)";
    const std::string message = MessageOf(*work, bad);
    work->ExecSQL(bad);
    // The separator is a blank here, not the CR that OpenQuery uses.
    EXPECT_EQ(ErrorList(), std::vector<std::string>{message + " " + bad});
    work->ExecSQL("create table dbo.t_exec (id int not null primary key)");
    EXPECT_EQ(ErrorList(), std::vector<std::string>{message + " " + bad})
        << "a success keeps the first error";
    // The second insert repeats key 1, so the batch fails even on an empty table. That also holds
    // for the second run, after MessageOf has already executed it once.
    const std::string dup = "insert into dbo.t_exec values (1); insert into dbo.t_exec values (1)";
    const std::string dupMessage = MessageOf(*work, dup);
    work->ExecSQL(dup);
    EXPECT_EQ(ErrorList(), std::vector<std::string>{dupMessage + " " + dup});
}

// Failures pile up with the newest on top, so a series of batches can run on and be judged at the
// end.
TEST_F(SqlWorkTest, ExecSQLCollectStacksBatchAboveMessageForEveryFailure) {
    const std::string first = "insert into dbo.no_such_table values (1)";
    const std::string second = "update dbo.no_other_table set x = 1";
    // Both messages are fetched before the collecting starts, since a later MessageOf would wipe
    // the collected entries.
    const std::string m1 = MessageOf(*work, first), m2 = MessageOf(*work, second);
    work->ExecSQLCollect(first);
    work->ExecSQLCollect("create table dbo.t_collect (id int null)");
    work->ExecSQLCollect(second);
    // After the first failure the list is {first, m1}. The create table adds nothing, and the
    // second failure goes in front, giving {second, m2, first, m1}.
    EXPECT_EQ(ErrorList(), (std::vector<std::string>{second, m2, first, m1}));
    data::TClientDataSet ds;
    work->OpenQuery("select count(*) from dbo.t_collect", "clCnt", ds);
    EXPECT_EQ(work->ErrorCount(), 0) << "the successful batch ran";
}

// The result is a length, not a number of entries: an entry counts its characters plus two for CR
// LF. So "abc" gives 5, and "a" with "bc" gives 3 + 4 = 7. The six Cyrillic letters give 8, which
// shows that characters are counted and not UTF-8 bytes. Even an empty entry gives 2, so zero
// means an empty list.
TEST_F(SqlWorkTest, ErrorCountIsTheLengthOfTheTextInCharacters) {
    struct Case {
        std::vector<std::string> entries;
        int count;
    } cases[] = {{{}, 0}, {{"abc"}, 5}, {{"Ошибка"}, 8}, {{"a", "bc"}, 7}, {{""}, 2}};
    for (const auto& c : cases) {
        work->Errors().Clear();
        work->Errors().AddStrings(c.entries);
        EXPECT_EQ(work->ErrorCount(), c.count) << c.entries.size();
    }
}

// Walks through the question, the error text and the last box, which depends on the length of the
// text. The text includes the closing CR LF: eight characters make 10 and the text is shown again,
// nine make 11 and the clipboard is offered.
TEST_F(SqlWorkTest, ShowErrorsAsksShowsAndOffersTheClipboardForLongerTexts) {
    // One run of the dialogue: the collected entry, the answers in the order of the boxes, and the
    // boxes expected. An empty entry means that nothing is collected, so no box may appear.
    struct Case {
        const char* name;
        std::string entry; // the text is entry + CR LF
        std::vector<int> answers;
        std::vector<std::string> boxes; // texts shown, in order
        bool copied;
    };
    const std::string ask = "Ошибка выполнения запроса. Показать текст ошибки?";
    const std::string copy = "Текст скопировать в буфер?";
    const std::vector<Case> cases = {
        {"nothing collected", "", {}, {}, false},
        {"declined", "12345678", {vcl::mrNo}, {ask}, false},
        {"10 characters: shown twice",
         "12345678",
         {vcl::mrYes, vcl::mrOk, vcl::mrOk},
         {ask, "12345678\r\n", "12345678\r\n"},
         false},
        {"11 characters: copied",
         "123456789",
         {vcl::mrYes, vcl::mrOk, vcl::mrYes},
         {ask, "123456789\r\n", copy},
         true},
        {"11 characters: not copied",
         "123456789",
         {vcl::mrYes, vcl::mrOk, vcl::mrNo},
         {ask, "123456789\r\n", copy},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The executor lives through the whole loop, so the entry of the previous case has to go
        // first.
        work->Errors().Clear();
        if (!c.entry.empty()) work->Errors().Add(c.entry);
        // A known text in the clipboard makes it visible whether the call wrote to it.
        vcl::Clipboard().SetAsText("before");
        // The script must exist before ShowErrors runs. A new one per case starts without leftover
        // answers or recorded boxes.
        vcl::TDialogScript script;
        for (int a : c.answers)
            script.Answer(a);
        work->ShowErrors();
        EXPECT_EQ(script.Texts(), c.boxes);
        // The script keeps its own account of dialogs that did not go as prepared; an empty text
        // means that answers and boxes matched.
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(vcl::Clipboard().AsText(), c.copied ? c.entry + "\r\n" : "before");
        EXPECT_EQ(work->Errors().Count(), c.entry.empty() ? 0 : 1) << "the list stays";
        // Three boxes mean that the user asked to see the text. The first is the error question
        // with Yes and No, the second a plain message.
        if (c.boxes.size() == 3) {
            EXPECT_EQ(script.Shown()[0].Request.Icon, vcl::TDialogIcon::Error);
            EXPECT_EQ(script.Shown()[0].Request.Buttons, (std::vector<std::string>{"Yes", "No"}));
            EXPECT_EQ(script.Shown()[1].Request.Kind, vcl::TDialogKind::ShowMessage);
            // The last box is either the clipboard question, a warning with Yes and No, or the
            // repeated text, an error with only OK.
            const auto& last = script.Shown()[2].Request;
            EXPECT_EQ(last.Icon,
                      c.copied || c.boxes[2] == copy ? vcl::TDialogIcon::Warning : vcl::TDialogIcon::Error);
            EXPECT_EQ(last.Buttons, c.boxes[2] == copy ? (std::vector<std::string>{"Yes", "No"})
                                                       : (std::vector<std::string>{"OK"}));
        }
    }
}

// ---- provider making

TEST_F(SqlWorkTest, ProvidersFallBackFromMakeProviderRToMakeProviderToMakePr) {
    // Making a provider tries up to three server methods, going on to the next only when the
    // previous one fails. The recorded calls give the order.
    auto& proxy = *connection.proxy;
    // A set-up of the server: the methods it refuses, in lower case, and whether it knows
    // MakeProviderR. The expected calls keep the spelling used by the executor.
    struct Case {
        const char* name;
        std::set<std::string> refused;
        bool knowsR;
        std::vector<std::string> calls;
    } cases[] = {
        {"the application server", {}, false, {"MakeProviderR", "MakeProvider"}},
        {"a server with MakeProviderR", {}, true, {"MakeProviderR"}},
        {"a server with none", {"makeprovider"}, false, {"MakeProviderR", "MakeProvider", "MakePr"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are replaced for each case, so a refusal or handler from the previous one
        // does not carry over.
        proxy.refused = c.refused;
        proxy.local.clear();
        // A local handler answers in place of the server; returning without an exception is enough
        // for the executor to stop trying further methods.
        if (c.knowsR) proxy.local["makeproviderr"] = [](std::span<rtl::Variant>) { return rtl::Variant(); };
        proxy.calls.clear();
        EXPECT_NO_THROW(work->MakeProvider("clFallback"));
        // Even in the last case, where no method works, MakeProvider does not raise; the trouble
        // shows up later, when the provider is used.
        EXPECT_EQ(proxy.calls, c.calls);
    }
    // Dropping is best effort: the call is attempted under this name, and its failure is
    // swallowed.
    proxy.calls.clear();
    EXPECT_NO_THROW(work->DropProvider("clFallback")) << "the server has no DellProvider";
    EXPECT_EQ(proxy.calls, std::vector<std::string>{"DellProvider"});
}

TEST_F(SqlWorkTest, AServerWithoutProviderMakingLeavesTheFailureToTheBatch) {
    // Refusing this one method is enough, as the other two are not known to the server either.
    connection.proxy->refused = {"makeprovider"};
    data::TClientDataSet ds;
    work->OpenQuery("select 1", "clNeverMade", ds);
    ASSERT_EQ(work->Errors().Count(), 1);
    // OpenQuery goes on after the failed provider making, so the one entry comes from the batch
    // and carries its text after the CR.
    EXPECT_NE(work->Errors()[0].find("\rselect 1"), std::string::npos);
    EXPECT_THROW(work->NewGUID(), rtl::EOleException) << "the two-step look-ups raise";
    EXPECT_THROW(work->GetServerTime(), rtl::EOleException);
    EXPECT_THROW(work->GetClinicID(), rtl::EOleException);
    EXPECT_THROW(work->GetClinicName(), rtl::EOleException);
    EXPECT_THROW(work->GetDBNameID(), rtl::EOleException);
    EXPECT_THROW(work->GetMenuParamValue("{A0000000-0000-0000-0000-000000000001}"), rtl::EOleException)
        << "MakeProvider alone, its failure raised";
    EXPECT_THROW(work->CheckElementAccess("{A0000000-0000-0000-0000-000000000001}"), rtl::EOleException);

    // The second step's failure: ExecSQL replaces the list, ExecSQLCollect inserts it and copies it.
    work->Errors().Clear();
    // The old entry shows that ExecSQL replaces the list instead of adding to it.
    work->Errors().Add("old");
    work->ExecSQL("select 1");
    ASSERT_EQ(work->Errors().Count(), 1) << "the execution's failure replaced the second step's";
    EXPECT_TRUE(rtl::EndsText(" select 1", work->Errors()[0])) << work->Errors()[0];
    work->Errors().Clear();
    // Emptied so that the text found afterwards can only come from ExecSQLCollect.
    vcl::Clipboard().SetAsText("");
    work->ExecSQLCollect("select 1");
    // Three entries come from two failures: the batch and the message of its execution lie above
    // "Unknown name.", which the earlier provider step had put in first. Only that provider
    // failure is copied to the clipboard.
    ASSERT_EQ(work->Errors().Count(), 3);
    EXPECT_EQ(work->Errors()[0], "select 1");
    EXPECT_EQ(work->Errors()[2], "Unknown name.");
    EXPECT_EQ(vcl::Clipboard().AsText(), "Unknown name.\r\n");

    vcl::TDialogScript script;
    // OpenQueryExepr reports the provider failure in a box, so plain messages must be accepted
    // before the call.
    script.SetAcceptPlainMessages(true);
    work->OpenQueryExepr("select 1", ds);
    EXPECT_EQ(script.Texts(), std::vector<std::string>{"Unknown name."});
}

TEST_F(SqlWorkTest, AnUnconnectedExecutorCollectsTheConnectionFailure) {
    // With no connection, the failure is collected like that of a bad batch and does not escape as
    // an exception.
    TmySQL_Work own(nullptr);
    data::TClientDataSet ds;
    own.OpenQuery("select 1", "clAlone", ds);
    EXPECT_EQ(own.Errors().Count(), 1);
    EXPECT_FALSE(ds.Active());
}

// ---- look-ups

TEST_F(SqlWorkTest, ServerAndClinicLookUps) {
    // The id has to come in braces with upper-case hex digits, the form the other ids in these
    // tests use.
    EXPECT_TRUE(
        std::regex_match(work->NewGUID(), std::regex(R"(\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\})")));
    // The time is text in ISO form with a T in the middle; the fraction of a second may be absent.
    EXPECT_TRUE(
        std::regex_match(work->GetServerTime(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?)")));
    EXPECT_EQ(work->GetClinicID(), kClinic);
    EXPECT_EQ(work->GetClinicName(), "Клиника на Садовой");
    EXPECT_EQ(work->GetDBNameID(), "clinic");
    // The three results differ in meaning: 1 is the clinic's number, 0 a valid id that belongs to
    // no clinic, and -1 an id that cannot be read as a GUID.
    EXPECT_EQ(work->GetFilialId(kClinic), 1);
    EXPECT_EQ(work->GetFilialId("{00000000-0000-0000-0000-000000000001}"), 0) << "no clinic";
    EXPECT_EQ(work->GetFilialId("not a guid"), -1);
    // Codes count up separately per name, so asking for Pacients starts at 1 although Clients has
    // already reached 2.
    EXPECT_EQ(work->GenerateCode("Clients"), "1");
    EXPECT_EQ(work->GenerateCode("Clients"), "2");
    EXPECT_EQ(work->GenerateCode("Pacients"), "1");
    const auto& calls = connection.proxy->calls;
    // None of these look-ups needed the last fallback method of provider making.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "MakePr"), 0);
}

TEST_F(SqlWorkTest, LookUpsRaiseTheServersFailure) {
    // Removing these objects makes the server itself fail, with the connection and the providers
    // still working.
    Exec("drop function dbo.getClinicID");
    Exec("drop function dbo.getDBNameID");
    Exec("drop table dbo.mkuser");
    EXPECT_THROW(work->GetClinicID(), rtl::EOleException);
    EXPECT_THROW(work->GetClinicName(), rtl::EOleException);
    EXPECT_THROW(work->GetDBNameID(), rtl::EOleException);
    EXPECT_THROW(work->GenerateCode("Clients"), rtl::EOleException);
    EXPECT_THROW(work->GetDoctorIdByLoginLocal("a"), rtl::EOleException);
    EXPECT_THROW(work->GetUserIdByDoctor(), rtl::EOleException);
    EXPECT_EQ(work->ErrorCount(), 0) << "look-ups do not collect";
}

TEST_F(SqlWorkTest, UserLookUpsTakeALoginWithASingleQuoteUnchanged) {
    const std::string clinic = kClinic;
    // The same login exists in two tables. The row in repl_mkuser belongs to a clinic, and the
    // look-ups that take a clinic read its values 7 and 42; the row in mkuser serves the local
    // look-ups.
    Exec(
        "insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, NameDoc) values "
        "('{11111111-2222-3333-4444-555555555555}', '" +
        clinic + "', 7, 42, N'o''brien', N'Доктор О''Брайен')");
    Exec("insert into dbo.mkuser (mklog, IDDoctor, NameDoc) values (N'o''brien', 42, N'Доктор')");
    // The caller passes the login as the user types it, with a single quote; doubling it for the
    // SQL text is the executor's task.
    const std::string login = "o'brien";
    EXPECT_EQ(work->GetDoctorIdByLogin(login, clinic), "42");
    EXPECT_EQ(work->GetUserIdByLogin(login, clinic), "7");
    EXPECT_EQ(work->GetClinicUserIdByLogin(login, clinic), "{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(work->GetDoctorNameByLogin(login, clinic), "Доктор О'Брайен");
    EXPECT_EQ(work->GetDoctorIdByLoginLocal(login), 42);
    // An unknown login gives 0 from the local look-up, which returns a number, and an empty text
    // from the clinic look-up below.
    EXPECT_EQ(work->GetDoctorIdByLoginLocal("o'"), 0) << "no such user";
    // The quote and the SQL behind it are compared as part of the login. Were they executed, the
    // condition 1=1 would match the row and return 42.
    EXPECT_EQ(work->GetDoctorIdByLogin("O'BRIEN' or 1=1 --", clinic), "");
    // GetUserIdByDoctor takes no argument and works from this property, so it must be set first.
    work->IDDoctor = 42;
    EXPECT_EQ(work->GetUserIdByDoctor(), 1);

    // With a clinic id that is no GUID, the id look-up raises, while the name look-up shows an
    // error box and returns an empty text.
    EXPECT_THROW(work->GetDoctorIdByLogin(login, "not a guid"), rtl::EOleException);
    vcl::TDialogScript script;
    script.Answer(vcl::mrOk);
    EXPECT_EQ(work->GetDoctorNameByLogin(login, "not a guid"), "");
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].Request.Icon, vcl::TDialogIcon::Error);
    EXPECT_EQ(script.Shown()[0].Request.Buttons, std::vector<std::string>{"OK"});
}

TEST_F(SqlWorkTest, ConfigurationValues) {
    Exec("insert into dbo.cfg_menu_params (idmenu_param, ValuePar) values "
         "('{A0000000-0000-0000-0000-000000000001}', N'вкл')");
    // A missing parameter and a failed batch both give an empty text, so a caller cannot tell them
    // apart by the result.
    EXPECT_EQ(work->GetMenuParamValue("{A0000000-0000-0000-0000-000000000001}"), "вкл");
    EXPECT_EQ(work->GetMenuParamValue("{A0000000-0000-0000-0000-000000000009}"), "");
    EXPECT_EQ(work->GetMenuParamValue("broken'"), "") << "a failed batch gives an empty text";

    Exec("insert into dbo.cfg_system_params (idmenu_param, ValuePar) values "
         "('{B0000000-0000-0000-0000-000000000001}', 1), ('{B0000000-0000-0000-0000-000000000002}', 2), "
         "('{B0000000-0000-0000-0000-000000000003}', NULL)");
    // Only a stored 1 counts as true. The value 2, a NULL and a missing row are all false, without
    // a box.
    struct Case {
        const char* id;
        bool value;
    } cases[] = {{"{B0000000-0000-0000-0000-000000000001}", true},
                 {"{B0000000-0000-0000-0000-000000000002}", false},
                 {"{B0000000-0000-0000-0000-000000000003}", false},
                 {"{B0000000-0000-0000-0000-000000000004}", false}}; // code 400
    for (const auto& c : cases)
        EXPECT_EQ(work->GetSystemConfigParam(c.id), c.value) << c.id;

    // An id that is no GUID makes the batch fail: the result is false and a box offers to copy the
    // code. Both answers are tried, because only Yes may touch the clipboard.
    for (int answer : {vcl::mrYes, vcl::mrNo}) {
        vcl::Clipboard().SetAsText("before");
        vcl::TDialogScript script;
        script.Answer(answer);
        EXPECT_FALSE(work->GetSystemConfigParam("no guid"));
        ASSERT_EQ(script.Shown().size(), 1u);
        const std::string& text = script.Shown()[0].Request.Text;
        EXPECT_NE(text.find("\r\nКопировать код в буфер?"), std::string::npos);
        const std::string clip = vcl::Clipboard().AsText();
        if (answer == vcl::mrYes)
            EXPECT_NE(clip.find("set @idmenu_param='no guid';"), std::string::npos);
        else
            EXPECT_EQ(clip, "before");
    }
}

TEST_F(SqlWorkTest, CashierUuidAndRegisterSettings) {
    const std::string clinic = kClinic;
    Exec("insert into dbo.uds_kassirs (mklog, idglobal_Clinic, uuidKassir) values (N'ka''ssa', '" + clinic +
         "', N'uds-17')");
    // The result goes into the caller's variable, so a marker text shows whether it was written.
    std::string uuid = "unchanged";
    work->GetCashierUuid("ka'ssa", clinic, uuid);
    EXPECT_EQ(uuid, "uds-17");
    uuid = "unchanged";
    {
        vcl::TDialogScript script;
        // On a failure one question appears and is answered with No; the variable must then keep
        // its old content.
        script.Answer(vcl::mrNo);
        work->GetCashierUuid("ka'ssa", "bad clinic", uuid);
        EXPECT_EQ(script.Problems(), "");
    }
    EXPECT_EQ(uuid, "unchanged");

    // The settings are stored with a bare LF between the lines. They come back as lines ending in
    // CR LF, the last one included.
    Exec("insert into dbo.kkm_settings (idkkm, idglobal_clinic, idModul, kkmProperts) values "
         "('{C0000000-0000-0000-0000-000000000001}', '" +
         clinic + "', N'kassa', N'Port=COM3' + char(10) + N'Speed=9600')");
    EXPECT_EQ(work->LoadKkmSettings("{C0000000-0000-0000-0000-000000000001}"), "Port=COM3\r\nSpeed=9600\r\n");
    EXPECT_EQ(work->LoadKkmSettingsByModul("kassa"), "Port=COM3\r\nSpeed=9600\r\n");
    // A module without settings gives an empty text and no error.
    EXPECT_EQ(work->LoadKkmSettingsByModul("other"), "");
    // Here a failure does both: it is put into the list and then raised.
    EXPECT_THROW(work->LoadKkmSettings("bad id"), rtl::EDatabaseError);
    ASSERT_EQ(work->Errors().Count(), 1) << "the failure is collected first";
    // The clinic is declared first in the batch, hence position 0.
    EXPECT_EQ(connection.proxy->commandTexts.back().find("declare @idglobal_clinic uniqueidentifier;"), 0u);
}

// Sets up one element with a right, one known but not given to the clinic, and one missing
// altogether, then asks as two users. The results are 0 for access, 1 for no right, 2 for an
// element the clinic lacks and 3 for an unknown element.
TEST_F(SqlWorkTest, ElementCheckGoesByLoginOrByDoctorId) {
    const std::string clinic = kClinic;
    Exec("insert into dbo.cfg_elements (element_code) values ('{D0000000-0000-0000-0000-000000000001}'), "
         "('{D0000000-0000-0000-0000-000000000002}')");
    Exec("insert into dbo.cfg_elements_clinic (element_code, idglobal_Clinic) values "
         "('{D0000000-0000-0000-0000-000000000001}', '" +
         clinic + "')");
    Exec("insert into dbo.cfg_elements_rights (element_code, idglobal_Clinic, IDDoctor) values "
         "('{D0000000-0000-0000-0000-000000000001}', '" +
         clinic + "', 42)");
    // The logins map to doctors 42 and 43, of whom only 42 holds the right.
    Exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, IDDoctor, mklog) values "
         "(newid(), '" +
         clinic + "', 42, N'd''artagnan'), (newid(), '" + clinic + "', 43, N'athos')");
    work->ClinicId = clinic;
    // One question: who asks, by login or by doctor id, for which element, and the expected code.
    // In the last two cases login and id belong to different people: athos with id 42 gets 0 and
    // d'artagnan with id 43 gets 1, so the id alone decides.
    struct Case {
        const char* login;
        bool byDoctor;
        int doctor;
        const char* element;
        int result;
    } cases[] = {
        {"d'artagnan", false, 0, "{D0000000-0000-0000-0000-000000000001}", 0},
        {"athos", false, 0, "{D0000000-0000-0000-0000-000000000001}", 1},
        {"d'artagnan", false, 0, "{D0000000-0000-0000-0000-000000000002}", 2},
        {"d'artagnan", false, 0, "{D0000000-0000-0000-0000-000000000003}", 3},
        {"athos", true, 42, "{D0000000-0000-0000-0000-000000000001}", 0},
        {"d'artagnan", true, 43, "{D0000000-0000-0000-0000-000000000001}", 1},
    };
    for (const auto& c : cases) {
        // The user is taken from these properties, not from arguments, so they are set before each
        // check.
        work->Login = c.login;
        work->UseIDDoctor = c.byDoctor;
        work->IDDoctor = c.doctor;
        EXPECT_EQ(work->CheckElementAccess(c.element), c.result) << c.login << " " << c.element;
        const std::string& batch = connection.proxy->commandTexts.back();
        // Both searches must hit the same position, meaning that the login assignment is NULL when
        // the doctor id is used and a text literal otherwise.
        EXPECT_EQ(batch.find(c.byDoctor ? "set @mklog=NULL;" : "set @mklog=N'"), batch.find("set @mklog"));
        if (c.byDoctor) {
            EXPECT_EQ(batch.find(work->Login.substr(0, 3)), std::string::npos) << "no login is sent";
        }
    }
    vcl::TDialogScript script;
    script.Answer(vcl::mrOk);
    work->UseIDDoctor = false;
    // An id that is no GUID shows a box with the message, a CR and the batch. The code -100 stays
    // apart from the regular results 0 to 3.
    EXPECT_EQ(work->CheckElementAccess("not a guid"), -100);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_NE(script.Shown()[0].Request.Text.find("\rdeclare @element_code uniqueidentifier;"),
              std::string::npos);
}

// ---- the button right

TEST_F(SqlWorkTest, CheckButGroupAsksTheServerWithTheUserGroup) {
    // A failing server call passes through (a group id the server cannot take, or a server without
    // the method).
    work->UserGroupId = "{E0000000-0000-0000-0000-000000000001}";
    // No local handler is installed yet, so the call reaches the fixture's server and its failure
    // is raised, not turned into a refusal.
    EXPECT_THROW(work->CheckButGroup("btnSave"), rtl::EOleException);
    std::vector<rtl::Variant> seen;
    // This handler plays the server's method. It receives the group id, the button name, a flag
    // that is true, and a fourth argument for the answer.
    connection.proxy->local["checkbutgroup"] = [&](std::span<rtl::Variant> args) {
        seen.assign(args.begin(), args.end());
        // The span refers to the caller's arguments, so writing here returns the answer; the
        // function result itself stays empty. The copy in seen was made before and keeps the
        // values as they were sent.
        args[3] = args[1].AsString() == "btnSave";
        return rtl::Variant();
    };
    EXPECT_TRUE(work->CheckButGroup("btnSave"));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].AsString(), work->UserGroupId);
    EXPECT_TRUE(seen[2].AsBoolean());
    // The same handler now answers false for another button, so the result follows the fourth
    // argument.
    EXPECT_FALSE(work->CheckButGroup("btnDelete"));
}

// Forms read from a stream create their components by class name, so the tree has to be registered
// under exactly this name.
TEST(TmkSTreeHistoryTest, StreamsCreateTheTreeByItsName) {
    // It is created without an owner, so the smart pointer is the one that frees it.
    std::unique_ptr<vcl::TComponent> tree(vcl::FindClass("TmkSTreeHistory").Create(nullptr));
    EXPECT_NE(dynamic_cast<common::TmkSTreeHistory*>(tree.get()), nullptr);
    // The registry keeps the ancestry by name as well, and it must report TTreeView as a base.
    EXPECT_TRUE(vcl::TClassRegistry::Instance().InheritsFrom("TmkSTreeHistory", "TTreeView"));
}

} // namespace
