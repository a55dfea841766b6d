#pragma once
// TnewMorda: the window of one client card. The entries (CardEntries.h) create it, give it the user,
// the connection, the card id and the open code, run SET_REZHIM_WORK, then the lock check IsUserLocked,
// and show it when it is Ready. Its designed components come from TnewMorda.vfm.
//
// The load (LOAD_MAIN_DATA) is a table of fourteen steps, each in a guard of its own: a failing step
// shows its message and the next one still runs, so a window may show with parts empty.
//
// The paper card: the toolbar frame (Tfr_PanInsrtr) reads the card's location, the window enables its
// eight buttons by the rule of the state and the open code's letter, and a click (or F4-F8) runs the
// command for the open animal card once the card is found to belong to the current clinic; the notice
// "refreshcabs" goes to the local relay after a command that applied a change (not after the return
// home), and the location is read again.
//
// Every value put into a batch is a quoted literal with single quotes doubled; the lock check passes
// the login and the password as query parameters, and the password goes nowhere else.

#include "vcl/Forms.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TRzPanel;
class TRzToolbar;
class TRzToolButton;
class TRzLabel;
class TRzBackground;
class TImage;
class TTimer;
class TPanel;
class TClientDataSetComponent;
class TMemo;
class TRadioButton;
class TControl;
class TPopupMenu;
class TMenuItem;
class TDBGridEh;
class TDBMemo;
class TRzButton;
class TPageControl;
class TTabSheet;
class TCustomImageList;
template <class Form> class TMethodTable;
} // namespace vcl
namespace web {
class TChromium;
}
namespace chart {
class TChart;
}
namespace common {
class TmySQL_Work;
class TmkS_CustomFormPanel;
class Tfr_printWebForm;
class Tmknew_WebSBP;
class Tmknew_WebLink;
} // namespace common

namespace clientcards {

class ICardPanels;
class IDogovorsHistory;
class ICardJournal;
class Tfr_listFilesAtt;
class TmkTreeHistory;
class TmkUniversalPanel;
class Tfr_PanInsrtr;
class TmkTreeHistory;
class Tfr_history_immunitet;
class Tfrm_NewMordaDocumentaEdit;
class TsHrono;
class Tfr_listHist_Dogovors;
class Tfrkart_calls_comments;
class Tfr_listPetsSSee;
class Tfr_list_ActiveControls;

class TnewMorda : public vcl::TForm {
public:
    static constexpr const char* kNewOwnerCard = "XX-XXX-XXXXXX";
    static constexpr const char* kJournalModeParam = "2355F687-D1F0-4680-ADE5-DF14DE3FD39D";

    explicit TnewMorda(vcl::TComponent* owner);
    ~TnewMorda() override;

    // ---- state
    std::string Login;
    std::string Password;
    std::string IdKart;
    std::string IdClient;
    std::string IdGlobalClinic;
    std::string SelfIdGlobalClinic;
    std::string RezhimCode;
    int Rezhim = -1;       // 0 new card, 1 edit, 2 view; -1 before SET_REZHIM_WORK
    char RezhimLetter = 0; // 'S', 'R', 'K'
    int IdDoctor = 0;
    int IdUser = 0;
    bool UserLocked = false;
    bool HaveDopusk = false;
    bool IsGlobalMode = false;
    bool Ready = false;
    std::string DocCodeToEdit;
    std::string IdGrPets;
    std::string IdAnketa;
    bool JournalMode = false;
    int KartSost = 0;
    bool KartInOurClinic = false;
    int KartKind = 0; // 1 home, 2 away

    remote::TCustomRemoteServer* RemoteServer() const { return server_; }
    // The window's connection (not owned), for the window and its SQL worker.
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    common::TmySQL_Work& Worker() { return *worker_; }

