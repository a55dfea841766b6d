/*
 * Exercises the web clients that post JSON-RPC and form requests to the clinic's web service, the
 * payment services and the messenger gateway, mostly against peers running on loopback. The
 * fixture gives each test its own ClinicWebPeer, a dialog script that answers and records message
 * boxes, and the database connection through which settings are loaded and error replies are
 * parsed. A typical test sets address, path and key, posts a body, and then compares the client's
 * state with the request the peer recorded. Tests that need a chosen status, delay, redirect or
 * TLS create their own HttpPeer, whose replies must be queued before the exchange that consumes
 * them.
 */
#include "common/foundation/JetApi.h"
#include "common/foundation/TmkHistoryLogs.h"
#include "common/foundation/WebSbp.h"
#include "common/foundation/WebTls.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "net/ClinicWebPeer.h"
#include "net/HttpPeer.h"
#include "net/NetError.h"
#include "os/Paths.h"
#include "os/TRegistry.h"
#include "rtl/Encoding.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <fstream>
#include <sstream>

namespace {

using common::Tmknew_ConnectData;
using common::Tmknew_ControlServer;
using common::Tmknew_HTTP;
using common::Tmknew_JsonRpc;
using common::Tmknew_ParloAPI;
using common::Tmknew_WebLink;
using common::Tmknew_WebSBP;
using netpeer::ClinicWebPeer;
using netpeer::HttpPeer;
using netpeer::ScriptedReply;

// Binary mode keeps line ends and Windows-1251 bytes as they are on disk. A file that cannot be
// opened gives an empty string, so a missing log shows up as a failed search rather than an
// exception.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> HeaderNames(const netpeer::RecordedRequest& r) { return r.HeaderNames(); }

// The application server in-process with the web settings of the clinic, a log folder, and the local
// clinic web service on loopback.
class WebClientTest : public common::testing::ExecutorTest {
protected:
    // A new fixture object is built for each test, so the list of recorded requests starts empty
    // every time.
    ClinicWebPeer web;
    vcl::TDialogScript dialogs;

