// TFr_SetFilters: the filter frame of the week grid.

#include "common/schedule/TFr_SetFilters.h"

#include "common/reception/TItCheckList.h"

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <utility>

namespace common {

TFr_SetFilters::TFr_SetFilters(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // Comes first, because the controls looked up by name below exist only after the form file is
    // read.
    vcl::ReadFormFile(*this, "TFr_SetFilters.vfm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        // The form is sized from the frame's designed size, so this has to happen before the frame
        // is aligned to the client area and takes its size from the parent.
        form->SetWidth(Width() + 10);
        form->SetHeight(Height() + 20);
        form->SetCaption("Установка фильтра...");
        form->SetBorderStyle(vcl::bsToolWindow);
    }
    SetAlign(vcl::alClient);

    using vcl::FindAs;
    RzTabControl1 = FindAs<vcl::TTabControl>(*this, "RzTabControl1");
    pnList = FindAs<vcl::TPanel>(*this, "pnList");
    pmCheck = FindAs<vcl::TPopupMenu>(*this, "pmCheck");
    miCheckAll = FindAs<vcl::TMenuItem>(*this, "miCheckAll");
    miInvert = FindAs<vcl::TMenuItem>(*this, "miInvert");
    miUncheckAll = FindAs<vcl::TMenuItem>(*this, "miUncheckAll");
    cxButton1 = FindAs<vcl::TButton>(*this, "cxButton1");
    cxButton2 = FindAs<vcl::TButton>(*this, "cxButton2");
    RzTabControl1->OnChange = [this](vcl::TObject*) { TabChange(); };
    // the list of the shown tab's items
    CheckList = new TItCheckList(this);
    CheckList->SetName("CheckList");
    CheckList->SetParent(pnList);
    CheckList->SetAlign(vcl::alClient);
    // The number is the action code handed to the list: 1 ticks all, 2 inverts, 3 unticks all.
    // Each handler captures its own copy of it, since the loop variable is gone by the time of a
    // click.
    const std::pair<vcl::TMenuItem*, int> kinds[] = {{miCheckAll, 1}, {miInvert, 2}, {miUncheckAll, 3}};
    for (const auto& [item, kind] : kinds)
        item->OnClick = [this, kind = kind](vcl::TObject*) { CheckList->MultiCheckPopMenuDo(kind); };
}

TFr_SetFilters::~TFr_SetFilters() = default;

void TFr_SetFilters::LoadCheckList() {
    // The server and the clinic have to be set before LoadItems, which loads for them.
    CheckList->SetRemoteServer(remoteServer_);
    CheckList->_idglobal_Clinic = IdGlobalClinic;
    CheckList->LoadItems();
    // The array order is the tab order, so IdTab 1 shows the categories. An IdTab outside 0 to 2
    // shows no new items, but the pop-up menu is still attached.
    TMKCheckItems* shown[] = {&CheckList->_itDoctors(), &CheckList->_itKategors(), &CheckList->_itCabinets()};
    if (CheckList->IdTab() >= 0 && CheckList->IdTab() <= 2) CheckList->ShowItems(*shown[CheckList->IdTab()]);
    CheckList->SetPopupMenu(pmCheck);
}

void TFr_SetFilters::TabChange() {
    CheckList->SetIdTab(RzTabControl1->TabIndex());
}

} // namespace common
