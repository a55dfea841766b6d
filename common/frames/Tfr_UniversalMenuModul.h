#pragma once
// The module menu frame: the work area of the administration (module 11), document designer (12) and
// reports (13) modules. A left pane holds the owner-drawn menu tree filled from mkrt_rg_menu_left for
// the module number; every chosen item opens one work page in RzPageControl1. The frame opens nothing
// itself: a module's subclass overrides RunMenuItem and creates the item's screen in a page tagged with
// the item's running number.
//
// Each menu node carries three texts: the row's idmenu, its idrun and the node's running number
// (ItemCounter, never reset, so a reload numbers its nodes anew). A click on a top-level node calls
// RunMenuItem(number, idrun or 0 when not a number, 0); a level-1 node (added by a subclass with the
// same three texts) calls RunMenuItem(number, 5, idmenu as a number or 0).
//
// Set-up by a module window: create the subclass on its placement panel, set RemoteServer and the
// operator's connection, ModuleNumber, the operator's login and password, then LoadMenu.

#include "common/foundation/MenuPagesParts.h"
#include "rtl/DateTime.h"
#include "rtl/TStringList.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <array>
#include <map>
#include <memory>
#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TRzPanel;
class TRzLabel;
class TRzPageControl;
class TRzTabSheet;
class TImage;
class TImageList;
class TPopupMenu;
class TMenuItem;
class TTreeNode;
} // namespace vcl

namespace common {

class TmkLeftMenu;
class TOperator;

class Tfr_UniversalMenuModul : public vcl::TFrame, public TMenuPagesParts {
public:
    // Placed in the owner, aligned client; the menu set up in LeftMP; module number 1; the default period.
    explicit Tfr_UniversalMenuModul(vcl::TWinControl* owner);
    ~Tfr_UniversalMenuModul() override;

    vcl::TImageList* IML2 = nullptr;
    vcl::TImageList* ImageList1 = nullptr;
    vcl::TPopupMenu* PopupMenu1 = nullptr;
    vcl::TMenuItem* N1 = nullptr;

    TmkLeftMenu& Menu() { return *menu_; }
    // The application-server connection: a placeholder of the frame's own until the module window sets
    // the shell's one, which the frame never frees.
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    TOperator& Operator() { return *operator_; }
    int ModuleNumber = 1;
    int ItemCounter = 0;
    rtl::TDateTime BeginDate, EndDate;
    rtl::TStringList& Lists(int index) { return lists_.at(static_cast<std::size_t>(index)); }
    vcl::TForm& HiddenForm() { return *hiddenForm_; }

    // The rows of mkrt_rg_menu_left of the module (configuration 1, idpos order) as top-level nodes.
    // A failure of the provider request or of the query propagates.
    void LoadMenu();
    // "_BeginDate" and "_EndDate" of HKLM SOFTWARE\CORVALT\SETTINGS; today for a missing key, a missing
    // value or a value of another type.
    void LoadDefaultPeriod();
    // A selected top-level node opens its item; clicks on child nodes do nothing here.
    void MenuClick(vcl::TObject* Sender);
    void OpenSelectedItem();
    // Empty here; subclasses open the item's page and screen.
    virtual void RunMenuItem(int number, int runCode, int subId);
    // The work page of an item: when a page tagged with the number exists it becomes active and null is
    // returned; otherwise a new active page tagged with it, captioned by the selected menu node.
    vcl::TRzTabSheet* OpenWorkPage(int number);

    // The three texts of a node (idmenu, idrun, running number), null for a node without them; a
    // subclass attaches them to the level-1 nodes it adds. The texts live as long as their node.
    rtl::TStringList* NodeTexts(const vcl::TTreeNode* node) const;
    void AttachNodeTexts(const vcl::TTreeNode* node, const std::string& idmenu, const std::string& idrun,
                         const std::string& number);

protected:
    static const vcl::TMethodTable<Tfr_UniversalMenuModul>& Methods();
    void RzPageControl1TabClick(vcl::TObject* Sender);
    // Frees the active page itself and refuses the page control's own closing; the last page becomes
    // active and its caption goes to RzLabel1.
    void RzPageControl1Close(vcl::TObject* Sender, bool& AllowClose);

private:
    TmkLeftMenu* menu_ = nullptr;
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    TOperator* operator_ = nullptr;
    std::array<rtl::TStringList, 4> lists_;
    vcl::TForm* hiddenForm_ = nullptr;
    std::map<const vcl::TTreeNode*, std::unique_ptr<rtl::TStringList>> nodeTexts_;
};

} // namespace common
