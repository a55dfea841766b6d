/*
 * Loads a small input frame from its form file and turns its two buttons into the modal result of
 * the owning form, while the getters hand back both texts exactly as typed.
 */
#include "modules/formsmith/kinds/Tfr_newDocumentInput.h"

#include "vcl/Buttons.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"

namespace formsmith {

Tfr_newDocumentInput::Tfr_newDocumentInput(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_newDocumentInput.vfm");
    edCode = vcl::FindAs<vcl::TEdit>(*this, "edCode");
    edCaption = vcl::FindAs<vcl::TEdit>(*this, "edCaption");
    auto* form = dynamic_cast<vcl::TCustomForm*>(owner);
    // The form is captured by pointer and may be null: with an owner that is no form, both buttons
    // do nothing and the docking below is skipped.
    auto close = [form](int result) {
        return [form, result](vcl::TObject*) {
            if (form) form->SetModalResult(result);
        };
    };
    vcl::FindAs<vcl::TButton>(*this, "btOk")->OnClick = close(vcl::mrOk);
    vcl::FindAs<vcl::TButton>(*this, "btCancel")->OnClick = close(vcl::mrCancel);
    if (form) {
        SetParent(form);
        form->SetClientWidth(Width() + 20);
        form->SetClientHeight(Height() + 30);
        SetAlign(vcl::alClient);
    }
}

std::string Tfr_newDocumentInput::KindCode() const {
    return edCode->Text();
}

std::string Tfr_newDocumentInput::KindCaption() const {
    return edCaption->Text();
}

} // namespace formsmith
