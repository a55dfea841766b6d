// The browser control without a page engine: strings and requests load, the source is kept, the load
// events come from the loop, and everything that needs an engine says which one is missing.

#include <gtest/gtest.h>

#include "net/ClinicWebPeer.h"
#include "os/EventLoop.h"
#include "rtl/Encoding.h"
#include "vcl/ComponentStream.h"
#include "vcl/Forms.h"
#include "web/Chromium.h"
#include "web/Engine.h"

#include <string>
#include <vector>

using web::TChromium;
using web::TWebFrame;
using web::TWebRequest;

namespace {

// Runs a test with no engine installed, whatever other tests installed.
class NoEngine : public ::testing::Test {
protected:
    // InstallEngine hands back the engine that was installed before. SetUp keeps it so that
    // TearDown can put it back for tests running later in the same process.
    void SetUp() override { previous_ = web::InstallEngine(nullptr); }
    void TearDown() override { web::InstallEngine(previous_); }

    // One OnLoadEnd call: the frame it reported together with the status that came with it.
    struct Load {
        TWebFrame frame;
        int status;
    };
    // Call it before the first load, because LoadString raises the load start before it returns.
    // The handlers write into the fixture, which outlives the browser, a local of each test body.
    void Record(TChromium& browser) {
        browser.OnLoadStart = [this](vcl::TObject*, const TWebFrame& f) { starts.push_back(f); };
        browser.OnLoadEnd = [this](vcl::TObject*, const TWebFrame& f, int status) { ends.push_back({f, status}); };
    }
    std::vector<TWebFrame> starts;
    std::vector<Load> ends;

private:
    web::TEngine* previous_ = nullptr;
};

const char* const kUserAgent = "Mozilla/5.0 (Windows NT 5.1; rv:30.0) Gecko/20100101 Firefox/30.0";

} // namespace

TEST_F(NoEngine, AStringLoadsUnderItsBaseAddressAndEndsOnTheLoop) {
    TChromium browser(nullptr);
    Record(browser);
    const std::string html = "<!DOCTYPE html><html><body>\r\nпусто в запросе\r\n</body></html>";
    browser.LoadString(html, "http://127.0.0.1");
    // The start is already recorded here, with no turn of the loop in between.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(starts[0].IsMain);
    EXPECT_EQ(starts[0].Url, "http://127.0.0.1");
    EXPECT_TRUE(ends.empty()) << "the load ends once the caller's code returned to the loop";
    EXPECT_TRUE(browser.IsLoading());

    // Waiting runs the pending load end. It is an ASSERT because ends[0] is read below and would
    // be out of range without that end.
    ASSERT_TRUE(browser.WaitForLoad(5000));
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].frame.IsMain);
    // Without an engine nothing parses the page, so the source must match byte for byte, line
    // breaks and Cyrillic included.
    EXPECT_EQ(ends[0].frame.Source, html);
    EXPECT_EQ(ends[0].status, 200);
    EXPECT_EQ(browser.MainFrameSource(), html);
    EXPECT_EQ(browser.MainFrameUrl(), "http://127.0.0.1");

    // A second string shown before the first finished: one load end, for the last one.
    browser.LoadString("<p>1</p>", "http://127.0.0.1");
    browser.LoadString("<p>2</p>", "http://127.0.0.1");
    ASSERT_TRUE(browser.WaitForLoad(5000));
    // Two ends for three strings: one from the first page and one for the pair just loaded. The
    // overtaken string gets no end of its own.
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[1].frame.Source, "<p>2</p>");
}

