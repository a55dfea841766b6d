// The requisites frame of a legal-entity owner.

#include "common/card/Tfr_orgInfoDetails.h"

#include "vcl/DataComponents.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace common {

// Loads the requisites form, exposes its data source for the caller to fill, and gives an owning
// form its caption, border and size.
Tfr_orgInfoDetails::Tfr_orgInfoDetails(vcl::TComponent* owner) : vcl::TFrame(owner) {
    static const vcl::TMethodTable<Tfr_orgInfoDetails> methods{{"RzButton1Click", &Tfr_orgInfoDetails::RzButton1Click}};
    vcl::ReadFormFile(*this, "Tfr_orgInfoDetails.vfm", methods);
    dsMain = &vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsMain")->Source();
    RzButton1 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton1");
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetCaption("Реквизиты");
        form->SetBorderStyle(vcl::bsToolWindow);
        SizeOwnerForm(20, 30, true);
    }
}

Tfr_orgInfoDetails::~Tfr_orgInfoDetails() {
    Destroying();
}

void Tfr_orgInfoDetails::RzButton1Click(vcl::TObject*) {
    // A form shown without ShowModal has no modal loop to end, so the result is set only for a
    // modal one; a frame with another kind of owner ignores the button.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner()); form && form->Modal()) form->SetModalResult(vcl::mrOk);
}

} // namespace common
