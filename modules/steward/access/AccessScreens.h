#pragma once
// The makers of this folder's screens in the window's frame table (common/entry/FrameMakers.h): the users
// screen Tfr_listUsers by class name (family "steward", menu code 501) and by the module menu's run code
// 111001 (family "steward.menu"). A key that already has a maker keeps it.

namespace steward {

void RegisterAccessScreens();

} // namespace steward
