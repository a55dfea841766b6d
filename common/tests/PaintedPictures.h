#pragma once
// What the pictures of a painted control show: for each picture drawn, in drawing order, the colour at
// its centre, or clNone where the picture is transparent there (a mark that draws as nothing); and how many
// pictures a paint drew in a place.

#include "vcl/Graphics.h"

#include <vector>

namespace common::testing {

inline std::vector<vcl::TColor> PaintedPictureCentres(const std::vector<vcl::TDrawOp>& ops) {
    std::vector<vcl::TColor> centres;
    for (const vcl::TDrawOp& op : ops) {
        if (op.Kind != vcl::TDrawKind::Picture || !op.Image) continue;
        const vcl::TBitmap& image = *op.Image;
        const vcl::TColor c = image.Pixel(image.Width() / 2, image.Height() / 2);
        centres.push_back(image.Transparent() && c == image.TransparentColor() ? vcl::clNone : c);
    }
    return centres;
}

// The pictures a paint drew with their top-left corner inside a rectangle.
inline int PicturesIn(const std::vector<vcl::TDrawOp>& ops, const vcl::TRect& r) {
    int n = 0;
    for (const auto& op : ops) {
        if (op.Kind != vcl::TDrawKind::Picture) continue;
        const vcl::TPoint p = op.Points.empty() ? vcl::TPoint{op.Rect.Left, op.Rect.Top} : op.Points.front();
        if (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) ++n;
    }
    return n;
}

} // namespace common::testing
