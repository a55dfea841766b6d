// The catalogue's tabs of the reception library.

#include "modules/frontdesk/lists/ListMakers.h"

#include "common/entry/FrameMakers.h"
#include "common/reception/Tfr_listKartsCATALOG.h"
#include "common/reception/Tfr_seachfr.h"
#include "modules/frontdesk/lists/Tfr_incab_karts.h"
#include "modules/frontdesk/lists/ScheduleHosts.h"
#include "modules/frontdesk/lists/Tfr_plando.h"
#include "modules/frontdesk/lists/Tmk_new_WaitSheet.h"

#include "common/foundation/TUserInfo.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/TOperator.h"

#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"

namespace frontdesk {

// Fills the registry of frame makers, pairing a family and a key with a function that turns a
// parent window and a TFrameContext into a ready frame. The makers here run in the same order:
// create the frame with the parent as its owner, hand over the connection and the user, then load
// and return it. The loading call comes last because it works with what was set before it. Where
// the context offers callbacks, the cards in cabinets use them to pass a row out and to let the
// caller reload the frame.
void RegisterListMakers() {
    RegisterResultListMakers(); // the results grid, the journals, the hospital stays, the laboratory
    // the search: connected to the find server, then its settings read with the user's login
    common::RegisterFrameMaker(common::kCatalogueFamily, "1",
                               [](vcl::TWinControl& parent, const common::TFrameContext& c) -> vcl::TControl* {
                                   auto* frame = new common::Tfr_seachfr(&parent);
                                   frame->SetRemoteServer(c.Server);
                                   frame->ConnectFindServer();
                                   frame->Password = c.Password;
                                   // Login and Password must both be set before LoadSettings,
                                   // since the settings are read for that user.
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
                                   // Without a handler in the context the three grids keep the
                                   // double click they were created with. The handler is copied
                                   // into each grid's closure, because `c` is only a reference and
                                   // the click comes long after this maker has returned.
                                   if (c.OnRowDblClick)
                                       for (vcl::TDBGridEh* grid : {frame->DBGridEh1, frame->DBGridEh4, frame->DBGridEh2})
                                           grid->OnDblClick = [grid, open = c.OnRowDblClick](vcl::TObject*) {
                                               // The dataset is looked up at the click, not when
                                               // the handler is bound, so a grid that has been
                                               // given another dataset since then still passes its
                                               // present row.
                                               data::TDataSet* ds = grid->DataSet();
                                               // A grid with no dataset, a closed one or one
                                               // without rows has no current row to open, so a
                                               // double click on an empty cabinet does nothing.
                                               if (ds && ds->Active() && !ds->IsEmpty()) open(*ds);
                                           };
                                   // `Refresh` points to a slot of the caller, which this fills.
                                   // The stored function holds a bare pointer to the frame, so it
                                   // may be called only while the frame exists.
                                   if (c.Refresh) *c.Refresh = [frame] { frame->RefreshLists(); };
                                   frame->LoadCabinets();
                                   return frame;
                               });
    // the waiting list: the connection, the user's login and password, then its rows
    common::RegisterFrameMaker(common::kCatalogueFamily, "70011",
                               [](vcl::TWinControl& parent, const common::TFrameContext& c) -> vcl::TControl* {
                                   auto* frame = new Tmk_new_WaitSheet(&parent);
                                   // The constructor argument makes the parent the owner; this
                                   // maker also places the frame in it and lets it fill the area.
                                   frame->SetParent(&parent);
                                   frame->SetAlign(vcl::alClient);
                                   frame->RemoteServer = c.Server;
                                   // The SQL executor is given the connection separately from the
                                   // frame, and both need it before LoadData.
                                   frame->SQLWork->SetRemoteServer(c.Server);
                                   frame->UserInfo->Login = c.Login;
                                   frame->UserInfo->Password = c.Password;
                                   frame->LoadData();
                                   return frame;
                               });
    // the planned events: the filter lists, then today
    common::RegisterFrameMaker(common::kCatalogueFamily, "70009",
                               [](vcl::TWinControl& parent, const common::TFrameContext& c) -> vcl::TControl* {
                                   auto* frame = new Tfr_plando(&parent);
                                   frame->SetRemoteServer(c.Server);
                                   frame->Login = c.Login;
                                   frame->Password = c.Password;
                                   // The lists come first so that the filters are already filled
                                   // when the events of today are shown.
                                   frame->LoadFilterLists();
                                   frame->ShowToday();
                                   return frame;
                               });
    // the schedule: the operator of the login in the workstation's clinic, then the start
    common::RegisterFrameMaker(common::kCatalogueFamily, "70008",
                               [](vcl::TWinControl& parent, const common::TFrameContext& c) -> vcl::TControl* {
                                   auto* frame = new Tfr_seeRaspNW(&parent);
                                   frame->SetRemoteServer(c.Server);
                                   frame->Login = c.Login;
                                   frame->Password = c.Password;
                                   // A reference, so the lines below fill the frame's own
                                   // operator. StartSchedule copies that operator into the
                                   // schedule, so everything it should carry has to be set before
                                   // that call.
                                   common::TOperator& op = *frame->Operator;
                                   op.Login = c.Login;
                                   op.Password = c.Password;
                                   op.SetRemoteServer(c.Server);
                                   // The worker takes its connection separately from the operator,
                                   // and it must have it before the next line asks it for the
                                   // clinic.
                                   op.Worker().SetRemoteServer(c.Server);
                                   op.SetIdGlobalClinic(op.Worker().GetClinicID());
                                   // Asked for after the login, the connection and the clinic are
                                   // in place. The start writes this value to its log as the
                                   // operator's global login.
                                   op.AuthorUserId = op.GetAuthorUserID();
                                   // If the schedule server cannot be opened, the start ends early
                                   // without an exception, and the tab is still returned, with its
                                   // schedule not loaded.
                                   frame->StartSchedule();
                                   return frame;
                               });
    // the main window's schedule frame by its class name
    common::RegisterFrameMaker("frontdesk", "Tfr_seeRasp",
                               [](vcl::TWinControl& parent, const common::TFrameContext& c) -> vcl::TControl* {
                                   auto* frame = new Tfr_seeRasp(&parent);
                                   frame->SetRemoteServer(c.Server);
                                   frame->Login = c.Login;
                                   frame->Password = c.Password;
                                   // The operator needs no filling here: this frame's
                                   // StartSchedule passes Login, Password and the connection on to
                                   // it, so those three must be set first.
                                   frame->StartSchedule();
                                   return frame;
                               });
}

} // namespace frontdesk
