// The stand-in of the outside search library `finder`: GET_SEACH_SQLCODE (application handle, login,
// password, open code, server) shows nothing; each call is appended to "finder.log" in the data root as
// "GET_SEACH_SQLCODE|<login>|<password>|<code>|<server: 1 given, 0 none>" (texts as given in
// Windows-1251). A file "finder.raise" in the data root makes the next call raise (and is removed).

#include "common/entry/ModuleEntry.h"

#include "os/Paths.h"
#include "rtl/Exception.h"

#include <filesystem>
#include <fstream>
#include <string>

CORVALT_MODULE_ENTRY void GET_SEACH_SQLCODE(common::AppHandle, common::Text login, common::Text password,
                                            common::Text code, common::Server server) {
    {
        std::ofstream out(os::DataRoot() / "finder.log", std::ios::app | std::ios::binary);
        out << "GET_SEACH_SQLCODE|" << (login ? login : "") << "|" << (password ? password : "") << "|"
            << (code ? code : "") << "|" << (server ? "1" : "0") << "\n";
    }
    std::error_code ec;
    if (std::filesystem::remove(os::DataRoot() / "finder.raise", ec)) throw rtl::Exception("finder: failed");
}
