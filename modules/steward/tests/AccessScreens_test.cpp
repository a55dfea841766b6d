// The administration window opens the users screen by its menu code and by the module menu's item: the
// library loaded by name, the frame made by the maker the users folder registers.
#include "StewardFixture.h"

#include "vcl/VendorClasses.h"

namespace {

using steward::testing::StewardTest;

TEST_F(StewardTest, TheUsersScreenOpensByItsCode) {
    LoadNM("admin");
    auto* window = Window();
    ASSERT_TRUE(window);
    auto* place = dynamic_cast<vcl::TWinControl*>(window->FindComponent("RzPlaceFraim"));
    ASSERT_TRUE(place);
    ClickCode(501);
    ASSERT_EQ(place->ControlCount(), 2);
    vcl::TControl* frame = place->Controls(1);
    EXPECT_EQ(frame->Name(), "fr_listUsers");
    EXPECT_EQ(frame->Align(), vcl::alClient);
}

} // namespace
