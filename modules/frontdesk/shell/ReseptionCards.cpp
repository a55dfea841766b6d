// The reception window's card opening, quick access strip, calls panel and quick price panel.
//
// OpenCard (kind, card): KartaSee_Global of clientcards with the open code of the kind ("R001".."R004",
// empty for another), the clinic from the executor (a failure is shown and the call goes on with an
// empty clinic) and an empty extra text; the library is freed on every path. Quick access items: caption
// "PINFO", image by "idTypeCodeKart" (0: 1, 1: 4, 2: 12, else none), data texts card and row id.

#include "modules/frontdesk/shell/Tfrm_Reseption.h"
#include "modules/frontdesk/money/Tfr_QweekPrice.h"

#include "common/entry/ClientCards.h"
#include "common/entry/FrameMakers.h"
#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/Tfr_listCalls.h"
#include "common/reception/Tfr_listKartsCATALOG.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/ListView.h"
#include "vcl/StatusControls.h"
#include "vcl/VendorClasses.h"

#include <memory>

namespace frontdesk {

namespace {

int QuickImage(int kind) {
    switch (kind) {
    case 0:
        return 1;
    case 1:
        return 4;
    case 2:
        return 12;
    default:
        return -1;
    }
}

// KartaSee_Global with the failures' texts; the library is freed on return.
void SeeCardGlobal(const std::string& login, const std::string& password, const std::string& card,
                   const std::string& openCode, const std::string& clinic, common::Server server) {
    auto lib = common::TModuleLibrary::Open(common::kClientCardsLibrary);
    if (!lib) return;
    auto see = lib->Function<common::TKartaSee_Global>("KartaSee_Global");
    if (!see) return;
    const std::string l = common::ToEntryText(login), p = common::ToEntryText(password), k = common::ToEntryText(card),
                      o = common::ToEntryText(openCode), g = common::ToEntryText(clinic);
    try {
        see(vcl::Application->Handle(), l.c_str(), p.c_str(), k.c_str(), o.c_str(), g.c_str(), "", server);
    } catch (const std::exception& e) {
        vcl::MessageDlg(std::string("Ошибка в выполнении функции KartaSee_Global ") + e.what(), vcl::mtError,
                        vcl::mbOK);
    }
}

} // namespace

void Tfrm_Reseption::OpenCard(int kind, const std::string& card) {
    std::string clinic;
    try {
        clinic = work_->GetClinicID();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
    }
    SeeCardGlobal(Login, Password, card, common::CardOpenCode(kind), clinic, server_);
}

std::string Tfrm_Reseption::GetClinicIdText() {
    rtl::Variant result;
    server_->AppServer()->Call("MakeProvider", {std::string("clonlygid"), com::ByRef(result)});
    data::TClientDataSet ds;
    ds.SetProviderName("dsclonlygid");
    ds.SetRemoteServer(server_);
    ds.SetCommandText("select dbo.getClinicID()");
    ds.Open();
    return ds.Fields()[0].AsString();
}

void Tfrm_Reseption::NewCard() {
    std::string clinic;
    try {
        clinic = GetClinicIdText();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
    }
    SeeCardGlobal(Login, Password, "XX-XXX-XXXXXX", "R001", clinic, server_);
}

// ---- the quick access strip

void Tfrm_Reseption::LoadQuickAccess() {
    lvQuickAccess->Clear();
    std::string clinic;
    try {
        clinic = work_->GetClinicID();
    } catch (const rtl::Exception&) {
    }
    data::TClientDataSet ds;
    work_->OpenQuery(common::TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;",
                                                 "declare @mklog nvarchar(50);",
                                                 "set @mklog=" + common::TmySQL_Work::Quoted(Login) + ";",
                                                 "set @idglobal_clinic=" + common::TmySQL_Work::Quoted(clinic) + ";",
                                                 "exec dbo.prsys_reception_hotlistKartsOfDoctor @idglobal_clinic,@mklog;"}),
                     "cledfswdeqo", ds);
    work_->ShowErrors();
    if (!ds.Active()) return;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        auto* item = lvQuickAccess->AddItem();
        item->SetCaption(ds.FieldByName("PINFO").AsString());
        const auto& kind = ds.FieldByName("idTypeCodeKart");
        item->SetImageIndex(kind.IsNull() ? -1 : QuickImage(kind.AsInteger()));
        item->SubItems() = {ds.FieldByName("IDKART").AsString(), ds.FieldByName("id").AsString()};
    }
}

