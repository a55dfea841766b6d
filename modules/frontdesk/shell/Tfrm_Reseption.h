#pragma once
// Tfrm_Reseption: the reception's main window ("Модуль Регистратура"). From the top: the tool bar
// RzPanel12, the work area RzPlaceFraim (the card catalogue or a frame of the factory), the quick access
// strip RzPanel3 (hidden at start), the status bar RzStatusBar1. Floating over the work area, hidden at
// start: the calls panel (Tfr_listCalls), the quick price panel, three containers (materials control,
// hospital documents, the document view "Просмотр"); the other pop-up panels are made on first use and
// then only shown again. The rights-built menus (AdminPlace, ShowNMApplication) go to the hidden group
// bar and to MainMenu1, which is not the window's menu bar.
//
// Rights: the guarded tool buttons and status items ask CheckButtonRight (GetUserGroup each time, then the
// server's CheckButGroup); a refusal shows "Недостаточно прав  для доступа!" and nothing else happens.
// Timer1 (30 s) shows the server's time in the two clock panes; a failing call makes RzStatusPane1 blink
// red with the error text. While the window lives, every change of the active form restores the host
// window (LoadNM_Modul's first integer) when it is minimised and otherwise brings it to the front.
//
// Frames and panels of other libraries come through the makers they register (common/entry/FrameMakers.h:
// family "frontdesk" for the factory's names, "frontdesk.panel" for the panels' contents); until then
// the area or the panel stays empty.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TImage;
class TImageList;
class TListView;
class TMainMenu;
class TMenuItem;
class TRzGlyphStatus;
class TRzGroupBar;
class TRzPanel;
class TRzStatusPane;
class TRzToolButton;
class TTimer;
} // namespace vcl
namespace common {
class TItemDrawer;
class TmkS_CustomFormPanel;
class TmyConteinerPanel;
class TmySQL_Work;
class Tfr_listCalls;
class Tfr_listKartsCATALOG;
class TUserWebRaspis;
} // namespace common

namespace frontdesk {

class Tfr_QweekPrice;
class Tmk_InfoSystemPanel;
class Tmkrt_ControlMaterials;
class Tmk_SMSInfo;

// The GUIDs of the window's guarded actions.
namespace rights {
inline constexpr const char* kNewCard = "{0155B5FD-22DA-406C-B635-26870337A724}";
inline constexpr const char* kSearch = "{34E686F9-0390-4122-A705-FCA629C8DBCB}";
inline constexpr const char* kPayments = "{D9828701-1E47-4449-9C63-06C7BB7ED964}";
inline constexpr const char* kBills = "{183C807C-5D46-4091-8341-9D2377C7CB08}";
inline constexpr const char* kPrice = "{D47A7C57-FA5F-4A50-BD15-8B26C5AB3300}";
inline constexpr const char* kCalls = "{A1DC1D15-046E-4449-8C06-F36971C2B2FE}";
inline constexpr const char* kSearchStatus = "{7803E565-01B6-498D-9239-764286C88839}";
inline constexpr const char* kToPay = "{F72D6E40-F908-46EA-8075-5F03198F46D5}";
inline constexpr const char* kQuickAccess = "{A6606368-AD43-465E-B8E9-4D6B14F6F4B5}";
inline constexpr const char* kSchedule = "{AE05FBE9-6CF8-4AFA-8106-AD24AFEBBF11}";
inline constexpr const char* kControl = "{1664C6DF-8F61-4E57-8BD9-F3CE8C213B14}";
inline constexpr const char* kDaily = "{C79D319B-7EF1-4655-833E-F5A776E3F2EF}"; // also "Контроль материалов"
inline constexpr const char* kDeleteSentReports = "{A50CF5D8-B630-45F3-811E-461111368C3B}";
} // namespace rights

inline constexpr const char* kNoRightText = "Недостаточно прав  для доступа!";

class Tfrm_Reseption : public vcl::TForm {
public:
    explicit Tfrm_Reseption(vcl::TComponent* owner);
    ~Tfrm_Reseption() override;

    std::string Login, Password;
    remote::TCustomRemoteServer* Server() const { return server_; }
    // The connection, also the SQL executor's.
    void SetServer(remote::TCustomRemoteServer* server);
    std::intptr_t HostWindow = 0;
    int ShellValue = 0;
    int TopOffset = 0;
    common::TmySQL_Work& Work() { return *work_; }
    common::Tfr_listKartsCATALOG* Catalogue() const;

    // ---- rights
    int GetUserGroup();
    bool CheckButtonRight(const std::string& right);
    bool CanSeeUdsButton();
    void ApplyUserRights();

    // ---- menus and the factory (ReseptionDispatch.cpp)
    void BindMenuItems();
    void DispatchMenuCode(vcl::TObject* Sender);
    void RunCode(int code);
    void CreateFrameByClassName(vcl::TWinControl& area, const std::string& className,
                                remote::TCustomRemoteServer* server);
    // Code 1799: a new catalogue in the emptied work area, its menu and its start tab.
    void PlaceCatalogue();
    // Makes an item with the caption and tag 1799 bound to the dispatcher, clicks it and frees it.
    void ClickCatalogueItem(const std::string& caption);

    // ---- cards and the side tools (ReseptionCards.cpp)
    void OpenCard(int kind, const std::string& card);
    void NewCard();
    std::string GetClinicIdText();
    void LoadQuickAccess();
    void DeleteQuickAccessCard(const std::string& id);
    void ToggleQuickAccess();
    void ShowCallsPanel();
    void ShowQuickPrice();
    // The quick bill of the price panel, or nullptr when no maker made one.
    Tfr_QweekPrice* QuickPrice() const;
    void CloseQuickPrice();