    // ---- designed components
    vcl::TRzPanel* rzHeader;
    vcl::TRzBackground* rzOwnerStrip;
    vcl::TRzToolbar* rzHeaderToolbar;
    vcl::TRzToolButton* RzToolButton4; // "Владелец"
    vcl::TRzToolButton* rzBtnBalance;  // "Баланс"
    vcl::TRzToolButton* rzBtnAtenClient;
    vcl::TRzToolButton* rzBtnAnkets;
    vcl::TRzToolButton* RzToolButton22; // "Апт": no command
    vcl::TRzToolButton* RzToolButton23; // "Лаб"
    vcl::TRzToolButton* RzToolButton17; // "Контроль"
    vcl::TRzToolButton* rzBtnInfo;
    vcl::TRzToolButton* rzRefreshBtn;
    vcl::TRzToolButton* rzRefreshBtn2;
    vcl::TRzLabel* lbFIO;
    vcl::TRzLabel* lbAdress;
    vcl::TRzLabel* lbCLREST;
    vcl::TRzLabel* lbSUMUSL;
    vcl::TRzLabel* RzDBLabel5; // client id
    vcl::TRzLabel* rzBalanceGR;
    vcl::TRzLabel* RzLabClinici;
    vcl::TRzPanel* rzPlastic;
    vcl::TRzPanel* rzTypeClient;
    vcl::TImage* imgSms;
    vcl::TRzPanel* rzLeftStrip;
    vcl::TRzToolButton* rzBtnNewPET1;
    vcl::TRzPanel* rzPetStrip;
    vcl::TRzLabel* lbIDKART;
    vcl::TRzLabel* lbPINFO;
    vcl::TRzLabel* lbPINFO2;
    vcl::TRzToolButton* rzBtnAtenPet;
    vcl::TRzToolButton* RzToolButton8;  // "Показать/Скрыть информер"
    vcl::TRzToolButton* RzToolButton9;  // "Состояние Диетотерапия"
    vcl::TRzToolbar* rzPaperToolbar;
    vcl::TRzToolButton* RzBtn1;
    vcl::TRzToolButton* RzBtn2;
    vcl::TRzToolButton* RzBtn3;
    vcl::TRzToolButton* RzBtn4;
    vcl::TRzToolButton* RzBtn5;
    vcl::TRzToolButton* RzBtn6;
    vcl::TRzToolButton* RzBtn7;
    vcl::TRzToolButton* RzBtn8;
    vcl::TRzToolButton* rzBtn10;
    vcl::TRzPanel* RzPanel6;
    vcl::TRzPanel* RzPanel54;
    vcl::TRzToolButton* rzBtnOpenView;
    vcl::TPageControl* RzPageControl1; // the view pages: "Окно просмотра", then "Контроль" once pressed
    vcl::TTabSheet* TabSheet1; // "Окно просмотра"
    vcl::TCustomImageList* ImageList7;
    // The window's pictures (its icon is ILL1's 75) and the journal's (ImageTree: the tree's nodes and
    // the icons of the pop-up panels), plain coloured squares made with the window.
    vcl::TCustomImageList* ILL1;
    vcl::TCustomImageList* ImageTree;
    vcl::TRzPanel* rzHelpSt;
    vcl::TTimer* TM1;
    vcl::TTimer* TM2;
    vcl::TTimer* Timer1;
    vcl::TTimer* Timer2;
    vcl::TTimer* Timer3;
    data::TClientDataSet* clINfoAboutClient;
    data::TClientDataSet* clListPTS;
    data::TClientDataSet* clInfPetKratko;

    // ---- made by the constructor
    Tfr_PanInsrtr* Toolbar; // on RzPanel6
    vcl::TPanel* fcont_PanelDocumenta;
    common::TmkS_CustomFormPanel* DocumentPanel;
    // The document frame DocumentPanel holds (at most one).
    vcl::TRef<Tfrm_NewMordaDocumentaEdit> DocumentFrame;
    common::TmkS_CustomFormPanel* OwnerDataPanel;
    TmkUniversalPanel* CallCommentsPanel;
    Tfrkart_calls_comments* CallCommentsFrame; // on CallCommentsPanel
    vcl::TRzToolButton* rzBtnCallComments;     // "Посмотреть историю общения call операторов"
    // The comments of the client (with the owner row): its clinic, the current clinic and the login.
    void LoadCallComments();
    TmkUniversalPanel* ImmunityPanel;
    TmkTreeHistory* JournalTree; // the documents journal on RzPanel54
    vcl::TForm* CardPrintWindow;
    common::Tfr_printWebForm* CardPrintForm;
    common::Tmknew_WebSBP* CardSbpClient;
    common::Tmknew_WebLink* CardLinkClient;
    ICardPanels* Panels() const { return panels_.get(); }

