#pragma once
// A form's caption bar and the close box in it, in the form's coordinates (empty for a form without a
// caption, bsNone). The model draws them; a renderer in whose display no window manager draws frames
// shows them and hands a click on the close box to the form's Close.

#include "vcl/Graphics.h"

namespace vcl {

class TCustomForm;

TRect CaptionRect(const TCustomForm& form);
TRect CloseBoxRect(const TCustomForm& form);

} // namespace vcl