void Tfrm_Reseption::DeleteQuickAccessCard(const std::string& id) {
    rtl::Variant result;
    server_->AppServer()->Call("MakeProvider", {std::string("cldelhotcs"), com::ByRef(result)});
    data::TClientDataSet ds;
    ds.SetProviderName("dscldelhotcs");
    ds.SetRemoteServer(server_);
    ds.SetCommandText("exec dbo.pr_hotcard_delete " + common::TmySQL_Work::Quoted(id));
    ds.Execute();
    LoadQuickAccess();
}

void Tfrm_Reseption::ToggleQuickAccess() {
    if (RzPanel3->Visible()) {
        RzPanel3->Hide();
        RzGlyphStatus4->SetFillColor(static_cast<vcl::TColor>(14079702));
        RzGlyphStatus4->SetImageIndex(24);
        return;
    }
    RzPanel3->SetHeight(150);
    LoadQuickAccess();
    RzPanel3->Show();
    RzGlyphStatus4->SetFillColor(static_cast<vcl::TColor>(16704736));
    RzGlyphStatus4->SetImageIndex(23);
}

void Tfrm_Reseption::btnQuickRefreshClick(vcl::TObject*) {
    LoadQuickAccess();
}

void Tfrm_Reseption::btnQuickDeleteClick(vcl::TObject*) {
    auto* item = lvQuickAccess->Selected();
    if (!item || item->SubItems().size() < 2) return;
    DeleteQuickAccessCard(item->SubItems()[1]);
}

void Tfrm_Reseption::lvQuickAccessKeyDown(vcl::TObject* sender, int& Key, vcl::TShiftState) {
    if (Key == vcl::VK_DELETE) btnQuickDeleteClick(sender);
}

void Tfrm_Reseption::imgQuickCloseClick(vcl::TObject*) {
    if (RzPanel3->Visible()) ToggleQuickAccess();
}

void Tfrm_Reseption::lvQuickAccessDblClick(vcl::TObject*) {
    auto* item = lvQuickAccess->Selected();
    if (!item || item->SubItems().empty()) return;
    OpenCard(2, item->SubItems()[0]);
}

// ---- the calls and price panels

void Tfrm_Reseption::ShowCallsPanel() {
    rzCallsPanel->Show();
    rzCallsPanel->BringToFront();
    CallsFrame->SetRemoteServer(server_);
    CallsFrame->LoadCalls();
    CallsFrame->DBGridEh1->OnDblClick = [this](vcl::TObject*) {
        try {
            auto& calls = CallsFrame->Calls();
            if (!calls.Active() || calls.IsEmpty()) return;
            auto* field = calls.FindField("IDKART_P");
            if (!field || field->IsNull()) return;
            OpenCard(2, field->AsString());
        } catch (const std::exception&) {
        }
    };
}

void Tfrm_Reseption::rzCallsHeaderMouseMove(vcl::TObject*, vcl::TShiftState, int, int) {
    vcl::ReleaseCapture();
    rzCallsPanel->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
}

void Tfrm_Reseption::imgCallsCloseClick(vcl::TObject*) {
    rzCallsPanel->Hide();
}

Tfr_QweekPrice* Tfrm_Reseption::QuickPrice() const {
    for (int i = 0; rzPriceClient && i < rzPriceClient->ControlCount(); ++i)
        if (auto* frame = dynamic_cast<Tfr_QweekPrice*>(rzPriceClient->Controls(i))) return frame;
    return nullptr;
}

void Tfrm_Reseption::ShowQuickPrice() {
    auto& catalogue = EnsureCatalogue();
    if (auto* quick = QuickPrice()) {
        quick->CreateAndOpenFindServer();
        quick->PrintForm = &catalogue.PrintForm();
        quick->PrintWebForm = &catalogue.PrintWebForm();
    }
    rzQweekBillPanel->Show();
    rzQweekBillPanel->BringToFront();
}

void Tfrm_Reseption::CloseQuickPrice() {
    rzQweekBillPanel->Hide();
    if (auto* quick = QuickPrice()) quick->CloseFindServer();
}

void Tfrm_Reseption::rzPriceHeaderMouseMove(vcl::TObject*, vcl::TShiftState, int, int) {
    vcl::ReleaseCapture();
    rzQweekBillPanel->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
}

void Tfrm_Reseption::imgPriceCloseClick(vcl::TObject*) {
    CloseQuickPrice();
}

} // namespace frontdesk
