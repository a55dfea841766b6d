#include "modules/clientcards/money/PrintKit.h"

#include "modules/clientcards/card/CardHooks.h"

#include "common/entry/ModuleEntry.h"

#include "os/TLibrary.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <exception>
#include <memory>

namespace clientcards {

namespace {

std::unique_ptr<os::TLibrary>& Kept() {
    static std::unique_ptr<os::TLibrary> library;
    return library;
}

// The export of the kept library (loaded on first use); null without library or export.
template <typename F>
F Export(const char* name) {
    auto& library = Kept();
    if (!library) {
        try {
            library = os::TLibrary::Load("printkit");
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    return reinterpret_cast<F>(library->TrySymbol(name));
}

common::AppHandle App() {
    return vcl::Application ? vcl::Application->Handle() : 0;
}

template <typename Call>
void Guarded(Call&& call) {
    try {
        call();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage("Exception error: " + e.Message());
    } catch (const std::exception& e) {
        vcl::ShowMessage(std::string("Exception error: ") + e.what());
    }
}

class PrintKitBinding : public ICardPrintKit {
public:
    void PrintMAIN_LIST(remote::TCustomRemoteServer* server, const std::string& card) override {
        PrintMainList(server, card);
    }
    void PrintUniversalDOC(remote::TCustomRemoteServer* server, int printFormId, int mode,
                           const std::string& code) override {
        auto* f = Export<common::TPrintUniversalDOC>("PrintUniversalDOC");
        if (!f) return;
        Guarded([&] { f(App(), server, printFormId, mode, rtl::Variant(code)); });
    }
};

} // namespace

void PrintBillOfClient(remote::TCustomRemoteServer* server, const std::string& clientId, int billId) {
    auto* f = Export<common::TPrintClientBill>("PrintClientBill");
    if (!f) return;
    const std::string client = common::ToEntryText(clientId);
    Guarded([&] { f(App(), server, client.c_str(), billId); });
}

void PrintMainList(remote::TCustomRemoteServer* server, const std::string& card) {
    auto* f = Export<common::TPrintMAIN_LIST>("PrintMAIN_LIST");
    if (!f) return;
    const std::string text = common::ToEntryText(card);
    Guarded([&] { f(App(), text.c_str(), "AMB", server); });
}

void PrintUniversalDocument(remote::TCustomRemoteServer* server, const std::string& card, int kind) {
    MoneyPrintKit().PrintUniversalDOC(server, kind, 3, card);
}

void ReleasePrintKit() {
    Kept().reset();
}

ICardPrintKit& MoneyPrintKit() {
    static PrintKitBinding kit;
    return kit;
}

} // namespace clientcards
