#pragma once
// Tfr_checkVariantPrices ("Вариант печати"): whether a receipt prints with its input prices (item 0, the
// default) or with its sale prices (item 1). "Печать" closes the owning form with OK, "Отмена" with
// Cancel; a form owner takes the frame's size plus 10 in width and 20 in height. The opener reads
// Variant() after OK.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

namespace vcl {
class TButton;
class TRadioGroup;
} // namespace vcl

namespace storeroom {

class Tfr_checkVariantPrices : public vcl::TFrame {
public:
    explicit Tfr_checkVariantPrices(vcl::TComponent* owner);
    ~Tfr_checkVariantPrices() override;
    int Variant() const;

    vcl::TRadioGroup* rgVariant = nullptr;
    vcl::TButton* btnPrint = nullptr;
    vcl::TButton* btnCancel = nullptr;

protected:
    void btnPrintClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);

private:
    void CloseHost(int result);
};

} // namespace storeroom
