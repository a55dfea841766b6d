#pragma once
// A module library loaded by name from the module folder (os::TLibrary), as the shell and the modules
// reach each other: a missing library or entry costs only the feature, with the system's message
// naming it ("Библиотек clientcards.dll отсутствует!", "Функция KartaSee в библиотеки clientcards.dll
// отсутствует!").

#include <memory>
#include <string>

namespace os {
class TLibrary;
}

namespace common {

// The texts of a missing library and of a missing entry; names without ".dll" get it.
std::string MissingLibraryText(const std::string& library);
std::string MissingFunctionText(const std::string& function, const std::string& library);

class TModuleLibrary {
public:
    // Loads the library; null when it is missing (with the message box when `showMessage`).
    static std::unique_ptr<TModuleLibrary> Open(const std::string& name, bool showMessage = true);
    ~TModuleLibrary(); // frees the library
    TModuleLibrary(const TModuleLibrary&) = delete;
    TModuleLibrary& operator=(const TModuleLibrary&) = delete;

    // "clientcards"
    const std::string& Name() const { return name_; }
    bool Has(const std::string& function) const;
    // The entry's address; null when it is missing (with the message box when `showMessage`).
    void* Entry(const std::string& function, bool showMessage = true) const;
    template <typename F> F Function(const std::string& function, bool showMessage = true) const {
        return reinterpret_cast<F>(Entry(function, showMessage));
    }

private:
    TModuleLibrary(std::string name, std::unique_ptr<os::TLibrary> library);
    std::string name_;
    std::unique_ptr<os::TLibrary> library_;
};

// Loads the library, looks the entry up, calls it with the arguments and frees the library; false
// (after the message) when the library or the entry is missing.
template <typename F, typename... Args>
bool CallModuleEntry(const std::string& library, const std::string& function, Args&&... args) {
    auto lib = TModuleLibrary::Open(library);
    if (!lib) return false;
    auto f = lib->Function<F>(function);
    if (!f) return false;
    f(std::forward<Args>(args)...);
    return true;
}

} // namespace common
