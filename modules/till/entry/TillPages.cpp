// The cash module's catalogue pages by run code (family "till.catalogue"):
//   1100101 Tfr_ListKKMs (the registers: server, group, login and doctor id, then the register list, whose
//           failures are ignored)
//   1100102 Tfr_HistoryOper (today's receipts)     1100103 Tfr_OptionKassa (the register sessions)
//   1100104 Tfr_kkmSettingsPR (register settings)  1100105 Tfr_SettingsKKMList (register models)

#include "modules/till/entry/TillState.h"

#include "modules/till/catalog/Tfr_SettingsKKMList.h"
#include "modules/till/register/Tfr_ListKKMs.h"
#include "modules/till/sessions/Tfr_HistoryOper.h"
#include "modules/till/sessions/Tfr_OptionKassa.h"
#include "modules/till/settings/Tfr_kkmSettingsPR.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/Tfr_listKartsCATALOG.h"

#include "vcl/Controls.h"

namespace till {

namespace {

// Registers one maker function for each catalogue page, keyed by run code, so the catalogue can
// create pages without knowing their classes. Nothing is built at registration; a maker runs when
// its code is requested. Each maker creates the page with the parent as owner, passes it the
// connection from the context, loads its data and only then places it through this helper, which
// fills the parent and returns the page as a plain control.
template <class F> vcl::TControl* Placed(F* frame, vcl::TWinControl& parent) {
    frame->SetParent(&parent);
    frame->SetAlign(vcl::alClient);
    return frame;
}

} // namespace

void RegisterTillPages() {
    const auto family = common::kTillCatalogueFamily;
    common::RegisterFrameMaker(family, "1100101", [](vcl::TWinControl& parent, const common::TFrameContext& c) {
        auto* page = new Tfr_ListKKMs(&parent);
        // The connection and the user fields are set before LoadKKMList, so that the list is
        // loaded with them in place.
        page->SetServer(c.Server);
        page->UserGroup = c.GroupId;
        page->Login = c.Login;
        page->DoctorId = c.DoctorId;
        // A failed load is swallowed here, so the page is still placed and returned to the
        // catalogue.
        try {
            page->LoadKKMList();
        } catch (const std::exception&) {
            // the chooser stays empty
        }
        return Placed(page, parent);
    });
    common::RegisterFrameMaker(family, "1100102", [](vcl::TWinControl& parent, const common::TFrameContext& c) {
        auto* page = new Tfr_HistoryOper(&parent);
        page->SetServer(c.Server);
        // Unlike for the register list above, an exception from loading passes to the caller; the
        // page then stays unplaced, owned by the parent. The makers below behave the same way.
        page->LoadData();
        return Placed(page, parent);
    });
    common::RegisterFrameMaker(family, "1100103", [](vcl::TWinControl& parent, const common::TFrameContext& c) {
        auto* page = new Tfr_OptionKassa(&parent);
        page->SetServer(c.Server);
        page->LoadData();
        return Placed(page, parent);
    });
    common::RegisterFrameMaker(family, "1100104", [](vcl::TWinControl& parent, const common::TFrameContext& c) {
        auto* page = new Tfr_kkmSettingsPR(&parent);
        // This page takes its connection through its Work() object, so that has to be set before
        // LoadAll.
        page->Work().SetRemoteServer(c.Server);
        page->LoadAll();
        return Placed(page, parent);
    });
    common::RegisterFrameMaker(family, "1100105", [](vcl::TWinControl& parent, const common::TFrameContext& c) {
        auto* page = new Tfr_SettingsKKMList(&parent);
        // The frame and its SQLWork each hold a connection of their own. Loading the list comes
        // after both are set, and later actions of the page copy RemoteServer into SQLWork again.
        page->RemoteServer = c.Server;
        page->SQLWork->SetRemoteServer(c.Server);
        page->LoadData();
        return Placed(page, parent);
    });
}

} // namespace till
