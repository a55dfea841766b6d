#pragma once
// Tfr_listKartsCATALOG: the reception's card catalogue, the working area of its main window. A
// collapsible left menu tree read for the user (dbo.prsyscl8_seeLeftMenuModul, with the clinic's cabinets
// under the items that have them) and a page control in which every item opens its screen as a closable
// tab, tagged with the node's running number (or the run code for the shortcut operations); a second
// choice of the same node activates its tab.
//
// Each node carries four texts: 1 the menu id (a cabinet node: IDCab), 2 the run code (a cabinet: the
// parent's), 3 the node's running number (the node counter, never reset, plus one), 4 the table key
// (empty for NULL; a cabinet: "REG_LECH_CAB_001").
//
// Screens by run code (OpenRunCode):
//   700010 "Контроль"                 Tfr_controlKarts
//   888000 "Мои записи на прием"      TUserWebRaspis "UsWeb2", today to today
//   888887 "WhatsApp Сервис"          TUserWhatsAppService "UsWebAvt173"
//   888888 "Telegram Авторизация"     TUserTelegramAvtor "UsWebAvt2"
//   888889 "UDS - Trial Version"      TUserUDSTrialRegistration "UsWebUds2"
//   999777 (node caption)             nothing: the tab stays empty
//   1, 135, 141, 70007, 70008, 70009, 70011, 700015 "Лаборатория N", 700017 "Журнал рецептов (исх)",
//   1010101 "В кабинетах"             the frame its library registers (family "frontdesk.catalogue", key
//                                     the run code); until then the tab stays empty
//   a cabinet, any other code         the results grid (maker "Tfr_GridSeeResults"), given the clinic
//                                     number, the run code, the cabinet or the catalogue's period (134:
//                                     today to 23:59:59.996), the toolbar buttons of the run code and
//                                     the balance panes ("SY" 1 and 131, 132, 134); 100001 opens the
//                                     cabinet of a row on a double click
//
// A double click on a card row of the tabs' grids opens the card through clientcards (OpenCardOfRow):
// the card id from "IDKART", else "IDKART_P", else "idCardPet", open code "R003", the clinic, the row's
// "docum_code" unless dbo.fn_recept_openDocumentInKart() says no; the library is freed on every path,
// then the bills-and-payments and cards-in-cabinets tabs refresh when they are open.
//
// The catalogue owns a hidden form with an HTML document view and lends both to the frames that print.
//
// The stock build (Build = TCatalogueBuild::Storeroom, the stock module's window): the menu is the rows
// of mkrt_rg_menu_left of module 3, configuration 1, in idpos order (no cabinets), and every run code
// opens the frame its library registers under the family "storeroom.catalogue" (the context carries the
// server, login, password and DoctorId); a run code without a maker leaves its tab empty, and there is
// no results grid.
//
// The cash register build (Build = TCatalogueBuild::Till, the cash module's window): LoadMenu(10) reads
// "select * from mkrt_rg_menu_left  where idmodul=10 and idconf=1 order by idpos", with the cabinets of the
// workstation's clinic ("IDF") under the rows that have them; a failing read shows its text and keeps the
// nodes made. Tabs go by the node's running number; a cabinet node opens nothing; every run code opens
// the frame its library registers under the family "till.catalogue" (the context carries the server,
// login, password, GroupId and DoctorId); a run code without a maker leaves its tab empty.

#include "rtl/DateTime.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace data {
class TDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TImage;
class TImageList;
class TRzLabel;
class TRzPageControl;
class TRzPanel;
class TRzSizePanel;
class TTabSheet;
class TTreeNode;
} // namespace vcl

namespace common {

class TmkLeftMenu;
class TmySQL_Work;
class Tfr_printWebForm;

inline constexpr const char* kCatalogueFamily = "frontdesk.catalogue";
inline constexpr const char* kResultsGridMaker = "Tfr_GridSeeResults";
inline constexpr const char* kStockCatalogueFamily = "storeroom.catalogue";
inline constexpr const char* kTillCatalogueFamily = "till.catalogue";

enum class TCatalogueBuild { Reception, Storeroom, Till };

class Tfr_listKartsCATALOG : public vcl::TFrame {
public:
    explicit Tfr_listKartsCATALOG(vcl::TComponent* owner);
    ~Tfr_listKartsCATALOG() override;

    using TNodeData = std::array<std::string, 4>;

