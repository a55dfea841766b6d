#pragma once
// The control under the pointer, as the forms follow it (DispatchMouse, DispatchMouseLeave): flat
// buttons show their frame while the pointer is over them.

namespace vcl {

class TControl;

// The control the pointer is over (nullptr when it is over no window of the program).
TControl* HoverControl();
// The pointer is now over this control (nullptr: over none); the one it left and the one it came to
// are painted again.
void SetHoverControl(TControl* control);

} // namespace vcl
