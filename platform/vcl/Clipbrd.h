#pragma once
// The clipboard (text). Headless it is kept in the process; a renderer connects it to the desktop's.

#include <functional>
#include <string>

namespace vcl {

class TClipboard {
public:
    std::string AsText() const;
    void SetAsText(const std::string& text);
    bool HasText() const;
    void Clear();
    // A renderer replaces the storage with the desktop's clipboard.
    std::function<std::string()> ReadHook;
    std::function<void(const std::string&)> WriteHook;

private:
    std::string text_;
    bool has_ = false;
};

TClipboard& Clipboard();

} // namespace vcl