TEST_F(NoEngine, RequestsGoOutAsGivenAndTheirAnswerBecomesThePage) {
    netpeer::ClinicWebPeer peer;
    peer.SetAuthorization("key-1");
    TChromium browser(nullptr);
    Record(browser);

    // A GET whose URL parameters are post-data elements: name=value each, nothing between them.
    TWebRequest get;
    get.Url = peer.Url("/v10/recom/edit");
    get.Method = "GET";
    // The Host given here has to win over the one that follows from the peer's own address, as the
    // check for clinic.local below shows.
    get.Headers = {{"Authorization", "key-1"}, {"Host", "clinic.local"}, {"User-Agent", kUserAgent}, {"Accept", "*/*"}};
    // These elements travel as the body even for a GET and do not join the URL: the peer must see
    // the target /v10/recom/edit and the body "idkart=1F2Emode=кошка".
    get.PostData = {"idkart=1F2E", "mode=кошка"};
    browser.LoadRequest(get);
    // The answer has to be in before the next LoadRequest, since a newer load overtakes one still
    // under way.
    ASSERT_TRUE(browser.WaitForLoad(10000));

    // A JSON-RPC POST in Windows-1251 bytes.
    const std::string json = R"({"jsonrpc":"2.0","method":"recom.print","params":{"name":"Барсик"},"id":7})";
    TWebRequest post;
    post.Url = peer.Url("/rpc");
    // The method is given in lower case on purpose; the peer must receive it as POST.
    post.Method = "post";
    post.Headers = {{"Authorization", "key-1"},    {"Host", "clinic.local"}, {"Content-Type", "application/json"},
                    {"User-Agent", kUserAgent}, {"Accept", "*/*"}};
    // The control sends the bytes as they are, so the caller converts them. The source literal is
    // UTF-8, where "Барсик" takes 12 bytes; in Windows-1251 it takes 6.
    post.PostData = {rtl::Utf8ToCp1251(json)};
    browser.LoadRequest(post);
    ASSERT_TRUE(browser.WaitForLoad(10000));

    const auto requests = peer.Requests();
    // Both the loop below and requests[1] index into this list, so a wrong count must end the test
    // here.
    ASSERT_EQ(requests.size(), 2u);
    struct Expected {
        std::string method, target, body;
        std::vector<std::string> headers;
    };
    // The header lists are compared in order. Host is expected first although both requests name
    // Authorization before it; the other headers keep their given order.
    const Expected expected[] = {
        {"GET", "/v10/recom/edit", "idkart=1F2Emode=кошка", {"Host", "Authorization", "User-Agent", "Accept"}},
        {"POST", "/rpc", rtl::Utf8ToCp1251(json), {"Host", "Authorization", "Content-Type", "User-Agent", "Accept"}},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].target);
        const auto& r = requests[i];
        EXPECT_EQ(r.Method, expected[i].method);
        EXPECT_EQ(r.Target, expected[i].target);
        EXPECT_EQ(r.Body, expected[i].body);
        EXPECT_EQ(r.Header("Host"), "clinic.local");
        EXPECT_EQ(r.Header("Authorization"), "key-1");
        EXPECT_EQ(r.Header("User-Agent"), kUserAgent);
        EXPECT_EQ(r.Header("Accept"), "*/*");
        std::vector<std::string> names;
        // Content-Length comes from the sending side and not from the caller, so it is left out
        // before the names are compared.
        for (const std::string& n : r.HeaderNames())
            if (n != "Content-Length") names.push_back(n);
        EXPECT_EQ(names, expected[i].headers) << "nothing but the given headers (and the length)";
    }
    EXPECT_EQ(requests[1].Header("Content-Type"), "application/json");

    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[1].status, 200);
    EXPECT_EQ(ends[1].frame.Url, peer.Url("/rpc"));
    // The peer puts the JSON's method name into its heading, so finding recom.print proves that
    // the body was understood and that the answer became the page.
    EXPECT_NE(ends[1].frame.Source.find("<h1 id=\"method\">recom.print</h1>"), std::string::npos);
    EXPECT_EQ(browser.MainFrameSource(), ends[1].frame.Source);

    // The service's refusal is the page, with its status.
    post.Headers[0].second = "wrong";
    browser.LoadRequest(post);
    ASSERT_TRUE(browser.WaitForLoad(10000));
    // A refused request still ends as an ordinary load, which makes this the third end, with the
    // service's 401 passed on unchanged.
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[2].status, 401);
    EXPECT_NE(browser.MainFrameSource().find("Нет доступа"), std::string::npos);
}

TEST_F(NoEngine, AnUnreachableServiceShowsWhyAndAStringLoadedMeanwhileWins) {
    TChromium browser(nullptr);
    Record(browser);
    int port = 0;
    {
        // The peer lives just long enough to obtain a port number. It is destroyed at the closing
        // brace, so the request below goes to a port whose listener is gone.
        netpeer::HttpPeer gone;
        port = gone.Port();
    }
    TWebRequest request;
    request.Url = "http://127.0.0.1:" + std::to_string(port) + "/rpc";
    browser.LoadRequest(request);
    ASSERT_TRUE(browser.WaitForLoad(20000));
    ASSERT_EQ(ends.size(), 1u);
    // Status 0 stands for no HTTP answer at all. The page is then a text made by the control, and
    // it must name the address that failed.
    EXPECT_EQ(ends[0].status, 0);
    EXPECT_NE(ends[0].frame.Source.find(request.Url), std::string::npos);

    // A request overtaken by a string: its late answer does not replace the string.
    netpeer::ScriptedReply slow = netpeer::ScriptedReply::Ok("<p>late</p>", "text/html");
    // The delay holds the answer back long enough for the string below to be loaded first.
    slow.DelayMs = 300;
    netpeer::HttpPeer slowPeer;
    slowPeer.Enqueue(slow);
    request.Url = slowPeer.Url("/slow");
    browser.LoadRequest(request);
    browser.LoadString("<p>waiting</p>", "http://127.0.0.1");
    ASSERT_TRUE(browser.WaitForLoad(5000));
    // Proves that the request really went out, so the string overtook a request under way and not
    // one that was dropped before sending.
    ASSERT_TRUE(slowPeer.WaitForRequests(1));
    EXPECT_EQ(browser.MainFrameSource(), "<p>waiting</p>");
    EXPECT_EQ(ends.back().frame.Source, "<p>waiting</p>");
}

