#pragma once
// Tfr_EditUserSettingTree: the frame of the journal settings dialog: the buttons "Сохранить" (OK),
// "Отмена" (Cancel) and "Загрузить по умолчанию" (no action), and the page "Настройки" with the count of
// events and the panel width, the sort order, the order in a visit caption and the two flags. Created
// inside a form, it makes the form 30 pixels wider and higher than itself, fills it and docks into it.

#include "vcl/Forms.h"

namespace vcl {
class TEdit;
class TRadioButton;
class TCheckBox;
class TButton;
class TGroupBox;
class TPanel;
class TPageControl;
class TTabSheet;
class TLabel;
} // namespace vcl

namespace clientcards {

class Tfr_EditUserSettingTree : public vcl::TFrame {
public:
    explicit Tfr_EditUserSettingTree(vcl::TComponent* owner);

    vcl::TPanel* pnButtons;
    vcl::TButton* btnSave;    // "Сохранить"
    vcl::TButton* btnCancel;  // "Отмена"
    vcl::TButton* btnDefault; // "Загрузить по умолчанию"
    vcl::TPageControl* pcSettings;
    vcl::TTabSheet* tsSettings; // "Настройки"
    vcl::TEdit* cx_CountTopVisits;
    vcl::TEdit* cx_WidthLeftTree;
    vcl::TGroupBox* gbSort;
    vcl::TRadioButton* cx_OrderVar1;
    vcl::TRadioButton* cx_OrderVar2;
    vcl::TGroupBox* gbTema;
    vcl::TRadioButton* cx_Order_Tema1;
    vcl::TRadioButton* cx_Order_Tema2;
    vcl::TCheckBox* cx_SeeVisit;
    vcl::TCheckBox* cx_SeeNomberDocVisita;
};

} // namespace clientcards
