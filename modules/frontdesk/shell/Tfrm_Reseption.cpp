// The reception's main window: its layout, the rights of its buttons, the clock, the help and the host
// window (Tfrm_Reseption.h).

#include "modules/frontdesk/shell/Tfrm_Reseption.h"
#include "modules/frontdesk/shell/MoneyScreens.h"
#include "modules/frontdesk/money/MaterialsControl.h"
#include "modules/frontdesk/money/Tmk_InfoSystemPanel.h"
#include "modules/frontdesk/money/Tmk_SMSInfo.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/FormPanel.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/ItemDrawer.h"
#include "common/reception/SMSConnect.h"
#include "common/reception/TmyConteinerPanel.h"
#include "common/reception/Tfr_listCalls.h"
#include "common/reception/Tfr_listKartsCATALOG.h"
#include "common/reception/WebUniversal.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "os/Process.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/Help.h"
#include "vcl/ImgList.h"
#include "vcl/ListView.h"
#include "vcl/Menus.h"
#include "vcl/StatusControls.h"
#include "vcl/WindowHandles.h"

#include <filesystem>

namespace frontdesk {

namespace {

// Family of the makers for pop-up and container contents; MakeContent is the place that looks them
// up.
constexpr const char* kPanelFamily = "frontdesk.panel";
// The maker's help site and the loyalty service's sign-up page (settings of the installation).
constexpr const char* kHelpSite = "https://corvalt.example/help";
constexpr const char* kUdsSignUp = "https://uds.example/partner/signup";

} // namespace

// Pairs handler names with methods for ReadFormFile. The names have to match the event names in
// Tfrm_Reseption.vfm, so renaming a handler means changing the form file and this table together.
const vcl::TMethodTable<Tfrm_Reseption>& Tfrm_Reseption::Methods() {
    static const vcl::TMethodTable<Tfrm_Reseption> table{
        {"FormKeyDown", &Tfrm_Reseption::FormKeyDown},
        {"ToolButtonClick", &Tfrm_Reseption::ToolButtonClick},
        {"StatusClick", &Tfrm_Reseption::StatusClick},
        {"btnQuickRefreshClick", &Tfrm_Reseption::btnQuickRefreshClick},
        {"btnQuickDeleteClick", &Tfrm_Reseption::btnQuickDeleteClick},
        {"imgQuickCloseClick", &Tfrm_Reseption::imgQuickCloseClick},
        {"lvQuickAccessDblClick", &Tfrm_Reseption::lvQuickAccessDblClick},
        {"lvQuickAccessKeyDown", &Tfrm_Reseption::lvQuickAccessKeyDown},
        {"rzCallsHeaderMouseMove", &Tfrm_Reseption::rzCallsHeaderMouseMove},
        {"imgCallsCloseClick", &Tfrm_Reseption::imgCallsCloseClick},
        {"rzPriceHeaderMouseMove", &Tfrm_Reseption::rzPriceHeaderMouseMove},
        {"imgPriceCloseClick", &Tfrm_Reseption::imgPriceCloseClick},
        {"Timer1Timer", &Tfrm_Reseption::Timer1Timer}};
    return table;
}

// The window starts on its own connection until SetServer gives it another. server_ is initialised
// from ownServer_, so ownServer_ must stay declared before server_ in the class: members are
// initialised in declaration order.
Tfrm_Reseption::Tfrm_Reseption(vcl::TComponent* owner)
    : vcl::TForm(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()), server_(ownServer_.get()) {
    // The controls come from the form file, so it must be read before the FindAs lookups, which
    // search by the component names used there.
    vcl::ReadFormFile(*this, "Tfrm_Reseption.vfm", Methods());
    using vcl::FindAs;
    RzPanel12 = FindAs<vcl::TRzPanel>(*this, "RzPanel12");
    RzPlaceFraim = FindAs<vcl::TRzPanel>(*this, "RzPlaceFraim");
    RzPanel3 = FindAs<vcl::TRzPanel>(*this, "RzPanel3");
    lvQuickAccess = FindAs<vcl::TListView>(*this, "lvQuickAccess");
    rzCallsPanel = FindAs<vcl::TRzPanel>(*this, "rzCallsPanel");
    rzCallsClient = FindAs<vcl::TRzPanel>(*this, "rzCallsClient");
    rzQweekBillPanel = FindAs<vcl::TRzPanel>(*this, "rzQweekBillPanel");
    rzPriceClient = FindAs<vcl::TRzPanel>(*this, "rzPriceClient");
    RzGroupBar1 = FindAs<vcl::TRzGroupBar>(*this, "RzGroupBar1");
    MainMenu1 = FindAs<vcl::TMainMenu>(*this, "MainMenu1");
    ImageList1 = FindAs<vcl::TImageList>(*this, "ImageList1");
    ImageTree = FindAs<vcl::TImageList>(*this, "ImageTree");
    ilStatus = FindAs<vcl::TImageList>(*this, "ilStatus");
    Timer1 = FindAs<vcl::TTimer>(*this, "Timer1");
    RzStatusPane1 = FindAs<vcl::TRzStatusPane>(*this, "RzStatusPane1");
    rzST1 = FindAs<vcl::TRzStatusPane>(*this, "rzST1");
    RzToolButton12 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton12");
    RzGlyphStatus4 = FindAs<vcl::TRzGlyphStatus>(*this, "RzGlyphStatus4");
    RzGlyphStatus9 = FindAs<vcl::TRzGlyphStatus>(*this, "RzGlyphStatus9");
    RzGlyphStatus11 = FindAs<vcl::TRzGlyphStatus>(*this, "RzGlyphStatus11");
    lvQuickAccess->SetLargeImages(ImageTree);
    // Index 8 needs at least nine images; with eight the last index is 7 and the icon is left
    // unchanged.
    if (ilStatus->Count() > 8) ilStatus->GetBitmap(8, Icon().Bitmap());

    // Owned by the window, as are the other components created with this as owner, so the
    // destructor doesn't delete them.
    work_ = new common::TmySQL_Work(this);
    ItemDrawer1 = new common::TItemDrawer(this);
    ItemDrawer1->SetMenus({"MainMenu1"});

    // Must come before the first MakeContent, which leaves its parent empty when no maker is
    // registered for the key.
    RegisterMoneyScreens(); // the bills and the other money panels, unless a maker stands for them
    CallsFrame = new common::Tfr_listCalls(rzCallsClient);
    rzQweekBillPanel->SetHeight(600);
    MakeContent("Tfr_QweekPrice", *rzPriceClient);
    // Comes before the pop-ups because MakeContent hands ViewContainer and ViewPanel to their
    // makers, and both are created in there.
    MakeContainers();
    // the SMS panel lives with the window, hidden until used
    if (auto* sms = MakePopup("Tmk_SMSInfo", "SMS info", 400, 150, true)) {
        sms->Hide();
        // Takes the first component of the right type. If the panel's maker is missing, SmsInfo
        // stays null, which is why its users test it first.
        for (int i = 0; i < sms->Form()->ComponentCount() && !SmsInfo; ++i)
            SmsInfo = dynamic_cast<Tmk_SMSInfo*>(sms->Form()->Components(i));
    }
    // and so does the information panel
    if (auto* info = MakePopup("Tmk_InfoSystemPanel", "Информация.", 800, 600, true)) {
        info->Hide();
        for (int i = 0; i < info->Form()->ComponentCount() && !InfoPanel; ++i)
            InfoPanel = dynamic_cast<Tmk_InfoSystemPanel*>(info->Form()->Components(i));
    }

    // The handler found here is kept and called first, so whoever set it before this window still
    // gets the event.
    previousActiveFormChange_ = vcl::Screen->OnActiveFormChange;
    vcl::Screen->OnActiveFormChange = [this](vcl::TObject* sender) {
        if (previousActiveFormChange_) previousActiveFormChange_(sender);
        ActiveFormChanged();
    };
    // Comes last, so that creation handling finds the controls, the panels and the screen hook in
    // place.
    DoCreate();
}

Tfrm_Reseption::~Tfrm_Reseption() {
    // The installed lambda holds this and must not outlive the window. Putting back the saved
    // handler also drops any hook set after this one, so later hooks have to be removed before
    // this window goes.
    vcl::Screen->OnActiveFormChange = previousActiveFormChange_;
    server_ = nullptr;
}

// Builds three hidden containers. The materials list is created here but loads its data on the
// first click of RzGlyphStatus9; the hospital container stays empty until RzGlyphStatus10 is
// clicked.
void Tfrm_Reseption::MakeContainers() {
    MaterialsContainer = new common::TmyConteinerPanel(this);
    MaterialsContainer->SetBounds(100, 100, 800, 450);
    MaterialsContainer->Hide();
    MakeContent("Tmkrt_ControlMaterials", *MaterialsContainer->Inner().rzCallsPanel);
    for (int i = 0; i < MaterialsContainer->Inner().rzCallsPanel->ComponentCount() && !MaterialsList; ++i)
        MaterialsList = dynamic_cast<Tmkrt_ControlMaterials*>(MaterialsContainer->Inner().rzCallsPanel->Components(i));

    HospitalContainer = new common::TmyConteinerPanel(this);
    HospitalContainer->SetBounds(120, 120, 800, 450);
    HospitalContainer->Hide();

    ViewContainer = new common::TmyConteinerPanel(this);
    ViewContainer->SetBounds(350, 120, 800, 550);
    ViewContainer->Hide();
    ViewContainer->Inner().SetCaption("Просмотр");
    ViewPanel = new common::TUserWebRaspis(ViewContainer->Inner().rzCallsPanel);
    // The constructor argument makes the inner panel the owner; the parent has to be set
    // separately for the view to appear in it.
    ViewPanel->SetParent(ViewContainer->Inner().rzCallsPanel);
    ViewPanel->SetAlign(vcl::alClient);
}

// Fills the parent with the content registered under the key, or leaves it empty without a
// message. The content gets the server, login and password as they are at this moment, so what the
// constructor makes starts on the window's own connection. A maker can hand back a reload function
// through refresh, as StatusClick uses it for the hospital stays.
void Tfrm_Reseption::MakeContent(const std::string& key, vcl::TWinControl& parent, std::function<void()>* refresh) {
    auto maker = common::FindFrameMaker(kPanelFamily, key);
    if (!maker) return;
    common::TFrameContext context;
    context.Server = server_;
    context.Login = Login;
    context.Password = Password;
    context.Host = this;
    context.Refresh = refresh;
    context.ViewContainer = ViewContainer;
    context.View = ViewPanel;
    if (key == "Tmkrt_StationarDocuments") context.Images = ImageTree;
    if (auto* frame = maker(parent, context)) frame->SetAlign(vcl::alClient);
}

// Null returns the window to its own connection. Just the executor, the calls list and the view
// are switched here. The SMS and information panels get server_ when they are refreshed and the
// materials list gets it at its first load, so new content needs one of these ways too.
void Tfrm_Reseption::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server ? server : ownServer_.get();
    work_->SetRemoteServer(server_);
    CallsFrame->SetRemoteServer(server_);
    ViewPanel->SetRemoteServer(server_);
}

