#pragma once
// What a visit document uses of frames other areas build: the services and materials tab and the bills and
// delivery notes tab (and the services and materials of a personal template) and the directions list of the directions section (the bills and payments area
// registers their factories), and the input assistant of memo fields (the comment templates' panel,
// registered by RegisterDocumentServices). Without a registered factory the tabs and the directions page
// stay empty and the assistant does not open; tests register recording fakes.

#include <memory>
#include <string>

namespace data {
class TDataSource;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TComponent;
class TControl;
class TToolButton;
class TWinControl;
} // namespace vcl
namespace common {
class Tfr_printWebForm;
class TmySQL_Work;
} // namespace common

namespace clientcards {

// The services and materials of a document (its header row as the document source).
class IDocumentServices {
public:
    virtual ~IDocumentServices() = default;
    virtual vcl::TControl* Control() = 0;
    virtual void SetRemoteServer(remote::TCustomRemoteServer* server) = 0;
    virtual void SetDocumentSource(data::TDataSource* header) = 0;
    virtual void SetLogin(const std::string& login) = 0;
    virtual void SetIdGlobalClinic(const std::string& clinic) = 0;
    virtual void SetBalanceButton(vcl::TToolButton* button) = 0;
    // The frame's own button whose click the card binds to its balance recalculation (none: null).
    virtual vcl::TControl* CalcBalanceButton() { return nullptr; }
    // The bills tab's refresh button, pressed after a change of the services.
    virtual void SetBillsRefreshButton(vcl::TControl* button) = 0;
    virtual vcl::TControl* RefreshButton() = 0;
    virtual void LoadClientServices() = 0;
    virtual void LoadAllMaterials() = 0;
    // The user id of a login (kept by the frame as its user) and the user's rights on the frame.
    virtual int GetUserIdByLogin(const std::string& login) = 0;
    virtual void ApplyRights() = 0;
};

// The bills and delivery notes of a document.
class IDocumentBills {
public:
    virtual ~IDocumentBills() = default;
    virtual vcl::TControl* Control() = 0;
    virtual void SetRemoteServer(remote::TCustomRemoteServer* server) = 0;
    virtual void SetDocumentSource(data::TDataSource* header) = 0;
    virtual void SetLogin(const std::string& login) = 0;
    virtual void SetIdGlobalClinic(const std::string& clinic) = 0;
    virtual void SetWebForm(common::Tfr_printWebForm* form) = 0;
    virtual void SetServicesRefreshButton(vcl::TControl* button) = 0;
    virtual vcl::TControl* RefreshButton() = 0;
    virtual void SetUserId(int id) = 0;
    virtual void LoadData() = 0;
};

// The directions list of a document's directions section (a list frame of the bills and payments area).
class IDocumentDirections {
public:
    virtual ~IDocumentDirections() = default;
    virtual vcl::TControl* Control() = 0;
    // The connection of the list and of its SQL worker.
    virtual void SetRemoteServer(remote::TCustomRemoteServer* server) = 0;
    virtual void SetDocumentSource(data::TDataSource* header) = 0;
    virtual common::TmySQL_Work& SqlWork() = 0;
    virtual void SetIdDoctor(int id) = 0;
    virtual void LoadData() = 0;
};

class IDocumentDirectionsFactory {
public:
    virtual ~IDocumentDirectionsFactory() = default;
    // A new list on the section's panel.
    virtual std::unique_ptr<IDocumentDirections> Create(vcl::TWinControl* panel) = 0;
};

// The services and materials of a personal template (the template window's tab).
class ITemplateServices {
public:
    virtual ~ITemplateServices() = default;
    virtual vcl::TControl* Control() = 0;
    virtual void SetRemoteServer(remote::TCustomRemoteServer* server) = 0;
    virtual void SetTemplate(const std::string& ids) = 0;
    virtual void SetIdGlobalClinic(const std::string& clinic) = 0;
    // The services, then the materials.
    virtual void LoadData() = 0;
};

class IDocumentTabsFactory {
public:
    virtual ~IDocumentTabsFactory() = default;
    // New frames owned by `owner`.
    virtual std::unique_ptr<IDocumentServices> CreateServices(vcl::TComponent* owner) = 0;
    virtual std::unique_ptr<IDocumentBills> CreateBills(vcl::TComponent* owner) = 0;
    // None: the template window's tab stays empty.
    virtual std::unique_ptr<ITemplateServices> CreateTemplateServices(vcl::TComponent* /*owner*/) { return nullptr; }
};

// The pop-up multi-line editor and input assistant of a memo field.
class IInputAssistant {
public:
    virtual ~IInputAssistant() = default;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetFieldName(const std::string& field) = 0;
    virtual void SetKindCode(const std::string& kind) = 0;
    virtual void SetRemoteServer(remote::TCustomRemoteServer* server) = 0;
    virtual void Load() = 0;
    virtual void Show() = 0;
    // The memo that receives the assistant's text, with its class name.
    virtual void SetTarget(vcl::TWinControl* memo, const std::string& className) = 0;
};

class IInputAssistantFactory {
public:
    virtual ~IInputAssistantFactory() = default;
    // A hidden assistant panel on the page host.
    virtual std::unique_ptr<IInputAssistant> Create(vcl::TWinControl* host) = 0;
};

// The registered factories (null: none); the registrar keeps the object alive.
IDocumentTabsFactory* DocumentTabsFactory();
void RegisterDocumentTabsFactory(IDocumentTabsFactory* factory);
IInputAssistantFactory* InputAssistantFactory();
void RegisterInputAssistantFactory(IInputAssistantFactory* factory);
IDocumentDirectionsFactory* DocumentDirectionsFactory();
void RegisterDocumentDirectionsFactory(IDocumentDirectionsFactory* factory);
// The memos' assistant over the comment templates' panel of the common library (Tmk_CustomMediaTree), and
// its registration, which the card library runs when it loads.
IInputAssistantFactory& MediaTreeAssistantFactory();
void RegisterDocumentServices();

} // namespace clientcards
