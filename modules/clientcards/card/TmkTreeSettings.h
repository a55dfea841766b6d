#pragma once
// TmkTreeSettings: the personal settings of the documents journal of a user (doctor) of a clinic, read at
// the start of every journal load (prsys_treeparamsUsers), written back one by one
// (prsys_update_settings_treeparams) and edited in the modal dialog on Tfr_EditUserSettingTree.
//
// Codes: 1000 WidthLeftTree, 1100 KindSort, 1300 CountTopVisits, 1301 SeeVisit, 1305 OrderTema,
// 1310 SeeNomberDocVisita. The two flags change only for the values 0 and 1.

#include "vcl/Classes.h"

#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TControl;
}
namespace common {
class TmySQL_Work;
}

namespace clientcards {

class TmkTreeSettings : public vcl::TComponent {
public:
    static constexpr int kWidthLeftTree = 1000, kKindSort = 1100, kCountTopVisits = 1300, kSeeVisit = 1301,
                         kOrderTema = 1305, kSeeNomberDocVisita = 1310;

    explicit TmkTreeSettings(vcl::TComponent* owner);
    ~TmkTreeSettings() override;

    int iddoctor = 0;
    std::string idglobal_Clinic;
    int CountTopVisits = 0;
    int WidthLeftTree = 0;
    int KindSort = 0;
    bool SeeVisit = false;
    int OrderTema = 0;
    bool SeeNomberDocVisita = false;
    common::TmySQL_Work& SqlWork() { return *sqlWork_; }
    vcl::TControl* SizeControl = nullptr; // the card's journal panel

    void LoadTreeParams();
    void SaveTreeParam(int code, int value);
    void SaveAllTreeParams();
    void ToggleSort();
    // The modal dialog; true when it was saved (all six written).
    bool EditSettings();

private:
    common::TmySQL_Work* sqlWork_;
};

} // namespace clientcards
