// The catalogue's tabs of the reception library.

#include "modules/frontdesk/lists/ListMakers.h"

#include "common/entry/FrameMakers.h"
#include "common/reception/Tfr_listKartsCATALOG.h"
#include "common/reception/Tfr_seachfr.h"
#include "modules/frontdesk/lists/Tfr_incab_karts.h"

#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"

namespace frontdesk {

void RegisterListMakers() {
    RegisterResultListMakers(); // the results grid, the journals, the hospital stays, the laboratory
    // the search: connected to the find server, then its settings read with the user's login
    common::RegisterFrameMaker(common::kCatalogueFamily, "1",
                               [](vcl::TWinControl& parent, const common::TFrameContext& c) -> vcl::TControl* {
                                   auto* frame = new common::Tfr_seachfr(&parent);
                                   frame->SetRemoteServer(c.Server);
                                   frame->ConnectFindServer();
                                   frame->Password = c.Password;
                                   frame->Login = c.Login;
                                   frame->LoadSettings();
                                   return frame;
                               });
    // the cards in cabinets: a double click opens the card of the row, the catalogue refreshes the tab
    common::RegisterFrameMaker(common::kCatalogueFamily, "1010101",
                               [](vcl::TWinControl& parent, const common::TFrameContext& c) -> vcl::TControl* {
                                   auto* frame = new Tfr_incab_karts(&parent);
                                   frame->SetRemoteServer(c.Server);
                                   frame->Login = c.Login;
                                   frame->Password = c.Password;
                                   if (c.OnRowDblClick)
                                       for (vcl::TDBGridEh* grid : {frame->DBGridEh1, frame->DBGridEh4, frame->DBGridEh2})
                                           grid->OnDblClick = [grid, open = c.OnRowDblClick](vcl::TObject*) {
                                               data::TDataSet* ds = grid->DataSet();
                                               if (ds && ds->Active() && !ds->IsEmpty()) open(*ds);
                                           };
                                   if (c.Refresh) *c.Refresh = [frame] { frame->RefreshLists(); };
                                   frame->LoadCabinets();
                                   return frame;
                               });
}

} // namespace frontdesk
