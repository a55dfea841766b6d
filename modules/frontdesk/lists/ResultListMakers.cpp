// The makers of the results grid, the journals, the hospital stays and the laboratory (ListMakers.h).

#include "modules/frontdesk/lists/ListMakers.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/Tfr_listKartsCATALOG.h"
#include "modules/frontdesk/lists/Tfr_GridSeeResults.h"
#include "modules/frontdesk/lists/Tmks_Jurnals.h"
#include "modules/frontdesk/lists/Tmkrt_Stationar.h"
#include "modules/frontdesk/lab/Tmkrt_LaboratLists.h"
#include "modules/frontdesk/lab/Tfr_LabNapravRegistartion.h"
#include "modules/frontdesk/lab/Tfr_JurnalLaborator.h"
#include "common/foundation/TUserInfo.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"

namespace frontdesk {

namespace {

// The catalogue's default grid: a catalogue node connects it to the client-search server, a cabinet node
// gives it the module's connection; then the layout, the rows and the run code's buttons.
vcl::TControl* MakeResultsGrid(vcl::TWinControl& parent, const common::TFrameContext& c) {
    auto* frame = new Tfr_GridSeeResults(&parent);
    if (c.UseFindServer)
        frame->CreateAndOpenFindServer();
    else
        frame->SetRemoteServer(c.Server);
    frame->Filial = c.ClinicNumber;
    frame->RunCode = c.RunCode;
    frame->CabinetNumber = c.CabinetId;
    frame->CabinetMode = c.CabinetMode;
    frame->Login = c.Login;
    frame->Password = c.Password;
    frame->TableId = c.TableKey;
    if (!c.CabinetMode) {
        frame->DateBegin = rtl::TDateTime(c.PeriodBegin);
        frame->DateEnd = rtl::TDateTime(c.PeriodEnd);
    }
    frame->LoadLayout();
    frame->LoadResults();
    if (c.ButtonsSet) {
        // the catalogue's order: new, edit, delete, move, period, "Все "
        const auto& b = c.Buttons;
        frame->SetButtons(b[0], b[1], b[5], b[4], b[3], b[2]);
    }
    if (c.ShowAccountPanes) frame->ShowAccountPanes();
    // the catalogue's own handler only for the list of cabinets; every other list opens its cards
    if (c.RunCode == 100001 && c.OnRowDblClick)
        frame->OnRowDblClick = [frame, open = c.OnRowDblClick] { open(frame->Result()); };
    if (c.Refresh) *c.Refresh = [frame] { frame->LoadResults(); };
    return frame;
}

// The journals: the connection for the frame and its executor, the login, the clinic, the journal image
// list where the catalogue lends it, the catalogue's card opening where it binds one; then the load.
template <class Journal> Journal* MakeJournal(vcl::TWinControl& parent, const common::TFrameContext& c) {
    auto* frame = new Journal(&parent);
    frame->RemoteServer = c.Server;
    frame->SQLWork->SetRemoteServer(c.Server);
    frame->SQLWork->Login = c.Login;
    frame->SQLWork->Password = c.Password;
    frame->ClinicId = frame->SQLWork->GetClinicID();
    frame->SQLWork->ClinicId = frame->ClinicId;
    if (c.Images) frame->SetJournalImages(c.Images);
    if (c.OnRowDblClick) frame->OnRowDblClick = c.OnRowDblClick;
    if (c.Refresh) *c.Refresh = [frame] { frame->RefreshData(); };
    return frame;
}

vcl::TControl* MakeAmbulatoryJournal(vcl::TWinControl& parent, const common::TFrameContext& c) {
    auto* frame = MakeJournal<Tmks_JurnalAmbulator>(parent, c);
    try {
        frame->SQLWork->UserId = std::stoi(frame->SQLWork->GetUserIdByLogin(c.Login, frame->ClinicId));
    } catch (const std::exception&) {
        frame->SQLWork->UserId = 0;
    }
    frame->OnRowDblClick = nullptr; // it opens its cards itself
    frame->LoadData();
    return frame;
}

vcl::TControl* MakeDocumentsJournal(vcl::TWinControl& parent, const common::TFrameContext& c) {
    auto* frame = MakeJournal<Tmks_JurnalDocuments>(parent, c);
    frame->LoadData();
    return frame;
}

vcl::TControl* MakePrescriptionJournal(vcl::TWinControl& parent, const common::TFrameContext& c) {
    auto* frame = MakeJournal<Tmks_Prescription_forms>(parent, c);
    frame->SetClinic(frame->ClinicId);
    frame->LoadLinkSettings();
    frame->LoadData();
    return frame;
}

} // namespace

// The stays list in the window's hospital container: the window's connection, its picture list and its
// document view; the window reloads it on every click of its status item.
vcl::TControl* MakeStays(vcl::TWinControl& parent, const common::TFrameContext& c) {
    auto* frame = new Tmkrt_StationarDocuments(&parent);
    frame->RemoteServer = c.Server;
    frame->SQLWork->SetRemoteServer(c.Server);
    frame->SQLWork->Login = c.Login;
    frame->SQLWork->Password = c.Password;
    frame->Pictures = c.Images;
    frame->ViewContainer = c.ViewContainer;
    frame->View = c.View;
    if (c.Refresh) *c.Refresh = [frame] { frame->LoadData(); };
    return frame;
}

// The laboratory registers in the window's pop-up panel: the window's connection, the user; the
// directions of a register open in a panel of the window.
vcl::TControl* MakeLabRegisters(vcl::TWinControl& parent, const common::TFrameContext& c) {
    auto* frame = new Tmkrt_LaboratReestr(&parent);
    frame->RemoteServer = c.Server;
    frame->SQLWork->SetRemoteServer(c.Server);
    frame->Window = dynamic_cast<vcl::TWinControl*>(c.Host);
    frame->LoadData();
    frame->UserInfo->Login = c.Login;
    frame->UserInfo->Password = c.Password;
    return frame;
}

// The doctors' directions in the window's pop-up panel.
vcl::TControl* MakeDirections(vcl::TWinControl& parent, const common::TFrameContext& c) {
    auto* frame = new Tmkrt_Directions(&parent);
    frame->RemoteServer = c.Server;
    frame->SQLWork->SetRemoteServer(c.Server);
    frame->UserInfo->Login = c.Login;
    frame->UserInfo->Password = c.Password;
    frame->UserInfo->RemoteServer = c.Server;
    frame->SetClinic(frame->SQLWork->GetClinicID());
    frame->LoadData();
    return frame;
}

// The registration of a partner's laboratory direction in the window's floating panel: the connection,
// a clean form, the user, and the user's key in the clinic.
vcl::TControl* MakeLabRegistration(vcl::TWinControl& parent, const common::TFrameContext& c) {
    auto* frame = new TLab_Napravlenie(&parent);
    frame->Worker().SetRemoteServer(c.Server);
    frame->ResetForm();
    frame->Worker().Login = c.Login;
    frame->Worker().Password = c.Password;
    try {
        frame->UserKey = frame->Worker().GetClinicUserIdByLogin(c.Login, frame->Worker().GetClinicID());
    } catch (const std::exception&) {
        frame->UserKey.clear();
    }
    return frame;
}

// The laboratory journal: the connection, the user and the clinic for its executor, the catalogue's
// print form and its view; then the journal of today.
vcl::TControl* MakeLabJournal(vcl::TWinControl& parent, const common::TFrameContext& c) {
    auto* frame = new Tfr_JurnalLaborator(&parent);
    frame->Worker().SetRemoteServer(c.Server);
    frame->Worker().Login = c.Login;
    frame->Worker().Password = c.Password;
    try {
        frame->Worker().ClinicId = frame->Worker().GetClinicID();
    } catch (const std::exception&) {
    }
    if (auto* catalogue = dynamic_cast<common::Tfr_listKartsCATALOG*>(c.Host)) {
        frame->PrintForm = &catalogue->PrintForm();
        frame->PrintView = &catalogue->PrintWebForm();
    }
    frame->Images = c.Images;
    if (c.Refresh) *c.Refresh = [frame] { frame->ReloadJournal(); };
    frame->LoadJournal();
    return frame;
}

void RegisterResultListMakers() {
    common::RegisterFrameMaker(common::kCatalogueFamily, "700015", MakeLabJournal);
    common::RegisterFrameMaker("frontdesk.panel", "TLab_Napravlenie", MakeLabRegistration);
    common::RegisterFrameMaker("frontdesk.panel", "Lab_Registers", MakeLabRegisters);
    common::RegisterFrameMaker("frontdesk.panel", "Tmk_panelDirections", MakeDirections);
    common::RegisterFrameMaker("frontdesk.panel", "Tmkrt_StationarDocuments", MakeStays);
    common::RegisterFrameMaker(common::kCatalogueFamily, common::kResultsGridMaker, MakeResultsGrid);
    common::RegisterFrameMaker(common::kCatalogueFamily, "135", MakeAmbulatoryJournal);
    common::RegisterFrameMaker(common::kCatalogueFamily, "141", MakeDocumentsJournal);
    common::RegisterFrameMaker(common::kCatalogueFamily, "700017", MakePrescriptionJournal);
}

} // namespace frontdesk
