#include "net/TIdHTTP.h"

#include "net/HttpPeer.h"
#include "net/MimeReader.h"
#include "net/NetError.h"
#include "net/TestCertificate.h"

#include <gtest/gtest.h>
#include <thread>

using namespace net;
using netpeer::HttpPeer;
using netpeer::ScriptedReply;

namespace {

std::vector<std::string> Names(const netpeer::RecordedRequest& r) {
    return r.HeaderNames();
}

// A client whose request carries no default headers, as the callers set it up.
void ClearAll(TIdHTTP& http) {
    http.Request().Clear();
    http.Request().Accept.clear();
    http.Request().UserAgent.clear();
}

} // namespace

TEST(TIdHTTP, CustomHeadersGoOutInTheCallersOrderWithTheirValues) {
    HttpPeer peer;
    TIdHTTP http;
    ClearAll(http);
    auto& h = http.Request().CustomHeaders;
    h.AddValue("Authorization", "key-123");
    h.AddValue("Host", "lk.example.ru");
    h.AddValue("Content-Type", "application/json");
    h.AddValue("User-Agent", "Mozilla/5.0 (Windows NT 5.1; rv:30.0) Gecko/20100101 Firefox/30.0");
    h.AddValue("Accept", "*/*");
    http.Post(peer.Url("/rpc"), "{}");

    auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Target, "/rpc");
    EXPECT_EQ(r.Version, "HTTP/1.1");
    // Host always leads; the others keep the caller's order.
    EXPECT_EQ(Names(r), (std::vector<std::string>{"Host", "Authorization", "Content-Type", "User-Agent",
                                                  "Accept", "Content-Length"}));
    EXPECT_EQ(r.Header("Authorization"), "key-123");
    EXPECT_EQ(r.Header("Host"), "lk.example.ru");
    EXPECT_EQ(r.Header("User-Agent"), "Mozilla/5.0 (Windows NT 5.1; rv:30.0) Gecko/20100101 Firefox/30.0");
    EXPECT_EQ(r.Header("Accept"), "*/*");
    EXPECT_EQ(r.Header("Content-Length"), "2");
    EXPECT_EQ(r.Raw.substr(r.Raw.size() - 6), "\r\n\r\n{}");
}

TEST(TIdHTTP, StandardHeadersComeBeforeCustomOnesInTheDocumentedOrder) {
    HttpPeer peer;
    TIdHTTP http;
    ClearAll(http);
    http.Request().Accept = "application/json";
    http.Request().AcceptCharset = "utf-8";
    auto& h = http.Request().CustomHeaders;
    h.AddValue("Authorization", "Basic dXNlcjprZXk=");
    h.AddValue("X-Origin-Request-Id", "0a1b2c3d");
    h.AddValue("X-Timestamp", "2026-12-15T18:25:00");
    http.Get(peer.Url("/customers/find?code=123456&exchangeCode=true"));
    auto r = peer.Requests().at(0);
    EXPECT_EQ(r.Method, "GET");
    EXPECT_EQ(r.Target, "/customers/find?code=123456&exchangeCode=true");
    EXPECT_EQ(Names(r), (std::vector<std::string>{"Host", "Accept", "Accept-Charset", "Authorization",
                                                  "X-Origin-Request-Id", "X-Timestamp"}));
    EXPECT_EQ(r.Header("Host"), "127.0.0.1:" + std::to_string(peer.Port()));
    EXPECT_TRUE(r.Body.empty());
}

