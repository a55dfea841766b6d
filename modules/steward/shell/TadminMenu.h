#pragma once
// TadminMenu: the administration's module menu frame (module 11). A chosen item opens its screen in a
// tab of its own, tagged with the item's running number; choosing it again activates that tab. By run
// code, in the order their set-up needs:
//
//   111001 Tfr_listUsers               server, group (operator's GetUserGroup), clinic, display name
//   111002 Tfr_listgroups              server, group, the remembered group-bar image list
//   111003 Tfr_listcabs                server, group
//   111004 Tfr_global_conf_conteiner   server, "График работы персонала", login, password
//   111005 Tfr_uslugiPriceWork         server; Start; its operator by login; ApplyRights
//   111006 Tfr_SPRAV_MATERIALOV_NEW    server; the current clinic; login and password; LoadMaterials
//   111007 Tfr_FormSystemSettings      server
//
// The price list and the materials catalogue are this library's own; the other screens come through the
// makers their libraries register (family "steward.menu", key the run code): until then, and for any
// other run code, the tab stays empty.

#include "common/frames/Tfr_UniversalMenuModul.h"

namespace vcl {
class TCustomImageList;
}

namespace steward {

inline constexpr const char* kAdminMenuFamily = "steward.menu";

class TadminMenu : public common::Tfr_UniversalMenuModul {
public:
    explicit TadminMenu(vcl::TWinControl* owner);

    void RunMenuItem(int number, int runCode, int subId) override;

    // The group bar's image list remembered by code 502 (none before).
    vcl::TCustomImageList* RememberedImages = nullptr;
};

} // namespace steward
