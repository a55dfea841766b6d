// The dental edition's card library as its callers meet it: KartaSee (application handle, login,
// password, card, open code, server) writes each call into a journal (ToothCardsJournal), one line per
// call with every argument as received ("KartaSee|app|login|password|card|code|server").

#include "common/entry/ModuleEntry.h"

#include <cstdint>
#include <string>

namespace {

std::string g_journal;

std::string Arg(common::Text text) {
    return text ? std::string(text) : std::string("(null)");
}

} // namespace

CORVALT_MODULE_ENTRY const char* ToothCardsJournal() {
    return g_journal.c_str();
}

CORVALT_MODULE_ENTRY void KartaSee(common::AppHandle app, common::Text login, common::Text password, common::Text card,
                                   common::Text openCode, common::Server server) {
    g_journal += "KartaSee|" + std::to_string(app) + "|" + Arg(login) + "|" + Arg(password) + "|" + Arg(card) + "|" +
                 Arg(openCode) + "|" + std::to_string(reinterpret_cast<std::uintptr_t>(server)) + "\n";
}
