#pragma once
// The component classes of stored document layouts: the pages of a document kind are panels streamed
// by the document type designer, read back by class name. The vendor-named controls are the platform's
// (vcl/VendorClasses.h); this unit adds the data-bound time editor and the nested "Properties.*" the
// designer writes, and names the classes a layout stream may create:
// - DocumentLayoutClasses(): the page reader of a visit document (27 classes);
// - TemplateLayoutClasses(): the readers of personal templates and of the universal frame (the 21
//   classes of the registration unit and the 14 of the template frames, together).
// A stream that names any other class below its root is refused before anything is read.

#include "vcl/VendorClasses.h"

#include <string>
#include <string_view>
#include <vector>

namespace common {

// The data-bound time editor of layouts: a date editor that shows the time of day.
class TcxDBTimeEdit : public vcl::TcxDBDateEdit {
public:
    explicit TcxDBTimeEdit(vcl::TComponent* AOwner);
};

// Registers the classes and properties above with the stream registry (once; later calls do nothing).
void RegisterLayoutClasses();

const std::vector<std::string>& DocumentLayoutClasses();
const std::vector<std::string>& TemplateLayoutClasses();

// Reads a stored layout (resource form, "MKKVO") into `root`, which takes the stored panel's
// properties; the stored controls are created on it and owned by it. `classes` limits what the
// stream may create (EReadError "Class X may not be created here" otherwise).
void ReadLayout(std::string_view bytes, vcl::TComponent* root, const std::vector<std::string>& classes);

// The data field a layout control is bound to ("DataBinding.DataField" or "DataField"); empty for a
// control that has none.
std::string LayoutDataField(const vcl::TComponent& control);

} // namespace common
