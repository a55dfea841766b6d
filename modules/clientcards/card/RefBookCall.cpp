/*
 * Opens a reference book by calling an entry of the "refbooks" library, which is loaded on first
 * use. The entry is looked up by name on each call, and an exception it throws ends in a message
 * to the user.
 */
#include "modules/clientcards/card/RefBookCall.h"

#include "common/entry/ModuleEntry.h"

#include "os/TLibrary.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <exception>
#include <memory>

namespace clientcards {

namespace {

// The library once loaded stays loaded (its callers never free it).
os::TLibrary* RefBooks() {
    static std::unique_ptr<os::TLibrary> library;
    if (!library) {
        try {
            library = os::TLibrary::Load("refbooks");
        } catch (const std::exception&) {
            // The pointer stays empty after a failed load, so the next call tries again.
            return nullptr;
        }
    }
    return library.get();
}

} // namespace

// False means that the library or the entry was not found. An entry that threw still gives true,
// because the user has already seen the message.
bool CallRefBook(RefBookEntry entry, const std::string& book, remote::TCustomRemoteServer* server, int userId,
                 const std::string& exceptionPrefix) {
    auto* library = RefBooks();
    if (!library) return false;
    const char* name = entry == RefBookEntry::LoadSpravN_User ? "LoadSpravN_User"
                       : entry == RefBookEntry::LoadSpravN    ? "LoadSpravN"
                                                              : "LoadSprav";
    void* address = library->TrySymbol(name);
    if (!address) return false;
    // Kept in a local because the entry receives a bare pointer into it for the whole call.
    const std::string text = common::ToEntryText(book);
    try {
        // LoadSprav takes no user id; the other two entries share one signature, so one cast
        // serves both.
        if (entry == RefBookEntry::LoadSprav)
            reinterpret_cast<common::TLoadSprav>(address)(vcl::Application->Handle(), text.c_str(), false, server);
        else
            reinterpret_cast<common::TLoadSpravN_User>(address)(vcl::Application->Handle(), text.c_str(), false, server,
                                                                 userId);
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(exceptionPrefix + e.Message());
    } catch (const std::exception& e) {
        vcl::ShowMessage(exceptionPrefix + e.what());
    }
    return true;
}

} // namespace clientcards
