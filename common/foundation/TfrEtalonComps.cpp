// The model components frame.

#include "common/foundation/TfrEtalonComps.h"

#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace common {

// Pairs handler names with member functions for ReadFormFile; the static table is built on the
// first call and shared by all instances.
const vcl::TMethodTable<TfrEtalonComps>& TfrEtalonComps::Methods() {
    static const vcl::TMethodTable<TfrEtalonComps> table{
        {"ScrollBox1MouseWheelUp", &TfrEtalonComps::ScrollBox1MouseWheelUp}};
    return table;
}

TfrEtalonComps::TfrEtalonComps(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "TfrEtalonComps.vfm", Methods());
    rzTestPanel = vcl::FindAs<vcl::TRzPanel>(*this, "rzTestPanel");
    ScrollBox1 = vcl::FindAs<vcl::TScrollBox>(*this, "ScrollBox1");
}

void TfrEtalonComps::ScrollBox1MouseWheelUp(vcl::TObject*, vcl::TShiftState, int WheelDelta, vcl::TPoint,
                                            bool& Handled) {
    // A zero or downward delta returns with Handled untouched, so this handler claims upward turns
    // only.
    if (WheelDelta <= 0) return;
    // Subtracting moves the view up: position 40 becomes 25.
    ScrollBox1->VertScrollBar().SetPosition(ScrollBox1->VertScrollBar().Position() - 15);
    Handled = true;
}

} // namespace common
