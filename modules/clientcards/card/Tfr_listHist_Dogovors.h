#pragma once
// The client's legal documents: Tfr_listHist_Dogovors, the tree of the client's contracts, their
// additional agreements and the informed consents under each (the card's panel "История юридических
// документов клиента"), with its pop-up menu by Tag: 2 print and 21 the PDF link of the selected document
// through the clinic web service, 3 reload, 4 only the active ones, 5 only the current animal (its flag
// only), 6 the consent types, 1 the termination of the client's current contract. The termination acts
// only while a node of that contract (or of its agreements and consents) is selected; a PDF reply without
// a link id opens nothing.
//
// Tfr_listHistDopSoglash, the history of one additional agreement (its contract, the agreement and its
// consents) with the print of the agreement and of a consent, a new consent by type, the delete of a
// consent after a question, and the termination of the agreement; Tfr_editorRastor, the termination
// window with a reason chosen or typed.

#include "rtl/DateTime.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <memory>
#include <string>
#include <vector>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TTreeView;
class TTreeNode;
class TListView;
class TPopupMenu;
class TMenuItem;
class TComboBox;
template <class Form> class TMethodTable;
} // namespace vcl
namespace common {
class TmySQL_Work;
class Tfr_printWebForm;
class Tmknew_WebLink;
class TmkS_CustomFormPanel;
} // namespace common

namespace clientcards {

// One node of the contracts tree: a contract (0), an additional agreement (1) or an informed consent (2).
struct Tmk_Dogovor {
    std::string Id;
    std::string IdDocumentType;
    int Kind = 0;
    std::string Caption;
    rtl::TDateTime DtWrite;
    vcl::TTreeNode* Node = nullptr;
    std::string Author;
    bool IsActive = false;
    // The caption and the node's text: contracts and agreements with their state and author.
    void SetCaption(const std::string& caption);
};

class Tmk_Dogovors {
public:
    Tmk_Dogovor& Add();
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    Tmk_Dogovor& Items(int index) const { return *items_[static_cast<std::size_t>(index)]; }
    // The item of `node` (null: none).
    Tmk_Dogovor* Find(const vcl::TTreeNode* node) const;

private:
    std::vector<std::unique_ptr<Tmk_Dogovor>> items_;
};

// The consent types of the contracts frame (double click hides it).
class TPanel_CheckInfoSog;

class Tfr_listHist_Dogovors : public vcl::TFrame {
public:
    static constexpr const char* kContractPrintType = "CB3749C7-AD7C-40A2-8FE8-026EC9EE7C7A";
    static constexpr const char* kPublicLinkParameter = "6CD9DEB9-2B53-4763-9AC2-7971949A32B4";

    explicit Tfr_listHist_Dogovors(vcl::TComponent* owner);
    ~Tfr_listHist_Dogovors() override;

    std::string IdDogovora;
    std::string IdDopSoglash;
    std::string IdClienta;
    int IdDoctor = 0;
    bool OnlyActive = false;
    bool OnlyCurrentPet = false;
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    common::TmySQL_Work& SqlWork() { return *work_; }
    vcl::TForm* PrintWindow;
    common::Tfr_printWebForm* PrintForm;
    common::Tmknew_WebLink* LinkClient;
    Tmk_Dogovors& Dogovors() { return dogovors_; }
    TPanel_CheckInfoSog* ConsentPanel;
    vcl::TTreeView* rzTV2;
    vcl::TPopupMenu* pmTree;
    // The menu item of a Tag (null: none).
    vcl::TMenuItem* MenuItemOfTag(int tag) const;

    void SetIdDogovora(const std::string& id) { IdDogovora = id; }
    void SetIdDopSoglash(const std::string& id) { IdDopSoglash = id; }
    void LoadData() { LoadList(); }
    void LoadList();
    void LoadConsents(Tmk_Dogovor& agreement);
    void MenuCommand(vcl::TObject* Sender);
    void TerminateDogovor();
    void PrintSelected();
    void PrintSelectedPdf();
    std::string ReadDocLinkResult(const std::string& reply);
    void PrintDogovor(const std::string& id);

private:
    static const vcl::TMethodTable<Tfr_listHist_Dogovors>& Methods();
    void PostPrint(const std::string& id, const std::string& type);
    Tmk_Dogovor* SelectedItem() const;
    common::TmySQL_Work* work_;
    Tmk_Dogovors dogovors_;
};

class TPanel_CheckInfoSog : public vcl::TRzPanel {
public:
    explicit TPanel_CheckInfoSog(vcl::TWinControl* owner);
    void Loaded() override;
    vcl::TListView* List = nullptr; // the frame's "lvConsentTypes"
    common::TmySQL_Work& SqlWork() { return *work_; }
    // The ids of the list's items, by item index.
    const std::vector<std::string>& TypeIds() const { return typeIds_; }
    void LoadDocumentTypes();

private:
    common::TmySQL_Work* work_;
    std::vector<std::string> typeIds_;
};

// The consent types offered (two types never are); shared by the two frames.
std::string ConsentTypesQuery();

class Tfr_listHistDopSoglash : public vcl::TFrame {
public:
    explicit Tfr_listHistDopSoglash(vcl::TComponent* owner);
    ~Tfr_listHistDopSoglash() override;

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    std::string IdDopSoglash;
    int IdDoctor = 0;
    vcl::TForm* PrintWindow = nullptr;               // the caller's
    common::Tfr_printWebForm* PrintForm = nullptr;   // the caller's
    vcl::TTreeView* rzTV1;
    vcl::TMenuItem* miDeleteConsent;        // "Удалить информационное согласие"
    vcl::TRzToolButton* btnPrintAgreement;  // "Печать допсоглашения"
    vcl::TRzToolButton* btnNewConsent;      // "Создать информационное согласие"
    vcl::TRzToolButton* btnPrintConsent;    // "Печатать инф.согласие"
    vcl::TRzToolButton* btnTerminate;       // "Расторгнуть допсоглашение"
    vcl::TRzPanel* pnTypes;                 // "Выберите инф.согласие"
    vcl::TListView* RzListView1;
    // The consent of a node (its id; "" for the contract and agreement nodes).
    std::string ConsentOf(const vcl::TTreeNode* node) const;

    void LoadData();
    void PrintAgreement();
    void PrintConsent();
    void ShowConsentTypes();
    void CreateConsent(int typeIndex);
    void DeleteConsent();
    void TerminateAgreement();

private:
    void ShowHtmlOf(const std::string& select, const std::string& caption, bool toFront);
    std::vector<std::string> typeIds_;
    std::vector<std::unique_ptr<std::string>> consentIds_;
};

class Tfr_editorRastor : public vcl::TFrame {
public:
    // On a form: the form is sized to the frame, centred and captioned "Расторжение".
    explicit Tfr_editorRastor(vcl::TComponent* owner);
    ~Tfr_editorRastor() override;

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    int Mode = 0; // 0 the contract, 1 the additional agreement
    std::string IdDogovora;
    std::string IdDopSoglash;
    int IdDoctor = 0;
    const std::vector<std::string>& ReasonIds() const { return reasonIds_; }
    vcl::TComboBox* cbReason; // "Укажите причину расторжения"
    vcl::TRzButton* RzButton1; // "Расторгнуть"
    vcl::TRzButton* RzButton2; // "Отмена"

    void LoadReasons();
    void RzButton1Click(vcl::TObject* Sender = nullptr);
    void RzButton2Click(vcl::TObject* Sender = nullptr);

private:
    std::vector<std::string> reasonIds_;
};

} // namespace clientcards
