/*
 * Builds two frames, the clinics' structure window and the staff schedule's container, and enters
 * each maker under two keys, a class name and a run code. A maker creates its frame on the given
 * parent, copies what it needs from the context and only then starts the loading, because the
 * loading uses the connection. The frame is owned by the parent, so the returned pointer is not
 * for the caller to free.
 */
#include "modules/steward/clinics/ClinicScreens.h"

#include "modules/steward/clinics/ClinicPages.h"
#include "modules/steward/clinics/Tfr_global_conf_conteiner.h"
#include "modules/steward/clinics/Tfr_listcabs.h"

#include "common/entry/FrameMakers.h"

#include "vcl/Controls.h"

#include <string>

namespace steward {

namespace {

void RegisterIfAbsent(const std::string& family, const std::string& key, common::TFrameMaker maker) {
    if (!common::FindFrameMaker(family, key)) common::RegisterFrameMaker(family, key, std::move(maker));
}

vcl::TControl* MakeScheduleContainer(vcl::TWinControl& parent, const common::TFrameContext& context) {
    auto* frame = new Tfr_global_conf_conteiner(&parent);
    frame->RemoteServer = context.Server;
    frame->SetCaption(context.Title);
    frame->Login = context.Login;
    frame->Password = context.Password;
    frame->LoadClinicTree();
    return frame;
}

vcl::TControl* MakeStructure(vcl::TWinControl& parent, const common::TFrameContext& context) {
    auto* frame = new Tfr_listcabs(&parent);
    frame->RemoteServer = context.Server;
    frame->UserGroup = context.GroupId;
    // The callback keeps the frame's pointer and reads RemoteServer and ImageList1 when it is
    // called, not now. It is set before Init and Load so that clinic pages can be made from then
    // on.
    frame->MakeClinicPages = [frame](vcl::TWinControl& sheet, const std::string& clinic) -> vcl::TControl* {
        return MakeClinicDataPages(sheet, frame->RemoteServer, frame->ImageList1, clinic);
    };
    frame->Init();
    frame->Load();
    return frame;
}

} // namespace

void RegisterClinicScreens() {
    RegisterIfAbsent("steward", "Tfr_listcabs", MakeStructure);
    RegisterIfAbsent("steward.menu", "111003", MakeStructure);
    RegisterIfAbsent("steward", "Tfr_global_conf_conteiner", MakeScheduleContainer);
    RegisterIfAbsent("steward.menu", "111004", MakeScheduleContainer);
}

} // namespace steward
