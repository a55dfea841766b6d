/*
 * Opens the administration's screens as tab pages. RunMenuItem first looks for a page already
 * tagged with the item's number; failing that it adds a page and fills it by run code. Two screens
 * are built directly here, the rest by registered makers that get their data through a
 * TFrameContext. The menu's server and its operator's login and password must be set before an
 * item is chosen, because each new screen takes them at that moment.
 */
#include "modules/steward/shell/TadminMenu.h"

#include "modules/steward/pricelist/Tfr_uslugiPriceWork.h"
#include "modules/steward/shell/StewardState.h"

#include "common/catalog/Tfr_SPRAV_MATERIALOV_NEW.h"
#include "common/entry/FrameMakers.h"
#include "common/foundation/LeftMenu.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/TOperator.h"

#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

#include <memory>

namespace steward {

TadminMenu::TadminMenu(vcl::TWinControl* owner) : common::Tfr_UniversalMenuModul(owner) {}

void TadminMenu::RunMenuItem(int number, int runCode, int /*subId*/) {
    // The item number decides, not the run code, so two items with one run code would get a tab
    // each. An existing screen is only brought forward, with nothing reloaded.
    for (int i = 0; i < RzPageControl1->PageCount(); ++i) {
        auto* page = RzPageControl1->Pages(i);
        if (page->Tag() == number) {
            RzPageControl1->SetActivePage(page);
            return;
        }
    }
    auto* page = new vcl::TRzTabSheet(RzPageControl1);
    page->SetPageControl(RzPageControl1);
    const vcl::TTreeNode* node = Menu().Selected();
    page->SetCaption(node ? node->Text() : std::string());
    page->SetTag(number);
    RzPageControl1->SetActivePage(page);

    auto* server = RemoteServer();
    common::TOperator& op = Operator();
    switch (runCode) {
    case 111005: {
        auto* frame = new Tfr_uslugiPriceWork(page);
        frame->SetServer(server);
        frame->Start();
        // The operator needs its server and login before LoadDoctorByLogin, and ApplyRights comes
        // after that so that it works with the loaded user.
        frame->Operator().SetRemoteServer(server);
        frame->Operator().Login = op.Login;
        frame->Operator().Password = op.Password;
        frame->Operator().LoadDoctorByLogin();
        frame->ApplyRights();
        frame->Show();
        return;
    }
    case 111006: {
        auto* frame = new common::Tfr_SPRAV_MATERIALOV_NEW(page);
        frame->SetServer(server);
        {
            common::TmySQL_Work work(nullptr);
            work.SetRemoteServer(server);
            frame->ClinicId = work.GetClinicID();
        }
        frame->Work().Login = op.Login;
        frame->Work().Password = op.Password;
        frame->LoadMaterials();
        frame->Show();
        return;
    }
    default:
        break;
    }
    auto maker = common::FindFrameMaker(kAdminMenuFamily, std::to_string(runCode));
    if (!maker) return;
    common::TFrameContext context;
    context.Server = server;
    context.Login = op.Login;
    context.Password = op.Password;
    context.RunCode = runCode;
    context.Host = this;
    // Only these three codes cost a call for the group; for the others context.GroupId keeps its
    // default.
    if (runCode == 111001 || runCode == 111002 || runCode == 111003) {
        op.SetRemoteServer(server);
        context.GroupId = op.GetUserGroup();
    }
    if (runCode == 111001) {
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(server);
        op.SetIdGlobalClinic(work.GetClinicID());
        context.Title = op.GetDoctorFIOByLogin(); // the user's display name
    }
    if (runCode == 111002) context.Images = RememberedImages;
    if (runCode == 111004) context.Title = "График работы персонала";
    if (auto* frame = maker(*page, context)) frame->Show();
}

} // namespace steward
