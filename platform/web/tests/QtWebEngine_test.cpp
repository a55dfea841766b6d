// The browser control on Qt WebEngine, off screen: real pages, requests, frames, scripts, the
// clipboard and PDF printing.

#include <gtest/gtest.h>

#include "net/ClinicWebPeer.h"
#include "rtl/Encoding.h"
#include "vcl/Clipbrd.h"
#include "web/Chromium.h"
#include "web/Engine.h"
#include "web/QtWebEngine.h"

#include "readers/Readers.h"

#include <filesystem>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

using web::TChromium;
using web::TWebFrame;
using web::TWebRequest;

namespace {

// Runs each test on a fresh control with the real engine. The handlers record what the control
// reports, and ends[i] belongs to statuses[i] because both are filled in the same call.
class Engine : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine must be in place before the control gets its first page. InstallQtWebEngine
        // returns the same engine each time, so repeating this per test starts no second one.
        previous_ = web::InstallEngine(web::InstallQtWebEngine());
        browser = std::make_unique<TChromium>(nullptr);
        browser->SetBounds(0, 0, 800, 600);
        browser->OnLoadStart = [this](vcl::TObject*, const TWebFrame& f) { starts.push_back(f); };
        browser->OnLoadEnd = [this](vcl::TObject*, const TWebFrame& f, int status) {
            ends.push_back(f);
            statuses.push_back(status);
        };
    }
    // The control goes first, while its engine is still the installed one; then the earlier engine
    // comes back.
    void TearDown() override {
        browser.reset();
        web::InstallEngine(previous_);
    }

    // A failed ASSERT leaves this helper but not the calling test, so the caller's own checks
    // still run after a load that timed out.
    void Show(const std::string& html, const std::string& base = "http://127.0.0.1") {
        browser->LoadString(html, base);
        ASSERT_TRUE(browser->WaitForLoad());
    }

    std::unique_ptr<TChromium> browser;
    std::vector<TWebFrame> starts;
    std::vector<TWebFrame> ends;
    std::vector<int> statuses;

private:
    web::TEngine* previous_ = nullptr;
};

// The process id keeps test programs running side by side out of each other's files. Calling it
// again returns the same directory, as create_directories accepts one that exists. Removing it is
// the caller's task.
std::filesystem::path TempDir() {
    auto dir = std::filesystem::temp_directory_path() / ("corvalt-web-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

TEST_F(Engine, AStringIsShownAndItsSourceReadBack) {
    EXPECT_TRUE(browser->HasEngine());
    Show("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><p id=\"x\">Просмотр документа</p>"
         "</body></html>");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].IsMain);
    // The address is reported as the caller gave it, without the slash a browser would add after
    // the host.
    EXPECT_EQ(ends[0].Url, "http://127.0.0.1");
    EXPECT_EQ(statuses[0], 200);
    // The source is read back from the parsed document and may differ from the given string around
    // this paragraph, so a part is searched for where the test without an engine compares the
    // whole.
    EXPECT_NE(ends[0].Source.find("<p id=\"x\">Просмотр документа</p>"), std::string::npos) << ends[0].Source;
    EXPECT_EQ(browser->MainFrameSource(), ends[0].Source);

    // The source is the document as its scripts left it.
    browser->ExecuteJavaScript("document.getElementById('x').textContent='Печать';");
    // ExecuteJavaScript returns no result; evaluating afterwards shows that it took effect, since
    // the scripts run in the order they were given.
    EXPECT_EQ(browser->EvaluateJavaScript("document.getElementById('x').textContent"), "Печать");
    // MainFrameSource follows the document as it is now, while ends[0].Source keeps the text from
    // the time of the load end.
    EXPECT_NE(browser->MainFrameSource().find(">Печать</p>"), std::string::npos);

    // Two strings in a row: the last one is what shows, and the last load end carries it.
    browser->LoadString("<p>первый</p>", "http://127.0.0.1");
    browser->LoadString("<p>второй</p>", "http://127.0.0.1");
    ASSERT_TRUE(browser->WaitForLoad());
    // The test looks at the last end and does not count them, so it does not depend on whether the
    // overtaken string reported an end too.
    EXPECT_NE(ends.back().Source.find("второй"), std::string::npos) << ends.back().Source;
    EXPECT_EQ(browser->MainFrameSource().find("первый"), std::string::npos);
}