TEST(TIdHTTP, DefaultRequestSendsIndyLikeAcceptAndAgentAndNoExpect) {
    HttpPeer peer;
    TIdHTTP http;
    http.Post(peer.Url("/"), std::string(5000, 'x'));
    auto r = peer.Requests().at(0);
    EXPECT_EQ(r.Header("Accept"), "text/html, */*");
    EXPECT_EQ(r.Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(r.Header("Expect"), "");
    EXPECT_EQ(r.Header("Content-Type"), "");
    EXPECT_EQ(r.Body.size(), 5000u);
}

TEST(TIdHTTP, Windows1251JsonBodyArrivesByteForByte) {
    HttpPeer peer;
    peer.Enqueue(ScriptedReply::Ok("{\"result\":1}", "application/json"));
    TIdHTTP http;
    http.Request().CustomHeaders.AddValue("Content-Type", "application/json");
    std::string body = netpeer::Utf8ToCp1251("{\"text\":\"Привет\"}") + "\r\n";
    ASSERT_EQ(body.substr(9, 6), "\xCF\xF0\xE8\xE2\xE5\xF2");
    std::string reply = http.Post(peer.Url("/rpc"), body);
    EXPECT_EQ(reply, "{\"result\":1}");
    EXPECT_EQ(http.ResponseCode(), 200);
    EXPECT_EQ(http.ResponseText(), "HTTP/1.1 200 OK");
    EXPECT_EQ(http.Response().ContentType, "application/json");
    auto r = peer.Requests().at(0);
    EXPECT_EQ(r.Body, body);
    EXPECT_EQ(r.Header("Content-Length"), std::to_string(body.size()));
    EXPECT_EQ(r.Raw.substr(r.Raw.size() - body.size()), body);
}

TEST(TIdHTTP, FormPostUsesTheGatewaysPercentEncodingAndBothContentTypes) {
    HttpPeer peer;
    TIdHTTP http;
    http.Request().CustomHeaders.AddValue("Content-Type", "text/html");
    http.PostForm(peer.Url("/api"),
                  {"body=Привет, мир! 100% *-._~", "phone=79001234567", "token=a+b/c=d", "msgtype=0"});
    auto r = peer.Requests().at(0);
    EXPECT_EQ(r.Body, "body=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82%2C+%D0%BC%D0%B8%D1%80%21+100%25+*-._%7E"
                      "&phone=79001234567&token=a%2Bb%2Fc%3Dd&msgtype=0");
    std::vector<std::string> contentTypes;
    for (const auto& [name, value] : r.Headers)
        if (name == "Content-Type") contentTypes.push_back(value);
    EXPECT_EQ(contentTypes, (std::vector<std::string>{"application/x-www-form-urlencoded", "text/html"}));
    // The request's own content type is left as the caller had it.
    EXPECT_TRUE(http.Request().ContentType.empty());
}

TEST(TIdHTTP, GetCanCarryABody) {
    HttpPeer peer;
    TIdHTTP http;
    http.Get(peer.Url("/report"), "{\"id\":1}");
    auto r = peer.Requests().at(0);
    EXPECT_EQ(r.Method, "GET");
    EXPECT_EQ(r.Body, "{\"id\":1}");
}

TEST(TIdHTTP, EmptyPostIsStillAPostWithLengthZero) {
    HttpPeer peer;
    TIdHTTP http;
    http.Post(peer.Url("/"), {});
    http.Post(peer.Url("/"), "");
    for (const auto& r : peer.Requests()) {
        EXPECT_EQ(r.Method, "POST");
        EXPECT_EQ(r.Header("Content-Length"), "0");
    }
    EXPECT_EQ(peer.RequestCount(), 2u);
}

TEST(TIdHTTP, PutAndDeleteUseTheirMethods) {
    HttpPeer peer;
    TIdHTTP http;
    http.Put(peer.Url("/a"), "x");
    http.Delete(peer.Url("/b"));
    auto r = peer.Requests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].Method, "PUT");
    EXPECT_EQ(r[0].Body, "x");
    EXPECT_EQ(r[1].Method, "DELETE");
    EXPECT_TRUE(r[1].Body.empty());
}

TEST(TIdHTTP, BasicAuthenticationSendsUtf8Credentials) {
    HttpPeer peer;
    TIdHTTP http;
    http.Request().BasicAuthentication = true;
    http.Request().Username = "user";
    http.Request().Password = "пароль";
    http.Get(peer.Url("/"));
    EXPECT_EQ(peer.Requests().at(0).Header("Authorization"), "Basic dXNlcjrQv9Cw0YDQvtC70Yw=");

    // Off: no header even with credentials set.
    http.Request().BasicAuthentication = false;
    http.Get(peer.Url("/"));
    EXPECT_EQ(peer.Requests().at(1).Header("Authorization"), "");
}

