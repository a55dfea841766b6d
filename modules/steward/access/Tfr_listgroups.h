#pragma once
// Tfr_listgroups: the administrator's screen of access groups: the groups of one clinic (Tmk_GroupsSee
// with its list Tmk_GroupsOfUsers), a floating chooser of the chain's clinics (Tmk_ListCliniks) and the
// rights window of the current group (Tfr_MainDSP on a modal form titled "Настройка доступа группы
// пользователей:<" + name + ">"). The list's buttons follow the current user's object grants:
//   new "{E05E3C07-3D36-49C2-810B-A9345B459F26}", edit "{FC3216E9-21D4-479D-A194-207278B3EA3C}",
//   delete "{8E7F91D1-5B9F-4FFB-8D72-65BCD5D2709A}", rights "{464AF8D3-36F8-47AB-8BAB-5260ACF8C5E6}".

#include "vcl/Forms.h"

#include <functional>
#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TCustomImageList;
class TImageList;
class TRzPanel;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace steward {

class Tmk_GroupsSee;
class Tmk_ListCliniks;

class Tfr_listgroups : public vcl::TFrame {
public:
    static constexpr const char* kRightsRight = "{464AF8D3-36F8-47AB-8BAB-5260ACF8C5E6}";

    explicit Tfr_listgroups(vcl::TComponent* owner);
    ~Tfr_listgroups() override;

    vcl::TRzPanel* rzPanelGridData = nullptr;
    vcl::TRzPanel* rzPanelClinics = nullptr;
    vcl::TImageList* ImageList1 = nullptr;        // image 16 the rights button, 6 the deleted mark
    vcl::TImageList* imlistTreeStocks = nullptr;  // the chooser's tree
    vcl::TImageList* IL1 = nullptr;               // image 0 the clinic button
    Tmk_ListCliniks* Clinics = nullptr;
    Tmk_GroupsSee* Groups = nullptr;

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    int GroupId = 0;                          // the current user's group
    vcl::TCustomImageList* Icons = nullptr;   // the module's icon list, for the rights window

    // The chooser's clinics, the groups of the current clinic (a failing load leaves the list empty),
    // then the buttons by the grants.
    void Load();
    void ApplyRights();
    void ShowClinicChooser();
    void SelectClinic();
    void OpenGroupRights();

private:
    common::TmySQL_Work* work_ = nullptr;
};

} // namespace steward
