// The makers of the users and groups screens.

#include "modules/steward/access/AccessScreens.h"
#include "modules/steward/access/UsersList.h"

#include "common/entry/FrameMakers.h"

namespace steward {

namespace {

// The frame belongs to the parent it is built on, so the caller gets a plain pointer. Server,
// group and user name are set before Start, which has to find them in place. An empty context
// title falls back to the login.
vcl::TControl* MakeUsers(vcl::TWinControl& parent, const common::TFrameContext& context) {
    auto* frame = new Tfr_listUsers(&parent);
    frame->Server = context.Server;
    frame->GroupId = context.GroupId;
    frame->SetUserName(context.Title.empty() ? context.Login : context.Title);
    frame->Start();
    return frame;
}

void RegisterMissing(const char* family, const char* key, common::TFrameMaker maker) {
    if (!common::FindFrameMaker(family, key)) common::RegisterFrameMaker(family, key, std::move(maker));
}

} // namespace

void RegisterAccessScreens() {
    RegisterMissing("steward", "Tfr_listUsers", MakeUsers);
    RegisterMissing("steward.menu", "111001", MakeUsers);
}

} // namespace steward