TEST_F(Engine, RequestsToTheServiceAreShownWithTheirHeadersAndPostData) {
    netpeer::ClinicWebPeer peer;
    peer.SetAuthorization("key-2");
    // Method stays unset here; the peer must still see GET.
    TWebRequest get;
    get.Url = peer.Url("/v10/recom/sample");
    get.Headers = {{"Authorization", "key-2"}, {"Host", "clinic.local"}, {"Accept", "*/*"}};
    get.PostData = {"idkart=5", "idvisit=9"};
    browser->LoadRequest(get);
    ASSERT_TRUE(browser->WaitForLoad());
    // The peer's page repeats the request body in the element "body", so this reads back what was
    // sent: the two elements joined as "idkart=5idvisit=9".
    EXPECT_EQ(browser->EvaluateJavaScript("document.getElementById('body').textContent"), "idkart=5idvisit=9");

    const std::string json = R"({"jsonrpc":"2.0","method":"bills.details","params":{"client":"Иванов"},"id":"12"})";
    TWebRequest post;
    post.Url = peer.Url("/rpc");
    post.Method = "post";
    post.Headers = {{"Authorization", "key-2"}, {"Host", "clinic.local"}, {"Content-Type", "application/json"}};
    post.PostData = {rtl::Utf8ToCp1251(json)};
    browser->LoadRequest(post);
    ASSERT_TRUE(browser->WaitForLoad());
    EXPECT_EQ(browser->EvaluateJavaScript("document.getElementById('method').textContent"), "bills.details");
    // The id is the JSON string "12", not a number, and the page shows it without quotes.
    EXPECT_EQ(browser->EvaluateJavaScript("document.getElementById('rpc-id').textContent"), "12");

    const auto requests = peer.Requests();
    // One request per load: the engine shows the answer already received and does not fetch the
    // address a second time.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Method, "GET");
    EXPECT_EQ(requests[0].Body, "idkart=5idvisit=9");
    EXPECT_EQ(requests[1].Method, "POST");
    // The body must arrive in the Windows-1251 bytes the caller supplied, with no conversion back
    // to UTF-8 on the way through the engine.
    EXPECT_EQ(requests[1].Body, rtl::Utf8ToCp1251(json));
    for (const auto& r : requests) {
        EXPECT_EQ(r.Header("Authorization"), "key-2");
        EXPECT_EQ(r.Header("Host"), "clinic.local");
    }
    // Taking back() of an empty vector is undefined, so this has to stop the test first.
    ASSERT_FALSE(ends.empty());
    EXPECT_TRUE(ends.back().IsMain);
    EXPECT_EQ(ends.back().Url, peer.Url("/rpc"));
    EXPECT_EQ(statuses.back(), 200);
}

