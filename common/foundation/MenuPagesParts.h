#pragma once
// The designed parts that the screens with a left menu pane and a page control share by name (the
// catalogue pages frame, the module menu frame): the size panel with the menu's place LeftMP and its
// header, the narrow strip with its rotated caption, the page control and the four-glyph list.

namespace vcl {
class TComponent;
class TRzPanel;
class TRzSizePanel;
class TRzLabel;
class TRzPageControl;
class TImage;
class TImageList;
} // namespace vcl

namespace common {

struct TMenuPagesParts {
    vcl::TRzSizePanel* RzSizePanel1 = nullptr;
    vcl::TRzPanel* LeftMP = nullptr;
    vcl::TRzPanel* RzPanel6 = nullptr;
    vcl::TImage* Image1 = nullptr;
    vcl::TRzPanel* RzPanel8 = nullptr;
    vcl::TRzLabel* RzLabel1 = nullptr;
    vcl::TImage* Image2 = nullptr;
    vcl::TRzPageControl* RzPageControl1 = nullptr;
    vcl::TImageList* IML1 = nullptr;

    // Finds the parts among the root's components (a missing one fails the construction) and puts the
    // left menu's glyphs into IML1.
    void FindMenuPagesParts(vcl::TComponent& root);
};

} // namespace common
