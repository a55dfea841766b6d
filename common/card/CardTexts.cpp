// Small helpers of the card frames.

#include "common/card/CardTexts.h"

#include "os/TLibrary.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace common {

std::string CardQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

void EditCardReferenceBook(const std::string& table, bool flag, remote::TCustomRemoteServer* server, int userId) {
    using TLoadSpravN_User = void (*)(std::intptr_t, const char*, bool, remote::TCustomRemoteServer*, int);
    static std::mutex mutex;
    static std::vector<std::unique_ptr<os::TLibrary>> loaded;
    std::unique_ptr<os::TLibrary> library;
    try {
        library = os::TLibrary::Load("refbooks");
    } catch (const rtl::Exception&) {
        return;
    }
    if (!library) return;
    auto* entry = reinterpret_cast<TLoadSpravN_User>(library->TrySymbol("LoadSpravN_User"));
    {
        std::lock_guard lock(mutex);
        loaded.push_back(std::move(library));
    }
    if (!entry) return;
    try {
        entry(vcl::Application ? vcl::Application->Handle() : 0, table.c_str(), flag, server, userId);
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage("Exception error: " + e.Message());
    }
}

} // namespace common