    // ---- the document view "Окно просмотра" and its print buttons (TnewMordaWeb.cpp)
    static constexpr const char* kViewAddress = "http://127.0.0.1/card";
    static constexpr const char* kUserAgent = "Mozilla/5.0 (Windows NT 5.1; rv:30.0) Gecko/20100101 Firefox/30.0";
    vcl::TRzPanel* rzViewPanel;
    vcl::TRzToolbar* rzViewToolbar;
    web::TChromium* vyp_crm;
    vcl::TRzToolButton* rzbtnPrintDocument;
    vcl::TRzToolButton* rzBtnPrintBill;
    vcl::TRzToolButton* rzBtnPrintActBill;
    vcl::TRzToolButton* rzAddFile;
    vcl::TRzToolButton* RzToolButton26; // "Открыть" (the designed rzBtnOpenView)
    vcl::TRzToolButton* RzToolButton15; // "Загрузить..."
    vcl::TRzToolButton* rzBtnExportWord;
    vcl::TPopupMenu* rzViewPopup;
    vcl::TMenuItem* miOpenInBrowser;
    vcl::TMenuItem* miPrintNorms;
    vcl::TRzPanel* rzFileListPanel; // "Прикрепленные файлы"
    Tfr_listFilesAtt* FilesFrame;
    // The documents journal (registered by the journal; not owned).
    ICardJournal* Journal = nullptr;
    // The journal tree as the window's journal: its clicks show the selected node.
    void UseJournalTree(TmkTreeHistory& tree);

    void ShowSelectedNode(vcl::TObject* Sender = nullptr);
    void ShowNodeFromService(const std::string& method);
    void ShowLabResultFromService(const std::string& method);
    void PostJsonToLinkView(const std::string& json);
    void PostJsonToPaymentView(const std::string& json);
    // The Host header of the two posting routines: "WEBLINK_HOST" / "WEBSBP_HOST" of HKLM
    // "SOFTWARE\CORVALT\MAIN", else the host of the client's server address.
    static std::string ServiceHost(const std::string& settingName, const std::string& serverUrl);
    void ShowBillDetails();
    void RzToolButton15Click(vcl::TObject* Sender);
    void ExportViewToWord(vcl::TObject* Sender = nullptr);
    void ShowRecommendationsHistory();
    void ShowLabRegistersReport();
    // The templates panel of the bills and payments area (nothing without it); a double click edits.
    void ShowRecommendationTemplates();
    void EditRecommendationTemplate(const std::string& idShablone, const std::string& nameShablone);


    // ---- the client's contract and the animal's agreement (TnewMordaContracts.cpp; the buttons are made
    // by CreateSideParts). States: 0 (or none) to conclude, 1 waiting for the signature, 2 concluded.
    static constexpr vcl::TColor kContractRed = 0x00525FFC;
    static constexpr vcl::TColor kContractYellow = 0x0080FFFF;
    static constexpr vcl::TColor kContractGreen = 0x0080FF80;
    vcl::TRzToolButton* rzDogovorBtn; // in the owner header
    vcl::TRzToolButton* rzOtmenaDog;  // "Отменить подписание"
    vcl::TRzToolButton* rzDopSoglBtn; // on the animal strip
    int DogovorState = 0;
    int DopSoglashState = 0;
    std::string IdDogovora;
    std::string IdDopSoglash;
    bool DogovorBlink = false;
    bool DopSoglashBlink = false;
    void Timer2Timer(vcl::TObject* Sender);
    void Timer3Timer(vcl::TObject* Sender);
    void DogovorCommand(vcl::TObject* Sender);
    void ConcludeDogovor();
    void InsertDogovor(const std::string& organisationId);
    void SignDogovor();
    void rzOtmenaDogClick(vcl::TObject* Sender);
    void ShowDogovorsHistory();
    void PrintDogovor();
    void rzDopSoglBtnClick(vcl::TObject* Sender);
    void InsertDopSoglash();
    void SignDopSoglash();
    void ShowDopSoglash();
    void ShowDopSoglashHistory();
    // The panel of the client's legal documents (its contracts tree) and the header's "История договоров":
    // the bills and payments area's panel when its factory gives one (DogovorsPanel null then), else the
    // card's own floating panel.
    IDogovorsHistory* DogovorsHistory = nullptr;
    TmkUniversalPanel* DogovorsPanel = nullptr;
    Tfr_listHist_Dogovors* DogovorsFrame;
    vcl::TRzToolButton* RzToolButton12;

