/*
 * Runs an editor exported by the refbooks library. CallRefBook gets the library from RefBooks,
 * which loads it on first use into the static behind KeptLibrary, then looks the export up by name
 * and calls it. ReleaseRefBooks empties that static, so it must not run while an entry is still
 * executing.
 */
#include "common/entry/RefBooks.h"

#include "common/entry/ModuleEntry.h"

#include "os/TLibrary.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <exception>
#include <memory>

namespace common {

namespace {

// The library once loaded stays loaded (its callers never free it) until ReleaseRefBooks.
std::unique_ptr<os::TLibrary>& KeptLibrary() {
    static std::unique_ptr<os::TLibrary> library;
    return library;
}

os::TLibrary* RefBooks() {
    auto& library = KeptLibrary();
    if (!library) {
        try {
            library = os::TLibrary::Load("refbooks");
        } catch (const std::exception&) {
            // A failed load leaves the pointer empty, so the next call tries to load again.
            return nullptr;
        }
    }
    return library.get();
}

} // namespace

void ReleaseRefBooks() { KeptLibrary().reset(); }

bool CallRefBook(RefBookEntry entry, const std::string& book, remote::TCustomRemoteServer* server, int userId,
                 const std::string& exceptionPrefix, bool flag, const std::string& missingLibraryMessage) {
    auto* library = RefBooks();
    if (!library) {
        if (!missingLibraryMessage.empty()) vcl::ShowMessage(missingLibraryMessage);
        return false;
    }
    // LoadSpravN shares the five-argument cast with LoadSpravN_User below; LoadSprav alone is
    // called without the user id.
    const char* name = entry == RefBookEntry::LoadSpravN_User ? "LoadSpravN_User"
                       : entry == RefBookEntry::LoadSpravN    ? "LoadSpravN"
                                                              : "LoadSprav";
    void* address = library->TrySymbol(name);
    if (!address) return false;
    // Held in a local so that the pointer from c_str() stays valid until the entry returns.
    const std::string text = ToEntryText(book);
    try {
        if (entry == RefBookEntry::LoadSprav)
            reinterpret_cast<TLoadSprav>(address)((vcl::Application ? vcl::Application->Handle() : 0), text.c_str(), flag, server);
        else
            reinterpret_cast<TLoadSpravN_User>(address)((vcl::Application ? vcl::Application->Handle() : 0), text.c_str(), flag, server,
                                                         userId);
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(exceptionPrefix + e.Message());
    } catch (const std::exception& e) {
        vcl::ShowMessage(exceptionPrefix + e.what());
    }
    // Also reached after a caught exception: true means the entry was found and called, not that
    // it succeeded.
    return true;
}

} // namespace common
