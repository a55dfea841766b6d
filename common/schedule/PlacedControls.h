#pragma once
// Frames whose controls are made in code: a named child control at its bounds, and a frame filling its
// owner (a form owner grows to the frame's size plus a margin).

#include "vcl/Controls.h"
#include "vcl/Forms.h"

#include <string>

namespace common {

template <class T>
T* PlaceControl(vcl::TWinControl& parent, const std::string& name, int left, int top, int width, int height) {
    auto* c = new T(&parent);
    c->SetName(name);
    c->SetParent(&parent);
    c->SetBounds(left, top, width, height);
    return c;
}

inline void FillOwner(vcl::TFrame& frame, vcl::TComponent* owner, int extraWidth, int extraHeight) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetWidth(frame.Width() + extraWidth);
        form->SetHeight(frame.Height() + extraHeight);
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) frame.SetParent(parent);
    frame.SetAlign(vcl::alClient);
}

} // namespace common
