#pragma once
// What the card window asks of the frames and panels that other parts of the system build: the
// client search and the contact-data pages of the owner, the animal data frame, and the pop-up panels
// of the bills and payments area (among them the active directions). Each is reached through an
// interface (and the outside print kit); the common library's owner search, contact pages and animal
// data frame serve by default
// (CardFramesCommon.cpp). Without the contact-data pages the owner-data panel stays empty; without a
// registered panel factory the pop-up panels are not made.

#include <functional>
#include <memory>
#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TForm;
class TWinControl;
class TRzToolButton;
} // namespace vcl

namespace clientcards {

class TnewMorda;
class Tfr_listHist_Dogovors;

// The client search (modal): true when it ended with OK, with the client's id.
class IClientSearch {
public:
    virtual ~IClientSearch() = default;
    virtual bool Search(remote::TCustomRemoteServer* server, std::string& clientId) = 0;
};

// The contact-data pages of the owner on the window's owner-data panel.
class IOwnerPages {
public:
    virtual ~IOwnerPages() = default;
    // A new owner (newClient: the generated client code) or the card's own (newClient false).
    virtual void Open(TnewMorda& window, bool newClient) = 0;
};

// The animal data frame on a form of the window.
class IPetFrame {
public:
    virtual ~IPetFrame() = default;
    virtual data::TClientDataSet& RowSet() = 0;
    virtual void SetContext(remote::TCustomRemoteServer* server, int idDoctor, int idUser, const std::string& login,
                            const std::string& password, bool globalBase) = 0;
    virtual void CreateReferenceSets() = 0;
    virtual void ApplyElementRules() = 0;
    virtual void OpenReferenceSets() = 0;
    // The animal's row of a card of a clinic into RowSet, its breeds and its photos (an existing card).
    virtual void LoadRow(const std::string& card, const std::string& clinic) = 0;
    virtual void LoadBreeds() = 0;
    virtual void LoadPhotoHistory() = 0;
};

// The active-directions list of its pop-up panel.
class IActiveDirections {
public:
    virtual ~IActiveDirections() = default;
    virtual void SetRemoteServer(remote::TCustomRemoteServer* server) = 0;
    virtual void SetIdKart(const std::string& card) = 0;
    virtual void SetIdGlobalClinic(const std::string& clinic) = 0;
    virtual void SetIdDoctor(int idDoctor) = 0;
    virtual void LoadData() = 0;
    virtual int LoadCountActive() = 0;
    virtual void SetPanelVisible(bool visible) = 0;
};

// The recommendation templates list of its pop-up panel.
class IRecommendationTemplates {
public:
    virtual ~IRecommendationTemplates() = default;
    virtual void SetRemoteServer(remote::TCustomRemoteServer* server) = 0;
    virtual void ShowPanel() = 0;
    // The doctor of the list's SQL worker, and the doctor field (text) of the list's user record.
    virtual void SetWorkerDoctorId(int idDoctor) = 0;
    virtual void SetUserDoctor(const std::string& idDoctor) = 0;
    virtual void LoadData() = 0;
    // The grid's double click: the row's "IDShablone" and "NShablone".
    virtual void SetOnOpenTemplate(std::function<void(const std::string& id, const std::string& name)> open) = 0;
    virtual int PanelLeft() = 0;
    virtual int PanelWidth() = 0;
    // The focus back to the panel and its list.
    virtual void FocusList() = 0;
};

// The common part of the pop-up list panels the card's commands open: the panel shown, the list's
// connection, its load.
class ICardListPanel {
public:
    virtual ~ICardListPanel() = default;
    virtual void ShowPanel() = 0;
    virtual void SetListServer(remote::TCustomRemoteServer* server) = 0;
    virtual void LoadData() = 0;
};

// The payment of the client's summary bill (the frame of the panel "Оплата сводного счета").
class ISummaryBillPayment {
public:
    virtual ~ISummaryBillPayment() = default;
    virtual void SetWorkerServer(remote::TCustomRemoteServer* server) = 0;
    virtual void SetIdGlobalClinic(const std::string& clinic) = 0;
    virtual void SetIdKart(const std::string& card) = 0;
    virtual void SetIdDoctor(int idDoctor) = 0;
    virtual void SetLogin(const std::string& login) = 0;
    virtual void SetIdClient(const std::string& client) = 0;
    // The card's "Баланс", clicked by the frame after a payment.
    virtual void SetBalanceButton(vcl::TRzToolButton* button) = 0;
    virtual void LoadTerminals() = 0;
    virtual void LoadBillDetails() = 0;
    // The three payment choices (cash, card, part cash).
    virtual void SetPaymentChoicesEnabled(bool enabled) = 0;
    virtual double SummarySum() = 0;
    virtual void SetPanelVisible(bool visible) = 0;
};

// The summary bills of the card.
class ISummaryBills : public ICardListPanel {
public:
    virtual void SetIdGlobalClinic(const std::string& clinic) = 0;
    virtual void SetIdKart(const std::string& card) = 0;
};

// The work plans of the card with their "Добавить план" sub-panel.
class IWorkPlans : public ICardListPanel {
public:
    virtual void SetIdKart(const std::string& card) = 0;
    virtual void SetIdGlobalClinicKart(const std::string& clinic) = 0;
    virtual void SetVariantIdGlobalClinic(const std::string& clinic) = 0;
    virtual void SetIdGlobalClinic(const std::string& clinic) = 0;
    virtual void SetIdDoctor(int idDoctor) = 0;
    virtual void SetWorkerLogin(const std::string& login) = 0;
    virtual void ApplyRights() = 0;
};

// The prescriptions of a journal entry; the card prints the current row (its grid's double click and
// its print button call `print`).
class IPrescriptions : public ICardListPanel {
public:
    virtual void SetIdGlobalClinic(const std::string& clinic) = 0;
    virtual void SetIdKart(const std::string& card) = 0;
    virtual void SetDocumCode(const std::string& code) = 0;
    virtual void SetHronoCode(const std::string& glDocumCode) = 0;
    // The list: "is_issued", "id_prescription_form", "nomber_prescription".
    virtual data::TClientDataSet& List() = 0;
    virtual void SetOnPrint(std::function<void()> print) = 0;
};

// The drug requirements of a journal entry.
class IRequirements : public ICardListPanel {
public:
    virtual void SetWorkerServer(remote::TCustomRemoteServer* server) = 0;
    virtual void SetOnlyCard(bool on) = 0;
    virtual void SetIdGlobalClinic(const std::string& clinic) = 0;
    virtual void SetIdUser(int idDoctor) = 0;
    virtual void SetIdKart(const std::string& card) = 0;
    virtual void SetDocumCode(const std::string& code) = 0;
    virtual void SetGlDocumCode(const std::string& glDocumCode) = 0;
};

// The drug test panel.
class IDrugTest {
public:
    virtual ~IDrugTest() = default;
    virtual void SetWorkerServer(remote::TCustomRemoteServer* server) = 0;
    virtual void ShowPanel() = 0;
};

// The deleted documents of the card.
class IDeletedDocuments : public ICardListPanel {
public:
    virtual void SetIdGlobalClinic(const std::string& clinic) = 0;
    virtual void SetIdKart(const std::string& card) = 0;
};

// The history of the client's legal documents: the card's contracts frame in its pop-up panel. Each setter
// passes its value on to the frame; the card gives the frame its connections and loads it.
class IDogovorsHistory {
public:
    virtual ~IDogovorsHistory() = default;
    virtual void ShowPanel() = 0;
    virtual void SetIdDogovor(const std::string& id) = 0;
    virtual void SetIdDopSoglash(const std::string& id) = 0;
    virtual void SetIdClient(const std::string& id) = 0;
    virtual void SetIdDoctor(int idDoctor) = 0;
    virtual Tfr_listHist_Dogovors& Frame() = 0;
};

// The pop-up list panels of a window (made hidden with the window as owner); a panel its area does not
// give is null, and the command that opens it does nothing (the contracts history has the card's own
// floating panel then).
class ICardPanels {
public:
    virtual ~ICardPanels() = default;
    virtual IActiveDirections* ActiveDirections() = 0;
    virtual IRecommendationTemplates* RecommendationTemplates() { return nullptr; }
    virtual ISummaryBillPayment* SummaryBillPayment() { return nullptr; }
    virtual ISummaryBills* SummaryBills() { return nullptr; }
    virtual IWorkPlans* WorkPlans() { return nullptr; }
    virtual IPrescriptions* Prescriptions() { return nullptr; }
    virtual IRequirements* Requirements() { return nullptr; }
    virtual IDrugTest* DrugTest() { return nullptr; }
    virtual IDeletedDocuments* DeletedDocuments() { return nullptr; }
    virtual IDogovorsHistory* DogovorsHistory() { return nullptr; }
};

class ICardFrames {
public:
    virtual ~ICardFrames() = default;
    virtual IClientSearch* ClientSearch() { return nullptr; }
    virtual IOwnerPages* OwnerPages() { return nullptr; }
    // A new animal data frame on the form (owned by the form).
    virtual IPetFrame* CreatePetFrame(vcl::TForm&) { return nullptr; }
};

// The outside print kit's two prints (bound by the bills and payments area): the outpatient card list of a
// card ("AMB"), and a document by its print form and print mode (the code: the card's or the document's).
class ICardPrintKit {
public:
    virtual ~ICardPrintKit() = default;
    virtual void PrintMAIN_LIST(remote::TCustomRemoteServer* server, const std::string& card) = 0;
    virtual void PrintUniversalDOC(remote::TCustomRemoteServer* server, int printFormId, int mode,
                                   const std::string& code) = 0;
};

// The factory of the bills and payments area's panels.
class ICardPanelsFactory {
public:
    virtual ~ICardPanelsFactory() = default;
    // The pop-up panels of the window (TnewMorda.CreatePanels).
    virtual std::unique_ptr<ICardPanels> CreatePanels(TnewMorda& window) = 0;
};

// The registered frames (the common library's search and animal frame when none is registered) and panel
// factory (null: none); the registrar keeps the object alive.
ICardFrames* CardFrames();
void RegisterCardFrames(ICardFrames* frames);
ICardPanelsFactory* CardPanelsFactory();
void RegisterCardPanelsFactory(ICardPanelsFactory* factory);
// The registered print kit (null: none, the prints that need it do nothing).
ICardPrintKit* CardPrintKit();
void RegisterCardPrintKit(ICardPrintKit* kit);

} // namespace clientcards
