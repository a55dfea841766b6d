/*
 * Opens a library by name and hands out the addresses of its entries, reporting what is missing
 * through the two text functions. Open reduces the name to its bare form, which is loaded and
 * kept, and the texts put the extension back. Addresses from Entry are usable while the
 * TModuleLibrary that gave them lives.
 */
#include "common/entry/TModuleLibrary.h"

#include "os/TLibrary.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"

namespace common {

namespace {

// "clientcards" becomes "clientcards.dll", while "Cards.DLL" is returned unchanged because the
// comparison ignores case. The size test also keeps substr from starting before the text.
std::string DllName(const std::string& library) {
    if (library.size() > 4 && rtl::SameText(library.substr(library.size() - 4), ".dll")) return library;
    return library + ".dll";
}

std::string BareName(const std::string& library) {
    if (library.size() > 4 && rtl::SameText(library.substr(library.size() - 4), ".dll"))
        return library.substr(0, library.size() - 4);
    return library;
}

} // namespace

std::string MissingLibraryText(const std::string& library) {
    return "Библиотек " + DllName(library) + " отсутствует!";
}

std::string MissingFunctionText(const std::string& function, const std::string& library) {
    return "Функция " + function + " в библиотеки " + DllName(library) + " отсутствует!";
}

TModuleLibrary::TModuleLibrary(std::string name, std::unique_ptr<os::TLibrary> library)
    : name_(std::move(name)), library_(std::move(library)) {}

// Defined here, where os::TLibrary is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TModuleLibrary::~TModuleLibrary() = default;

// Only ELibraryNotFound turns into null; another exception from Load goes on to the caller.
std::unique_ptr<TModuleLibrary> TModuleLibrary::Open(const std::string& name, bool showMessage) {
    std::unique_ptr<os::TLibrary> lib;
    try {
        lib = os::TLibrary::Load(BareName(name));
    } catch (const os::ELibraryNotFound&) {
        if (showMessage) vcl::ShowMessage(MissingLibraryText(BareName(name)));
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<TModuleLibrary>(new TModuleLibrary(BareName(name), std::move(lib)));
}

bool TModuleLibrary::Has(const std::string& function) const {
    return library_->TrySymbol(function) != nullptr;
}

void* TModuleLibrary::Entry(const std::string& function, bool showMessage) const {
    void* p = library_->TrySymbol(function);
    if (!p && showMessage) vcl::ShowMessage(MissingFunctionText(function, name_));
    return p;
}

} // namespace common
