#pragma once
// The one table of the pictures the system's picture-only buttons show where their image lists come
// empty: an image list's index, or a button by its name (and the index it shows) where no index is
// given, to an icon of the icon theme. A button the table lacks draws as before (the text-fit check of
// the tests lists it as showing neither caption nor picture).

#include <string>

#include <string_view>

namespace vcl {
class TComponent;
class TImage;
struct TStockKey;
} // namespace vcl

namespace common {

// The icon name for a key, "" when the table has none. A key of a class derived from a noted layout
// (NoteLayoutClass) that the table lacks is looked up again under the layout's class.
std::string ButtonPictureOf(const vcl::TStockKey& key);

// A frame whose layout other classes derive from (the list frame) notes itself with its layout's class
// when it is made and forgets itself when it is destroyed: the buttons its layout made then show the
// layout's pictures in every class derived from it, unless the table gives the derived class its own.
void NoteLayoutClass(const vcl::TComponent& frame, std::string_view layoutClass);
void ForgetLayoutClass(const vcl::TComponent& frame);

// A picture-only image of a window (a panel's icon, a picture that opens a panel) given its picture from
// the table by its owner's class and its name, at its size; an image that has a picture, or one the table
// or the icon theme lacks, stays as it is. Returns whether it took one.
bool ShowTablePicture(vcl::TImage& image);

// Installs the table for the model's buttons and image lists (a program calls it once at start).
void InstallButtonPictures();

} // namespace common
