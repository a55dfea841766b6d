#pragma once
// Libraries loaded by name from the module folder, never through the search path.
//
// LoadLibrary("clientcards") (or "clientcards.dll") loads "lib<name>.so" from the module folder only:
// the folder set with SetModuleFolder, else "../lib" beside the program and the program's own folder.
// A name with a path, a separator or ".." is refused. Missing library and missing export are distinct
// errors (ELibraryNotFound, EExportNotFound); the Windows-style functions return null instead, as the
// callers that test the handle expect.

#include "rtl/Exception.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace os {

class ELibraryNotFound : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

class EExportNotFound : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// The folders searched for libraries, in order.
std::vector<std::filesystem::path> ModuleFolders();
// Replaces the search by one folder; an empty path restores the default.
void SetModuleFolder(const std::filesystem::path& folder);
// The file a library name stands for ("lib<name>.so").
std::string LibraryFileName(const std::string& name);

class TLibrary {
public:
    // Loads the library; ELibraryNotFound when it is not in the module folder or cannot be loaded
    // (the message names the library and the loader's reason).
    static std::unique_ptr<TLibrary> Load(const std::string& name);
    ~TLibrary(); // frees it
    TLibrary(const TLibrary&) = delete;
    TLibrary& operator=(const TLibrary&) = delete;

    const std::string& Name() const { return name_; }
    const std::filesystem::path& File() const { return file_; }

    // The address of an exported function or object; EExportNotFound when there is none.
    void* Symbol(const std::string& exportName) const;
    void* TrySymbol(const std::string& exportName) const;

    template <typename F> F Function(const std::string& exportName) const {
        return reinterpret_cast<F>(Symbol(exportName));
    }

private:
    TLibrary(std::string name, std::filesystem::path file, void* handle);
    std::string name_;
    std::filesystem::path file_;
    void* handle_;
};

// Windows-style forms: a handle (null when the library is missing), an address (null when the export is
// missing), freeing. A handle from LoadLibrary must be freed with FreeLibrary.
using HMODULE = TLibrary*;
HMODULE LoadLibrary(const std::string& name);
void* GetProcAddress(HMODULE module, const std::string& exportName);
bool FreeLibrary(HMODULE module);

} // namespace os
