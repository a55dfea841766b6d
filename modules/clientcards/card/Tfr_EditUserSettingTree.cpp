#include "modules/clientcards/card/Tfr_EditUserSettingTree.h"

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

namespace clientcards {

namespace {

template <class C> C* Make(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name, int left, int top,
                           int width, int height) {
    auto* c = new C(owner);
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}

} // namespace

Tfr_EditUserSettingTree::Tfr_EditUserSettingTree(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetName("fr_EditUserSettingTree");
    SetBounds(0, 0, 360, 300);
    pnButtons = Make<vcl::TPanel>(this, this, "pnButtons", 0, 260, 360, 40);
    pnButtons->SetAlign(vcl::alBottom);
    pnButtons->SetCaption("");
    btnSave = Make<vcl::TButton>(this, pnButtons, "btnSave", 8, 8, 90, 25);
    btnSave->SetCaption("Сохранить");
    btnSave->SetModalResult(vcl::mrOk);
    btnCancel = Make<vcl::TButton>(this, pnButtons, "btnCancel", 104, 8, 90, 25);
    btnCancel->SetCaption("Отмена");
    btnCancel->SetModalResult(vcl::mrCancel);
    btnDefault = Make<vcl::TButton>(this, pnButtons, "btnDefault", 200, 8, 150, 25);
    btnDefault->SetCaption("Загрузить по умолчанию");
    pcSettings = Make<vcl::TPageControl>(this, this, "pcSettings", 0, 0, 360, 260);
    pcSettings->SetAlign(vcl::alClient);
    tsSettings = new vcl::TTabSheet(this);
    tsSettings->SetName("tsSettings");
    tsSettings->SetPageControl(pcSettings);
    tsSettings->SetCaption("Настройки");
    auto label = [&](const char* name, const char* text, int top) {
        auto* l = Make<vcl::TLabel>(this, tsSettings, name, 8, top + 3, 170, 17);
        l->SetCaption(text);
    };
    label("lbCountTopVisits", "Число отображаемых визитов", 8);
    cx_CountTopVisits = Make<vcl::TEdit>(this, tsSettings, "cx_CountTopVisits", 190, 8, 80, 21);
    label("lbWidthLeftTree", "Ширина панели", 36);
    cx_WidthLeftTree = Make<vcl::TEdit>(this, tsSettings, "cx_WidthLeftTree", 190, 36, 80, 21);
    gbSort = Make<vcl::TGroupBox>(this, tsSettings, "gbSort", 8, 64, 165, 70);
    gbSort->SetCaption("Сортировка");
    cx_OrderVar1 = Make<vcl::TRadioButton>(this, gbSort, "cx_OrderVar1", 8, 18, 150, 19);
    cx_OrderVar1->SetCaption("По возрастанию");
    cx_OrderVar2 = Make<vcl::TRadioButton>(this, gbSort, "cx_OrderVar2", 8, 42, 150, 19);
    cx_OrderVar2->SetCaption("По убыванию");
    gbTema = Make<vcl::TGroupBox>(this, tsSettings, "gbTema", 180, 64, 165, 70);
    gbTema->SetCaption("Порядок в визите");
    cx_Order_Tema1 = Make<vcl::TRadioButton>(this, gbTema, "cx_Order_Tema1", 8, 18, 150, 19);
    cx_Order_Tema1->SetCaption("Дата, Тема визита");
    cx_Order_Tema2 = Make<vcl::TRadioButton>(this, gbTema, "cx_Order_Tema2", 8, 42, 150, 19);
    cx_Order_Tema2->SetCaption("Тема визита, Дата");
    cx_SeeVisit = Make<vcl::TCheckBox>(this, tsSettings, "cx_SeeVisit", 8, 144, 330, 19);
    cx_SeeVisit->SetCaption("Видимость слова Визит");
    cx_SeeNomberDocVisita = Make<vcl::TCheckBox>(this, tsSettings, "cx_SeeNomberDocVisita", 8, 170, 330, 19);
    cx_SeeNomberDocVisita->SetCaption("Показывать номер документа в визите");
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetWidth(Width() + 30);
        form->SetHeight(Height() + 30);
        SetParent(form);
        SetAlign(vcl::alClient);
    }
}

} // namespace clientcards
