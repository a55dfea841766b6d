// The shared designed parts of the screens with a left menu pane.

#include "common/foundation/MenuPagesParts.h"

#include "common/foundation/LeftMenu.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/VendorClasses.h"

namespace common {

// The names are literals and must match the component names in the form of each screen using this
// struct. The struct only stores the pointers and never deletes them.
void TMenuPagesParts::FindMenuPagesParts(vcl::TComponent& root) {
    RzSizePanel1 = vcl::FindAs<vcl::TRzSizePanel>(root, "RzSizePanel1");
    LeftMP = vcl::FindAs<vcl::TRzPanel>(root, "LeftMP");
    RzPanel6 = vcl::FindAs<vcl::TRzPanel>(root, "RzPanel6");
    Image1 = vcl::FindAs<vcl::TImage>(root, "Image1");
    RzPanel8 = vcl::FindAs<vcl::TRzPanel>(root, "RzPanel8");
    RzLabel1 = vcl::FindAs<vcl::TRzLabel>(root, "RzLabel1");
    Image2 = vcl::FindAs<vcl::TImage>(root, "Image2");
    RzPageControl1 = vcl::FindAs<vcl::TRzPageControl>(root, "RzPageControl1");
    IML1 = vcl::FindAs<vcl::TImageList>(root, "IML1");
    // Has to follow the lookups, because it dereferences the IML1 that the line above sets.
    AddLeftMenuGlyphs(*IML1);
}

} // namespace common