TEST_F(Engine, SubFramesEndBeforeTheMainFrameAndOtherAddressesStayUnreached) {
    netpeer::ClinicWebPeer service;
    service.SetPage("/frame", "<!DOCTYPE html><html><body>рамка</body></html>");
    // A second peer listens on a port of its own and is therefore another origin, though on the
    // same machine. It answers any path, so a request that got through would succeed and be
    // counted.
    netpeer::HttpPeer elsewhere;
    elsewhere.SetDefault(netpeer::ScriptedReply::Ok("<p>elsewhere</p>", "text/html"));

    // The base address makes "/frame" resolve to the service. The page itself comes from the
    // string, so /page is not requested. The image, the local file and the popup are the addresses
    // that must stay out of reach.
    Show("<!DOCTYPE html><html><body><iframe id=\"f\" src=\"/frame\"></iframe>"
         "<img src=\"" + elsewhere.Url("/pixel.png") + "\"><img src=\"file:///etc/hostname\">"
         "<script>var w=window.open('" + elsewhere.Url("/popup") + "');document.title=String(w);</script>"
         "</body></html>",
         service.Url("/page"));

    // Exactly two ends, the frame's and then the page's; the checks below rely on that order.
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_FALSE(ends[0].IsMain);
    EXPECT_EQ(ends[0].Url, service.Url("/frame"));
    EXPECT_EQ(ends[0].Source, "") << "only a main frame's end carries a source";
    EXPECT_TRUE(ends[1].IsMain);
    EXPECT_NE(ends[1].Source.find("<iframe"), std::string::npos);
    // The frame's start came in between.
    bool subStarted = false;
    // Searches the starts for the frame, since their position among the others is not fixed.
    for (const auto& s : starts) subStarted |= !s.IsMain && s.Url == service.Url("/frame");
    EXPECT_TRUE(subStarted);

    // The single request is the one for /frame.
    EXPECT_EQ(service.RequestCount(), 1u);
    EXPECT_EQ(elsewhere.RequestCount(), 0u) << "a page reaches only the addresses its caller loaded";
    // A blocked window.open returns null, which the page's script turned into the title "null".
    EXPECT_EQ(browser->EvaluateJavaScript("document.title"), "null") << "no new windows";
    // contentDocument is readable just because page and frame share an origin, so this also shows
    // that the string really runs under its base address.
    EXPECT_EQ(browser->EvaluateJavaScript("document.getElementById('f').contentDocument.body.textContent"), "рамка");

    // An address the caller allows is reached.
    browser->AllowAddress(elsewhere.Url("/"));
    Show("<!DOCTYPE html><html><body><img src=\"" + elsewhere.Url("/pixel.png") + "\"></body></html>",
         service.Url("/page"));
    // The count was 0 before, so this one request is the image that was held back above. The
    // permission was given for "/" and covers /pixel.png on the same origin.
    EXPECT_EQ(elsewhere.RequestCount(), 1u);
}

TEST_F(Engine, ScriptResultsAreReadAsText) {
    Show("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>"
         "var CKEDITOR={instances:{editor1:{getData:function(){return document.getElementById('e').innerHTML;}}}};"
         "</script></head><body><div id=\"e\"><p>Рекомендации: <b>диета</b></p></div></body></html>");
    struct Case {
        const char* script;
        const char* text;
    };
    // A script's value is that of its last expression, so "var a = 2; a + 1" gives 3. Whole
    // numbers come without a decimal part, and null and undefined both become an empty string. In
    // the last case the backslashes pass through C++ first and then through JavaScript, leaving
    // one backslash and a real line break.
    const Case cases[] = {
        {"CKEDITOR.instances.editor1.getData()", "<p>Рекомендации: <b>диета</b></p>"},
        {"'Ёжик ' + 'в тумане'", "Ёжик в тумане"},
        {"6*7", "42"},
        {"1.5", "1.5"},
        {"true", "true"},
        {"null", ""},
        {"undefined", ""},
        {"var a = 2; a + 1", "3"},
        {"'кавычки \" и \\\\ и \\n перевод'", "кавычки \" и \\ и \n перевод"},
    };
    for (const Case& c : cases) EXPECT_EQ(browser->EvaluateJavaScript(c.script), c.text) << c.script;

    try {
        // There is no editor2, so the script calls getData on undefined. The JavaScript error must
        // surface as EWebError with its own text kept.
        browser->EvaluateJavaScript("CKEDITOR.instances.editor2.getData()");
        ADD_FAILURE() << "a failing script raises";
    } catch (const web::EWebError& e) {
        EXPECT_NE(std::string(e.what()).find("TypeError"), std::string::npos) << e.what();
    }
}

