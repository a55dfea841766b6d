#pragma once
// A pop-up panel of the client card holding one list frame of type L on its form, client-aligned.

#include "common/foundation/FormPanel.h"
#include "common/foundation/Tfr_mkCustomForm.h"

namespace clientcards {

template <class L> class TListPanel : public common::TmkS_CustomFormPanel {
public:
    explicit TListPanel(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
        list_ = new L(Form());
        list_->SetParent(Form());
        list_->SetAlign(vcl::alClient);
    }
    L& List() { return *list_; }

private:
    L* list_;
};

} // namespace clientcards
