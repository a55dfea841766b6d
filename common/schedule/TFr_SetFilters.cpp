// TFr_SetFilters: the filter frame of the week grid.

#include "common/schedule/TFr_SetFilters.h"

#include "common/reception/TItCheckList.h"

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

namespace common {

TFr_SetFilters::TFr_SetFilters(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetName("Fr_SetFilters");
    SetBounds(0, 0, 320, 480);
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetWidth(Width() + 10);
        form->SetHeight(Height() + 20);
        form->SetCaption("Установка фильтра...");
        form->SetBorderStyle(vcl::bsToolWindow);
    }
    SetAlign(vcl::alClient);

    RzTabControl1 = new vcl::TTabControl(this);
    RzTabControl1->SetName("RzTabControl1");
    RzTabControl1->SetParent(this);
    RzTabControl1->SetBounds(0, 0, 320, 440);
    RzTabControl1->SetAlign(vcl::alClient);
    RzTabControl1->SetTabs({"Сотрудники", "Категории", "Кабинеты"});
    RzTabControl1->SetTabIndex(0);
    RzTabControl1->OnChange = [this](vcl::TObject*) { TabChange(); };

    pnList = new vcl::TPanel(this);
    pnList->SetName("pnList");
    pnList->SetParent(RzTabControl1);
    pnList->SetAlign(vcl::alClient);
    pnList->SetCaption("");
    CheckList = new TItCheckList(this);
    CheckList->SetName("CheckList");
    CheckList->SetParent(pnList);
    CheckList->SetAlign(vcl::alClient);

    pmCheck = new vcl::TPopupMenu(this);
    pmCheck->SetName("pmCheck");
    const auto item = [this](const char* name, const char* caption, int kind) {
        auto* mi = new vcl::TMenuItem(this);
        mi->SetName(name);
        mi->SetCaption(caption);
        mi->OnClick = [this, kind](vcl::TObject*) { CheckList->MultiCheckPopMenuDo(kind); };
        pmCheck->Items()->Add(mi);
        return mi;
    };
    miCheckAll = item("miCheckAll", "Отметить все", 1);
    miInvert = item("miInvert", "Инвертировать выбор", 2);
    miUncheckAll = item("miUncheckAll", "Снять отметку всех", 3);

    auto* buttons = new vcl::TPanel(this);
    buttons->SetName("pnButtons");
    buttons->SetParent(this);
    buttons->SetBounds(0, 440, 320, 40);
    buttons->SetAlign(vcl::alBottom);
    buttons->SetCaption("");
    const auto button = [&](const char* name, const char* caption, int left) {
        auto* b = new vcl::TButton(this);
        b->SetName(name);
        b->SetParent(buttons);
        b->SetBounds(left, 6, 145, 28);
        b->SetCaption(caption);
        return b;
    };
    cxButton1 = button("cxButton1", "Установить фильтр", 8);
    cxButton2 = button("cxButton2", "Отменить фильтр", 165);
}

TFr_SetFilters::~TFr_SetFilters() = default;

void TFr_SetFilters::LoadCheckList() {
    CheckList->SetRemoteServer(remoteServer_);
    CheckList->_idglobal_Clinic = IdGlobalClinic;
    CheckList->LoadItems();
    TMKCheckItems* shown[] = {&CheckList->_itDoctors(), &CheckList->_itKategors(), &CheckList->_itCabinets()};
    if (CheckList->IdTab() >= 0 && CheckList->IdTab() <= 2) CheckList->ShowItems(*shown[CheckList->IdTab()]);
    CheckList->SetPopupMenu(pmCheck);
}

void TFr_SetFilters::TabChange() {
    CheckList->SetIdTab(RzTabControl1->TabIndex());
}

} // namespace common