    // ---- what the host sets
    remote::TCustomRemoteServer* RemoteServer() const { return server_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    std::string Login, Password;
    TCatalogueBuild Build = TCatalogueBuild::Reception;
    int DoctorId = 0;
    int GroupId = 0; // the user's group (the till build hands it to its pages)
    TmySQL_Work& Worker() { return *work_; }

    // ---- read at creation
    int ClinicNumber = 0;
    rtl::TDateTime BeginDate, EndDate;
    int NodeCounter = 0;

    // ---- the host's operations
    void LoadMenuTree();
    // The till build's menu of a module number.
    void LoadMenu(int module);
    void OpenStartTab() { OpenSearch(); }
    void OpenSearch() { OpenItemOfRunCode("1", 1); }
    void OpenBillsAndPayments() { OpenItemOfRunCode("70007", 70007); }
    void OpenScheduleView() { OpenItemOfRunCode("70008", 70008); }
    void OpenMyRecords() { OpenRunCode(888000, 888000); }
    void OpenTelegram() { OpenRunCode(888888, 888888); }
    void OpenWhatsApp() { OpenRunCode(888887, 888887); }
    void OpenCardsUnderControl() { OpenRunCode(700010, 700010); }
    void OpenRunCode(int tabKey, int runCode, std::optional<int> cabinet = std::nullopt);
    void OpenSelectedNode();
    void OpenCardOfRow(data::TDataSet& row);
    void OpenCabinetOfRow(data::TDataSet& row);
    void HideMenu();
    void ShowMenu();
    void CloseActiveTab();

    TmkLeftMenu& Menu() { return *menu_; }
    // The four texts of a node (null for a node without them).
    const TNodeData* NodeData(const vcl::TTreeNode* node) const;
    // The hidden print form and its document view, lent to the frames that print.
    vcl::TForm& PrintForm() { return *printForm_; }
    Tfr_printWebForm& PrintWebForm() { return *printWeb_; }
    // The frame a tab of a run code holds (null when that tab is closed or holds none).
    vcl::TControl* FrameOfRunCode(int runCode) const;

    // designed components
    vcl::TRzSizePanel* RzSizePanel1 = nullptr;
    vcl::TRzPanel* LeftMP = nullptr;
    vcl::TRzPanel* RzPanel8 = nullptr;
    vcl::TRzLabel* RzLabel1 = nullptr;
    vcl::TImage* Image1 = nullptr;
    vcl::TImage* Image2 = nullptr;
    vcl::TRzPageControl* RzPageControl1 = nullptr;
    vcl::TImageList* IML1 = nullptr;
    vcl::TImageList* imForJurnals = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_listKartsCATALOG>& Methods();
    void Image1Click(vcl::TObject* Sender);
    void Image2Click(vcl::TObject* Sender);
    void RzPageControl1Change(vcl::TObject* Sender);
    void RzPageControl1Close(vcl::TObject* Sender, bool& AllowClose);

private:
    void OpenItemOfRunCode(const std::string& runCode, int code);
    void AddCabinets(vcl::TTreeNode* parent, const std::string& runCode);
    // One top node per row of a menu read (nmenu, idmenu, idrun, idtable, is_havecabs), with its cabinets.
    void AddMenuRows(data::TDataSet& ds, bool withCabinets);
    void PutFrame(vcl::TTabSheet& page, int runCode);
    // The page of a run code from the frame makers a module's library registers under its family.
    void PutModuleFrame(vcl::TTabSheet& page, int runCode, const char* family);
    void PutGrid(vcl::TTabSheet& page, int runCode, std::optional<int> cabinet);
    std::string ClinicGuid();
    bool IsCentral();
    std::string SelectedTableKey() const;
    void RefreshOpenTabs();

    TmkLeftMenu* menu_ = nullptr;
    TmySQL_Work* work_ = nullptr;
    vcl::TForm* printForm_ = nullptr;
    Tfr_printWebForm* printWeb_ = nullptr;
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* server_ = nullptr;
    std::map<const vcl::TTreeNode*, TNodeData> nodes_;
    // the frame and its refresh of each open tab, by the tab
    struct TabFrame {
        int runCode = 0;
        vcl::TRef<vcl::TControl> frame;
        std::function<void()> refresh;
    };
    std::map<const vcl::TTabSheet*, TabFrame> tabs_;
};

} // namespace common
