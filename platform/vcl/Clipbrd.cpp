#include "vcl/Clipbrd.h"

namespace vcl {

std::string TClipboard::AsText() const {
    return ReadHook ? ReadHook() : text_;
}

void TClipboard::SetAsText(const std::string& text) {
    if (WriteHook) WriteHook(text);
    text_ = text;
    has_ = true;
}

bool TClipboard::HasText() const {
    return ReadHook ? !ReadHook().empty() : has_;
}

void TClipboard::Clear() {
    text_.clear();
    has_ = false;
    if (WriteHook) WriteHook(std::string());
}

TClipboard& Clipboard() {
    static TClipboard clipboard;
    return clipboard;
}

} // namespace vcl
