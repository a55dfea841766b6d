#pragma once
// The control of materials to write off ("Контроль материалов" of the reception window):
// Tmkrt_ControlMaterials lists the materials of visit documents of a period not yet written off the
// stocks (prsys_registr_seeNonSpisMaterials; the period written from its first day to 23:59:59.996 of its
// last), loaded once at the first click and afterwards by its own refresh and the pharmacy item. From a
// row: the rests of the material on the stocks (Tmkrt_SeeRestMaterial), the stock materials of the linked
// document or all materials of the document (Tmkrt_SeeUniversalData), each in a modal window, and the
// animal's card on a double click.

#include "common/frames/Tfr_listSystemModuls.h"

#include <functional>
#include <string>

namespace vcl {
class TMenuItem;
class TPopupMenu;
} // namespace vcl

namespace frontdesk {

class Tmkrt_ControlMaterials : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_ControlMaterials(vcl::TWinControl* owner);

    bool FirstLoad = true;
    bool Pharmacy = false;
    vcl::TPopupMenu* pmMaterials;
    vcl::TMenuItem* miRest;      // "Посмотреть наличие материала на остатках"
    vcl::TMenuItem* miStockDoc;  // tag 1
    vcl::TMenuItem* miAllOfDoc;  // tag 2
    vcl::TMenuItem* miPharmacy;  // "Видимость аптечных карт"
    // Opens the card of the row's PetID (the window's card opening).
    std::function<void(const std::string& card)> OpenCard;

    void LoadData() override;
    void TogglePharmacy();
    // The item captions with the row's DOCUM_CODE (the plain ones when it cannot be read).
    void RenameItems();
    void ShowRest(vcl::TMenuItem& item);
    void ShowDocument(vcl::TMenuItem& item);

private:
    std::string Current(const char* field) const;
};

class Tmkrt_SeeRestMaterial : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_SeeRestMaterial(vcl::TWinControl* owner);
    std::string ClinicId, MaterialId, UnitId;
    void LoadData() override;
};

class Tmkrt_SeeUniversalData : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_SeeUniversalData(vcl::TWinControl* owner);
    std::string DocumentCode;
    int Mode = 1; // 1 the stock materials of the linked document, 2 all materials of the document
    void ShowMode();
    void LoadData() override;
};

} // namespace frontdesk
