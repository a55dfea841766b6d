#pragma once
// Tfrm_stock: the stock's main window ("Склад"), made by the library's entries (StoreroomState.h).
//
// It owns the connection to the stock server (StockServer, a TDCOMConnection pointed at
// "bayhost.coBayHost" by ConnectStockServer), through which every stock screen reads and writes; the rights
// check, the user's name and the doctor id come from the application server the entries pass.
//
// Layout (Tfrm_stock.vfm), from the top: a thin strip, the group-bar layout RzGroupLayout (the rights
// group bar RzGroupBar1, a splitter, and on the right the caption strip with the section's icon and
// title over the frame container RzPlaceFraim), the status bar (the user's name RzUserStatus on the
// left, the server's clock RzClockPane on the right) and a thin bottom strip. The catalogue panel
// RzCatalogPanel lies over the whole client area and holds the page catalogue (Tfr_listKartsCATALOG in
// its stock build); it shows in the resident mode of LoadNM_Modul, the group-bar layout in the modal
// modes. The main menu MainMenu1 is built by the rights check but is not the window's menu bar.
//
// Codes (DispatchMenuCode, the tag of a group item or menu item): 301 the tree of stocks with their
// documents in the container; 302 printkit's SEE_STOK_JURNAL; 303, 304 the work area's requests and rests;
// 321 stocks, 322 units, 323 materials, 324 suppliers, 325 write-off reasons (general mode only);
// 331 printkit's PrintDocumsOnSclad (4); 332 the minimum rests control; 999 closes the window. Screens
// the container opens free the one before. The work area and the minimum rests come from the makers
// their library registers (common/entry/FrameMakers.h, family "storeroom"); until then the container
// stays empty.
//
// Timer1 (10 s) shows the stock server's time ("hh:nn") in the clock pane; a failure leaves it as it
// was. Maximised, the window stays below the shell's bar (TopOffset). F1 released on the window opens
// the help "mkhstock.hlp" beside the program at the topic "StockWork".

#include "modules/storeroom/window/StockNames.h"

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace remote {
class TCustomRemoteServer;
class TDCOMConnection;
} // namespace remote
namespace vcl {
class TImage;
class TImageList;
class TMainMenu;
class TRzGlyphStatus;
class TRzGroupBar;
class TRzLabel;
class TRzPanel;
class TRzStatusPane;
class TTimer;
} // namespace vcl
namespace common {
class TItemDrawer;
class Tfr_listKartsCATALOG;
} // namespace common

namespace storeroom {

// The stock's pages of the page catalogue by run code: 301 the tree of stocks with its documents, 321
// the stocks (the work area's pages come from its library). The library registers them when it loads.
void RegisterStockCataloguePages();

class Tfrm_stock : public vcl::TForm {
public:
    explicit Tfrm_stock(vcl::TComponent* owner);
    ~Tfrm_stock() override;

    bool GeneralMode = true;
    int DoctorId = 0;
    std::string Login, Password;
    int TopOffset = 0;

    // The connection every stock screen uses.
    remote::TDCOMConnection& StockServer() { return *stockServer_; }
    // Points the connection at the stock server and opens it: after a failure it waits 2000 ms and
    // opens again (a second failure is absorbed); still closed, it opens a third time, whose failure
    // is raised. Then hands the stock server the configuration value (SetConnectString).
    void ConnectStockServer(int configuration);

    common::Tfr_listKartsCATALOG& Catalogue() { return *catalogue_; }
    // The page catalogue gets the stock server (also for its SQL worker), the login, the password and the
    // doctor id, then the menu of module 3.
    void SetupCatalogue();
    // The resident layout (the catalogue) or the modal one (the group bar and the container).
    void ShowCatalogueLayout(bool catalogue);

    // Every coded item of the group bar and the menu runs DispatchMenuCode (common::BindCodedMenuItems).
    void BindMenuItems();
    void DispatchMenuCode(vcl::TObject* Sender);
    void RunCode(int code);
    // Frees what the container holds, then makes the named screen in it.
    void OpenFrame(const std::string& name);
    void ApplyTop();
    // The user's name in the status bar; hidden when the call fails.
    void ShowUserName(remote::TCustomRemoteServer& server);

    void Timer1Timer(vcl::TObject* Sender);
    void WMGetMinMaxInfo(vcl::TMinMaxInfo& info) override;
    static void ShowHelp();

    // designed components
    vcl::TRzPanel* RzGroupLayout = nullptr;
    vcl::TRzGroupBar* RzGroupBar1 = nullptr;
    vcl::TImage* ImgSection = nullptr;
    vcl::TRzLabel* RzSectionTitle = nullptr;
    vcl::TRzPanel* RzPlaceFraim = nullptr;
    vcl::TRzPanel* RzCatalogPanel = nullptr;
    vcl::TRzGlyphStatus* RzUserStatus = nullptr;
    vcl::TRzStatusPane* RzClockPane = nullptr;
    vcl::TImageList* ImageList1 = nullptr;
    vcl::TMainMenu* MainMenu1 = nullptr;
    vcl::TTimer* Timer1 = nullptr;
    common::TItemDrawer* ItemDrawer1 = nullptr;

protected:
    static const vcl::TMethodTable<Tfrm_stock>& Methods();
    void FormKeyUp(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);

private:
    void ShowSection(vcl::TObject* sender);
    void ClearContainer();
    void OpenTree();
    void CallPrintkit(int code);

    std::unique_ptr<remote::TDCOMConnection> stockServer_;
    common::Tfr_listKartsCATALOG* catalogue_ = nullptr;
};

} // namespace storeroom
