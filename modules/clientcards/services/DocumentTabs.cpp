#include "modules/clientcards/services/DocumentTabs.h"

#include "modules/clientcards/documents/DocumentHooks.h"
#include "modules/clientcards/money/Tfr_billsSee.h"
#include "modules/clientcards/services/Tfr_list_services_and_materials.h"
#include "modules/clientcards/services/Tfr_uslugInDocum.h"

#include "vcl/ComCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <memory>

namespace clientcards {

namespace {

// The frames belong to their owner (the document) and may go with their parent page before the adapter
// goes; an adapter never frees its frame.
class ServicesTab : public IDocumentServices {
public:
    explicit ServicesTab(vcl::TComponent* owner) : frame_(new Tfr_uslugInDocum(owner)) {}
    vcl::TControl* Control() override { return frame_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server) override { frame_->SetRemoteServer(server); }
    void SetDocumentSource(data::TDataSource* header) override { frame_->SetDocumentSource(header); }
    void SetLogin(const std::string& login) override { frame_->Login = login; }
    void SetIdGlobalClinic(const std::string& clinic) override { frame_->IdGlobalClinic = clinic; }
    // The card's "Баланс": the hidden "Calc" presses it, so a bill recalculates the card's balance.
    void SetBalanceButton(vcl::TToolButton* button) override {
        frame_->rzCalcBalance->OnClick = [button](vcl::TObject*) {
            if (button) button->Click();
        };
    }
    // The hidden "Calc", which the card binds to its balance recalculation when it opens a document.
    vcl::TControl* CalcBalanceButton() override { return frame_->rzCalcBalance; }
    void SetBillsRefreshButton(vcl::TControl* button) override { frame_->BillsRefreshButton = button; }
    vcl::TControl* RefreshButton() override { return frame_->RzToolButton2; }
    void LoadClientServices() override { frame_->LoadClientServices(); }
    void LoadAllMaterials() override { frame_->LoadAllMaterials(); }
    int GetUserIdByLogin(const std::string& login) override {
        frame_->UserId = frame_->GetUserIdByLogin(login);
        return frame_->UserId;
    }
    void ApplyRights() override { frame_->ApplyRights(); }

private:
    Tfr_uslugInDocum* frame_;
};

class BillsTab : public IDocumentBills {
public:
    explicit BillsTab(vcl::TComponent* owner) : frame_(new Tfr_billsSee(owner)) {}
    vcl::TControl* Control() override { return frame_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server) override { frame_->SetRemoteServer(server); }
    void SetDocumentSource(data::TDataSource* header) override {
        if (header) frame_->HeaderSource = header;
    }
    void SetLogin(const std::string& login) override { frame_->Login = login; }
    void SetIdGlobalClinic(const std::string& clinic) override { frame_->IdGlobalClinic = clinic; }
    void SetWebForm(common::Tfr_printWebForm* form) override { frame_->PrintView = form; }
    void SetServicesRefreshButton(vcl::TControl* button) override { frame_->ServicesRefreshButton = button; }
    vcl::TControl* RefreshButton() override { return frame_->btnRefresh; }
    void SetUserId(int id) override { frame_->UserGroup = id; }
    void LoadData() override { frame_->LoadData(); }

private:
    Tfr_billsSee* frame_;
};

class TemplateServicesTab : public ITemplateServices {
public:
    explicit TemplateServicesTab(vcl::TComponent* owner) : frame_(new Tfr_list_services_and_materials(owner)) {}
    vcl::TControl* Control() override { return frame_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server) override { frame_->SetRemoteServer(server); }
    void SetTemplate(const std::string& ids) override { frame_->IdShablone = ids; }
    void SetIdGlobalClinic(const std::string& clinic) override { frame_->IdGlobalClinic = clinic; }
    void LoadData() override { frame_->LoadData(); }

private:
    Tfr_list_services_and_materials* frame_;
};

class TabsFactory : public IDocumentTabsFactory {
public:
    std::unique_ptr<IDocumentServices> CreateServices(vcl::TComponent* owner) override {
        return std::make_unique<ServicesTab>(owner);
    }
    std::unique_ptr<IDocumentBills> CreateBills(vcl::TComponent* owner) override {
        return std::make_unique<BillsTab>(owner);
    }
    std::unique_ptr<ITemplateServices> CreateTemplateServices(vcl::TComponent* owner) override {
        return std::make_unique<TemplateServicesTab>(owner);
    }
};

} // namespace

void RegisterDocumentTabs() {
    static TabsFactory factory;
    RegisterDocumentTabsFactory(&factory);
}

} // namespace clientcards