TEST(TIdHTTP, RedirectIsFollowedWhenAsked) {
    HttpPeer peer;
    peer.Enqueue(ScriptedReply::Redirect(302, "/next"));
    peer.Enqueue(ScriptedReply::Ok("done"));
    TIdHTTP http;
    http.SetHandleRedirects(true);
    EXPECT_EQ(http.Get(peer.Url("/start")), "done");
    auto r = peer.Requests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].Target, "/next");
    EXPECT_EQ(http.ResponseCode(), 200);
    EXPECT_EQ(http.Response().Url, peer.Url("/next"));
}

TEST(TIdHTTP, RedirectNotCompletedIsAnErrorWithItsStatus) {
    struct Case {
        const char* name;
        bool follow;
        int maximum;
        bool withTarget;
    };
    for (const Case& c : {Case{"refused", false, 15, true}, Case{"too many", true, 2, true},
                          Case{"without a target", true, 15, false}}) {
        SCOPED_TRACE(c.name);
        HttpPeer peer;
        peer.SetDefault(ScriptedReply::Redirect(302, c.withTarget ? "/again" : ""));
        TIdHTTP http;
        http.SetHandleRedirects(c.follow);
        http.SetRedirectMaximum(c.maximum);
        try {
            http.Post(peer.Url("/pay"), "x");
            FAIL() << "a redirect that was not completed was reported as success";
        } catch (const ERedirectError& e) {
            EXPECT_EQ(e.ErrorCode(), 302);
            EXPECT_EQ(e.ErrorCode() / 100, 3);
            EXPECT_NE(e.Message().find("302"), std::string::npos) << e.Message();
        }
        EXPECT_EQ(http.ResponseCode(), 302);
        EXPECT_EQ(peer.RequestCount(),
                  c.follow && c.withTarget ? static_cast<std::size_t>(c.maximum) + 1 : 1u);
    }
}

TEST(TIdHTTP, ErrorStatusCarriesCodeStatusLineAndBody) {
    HttpPeer peer;
    peer.Enqueue(ScriptedReply::WithStatus(500, "Internal Server Error", "{\"error\":\"boom\"}"));
    TIdHTTP http;
    try {
        http.Post(peer.Url("/rpc"), "{}");
        FAIL() << "no exception";
    } catch (const EIdHTTPProtocolException& e) {
        EXPECT_EQ(e.ErrorCode(), 500);
        EXPECT_EQ(e.ResponseText(), "HTTP/1.1 500 Internal Server Error");
        EXPECT_EQ(e.ErrorMessage(), "{\"error\":\"boom\"}");
        EXPECT_NE(e.Message().find(peer.Url("/rpc")), std::string::npos);
    }
    EXPECT_EQ(http.ResponseCode(), 500);
    EXPECT_EQ(http.Response().Body, "{\"error\":\"boom\"}");
    // Execute returns any status without throwing.
    peer.Enqueue(ScriptedReply::WithStatus(404, "Not Found", "nothing"));
    const auto& reply = http.Execute("GET", peer.Url("/x"), {}, false);
    EXPECT_EQ(reply.ResponseCode, 404);
    EXPECT_EQ(reply.Reason, "Not Found");
    EXPECT_EQ(reply.Body, "nothing");
}

TEST(TIdHTTP, ReadTimeOutEndsAWaitForASilentPeer) {
    HttpPeer peer;
    ScriptedReply slow = ScriptedReply::Ok("late");
    slow.DelayMs = 20000;
    peer.Enqueue(slow);
    TIdHTTP http;
    http.SetReadTimeout(150);
    EXPECT_EQ(http.ReadTimeout(), 150);
    EXPECT_THROW(http.Get(peer.Url("/slow")), EIdReadTimeout);
    EXPECT_EQ(peer.RequestCount(), 1u);
}

