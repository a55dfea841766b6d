#pragma once
// The stored layout of a page (cfg_MKN_NEWMODEL.dfmsee): the page container, a TRzPanel, written as a
// component image in the resource wrapper named "MKKVO" (0xFF, type 10, the name, flags 0x1030, the
// image length, then the image: 15 bytes before it). A layout may create only the 31 classes of
// DesignerLayoutClasses, and every component it names must have a valid, unique component name; a layout
// that fails either check is refused before anything is created ("Invalid stream format" for a header of
// another kind).

#include <string>
#include <string_view>
#include <vector>

namespace vcl {
class TComponent;
}

namespace formsmith {

const std::vector<std::string>& DesignerLayoutClasses();
// Registers the layout classes and the report classes with the stream registry (once).
void RegisterDesignerClasses();
// Letters, digits and "_", not starting with a digit (the class library's identifiers).
bool IsComponentName(std::string_view name);

// Reads a layout into the container (which takes the stored panel's properties); raises on a refused one.
void ReadPageLayout(std::string_view blob, vcl::TComponent* container);
std::string WritePageLayout(const vcl::TComponent* container);

} // namespace formsmith