    // ---- the client's groups across clinics (TnewMordaGroups.cpp)
    static constexpr vcl::TColor kOwnClinicRow = 3144484;
    static constexpr vcl::TColor kOtherClinicRow = 11842740;
    data::TClientDataSet* clGrListCients;     // the group's discount cards
    data::TClientDataSet* clListKartsPetsSee; // the animal's cards in all clinics
    data::TClientDataSet* clPKSee;            // the animal cards of a chosen discount card
    vcl::TRzLabel* lbGroupAddress;            // after "Адрес группы:" (the balance is rzBalanceGR)
    TmkUniversalPanel* GroupContactsPanel;    // "Список телефонных номеров"
    vcl::TMemo* mmGroupContacts;
    void LoadGroupBalanceAndAddress();
    // The background of a row of the two group grids by the row's clinic.
    vcl::TColor GroupRowColour(const std::string& rowClinic);
    void LoadPetsOfDiscountCard(const std::string& clinic, const std::string& clientCode);
    // The attach windows: the current discount card to another group (N2Click), other groups merged into
    // the current one (N5Click), the animal's current card to another animal group (N3Click).
    void AttachToAnotherGroup(int mode);
    void N2Click(vcl::TObject* Sender = nullptr);
    void N5Click(vcl::TObject* Sender = nullptr);
    void N3Click(vcl::TObject* Sender = nullptr);
    void N30Click(vcl::TObject* Sender = nullptr);            // cancel the merge of the current row's card
    void RzToolButton14Click(vcl::TObject* Sender = nullptr); // copy the card into the current clinic
    void ShowGroupContacts();
    // The floating panels of the groups: the group's discount cards by clinic with the copy's toolbar and,
    // on its right while "Показать справа амбулаторные карты выбранного дисконта" is ticked, the animal
    // cards of the discount card of the current row (rzListDiskontov); the animal's cards in every clinic
    // with their pop-up menu. Their icons show them (nothing while shown).
    TmkUniversalPanel* rzGroupClientPanel; // "Список дисконтных карт по клиникам текущей группы"
    vcl::TRzPanel* rzListDiskontov;
    TmkUniversalPanel* rzGroupPanelPets; // "Амбулаторные карты животного по всем клиникам"
    vcl::TDBGridEh* dbgGroupClients;
    vcl::TDBGridEh* dbgDiscountPets;
    vcl::TDBGridEh* dbgGroupPets;
    vcl::TMenuItem* N1; // "Показать справа амбулаторные карты выбранного дисконта" (ticked)
    vcl::TMenuItem* N2;
    vcl::TMenuItem* N3;
    vcl::TMenuItem* N5;
    vcl::TMenuItem* N30;
    vcl::TImage* imgGroupList; // on the group header
    vcl::TImage* imgPetCards;  // beside the animal's short information
    vcl::TImage* imgOwner; // the owner's picture: the contacts; its menu "Список сообщений"
    void ShowGroupClientsPanel();
    void ShowGroupPetsPanel();
    void N1Click(vcl::TObject* Sender = nullptr);