common::Tfr_listKartsCATALOG* Tfrm_Reseption::Catalogue() const {
    // The cast isn't checked at run time, so catalogue_ must hold nothing but a
    // Tfr_listKartsCATALOG.
    return static_cast<common::Tfr_listKartsCATALOG*>(catalogue_.get());
}

// Reuses the open catalogue with its present state. Otherwise PlaceCatalogue clears RzPlaceFraim
// and sets catalogue_ before loading, so the reference is valid even if a load has failed.
common::Tfr_listKartsCATALOG& Tfrm_Reseption::EnsureCatalogue() {
    if (!Catalogue()) PlaceCatalogue();
    return *Catalogue();
}

// ---- rights

int Tfrm_Reseption::GetUserGroup() {
    rtl::Variant group;
    // The group comes back through the by-reference argument. Nothing is cached: each call goes to
    // the server with the current Login, and a failure reaches the caller as an exception.
    server_->AppServer()->Call("GetUserGroup", {Login, com::ByRef(group)});
    return group.AsInteger();
}

// Makes two server calls, one for the group and one for the right, so a change of group or right
// counts from the next check on.
bool Tfrm_Reseption::CheckButtonRight(const std::string& right) {
    const int group = GetUserGroup();
    rtl::Variant granted;
    server_->AppServer()->Call("CheckButGroup", {group, right, true, com::ByRef(granted)});
    return granted.AsBoolean();
}

