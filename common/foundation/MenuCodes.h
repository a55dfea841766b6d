#pragma once
// The coded items of a window's menus: a left-menu group item or a menu item whose Tag is a menu code
// (greater than 0) runs the window's dispatch; a menu item without a code runs nothing.

#include <functional>

namespace vcl {
class TComponent;
class TObject;
} // namespace vcl

namespace common {

// Binds every coded item that `owner` owns (the group bar's groups and the menus' items) to `dispatch`.
void BindCodedMenuItems(vcl::TComponent& owner, const std::function<void(vcl::TObject*)>& dispatch);

} // namespace common
