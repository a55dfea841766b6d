#pragma once
// The clipboard: one content at a time, in a text format and optionally an HTML format beside it (what a
// browser's copy places there). Headless it is kept in the process; a renderer connects it to the
// desktop's clipboard through the hooks.

#include <functional>
#include <string>

namespace vcl {

class TClipboard {
public:
    // The text format ("" when the clipboard holds none).
    std::string AsText() const;
    // Replaces the whole content by a text alone (an HTML format that was there is gone).
    void SetAsText(const std::string& text);
    bool HasText() const;

    // The HTML format: an HTML fragment or document as the copying program gave it, UTF-8.
    std::string AsHtml() const;
    // Replaces the whole content by an HTML format and its plain-text form, as one content.
    void SetAsHtml(const std::string& html, const std::string& text);
    bool HasHtml() const;

    void Clear();

    // A renderer replaces the storage with the desktop's clipboard. ReadHook/WriteHook carry the text
    // format; ReadHtmlHook/WriteHtmlHook the HTML format (WriteHtmlHook gets the HTML and the text, to be
    // placed together). Without the HTML hooks the HTML format stays in the process.
    std::function<std::string()> ReadHook;
    std::function<void(const std::string&)> WriteHook;
    std::function<std::string()> ReadHtmlHook;
    std::function<void(const std::string& html, const std::string& text)> WriteHtmlHook;

private:
    std::string text_;
    std::string html_;
    bool has_ = false;
    bool hasHtml_ = false;
};

TClipboard& Clipboard();

} // namespace vcl
