#pragma once
// The plain coloured squares that grids draw as marks in their cells (the price list, the materials
// catalogue, the money lists of the card): one picture per colour, of the image list's size, every pixel
// drawn whatever its colour.

#include "vcl/Graphics.h"

#include <span>

namespace vcl {
class TCustomImageList;
} // namespace vcl

namespace common {

// Adds one square per colour to the list, in order; returns the index of the first.
int AddMarkSquares(vcl::TCustomImageList& list, std::span<const vcl::TColor> colours);

} // namespace common
