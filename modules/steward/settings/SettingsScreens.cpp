#include "modules/steward/settings/SettingsScreens.h"

#include "modules/steward/settings/SystemSettings.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/TmySQL_Work.h"

namespace steward {

namespace {

// The main window's calling order: made on the tab, the server, Start, shown, then the pages.
vcl::TControl* MakeSystemSettings(vcl::TWinControl& parent, const common::TFrameContext& context) {
    auto* frame = new Tfr_FormSystemSettings(&parent);
    frame->SQLWork->SetRemoteServer(context.Server);
    frame->Start();
    frame->Show();
    frame->BuildPages();
    return frame;
}

} // namespace

void RegisterSettingsScreens() {
    if (!common::FindFrameMaker("steward.menu", "111007"))
        common::RegisterFrameMaker("steward.menu", "111007", MakeSystemSettings);
}

} // namespace steward