    // ---- the informers (TnewMordaInformer.cpp)
    TmkUniversalPanel* rzInformer2;       // "Информер": one content at a time
    TmkUniversalPanel* rzInformer_Panel1; // the charts
    TmkUniversalPanel* rzInformer_Sost;   // "Текущее состояние. Рекомендации кормления"
    chart::TChart* chTemperature;
    chart::TChart* chPuls;
    chart::TChart* chBreath;
    chart::TChart* chMassa;
    vcl::TMemo* mmLastDiagnoses;
    vcl::TMemo* mmRecommendations;
    vcl::TRzLabel* lbCaseDate;
    vcl::TRzLabel* lbSostPrognos;
    vcl::TRadioButton* rbSostDefault; // "По умолчанию" (1)
    vcl::TRadioButton* rbSostOthers;  // "Остальные пр-ли" (2)
    vcl::TRadioButton* rbSostAll;     // "Все" (3)
    Tfr_history_immunitet* ImmunityFrame; // on ImmunityPanel
    // The frames the informer hosts now (owned by it, freed before new content).
    std::vector<vcl::TControl*> InformerFrames;
    void ShowInformer(vcl::TObject* Sender);
    void ClearInformer();
    // The bonus account (Tag 701) when no registered maker gives it.
    vcl::TControl* MakeBonusFrame();
    // The attention marks of the owner (410) and of the animal (420), the list of the client's animals
    // (51), when no registered maker gives them.
    vcl::TControl* MakeClientAttentionFrame();
    vcl::TControl* MakePetAttentionFrame();
    vcl::TControl* MakePetsListFrame();
    // The buttons that open the informer: "Платежи" (401), "Счета  " (601), "Бонусы" (701) in the header
    // toolbar, ">>" (51) on the left strip, the open-animal button (15) on the animal strip; the two
    // attention buttons (410, 420).
    vcl::TRzToolButton* rzBtnPays;
    vcl::TRzToolButton* rzBtnBills;
    vcl::TRzToolButton* rzBtnBonus;
    vcl::TRzToolButton* rzBtnListPets;
    vcl::TRzToolButton* rzBtnOpenPet;
    // The owner row's data source (the payments frame refreshes it after its changes).
    data::TDataSource* OwnerRowSource() const { return ownerRowSource_.get(); }
    void RzToolButton8Click(vcl::TObject* Sender = nullptr);
    void RzToolButton9Click(vcl::TObject* Sender = nullptr);
    // The producer of the default feeding recommendations.
    static constexpr const char* kProducer = "{5382DF19-B2BE-4531-AE8E-0D58F935BEFF}";

    // ---- the owner's questionnaires (TnewMordaQuestionnaires.cpp): the panel "Анкетирование" with the
    // choice of a questionnaire, its questions and the answer variants of the current question; a double
    // click on a variant records it as the client's answer. The choice stays for the window's life.
    static constexpr vcl::TColor kGivenAnswer = 0x0080FF80; // red 128, green 255, blue 128
    TmkUniversalPanel* rzInformer_Ankets;
    vcl::TRzPanel* pnAnketChoice;    // "Укажите тему опроса владельца животного:"
    vcl::TDBGridEh* DBGridEh3;       // the questionnaires
    vcl::TRzButton* RzButton1;       // "ОК"
    vcl::TRzButton* RzButton2;       // "Отмена"
    vcl::TRzLabel* RzLabel12;        // "Выбрать/Сменить анкету"
    vcl::TDBGridEh* DBGridEh1;       // the questions
    vcl::TDBMemo* cxDBTextEdit1;     // the current question's text
    vcl::TDBGridEh* DBGridEh2;       // the answer variants
    data::TClientDataSet* clListActiveAncets;
    data::TClientDataSet* clListVoprosovv;
    data::TClientDataSet* clListOtvetovv;
    void RzToolButton10Click(vcl::TObject* Sender = nullptr); // "Анкеты"
    void LoadQuestionnaires();
    void LoadQuestions();
    void RzButton1Click(vcl::TObject* Sender = nullptr); // "ОК"
    void RzButton2Click(vcl::TObject* Sender = nullptr); // "Отмена"
    void RzLabel12Click(vcl::TObject* Sender = nullptr);
    void DBGridEh3DblClick(vcl::TObject* Sender = nullptr);
    // The answers of the current question (a question without key: none).
    void cxDBTextEdit1PropertiesChange(vcl::TObject* Sender = nullptr);
    void DBGridEh2DblClick(vcl::TObject* Sender = nullptr);
    // The background of the current answer's row.
    vcl::TColor AnswerColour(vcl::TColor normal) const;

