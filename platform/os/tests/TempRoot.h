#pragma once
// A data root of its own for one test: a fresh temporary folder, removed afterwards.

#include "os/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

class TempRoot {
public:
    TempRoot() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvalt-os-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
        scoped_ = std::make_unique<os::ScopedDataRoot>(path_);
    }
    ~TempRoot() {
        scoped_.reset();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::unique_ptr<os::ScopedDataRoot> scoped_;
};
