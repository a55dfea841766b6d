#include "BuildPath.h"

#include <dlfcn.h>

#include <deque>
#include <filesystem>
#include <mutex>
#include <string>

const char* corvalt_build_path(const char* relative) {
    static std::mutex lock;
    static std::deque<std::string> made;  // a deque never moves what it holds
    static std::filesystem::path top;
    std::lock_guard<std::mutex> guard(lock);
    if (top.empty()) {
        // the file this function was linked into: a library in lib/, or the program (in bin/), which the
        // loader names by an empty or a relative name
        Dl_info info{};
        std::filesystem::path file = "/proc/self/exe";
        if (dladdr(reinterpret_cast<void*>(&corvalt_build_path), &info) != 0 && info.dli_fname != nullptr &&
            info.dli_fname[0] == '/')
            file = info.dli_fname;
        top = std::filesystem::canonical(file).parent_path().parent_path();
    }
    made.push_back((top / relative).lexically_normal().string());
    return made.back().c_str();
}
