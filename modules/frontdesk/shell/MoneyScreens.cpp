// The makers of the reception's money panels: the list of bills.

#include "modules/frontdesk/shell/MoneyScreens.h"
#include "modules/frontdesk/money/TmkSee_ListBills.h"
#include "modules/frontdesk/shell/Tfrm_Reseption.h"

#include "common/entry/FrameMakers.h"
#include "common/reception/Tfr_listKartsCATALOG.h"

namespace frontdesk {

namespace {

constexpr const char* kPanels = "frontdesk.panel";

void RegisterMissing(const char* family, const char* key, common::TFrameMaker maker) {
    if (!common::FindFrameMaker(family, key)) common::RegisterFrameMaker(family, key, std::move(maker));
}

vcl::TControl* MakeBills(vcl::TWinControl& parent, const common::TFrameContext& context) {
    auto* list = new TmkSee_ListBills(&parent);
    list->SetParent(&parent);
    list->RemoteServer = context.Server;
    list->Login = context.Login;
    if (auto* window = dynamic_cast<Tfrm_Reseption*>(context.Host)) {
        list->RemoteServer = window->Server();
        if (auto* catalogue = window->Catalogue()) {
            list->PrintForm = &catalogue->PrintForm();
            list->PrintView = &catalogue->PrintWebForm();
        }
    }
    list->LoadData();
    return list;
}

} // namespace

void RegisterMoneyScreens() {
    RegisterMissing(kPanels, "TmkSee_ListBills", MakeBills);
}

} // namespace frontdesk
