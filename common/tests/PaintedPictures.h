#pragma once
// What the pictures of a painted control show: for each picture drawn, in drawing order, the colour at
// its centre, or clNone where the picture is transparent there (a mark that draws as nothing).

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

} // namespace common::testing
