#pragma once
// Tfr_OptionKassa: the register sessions page of the cash module: the sessions list (SessionLists.h) above
// the cash operations of its current session (dbo.prsys_kkm_seeOperationInSession), and the receipts panel
// "История чеков" of a session, shown from the list's pop-up item "Показать история чеков" (and from the
// page's own pop-up menu PopupMenu1).

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBEdit;
class TDBGridEh;
class TPopupMenu;
class TRzPanel;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace till {

class Tmkkassa_ListSessions;
class TpanelOfChecks;

class Tfr_OptionKassa : public vcl::TFrame {
public:
    explicit Tfr_OptionKassa(vcl::TComponent* owner);
    ~Tfr_OptionKassa() override;

    void SetServer(remote::TCustomRemoteServer* server) { server_ = server; }
    void LoadData();
    void DBEdit1Change(vcl::TObject* Sender);
    std::string GetSelectedSessionId();
    std::string GetSelectedPeriod();
    // The receipts of the current session into the panel (its caption the session's period).
    void FillReceipts();
    void ShowReceipts();

    Tmkkassa_ListSessions* Sessions = nullptr;
    TpanelOfChecks* ReceiptsPanel = nullptr;
    vcl::TRzPanel* panelSessions = nullptr;
    vcl::TDBGridEh* DBGridEh1 = nullptr;
    vcl::TDBGridEh* DBGridEh2 = nullptr;
    vcl::TDBEdit* DBEdit1 = nullptr;
    vcl::TPopupMenu* PopupMenu1 = nullptr;
    data::TClientDataSet* clSesKM = nullptr;
    data::TDataSource* dsclListSSes = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_OptionKassa>& Methods();
    void N1Click(vcl::TObject* Sender);
    void N3Click(vcl::TObject* Sender);
    void N5Click(vcl::TObject* Sender);
    void N7Click(vcl::TObject* Sender);
    void DBGridEh1KeyUp(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);

private:
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<common::TmySQL_Work> work_;
};

} // namespace till