    // ---- the document commands (TnewMordaDocuments.cpp)
    // DoCardCommand is the OnClick of the toolbar's document buttons and menu items (by their Tag). Every
    // command that creates, edits, deletes or copies a document of the card - from the toolbar and from
    // the journal's pop-up menu alike - first checks that the card is of the current clinic ("Это карта
    // не вашей клиники!").
    vcl::TPopupMenu* popMenTree;    // the journal's pop-up menu
    vcl::TRzPanel* rzJournalHeader; // over the journal: its pictures and links
    vcl::TRzToolButton* rzJournalExpand;   // "Развернуть все узлы"
    vcl::TRzToolButton* rzJournalCollapse; // "Свернуть все узлы"
    vcl::TRzToolButton* rzJournalSettings; // "Индивидуальные настройки"
    vcl::TRzToolButton* rzJournalSort;     // "Сменить вид сортировки"
    vcl::TRzLabel* rzJournalListLink;      // "весь список" / "Краткий список"
    vcl::TRzToolButton* rzJournalHide;     // "Спрятать меню": the journal collapsed to its strip
    vcl::TRzPanel* rzJournalStrip;         // the collapsed journal; a click shows it again
    vcl::TRzLabel* rzLabCaptionMenu;       // on the strip: the selected node's caption
    void HideJournal();
    void ShowJournal();
    // The menu item of the journal's pop-up menu with the caption (nullptr when none).
    vcl::TMenuItem* JournalMenuItem(const std::string& caption) const;
    void DoCardCommand(vcl::TObject* Sender);
    // The own-card guard: false, after the message, when the card is of another clinic.
    bool CheckOwnCard();
    // Mode 1 creates a document of the selector's kind in a modal window, mode 2 opens the selected
    // entry's document in DocumentPanel; other modes do nothing.
    void AddDocument(int mode, std::uint8_t selector);
    void DeleteSelectedDocument();
    void DeleteDocument(const std::string& code);
    void RemoveFromWaitSheet(const TsHrono& visit);
    void CopyDocument();
    void RefreshAfterCommand();
    // Re-reads the owner row (clINfoAboutClient) from the server.
    void RefreshOwnerRow();
    bool IsPetInPit();
    void CorrectOldDocuments();
    // Opens a document in the outside library "docexport" (mode 1 a new one, 2 edit, 3 view).
    void OpenDocumentInOutsideModule(int mode, const std::string& code, remote::TCustomRemoteServer* server,
                                     const std::string& login, int userId, const std::string& card,
                                     std::intptr_t app);
    void CollapseJournal();
    void ExpandJournal();
    // The link "весь список": the short list off or on, then the journal reloaded.
    void ToggleJournalList();

    // ---- the card's other commands (TnewMordaCommands.cpp); DoCardCommand runs the outgoing call (508),
    // the active directions (517), all directions (51701), the summary bill's payment (521), the summary
    // bills (522) and the work plans (523)
    void RegisterOutgoingCall();
    // The services of the client's documents that are in no bill (the header value "SUMUSL").
    static constexpr vcl::TColor kServicesColour = 15396075;
    TmkUniversalPanel* rzServiceInformer; // "Услуги не попавшие в счета"
    vcl::TRzToolButton* RzToolButton21;   // "Обновить"
    vcl::TRzToolButton* RzToolButton24;   // "Выставить счета"
    vcl::TDBGridEh* DBGridEh7;
    data::TClientDataSet* clServWBilss;
    void RzDBLabel2Click(vcl::TObject* Sender = nullptr);
    void LoadServicesWithoutBills();
    void RzToolButton24Click(vcl::TObject* Sender = nullptr);
    // The row's document in the document panel: the row's clinic in the document, the card's in the frame.
    void DBGridEh7DblClick(vcl::TObject* Sender = nullptr);
    vcl::TRzToolButton* RzToolButton16; // "Переход к расписанию врачей"
    void RzToolButton16Click(vcl::TObject* Sender = nullptr);
    void CopyCardCode();
    void CopyClientId();
    // "Лаб" builds the batch of the client's laboratory request (the card's clinic, the user's doctor id and
    // the client) and runs nothing: the card opens no laboratory list of its own.
    std::string LabRequestBatch() const;
    void RzToolButton23Click(vcl::TObject* Sender = nullptr);
    // "Контроль": the tab of the documents under control on RzPageControl1, made at the first press with
    // its list frame (both owned by the window) and kept; every press gives the list the card's context
    // and loads it in the central database (elsewhere its toolbar is disabled and a warning shown).
    vcl::TTabSheet* ControlSheet = nullptr;
    Tfr_list_ActiveControls* ControlsFrame = nullptr;
    void RzToolButton17Click(vcl::TObject* Sender = nullptr);
    // The double click of the list of documents under control: the row's document in the outside library.
    void OpenControlDocument(vcl::TDBGridEh* grid);

