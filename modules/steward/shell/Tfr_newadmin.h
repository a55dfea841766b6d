#pragma once
// Tfr_newadmin: the administration's main window ("Администратор клиники"), made by the library's
// non-modal entries (the module's AdminWindow) and by AdminPlace (a window of its own per call).
//
// Layout (Tfr_newadmin.vfm): the pane RzPanel1 with the caption strip (Image1, RzLabel1) and the rights
// group bar RzGroupBar1 lies behind the client panel RzPanel4, whose RzPlaceFraim holds the module menu
// frame (TadminMenu, the screen's working menu) and the frames that the dispatcher opens over it. The
// rights-built top menu MainMenu1 is the window's menu bar, so the coded items (501-600, 999) are
// reachable there; the group bar stays behind the client panel.
//
// Every bound menu item runs DispatchMenuCode: the user's group (GetUserGroup) and the window's login
// and password go to the module's state, then the code's action (StewardDispatch.cpp). Frames open
// through CreateFrameByClassName: the frames of earlier dispatches are freed first, never the module
// menu frame; a frame whose class is not built (no maker, common/entry/FrameMakers.h) leaves the panel
// empty of dispatched frames.

#include "vcl/Forms.h"
#include "vcl/FormFile.h"

#include <memory>
#include <string>
#include <vector>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TImage;
class TImageList;
class TMainMenu;
class TRzGroupBar;
class TRzLabel;
class TRzPanel;
} // namespace vcl
namespace common {
class TItemDrawer;
}

namespace steward {

class TadminMenu;

class Tfr_newadmin : public vcl::TForm {
public:
    explicit Tfr_newadmin(vcl::TComponent* owner);
    ~Tfr_newadmin() override;

    std::string Login, Password;
    // The shell's connection (never freed); a placeholder of the window's own until set.
    remote::TCustomRemoteServer* Server() const { return server_; }
    void SetServer(remote::TCustomRemoteServer* server);
    // LoadNM_Modul's integers: the first two are kept only, the third is the top offset.
    int Value1 = 0, Value2 = 0, TopOffset = 0;

    TadminMenu* ModuleMenu() const { return moduleMenu_; }

    // Every group-bar item and menu item with a tag above 0 runs DispatchMenuCode; menu items with tag 0
    // or below lose their click handler.
    void BindMenuItems();
    void DispatchMenuCode(vcl::TObject* Sender);
    // The module menu frame gets the server, module number 11 and the operator's server, login and
    // password, then loads its items.
    void LoadModuleMenu();
    // Maximised at (0, top offset), as wide as the work area's right edge, as high as its bottom less the
    // top offset.
    void WMGetMinMaxInfo(vcl::TMinMaxInfo& info) override;

    // The frame factory of the dispatcher (see above); the frames it made are remembered until the next
    // call frees them.
    void CreateFrameByClassName(vcl::TWinControl& panel, const std::string& className,
                                remote::TCustomRemoteServer* server);
    // The frames of the last dispatch that still live.
    std::vector<vcl::TControl*> DispatchedFrames() const;

    // designed components
    vcl::TRzPanel* RzPanel1 = nullptr;
    vcl::TRzPanel* RzPanel4 = nullptr;
    vcl::TRzPanel* RzPlaceFraim = nullptr;
    vcl::TRzGroupBar* RzGroupBar1 = nullptr;
    vcl::TImage* Image1 = nullptr;
    vcl::TRzLabel* RzLabel1 = nullptr;
    vcl::TImageList* ImageList1 = nullptr;
    vcl::TMainMenu* MainMenu1 = nullptr;
    common::TItemDrawer* ItemDrawer1 = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_newadmin>& Methods();
    void FormKeyDown(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);

private:
    void RunCode(int code);
    void ShowCaptionStrip(const std::string& caption, int imageIndex);

    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* server_ = nullptr;
    TadminMenu* moduleMenu_ = nullptr;
    std::vector<vcl::TRef<vcl::TControl>> dispatched_;
};

// The help of the module: "cvtad1.hlp" in the folder of the running program, its contents, then the
// topic "TKvo_AdminModul" (F1 on the main windows, code 591).
void ShowModuleHelp();

} // namespace steward