    void SetUp() override {
        ExecutorTest::SetUp();
        // LogFile() looks for the log in this folder, through the same path mapping of the os
        // layer.
        os::ForceDirectories("c:\\corvalt\\logs");
        // A failed exchange shows a message box; accepting plain messages lets PostJson return,
        // and the texts stay readable through dialogs.Texts().
        dialogs.SetAcceptPlainMessages(true);
    }
    // The arguments are pasted into the SQL text as they stand, so neither may contain a single
    // quote. It only inserts: a second call for the same guid does not replace the first value.
    void SetConfig(const std::string& guid, const std::string& value) {
        Exec("insert into dbo.cfg_menuparametrs_configsettings (idmenu_parametr, value_parametr) values ('" + guid +
             "', N'" + value + "')");
    }
    // Same quoting rule as SetConfig. To change a stored row, run an update instead, as the
    // connection data test does for its second key.
    void SetService(const std::string& code, const std::string& url, const std::string& key) {
        Exec("insert into dbo.sys_service_connections (service_code, UrlApi, ApiKey) values ('" + code + "', N'" +
             url + "', N'" + key + "')");
    }
    // The worker gets a pointer to the fixture's connection, so the client must not outlive the
    // test. Parsing of error replies is on in a new client, and tests that want no database call
    // during PostJson have to switch it off.
    std::unique_ptr<Tmknew_ControlServer> Client() {
        auto c = std::make_unique<Tmknew_ControlServer>(nullptr);
        c->Worker().SetRemoteServer(&connection);
        return c;
    }
    // The log is written in Windows-1251; converting it to UTF-8 lets the tests search it with the
    // Cyrillic literals of this source.
    std::string LogFile() { return rtl::Cp1251ToUtf8(ReadFile(os::MapPath("c:\\corvalt\\logs\\_control_serv_api.log"))); }
};

// ---------------------------------------------------------------- the envelope

TEST(JsonRpcTest, EnvelopeIsSixLinesWithRawParamsAndTheBareId) {
    // One id comes in braces and one without; both must end up bare in the envelope, while params
    // go in as raw text, spaces included.
    struct Case {
        std::string id, params, expected;
    } cases[] = {
        {"{0F8FAD5B-D9CB-469F-A165-70867728950E}", "{}",
         "{\r\n\"jsonrpc\": \"2.0\",\r\n\"method\": \"billprint\",\r\n\"params\": {},\r\n"
         "\"id\": \"0F8FAD5B-D9CB-469F-A165-70867728950E\"\r\n}\r\n"},
        {"7C9E6679-7425-40DE-944B-E07FC1F90AE7", "{\"gl-id-bill\": \"A1\"}",
         "{\r\n\"jsonrpc\": \"2.0\",\r\n\"method\": \"billprint\",\r\n\"params\": {\"gl-id-bill\": \"A1\"},\r\n"
         "\"id\": \"7C9E6679-7425-40DE-944B-E07FC1F90AE7\"\r\n}\r\n"},
    };
    for (const auto& c : cases) {
        Tmknew_JsonRpc rpc(nullptr);
        rpc.SetMethod("billprint");
        rpc.SetId(c.id);
        rpc.SetParams(c.params);
        EXPECT_EQ(rpc.BuildRequest(), c.expected) << c.id;
        // Reading the envelope back gives the same params text, space after the colon included, so
        // neither the builder nor the reader reformats the JSON.
        auto read = ClinicWebPeer::ReadRpc(rpc.BuildRequest());
        EXPECT_EQ(read.Method, "billprint");
        EXPECT_EQ(read.Params, c.params);
    }
}

// ---------------------------------------------------------------- the catalogue, one request each

TEST_F(WebClientTest, EveryMethodOfTheCatalogueGoesOutAsItsEnvelopeOnItsPath) {
    // The path is a column of its own because the method does not determine it:
    // print.recomendation, for one, is sent both to /rpc and to /link with the same params.
    struct Call {
        std::string method, path, params;
    } calls[] = {
        {"billprint", "/rpc", R"({"gl-id-bill": "5A0B"})"},
        {"print.recomendation", "/rpc", R"({"gl-docum-code": "D-1"})"},
        {"recomendations", "/rpc", R"({"gl-docum-code": "D-1"})"},
        {"document.lab.norms", "/rpc", R"({"gl-docum-code": "D-1"})"},
        {"print.prescription", "/rpc", R"({"gl-docum-code": "D-1"})"},
        {"print.prescription.jurnal.output", "/rpc", R"({"dt-beg": "20260301", "dt-end": "20260331 23:59:59"})"},
        {"print.legal.output", "/rpc", R"({"iddocum": "D-2", "idtypedocum": 3})"},
        {"laboratory.registers", "/rpc",
         R"({"idclinic": "6A1D2F3E", "idkart": "0000000000123", "dtbeg": "20260301 00:00:00", "dtend": "20260301 23:59:59"})"},
        {"create.summary.report", "/rpc", R"({"id_summary_report": "S-1"})"},
        {"print.summary.report", "/rpc", R"({"id_summary_report": "S-1"})"},
        {"stock.document.print", "/rpc", R"({"gl-iddocum": "ST-9"})"},
        {"card.list.directions", "/rpc", R"({"pacient-card": "0000000000123", "idglobal-clinic": "6A1D2F3E"})"},
        {"directions.close-active", "/rpc",
         R"({"gl-docum-code": "D-1", "idglobal-clinic": "6A1D2F3E", "operator": 10, "doctor": 101})"},
        {"print.recomendation", "/link", R"({"gl-docum-code": "D-1"})"},
        {"print.legal.output", "/link", R"({"iddocum": "D-2", "idtypedocum": 3})"},
        {"tree.document", "/link", R"({"gl-docum-code": "D-1"})"},
        {"hospital.hotel", "/doclink", R"({"gl-docum-code": "D-1"})"},
        {"bills.vdetails", "/bills", R"({"idcard": "0000000000123", "idclinic": "6A1D2F3E", "iduser": 10})"},
        {"summa", "/bills", R"({"idcard": "0000000000123", "idclinic": "6A1D2F3E"})"},
    };
    auto client = Client();
    client->SetServerUrl(web.Url(""));
    client->SetApiKey("key-1");
    client->SetParseErrors(false);
    // One envelope object serves the whole table. Method, id and params are all set again in each
    // round, so nothing of the previous call leaks into the next.
    Tmknew_JsonRpc rpc(nullptr);
    for (const auto& c : calls) {
        client->SetPath(c.path);
        rpc.SetMethod(c.method);
        // The braces are put on deliberately: the id read from the sent body is compared with
        // GetBareId(), which has lost them.
        rpc.SetId("{" + work->NewGUID() + "}");
        rpc.SetParams(c.params);
        client->PostJson(rpc.BuildRequest());
        EXPECT_EQ(client->StatusCode(), 200) << c.method;
        // The newest request is the one just posted, because PostJson returns only after the reply
        // has come.
        const auto sent = web.Requests().back();
        EXPECT_EQ(sent.Method, "POST");
        EXPECT_EQ(sent.Target, c.path);
        // The envelope already ends in CR LF, so the client's line handling must add nothing here.
        // Building it a second time gives the same text, since no property has changed in between.
        EXPECT_EQ(sent.Body, rpc.BuildRequest()) << "the envelope's lines, each ended by CR LF";
        const auto read = ClinicWebPeer::ReadRpc(sent.Body);
        EXPECT_EQ(read.Method, c.method);
        EXPECT_EQ(read.Params, c.params);
        EXPECT_EQ(read.Id, rpc.GetBareId());
        EXPECT_NE(client->GetResponseText().find(c.method), std::string::npos) << "the service's answer is kept";
    }
    // One request per row: a repeated or additional exchange would make the total larger than the
    // table.
    EXPECT_EQ(web.RequestCount(), std::size(calls));

    // The two bill requests read by the database go through the bill client, the body unchanged.
    Tmknew_HTTP http(nullptr);
    http.SetBaseUrl(web.Url(""));
    http.SetPath("/bills");
    for (const auto& [method, params] :
         std::vector<std::pair<std::string, std::string>>{
             {"bills.details", R"({"idcard": "0000000000123", "idclinic": "6A1D2F3E", "iduser": 10})"},
             {"bills.prepay",
              R"({"bills": ["B1", "B2"], "pays": {"vidpay": "card", "sumcard": 150.5, "idterminal": 2}, "iduser": 10, "idcard": "0000000000123", "idclinic": "6A1D2F3E"})"}}) {
        // The id is not set again here, so both bill requests carry the bare id of the last
        // catalogue row.
        rpc.SetMethod(method);
        rpc.SetParams(params);
        // The envelope is written by hand on one line with no line end. BuildRequest() ends its
        // text in CR LF, so it could not show whether this client appends one of its own.
        const std::string compact = "{\"jsonrpc\":\"2.0\",\"method\":\"" + method + "\",\"params\":" + params +
                                    ",\"id\":\"" + rpc.GetBareId() + "\"}";
        http.PostJson(compact);
        EXPECT_EQ(http.StatusCode(), 200);
        const auto sent = web.Requests().back();
        EXPECT_EQ(sent.Target, "/bills");
        EXPECT_EQ(sent.Body, compact) << "no line endings added";
        EXPECT_EQ(ClinicWebPeer::ReadRpc(sent.Body).Method, method);
    }
}

// ---------------------------------------------------------------- the client base on the wire

TEST_F(WebClientTest, ControlServerSendsItsHeadersInOrderAndLeavesOutEmptyOnes) {
    auto client = Client();
    client->SetServerUrl(web.Url(""));
    client->SetPath("/rpc");
    client->SetParseErrors(false);
    client->SetApiKey("secret-key-42");
    // The first request has a key and no user id, the second the reverse, so each of the two
    // headers is seen once present and once left out.
    client->SetUserId("");
    client->PostJson("{\"a\": \"Привет\"}");
    client->SetUserId("17");
    client->SetApiKey("");
    client->PostJson("{}");

    const auto r = web.Requests();
    ASSERT_EQ(r.size(), 2u);
    // Comparing whole vectors checks the order as well as the presence. Authorization stands
    // before Content-Type and User-Id after it, with Content-Length last in both requests.
    EXPECT_EQ(HeaderNames(r[0]), (std::vector<std::string>{"Host", "Accept", "User-Agent", "Authorization",
                                                           "Content-Type", "Content-Length"}));
    EXPECT_EQ(r[0].Header("Authorization"), "secret-key-42");
    EXPECT_EQ(r[0].Header("Content-Type"), "application/json");
    // The Cyrillic word takes 12 bytes in UTF-8 but 6 in Windows-1251, so the 21 bytes of the
    // literal become 15, and the added CR LF makes 17.
    EXPECT_EQ(r[0].Body, rtl::Utf8ToCp1251("{\"a\": \"Привет\"}") + "\r\n") << "Windows-1251, each line ended";
    EXPECT_EQ(HeaderNames(r[1]),
              (std::vector<std::string>{"Host", "Accept", "User-Agent", "Content-Type", "User-Id", "Content-Length"}));
    EXPECT_EQ(r[1].Header("User-Id"), "17");

    // Read once after both posts, so the text searched below covers the two exchanges together.
    const std::string log = LogFile();
    EXPECT_NE(log.find("Текст запроса: " + web.Url("/rpc")), std::string::npos);
    EXPECT_NE(log.find("JSON запроса: "), std::string::npos);
    EXPECT_NE(log.find("Что прилетело в ответе: "), std::string::npos);
    // An empty log would pass this check too; the three searches before it are what prove that
    // something was written.
    EXPECT_EQ(log.find("secret-key-42"), std::string::npos) << "the key never reaches the log";
}

TEST_F(WebClientTest, ControlServerFailures) {
    auto client = Client();
    client->SetServerUrl(web.Url(""));
    client->SetPath("/rpc");
    client->SetParseErrors(false);

    // An error status: kept, shown and logged; nothing raised.
    web.SetAuthorization("right-key");
    // The service now expects another key, so it answers 401 and the client has an error status to
    // handle.
    client->SetApiKey("wrong-key");
    client->PostJson("{}");
    EXPECT_EQ(client->StatusCode(), 401);
    EXPECT_EQ(dialogs.Texts().back(), "prsys_Http_Send Ошибка ответа 401");
    EXPECT_NE(LogFile().find("ERROR -> "), std::string::npos);

    // A 500 and a redirect (not followed) end the same way.
    HttpPeer peer;
    // Replies are used up in the order they were queued: the first post below gets the 500, the
    // second the 302. Had the client followed the redirect, the status kept would be that of the
    // request to /elsewhere, not 302.
    peer.Enqueue(ScriptedReply::WithStatus(500, "Internal Server Error", "boom"));
    peer.Enqueue(ScriptedReply::Redirect(302, "/elsewhere"));
    // Only the address changes; the path and key set earlier stay in force for the new peer.
    client->SetServerUrl(peer.Url(""));
    client->PostJson("{}");
    EXPECT_EQ(client->StatusCode(), 500);
    EXPECT_EQ(dialogs.Texts().back(), "prsys_Http_Send Ошибка ответа 500");
    client->PostJson("{}");
    EXPECT_EQ(client->StatusCode(), 302);
    EXPECT_EQ(dialogs.Texts().back(), "prsys_Http_Send Ошибка ответа 302");

    // A peer that answers after the read time-out: raised to the caller.
    ScriptedReply slow = ScriptedReply::Ok("late");
    // Far longer than both the default limit of 1500 ms and the 300 ms set below, so the reply
    // cannot arrive in time.
    slow.DelayMs = 5000;
    peer.Enqueue(slow);
    // The defaults have to be checked before SetReadTimeout replaces one of them.
    EXPECT_EQ(client->ReadTimeout(), 1500);
    EXPECT_EQ(client->ConnectTimeout(), 1500);
    // Cuts the wait from 1.5 s to 0.3 s to keep the test short.
    client->SetReadTimeout(300);
    // A time-out reaches the caller as an exception, while an error status only leaves a code and
    // a message box, so code that calls PostJson has to deal with both.
    EXPECT_THROW(client->PostJson("{}"), net::EIdReadTimeout);
}

TEST_F(WebClientTest, ErrorReplyIsParsedByTheDatabaseOnlyWhenAsked) {
    HttpPeer peer;
    // The HTTP status is 200 and the error sits only in the JSON body, so the status alone would
    // not reveal it.
    peer.Enqueue(ScriptedReply::Ok(R"({"jsonrpc": "2.0", "error": {"code": -32601, "message": "нет метода"}, "id": "1"})",
                                   "application/json"));
    auto client = Client();
    client->SetServerUrl(peer.Url(""));
    client->SetPath("/rpc");
    // ParseErrors is left at its default here, which is what makes this post call the database.
    client->PostJson("{}");
    EXPECT_EQ(connection.proxy->CountOf("AS_GetRecords"), 1) << "the reply went to the error parser";
    EXPECT_NE(connection.proxy->commandTexts.back().find("exec [dbo].[prsys_ctlServer_parserErrorDataFromJSON] "
                                                         "@idPath, @jetApi_JSON_base64;"),
              std::string::npos);

    // Three outcomes: an error object gives its own code, here -32601; JSON without one gives 200;
    // text that is not JSON gives -100.
    EXPECT_EQ(client->ParseErrorReply(R"({"error": {"code": -32601}})"), -32601);
    EXPECT_EQ(client->ParseErrorReply(R"({"result": {"ok": 1}})"), 200);
    EXPECT_EQ(client->ParseErrorReply("<html>not json</html>"), -100);

    // Emptying the recorded calls makes the count below cover the next post alone, not the parser
    // calls made above.
    connection.proxy->calls.clear();
    client->SetParseErrors(false);
    client->PostJson("{}");
    EXPECT_EQ(connection.proxy->calls.size(), 0u) << "no database call with ParseErrors off";
}

TEST_F(WebClientTest, SettingsAndConfigurationDataComeFromTheDatabase) {
    auto client = Client();
    // A marker value: if loading from an empty table cleared the address, the check after
    // LoadSettings() would see an empty string.
    client->SetServerUrl("previous");
    client->LoadSettings();
    EXPECT_EQ(client->ServerUrl(), "previous") << "no row leaves the values";
    // The three parameters hold the address, the key and the user id, in this order, as the checks
    // after loading show.
    SetConfig("1F0C9A10-5E2B-4C61-9D3A-7B8E00000001", "https://control.example");
    SetConfig("1F0C9A10-5E2B-4C61-9D3A-7B8E00000002", "ctl-key");
    SetConfig("1F0C9A10-5E2B-4C61-9D3A-7B8E00000003", "42");
    client->LoadSettings();
    EXPECT_EQ(client->ServerUrl(), "https://control.example");
    EXPECT_EQ(client->ApiKey(), "ctl-key");
    EXPECT_EQ(client->UserId(), "42");
    // Reads a single parameter by its guid, so the caller gets the stored text without touching
    // the client's own settings.
    EXPECT_EQ(client->GetConfigData("1F0C9A10-5E2B-4C61-9D3A-7B8E00000003"), "42");
    EXPECT_EQ(client->GetConfigData("not a guid"), "") << "a failing batch gives empty text";

    // The bill client loads its address and key from two parameters of its own, and keeps the key
    // as its Authorization value.
    Tmknew_HTTP http(nullptr);
    http.Worker().SetRemoteServer(&connection);
    SetConfig(common::kServiceUrlParameter, web.Url(""));
    SetConfig(common::kServiceKeyParameter, "svc-key");
    http.LoadServiceSettings();
    EXPECT_EQ(http.BaseUrl(), web.Url(""));
    EXPECT_EQ(http.Authorization(), "svc-key");
}

// ---------------------------------------------------------------- the bill client

TEST_F(WebClientTest, BillClientKeepsTheErrorTextAndHandsRepliesToTheDatabase) {
    HttpPeer peer;
    // Queued in the order of the two posts below: the error text first, then the bill that is
    // turned into a dataset.
    peer.Enqueue(ScriptedReply::WithStatus(500, "Internal Server Error", "счёт не найден"));
    peer.Enqueue(ScriptedReply::Ok(R"({"result": {"SumBill": 1250.5, "bills": ["B1"], "lsrest": 10, "isimprest": 1, "imprest": 5}})",
                                   "application/json; charset=utf-8"));
    Tmknew_HTTP http(nullptr);
    http.Worker().SetRemoteServer(&connection);
    http.SetBaseUrl(peer.Url(""));
    http.SetPath("/bills");
    http.SetAuthorization("");
    http.PostJson("{}");
    EXPECT_EQ(http.StatusCode(), 500);
    // The body of a failed reply is kept for the caller. The peer sent no line end; the CR LF
    // comes from holding the reply as a list of lines.
    EXPECT_EQ(http.ResponseLines().Text(), "счёт не найден\r\n");
    EXPECT_EQ(dialogs.Texts().back(), "Ошибка ответа сервера : 500");
    EXPECT_EQ(peer.Requests()[0].Header("Authorization"), "") << "an empty key is not sent";
    // The request carries Accept twice, so the values are collected in wire order instead of being
    // looked up by name.
    std::vector<std::string> accepts;
    // A local copy keeps the headers alive while the loop walks them.
    const auto first = peer.Requests()[0];
    for (const auto& [name, value] : first.Headers)
        if (name == "Accept") accepts.push_back(value);
    EXPECT_EQ(accepts, (std::vector<std::string>{"text/html, */*", "application/json"}))
        << "the custom Accept after the cleared request's own";

    http.PostJson("{}");
    EXPECT_EQ(http.StatusCode(), 200);
    data::TClientDataSet ds;
    // The members of result become fields: the number 1250.5 reads back as the text 1250.5, and
    // the array stays JSON text in a single field.
    http.SaveJsonResult("bills.details", http.ResponseLines().Text(), ds);
    // Reading a field needs an open dataset, so the test stops here if filling it failed.
    ASSERT_TRUE(ds.Active());
    EXPECT_EQ(ds.FieldByName("SumBill").AsString(), "1250.5");
    EXPECT_EQ(ds.FieldByName("bills").AsString(), "[\"B1\"]");
    EXPECT_EQ(ds.FieldByName("isimprest").AsInteger(), 1);
    // A separate dataset, because the reply to bills.prepay has other members, with idlink in
    // place of the sums.
    data::TClientDataSet prepay;
    http.SaveJsonResult("bills.prepay", R"({"result": {"idlink": "Счёт L-77"}})", prepay);
    EXPECT_EQ(prepay.FieldByName("idlink").AsString(), "Счёт L-77")
        << "the reply's Windows-1251 bytes are read back as the database's code page";
}

// ---------------------------------------------------------------- connection data and the payment clients

TEST_F(WebClientTest, ConnectionDataOfEachServiceAndThePaymentClientsThatUseIt) {
    Tmknew_ConnectData messenger(nullptr);
    messenger.Worker().SetRemoteServer(&connection);
    // Marker values that show whether a load without a matching row overwrites anything.
    messenger.SetUrlApi("old-url");
    messenger.SetApiKey("old-key");
    messenger.LoadConnectData();
    EXPECT_EQ(messenger.UrlApi(), "old-url") << "no row leaves both values";
    EXPECT_EQ(messenger.ApiKey(), "old-key");

    // All three rows are present at once, so each client has to pick its own service code:
    // whatsapp for the connection data object, kiosk_weblink for the link client, kiosk_sbp for
    // the SBP client. Only kiosk_sbp points at the fixture's peer, because it is the only one that
    // posts.
    SetService("whatsapp", "https://gate.example/send", "wa-token");
    SetService("kiosk_sbp", web.Url(""), "sbp-key");
    SetService("kiosk_weblink", "https://links.example", "link-key");
    messenger.LoadConnectData();
    EXPECT_EQ(messenger.UrlApi(), "https://gate.example/send");
    EXPECT_EQ(messenger.ApiKey(), "wa-token");

    Tmknew_WebLink link(nullptr);
    link.Worker().SetRemoteServer(&connection);
    link.LoadSettings();
    EXPECT_EQ(link.ServerUrl(), "https://links.example");
    EXPECT_EQ(link.ApiKey(), "link-key");

    Tmknew_WebSBP sbp(nullptr);
    sbp.Worker().SetRemoteServer(&connection);
    sbp.SetParseErrors(false);
    sbp.LoadSettings();
    EXPECT_EQ(sbp.ServerUrl(), web.Url(""));
    EXPECT_EQ(sbp.ApiKey(), "sbp-key");
    // The service row holds an address and a key but no user id, so this stays empty after
    // loading.
    EXPECT_EQ(sbp.UserId(), "");
    sbp.SetPath("/bills");
    // The client has an envelope object of its own. Method, id and params must be set before
    // BuildRequest(), since PostJson sends just the text it is given.
    sbp.Rpc().SetMethod("summa");
    sbp.Rpc().SetId("{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}");
    sbp.Rpc().SetParams(R"({"idcard": "0000000000123", "idclinic": "6A1D2F3E"})");
    sbp.PostJson(sbp.Rpc().BuildRequest());
    const auto sent = web.Requests().back();
    EXPECT_EQ(sent.Target, "/bills");
    EXPECT_EQ(sent.Header("Authorization"), "sbp-key");
    EXPECT_EQ(ClinicWebPeer::ReadRpc(sent.Body).Id, "1B4E28BA-2FA1-11D2-883F-0016D3CCA427");

    // A change of the stored key takes effect at the next exchange.
    Exec("update dbo.sys_service_connections set ApiKey = N'sbp-key-2' where service_code = 'kiosk_sbp'");
    // The client keeps the key it loaded last, so a changed row is picked up only by loading again
    // before the next post.
    sbp.LoadSettings();
    EXPECT_EQ(sbp.ApiKey(), "sbp-key-2");
}

// ---------------------------------------------------------------- TLS

TEST_F(WebClientTest, SelfSignedServiceIsRefusedUnlessTheMachineTrustsIt) {
    // The argument makes the peer speak TLS with a certificate that the client has no reason to
    // accept.
    HttpPeer secure(true);
    auto client = Client();
    client->SetServerUrl(secure.Url(""));
    client->SetPath("/rpc");
    client->SetParseErrors(false);
    // the handshakes of a sanitized build on a busy machine take longer than the clients' own 1.5 s
    client->SetConnectTimeout(15000);
    client->SetReadTimeout(15000);
    // The test depends on starting without the registry setting; if it were already on, the first
    // post would not be refused.
    EXPECT_FALSE(common::TrustAnyCertificate());
    EXPECT_THROW(client->PostJson("{}"), net::ETlsError);
    // The refusal happens during the handshake, before the request is written, so neither the key
    // nor the body left the client.
    EXPECT_EQ(secure.RequestCount(), 0u);

    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    // The second argument creates the key when it does not exist yet.
    ASSERT_TRUE(reg.OpenKey(common::kTlsTrustKey, true));
    reg.WriteInteger(common::kTlsTrustValue, 0);
    EXPECT_THROW(client->PostJson("{}"), net::ETlsError) << "only 1 trusts";
    // The client object is the one that was refused a moment ago, so the setting is read again for
    // a new exchange and not fixed when the client is constructed.
    reg.WriteInteger(common::kTlsTrustValue, 1);
    client->PostJson("{}");
    EXPECT_EQ(client->StatusCode(), 200);
    // The two refused posts left no request behind, so the accepted one is the first and its index
    // 0 is valid.
    ASSERT_EQ(secure.RequestCount(), 1u);
    EXPECT_TRUE(secure.Requests()[0].Tls);
}

// ---------------------------------------------------------------- the messenger gateway

TEST_F(WebClientTest, MessengerGatewayFormFieldsInOrder) {
    HttpPeer gate;
    Tmknew_ParloAPI api(nullptr);
    EXPECT_EQ(api.MsgType(), 1);
    api.SetUrlApi(gate.Url("/api/send"));
    // The value has one plus in front and one in the middle. Once the message is sent, both are
    // gone, while the space and the hyphen remain.
    api.SetPhone("+7 900-123+45");
    api.SetBody("Запись & 10:00");
    gate.Enqueue(ScriptedReply::Ok("{\"status\":\"queued\"}", "application/json"));
    api.SendMessage();
    EXPECT_EQ(api.Phone(), "7 900-12345") << "only plus signs removed";
    EXPECT_EQ(api.StatusCode(), 200);
    EXPECT_EQ(api.StatusText(), "HTTP/1.1 200 OK");
    EXPECT_EQ(api.ReplyText(), "{\"status\":\"queued\"}");
    // RequestText() keeps the fields before encoding, one per line, in the order in which they are
    // sent.
    EXPECT_EQ(api.RequestText(), "body=Запись & 10:00\r\nphone=7 900-12345\r\ntoken=\r\nmsgtype=1\r\n");
    // The reply is also written to a fixed file, with the same content as ReplyText().
    EXPECT_EQ(ReadFile(os::MapPath(Tmknew_ParloAPI::kReplyFile)), "{\"status\":\"queued\"}");

    const auto r = gate.Requests()[0];
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Target, "/api/send");
    // Each Cyrillic letter becomes one escaped Windows-1251 byte, the first being %C7. A space
    // becomes a plus, and the ampersand becomes %26, since a bare one would end the body field and
    // start another.
    EXPECT_EQ(r.Body, "body=%C7%E0%EF%E8%F1%FC+%26+10%3A00&phone=7+900-12345&token=&msgtype=1")
        << "Windows-1251 text, an empty token still sent";
    // Content-Type is sent twice with different values, so both are gathered in the order they
    // went out.
    std::vector<std::string> types;
    for (const auto& [name, value] : r.Headers)
        if (name == "Content-Type") types.push_back(value);
    EXPECT_EQ(types, (std::vector<std::string>{"application/x-www-form-urlencoded", "text/html"}));