    // ---- the clock, the help, the host window
    void Timer1Timer(vcl::TObject* Sender);
    static void ShowHelp();
    void ActiveFormChanged();
    void WMGetMinMaxInfo(vcl::TMinMaxInfo& info) override;

    // ---- the SMS indicator and the statistics panel
    // The status item "SMS" follows the SMS account (every Timer1 tick and at a click on it): "SMS On"
    // steady 9829786 from a balance of 1000, blinking 2358524 above 100, blinking 9672185 at 100 or less;
    // "SMS Off" 2962162 when not connected; left as it is while the SMS debug setting SMSW is "1".
    void RefreshSmsIndicator();
    // "Инфо": the element check, then the statistics panel (made on first use).
    void OpenStatisticsPanel();
    Tmk_SMSInfo* SmsInfo = nullptr; // the SMS panel's contents, made with the window
    Tmk_InfoSystemPanel* InfoPanel = nullptr; // the information panel's contents, made with the window
    Tmkrt_ControlMaterials* MaterialsList = nullptr; // the materials container's list
    // The information page with the window's connection; failures are left to the view.
    void RefreshInfoPanel();
    vcl::TRzGlyphStatus* RzGlyphStatus11 = nullptr; // "SMS"

    // A pop-up panel of the window by its key (made on first use, then shown and brought to the front).
    common::TmkS_CustomFormPanel* ShowPopup(const std::string& key, const std::string& caption, int width,
                                            int height, bool centreOnScreen);
    common::TmkS_CustomFormPanel* Popup(const std::string& key) const;
    // The same panel made hidden, or the one made before.
    common::TmkS_CustomFormPanel* MakePopup(const std::string& key, const std::string& caption, int width,
                                            int height, bool centreOnScreen);

    // designed components
    vcl::TRzPanel* RzPanel12 = nullptr;
    vcl::TRzPanel* RzPlaceFraim = nullptr;
    vcl::TRzPanel* RzPanel3 = nullptr;
    vcl::TListView* lvQuickAccess = nullptr;
    vcl::TRzPanel* rzCallsPanel = nullptr;
    vcl::TRzPanel* rzCallsClient = nullptr;
    vcl::TRzPanel* rzQweekBillPanel = nullptr;
    vcl::TRzPanel* rzPriceClient = nullptr;
    vcl::TRzGroupBar* RzGroupBar1 = nullptr;
    vcl::TMainMenu* MainMenu1 = nullptr;
    vcl::TImageList* ImageList1 = nullptr;
    vcl::TImageList* ImageTree = nullptr;
    vcl::TImageList* ilStatus = nullptr;
    vcl::TTimer* Timer1 = nullptr;
    vcl::TRzStatusPane* RzStatusPane1 = nullptr;
    vcl::TRzStatusPane* rzST1 = nullptr;
    vcl::TRzToolButton* RzToolButton12 = nullptr; // "UDS"
    vcl::TRzGlyphStatus* RzGlyphStatus4 = nullptr; // "Быстрый доступ"
    vcl::TRzGlyphStatus* RzGlyphStatus9 = nullptr; // "Контроль материалов"
    common::TItemDrawer* ItemDrawer1 = nullptr;
    common::Tfr_listCalls* CallsFrame = nullptr;
    common::TmyConteinerPanel* MaterialsContainer = nullptr;
    common::TmyConteinerPanel* HospitalContainer = nullptr;
    common::TmyConteinerPanel* ViewContainer = nullptr;
    common::TUserWebRaspis* ViewPanel = nullptr;

protected:
    static const vcl::TMethodTable<Tfrm_Reseption>& Methods();
    void FormKeyDown(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);
    void ToolButtonClick(vcl::TObject* Sender);
    void StatusClick(vcl::TObject* Sender);
    void btnQuickRefreshClick(vcl::TObject* Sender);
    void btnQuickDeleteClick(vcl::TObject* Sender);
    void imgQuickCloseClick(vcl::TObject* Sender);
    void lvQuickAccessDblClick(vcl::TObject* Sender);
    void lvQuickAccessKeyDown(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);
    void rzCallsHeaderMouseMove(vcl::TObject* Sender, vcl::TShiftState Shift, int X, int Y);
    void imgCallsCloseClick(vcl::TObject* Sender);
    void rzPriceHeaderMouseMove(vcl::TObject* Sender, vcl::TShiftState Shift, int X, int Y);
    void imgPriceCloseClick(vcl::TObject* Sender);

private:
    // The catalogue, placing a new one first when the factory emptied the work area.
    common::Tfr_listKartsCATALOG& EnsureCatalogue();
    void Guarded(const char* right, const std::function<void()>& action);
    void MakeContainers();
    void MakeContent(const std::string& key, vcl::TWinControl& parent, std::function<void()>* refresh = nullptr);
    std::function<void()> hospitalLoad_; // the stays list's load, once it is made

    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* server_ = nullptr;
    common::TmySQL_Work* work_ = nullptr;
    vcl::TRef<vcl::TControl> catalogue_;
    std::map<std::string, vcl::TRef<common::TmkS_CustomFormPanel>> popups_;
    vcl::TNotifyEvent previousActiveFormChange_;
    bool raising_ = false;
};

} // namespace frontdesk
