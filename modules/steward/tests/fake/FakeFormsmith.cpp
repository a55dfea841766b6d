// A stand-in for the document type designer library `formsmith` in the tests of its callers: EditorSee
// (application handle, server, login, password) appends "EditorSee|<app>|<server: 1, 0>|<login>|<password>"
// (texts as received, Windows-1251) to "formsmith.log" in the data root; a file "formsmith.raise" there
// makes the next call raise (and is removed).

#include "common/entry/ModuleEntry.h"

#include "os/Paths.h"
#include "rtl/Exception.h"

#include <filesystem>
#include <fstream>
#include <string>

CORVALT_MODULE_ENTRY void EditorSee(common::AppHandle app, common::Server server, common::Text login,
                                    common::Text password) {
    {
        std::ofstream out(os::DataRoot() / "formsmith.log", std::ios::app | std::ios::binary);
        out << "EditorSee|" << app << "|" << (server ? "1" : "0") << "|" << (login ? login : "") << "|"
            << (password ? password : "") << "\n";
    }
    std::error_code ec;
    if (std::filesystem::remove(os::DataRoot() / "formsmith.raise", ec)) throw rtl::Exception("formsmith: failed");
}