TEST(TIdHTTP, ReplyHeadersAndProtocolVersion) {
    HttpPeer peer;
    ScriptedReply reply = ScriptedReply::Ok("<p>", "text/html; charset=windows-1251");
    reply.Headers.push_back({"X-Request-Id", "42"});
    reply.Headers.push_back({"Set-Cookie", "a=1"});
    reply.Headers.push_back({"Set-Cookie", "b=2"});
    peer.Enqueue(reply);
    TIdHTTP http;
    http.SetProtocolVersion("1.0");
    EXPECT_EQ(http.Get(peer.Url("/page")), "<p>");
    EXPECT_EQ(peer.Requests().at(0).Version, "HTTP/1.0");
    const auto& headers = http.Response().RawHeaders;
    EXPECT_EQ(headers.Value("x-request-id"), "42");
    EXPECT_EQ(headers.Count(), 5u); // with Content-Length
    EXPECT_EQ(headers.Items()[3].Value, "b=2");
    EXPECT_EQ(http.Response().ContentType, "text/html; charset=windows-1251");
}

TEST(TIdHTTP, APeerThatHangsUpIsAnErrorNotAnEmptySuccess) {
    HttpPeer peer;
    ScriptedReply drop;
    drop.Drop = true;
    peer.Enqueue(drop);
    TIdHTTP http;
    EXPECT_THROW(http.Get(peer.Url("/")), ENetError);
}

TEST(TIdHTTP, TimeOutsHaveDefaults) {
    TIdHTTP http;
    EXPECT_EQ(http.ConnectTimeout(), TIdHTTP::kDefaultConnectTimeout);
    EXPECT_EQ(http.ReadTimeout(), TIdHTTP::kDefaultReadTimeout);
    http.SetReadTimeout(0);
    EXPECT_EQ(http.ReadTimeout(), TIdHTTP::kDefaultReadTimeout);
}

TEST(TIdHTTP, ClosedPortIsAConnectionError) {
    int port;
    {
        HttpPeer peer;
        port = peer.Port();
    }
    TIdHTTP http;
    try {
        http.Get("http://127.0.0.1:" + std::to_string(port) + "/");
        FAIL();
    } catch (const EIdConnectTimeout&) {
        FAIL() << "a refused connection is not a time-out";
    } catch (const ENetError& e) {
        EXPECT_NE(e.Message().find("Could not connect"), std::string::npos) << e.Message();
    }
}

TEST(TIdHTTP, TlsVerificationRefusesAnUnknownCertificateUnlessTrustedExplicitly) {
    HttpPeer peer(true);
    {
        TIdHTTP http;
        EXPECT_TRUE(http.VerifyPeer());
        EXPECT_THROW(http.Get(peer.Url("/")), ETlsError);
    }
    {
        TIdHTTP http;
        http.SetVerifyPeer(false);
        EXPECT_EQ(http.Get(peer.Url("/")), "");
    }
    {
        TIdHTTP http;
        http.SetCaFile(netpeer::TestCertificate::Get().CertificateFile());
        http.Get(peer.Url("/secure"));
    }
    auto r = peer.Requests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_TRUE(r[1].Tls);
    EXPECT_EQ(r[1].Target, "/secure");
}

TEST(TIdHTTP, RequestsFromOutsideCannotInjectHeadersOrProtocols) {
    TIdHTTP http;
    http.Request().CustomHeaders.AddValue("X-Name", "a\r\nInjected: yes");
    EXPECT_THROW(http.Get("http://127.0.0.1:1/"), ENetError);
    http.Request().CustomHeaders.Clear();
    EXPECT_THROW(http.Get("file:///etc/passwd"), ENetError);
    EXPECT_THROW(http.Get("http://127.0.0.1:1/a b"), ENetError);
    EXPECT_THROW(http.Execute("GE T", "http://127.0.0.1:1/", {}, false), ENetError);
}

