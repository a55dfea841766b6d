// The stand-in of the outside journals library `journals`: LoadRaspisPriem (application handle, server,
// login, password) shows nothing; each call is appended to "journals.log" in the data root as
// "LoadRaspisPriem|<server: 1 given, 0 none>|<login>|<password>" (texts as given in Windows-1251). A file
// "journals.raise" in the data root makes the next call raise (and is removed).

#include "common/entry/ModuleEntry.h"

#include "os/Paths.h"
#include "rtl/Exception.h"

#include <filesystem>
#include <fstream>
#include <string>

CORVALT_MODULE_ENTRY void LoadRaspisPriem(common::AppHandle, common::Server server, common::Text login,
                                          common::Text password) {
    {
        std::ofstream out(os::DataRoot() / "journals.log", std::ios::app | std::ios::binary);
        out << "LoadRaspisPriem|" << (server ? "1" : "0") << "|" << (login ? login : "") << "|"
            << (password ? password : "") << "\n";
    }
    std::error_code ec;
    if (std::filesystem::remove(os::DataRoot() / "journals.raise", ec)) throw rtl::Exception("journals: failed");
}
