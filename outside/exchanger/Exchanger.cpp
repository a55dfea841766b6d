// The stand-in of the outside exchange library `exchanger`: LOAD_IMPORT_DATA and LOAD_FORM_OF_VISIBILITY
// (application handle, server) show nothing; each call is appended to "exchanger.log" in the data root
// as "<export>|<server: 1 given, 0 none>". A file "exchanger.raise" in the data root makes the next call
// raise (and is removed).

#include "common/entry/ModuleEntry.h"

#include "os/Paths.h"
#include "rtl/Exception.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

void Record(const std::string& line) {
    {
        std::ofstream out(os::DataRoot() / "exchanger.log", std::ios::app | std::ios::binary);
        out << line << "\n";
    }
    std::error_code ec;
    if (std::filesystem::remove(os::DataRoot() / "exchanger.raise", ec)) throw rtl::Exception("exchanger: failed");
}

} // namespace

CORVALT_MODULE_ENTRY void LOAD_IMPORT_DATA(common::AppHandle, common::Server server) {
    Record(std::string("LOAD_IMPORT_DATA|") + (server ? "1" : "0"));
}

CORVALT_MODULE_ENTRY void LOAD_FORM_OF_VISIBILITY(common::AppHandle, common::Server server) {
    Record(std::string("LOAD_FORM_OF_VISIBILITY|") + (server ? "1" : "0"));
}