    api.SetToken("tok-secret");
    api.SetMsgType(2);
    // One SendMessage() uses up both replies: the redirect and then the answer from its target.
    gate.Enqueue(ScriptedReply::Redirect(302, "/api/accepted"));
    gate.Enqueue(ScriptedReply::Ok("accepted"));
    api.SendMessage();
    // Index 1 is the original post of the second message, not the request that followed the
    // redirect. The comparison starts at the token because body and phone have not changed.
    EXPECT_EQ(gate.Requests()[1].Body.substr(gate.Requests()[1].Body.find("&token=")), "&token=tok-secret&msgtype=2");
    EXPECT_EQ(api.ReplyText(), "accepted") << "redirects followed";
}

TEST_F(WebClientTest, MessengerGatewayFailures) {
    HttpPeer gate;
    Tmknew_ParloAPI api(nullptr);
    api.SetUrlApi(gate.Url("/api/send"));
    api.SetPhone("79001234567");
    api.SetBody("x");

    // This 3xx is built without a target, unlike Redirect(), so the exchange ends with it.
    ScriptedReply unfinished = ScriptedReply::WithStatus(303, "See Other");
    gate.Enqueue(unfinished);
    EXPECT_NO_THROW(api.SendMessage()) << "a 3xx left at the end is not an error";
    EXPECT_EQ(api.StatusCode(), 303);

    gate.Enqueue(ScriptedReply::WithStatus(500, "Internal Server Error", "down"));
    // An error status raises here, unlike in the control server and bill clients, which keep the
    // code and show a box.
    EXPECT_THROW(api.SendMessage(), net::EIdHTTPProtocolException);
    // Status code and status line are stored before the exception leaves, so a caller that catches
    // it can still read them.
    EXPECT_EQ(api.StatusCode(), 500);
    EXPECT_EQ(api.StatusText(), "HTTP/1.1 500 Internal Server Error");
}

} // namespace
