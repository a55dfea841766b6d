// The card's neighbours from the common library: the owner search (Tfrm_SearchClient) and the animal
// data frame (Tfr_InfoPet). They serve the card window unless a test registers its own.

#include "modules/clientcards/card/CardHooks.h"

#include "common/card/Tfr_InfoPet.h"
#include "common/card/Tfrm_SearchClient.h"
#include "common/foundation/TmySQL_Work.h"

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

private:
    common::Tfr_InfoPet* frame_;
};

class TCommonCardFrames : public ICardFrames {
public:
    IClientSearch* ClientSearch() override { return &search_; }
    IPetFrame* CreatePetFrame(vcl::TForm& form) override { return new TCommonPetFrame(form); }

private:
    TCommonSearch search_;
};

ICardFrames* g_frames = nullptr;
ICardPanelsFactory* g_panels = nullptr;

} // namespace

ICardFrames* CardFrames() {
    static TCommonCardFrames common;
    return g_frames ? g_frames : &common;
}
void RegisterCardFrames(ICardFrames* frames) { g_frames = frames; }
ICardPanelsFactory* CardPanelsFactory() { return g_panels; }
void RegisterCardPanelsFactory(ICardPanelsFactory* factory) { g_panels = factory; }

} // namespace clientcards
