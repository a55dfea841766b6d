#include "modules/clientcards/money/MoneySeams.h"

#include "modules/clientcards/card/CardHooks.h"
#include "modules/clientcards/card/TmkJournalPrints.h"
#include "modules/clientcards/money/PrintKit.h"
#include "modules/clientcards/money/Tfr_billsSee.h"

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

} // namespace

void RegisterMoneyServices() {
    static JournalBillsOfDocument bills;
    RegisterJournalBills(&bills);
    RegisterCardPrintKit(&MoneyPrintKit());
}

} // namespace clientcards
