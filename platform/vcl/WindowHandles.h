#pragma once
// Window handles of forms, as the window system gives them: HandleOf(form) is a nonzero number that stays
// the form's while it lives (made on first use); a handle of a freed form finds nothing. The commands by
// handle act on the form: IsIconic (minimised), RestoreWindow (the system's restore command: a minimised
// form becomes normal), SetForegroundWindow (the form is shown in front and activated). A handle that
// names no live form is ignored by every command (false, nothing done).

#include <cstdint>

namespace vcl {

class TCustomForm;

std::intptr_t HandleOf(TCustomForm& form);
TCustomForm* FindWindowByHandle(std::intptr_t handle);
bool IsIconic(std::intptr_t handle);
bool RestoreWindow(std::intptr_t handle);
bool SetForegroundWindow(std::intptr_t handle);
// The handle last brought to the front with SetForegroundWindow (0 before any).
std::intptr_t ForegroundWindow();

} // namespace vcl
