/*
 * Puts the makers of three administration screens into the window's frame table, each under its
 * class name in the family "steward". A maker creates the frame on the given parent, copies what
 * it needs from the context and only then loads, because loading goes through the server set just
 * before. The parent owns the frame, and the window gets it back as a plain control.
 */
#include "modules/steward/access/RightsScreens.h"

#include "modules/steward/access/Tfr_listgroups.h"
#include "modules/steward/access/Tfr_listprav.h"
#include "modules/steward/access/Tfrm_SpravList.h"

#include "common/entry/FrameMakers.h"

namespace steward {

// Called from a static initialiser of the library, so nothing here may depend on an entry having
// run.
void RegisterRightsScreens() {
    common::RegisterFrameMaker("steward", "Tfr_listprav",
                               [](vcl::TWinControl& parent, const common::TFrameContext& context) -> vcl::TControl* {
                                   auto* frame = new Tfr_listprav(&parent);
                                   frame->RemoteServer = context.Server;
                                   frame->LoadIcons();
                                   frame->LoadTree();
                                   return frame;
                               });
    common::RegisterFrameMaker("steward", "Tfr_listgroups",
                               [](vcl::TWinControl& parent, const common::TFrameContext& context) -> vcl::TControl* {
                                   auto* frame = new Tfr_listgroups(&parent);
                                   frame->RemoteServer = context.Server;
                                   frame->GroupId = context.GroupId;
                                   // The images stay the window's property; the frame only borrows
                                   // them.
                                   frame->Icons = context.Images;
                                   frame->Load();
                                   return frame;
                               });
    common::RegisterFrameMaker("steward", "Tfrm_SpravList",
                               [](vcl::TWinControl& parent, const common::TFrameContext& context) -> vcl::TControl* {
                                   auto* frame = new Tfrm_SpravList(&parent);
                                   frame->Login = context.Login;
                                   frame->RemoteServer = context.Server;
                                   frame->LoadList();
                                   return frame;
                               });
}

} // namespace steward
