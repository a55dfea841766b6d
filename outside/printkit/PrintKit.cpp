// The stand-in of the outside print library `printkit` (libprintkit.so): PrintClientBill, PrintMAIN_LIST and
// PrintUniversalDOC print nothing; each call is appended as one line to "printkit.log" in the data root:
// "<export>|<arguments, texts as given in Windows-1251>|<server: 1 given, 0 none>". A client or card text
// "raise" makes the call raise (rtl::Exception "printkit: the print failed"), as a failing print does.
// Built with PRINTKIT_WITHOUT_UNIVERSAL_DOC it is an older library without PrintUniversalDOC.

#include "common/entry/ModuleEntry.h"

#include "os/Paths.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"

#include <fstream>
#include <mutex>
#include <string>

namespace {

std::mutex g_mutex;

void Record(const std::string& line, const std::string& text) {
    {
        std::lock_guard lock(g_mutex);
        std::ofstream out(os::DataRoot() / "printkit.log", std::ios::app | std::ios::binary);
        out << line << "\n";
    }
    if (common::EntryText(text.c_str()) == "raise") throw rtl::Exception("printkit: the print failed");
}

} // namespace

CORVALT_MODULE_ENTRY void PrintClientBill(common::AppHandle, common::Server server, common::Text client, int bill) {
    const std::string text = client ? client : "";
    Record("PrintClientBill|" + text + "|" + std::to_string(bill) + "|" + (server ? "1" : "0"), text);
}

CORVALT_MODULE_ENTRY void PrintMAIN_LIST(common::AppHandle, common::Text card, common::Text kind, common::Server server) {
    const std::string text = card ? card : "";
    Record("PrintMAIN_LIST|" + text + "|" + (kind ? kind : "") + "|" + (server ? "1" : "0"), text);
}

#ifndef PRINTKIT_WITHOUT_UNIVERSAL_DOC
CORVALT_MODULE_ENTRY void PrintUniversalDOC(common::AppHandle, common::Server server, int kind, int mode,
                                            rtl::Variant card) {
    const std::string text = common::ToEntryText(card.AsString());
    Record("PrintUniversalDOC|" + std::to_string(kind) + "|" + std::to_string(mode) + "|" + text + "|" +
               (server ? "1" : "0"),
           text);
}
#endif
