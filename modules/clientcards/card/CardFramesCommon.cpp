// The card's neighbours from the common library: the owner search (Tfrm_SearchClient), the contact-data
// pages of the owner (Tmk_ClientInfo_MenuPages on the window's owner-data panel) and the animal data
// frame (Tfr_InfoPet). They serve the card window unless a test registers its own.

#include "modules/clientcards/card/CardHooks.h"

#include "modules/clientcards/card/TnewMorda.h"

#include "common/card/Tfr_InfoPet.h"
#include "common/card/Tmk_ClientInfo_MenuPages.h"
#include "common/card/Tfrm_SearchClient.h"
#include "common/foundation/FormPanel.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/frames/TvxDataTreeView.h"

#include "data/TClientDataSet.h"
#include "rtl/Strings.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include "vcl/Forms.h"

namespace clientcards {

namespace {

class TCommonSearch : public IClientSearch {
public:
    bool Search(remote::TCustomRemoteServer* server, std::string& clientId) override {
        common::Tfrm_SearchClient form(nullptr);
        form.RemoteServer = server;
        if (form.ShowModal() != 1) return false;
        clientId = form.SelectedClient();
        return !clientId.empty();
    }
};

// The frame on its form, owned by the form.
class TCommonPetFrame : public vcl::TComponent, public IPetFrame {
public:
    explicit TCommonPetFrame(vcl::TForm& form) : vcl::TComponent(&form), frame_(new common::Tfr_InfoPet(&form)) {
        frame_->SetParent(&form);
    }
    data::TClientDataSet& RowSet() override { return *frame_->clPETINF; }
    void SetContext(remote::TCustomRemoteServer* server, int idDoctor, int idUser, const std::string&,
                    const std::string&, bool globalBase) override {
        frame_->RemoteServer = server;
        if (frame_->SqlWork) frame_->SqlWork->SetRemoteServer(server);
        frame_->DoctorId = idDoctor;
        frame_->UserId = idUser;
        frame_->IsGlobal = globalBase;
    }
    void CreateReferenceSets() override { frame_->CreateReferenceSets(); }
    void ApplyElementRules() override { frame_->ApplyElementRules(); }
    void OpenReferenceSets() override { frame_->OpenReferenceSets(); }
    void LoadRow(const std::string& card, const std::string& clinic) override { frame_->LoadRow(card, clinic); }
    void LoadBreeds() override { frame_->LoadBreeds(); }
    void LoadPhotoHistory() override { frame_->LoadPhotoHistory(); }

private:
    common::Tfr_InfoPet* frame_;
};

// The contact-data pages, made once on the window's owner-data panel and started there; each opening
// selects the first page, gives the pages the user, the client and the host panel, and loads the row.
// The pages press the window's two refresh buttons after a save; those sit in the header, which a new
// owner locks, and a disabled button never clicks: the pages press two hidden buttons of their own that
// run the same handlers.
class TCommonOwnerPages : public IOwnerPages {
    struct Refreshers {
        vcl::TButton* hidden;
        vcl::TButton* visible;
    };
    static Refreshers MakeRefreshers(TnewMorda& window, common::Tmk_ClientInfo_MenuPages& pages) {
        auto* hidden = new vcl::TButton(&pages);
        hidden->SetName("btnRefreshOwner");
        hidden->OnClick = [&window](vcl::TObject*) { window.rzRefreshBtnClick(window.rzRefreshBtn); };
        auto* visible = new vcl::TButton(&pages);
        visible->SetName("btnRefreshCard");
        visible->OnClick = [&window](vcl::TObject*) { window.rzRefreshBtn2Click(window.rzRefreshBtn2); };
        return {hidden, visible};
    }

public:
    void Open(TnewMorda& window, bool newClient) override {
        auto* panel = window.OwnerDataPanel;
        common::Tmk_ClientInfo_MenuPages* pages = nullptr;
        for (int i = 0; i < panel->ComponentCount() && !pages; ++i)
            pages = dynamic_cast<common::Tmk_ClientInfo_MenuPages*>(panel->Components(i));
        auto& worker = window.Worker();
        if (!pages) {
            pages = new common::Tmk_ClientInfo_MenuPages(panel);
            pages->SetParent(panel);
            pages->SetFormCaption("Контактные данные");
            pages->Worker().SetRemoteServer(window.RemoteServer());
            pages->Start();
            panel->Form()->rzBtnOk->SetCaption("Сохранить");
            panel->Form()->rzBtnOk->OnClick = [pages](vcl::TObject*) { pages->Save(); };
        }
        pages->Worker().SetRemoteServer(window.RemoteServer());
        auto& tree = pages->MenuTree();
        tree.SetSelected(tree.Items().GetFirstNode());
        pages->OpenSelectedPage();
        pages->UserId = rtl::StrToIntDef(worker.GetUserIdByLogin(window.Login, worker.GetClinicID()), 0);
        pages->HostPanel = panel;
        pages->ClientId = window.IdClient;
        pages->ClinicId = window.IdGlobalClinic;
        pages->LoadClient();
        if (newClient) {
            auto& row = pages->ClientRow();
            row.Append();
            row.FieldByName("idglobal_Clinic").SetAsString(window.IdGlobalClinic);
            row.FieldByName("id_client").SetAsString(window.IdClient);
            row.FieldByName("WhoDo").SetAsString(window.Login);
            row.FieldByName("IDWhoDo").SetAsInteger(worker.GetDoctorIdByLoginLocal(window.Login));
            row.FieldByName("adress_full").SetAsString("");
        }
        pages->LoadReferenceLists();
        auto* hidden = dynamic_cast<vcl::TButton*>(pages->FindComponent("btnRefreshOwner"));
        auto* visible = dynamic_cast<vcl::TButton*>(pages->FindComponent("btnRefreshCard"));
        if (!hidden || !visible) {
            const auto made = MakeRefreshers(window, *pages);
            hidden = made.hidden;
            visible = made.visible;
        }
        pages->RefreshButton1 = hidden;
        pages->RefreshButton2 = newClient ? visible : nullptr;
        pages->SyncPersonKind();
    }
};

class TCommonCardFrames : public ICardFrames {
public:
    IClientSearch* ClientSearch() override { return &search_; }
    IOwnerPages* OwnerPages() override { return &pages_; }
    IPetFrame* CreatePetFrame(vcl::TForm& form) override { return new TCommonPetFrame(form); }

private:
    TCommonSearch search_;
    TCommonOwnerPages pages_;
};

ICardFrames* g_frames = nullptr;
ICardPanelsFactory* g_panels = nullptr;
ICardPrintKit* g_printKit = nullptr;

} // namespace

ICardFrames* CardFrames() {
    static TCommonCardFrames common;
    return g_frames ? g_frames : &common;
}
void RegisterCardFrames(ICardFrames* frames) { g_frames = frames; }
ICardPanelsFactory* CardPanelsFactory() { return g_panels; }
void RegisterCardPanelsFactory(ICardPanelsFactory* factory) { g_panels = factory; }
ICardPrintKit* CardPrintKit() { return g_printKit; }
void RegisterCardPrintKit(ICardPrintKit* kit) { g_printKit = kit; }

} // namespace clientcards
