#pragma once
// The module libraries of the shell's bar: which are present in the module folder, in the bar's fixed
// order, and the calls of their entry points.
//
// Open(library) loads the library once (common::TModuleLibrary, the module folder only), hides the
// module shown before (HideNM_Modul) and calls LoadNM_Modul with the shell's window, 0 and the bar's
// height as the three integers, so that the module's window docks below the bar; a later Open of the
// same library calls LoadNM_Modul again, which only shows the window. The card library, which has no
// LoadNM_Modul, opens its list of cards instead (OpenNonModalListKarts; HideShowPanelOfMainListKarts to
// hide and show it). RunModal calls a modal entry (AdminPlace, Reports, ...) of a library. CloseAll
// calls CloseNM_Modul on every loaded module and frees the libraries, last loaded first.

#include "common/entry/ModuleEntry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace common {
class TModuleLibrary;
}

namespace outside {

class TShellSession;

struct TShellModule {
    std::string library; // "frontdesk"
    std::string caption; // the bar button's caption
    std::vector<std::string> modalEntries; // entries with (application, server, login, password)
    bool priceEntry = false;               // SeePriceUslug (application, server)
};

// The caption of a modal entry in the shell's "Модули" menu: the window it opens, never the export's name.
std::string EntryCaption(const std::string& entry);

// Every module the bar knows, in its fixed order.
const std::vector<TShellModule>& ShellModules();
// Those whose library is in the module folder.
std::vector<TShellModule> PresentModules();

class TModuleHost {
public:
    // `barHeight` is asked at every Open (the third integer); `shellWindow` is the first integer.
    TModuleHost(TShellSession& session, std::function<int()> barHeight, std::intptr_t shellWindow = 0);
    ~TModuleHost(); // CloseAll

    // Shows the module of the library (loading it on first use); false after the message when the
    // library or its entry is missing.
    bool Open(const std::string& library);
    // Calls a modal entry of the library; false after the message when it is missing.
    bool RunModal(const std::string& library, const std::string& entry);
    void CloseAll();

    // The library shown last ("" before the first Open).
    const std::string& Active() const { return active_; }
    bool IsLoaded(const std::string& library) const;
    int LoadedCount() const { return static_cast<int>(loaded_.size()); }

private:
    struct Loaded {
        std::string library;
        std::unique_ptr<common::TModuleLibrary> lib;
        bool opened = false; // its resident entry ran at least once
    };
    Loaded* Find(const std::string& library);
    Loaded* Load(const std::string& library);
    void Hide(Loaded& module);

    TShellSession& session_;
    std::function<int()> barHeight_;
    std::intptr_t shellWindow_;
    std::vector<Loaded> loaded_;
    std::string active_;
};

} // namespace outside
