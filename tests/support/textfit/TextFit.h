#pragma once
// Whether the captions of a shown form fit their boxes as the screen draws them. A test makes the form
// inside a RealFonts scope (layouts measure their texts when they are made), then asks CutCaptions:
// every label, button, check box, radio button, tab, grid column title and footer, and every text a
// grid's handler draws of its own in a data cell, whose caption does not show whole in its box, by
// control, caption and missing pixels. What clips by design (the field's text in a grid's data cells,
// whoever draws it, memos, edits' text) is never looked at. Buttons that show neither a caption nor a
// picture are listed apart.

#include <iosfwd>
#include <string>
#include <vector>

namespace vcl {
class TControl;
class TTextMetrics;
} // namespace vcl

namespace textfit {

// The renderer's text metrics while it lives (a Qt application on the off-screen platform when there is
// no display); the metric before it afterwards. Buttons' stock pictures load from the renderer's icon
// theme.
class RealFonts {
public:
    RealFonts();
    ~RealFonts();
    RealFonts(const RealFonts&) = delete;
    RealFonts& operator=(const RealFonts&) = delete;

private:
    vcl::TTextMetrics* previous_;
};

struct Cut {
    std::string control; // the control's name path from the form ("pnlTop.lbFIO")
    std::string caption;
    int missing = 0;     // pixels the caption lacks across (or down, for a wrapped or too low one)
};

struct Report {
    std::vector<Cut> cut;
    // buttons with neither a caption nor a picture (caption empty, missing 0)
    std::vector<Cut> blank;
};

// Walks the shown controls under root (root included).
Report CutCaptions(const vcl::TControl& root);

// A picture of root as the screen draws it (PNG). CutCaptions leaves one of what it looked at in the folder
// CORVALT_TEXTFIT_PICTURES names, when set ("<root's name>-<n>.png"), for a person to look at.
void SavePicture(const vcl::TControl& root, const std::string& file);

// One line per entry: "name: "caption" lacks N px".
std::string Describe(const std::vector<Cut>& cuts);

} // namespace textfit
