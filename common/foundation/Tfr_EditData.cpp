// The date and time frame.

#include "common/foundation/Tfr_EditData.h"

#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace common {

Tfr_EditData::Tfr_EditData(vcl::TWinControl* owner) : vcl::TFrame(owner) {
    // No method table is passed, so the frame supplies no handlers of its own.
    vcl::ReadFormFile(*this, "Tfr_EditData.vfm");
    RzPanel1 = vcl::FindAs<vcl::TRzPanel>(*this, "RzPanel1");
    RzLabel1 = vcl::FindAs<vcl::TRzLabel>(*this, "RzLabel1");
    cxDateEdit1 = vcl::FindAs<vcl::TcxDateEdit>(*this, "cxDateEdit1");
    cxTimeEdit1 = vcl::FindAs<vcl::TcxTimeEdit>(*this, "cxTimeEdit1");
    // A null owner is accepted: the frame is still read and its fields found, but it gets no
    // parent or alignment.
    if (owner) {
        SetParent(owner);
        SetAlign(vcl::alClient);
    }
}

Tfr_EditData::~Tfr_EditData() {
    Destroying();
}

} // namespace common
