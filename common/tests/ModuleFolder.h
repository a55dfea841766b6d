#pragma once
// What the module libraries' tests do with the outside libraries they call: a built library copied into
// the test's module folder under the name the module loads it by, and the record its stand-in keeps in
// the data root ("<name>.log") with the file that makes its next call raise ("<name>.raise").

#include "os/Paths.h"
#include "os/TLibrary.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace common::testing {

// A new file, never written over one that may be loaded.
inline void InstallLibrary(const std::filesystem::path& folder, const char* file, const std::string& name) {
    const auto target = folder / os::LibraryFileName(name);
    std::error_code ec;
    std::filesystem::remove(target, ec);
    std::filesystem::copy_file(file, target);
}

inline std::string StandInLog(const std::string& name) {
    std::ifstream in(os::DataRoot() / (name + ".log"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void RaiseNextCall(const std::string& name) {
    std::ofstream(os::DataRoot() / (name + ".raise")) << "1";
}

} // namespace common::testing