TEST_F(NoEngine, ScriptsSelectionAndPrintingNameTheMissingEngine) {
    TChromium browser(nullptr);
    browser.LoadString("<p>x</p>", "http://127.0.0.1");
    EXPECT_FALSE(browser.HasEngine());
    // Each call is wrapped in a function so that one loop can require the same error from all six.
    const std::vector<std::function<void()>> calls = {
        [&] { browser.ExecuteJavaScript("window.print()"); },
        [&] { (void)browser.EvaluateJavaScript("1+1"); },
        [&] { browser.SelectAll(); },
        [&] { browser.Copy(); },
        [&] { browser.PrintToPdf("/tmp/never.pdf"); },
        [&] { browser.Print(); },
    };
    for (const auto& call : calls) {
        try {
            call();
            // Records the failure without leaving the loop, so the remaining calls are still
            // checked.
            ADD_FAILURE() << "no error without an engine";
        } catch (const web::EWebError& e) {
            EXPECT_NE(std::string(e.what()).find("no browser engine is installed (the page engine is Qt WebEngine)"),
                      std::string::npos)
                << e.what();
        }
    }
    // Lets the string's load end arrive while the browser still exists.
    browser.WaitForLoad(5000);
}

// No fixture is needed: the answer depends on the three arguments alone, not on the user who runs
// the tests or on an installed engine.
TEST(RootRefusal, OnlyRootWithTheSandboxOnIsRefused) {
    const std::string refused = "Просмотр документов недоступен: программа запущена от имени root";
    // A null pointer stands for a setting that is absent. For root, "1" in disable or --no-sandbox
    // among the flags lifts the refusal, while an empty string, "0" or unrelated flags such as
    // --disable-gpu leave it in place.
    struct Case {
        bool root;
        const char* disable;
        const char* flags;
        bool refusedExpected;
    } cases[] = {
        {false, nullptr, nullptr, false},
        {true, nullptr, nullptr, true},
        {true, "", "--disable-gpu", true},
        {true, "0", nullptr, true},
        {true, "1", nullptr, false},
        {true, nullptr, "--disable-gpu --no-sandbox", false},
    };
    // The message prints "-" for a null pointer, because streaming a null char pointer is
    // undefined behaviour.
    for (const Case& c : cases)
        EXPECT_EQ(web::RootRefusal(c.root, c.disable, c.flags), c.refusedExpected ? refused : "")
            << c.root << " " << (c.disable ? c.disable : "-") << " " << (c.flags ? c.flags : "-");
}

TEST_F(NoEngine, TheProgramsReasonForNoEngineIsWhatTheCallsRaise) {
    web::SetEngineUnavailable("Просмотр документов недоступен: программа запущена от имени root");
    TChromium browser(nullptr);
    browser.LoadString("<p>x</p>", "http://127.0.0.1");
    EXPECT_EQ(browser.UnavailableText(), web::EngineUnavailableText());
    try {
        browser.ExecuteJavaScript("window.print()");
        ADD_FAILURE() << "no error without an engine";
    } catch (const web::EWebError& e) {
        // The program's text replaces the default message completely, hence equality here and not
        // a search for a part.
        EXPECT_EQ(std::string(e.what()), web::EngineUnavailableText());
    }
    // The reason is shared by the whole process. Left set, it would replace the default message
    // other tests look for. The check below also shows that the control asks for the text anew and
    // keeps no copy from its load.
    web::SetEngineUnavailable("");
    EXPECT_EQ(browser.UnavailableText(), "");
    browser.WaitForLoad(5000);
}

TEST_F(NoEngine, FormFilesCreateTheControlByItsClassName) {
    vcl::TForm form(nullptr);
    const std::string text = "object Form1: TForm\n"
                             "  object WebChromium: TChromium\n"
                             "    Left = 0\n    Top = 40\n    Width = 600\n    Height = 400\n"
                             "    Align = alClient\n"
                             "  end\n"
                             "end\n";
    vcl::ReadComponent(vcl::ReadTextStream(text), &form);
    // The cast gives null if the reader made some other class under this name, so the check below
    // covers both the lookup and the type.
    auto* browser = dynamic_cast<TChromium*>(form.FindComponent("WebChromium"));
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->Parent(), &form);
    EXPECT_EQ(browser->Align(), vcl::alClient);
}

TEST(OriginOf, SchemeHostAndPort) {
    struct Case {
        const char* url;
        const char* origin;
    };
    const Case cases[] = {
        {"http://127.0.0.1", "http://127.0.0.1:80"},
        {"HTTP://Clinic.Local:8080/rpc?x=1", "http://clinic.local:8080"},
        {"https://user:pw@host/x", "https://host:443"},
        {"http://[::1]:81/", "http://[::1]:81"},
        {"file:///etc/passwd", ""},
        {"about:blank", ""},
        {"ftp://host/x", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(web::OriginOf(c.url), c.origin) << c.url;
}
