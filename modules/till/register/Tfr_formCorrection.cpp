// The correction receipt's sum (Tfr_formCorrection.h).

#include "modules/till/register/Tfr_formCorrection.h"

#include "vcl/VendorClasses.h"

namespace till {

// Asks for one amount and reports the choice through the owner form's modal result. The caller
// reads Sum afterwards, and should do so only on mrOk, since the edit keeps its value after a
// cancel too.
const vcl::TMethodTable<Tfr_formCorrection>& Tfr_formCorrection::Methods() {
    static const vcl::TMethodTable<Tfr_formCorrection> table{{"RzButton1Click", &Tfr_formCorrection::RzButton1Click},
                                                             {"RzButton2Click", &Tfr_formCorrection::RzButton2Click}};
    return table;
}

Tfr_formCorrection::Tfr_formCorrection(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_formCorrection.vfm", Methods());
    cxCalcEdit1 = vcl::FindAs<vcl::TcxCalcEdit>(*this, "cxCalcEdit1");
    RzButton1 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzButton2 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton2");
    cxCalcEdit1->SetValue(0);
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        SetParent(form);
        // Sizing comes before alClient, while the frame still has its own size from the form file.
        SizeOwnerForm(20, 30);
        SetAlign(vcl::alClient);
    }
}

rtl::Currency Tfr_formCorrection::Sum() const {
    return rtl::Currency(cxCalcEdit1->Value());
}

void Tfr_formCorrection::Close(int result) {
    // Any TCustomForm will do here, while the constructor lays the frame out only on a TForm; with
    // another kind of owner the click does nothing.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(result);
}

void Tfr_formCorrection::RzButton1Click(vcl::TObject*) {
    Close(vcl::mrOk);
}

void Tfr_formCorrection::RzButton2Click(vcl::TObject*) {
    Close(vcl::mrCancel);
}

} // namespace till
