// The clinic web service stand-in on loopback, reached with the plain HTTP client: each path's answer,
// the link ids, the key check and the log of the requests.

#include "outside/clinicweb/ClinicWebService.h"

#include "net/TIdHTTP.h"
#include "rtl/Encoding.h"

#include <gtest/gtest.h>

namespace {

using outside::TClinicWebService;

// params goes in as raw JSON text, so callers pass a whole object, while method and id are put in
// quotes here.
std::string Rpc(const std::string& method, const std::string& params, const std::string& id = "A1") {
    return "{\r\n\"jsonrpc\": \"2.0\",\r\n\"method\": \"" + method + "\",\r\n\"params\": " + params +
           ",\r\n\"id\": \"" + id + "\"\r\n}\r\n";
}

// With json false the content type is left empty, so the service has only the body to tell
// JSON-RPC by. An empty body is passed to Execute as no body at all.
const net::TIdHTTPResponse& Send(net::TIdHTTP& http, const std::string& method, const std::string& url,
                                 const std::string& body, bool json) {
    http.Request().ContentType = json ? "application/json" : "";
    return http.Execute(method, url, body, !body.empty());
}

// One service takes all the cases in turn, so their order matters: /link gets "LNK-1" and /doclink
// after it "LNK-2", and the log is read by the case's index. No database is set, so /bills answers
// with the HTML page.
TEST(ClinicWebServiceTest, EachPathAnswersInItsOwnWay) {
    TClinicWebService service;
    net::TIdHTTP http;
    struct Case {
        const char* method;
        const char* target;
        std::string body;
        bool json;
        int status;
        std::vector<std::string> parts; // in the reply body
    } cases[] = {
        {"POST", "/rpc", Rpc("clinic.visit1", R"({"gl-docum-code" : "D-1"})"), true, 200,
         {"<p id=\"path\">/rpc</p>", "<h1 id=\"method\">clinic.visit1</h1>", "<p id=\"rpc-id\">A1</p>",
          "{&quot;gl-docum-code&quot; : &quot;D-1&quot;}"}},
        {"POST", "/bills", Rpc("bills.vdetails", R"({"idcard" : "K1"})"), true, 200,
         {"<p id=\"path\">/bills</p>", "bills.vdetails"}},
        {"POST", "/link", Rpc("tree.document", R"({"gl-docum-code" : "D-1"})", "B2"), true, 200,
         {R"({"jsonrpc": "2.0", "result": {"id": "LNK-1"}, "id": "B2"})"}},
        {"POST", "/doclink", Rpc("hospital.hotel", R"({"gl-docum-code" : "S-1"})"), true, 200,
         {R"("result": {"id": "LNK-2"})"}},
        {"GET", "/v10/recom/edit", "gl-docum-code=R-7", false, 200,
         {"Рекомендации: редактирование", "<p id=\"gl-docum-code\">R-7</p>"}},
        {"GET", "/v10/recom/sample?gl-docum-code=T-3", "", false, 200,
         {"Шаблон рекомендаций", "<p id=\"gl-docum-code\">T-3</p>"}},
        {"GET", "/doc?id=LNK-9", "", false, 200, {"<h1 id=\"link\">LNK-9</h1>"}},
        {"GET", "/rpc", "", false, 404, {"JSON-RPC expected"}},
        {"GET", "/other", "", false, 200, {"<h1 id=\"path\">/other</h1>"}},
    };
    // The trace names the target in a failure, as the checks are the same for each case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const auto& reply = Send(http, c.method, service.Url(c.target), c.body, c.json);
        EXPECT_EQ(reply.ResponseCode, c.status);
        for (const auto& part : c.parts) EXPECT_NE(reply.Body.find(part), std::string::npos) << reply.Body;
    }
    const auto log = service.Log();
    // An ASSERT, because the lines below index the log and must not run on a shorter one.
    ASSERT_EQ(log.size(), std::size(cases));
    EXPECT_EQ(log[2].Path, "/link");
    EXPECT_EQ(log[2].RpcMethod, "tree.document");
    EXPECT_EQ(log[2].LinkId, "LNK-1");
    // The query is logged without its "?". The edit page before it carried the same parameter in
    // its body instead, so both places are covered.
    EXPECT_EQ(log[5].Query, "gl-docum-code=T-3");
    EXPECT_EQ(service.CallsTo("/rpc").size(), 2u) << "the JSON post and the refused GET";
}

