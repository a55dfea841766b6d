// The price variant of a receipt's print (Tfr_checkVariantPrices.h).

#include "modules/storeroom/print/Tfr_checkVariantPrices.h"

#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

namespace storeroom {

// Shows a choice of print variants and ends the dialog that hosts the frame with OK or Cancel. The
// constructor ties the buttons to their handlers by name while it reads the form file, then fits a
// host form around the frame. Both handlers go through CloseHost, and the chosen index is read
// from the radio group itself.
Tfr_checkVariantPrices::Tfr_checkVariantPrices(vcl::TComponent* owner) : vcl::TFrame(owner) {
    static const vcl::TMethodTable<Tfr_checkVariantPrices> methods{
        {"btnPrintClick", &Tfr_checkVariantPrices::btnPrintClick},
        {"btnCancelClick", &Tfr_checkVariantPrices::btnCancelClick}};
    vcl::ReadFormFile(*this, "Tfr_checkVariantPrices.vfm", methods);
    rgVariant = vcl::FindAs<vcl::TRadioGroup>(*this, "rgVariant");
    btnPrint = vcl::FindAs<vcl::TButton>(*this, "btnPrint");
    btnCancel = vcl::FindAs<vcl::TButton>(*this, "btnCancel");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        // Taken while the frame still has its designed size, since alClient below ties that size
        // to the parent: 300 wide gives a client width of 310.
        form->SetClientWidth(Width() + 10);
        form->SetClientHeight(Height() + 20);
    }
    SetAlign(vcl::alClient);
}

Tfr_checkVariantPrices::~Tfr_checkVariantPrices() = default;

int Tfr_checkVariantPrices::Variant() const {
    return rgVariant->ItemIndex();
}

// The buttons close the form that holds the frame (their own modal result reaches only the frame).
void Tfr_checkVariantPrices::CloseHost(int result) {
    // With an owner that is no form the cast gives null and the click closes nothing.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(result);
}

void Tfr_checkVariantPrices::btnPrintClick(vcl::TObject*) {
    CloseHost(vcl::mrOk);
}

void Tfr_checkVariantPrices::btnCancelClick(vcl::TObject*) {
    CloseHost(vcl::mrCancel);
}

} // namespace storeroom
