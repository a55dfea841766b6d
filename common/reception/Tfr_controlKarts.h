#pragma once
// Tfr_controlKarts: the open controls of animals' cards in the clinic group (a follow-up with a
// responsible person and a reason), filtered by departments and clinics, with the card of a row opened
// through the client card module. The designed components are in Tfr_controlKarts.vfm; the two filter
// lists (TmkCheckList) are made in code inside LeftMP and RzPanel1.
//
// The host creates the frame on a tab, sets RemoteServer, Login, Password and CanControl and calls
// LoadControlledCards once. Without CanControl nothing is loaded (the filter lists are still filled).
// Database failures of loading and filtering raise; opening a card shows its own errors.
//
//   LoadFilterLists      "clexdfwesdas"  clinics (repl_fn_tab_listClinic), departments (xum_sp_otdel)
//   LoadControlledCards  "clContrKTS"    open controls (dtend NULL or later than now), newest Dtrec first
//   ApplyFilter          "clContrKTSr"   the same with the checked departments and clinics
//   ShowOtherControls    "clContrKTSo"   the card's other open controls, shown in a message

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TRzPanel;
class TRzButton;
class TRzBackground;
class TPopupMenu;
class TMenuItem;
class TClientDataSetComponent;
class TDataSourceComponent;
} // namespace vcl

namespace common {

class TmkCheckList;
class TmySQL_Work;

class Tfr_controlKarts : public vcl::TFrame {
public:
    explicit Tfr_controlKarts(vcl::TComponent* owner);
    ~Tfr_controlKarts() override;

    // The host's connection (never freed here; an unconnected one of the frame's own until set); the
    // worker takes it too.
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    TmySQL_Work& Worker() { return *worker_; }

    std::string Login;     // the operator's, handed on to the card module
    std::string Password;  // the operator's, handed on to the card module
    bool CanControl = false; // the operator may see controls

    TmkCheckList* ClinicList = nullptr;
    TmkCheckList* DepartmentList = nullptr;

    // Appends the clinics and the departments to the two lists (the lists are not cleared first).
    void LoadFilterLists();
    // The filter lists, then the open controls (only with CanControl).
    void LoadControlledCards();
    // The open controls of the checked departments and clinics (all without checks); only with
    // CanControl.
    void ApplyFilter();
    // Opens the card of the current row with the open code of `code` (1..4); false on a failure (shown)
    // or without a row.
    bool OpenCard(int code);
    // The pop-up menu's "Показать у кого еще находится карта на контроле": the other open controls of the
    // current row's card, one line each (responsible person, department, since), in a message.
    void ShowOtherControls();

    // The statement of the open controls with an extra condition ("" for none).
    static std::string ControlsQuery(const std::string& condition);

    // designed components
    vcl::TDBGridEh* DBGridEh1 = nullptr;
    vcl::TRzPanel* rzPanelOtdel = nullptr;
    vcl::TRzBackground* RzBackground10 = nullptr;
    vcl::TRzPanel* LeftMP = nullptr;
    vcl::TRzPanel* RzPanel1 = nullptr;
    vcl::TRzButton* RzButton1 = nullptr;
    vcl::TPopupMenu* PopupMenu1 = nullptr;
    vcl::TMenuItem* N1 = nullptr;
    data::TClientDataSet& clContrKTS();
    vcl::TDataSourceComponent* dsclContrKTS = nullptr;

    // handlers bound by the form file
    void DBGridEh1DblClick(vcl::TObject* Sender);
    void RzButton1Click(vcl::TObject* Sender);
    void RzBackground10MouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X,
                                 int Y);
    void N1Click(vcl::TObject* Sender);
    static const vcl::TMethodTable<Tfr_controlKarts>& Methods();

private:
    void OpenControls(const std::string& provider, const std::string& condition);
    vcl::TClientDataSetComponent* clContrKTSComponent_ = nullptr;
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    std::unique_ptr<TmySQL_Work> worker_;
};

} // namespace common
