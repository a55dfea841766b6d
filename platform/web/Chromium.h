#pragma once
// The embedded browser control: HTML documents loaded from a string or requested from a web service,
// shown, scripted, copied and printed. Form files name it "TChromium". The page engine is installable
// (web/Engine.h; Qt WebEngine in web/QtWebEngine.h). Without an engine, strings and requests still load
// (requests through net::TIdHTTP) and the source of the page is kept; scripts, selection and printing
// raise EWebError naming the missing engine.
//
// Requests are sent by the control exactly as given (method, header lines in order, the post-data
// elements one after another) and their answer is shown under the request's address. A page may request
// only the addresses its caller loaded (the origins of the base addresses and requests, and those added
// with AllowAddress); it cannot open files, new windows or downloads.

#include "rtl/Exception.h"
#include "vcl/Controls.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace web {

class TEngineView;

class EWebError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// A frame of the page, as the load events report it.
struct TWebFrame {
    bool IsMain = true;
    std::string Url;
    // The frame's source when it is the main frame that finished loading (empty otherwise).
    std::string Source;
};

// A request of the main frame.
struct TWebRequest {
    std::string Url;
    // Sent as written ("GET", "post", ...).
    std::string Method = "GET";
    // Header lines in the order given; a "Host" line replaces the address's host.
    std::vector<std::pair<std::string, std::string>> Headers;
    // The body: the elements' bytes one after another, no separators (a GET may carry one too).
    std::vector<std::string> PostData;
};

using TLoadStartEvent = std::function<void(vcl::TObject* Sender, const TWebFrame& Frame)>;
using TLoadEndEvent = std::function<void(vcl::TObject* Sender, const TWebFrame& Frame, int HttpStatusCode)>;

class TChromium : public vcl::TWinControl {
public:
    explicit TChromium(vcl::TComponent* owner);
    ~TChromium() override;

    // True when a page engine serves this control (scripts, selection and printing work).
    bool HasEngine() const;
    // Without an engine, the reason the program gave for it (web/Engine.h; the control shows it in
    // place of the page); empty otherwise.
    std::string UnavailableText() const;

    // Shows an HTML text (UTF-8) as a page under baseUrl.
    void LoadString(const std::string& html, const std::string& baseUrl);
    // Sends a request and shows its answer (any status) under the request's address. The request runs
    // in the background; OnLoadEnd reports it (status 0 when no answer came; the page then says why).
    void LoadRequest(const TWebRequest& request);
    // An address a page may request besides the ones loaded (a script server); its origin counts.
    void AllowAddress(const std::string& url);

    // True from a load's start until its main frame finished.
    bool IsLoading() const;
    // Processes the page's events until the current load finished (true) or timeoutMs passed (false).
    bool WaitForLoad(int timeoutMs = 30000);
    // The address of the main frame's document.
    const std::string& MainFrameUrl() const { return url_; }
    // The main frame's current source: the document as it is now (after its scripts) with an engine,
    // the loaded text without one.
    std::string MainFrameSource();

    // Runs a script in the main frame ("window.print()").
    void ExecuteJavaScript(const std::string& code);
    // Evaluates a script in the main frame and returns its result as text (strings as they are, numbers
    // and Booleans written out, null and undefined as ""); a script that raises throws EWebError.
    std::string EvaluateJavaScript(const std::string& code);

    void SelectAll();
    // Places the selection on the clipboard in its text and HTML formats.
    void Copy();

    // Prints the page as the page's own "window.print()" does: OnPrint when set, otherwise through the
    // print preview window to a printer.
    void Print();
    // Writes the page as a PDF file (A4).
    void PrintToPdf(const std::string& path);

    // 1.0 = 100 %; kept within 0.25 .. 5.
    double ZoomFactor() const { return zoom_; }
    void SetZoomFactor(double factor);

    void SetBounds(int left, int top, int width, int height) override;
    void SetParent(vcl::TWinControl* parent) override;
    // The page takes the keyboard while the control has the focus.
    void DoEnter() override;
    void DoExit() override;

    TLoadStartEvent OnLoadStart;
    TLoadEndEvent OnLoadEnd;
    // The page asked to print; without a handler Print() runs.
    vcl::TNotifyEvent OnPrint;

    // The engine view's rectangle follows the control (its own moves, sizes and visibility; the engine
    // follows its parents and its form's window itself).
    void PlaceView();

protected:
    void EnabledChanged() override;
    void VisibleChanged() override;
    void Paint(vcl::TCanvas& canvas) override;

private:
    struct Pending;
    TEngineView& Engine(const char* what);
    void EnsureView();
    void Allow(const std::string& url);
    void StartLoad(const std::string& url);
    void ShowContent(const std::string& bytes, const std::string& mimeType, const std::string& url, int status);
    void FrameStarted(bool isMain, const std::string& url);
    void FrameFinished(bool isMain, const std::string& url, bool ok);

    struct Content {
        std::string bytes, mimeType, url;
        int status;
    };
    std::unique_ptr<TEngineView> view_;
    bool viewTried_ = false;
    std::string url_;      // the address last asked for
    std::string shownUrl_; // the address of the document now loading or shown
    std::string source_;   // the text last shown (without an engine: the source)
    std::vector<std::string> origins_;
    bool loading_ = false;
    bool engineBusy_ = false;          // a document is in the engine and has not ended yet
    std::unique_ptr<Content> queued_;  // the document to show once it has
    int status_ = 0; // the HTTP status of the document now loading or shown (200 for strings)
    double zoom_ = 1.0;
    std::shared_ptr<Pending> pending_; // the request running in the background
    bool placeQueued_ = false;         // a placement of the view after a paint is on its way
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // posted calls find it expired
};

// The origin of an address: scheme, host and port ("http://127.0.0.1:80"); empty when it has none.
std::string OriginOf(const std::string& url);

} // namespace web
