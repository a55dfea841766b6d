#pragma once
// The makers of the administration's rights screens, registered for the main window's frame factory
// (family "steward"): "Tfr_listgroups" (menu code 502), "Tfr_listprav" (503), "Tfrm_SpravList" (508). Each maker sets the
// frame's connection (and login) and loads it. Registering twice changes nothing.

namespace steward {

void RegisterRightsScreens();

} // namespace steward
