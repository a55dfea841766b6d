/*
 * Shows a menu of statistics reports and opens the chosen one in the panel below. A static table
 * ties each menu item to a screen and its parameters; the constructor gives the items their click
 * handlers from it, and a click runs Choose, which finds the screen's maker, prepares the server
 * data where needed, empties the panel and builds the screen. Server, login, password and group
 * are filled in after construction by the maker registered at the end, and are read only on a
 * click.
 */
#include "modules/steward/statistics/Tfr_svodstat.h"

#include "common/entry/FrameMakers.h"
#include "common/frames/ItemDrawer.h"
#include "common/statistics/StatisticsFamily.h"

#include "com/Dispatch.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/MenuToolBar.h"
#include "vcl/StdCtrls.h"

namespace steward {

// The click handlers keep references to the rows, so the table has to stay static and unchanged
// after it is built. Rows can share a screen and differ only in the number: N31 and N32 both open
// Tfr_statdiag, with run codes 1 and 2. E1 reads as: not this month, run code 1, no species
// preparation, clinic key 1.
const std::vector<Tfr_svodstat::Report>& Tfr_svodstat::Reports() {
    // item, screen, this month, mode or type, prepare the species, clinic key
    static const std::vector<Report> reports = {
        {"N11", "Tfr_globalddd"},
        {"N12", "Tfr_statvids", false, 0, true},
        {"N13", "Tfr_vosrastgr"},
        {"N14", "Tfr_graficssee"},
        {"N21", "Tfr_dinamvisits"},
        {"N22", "Tfr_listnonvisits", false, 1},
        {"N31", "Tfr_statdiag", false, 1},
        {"N32", "Tfr_statdiag", false, 2},
        {"N33", ""},
        {"N34", "Tfr_diagonvids", true},
        {"N41", "Tfr_contruser"},
        {"N42", "Tfr_listnonvisits", false, 2},
        {"N43", "Tfr_listnonvisits", false, 3},
        {"N44", "Tfr_listnonvisits", false, 4},
        {"N45", "Tfr_listnonvisits", false, 5},
        {"N51", "Tfr_actions"},
        {"N61", "Tfr_uchCalls"},
        {"P1", "Tfr_listkindov"},
        {"P2", "Tfr_dinnaprav", true},
        {"P3", "Tfr_ambul"},
        {"P4", "Tfr_jurnalMaterialov"},
        {"P5", ""},
        {"S1", "Tfr_universalsql", true, 6},
        {"S2", "Tfr_universalsql", true, 9},
        {"M11", "Tfr_universalsql", true, 1},
        {"M12", "Tfr_universalsql", true, 2},
        {"M13", "Tfr_universalsql", true, 3},
        {"M14", "Tfr_universalsql", true, 4},
        {"M2", ""},
        {"U1", "Tfr_groupus", false, 1},
        {"U2", "Tfr_groupus", false, 2},
        {"U3", "Tfr_chargraf", true},
        {"U4", "Tfr_universalsql", true, 5},
        {"E1", "Tfr_ungraf", false, 1, false, 1},
        {"E2", "Tfr_chisloVis", true},
        {"E3", "Tfr_grdiagramm"},
    };
    return reports;
}

Tfr_svodstat::Tfr_svodstat(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_svodstat.vfm");
    // The owner also becomes the parent when it is a window control; with any other owner the
    // frame has no parent until the caller sets one.
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    MainMenu1 = vcl::FindAs<vcl::TMainMenu>(*this, "MainMenu1");
    MenuBar = vcl::FindAs<vcl::TMenuToolBar>(*this, "MenuBar");
    gbWork = vcl::FindAs<vcl::TGroupBox>(*this, "gbWork");
    pnWork = vcl::FindAs<vcl::TPanel>(*this, "pnWork");
    // the menu bar's look: the shared item drawer with system colours and fonts
    ItemDrawer = new common::TItemDrawer(this);
    ItemDrawer->UseSystemColors = true;
    ItemDrawer->UseSystemFont = true;
    ItemDrawer->ImageShadows = true;
    ItemDrawer->CheckboxRect = true;
    ItemDrawer->RadioRect = false;
    ItemDrawer->DrawDisabledSelRect = true;
    MainMenu1->SetOwnerDraw(true);
    ItemDrawer->HookItem(MainMenu1->Items());
    MenuBar->MenuChanged(); // the buttons of the menu as read
    for (const auto& report : Reports()) {
        auto* item = vcl::FindAs<vcl::TMenuItem>(*this, report.Item);
        // The item keeps its place in the menu but gets no handler, as with N33, P5 and M2.
        if (report.ClassName.empty()) continue; // opens nothing
        item->OnClick = [this, &report, item](vcl::TObject*) { Choose(report, *item); };
    }
}

Tfr_svodstat::~Tfr_svodstat() = default;

// Goes by ownership, not by visible children, so components without a window go too. Each deleted
// component leaves the panel's list, which is why the count is read anew and the last one is taken
// each time.
void Tfr_svodstat::ClearPanel() {
    while (pnWork->ComponentCount() > 0) delete pnWork->Components(pnWork->ComponentCount() - 1);
}

vcl::TControl* Tfr_svodstat::Current() const {
    return pnWork->ControlCount() > 0 ? pnWork->Controls(0) : nullptr;
}

void Tfr_svodstat::Choose(const Report& report, vcl::TMenuItem& item) {
    auto maker = common::FindFrameMaker(common::kStatisticsFamily, report.ClassName);
    if (!maker) return; // a screen not built: the panel and the caption stay
    // Runs while the old screen is still up. If the server call fails, the panel is emptied, the
    // message shown and the old caption kept; with no server set the call is skipped and the
    // screen opens all the same.
    if (report.PrepareSpecies) {
        try {
            if (RemoteServer) RemoteServer->AppServer()->Call("KVOPREPSTAT", {rtl::Variant(1)});
        } catch (const std::exception& e) {
            ClearPanel();
            vcl::MessageDlg(e.what(), vcl::mtError, vcl::mbOK);
            return;
        }
    }
    ClearPanel();
    common::TFrameContext context;
    context.Server = RemoteServer;
    context.Login = Login;
    context.Password = Password;
    context.GroupId = GroupId;
    context.RunCode = report.RunCode;
    context.ClinicNumber = report.ClinicKey;
    context.Host = this;
    // On 15 February 2024 the period runs from 1 to 29 February 2024, both at midnight, since the
    // last day is encoded as a plain date. Other reports keep the context's default period.
    if (report.ThisMonth) {
        int y = 0, m = 0, d = 0;
        rtl::DecodeDate(rtl::Date(), y, m, d);
        context.PeriodBegin = rtl::EncodeDate(y, m, 1).Value();
        context.PeriodEnd = rtl::EncodeDate(y, m, rtl::DaysInAMonth(y, m)).Value();
    }
    gbWork->SetCaption(item.Caption());
    // A maker may return null; the panel is then empty under the new caption.
    if (vcl::TControl* frame = maker(*pnWork, context)) {
        frame->SetAlign(vcl::alClient);
        frame->Show();
    }
}

void RegisterSummaryStatistics() {
    // Family and name must match what the main window looks up for code 583. The frame is owned by
    // the panel it is placed in, and its fields are set before the caller shows it.
    common::RegisterFrameMaker("steward", "Tfr_svodstat", [](vcl::TWinControl& parent, const common::TFrameContext& c) {
        auto* f = new Tfr_svodstat(&parent);
        f->RemoteServer = c.Server;
        f->Login = c.Login;
        f->Password = c.Password;
        f->GroupId = c.GroupId;
        return static_cast<vcl::TControl*>(f);
    });
}

namespace {
// The constant exists only for its initialiser, which registers the maker when the program or
// library loads. The order against other source files isn't fixed, so RegisterFrameMaker must
// already work during static initialisation.
const bool svodstatRegistered = [] {
    RegisterSummaryStatistics();
    return true;
}();
} // namespace

} // namespace steward