bool Tfrm_Reseption::CanSeeUdsButton() {
    data::TClientDataSet ds;
    work_->OpenQuery("select dbo.fn_canSeeUdsTrialButton() as vl1;", "dscldcdff", ds);
    work_->ShowErrors();
    try {
        // The button is shown unless the server plainly says no. An inactive or empty result, a
        // null and a value that can't be read as a boolean all give true; a 0 gives false and
        // hides it. The try covers reading the result, not the query above it.
        if (!ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return true;
        return ds.Fields()[0].AsBoolean();
    } catch (const rtl::Exception&) {
        return true;
    }
}

void Tfrm_Reseption::ApplyUserRights() {
    // The result isn't used; if the server can't answer, the exception ends the method before any
    // button changes.
    GetUserGroup();
    RzGlyphStatus9->SetVisible(CheckButtonRight(rights::kDaily));
    RzToolButton12->SetVisible(CanSeeUdsButton());
}

// A null right means that the action runs without a check. If the check itself throws, the action
// isn't run.
void Tfrm_Reseption::Guarded(const char* right, const std::function<void()>& action) {
    if (right && !CheckButtonRight(right)) {
        vcl::MessageDlg(kNoRightText, vcl::mtError, vcl::mbOK);
        return;
    }
    action();
}

// ---- pop-up panels

common::TmkS_CustomFormPanel* Tfrm_Reseption::Popup(const std::string& key) const {
    auto it = popups_.find(key);
    // The stored pointer can be null although the key is known; callers treat that like a missing
    // key and MakePopup then builds a new panel.
    return it == popups_.end() ? nullptr : it->second.get();
}

common::TmkS_CustomFormPanel* Tfrm_Reseption::MakePopup(const std::string& key, const std::string& caption,
                                                        int width, int height, bool centreOnScreen) {
    // An existing panel is returned as it is, and the caption, size and centring of the new call
    // are ignored. Tmk_SMSInfo, for example, keeps the 400 x 150 given in the constructor whatever
    // a later call passes.
    if (auto* panel = Popup(key)) return panel;
    auto* panel = new common::TmkS_CustomFormPanel(this);
    // Stored before the content is made, so content that asks for its own key finds this panel
    // instead of starting a second one.
    popups_[key] = panel;
    panel->SetCaption(caption);
    panel->SetPanelSize(width, height);
    if (centreOnScreen) panel->CenterOnScreen();
    MakeContent(key, *panel->Form());
    return panel;
}

common::TmkS_CustomFormPanel* Tfrm_Reseption::ShowPopup(const std::string& key, const std::string& caption,
                                                        int width, int height, bool centreOnScreen) {
    auto* panel = MakePopup(key, caption, width, height, centreOnScreen);
    panel->Show();
    // Needed for a panel that is already visible but covered by another one.
    panel->BringToFront();
    return panel;
}

// ---- the SMS indicator and the statistics panel

void Tfrm_Reseption::RefreshSmsIndicator() {
    if (!SmsInfo) return;
    SmsInfo->Sms->SetRemoteServer(server_);
    SmsInfo->Sms->PrepearData();
    if (SmsInfo->Sms->SmsSwitch) return; // the debug setting keeps the indicator's look
    SmsInfo->Refresh();
    auto* pane = RzGlyphStatus11;
    if (SmsInfo->Connected) {
        pane->SetCaption("SMS On");
        pane->SetFillColor(static_cast<vcl::TColor>(9829786));
        // Clears the blinking of an earlier low balance or lost connection before the balance is
        // judged again.
        pane->SetBlinking(false);
        const rtl::Currency balance = SmsInfo->Balance;
        const rtl::Currency hundred = rtl::Currency::FromString("100"), thousand = rtl::Currency::FromString("1000");
        // Three ranges: 1000 or more keeps the steady colour set above, over 100 and under 1000
        // blinks in the first colour, and 100 or less in the second. So 1000 is steady, 999.99
        // blinks in the first colour, and exactly 100 already takes the second.
        vcl::TColor blink = vcl::clNone;
        if (balance > hundred && balance < thousand) blink = static_cast<vcl::TColor>(2358524);
        if (balance <= hundred) blink = static_cast<vcl::TColor>(9672185);
        if (blink != vcl::clNone) {
            pane->SetFillColor(blink);
            pane->SetBlinkColor(blink);
            pane->SetBlinking(true);
        }
    } else {
        pane->SetCaption("SMS Off");
        pane->SetFillColor(static_cast<vcl::TColor>(2962162));
        pane->SetBlinkColor(static_cast<vcl::TColor>(2962162));
        pane->SetBlinking(false);
    }
}

void Tfrm_Reseption::RefreshInfoPanel() {
    if (!InfoPanel) return;
    // A failed refresh is dropped, so the panel keeps what it showed and RzToolButton8 still goes
    // on to open the help site.
    try {
        InfoPanel->SetRemoteServer(server_);
        InfoPanel->Refresh();
    } catch (const rtl::Exception&) {
    }
}

void Tfrm_Reseption::OpenStatisticsPanel() {
    // The executor is shared by the whole window, so the doctor flag, login and clinic are set
    // afresh before the access check.
    work_->UseIDDoctor = false;
    work_->Login = Login;
    work_->ClinicId = work_->GetClinicID();
    switch (work_->CheckElementAccess("DE9FACA6-A21A-41A5-A90B-ABC766611B71")) {
    // Access is granted: break leaves just the switch and goes on to ShowPopup, while the other
    // results return.
    case 0: break;
    case 1: vcl::MessageDlg("Доступ закрыт, недостаточно прав.", vcl::mtWarning, vcl::mbOK); return;
    case 2: vcl::MessageDlg("Нет доступа. Проверьте настройки в администрировании", vcl::mtError, vcl::mbOK); return;
    case 3:
        vcl::MessageDlg("Нет доступа. Элемент не указан. Проверьте настройки в администрировании", vcl::mtError,
                        vcl::mbOK);
        return;
    default: return; // a failed check was shown by the executor
    }
    ShowPopup("Tmk_StatisticMenuPages", "Статистика. Сводная информация", 800, 600, true);
}

// ---- the tool bar and the status bar

void Tfrm_Reseption::ToolButtonClick(vcl::TObject* Sender) {
    auto* button = dynamic_cast<vcl::TComponent*>(Sender);
    const std::string name = button ? button->Name() : std::string();
    if (name == "RzToolButton1") Guarded(rights::kNewCard, [this] { NewCard(); });
    if (name == "RzToolButton2") Guarded(rights::kSearch, [this] { EnsureCatalogue().OpenSearch(); });
    if (name == "RzToolButton9")
        ShowPopup("TLab_Napravlenie", "Регистрация направления от ЮРИДИЧЕСКИХ ЛИЦ (партнеры)", 800, 600, true);
    if (name == "RzToolButton4")
        Guarded(rights::kPayments, [this] { ShowPopup("Tfr_ListPaysNewSystem", "Список платежей", 1200, 600, false); });
    if (name == "RzToolButton5")
        Guarded(rights::kBills, [this] {
            EnsureCatalogue();
            ShowPopup("TmkSee_ListBills", "Список счетов", 800, 600, false);
        });
    if (name == "RzToolButton3") Guarded(rights::kPrice, [this] { ShowQuickPrice(); });
    if (name == "RzToolButton8") {
        // The panel was made hidden in the constructor, so this shows the same one and
        // RefreshInfoPanel fills it through InfoPanel.
        ShowPopup("Tmk_InfoSystemPanel", "Информация.", 800, 600, true);
        RefreshInfoPanel();
        os::ShellOpen(kHelpSite);
    }
    if (name == "RzToolButton10") EnsureCatalogue().OpenMyRecords();
    if (name == "RzToolButton11") EnsureCatalogue().OpenTelegram();
    if (name == "RzToolButton13") EnsureCatalogue().OpenWhatsApp();
    if (name == "RzToolButton12") os::ShellOpen(kUdsSignUp);
}

void Tfrm_Reseption::StatusClick(vcl::TObject* Sender) {
    auto* item = dynamic_cast<vcl::TComponent*>(Sender);
    const std::string name = item ? item->Name() : std::string();
    if (name == "RzGlyphStatus3") Guarded(rights::kCalls, [this] { ShowCallsPanel(); });
    if (name == "RzGlyphStatus2") Guarded(rights::kSearchStatus, [this] { EnsureCatalogue().OpenSearch(); });
    if (name == "RzGlyphStatus1") Guarded(rights::kToPay, [this] { EnsureCatalogue().OpenBillsAndPayments(); });
    if (name == "RzGlyphStatus13") ShowPopup("Lab_Registers", "Список реестров лабораторных направлений", 1200, 600, true);
    // Has no Guarded call; the kDaily right is applied through the indicator's visibility, in
    // ApplyUserRights and after each menu dispatch.
    if (name == "RzGlyphStatus9") {
        MaterialsContainer->Show();
        MaterialsContainer->BringToFront();
        // loaded once; later clicks only show it
        if (MaterialsList && MaterialsList->FirstLoad) {
            MaterialsContainer->Inner().SetCaption("Контроль списания материалов");
            // Both the list and its executor need the server before LoadData. As this happens at
            // the first load alone, a later SetServer doesn't reach them from here.
            MaterialsList->RemoteServer = server_;
            MaterialsList->SQLWork->SetRemoteServer(server_);
            MaterialsList->LoadData();
        }
    }
    if (name == "RzGlyphStatus4") Guarded(rights::kQuickAccess, [this] { ToggleQuickAccess(); });
    if (name == "RzGlyphStatus10") {
        // the stays list is made with the window's connection on the first click; every click reloads it
        HospitalContainer->Inner().SetCaption("Стационар. Версия 1.0.");
        HospitalContainer->Show();
        HospitalContainer->BringToFront();
        try {
            // An empty hospitalLoad_ marks the list as not made yet. The maker has to fill it;
            // otherwise nothing is loaded and the next click runs the maker again.
            if (!hospitalLoad_) MakeContent("Tmkrt_StationarDocuments", *HospitalContainer->Inner().rzCallsPanel,
                                            &hospitalLoad_);
            if (hospitalLoad_) hospitalLoad_();
        } catch (const std::exception& e) {
            vcl::ShowMessage(e.what());
        }
    }
    if (name == "RzGlyphStatus5") ShowPopup("Tmk_panelDirections", "Направления", 800, 600, true);
    if (name == "RzGlyphStatus6") Guarded(rights::kSchedule, [this] { EnsureCatalogue().OpenScheduleView(); });
    if (name == "RzGlyphStatus7") Guarded(rights::kControl, [this] { EnsureCatalogue().OpenCardsUnderControl(); });
    if (name == "RzGlyphStatus8")
        Guarded(rights::kDaily, [this] {
            EnsureCatalogue();
            ShowPopup("Tfr_workWith_NewSvodOtchet", "История сводных суточных отчетов", 1200, 600, false);
        });
    if (name == "RzGlyphStatus11") {
        RefreshSmsIndicator();
        // RefreshSmsIndicator returns before refreshing the panel when SmsSwitch is set, so the
        // panel is refreshed here in its own right before it is shown.
        if (SmsInfo) {
            SmsInfo->Sms->SetRemoteServer(server_);
            SmsInfo->Sms->PrepearData();
            SmsInfo->Refresh();
        }
        ShowPopup("Tmk_SMSInfo", "SMS info", 400, 150, true);
    }
    if (name == "RzGlyphStatus12") OpenStatisticsPanel();
}

// ---- the clock, the help and the host window

void Tfrm_Reseption::Timer1Timer(vcl::TObject*) {
    // The time is the server's, so the clock also shows whether the connection works: on failure
    // the pane blinks with the error text while rzST1 keeps the last time. The next successful
    // tick stops the blinking.
    try {
        rtl::Variant now;
        server_->AppServer()->Call("GetSystemDT", {com::ByRef(now)});
        // In this notation nn means minutes, so five past two in the afternoon gives 14:05.
        const std::string text = rtl::FormatDateTime("hh:nn", now.AsDateTime());
        RzStatusPane1->SetBlinking(false);
        RzStatusPane1->SetCaption(text);
        rzST1->SetCaption(text);
    } catch (const rtl::Exception& e) {
        RzStatusPane1->SetBlinkColor(static_cast<vcl::TColor>(255));
        RzStatusPane1->SetBlinking(true);
        RzStatusPane1->SetCaption(e.Message());
    }
    // Guarded apart from the clock, so a failed time request doesn't stop the SMS check. Errors
    // are dropped because a message here could return with each tick.
    try {
        RefreshSmsIndicator();
    } catch (const rtl::Exception&) {
    }
}

void Tfrm_Reseption::ShowHelp() {
    // The help file is looked for beside the program, so the current directory doesn't matter.
    const std::filesystem::path exe = vcl::Application->ExeName();
    vcl::SetApplicationHelpFile((exe.parent_path() / "cvtad1.hlp").string());
    vcl::HelpContents();
    vcl::HelpJump("TKvo_AdminModul");
}

void Tfrm_Reseption::FormKeyDown(vcl::TObject*, int& Key, vcl::TShiftState) {
    if (Key == vcl::VK_F1) ShowHelp();
}

void Tfrm_Reseption::ActiveFormChanged() {
    // Raising the host can change the active form and bring the event back here; raising_ stops
    // that loop. Without a host window there is nothing to raise.
    if (raising_ || !HostWindow) return;
    raising_ = true;
    if (vcl::IsIconic(HostWindow))
        vcl::RestoreWindow(HostWindow);
    else
        vcl::SetForegroundWindow(HostWindow);
    raising_ = false;
}

// Keeps the maximised window below a strip of TopOffset at the top. With a work area of 1920 x
// 1040 and an offset of 60 it starts at (0, 60) and is 1920 wide and 980 high. Right and Bottom
// serve as width and height, which assumes a work area that starts at (0, 0).
void Tfrm_Reseption::WMGetMinMaxInfo(vcl::TMinMaxInfo& info) {
    const vcl::TRect area = vcl::Screen->WorkAreaRect();
    info.ptMaxPosition = {0, TopOffset};
    info.ptMaxSize = {area.Right, area.Bottom - TopOffset};
}

} // namespace frontdesk