    // ---- the commands of the pop-up panels of other areas (TnewMordaPanels.cpp, CardHooks.h)
    static constexpr const char* kPaymentChoicesParam = "387B824F-71E7-48FA-A2C6-F9E12CC3425B";
    void PaySummaryBill();
    void ShowSummaryBills();
    void ShowWorkPlans();
    void ShowActiveDirectionsPanel();
    // The prescriptions and the requirements of the selected journal entry (a document of kind 0, 1, 2,
    // 10, 11, 12, 14 or 15), only in a card of the current clinic.
    void ShowPrescriptions();
    void PrintPrescription();
    void ShowRequirements();
    void ShowDrugTest();
    void ShowDeletedDocuments();

    // ---- modes and the load
    void SET_REZHIM_WORK();
    void MakeEditViewKarta();
    void SET_ID_DISCONT_BY_IDKART();
    void LOAD_MAIN_DATA();
    void GetInfoAboutClient();
    void LoadListClientsOfDefaultGrouppa();
    void Load_ListOf_Amb_Karts();
    void LoadinfoPET_KRATKO();
    void Prepear_PanelInstrumentov();
    void Load_JurnalDocumentov();
    void LoadINfoImmunitet();
    void LOADDATA_BUTTONS();
    // The enabling rule on the eight paper-card buttons (nothing changes unless it applies).
    void ApplyPaperButtons();
    void BindDocumentButtons();
    void Check_sost_Dogovora();
    void CheckDopSoglashState();
    void LoadGroupsPets();
    void LoadData_INformer();
    void LoadInfoAboutSostSluchaya();
    void SetElementsVisibility();
    void LoadActiveDirections();
    void LoadDocumentView();
    void LoadJournalMode();
    void LoadWebClients();
    // The names of the load steps in their order (LOAD_MAIN_DATA).
    static std::vector<std::string> LoadStepNames();

    bool IsUserLocked();
    void SetDocumentToEdit(const std::string& code);
    void OpenEditedDocument();
    void ShareServerWithJournal();
    void ShareServerWithToolbar();
    std::string GetCurrentClinicId();
    bool IsGlobalBase();
    bool IsOwnClinicCard();
    bool IsMenuParamOn(const std::string& parameter);
    void SetJournalMode(bool on);
    // The journal panel resized (RzPanel54's OnResize).
    void JournalPanelResized();

    // ---- owner (new card, owner data, header)
    void NewCardMode();
    void NewOwnerData();
    void ShowOwnerData();
    void LockHeader();
    void UnlockHeader();
    void RecalcBalance();
    void ShowSmsState();
    static bool IsMobileNumber(const std::string& text);
    void RzDBEdit1Change(); // "isAtenClient" changed
    void TM1Timer(vcl::TObject* Sender);
    int SmsPicture() const { return smsPicture_; }
    const std::string& SmsHint() const { return smsHint_; }

