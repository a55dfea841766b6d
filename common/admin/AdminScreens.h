#pragma once
// The makers of the small reference screens of common/admin, registered when the client library loads
// for both module windows' frame factories (families "steward" and "frontdesk"): "Tfr_newblanks",
// "TFrBlankKvoFin", "Tfr_userskid", "Tfr_userbonus", "Tfr_useraction", "Tfr_listshablons",
// "Tfr_listshablonsdocum" and "Tfr_mailset". Each maker gives the screen the window's connection and
// loads it. Calling it again registers them again (a test that replaced one).

namespace common {

void RegisterAdminScreens();

} // namespace common
