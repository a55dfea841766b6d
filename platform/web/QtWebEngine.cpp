// Qt WebEngine behind the browser control. Each control gets a QWebEngineView on a private
// off-the-record profile: no disk cache, no cookies kept, downloads refused, no new windows, no file
// access, and a request interceptor that lets a page reach only the origins its control allows.

#include "web/QtWebEngine.h"

#include "qt/QtApp.h"
#include "qt/Renderer.h"
#include "vcl/Forms.h"
#include "web/Chromium.h"
#include "web/Engine.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPointer>
#include <QPrinter>
#include <QRandomGenerator>
#include <QRegion>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>

#include <unistd.h>

namespace web {
namespace {

constexpr int kScriptTimeoutMs = 30000;
constexpr int kPrintTimeoutMs = 60000;

std::string ToStd(const QString& s) {
    QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

QString ToQ(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A JavaScript string literal of a text.
std::string JsString(const std::string& utf8) {
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                static const char* hex = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    // U+2028 and U+2029 end a line in older script parsers.
    for (std::size_t at = out.find("\xE2\x80\xA8"); at != std::string::npos; at = out.find("\xE2\x80\xA8", at))
        out.replace(at, 3, "\\u2028");
    for (std::size_t at = out.find("\xE2\x80\xA9"); at != std::string::npos; at = out.find("\xE2\x80\xA9", at))
        out.replace(at, 3, "\\u2029");
    return out + "\"";
}

std::string OriginOfUrl(const QUrl& url) {
    return OriginOf(ToStd(url.toString(QUrl::FullyEncoded)));
}

// Lets a page's requests through only to the allowed origins (and the page's own data: and blob:
// parts). Called on the main thread.
class Gate : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme().toLower();
        if (scheme == "data" || scheme == "blob" || scheme == "about") return;
        std::lock_guard lock(mutex_);
        if (allowed_.count(OriginOfUrl(url)) == 0) info.block(true);
    }
    void SetAllowed(const std::vector<std::string>& origins) {
        std::lock_guard lock(mutex_);
        allowed_ = std::set<std::string>(origins.begin(), origins.end());
    }

private:
    std::mutex mutex_;
    std::set<std::string> allowed_;
};

class Page : public QWebEnginePage {
public:
    Page(QWebEngineProfile* profile, QString token) : QWebEnginePage(profile), token_(std::move(token)) {}
    std::function<void(bool isMain, bool finished, const std::string& url)> OnFrame;

protected:
    // No new windows, whatever the page asks.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    // Sub-frame loads are reported by the frame script through the console, under a token the page
    // cannot see (the script runs in an isolated world).
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override {
        if (!message.startsWith(token_) || message.size() < token_.size() + 1) return;
        const bool finished = message.at(token_.size()) == QLatin1Char('E');
        if (OnFrame) OnFrame(false, finished, ToStd(message.mid(token_.size() + 1)));
    }

private:
    QString token_;
};

QWebEngineProfile* SharedProfile() {
    static QWebEngineProfile* profile = [] {
        auto* p = new QWebEngineProfile(); // no storage name: off the record
        p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        QObject::connect(p, &QWebEngineProfile::downloadRequested,
                         [](QWebEngineDownloadRequest* download) { download->cancel(); });
        QWebEngineSettings* s = p->settings();
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
        s->setAttribute(QWebEngineSettings::WebGLEnabled, false);
        s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
        // No favicon requests to the service.
        s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
        return p;
    }();
    return profile;
}

// Frame script: reports the start and the end of every sub-frame's document.
QWebEngineScript FrameScript(const QString& token) {
    QWebEngineScript script;
    script.setName(QStringLiteral("corvalt-frames"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QStringLiteral("(function(){if(window.top===window)return;var t=") +
                         ToQ(JsString(ToStd(token))) +
                         QStringLiteral(";console.log(t+'S'+location.href);"
                                        "window.addEventListener('load',function(){console.log(t+'E'+location.href);});"
                                        "})();"));
    return script;
}

class QtView : public TEngineView {
public:
    QtView(TChromium& control, TEngineEvents events) : control_(control), events_(std::move(events)) {
        token_ = QStringLiteral("\x01corvalt-frame-") + QString::number(QRandomGenerator::system()->generate64(), 36) +
                 QStringLiteral(":");
        view_ = std::make_unique<QWebEngineView>();
        page_ = new Page(SharedProfile(), token_);
        page_->setParent(view_.get());
        view_->setPage(page_);
        page_->setUrlRequestInterceptor(&gate_);
        page_->scripts().insert(FrameScript(token_));
        page_->OnFrame = [this](bool isMain, bool finished, const std::string& url) {
            Wake();
            if (finished) {
                if (events_.LoadFinished) events_.LoadFinished(isMain, url, true);
            } else if (events_.LoadStarted) {
                events_.LoadStarted(isMain, url);
            }
        };
        QObject::connect(page_, &QWebEnginePage::loadingChanged, [this](const QWebEngineLoadingInfo& info) {
            Wake();
            const std::string url = ToStd(page_->url().toString());
            switch (info.status()) {
            case QWebEngineLoadingInfo::LoadStartedStatus:
                if (events_.LoadStarted) events_.LoadStarted(true, url);
                break;
            case QWebEngineLoadingInfo::LoadSucceededStatus:
            case QWebEngineLoadingInfo::LoadFailedStatus:
                if (events_.LoadFinished)
                    events_.LoadFinished(true, url, info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
                break;
            case QWebEngineLoadingInfo::LoadStoppedStatus:
                // Stopped for a newer navigation, which reports its own end.
                break;
            }
        });
        QObject::connect(page_, &QWebEnginePage::printRequested, [this] {
            Wake();
            // Later, not inside the engine's signal: printing runs loops of its own.
            QTimer::singleShot(0, view_.get(), [this] {
                if (events_.PrintRequested) events_.PrintRequested();
            });
        });
        // The user clicking into the page moves the model's focus to the control.
        focusWatch_ = QObject::connect(qApp, &QApplication::focusChanged, view_.get(), [this](QWidget*, QWidget* now) {
            if (now && (now == view_.get() || view_->isAncestorOf(now)) && events_.FocusGained) events_.FocusGained();
        });
        host_.Changed = [this] { SyncSoon(); };
        host_.Hidden = [this] {
            // A form's window hides with its form, and for good when the form is destroyed.
            vcl::TCustomForm* form = control_.ParentForm();
            if (!form || qt::detail::WindowOf(form) != host_.window.data()) Detach();
        };
        // Until a shown form's window takes it, the view is laid out at the control's size without
        // appearing on the display (off screen always).
        Detach();
        view_->resize(800, 600);
    }

    ~QtView() override {
        *alive_ = false;
        page_->OnFrame = nullptr;
        events_ = TEngineEvents{};
        QObject::disconnect(focusWatch_);
        QObject::disconnect(page_, nullptr, nullptr, nullptr);
        if (host_.window) host_.window->removeEventFilter(&host_);
        QObject::disconnect(host_.gone);
        // The view leaves its form's window with it.
        view_.reset();
    }

    void SetContent(const std::string& bytes, const std::string& mimeType, const std::string& baseUrl) override {
        page_->setContent(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), ToQ(mimeType),
                          QUrl(ToQ(baseUrl)));
    }

    std::string MainFrameSource() override {
        auto reply = std::make_shared<Reply>();
        page_->toHtml([this, reply, alive = alive_](const QString& html) {
            reply->value = html;
            reply->done = true;
            if (*alive) Wake();
        });
        if (!WaitUntil([&] { return reply->done; }, kScriptTimeoutMs))
            throw EWebError("The page did not give its source in time");
        return ToStd(reply->value.toString());
    }

    void RunScript(const std::string& code) override {
        page_->runJavaScript(ToQ(code), QWebEngineScript::MainWorld);
    }

    std::string Evaluate(const std::string& code) override {
        const std::string wrapped =
            "(function(){try{var r=(0,eval)(" + JsString(code) +
            ");return {ok:true,v:(r===undefined||r===null)?'':String(r)};}catch(e){return {ok:false,v:String(e)};}})()";
        auto reply = std::make_shared<Reply>();
        page_->runJavaScript(ToQ(wrapped), QWebEngineScript::MainWorld, Answer(reply));
        if (!WaitUntil([&] { return reply->done; }, kScriptTimeoutMs))
            throw EWebError("The script did not finish in time");
        QVariantMap map = reply->value.toMap();
        if (map.isEmpty()) throw EWebError("The script could not run: no page is loaded");
        if (!map.value("ok").toBool()) throw EWebError("Script error: " + ToStd(map.value("v").toString()));
        return ToStd(map.value("v").toString());
    }

    void SelectAll() override {
        RunInApplicationWorld("(function(){var b=document.body||document.documentElement;"
                              "if(b)window.getSelection().selectAllChildren(b);return true;})()");
    }

    TSelection Selection() override {
        QVariant v = RunInApplicationWorld(
            "(function(){var s=window.getSelection();var d=document.createElement('div');"
            "for(var i=0;i<s.rangeCount;i++)d.appendChild(s.getRangeAt(i).cloneContents());"
            "return {text:s.toString(),html:d.innerHTML};})()");
        QVariantMap map = v.toMap();
        return TSelection{ToStd(map.value("text").toString()), ToStd(map.value("html").toString())};
    }

    void PrintToPdf(const std::string& path) override {
        bool done = false, ok = false;
        auto connection = QObject::connect(page_, &QWebEnginePage::pdfPrintingFinished,
                                           [&](const QString&, bool success) {
                                               ok = success;
                                               done = true;
                                               Wake();
                                           });
        page_->printToPdf(ToQ(path), QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                 QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        const bool finished = WaitUntil([&] { return done; }, kPrintTimeoutMs);
        QObject::disconnect(connection);
        if (!finished) throw EWebError("Printing to \"" + path + "\" did not finish in time");
        if (!ok) throw EWebError("Cannot print to \"" + path + "\"");
    }

    void PrintWithPreview() override {
        if (!qt::RendererInstalled())
            throw EWebError("Printing through the preview window needs the screen");
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewDialog preview(&printer, view_.get());
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [this](QPrinter* target) {
            bool done = false;
            auto connection = QObject::connect(view_.get(), &QWebEngineView::printFinished, [&](bool) {
                done = true;
                Wake();
            });
            view_->print(target);
            WaitUntil([&] { return done; }, kPrintTimeoutMs);
            QObject::disconnect(connection);
        });
        preview.exec();
    }

    void SetEnabled(bool enabled) override { view_->setEnabled(enabled); }
    void SetZoomFactor(double factor) override { page_->setZoomFactor(factor); }
    void SetAllowedOrigins(const std::vector<std::string>& origins) override { gate_.SetAllowed(origins); }

    void Place(int left, int top, int width, int height, bool showing) override {
        rect_ = QRect(left, top, std::max(width, 1), std::max(height, 1));
        showing_ = showing;
        Sync();
    }

    void Focus(bool focused) override {
        focused_ = focused;
        if (!host_.window) return;
        if (focused) {
            if (!view_->hasFocus() && !view_->isAncestorOf(QApplication::focusWidget()))
                view_->setFocus(Qt::OtherFocusReason);
        } else if (view_->hasFocus() || view_->isAncestorOf(host_.window->focusWidget())) {
            host_.window->setFocus(Qt::OtherFocusReason);
        }
    }

    void Pump(int maxMs) override {
        QEventLoop loop;
        // Waits nest (a load end's handler reads the source): the outer wait is woken again after.
        QEventLoop* outer = waiting_;
        waiting_ = &loop;
        QTimer::singleShot(std::max(maxMs, 0), &loop, &QEventLoop::quit);
        loop.exec();
        waiting_ = outer;
        if (outer) outer->quit();
    }

    QWebEngineView* View() const { return view_.get(); }

private:
    // The answer of an asynchronous call; shared with the callback, which may come after a wait gave up.
    struct Reply {
        bool done = false;
        QVariant value;
    };
    std::function<void(const QVariant&)> Answer(const std::shared_ptr<Reply>& reply) {
        return [this, reply, alive = alive_](const QVariant& v) {
            reply->value = v;
            reply->done = true;
            if (*alive) Wake();
        };
    }

    void Wake() {
        if (waiting_) waiting_->quit();
    }

    // The window of the control's form while the view is in it: its changes (the model repainting a
    // part of it, showing, sizing) make the view check its place; its hiding for good, or its end,
    // takes the view out before the window deletes its children.
    struct Host : QObject {
        QPointer<QWidget> window;
        QMetaObject::Connection gone;
        std::function<void()> Changed, Hidden;
        bool eventFilter(QObject* watched, QEvent* e) override {
            if (watched == window.data()) {
                switch (e->type()) {
                case QEvent::Hide: Hidden(); break;
                case QEvent::Paint:
                case QEvent::UpdateRequest:
                case QEvent::Show:
                case QEvent::Resize: Changed(); break;
                default: break;
                }
            }
            return false;
        }
    };

    // After the current event: the model's parents and their windows settle first.
    void SyncSoon() {
        if (syncPending_) return;
        syncPending_ = true;
        QTimer::singleShot(0, view_.get(), [this] {
            syncPending_ = false;
            Sync();
        });
    }

    // The view goes back to living off the display (no form window, or the form's window is hiding).
    void Detach() {
        if (host_.window) host_.window->removeEventFilter(&host_);
        QObject::disconnect(host_.gone);
        host_.window = nullptr;
        if (view_->parentWidget()) view_->setParent(nullptr);
        view_->clearMask();
        view_->setAttribute(Qt::WA_DontShowOnScreen, true);
        if (!view_->isVisible()) view_->show();
    }

    void Attach(QWidget* window) {
        if (host_.window) host_.window->removeEventFilter(&host_);
        QObject::disconnect(host_.gone);
        view_->hide();
        view_->setAttribute(Qt::WA_DontShowOnScreen, false);
        view_->setParent(window);
        host_.window = window;
        window->installEventFilter(&host_);
        // A window emits this before it deletes its children: the view is not one of them.
        host_.gone = QObject::connect(window, &QObject::destroyed, &host_, [this] {
            host_.window = nullptr;
            Detach();
        });
    }

    // Brings the native view to the control's place in the window of its form: the window of a shown
    // form (off the display otherwise), the control's rectangle below the menu bar, shown while the
    // control shows, and cut where its parents end or other controls lie in front of it.
    void Sync() {
        vcl::TCustomForm* form = control_.ParentForm();
        QWidget* window = form ? qt::detail::WindowOf(form) : nullptr;
        if (window != host_.window.data()) {
            if (window) Attach(window);
            else Detach();
        }
        if (!host_.window) {
            if (view_->size() != rect_.size()) view_->resize(rect_.size());
            return;
        }
        const QPoint origin = qt::detail::ClientOrigin(form);
        const QRect r = rect_.translated(origin);
        if (view_->geometry() != r) view_->setGeometry(r);
        const QRegion visible = VisibleRegion(form, origin).translated(-r.topLeft());
        const bool show = showing_ && control_.Showing() && !visible.isEmpty();
        if (show) {
            if (visible == QRegion(QRect(QPoint(0, 0), r.size()))) {
                if (!view_->mask().isEmpty()) view_->clearMask();
            } else if (view_->mask() != visible) {
                view_->setMask(visible);
            }
        }
        if (view_->isVisible() != show) view_->setVisible(show);
        if (show && focused_ && control_.Focused()) Focus(true);
    }

    // The part of the form's window where the control is seen: inside every parent and outside every
    // control painted after it (later siblings of the control and of each parent), in window pixels.
    QRegion VisibleRegion(vcl::TCustomForm* form, QPoint origin) const {
        auto windowRect = [&](const vcl::TControl* c) {
            const vcl::TPoint at = c->ClientToParentForm({0, 0});
            const vcl::TPoint off = c->ClientOffset();
            return QRect(at.X - off.X + origin.x(), at.Y - off.Y + origin.y(), c->Width(), c->Height());
        };
        QRegion region(rect_.translated(origin));
        for (const vcl::TControl* c = &control_; c->Parent(); c = c->Parent()) {
            const vcl::TWinControl* parent = c->Parent();
            if (parent == form)
                region &= QRect(origin.x(), origin.y(), form->ClientWidth(), form->ClientHeight());
            else
                region &= windowRect(parent);
            bool above = false;
            for (int i = 0; i < parent->ControlCount(); ++i) {
                const vcl::TControl* sibling = parent->Controls(i);
                if (sibling == c) above = true;
                else if (above && sibling->Visible()) region -= windowRect(sibling);
            }
        }
        return region;
    }

    template <class Done> bool WaitUntil(Done done, int timeoutMs) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            Pump(static_cast<int>(std::min<long long>(left.count(), 50)));
        }
        return true;
    }

