// The entries of libclientcards.so, the client card library: six plain C functions by the module entry
// contract (common/entry/ModuleEntry.h). Each runs inside common::RunEntry, so no exception leaves it;
// the texts arrive as Windows-1251 and go on as UTF-8. KartaSee, KartaSee_Global and ShowNM_KartSee
// take the caller's application handle; OpenNonModalListKarts takes it for good (its windows stay).

#include "common/entry/ModuleEntry.h"
#include "modules/clientcards/card/CardEntries.h"
#include "modules/clientcards/documents/DocumentHooks.h"
#include "modules/clientcards/money/MoneySeams.h"
#include "modules/clientcards/services/DocumentTabs.h"

#include "vcl/Forms.h"

using common::EntryText;

// the bills and payments area's services in the card's seams, once the library is loaded
static const bool g_moneyServices = (clientcards::RegisterMoneyServices(), true);
// the memos' input assistant of the documents
static const bool g_documentServices = (clientcards::RegisterDocumentServices(), true);
// the services and bills tabs of a visit document
static const bool g_documentTabs = (clientcards::RegisterDocumentTabs(), true);

CORVALT_MODULE_ENTRY void KartaSee(common::AppHandle app, common::Text login, common::Text password,
                                   common::Text card, common::Text openCode, common::Server server) {
    common::RunEntry(app, [&] {
        clientcards::KartaSee(EntryText(login), EntryText(password), EntryText(card), EntryText(openCode), server);
    });
}

CORVALT_MODULE_ENTRY void KartaSee_Global(common::AppHandle app, common::Text login, common::Text password,
                                          common::Text card, common::Text openCode, common::Text clinic,
                                          common::Text document, common::Server server) {
    // the handle is taken only around the window (after the card server is reached)
    common::RunEntry([&] {
        clientcards::KartaSee_Global(EntryText(login), EntryText(password), EntryText(card), EntryText(openCode),
                                     EntryText(clinic), EntryText(document), server, app);
    });
}

CORVALT_MODULE_ENTRY void OpenNonModalListKarts(common::AppHandle app, common::Text login, common::Text password,
                                                common::Text card, common::Server server) {
    common::RunEntry([&] {
        vcl::Application->SetHandle(app); // not restored: the windows stay
        clientcards::OpenNonModalListKarts(EntryText(login), EntryText(password), EntryText(card), server);
    });
}

CORVALT_MODULE_ENTRY void SeeMyKarta(common::Text card) {
    common::RunEntry([&] { clientcards::SeeMyKarta(EntryText(card)); });
}

CORVALT_MODULE_ENTRY void HideShowPanelOfMainListKarts(int show) {
    common::RunEntry([&] { clientcards::HideShowPanelOfMainListKarts(show); });
}

CORVALT_MODULE_ENTRY void ShowNM_KartSee(common::AppHandle app, common::Text, common::Text, common::Text,
                                         common::Text) {
    common::RunEntry([&] {
        vcl::Application->SetHandle(app); // not restored: the window stays
        clientcards::ShowNM_KartSee();
    });
}

