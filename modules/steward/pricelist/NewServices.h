#pragma once
// The newer layout of the price list, where a service is one row common to all clinics and each clinic has
// its own price row (xum_svc_services, xum_svc_group, xum_svc_clinica_services):
//   Tfr_new_services_edit      the tab "новый вид": services by search text or group, and inside each service
//                              row one sub-row per clinic ticked in "Клиники" with that clinic's prices; a
//                              clinic without a price row shows its name on $BBD8FF and empty prices
//   Tfr_newEditService         "Ввод новой услуги" / "Редактирование услуги": the service row applied
//                              through its provider (a refused change undone), the clinic prices read only
//   Tfr_changeGroupOfServices  "Смена отношения услуги к группе": the group a price-list command moves the
//                              selected services into; it writes nothing itself
// The view and its editor talk to the application server directly (providers made by name); their errors
// reach the caller.

#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TCheckListBox;
class TDBGridEh;
class TEdit;
class TLabel;
class TPanel;
class TButton;
class TColumnEh;
class TTreeView;
class TPopupMenu;
class TMenuItem;
class TcxDBLookupComboBox;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace steward {

// A flag cell of a clinic's sub-row.
enum class TSubRowFlag { Empty, Null, Off, On };

// What a service row shows for one ticked clinic.
struct TClinicSubRow {
    std::string Clinic;
    bool Found = false;  // the clinic has a price row for the service
    bool Active = true;  // the price row is valid today
    vcl::TColor Color{}; // the clinic cell's background
    std::string PriceWork, PriceMaterials, PriceServices;
    TSubRowFlag KofMaterials = TSubRowFlag::Empty, PrintMat = TSubRowFlag::Empty, DntPrintService = TSubRowFlag::Empty;
};

class Tfr_new_services_edit : public vcl::TFrame {
public:
    explicit Tfr_new_services_edit(vcl::TComponent* owner);
    ~Tfr_new_services_edit() override;

    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    static constexpr vcl::TColor kNoPriceColor = static_cast<vcl::TColor>(0xBBD8FF); // 255, 216, 187

    void Start();
    void LoadClinics();
    void LoadGroups();
    void LoadClinicPrices();
    void LoadServices();
    void ApplyClinicChecks();
    // A double click on a group: its name shown and the services read.
    void ChooseGroup();
    void EditService(int mode);
    // "Закрыть/открыть услугу".
    void ChangeState();
    // The sub-rows of the current service row, in the order of the ticked clinics.
    std::vector<TClinicSubRow> ClinicSubRows();
    int ClinicCount() const { return clinicCount_; }
    const std::vector<std::string>& Clinics() const { return clinics_; }
    const std::vector<std::string>& TickedClinics() const { return ticked_; }

    // The editor's window is shown through this (tests answer it); the default shows it modally.
    std::function<int(vcl::TForm&)> ShowWindow;

    vcl::TButton* btnClinics;
    vcl::TButton* btnGroups;
    vcl::TPanel* pnClinics;
    vcl::TPanel* pnGroups;
    vcl::TCheckListBox* clbClinics;
    vcl::TPopupMenu* pmClinics;
    vcl::TTreeView* tvGroups;
    vcl::TLabel* lbGroup;
    vcl::TEdit* edSearch;
    vcl::TDBGridEh* DBGridEh1;
    vcl::TPopupMenu* pmGrid;
    data::TClientDataSet* clServListAdmin;
    data::TClientDataSet* clDetailServ;

private:
    data::TClientDataSet& Open(data::TClientDataSet& ds, const std::string& name, const std::string& sql);
    void DrawCell(const vcl::TRect& rect, vcl::TColumnEh* column);
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    std::unique_ptr<common::TmySQL_Work> worker_;
    std::unique_ptr<data::TClientDataSet> services_, prices_, clinicList_, groupList_;
    std::unique_ptr<data::TDataSource> source_;
    std::vector<std::string> clinics_, ticked_;
    int clinicCount_ = 1;
};

class Tfr_newEditService : public vcl::TFrame {
public:
    explicit Tfr_newEditService(vcl::TComponent* owner);
    ~Tfr_newEditService() override;
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    int Mode = 1;
    std::string IdService;
    void LoadService();
    // "Сохранить": a pending change posted and applied; a refused one undone (the window stays).
    void Save();
    // "Закрыть": a pending change cancelled.
    void CloseEdit();
    void ChooseColor();
    data::TClientDataSet* clServEditNow;
    data::TClientDataSet* clClinicServ;
    data::TClientDataSet* clListGroupsAsd;
    vcl::TcxDBLookupComboBox* lcbGroup;
    vcl::TPanel* pnColor;
    vcl::TButton* btnSave;
    vcl::TButton* btnClose;

private:
    data::TClientDataSet& Open(data::TClientDataSet& ds, const std::string& name, const std::string& sql);
    std::unique_ptr<common::TmySQL_Work> worker_;
    std::unique_ptr<data::TClientDataSet> service_, prices_, groups_;
    std::unique_ptr<data::TDataSource> serviceSource_, pricesSource_, groupsSource_;
};

class Tfr_changeGroupOfServices : public vcl::TFrame {
public:
    explicit Tfr_changeGroupOfServices(vcl::TComponent* owner);
    ~Tfr_changeGroupOfServices() override;
    int IdService = 0;
    common::TmySQL_Work& SQLWork() { return *worker_; }
    void LoadData();
    data::TClientDataSet* clSpListGrUsSdr;
    data::TClientDataSet* clUusls;
    vcl::TcxDBLookupComboBox* lcbGroup;
    vcl::TButton* btnSave;
    vcl::TButton* btnCancel;

private:
    std::unique_ptr<common::TmySQL_Work> worker_;
    std::unique_ptr<data::TClientDataSet> groups_, row_;
    std::unique_ptr<data::TDataSource> groupsSource_, rowSource_;
};

} // namespace steward
