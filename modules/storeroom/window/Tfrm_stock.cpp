// The stock's main window: its layout, the stock server, the catalogue, the clock and the help
// (Tfrm_stock.h). The codes and the screens are in StockDispatch.cpp.

#include "modules/storeroom/window/Tfrm_stock.h"

#include "common/foundation/MenuCodes.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/ItemDrawer.h"
#include "common/reception/Tfr_listKartsCATALOG.h"

#include "com/Dispatch.h"
#include "os/Clock.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "vcl/Help.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StatusControls.h"
#include "vcl/VendorClasses.h"

#include <filesystem>

namespace storeroom {

// Builds the stock's main window from its form file and keeps what its screens share: the server
// connection, the page catalogue and the container the screens open in. The method table ties the
// handler names used in the form file to the window's methods. ConnectStockServer opens the
// connection, and SetupCatalogue then passes it on with Login, Password and DoctorId, so those
// fields must be filled before that call. The timer reads the clock through the same connection.
const vcl::TMethodTable<Tfrm_stock>& Tfrm_stock::Methods() {
    static const vcl::TMethodTable<Tfrm_stock> table{{"FormKeyUp", &Tfrm_stock::FormKeyUp},
                                                     {"Timer1Timer", &Tfrm_stock::Timer1Timer}};
    return table;
}

Tfrm_stock::Tfrm_stock(vcl::TComponent* owner)
    : vcl::TForm(owner), stockServer_(std::make_unique<remote::TDCOMConnection>()) {
    // Creates the designed components; the lookups by name below depend on it having run.
    vcl::ReadFormFile(*this, "Tfrm_stock.vfm", Methods());
    using vcl::FindAs;
    RzGroupLayout = FindAs<vcl::TRzPanel>(*this, "RzGroupLayout");
    RzGroupBar1 = FindAs<vcl::TRzGroupBar>(*this, "RzGroupBar1");
    ImgSection = FindAs<vcl::TImage>(*this, "ImgSection");
    RzSectionTitle = FindAs<vcl::TRzLabel>(*this, "RzSectionTitle");
    RzPlaceFraim = FindAs<vcl::TRzPanel>(*this, "RzPlaceFraim");
    RzCatalogPanel = FindAs<vcl::TRzPanel>(*this, "RzCatalogPanel");
    RzUserStatus = FindAs<vcl::TRzGlyphStatus>(*this, "RzUserStatus");
    RzClockPane = FindAs<vcl::TRzStatusPane>(*this, "RzClockPane");
    ImageList1 = FindAs<vcl::TImageList>(*this, "ImageList1");
    MainMenu1 = FindAs<vcl::TMainMenu>(*this, "MainMenu1");
    Timer1 = FindAs<vcl::TTimer>(*this, "Timer1");

    ItemDrawer1 = new common::TItemDrawer(this);
    ItemDrawer1->SetMenus({"MainMenu1"});
    // The window takes picture 0 as its icon; with an empty list the icon stays as it was.
    if (ImageList1->Count() > 0) ImageList1->GetBitmap(0, Icon().Bitmap());
    ClearContainer();
    catalogue_ = new common::Tfr_listKartsCATALOG(RzCatalogPanel);
    catalogue_->Build = common::TCatalogueBuild::Storeroom;
    catalogue_->SetParent(RzCatalogPanel);
    catalogue_->SetAlign(vcl::alClient);
    DoCreate();
}

Tfrm_stock::~Tfrm_stock() {
    // the screens and the catalogue go before the connection they use
    ClearContainer();
    // The panel owns the catalogue and would free it only in the base destructor, after the member
    // stockServer_ is gone. Deleting it here keeps the connection alive for it.
    delete catalogue_;
    catalogue_ = nullptr;
}

void Tfrm_stock::ConnectStockServer(int configuration) {
    auto& server = *stockServer_;
    // Lets the method run again on an open connection: the name and GUID change only after
    // closing.
    server.Close();
    server.SetServerName(kStockProgId);
    server.SetServerGUID(kStockClsid);
    try {
        server.Open();
    } catch (const rtl::Exception&) {
        os::Sleep(2000);
        try {
            server.Open();
        } catch (const rtl::Exception&) {
        }
    }
    // If the second attempt succeeded, this is skipped; otherwise its exception reaches the caller
    // and SetConnectString is not called.
    if (!server.Connected()) server.Open();
    rtl::Variant err;
    server.AppServer()->Call("SetConnectString", {configuration, com::ByRef(err)});
}

void Tfrm_stock::SetupCatalogue() {
    auto& c = *catalogue_;
    // The catalogue gets a plain pointer; the window keeps ownership of the connection.
    c.SetRemoteServer(stockServer_.get());
    c.Login = Login;
    c.Password = Password;
    c.DoctorId = DoctorId;
    c.LoadMenuTree();
}

void Tfrm_stock::ShowCatalogueLayout(bool catalogue) {
    RzCatalogPanel->SetVisible(catalogue);
    RzGroupLayout->SetVisible(!catalogue);
}

void Tfrm_stock::BindMenuItems() {
    common::BindCodedMenuItems(*this, [this](vcl::TObject* sender) { DispatchMenuCode(sender); });
}

void Tfrm_stock::ApplyTop() {
    SetTop(TopOffset);
}

void Tfrm_stock::ShowUserName(remote::TCustomRemoteServer& server) {
    try {
        rtl::Variant name;
        server.AppServer()->Call("GetUserName", {Login, com::ByRef(name)});
        // Reached only after the call succeeds, so a failure never shows an earlier user's name.
        RzUserStatus->SetCaption(name.AsString());
        RzUserStatus->SetVisible(true);
    } catch (const rtl::Exception&) {
        RzUserStatus->SetVisible(false);
    }
}

// Frees owned components first, then controls that are only parented here. Each deletion removes
// the object from its list, so the count falls and the loop ends; going from the end, three
// components go as 2, 1, 0.
void Tfrm_stock::ClearContainer() {
    while (RzPlaceFraim->ComponentCount() > 0) delete RzPlaceFraim->Components(RzPlaceFraim->ComponentCount() - 1);
    while (RzPlaceFraim->ControlCount() > 0) delete RzPlaceFraim->Controls(RzPlaceFraim->ControlCount() - 1);
}

void Tfrm_stock::Timer1Timer(vcl::TObject*) {
    try {
        rtl::Variant now;
        stockServer_->AppServer()->Call("GetSystemDT", {com::ByRef(now)});
        // In this format nn stands for minutes: 14:05:30 shows as 14:05.
        RzClockPane->SetCaption(rtl::FormatDateTime("hh:nn", now.AsDateTime()));
    } catch (const rtl::Exception&) {
        // the pane keeps the last time
    }
}

// The height shrinks by the same amount the top moves down, so the bottom edge stays on the work
// area's. With TopOffset 40 and a work area of 1920 by 1040, the window starts at 40 and is 1000
// high.
void Tfrm_stock::WMGetMinMaxInfo(vcl::TMinMaxInfo& info) {
    info.ptMaxPosition = {0, TopOffset};
    info.ptMaxSize = {vcl::Screen->WorkAreaWidth(), vcl::Screen->WorkAreaHeight() - TopOffset};
}

void Tfrm_stock::ShowHelp() {
    const std::filesystem::path exe = vcl::Application->ExeName();
    // Built from the program's own folder, so the current directory does not matter.
    vcl::SetApplicationHelpFile((exe.parent_path() / "mkhstock.hlp").string());
    vcl::HelpContents();
    vcl::HelpJump("StockWork");
}

void Tfrm_stock::FormKeyUp(vcl::TObject*, int& Key, vcl::TShiftState) {
    if (Key == vcl::VK_F1) ShowHelp();
}

} // namespace storeroom