    QVariant RunInApplicationWorld(const char* script) {
        auto reply = std::make_shared<Reply>();
        page_->runJavaScript(QString::fromUtf8(script), QWebEngineScript::ApplicationWorld, Answer(reply));
        if (!WaitUntil([&] { return reply->done; }, kScriptTimeoutMs))
            throw EWebError("The page did not answer in time");
        return reply->value;
    }

    TChromium& control_;
    TEngineEvents events_;
    QString token_;
    Gate gate_;
    std::unique_ptr<QWebEngineView> view_;
    Page* page_ = nullptr;
    QEventLoop* waiting_ = nullptr;
    // Callbacks of the engine that arrive after a wait gave up find this false.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // The native view's place as the control last gave it (form client coordinates).
    QRect rect_{0, 0, 800, 600};
    bool showing_ = false;
    bool focused_ = false;
    bool syncPending_ = false;
    Host host_;
    QMetaObject::Connection focusWatch_;
};

class QtEngine : public TEngine {
public:
    std::string Name() const override { return "Qt WebEngine"; }
    std::unique_ptr<TEngineView> CreateView(TChromium& control, TEngineEvents events) override {
        return std::make_unique<QtView>(control, std::move(events));
    }
};

} // namespace

TEngine* InstallQtWebEngine() {
    static QtEngine* engine = [] {
        // The application of platform/qt shares its GL contexts, as the engine needs.
        qt::EnsureApplication();
        return new QtEngine();
    }();
    InstallEngine(engine);
    return engine;
}

TEngine* InstallProgramEngine() {
    const std::string refusal =
        RootRefusal(::geteuid() == 0, std::getenv("QTWEBENGINE_DISABLE_SANDBOX"), std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"));
    if (!refusal.empty()) {
        SetEngineUnavailable(refusal);
        std::cerr << refusal << '\n';
        return nullptr;
    }
    return InstallQtWebEngine();
}

} // namespace web
