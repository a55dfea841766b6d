// The input assistant of the documents' memos: the comment templates' panel of the common library
// (Tmk_CustomMediaTree) behind the document's assistant seam, registered when the card library loads.

#include "modules/clientcards/documents/DocumentHooks.h"

#include "common/documents/Tmk_CustomMediaTree.h"
#include "common/foundation/TmySQL_Work.h"

#include "vcl/Controls.h"

namespace clientcards {

namespace {

class MediaTreeAssistant : public IInputAssistant {
public:
    explicit MediaTreeAssistant(vcl::TWinControl* host) : panel_(new common::Tmk_CustomMediaTree(host)) {
        panel_->SetVisible(false);
    }
    void SetCaption(const std::string& caption) override { panel_->SetCaption(caption); }
    void SetFieldName(const std::string& field) override { panel_->SetFieldName(field); }
    void SetKindCode(const std::string& kind) override { panel_->SetDocCode(kind); }
    void SetRemoteServer(remote::TCustomRemoteServer* server) override { panel_->SQLWork().SetRemoteServer(server); }
    void Load() override { panel_->LoadComments(); }
    void Show() override {
        panel_->SetVisible(true);
        panel_->BringToFront();
    }
    void SetTarget(vcl::TWinControl* memo, const std::string& className) override {
        panel_->List().SetTarget(memo, className);
    }

private:
    common::Tmk_CustomMediaTree* panel_; // owned by the host
};

class MediaTreeAssistants : public IInputAssistantFactory {
public:
    std::unique_ptr<IInputAssistant> Create(vcl::TWinControl* host) override {
        return std::make_unique<MediaTreeAssistant>(host);
    }
};

} // namespace

IInputAssistantFactory& MediaTreeAssistantFactory() {
    static MediaTreeAssistants factory;
    return factory;
}

void RegisterDocumentServices() { RegisterInputAssistantFactory(&MediaTreeAssistantFactory()); }

} // namespace clientcards
