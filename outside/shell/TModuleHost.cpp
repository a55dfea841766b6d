/*
 * Loads module libraries on demand and drives them through exported functions found by name. Open
 * and RunModal both go through Load, which keeps one record per library in loaded_; Open also
 * hides the module shown before and remembers the new one in active_. The card and stock libraries
 * take different calls from the rest, so their names are tested wherever the call differs. Login,
 * password and connection are read from the session at the time of the call. CloseAll must run
 * before the records go, since it calls into the libraries they hold.
 */
#include "outside/shell/TModuleHost.h"

#include "common/entry/TModuleLibrary.h"
#include "os/TLibrary.h"
#include "outside/shell/TShellSession.h"
#include "vcl/Forms.h"

#include <filesystem>

namespace outside {

namespace {

// These two must equal the library names in ShellModules(), because the choice of entry point and
// signature rests on comparing them.
constexpr const char* kCards = "clientcards";
constexpr const char* kStock = "storeroom";

} // namespace

const std::vector<TShellModule>& ShellModules() {
    static const std::vector<TShellModule> modules = {
        {"frontdesk", "Регистратура", {"ShowNMApplication", "AdminPlace"}, true},
        {"clientcards", "Расписание и карты", {}, false},
        {"steward", "Администрирование", {"ShowNMApplication", "AdminPlace"}, true},
        {"storeroom", "Склад", {"SeeScladMain", "SeeScladSelf", "ShowNMApplication"}, false},
        {"till", "Касса", {"ShowNMApplication", "AdminPlace"}, true},
        {"formsmith", "Конструктор", {"EditorSee"}, false},
        {"analytics", "Отчёты", {"Reports"}, false},
        {"phonedesk", "Колл-центр", {"CallCenter"}, false},
        {"consultroom", "Кабинет врача", {"SeeCabinetDoctora"}, false},
        {"treasury", "Финансы", {}, false},
    };
    return modules;
}

std::string EntryCaption(const std::string& entry) {
    static const std::pair<const char*, const char*> captions[] = {
        {"ShowNMApplication", "Окно модуля"},
        {"AdminPlace", "Окно модуля (модальное)"},
        {"SeePriceUslug", "Быстрый Счет (Просмотр прайс листа)"},
        {"SeeScladMain", "Склады"},
        {"SeeScladSelf", "Мой склад"},
        {"EditorSee", "Модуль Редактор Форм"},
        {"Reports", "Отчёты"},
        {"CallCenter", "Колл-центр"},
        {"SeeCabinetDoctora", "Кабинет врача"},
    };
    // The comparison is by text, and a name not in the table gets the general caption returned
    // below.
    for (const auto& [name, caption] : captions)
        if (entry == name) return caption;
    return "Окно модуля";
}

std::vector<TShellModule> PresentModules() {
    std::vector<TShellModule> present;
    const auto folders = os::ModuleFolders();
    for (const auto& m : ShellModules()) {
        const std::string file = os::LibraryFileName(m.library);
        for (const auto& folder : folders) {
            // With the error code overload, a folder that cannot be examined counts as not holding
            // the file instead of throwing.
            std::error_code ec;
            if (std::filesystem::is_regular_file(folder / file, ec)) {
                present.push_back(m);
                // Stops at the first folder that has the file, so a library found in two folders
                // still gives one button.
                break;
            }
        }
    }
    return present;
}

TModuleHost::TModuleHost(TShellSession& session, std::function<int()> barHeight, std::intptr_t shellWindow)
    : session_(session), barHeight_(std::move(barHeight)), shellWindow_(shellWindow) {}

// Destroying loaded_ by itself would free the libraries without calling CloseNM_Modul, so the
// modules are closed here while the records still exist.
TModuleHost::~TModuleHost() {
    CloseAll();
}

// The pointer leads into the loaded_ vector and holds only until a library is added or removed.
TModuleHost::Loaded* TModuleHost::Find(const std::string& library) {
    for (auto& m : loaded_)
        if (m.library == library) return &m;
    return nullptr;
}

bool TModuleHost::IsLoaded(const std::string& library) const {
    for (const auto& m : loaded_)
        if (m.library == library) return true;
    return false;
}

// A library already loaded is returned as it is, with its opened flag kept. One that cannot be
// opened leaves no record, so the next call tries again.
TModuleHost::Loaded* TModuleHost::Load(const std::string& library) {
    if (auto* m = Find(library)) return m;
    auto lib = common::TModuleLibrary::Open(library);
    if (!lib) return nullptr;
    loaded_.push_back({library, std::move(lib), false});
    return &loaded_.back();
}

void TModuleHost::Hide(Loaded& module) {
    // A library loaded only for a modal entry has opened still false, so there is no resident
    // window to hide.
    if (!module.opened) return;
    if (module.library == kCards) {
        if (auto f = module.lib->Function<common::THideShowPanelOfMainListKarts>("HideShowPanelOfMainListKarts",
                                                                                 false))
            f(0);
        return;
    }
    if (auto f = module.lib->Function<common::THideNM_Modul>("HideNM_Modul", false)) f();
}

bool TModuleHost::Open(const std::string& library) {
    Loaded* m = Load(library);
    if (!m) return false;
    const std::string entry = library == kCards ? "OpenNonModalListKarts" : "LoadNM_Modul";
    void* address = m->lib->Entry(entry);
    // Tested before anything is hidden, so a missing entry leaves the previous module on show.
    if (!address) return false;
    // Reopening the active library skips the hiding. With "frontdesk" active, opening "till" hides
    // "frontdesk" first, then loads "till" and makes it active.
    if (!active_.empty() && active_ != library)
        if (auto* previous = Find(active_)) Hide(*previous);

    const std::string login = common::ToEntryText(session_.Login());
    const std::string password = common::ToEntryText(session_.Password());
    const common::AppHandle app = vcl::Application->Handle();
    auto* server = session_.Connection();
    if (library == kCards) {
        auto show = m->lib->Function<common::THideShowPanelOfMainListKarts>("HideShowPanelOfMainListKarts", false);
        // The list of cards is created once; later calls only show it again, provided the library
        // exports the panel function. Without that export the opening entry runs each time.
        if (m->opened && show)
            show(1);
        else
            reinterpret_cast<common::TOpenNonModalListKarts>(address)(app, login.c_str(), password.c_str(), "",
                                                                      server);
    } else if (library == kStock) {
        // the stock module's host connection is the shell's own connection
        reinterpret_cast<common::TLoadNM_ModulStock>(address)(app, static_cast<int>(shellWindow_), 0, barHeight_(),
                                                             server, server, login.c_str(), password.c_str());
    } else {
        // Entry gives an untyped address, so the cast must match the export's real signature
        // exactly; the compiler cannot check it. A bar 60 high passes the integers shellWindow_, 0
        // and 60.
        reinterpret_cast<common::TLoadNM_Modul>(address)(app, static_cast<int>(shellWindow_), 0, barHeight_(),
                                                        server, login.c_str(), password.c_str());
    }
    m->opened = true;
    active_ = library;
    return true;
}

bool TModuleHost::RunModal(const std::string& library, const std::string& entry) {
    Loaded* m = Load(library);
    if (!m) return false;
    void* address = m->lib->Entry(entry);
    if (!address) return false;
    const common::AppHandle app = vcl::Application->Handle();
    auto* server = session_.Connection();
    // This entry takes only the application and the server, so it leaves before the call with
    // login and password.
    if (entry == "SeePriceUslug") {
        reinterpret_cast<common::TSeePriceUslug>(address)(app, server);
        return true;
    }
    const std::string login = common::ToEntryText(session_.Login());
    const std::string password = common::ToEntryText(session_.Password());
    // Neither opened nor active_ changes here: a modal call does not replace the module on show.
    reinterpret_cast<common::TModalEntry>(address)(app, server, login.c_str(), password.c_str());
    return true;
}

void TModuleHost::CloseAll() {
    while (!loaded_.empty()) {
        auto& m = loaded_.back();
        // The card library is freed without this call. For the others the function must run before
        // pop_back, which destroys the record and the library pointer it owns.
        if (m.library != kCards)
            if (auto f = m.lib->Function<common::TCloseNM_Modul>("CloseNM_Modul", false)) f();
        loaded_.pop_back();
    }
    active_.clear();
}

} // namespace outside
