#include "common/entry/ModuleEntry.h"

#include "rtl/Encoding.h"
#include "vcl/Forms.h"

#include <exception>

namespace common {

std::string EntryText(Text text) {
    if (!text) return {};
    return rtl::Cp1251ToUtf8(std::string_view(text));
}

std::string ToEntryText(std::string_view utf8) {
    return rtl::Utf8ToCp1251(utf8);
}

namespace {

// The application's exception handler for what escaped an entry; whatever the handler itself throws
// (a test's unexpected box, a failing handler) stops here too.
void HandleEscaped() noexcept {
    try {
        vcl::Application->HandleException(nullptr);
    } catch (...) {
    }
}

} // namespace

void RunEntry(AppHandle app, const std::function<void()>& body) {
    try {
        vcl::TApplicationHandleScope handle(app);
        try {
            body();
        } catch (...) {
            HandleEscaped();
        }
    } catch (...) {
        // the handle swap itself cannot fail; nothing leaves an entry all the same
    }
}

void RunEntry(const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
        HandleEscaped();
    }
}

} // namespace common
