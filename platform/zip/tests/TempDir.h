#pragma once
// A folder of its own for one test, removed afterwards.

#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

namespace ziptest {

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        path = std::filesystem::temp_directory_path() /
               ("zip_test_" + std::to_string(::getpid()) + "_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

} // namespace ziptest
