/*
 * Opens a client card through one of two entries of the clientcards library, each with either
 * fixed or caller-given failure texts. Each opener converts its texts, reads the application
 * handle and wraps the entry call in a lambda; a template then loads the library, looks the entry
 * up by name and runs the lambda with it. Nothing is kept between calls. A true result means only
 * that the call returned without throwing, not that a card was shown.
 */
#include "common/entry/ClientCards.h"

#include "common/entry/TModuleLibrary.h"

#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <exception>
#include <functional>

namespace common {

namespace {

void ErrorBox(const std::string& text) { vcl::MessageDlg(text, vcl::mtError, vcl::mbOK); }

// Loads the library, finds the entry (messages name KartaSee, as the callers always did), runs `call`
// with it and frees the library. `failed` makes the text of an exception out of the call.
template <typename F>
bool CallCardEntry(const char* entry, const std::function<void(F)>& call,
                   const std::function<std::string(const std::string&)>& failed) {
    // lib has to outlive both the call and the handlers below: the entry pointer is valid only
    // while the library is loaded, and the text of a thrown exception is read before the unload.
    auto lib = TModuleLibrary::Open(kClientCardsLibrary, false);
    if (!lib) {
        ErrorBox(MissingLibraryText(kClientCardsLibrary));
        return false;
    }
    auto f = lib->Function<F>(entry, false);
    if (!f) {
        ErrorBox(MissingFunctionText("KartaSee", kClientCardsLibrary));
        return false;
    }
    try {
        // An entry whose body runs inside RunEntry shows its own exception and returns normally,
        // so that failure counts as true here.
        call(f);
    } catch (const std::exception& e) {
        ErrorBox(failed(e.what()));
        return false;
    } catch (...) {
        ErrorBox(failed({}));
        return false;
    }
    return true;
}

} // namespace

std::string CardOpenCode(int mode) {
    // Mode 3 gives "R003", while 0 and 5 give an empty text; the upper bound also keeps the number
    // to one digit after the fixed "R00".
    if (mode < 1 || mode > 4) return {};
    return "R00" + std::to_string(mode);
}

bool SeeClientCard(const std::string& login, const std::string& password, const std::string& card,
                   const std::string& openCode, Server server) {
    // The c_str() pointers handed to the entry point into these locals, and the lambda holds them
    // by reference; that works because the call finishes before this function returns.
    const std::string l = ToEntryText(login), p = ToEntryText(password), c = ToEntryText(card),
                      o = ToEntryText(openCode);
    const AppHandle app = vcl::Application->Handle();
    return CallCardEntry<TKartaSee>(
        "KartaSee", [&](TKartaSee f) { f(app, l.c_str(), p.c_str(), c.c_str(), o.c_str(), server); },
        [](const std::string&) { return std::string(kKartaSeeFailed); });
}

bool SeeClientCardGlobal(const std::string& login, const std::string& password, const std::string& card,
                         const std::string& openCode, const std::string& clinic, const std::string& document,
                         Server server) {
    const std::string l = ToEntryText(login), p = ToEntryText(password), c = ToEntryText(card),
                      o = ToEntryText(openCode), g = ToEntryText(clinic), d = ToEntryText(document);
    const AppHandle app = vcl::Application->Handle();
    return CallCardEntry<TKartaSee_Global>(
        "KartaSee_Global",
        [&](TKartaSee_Global f) {
            f(app, l.c_str(), p.c_str(), c.c_str(), o.c_str(), g.c_str(), d.c_str(), server);
        },
        [](const std::string& message) { return std::string(kKartaSeeFailed) + " " + message; });
}

namespace {

template <typename F>
bool CallCardEntryWith(const TCardOpenMessages& m, const char* entry, const std::function<void(F)>& call) {
    auto show = [](const std::string& text) {
        // An empty text silences the box only; the caller still gets false.
        if (!text.empty()) ErrorBox(text);
    };
    auto lib = TModuleLibrary::Open(kClientCardsLibrary, false);
    if (!lib) {
        show(m.missingLibrary);
        return false;
    }
    auto f = lib->Function<F>(entry, false);
    if (!f) {
        show(m.missingFunction);
        return false;
    }
    try {
        call(f);
    } catch (const std::exception& e) {
        // Calling an empty std::function would throw std::bad_function_call, and from inside a
        // handler that would leave this function instead of ending in false.
        if (m.failed) show(m.failed(e.what()));
        return false;
    } catch (...) {
        if (m.failed) show(m.failed({}));
        return false;
    }
    return true;
}

} // namespace

bool SeeClientCardGlobalWith(const TCardOpenMessages& messages, const std::string& login,
                             const std::string& password, const std::string& card, const std::string& openCode,
                             const std::string& clinic, const std::string& document, Server server) {
    const std::string l = ToEntryText(login), p = ToEntryText(password), c = ToEntryText(card),
                      o = ToEntryText(openCode), g = ToEntryText(clinic), d = ToEntryText(document);
    const AppHandle app = vcl::Application->Handle();
    return CallCardEntryWith<TKartaSee_Global>(messages, "KartaSee_Global", [&](TKartaSee_Global f) {
        f(app, l.c_str(), p.c_str(), c.c_str(), o.c_str(), g.c_str(), d.c_str(), server);
    });
}

bool SeeClientCardWith(const TCardOpenMessages& messages, const std::string& login, const std::string& password,
                       const std::string& card, const std::string& openCode, Server server) {
    const std::string l = ToEntryText(login), p = ToEntryText(password), c = ToEntryText(card),
                      o = ToEntryText(openCode);
    const AppHandle app = vcl::Application->Handle();
    return CallCardEntryWith<TKartaSee>(messages, "KartaSee",
                                        [&](TKartaSee f) { f(app, l.c_str(), p.c_str(), c.c_str(), o.c_str(), server); });
}

} // namespace common
