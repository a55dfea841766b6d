/*
 * Gives one owner's left-menu group items and menu items a common click handler wherever their Tag
 * is positive. Only components listed by the owner itself are visited, not those owned further
 * down.
 */
#include "common/foundation/MenuCodes.h"

#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

namespace common {

void BindCodedMenuItems(vcl::TComponent& owner, const std::function<void(vcl::TObject*)>& dispatch) {
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        vcl::TComponent* c = owner.Components(i);
        if (auto* group = dynamic_cast<vcl::TRzGroup*>(c)) {
            for (int k = 0; k < group->Items().Count(); ++k) {
                auto* item = static_cast<vcl::TRzGroupItem*>(group->Items().Items(k));
                // Unlike the menu items below, a group item without a code keeps its handler.
                if (item->Tag() > 0) item->OnClick = dispatch;
            }
        } else if (auto* item = dynamic_cast<vcl::TMenuItem*>(c)) {
            if (item->Tag() > 0)
                item->OnClick = dispatch;
            else
                item->OnClick = nullptr;
        }
    }
}

} // namespace common
