#include "web/Chromium.h"

#include "net/TIdHTTP.h"
#include "os/EventLoop.h"
#include "vcl/Clipbrd.h"
#include "vcl/Graphics.h"
#include "vcl/TypInfo.h"
#include "web/Engine.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>
#include <utility>

namespace web {

TEngineView::~TEngineView() = default;
TEngine::~TEngine() = default;

namespace {

TEngine*& Installed() {
    static TEngine* engine = nullptr;
    return engine;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A page whose request got no answer, in the browser's manner: the reason in the page itself.
std::string FailurePage(const std::string& url, const std::string& reason) {
    auto escape = [](const std::string& s) {
        std::string out;
        for (char c : s) {
            if (c == '<') out += "&lt;";
            else if (c == '>') out += "&gt;";
            else if (c == '&') out += "&amp;";
            else out += c;
        }
        return out;
    };
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><h3>" + escape(url) +
           "</h3><p>" + escape(reason) + "</p></body></html>";
}

// The engine tells its events from inside its own event delivery: what a handler of the page's events
// throws goes to the main loop (whose exception handler reports it) instead of through the engine.
template <class F>
auto Guarded(F f) {
    return [f = std::move(f)](auto&&... args) {
        try {
            f(std::forward<decltype(args)>(args)...);
        } catch (...) {
            os::EventLoop::Main().Post([e = std::current_exception()] { std::rethrow_exception(e); });
        }
    };
}

} // namespace

TEngine* CurrentEngine() {
    return Installed();
}

TEngine* InstallEngine(TEngine* engine) {
    TEngine* previous = Installed();
    Installed() = engine;
    return previous;
}

namespace {
std::string& Unavailable() {
    static std::string text;
    return text;
}
} // namespace

const std::string& EngineUnavailableText() {
    return Unavailable();
}

void SetEngineUnavailable(const std::string& text) {
    Unavailable() = text;
}

std::string RootRefusal(bool runsAsRoot, const char* disableSandbox, const char* chromiumFlags) {
    if (!runsAsRoot) return std::string();
    const std::string off = disableSandbox ? disableSandbox : "";
    if (!off.empty() && off != "0") return std::string();
    if (chromiumFlags && std::string(chromiumFlags).find("--no-sandbox") != std::string::npos) return std::string();
    return "Просмотр документов недоступен: программа запущена от имени root";
}

std::string OriginOf(const std::string& url) {
    std::size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0) return std::string();
    std::string scheme = Lower(url.substr(0, colon));
    std::size_t start = colon + 3;
    std::size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::size_t at = authority.rfind('@');
    if (at != std::string::npos) authority = authority.substr(at + 1);
    if (authority.empty()) return std::string();
    std::string host = authority;
    std::string port;
    std::size_t portColon = authority.rfind(':');
    std::size_t bracket = authority.rfind(']');
    if (portColon != std::string::npos && (bracket == std::string::npos || portColon > bracket)) {
        host = authority.substr(0, portColon);
        port = authority.substr(portColon + 1);
    }
    if (port.empty()) {
        if (scheme == "http") port = "80";
        else if (scheme == "https") port = "443";
        else return std::string();
    }
    return scheme + "://" + Lower(host) + ":" + port;
}

// The request running in the background; the control drops it when a newer load starts or it dies.
struct TChromium::Pending {
    bool cancelled = false;
};

TChromium::TChromium(vcl::TComponent* owner) : vcl::TWinControl(owner) {
    SetBounds(0, 0, 100, 41);
}

TChromium::~TChromium() {
    Destroying();
    if (pending_) pending_->cancelled = true;
    view_.reset();
}

bool TChromium::HasEngine() const {
    return view_ != nullptr || CurrentEngine() != nullptr;
}

std::string TChromium::UnavailableText() const {
    return HasEngine() ? std::string() : EngineUnavailableText();
}

void TChromium::EnsureView() {
    if (view_ || viewTried_) return;
    TEngine* engine = CurrentEngine();
    if (!engine) return;
    viewTried_ = true;
    TEngineEvents events;
    events.LoadStarted = Guarded([this](bool isMain, const std::string& url) { FrameStarted(isMain, url); });
    events.LoadFinished =
        Guarded([this](bool isMain, const std::string& url, bool ok) { FrameFinished(isMain, url, ok); });
    events.PrintRequested = Guarded([this] {
        if (OnPrint) OnPrint(this);
        else Print();
    });
    events.FocusGained = Guarded([this] {
        if (!Focused() && CanFocus()) SetFocus();
    });
    view_ = engine->CreateView(*this, std::move(events));
    view_->SetAllowedOrigins(origins_);
    view_->SetEnabled(IsEnabled());
    if (zoom_ != 1.0) view_->SetZoomFactor(zoom_);
    PlaceView();
}

TEngineView& TChromium::Engine(const char* what) {
    EnsureView();
    if (!view_) {
        if (!EngineUnavailableText().empty()) throw EWebError(EngineUnavailableText());
        throw EWebError(std::string("Cannot ") + what +
                        ": no browser engine is installed (the page engine is Qt WebEngine)");
    }
    return *view_;
}

void TChromium::Allow(const std::string& url) {
    std::string origin = OriginOf(url);
    if (origin.empty() || std::find(origins_.begin(), origins_.end(), origin) != origins_.end()) return;
    origins_.push_back(origin);
    if (view_) view_->SetAllowedOrigins(origins_);
}

void TChromium::AllowAddress(const std::string& url) {
    Allow(url);
}

void TChromium::StartLoad(const std::string& url) {
    if (pending_) {
        // The load waiting for its answer (or, without an engine, for its end) is replaced: it never ends.
        pending_->cancelled = true;
        pending_.reset();
    }
    url_ = url;
    loading_ = true;
    if (OnLoadStart) {
        TWebFrame frame;
        frame.IsMain = true;
        frame.Url = url;
        OnLoadStart(this, frame);
    }
}

void TChromium::LoadString(const std::string& html, const std::string& baseUrl) {
    Allow(baseUrl);
    StartLoad(baseUrl);
    ShowContent(html, "text/html;charset=UTF-8", baseUrl, 200);
}

void TChromium::ShowContent(const std::string& bytes, const std::string& mimeType, const std::string& url,
                            int status) {
    EnsureView();
    if (view_) {
        // One document at a time in the engine: a newer one waits for the current one's end (the engine
        // would otherwise drop one of them without a word), and only the newest waiting one is kept.
        if (engineBusy_) {
            queued_ = std::make_unique<Content>(Content{bytes, mimeType, url, status});
            return;
        }
        engineBusy_ = true;
        source_ = bytes;
        status_ = status;
        shownUrl_ = url;
        view_->SetContent(bytes, mimeType, url);
        return;
    }
    source_ = bytes;
    status_ = status;
    shownUrl_ = url;
    // Without an engine the document is "loaded" once the caller's code has returned to the loop, as
    // an engine would report it.
    auto marker = std::make_shared<Pending>();
    pending_ = marker;
    os::EventLoop::Main().Post([this, weak = std::weak_ptr<Pending>(marker), url] {
        auto alive = weak.lock();
        if (!alive || alive->cancelled) return;
        pending_.reset();
        FrameFinished(true, url, true);
    });
}

void TChromium::LoadRequest(const TWebRequest& request) {
    Allow(request.Url);
    StartLoad(request.Url);
    auto pending = std::make_shared<Pending>();
    pending_ = pending;
    std::weak_ptr<Pending> weak = pending;
    std::thread([this, weak, request] {
        std::string body, mimeType;
        int status = 0;
        try {
            net::TIdHTTP http;
            net::TIdHTTPRequest& r = http.Request();
            r.Clear();
            r.Accept.clear();
            r.UserAgent.clear();
            for (const auto& [name, value] : request.Headers) r.CustomHeaders.AddValue(name, value);
            std::string data;
            for (const std::string& element : request.PostData) data += element;
            const net::TIdHTTPResponse& reply =
                http.Execute(request.Method, request.Url, data, !request.PostData.empty());
            status = reply.ResponseCode;
            body = reply.Body;
            mimeType = reply.ContentType;
        } catch (const std::exception& e) {
            body = FailurePage(request.Url, e.what());
            mimeType = "text/html;charset=UTF-8";
        }
        if (mimeType.empty()) mimeType = "text/html";
        // The control lives on the main thread: the answer is shown there, unless it was dropped.
        os::EventLoop::Main().Post([this, weak, body = std::move(body), mimeType, status, url = request.Url] {
            auto alive = weak.lock();
            if (!alive || alive->cancelled) return;
            pending_.reset();
            ShowContent(body, mimeType, url, status);
        });
    }).detach();
}

bool TChromium::IsLoading() const {
    return loading_;
}

bool TChromium::WaitForLoad(int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    os::EventLoop& loop = os::EventLoop::Main();
    while (IsLoading()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        loop.ProcessMessages();
        if (!IsLoading()) break;
        if (view_) {
            view_->Pump(static_cast<int>(std::min<long long>(left.count(), 10)));
        } else {
            // Only a background request can be outstanding: its answer arrives as a posted call.
            loop.ProcessPostedUntil([&] { return !IsLoading() || loop.Pending() > 0 ||
                                             std::chrono::steady_clock::now() >= until; });
        }
    }
    return true;
}

void TChromium::FrameStarted(bool isMain, const std::string& url) {
    // The main frame's start was reported when the load was asked for.
    if (isMain || !OnLoadStart) return;
    TWebFrame frame;
    frame.IsMain = false;
    frame.Url = url;
    OnLoadStart(this, frame);
}

void TChromium::FrameFinished(bool isMain, const std::string& url, bool ok) {
    TWebFrame frame;
    frame.IsMain = isMain;
    frame.Url = isMain ? shownUrl_ : url;
    if (isMain) {
        if (view_) {
            engineBusy_ = false;
            if (queued_) {
                // This document was replaced before it ended: the newer one goes in, this end is not told.
                std::unique_ptr<Content> next = std::move(queued_);
                ShowContent(next->bytes, next->mimeType, next->url, next->status);
                return;
            }
        }
        // A request still on its way keeps the control loading; the page shown meanwhile has ended.
        if (!pending_) loading_ = false;
        if (OnLoadEnd) frame.Source = MainFrameSource();
    }
    if (OnLoadEnd) OnLoadEnd(this, frame, isMain ? (ok ? status_ : 0) : (ok ? 200 : 0));
}

std::string TChromium::MainFrameSource() {
    EnsureView();
    return view_ ? view_->MainFrameSource() : source_;
}

void TChromium::ExecuteJavaScript(const std::string& code) {
    Engine("run a script").RunScript(code);
}

std::string TChromium::EvaluateJavaScript(const std::string& code) {
    return Engine("evaluate a script").Evaluate(code);
}

void TChromium::SelectAll() {
    Engine("select the page").SelectAll();
}

void TChromium::Copy() {
    TSelection selection = Engine("copy the selection").Selection();
    vcl::Clipboard().SetAsHtml(selection.Html, selection.Text);
}

void TChromium::Print() {
    Engine("print").PrintWithPreview();
}

void TChromium::PrintToPdf(const std::string& path) {
    Engine("print to PDF").PrintToPdf(path);
}

void TChromium::SetZoomFactor(double factor) {
    factor = std::clamp(factor, 0.25, 5.0);
    if (factor == zoom_) return;
    zoom_ = factor;
    if (view_) view_->SetZoomFactor(factor);
}

void TChromium::SetBounds(int left, int top, int width, int height) {
    vcl::TWinControl::SetBounds(left, top, width, height);
    PlaceView();
}

void TChromium::PlaceView() {
    if (!view_) return;
    vcl::TPoint origin = ClientToParentForm({0, 0});
    view_->Place(origin.X, origin.Y, Width(), Height(), Showing());
}

void TChromium::SetParent(vcl::TWinControl* parent) {
    vcl::TWinControl::SetParent(parent);
    PlaceView();
}

void TChromium::DoEnter() {
    vcl::TWinControl::DoEnter();
    if (view_) view_->Focus(true);
}

void TChromium::DoExit() {
    vcl::TWinControl::DoExit();
    if (view_) view_->Focus(false);
}

void TChromium::EnabledChanged() {
    vcl::TWinControl::EnabledChanged();
    if (view_) view_->SetEnabled(IsEnabled());
}

void TChromium::VisibleChanged() {
    vcl::TWinControl::VisibleChanged();
    PlaceView();
}

void TChromium::Paint(vcl::TCanvas& canvas) {
    // The page itself is the engine's native view; the model draws the area it covers.
    canvas.Brush().SetColor(vcl::clWhite);
    canvas.FillRect(vcl::Rect(0, 0, Width(), Height()));
    if (!view_ && !CurrentEngine() && !EngineUnavailableText().empty()) {
        // no page can be shown: the reason stands in its place
        const std::string& text = EngineUnavailableText();
        canvas.Brush().SetStyle(vcl::bsClear);
        canvas.Font().SetColor(vcl::clWindowText);
        vcl::TRect lines = vcl::Rect(0, 0, std::max(1, Width() - 16), 0);
        canvas.DrawText(text, lines, vcl::DT_CENTER | vcl::DT_WORDBREAK | vcl::DT_CALCRECT);
        const int top = std::max(8, (Height() - lines.Height()) / 2);
        vcl::TRect r = vcl::Rect(8, top, Width() - 8, top + lines.Height());
        canvas.DrawText(text, r, vcl::DT_CENTER | vcl::DT_WORDBREAK);
    }
    // Painted: the form is on screen (perhaps just shown). The view takes its place once the paint
    // is over, not inside it.
    if (view_ && !placeQueued_) {
        placeQueued_ = true;
        os::EventLoop::Main().Post([this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.expired()) return;
            placeQueued_ = false;
            PlaceView();
        });
    }
}

} // namespace web

namespace web {
namespace {
// Form files name the control "TChromium"; it has the properties of a windowed control.
const bool chromiumRegistered = [] {
    vcl::RegisterClassAlias("TChromium", "TWinControl", [](vcl::TComponent* owner) { return new TChromium(owner); });
    return true;
}();
} // namespace
} // namespace web