TEST_F(Engine, SelectAllAndCopyPlaceTextAndHtmlOnTheClipboard) {
    Show("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><h3>Суточный отчет</h3>"
         "<table><tr><th>Кличка</th><th>Сумма</th></tr><tr><td>Барсик</td><td>1250,50</td></tr></table>"
         "</body></html>");
    // Puts known text there first, so the checks below cannot pass on something an earlier test
    // left behind.
    vcl::Clipboard().SetAsText("before");
    browser->SelectAll();
    // Copy takes the selection, so SelectAll has to come before it. The clipboard is read right
    // after the call, which means the copy must be finished when Copy returns.
    browser->Copy();
    const std::string text = vcl::Clipboard().AsText();
    const std::string html = vcl::Clipboard().AsHtml();
    EXPECT_NE(text.find("Суточный отчет"), std::string::npos) << text;
    EXPECT_NE(text.find("Барсик"), std::string::npos) << text;
    EXPECT_NE(html.find("<table>"), std::string::npos) << html;
    // The cells must stay neighbours in the markup, so that a program pasting the HTML still gets
    // a table row.
    EXPECT_NE(html.find("<td>Барсик</td><td>1250,50</td>"), std::string::npos) << html;
    // The clipboard is shared beyond this test, so it is left empty.
    vcl::Clipboard().Clear();
}

TEST_F(Engine, ATwoPageDocumentPrintsToAPdfOfTwoPages) {
    // The forced break makes two pages whatever the paper size, although the text would fit on
    // one.
    Show("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
         "<p>Страница первая</p><p style=\"page-break-before:always\">Страница вторая</p></body></html>");
    const auto pdf = TempDir() / "two-pages.pdf";
    browser->PrintToPdf(pdf.string());
    // Checked at once, with no waiting: the file must be there when PrintToPdf returns.
    ASSERT_TRUE(std::filesystem::exists(pdf));
    CORVALT_REQUIRE_PROGRAM("pdfinfo");
    const std::string info = test::Run({"pdfinfo", pdf.string()}).out;
    // The run of spaces is part of pdfinfo's column layout, so the search text has to match it
    // exactly.
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    // The final "-" sends the text to standard output, and the encoding option makes it comparable
    // with the UTF-8 literal below.
    const std::string text = test::Run({"pdftotext", "-enc", "UTF-8", pdf.string(), "-"}).out;
    EXPECT_NE(text.find("Страница вторая"), std::string::npos) << text;
    // The parent path is the directory from TempDir, so this removes the PDF and its directory
    // together.
    std::filesystem::remove_all(pdf.parent_path());

    // The page's own "window.print()" comes back to the control.
    int printed = 0;
    browser->OnPrint = [&](vcl::TObject*) { ++printed; };
    browser->ExecuteJavaScript("window.print()");
    // The print request reaches the control some time after the script ran. Each small evaluation
    // gives it another chance to arrive, and 200 rounds bound the wait if it does not.
    for (int i = 0; i < 200 && printed == 0; ++i) browser->EvaluateJavaScript("1");
    EXPECT_EQ(printed, 1);
}

TEST_F(Engine, ZoomAndEnabling) {
    Show("<!DOCTYPE html><html><body style=\"margin:0\"><div style=\"width:100%\">x</div></body></html>");
    const int wide = std::stoi(browser->EvaluateJavaScript("window.innerWidth"));
    browser->SetZoomFactor(2.0);
    EXPECT_EQ(browser->ZoomFactor(), 2.0);
    int zoomed = wide;
    // The new zoom reaches the page with a delay, so the width is read until it changes, at most
    // 100 times.
    for (int i = 0; i < 100 && zoomed == wide; ++i) zoomed = std::stoi(browser->EvaluateJavaScript("window.innerWidth"));
    // At zoom 2 the page sees half as many CSS pixels: a width of 800 becomes 400. The tolerance
    // of 2 absorbs rounding.
    EXPECT_NEAR(zoomed, wide / 2, 2);
    browser->SetZoomFactor(100);
    // A factor above the upper limit is cut to it and not refused: 100 becomes 5.
    EXPECT_EQ(browser->ZoomFactor(), 5.0);

    browser->SetEnabled(false);
    EXPECT_FALSE(browser->Enabled());
    browser->SetEnabled(true);
    // A disabled control still runs its page's scripts (the frame disables it while a panel covers it).
    EXPECT_EQ(browser->EvaluateJavaScript("'ok'"), "ok");
}
