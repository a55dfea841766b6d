// The stand-in of the outside document library `docexport` (libdocexport.so): DocumBegin opens nothing; each
// call is appended as one line to "docexport.log" in the data root:
// "DocumBegin|<card>|<code>|<mode>|<user id>|<login>|<server: 1 given, 0 none>|<application handle>", the
// texts as given in Windows-1251. A code "raise" makes the call raise (rtl::Exception "docexport: the
// document failed"), as a failing document does.

#include "common/entry/ModuleEntry.h"

#include "os/Paths.h"
#include "rtl/Exception.h"

#include <fstream>
#include <mutex>
#include <string>

namespace {

std::mutex g_mutex;

std::string Text(common::Text text) { return text ? text : ""; }

} // namespace

CORVALT_MODULE_ENTRY void DocumBegin(common::AppHandle app, common::Text card, common::Text code, common::Text mode,
                                     int userId, common::Text login, common::Server server) {
    {
        std::lock_guard lock(g_mutex);
        std::ofstream out(os::DataRoot() / "docexport.log", std::ios::app | std::ios::binary);
        out << "DocumBegin|" << Text(card) << "|" << Text(code) << "|" << Text(mode) << "|" << userId << "|"
            << Text(login) << "|" << (server ? "1" : "0") << "|" << app << "\n";
    }
    if (Text(code) == "raise") throw rtl::Exception("docexport: the document failed");
}
