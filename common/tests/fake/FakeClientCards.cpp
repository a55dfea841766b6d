// A stand-in for the clientcards library in the tests of the card callers: its card entries write each
// call into a journal (FakeClientCardsJournal), one line per call with every argument as received (the
// texts as their bytes, the server as its address). FakeClientCardsThrowNext(1) makes the next card
// entry throw. Built as "fakeclientcardsbare" it exports the journal only.

#include "common/entry/ModuleEntry.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

std::string g_journal;
bool g_throwNext = false;

#ifndef FAKECLIENTCARDS_BARE
std::string Arg(common::Text text) { return text ? std::string(text) : std::string("(null)"); }

void Record(const std::string& line) {
    g_journal += line;
    g_journal += '\n';
    if (g_throwNext) {
        g_throwNext = false;
        throw std::runtime_error("card window failed");
    }
}
#endif

} // namespace

CORVALT_MODULE_ENTRY const char* FakeClientCardsJournal() { return g_journal.c_str(); }
CORVALT_MODULE_ENTRY void FakeClientCardsThrowNext(int on) { g_throwNext = on != 0; }

#ifndef FAKECLIENTCARDS_BARE
CORVALT_MODULE_ENTRY void KartaSee(common::AppHandle app, common::Text login, common::Text password,
                                   common::Text card, common::Text openCode, common::Server server) {
    Record("KartaSee|" + std::to_string(app) + "|" + Arg(login) + "|" + Arg(password) + "|" + Arg(card) + "|" +
           Arg(openCode) + "|" + std::to_string(reinterpret_cast<std::uintptr_t>(server)));
}

CORVALT_MODULE_ENTRY void KartaSee_Global(common::AppHandle app, common::Text login, common::Text password,
                                          common::Text card, common::Text openCode, common::Text clinic,
                                          common::Text document, common::Server server) {
    Record("KartaSee_Global|" + std::to_string(app) + "|" + Arg(login) + "|" + Arg(password) + "|" + Arg(card) +
           "|" + Arg(openCode) + "|" + Arg(clinic) + "|" + Arg(document) + "|" +
           std::to_string(reinterpret_cast<std::uintptr_t>(server)));
}
#endif
