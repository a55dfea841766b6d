#include "modules/clientcards/card/Tfr_EditUserSettingTree.h"

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"

namespace clientcards {

Tfr_EditUserSettingTree::Tfr_EditUserSettingTree(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_EditUserSettingTree.vfm");
    using vcl::FindAs;
    pnButtons = FindAs<vcl::TPanel>(*this, "pnButtons");
    btnSave = FindAs<vcl::TButton>(*this, "btnSave");
    btnCancel = FindAs<vcl::TButton>(*this, "btnCancel");
    btnDefault = FindAs<vcl::TButton>(*this, "btnDefault");
    pcSettings = FindAs<vcl::TPageControl>(*this, "pcSettings");
    tsSettings = FindAs<vcl::TTabSheet>(*this, "tsSettings");
    cx_CountTopVisits = FindAs<vcl::TEdit>(*this, "cx_CountTopVisits");
    cx_WidthLeftTree = FindAs<vcl::TEdit>(*this, "cx_WidthLeftTree");
    gbSort = FindAs<vcl::TGroupBox>(*this, "gbSort");
    cx_OrderVar1 = FindAs<vcl::TRadioButton>(*this, "cx_OrderVar1");
    cx_OrderVar2 = FindAs<vcl::TRadioButton>(*this, "cx_OrderVar2");
    gbTema = FindAs<vcl::TGroupBox>(*this, "gbTema");
    cx_Order_Tema1 = FindAs<vcl::TRadioButton>(*this, "cx_Order_Tema1");
    cx_Order_Tema2 = FindAs<vcl::TRadioButton>(*this, "cx_Order_Tema2");
    cx_SeeVisit = FindAs<vcl::TCheckBox>(*this, "cx_SeeVisit");
    cx_SeeNomberDocVisita = FindAs<vcl::TCheckBox>(*this, "cx_SeeNomberDocVisita");
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetWidth(Width() + 30);
        form->SetHeight(Height() + 30);
        SetParent(form);
        SetAlign(vcl::alClient);
    }
}

} // namespace clientcards
