#pragma once
// TCheckData: the rights check and menu builder that every module entry runs before it shows its
// window.
//
// Entry order: create it with the module's main window as owner; mk_GetRSS(server); Set_US_NAME and
// Set_US_PASS; Get_GO. When granted, CREATE_MENU_LEFT(group bar), Get_DOCTOR_ID (builds that have it)
// and CREATE_MENU_TOP_(main menu). Get_GO must come before the menu builders: it keeps the user's
// group id and the window's object id they read.
//
// Get_GO loads the icons ("SELECT * FROM AA_AA_ICONS", every row in the order the server returns them,
// masked by the colour of its pixel (0, 0): a menu row's idicon is the position of its icon there), takes
// the class name of the window (Window when set, else the owner), finds the user and reads the rights
// row of that class in V_AA_CLASSES: its idobject is the window's object id, its enable the answer.
// The user is found by login and password passed as query parameters (the card build: by login in
// repl_mkuser of the current clinic). The menus are built from the children of the window's "TMenu"
// and "TMainMenu" rows; disabled groups and items are shown disabled, never hidden; item tags are the
// rows' codobject and the component assigns no handlers. Nothing is cached: every read queries again.
//
// Each module links the build of its row (TCheckDataBuild); the builds differ in the providers, the
// handling of icon failures, the group look and the ordering of the menus (TCheckDataOptions).

#include "vcl/Classes.h"

#include <memory>
#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace data {
class TClientDataSet;
}
namespace vcl {
class TImageList;
class TMainMenu;
class TRzGroupBar;
} // namespace vcl

namespace common {

class TmySQL_Work;

enum class TCheckDataBuild {
    Storeroom,   // storeroom
    ClientCards, // clientcards
    Steward,     // steward, formsmith, till
    Frontdesk,   // frontdesk
    Analytics,   // analytics
    Phonedesk,   // phonedesk
    Treasury,    // treasury, consultroom
};

struct TCheckDataOptions {
    // The user by login within the current clinic (repl_mkuser), through the SQL executor; no password.
    bool ClinicUserLookup = false;
    enum class Providers {
        Made,     // "MKPravo", "clchpravo", "clIcon" made on the server on request
        Executor, // the SQL executor under "clMkPravo" and "clSP_Icons", errors offered by its dialog
        Prepared, // the server's "dsMKPravo" (user and rights row) and "dsclIcon"; none made
    } Provider = Providers::Made;
    enum class IconFailure {
        Refuse,       // "LOAD_IMAGE_LIST_DATA->" + text, access refused
        Offered,      // collected and offered like the build's other errors
        BoxAndSkip,   // a failed open shows the box and goes on; a bitmap that fails is skipped
        NotCaught,    // reaches the entry
    } Icons = IconFailure::Refuse;
    bool ButtonFaceGroups = false;   // groups clBtnFace without gradients
    std::string LeftItemsOrder;      // appended to the item selects of the group bar
    std::string TopOrder;            // appended to the root and both level selects of the main menu
    bool TopItemsCarryCode = false;  // top-level items also get codobject as tag
    bool TopRootWarning = false;     // a failing root select shows "Err in sql: " + statement
    bool HasDoctorId = true;

    static TCheckDataOptions Of(TCheckDataBuild build);
};

class TCheckData : public vcl::TComponent {
public:
    explicit TCheckData(vcl::TComponent* owner, TCheckDataBuild build = TCheckDataBuild::Storeroom);
    ~TCheckData() override;

    const TCheckDataOptions& Options() const { return options_; }

    // The shell's connection; every later query runs through it (never freed here).
    void mk_GetRSS(remote::TCustomRemoteServer* server);
    void Set_US_NAME(const std::string& login) { login_ = login; }
    void Set_US_PASS(const std::string& password) { password_ = password; }

    // The user's id in mkuser (the card build: repl_mkuser); 0 when no row matches.
    int Get_ID_GROUP();
    // The access decision (see above).
    bool Get_GO();
    // The user's IDDoctor; 0 when no row matches (and in builds without it).
    int Get_DOCTOR_ID();

    // Rebuilds the group bar from the window's "TMenu" row.
    void CREATE_MENU_LEFT(vcl::TRzGroupBar& bar);
    // Rebuilds the main menu from the window's "TMainMenu" row; the items are owned by the owner window
    // (the card build passes the component that owns them).
    void CREATE_MENU_TOP_(vcl::TMainMenu& menu);
    void CREATE_MENU_TOP_(vcl::TComponent* itemOwner, vcl::TMainMenu& menu);
    void CREATE_MENU_TOP(vcl::TMainMenu& menu) { CREATE_MENU_TOP_(menu); }

    // The window whose class name decides when it is not the owner (the card window).
    vcl::TComponent* Window = nullptr;
    vcl::TImageList* IMAGE_LIST_MAIN = nullptr; // owned

    int GroupId() const { return groupId_; }
    int WindowObjectId() const { return windowObjectId_; }
    const std::string& WindowClassName() const { return windowClassName_; }

private:
    void LOAD_IMAGE_LIST_DATA();
    void MakeProvider(const std::string& name);
    // The first column of the user's row (by login and password as parameters); 0 without one.
    int UserValue(const std::string& column);
    std::string MenuSelect(int parent, const std::string& className) const;

    TCheckDataOptions options_;
    int groupId_ = 0;
    int windowObjectId_ = 0;
    std::string windowClassName_;
    std::string login_, password_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    std::unique_ptr<data::TClientDataSet> dataSet_;
    TmySQL_Work* work_ = nullptr; // owned component
};

} // namespace common