// The word in params begins with the bytes D1 F7 in Windows-1251. D1 opens a two-byte UTF-8
// character, but F7 cannot continue one, so the body is not valid UTF-8 and the service converts
// it.
TEST(ClinicWebServiceTest, BodiesInWindows1251AreLoggedAsUtf8WithTheirHeadersInOrder) {
    TClinicWebService service;
    net::TIdHTTP http;
    http.Request().CustomHeaders.AddValue("Authorization", "key-1");
    const std::string json = Rpc("print.recomendation", R"({"gl-docum-code" : "Счёт"})");
    Send(http, "POST", service.Url("/rpc"), rtl::Utf8ToCp1251(json), true);
    const auto call = service.Log().at(0);
    // The source text is UTF-8, so equality shows that the conversion gave back the whole body,
    // line ends included.
    EXPECT_EQ(call.Body, json);
    EXPECT_EQ(call.Params, R"({"gl-docum-code" : "Счёт"})");
    std::vector<std::string> names;
    for (auto& h : call.Headers) names.push_back(h.first);
    const auto type = std::find(names.begin(), names.end(), "Content-Type");
    const auto key = std::find(names.begin(), names.end(), "Authorization");
    // Both headers must be present before their positions are compared; a missing one would leave
    // its iterator at the end.
    ASSERT_NE(type, names.end());
    ASSERT_NE(key, names.end());
    EXPECT_LT(type, key) << "the order received";
    service.ClearLog();
    EXPECT_TRUE(service.Log().empty());
}

// The steps build on each other through one service and one client: each link setting is put back
// before the next is tried, and the key comes last because the earlier requests carry none.
TEST(ClinicWebServiceTest, LinkIdsErrorsAndTheKey) {
    TClinicWebService service;
    net::TIdHTTP http;
    const std::string link = Rpc("tree.document", R"({"gl-docum-code" : "D-1"})");
    service.SetNextLinkId("7A0C");
    EXPECT_NE(Send(http, "POST", service.Url("/link"), link, true).Body.find(R"("id": "7A0C")"), std::string::npos);
    // The set id was cleared by the request before and did not count, so numbering starts at 1
    // here.
    EXPECT_NE(Send(http, "POST", service.Url("/link"), link, true).Body.find(R"("id": "LNK-1")"), std::string::npos)
        << "a set id serves once";
    // This is the code inside the JSON-RPC error object, not an HTTP status.
    service.SetLinkError(404);
    EXPECT_NE(Send(http, "POST", service.Url("/link"), link, true).Body.find(R"("error": {"code": 404)"),
              std::string::npos);
    // Back to 0, so that the 500 below comes from the link status alone.
    service.SetLinkError(0);
    service.SetLinkStatus(500);
    const auto& failed = Send(http, "POST", service.Url("/doclink"), link, true);
    EXPECT_EQ(failed.ResponseCode, 500);
    EXPECT_EQ(failed.Body, "");
    service.SetLinkStatus(0);

    service.SetAuthorization("secret");
    // The link body serves here as well, since /rpc takes any JSON-RPC method; only the missing
    // key makes it fail.
    EXPECT_EQ(Send(http, "POST", service.Url("/rpc"), link, true).ResponseCode, 401);
    // A refused request is logged like the others, with the status it was answered with.
    EXPECT_EQ(service.Log().back().Status, 401);
    // Added to the client's own headers, so the same request as above now passes the key check.
    http.Request().CustomHeaders.AddValue("Authorization", "secret");
    EXPECT_EQ(Send(http, "POST", service.Url("/rpc"), link, true).ResponseCode, 200);
}

// The cases cover a name at the start, one between two others, a longer name that only ends in the
// one asked for, and an empty text. The last two give an empty value.
TEST(ClinicWebServiceTest, ParameterOfAQueryOrPostData) {
    struct Case {
        const char* text;
        const char* name;
        const char* value;
    } cases[] = {{"gl-docum-code=D-1", "gl-docum-code", "D-1"},
                 {"a=1&gl-docum-code=D-2&b=3", "gl-docum-code", "D-2"},
                 {"xgl-docum-code=D-3", "gl-docum-code", ""},
                 {"id=LNK-4", "id", "LNK-4"},
                 {"", "id", ""}};
    for (const auto& c : cases) EXPECT_EQ(TClinicWebService::ParameterOf(c.text, c.name), c.value) << c.text;
}

} // namespace
