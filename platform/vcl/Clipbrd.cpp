#include "vcl/Clipbrd.h"

namespace vcl {

std::string TClipboard::AsText() const {
    return ReadHook ? ReadHook() : text_;
}

void TClipboard::SetAsText(const std::string& text) {
    if (WriteHook) WriteHook(text);
    text_ = text;
    has_ = true;
    html_.clear();
    hasHtml_ = false;
}

bool TClipboard::HasText() const {
    return ReadHook ? !ReadHook().empty() : has_;
}

std::string TClipboard::AsHtml() const {
    if (ReadHtmlHook) return ReadHtmlHook();
    // A desktop clipboard written by another program replaces ours: our HTML is only valid while the
    // text we wrote with it is still there.
    if (ReadHook && hasHtml_ && ReadHook() != text_) return std::string();
    return html_;
}

void TClipboard::SetAsHtml(const std::string& html, const std::string& text) {
    if (WriteHtmlHook) {
        WriteHtmlHook(html, text);
    } else if (WriteHook) {
        WriteHook(text);
    }
    text_ = text;
    has_ = true;
    html_ = html;
    hasHtml_ = true;
}

bool TClipboard::HasHtml() const {
    return !AsHtml().empty();
}

void TClipboard::Clear() {
    text_.clear();
    html_.clear();
    has_ = false;
    hasHtml_ = false;
    if (WriteHook) WriteHook(std::string());
}

TClipboard& Clipboard() {
    static TClipboard clipboard;
    return clipboard;
}

} // namespace vcl