    // ---- animals
    void MakeNewAmbulatorKarta();
    void rzBtnNewPET1Click(vcl::TObject* Sender);
    // The pets list's choice: the first data text of the selected item (empty: nothing selected).
    void SelectPet(const std::string& card);
    // Background of a row of the pets list grid.
    vcl::TColor PetsGridCellColour(const std::string& rowCard) const;
    void RzDBEdit3Change(); // "isAtPet" changed
    void TM2Timer(vcl::TObject* Sender);
    void rzBtn10Click(vcl::TObject* Sender);
    // The animal data frame (informer code 15) on the current card.
    void OpenPetData();

    // ---- keys, timers, hints
    void FormKeyUp(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);
    void Timer1Timer(vcl::TObject* Sender);
    // The status-bar text of a control entered (empty for the others).
    static std::string HintOf(const std::string& controlName);
    void ControlEnter(const std::string& controlName);
    void ControlExit(const std::string& controlName);

    // The clicks routed here.
    void RzToolButton4Click(vcl::TObject* Sender);
    void RzDBLabel5DblClick(vcl::TObject* Sender);
    void rzBtnBalanceClick(vcl::TObject* Sender);
    void rzRefreshBtnClick(vcl::TObject* Sender);
    void rzRefreshBtn2Click(vcl::TObject* Sender);
    void PaperButtonClick(vcl::TObject* Sender);

    // A frame that ends its window closes it (the new card cancelled).
    std::function<void(TnewMorda&)> OnCardClosed;

protected:
    void DoClose(vcl::TCloseAction& action) override;

private:
    static const vcl::TMethodTable<TnewMorda>& Methods();
    void CreateDocumentView();
    // The contract buttons, the group lists and panels, the informers and the immunity frame.
    void CreateSideParts();
    void CreateInformerButtons();
    // Puts the header toolbar's buttons and panels in their order (the ones made in code among the
    // ones of the form) and lays the bar out.
    void ArrangeHeaderToolbar();
    void CreateQuestionnaireParts();
    void CreateGroupPanels();
    // The owner row, the animal's row and the client's animals for the informer's frames.
    std::unique_ptr<data::TDataSource> ownerRowSource_, petRowSource_, petsSource_;
    std::vector<std::unique_ptr<data::TClientDataSet>> questionnaireSets_;
    std::vector<std::unique_ptr<data::TDataSource>> questionnaireSources_;
    void CreateCommandParts();
    void CreateContractsPanel();
    void PrepareContractsFrame();
    void BindCommandButton(int tag);
    bool DocumentEntryOfOwnClinic();
    // Builds a request on a JSON client: path, method, a fresh id, params.
    template <class Client> void BuildRequest(Client& client, const std::string& path, const std::string& method,
                                              const std::string& params);
    void PostJsonToView(const std::string& url, const std::string& key, const std::string& host,
                        const std::string& json);
    void ShowLoadFailure(const std::string& step, const std::string& error);
    // The journal's pop-up menu and header (TnewMordaDocuments.cpp).
    void CreateJournalCommands();
    // DocumentPanel hidden, its former frame freed and a new one made on it (DocumentFrame).
    Tfrm_NewMordaDocumentaEdit& NewDocumentPanelFrame();
    // The services tab's calculate-balance button runs RecalcBalance.
    void BindServicesBalance(Tfrm_NewMordaDocumentaEdit& frame);
    // Load_JurnalDocumentov with its warning "Err Load_JurnalDocumentov_NewVersion()" on failure.
    void ReloadJournalWarning();
    std::string Clinic() const;
    remote::TCustomRemoteServer* server_ = nullptr;
    common::TmySQL_Work* worker_;
    std::unique_ptr<ICardPanels> panels_;
    std::unique_ptr<ICardJournal> treeJournal_;
    std::vector<std::unique_ptr<data::TClientDataSet>> groupSets_;
    std::vector<std::unique_ptr<data::TDataSource>> groupSources_;
    std::vector<std::unique_ptr<data::TClientDataSet>> commandSets_;
    std::unique_ptr<data::TDataSource> servicesSource_;
    bool sizingJournal_ = false, journalSized_ = false;
    int smsPicture_ = 0;
    std::string smsHint_;
};

} // namespace clientcards
