#include "common/frames/MarkSquares.h"

#include "vcl/ImgList.h"

namespace common {

int AddMarkSquares(vcl::TCustomImageList& list, std::span<const vcl::TColor> colours) {
    const vcl::TRect whole{0, 0, list.Width(), list.Height()};
    // a black mask keeps every pixel: a list given no mask takes the colour of the top left pixel for
    // transparent, which would make a plain square vanish
    vcl::TBitmap mask(list.Width(), list.Height());
    mask.Canvas().Brush().SetColor(vcl::clBlack);
    mask.Canvas().FillRect(whole);
    const int first = list.Count();
    for (vcl::TColor colour : colours) {
        vcl::TBitmap square(list.Width(), list.Height());
        square.Canvas().Brush().SetColor(colour);
        square.Canvas().FillRect(whole);
        list.Add(square, &mask);
    }
    return first;
}

} // namespace common
