#pragma once
// Tfr_kassa: the cash register module's main window ("Модуль КАССА"), made by the library's entries
// (TillState.h). Its client area rzPlaceFrame holds the module's catalogue (Tfr_listKartsCATALOG in its
// cash register build), whose left menu of module 10 opens the module's pages in tabs; the rights-built
// top menu MainMenu1 is the window's bar. F1 shows the module's help; maximised, the window stays below
// the shell's bar (the top offset).
//
// The user's row (CheckUserLock): id, IDDoctor, NameDoc, Lock and HaveDopusk of the mkuser row whose mklog
// and mkpas are the login and the password, read through the server's prepared provider "dsclGetUserPar"
// with both as query parameters; no row counts as locked.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TImageList;
class TMainMenu;
class TRzBackground;
class TRzPanel;
} // namespace vcl
namespace common {
class TItemDrawer;
class Tfr_listKartsCATALOG;
} // namespace common

namespace till {

class Tfr_kassa : public vcl::TForm {
public:
    explicit Tfr_kassa(vcl::TComponent* owner);
    ~Tfr_kassa() override;

    std::string Login, Password;
    int TopOffset = 0;
    int UserId = 0;
    int DoctorId = 0;
    bool Locked = true;
    bool Admission = false;
    std::string UserName;

    // The shell's connection (never freed); a placeholder of the window's own until set.
    remote::TCustomRemoteServer* Server() const { return server_; }
    void SetServer(remote::TCustomRemoteServer* server);

    common::Tfr_listKartsCATALOG* Catalogue() const { return catalogue_; }

    // Reads the user's row (above); true when the user may not work.
    bool CheckUserLock();
    // The catalogue gets the server, login, password, the user's group and doctor id, then its left menu
    // of module 10.
    void SetupCatalogue();
    // Menu items and group-bar items with a tag above 0 run MenuItemClick; menu items with 0 or less lose
    // their click.
    void BindMenuHandlers();
    // Keeps the login, the password and the user's group (GetUserGroup) as the module's current user.
    void MenuItemClick(vcl::TObject* Sender);
    void SetWindowTop();
    // Frees whatever stands on rzPlaceFrame.
    void ClearPlace();
    void WMGetMinMaxInfo(vcl::TMinMaxInfo& info) override;

    // designed components
    vcl::TRzBackground* RzBackground2 = nullptr;
    vcl::TRzBackground* RzBackground3 = nullptr;
    vcl::TRzPanel* rzPlaceFrame = nullptr;
    vcl::TImageList* ImageList1 = nullptr;
    vcl::TMainMenu* MainMenu1 = nullptr;
    common::TItemDrawer* ItemDrawer1 = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_kassa>& Methods();
    void FormKeyUp(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);

private:
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* server_ = nullptr;
    common::Tfr_listKartsCATALOG* catalogue_ = nullptr;
};

// The module's help: "cvtad1.hlp" in the folder of the running program, its contents, then the keyword
// "TKvo_AdminModul".
void ShowModuleHelp();

} // namespace till
