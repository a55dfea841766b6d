/*
 * Loads shared libraries by their Windows names from the module folders and looks up their
 * exports. Load checks the name, turns it into a file name and tries the folders in order; the
 * resulting object owns the loader handle and closes it when destroyed. LoadLibrary,
 * GetProcAddress and FreeLibrary wrap the same object as a raw handle and report a missing library
 * or export by null.
 */
#include "os/TLibrary.h"

#include "os/Paths.h"
#include "os/Text.h"

#include <dlfcn.h>
#include <mutex>

namespace fs = std::filesystem;

namespace os {

namespace {
std::mutex g_libraryMutex;
fs::path g_folder;
} // namespace

// A folder set by SetModuleFolder replaces both defaults. For a program in /opt/x/bin these are
// /opt/x/lib, then /opt/x/bin.
std::vector<fs::path> ModuleFolders() {
    {
        std::lock_guard lock(g_libraryMutex);
        if (!g_folder.empty()) return {g_folder};
    }
    const fs::path program = ProgramFolder();
    return {program.parent_path() / "lib", program};
}

void SetModuleFolder(const fs::path& folder) {
    std::lock_guard lock(g_libraryMutex);
    g_folder = folder;
}

// "Foo.DLL" and "libFoo.so" both give "libFoo.so"; the case of the base name is kept.
std::string LibraryFileName(const std::string& name) {
    std::string base = name;
    if (base.size() > 4 && detail::FoldCase(base.substr(base.size() - 4)) == ".dll")
        base.resize(base.size() - 4);
    if (base.size() > 3 && base.compare(base.size() - 3, 3, ".so") == 0) base.resize(base.size() - 3);
    if (base.rfind("lib", 0) != 0) base = "lib" + base;
    return base + ".so";
}

TLibrary::TLibrary(std::string name, fs::path file, void* handle)
    : name_(std::move(name)), file_(std::move(file)), handle_(handle) {}

TLibrary::~TLibrary() {
    if (handle_) ::dlclose(handle_);
}

std::unique_ptr<TLibrary> TLibrary::Load(const std::string& name) {
    // Refusing separators and ".." keeps the file inside the module folders.
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos ||
        name.find("..") != std::string::npos || name.find('\0') != std::string::npos) {
        throw ELibraryNotFound("Invalid library name \"" + name + "\"");
    }
    const std::string file = LibraryFileName(name);
    for (const fs::path& folder : ModuleFolders()) {
        const fs::path candidate = folder / file;
        std::error_code ec;
        if (!fs::is_regular_file(candidate, ec)) continue;
        // A full path: the loader does not search.
        void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        // A file that exists but does not load ends the search; later folders are not tried.
        if (!handle) {
            const char* reason = ::dlerror();
            throw ELibraryNotFound("Cannot load library \"" + name +
                                   "\": " + (reason ? reason : "unknown reason"));
        }
        return std::unique_ptr<TLibrary>(new TLibrary(name, candidate, handle));
    }
    throw ELibraryNotFound("Library \"" + name + "\" not found in the module folder");
}

// Pointers found here are valid only while this object keeps the library open.
void* TLibrary::TrySymbol(const std::string& exportName) const {
    if (exportName.empty()) return nullptr;
    ::dlerror();
    return ::dlsym(handle_, exportName.c_str());
}

void* TLibrary::Symbol(const std::string& exportName) const {
    void* p = TrySymbol(exportName);
    if (!p) throw EExportNotFound("Library \"" + name_ + "\" has no export \"" + exportName + "\"");
    return p;
}

HMODULE LoadLibrary(const std::string& name) {
    try {
        // Ownership passes to the caller, who must give the handle to FreeLibrary once.
        return TLibrary::Load(name).release();
    } catch (const ELibraryNotFound&) {
        return nullptr;
    }
}

void* GetProcAddress(HMODULE module, const std::string& exportName) {
    return module ? module->TrySymbol(exportName) : nullptr;
}

bool FreeLibrary(HMODULE module) {
    if (!module) return false;
    delete module;
    return true;
}

} // namespace os
