#pragma once
// The installable engine behind the browser control (web/Chromium.h). The control keeps what a page is
// (the request, its base address, the loads in progress, the allowed addresses) and hands rendering,
// scripts, selection and printing to an engine view. The Qt WebEngine backend (web/QtWebEngine.h)
// installs one; without an engine the control still loads strings and requests and says so on every
// call that needs a page engine.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace web {

class TChromium;

// What an engine view tells its control. Called on the main thread.
struct TEngineEvents {
    // A frame started or finished loading: main or sub-frame, its address, and for a finished main
    // frame whether the load succeeded.
    std::function<void(bool isMain, const std::string& url)> LoadStarted;
    std::function<void(bool isMain, const std::string& url, bool ok)> LoadFinished;
    // The page asked to be printed ("window.print()").
    std::function<void()> PrintRequested;
    // The user put the keyboard focus into the page (a click on the native view).
    std::function<void()> FocusGained;
};

// The text and HTML of the selection, as a copy puts them on the clipboard.
struct TSelection {
    std::string Text;
    std::string Html;
};

// One page of an engine, owned by one control.
class TEngineView {
public:
    virtual ~TEngineView();

    // Shows a document: its bytes, their MIME type ("text/html;charset=UTF-8") and the address relative
    // links resolve against. Asynchronous: the events report the load.
    virtual void SetContent(const std::string& bytes, const std::string& mimeType, const std::string& baseUrl) = 0;
    // The document now shown, serialised (what scripts made of it included).
    virtual std::string MainFrameSource() = 0;
    // Runs a script in the main frame and forgets its result.
    virtual void RunScript(const std::string& code) = 0;
    // Evaluates a script in the main frame and gives its result as text; a script that raises throws
    // EWebError with the page's message.
    virtual std::string Evaluate(const std::string& code) = 0;
    virtual void SelectAll() = 0;
    virtual TSelection Selection() = 0;
    // Writes the document as PDF (A4, the page's own page breaks); throws EWebError when it fails.
    virtual void PrintToPdf(const std::string& path) = 0;
    // Prints through the print preview window to a printer (on screen).
    virtual void PrintWithPreview() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetZoomFactor(double factor) = 0;
    // Requests of the page are allowed only to these origins ("http://127.0.0.1:8080"); the rest fail.
    virtual void SetAllowedOrigins(const std::vector<std::string>& origins) = 0;
    // The native view follows the control: its rectangle in its form's client coordinates and whether
    // it is shown. The engine keeps it in the window of the control's form (when the form has one),
    // clipped by the control's parents and by the controls in front of it.
    virtual void Place(int left, int top, int width, int height, bool showing) = 0;
    // The control took (true) or lost the model's keyboard focus: the page gets or gives back the
    // keyboard.
    virtual void Focus(bool focused) = 0;
    // Processes the engine's pending work, waiting at most maxMs for some to arrive.
    virtual void Pump(int maxMs) = 0;
};

class TEngine {
public:
    virtual ~TEngine();
    // The engine's name for messages ("Qt WebEngine").
    virtual std::string Name() const = 0;
    // A view for a control (the backend finds the control's form through it).
    virtual std::unique_ptr<TEngineView> CreateView(TChromium& control, TEngineEvents events) = 0;
};

// The installed engine (nullptr when none). Installing replaces the previous one and returns it; views
// already made keep their engine.
TEngine* CurrentEngine();
TEngine* InstallEngine(TEngine* engine);

// Why a program that shows pages has no engine (set by the program instead of installing one): the
// controls without an engine show this text in their place and raise it on every call that needs an
// engine. Empty (the default): the calls name the missing engine.
const std::string& EngineUnavailableText();
void SetEngineUnavailable(const std::string& text);

// Chromium's sandbox cannot start for root, and the program never turns it off: run as root, the
// engine is refused with the text "Просмотр документов недоступен: программа запущена от имени root",
// unless the environment itself turned the sandbox off (QTWEBENGINE_DISABLE_SANDBOX set to a value
// other than "0", or "--no-sandbox" among QTWEBENGINE_CHROMIUM_FLAGS). Empty when the engine can run.
std::string RootRefusal(bool runsAsRoot, const char* disableSandbox, const char* chromiumFlags);

} // namespace web
