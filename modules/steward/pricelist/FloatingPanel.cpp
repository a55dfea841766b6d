/*
 * Builds the two floating-panel parts, a caption bar along the top and a narrow grip on the left,
 * whose handlers act straight on the panel, and hands both back so the caller can adjust them.
 */
#include "modules/steward/pricelist/FloatingPanel.h"

#include "vcl/Controls.h"
#include "vcl/VendorClasses.h"

namespace steward {

FloatingPanelChrome AddFloatingChrome(vcl::TComponent* owner, vcl::TWinControl* panel, const std::string& caption,
                                      GripHides hides) {
    FloatingPanelChrome parts;
    parts.caption = new vcl::TRzPanel(owner);
    parts.caption->SetParent(panel);
    parts.caption->SetAlign(vcl::alTop);
    parts.caption->SetHeight(22);
    parts.caption->SetCaption(caption);
    parts.caption->OnMouseDown = [panel](vcl::TObject*, vcl::TMouseButton b, vcl::TShiftState, int, int) {
        if (b == vcl::mbLeft) panel->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
    };
    parts.grip = new vcl::TRzPanel(owner);
    parts.grip->SetParent(panel);
    parts.grip->SetAlign(vcl::alLeft);
    parts.grip->SetWidth(12);
    parts.grip->SetCursor(vcl::crHandPoint);
    // One handler serves both modes; it captures the bare panel pointer, so the panel must outlive
    // the grip.
    auto hide = [panel](vcl::TObject*) { panel->SetVisible(false); };
    if (hides == GripHides::OnClick)
        parts.grip->OnClick = hide;
    else
        parts.grip->OnDblClick = hide;
    return parts;
}

} // namespace steward
