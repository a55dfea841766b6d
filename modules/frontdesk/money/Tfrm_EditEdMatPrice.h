#pragma once
// Tfrm_EditEdMatPrice: the units of measure and prices of one material, the material-unit combinations
// of SVC_MATERIAL_COMB (key ID_SVC_MATERIAL_COMB), edited in a grid as a detail of the materials
// catalogue's list (by ID_SVC_MATERIALS), so that it shows and follows the catalogue's current
// material. The unit is chosen from the units that belong to a group (AA_D_EDISMLIST with a
// ID_PARENTE): the look-up field NameEdism shows its name, the cell's button offers the list.
//
// Changes reach the database at once: after every post (the save button, or leaving an edited row) and
// after a deletion by the Delete key (asked first), all pending changes are applied; an apply that
// fails undoes the last change, silently, and the combinations are read again. "Удалить" deletes
// without asking and leaves the deletion pending for the catalogue, which applies it once the form
// has closed. Esc closes the form with OK. "История изменения цены материала" shows the price history
// of the current combination. The form owns neither the connection nor the material source.
//
// The designed components are in Tfrm_EditEdMatPrice.vfm.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <functional>
#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TColumnEh;
class TDBGridEh;
class TDBImage;
class TDBText;
class TImageList;
class TPopupMenu;
class TRzToolButton;
} // namespace vcl
namespace common {
class TmySQL_Work;
class Tfr_MaterialsVariant;
struct TUnitsEditor;
} // namespace common

namespace frontdesk {

class Tfrm_EditEdMatPrice : public vcl::TForm {
public:
    explicit Tfrm_EditEdMatPrice(vcl::TComponent* owner);
    ~Tfrm_EditEdMatPrice() override;

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    // The catalogue's list of materials (NameMaterial, ID_SVC_MATERIALS).
    void SetMaterialSource(data::TDataSource* source);
    void LoadData();

    // The unit of the current combination by the unit's name, from the list of units in a group; false
    // (nothing changed) for a name the list does not hold.
    bool ChooseUnit(const std::string& name);

    // Windows opened from here (the price history), shown modally; a test replaces this.
    std::function<int(vcl::TForm&)> ShowDialog;

    vcl::TRzToolButton *RzToolButton5, *RzToolButton1, *RzToolButton2, *RzToolButton3, *RzToolButton4;
    vcl::TImageList* ImageList1;
    vcl::TDBText* lbMaterial;
    vcl::TDBGridEh* DBGridEh1;
    vcl::TDBImage* DBImage1;
    vcl::TPopupMenu* pmUnits; // the units offered by the unit cell's button, made from the list
    data::TClientDataSet *clEdism, *clEditEdism;

    // The toolbar: save, "Добавить", "Редактировать", "Удалить", "История изменения цены материала".
    void RzToolButton5Click(vcl::TObject*);
    void RzToolButton1Click(vcl::TObject*);
    void RzToolButton2Click(vcl::TObject*);
    void RzToolButton3Click(vcl::TObject*);
    void RzToolButton4Click(vcl::TObject*);
    void DBGridEh1KeyUp(vcl::TObject*, int& key, vcl::TShiftState shift);
    void DBGridEh1EditButtonClick(vcl::TObject*, vcl::TColumnEh* column, bool& handled);
    void FormKeyUp(vcl::TObject*, int& key, vcl::TShiftState shift);

private:
    static const vcl::TMethodTable<Tfrm_EditEdMatPrice>& Methods();
    void clEditEdismNewRecord();
    void clEditEdismAfterPost();
    // Applies every pending change; on a refusal the last change is undone.
    void ApplyChanges();
    void ReadAgain();
    void OfferUnits();
    bool Changing() const;

    remote::TCustomRemoteServer* server_ = nullptr;
    data::TDataSource* material_ = nullptr;
    common::TmySQL_Work* work_;
};

// The editor over the catalogue's list in its reception build (its MakeUnitsEditor): made with the
// catalogue's connection, centred on the main form, bound to the list, loaded and captioned
// "Установка Ед.измерения -> Цена".
common::TUnitsEditor MakeUnitsEditor(common::Tfr_MaterialsVariant& catalogue);

} // namespace frontdesk
