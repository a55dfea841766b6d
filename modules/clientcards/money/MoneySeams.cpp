#include "modules/clientcards/money/MoneySeams.h"

#include "modules/clientcards/card/CardHooks.h"
#include "modules/clientcards/card/CardInformer.h"
#include "modules/clientcards/card/TmkJournalPrints.h"
#include "modules/clientcards/card/TnewMorda.h"
#include "modules/clientcards/documents/DocumentHooks.h"
#include "modules/clientcards/money/CardPanels.h"
#include "modules/clientcards/money/PrintKit.h"
#include "modules/clientcards/money/Tfr_Bills.h"
#include "modules/clientcards/money/Tfr_billsSee.h"
#include "modules/clientcards/money/Tfr_pays.h"

#include "common/foundation/TmySQL_Work.h"

#include "vcl/Forms.h"

namespace clientcards {

namespace {

// The journal's bills through the bills tab made on a temporary form for one call.
class JournalBillsOfDocument : public IJournalBills {
public:
    std::string FirstBillId(remote::TCustomRemoteServer* server, const std::string& documCode,
                            const std::string& clinic, bool global) override {
        vcl::TForm form(nullptr);
        auto& frame = Load(form, server, documCode, clinic, global);
        return frame.GetGlobalBillId();
    }
    std::string FirstBillAct(remote::TCustomRemoteServer* server, const std::string& documCode,
                             const std::string& clinic, bool global) override {
        vcl::TForm form(nullptr);
        auto& frame = Load(form, server, documCode, clinic, global);
        return frame.GetBillActHtml();
    }

private:
    static Tfr_billsSee& Load(vcl::TForm& form, remote::TCustomRemoteServer* server, const std::string& documCode,
                              const std::string& clinic, bool global) {
        auto* frame = new Tfr_billsSee(&form);
        frame->SetRemoteServer(server);
        frame->DocumCode = documCode;
        frame->IdGlobalClinic = clinic;
        frame->MultiClinic = global;
        frame->LoadBillsOfDocument();
        return *frame;
    }
};

// The client's payments (Tag 401) and bills (Tag 601) in the card's informer; the other Tags are the card's own.
class InformerMoney : public IInformerFrames {
public:
    vcl::TControl* Create(int tag, TnewMorda& window, vcl::TWinControl& parent) override {
        if (tag == 601) {
            auto* frame = new Tfr_Bills(&parent);
            frame->SetParent(&parent);
            frame->SetRemoteServer(window.RemoteServer());
            frame->SqlWork().SetRemoteServer(window.Worker().RemoteServer());
            frame->IdClient = window.IdClient;
            frame->PrintView = window.CardPrintForm;
            frame->PrintForm = window.CardPrintWindow;
            frame->LoadBillsOfClient();
            return frame;
        }
        if (tag != 401) return nullptr;
        auto* frame = new Tfr_pays(&parent);
        frame->SetParent(&parent);
        frame->SqlWork().SetRemoteServer(window.RemoteServer());
        frame->Login = window.Login;
        frame->UserGroup = window.IdUser;
        frame->HostSource = window.OwnerRowSource();
        frame->IdClient = window.IdClient;
        frame->IdGlobalClinic = window.IdGlobalClinic;
        frame->LoadPaysOfClient();
        frame->SetCanEditReportedPays(window.JournalMode);
        return frame;
    }
    void SetJournalMode(vcl::TControl& content, bool on) override {
        if (auto* pays = dynamic_cast<Tfr_pays*>(&content)) pays->SetCanEditReportedPays(on);
    }
};

} // namespace

void RegisterMoneyServices() {
    static JournalBillsOfDocument bills;
    RegisterJournalBills(&bills);
    static InformerMoney informer;
    RegisterInformerFrames(&informer);
    RegisterCardPrintKit(&MoneyPrintKit());
    RegisterCardPanelsFactory(&MoneyCardPanels());
    RegisterDocumentDirectionsFactory(&MoneyDocumentDirections());
}

} // namespace clientcards
