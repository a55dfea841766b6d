// The user data editor and its ten pages.

#include "modules/steward/access/UserData.h"
#include "modules/steward/access/UserLinks.h"
#include "modules/steward/access/UserPages.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TDataSource.h"
#include "vcl/DataComponents.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/VendorClasses.h"

namespace steward {

using common::Tmk_MenuPages;
using common::Tmk_Page;
using common::TPageKind;

namespace {

remote::TCustomRemoteServer* Server(Tmk_MenuPages& menu) {
    return menu.Worker().RemoteServer();
}

// The user's number from the bound row: the text "57" gives 57, and an empty text gives 0, because
// std::stoi throws when it finds no digits.
int UserCode(Tmk_MenuPages& menu) {
    const std::string code = RecordDoctorId(menu.Record());
    return code.empty() ? 0 : std::stoi(code);
}

// The cast gives null when the page's frame is of another class. The refreshers below dereference
// the result unchecked, so the class named there must be the one that the same key's maker
// creates.
template <class Page> Page* As(Tmk_Page& page) {
    return dynamic_cast<Page*>(page.PageFrame);
}

// A page of the bound fields only.
template <class Page> TPageKind BoundPage() {
    // Only the maker is supplied and the refresher stays empty: the page has nothing of its own to
    // load, and its controls read the menu's record through dsclMainData.
    return {[](Tmk_MenuPages& menu, Tmk_Page&) -> vcl::TControl* {
                auto* f = new Page(&menu);
                f->dsclMainData->SetDataSet(menu.Record());
                return f;
            },
            {}};
}

// Shared by the maker and the refresher of the main data page. Server and clinic are assigned
// before LoadLookups so that the lookups load with the current values.
void RefreshMainData(Tmk_MenuPages& menu, Tfr_edit_user_01& f) {
    f.Worker().SetRemoteServer(Server(menu));
    f.ClinicId = menu.Worker().GetClinicID();
    f.LoadLookups();
}

// The list and its SQLWork each hold their own server pointer, so both are set. UserCode and
// ClinicId must precede LoadData, which writes them into the query text; set later, they would
// leave the previous user's specialities on show.
void RefreshSpecialities(Tmk_MenuPages& menu, Tfr_edit_user_09& f) {
    f.List->RemoteServer = Server(menu);
    f.List->SQLWork->SetRemoteServer(Server(menu));
    f.List->UserCode = UserCode(menu);
    f.List->ClinicId = menu.Worker().GetClinicID();
    f.List->LoadData();
}

// Leaves the server alone: the maker of the stock page assigns it before the first call, and later
// visits go on using it.
void RefreshStock(Tmk_MenuPages& menu, Tfr_edit_user_05& f) {
    f.ClinicId = menu.Worker().GetClinicID();
    f.LoadStocks();
}

// Same order as for the specialities: both server pointers, then clinic and user, and the load
// last, since the query is built from these values.
void RefreshSubscribers(Tmk_MenuPages& menu, TmkUserTelegram_Subscribers& list) {
    list.RemoteServer = Server(menu);
    list.SQLWork->SetRemoteServer(Server(menu));
    list.ClinicId = menu.Worker().GetClinicID();
    list.UserCode = UserCode(menu);
    list.LoadData();
}

} // namespace

// Registers a pair of functions under each menu key: the first builds the page when its item is
// first chosen, the second brings an existing page up to date. Nothing is built here, so the
// constructor needs neither a server nor a bound row.
Tmk_UserDataPages::Tmk_UserDataPages(vcl::TComponent* owner) : common::T_mkrtu_FormPageMenu(owner) {
    Tmk_MenuPages& menu = MenuPages();
    using namespace userpages;
    menu.SetPageKind(kMainData, {[](Tmk_MenuPages& m, Tmk_Page&) -> vcl::TControl* {
                                     auto* f = new Tfr_edit_user_01(&m);
                                     // The record is bound before the lookups are loaded, here and
                                     // in the makers below that load data.
                                     f->dsclMainData->SetDataSet(m.Record());
                                     RefreshMainData(m, *f);
                                     return f;
                                 },
                                 [](Tmk_MenuPages& m, Tmk_Page& p) { RefreshMainData(m, *As<Tfr_edit_user_01>(p)); }});
    menu.SetPageKind(kSpecialities, {[](Tmk_MenuPages& m, Tmk_Page&) -> vcl::TControl* {
                                         auto* f = new Tfr_edit_user_09(&m);
                                         f->dsclMainData->SetDataSet(m.Record());
                                         RefreshSpecialities(m, *f);
                                         // The handler keeps a reference to the menu, not a copy.
                                         // The menu is also the owner of the page, so the
                                         // reference holds for as long as the button can be
                                         // clicked.
                                         f->List->RzToolButton2->OnClick = [&m](vcl::TObject*) {
                                             m.OpenSpecialitiesBook();
                                         };
                                         return f;
                                     },
                                     [](Tmk_MenuPages& m, Tmk_Page& p) {
                                         RefreshSpecialities(m, *As<Tfr_edit_user_09>(p));
                                     }});
    menu.SetPageKind(kCategories, {[](Tmk_MenuPages& m, Tmk_Page&) -> vcl::TControl* {
                                       auto* f = new Tfr_edit_user_06(&m);
                                       f->dsclMainData->SetDataSet(m.Record());
                                       // The server is handed over only here, to the worker and to
                                       // the frame's own Server field. The refresher calls nothing
                                       // but LoadCategories, so both must be set before the first
                                       // load.
                                       f->Worker().SetRemoteServer(Server(m));
                                       f->Server = Server(m);
                                       f->LoadCategories();
                                       f->List->RzToolButton2->OnClick = [&m](vcl::TObject*) {
                                           m.OpenCategoriesBook();
                                       };
                                       return f;
                                   },
                                   [](Tmk_MenuPages&, Tmk_Page& p) { As<Tfr_edit_user_06>(p)->LoadCategories(); }});
    // These four pages have no lists to load, so the shared maker serves them and coming back to
    // them runs no refresher.
    menu.SetPageKind(kPowerOfAttorney, BoundPage<Tfr_edit_user_08>());
    menu.SetPageKind(kRevenue, BoundPage<Tfr_edit_user_04>());
    menu.SetPageKind(kRecording, BoundPage<Tfr_edit_user_03>());
    menu.SetPageKind(kBills, BoundPage<Tfr_edit_user_02>());
    menu.SetPageKind(kFiles, {[](Tmk_MenuPages& m, Tmk_Page&) -> vcl::TControl* {
                                  auto* f = new Tfr_edit_user_07(&m);
                                  f->dsclMainData->SetDataSet(m.Record());
                                  // Must precede LoadFiles; the refresher repeats only the load
                                  // and relies on this assignment.
                                  f->Worker().SetRemoteServer(Server(m));
                                  f->LoadFiles();
                                  return f;
                              },
                              [](Tmk_MenuPages&, Tmk_Page& p) { As<Tfr_edit_user_07>(p)->LoadFiles(); }});
    menu.SetPageKind(kStock, {[](Tmk_MenuPages& m, Tmk_Page&) -> vcl::TControl* {
                                  auto* f = new Tfr_edit_user_05(&m);
                                  f->dsclMainData->SetDataSet(m.Record());
                                  // RefreshStock does not set the server, so it has to be in place
                                  // before that call.
                                  f->Worker().SetRemoteServer(Server(m));
                                  RefreshStock(m, *f);
                                  return f;
                              },
                              [](Tmk_MenuPages& m, Tmk_Page& p) { RefreshStock(m, *As<Tfr_edit_user_05>(p)); }});
    menu.SetPageKind(kSubscribers, {[](Tmk_MenuPages& m, Tmk_Page&) -> vcl::TControl* {
                                        auto* f = new Tmk_panel_UserTelegram_Subscribers(&m);
                                        // This page has no data source to bind. It learns whose
                                        // subscribers to show from the user code that
                                        // RefreshSubscribers reads out of the menu's record, so
                                        // each visit must pass through that function.
                                        RefreshSubscribers(m, *f->List);
                                        return f;
                                    },
                                    [](Tmk_MenuPages& m, Tmk_Page& p) {
                                        RefreshSubscribers(m, *As<Tmk_panel_UserTelegram_Subscribers>(p)->List);
                                    }});
}

Tmk_UserDataPages::~Tmk_UserDataPages() = default;

Tfr_edit_UserData::Tfr_edit_UserData(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // Creates the components that the two lookups below search for by name, so it has to come
    // first.
    vcl::ReadFormFile(*this, "Tfr_edit_UserData.vfm");
    dsclMainData = &vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsclMainData")->Source();
    myImList = vcl::FindAs<vcl::TImageList>(*this, "myImList");
    // The frame is both owner and parent of the page menu: as owner it frees it, as parent it
    // shows it.
    Pages = new Tmk_UserDataPages(this);
    Pages->SetParent(this);
    Pages->SetAlign(vcl::alClient);
}

Tfr_edit_UserData::~Tfr_edit_UserData() {
    // Announces the destruction while this object is still complete, before the base destructor
    // runs. In the VCL this marks the component and the components it owns as being destroyed.
    Destroying();
}

} // namespace steward