TEST(TIdHTTP, SecretsAreMaskedInErrorsAndLogs) {
    HttpPeer peer;
    peer.SetDefault(ScriptedReply::WithStatus(401, "Unauthorized", "no"));
    TIdHTTP http;
    std::vector<std::string> log;
    http.OnLog = [&](const std::string& line) { log.push_back(line); };
    http.Request().BasicAuthentication = true;
    http.Request().Username = "clinic";
    http.Request().Password = "S3cretPass";
    http.Request().CustomHeaders.AddValue("Authorization", "apikey-777");
    const std::string token = "123456789:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsaw";
    try {
        http.Get(peer.Url("/bot" + token + "/getUpdates?offset=0"));
        FAIL();
    } catch (const EIdHTTPProtocolException& e) {
        EXPECT_EQ(e.Message().find(token), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("/bot***/getUpdates?offset=0"), std::string::npos) << e.Message();
        EXPECT_EQ(e.Url().find(token), std::string::npos);
    }
    ASSERT_FALSE(log.empty());
    std::string all;
    for (const auto& l : log)
        all += l + "\n";
    EXPECT_EQ(all.find(token), std::string::npos) << all;
    EXPECT_EQ(all.find("S3cretPass"), std::string::npos) << all;
    EXPECT_EQ(all.find("apikey-777"), std::string::npos) << all;
    EXPECT_EQ(all.find("Y2xpbmljOlMzY3JldFBhc3M="), std::string::npos) << all; // Base64 of the credentials
    EXPECT_NE(all.find("Authorization: Basic ***"), std::string::npos) << all;
    // The peer still got the real values.
    auto r = peer.Requests().at(0);
    EXPECT_EQ(r.Target, "/bot" + token + "/getUpdates?offset=0");
}

TEST(TIdHTTP, FormEncodeFollowsTheGatewayRules) {
    struct Case {
        std::string in, out;
    };
    for (const auto& c : std::vector<Case>{{"a b", "a+b"},
                                           {"*-._", "*-._"},
                                           {"~!'()", "%7E%21%27%28%29"},
                                           {"\xD0\xAF", "%D0%AF"},
                                           {"&=+%", "%26%3D%2B%25"},
                                           {"", ""}})
        EXPECT_EQ(FormEncodeValue(c.in), c.out) << c.in;
    EXPECT_EQ(FormEncode({"a=1=2", "b"}), "a=1%3D2&b");
    EXPECT_EQ(UrlEncode("a b~"), "a%20b~");
}

TEST(TIdHTTP, AFailingLogHandlerDoesNotBreakTheRequest) {
    HttpPeer peer;
    peer.Enqueue(ScriptedReply::Ok("fine"));
    TIdHTTP http;
    http.OnLog = [](const std::string&) { throw std::runtime_error("log full"); };
    EXPECT_EQ(http.Get(peer.Url("/")), "fine");
}

TEST(TIdHTTP, ProxySettingsOfTheEnvironmentAreIgnored) {
    HttpPeer peer;
    for (const char* name : {"http_proxy", "HTTPS_PROXY", "ALL_PROXY"})
        setenv(name, "http://127.0.0.1:1", 1);
    TIdHTTP http;
    std::string reply;
    EXPECT_NO_THROW(reply = http.Get(peer.Url("/direct")));
    for (const char* name : {"http_proxy", "HTTPS_PROXY", "ALL_PROXY"})
        unsetenv(name);
    EXPECT_EQ(peer.Requests().at(0).Target, "/direct");
}

TEST(TIdHTTP, HandlerRepliesAndClientsOnOtherThreads) {
    HttpPeer peer;
    peer.SetHandler([](const netpeer::RecordedRequest& r) { return ScriptedReply::Ok("echo:" + r.Body); });
    std::string reply;
    std::thread client([&] {
        TIdHTTP http;
        reply = http.Post(peer.Url("/echo"), "ping");
    });
    EXPECT_TRUE(peer.WaitForRequests(1));
    client.join();
    EXPECT_EQ(reply, "echo:ping");
    EXPECT_FALSE(peer.WaitForRequests(2, 0));
}
