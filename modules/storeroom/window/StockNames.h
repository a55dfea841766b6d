#pragma once
// The names the stock library's parts share: the stock server's class and the families of the screen
// makers other libraries register for the stock's windows (common/entry/FrameMakers.h).

namespace storeroom {

inline constexpr const char* kStockProgId = "bayhost.coBayHost";
inline constexpr const char* kStockClsid = "{78621B0A-40DD-4843-8E77-3BBF3424CCE6}";
// The screens of the stock's later parts by class name ("Tfrm_ScladWork_Prihod", "Tfr_INVENT", ...).
inline constexpr const char* kStockFamily = "storeroom";

} // namespace storeroom
