// The price variant of a receipt's print (Tfr_checkVariantPrices.h).

#include "modules/storeroom/print/Tfr_checkVariantPrices.h"

#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

namespace storeroom {

Tfr_checkVariantPrices::Tfr_checkVariantPrices(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_checkVariantPrices.vfm");
    rgVariant = vcl::FindAs<vcl::TRadioGroup>(*this, "rgVariant");
    btnPrint = vcl::FindAs<vcl::TButton>(*this, "btnPrint");
    btnCancel = vcl::FindAs<vcl::TButton>(*this, "btnCancel");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        form->SetClientWidth(Width() + 10);
        form->SetClientHeight(Height() + 20);
    }
    SetAlign(vcl::alClient);
}

Tfr_checkVariantPrices::~Tfr_checkVariantPrices() = default;

int Tfr_checkVariantPrices::Variant() const { return rgVariant->ItemIndex(); }

} // namespace storeroom
