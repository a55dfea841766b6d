#pragma once
// The caption bar and left grip of the price list's floating panels: a left press on the caption moves
// the panel with the window system's move command, the grip hides it (on a click or on a double click).

#include <string>

namespace vcl {
class TComponent;
class TRzPanel;
class TWinControl;
} // namespace vcl

namespace steward {

struct FloatingPanelChrome {
    vcl::TRzPanel* caption = nullptr; // along the top, showing the panel's caption
    vcl::TRzPanel* grip = nullptr;    // along the left edge under the caption
};

enum class GripHides { OnClick, OnDoubleClick };

// Adds both parts to the panel once its content is there: the last control aligned to the top at the top
// edge goes above the others, and the left grip is aligned after the top and bottom bars.
FloatingPanelChrome AddFloatingChrome(vcl::TComponent* owner, vcl::TWinControl* panel, const std::string& caption,
                                      GripHides hides);

} // namespace steward
