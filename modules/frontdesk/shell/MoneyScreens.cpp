// The makers of the reception's money panels and tabs: the list of bills, the payments, the documents to pay, the SMS and information panels, the materials control, the quick bill, the daily summary reports and the statistics window.

#include "modules/frontdesk/shell/MoneyScreens.h"
#include "modules/frontdesk/money/MaterialsControl.h"
#include "modules/frontdesk/money/Tfr_ListPaysNewSystem.h"
#include "modules/frontdesk/money/Tfr_QweekPrice.h"
#include "modules/frontdesk/money/Tfr_listDocumsForBillAndPay.h"
#include "modules/frontdesk/money/TmkSee_ListBills.h"
#include "modules/frontdesk/money/Tmk_InfoSystemPanel.h"
#include "modules/frontdesk/money/Tmk_SMSInfo.h"
#include "modules/frontdesk/report/StatisticPages.h"
#include "modules/frontdesk/report/Tfr_workWith_NewSvodOtchet.h"
#include "modules/frontdesk/shell/Tfrm_Reseption.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/SMSConnect.h"
#include "common/reception/Tfr_listKartsCATALOG.h"

#include "rtl/Exception.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"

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

// The catalogue's tab of the documents to pay: a double click opens the row's card, the catalogue's
// refresh reloads the list keeping the row.
vcl::TControl* MakeDocumentsToPay(vcl::TWinControl& parent, const common::TFrameContext& context) {
    auto* frame = new Tfr_listDocumsForBillAndPay(&parent);
    frame->Server = context.Server;
    frame->Login = context.Login;
    frame->Password = context.Password;
    frame->LoadList();
    if (context.OnRowDblClick) {
        auto open = context.OnRowDblClick;
        auto* grid = frame->Grid;
        grid->DBGridEh1->OnDblClick = [open, grid](vcl::TObject*) {
            if (auto* row = grid->CurrentDataSet(); row && row->Active() && !row->IsEmpty()) open(*row);
        };
    }
    if (context.Refresh) {
        auto* grid = frame->Grid;
        *context.Refresh = [grid] { grid->RefreshData(); };
    }
    return frame;
}

// The payments list in its pop-up panel: its caption and filters, errors ignored; loaded on "Смотреть".
vcl::TControl* MakePayments(vcl::TWinControl& parent, const common::TFrameContext& context) {
    auto* list = new Tfr_ListPaysNewSystem(&parent);
    list->Login = context.Login;
    list->SetRemoteServer(context.Server);
    if (auto* window = dynamic_cast<Tfrm_Reseption*>(context.Host)) list->SetRemoteServer(window->Server());
    try {
        list->LoadCaption();
    } catch (const rtl::Exception&) {
    }
    try {
        list->LoadFilters();
    } catch (const rtl::Exception&) {
    }
    return list;
}

// The quick bill of the price panel: made once with the window; the window opens its search server each
// time it shows the panel.
vcl::TControl* MakeQuickPrice(vcl::TWinControl& parent, const common::TFrameContext&) {
    return new Tfr_QweekPrice(&parent);
}

// The daily summary reports in their pop-up panel: the list loaded, the catalogue's document window for
// the prints, the right to delete a sent report's automatic receipts (refused when it cannot be asked); a
// failure of these steps is shown with its text.
vcl::TControl* MakeSummaryReports(vcl::TWinControl& parent, const common::TFrameContext& context) {
    auto* frame = new Tfr_workWith_NewSvodOtchet(&parent);
    frame->SetParent(&parent);
    frame->SetAlign(vcl::alClient);
    auto* window = dynamic_cast<Tfrm_Reseption*>(context.Host);
    try {
        frame->RemoteServer = window ? window->Server() : context.Server;
        frame->LoadReportList();
        frame->DoctorLogin = context.Login;
        if (window) {
            if (!window->Login.empty()) frame->DoctorLogin = window->Login;
            if (auto* catalogue = window->Catalogue()) {
                frame->PrintForm = &catalogue->PrintForm();
                frame->PrintWebForm = &catalogue->PrintWebForm();
            }
            try {
                frame->CanDeleteSentReceipts = window->CheckButtonRight(rights::kDeleteSentReports);
            } catch (const rtl::Exception&) {
                frame->CanDeleteSentReceipts = false;
            }
        }
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(e.Message());
    }
    return frame;
}

// The statistics window's page menu: its menu strip shown, the connection, the menu loaded.
vcl::TControl* MakeStatistics(vcl::TWinControl& parent, const common::TFrameContext& context) {
    auto* pages = new Tmk_StatisticMenuPages(&parent);
    pages->SetParent(&parent);
    pages->SetAlign(vcl::alClient);
    pages->RzPanel8->Show();
    pages->PageSetId = "992D33D5-EDFF-4B60-B6DC-5626436EAB13";
    auto* window = dynamic_cast<Tfrm_Reseption*>(context.Host);
    pages->Worker().SetRemoteServer(window ? window->Server() : context.Server);
    pages->Open();
    return pages;
}

vcl::TControl* MakeSmsInfo(vcl::TWinControl& parent, const common::TFrameContext& context) {
    auto* info = new Tmk_SMSInfo(&parent);
    info->SetParent(&parent);
    info->SetAlign(vcl::alClient);
    info->Sms->SetRemoteServer(context.Server);
    return info;
}

vcl::TControl* MakeInfoSystem(vcl::TWinControl& parent, const common::TFrameContext& context) {
    auto* info = new Tmk_InfoSystemPanel(&parent);
    info->SetParent(&parent);
    info->SetAlign(vcl::alClient);
    info->SetRemoteServer(context.Server);
    return info;
}

// The materials control list: loaded at the first click on its status item; a double click opens the
// row's card.
vcl::TControl* MakeControlMaterials(vcl::TWinControl& parent, const common::TFrameContext& context) {
    auto* list = new Tmkrt_ControlMaterials(&parent);
    list->SetParent(&parent);
    list->RemoteServer = context.Server;
    if (auto* window = dynamic_cast<Tfrm_Reseption*>(context.Host))
        list->OpenCard = [window](const std::string& card) { window->OpenCard(2, card); };
    return list;
}

} // namespace

void RegisterMoneyScreens() {
    RegisterMissing(kPanels, "TmkSee_ListBills", MakeBills);
    RegisterMissing(common::kCatalogueFamily, "70007", MakeDocumentsToPay);
    RegisterMissing(kPanels, "Tfr_ListPaysNewSystem", MakePayments);
    RegisterMissing(kPanels, "Tfr_QweekPrice", MakeQuickPrice);
    RegisterMissing(kPanels, "Tfr_workWith_NewSvodOtchet", MakeSummaryReports);
    RegisterMissing(kPanels, "Tmk_StatisticMenuPages", MakeStatistics);
    RegisterMissing(kPanels, "Tmk_SMSInfo", MakeSmsInfo);
    RegisterMissing(kPanels, "Tmk_InfoSystemPanel", MakeInfoSystem);
    RegisterMissing(kPanels, "Tmkrt_ControlMaterials", MakeControlMaterials);
}

} // namespace frontdesk
